#pragma once
// The board test's verdict in letters large enough to read from across the
// bench: a word with a symbol on its own colour, never the colour alone, and
// under it the board's serial and the time, or while the test runs, the
// check under way and the time left.

#include "boardtest/run_record.h"

#include <QFrame>

class QDateTime;
class QLabel;

class VerdictBanner final : public QFrame {
public:
    explicit VerdictBanner(QWidget *parent);

    // "✔ PASSED", "✘ FAILED", "⚠ ERROR", "■ INTERRUPTED", "▶ RUNNING".
    static QString headlineOf(BoardTest::Verdict verdict);

    void showReady();
    void showRunning(const QString &check, const QString &timeLeft);
    // `kept`: where the run is kept ("recorded", "queued"), or nothing.
    void showVerdict(BoardTest::Verdict verdict, const QString &serial, const QDateTime &started, double seconds,
                     const QString &kept = {});

    QString headline() const;
    QString detail() const;

private:
    void paintAs(const QString &headline, const QString &detail, QColor background, QColor text);

    QLabel *headline_ = nullptr;
    QLabel *detail_ = nullptr;
};
