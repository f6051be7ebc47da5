/*
 * Runs a board test from a window and shows what the run tells. start() checks the port and the
 * typed identity, clears the last results and builds a ThreadedRun on the lent port; the run then
 * calls takeProgress() as it works and finish() at its end. Both look at checks_, the state last
 * told, before they replace it, and pass the news to the list, the findings, the map and the
 * banner. record_ stays empty from start() until a result comes, and saveReport() goes by that.
 * finish() or endNow() gives the port back.
 */
#include "boardview/board_test_window.h"

#include "boardview/answer_delay_histogram.h"
#include "boardview/channel_map_model.h"
#include "boardview/channel_map_view.h"
#include "boardview/earlier_runs.h"
#include "boardview/findings_list.h"
#include "boardview/report_folder.h"
#include "boardview/time_left.h"
#include "boardview/verdict_banner.h"
#include "base/output_paths.h"
#include "base/whole_file.h"
#include "boardtest/checks/check_list.h"
#include "protocol/channel_answer.h"
#include "report/report_files.h"
#include "report/run_identity.h"
#include "run/threaded_run.h"
#include "serial/line_settings.h"
#include "widgets/steady_room.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A finding comes before an error's reason, so a check that ended in an error after finding
// something shows the finding. Only the first one is shown here.
QString checkText(const BoardTest::CheckResult &check)
{
    const QString state = BoardTest::stateName(check.state);
    if (!check.findings.empty())
        return QStringLiteral("%1: %2: %3").arg(check.name, state, check.findings.front().text);
    if (check.state == BoardTest::CheckState::Error)
        return QStringLiteral("%1: %2: %3").arg(check.name, state, check.reason);
    return QStringLiteral("%1: %2").arg(check.name, state);
}

bool ended(BoardTest::CheckState state)
{
    return state != BoardTest::CheckState::Waiting && state != BoardTest::CheckState::Running;
}

} // namespace

