#pragma once

#include "link/port_object.h"

#include <QSerialPort>

// The real port: QSerialPort opens the device (taking the lock file that
// keeps two programs off one line) and sets the line up; the bytes themselves
// go straight through its descriptor, one system call per character out, so
// that nothing waits in a buffer of ours.
class QtSerialPort final : public PortObject {
public:
    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort &) = delete;
    QtSerialPort &operator=(const QtSerialPort &) = delete;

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
    void applySettings();

    QSerialPort port_;
    int wakeTimer_; // wakes the receive wait at its deadline
    CommPort commPort_;
    QString settings_ = QStringLiteral("9600,n,8,1");
};
