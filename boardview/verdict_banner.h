#pragma once
// The board test's verdict in letters large enough to read from across the
// bench: a word with a symbol on its own colour, never the colour alone, and
// under it the board's serial and the time, or while the test runs, the
// check under way and the time left. The station's tiles show it larger, with
// lines of their own under the word, and two states besides: a board's
// earlier runs being looked at, and a board not tested.

#include "boardtest/run_record.h"

#include <QFrame>
#include <QString>
#include <QStringList>

class QDateTime;
class QLabel;

class VerdictBanner final : public QFrame {
public:
    explicit VerdictBanner(QWidget *parent);

    // "✔ PASSED", "✘ FAILED", "⚠ ERROR", "■ INTERRUPTED", "▶ RUNNING".
    static QString headlineOf(BoardTest::Verdict verdict);
    // Every word the banner may show, for a face that sizes its letters so
    // that the longest fits.
    static QStringList headlines();

    void showReady(const QString &detail = QStringLiteral("Scan or type the serial number, then Start"));
    void showRunning(const QString &check, const QString &timeLeft);
    // `kept`: where the run is kept ("recorded", "queued"), or nothing.
    void showVerdict(BoardTest::Verdict verdict, const QString &serial, const QDateTime &started, double seconds,
                     const QString &kept = {});
    // The verdict's word with lines of the face's own under it.
    void showVerdict(BoardTest::Verdict verdict, const QString &detail);
    // "… CHECKING": the board's earlier runs are being looked at.
    void showChecking(const QString &detail);
    // "⊘ NOT TESTED", and why: nothing was sent.
    void showNotTested(const QString &why);

    // Letters of these heights in pixels, the word's and the lines' under
    // it; the lines then wrap within the banner's width.
    void setLetterSizes(int headlinePixels, int detailPixels);

    QString headline() const;
    QString detail() const;

private:
    void paintAs(const QString &headline, const QString &detail, QColor background, QColor text);

    QLabel *headline_ = nullptr;
    QLabel *detail_ = nullptr;
};
