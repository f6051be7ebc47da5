#include "console/application.h"
#include "console/dialogs.h"
#include "console/main_window.h"
#include "console/startup.h"
#include "link/qt_serial_port.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication(app);

    QtDialogs dialogs;
    const auto answers = askStartup(dialogs);
    if (!answers)
        return 0;

    Main window(answers->commport, answers->speed, std::make_unique<QtSerialPort>(), dialogs);
    window.show();
    // Take the keyboard at once, so that the focus is on "open" even where no
    // window manager hands it over.
    window.activateWindow();
    return QApplication::exec();
}
