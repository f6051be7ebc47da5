#include "widgets/steady_room.h"

#include <QEvent>

SteadyRoom::SteadyRoom(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , content_(content)
{
    content_->setParent(this);
    setSizePolicy(content_->sizePolicy());
}

QSize SteadyRoom::sizeHint() const
{
    asked_ = content_->sizeHint();
    return asked_;
}

QSize SteadyRoom::minimumSizeHint() const { return content_->minimumSizeHint(); }

bool SteadyRoom::hasHeightForWidth() const { return content_->hasHeightForWidth(); }

int SteadyRoom::heightForWidth(int width) const { return content_->heightForWidth(width); }

// The content asks for new room (it has no layout of its own to ask): only
// a change that does not fit goes on to the window.
bool SteadyRoom::event(QEvent *event)
{
    if (event->type() != QEvent::LayoutRequest)
        return QWidget::event(event);
    const QSize wanted = content_->sizeHint();
    const bool fits = hasHeightForWidth()
                          ? heightForWidth(width()) == height()
                          : wanted.height() == asked_.height() && wanted.width() <= width();
    if (!fits)
        updateGeometry();
    return true;
}

void SteadyRoom::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
}
