#include "console/application.h"
#include "console/command_line.h"
#include "widgets/dialogs.h"
#include "console/main_window.h"
#include "console/startup.h"
#include "run/ending_signals.h"
#include "serial/qt_serial_port.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before the application object: without a display it would not start.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    if (const auto end = readCommandLine(words)) {
        std::fputs(end->out.toLocal8Bit().constData(), stdout);
        std::fputs(end->err.toLocal8Bit().constData(), stderr);
        return end->status;
    }

    QApplication app(argc, argv);
    prepareApplication(app);

    QtDialogs dialogs;
    const auto answers = askStartup(dialogs);
    if (!answers)
        return 0;

    Main window(answers->commport, answers->speed, std::make_unique<QtSerialPort>(), dialogs);
    const EndingSignals signalled([&window] { window.endAsAsked(); });
    window.show();
    // Take the keyboard at once, so that the focus is on "open" even where no
    // window manager hands it over.
    window.activateWindow();
    return QApplication::exec();
}
