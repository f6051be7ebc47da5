#include "serial/qt_serial_port.h"

#include "serial/clock_wait.h"
#include "serial/line_loss.h"
#include "serial/link_error.h"
#include "serial/low_latency.h"
#include "serial/serial_device.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes that Qt reads between exchanges wait in its buffer; beyond this they
// stay in the system's queue instead of growing our memory.
constexpr qint64 qtReadBufferLimit = 4096;

int millisecondsUntil(Deadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Between exchanges the line is looked at this often, so that a device that
// went away is noticed within a second.
constexpr auto idleCheckInterval = std::chrono::milliseconds(250);

LinkError openFailure(const QSerialPort &port, const QString &path)
{
    const QString reason = port.errorString();
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return LinkError(LinkError::Kind::NoSuchDevice, path, reason);
    case QSerialPort::PermissionError:
        if (reason.contains(QStringLiteral("lock"), Qt::CaseInsensitive)
            || reason.contains(QStringLiteral("busy"), Qt::CaseInsensitive))
            return LinkError(LinkError::Kind::Busy, path, reason);
        return LinkError(LinkError::Kind::PermissionDenied, path, reason);
    case QSerialPort::UnsupportedOperationError:
        return LinkError(LinkError::Kind::NotSerialPort, path, reason);
    default:
        if (reason.contains(QStringLiteral("ioctl"), Qt::CaseInsensitive))
            return LinkError(LinkError::Kind::NotSerialPort, path, reason);
        return LinkError(LinkError::Kind::OpenFailed, path, reason);
    }
}

struct LineSettings {
    qint32 baud = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    // A receiver takes a byte that ends after one stop bit, whatever it sends.
    std::chrono::nanoseconds fastestByte() const
    {
        const int bits = 1 + dataBits + (parity == QSerialPort::NoParity ? 0 : 1) + 1;
        return std::chrono::nanoseconds(bits * 1'000'000'000LL / baud);
    }
};

// "19200,n,8,2": baud rate, parity letter, data bits, stop bits.
std::optional<LineSettings> parseSettings(const QString &text)
{
    const QStringList fields = text.split(u',');
    if (fields.size() != 4)
        return std::nullopt;
    LineSettings s;
    bool ok = false;
    s.baud = fields[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return std::nullopt;
    const QString parity = fields[1].trimmed().toLower();
    if (parity == u"n")
        s.parity = QSerialPort::NoParity;
    else if (parity == u"e")
        s.parity = QSerialPort::EvenParity;
    else if (parity == u"o")
        s.parity = QSerialPort::OddParity;
    else if (parity == u"m")
        s.parity = QSerialPort::MarkParity;
    else if (parity == u"s")
        s.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;
    const int data = fields[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8)
        return std::nullopt;
    s.dataBits = static_cast<QSerialPort::DataBits>(data);
    const QString stop = fields[3].trimmed();
    if (stop == u"1")
        s.stopBits = QSerialPort::OneStop;
    else if (stop == u"1.5")
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == u"2")
        s.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

} // namespace

QtSerialPort::QtSerialPort()
{
    port_.setReadBufferSize(qtReadBufferLimit);
    idleCheck_.setInterval(idleCheckInterval);
    QObject::connect(&idleCheck_, &QTimer::timeout, &port_, [this] { checkWhileIdle(); });
    // Qt's own reading between exchanges may meet the loss first; the look
    // is then taken at once, once control is back in the event loop.
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
            QTimer::singleShot(0, &port_, [this] { checkWhileIdle(); });
    });
}

bool QtSerialPort::portOpen() const { return port_.isOpen(); }

QString QtSerialPort::device() const { return commPort_.devicePath(); }

void QtSerialPort::setSettings(const QString &settings)
{
    if (!parseSettings(settings))
        throw std::invalid_argument("line settings must look like 9600,n,8,2");
    settings_ = settings;
    if (portOpen())
        applySettings();
}

void QtSerialPort::applySettings()
{
    const LineSettings s = *parseSettings(settings_);
    const bool applied = port_.setBaudRate(s.baud) && port_.setParity(s.parity) && port_.setDataBits(s.dataBits)
        && port_.setStopBits(s.stopBits) && port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        const QString reason = QStringLiteral("cannot set %1: %2").arg(settings_, port_.errorString());
        if (port_.isOpen())
            port_.close();
        throw LinkError(LinkError::Kind::OpenFailed, device(), reason);
    }
    // Without a line's pace an answer is never napped for.
    pace_ = AnswerPace(waitsWakeAtEveryByte() ? s.fastestByte() : std::chrono::nanoseconds(0));
}