BoardTestWindow::BoardTestWindow(Lent lent, Dialogs &dialogs, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , lent_(std::move(lent))
    , dialogs_(dialogs)
{
    setObjectName(QStringLiteral("BoardTest"));
    setWindowTitle(QStringLiteral("Board test"));
    // A window of its own does not take over its owner's font and palette unless this is set.
    setAttribute(Qt::WA_WindowPropagation);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("BoardTestChecks"));
    list_->setAccessibleName(QStringLiteral("Checks"));
    // A long finding wraps rather than hiding past the right edge.
    list_->setWordWrap(true);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setResizeMode(QListView::Adjust);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as its lines: the room below is the findings' and the map's.
    list_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("BoardTestProgress"));
    progress_->setAccessibleName(QStringLiteral("Progress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    // A barcode scanner types the serial and ends it with Enter, which starts the test.
    serial_ = new QLineEdit(this);
    serial_->setObjectName(QStringLiteral("BoardTestSerial"));
    serial_->setAccessibleName(QStringLiteral("Serial number"));
    operator_ = new QLineEdit(this);
    operator_->setObjectName(QStringLiteral("BoardTestOperator"));
    operator_->setAccessibleName(QStringLiteral("Operator"));
    quick_ = new QCheckBox(QStringLiteral("&Quick"), this);
    quick_->setObjectName(QStringLiteral("BoardTestQuick"));
    keep_ = new QCheckBox(QStringLiteral("&Leave the test values"), this);
    keep_->setObjectName(QStringLiteral("BoardTestKeep"));
    start_ = new QPushButton(QStringLiteral("&Start"), this);
    start_->setObjectName(QStringLiteral("BoardTestStart"));
    stop_ = new QPushButton(QStringLiteral("S&top"), this);
    stop_->setObjectName(QStringLiteral("BoardTestStop"));
    stop_->setEnabled(false);
    save_ = new QPushButton(QStringLiteral("Save &report…"), this);
    save_->setObjectName(QStringLiteral("BoardTestSave"));
    save_->setEnabled(false);
    verdict_ = new QLabel(this);
    verdict_->setObjectName(QStringLiteral("BoardTestVerdict"));
    verdict_->setTextFormat(Qt::PlainText);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    verdict_->setWordWrap(true);
    // Room for the verdict line's two lines, whatever the map beside takes.
    verdict_->setMinimumHeight(2 * verdict_->fontMetrics().lineSpacing());
    for (QPushButton *button : {start_, stop_, save_})
        button->setAutoDefault(false);
    // The board's earlier runs, as soon as its serial is in.
    earlier_ = new EarlierRuns(this);
    earlier_->open();
    connect(serial_, &QLineEdit::editingFinished, this, [this] { earlier_->showSerial(serial_->text()); });

    folder_ = new ReportFolder(dialogs_, this);

    auto *identity = new QFormLayout;
    identity->addRow(QStringLiteral("Serial &number:"), serial_);
    identity->addRow(QStringLiteral("&Operator:"), operator_);
    identity->addRow(QStringLiteral("Report fol&der:"), folder_);
    // The label's access key goes to the folder's field, not its row.
    qobject_cast<QLabel *>(identity->labelForField(folder_))->setBuddy(folder_->field());
    auto *options = new QHBoxLayout;
    options->addWidget(quick_);
    options->addWidget(keep_);
    options->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    buttons->addStretch();
    buttons->addWidget(save_);
    auto *layout = new QVBoxLayout;
    layout->addLayout(identity);
    layout->addWidget(earlier_);
    layout->addWidget(new SteadyRoom(list_, this));
    layout->addWidget(progress_);
    layout->addLayout(options);
    layout->addLayout(buttons);
    layout->addWidget(verdict_);

    // What the test found, around the controls: the verdict above, every
    // finding and the answer delays beside them, the channel map below.
    banner_ = new VerdictBanner(this);
    findings_ = new FindingsList(this);
    delays_ = new AnswerDelayHistogram(this);
    map_ = new ChannelMapView(this);
    auto *findingsTitle = new QLabel(QStringLiteral("&Findings"), this);
    findingsTitle->setBuddy(findings_);
    auto *found = new QGridLayout;
    found->addWidget(findingsTitle, 0, 0);
    found->addWidget(findings_, 1, 0);
    found->addWidget(new QLabel(QStringLiteral("Answer delays"), this), 0, 1);
    found->addWidget(delays_, 1, 1, Qt::AlignTop);
    found->setColumnStretch(0, 1);
    auto *whole = new QGridLayout(this);
    whole->addWidget(banner_, 0, 0, 1, 2);
    whole->addLayout(layout, 1, 0);
    whole->addLayout(found, 1, 1);
    whole->addWidget(map_, 2, 0, 1, 2);
    whole->setColumnStretch(1, 1);

    connect(start_, &QPushButton::clicked, this, &BoardTestWindow::start);
    connect(serial_, &QLineEdit::returnPressed, this, &BoardTestWindow::start);
    connect(stop_, &QPushButton::clicked, this, &BoardTestWindow::stop);
    connect(save_, &QPushButton::clicked, this, &BoardTestWindow::saveReport);

    // Row i of the list belongs to checks_[i]. The rows are made only here and showChecks() does
    // not test for a missing one, so no later set of checks may be longer than checkNames().
    for (const QString &name : BoardTest::checkNames()) {
        checks_.emplace_back(name);
        list_->addItem(checkText(checks_.back()));
    }
    // The screen has the last word: a hint of 400 by 900 grows to 480 by 900, and with 1280 by 720
    // free on the screen it ends as 480 by 720.
    resize(sizeHint().expandedTo(QSize(480, 320)).boundedTo(screen()->availableGeometry().size()));
}

// Defined here because the header only declares ThreadedRun, and the unique_ptr needs the whole
// type to delete it.
BoardTestWindow::~BoardTestWindow() = default;

// An ended run stays in run_ until the next start() replaces it, so having one does not mean that
// it still runs.
bool BoardTestWindow::running() const { return run_ && run_->running(); }

// Save is also switched on after a run that did not begin; saveReport() then returns for want of a
// record.
void BoardTestWindow::enableInputs(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{start_, quick_, keep_, save_, serial_, operator_, folder_})
        w->setEnabled(enabled);
    stop_->setEnabled(!enabled);
}

void BoardTestWindow::start()
{
    if (running())
        return;
    if (!lent_.portOpen()) {
        verdict_->setText(QStringLiteral("Press open first"));
        return;
    }
    // Both fields are checked before anything of the last run is cleared, so a refusal leaves its
    // findings and record in place. If both are refused, the serial's message is the one shown.
    const IdentityText serial = cleanIdentity(serial_->text(), QStringLiteral("Serial number"));
    const IdentityText operatorName = cleanIdentity(operator_->text(), QStringLiteral("Operator"));
    if (serial.refusal || operatorName.refusal) {
        verdict_->setText(serial.refusal.value_or(operatorName.refusal.value_or(QString())));
        return;
    }
    RunRequest request = lent_.request;
    request.quick = quick_->isChecked();
    request.keep = keep_->isChecked();
    request.separateRestore = separateRestore_;
    request.serial = serial.text;
    request.operatorName = operatorName.text;
    request.reportDir = folder_->folder();
    // The run goes on without a history that cannot take it, and says so.
    request.historyRequired = false;

    const BoardTest::Options options = testOptions(request);
    checks_.clear();
    for (const QString &name : BoardTest::checkNames())
        checks_.emplace_back(name);
    checks_.front().state = BoardTest::CheckState::Running; // where every run begins
    record_.reset();
    // Zero means no Stop yet. Kept from the last run, the time could swallow the first Stop of a
    // quickly started new one.
    lastStop_ = {};
    map_->model().begin(BoardTest::channelsTested(options));
    findings_->startOver();
    enableInputs(false);
    verdict_->setText(QStringLiteral("board test: running"));
    showChecks();
    // An empty set of delays makes the histogram begin again, and the last argument draws at once
    // even if the last run drew less than a second ago.
    showProgress(0, BoardTest::plannedSeconds(options), {}, true);
    // Assigning alone would destroy the old run only after the new one was built; this way it is
    // gone before the port is lent again.
    run_.reset();
    run_ = std::make_unique<ThreadedRun>(
        request, &lent_.lendPort(), lent_.records, [this](const RunProgress &progress) { takeProgress(progress); },
        [this](const std::optional<BoardRunResult> &result, const QString &notStarted) { finish(result, notStarted); });
}

