#include "station/adapters.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

std::vector<Adapter> pluggedAdapters(const QString &byId)
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    const auto describe = [&ports](const QString &device) {
        for (const QSerialPortInfo &port : ports)
            if (port.systemLocation() == device && !port.description().isEmpty())
                return port.description();
        return device;
    };
    std::vector<Adapter> found;
    QStringList devices; // those named by a stable link already
    for (const QFileInfo &link :
         QDir(byId).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString device = link.canonicalFilePath();
        if (device.isEmpty())
            continue; // a link left behind by an adapter pulled out
        devices << device;
        found.push_back({link.filePath(), describe(device)});
    }
    for (const QSerialPortInfo &port : ports)
        if (!devices.contains(port.systemLocation()))
            found.push_back({port.systemLocation(), describe(port.systemLocation())});
    return found;
}
