// What the POSIX files decide for the link: which device a port number or a
// bare name stands for, and what a failed read or write says about the line.

#include "serial/comm_port.h"
#include "serial/line_loss.h"

#include <cerrno>
#include <cstring>

#include <QTest>

// Qt Test runs each check once per row of its table, which the slot of the same name ending in
// _data fills first. One check passes a typed answer to CommPort::fromAnswer and compares the
// device path; the other passes an errno value and the device's presence to lineLossReason and
// compares the text. The test itself opens no port, and the rows share no state.
class SystemPosixTest : public QObject {
    Q_OBJECT
private slots:
    void portAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("device");
        // Port numbers count from 1 but ttyS devices from 0, so 3 gives /dev/ttyS2.
        QTest::newRow("number") << "3" << true << "/dev/ttyS2";
        QTest::newRow("number with spaces") << " 1 " << true << "/dev/ttyS0";
        QTest::newRow("device path") << "/dev/ttyUSB0" << true << "/dev/ttyUSB0";
        QTest::newRow("pseudo-terminal") << "/dev/pts/4" << true << "/dev/pts/4";
        QTest::newRow("a fraction is rounded") << "3.0" << true << "/dev/ttyS2";
        // The tie goes to the even neighbour: 2.5 becomes 2, hence ttyS1; rounding halves up would
        // give ttyS2.
        QTest::newRow("a half rounds to even") << "2.5" << true << "/dev/ttyS1";
        QTest::newRow("a bare name is looked up in /dev") << "ttyUSB0" << true << "/dev/ttyUSB0";
        QTest::newRow("a relative path stays as it is") << "./pty" << true << "./pty";
        QTest::newRow("zero names no port") << "0" << false << "";
        QTest::newRow("negative") << "-2" << false << "";
        QTest::newRow("out of range") << "40000" << false << "";
        QTest::newRow("blank") << "  " << false << "";
    }
    void portAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, usable);
        QFETCH(QString, device);
        const auto port = CommPort::fromAnswer(answer);
        QCOMPARE(port.has_value(), usable);
        // Only a usable answer holds a port to dereference; a mismatch in has_value has already
        // ended the row above.
        if (usable)
            QCOMPARE(port->devicePath(), device);
    }

    void whatAFailedReadSaysAboutTheLine_data()
    {
        QTest::addColumn<int>("systemError");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("reason"); // empty: not a loss, tried again
        QTest::newRow("try again") << EAGAIN << true << "";
        QTest::newRow("interrupted") << EINTR << true << "";
        // EAGAIN outweighs the missing device, while a read of 0 with the device gone counts as
        // removal.
        QTest::newRow("try again, device gone") << EAGAIN << false << "";
        QTest::newRow("end of the line") << 0 << true << "the device hung up";
        QTest::newRow("other end closed") << EIO << true << "the device hung up";
        QTest::newRow("end of the line, device gone") << 0 << false << "the device was removed";
        QTest::newRow("no such device") << ENODEV << true << "the device was removed";
        QTest::newRow("a real failure") << EPROTO << true << QString::fromLocal8Bit(std::strerror(EPROTO));
    }
    void whatAFailedReadSaysAboutTheLine()
    {
        QFETCH(int, systemError);
        QFETCH(bool, present);
        QFETCH(QString, reason);
        // No loss comes back as nullopt, turned into an empty string here to match the rows with
        // an empty reason.
        QCOMPARE(lineLossReason(systemError, present).value_or(QString()), reason);
    }
};

QTEST_GUILESS_MAIN(SystemPosixTest)
#include "test_system_posix.moc"
