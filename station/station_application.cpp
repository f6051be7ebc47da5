#include "station/station_application.h"

#include "widgets/keyboard_return.h"

#include <QApplication>
#include <QThreadPool>

void prepareStation(QApplication &app)
{
    app.setApplicationName(QStringLiteral("q417-station"));
    app.setApplicationDisplayName(QStringLiteral("Q-417 Station"));
    // Qt's painter hands large fills to its thread pool; for tiles this
    // small the hand-over costs more than it saves.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    returnKeyboardOnClose(app);
}
