#pragma once
// Below the Board test window's serial number: that board's last five runs
// from the run history (when, verdict, first finding), and the window's own
// runs recorded there. A history that cannot be opened or written is said
// here in plain words; the test goes on regardless.

#include "report/reports.h"

#include <QWidget>

#include <memory>

class History;
class QLabel;
class QListWidget;

class EarlierRuns final : public QWidget {
    Q_OBJECT
public:
    explicit EarlierRuns(QWidget *parent);
    ~EarlierRuns() override;

    // Opens the run history now, with the window, so that a run's end is
    // recorded at once, and a history that cannot be opened is said before
    // the first run.
    void open();
    // The runs of this serial, newest first; nothing for an empty one.
    void showSerial(const QString &serial);
    // Records a run the window made, then shows its serial's runs again.
    void record(const BoardTest::Plan &plan, const BoardTest::RunFacts &facts);

private:
    // The history of Q417_HISTORY, or else the default file; opened once.
    History *history();
    void sayUnavailable();

    std::unique_ptr<History> history_;
    QString unavailable_; // why the history could not be opened
    QString shown_;       // the serial shown
    QLabel *heading_ = nullptr;
    QListWidget *runs_ = nullptr;
};
