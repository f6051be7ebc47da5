/*
 * Draws the channel map and the delay histogram element by element, straight into the caller's XML
 * writer. Small helpers format coordinates and write texts and rectangles, and channelLooks() is
 * the one table that gives a channel state its colours, mark and meaning. startSvg() leaves its
 * element open, so each drawing adds its class attribute right after it and ends the element
 * itself. Attributes must come before any content, as the writer takes none once an element has
 * some.
 */
#include "report/charts.h"

#include <algorithm>
#include <cmath>

namespace BoardTest {

namespace {

constexpr int columns = 32;
// 512 channels in 32 columns give 16 rows. The map's label spells out all three numbers, so it has
// to change along with them.
constexpr int rows = boardChannels / columns;

void attributes(QXmlStreamWriter &out, std::initializer_list<std::pair<const char *, QString>> list)
{
    for (const auto &[name, value] : list)
        out.writeAttribute(QLatin1String(name), value);
}

// QString::number ignores the locale and writes a decimal point, which SVG coordinates need.
QString number(double value, int decimals = 0) { return QString::number(value, 'f', decimals); }

void writeText(QXmlStreamWriter &out, double x, double y, const QString &text, const char *anchor = "middle",
               int size = 9, const char *ink = "#333333")
{
    out.writeStartElement(QStringLiteral("text"));
    attributes(out, {{"x", number(x, 1)},
                     {"y", number(y, 1)},
                     {"text-anchor", QLatin1String(anchor)},
                     {"dominant-baseline", QStringLiteral("central")},
                     {"font-size", QString::number(size)},
                     {"fill", QLatin1String(ink)}});
    out.writeCharacters(text);
    out.writeEndElement();
}

void writeRect(QXmlStreamWriter &out, double x, double y, double width, double height, const char *fill)
{
    // An empty element still takes the attributes that follow, and needs no end written for it.
    out.writeEmptyElement(QStringLiteral("rect"));
    attributes(out, {{"x", number(x, 1)},
                     {"y", number(y, 1)},
                     {"width", number(width, 1)},
                     {"height", number(height, 1)},
                     {"fill", QLatin1String(fill)}});
}

void startSvg(QXmlStreamWriter &out, int width, int height, const QString &label)
{
    out.writeStartElement(QStringLiteral("svg"));
    attributes(out, {{"viewBox", QStringLiteral("0 0 %1 %2").arg(width).arg(height)},
                     {"role", QStringLiteral("img")},
                     {"aria-label", label},
                     {"font-family", QStringLiteral("sans-serif")}});
}

// A round bar width: 1, 2 or 5 times a power of ten, so that the largest
// delay falls within about twenty bars.
double barWidthFor(double largest)
{
    // The lower bound keeps log10 away from zero when all delays are 0. A largest delay of 37
    // gives rough 1.85 and power 1, so the bars become 2 wide.
    const double rough = std::max(largest / 20, 0.001);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double step : {1.0, 2.0, 5.0})
        if (step * power >= rough)
            return step * power;
    // Reached when rough is above 5 times the power: a largest delay of 140 gives rough 7 and bars
    // 10 wide.
    return 10 * power;
}

} // namespace

const std::array<ChannelLook, 6> &channelLooks()
{
    static const std::array<ChannelLook, 6> looks{{
        {ChannelState::Passed, "#b7e1a1", "#1b5e20", "\u2713", "passed"},
        {ChannelState::StuckBit, "#d7191c", "#ffffff", "b", "a bit stuck, b3 is bit 3"},
        {ChannelState::HoldsOther, "#7b3294", "#ffffff", "A", "answers with another channel's value"},
        {ChannelState::WrongValue, "#fdae61", "#000000", "W", "read back wrong"},
        {ChannelState::Missing, "#2c7bb6", "#ffffff", "M", "missing from the answer"},
        {ChannelState::NotTested, "#e8e8e8", "#757575", "\u2013", "not tested"},
    }};
    return looks;
}

const ChannelLook &lookOf(ChannelState::Kind kind)
{
    const auto &looks = channelLooks();
    // Relies on channelLooks() having a row for the kind, so a new kind needs its row there first.
    return *std::find_if(looks.begin(), looks.end(), [&](const ChannelLook &look) { return look.kind == kind; });
}

QString markOf(const ChannelState &state)
{
    const QString mark = QString::fromUtf8(lookOf(state.kind).mark);
    // Bit 3 gives "b3"; a stuck bit whose number is not known shows the mark alone.
    return state.kind == ChannelState::StuckBit && state.bit ? mark + QString::number(*state.bit) : mark;
}

