#include "console/traffic_log.h"

#include "console/log_scroll_bar.h"
#include "console/traffic_log_accessible.h"
#include "link/record_text.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace {

const QString crlf = QStringLiteral("\r\n");

// Room around the text, as in Qt's own text fields.
constexpr int margin = 4;
constexpr int caretWidth = 1;
// Characters whose width is kept once measured: every script the log is
// likely to hold.
constexpr std::size_t measuredCharacters = 0x3000;

} // namespace

TrafficLog::TrafficLog(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    installTrafficLogAccessibility();
    setVerticalScrollBar(new LogScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new LogScrollBar(Qt::Horizontal));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent); // every paint fills its area
    widths_.assign(1, 0);
    QEvent fontChange(QEvent::FontChange);
    event(&fontChange);
}

// --- records ---------------------------------------------------------------

void TrafficLog::cprint(const QString &t, ConstByteSpan s, ByteCount n)
{
    cutIfLong();
    appendAtEnd(recordHeader(t, n) + crlf);
    viewport()->repaint(0, lineTop(lines_.lineCount() - 2), viewport()->width(), lineHeight_);
    appendAtEnd(recordValues(s, n) + crlf);
}

void TrafficLog::logline(const QString &line)
{
    cutIfLong();
    appendAtEnd(line + crlf);
}

void TrafficLog::cutIfLong()
{
    if (lines_.length() <= cutAbove)
        return;
    const QString removed = QAccessible::isActive() ? lines_.text(u"\n") : QString();
    const bool pending = dirtyFirst_ <= dirtyLast_;
    repaintLines(std::min(anchor_, caret_).line, std::max(anchor_, caret_).line); // the caret leaves them
    const int top = verticalScrollBar()->value();
    const LineChange change = lines_.keepLast(keepAfterCut);
    const int gone = change.removed - change.inserted;
    caret_ = anchor_ = lines_.end();
    widths_.erase(widths_.begin(), widths_.begin() + gone);
    widths_.front() = -1;
    widestKnown_ = false;
    // The lines in view stay where they are on the screen, under new numbers:
    // nothing moves and nothing is drawn again, unless the view showed lines
    // that went.
    renumbering_ = true;
    updateScrollBars();
    verticalScrollBar()->setValue(top - gone);
    renumbering_ = false;
    if (dirtyFirst_ <= dirtyLast_) {
        dirtyFirst_ = std::max(0, dirtyFirst_ - gone);
        dirtyLast_ = std::max(0, dirtyLast_ - gone);
    }
    if (pending || top < gone)
        repaintLines(0, INT_MAX);
    else
        repaintLines(0, 0);
    if (QAccessible::isActive()) {
        const QString kept = lines_.text(u"\n");
        QAccessibleTextRemoveEvent gone(this, 0, removed.left(removed.size() - kept.size()));
        QAccessible::updateAccessibility(&gone);
    }
}

// Puts the caret at the end and inserts there, scrolling so that the caret
// stays in view.
void TrafficLog::appendAtEnd(const QString &text)
{
    edit(lines_.end(), lines_.end(), text);
    ensureVisible(caret_);
}

void TrafficLog::addMenuAction(QAction *action) { menuActions_ << action; }

// --- editing ---------------------------------------------------------------

void TrafficLog::edit(LogPosition from, LogPosition to, const QString &text)
{
    const bool told = QAccessible::isActive();
    const qsizetype offset = told ? lines_.offsetOf(from) : 0;
    const QString removed = told && from != to ? lines_.text(from, to, u"\n") : QString();
    LogPosition after;
    const LineChange change = lines_.replace(from, to, text, &after);
    repaintLines(std::min(anchor_, caret_).line, std::max(anchor_, caret_).line); // the caret leaves them
    caret_ = anchor_ = after;
    wantedX_ = -1;
    linesChanged(change);
    restartCaretBlink();
    if (told) {
        if (!removed.isEmpty()) {
            QAccessibleTextRemoveEvent gone(this, static_cast<int>(offset), removed);
            QAccessible::updateAccessibility(&gone);
        }
        if (!text.isEmpty()) {
            QAccessibleTextInsertEvent added(this, static_cast<int>(offset), lines_.text(from, after, u"\n"));
            QAccessible::updateAccessibility(&added);
        }
        QAccessibleTextCursorEvent moved(this, static_cast<int>(lines_.offsetOf(caret_)));
        QAccessible::updateAccessibility(&moved);
    }
}

