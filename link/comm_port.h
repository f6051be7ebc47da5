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

    // A whole number in the 16-bit range becomes a port number, any other
    // non-empty text a device name. A whole number outside the range has no
    // meaning and gives nothing.
    static std::optional<CommPort> fromAnswer(const QString &answer);

    // The device to open; empty for a port number that names no port.
    QString devicePath() const;

    // How the operator named it, for messages.
    QString toString() const;

    bool operator==(const CommPort &) const = default;

private:
    std::variant<std::int16_t, QString> value_{std::int16_t{1}};
};
