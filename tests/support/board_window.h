#pragma once
// The real window on the real serial port, with the simulated board at the
// other end of a pseudo-terminal.

#include "board_process.h"
#include "console/main_window.h"
#include "console/traffic_log.h"
#include "serial/qt_serial_port.h"
#include "scripted_dialogs.h"

#include <QLineEdit>

struct BoardWindow {
    // The window names the board's link when it was given one ("--link PATH"),
    // so that a board started again later is found at the same name.
    explicit BoardWindow(std::int16_t speed, const QStringList &boardOptions = {})
        : board(boardOptions)
        , window(CommPort(linkOr(boardOptions, board.device())), speed, std::make_unique<QtSerialPort>(), dialogs)
    {
    }

    static QString linkOr(const QStringList &options, const QString &device)
    {
        const qsizetype at = options.indexOf(QStringLiteral("--link"));
        return at >= 0 && at + 1 < options.size() ? options[at + 1] : device;
    }

    void type(int field, const QString &text)
    {
        window.findChild<QLineEdit *>(QStringLiteral("Text%1").arg(field))->setText(text);
    }
    QString log() { return window.findChild<TrafficLog *>("Text5")->text(); }

    // The values of the last "Rec" record.
    QStringList lastReply()
    {
        const QStringList lines = log().split(QStringLiteral("\r\n"));
        for (qsizetype i = lines.size() - 1; i > 0; --i)
            if (lines[i - 1].startsWith(QStringLiteral("Rec ")))
                return lines[i].split(u' ', Qt::SkipEmptyParts);
        return {};
    }

    BoardProcess board;
    ScriptedDialogs dialogs;
    Main window;
};
