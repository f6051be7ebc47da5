#include "console/traffic_log.h"

#include "link/record_text.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const QString crlf = QStringLiteral("\r\n");

bool isLineEnd(QChar c) { return c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

// The field's text as it holds it: blocks apart by paragraph separators, line
// separators where the operator put them; one character per place in the field.
QString heldText(const QPlainTextEdit &log) { return log.document()->toRawText(); }

// Text as the field takes it in: every kind of line break (CR LF, CR, LF, a
// line or paragraph separator) a line end of the field's own, and the two
// characters Qt keeps for the frames of its documents a replacement character,
// so that the field holds what came in, line for line.
QString asFieldText(QStringView text)
{
    QString taken;
    taken.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF that follows makes the line end
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            taken += QChar::ParagraphSeparator;
        else if (c == QChar(0xFDD0) || c == QChar(0xFDD1))
            taken += QChar::ReplacementCharacter;
        else
            taken += c;
    }
    return taken;
}

// Each line end of the held text counts as the CR LF it stands for.
qsizetype countedLength(const QString &held)
{
    return held.size() + std::count_if(held.cbegin(), held.cend(), isLineEnd);
}

// Where the text from `from` on, of the counted length given, starts once the
// cut before a new entry has been made; the length is what is left.
qsizetype cutStart(const QString &text, qsizetype from, qsizetype &length)
{
    if (length <= TrafficLog::cutAbove)
        return from;
    for (; length > TrafficLog::keepAfterCut; ++from)
        length -= isLineEnd(text[from]) ? 2 : 1;
    return from;
}

// What the operator does in the field: held records go in before it, so that
// it lands after them, as it would have without holding.
bool isOperatorInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

TrafficLog::TrafficLog(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    // Qt lays the scroll bars out anew, later in the event loop, whenever a
    // range changes, to show or hide them; both always show here, and that
    // layout would also draw both anew after every record.
    for (const QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        disconnect(bar, SIGNAL(rangeChanged(int,int)), this, SLOT(_q_showOrHideScrollBars()));
}

QString TrafficLog::text() const
{
    QString text = heldText(*this);
    text.replace(QChar::ParagraphSeparator, crlf).replace(QChar::LineSeparator, crlf);
    return text;
}

qsizetype TrafficLog::length() const
{
    return countedLength(heldText(*this));
}

void TrafficLog::cprint(const QString &t, ConstByteSpan s, ByteCount n)
{
    if (holding_)
        return held_.append(recordHeader(t, n) + crlf + recordValues(s, n) + crlf);
    cutIfLong();
    appendAtEnd(recordHeader(t, n) + crlf);
    drawNow();
    appendAtEnd(recordValues(s, n) + crlf);
}

void TrafficLog::logline(const QString &line)
{
    if (holding_)
        return held_.append(line + crlf);
    cutIfLong();
    appendAtEnd(line + crlf);
}

void TrafficLog::holdRecords(bool hold)
{
    if (!hold)
        putHeldRecords();
    holding_ = hold;
}

// The held entries go in as one edit of the field, each after the cut it
// would have had on its own; the text comes out as if put in one by one.
void TrafficLog::putHeldRecords()
{
    if (held_.isEmpty())
        return;
    QString text = heldText(*this);
    const qsizetype inField = text.size();
    qsizetype length = countedLength(text);
    qsizetype start = 0;
    for (const QString &entry : std::exchange(held_, {})) {
        start = cutStart(text, start, length);
        const QString taken = asFieldText(entry);
        text += taken;
        length += countedLength(taken);
    }
    removeFront(std::min(start, inField));
    insertFieldText(text.mid(std::max(start, inField)));
    caretToEnd();
}

bool TrafficLog::event(QEvent *event)
{
    if (holding_ && isOperatorInput(event->type()))
        putHeldRecords();
    return QPlainTextEdit::event(event);
}

bool TrafficLog::viewportEvent(QEvent *event)
{
    if (holding_ && isOperatorInput(event->type()))
        putHeldRecords();
    return QPlainTextEdit::viewportEvent(event);
}

// Draws what the last edit changed before control goes on: the new line, and
// what scrolling the view uncovered; the rest of the field is on screen as it
// was. (Painting the whole field every time costs most of a record's time.)
void TrafficLog::drawNow()
{
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

void TrafficLog::addMenuAction(QAction *action) { menuActions_ << action; }

void TrafficLog::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    menu->addSeparator();
    menu->addActions(menuActions_);
    // A board test may go on while the menu is open; what the operator
    // chooses (paste, cut, undo) comes after the records made meanwhile.
    connect(menu.get(), &QMenu::aboutToHide, this, &TrafficLog::putHeldRecords);
    menu->exec(event->globalPos());
}

// Pasted or dropped text comes in line for line, as the program's own does,
// and after any records held; pasting nothing leaves a selection as it is,
// as Qt's fields do.
void TrafficLog::insertFromMimeData(const QMimeData *source)
{
    if (source->text().isEmpty())
        return;
    putHeldRecords();
    QTextCursor cursor = textCursor();
    cursor.insertText(asFieldText(source->text()));
    setTextCursor(cursor);
    ensureCursorVisible();
}

// Shift+F10 opens the context menu too, as in other desktop programs.
void TrafficLog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QPoint at = cursorRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menu);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Keeps the last 20000 characters, wherever that falls; when it falls between
// the CR and the LF of a line end, that line end goes too.
void TrafficLog::cutIfLong()
{
    const QString held = heldText(*this);
    qsizetype length = countedLength(held);
    removeFront(cutStart(held, 0, length));
}

void TrafficLog::removeFront(qsizetype characters)
{
    if (characters <= 0)
        return;
    const bool undoable = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextCursor front(document());
    front.setPosition(static_cast<int>(characters), QTextCursor::KeepAnchor);
    front.removeSelectedText();
    document()->setUndoRedoEnabled(undoable);
}

// Puts the caret at the end and inserts there, scrolling so that the caret
// stays in view. A record is no step the operator can undo: what Ctrl+Z takes
// back is their own typing since the last record.
void TrafficLog::appendAtEnd(const QString &text)
{
    insertFieldText(asFieldText(text));
    caretToEnd();
}

void TrafficLog::insertFieldText(const QString &text)
{
    const bool undoable = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    document()->setUndoRedoEnabled(undoable);
}

void TrafficLog::caretToEnd()
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    ensureCursorVisible();
}
