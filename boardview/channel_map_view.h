#pragma once
// The board test's channel map as the window shows it: the grid of channels
// with their numbers along the edges, the current cell in words under it,
// and a legend beside it.

#include <QWidget>

class ChannelMapModel;
class QLabel;
class QTableView;

class ChannelMapView final : public QWidget {
public:
    explicit ChannelMapView(QWidget *parent);

    ChannelMapModel &model() { return *model_; }
    QTableView &grid() { return *grid_; }

private:
    ChannelMapModel *model_ = nullptr;
    QTableView *grid_ = nullptr;
    QLabel *current_ = nullptr;
};
