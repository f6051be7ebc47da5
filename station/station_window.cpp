#include "station/station_window.h"

#include "boardview/verdict_banner.h"
#include "run/board_run.h"
#include "serial/line_settings.h"
#include "station/shift_bar.h"
#include "station/socket_tile.h"
#include "station/station_socket.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// "Full test at 19200 baud · Operator: Ann Smith · at most 3 failed attempts a board".
QString howTested(const StationOptions &options)
{
    QString how = QStringLiteral("%1 test at %2 baud")
                      .arg(options.quick ? QStringLiteral("Quick") : QStringLiteral("Full"))
                      .arg(baudOfSpeed(options.speed));
    if (!options.operatorName.isEmpty())
        how += QStringLiteral(" · Operator: ") + options.operatorName;
    how += QStringLiteral(" · at most %1 failed %2 a board")
               .arg(options.maxAttempts)
               .arg(options.maxAttempts == 1 ? QStringLiteral("attempt") : QStringLiteral("attempts"));
    return how;
}

// The largest letters, from 40 to 96 pixels, in which the banner's longest
// word fits a tile `width` pixels wide.
int headlinePixelsFor(int width, QFont font)
{
    font.setBold(true);
    const QStringList words = VerdictBanner::headlines();
    int pixels = 96;
    for (; pixels > 40; pixels -= 4) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString &word) { return metrics.horizontalAdvance(word) <= width; }))
            break;
    }
    return pixels;
}

} // namespace

StationWindow::StationWindow(const StationOptions &options, Dialogs &dialogs)
{
    setObjectName(QStringLiteral("Station"));
    setWindowTitle(QStringLiteral("Q-417 Station"));
    shift_ = new ShiftBar(howTested(options), options.history, this);

    const RunRequest request{.tool = QStringLiteral("q417-station"),
                             .speed = options.speed,
                             .quick = options.quick,
                             .operatorName = options.operatorName,
                             .reportDir = options.reportDir,
                             .history = options.history};
    const StationRules rules{.serialPattern = options.serialPattern, .maxAttempts = options.maxAttempts};
    // One tile, two side by side, three or four two by two; each tile's
    // word as large as its share of the screen lets it be, less the frames
    // around it.
    const int columns = options.ports.size() == 1 ? 1 : 2;
    const int headlinePixels = headlinePixelsFor(screen()->availableGeometry().width() / columns - 100, font());
    auto *grid = new QGridLayout;
    for (std::size_t i = 0; i < options.ports.size(); ++i) {
        const CommPort &port = options.ports[i];
        auto *tile = new SocketTile(static_cast<int>(i + 1), port.devicePath(), headlinePixels, this);
        RunRequest socketRequest = request;
        socketRequest.port = port;
        StationSocket::Around around{
            .othersBusy =
                [this, i] {
                    std::vector<SerialInSocket> busy;
                    for (std::size_t other = 0; other < sockets_.size(); ++other)
                        if (other != i && sockets_[other]->busy())
                            busy.push_back({static_cast<int>(other + 1), sockets_[other]->serial()});
                    return busy;
                },
            .ending = [this] { return endings_ > 0; },
            .began = [this, i] { began(i); },
            .ran = [this](const BoardRunResult &result) { shift_->take(result); },
            .idle = [this, i] { becameIdle(i); },
        };
        sockets_.push_back(new StationSocket(*tile, socketRequest, rules, dialogs, std::move(around), this));
        tiles_.push_back(tile);
        grid->addWidget(tile, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(shift_);
    layout->addLayout(grid, 1);

    resize(screen()->availableGeometry().size());
    if (!tiles_.empty())
        tiles_.front()->takeKeyboard();
}

// The sockets go before the tiles they show on: a run still going ends
// first, as the program's end ends it.
StationWindow::~StationWindow() { qDeleteAll(sockets_); }

// The keyboard goes on to the next idle socket, after this one and round,
// so that the next scan fills it; with none idle it stays where it is.
void StationWindow::began(std::size_t socket)
{
    for (std::size_t step = 1; step < sockets_.size(); ++step) {
        const std::size_t next = (socket + step) % sockets_.size();
        if (!sockets_[next]->busy()) {
            tiles_[next]->takeKeyboard();
            return;
        }
    }
}

void StationWindow::becameIdle(std::size_t socket)
{
    if (endings_ > 0) {
        if (!anyBusy() && !ended_) {
            ended_ = true;
            emit ended();
        }
        return;
    }
    // The keyboard left in a busy socket's field goes to the one now free.
    const QWidget *focus = QApplication::focusWidget();
    const auto holder = std::find_if(tiles_.begin(), tiles_.end(),
                                     [focus](const SocketTile *tile) { return tile->isAncestorOf(focus); });
    if (holder == tiles_.end() || sockets_[static_cast<std::size_t>(holder - tiles_.begin())]->busy())
        tiles_[socket]->takeKeyboard();
}

bool StationWindow::anyBusy() const
{
    return std::any_of(sockets_.begin(), sockets_.end(), [](const StationSocket *s) { return s->busy(); });
}

void StationWindow::requestEnd()
{
    if (ended_)
        return;
    if (++endings_ > 1) {
        for (StationSocket *socket : sockets_)
            socket->endNow();
    } else {
        for (StationSocket *socket : sockets_) {
            socket->stopAndPutBack();
            if (socket->testing())
                socket->tile().showNote(QStringLiteral("Stopping: putting the board back, then the station ends"));
        }
        // A question left open would hold the end up: closed, it is a No.
        if (std::any_of(sockets_.begin(), sockets_.end(), [](const StationSocket *s) { return s->asking(); }))
            if (QWidget *question = QApplication::activeModalWidget())
                question->close();
    }
    if (!anyBusy() || endings_ > 1) {
        ended_ = true;
        emit ended();
    }
}

void StationWindow::closeEvent(QCloseEvent *event)
{
    requestEnd();
    if (!ended_)
        event->ignore();
}