void TrafficLog::setPlainText(const QString &text)
{
    edit({0, 0}, lines_.end(), text);
    caret_ = anchor_ = {0, 0};
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void TrafficLog::insertPlainText(const QString &text)
{
    const LogPosition from = std::min(anchor_, caret_);
    edit(from, std::max(anchor_, caret_), text);
    ensureVisible(caret_);
}

void TrafficLog::replaceRange(LogPosition from, LogPosition to, const QString &text)
{
    edit(lines_.clamped(std::min(from, to)), lines_.clamped(std::max(from, to)), text);
    ensureVisible(caret_);
}

void TrafficLog::deleteSelection()
{
    if (hasSelection())
        insertPlainText(QString());
}

void TrafficLog::setSelection(LogPosition anchor, LogPosition caret)
{
    repaintLines(std::min(anchor_, caret_).line, std::max(anchor_, caret_).line);
    anchor_ = lines_.clamped(anchor);
    caret_ = lines_.clamped(caret);
    repaintLines(std::min(anchor_, caret_).line, std::max(anchor_, caret_).line);
    restartCaretBlink();
    ensureVisible(caret_);
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, static_cast<int>(lines_.offsetOf(caret_)));
        QAccessible::updateAccessibility(&moved);
        if (hasSelection()) {
            QAccessibleTextSelectionEvent selected(this, static_cast<int>(lines_.offsetOf(std::min(anchor_, caret_))),
                                                   static_cast<int>(lines_.offsetOf(std::max(anchor_, caret_))));
            QAccessible::updateAccessibility(&selected);
        }
    }
}

void TrafficLog::moveCaret(LogPosition to, bool keepAnchor)
{
    setSelection(keepAnchor ? anchor_ : to, to);
    if (keepAnchor)
        copyTo(QClipboard::Selection);
}

QString TrafficLog::selectedText() const
{
    return lines_.text(std::min(anchor_, caret_), std::max(anchor_, caret_), u"\n");
}

void TrafficLog::copyTo(int clipboardMode) const
{
    const auto mode = static_cast<QClipboard::Mode>(clipboardMode);
    if (!hasSelection() || (mode == QClipboard::Selection && !QGuiApplication::clipboard()->supportsSelection()))
        return;
    QGuiApplication::clipboard()->setText(selectedText(), mode);
}

void TrafficLog::paste(int clipboardMode)
{
    const QString text = QGuiApplication::clipboard()->text(static_cast<QClipboard::Mode>(clipboardMode));
    if (!text.isEmpty())
        insertPlainText(text);
}

LogPosition TrafficLog::wordStart(LogPosition from, int direction) const
{
    const QString &text = lines_.line(from.line);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(from.column);
    const qsizetype at = direction < 0 ? words.toPreviousBoundary() : words.toNextBoundary();
    if (at >= 0)
        return {from.line, static_cast<int>(at)};
    if (direction < 0)
        return from.line > 0 ? LogPosition{from.line - 1, static_cast<int>(lines_.line(from.line - 1).size())} : from;
    return from.line + 1 < lines_.lineCount() ? LogPosition{from.line + 1, 0} : from;
}

