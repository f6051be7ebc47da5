#pragma once
// An X server of the benchmark's own (Xvfb, no window manager), so that what
// is measured does not depend on the desktop it is run from.

#include <QByteArray>
#include <QProcess>

class XServer {
public:
    // Starts the server and waits until it takes connections.
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // ":N", or empty when the server did not start.
    const QByteArray &display() const { return display_; }

private:
    QProcess xvfb_;
    QByteArray display_;
};
