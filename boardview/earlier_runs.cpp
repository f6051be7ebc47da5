/*
 * Shows a board's earlier runs, reading the run history on a new thread for each look. open() and
 * showSerial() go through lookUp(), whose thread opens a History of its own and queues what it
 * found back to the window's thread, where show() turns it into heading and list. The widgets,
 * unavailable_, shown_ and looks_ are touched on the window's thread only, so they need no lock;
 * the worker has its own copies of the look's number and serial.
 */
#include "boardview/earlier_runs.h"

#include "run/history_keeping.h"


#include <QLabel>
#include <QListWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

// "2026-12-15 09:30  failed  channel 65: bit 3 stuck at 0", at the station's time.
QString runText(const RunLine &run)
{
    const QDateTime started = QDateTime::fromString(run.started, Qt::ISODateWithMs);
    QString text = started.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("  ") + run.verdict;
    // The reason and the first finding are each left out, with their separators, when the run has
    // none.
    if (!run.reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(run.reason);
    if (run.firstFinding)
        text += QStringLiteral("  ") + *run.firstFinding;
    return text;
}

} // namespace

EarlierRuns::EarlierRuns(QWidget *parent) : QWidget(parent)
{
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("BoardTestEarlierHeading"));
    heading_->setTextFormat(Qt::PlainText);
    heading_->setWordWrap(true);
    runs_ = new QListWidget(this);
    runs_->setObjectName(QStringLiteral("BoardTestEarlierRuns"));
    runs_->setAccessibleName(QStringLiteral("Earlier runs"));
    // Read, not worked in: the scanner's serial and Enter go on to Start.
    runs_->setFocusPolicy(Qt::NoFocus);
    // Six lines: the five runs a look asks for, and one over for the frame and spacing.
    runs_->setMaximumHeight(runs_->fontMetrics().lineSpacing() * 6);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading_);
    layout->addWidget(runs_);
    heading_->setText(QStringLiteral("Earlier runs: enter a serial number"));
}

EarlierRuns::~EarlierRuns()
{
    // The workers use this widget to queue their answers, and a QThread must not be destroyed
    // while it runs. Waiting here, before any member goes, keeps both in order; a slow history
    // therefore delays the closing.
    for (const auto &thread : threads_)
        thread->wait();
}

// An empty serial opens the history and sends what is queued, but reads no runs.
void EarlierRuns::open() { lookUp({}); }

void EarlierRuns::lookUp(const QString &serial)
{
    // Numbers the look. If a second serial is entered while look 1 is still under way, looks_ is 2
    // when the first answer arrives, and that answer is dropped.
    const int look = ++looks_;
    // Threads whose looks have ended go; one under way is left to end.
    std::erase_if(threads_, [](const std::unique_ptr<QThread> &thread) { return thread->isFinished(); });
    threads_.emplace_back(QThread::create([this, look, serial] {
        Look found;
        const auto target = chosenHistory({});
        if (const auto *refusal = std::get_if<HistoryRefusal>(&target)) {
            found.unavailable = refusal->message;
        } else {
            History history;
            const HistoryTarget &at = std::get<HistoryTarget>(target);
            // The window's retry: what waited on the station for this history goes now.
            sendQueued(at);
            if (const auto failure = history.open(at)) {
                found.unavailable = QStringLiteral("%1: %2").arg(at.describe(), *failure);
            } else if (!serial.isEmpty()) {
                // Reached only with a serial and an open history. An empty result may mean no runs
                // or a failed read, so lastError() is asked to tell them apart.
                found.runs = history.runs(RunFilter{.serial = serial, .limit = 5});
                if (!history.lastError().isEmpty())
                    found.unreadable = history.lastError();
            }
        }
        // Widgets may be touched only on the window's thread, so the answer is queued to it. The
        // comparison with looks_ also happens there, when the answer is delivered, not when the
        // look ends.
        QMetaObject::invokeMethod(
            this,
            [this, look, serial, found] {
                if (look == looks_)
                    show(serial, found);
            },
            Qt::QueuedConnection);
    }));
    threads_.back()->start();
}

void EarlierRuns::sayUnavailable()
{
    heading_->setText(QStringLiteral("The run history cannot be opened, so runs wait on this station: ")
                      + unavailable_);
}

void EarlierRuns::showSerial(const QString &serial)
{
    // Kept trimmed and looked up trimmed, so that show() can compare the answer's serial with it
    // exactly.
    shown_ = serial.trimmed();
    runs_->clear();
    if (shown_.isEmpty()) {
        if (!unavailable_.isEmpty())
            return sayUnavailable();
        heading_->setText(QStringLiteral("Earlier runs: enter a serial number"));
        return;
    }
    lookUp(shown_);
}

void EarlierRuns::show(const QString &serial, const Look &look)
{
    // Taken from the latest look before the serial is compared: whether the history opens concerns
    // every serial, so it is said even if the field has changed since. A look that succeeds clears
    // it.
    unavailable_ = look.unavailable.value_or(QString());
    if (look.unavailable)
        return sayUnavailable();
    // The field may have been emptied since, which starts no new look, so the look's number alone
    // would not catch this answer.
    if (serial != shown_)
        return;
    if (serial.isEmpty()) {
        heading_->setText(QStringLiteral("Earlier runs: enter a serial number"));
        return;
    }
    if (look.unreadable) {
        heading_->setText(QStringLiteral("The run history cannot be read: ") + *look.unreadable);
        return;
    }
    runs_->clear();
    heading_->setText(look.runs.empty() ? QStringLiteral("No earlier runs of %1").arg(serial)
                                        : QStringLiteral("Earlier runs of %1:").arg(serial));
    for (const RunLine &run : look.runs)
        runs_->addItem(runText(run));
}

void EarlierRuns::showRecorded(const QString &serial, const std::optional<BoardTest::KeptIn> &kept)
{
    using State = BoardTest::KeptIn::State;
    // Looks again only when the run can be in the history, or nothing was said of where it is
    // kept. Otherwise the heading tells where the run stands, and the listed runs stay as they
    // are.
    if (!kept || kept->state == State::Recorded)
        return showSerial(serial);
    heading_->setText(kept->state == State::Queued
                          ? QStringLiteral("This run waits on this station for the run history: ") + kept->reason
                          : QStringLiteral("This run was not recorded in the run history: ") + kept->reason);
}
