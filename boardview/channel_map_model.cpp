/*
 * Keeps a state for each channel of the board and serves it to a table view as mark, colour and
 * words. begin() sets which channels are tested; takeWrite() then notes the value sent, and
 * takeRead() compares it with the answer, which gives provisional marks. takeFindings() replaces
 * these with the check's judgement, and from then on takeWrite() leaves the cells alone until the
 * next begin(). Channels count from 1, while cells and answers are indexed from 0. Changes reach
 * the views through announce(), save that begin() reports the whole table itself.
 */
#include "boardview/channel_map_model.h"

#include <algorithm>

namespace {

constexpr int boardChannels = ChannelMapModel::rows * ChannelMapModel::columns;

bool onBoard(int channel) { return channel >= 1 && channel <= boardChannels; }

// The map's state for what the check judged of a channel; a tested channel
// the check said nothing about, when it was cut short, showed no fault as far
// as it went.
CellState stateOf(const BoardTest::ChannelState &judged, bool tested)
{
    switch (judged.kind) {
    case BoardTest::ChannelState::Passed:
        return CellState::Passed;
    case BoardTest::ChannelState::StuckBit:
        return CellState::StuckBit;
    case BoardTest::ChannelState::HoldsOther:
        return CellState::Alias;
    case BoardTest::ChannelState::WrongValue:
        return CellState::WrongValue;
    case BoardTest::ChannelState::Missing:
        return CellState::Missing;
    case BoardTest::ChannelState::NotTested:
        break;
    }
    return tested ? CellState::Unfinished : CellState::NotTested;
}

} // namespace

const std::vector<ChannelMapModel::Look> &ChannelMapModel::legend()
{
    // Every state has a mark of its own as well as a colour, so that the
    // colour is never the only sign; a stuck bit's mark is its bit and level.
    static const std::vector<Look> looks{
        {CellState::Passed, QStringLiteral("✓"), QColor(140, 210, 140), QStringLiteral("passed")},
        {CellState::StuckBit, QStringLiteral("3↓"), QColor(235, 95, 95), QStringLiteral("stuck bit, ↓ low, ↑ high")},
        {CellState::Alias, QStringLiteral("A"), QColor(200, 150, 235), QStringLiteral("answers for another channel")},
        {CellState::WrongValue, QStringLiteral("✗"), QColor(255, 160, 80), QStringLiteral("wrong value")},
        {CellState::Missing, QStringLiteral("?"), QColor(255, 225, 110), QStringLiteral("missing from the answer")},
        {CellState::NotTested, QStringLiteral("–"), QColor(225, 225, 225), QStringLiteral("not tested")},
        {CellState::Unfinished, QStringLiteral("…"), QColor(205, 205, 220),
         QStringLiteral("no fault seen, check cut short")},
        {CellState::Waiting, QString(), QColor(Qt::white), QStringLiteral("not tested yet")},
        {CellState::Written, QStringLiteral("·"), QColor(225, 235, 250), QStringLiteral("written, to be read back")},
        {CellState::Read, QStringLiteral("○"), QColor(180, 205, 240), QStringLiteral("read back as written so far")},
        {CellState::ReadWrong, QStringLiteral("!"), QColor(255, 200, 200),
         QStringLiteral("read back otherwise, to be judged")},
    };
    return looks;
}

namespace {

const ChannelMapModel::Look &lookOf(CellState state)
{
    // The result is used without a test for the end, so a state added to CellState needs an entry
    // in legend() too.
    const auto &looks = ChannelMapModel::legend();
    return *std::find_if(looks.begin(), looks.end(), [state](const auto &look) { return look.state == state; });
}

} // namespace

ChannelMapModel::ChannelMapModel(QObject *parent)
    : QAbstractTableModel(parent)
    , cells_(boardChannels)
{
    // Before the first run every channel is one to test.
    for (Cell &c : cells_)
        c.state = CellState::Waiting;
}

int ChannelMapModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows; }

int ChannelMapModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns; }

QString ChannelMapModel::words(int channel) const
{
    if (!onBoard(channel))
        return {};
    const Cell &c = cell(channel);
    const QString prefix = QStringLiteral("channel %1: ").arg(channel);
    const BoardTest::Finding &f = c.finding;
    // The finding's optional fields are read without a test: a stuck bit must come with bit and
    // level, an alias with the other channel, a wrong value with what was written. takeFindings()
    // sets state and finding together.
    switch (c.state) {
    case CellState::StuckBit:
        return prefix + QStringLiteral("stuck bit %1 %2").arg(*f.bit).arg(*f.level ? u"high" : u"low");
    case CellState::Alias:
        return prefix + QStringLiteral("answers for channel %1").arg(*f.otherChannel);
    case CellState::WrongValue:
        return prefix + QStringLiteral("wrong value, wrote %1, read %2").arg(*f.written).arg(f.read.value_or(0));
    default:
        return prefix + lookOf(c.state).words;
    }
}

