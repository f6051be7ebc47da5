#pragma once
// Sees top-level windows appear on the X server, and when. An X client of
// its own asks the server to report every window mapped on the root window
// (there is no window manager, so a program's windows are the root's
// children), so the moment is the server's own word, not a guess from
// polling.

#include <QByteArray>

#include <chrono>
#include <optional>
#include <xcb/xcb.h>

class MapWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit MapWatch(const QByteArray &display);
    ~MapWatch();
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    bool connected() const { return connected_; }

    struct Mapped {
        xcb_window_t window;
        Clock::time_point at; // when the server's report was read
    };
    // Waits for the next window of process `pid` titled `title` to be mapped;
    // nothing when none is within `timeout`.
    std::optional<Mapped> next(qint64 pid, const QByteArray &title, std::chrono::milliseconds timeout);

private:
    QByteArray property(xcb_window_t window, xcb_atom_t name);
    xcb_atom_t atom(const char *name);

    xcb_connection_t *connection_;
    bool connected_ = false;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE, nameAtom_ = XCB_ATOM_NONE;
};
