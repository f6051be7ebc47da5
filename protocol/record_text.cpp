/*
 * Formats a byte record's header and values as decimal text, adding no line ends.
 */
#include "protocol/record_text.h"

#include <algorithm>

QString recordHeader(const QString &t, ByteCount n)
{
    return t + u' ' + QString::number(n) + QStringLiteral(" bytes");
}

QString recordValues(ConstByteSpan s, ByteCount n)
{
    // A negative n counts as 0, and one beyond the span stops at its end, so fewer values than the
    // header names may follow.
    const auto count = std::min<std::size_t>(std::max<ByteCount>(n, 0), s.size());
    QString line;
    line.reserve(static_cast<qsizetype>(count) * 4);
    for (std::size_t i = 0; i < count; ++i) {
        line += QString::number(s[i]);
        line += u' ';
    }
    return line;
}
