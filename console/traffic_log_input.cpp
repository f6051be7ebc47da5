// The log's keyboard, mouse, input method, context menu and caret.

#include "console/traffic_log.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>
#include <memory>

// Asks Qt's word boundary finder for the nearest boundary in the given direction and leaves the
// line only when it has none. A boundary is a word's end as well as its start: in "foo bar", going
// forward from column 0 gives 3, then 4, then 7.
LogPosition TrafficLog::wordStart(LogPosition from, int direction) const
{
    const QString &text = lines_.line(from.line);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(from.column);
    const qsizetype at = direction < 0 ? words.toPreviousBoundary() : words.toNextBoundary();
    // The finder answers -1 once nothing is left in that direction. Backward this means the end of
    // the line above, forward column 0 of the line below, and at either end of the text the
    // position comes back unchanged.
    if (at >= 0)
        return {from.line, static_cast<int>(at)};
    if (direction < 0)
        return from.line > 0 ? LogPosition{from.line - 1, static_cast<int>(lines_.line(from.line - 1).size())} : from;
    return from.line + 1 < lines_.lineCount() ? LogPosition{from.line + 1, 0} : from;
}

// Serves two callers that must agree: event() claims these keys before a shortcut can take them,
// and handleEditingKey() then acts on them. A standard key listed here but not handled there would
// be taken from the shortcuts for nothing.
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
    // Shift and the keypad flag are masked out so that capitals and keypad digits count as typing.
    // Ctrl, Alt or Meta left over rules it out. Tab's text is not printable, so Tab stays free to
    // move the focus.
    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return modifiers == Qt::NoModifier
        && ((!event->text().isEmpty() && event->text()[0].isPrint()) || event->key() == Qt::Key_Backspace);
}

// Tries the caret moves first, then the edits, and the first match wins. False means the key is
// not the log's, and keyPressEvent() passes it to the base class.
bool TrafficLog::handleEditingKey(QKeyEvent *event)
{
    using K = QKeySequence;
    // Selecting backwards leaves the caret before the anchor, so the two are sorted here. They are
    // copies, still good after the caret has moved.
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
    // One caret move with its plain and its selecting key. The target is a std::function because
    // the lambdas in the table have different types; vertical marks the moves that keep the wanted
    // x.
    struct Move {
        K::StandardKey plain, select;
        std::function<LogPosition()> target;
        bool vertical;
    };
    // Built anew for each key, since the lambdas refer to this call's locals. Line and block moves
    // share their targets: a line of the text is both here.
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
        // Read before the target runs, because lineMove() fills in wantedX_ when it is negative.
        const qreal keepX = wantedX_;
        LogPosition to = move.target();
        // A caret that leaves a selection sideways goes to its edge.
        if (!select && hasSelection() && (move.plain == K::MoveToNextChar || move.plain == K::MoveToPreviousChar))
            to = move.plain == K::MoveToNextChar ? selectionEnd : selectionStart;
        moveCaret(to, select);
        // After a vertical move the x from before this key is put back, whatever moveCaret() left
        // in wantedX_. On the first Down there is none, so the x that lineMove() measured stays,
        // or failing that the x of the place reached. A sideways move sets -1, and the next
        // vertical one measures afresh.
        wantedX_ = move.vertical ? (keepX < 0 ? wantedX_ : keepX) : -1;
        if (move.vertical && wantedX_ < 0)
            wantedX_ = columnX(to.line, to.column);
        return true;
    }
    if (event->matches(K::SelectAll)) {
        setSelection({0, 0}, end);
        // Where the platform has a selection clipboard, selected text can be pasted with the
        // middle button.
        copyTo(QClipboard::Selection);
    } else if (event->matches(K::Copy)) {
        copyTo(QClipboard::Clipboard);
    } else if (event->matches(K::Cut)) {
        // The copy comes first: after the deletion there is no selection left to take the text
        // from.
        copyTo(QClipboard::Clipboard);
        deleteSelection();
    } else if (event->matches(K::Paste)) {
        paste(QClipboard::Clipboard);
    } else if (event->matches(K::Undo) || event->matches(K::Redo)) {
        // The log keeps no history of its edits.
    } else if (event->matches(K::InsertParagraphSeparator) || event->matches(K::InsertLineSeparator)) {
        insertPlainText(QStringLiteral("\n"));
    } else if (event->matches(K::Delete)) {
        // A selection is removed alone, without the character after it.
        if (hasSelection())
            deleteSelection();
        else
            replaceRange(caret_, nextChar(), QString());
    } else if (event->matches(K::DeleteEndOfWord)) {
        replaceRange(caret_, hasSelection() ? selectionEnd : wordStart(caret_, 1), QString());
    } else if (event->matches(K::DeleteStartOfWord)) {
        replaceRange(hasSelection() ? selectionStart : wordStart(caret_, -1), caret_, QString());
    } else if (event->matches(K::DeleteEndOfLine)) {
        // At the end of a line this removes the line break instead: with a line of length 10, the
        // range from {4, 10} runs to {5, 0}.
        replaceRange(caret_, lineLength > caret_.column ? LogPosition{line, lineLength} : nextChar(), QString());
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        // Backspace is not among the standard keys, so it is told by its code. Shift held by
        // accident does not stop it.
        if (hasSelection())
            deleteSelection();
        else
            replaceRange(previousChar(), caret_, QString());
    } else if (isEditingKey(event) && !event->text().isEmpty()) {
        // The standard keys have had their branches by now, so what isEditingKey() still lets
        // through is printable text.
        insertPlainText(event->text());
    } else {
        return false;
    }
    // Undo and redo end here too: they change nothing but count as handled, so the key does not
    // travel on to a parent.
    return true;
}