bool TrafficLog::isEditingKey(QKeyEvent *event) const
{
    using K = QKeySequence;
    static const K::StandardKey keys[] = {
        K::Copy, K::Cut, K::Paste, K::Undo, K::Redo, K::SelectAll, K::Delete, K::DeleteStartOfWord,
        K::DeleteEndOfWord, K::DeleteEndOfLine, K::InsertParagraphSeparator, K::InsertLineSeparator,
        K::MoveToNextChar, K::MoveToPreviousChar, K::MoveToNextWord, K::MoveToPreviousWord, K::MoveToNextLine,
        K::MoveToPreviousLine, K::MoveToNextPage, K::MoveToPreviousPage, K::MoveToStartOfLine, K::MoveToEndOfLine,
        K::MoveToStartOfBlock, K::MoveToEndOfBlock, K::MoveToStartOfDocument, K::MoveToEndOfDocument,
        K::SelectNextChar, K::SelectPreviousChar, K::SelectNextWord, K::SelectPreviousWord, K::SelectNextLine,
        K::SelectPreviousLine, K::SelectNextPage, K::SelectPreviousPage, K::SelectStartOfLine, K::SelectEndOfLine,
        K::SelectStartOfBlock, K::SelectEndOfBlock, K::SelectStartOfDocument, K::SelectEndOfDocument};
    if (std::any_of(std::begin(keys), std::end(keys), [&](K::StandardKey k) { return event->matches(k); }))
        return true;
    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return modifiers == Qt::NoModifier
        && ((!event->text().isEmpty() && event->text()[0].isPrint()) || event->key() == Qt::Key_Backspace);
}

