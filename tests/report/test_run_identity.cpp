// Which board, who and where: serial numbers and names as a scanner or a
// person gives them, and the file names a report folder gets.

#include "report/run_identity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// Checks the three functions that turn what a person, a scanner or the system gives into an
// identity: one cleans a serial, one builds a report's file stem, one finds the lasting name of a
// port. The first two run from tables of input and expected result. The port lookup runs on a
// made-up device tree in a temporary folder, so no adapter is needed.
class RunIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void serialsAreTrimmedAndChecked_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: taken
        QTest::newRow("as scanned") << "SN-0042" << "SN-0042" << "";
        // Only the ends are trimmed; the space inside stays part of the serial.
        QTest::newRow("spaces and a line end around it") << "  SN 0042 \r\n" << "SN 0042" << "";
        QTest::newRow("64 characters") << QString(64, 'x') << QString(64, 'x') << "";
        // One past the limit of 64. The text comes back whole beside the refusal, not cut to fit.
        QTest::newRow("65 characters") << QString(65, 'x') << QString(65, 'x')
                                       << "Serial number is longer than 64 characters (65)";
        QTest::newRow("a tab inside") << "SN\t42" << "SN\t42" << "Serial number holds a control character";
        QTest::newRow("an escape inside") << "SN\x1b[2J" << "SN\x1b[2J" << "Serial number holds a control character";
        QTest::newRow("letters of any script") << "Ünit-東京-7" << "Ünit-東京-7" << "";
        // Blanks alone trim to an empty text, which is taken, not refused.
        QTest::newRow("nothing") << "   " << "" << "";
    }
    void serialsAreTrimmedAndChecked()
    {
        QFETCH(QString, given);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const IdentityText cleaned = cleanIdentity(given, QStringLiteral("Serial number"));
        QCOMPARE(cleaned.text, text);
        // A missing refusal reads as an empty one, which is how the rows mark a serial that is
        // taken.
        QCOMPARE(cleaned.refusal.value_or(QString()), refusal);
    }

    // A serial never picks a folder or hides a file: it is a name within the report folder.
    void reportNamesAreSafeAndSortable_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("stem");
        QTest::newRow("a serial") << "SN-0042" << "/dev/ttyUSB0" << "20261215T083000Z-SN-0042";
        QTest::newRow("no serial: the port") << "" << "/dev/ttyUSB0" << "20261215T083000Z-ttyUSB0";
        // Each slash becomes an underscore, giving ".._.._etc_passwd", and then the leading dot
        // does too; dots further in stay, harmless without a slash.
        QTest::newRow("a path in the serial") << "../../etc/passwd" << "/dev/ttyUSB0" << "20261215T083000Z-_._.._etc_passwd";
        QTest::newRow("a hidden name") << ".profile" << "/dev/ttyUSB0" << "20261215T083000Z-_profile";
        // The Ü, the space and the slash each become one underscore.
        QTest::newRow("spaces and other letters") << "Ünit 7/B" << "/dev/ttyUSB0" << "20261215T083000Z-_nit_7_B";
    }
    void reportNamesAreSafeAndSortable()
    {
        QFETCH(QString, serial);
        QFETCH(QString, device);
        QFETCH(QString, stem);
        // 09:30 at UTC+1 is 08:30 UTC.
        const QDateTime started(QDate(2026, 12, 15), QTime(9, 30), QTimeZone(3600));
        // The stem opens with the UTC time, so names sort by start whatever zone a run was made
        // in.
        QCOMPARE(reportFileStem(started, serial, device), stem);
    }

    void aPseudoTerminalHasNoStableName() { QCOMPARE(stablePortName("/dev/ptmx"), std::nullopt); }

    // The by-id link to the device, however the device was named; none for another device.
    void anAdapterIsKnownByItsStableName()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("dev/serial/by-id");
        const QString device = dir.filePath("dev/ttyUSB0");
        const QString other = dir.filePath("dev/ttyUSB1");
        // Both devices exist as plain files, so the missing name for the second one comes from
        // having no link, not from having no file.
        for (const QString &path : {device, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString byId = dir.filePath("dev/serial/by-id");
        const QString link = byId + "/usb-FTDI_FT232R_A1B2C3-if00-port0";
        // The target is relative to the link's own folder: two levels up from dev/serial/by-id is
        // dev.
        QVERIFY(QFile::link("../../ttyUSB0", link));
        QCOMPARE(stablePortName(device, byId), link);
        // The same device by a roundabout path: the match has to be on the file reached, not on
        // the spelling.
        QCOMPARE(stablePortName(dir.filePath("dev/serial/../ttyUSB0"), byId), link);
        QCOMPARE(stablePortName(other, byId), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(RunIdentityTest)
#include "test_run_identity.moc"