void QtSerialPort::open()
{
    if (commPort_.devicePath().isEmpty())
        throw LinkError(LinkError::Kind::NoSuchDevice, commPort_.toString(),
                        QStringLiteral("serial ports are numbered from 1"));
    const QString path = device();
    checkDeviceNode(path);
    port_.setPortName(path);
    if (!port_.open(QIODevice::ReadWrite)) {
        const LinkError failure = openFailure(port_, path);
        port_.clearError();
        throw failure;
    }
    held_.clear();
    heldLoss_.reset();
    applySettings();
    lowLatency_ = requestLowLatency(port_.handle());
    watchWhileIdle();
}

void QtSerialPort::requireOpen() const
{
    if (!port_.isOpen())
        throw LinkError(LinkError::Kind::NotOpen, commPort_.devicePath().isEmpty() ? commPort_.toString() : device(),
                        QString());
}

LinkError QtSerialPort::closeLost(const QString &reason)
{
    const QString path = device();
    idleCheck_.stop();
    held_.clear();
    heldLoss_.reset();
    wakeThreshold_.lower();
    port_.close();
    port_.clearError();
    return LinkError(LinkError::Kind::DeviceLost, path, reason);
}

void QtSerialPort::lose(const QString &reason) { throw closeLost(reason); }

// Clearing tells everyone listening that nothing is wrong; when that is
// already so, there is no one to tell.
void QtSerialPort::clearError()
{
    if (port_.error() != QSerialPort::NoError)
        port_.clearError();
}

// errno is cleared before each of Qt's waits and read right after it: see
// lineLossReason.
std::optional<QString> QtSerialPort::lossAfterFailure(int systemError) const
{
    return lineLossReason(systemError, devicePresent(device()));
}

// What Qt has read off the line and not yet handed on. (Asking Qt for all of
// it when it holds nothing would still make room for a whole read.)
QByteArray QtSerialPort::buffered()
{
    return port_.bytesAvailable() > 0 ? port_.readAll() : QByteArray();
}

void QtSerialPort::output(char c, Deadline giveUpAt)
{
    requireOpen();
    // While it waits to write, Qt reads what comes in; with its buffer full
    // it would stop waiting, so what is there is taken off first.
    held_ += buffered();
    port_.write(&c, 1);
    // A line with room takes the character at once, without a wait for it.
    port_.flush();
    while (port_.bytesToWrite() > 0) {
        clearError();
        errno = 0;
        if (port_.waitForBytesWritten(millisecondsUntil(giveUpAt)))
            continue;
        const int systemError = errno;
        const QSerialPort::SerialPortError error = port_.error();
        if (error != QSerialPort::TimeoutError && error != QSerialPort::NoError)
            if (const auto reason = lossAfterFailure(systemError))
                lose(*reason);
        if (Clock::now() >= giveUpAt)
            lose(QStringLiteral("the line does not take any more output"));
        held_ += buffered();
    }
}

QByteArray QtSerialPort::input()
{
    requireOpen();
    QByteArray received = std::exchange(held_, {});
    received += buffered();
    // Qt's buffer holds what its last wait read; only when that was nothing
    // is the system asked for more.
    if (received.isEmpty()) {
        if (heldLoss_)
            lose(*heldLoss_);
        received = takeWaiting();
    }
    return received;
}

void QtSerialPort::gatherInput() noexcept
{
    if (!port_.isOpen() || heldLoss_)
        return;
    try {
        held_ += buffered();
        held_ += takeWaiting(true);
    } catch (...) {
        // Out of memory, say: the bytes stay on the line for the next read.
    }
}

