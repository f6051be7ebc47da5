/*
 * Drives a serial line through two routes at once: QSerialPort opens, configures and closes the
 * device, while bytes are written, read and waited for directly on its descriptor. Opening first
 * screens the device path, then applies the stored settings text; output, input and waiting demand
 * an open port. Any failure on an open line ends in lose, which closes the port and throws, so
 * later calls report a port that is not open until it is opened again. One timer descriptor lives
 * as long as the object and is rearmed for each wait.
 */
#include "link/qt_serial_port.h"

#include "link/link_error.h"

#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Bytes that Qt's own notifier reads between exchanges wait in its buffer;
// beyond this they stay in the system's queue instead of growing our memory.
constexpr qint64 qtReadBufferLimit = 4096;

// Callers pass errno in as an argument, so it is read before anything here can change it.
QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A zero timeout makes this a look at the present state, not a wait. The system reports POLLHUP,
// POLLERR and POLLNVAL even though only POLLIN is asked for, so waiting input alone does not count
// as a hang-up.
bool hungUp(int fd)
{
    pollfd state{fd, POLLIN, 0};
    return ::poll(&state, 1, 0) == 1 && (state.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Refuses what can never be a serial port before QSerialPort touches it.
void checkDeviceNode(const QString &path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a device is judged by the device it points to.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Saved at once, since building the strings for the error could overwrite errno.
        const int error = errno;
        const auto kind = error == EACCES ? LinkError::Kind::PermissionDenied : LinkError::Kind::NoSuchDevice;
        throw LinkError(kind, path, systemReason(error));
    }
    if (S_ISDIR(info.st_mode))
        throw LinkError(LinkError::Kind::NotSerialPort, path, QStringLiteral("it is a directory"));
    if (!S_ISCHR(info.st_mode))
        throw LinkError(LinkError::Kind::NotSerialPort, path, QStringLiteral("it is not a character device"));
}

// Turns QSerialPort's error into the kind shown to the user. Where one code covers several causes,
// the wording of the error text decides.
LinkError openFailure(const QSerialPort &port, const QString &path)
{
    const QString reason = port.errorString();
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return LinkError(LinkError::Kind::NoSuchDevice, path, reason);
    case QSerialPort::PermissionError:
        // A line held by another program also arrives as a permission error; only the text tells
        // it from missing access rights.
        if (reason.contains(QStringLiteral("lock"), Qt::CaseInsensitive)
            || reason.contains(QStringLiteral("busy"), Qt::CaseInsensitive))
            return LinkError(LinkError::Kind::Busy, path, reason);
        return LinkError(LinkError::Kind::PermissionDenied, path, reason);
    case QSerialPort::UnsupportedOperationError:
        return LinkError(LinkError::Kind::NotSerialPort, path, reason);
    default:
        // A character device that refuses terminal requests has no error code of its own here, but
        // its text names the ioctl that failed.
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
};

// "19200,n,8,2": baud rate, parity letter, data bits, stop bits.
std::optional<LineSettings> parseSettings(const QString &text)
{
    // Empty parts are kept by split, so "9600,n,8," still has four fields and is refused at the
    // stop bits, while "9600,n,8" is refused here.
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
    // The cast holds because the DataBits enumerators equal the bit counts 5 to 8, the range just
    // checked.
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
    : wakeTimer_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    // A throw here skips the destructor, which is fine as there is no descriptor to close yet.
    if (wakeTimer_ < 0)
        throw std::runtime_error(std::string("cannot create a timer: ") + std::strerror(errno));
    port_.setReadBufferSize(qtReadBufferLimit);
}

QtSerialPort::~QtSerialPort()
{
    ::close(wakeTimer_);
}

bool QtSerialPort::portOpen() const { return port_.isOpen(); }

QString QtSerialPort::device() const { return commPort_.devicePath(); }

void QtSerialPort::setSettings(const QString &settings)
{
    // Text is parsed before it is stored, so a refused string leaves the previous settings in
    // force. With the port closed, the new text simply waits for the next open.
    if (!parseSettings(settings))
        throw std::invalid_argument("line settings must look like 9600,n,8,2");
    settings_ = settings;
    if (portOpen())
        applySettings();
}

void QtSerialPort::applySettings()
{
    // Dereferenced without a check: settings_ holds either its default or text that setSettings
    // has already parsed.
    const LineSettings s = *parseSettings(settings_);
    // The chain stops at the first setting refused, so the error text below belongs to that one.
    // Each setter acts on the open device, which is why open calls this only after the port has
    // opened.
    const bool applied = port_.setBaudRate(s.baud) && port_.setParity(s.parity) && port_.setDataBits(s.dataBits)
        && port_.setStopBits(s.stopBits) && port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        const QString reason = QStringLiteral("cannot set %1: %2").arg(settings_, port_.errorString());
        if (port_.isOpen())
            port_.close();
        throw LinkError(LinkError::Kind::OpenFailed, device(), reason);
    }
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
        // Built before clearError, which wipes the error code that openFailure sorts by.
        const LinkError failure = openFailure(port_, path);
        port_.clearError();
        throw failure;
    }
    // Closes the port again if the line refuses the settings, so open either leaves a configured
    // port or throws.
    applySettings();
}

