/*
 * Builds the program's main window from the layout table and ties its controls to the serial port,
 * the log and the two side windows. A command button's press goes through exchanges_, which logs
 * back into this window and then calls whenExchanged to refresh the labels and the channel view. A
 * board test borrows the same port: until it is given back, open and the command buttons are
 * disabled and the log is fed through boardTestRecords_. Ending by the exit button or by closing
 * the window passes through mayEnd, which asks the operator first if a test is running.
 */
#include "console/main_window.h"

#include "boardview/board_test_window.h"
#include "console/channel_view.h"
#include "console/log_feed.h"
#include "console/log_file.h"
#include "console/open_failure.h"
#include "console/traffic_log.h"
#include "console/window_layout.h"
#include "serial/link_error.h"
#include "serial/serial_link.h"
#include "widgets/access_key_button.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The layout was drawn for an 8-point sans with Arial's metrics; Liberation
// Sans has the same widths, so every caption fits where it was placed.
QFont consoleFont(int dpi)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    // A point is 1/72 inch, so at 96 dpi this gives 8 * 96 / 72 = 10.67, rounded to 11 pixels.
    font.setPixelSize(qRound(8.0 * dpi / 72.0));
    return font;
}

} // namespace

// The exchange driver keeps references to the port and to this window as its log, so MSComm1 has
// to be declared before exchanges_ and must not be replaced later. Nothing may be logged until the
// loop below has made Text5, since cprint and logline use it unchecked.
Main::Main(CommPort commport, std::int16_t speed, std::unique_ptr<PortObject> port, Dialogs &dialogs)
    : commport(std::move(commport))
    , speed(speed)
    , MSComm1(std::move(port))
    , dialogs_(dialogs)
    , exchanges_(*MSComm1, *this)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Varnholt DMX Q-417 Test Programme"));
    setFont(consoleFont(logicalDpiY()));

    // The controls in the order they were drawn: a screen reader meets them so.
    for (const WindowLayout::Control &control : WindowLayout::controls()) {
        using Kind = WindowLayout::Control::Kind;
        const QString caption = QString::fromUtf8(control.caption ? control.caption : "");
        QWidget *made = nullptr;
        switch (control.kind) {
        case Kind::Button:
            made = addButton(control.name, caption);
            break;
        case Kind::CommandButton:
            // Captioned from the command table.
            made = Command2[static_cast<std::size_t>(control.index)] =
                addButton(control.name, QLatin1String(Commands::table[static_cast<std::size_t>(control.index)].caption));
            break;
        case Kind::Label:
            made = Label1[static_cast<std::size_t>(control.index)] = addLabel(control.name, caption);
            break;
        case Kind::Entry: {
            // Entries are numbered from 1 in the layout and from 0 in the arrays: index 1 goes to
            // slot 0, which is Text1. entries() gives the addresses of the members, so the
            // assignment sets the member itself.
            const auto at = static_cast<std::size_t>(control.index - 1);
            QLineEdit *entry = *entries()[at] = new QLineEdit(caption, this);
            entry->setAccessibleName(QLatin1String(Commands::entryFields[at]->name));
            made = entry;
            break;
        }
        case Kind::Log:
            made = Text5 = new TrafficLog(this);
            Text5->setAccessibleName(QStringLiteral("Traffic log"));
            break;
        }
        // The names are what findChild goes by, below and in applyTabOrder; a control without its
        // name would not be found there.
        made->setObjectName(QLatin1String(control.name));
        made->setGeometry(WindowLayout::toPixels(control.twips, logicalDpiX(), logicalDpiY()));
    }
    // These four have no array slot of their own and are looked up by name. A name absent from the
    // layout would give null here, and the code below uses the pointers unchecked.
    Command1 = findChild<QPushButton *>(QStringLiteral("Command1"));
    Command3 = findChild<QPushButton *>(QStringLiteral("Command3"));
    BoardTestButton = findChild<QPushButton *>(QStringLiteral("BoardTestButton"));
    ChannelValuesButton = findChild<QPushButton *>(QStringLiteral("ChannelValuesButton"));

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
    // Made only now because it needs the log, which becomes its parent and deletes it. It stays
    // idle until lendToBoardTest starts it.
    boardTestRecords_ = new LogFeed(*Text5, remedyForLoss());

    // The log's two windows, also as buttons; their access keys are free
    // among the window's own.
    connect(BoardTestButton, &QPushButton::clicked, this, &Main::showBoardTest);
    connect(ChannelValuesButton, &QPushButton::clicked, this, &Main::showChannelValues);

    connect(Command1, &QPushButton::clicked, this, &Main::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &Main::Command3_Click);
    for (int i = 0; i < static_cast<int>(Command2.size()); ++i)
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });

    MSComm1->whenLostWhileIdle(
        [this](const LinkError &loss) { logline(Commands::idleLossLine(loss, remedyForLoss())); });

    // Needs every control made and named, so it comes after the loop.
    applyTabOrder();
    resize(WindowLayout::toPixels({0, 0, WindowLayout::widthTwips, WindowLayout::heightTwips}, logicalDpiX(),
                                  logicalDpiY())
               .size());

    // Runs after a press and after an exchange lent by a board test alike, so both refresh the
    // same labels. The channel view may not have been asked for yet, hence the null test.
    exchanges_.whenExchanged = [this](const Commands::Exchange &exchange, bool newAnswer) {
        showReadBack(exchange);
        if (newAnswer && channelView_)
            channelView_->showLatest();
    };
    const auto showChannelCount = [this](int channels) {
        setLabelCaption(Commands::channelCountLabel, QString::number(channels));
    };
    session().whenChannelCountSet(showChannelCount);
    // Called once by hand so that the label shows the session's starting count and not the caption
    // from the layout.
    showChannelCount(session().channelCount());
    Command1->setFocus();
}

