#include "boardview/board_test_window.h"

#include "boardview/earlier_runs.h"
#include "boardview/answer_delay_histogram.h"
#include "boardview/channel_map_model.h"
#include "boardview/channel_map_view.h"
#include "boardview/findings_list.h"
#include "boardview/report_folder.h"
#include "widgets/steady_room.h"
#include "boardview/verdict_banner.h"
#include "base/output_paths.h"
#include "report/run_identity.h"
#include "base/whole_file.h"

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
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString checkText(const BoardTest::Check &check)
{
    const QString state = BoardTest::stateName(check.state);
    if (!check.findings.empty())
        return QStringLiteral("%1: %2: %3").arg(check.name, state, check.findings.front().text);
    if (check.state == BoardTest::CheckState::Error)
        return QStringLiteral("%1: %2: %3").arg(check.name, state, check.reason);
    return QStringLiteral("%1: %2").arg(check.name, state);
}

QString timeLeftText(double seconds)
{
    const int whole = static_cast<int>(std::ceil(seconds));
    return whole >= 60 ? QStringLiteral("%1 min %2 s left").arg(whole / 60).arg(whole % 60)
                       : QStringLiteral("%1 s left").arg(whole);
}

} // namespace

BoardTestWindow::BoardTestWindow(Lent lent, Dialogs &dialogs, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , lent_(std::move(lent))
    , dialogs_(dialogs)
{
    setObjectName(QStringLiteral("BoardTest"));
    setWindowTitle(QStringLiteral("Board test"));
    setAttribute(Qt::WA_WindowPropagation);

    checks_ = new QListWidget(this);
    checks_->setObjectName(QStringLiteral("BoardTestChecks"));
    checks_->setAccessibleName(QStringLiteral("Checks"));
    // A long finding wraps rather than hiding past the right edge.
    checks_->setWordWrap(true);
    checks_->setTextElideMode(Qt::ElideNone);
    checks_->setResizeMode(QListView::Adjust);
    checks_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as its lines: the room below is the findings' and the map's.
    checks_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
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
    layout->addWidget(new SteadyRoom(checks_, this));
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

    for (const QString &name : BoardTest::checkNames())
        checks_->addItem(checkText(BoardTest::Check(name)));
    resize(sizeHint().expandedTo(QSize(480, 320)).boundedTo(screen()->availableGeometry().size()));
}

BoardTestWindow::~BoardTestWindow() = default;

void BoardTestWindow::start()
{
    if (running_)
        return;
    if (!lent_.portOpen()) {
        verdict_->setText(QStringLiteral("Press open first"));
        return;
    }
    const IdentityText serial = cleanIdentity(serial_->text(), QStringLiteral("Serial number"));
    const IdentityText operatorName = cleanIdentity(operator_->text(), QStringLiteral("Operator"));
    if (serial.refusal || operatorName.refusal) {
        verdict_->setText(serial.refusal.value_or(operatorName.refusal.value_or(QString())));
        return;
    }
    facts_ = lent_.facts();
    facts_.started = QDateTime::currentDateTime();
    facts_.serial = serial.text;
    facts_.operatorName = operatorName.text;
    // A run that cannot keep its files in the folder does not begin.
    if (const auto failure = folder_->prepare(facts_)) {
        verdict_->setText(*failure + QStringLiteral("; nothing was sent"));
        return;
    }
    lent_.copyRecordsTo(folder_->records());
    plan_ = std::make_unique<BoardTest::Plan>(
        BoardTest::Options{quick_->isChecked(), keep_->isChecked(), facts_.baud},
        [this](const Commands::Command &command, const Commands::Arguments &arguments) {
            return runWatched(command, arguments);
        },
        lent_.collectRest);
    plan_->whenCheckEnded = [this](const BoardTest::Check &check) {
        memoryJudged_ = memoryJudged_ || &check == &plan_->channelMemory();
    };
    running_ = true;
    nextProgressAt_ = {};
    checksShown_.clear();
    mapEvents_.clear();
    memoryJudged_ = false;
    map_->model().begin(plan_->channelsTested());
    findings_->startOver();
    lent_.holdControls([this] { showWhereItStands(); });
    for (QWidget *w : std::initializer_list<QWidget *>{start_, quick_, keep_, save_, serial_, operator_, folder_})
        w->setEnabled(false);
    stop_->setEnabled(true);
    verdict_->setText(QStringLiteral("board test: running"));
    showWhereItStands();
    QTimer::singleShot(0, this, &BoardTestWindow::runNextSteps);
}

void BoardTestWindow::stop()
{
    if (!running_)
        return;
    // A second Stop, during the restore, gives the restore up.
    plan_->stop();
    showChecks();
}

void BoardTestWindow::stopAndPutBack()
{
    if (running_ && !plan_->restoring())
        stop();
}

// Two exchanges follow each other directly, unless the first took a tenth of
// a second, then the event loop takes its turn: Stop, a closed window,
// everything the operator does is taken there, and a turn after every
// exchange costs about as much as the exchange itself.
void BoardTestWindow::runNextSteps()
{
    const auto turnAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (int steps = 0; steps < 2 && (steps == 0 || std::chrono::steady_clock::now() < turnAt); ++steps) {
        if (!running_)
            return;
        if (plan_->finished())
            return finish();
        plan_->step();
    }
    QTimer::singleShot(0, this, &BoardTestWindow::runNextSteps);
}

void BoardTestWindow::finish()
{
    running_ = false;
    lent_.releaseControls();
    for (QWidget *w : std::initializer_list<QWidget *>{start_, quick_, keep_, save_, serial_, operator_, folder_})
        w->setEnabled(true);
    stop_->setEnabled(false);
    showWhereItStands();
    verdict_->setText(plan_->verdictLine());
    earlier_->record(*plan_, facts_);
    lent_.copyRecordsTo(nullptr);
    if (const QStringList failures = folder_->finish(*plan_, facts_); !failures.isEmpty())
        dialogs_.warn(failures.join(u'\n'));
    banner_->showVerdict(plan_->verdict(), facts_.serial, facts_.started, plan_->seconds());
    emit runEnded();
}

// Between two exchanges only what changed is drawn: the checks' lines and
// the findings when a check's state or findings did, the map's cells that
// the last frames wrote or read.
void BoardTestWindow::showWhereItStands()
{
    showOnMap();
    const auto &checks = plan_->checks();
    bool changed = checksShown_.size() != checks.size();
    checksShown_.resize(checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const CheckShown now{checks[i].state, checks[i].findings.size()};
        changed = changed || !(checksShown_[i] == now);
        checksShown_[i] = now;
    }
    if (changed) {
        showChecks();
        findings_->showChecks(checks);
        nextProgressAt_ = {}; // the banner names the check under way at once
    }
    showProgress();
}

Commands::Exchange BoardTestWindow::runWatched(const Commands::Command &command, const Commands::Arguments &arguments)
{
    Commands::Exchange exchange = lent_.run(command, arguments);
    const auto &memory = plan_->channelMemory();
    if (memory.state != BoardTest::CheckState::Running || !exchange.frameWentOut)
        return exchange;
    if (exchange.command == &Commands::table[Commands::Data] && arguments.size() >= 2) {
        mapEvents_.push_back({.channel = arguments[0].number, .value = arguments[1].number, .values = {}});
    } else if (exchange.command == &Commands::table[Commands::ReadData]) {
        // The channels' values after the start code, as many as came.
        const int channels = std::clamp<int>(std::min(exchange.received, exchange.expected) - 1, 0,
                                             static_cast<int>(exchange.reply.size()) - 1);
        mapEvents_.push_back({.channel = 0, .value = 0,
                              .values = {exchange.reply.begin() + 1, exchange.reply.begin() + 1 + channels}});
    }
    return exchange;
}

void BoardTestWindow::showOnMap()
{
    ChannelMapModel &model = map_->model();
    for (const MapEvent &event : mapEvents_) {
        if (event.channel > 0)
            model.takeWrite(event.channel, event.value);
        else
            model.takeRead(event.values);
    }
    mapEvents_.clear();
    if (!memoryJudged_)
        return;
    memoryJudged_ = false;
    const BoardTest::Check &memory = plan_->channelMemory();
    model.takeFindings(memory.findings, memory.state == BoardTest::CheckState::Passed
                                            || memory.state == BoardTest::CheckState::Failed);
}

void BoardTestWindow::showChecks()
{
    const auto &checks = plan_->checks();
    bool changed = false;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const QString text = checkText(checks[i]);
        QListWidgetItem *item = checks_->item(static_cast<int>(i));
        if (item->text() != text) {
            item->setText(text);
            changed = true;
        }
    }
    // The list would lay its lines out again later, between two frames.
    if (changed)
        checks_->doItemsLayout();
}

