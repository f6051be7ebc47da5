#pragma once
// A property a fuzz target holds. When it does not, what was expected and
// what came are printed and the run ends there, so that the fuzzer keeps the
// input and the replay test fails on it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>

[[noreturn]] inline void propertyBroken(const char *property, const QString &detail)
{
    std::fprintf(stderr, "property broken: %s\n%s\n", property, qPrintable(detail));
    std::abort();
}

inline void require(bool holds, const char *property)
{
    if (!holds)
        propertyBroken(property, QString());
}

// Quoted, with line ends and every character beyond printable ASCII
// written out, so that what differs shows.
inline QString shown(const QString &text)
{
    constexpr qsizetype most = 2000;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : QStringView(text).left(most)) {
        if (c == u'\r')
            quoted += QStringLiteral("\\r");
        else if (c == u'\n')
            quoted += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == u'\\')
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    quoted += u'"';
    return text.size() > most ? quoted + QStringLiteral("... (%1 characters)").arg(text.size()) : quoted;
}
inline QString shown(const QStringList &lines) { return shown(lines.join(QStringLiteral("\" | \""))); }
inline QString shown(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ')); }
template <typename T>
QString shown(const T &value)
{
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (std::is_floating_point_v<T>)
        return QString::number(value, 'g', 17);
    else
        return QString::number(static_cast<long long>(value));
}
template <typename T>
QString shown(const std::optional<T> &value)
{
    return value ? shown(*value) : QStringLiteral("nothing");
}

template <typename T>
void requireEqual(const T &found, const T &expected, const char *property)
{
    if (!(found == expected))
        propertyBroken(property, QStringLiteral("found:    ") + shown(found) + QStringLiteral("\nexpected: ")
                                     + shown(expected));
}

// Long texts are shown from a little before where they part.
inline void requireEqual(const QString &found, const QString &expected, const char *property)
{
    if (found == expected)
        return;
    qsizetype same = 0;
    while (same < found.size() && same < expected.size() && found[same] == expected[same])
        ++same;
    const qsizetype from = std::max<qsizetype>(0, same - 40);
    propertyBroken(property, QStringLiteral("they part at character %1 of %2 found, %3 expected; from %4:\n")
                                     .arg(same).arg(found.size()).arg(expected.size()).arg(from)
                                 + QStringLiteral("found:    ") + shown(found.mid(from))
                                 + QStringLiteral("\nexpected: ") + shown(expected.mid(from)));
}
