#pragma once
// The board's channels 1 to 512 as a grid of 16 rows of 32 (channel 1 at the
// top left, 33 below it), each cell holding a channel of the last read-data
// answer beside the values this session sent to it.

#include "protocol/channel_tracker.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class ChannelGridModel final : public QAbstractTableModel {
public:
    static constexpr int columns = 32;
    static constexpr int rows = 16;

    ChannelGridModel(const ChannelTracker &session, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // The cell's lines (channel, value, then "≠ sent before" where they
    // differ or else "→ sent since"), its words for a screen reader and a
    // tool tip, and its marking colours.
    QVariant data(const QModelIndex &index, int role) const override;
    // The largest texts a cell can show, for sizing the grid.
    static QStringList largestTexts();

    // Reads every cell from the session again, the current cell staying
    // where it is; the cells that changed are announced at once. Between two
    // refreshes the cells keep telling of one moment, whatever the session
    // has taken in since.
    void refresh();

private:
    std::vector<ChannelCheck> read() const;

    const ChannelTracker &session_;
    std::vector<ChannelCheck> shown_; // by channel, from channel 1
};
