#include "console/traffic_log.h"

#include "link/record_text.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace {

const QString crlf = QStringLiteral("\r\n");

} // namespace

TrafficLog::TrafficLog(QWidget *parent)
    : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { noteTypedLineSeparators(position, added); });
}

QString TrafficLog::text(const QPlainTextEdit &log)
{
    return log.toPlainText().replace(u'\n', crlf);
}

qsizetype TrafficLog::length()
{
    mendLineSeparators();
    // Each block but the last ends in one separator, which the log counts as two.
    const QTextDocument *doc = document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

void TrafficLog::cprint(const QString &t, ConstByteSpan s, ByteCount n)
{
    cutIfLong();
    appendAtEnd(recordHeader(t, n) + crlf);
    viewport()->repaint();
    appendAtEnd(recordValues(s, n) + crlf);
}

void TrafficLog::logline(const QString &line)
{
    cutIfLong();
    appendAtEnd(line + crlf);
}

void TrafficLog::addMenuAction(QAction *action) { menuActions_ << action; }

void TrafficLog::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    menu->addSeparator();
    menu->addActions(menuActions_);
    menu->exec(event->globalPos());
}

void TrafficLog::cutIfLong()
{
    if (length() > cutAbove)
        keepTail(keepAfterCut);
}

// Keeps only the last `keep` characters. When the cut falls between the CR
// and the LF of a line end, that line end goes too.
void TrafficLog::keepTail(qsizetype keep)
{
    const QString plain = toPlainText();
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
    QTextCursor cursor(document());
    cursor.setPosition(cut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Puts the caret at the end and inserts there, scrolling so that the caret
// stays in view. Every line end goes in as a line end of the field's own,
// a line separator in a device name too.
void TrafficLog::appendAtEnd(const QString &text)
{
    appending_ = true;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString(text).replace(crlf, QStringLiteral("\n")).replace(QChar::LineSeparator, u'\n'));
    appending_ = false;
    setTextCursor(cursor);
    ensureCursorVisible();
}

// Shift+Enter, and pasted text, can put a line separator into the field: the
// text shows it as a line end (two characters) while the field counts it as
// one. It is made an ordinary line end before anything is counted.
void TrafficLog::noteTypedLineSeparators(int position, int added)
{
    if (appending_ || added <= 0 || lineSeparatorsTyped_)
        return;
    QTextCursor range(document());
    range.setPosition(position);
    range.setPosition(std::min(position + added, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    lineSeparatorsTyped_ = range.selectedText().contains(QChar::LineSeparator);
}

void TrafficLog::mendLineSeparators()
{
    if (!lineSeparatorsTyped_)
        return;
    lineSeparatorsTyped_ = false;
    const QString separator(QChar::LineSeparator);
    for (QTextCursor found = document()->find(separator); !found.isNull(); found = document()->find(separator, found))
        found.insertText(QStringLiteral("\n"));
}
