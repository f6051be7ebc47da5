#pragma once
// The top of the station: how the boards are tested and by whom, the boards
// tested since the station started with how many passed and the first-pass
// yield, and today's first-pass yield from the run history, looked up when
// the station starts and after each run it records.

#include "history/history_target.h"
#include "station/shift_tally.h"

#include <QDateTime>
#include <QWidget>

struct BoardRunResult;
class HistoryLooks;
class QLabel;

class ShiftBar final : public QWidget {
public:
    // `how`: "Full test at 9600 baud · Operator: Ann Smith".
    ShiftBar(const QString &how, HistoryChoice history, QWidget *parent);

    // A run of this station has ended.
    void take(const BoardRunResult &result);

    QString sinceStart() const;
    QString today() const;

private:
    void showTally();
    void lookUpToday();

    QDateTime started_;
    ShiftTally tally_;
    HistoryLooks *looks_ = nullptr;
    QLabel *sinceStart_ = nullptr;
    QLabel *today_ = nullptr;
};
