#pragma once

#include "serial/answer_pace.h"
#include "serial/port_object.h"
#include "serial/wake_threshold.h"

#include <QSerialPort>
#include <QTimer>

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
    void gatherInput() noexcept override;
    void waitForInput(Deadline deadline, int stillExpected) override;
    void endInputWait() noexcept override
    {
        wakeThreshold_.lower();
        pace_.restart();
    }
    std::optional<LinkError> lostDevice() override;

    // Whether the driver hands over received bytes at once (see requestLowLatency).
    bool lowLatency() const { return lowLatency_; }
    void whenLostWhileIdle(std::function<void(const LinkError &)> report) override;
    void handTo(QThread *thread) override;

private:
    QString device() const;
    void requireOpen() const;
    LinkError closeLost(const QString &reason);
    [[noreturn]] void lose(const QString &reason);
    // What a failed wait left behind: nothing for a transient one.
    std::optional<QString> lossAfterFailure(int systemError) const;
    void applySettings();
    void checkWhileIdle();
    // The idle watch runs on the thread that asked for its reports, and only there.
    void watchWhileIdle();
    void clearError();
    QByteArray buffered();
    // A failure with nothing received is thrown unless `lossLater` keeps it
    // for the next read.
    QByteArray takeWaiting(bool lossLater = false);

    QSerialPort port_;
    WakeThreshold wakeThreshold_; // after port_: lowered before the line is closed
    AnswerPace pace_; // at the line's settings
    QTimer idleCheck_;
    std::function<void(const LinkError &)> reportIdleLoss_;
    QThread *watchingThread_ = nullptr; // the one that asked for them
    QByteArray held_; // input taken off Qt's buffer while a frame went out
    // A loss seen by the read that also brought bytes: those go out first,
    // the loss at the next read, without asking the line a second time.
    std::optional<QString> heldLoss_;
    bool lowLatency_ = false;
    CommPort commPort_;
    QString settings_ = QStringLiteral("9600,n,8,1");
};
