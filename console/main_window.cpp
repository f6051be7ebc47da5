#include "console/main_window.h"

#include "widgets/access_key_button.h"
#include "boardview/board_test_window.h"
#include "console/channel_view.h"
#include "console/log_file.h"
#include "console/open_failure.h"
#include "console/traffic_log.h"
#include "protocol/commands.h"
#include "serial/link_error.h"
#include "report/run_identity.h"
#include "serial/serial_link.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int twipsPerInch = 1440;

// The layout was drawn for an 8-point sans with Arial's metrics; Liberation
// Sans has the same widths, so every caption fits where it was placed.
QFont consoleFont(int dpi)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    font.setPixelSize(qRound(8.0 * dpi / 72.0));
    return font;
}

} // namespace

Main::Main(CommPort commport, std::int16_t speed, std::unique_ptr<PortObject> port, Dialogs &dialogs)
    : commport(std::move(commport))
    , speed(speed)
    , MSComm1(std::move(port))
    , dialogs_(dialogs)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Varnholt DMX Q-417 Test Programme"));
    setFont(consoleFont(logicalDpiY()));

    Command3 = addButton("Command3", QStringLiteral("e&xit"), {480, 240, 1215, 375});
    Command1 = addButton("Command1", QStringLiteral("&open"), {480, 840, 1215, 375});

    Command2[0] = addCommandButton(Commands::Data, {480, 1440, 1215, 375});
    Label1[0] = addLabel("Label1_0", QStringLiteral("Channel"), {1920, 1440, 855, 375});
    Text1 = addEntry("Text1", QStringLiteral("1"), Commands::channelField, {2760, 1440, 1095, 375});
    Label1[1] = addLabel("Label1_1", QStringLiteral("Value"), {4200, 1440, 855, 375});
    Text2 = addEntry("Text2", QStringLiteral("1"), Commands::valueField, {5160, 1440, 1095, 375});

    Command2[1] = addCommandButton(Commands::Channels, {480, 2040, 1215, 375});
    Text3 = addEntry("Text3", QStringLiteral("0"), Commands::modeField, {2760, 2040, 1095, 375});
    Label1[2] = addLabel("Label1_2", QStringLiteral("0 = 512 Channels 1 = 256 Channels 2 = 128 Channels "),
                         {4200, 2040, 1335, 615});

    Command2[2] = addCommandButton(Commands::Scene, {480, 2640, 1215, 375});
    Label1[3] = addLabel("Label1_3", QStringLiteral("Scene"), {1920, 2640, 855, 375});
    Text4 = addEntry("Text4", QStringLiteral("1"), Commands::sceneField, {2760, 2640, 1095, 375});

    Command2[3] = addCommandButton(Commands::ReadData, {480, 3240, 1215, 375});
    Label1[4] = addLabel("Label1_4", QStringLiteral("Read"), {1920, 3240, 855, 375});
    Label1[5] = addLabel("Label1_5", QStringLiteral("0"), {2760, 3240, 855, 375});

    Command2[4] = addCommandButton(Commands::ReadScene, {480, 3840, 1335, 375});
    Label1[6] = addLabel("Label1_6", QString(), {1920, 3840, 855, 375});
    Command2[5] = addCommandButton(Commands::ReadChannels, {3120, 3840, 1335, 375});
    Label1[7] = addLabel("Label1_7", QString(), {4560, 3840, 855, 375});

    Text5 = new TrafficLog(this);
    Text5->setObjectName(QStringLiteral("Text5"));
    Text5->setAccessibleName(QStringLiteral("Traffic log"));
    Text5->setGeometry(toPixels({120, 4560, 6375, 3375}));
    // The log is digits and Latin letters: text shaping buys nothing there
    // and would double the time a 513-value record takes to lay out.
    QFont logFont = font();
    logFont.setStyleStrategy(QFont::PreferNoShaping);
    Text5->setFont(logFont);
    auto *saveAction = new QAction(QStringLiteral("&Save log…"), Text5);
    connect(saveAction, &QAction::triggered, this, &Main::saveLog);
    Text5->addMenuAction(saveAction);
    auto *channelsAction = new QAction(QStringLiteral("C&hannel values…"), Text5);
    connect(channelsAction, &QAction::triggered, this, &Main::showChannelValues);
    Text5->addMenuAction(channelsAction);
    auto *boardTestAction = new QAction(QStringLiteral("&Board test…"), Text5);
    connect(boardTestAction, &QAction::triggered, this, &Main::showBoardTest);
    Text5->addMenuAction(boardTestAction);

    // The log's two windows, also as buttons in the room right of e&xit and
    // &open; their access keys are free among the window's own.
    BoardTestButton = addButton("BoardTestButton", QStringLiteral("&Board test…"), {1920, 240, 1815, 375});
    ChannelValuesButton = addButton("ChannelValuesButton", QStringLiteral("C&hannel values…"), {1920, 840, 1815, 375});
    connect(BoardTestButton, &QPushButton::clicked, this, &Main::showBoardTest);
    connect(ChannelValuesButton, &QPushButton::clicked, this, &Main::showChannelValues);

    connect(Command1, &QPushButton::clicked, this, &Main::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &Main::Command3_Click);
    for (int i = 0; i < static_cast<int>(Command2.size()); ++i)
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });

    MSComm1->whenLostWhileIdle(
        [this](const LinkError &loss) { logline(Commands::idleLossLine(loss, remedyForLoss())); });

    applyTabOrder();
    resize(toPixels({0, 0, clientWidthTwips, clientHeightTwips}).size());

    const auto showChannelCount = [this](int channels) {
        setLabelCaption(Commands::channelCountLabel, QString::number(channels));
    };
    session_.whenChannelCountSet(showChannelCount);
    showChannelCount(session_.channelCount());
    Command1->setFocus();
}