QVariant ChannelMapModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int channel = index.row() * columns + index.column() + 1;
    const Cell &c = cell(channel);
    switch (role) {
    case Qt::DisplayRole:
        // The legend's 3↓ is only a sample; the cell shows its own bit, so bit 7 stuck high gives
        // 7↑.
        if (c.state == CellState::StuckBit)
            return QString::number(*c.finding.bit) + (*c.finding.level ? u'↑' : u'↓');
        return lookOf(c.state).mark;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return words(channel);
    case Qt::BackgroundRole:
        return lookOf(c.state).colour;
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant ChannelMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The two headers add up to the channel: the second row's first cell is columns + 1 and +0.
    if (orientation == Qt::Vertical)
        return section * columns + 1;
    return QStringLiteral("+%1").arg(section);
}

void ChannelMapModel::begin(const std::vector<int> &tested)
{
    tested_.clear();
    for (Cell &c : cells_)
        c = Cell{};
    for (const int channel : tested)
        if (onBoard(channel)) {
            cell(channel).state = CellState::Waiting;
            tested_.push_back(channel);
        }
    // takeRead() stops at the first channel beyond the answer, which is right only if they are in
    // order.
    std::sort(tested_.begin(), tested_.end());
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

void ChannelMapModel::takeWrite(int channel, int value)
{
    if (!onBoard(channel))
        return;
    Cell &c = cell(channel);
    // Cells that are untested or already judged ignore writes, so later traffic does not wipe the
    // result.
    switch (c.state) {
    case CellState::Waiting:
    case CellState::Read:
        c.written = value;
        c.state = CellState::Written;
        announce(channel);
        return;
    case CellState::Written:
    case CellState::ReadWrong: // once read back wrong, it says so until judged
        c.written = value;
        return;
    default:
        return;
    }
}

void ChannelMapModel::takeRead(ConstByteSpan values)
{
    std::vector<bool> changed(cells_.size());
    for (const int channel : tested_) {
        if (channel > static_cast<int>(values.size()))
            break;
        Cell &c = cell(channel);
        // Nothing was written since the last read, so there is nothing to compare.
        if (c.written < 0)
            continue;
        CellState now = c.state;
        // Wrong stays wrong: a channel written 170 and read as 168 turns to ReadWrong, and a later
        // 85 read back as 85 leaves it so.
        if (values[static_cast<std::size_t>(channel - 1)] != c.written)
            now = CellState::ReadWrong;
        else if (c.state == CellState::Written)
            now = CellState::Read;
        // Each written value is compared once; a second read without a write between changes
        // nothing.
        c.written = -1;
        if (now != c.state) {
            c.state = now;
            changed[static_cast<std::size_t>(channel - 1)] = true;
        }
    }
    // Told after the loop, so that changed neighbours share one signal instead of sending one
    // each.
    announce(changed);
}

void ChannelMapModel::takeFindings(const BoardTest::Findings &findings, bool completed)
{
    const auto judged = BoardTest::channelStates(findings, tested_, completed);
    std::vector<bool> tested(cells_.size());
    for (const int channel : tested_)
        tested[static_cast<std::size_t>(channel - 1)] = true;
    // Entry c stands for channel c + 1, so channelStates() has to give one for every cell.
    for (std::size_t c = 0; c < cells_.size(); ++c) {
        cells_[c].state = stateOf(judged[c], tested[c]);
        cells_[c].finding = judged[c].finding;
    }
    announce(std::vector<bool>(cells_.size(), true));
}

void ChannelMapModel::announce(int channel)
{
    // Undoes the sum in data(): channel columns + 1 is row 1, column 0.
    const QModelIndex at = index((channel - 1) / columns, (channel - 1) % columns);
    emit dataChanged(at, at);
}

void ChannelMapModel::announce(const std::vector<bool> &changed)
{
    // Neighbours in a row that changed go out as one signal, as dataChanged covers a block of
    // cells: changes in columns 0, 1, 2 and 5 give one for 0 to 2 and one for 5. With nothing
    // changed no signal goes out.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns;) {
            const auto at = [&](int c) { return changed[static_cast<std::size_t>(row * columns + c)]; };
            if (!at(column)) {
                ++column;
                continue;
            }
            int end = column;
            while (end + 1 < columns && at(end + 1))
                ++end;
            emit dataChanged(index(row, column), index(row, end));
            column = end + 1;
        }
}
