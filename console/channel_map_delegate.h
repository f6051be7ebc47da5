#pragma once

#include <QStyledItemDelegate>

// Paints a channel map cell: its colour filled edge to edge, its mark in the
// middle, and a frame that shows the selected and the current cell whatever
// the cell's colour.
class ChannelMapDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
