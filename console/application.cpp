#include "console/application.h"

#include "widgets/keyboard_return.h"

#include <QApplication>
#include <QThreadPool>

void prepareApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("q417-test"));
    // Qt's painter hands large fills and image conversions to its thread
    // pool. For a window this small the hand-over between threads costs more
    // than it saves (about a quarter of the drawing time of an exchange), so
    // the pool is kept to one thread.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    returnKeyboardOnClose(app);
}