// What the system holds for the line, with a wait that takes no time; a line
// that has gone fails it.
QByteArray QtSerialPort::takeWaiting(bool lossLater)
{
    QByteArray received;
    for (;;) {
        // Qt's look at a quiet line ends in a timeout error, which is then
        // cleared: two messages made and two signals sent for nothing.
        if (lineQuiet(port_.handle()))
            return received;
        clearError();
        errno = 0;
        if (port_.waitForReadyRead(0)) {
            // A read that left Qt's buffer room took all the system held.
            const bool drained = port_.bytesAvailable() < qtReadBufferLimit;
            received += buffered();
            if (drained)
                return received;
            continue;
        }
        const int systemError = errno;
        const auto reason = port_.error() == QSerialPort::TimeoutError ? std::nullopt : lossAfterFailure(systemError);
        if (!reason)
            return received;
        if (received.isEmpty() && !lossLater)
            lose(*reason);
        // Whatever arrived before the line went away still belongs to this read.
        heldLoss_ = reason;
        return received;
    }
}

void QtSerialPort::waitForInput(Deadline deadline, int stillExpected)
{
    requireOpen();
    if (!held_.isEmpty() || port_.bytesAvailable() > 0 || heldLoss_)
        return;
    const auto now = Clock::now();
    const AnswerPace::Wait wait = pace_.next(now, stillExpected);
    // A nap that would wake past the deadline is not taken: the wait on the
    // line below ends there on time.
    if (wait == AnswerPace::Wait::Nap && pace_.napEnd() + wakeMargin(pace_.napEnd() - now) < deadline) {
        std::this_thread::sleep_until(pace_.napEnd());
        return; // the read that follows takes what came meanwhile
    }
    // An answer paced by a UART would otherwise return from this wait at
    // every byte. The threshold stays for the answer's next waits: it changes
    // only when the count still expected does, and goes at its end.
    wakeThreshold_.expect(port_.handle(), wait == AnswerPace::Wait::EachByte ? 1 : stillExpected);
    while (held_.isEmpty() && port_.bytesAvailable() == 0) {
        const auto left = deadline - Clock::now();
        // A wait on the line wakes a thousandth of its length late (the
        // system's slack for long waits, 1 ms of the receive window), and
        // then as late as a sleep of that length wakes: it is made to end so
        // much early that what is left is slept on the clock.
        const auto slice = std::chrono::floor<std::chrono::milliseconds>((left - wakeMargin(left)) * 1000 / 1001);
        if (slice.count() < 1) {
            // The read at the deadline takes whatever came short of the count.
            wakeThreshold_.lower();
            sleepUntilPast(deadline);
            return;
        }
        clearError();
        if (port_.waitForReadyRead(static_cast<int>(slice.count())) || port_.error() != QSerialPort::TimeoutError)
            return; // input, or a failure that the read which follows reports
    }
}

std::optional<LinkError> QtSerialPort::lostDevice()
{
    if (!port_.isOpen())
        return std::nullopt;
    try {
        // A device that has gone fails a look at the line; one that is there
        // gives what has come in, which waits for the next exchange.
        held_ += buffered();
        held_ += takeWaiting();
        if (heldLoss_)
            return closeLost(*heldLoss_);
    } catch (const LinkError &loss) {
        return loss;
    }
    return std::nullopt;
}

void QtSerialPort::whenLostWhileIdle(std::function<void(const LinkError &)> report)
{
    reportIdleLoss_ = std::move(report);
    watchingThread_ = QThread::currentThread();
    watchWhileIdle();
}

void QtSerialPort::watchWhileIdle()
{
    if (reportIdleLoss_ && port_.isOpen() && QThread::currentThread() == watchingThread_)
        idleCheck_.start();
}

void QtSerialPort::handTo(QThread *thread)
{
    idleCheck_.stop();
    port_.moveToThread(thread);
    idleCheck_.moveToThread(thread);
    // Back on the thread that watches it: the watch starts again there.
    if (thread == watchingThread_)
        QMetaObject::invokeMethod(&idleCheck_, [this] { watchWhileIdle(); }, Qt::QueuedConnection);
}

void QtSerialPort::checkWhileIdle()
{
    // Qt keeps at most its buffer's worth of what comes in between
    // exchanges; once it is full only the device itself is looked for.
    const bool roomToLook = held_.size() + port_.bytesAvailable() < qtReadBufferLimit;
    std::optional<LinkError> loss;
    if (roomToLook)
        loss = lostDevice();
    else if (port_.isOpen() && !devicePresent(device()))
        loss = closeLost(QStringLiteral("the device was removed"));
    if (loss && reportIdleLoss_)
        reportIdleLoss_(*loss);
}
