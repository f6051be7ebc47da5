#pragma once

#include <QRect>
#include <QScrollBar>

// A scroll bar that draws itself again only when its slider moves or
// changes size on the screen, and then once the program is back in its event
// loop. Every line added to the log changes the range by one, which mostly
// leaves the slider where it was to the pixel; and an exchange adds several
// lines, each of which would draw the bar again while the exchange runs.
class LogScrollBar final : public QScrollBar {
public:
    explicit LogScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

protected:
    void sliderChange(SliderChange change) override;

private:
    QRect sliderShown_;
    bool drawPending_ = false;
};
