#include "boardview/earlier_runs.h"

#include "history/history.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// "2026-12-15 09:30  failed  channel 65: bit 3 stuck at 0", at the station's time.
QString runText(const RunLine &run)
{
    const QDateTime started = QDateTime::fromString(run.started, Qt::ISODateWithMs);
    QString text = started.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("  ") + run.verdict;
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
    runs_->setMaximumHeight(runs_->fontMetrics().lineSpacing() * 6);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading_);
    layout->addWidget(runs_);
    heading_->setText(QStringLiteral("Earlier runs: enter a serial number"));
}

EarlierRuns::~EarlierRuns() = default;

History *EarlierRuns::history()
{
    if (history_ || !unavailable_.isEmpty())
        return history_.get();
    const auto target = historyTarget(qEnvironmentVariable("Q417_HISTORY"));
    if (const auto *refusal = std::get_if<HistoryRefusal>(&target)) {
        unavailable_ = QStringLiteral("Q417_HISTORY: ") + refusal->message;
        return nullptr;
    }
    auto opened = std::make_unique<History>();
    if (const auto failure = opened->open(std::get<HistoryTarget>(target))) {
        unavailable_ = QStringLiteral("%1: %2").arg(std::get<HistoryTarget>(target).describe(), *failure);
        return nullptr;
    }
    history_ = std::move(opened);
    return history_.get();
}

void EarlierRuns::open()
{
    if (!history())
        sayUnavailable();
}

void EarlierRuns::sayUnavailable()
{
    heading_->setText(QStringLiteral("The run history cannot be opened, so runs are not recorded: ") + unavailable_);
}

void EarlierRuns::showSerial(const QString &serial)
{
    shown_ = serial.trimmed();
    runs_->clear();
    if (shown_.isEmpty()) {
        if (!unavailable_.isEmpty())
            return sayUnavailable();
        heading_->setText(QStringLiteral("Earlier runs: enter a serial number"));
        return;
    }
    History *kept = history();
    if (!kept)
        return sayUnavailable();
    const std::vector<RunLine> runs = kept->runs(RunFilter{.serial = shown_, .limit = 5});
    if (!kept->lastError().isEmpty()) {
        heading_->setText(QStringLiteral("The run history cannot be read: ") + kept->lastError());
        return;
    }
    heading_->setText(runs.empty() ? QStringLiteral("No earlier runs of %1").arg(shown_)
                                   : QStringLiteral("Earlier runs of %1:").arg(shown_));
    for (const RunLine &run : runs)
        runs_->addItem(runText(run));
}

void EarlierRuns::record(const BoardTest::Plan &plan, const BoardTest::RunFacts &facts)
{
    History *kept = history();
    if (!kept) {
        heading_->setText(QStringLiteral("This run was not recorded: the run history cannot be opened: ")
                          + unavailable_);
        return;
    }
    if (const auto failure = kept->record(plan, facts)) {
        heading_->setText(QStringLiteral("This run was not recorded in the run history: ") + *failure);
        return;
    }
    showSerial(facts.serial);
}
