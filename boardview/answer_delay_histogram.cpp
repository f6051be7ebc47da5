/*
 * Sorts answer delays into fixed ranges of milliseconds and paints them as a bar chart under a
 * one-line summary. The caller hands over the whole list of delays each time, and only those added
 * since the last call are counted. The painting, the text form and the accessible description draw
 * on the same counts and summary, so a change to the ranges reaches them together.
 */
#include "boardview/answer_delay_histogram.h"

#include "report/json_report.h"

#include <QPainter>

#include <algorithm>

namespace {

using Histogram = AnswerDelayHistogram;

// "< 1 ms", "1–2 ms", ..., "≥ 500 ms".
QString rangeName(int bin)
{
    const auto end = [](int i) { return Histogram::upperEnds[static_cast<std::size_t>(i)]; };
    if (bin <= 0)
        return QStringLiteral("< %1 ms").arg(end(0));
    // The last bin has no upper end, so it is named by the end of the bin before it.
    if (bin >= Histogram::binCount - 1)
        return QStringLiteral("≥ %1 ms").arg(end(Histogram::binCount - 2));
    return QStringLiteral("%1–%2 ms").arg(end(bin - 1)).arg(end(bin));
}

// The bin is the index of the first end greater than the delay, so a delay equal to an end belongs
// to the range it opens: with a first end of 1, 0.4 gives bin 0 and 1.0 gives bin 1.
int binOf(double delayMs)
{
    const auto &ends = Histogram::upperEnds;
    return static_cast<int>(std::upper_bound(ends.begin(), ends.end(), delayMs) - ends.begin());
}

} // namespace

AnswerDelayHistogram::AnswerDelayHistogram(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BoardTestDelays"));
    setAccessibleName(QStringLiteral("Answer delays"));
    setFocusPolicy(Qt::NoFocus);
    // The summary is still empty here, which carries this call past the early return and sets the
    // texts before any delay is known.
    take({});
}

void AnswerDelayHistogram::take(const std::vector<double> &delaysMs)
{
    // A shorter list cannot continue the one counted so far: 3 delays after 10 are counted from
    // the first. One as long or longer is taken as its continuation.
    if (delaysMs.size() < taken_ || delaysMs.empty()) {
        counts_.fill(0);
        taken_ = 0;
    }
    if (delaysMs.size() == taken_ && !summary_.isEmpty())
        return;
    for (; taken_ < delaysMs.size(); ++taken_)
        ++counts_[static_cast<std::size_t>(binOf(delaysMs[taken_]))];
    const QJsonObject summary = BoardTest::answerDelaySummary(delaysMs);
    summary_ = delaysMs.empty()
        ? QStringLiteral("no answer timed yet")
        : QStringLiteral("median %1 ms, largest %2 ms, %3")
              .arg(summary[QStringLiteral("median")].toDouble())
              .arg(summary[QStringLiteral("max")].toDouble())
              .arg(delaysMs.size() == 1 ? QStringLiteral("1 answer timed")
                                        : QStringLiteral("%1 answers timed").arg(delaysMs.size()));
    setAccessibleDescription(asText());
    update();
}

QString AnswerDelayHistogram::asText() const
{
    QStringList lines{summary_};
    for (int bin = 0; bin < binCount; ++bin)
        lines << QStringLiteral("%1: %2").arg(rangeName(bin)).arg(count(bin));
    return lines.join(u'\n');
}

// Room for a summary of the largest figures, and for bars beside the ranges.
QSize AnswerDelayHistogram::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int summary = metrics.horizontalAdvance(QStringLiteral("median 000.000 ms, largest 000.000 ms"));
    // The two extra lines are the summary's, as in the painting.
    return {summary, (binCount + 2) * (metrics.height() + 2)};
}

// The summary on two lines at most, then a line each: the range, a bar as long as its share of the largest count,
// and the count.
void AnswerDelayHistogram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int line = metrics.height() + 2;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, width(), 2 * line), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, summary_);
    const int rangeWidth = metrics.horizontalAdvance(QStringLiteral("200–500 ms ")) + 4;
    const int countWidth = metrics.horizontalAdvance(QStringLiteral(" 00000"));
    const int barRoom = std::max(0, width() - rangeWidth - countWidth);
    // At least 1, since the bars' lengths are divided by it.
    const int most = std::max(1, *std::max_element(counts_.begin(), counts_.end()));
    for (int bin = 0; bin < binCount; ++bin) {
        const int top = (bin + 2) * line;
        painter.drawText(QRect(0, top, rangeWidth, line), Qt::AlignRight | Qt::AlignVCenter, rangeName(bin) + u' ');
        // Multiplied before dividing, as these are integers; a count of 1 against 500 in 200
        // pixels gives 0, raised to 1 so that the bin still shows.
        const int length = count(bin) > 0 ? std::max(1, barRoom * count(bin) / most) : 0;
        painter.fillRect(QRect(rangeWidth, top + 2, length, line - 4), palette().color(QPalette::Highlight));
        painter.drawText(QRect(rangeWidth + length, top, countWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                         u' ' + QString::number(count(bin)));
    }
}
