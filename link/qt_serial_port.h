#pragma once

#include "link/port_object.h"

#include <QSerialPort>

// The real port, through QSerialPort alone: it opens the device (taking the
// lock file that keeps two programs off one line), sets the line up, hands
// each character to the system as it is given, and waits on the line.
class QtSerialPort final : public PortObject {
public:
    QtSerialPort();

    bool portOpen() const override;
    void open() override;

    CommPort commPort() const override { return commPort_; }
    void setCommPort(const CommPort &port) override { commPort_ = port; }

    QString settings() const override { return settings_; }
    void setSettings(const QString &settings) override;

    void output(char c, Deadline giveUpAt) override;
    QByteArray input() override;
    void waitForInput(Deadline deadline) override;

private:
    QString device() const;
    void requireOpen() const;
    [[noreturn]] void lose(const QString &reason);
    [[noreturn]] void loseAfterFailedRead(int systemError);
    void applySettings();

    QSerialPort port_;
    QByteArray held_; // input taken off Qt's buffer while a frame went out
    CommPort commPort_;
    QString settings_ = QStringLiteral("9600,n,8,1");
};