bool TrafficLog::handleEditingKey(QKeyEvent *event)
{
    using K = QKeySequence;
    const LogPosition selectionStart = std::min(anchor_, caret_), selectionEnd = std::max(anchor_, caret_);
    const LogPosition end = lines_.end();
    const int line = caret_.line;
    const int lineLength = static_cast<int>(lines_.line(line).size());
    const auto nextChar = [&] {
        return caret_.column < lineLength ? LogPosition{line, caret_.column + 1}
                                          : line + 1 < lines_.lineCount() ? LogPosition{line + 1, 0} : caret_;
    };
    const auto previousChar = [&] {
        return caret_.column > 0 ? LogPosition{line, caret_.column - 1}
                                 : line > 0 ? LogPosition{line - 1, static_cast<int>(lines_.line(line - 1).size())}
                                            : caret_;
    };
    const auto lineMove = [&](int lines) {
        if (wantedX_ < 0)
            wantedX_ = columnX(line, caret_.column);
        const qreal keep = wantedX_;
        const int target = std::clamp(line + lines, 0, lines_.lineCount() - 1);
        const LogPosition to{target, columnAt(target, keep)};
        return to;
    };
    struct Move {
        K::StandardKey plain, select;
        std::function<LogPosition()> target;
        bool vertical;
    };
    const Move moves[] = {
        {K::MoveToNextChar, K::SelectNextChar, nextChar, false},
        {K::MoveToPreviousChar, K::SelectPreviousChar, previousChar, false},
        {K::MoveToNextWord, K::SelectNextWord, [&] { return wordStart(caret_, 1); }, false},
        {K::MoveToPreviousWord, K::SelectPreviousWord, [&] { return wordStart(caret_, -1); }, false},
        {K::MoveToNextLine, K::SelectNextLine, [&] { return lineMove(1); }, true},
        {K::MoveToPreviousLine, K::SelectPreviousLine, [&] { return lineMove(-1); }, true},
        {K::MoveToNextPage, K::SelectNextPage, [&] { return lineMove(visibleLines()); }, true},
        {K::MoveToPreviousPage, K::SelectPreviousPage, [&] { return lineMove(-visibleLines()); }, true},
        {K::MoveToStartOfLine, K::SelectStartOfLine, [&] { return LogPosition{line, 0}; }, false},
        {K::MoveToEndOfLine, K::SelectEndOfLine, [&] { return LogPosition{line, lineLength}; }, false},
        {K::MoveToStartOfBlock, K::SelectStartOfBlock, [&] { return LogPosition{line, 0}; }, false},
        {K::MoveToEndOfBlock, K::SelectEndOfBlock, [&] { return LogPosition{line, lineLength}; }, false},
        {K::MoveToStartOfDocument, K::SelectStartOfDocument, [] { return LogPosition{0, 0}; }, false},
        {K::MoveToEndOfDocument, K::SelectEndOfDocument, [&] { return end; }, false},
    };
    for (const Move &move : moves) {
        const bool select = event->matches(move.select);
        if (!select && !event->matches(move.plain))
            continue;
        const qreal keepX = wantedX_;
        LogPosition to = move.target();
        // A caret that leaves a selection sideways goes to its edge.
        if (!select && hasSelection() && (move.plain == K::MoveToNextChar || move.plain == K::MoveToPreviousChar))
            to = move.plain == K::MoveToNextChar ? selectionEnd : selectionStart;
        moveCaret(to, select);
        wantedX_ = move.vertical ? (keepX < 0 ? wantedX_ : keepX) : -1;
        if (move.vertical && wantedX_ < 0)
            wantedX_ = columnX(to.line, to.column);
        return true;
    }
    if (event->matches(K::SelectAll)) {
        setSelection({0, 0}, end);
        copyTo(QClipboard::Selection);
    } else if (event->matches(K::Copy)) {
        copyTo(QClipboard::Clipboard);
    } else if (event->matches(K::Cut)) {
        copyTo(QClipboard::Clipboard);
        deleteSelection();
    } else if (event->matches(K::Paste)) {
        paste(QClipboard::Clipboard);
    } else if (event->matches(K::Undo) || event->matches(K::Redo)) {
        // The log keeps no history of its edits.
    } else if (event->matches(K::InsertParagraphSeparator) || event->matches(K::InsertLineSeparator)) {
        insertPlainText(QStringLiteral("\n"));
    } else if (event->matches(K::Delete)) {
        if (hasSelection())
            deleteSelection();
        else
            replaceRange(caret_, nextChar(), QString());
    } else if (event->matches(K::DeleteEndOfWord)) {
        replaceRange(caret_, hasSelection() ? selectionEnd : wordStart(caret_, 1), QString());
    } else if (event->matches(K::DeleteStartOfWord)) {
        replaceRange(hasSelection() ? selectionStart : wordStart(caret_, -1), caret_, QString());
    } else if (event->matches(K::DeleteEndOfLine)) {
        replaceRange(caret_, lineLength > caret_.column ? LogPosition{line, lineLength} : nextChar(), QString());
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        if (hasSelection())
            deleteSelection();
        else
            replaceRange(previousChar(), caret_, QString());
    } else if (isEditingKey(event) && !event->text().isEmpty()) {
        insertPlainText(event->text());
    } else {
        return false;
    }
    return true;
}

// --- events ----------------------------------------------------------------

bool TrafficLog::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Keys that edit the text are the log's while it has the focus; an
        // access key (Alt with a letter) still presses its button.
        if (isEditingKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::FontChange: {
        const QFontMetrics metrics(font());
        lineHeight_ = std::max(1, metrics.height());
        ascent_ = metrics.ascent();
        advances_.assign(measuredCharacters, -1);
        std::fill(widths_.begin(), widths_.end(), -1);
        widestKnown_ = false;
        updateScrollBars();
        viewport()->update();
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

void TrafficLog::keyPressEvent(QKeyEvent *event)
{
    if (handleEditingKey(event))
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void TrafficLog::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        insertPlainText(event->commitString());
    event->accept();
}

QVariant TrafficLog::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return caret_.column;
    case Qt::ImAnchorPosition:
        return anchor_.line == caret_.line ? anchor_.column : caret_.column;
    case Qt::ImSurroundingText:
        return lines_.line(caret_.line);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TrafficLog::mousePressEvent(QMouseEvent *event)
{
    const LogPosition at = positionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        moveCaret(at, event->modifiers() & Qt::ShiftModifier);
        selectingByMouse_ = true;
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        setSelection(at, at);
        paste(QClipboard::Selection);
    }
    wantedX_ = -1;
}

void TrafficLog::mouseMoveEvent(QMouseEvent *event)
{
    if (selectingByMouse_ && (event->buttons() & Qt::LeftButton))
        setSelection(anchor_, positionAt(event->position().toPoint()));
}

void TrafficLog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && selectingByMouse_) {
        selectingByMouse_ = false;
        copyTo(QClipboard::Selection);
    }
}

