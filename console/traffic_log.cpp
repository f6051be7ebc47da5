#include "console/traffic_log.h"

#include "console/log_scroll_bar.h"
#include "console/traffic_log_accessible.h"
#include "link/record_text.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

const QString crlf = QStringLiteral("\r\n");

} // namespace

TrafficLog::TrafficLog(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    installTrafficLogAccessibility();
    setVerticalScrollBar(new LogScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new LogScrollBar(Qt::Horizontal));
    // Both scroll bars are always shown. Qt lays them out again after every
    // change of their range, to show or hide them, which draws both anew; and
    // every line added changes the range.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()})
        disconnect(bar, SIGNAL(rangeChanged(int, int)), this, SLOT(_q_showOrHideScrollBars()));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent); // every paint fills its area
    widths_.assign(1, 0);
    measureFont();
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
