#pragma once
// The board test's channel map: channels 1 to 512 as 16 rows of 32 (channel
// 1 at the top left, 33 below it), each cell what the channel memory check
// found for that channel. Cells fill in as the check writes each channel and
// reads it back (a value read otherwise than written shows at once), and take
// their findings, which name the cause, when the check has judged them.

#include "boardtest/finding.h"
#include "boardtest/channel_states.h"
#include "serial/byte_buffer.h"

#include <QAbstractTableModel>
#include <QColor>

#include <vector>

enum class CellState {
    Waiting,    // to be tested
    Written,    // a pattern's value went out, to be read back
    Read,       // read back as written so far, not judged yet
    ReadWrong,  // read back otherwise than written at least once, not judged yet
    Passed,
    StuckBit,
    Alias,      // holds another channel's value
    WrongValue,
    Missing,    // missing from the answer
    NotTested,  // the quick test leaves it out
    Unfinished, // no fault seen before the check was cut short
};

class ChannelMapModel final : public QAbstractTableModel {
public:
    static constexpr int columns = 32;
    static constexpr int rows = 16;

    // How a state looks: its mark in the cell, its colour, its words in the legend.
    struct Look {
        CellState state;
        QString mark;
        QColor colour;
        QString words;
    };
    static const std::vector<Look> &legend();

    explicit ChannelMapModel(QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // The cell's mark, its words for a screen reader and a tool tip
    // ("channel 17: stuck bit 3 low") and its colour.
    QVariant data(const QModelIndex &index, int role) const override;
    // Along the edges: the first channel of each row, and the column's step from it.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A run begins: these channels are to be tested, the others are not.
    void begin(const std::vector<int> &tested);
    // The check wrote a pattern's value to the channel.
    void takeWrite(int channel, int value);
    // A read-data answer of the check, its values after the start code
    // ([c - 1] is channel c): the channels written since their last
    // read-back have been read back, as written or otherwise.
    void takeRead(ConstByteSpan values);
    // The check has judged: each finding's channel takes its state; the tested
    // channels without one passed, or when the check was cut short, showed no
    // fault as far as it went.
    void takeFindings(const BoardTest::Findings &findings, bool completed);

    // "channel 17: stuck bit 3 low".
    QString words(int channel) const;

private:
    struct Cell {
        CellState state = CellState::NotTested;
        int written = -1; // the value last written to it, for its next read-back
        BoardTest::Finding finding;
    };
    Cell &cell(int channel) { return cells_[static_cast<std::size_t>(channel - 1)]; }
    const Cell &cell(int channel) const { return cells_[static_cast<std::size_t>(channel - 1)]; }
    // The changed cells announced: each run of them along a row as one block.
    void announce(const std::vector<bool> &changed);
    void announce(int channel);

    std::vector<Cell> cells_;
    std::vector<int> tested_;
};