void TrafficLog::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const LogPosition at = positionAt(event->position().toPoint());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, lines_.line(at.line));
    words.setPosition(at.column);
    const qsizetype start = words.isAtBoundary() ? at.column : words.toPreviousBoundary();
    words.setPosition(at.column);
    const qsizetype end = words.toNextBoundary();
    setSelection({at.line, static_cast<int>(std::max<qsizetype>(start, 0))},
                 {at.line, static_cast<int>(end < 0 ? lines_.line(at.line).size() : end)});
    copyTo(QClipboard::Selection);
}

QMenu *TrafficLog::createStandardContextMenu()
{
    auto *menu = new QMenu(this);
    const bool shortcuts = QGuiApplication::styleHints()->showShortcutsInContextMenus();
    const auto add = [&](const QString &text, QKeySequence::StandardKey key, bool enabled, auto slot) {
        const QString shown =
            shortcuts && key != QKeySequence::UnknownKey ? text + u'\t' + QKeySequence(key).toString(QKeySequence::NativeText) : text;
        QAction *action = menu->addAction(shown, this, slot);
        action->setEnabled(enabled);
    };
    const bool selection = hasSelection();
    add(tr("&Undo"), QKeySequence::Undo, false, [] {});
    add(tr("&Redo"), QKeySequence::Redo, false, [] {});
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, selection, [this] {
        copyTo(QClipboard::Clipboard);
        deleteSelection();
    });
    add(tr("&Copy"), QKeySequence::Copy, selection, [this] { copyTo(QClipboard::Clipboard); });
    add(tr("&Paste"), QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { paste(QClipboard::Clipboard); });
    add(tr("Delete"), QKeySequence::UnknownKey, selection, [this] { deleteSelection(); });
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, lines_.length() > 0, [this] { setSelection({0, 0}, lines_.end()); });
    return menu;
}

void TrafficLog::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->addSeparator();
    menu->addActions(menuActions_);
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
        ? viewport()->mapToGlobal(caretRect().bottomLeft())
        : event->globalPos();
    menu->exec(at);
}

void TrafficLog::focusInEvent(QFocusEvent *event)
{
    restartCaretBlink();
    QAbstractScrollArea::focusInEvent(event);
}

void TrafficLog::focusOutEvent(QFocusEvent *event)
{
    caretBlink_.stop();
    caretShown_ = false;
    repaintLines(caret_.line, caret_.line);
    QAbstractScrollArea::focusOutEvent(event);
}

void TrafficLog::restartCaretBlink()
{
    if (!hasFocus())
        return;
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash >= 2)
        caretBlink_.start(flash / 2, this);
    repaintLines(caret_.line, caret_.line);
}

void TrafficLog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != caretBlink_.timerId())
        return QAbstractScrollArea::timerEvent(event);
    caretShown_ = !caretShown_;
    repaintLines(caret_.line, caret_.line);
}

// --- drawing and geometry ----------------------------------------------------

qreal TrafficLog::advance(QChar c) const
{
    const auto code = static_cast<std::size_t>(c.unicode());
    if (code < advances_.size() && advances_[code] >= 0)
        return advances_[code];
    const qreal width = QFontMetricsF(font()).horizontalAdvance(c);
    if (code < advances_.size())
        advances_[code] = width;
    return width;
}

