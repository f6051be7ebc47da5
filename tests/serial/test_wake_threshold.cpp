// The line's wake threshold over a pseudo-terminal served by the simulated
// board: raised while an answer is waited for, changed only as the answer's
// reads take bytes, and back at 0 (wake at every byte) however the wait ends.

#include "board_process.h"
#include "raw_exchange.h"
#include "bytes.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"
#include "serial/wake_threshold.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <limits>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Every change of terminal settings in this process is counted on its way to
// the system's own tcsetattr.
std::atomic<int> settingsChanges{0};

// The line as the board's side sees it: another descriptor of the same
// terminal, opened before the port takes it for itself.
class LineObserver {
public:
    explicit LineObserver(const QString &device)
        : fd_(::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~LineObserver() { ::close(fd_); }
    LineObserver(const LineObserver &) = delete;
    LineObserver &operator=(const LineObserver &) = delete;

    // What a wait on the line wakes at (VMIN), or -1 when it cannot be read.
    int wakeCount() const noexcept
    {
        termios line{};
        return ::tcgetattr(fd_, &line) == 0 ? line.c_cc[VMIN] : -1;
    }

private:
    int fd_;
};

const LineObserver *observedLine = nullptr;
volatile std::sig_atomic_t wakeCountAtSignal = -1;
volatile std::sig_atomic_t wakeCountAfterHandler = -1;

// As a program's handler would before it ends the process at once.
void lowerAndLook(int)
{
    wakeCountAtSignal = observedLine->wakeCount();
    lowerWakeThresholdNow();
    wakeCountAfterHandler = observedLine->wakeCount();
}


} // namespace

extern "C" int tcsetattr(int fd, int when, const termios *settings)
{
    using Tcsetattr = int (*)(int, int, const termios *);
    static const auto system = reinterpret_cast<Tcsetattr>(::dlsym(RTLD_NEXT, "tcsetattr"));
    ++settingsChanges;
    return system(fd, when, settings);
}

class WakeThresholdTest : public QObject {
    Q_OBJECT
private slots:
    void theLineWakesAtEveryByteAfterEachAnswer_data()
    {
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<int>("received");
        // 513 bytes at 9600 baud take 586 ms: several reads, well within 1 s.
        QTest::newRow("the whole answer") << QStringList{} << 513;
        QTest::newRow("the deadline, nothing came") << QStringList{"--no-reply", "--fault-frames", "1"} << 0;
        QTest::newRow("the deadline, one byte short") << QStringList{"--short-reply", "--fault-frames", "1"} << 512;
    }
    void theLineWakesAtEveryByteAfterEachAnswer()
    {
        QFETCH(QStringList, board);
        QFETCH(int, received);
        BoardProcess process(board);
        QVERIFY(process.started());
        const LineObserver line(process.device());
        QtSerialPort port;
        DMX::openport(CommPort(process.device()), 0, port);
        QCOMPARE(line.wakeCount(), 0);
        QCOMPARE(int(rawExchange(port, bytesOf({4}), 513).size()), received);
        QCOMPARE(line.wakeCount(), 0);
        QCOMPARE(int(rawExchange(port, bytesOf({6}), 2).size()), 2);
        QCOMPARE(line.wakeCount(), 0);
    }

    // Once up, at most once more per read that took bytes, once down: never
    // up and down around each wait. (An answer in a USB adapter's packets of
    // 14 bytes, one each 16 ms, is waited for on the line throughout.)
    void aPacedAnswerChangesTheLineOnlyAsItsReadsTakeBytes()
    {
        BoardProcess process({"--usb-latency", "16"});
        QtSerialPort port;
        DMX::openport(CommPort(process.device()), 0, port);
        ByteBuffer<5> frame{4};
        DMX::sendbytes(frame, 1, port);
        ByteBuffer<2001> reply{};
        ByteCount n = 513;
        int dropped = 0;
        int waits = 0;
        settingsChanges = 0;
        DMX::getbytes(reply, n, port, dropped, &waits);
        const int changes = settingsChanges;
        QCOMPARE(n, ByteCount(513));
        QVERIFY2(waits >= 2, qPrintable(QString::number(waits)));
        QVERIFY2(changes >= 2 && changes <= waits + 1,
                 qPrintable(QStringLiteral("%1 changes, %2 waits").arg(changes).arg(waits)));
    }

    // The system wakes a thread that waits on a terminal at every byte that
    // comes, raised line or not: 513 bytes at 9600 baud must cost a few
    // dozen wakes of the waiting thread, not one a byte, and come whole.
    // A wake that the system makes a few milliseconds late (a busy or
    // virtual machine) finds several bytes at once, and that answer is
    // rightly waited for on the line from there on; so the fewest wakes of
    // up to three answers count.
    void aPacedAnswerWakesTheWaitAFewTimesNotAtEveryByte_data()
    {
        QTest::addColumn<int>("speed");
        QTest::newRow("9600") << 0;
        QTest::newRow("19200") << 1;
    }
    void aPacedAnswerWakesTheWaitAFewTimesNotAtEveryByte()
    {
        QFETCH(int, speed);
        BoardProcess process;
        QtSerialPort port;
        DMX::openport(CommPort(process.device()), static_cast<std::int16_t>(speed), port);
        QStringList wakesSeen;
        long fewest = std::numeric_limits<long>::max();
        for (int answer = 0; answer < 3 && fewest >= 60; ++answer) {
            ByteBuffer<5> frame{4};
            DMX::sendbytes(frame, 1, port);
            ByteBuffer<2001> reply{};
            ByteCount n = 513;
            int dropped = 0;
            rusage before{};
            ::getrusage(RUSAGE_THREAD, &before);
            DMX::getbytes(reply, n, port, dropped);
            rusage after{};
            ::getrusage(RUSAGE_THREAD, &after);
            QCOMPARE(n, ByteCount(513));
            const long wakes = after.ru_nvcsw - before.ru_nvcsw;
            wakesSeen << QString::number(wakes);
            fewest = std::min(fewest, wakes);
        }
        QVERIFY2(fewest < 60, qPrintable(wakesSeen.join(QStringLiteral(", "))));
    }

    // An answer handed over in packets is waited for whole, on a raised line.
    void aSignalHandlerLowersTheLineMidWait()
    {
        BoardProcess process({"--usb-latency", "255"});
        const LineObserver line(process.device());
        QtSerialPort port;
        DMX::openport(CommPort(process.device()), 0, port);
        observedLine = &line;
        struct sigaction action{};
        action.sa_handler = lowerAndLook;
        struct sigaction before{};
        QCOMPARE(::sigaction(SIGUSR1, &action, &before), 0);
        const pthread_t waiting = ::pthread_self();
        std::thread signaller([waiting] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the answer's wait is on by then
            ::pthread_kill(waiting, SIGUSR1);
        });
        const int received = int(rawExchange(port, bytesOf({4}), 513).size());
        signaller.join();
        ::sigaction(SIGUSR1, &before, nullptr);
        observedLine = nullptr;
        QCOMPARE(received, 513);
        QCOMPARE(int(wakeCountAtSignal), 255); // the most a terminal wakes at
        QCOMPARE(int(wakeCountAfterHandler), 0);
        QCOMPARE(line.wakeCount(), 0);
    }
};

QTEST_GUILESS_MAIN(WakeThresholdTest)
#include "test_wake_threshold.moc"
