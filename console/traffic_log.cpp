#include "console/traffic_log.h"

#include "protocol/record_text.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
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

// A scroll bar drawn anew only when it looks different. Every record moves
// the log's bars, mostly by less than a pixel once the log is long, and Qt
// would draw them whole each time.
class SteadyScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        const Look now = look();
        if (change != SliderOrientationChange && now == drawn_)
            return;
        drawn_ = now;
        QScrollBar::sliderChange(change);
    }

private:
    // The slider's place, and the ends that the style may draw otherwise.
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };

    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }

    Look drawn_;
};

} // namespace

// The program's own edit of the field: no step that the operator's undo takes
// back, and no line separator in it (its text is field text already).
class TrafficLog::OwnEdit {
public:
    explicit OwnEdit(TrafficLog &log)
        : log_(log)
        , undoable_(log.document()->isUndoRedoEnabled())
        , outer_(!log.ownEdit_)
    {
        log_.document()->setUndoRedoEnabled(false);
        log_.ownEdit_ = true;
    }
    ~OwnEdit()
    {
        if (!outer_)
            return;
        log_.ownEdit_ = false;
        log_.document()->setUndoRedoEnabled(undoable_);
    }
    OwnEdit(const OwnEdit &) = delete;
    OwnEdit &operator=(const OwnEdit &) = delete;

private:
    TrafficLog &log_;
    const bool undoable_;
    const bool outer_;
};

TrafficLog::TrafficLog(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal));
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    // Qt lays the scroll bars out anew, later in the event loop, whenever a
    // range changes, to show or hide them; both always show here, and that
    // layout would also draw both anew after every record.
    for (const QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        disconnect(bar, SIGNAL(rangeChanged(int,int)), this, SLOT(_q_showOrHideScrollBars()));
    connect(document(), &QTextDocument::contentsChange, this, &TrafficLog::noteAdded);
    // Qt's layout of plain text asks for the whole field to be drawn anew
    // after any change; what a record changes is only the lines it adds at
    // the end, which are drawn by themselves (caretToEnd). Every other change
    // is drawn as Qt would.
    for (QObject *child : children())
        if (child->inherits("QWidgetTextControl"))
            textControl_ = child;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    if (textControl_ && disconnect(layout, &QAbstractTextDocumentLayout::update, textControl_, nullptr))
        connect(layout, &QAbstractTextDocumentLayout::update, this, &TrafficLog::layoutAskedToDraw);
}

void TrafficLog::layoutAskedToDraw(const QRectF &rect)
{
    if (!appending_)
        QMetaObject::invokeMethod(textControl_, "updateRequest", Qt::DirectConnection, Q_ARG(QRectF, rect));
}

// Only the operator's editing can bring line separators in (Shift+Enter,
// say); until one may be there, the length is known without the text.
void TrafficLog::noteAdded(int position, int, int added)
{
    if (ownEdit_ || added <= 0 || mayHoldLineSeparators_)
        return;
    QTextCursor range(document());
    range.setPosition(position);
    range.setPosition(std::min(position + added, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    mayHoldLineSeparators_ = range.selectedText().contains(QChar::LineSeparator);
}

QString TrafficLog::text() const
{
    QString text = heldText(*this);
    text.replace(QChar::ParagraphSeparator, crlf).replace(QChar::LineSeparator, crlf);
    return text;
}

// Without line separators the field holds its characters and a paragraph
// separator between blocks, which counts as the two of CR LF.
qsizetype TrafficLog::length() const
{
    if (mayHoldLineSeparators_) {
        const QString held = heldText(*this);
        mayHoldLineSeparators_ = held.contains(QChar::LineSeparator);
        return countedLength(held);
    }
    const QTextDocument &field = *document();
    return (field.characterCount() - 1) + (field.blockCount() - 1);
}

void TrafficLog::cprint(const QString &t, ConstByteSpan s, ByteCount n)
{
    if (holding_)
        return held_.append(recordHeader(t, n) + crlf + recordValues(s, n) + crlf);
    const OwnEdit edit(*this);
    cutIfLong();
    appendAtEnd(recordHeader(t, n) + crlf);
    drawNow();
    appendAtEnd(recordValues(s, n) + crlf);
}

void TrafficLog::logline(const QString &line)
{
    if (holding_)
        return held_.append(line + crlf);
    const OwnEdit edit(*this);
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
    const OwnEdit edit(*this);
    QStringList taken;
    qsizetype length = this->length();
    bool cuts = false;
    for (const QString &entry : std::exchange(held_, {})) {
        cuts = cuts || length > cutAbove; // the cut before this entry, if none came before
        taken << asFieldText(entry);
        length += countedLength(taken.back());
    }
    if (!cuts) {
        insertFieldText(taken.join(QString()));
        return caretToEnd();
    }
    QString text = heldText(*this);
    const qsizetype inField = text.size();
    length = countedLength(text);
    qsizetype start = 0;
    for (const QString &entry : taken) {
        start = cutStart(text, start, length);
        text += entry;
        length += countedLength(entry);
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
    if (length() <= cutAbove)
        return;
    const QString held = heldText(*this);
    qsizetype length = countedLength(held);
    removeFront(cutStart(held, 0, length));
}

void TrafficLog::removeFront(qsizetype characters)
{
    if (characters <= 0)
        return;
    QTextCursor front(document());
    front.setPosition(static_cast<int>(characters), QTextCursor::KeepAnchor);
    front.removeSelectedText();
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
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    if (firstBlockAppended_ < 0)
        firstBlockAppended_ = end.blockNumber();
    const QScopedValueRollback appending(appending_, true);
    end.insertText(text);
}

// A caret already at the end has moved on with the text put in there.
void TrafficLog::caretToEnd()
{
    const QTextCursor caret = textCursor();
    if (caret.hasSelection() || !caret.atEnd()) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        setTextCursor(end);
    }
    ensureCursorVisible();
    // Once the view is where it goes, from the first line appended down.
    if (firstBlockAppended_ < 0)
        return;
    const QTextBlock first = document()->findBlockByNumber(std::exchange(firstBlockAppended_, -1));
    const int top = std::max(0, static_cast<int>(blockBoundingGeometry(first).translated(contentOffset()).top()));
    viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
}