qreal TrafficLog::columnX(int line, int column) const
{
    const QString &text = lines_.line(line);
    qreal x = 0;
    for (int i = 0; i < column && i < text.size(); ++i)
        x += advance(text[i]);
    return x;
}

int TrafficLog::columnAt(int line, qreal x) const
{
    const QString &text = lines_.line(line);
    qreal left = 0;
    for (int i = 0; i < text.size(); ++i) {
        const qreal width = advance(text[i]);
        if (x < left + width / 2)
            return i;
        left += width;
    }
    return static_cast<int>(text.size());
}

qreal TrafficLog::lineWidth(int line)
{
    auto &width = widths_[static_cast<std::size_t>(line)];
    if (width < 0)
        width = columnX(line, static_cast<int>(lines_.line(line).size()));
    return width;
}

int TrafficLog::visibleLines() const { return std::max(1, (viewport()->height() - 2 * margin) / lineHeight_); }

int TrafficLog::lineTop(int line) const { return margin + (line - verticalScrollBar()->value()) * lineHeight_; }

QRect TrafficLog::characterRect(LogPosition position) const
{
    const int x = margin + qRound(columnX(position.line, position.column)) - horizontalScrollBar()->value();
    const QString &text = lines_.line(position.line);
    const int width = position.column < text.size() ? std::max(1, qRound(advance(text[position.column]))) : caretWidth;
    return QRect(x, lineTop(position.line), width, lineHeight_);
}

QRect TrafficLog::caretRect() const
{
    QRect rect = characterRect(caret_);
    rect.setWidth(caretWidth);
    return rect;
}

LogPosition TrafficLog::positionAt(QPoint viewportPoint) const
{
    const int line = std::clamp(verticalScrollBar()->value() + (viewportPoint.y() - margin) / lineHeight_, 0,
                                lines_.lineCount() - 1);
    return {line, columnAt(line, viewportPoint.x() - margin + horizontalScrollBar()->value())};
}

void TrafficLog::ensureVisible(LogPosition position)
{
    QScrollBar *lines = verticalScrollBar();
    if (position.line < lines->value())
        lines->setValue(position.line);
    else if (position.line >= lines->value() + visibleLines())
        lines->setValue(position.line - visibleLines() + 1);
    QScrollBar *columns = horizontalScrollBar();
    const int x = qRound(columnX(position.line, position.column));
    const int room = viewport()->width() - 2 * margin - caretWidth;
    if (x < columns->value())
        columns->setValue(x);
    else if (x > columns->value() + room)
        columns->setValue(x - room);
}

void TrafficLog::linesChanged(const LineChange &change)
{
    const auto first = widths_.begin() + change.first;
    for (auto it = first; it != first + change.removed; ++it)
        if (*it < 0 || *it >= widest_)
            widestKnown_ = false;
    widths_.erase(first, first + change.removed);
    widths_.insert(widths_.begin() + change.first, static_cast<std::size_t>(change.inserted), -1);
    for (int i = change.first; i < change.first + change.inserted; ++i)
        widest_ = std::max(widest_, lineWidth(i));
    updateScrollBars();
    // Lines below move only when lines come or go.
    repaintLines(change.first, change.removed == change.inserted ? change.first + change.inserted - 1 : INT_MAX);
}

// Marks lines to be drawn again. A scroll that follows moves what was drawn,
// so scrollContentsBy marks them again where they are then.
void TrafficLog::repaintLines(int first, int last)
{
    // Lines out of view need nothing: a scroll draws those it brings in. The
    // line above the first runs on under the top margin.
    const int top = verticalScrollBar()->value();
    first = std::max(first, top - 1);
    last = std::min(last, top + visibleLines());
    if (first > last)
        return;
    dirtyFirst_ = std::min(dirtyFirst_, first);
    dirtyLast_ = std::max(dirtyLast_, last);
    viewport()->update(linesRect(first, last));
}

