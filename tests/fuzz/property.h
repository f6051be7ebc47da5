#pragma once
// A property a fuzz target holds. When it does not, what was expected and
// what came are printed and the run ends there, so that the fuzzer keeps the
// input and the replay test fails on it.

#include <QByteArray>
#include <QString>
#include <QStringList>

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

inline QString shown(const QString &text)
{
    constexpr qsizetype most = 2000;
    const QString quoted = QStringLiteral("\"") + text.left(most) + QStringLiteral("\"");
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
