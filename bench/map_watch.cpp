#include "map_watch.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> owned(T *reply) { return Reply<T>(reply, &std::free); }

} // namespace

MapWatch::MapWatch(const QByteArray &display)
    : connection_(xcb_connect(display.constData(), nullptr))
{
    if (xcb_connection_has_error(connection_))
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const auto error = owned(xcb_request_check(
        connection_, xcb_change_window_attributes_checked(connection_, root, XCB_CW_EVENT_MASK, &events)));
    pidAtom_ = atom("_NET_WM_PID");
    nameAtom_ = atom("_NET_WM_NAME");
    connected_ = !error && pidAtom_ != XCB_ATOM_NONE && nameAtom_ != XCB_ATOM_NONE;
}

MapWatch::~MapWatch() { xcb_disconnect(connection_); }

xcb_atom_t MapWatch::atom(const char *name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QByteArray MapWatch::property(xcb_window_t window, xcb_atom_t name)
{
    const auto reply = owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::optional<MapWatch::Mapped> MapWatch::next(qint64 pid, const QByteArray &title, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (connected_ && !xcb_connection_has_error(connection_)) {
        const auto event = owned(xcb_poll_for_event(connection_));
        if (!event) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd wake{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&wake, 1, static_cast<int>(left));
            continue;
        }
        // Taken before anything is asked of the server: the report has just
        // been read off the connection (or, had it come while a window mapped
        // before it was looked into, within that look's round trip).
        const auto at = Clock::now();
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event.get());
        // Menus and tooltips bypass a window manager; a prompt never does.
        if (map->override_redirect)
            continue;
        // Qt names the process and the title before it maps the window. A
        // window already gone answers nothing, and so is passed over.
        const QByteArray windowPid = property(map->window, pidAtom_);
        std::uint32_t mappedPid = 0;
        if (windowPid.size() == sizeof mappedPid)
            std::memcpy(&mappedPid, windowPid.constData(), sizeof mappedPid);
        if (mappedPid == pid && property(map->window, nameAtom_) == title)
            return Mapped{map->window, at};
    }
    return std::nullopt;
}