QRect TrafficLog::linesRect(int first, int last) const
{
    const int top = lineTop(first);
    return QRect(0, top, viewport()->width(), lineTop(last + 1) - top);
}

void TrafficLog::updateScrollBars()
{
    if (!widestKnown_) {
        widest_ = 0;
        for (int i = 0; i < lines_.lineCount(); ++i)
            widest_ = std::max(widest_, lineWidth(i));
        widestKnown_ = true;
    }
    const int shown = visibleLines();
    verticalScrollBar()->setRange(0, std::max(0, lines_.lineCount() - shown));
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setSingleStep(1);
    const int room = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(widest_)) + 2 * margin + caretWidth - room));
    horizontalScrollBar()->setPageStep(room);
    horizontalScrollBar()->setSingleStep(std::max(1, qRound(advance(u'0')) * 2));
}

void TrafficLog::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TrafficLog::scrollContentsBy(int dx, int dy)
{
    if (renumbering_)
        return;
    // What is already drawn moves; only the strip that comes into view is drawn.
    viewport()->scroll(dx, dy * lineHeight_);
    if (dirtyFirst_ <= dirtyLast_)
        viewport()->update(linesRect(dirtyFirst_, dirtyLast_));
}

void TrafficLog::paintEvent(QPaintEvent *event)
{
    dirtyFirst_ = INT_MAX;
    dirtyLast_ = -1;
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().base());
    // Scrolled, the lines run on under the margins, as drawn lines do when
    // they are moved.
    const int top = verticalScrollBar()->value();
    const auto lineAt = [&](int y) { return top + static_cast<int>(std::floor(double(y - margin) / lineHeight_)); };
    const int first = std::max(0, lineAt(area.top()));
    const int last = std::min(lines_.lineCount() - 1, lineAt(area.bottom()));
    const qreal left = margin - horizontalScrollBar()->value();
    const LogPosition selectionStart = std::min(anchor_, caret_), selectionEnd = std::max(anchor_, caret_);
    for (int line = first; line <= last; ++line) {
        const QString &text = lines_.line(line);
        const int y = lineTop(line);
        // Only the part of the line in view is drawn.
        qreal x = left;
        int from = 0;
        while (from < text.size() && x + advance(text[from]) < area.left()) {
            x += advance(text[from]);
            ++from;
        }
        const qreal startX = x;
        int to = from;
        while (to < text.size() && x <= area.right()) {
            x += advance(text[to]);
            ++to;
        }
        int selectedFrom = to, selectedTo = to;
        if (hasSelection() && line >= selectionStart.line && line <= selectionEnd.line) {
            selectedFrom = std::clamp(line == selectionStart.line ? selectionStart.column : 0, from, to);
            selectedTo = std::clamp(line == selectionEnd.line ? selectionEnd.column : to, from, to);
            const qreal x1 = startX + columnX(line, selectedFrom) - columnX(line, from);
            qreal x2 = x1 + columnX(line, selectedTo) - columnX(line, selectedFrom);
            if (line < selectionEnd.line && selectedTo == text.size()) // the line end is selected too
                x2 += advance(u' ');
            painter.fillRect(QRectF(x1, y, x2 - x1, lineHeight_), palette().highlight());
        }
        const auto draw = [&](int a, int b, const QBrush &pen) {
            if (a >= b)
                return;
            painter.setPen(pen.color());
            painter.drawText(QPointF(startX + columnX(line, a) - columnX(line, from), y + ascent_),
                             text.mid(a, b - a));
        };
        draw(from, selectedFrom, palette().text());
        draw(selectedFrom, selectedTo, palette().highlightedText());
        draw(selectedTo, to, palette().text());
    }
    if (caretShown_ && hasFocus())
        painter.fillRect(caretRect() & area, palette().text());
}
