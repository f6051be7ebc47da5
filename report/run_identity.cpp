/*
 * Settles the texts that identify a run: a cleaned serial or operator name, the host, the lasting
 * name of the port and the stem of the report files' names. The functions share no state and can
 * be called in any order; stablePortName looks at the file system to find its answer.
 */
#include "report/run_identity.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

IdentityText cleanIdentity(const QString &given, const QString &what)
{
    IdentityText cleaned{given.trimmed(), std::nullopt};
    constexpr qsizetype longest = 64;
    if (cleaned.text.size() > longest)
        cleaned.refusal = QStringLiteral("%1 is longer than 64 characters (%2)").arg(what).arg(cleaned.text.size());
    else if (std::any_of(cleaned.text.begin(), cleaned.text.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        cleaned.refusal = QStringLiteral("%1 holds a control character").arg(what);
    return cleaned;
}

QString stationName() { return QSysInfo::machineHostName(); }

std::optional<QString> stablePortName(const QString &device, const QString &byId)
{
    // Empty when the device does not exist; going on would let a dangling link, whose path is
    // empty too, match it.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    // System is needed because the links lead to device nodes, which are not regular files.
    for (const QFileInfo &link : QDir(byId).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (link.canonicalFilePath() == target)
            return link.filePath();
    return std::nullopt;
}

// Without a serial, /dev/ttyUSB0 gives ttyUSB0; a serial of SN 00/42 gives SN_00_42.
QString reportFileStem(const QDateTime &started, const QString &serial, const QString &device)
{
    // Outside text never chooses a folder or a hidden file: only letters,
    // digits, '.', '-' and '_' stay.
    QString name = serial.isEmpty() ? device.section(u'/', -1) : serial;
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_')
            c = u'_';
    while (name.startsWith(u'.'))
        name.replace(0, 1, u'_');
    if (name.isEmpty())
        name = QStringLiteral("board");
    return started.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) + u'-' + name;
}