Main::~Main() = default;

QRect Main::toPixels(QRect twips) const
{
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    const auto x = [dpiX](int t) { return qRound(double(t) * dpiX / twipsPerInch); };
    const auto y = [dpiY](int t) { return qRound(double(t) * dpiY / twipsPerInch); };
    return QRect(x(twips.x()), y(twips.y()), x(twips.width()), y(twips.height()));
}

QPushButton *Main::addButton(const char *name, const QString &caption, QRect twips)
{
    auto *button = new AccessKeyButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(toPixels(twips));
    button->setAutoDefault(false);
    return button;
}

// A button of the command set, captioned from the command table.
QPushButton *Main::addCommandButton(int index, QRect twips)
{
    const QByteArray name = QByteArrayLiteral("Command2_") + QByteArray::number(index);
    return addButton(name.constData(), QLatin1String(Commands::table[static_cast<std::size_t>(index)].caption), twips);
}

QLabel *Main::addLabel(const char *name, const QString &caption, QRect twips)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(toPixels(twips));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit *Main::addEntry(const char *name, const QString &text, const Commands::Field &field, QRect twips)
{
    auto *entry = new QLineEdit(text, this);
    entry->setObjectName(QLatin1String(name));
    entry->setAccessibleName(QLatin1String(field.name));
    entry->setGeometry(toPixels(twips));
    return entry;
}