// Defined here, where ChannelView and BoardTestWindow are complete types, as their unique_ptr
// members need. Members go in reverse order, so both windows are gone before exchanges_ and the
// port, and before QWidget deletes its remaining children; neither is deleted twice.
Main::~Main() = default;

QPushButton *Main::addButton(const char *name, const QString &caption)
{
    auto *button = new AccessKeyButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLabel *Main::addLabel(const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void Main::applyTabOrder()
{
    // Links each control to the next: A, B, C gives the pairs A-B and B-C. Writing the bound as i
    // + 1 keeps an empty list from wrapping round, as size() - 1 would.
    const std::vector<const char *> order = WindowLayout::tabOrder();
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(findChild<QWidget *>(QLatin1String(order[i])),
                             findChild<QWidget *>(QLatin1String(order[i + 1])));
}

QStringList Main::entryTexts(const Commands::Command &command) const
{
    // Unused field slots are null and add nothing, so the list has one text for each field
    // present, in the table's order. A field with entry 3 reads slot 2, which is Text3.
    QStringList texts;
    for (const Commands::Field *field : command.fields)
        if (field)
            texts << (*entries()[static_cast<std::size_t>(field->entry - 1)])->text();
    return texts;
}

QString Main::labelCaption(int index) const
{
    // A slot stays null when the layout draws no label with that index; it then reads as empty,
    // and setLabelCaption leaves it alone.
    if (index < 0 || index >= static_cast<int>(Label1.size()) || !Label1[index])
        return {};
    return Label1[index]->text();
}

void Main::setLabelCaption(int index, const QString &caption)
{
    if (index < 0 || index >= static_cast<int>(Label1.size()) || !Label1[index])
        return;
    Label1[index]->setText(caption);
}

void Main::cprint(const QString &t, ConstByteSpan s, ByteCount n) { Text5->cprint(t, s, n); }

void Main::logline(const QString &line) { Text5->logline(line); }

QString Main::remedyForLoss() const { return QStringLiteral("press open to reopen the port"); }

void Main::Command1_Click()
{
    // A failed opening arrives as an exception and ends here as a warning, so the operator can
    // simply press open again.
    try {
        DMX::openport(commport, speed, *MSComm1);
    } catch (const LinkError &error) {
        dialogs_.warn(openFailureMessage(error, listedSerialPorts()));
    }
}

Commands::Exchange Main::Command2_Click(int index)
{
    // An index outside the table gives the same empty exchange as a refused press, with no line in
    // the log.
    if (index < 0 || index >= Commands::count)
        return {};
    const Commands::Command &command = Commands::table[static_cast<std::size_t>(index)];
    return exchanges_.press(command, entryTexts(command));
}

void Main::showReadBack(const Commands::Exchange &exchange)
{
    // With any other outcome the label keeps the value it had, rather than showing one the board
    // did not send.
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

void Main::endAsAsked()
{
    // With no test running there is nothing to put back, so the program ends at once.
    if (!boardTest_ || !boardTest_->running())
        return QCoreApplication::quit();
    // Set before the stop is asked for, so that the runEnded handler finds it however soon the run
    // ends; that handler does the quitting.
    endAfterTest_ = true;
    boardTest_->stopAndPutBack();
}

// Ending during a board test would leave the board with the test's values.
// The operator may have the test stop as Stop does and end once the board is
// put back, end at once, or let the test go on. Asked again while it is put
// back, Cancel withdraws the ending chosen before.
bool Main::mayEnd()
{
    // Once an ending at once is chosen it stays chosen: if quitting closes the window as well,
    // closeEvent comes through here and must not ask a second time.
    if (endingNow_ || !boardTest_ || !boardTest_->running())
        return true;
    const QString stopFirst = QStringLiteral("Stop and exit");
    const QString exitNow = QStringLiteral("Exit now");
    const QString cancel = QStringLiteral("Cancel");
    const QString answer =
        dialogs_.choose(QStringLiteral("A board test is running. Stop it and put the board back first?"),
                        {stopFirst, exitNow, cancel});
    // The test ended while the question was open: there is nothing left to
    // stop, so either ending is at once, and nothing waits for a later test.
    if (!boardTest_->running())
        return endingNow_ = answer != cancel;
    // Assigned on each answer, not just set, so that Cancel also clears an ending that was waiting
    // for the test. "Stop and exit" returns false below: the window stays until runEnded quits the
    // program.
    endAfterTest_ = answer == stopFirst;
    if (endAfterTest_)
        boardTest_->stopAndPutBack();
    endingNow_ = answer == exitNow;
    if (endingNow_)
        boardTest_->endNow();
    return endingNow_;
}

void Main::saveLog()
{
    const auto file = dialogs_.askFileToSave(QStringLiteral("Save log"), suggestedLogFile(),
                                             QStringLiteral("Text files (*.txt);;All files (*)"));
    if (!file)
        return;
    // The text is read only after the file has been chosen, so what was logged while that dialog
    // stood open is saved as well.
    Text5->putHeldRecords(); // a board test may be running: its latest records too
    if (const auto failure = writeLogFile(*file, Text5->text()))
        dialogs_.warn(QStringLiteral("Cannot save the log to %1: %2").arg(*file, *failure));
}

PortObject &Main::lendToBoardTest()
{
    // The buttons are disabled before the port is handed over, so no press can start an exchange
    // on it in the meantime.
    enableControls(false);
    boardTestRecords_->begin();
    return *MSComm1;
}

void Main::takeBackFromBoardTest()
{
    // What the log still holds goes in before the buttons work again, so the records of a later
    // press come after the test's.
    boardTestRecords_->end();
    enableControls(true);
}

void Main::enableControls(bool enabled)
{
    // The exit, board test and channel value buttons are left alone: a running test can still be
    // watched, and ended through mayEnd's question.
    Command1->setEnabled(enabled);
    for (QPushButton *button : Command2)
        button->setEnabled(enabled);
}

void Main::showBoardTest()
{
    // Made once and shown again on later calls, so the hooks and the runEnded connection are set
    // up a single time. The hooks capture this window, which owns the test window and so outlives
    // it.
    if (!boardTest_) {
        BoardTestWindow::Lent lent{
            .portOpen = [this] { return MSComm1->portOpen(); },
            .lendPort = [this]() -> PortObject & { return lendToBoardTest(); },
            .takePortBack = [this] { takeBackFromBoardTest(); },
            .records = boardTestRecords_,
            .exchanged = [this](const Commands::Exchange &exchange) { exchanges_.takeLent(exchange); },
            .request = RunRequest{.tool = QStringLiteral("q417-test"), .port = commport, .speed = speed},
        };
        boardTest_ = std::make_unique<BoardTestWindow>(std::move(lent), dialogs_, this);
        // Comes after every run, but quits only when an ending was left waiting for it.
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
    // Kept after the first call; whenExchanged refreshes it from then on, whether or not it is on
    // screen.
    if (!channelView_)
        channelView_ = std::make_unique<ChannelView>(exchanges_.channels(), this);
    channelView_->show();
    channelView_->raise();
    channelView_->activateWindow();
}
