#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Paints a channel map cell: its colour filled edge to edge, its mark in the
// middle, and a frame that shows the selected and the current cell whatever
// the cell's colour.
class ChannelMapDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The marks are a handful of short texts drawn hundreds of times over:
    // each is laid out once for the view's font.
    const QStaticText &laidOut(const QString &mark, const QFont &font) const;

    mutable QHash<QString, QStaticText> marks_;
    mutable QFont marksFont_;
};