void Main::applyTabOrder()
{
    // The buttons added to the layout come after all of its controls.
    QWidget *const order[] = {Command1, Command2[0], Command3,    Command2[1],     Command2[2],
                              Command2[3], Text1,    Text2,       Text3,           Text4,
                              Text5,    Command2[4], Command2[5], BoardTestButton, ChannelValuesButton};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

QStringList Main::entryTexts(const Commands::Command &command) const
{
    const QLineEdit *entries[] = {Text1, Text2, Text3, Text4};
    QStringList texts;
    for (const Commands::Field *field : command.fields)
        if (field)
            texts << entries[field->entry - 1]->text();
    return texts;
}

QString Main::labelCaption(int index) const
{
    if (index < 0 || index >= static_cast<int>(Label1.size()))
        return {};
    return Label1[index]->text();
}

void Main::setLabelCaption(int index, const QString &caption)
{
    if (index < 0 || index >= static_cast<int>(Label1.size()))
        return;
    Label1[index]->setText(caption);
}

void Main::cprint(const QString &t, ConstByteSpan s, ByteCount n)
{
    Text5->cprint(t, s, n);
    if (recordsCopy_)
        recordsCopy_->cprint(t, s, n);
}

void Main::logline(const QString &line)
{
    Text5->logline(line);
    if (recordsCopy_)
        recordsCopy_->logline(line);
}

QString Main::remedyForLoss() const { return QStringLiteral("press open to reopen the port"); }

// While a board test runs, the records of the exchanges so far go into the
// log, the test shows where it is, and what changed in the windows is drawn,
// all while the board answers. The exchanges follow each other twenty times
// a second: this is done in every tenth pause, or sooner once 500 ms have
// passed (after a long answer), twice a second, which reads the same and
// leaves the processor to the exchanges (each drawing costs a millisecond or
// two of a processor that has just woken). A press leaves the pause idle.
void Main::duringPause() noexcept
{
    if (!inEachPause_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (++pausesUndrawn_ < 10 && now < lastDrawnAt_ + std::chrono::milliseconds(500))
        return;
    pausesUndrawn_ = 0;
    lastDrawnAt_ = now;
    Text5->putHeldRecords();
    inEachPause_();
    // What that asks of the windows' layouts and drawing is done here too,
    // not between two frames.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void Main::Command1_Click()
{
    try {
        DMX::openport(commport, speed, *MSComm1);
    } catch (const LinkError &error) {
        dialogs_.warn(openFailureMessage(error, listedSerialPorts()));
    }
}

Commands::Exchange Main::Command2_Click(int index)
{
    if (index < 0 || index >= Commands::count)
        return {};
    const Commands::Command &command = Commands::table[static_cast<std::size_t>(index)];
    // A closed port is said first, whatever the entries hold.
    if (!Commands::portReady(*MSComm1, *this))
        return {};
    const Commands::ParsedArguments entered = Commands::parseArguments(command, entryTexts(command));
    if (entered.refusal) {
        logline(Commands::notSentLine(*entered.refusal));
        return {};
    }
    return runExchange(command, entered.arguments);
}

Commands::Exchange Main::runExchange(const Commands::Command &command, const Commands::Arguments &arguments)
{
    const Commands::Exchange exchange = Commands::exchange(command, arguments, session_, *this, *MSComm1);
    showReadBack(exchange);
    // Only now that the exchange has ended, so that its timing stays as it was.
    if (channels_.take(exchange) && channelView_)
        channelView_->showLatest();
    return exchange;
}

// Also from a short answer: what did not come shows as 0.
void Main::showReadBack(const Commands::Exchange &exchange)
{
    const bool answered =
        exchange.outcome == Commands::Outcome::Complete || exchange.outcome == Commands::Outcome::Short;
    if (const auto value = exchange.readBack(); value && answered)
        setLabelCaption(exchange.command->readBack->label, QString::number(*value));
}

void Main::Command3_Click()
{
    if (mayEnd())
        QCoreApplication::quit();
}

void Main::closeEvent(QCloseEvent *event)
{
    if (!mayEnd())
        event->ignore();
}

// Ending during a board test would leave the board with the test's values.
// The operator may have the test stop as Stop does and end once its restore
// is done, end at once, or let the test go on. Asked again while the restore
// runs, Cancel withdraws the ending chosen before.
bool Main::mayEnd()
{
    if (endingNow_ || !boardTest_ || !boardTest_->running())
        return true;
    const QString stopFirst = QStringLiteral("Stop and exit");
    const QString exitNow = QStringLiteral("Exit now");
    const QString answer =
        dialogs_.choose(QStringLiteral("A board test is running. Stop it and put the board back first?"),
                        {stopFirst, exitNow, QStringLiteral("Cancel")});
    endAfterTest_ = answer == stopFirst;
    if (endAfterTest_)
        boardTest_->stopAndPutBack();
    endingNow_ = answer == exitNow;
    return endingNow_;
}

void Main::saveLog()
{
    const auto file = dialogs_.askFileToSave(QStringLiteral("Save log"), suggestedLogFile(),
                                             QStringLiteral("Text files (*.txt);;All files (*)"));
    if (!file)
        return;
    Text5->putHeldRecords(); // a board test may be running: its latest records too
    if (const auto failure = writeLogFile(*file, Text5->text()))
        dialogs_.warn(QStringLiteral("Cannot save the log to %1: %2").arg(*file, *failure));
}

void Main::holdForBoardTest(std::function<void()> inEachPause)
{
    enableControls(false);
    Text5->holdRecords(true);
    inEachPause_ = std::move(inEachPause);
    pausesUndrawn_ = 0;
    lastDrawnAt_ = {};
}

void Main::releaseFromBoardTest()
{
    inEachPause_ = {};
    Text5->holdRecords(false);
    enableControls(true);
}

void Main::enableControls(bool enabled)
{
    Command1->setEnabled(enabled);
    for (QPushButton *button : Command2)
        button->setEnabled(enabled);
}

void Main::showBoardTest()
{
    if (!boardTest_) {
        BoardTestWindow::Lent lent{
            .portOpen = [this] { return MSComm1->portOpen(); },
            .run = [this](const Commands::Command &command,
                          const Commands::Arguments &arguments) { return runExchange(command, arguments); },
            .collectRest = [this](std::chrono::milliseconds quiet) { return Commands::collectRest(*MSComm1, *this, quiet); },
            .holdControls = [this](std::function<void()> inEachPause) { holdForBoardTest(std::move(inEachPause)); },
            .releaseControls = [this] { releaseFromBoardTest(); },
            .copyRecordsTo = [this](TrafficSink *copy) { recordsCopy_ = copy; },
            .facts = [this] {
                return BoardTest::RunFacts{.tool = QStringLiteral("q417-test"),
                                           .version = QStringLiteral(Q417_VERSION),
                                           .port = commport.devicePath(),
                                           .baud = speed == 1 ? 19200 : 9600,
                                           .started = {}, // as the test starts
                                           .serial = {},
                                           .operatorName = {},
                                           .station = stationName(),
                                           .stablePort = stablePortName(commport.devicePath())};
            },
        };
        boardTest_ = std::make_unique<BoardTestWindow>(std::move(lent), dialogs_, this);
        connect(boardTest_.get(), &BoardTestWindow::runEnded, this, [this] {
            if (endAfterTest_)
                QCoreApplication::quit();
        });
    }
    boardTest_->show();
    boardTest_->raise();
    boardTest_->activateWindow();
}

void Main::showChannelValues()
{
    if (!channelView_)
        channelView_ = std::make_unique<ChannelView>(channels_, this);
    channelView_->show();
    channelView_->raise();
    channelView_->activateWindow();
}
