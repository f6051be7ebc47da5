#include "console/traffic_log.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace TrafficLog {

namespace {

const QString crlf = QStringLiteral("\r\n");

// Keeps only the last `keep` characters. When the cut falls between the CR
// and the LF of a line end, that line end goes too.
void keepTail(QPlainTextEdit &log, qsizetype keep)
{
    const QString plain = log.toPlainText();
    qsizetype kept = 0;
    qsizetype cut = plain.size();
    while (cut > 0) {
        const qsizetype width = plain[cut - 1] == u'\n' ? 2 : 1;
        if (kept + width > keep)
            break;
        kept += width;
        --cut;
    }
    if (cut == 0)
        return;
    QTextCursor cursor(log.document());
    cursor.setPosition(cut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// "1 1 44 128 " followed by CR LF: every value followed by one space.
QString valueLine(ConstByteSpan s, ByteCount n)
{
    const auto count = std::min<std::size_t>(std::max<ByteCount>(n, 0), s.size());
    QString line;
    line.reserve(static_cast<qsizetype>(count) * 4 + 2);
    for (std::size_t i = 0; i < count; ++i) {
        line += QString::number(s[i]);
        line += u' ';
    }
    return line + crlf;
}

} // namespace

QString text(const QPlainTextEdit &log)
{
    return log.toPlainText().replace(u'\n', crlf);
}

qsizetype length(const QPlainTextEdit &log)
{
    // Each block but the last ends in one separator, which the log counts as two.
    const QTextDocument *document = log.document();
    return document->characterCount() - 1 + document->blockCount() - 1;
}

void appendAtEnd(QPlainTextEdit &log, const QString &text)
{
    QTextCursor cursor(log.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString(text).replace(crlf, QStringLiteral("\n")));
    log.setTextCursor(cursor);
    log.ensureCursorVisible();
}

void cprint(QPlainTextEdit &log, const QString &t, ConstByteSpan s, ByteCount n)
{
    if (length(log) > cutAbove)
        keepTail(log, keepAfterCut);
    appendAtEnd(log, t + u' ' + QString::number(n) + QStringLiteral(" bytes") + crlf);
    log.viewport()->repaint();
    appendAtEnd(log, valueLine(s, n));
}

} // namespace TrafficLog
