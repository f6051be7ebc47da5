#pragma once

#include "serial/link_error.h"

#include <QString>
#include <QStringList>

// The message shown when the port cannot be opened: what failed and why, the
// serial ports the system knows, and how to get access when that was refused.
QString openFailureMessage(const LinkError &error, const QStringList &systemPorts);

// The serial ports the system lists, as device paths.
QStringList listedSerialPorts();
