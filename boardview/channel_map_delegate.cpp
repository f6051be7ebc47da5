/*
 * Draws a map cell without the style's own painting, so a selected cell keeps its colour and only
 * gains a frame. paint() takes colours and mark from the model's roles and the mark's layout from
 * laidOut(). The layouts are kept until the font changes.
 */
#include "boardview/channel_map_delegate.h"

#include <QPainter>

void ChannelMapDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect cell = option.rect;
    painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QColor>());
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    painter->setFont(option.font);
    const QStaticText &mark = laidOut(index.data(Qt::DisplayRole).toString(), option.font);
    const QSizeF size = mark.size();
    painter->drawStaticText(QPointF(cell.x() + (cell.width() - size.width()) / 2,
                                    cell.y() + (cell.height() - size.height()) / 2),
                            mark);
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        const bool focused = option.state & QStyle::State_HasFocus;
        QPen frame(option.palette.color(QPalette::Highlight), focused ? 3 : 2);
        frame.setJoinStyle(Qt::MiterJoin);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        // In a cell 20 wide the lines run at 1 and 18, so a pen 3 wide covers 0 to 2 and 17 to 19
        // and stays inside.
        painter->drawRect(cell.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

// The reference points into the hash: use it before the next call, which may clear or move the
// entries.
const QStaticText &ChannelMapDelegate::laidOut(const QString &mark, const QFont &font) const
{
    if (font != marksFont_) {
        marks_.clear();
        marksFont_ = font;
    }
    auto known = marks_.find(mark);
    if (known == marks_.end()) {
        QStaticText text(mark);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        known = marks_.insert(mark, text);
    }
    return *known;
}

// Room for the widest mark, "7↑", with a margin.
QSize ChannelMapDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFontMetrics metrics(option.font);
    return {metrics.horizontalAdvance(QStringLiteral("7↑")) + 8, metrics.height() + 4};
}