// A second Stop within half a second is the same press (a double click, a
// key bouncing): only a deliberate later one gives the putting back up.
void BoardTestWindow::stop()
{
    if (!running())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (lastStop_ != std::chrono::steady_clock::time_point{} && now - lastStop_ < std::chrono::milliseconds(500))
        return;
    // Only a press that counts moves the time. With presses at 0, 300 and 600 ms the second is
    // dropped, and the third is measured from the first, so it goes through.
    lastStop_ = now;
    run_->stop();
}

void BoardTestWindow::stopAndPutBack()
{
    if (running())
        run_->stopAndPutBack();
}

void BoardTestWindow::endNow()
{
    if (!running())
        return;
    // The run works through a pointer to the lent port, so it is ended before the port goes back.
    run_->endNow();
    lent_.takePortBack();
}

// What changed since the run last told: the exchanges' effect on the map and
// the main window, the checks' lines and the findings when a check's state
// or findings did, the progress once a second.
void BoardTestWindow::takeProgress(const RunProgress &progress)
{
    ChannelMapModel &model = map_->model();
    // An exchange points at its command's entry in this table, so commands are told apart by
    // address; compare with the entry itself, never with a copy.
    const auto &readData = Commands::table[Commands::ReadData];
    const auto &data = Commands::table[Commands::Data];
    // The order counts: a read is compared with the values that the writes before it left in the
    // model.
    for (const RunProgress::Seen &seen : progress.exchanges) {
        lent_.exchanged(seen.exchange);
        // The main window hears of every exchange, the map only of those marked for it. A frame
        // that never went out changed nothing on the board.
        if (!seen.mapped || !seen.exchange.frameWentOut)
            continue;
        if (seen.exchange.command == &data && seen.exchange.arguments.size() >= 2)
            model.takeWrite(seen.exchange.arguments[0].number, seen.exchange.arguments[1].number);
        else if (seen.exchange.command == &readData)
            model.takeRead(ChannelAnswer::of(seen.exchange)->values());
    }
    bool changed = checks_.size() != progress.checks.size();
    for (std::size_t i = 0; i < progress.checks.size(); ++i) {
        const BoardTest::CheckResult &now = progress.checks[i];
        // Looks at the state before this report, so the map takes a check's findings once, as it
        // ends. They come after the exchanges above, whose provisional marks they replace.
        const bool was = i < checks_.size() && ended(checks_[i].state);
        if (now.mapsChannels && ended(now.state) && !was)
            model.takeFindings(now.findings, now.judged());
        // If the sizes differ, changed is already true, and the short circuit keeps checks_[i]
        // from being read past its end.
        changed = changed || checks_[i].state != now.state || checks_[i].findings.size() != now.findings.size();
    }
    // Not earlier, since the loop compares with the old checks; not later, since showChecks() and
    // showProgress() read the new ones.
    checks_ = progress.checks;
    if (changed) {
        showChecks();
        findings_->showChecks(checks_);
    }
    showProgress(progress.fractionDone, progress.secondsLeft, progress.answerDelaysMs, changed);
}

