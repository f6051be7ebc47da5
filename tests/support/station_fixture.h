#pragma once
// The station on simulated boards, each socket's on a pseudo-terminal of its
// own (or an adapter not plugged in), with a run history of its own, driven
// as a barcode scanner drives it: a serial number typed into the field the
// keyboard is in, then Return.

#include "board_process.h"
#include "scripted_dialogs.h"
#include "station/socket_tile.h"
#include "station/station_options.h"
#include "station/station_socket.h"
#include "station/station_window.h"
#include "boardview/verdict_banner.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

struct StationFixture {
    // A socket: its board's options, or nothing for an adapter not plugged
    // in (a path where none is yet: unplugged(socket) names it).
    using Socket = std::optional<QStringList>;

    explicit StationFixture(const std::vector<Socket> &sockets, const QStringList &stationOptions = {})
    {
        QStringList words;
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            if (sockets[i]) {
                boards.push_back(std::make_unique<BoardProcess>(*sockets[i]));
                words << QStringLiteral("--port") << boards.back()->device();
            } else {
                boards.push_back(nullptr);
                words << QStringLiteral("--port") << unplugged(static_cast<int>(i + 1));
            }
        }
        words << QStringLiteral("--history") << historyFile() << stationOptions;
        const auto read = readStationCommandLine(words);
        if (const auto *end = std::get_if<CommandLineEnd>(&read))
            qFatal("station options refused: %s", qPrintable(end->err));
        options = std::get<StationOptions>(read);
        window = std::make_unique<StationWindow>(options, dialogs);
        window->resize(1024, 768);
        window->show();
        window->activateWindow();
    }

    // Where socket N's adapter would be, were it plugged in.
    QString unplugged(int socket) const { return dir.filePath(QStringLiteral("adapter-%1").arg(socket)); }
    QString historyFile() const { return dir.filePath(QStringLiteral("history.sqlite3")); }

    SocketTile &tile(int socket) const { return *window->tiles().at(static_cast<std::size_t>(socket - 1)); }
    StationSocket &socket(int socket) const
    {
        return *window->sockets().at(static_cast<std::size_t>(socket - 1));
    }
    QString headline(int socket) const { return tile(socket).banner().headline(); }
    QStringList detail(int socket) const { return tile(socket).banner().detail().split(u'\n'); }
    BoardProcess &board(int socket) const { return *boards.at(static_cast<std::size_t>(socket - 1)); }
    // Frames the board of that socket has been sent so far.
    int frames(int socket) const { return static_cast<int>(board(socket).lines(QStringLiteral("frame")).size()); }

    // The keyboard's field now, as a scanner finds it.
    QLineEdit *keyboardField() const { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }

    // What a scanner does: the serial typed where the keyboard is, then Return.
    void scan(const QString &serial) const
    {
        QWidget *into = QApplication::focusWidget();
        if (!into)
            qFatal("the keyboard is nowhere");
        QTest::keyClicks(into, serial);
        QTest::keyClick(into, Qt::Key_Return);
    }

    // Waits until the socket is idle again: its run ended, or its scan refused.
    bool waitUntilIdle(int number, int ms = 60000) const
    {
        return QTest::qWaitFor([&] { return !socket(number).busy(); }, ms);
    }
    bool waitUntilAllIdle(int ms = 60000) const
    {
        for (std::size_t i = 1; i <= window->tiles().size(); ++i)
            if (!waitUntilIdle(static_cast<int>(i), ms))
                return false;
        return true;
    }
    bool waitUntilTesting(int number, int ms = 10000) const
    {
        return QTest::qWaitFor([&] { return socket(number).testing(); }, ms);
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<BoardProcess>> boards;
    ScriptedDialogs dialogs;
    StationOptions options;
    std::unique_ptr<StationWindow> window;
};
