/*
 * Builds the channel map's widget: a table over the ChannelMapModel it creates, the current cell's
 * words under it and the legend beside it. After construction it only reacts: filling the model
 * through model() raises dataChanged, the table redraws, and the words follow if the current cell
 * lay in the changed block. The constructor's order matters: the sizes need the model and the
 * delegate in place, and the first words need the connections.
 */
#include "boardview/channel_map_view.h"

#include "boardview/channel_map_delegate.h"
#include "boardview/channel_map_model.h"
#include "widgets/steady_room.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Takes its rows from the model's own legend(), so a look added there appears here without a
// change.
QWidget *legendOf(QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("BoardTestMapLegend"));
    auto *layout = new QGridLayout(legend);
    layout->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const ChannelMapModel::Look &look : ChannelMapModel::legend()) {
        auto *swatch = new QLabel(look.mark, legend);
        swatch->setAlignment(Qt::AlignCenter);
        swatch->setMinimumWidth(swatch->fontMetrics().horizontalAdvance(QStringLiteral("7↑")) + 8);
        swatch->setAutoFillBackground(true);
        QPalette colours = swatch->palette();
        colours.setColor(QPalette::Window, look.colour);
        colours.setColor(QPalette::WindowText, Qt::black);
        swatch->setPalette(colours);
        swatch->setFrameShape(QFrame::Box);
        auto *words = new QLabel(look.words, legend);
        words->setTextFormat(Qt::PlainText);
        layout->addWidget(swatch, row, 0);
        layout->addWidget(words, row, 1);
        ++row;
    }
    // By now row is one past the last look: that empty row takes the spare height and keeps the
    // looks together at the top.
    layout->setRowStretch(row, 1);
    return legend;
}

} // namespace

ChannelMapView::ChannelMapView(QWidget *parent)
    : QWidget(parent)
{
    model_ = new ChannelMapModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("BoardTestChannelMap"));
    grid_->setAccessibleName(QStringLiteral("Channel map"));
    grid_->setModel(model_);
    grid_->setItemDelegate(new ChannelMapDelegate(grid_));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Arrows move from cell to cell; Tab leaves the map.
    grid_->setTabKeyNavigation(false);
    // Sizes fixed once: a cell that changes is drawn again, nothing is measured.
    QStyleOptionViewItem option;
    option.font = grid_->font();
    // Asked with an invalid index and only the font set, so one size serves every cell whatever it
    // holds.
    const QSize fitted = grid_->itemDelegate()->sizeHint(option, {});
    for (QHeaderView *header : {grid_->horizontalHeader(), grid_->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        // Drops the header's own minimum, so that the fitted size alone decides how narrow a
        // section is.
        header->setMinimumSectionSize(1);
    }
    // Wide enough for the marks and for the column steps above them.
    const int widestStep = grid_->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("+31")) + 4;
    grid_->horizontalHeader()->setDefaultSectionSize(std::max(fitted.width(), widestStep));
    grid_->verticalHeader()->setDefaultSectionSize(fitted.height());
    const int frame = 2 * grid_->frameWidth();
    // Room for the whole map without scrolling: with sections 20 pixels wide, length() is 32 * 20
    // = 640, to which the row numbers and both frame edges are added. The section sizes must be
    // set before this.
    grid_->setMinimumSize(grid_->verticalHeader()->sizeHint().width() + grid_->horizontalHeader()->length() + frame,
                          grid_->horizontalHeader()->sizeHint().height() + grid_->verticalHeader()->length() + frame);
    auto *title = new QLabel(QStringLiteral("Channel &map"), this);
    title->setBuddy(grid_);
    // The current cell in words, for the keyboard as the tool tip is for the mouse.
    current_ = new QLabel(this);
    current_->setObjectName(QStringLiteral("BoardTestMapCurrent"));
    current_->setTextFormat(Qt::PlainText);
    const auto showCurrent = [this] { current_->setText(grid_->currentIndex().data(Qt::AccessibleTextRole).toString()); };
    // The selection model comes with setModel(); a model set later would bring another one,
    // without this connection.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, showCurrent);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this, showCurrent](const QModelIndex &from, const QModelIndex &to) {
                const QModelIndex at = grid_->currentIndex();
                // A change comes as a block of cells. With channel 17 current (row 0, column 16),
                // a block over columns 10 to 20 of row 0 refreshes the words; one in row 1 does
                // not.
                if (at.row() >= from.row() && at.row() <= to.row() && at.column() >= from.column()
                    && at.column() <= to.column())
                    showCurrent();
            });
    auto *column = new QVBoxLayout;
    column->addWidget(title);
    column->addWidget(grid_);
    column->addWidget(new SteadyRoom(current_, this));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(column);
    layout->addWidget(legendOf(this));
    // Comes last, so that currentChanged finds its connection and channel 1's words are there from
    // the start.
    grid_->setCurrentIndex(model_->index(0, 0));
}
