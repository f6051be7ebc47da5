#include "console/channel_grid_model.h"

#include <QColor>

#include <algorithm>

namespace {

// Marked cells carry a symbol as well as a colour, so that the colour is
// never the only sign.
const QString differsMark = QStringLiteral("≠");
const QString sentSinceMark = QStringLiteral("»");
const QString missingMark = QStringLiteral("?");
const QString notReadMark = QStringLiteral("–");

QString readingText(const ChannelCheck &check)
{
    switch (check.reading) {
    case Reading::Read:
        return QString::number(check.read);
    case Reading::Missing:
        return missingMark;
    case Reading::NotRead:
        break;
    }
    return notReadMark;
}

// A difference found by the answer goes before news it could not know of.
QString shownText(const ChannelCheck &check)
{
    const QString lines = QString::number(check.channel) + u'\n' + readingText(check);
    if (check.differs())
        return lines + u'\n' + differsMark + QString::number(*check.sent);
    if (check.sentSince)
        return lines + u'\n' + sentSinceMark + QString::number(*check.sentSince);
    return lines;
}

// What a screen reader says for the cell: what it shows, in words.
QString spokenText(const ChannelCheck &check)
{
    QString words = QStringLiteral("Channel %1: ").arg(check.channel);
    switch (check.reading) {
    case Reading::Read:
        words += QString::number(check.read);
        if (check.differs())
            words += QStringLiteral(", differs from %1 sent").arg(*check.sent);
        break;
    case Reading::Missing:
        words += QStringLiteral("missing from the answer");
        break;
    case Reading::NotRead:
        words += QStringLiteral("not read");
        break;
    }
    if (check.sentSince)
        words += QStringLiteral("; %1 sent after the answer").arg(*check.sentSince);
    return words;
}

QVariant background(const ChannelCheck &check)
{
    if (check.differs())
        return QColor(255, 196, 196);
    if (check.reading == Reading::Missing)
        return QColor(255, 226, 150);
    if (check.sentSince)
        return QColor(200, 222, 255);
    return {};
}

// Dark text on the marking colours whatever the desktop's colours; the
// channels not read are greyed.
QVariant foreground(const ChannelCheck &check)
{
    if (background(check).isValid())
        return QColor(Qt::black);
    if (check.reading == Reading::NotRead)
        return QColor(Qt::gray);
    return {};
}

} // namespace

ChannelGridModel::ChannelGridModel(const ChannelTracker &session, QObject *parent)
    : QAbstractTableModel(parent)
    , session_(session)
    , shown_(read())
{
}

int ChannelGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows; }

int ChannelGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns; }

std::vector<ChannelCheck> ChannelGridModel::read() const
{
    std::vector<ChannelCheck> checks;
    checks.reserve(rows * columns);
    for (int channel = 1; channel <= rows * columns; ++channel)
        checks.push_back(session_.check(channel));
    return checks;
}

QStringList ChannelGridModel::largestTexts()
{
    // Channels and values have three digits at most.
    const QString number = QStringLiteral("888");
    const QString firstLines = number + u'\n' + number + u'\n';
    return {firstLines + differsMark + number, firstLines + sentSinceMark + number};
}

QVariant ChannelGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ChannelCheck &check = shown_[static_cast<std::size_t>(index.row() * columns + index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return shownText(check);
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return spokenText(check);
    case Qt::BackgroundRole:
        return background(check);
    case Qt::ForegroundRole:
        return foreground(check);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

void ChannelGridModel::refresh()
{
    std::vector<ChannelCheck> latest = read();
    // The smallest block of cells that holds every change: one cell after a
    // data frame, so that only it is drawn again.
    int top = rows, bottom = -1, left = columns, right = -1;
    for (std::size_t i = 0; i < latest.size(); ++i) {
        if (latest[i] == shown_[i])
            continue;
        const int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, column);
        right = std::max(right, column);
    }
    shown_ = std::move(latest);
    if (bottom >= 0)
        emit dataChanged(index(top, left), index(bottom, right));
}
