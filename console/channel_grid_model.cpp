#include "console/channel_grid_model.h"

#include "link/channel_session.h"

#include <QColor>

namespace {

// Marked cells carry a symbol as well as a colour, so that the colour is
// never the only sign.
const QString differsMark = QStringLiteral("≠ ");
const QString missingMark = QStringLiteral("?");
const QString notReadMark = QStringLiteral("–");

QString shownText(const ChannelCheck &check)
{
    const QString channel = QString::number(check.channel);
    switch (check.reading) {
    case Reading::Read:
        if (check.differs())
            return channel + u'\n' + QString::number(check.read) + u'\n' + differsMark + QString::number(*check.sent);
        return channel + u'\n' + QString::number(check.read);
    case Reading::Missing:
        return channel + u'\n' + missingMark;
    case Reading::NotRead:
        break;
    }
    return channel + u'\n' + notReadMark;
}

// What a screen reader says for the cell: what it shows, in words.
QString spokenText(const ChannelCheck &check)
{
    const QString channel = QStringLiteral("Channel %1: ").arg(check.channel);
    switch (check.reading) {
    case Reading::Read:
        if (check.differs())
            return channel + QStringLiteral("%1, differs from %2 sent").arg(check.read).arg(*check.sent);
        return channel + QString::number(check.read);
    case Reading::Missing:
        return channel + QStringLiteral("missing from the answer");
    case Reading::NotRead:
        break;
    }
    return channel + QStringLiteral("not read");
}

QVariant background(const ChannelCheck &check)
{
    if (check.differs())
        return QColor(255, 196, 196);
    if (check.reading == Reading::Missing)
        return QColor(255, 226, 150);
    return {};
}

// Dark text on the marking colours whatever the desktop's colours; the
// channels not read are greyed.
QVariant foreground(const ChannelCheck &check)
{
    if (check.differs() || check.reading == Reading::Missing)
        return QColor(Qt::black);
    if (check.reading == Reading::NotRead)
        return QColor(Qt::gray);
    return {};
}

} // namespace

ChannelGridModel::ChannelGridModel(const ChannelSession &session, QObject *parent)
    : QAbstractTableModel(parent)
    , session_(session)
{
}

int ChannelGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows; }

int ChannelGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns; }

ChannelCheck ChannelGridModel::checkAt(const QModelIndex &index) const
{
    return session_.check(index.row() * columns + index.column() + 1);
}

QVariant ChannelGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return shownText(checkAt(index));
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return spokenText(checkAt(index));
    case Qt::BackgroundRole:
        return background(checkAt(index));
    case Qt::ForegroundRole:
        return foreground(checkAt(index));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

void ChannelGridModel::refresh()
{
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}
