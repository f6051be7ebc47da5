#pragma once
// The traffic log: records of the bytes sent and received, appended to a
// multi-line field that the operator can also type into. Lengths count each
// line end as the two characters CR LF, the way the log's text is defined.

#include "link/byte_buffer.h"

#include <QString>

class QPlainTextEdit;

namespace TrafficLog {

inline constexpr qsizetype cutAbove = 30000;
inline constexpr qsizetype keepAfterCut = 20000;

// The log's text with CR LF line ends, and its length counted the same way.
QString text(const QPlainTextEdit &log);
qsizetype length(const QPlainTextEdit &log);

// Puts the caret at the end and inserts text there (CR LF line ends),
// scrolling so that the caret stays in view.
void appendAtEnd(QPlainTextEdit &log, const QString &text);

// One record: the cut when the log has grown past 30000 characters, the
// header "t n bytes", a repaint so the header shows during a slow exchange,
// then the value line.
void cprint(QPlainTextEdit &log, const QString &t, ConstByteSpan s, ByteCount n);

} // namespace TrafficLog
