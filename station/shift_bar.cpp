/*
 * Shows how the boards are tested, the tally since the station started, and today's yield from the
 * history. The tally lives in memory and is redrawn as soon as a run ends; today's line is asked
 * for through HistoryLooks and changes when the answer arrives. take() feeds both on separate
 * conditions: frames sent for the tally, a recorded run for a new look.
 */
#include "station/shift_bar.h"

#include "station/board_history.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int figurePixels = 20;

} // namespace

ShiftBar::ShiftBar(const QString &how, HistoryChoice history, QWidget *parent)
    : QWidget(parent), started_(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("StationShift"));
    // A child of the bar, so it goes with the bar and its answers cannot reach labels that are
    // gone.
    looks_ = new HistoryLooks(std::move(history), this);
    auto *howLabel = new QLabel(how, this);
    howLabel->setObjectName(QStringLiteral("StationHow"));
    sinceStart_ = new QLabel(this);
    sinceStart_->setObjectName(QStringLiteral("StationSinceStart"));
    today_ = new QLabel(this);
    today_->setObjectName(QStringLiteral("StationToday"));
    // Plain text, so that an operator's name in `how` is not read as markup.
    for (QLabel *label : {howLabel, sinceStart_, today_})
        label->setTextFormat(Qt::PlainText);
    for (QLabel *label : {sinceStart_, today_}) {
        QFont large = label->font();
        large.setPixelSize(figurePixels);
        large.setBold(true);
        label->setFont(large);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(howLabel);
    layout->addWidget(sinceStart_);
    layout->addWidget(today_);
    showTally();
    // Stands until the first answer. Later looks leave the old figure up while they run.
    today_->setText(QStringLiteral("Today: looking at the run history"));
    lookUpToday();
}

QString ShiftBar::sinceStart() const { return sinceStart_->text(); }

QString ShiftBar::today() const { return today_->text(); }

void ShiftBar::take(const BoardRunResult &result)
{
    const BoardTest::RunRecord &record = result.record;
    // A run whose port never opened sent the board nothing: no try.
    if (record.exchanges() > 0) {
        tally_.take(record.identity.serial, record.verdict);
        showTally();
    }
    // A run still queued starts no look; it can be counted once a later look has sent it.
    if (keptOf(result).recorded)
        lookUpToday();
}

void ShiftBar::showTally()
{
    // Two boards, one passing at once and one on its second run, read "2 boards tested, 2 passed,
    // first-pass yield 50.0%".
    const int boards = tally_.boards();
    sinceStart_->setText(QStringLiteral("Since %1: %2 %3 tested, %4 passed, first-pass yield %5")
                             .arg(started_.toString(QStringLiteral("HH:mm")))
                             .arg(boards)
                             .arg(boards == 1 ? QStringLiteral("board") : QStringLiteral("boards"))
                             .arg(tally_.passed())
                             .arg(yieldText(tally_.passedFirst(), boards)));
}

void ShiftBar::lookUpToday()
{
    looks_->lookUpToday([this](const TodaysYield &today) {
        // Tested before the count, because an unreadable history also leaves `boards` at 0 and
        // would read as no boards tested.
        if (today.unreadable)
            today_->setText(QStringLiteral("Today: the run history cannot be read: ") + *today.unreadable);
        else if (today.boards == 0)
            today_->setText(QStringLiteral("Today: no boards tested yet"));
        else
            today_->setText(QStringLiteral("Today: first-pass yield %1 (%2 of %3 %4)")
                                .arg(yieldText(today.passedFirst, today.boards))
                                .arg(today.passedFirst)
                                .arg(today.boards)
                                .arg(today.boards == 1 ? QStringLiteral("board") : QStringLiteral("boards")));
    });
}
