#pragma once

#include "console/exchange_driver.h"
#include "protocol/command_table.h"
#include "protocol/commands.h"
#include "protocol/session.h"
#include "protocol/traffic_sink.h"
#include "serial/comm_port.h"
#include "serial/port_object.h"
#include "widgets/dialogs.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class BoardTestWindow;
class ChannelView;
class LogFeed;
class QLabel;
class QLineEdit;
class QPushButton;
class TrafficLog;

// The one window: the buttons that open the port and run the commands, the
// entry fields they read, the labels they set and the traffic log.
class Main final : public QWidget, public TrafficSink {
    Q_OBJECT
public:
    Main(CommPort commport, std::int16_t speed, std::unique_ptr<PortObject> port, Dialogs &dialogs);
    ~Main() override;

    const CommPort commport;
    const std::int16_t speed;

    QString labelCaption(int index) const;
    void setLabelCaption(int index, const QString &caption);

    // TrafficSink: the traffic log.
    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override;
    void logline(const QString &line) override;
    QString remedyForLoss() const override;

    PortObject &port() { return *MSComm1; }
    // What the exchanges carry from one to the next; Label1 index 5 shows its
    // channel count.
    Commands::Session &session() { return exchanges_.session(); }

    // Button actions, also reachable by their access keys.
    void Command1_Click();
    // What the exchange did; nothing went out when the port was closed or an
    // entry refused.
    Commands::Exchange Command2_Click(int index);
    void Command3_Click();

    // SIGTERM, SIGINT or SIGHUP: as e&xit's "Stop and exit", without asking:
    // a board test under way stops and puts the board back, its reports and
    // its history row are kept, then the program ends.
    void endAsAsked();

    // The log's own context menu: its text written to a file, the channel
    // view and the board test; the last two also have buttons.
    void saveLog();
    void showChannelValues();
    void showBoardTest();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *addButton(const char *name, const QString &caption);
    QLabel *addLabel(const char *name, const QString &caption);
    void applyTabOrder();
    // Text1 to Text4, as the command table's fields number them.
    std::array<QLineEdit **, 4> entries() { return {&Text1, &Text2, &Text3, &Text4}; }
    std::array<QLineEdit *const *, 4> entries() const { return {&Text1, &Text2, &Text3, &Text4}; }
    // The texts of the entry fields the command takes, in frame order.
    QStringList entryTexts(const Commands::Command &command) const;
    // What an exchange read back, also from a short answer: what did not come shows as 0.
    void showReadBack(const Commands::Exchange &exchange);
    // The port lent to a board test, with open and the command buttons held
    // back so that two exchanges never overlap; given back after it.
    PortObject &lendToBoardTest();
    void takeBackFromBoardTest();
    void enableControls(bool enabled);
    // Whether the program may end now: while a board test runs, the operator
    // is asked first.
    bool mayEnd();

    std::unique_ptr<PortObject> MSComm1;
    Dialogs &dialogs_;

    QPushButton *Command1 = nullptr;
    std::array<QPushButton *, Commands::table.size()> Command2{};
    QPushButton *Command3 = nullptr;
    std::array<QLabel *, Commands::labelCount> Label1{};
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLineEdit *Text3 = nullptr;
    QLineEdit *Text4 = nullptr;
    TrafficLog *Text5 = nullptr;
    QPushButton *BoardTestButton = nullptr;
    QPushButton *ChannelValuesButton = nullptr;

    ExchangeDriver exchanges_;
    LogFeed *boardTestRecords_ = nullptr; // the log, fed from a board test's thread
    // Made when first asked for; destroyed before the session it shows.
    std::unique_ptr<ChannelView> channelView_;
    std::unique_ptr<BoardTestWindow> boardTest_;
    bool endAfterTest_ = false; // once the stopped test has put the board back
    bool endingNow_ = false;    // chosen while a test runs: not asked again
};
