#pragma once
// A socket's last run in a window of its own, read only: every finding, or
// the channel map, as the Board test window shows them. Escape closes it.

#include "boardtest/run_record.h"

#include <QWidget>

class ChannelMapView;
class FindingsList;
class QLabel;

class LastRunWindow final : public QWidget {
public:
    enum class Shows { Findings, ChannelMap };

    LastRunWindow(Shows shows, int socket, QWidget *owner);

    void showRun(const BoardTest::RunRecord &record);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Shows shows_;
    int socket_;
    QLabel *summary_ = nullptr;
    FindingsList *findings_ = nullptr;
    ChannelMapView *map_ = nullptr;
};
