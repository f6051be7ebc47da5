#include "x_server.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

namespace {

bool takesConnections(const QByteArray &display)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

} // namespace

XServer::XServer()
{
    // Xvfb picks a free display and writes its number to our pipe; the pipe
    // stays open while it runs, or it would fail writing to a closed pipe.
    xvfb_.setStandardErrorFile(QProcess::nullDevice());
    xvfb_.start(QStringLiteral("Xvfb"), QStringLiteral("-displayfd 1 -screen 0 1024x768x24 -nolisten tcp").split(u' '));
    QByteArray said;
    while (!said.endsWith('\n') && xvfb_.waitForReadyRead(10000))
        said += xvfb_.readAllStandardOutput();
    if (!said.endsWith('\n'))
        return;
    const QByteArray display = ':' + said.trimmed();
    QElapsedTimer clock;
    clock.start();
    while (!takesConnections(display)) {
        if (clock.elapsed() > 10000)
            return;
        QThread::msleep(50);
    }
    display_ = display;
}

XServer::~XServer()
{
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(5000))
        xvfb_.kill();
    xvfb_.waitForFinished(5000);
}
