#pragma once
// The board test's channel map as the window shows it: the grid of channels
// with their numbers along the edges, and a legend beside it.

#include <QWidget>

class ChannelMapModel;
class QTableView;

class ChannelMapView final : public QWidget {
public:
    explicit ChannelMapView(QWidget *parent);

    ChannelMapModel &model() { return *model_; }
    QTableView &grid() { return *grid_; }

private:
    ChannelMapModel *model_ = nullptr;
    QTableView *grid_ = nullptr;
};
