#include "console/channel_view.h"

#include "console/channel_grid_model.h"
#include "protocol/channel_tracker.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString differingText(int differing)
{
    return differing == 1 ? QStringLiteral("1 channel differs from the value sent")
                          : QStringLiteral("%1 channels differ from the values sent").arg(differing);
}

// A table that asks for room for every cell and no more. Qt's own would
// also ask for room for both scroll bars, which only a smaller screen needs.
class WholeGrid final : public QTableView {
public:
    using QTableView::QTableView;

    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return {horizontalHeader()->length() + frame, verticalHeader()->length() + frame};
    }
};

// Three lines a cell: the channel, the value read, and a value sent where
// there is one to show. Every cell is as large as the largest it can get.
void fitCellsToText(QTableView &grid)
{
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.font = grid.font();
    option.fontMetrics = QFontMetrics(grid.font());
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignCenter;
    int widest = 0;
    int tallest = 0;
    for (const QString &text : ChannelGridModel::largestTexts()) {
        for (const QString &line : text.split(u'\n'))
            widest = std::max(widest, option.fontMetrics.horizontalAdvance(line));
        // As Qt's delegate lays out a line end.
        option.text = QString(text).replace(u'\n', QChar::LineSeparator);
        tallest = std::max(tallest, grid.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, {}, &grid).height());
    }
    // Qt measures a line a fraction of a pixel wider than its advance and
    // would end a line that fits with "…": nothing is elided. In height a
    // line that does not fit whole is left out whatever the mode, hence the
    // style's own measure.
    grid.setTextElideMode(Qt::ElideNone);
    const int textMargin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int gridLine = grid.showGrid() ? 1 : 0;
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.horizontalHeader()->setDefaultSectionSize(widest + 2 * textMargin + gridLine);
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.verticalHeader()->setDefaultSectionSize(tallest + gridLine);
}

QString answerText(const ChannelAnswer &answer)
{
    const auto startCode = answer.startCode();
    return QStringLiteral("Answer at %1: %2 of %3 channels%4, %5")
        .arg(answer.receivedAt().toString(QStringLiteral("HH:mm:ss")))
        .arg(answer.channelsHeld())
        .arg(answer.channelsAsked())
        .arg(answer.channelsHeld() < answer.channelsAsked() ? QStringLiteral(" (the rest missing)") : QString())
        .arg(startCode ? QStringLiteral("start code %1").arg(*startCode) : QStringLiteral("no start code"));
}

} // namespace

ChannelView::ChannelView(ChannelTracker &session, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , session_(session)
{
    setObjectName(QStringLiteral("ChannelView"));
    setWindowTitle(QStringLiteral("Channel values"));
    // The main window's font, so that the grid reads like the log.
    setAttribute(Qt::WA_WindowPropagation);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("ChannelSummary"));
    summary_->setTextFormat(Qt::PlainText);

    model_ = new ChannelGridModel(session_, this);
    grid_ = new WholeGrid(this);
    grid_->setObjectName(QStringLiteral("ChannelGrid"));
    grid_->setAccessibleName(QStringLiteral("Channel values"));
    grid_->setModel(model_);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(false);
    // Arrows move from cell to cell; Tab leaves the grid for the button.
    grid_->setTabKeyNavigation(false);
    fitCellsToText(*grid_);

    auto *legend = new QLabel(
        QStringLiteral("Each cell: the channel, then the value read.   ≠n (red): differs from n, sent before the "
                       "answer.   »n (blue): n sent after it.   ? (amber): missing.   – (grey): not read."),
        this);
    legend->setObjectName(QStringLiteral("ChannelLegend"));
    legend->setTextFormat(Qt::PlainText);
    legend->setWordWrap(true);

    auto *forget = new QPushButton(QStringLiteral("&Forget sent values"), this);
    forget->setObjectName(QStringLiteral("ForgetSentValues"));
    forget->setAutoDefault(false);
    connect(forget, &QPushButton::clicked, &session_, &ChannelTracker::forgetSent);
    connect(&session_, &ChannelTracker::changed, this, &ChannelView::showLatest);

    // Narrow margins, and the button beside the two lines above the grid:
    // the whole grid fits on a screen of 1024 × 768.
    auto *layout = new QVBoxLayout(this);
    const int spacing = layout->spacing();
    layout->setContentsMargins(spacing, spacing, spacing, spacing);
    auto *header = new QGridLayout;
    header->addWidget(summary_, 0, 0);
    header->addWidget(legend, 1, 0);
    header->addWidget(forget, 0, 1, 2, 1, Qt::AlignVCenter);
    header->setColumnStretch(0, 1);
    layout->addLayout(header);
    layout->addWidget(grid_, 1);

    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    // The whole grid where the screen has room for it; on a smaller screen
    // it scrolls. Measured with the summary in place: a pixel short, the
    // grid would need both scroll bars.
    refresh();
    resize(sizeHint().boundedTo(screen()->availableGeometry().size()));

    grid_->setCurrentIndex(model_->index(0, 0));
    grid_->setFocus();
}

QString ChannelView::summary() const
{
    const auto &answer = session_.lastAnswer();
    if (!answer)
        return QStringLiteral("No read-data answer yet: press read data (Alt+R) in the main window");
    return answerText(*answer) + QStringLiteral("; ") + differingText(session_.differingChannels());
}

void ChannelView::showLatest()
{
    if (isVisible())
        refresh();
}

void ChannelView::showEvent(QShowEvent *event)
{
    refresh();
    QWidget::showEvent(event);
}

void ChannelView::refresh()
{
    summary_->setText(summary());
    model_->refresh();
}
