#include "run/ending_signals.h"
#include "station/adapters.h"
#include "station/port_setup.h"
#include "station/remembered_ports.h"
#include "station/station_application.h"
#include "station/station_options.h"
#include "station/station_window.h"
#include "widgets/dialogs.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before the application object: without a display it would not start.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const auto read = readStationCommandLine(words);
    if (const auto *end = std::get_if<CommandLineEnd>(&read)) {
        std::fputs(end->out.toLocal8Bit().constData(), stdout);
        std::fputs(end->err.toLocal8Bit().constData(), stderr);
        return end->status;
    }
    StationOptions options = std::get<StationOptions>(read);

    QApplication app(argc, argv);
    prepareStation(app);

    const auto ports = socketPorts(options, [](const QStringList &offered) -> std::optional<QStringList> {
        PortSetup setUp(pluggedAdapters(), offered);
        if (setUp.exec() != QDialog::Accepted)
            return std::nullopt;
        return setUp.ports();
    });
    if (!ports)
        return 0;
    options.ports = *ports;

    QtDialogs dialogs;
    StationWindow window(options, dialogs);
    QObject::connect(&window, &StationWindow::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // The first signal ends as closing the window does; the next at once.
    const EndingSignals endingSignals([&window] { window.requestEnd(); });
    window.showMaximized();
    // Take the keyboard at once, so that the first scan goes to socket 1 even
    // where no window manager hands it over.
    window.activateWindow();
    return QApplication::exec();
}
