/*
 * Compares the slider's pixel rectangle with the last one noted and queues at most one base class
 * call at a time.
 */
#include "console/log_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

void LogScrollBar::sliderChange(SliderChange change)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (change != SliderOrientationChange && slider == sliderShown_)
        return;
    sliderShown_ = slider;
    // The call already queued covers this change too, passing on the kind of the first.
    if (drawPending_)
        return;
    drawPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, change] {
            drawPending_ = false;
            QScrollBar::sliderChange(change);
        },
        Qt::QueuedConnection);
}
