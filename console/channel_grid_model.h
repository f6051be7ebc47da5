#pragma once
// The board's channels 1 to 512 as a grid of 16 rows of 32 (channel 1 at the
// top left, 33 below it), each cell holding a channel of the last read-data
// answer beside the value this session last sent to it.

#include <QAbstractTableModel>

class ChannelSession;
struct ChannelCheck;

class ChannelGridModel final : public QAbstractTableModel {
public:
    static constexpr int columns = 32;
    static constexpr int rows = 16;

    ChannelGridModel(const ChannelSession &session, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // The cell's lines (channel, value, and "≠ sent" where they differ), its
    // words for a screen reader and a tool tip, and its marking colours.
    QVariant data(const QModelIndex &index, int role) const override;

    // The session has a new answer or has forgotten what was sent: every cell
    // is read again, the current cell staying where it is.
    void refresh();

private:
    ChannelCheck checkAt(const QModelIndex &index) const;

    const ChannelSession &session_;
};
