#pragma once
// The operator's station: the shift at a glance at the top, and a tile for
// each socket below, one to four of them in a grid. The barcode scanner is
// the only input: the keyboard starts in socket 1's field, and once a scan
// starts a socket's test it goes on to the next idle socket's, so that
// scanning board after board fills the sockets in turn. Closing the window
// (or a signal) stops every running socket and puts each board back before
// the station ends; a second time, it ends at once.

#include "station/station_options.h"

#include <QWidget>

#include <memory>
#include <vector>

class Dialogs;
class ShiftBar;
class SocketTile;
class StationSocket;

class StationWindow final : public QWidget {
    Q_OBJECT
public:
    // One socket for each of `options.ports`.
    StationWindow(const StationOptions &options, Dialogs &dialogs);
    ~StationWindow() override;

    const std::vector<SocketTile *> &tiles() const { return tiles_; }
    const std::vector<StationSocket *> &sockets() const { return sockets_; }
    const ShiftBar &shift() const { return *shift_; }

    // The first time: every running socket stops and puts its board back,
    // nothing more begins, and the station ends once every socket is idle.
    // The second time: every run stops where it is and the station ends.
    void requestEnd();

signals:
    // Every socket is idle and the station may end.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void began(std::size_t socket);
    void becameIdle(std::size_t socket);
    bool anyBusy() const;

    ShiftBar *shift_ = nullptr;
    std::vector<SocketTile *> tiles_;
    std::vector<StationSocket *> sockets_;
    int endings_ = 0; // how often an end was asked for
    bool ended_ = false;
};
