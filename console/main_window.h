#pragma once

#include "widgets/dialogs.h"
#include "protocol/channel_session.h"
#include "protocol/command_table.h"
#include "protocol/commands.h"
#include "serial/comm_port.h"
#include "serial/port_object.h"
#include "protocol/session.h"
#include "protocol/traffic_sink.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class BoardTestWindow;
class ChannelView;
class QLabel;
class QLineEdit;
class QPushButton;
class TrafficLog;

// The one window: the buttons that open the port and run the commands, the
// entry fields they read, the labels they set and the traffic log.
class Main final : public QWidget, public TrafficSink {
    Q_OBJECT
public:
    // Client area in twips; the controls are laid out in twips too.
    static constexpr int clientWidthTwips = 6585;
    static constexpr int clientHeightTwips = 7965;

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
    void duringPause() noexcept override;

    PortObject &port() { return *MSComm1; }
    // What the exchanges carry from one to the next; Label1 index 5 shows its
    // channel count.
    Commands::Session &session() { return session_; }

    // Button actions, also reachable by their access keys.
    void Command1_Click();
    // What the exchange did; nothing went out when the port was closed or an
    // entry refused.
    Commands::Exchange Command2_Click(int index);
    void Command3_Click();

    // The log's own context menu: its text written to a file, the channel
    // view and the board test; the last two also have buttons.
    void saveLog();
    void showChannelValues();
    void showBoardTest();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *addButton(const char *name, const QString &caption, QRect twips);
    QPushButton *addCommandButton(int index, QRect twips);
    QLabel *addLabel(const char *name, const QString &caption, QRect twips);
    QLineEdit *addEntry(const char *name, const QString &text, const Commands::Field &field, QRect twips);
    QRect toPixels(QRect twips) const;
    void applyTabOrder();
    // The texts of the entry fields the command takes, in frame order.
    QStringList entryTexts(const Commands::Command &command) const;
    // One exchange on the window's port, logged, with its read-back shown.
    Commands::Exchange runExchange(const Commands::Command &command, const Commands::Arguments &arguments);
    void showReadBack(const Commands::Exchange &exchange);
    // Open and the command buttons are held back while a board test runs, so
    // that two exchanges never overlap; the log holds its records for the
    // pauses, in which the test's own work for them runs too.
    void holdForBoardTest(std::function<void()> inEachPause);
    void releaseFromBoardTest();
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

    Commands::Session session_;
    ChannelSession channels_;
    // Made when first asked for; destroyed before the session it shows.
    std::unique_ptr<ChannelView> channelView_;
    std::unique_ptr<BoardTestWindow> boardTest_;
    std::function<void()> inEachPause_; // while a board test runs
    int pausesUndrawn_ = 0;                            // since its window was last drawn
    std::chrono::steady_clock::time_point lastDrawnAt_; // in a pause
    TrafficSink *recordsCopy_ = nullptr; // a board test's log file, while it runs
    bool endAfterTest_ = false; // once the stopped test has put the board back
    bool endingNow_ = false;    // chosen while a test runs: not asked again
};
