// Which adapter each socket is on: the adapters plugged in, by their stable
// names; the set-up dialog that offers them, refuses a choice it cannot use
// and gives the sockets' ports in order; and the choice remembered, so that
// the next start asks nothing.

#include "board_process.h"
#include "station/adapters.h"
#include "station/port_setup.h"
#include "station/remembered_ports.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

StationOptions optionsOf(const QStringList &words)
{
    const auto read = readStationCommandLine(words);
    return std::get<StationOptions>(read);
}

QStringList pathsOf(const std::vector<CommPort> &ports)
{
    QStringList paths;
    for (const CommPort &port : ports)
        paths << port.devicePath();
    return paths;
}

} // namespace

class PortSetupTest : public QObject {
    Q_OBJECT
private slots:
    // Stable names first, by name; a link whose adapter was pulled out is
    // not offered.
    void theAdaptersPluggedIn()
    {
        BoardProcess first, second;
        QTemporaryDir byId;
        QVERIFY(QFile::link(second.device(), byId.filePath("usb-FTDI_FT232R_USB_UART_B2-if00-port0")));
        QVERIFY(QFile::link(first.device(), byId.filePath("usb-FTDI_FT232R_USB_UART_A1-if00-port0")));
        QVERIFY(QFile::link(byId.filePath("nothing"), byId.filePath("usb-FTDI_FT232R_USB_UART_C3-if00-port0")));
        const std::vector<Adapter> found = pluggedAdapters(byId.path());
        QVERIFY(found.size() >= 2);
        QCOMPARE(found[0].name, byId.filePath("usb-FTDI_FT232R_USB_UART_A1-if00-port0"));
        QCOMPARE(found[1].name, byId.filePath("usb-FTDI_FT232R_USB_UART_B2-if00-port0"));
        for (const Adapter &adapter : found) {
            QVERIFY(!adapter.name.contains(QStringLiteral("C3")));
            QVERIFY(!adapter.description.isEmpty());
        }
    }

    void theDialogOffersThemAndTheLastChoice()
    {
        const std::vector<Adapter> adapters{{"/dev/serial/by-id/usb-A1", "FT232R USB UART"},
                                            {"/dev/serial/by-id/usb-B2", "CP2102 USB to UART"}};
        PortSetup setUp(adapters, {"/dev/serial/by-id/usb-B2"});
        QComboBox &socket1 = setUp.socketField(1);
        QStringList offered;
        for (int i = 0; i < socket1.count(); ++i)
            offered << socket1.itemText(i);
        QCOMPARE(offered, (QStringList{"", "/dev/serial/by-id/usb-A1", "/dev/serial/by-id/usb-B2"}));
        QCOMPARE(socket1.itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("FT232R USB UART"));
        QCOMPARE(socket1.currentText(), QStringLiteral("/dev/serial/by-id/usb-B2"));
        QCOMPARE(setUp.socketField(2).currentText(), QString());
        QCOMPARE(setUp.ports(), QStringList{"/dev/serial/by-id/usb-B2"});
    }

    void aChoiceItCannotUse_data()
    {
        QTest::addColumn<QStringList>("typed"); // sockets 1 to 4
        QTest::addColumn<QString>("complaint");
        QTest::newRow("no socket") << QStringList{"", "", "", ""} << "Choose the adapter of socket 1 at least";
        QTest::newRow("a socket left out")
            << QStringList{"/dev/ttyUSB0", "", "/dev/ttyUSB1", ""}
            << "Socket 2 has no adapter, but socket 3 has: fill the sockets from 1 on";
        QTest::newRow("one adapter twice") << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/../dev/ttyUSB0", ""}
                                           << "Sockets 1 and 3 are on one adapter: each socket needs its own";
        QTest::newRow("port 0") << QStringList{"0", "", "", ""}
                                << "Socket 1: a port is a number from 1 to 32767, or a device path";
    }
    void aChoiceItCannotUse()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, complaint);
        PortSetup setUp({}, {});
        for (int socket = 1; socket <= 4; ++socket)
            setUp.socketField(socket).setCurrentText(typed[socket - 1]);
        setUp.show();
        QVERIFY(QTest::qWaitForWindowActive(&setUp));
        QTest::keyClick(&setUp, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(setUp.complaint(), complaint);
        QVERIFY(setUp.isVisible());
        QCOMPARE(setUp.result(), int(QDialog::Rejected));
    }

    void aChoiceTaken()
    {
        PortSetup setUp({}, {});
        setUp.show();
        QVERIFY(QTest::qWaitForWindowActive(&setUp));
        // Alt+2 to socket 2's field, after socket 1's typed.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/dev/ttyUSB0"));
        QTest::keyClick(&setUp, Qt::Key_2, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" /dev/ttyUSB1 "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(setUp.result(), int(QDialog::Accepted));
        QCOMPARE(setUp.ports(), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
    }

    // Asked once: the next start takes the ports remembered; --set-up asks
    // again, offering them; ports given are used as given, and remembered
    // ones are left as they were.
    void thePortsRemembered()
    {
        QStringList offered;
        int asked = 0;
        const auto choose = [&](const QStringList &choice) {
            return [&, choice](const QStringList &given) -> std::optional<QStringList> {
                ++asked;
                offered = given;
                return choice;
            };
        };
        auto ports = socketPorts(optionsOf({}), choose({"/dev/ttyUSB0", "/dev/ttyUSB1"}));
        QCOMPARE(asked, 1);
        QVERIFY(offered.isEmpty());
        QCOMPARE(pathsOf(*ports), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));

        ports = socketPorts(optionsOf({}), choose({"/dev/ttyACM0"}));
        QCOMPARE(asked, 1);
        QCOMPARE(pathsOf(*ports), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));

        ports = socketPorts(optionsOf({"--port", "/dev/ttyUSB7"}), choose({"/dev/ttyACM0"}));
        QCOMPARE(asked, 1);
        QCOMPARE(pathsOf(*ports), QStringList{"/dev/ttyUSB7"});

        ports = socketPorts(optionsOf({"--set-up"}), choose({"/dev/ttyACM0"}));
        QCOMPARE(asked, 2);
        QCOMPARE(offered, (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
        QCOMPARE(pathsOf(*ports), QStringList{"/dev/ttyACM0"});

        // Cancelled: nothing to start on, and the choice before is kept.
        QVERIFY(!socketPorts(optionsOf({"--set-up"}), [](const QStringList &) { return std::nullopt; }));
        ports = socketPorts(optionsOf({}), choose({}));
        QCOMPARE(pathsOf(*ports), QStringList{"/dev/ttyACM0"});

        // Settings edited by hand that name no port are asked for again.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "q417-test", "q417-station")
            .setValue("sockets/ports", QStringList{"0", " "});
        ports = socketPorts(optionsOf({}), choose({"/dev/ttyUSB3"}));
        QCOMPARE(asked, 3);
        QCOMPARE(pathsOf(*ports), QStringList{"/dev/ttyUSB3"});
    }
};

// The settings go to a folder of the test's own.
int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    PortSetupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_port_setup.moc"
