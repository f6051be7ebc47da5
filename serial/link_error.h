#pragma once

#include <QString>
#include <stdexcept>

// Everything that can go wrong on the serial line reaches the caller as one of
// these: what happened, to which device, and the system's own reason.
class LinkError : public std::runtime_error {
public:
    enum class Kind {
        NoSuchDevice,     // nothing at that path, or a port number that names no port
        Busy,             // another program has the device open
        NotSerialPort,    // a file, a directory or a device that is not a serial line
        PermissionDenied, // the operator may not open it
        OpenFailed,       // any other reason the system gave
        NotOpen,          // output or input before the port was opened
        DeviceLost,       // the device went away or hung up while open
    };

    LinkError(Kind kind, QString device, QString reason);

    Kind kind() const { return kind_; }
    const QString &device() const { return device_; }
    const QString &reason() const { return reason_; }

    // One plain sentence for the operator, naming the device and the reason.
    QString message() const;

private:
    Kind kind_;
    QString device_;
    QString reason_;
};
