// Where the log's characters stand, and drawing what changed of them.

#include "console/traffic_log.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

qreal TrafficLog::advance(QChar c) const
{
    const auto code = static_cast<std::size_t>(c.unicode());
    // A negative entry has not been measured yet. Characters past the end of the table are
    // measured at every call.
    if (code < advances_.size() && advances_[code] >= 0)
        return advances_[code];
    const qreal width = QFontMetricsF(font()).horizontalAdvance(c);
    if (code < advances_.size())
        advances_[code] = width;
    return width;
}

// Counts from the start of the line, without margin or scrolling, which callers add. A column past
// the end gives the width of the line.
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
        // The nearer edge of a character wins. With two characters 8 wide, x = 3 gives column 0, x
        // = 5 gives 1 and x = 13 gives 2, the end of the line.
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

// Counts whole lines only, and at least one, so that paging and scrolling still move in a very low
// window.
int TrafficLog::visibleLines() const { return std::max(1, (viewport()->height() - 2 * margin) / lineHeight_); }

// The vertical bar counts lines, not pixels: its value is the line at the top. Lines above that
// get a top further up, which may be negative.
int TrafficLog::lineTop(int line) const { return margin + (line - verticalScrollBar()->value()) * lineHeight_; }

QRect TrafficLog::characterRect(LogPosition position) const
{
    const int x = margin + qRound(columnX(position.line, position.column)) - horizontalScrollBar()->value();
    const QString &text = lines_.line(position.line);
    // At the end of a line there is no character to measure, so the caret's width stands in.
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

// Expects lines_ to hold the change already, while widths_ still has the old entries; afterwards
// the two match line for line again.
void TrafficLog::linesChanged(const LineChange &change)
{
    const auto first = widths_.begin() + change.first;
    // Removing a narrower line leaves the maximum true: with a widest of 300, a line of 120 may
    // go, but one of 300 makes updateScrollBars() look for the new widest.
    for (auto it = first; it != first + change.removed; ++it)
        if (*it < 0 || *it >= widest_)
            widestKnown_ = false;
    widths_.erase(first, first + change.removed);
    // The place is worked out anew because the erase has invalidated first.
    widths_.insert(widths_.begin() + change.first, static_cast<std::size_t>(change.inserted), -1);
    for (int i = change.first; i < change.first + change.inserted; ++i)
        widest_ = std::max(widest_, lineWidth(i));
    // Comes before the repaint: a shorter range can pull the bar's value back, and the lines to
    // draw are chosen by that value.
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
    // Takes in the line cut off at the bottom, and brings INT_MAX down before linesRect() adds one
    // to it.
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
    // The range ends where the last line is the lowest one shown: 100 lines with 30 in view scroll
    // to 70.
    verticalScrollBar()->setRange(0, std::max(0, lines_.lineCount() - shown));
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setSingleStep(1);
    const int room = viewport()->width();
    // This bar counts pixels. The caret's width is included so that the caret still fits after the
    // widest line.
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
    // While this is set, a new bar value moves nothing on the screen.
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
    // Rounds down, where integer division would round towards zero: one pixel above the margin
    // belongs to the line before the top one, not to the top one.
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
        // Characters wholly left of the area are passed over; x ends as the left edge of the first
        // one drawn.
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
        // Without a selection on this line both ends lie at to, so the first draw below takes the
        // whole part and the other two draw nothing.
        int selectedFrom = to, selectedTo = to;
        if (hasSelection() && line >= selectionStart.line && line <= selectionEnd.line) {
            // Clamped to the part being drawn: columns 2 to 40 selected, with 10 to 30 in view,
            // highlight 10 to 30.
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

void TrafficLog::measureFont()
{
    const QFontMetrics metrics(font());
    // Line height is a divisor in several places, so it must not be 0.
    lineHeight_ = std::max(1, metrics.height());
    ascent_ = metrics.ascent();
    advances_.assign(measuredCharacters, -1);
    // Old widths belong to the old font. They and the advances are cleared before
    // updateScrollBars(), which measures the lines again.
    std::fill(widths_.begin(), widths_.end(), -1);
    widestKnown_ = false;
    updateScrollBars();
    viewport()->update();
}
