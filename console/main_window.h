#pragma once

#include "console/dialogs.h"
#include "link/command_table.h"
#include "link/comm_port.h"
#include "link/channel_session.h"
#include "link/console_fields.h"
#include "link/port_object.h"

#include <QWidget>

#include <array>
#include <memory>

class ChannelView;
class QLabel;
class QLineEdit;
class QPushButton;
class TrafficLog;

// The one window: the buttons that open the port and run the commands, the
// entry fields they read, the labels they set and the traffic log.
class Main final : public QWidget, public ConsoleFields {
    Q_OBJECT
public:
    // Client area in twips; the controls are laid out in twips too.
    static constexpr int clientWidthTwips = 6585;
    static constexpr int clientHeightTwips = 7965;

    Main(CommPort commport, std::int16_t speed, std::unique_ptr<PortObject> port, Dialogs &dialogs);
    ~Main() override;

    const CommPort commport;
    const std::int16_t speed;

    // ConsoleFields
    QString entryText(int fieldNumber) const override;
    QString labelCaption(int index) const override;
    void setLabelCaption(int index, const QString &caption) override;
    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override;
    void logline(const QString &line) override;

    PortObject &port() { return *MSComm1; }

    // Button actions, also reachable by their access keys.
    void Command1_Click();
    void Command2_Click(int index);
    void Command3_Click();

    // The log's own context menu: its text written to a file, and the
    // channel view.
    void saveLog();
    void showChannelValues();

private:
    QPushButton *addButton(const char *name, const QString &caption, QRect twips);
    QPushButton *addCommandButton(int index, QRect twips);
    QLabel *addLabel(const char *name, const QString &caption, QRect twips);
    QLineEdit *addEntry(const char *name, const QString &text, const Commands::Field &field, QRect twips);
    QRect toPixels(QRect twips) const;
    void applyTabOrder();

    std::unique_ptr<PortObject> MSComm1;
    Dialogs &dialogs_;

    QPushButton *Command1 = nullptr;
    std::array<QPushButton *, 6> Command2{};
    QPushButton *Command3 = nullptr;
    std::array<QLabel *, 8> Label1{};
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLineEdit *Text3 = nullptr;
    QLineEdit *Text4 = nullptr;
    TrafficLog *Text5 = nullptr;

    ChannelSession channels_;
    // Made when first asked for; destroyed before the session it shows.
    std::unique_ptr<ChannelView> channelView_;
};
