#pragma once
// Holds one widget whose content changes while a board test runs (the line
// under the channel map, the list of checks) and keeps the room the window
// gave it: the window is laid out again only when the content needs another
// height, or more width than it has, not at every change of its text. (Each
// change would otherwise lay the whole window out again, between two
// exchanges.)

#include <QWidget>

class SteadyRoom final : public QWidget {
public:
    SteadyRoom(QWidget *content, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A content whose lines wrap is as tall as its width makes it.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *content_;
    mutable QSize asked_; // the content's size hint when the window last asked for it
};