void writeChannelMap(QXmlStreamWriter &out, const std::array<ChannelState, boardChannels> &states)
{
    // The side margins hold the row labels and the top one the column numbers. The drawing comes
    // to 836 by 308 units.
    const int cellWidth = 24, cellHeight = 18, side = 34, top = 16;
    startSvg(out, side * 2 + columns * cellWidth, top + rows * cellHeight + 4,
             QStringLiteral("Channel map: 512 channels in 32 columns and 16 rows"));
    out.writeAttribute(QStringLiteral("class"), QStringLiteral("map"));
    for (int column = 0; column < columns; ++column)
        writeText(out, side + (column + 0.5) * cellWidth, top / 2.0, QString::number(column + 1));
    for (int row = 0; row < rows; ++row) {
        const double y = top + (row + 0.5) * cellHeight;
        // The first row is labelled 1 and 32, the second 33 and 64.
        writeText(out, side - 4, y, QString::number(row * columns + 1), "end");
        writeText(out, side + columns * cellWidth + 4, y, QString::number((row + 1) * columns), "start");
    }
    for (int channel = 1; channel <= boardChannels; ++channel) {
        const ChannelState &state = states[static_cast<std::size_t>(channel - 1)];
        const ChannelLook &look = lookOf(state.kind);
        // Channel 34 has index 33, so column 1 and row 1, counted from 0: its cell starts at x 58,
        // y 34.
        const double x = side + (channel - 1) % columns * cellWidth;
        const double y = top + (channel - 1) / columns * cellHeight;
        out.writeStartElement(QStringLiteral("g"));
        // The title belongs to the whole group, so browsers show it over both the cell and its
        // mark. A finding's own text takes the place of the general meaning.
        out.writeTextElement(QStringLiteral("title"), state.finding.text.isEmpty()
                                                          ? QStringLiteral("channel %1: %2").arg(channel).arg(QLatin1String(look.meaning))
                                                          : state.finding.text);
        // Drawn half a unit in on each side, which leaves a gap of one unit between neighbouring
        // cells.
        writeRect(out, x + 0.5, y + 0.5, cellWidth - 1, cellHeight - 1, look.fill);
        writeText(out, x + cellWidth / 2.0, y + cellHeight / 2.0, markOf(state), "middle", 10, look.ink);
        out.writeEndElement();
    }
    out.writeEndElement();
}

void writeDelayHistogram(QXmlStreamWriter &out, const std::vector<double> &delaysMs)
{
    if (delaysMs.empty()) {
        out.writeTextElement(QStringLiteral("p"), QStringLiteral("No answer was timed."));
        return;
    }
    // Stays at 0 when all delays are negative; the clamp below counts a negative delay in the
    // first bar.
    const double largest = std::max(0.0, *std::max_element(delaysMs.begin(), delaysMs.end()));
    const double barWidth = barWidthFor(largest);
    // The extra bar takes a largest delay that falls right on an edge: 40 with bars 2 wide is
    // index 20, so 21 bars are needed.
    const int bars = static_cast<int>(std::floor(largest / barWidth)) + 1;
    std::vector<int> counts(static_cast<std::size_t>(bars), 0);
    for (const double delay : delaysMs)
        ++counts[static_cast<std::size_t>(std::clamp(std::floor(delay / barWidth), 0.0, bars - 1.0))];
    // At least 1, since the list is not empty here, so the heights below can be divided by it.
    const int most = *std::max_element(counts.begin(), counts.end());
    // Enough decimals to tell the edges apart: a width of 2 needs none, 0.5 needs one and 0.05
    // needs two.
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(barWidth))));

    const int left = 40, top = 8, plotWidth = 520, plotHeight = 90, width = left + plotWidth + 30;
    startSvg(out, width, top + plotHeight + 34, QStringLiteral("Answer delays: how many answers took how long"));
    out.writeAttribute(QStringLiteral("class"), QStringLiteral("delays"));
    const double step = static_cast<double>(plotWidth) / bars;
    for (int bar = 0; bar < bars; ++bar) {
        const int count = counts[static_cast<std::size_t>(bar)];
        const double height = static_cast<double>(plotHeight) * count / most;
        out.writeStartElement(QStringLiteral("g"));
        out.writeTextElement(QStringLiteral("title"), QStringLiteral("%1 to %2 ms: %3")
                                                          .arg(number(bar * barWidth, decimals),
                                                               number((bar + 1) * barWidth, decimals))
                                                          .arg(count));
        // SVG's y grows downward, so a bar starts its own height above the base line. The fullest
        // bar takes the whole plot height.
        writeRect(out, left + bar * step + 1, top + plotHeight - height, step - 2, height, "#4a6fa5");
        out.writeEndElement();
    }
    writeRect(out, left, top + plotHeight, plotWidth, 1, "#333333");
    writeText(out, left - 4, top, QString::number(most), "end");
    writeText(out, left - 4, top + plotHeight, QStringLiteral("0"), "end");
    // With 21 bars each fourth edge is labelled, from 0 to 20; with fewer than five, each edge is.
    const int labelEvery = std::max(1, bars / 5);
    for (int edge = 0; edge <= bars; edge += labelEvery)
        writeText(out, left + edge * step, top + plotHeight + 10, number(edge * barWidth, decimals));
    writeText(out, left + plotWidth / 2.0, top + plotHeight + 26, QStringLiteral("ms from the frame's end to the answer's"));
    out.writeEndElement();
}

} // namespace BoardTest
