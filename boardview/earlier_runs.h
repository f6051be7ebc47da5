#pragma once
// Below the Board test window's serial number: that board's last five runs
// from the run history (when, verdict, first finding), and whether the
// window's own runs were recorded there or wait on the station for it. A
// history that cannot be opened is said here in plain words; the test goes on
// regardless. The history is opened and read off the window's thread, each
// time afresh, so that a slow or silent server never holds the window up and
// one that comes back is used again: the runs that waited for it go then.

#include "history/history.h"
#include "boardtest/run_record.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QThread;

class EarlierRuns final : public QWidget {
public:
    explicit EarlierRuns(QWidget *parent);
    // Waits for a look under way.
    ~EarlierRuns() override;

    // Looks at the run history now, with the window, so that one that
    // cannot be opened is said before the first run.
    void open();
    // The runs of this serial, newest first, once the history has answered;
    // nothing for an empty one.
    void showSerial(const QString &serial);
    // A run the window made has ended: where it is kept, then its serial's
    // runs again once it is in the history.
    void showRecorded(const QString &serial, const std::optional<BoardTest::KeptIn> &kept);

private:
    // What one look at the history found.
    struct Look {
        std::optional<QString> unavailable; // it cannot be opened: where, and why
        std::optional<QString> unreadable;  // it opened, but the runs could not be read
        std::vector<RunLine> runs;
    };
    void lookUp(const QString &serial);
    void show(const QString &serial, const Look &look);
    void sayUnavailable();

    QString unavailable_; // why the history could not be opened, at the last look
    QString shown_;       // the serial shown
    int looks_ = 0;       // the last look asked for: only its answer is shown
    std::vector<std::unique_ptr<QThread>> threads_;
    QLabel *heading_ = nullptr;
    QListWidget *runs_ = nullptr;
};
