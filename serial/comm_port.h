#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

// The port the operator named at start-up: either a port number, counted the
// way the operating system counts its serial ports, or a device path used as
// it stands (a USB adapter, a pseudo-terminal).
class CommPort {
public:
    CommPort() = default;
    explicit CommPort(std::int16_t number) : value_(number) {}
    explicit CommPort(QString device) : value_(std::move(device)) {}

    // A decimal number, rounded as the entry fields round it, names the N-th
    // serial port; it gives nothing unless it is from 1 to 32767. Any other
    // text that is not blank is a device name.
    static std::optional<CommPort> fromAnswer(const QString &answer);

    // The device to open, the one place where a port number or a bare device
    // name ("ttyUSB0") becomes a path; empty for a number that names no port.
    QString devicePath() const;

    // How the operator named it, for messages.
    QString toString() const;

    bool operator==(const CommPort &) const = default;

private:
    std::variant<std::int16_t, QString> value_{std::int16_t{1}};
};
