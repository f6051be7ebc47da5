#pragma once
// The channel view: a window beside the main one that shows the last
// read-data answer as a grid of channels, marks the channels that read back
// otherwise than they were sent, and can forget what was sent.

#include <QWidget>

class ChannelGridModel;
class ChannelTracker;
class QLabel;
class QTableView;

class ChannelView final : public QWidget {
public:
    // A window of its own that belongs to `owner`: it closes with it and
    // never keeps the program running by itself.
    ChannelView(ChannelTracker &session, QWidget *owner);

    // The session changed (a data frame, an answer, the values sent
    // forgotten): shown at once while the view is open, otherwise when it is
    // opened next. The view hears of every change from the session itself.
    void showLatest();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The line above the grid: when the last answer came, what it held, and
    // how many channels differ from what was sent.
    QString summary() const;
    void refresh();

    ChannelTracker &session_;
    ChannelGridModel *model_ = nullptr;
    QLabel *summary_ = nullptr;
    QTableView *grid_ = nullptr;
};