// The port and the controls come back first, before a warning can hold things up. runEnded() is
// emitted last on both ways out, when the window is up to date.
void BoardTestWindow::finish(const std::optional<BoardRunResult> &result, const QString &notStarted)
{
    lent_.takePortBack();
    enableInputs(true);
    if (!result) {
        // A run that cannot keep its files in the folder does not begin.
        verdict_->setText(notStarted + QStringLiteral("; nothing was sent"));
        emit runEnded();
        return;
    }
    record_ = result->record;
    const BoardTest::RunRecord &record = *record_;
    // The last report may not have shown the mapping check as ended; the map then takes its
    // findings from the record. This needs the old checks_, so it comes before they are replaced.
    if (const BoardTest::CheckResult *mapped = record.channelMapCheck();
        mapped && !std::any_of(checks_.begin(), checks_.end(), [](const BoardTest::CheckResult &c) {
            return c.mapsChannels && ended(c.state);
        }))
        map_->model().takeFindings(mapped->findings, mapped->judged());
    checks_ = record.checks;
    showChecks();
    findings_->showChecks(checks_);
    showProgress(1, 0, record.answerDelaysMs, true);
    verdict_->setText(BoardTest::verdictLine(record));
    earlier_->showRecorded(record.identity.serial, record.keptIn);
    if (!result->fileFailures.isEmpty())
        dialogs_.warn(result->fileFailures.join(u'\n'));
    banner_->showVerdict(record.verdict, record.identity.serial, record.identity.started, record.seconds,
                         record.keptIn ? BoardTest::keptName(record.keptIn->state) : QString());
    emit runEnded();
}

void BoardTestWindow::showChecks()
{
    bool changed = false;
    for (std::size_t i = 0; i < checks_.size(); ++i) {
        const QString text = checkText(checks_[i]);
        QListWidgetItem *item = list_->item(static_cast<int>(i));
        if (item->text() != text) {
            item->setText(text);
            changed = true;
        }
    }
    // The list would lay its lines out again later, between two frames.
    if (changed)
        list_->doItemsLayout();
}

void BoardTestWindow::showProgress(double fractionDone, double secondsLeft, const std::vector<double> &delays,
                                   bool now)
{
    const auto at = std::chrono::steady_clock::now();
    const bool done = fractionDone >= 1;
    // A skipped call loses nothing: the next one brings the whole state again, and the histogram
    // counts all delays it has not yet taken.
    if (!done && !now && at < nextProgressAt_)
        return;
    // Every drawing moves the next one: after one at 0 s and a check's end at 0.4 s, an ordinary
    // report draws again from 1.4 s on.
    nextProgressAt_ = at + std::chrono::seconds(1);
    // A progress bar draws itself at once on a new value; here it is drawn
    // with the rest of the window.
    if (const int percent = static_cast<int>(std::floor(fractionDone * 100)); percent != progress_->value()) {
        // Switching updates back on only asks for a repaint, which the event loop does later. The
        // percentage is rounded down, so 0.996 shows as 99 and 100 waits for the end.
        progress_->setUpdatesEnabled(false);
        progress_->setValue(percent);
        progress_->setUpdatesEnabled(true);
    }
    delays_->take(delays);
    if (done) {
        progress_->setFormat(QStringLiteral("%p%"));
        return;
    }
    const QString timeLeft = timeLeftText(secondsLeft);
    progress_->setFormat(QStringLiteral("%p%, ") + timeLeft);
    const auto underWay = std::find_if(checks_.begin(), checks_.end(), [](const BoardTest::CheckResult &check) {
        return check.state == BoardTest::CheckState::Running;
    });
    // If no check is marked as running, the banner keeps what it last said.
    if (underWay != checks_.end())
        banner_->showRunning(underWay->name, timeLeft);
}

void BoardTestWindow::saveReport()
{
    if (!record_ || running())
        return;
    // Goes to the minute and has no colons, which some file systems refuse: a test begun at 14:07
    // is offered a name ending in -1407.json.
    const QString stamp = record_->identity.started.toString(QStringLiteral("yyyyMMdd-HHmm"));
    const auto file = dialogs_.askFileToSave(QStringLiteral("Save report"),
                                             QDir::home().filePath(QStringLiteral("q417-test-%1.json").arg(stamp)),
                                             QStringLiteral("JSON report (*.json);;JUnit XML (*.xml);;"
                                                            "HTML page (*.html *.htm);;All files (*)"));
    if (!file)
        return;
    // A folder that cannot take the file is said before the report is made.
    auto failure = whyUnwritable(*file, FileWriting::Replaced);
    if (!failure)
        failure = writeWholeFile(*file, reportForFile(*file, *record_));
    if (failure)
        dialogs_.warn(QStringLiteral("Cannot save the report to %1: %2").arg(*file, *failure));
}

// Closing the window stops a running test; putting the board back goes on.
void BoardTestWindow::closeEvent(QCloseEvent *event)
{
    // Does nothing without a run. With one, progress and finish() still come after closing, so the
    // object has to outlive that; nothing in this class sets Qt::WA_DeleteOnClose.
    stopAndPutBack();
    event->accept();
}

void BoardTestWindow::keyPressEvent(QKeyEvent *event)
{
    // A plain Escape closes an idle window but is swallowed during a test, so a stray key does not
    // stop it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!running())
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}