void QtSerialPort::requireOpen() const
{
    if (!port_.isOpen())
        throw LinkError(LinkError::Kind::NotOpen, commPort_.devicePath().isEmpty() ? commPort_.toString() : device(),
                        QString());
}

// Never returns, and callers rely on that to leave their loops. The port number is kept, so the
// same port can be reopened.
void QtSerialPort::lose(const QString &reason)
{
    const QString path = device();
    port_.close();
    port_.clearError();
    throw LinkError(LinkError::Kind::DeviceLost, path, reason);
}

// Hands over one byte without QSerialPort's write buffer, so a normal return means the system has
// taken it. The deadline matters only while the system's queue is full.
void QtSerialPort::output(char c, Deadline giveUpAt)
{
    requireOpen();
    const int fd = static_cast<int>(port_.handle());
    for (;;) {
        const ssize_t written = ::write(fd, &c, 1);
        if (written == 1)
            return;
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            // The system's output queue is full: give the line a moment to drain.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUpAt - std::chrono::steady_clock::now());
            // The time left was rounded up, so 0.3 ms becomes a 1 ms poll rather than a zero one
            // that would give up early. Once the deadline has passed, the count is zero or less
            // and the line is declared lost.
            pollfd ready{fd, POLLOUT, 0};
            if (left.count() > 0 && ::poll(&ready, 1, static_cast<int>(left.count())) == 1 && (ready.revents & POLLOUT))
                continue;
            lose(QStringLiteral("the line does not take any more output"));
        }
        // A write that returns 0 sets no errno, so EIO stands in for the reason.
        lose(systemReason(written < 0 ? errno : EIO));
    }
}

// Returns everything waiting, possibly nothing, without blocking. Qt's buffer is emptied first
// because its bytes came off the line earlier than those still in the system's queue; the other
// order would scramble the reply.
QByteArray QtSerialPort::input()
{
    requireOpen();
    QByteArray received = port_.readAll();
    if (port_.error() == QSerialPort::ResourceError)
        lose(port_.errorString());
    const int fd = static_cast<int>(port_.handle());
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            received.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return received;
        // A raw line answers "nothing waiting" with 0, and so does a line
        // that has hung up: only poll can tell the two apart.
        if (n == 0 && !hungUp(fd))
            return received;
        // Whatever arrived before the line went away still belongs to this read.
        if (!received.isEmpty())
            return received;
        // Reached only with nothing collected. When bytes had arrived before the failure they were
        // returned first, and the next call meets the failure again and reports it here.
        lose(n == 0 ? QStringLiteral("the device hung up") : systemReason(errno));
    }
}

void QtSerialPort::waitForInput(Deadline deadline)
{
    requireOpen();
    // Bytes already in Qt's buffer no longer make the descriptor readable, so waiting on it could
    // sleep through to the deadline with input at hand.
    if (port_.bytesAvailable() > 0 || std::chrono::steady_clock::now() > deadline)
        return;
    // A poll with a timeout may oversleep by a thousandth of it (1 ms for
    // the receive window); a timer on the clock itself wakes on time, so the
    // line and the timer are watched together with no timeout at all.
    const auto wakeAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
        (deadline + std::chrono::microseconds(1)).time_since_epoch());
    // The first pair is the repeat interval, zero for a single alarm. A deadline at 5.25 s on the
    // clock becomes 5,250,001,000 ns, split into 5 s and 250,001,000 ns; the added microsecond
    // puts the wake-up just past the deadline.
    const itimerspec alarm{{0, 0}, {static_cast<time_t>(wakeAt.count() / 1'000'000'000),
                                     static_cast<long>(wakeAt.count() % 1'000'000'000)}};
    // Setting the timer also discards an expiry left from an earlier wait, so an old deadline
    // cannot end this one. A time already past fires at once.
    if (::timerfd_settime(wakeTimer_, TFD_TIMER_ABSTIME, &alarm, nullptr) != 0)
        lose(systemReason(errno));
    pollfd ready[2] = {{static_cast<int>(port_.handle()), POLLIN, 0}, {wakeTimer_, POLLIN, 0}};
    for (;;) {
        const int result = ::ppoll(ready, 2, nullptr, nullptr);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            lose(systemReason(errno));
        if (ready[1].revents & POLLIN) {
            std::uint64_t expirations = 0;
            // Reading the count makes the timer unreadable again; its value is not needed.
            [[maybe_unused]] const ssize_t n = ::read(wakeTimer_, &expirations, sizeof expirations);
        }
        return; // input, a hang-up that the next read reports, or the deadline
    }
}
