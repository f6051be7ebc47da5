/*
 * Builds the message from paragraphs parted by blank lines, the error's own words first and the
 * advice on trying again last. The port list is passed in, so the text can be made without asking
 * the system.
 */
#include "console/open_failure.h"

#include <QSerialPortInfo>

QString openFailureMessage(const LinkError &error, const QStringList &systemPorts)
{
    QString message = error.message() + QStringLiteral(".");
    if (systemPorts.isEmpty())
        message += QStringLiteral("\n\nThe system lists no serial ports.");
    else
        message += QStringLiteral("\n\nSerial ports on this system: ") + systemPorts.join(QStringLiteral(", "));
#ifdef Q_OS_LINUX
    // Only a refused permission gets this paragraph; another kind of error goes straight on to the
    // closing line.
    if (error.kind() == LinkError::Kind::PermissionDenied)
        message += QStringLiteral("\n\nTo get access, add yourself to the dialout group "
                                  "(sudo usermod -aG dialout $USER), then log out and in again.");
#endif
    message += QStringLiteral("\n\nPress open to try again, or start the program again to use another port.");
    return message;
}

QStringList listedSerialPorts()
{
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    return ports;
}