bool TrafficLog::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Keys that edit the text are the log's while it has the focus; an
        // access key (Alt with a letter) still presses its button.
        if (isEditingKey(static_cast<QKeyEvent *>(event))) {
            // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it makes the key
            // arrive as an ordinary press in keyPressEvent().
            event->accept();
            return true;
        }
        break;
    case QEvent::FontChange:
        measureFont();
        break;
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

// Takes finished text only: while a composition is under way the commit string is empty and the
// log stays as it is.
void TrafficLog::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        insertPlainText(event->commitString());
    event->accept();
}

// The input method is shown the caret's line as its surrounding text, so the positions reported
// are columns in that line.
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
        // An anchor on another line has no column in the surrounding text. The caret's own column
        // is given instead, which reads as no selection within the line.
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
        // The selection is collapsed to the click first, so that the paste lands there and does
        // not replace what was selected.
        setSelection(at, at);
        paste(QClipboard::Selection);
    }
    // A click chooses a new column, so the x kept for vertical moves is dropped.
    wantedX_ = -1;
}

void TrafficLog::mouseMoveEvent(QMouseEvent *event)
{
    // The anchor stays where the press put it. A drag that follows a double click does not extend
    // the word, since the double click does not set the flag.
    if (selectingByMouse_ && (event->buttons() & Qt::LeftButton))
        setSelection(anchor_, positionAt(event->position().toPoint()));
}

void TrafficLog::mouseReleaseEvent(QMouseEvent *event)
{
    // The selection is published once, when the drag ends, and not at each step of it.
    if (event->button() == Qt::LeftButton && selectingByMouse_) {
        selectingByMouse_ = false;
        copyTo(QClipboard::Selection);
    }
}

// Selects between the boundaries around the click: in "foo bar", column 5 gives 4 to 7. A click on
// a boundary starts there, so column 3 selects the space, 3 to 4.
void TrafficLog::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const LogPosition at = positionAt(event->position().toPoint());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, lines_.line(at.line));
    words.setPosition(at.column);
    const qsizetype start = words.isAtBoundary() ? at.column : words.toPreviousBoundary();
    // toPreviousBoundary() may have moved the finder, so the search for the end has to start from
    // the click again.
    words.setPosition(at.column);
    const qsizetype end = words.toNextBoundary();
    setSelection({at.line, static_cast<int>(std::max<qsizetype>(start, 0))},
                 {at.line, static_cast<int>(end < 0 ? lines_.line(at.line).size() : end)});
    copyTo(QClipboard::Selection);
}

// The menu shows the state at the moment it is made, so it is built afresh for each use. The log
// is its parent, but the caller may delete it sooner, as contextMenuEvent() does.
QMenu *TrafficLog::createStandardContextMenu()
{
    auto *menu = new QMenu(this);
    const bool shortcuts = QGuiApplication::styleHints()->showShortcutsInContextMenus();
    const auto add = [&](const QString &text, QKeySequence::StandardKey key, bool enabled, auto slot) {
        // Text after a tab is drawn in the menu's shortcut column. It is a label only: no shortcut
        // is set on the action, and the key still goes through handleEditingKey().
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
    // The menu does not take ownership of these actions, so they outlive it and can be added again
    // next time.
    menu->addActions(menuActions_);
    // A menu asked for from the keyboard opens under the caret, as the mouse may be anywhere.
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
    // The caret's line is painted once more so that a caret visible at this moment is wiped off.
    repaintLines(caret_.line, caret_.line);
    QAbstractScrollArea::focusOutEvent(event);
}

// Shows the caret at once and starts a new blink period, so it does not vanish just as the focus
// arrives. Without the focus it does nothing.
void TrafficLog::restartCaretBlink()
{
    if (!hasFocus())
        return;
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers a whole cycle, shown and hidden, so the timer takes half: 1000 ms
    // gives a change every 500. Zero means no blinking, and the caret then stays shown without a
    // timer being started.
    if (flash >= 2)
        caretBlink_.start(flash / 2, this);
    repaintLines(caret_.line, caret_.line);
}

void TrafficLog::timerEvent(QTimerEvent *event)
{
    // The base class may run timers of its own, so other ids are handed on.
    if (event->timerId() != caretBlink_.timerId())
        return QAbstractScrollArea::timerEvent(event);
    caretShown_ = !caretShown_;
    repaintLines(caret_.line, caret_.line);
}
