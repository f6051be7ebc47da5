#pragma once
// The serial adapters plugged in now, as the set-up dialog offers them: by
// the stable name that stays with a USB adapter however it is plugged in
// (/dev/serial/by-id/…), or by its device where it has none.

#include <QString>

#include <vector>

struct Adapter {
    QString name;        // what a socket keeps: the stable name, or the device
    QString description; // the system's words for it ("FT232R USB UART"), or the device
};

// The links in `byId` first, by name, then every other serial port the
// system lists.
std::vector<Adapter> pluggedAdapters(const QString &byId = QStringLiteral("/dev/serial/by-id"));
