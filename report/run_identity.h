#pragma once
// Which board a test ran on, who ran it and where: what a production line
// keeps with every verdict.

#include <QDateTime>
#include <QString>

#include <optional>

// A serial number or an operator's name as typed or scanned: trimmed, at
// most 64 characters, no control characters.
struct IdentityText {
    QString text;
    std::optional<QString> refusal; // "Serial number is longer than 64 characters (70)"
};
IdentityText cleanIdentity(const QString &given, const QString &what);

// The station: this machine's host name.
QString stationName();

// The name that stays with a USB adapter whatever order it was plugged in,
// /dev/serial/by-id/…, for a device that has one: a link in `byId` to the
// same device.
std::optional<QString> stablePortName(const QString &device,
                                      const QString &byId = QStringLiteral("/dev/serial/by-id"));

// "20261215T093000Z-SN0042": when the run started, in UTC to the second, and
// the serial (or else the port's device name), made safe as a file name.
QString reportFileStem(const QDateTime &started, const QString &serial, const QString &device);