// The bar, the time left, the banner and the answer delays are drawn anew
// once a second at most, so that they can be read, and as a check ends.
void BoardTestWindow::showProgress()
{
    const auto now = std::chrono::steady_clock::now();
    if (!plan_->finished() && now < nextProgressAt_)
        return;
    nextProgressAt_ = now + std::chrono::seconds(1);
    // A progress bar draws itself at once on a new value; here it is drawn
    // with the rest of the window.
    if (const int percent = static_cast<int>(std::floor(plan_->fractionDone() * 100)); percent != progress_->value()) {
        progress_->setUpdatesEnabled(false);
        progress_->setValue(percent);
        progress_->setUpdatesEnabled(true);
    }
    delays_->take(plan_->answerDelaysMs());
    if (plan_->finished()) {
        progress_->setFormat(QStringLiteral("%p%"));
        return;
    }
    const QString timeLeft = timeLeftText(plan_->secondsLeft());
    progress_->setFormat(QStringLiteral("%p%, ") + timeLeft);
    const auto &checks = plan_->checks();
    const auto underWay = std::find_if(checks.begin(), checks.end(), [](const BoardTest::Check &check) {
        return check.state == BoardTest::CheckState::Running;
    });
    if (underWay != checks.end())
        banner_->showRunning(underWay->name, timeLeft);
}

void BoardTestWindow::saveReport()
{
    if (!plan_ || running_)
        return;
    const QString stamp = facts_.started.toString(QStringLiteral("yyyyMMdd-HHmm"));
    const auto file = dialogs_.askFileToSave(QStringLiteral("Save report"),
                                             QDir::home().filePath(QStringLiteral("q417-test-%1.json").arg(stamp)),
                                             QStringLiteral("JSON report (*.json);;JUnit XML (*.xml);;"
                                                            "HTML page (*.html *.htm);;All files (*)"));
    if (!file)
        return;
    // A folder that cannot take the file is said before the report is made.
    auto failure = whyUnwritable(*file, FileWriting::Replaced);
    if (!failure)
        failure = writeWholeFile(*file, BoardTest::reportForFile(*file, *plan_, facts_));
    if (failure)
        dialogs_.warn(QStringLiteral("Cannot save the report to %1: %2").arg(*file, *failure));
}

// Closing the window stops a running test; a restore under way goes on.
void BoardTestWindow::closeEvent(QCloseEvent *event)
{
    stopAndPutBack();
    event->accept();
}

void BoardTestWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!running_)
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}
