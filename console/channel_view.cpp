#include "console/channel_view.h"

#include "console/channel_grid_model.h"
#include "link/channel_session.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString differingText(int differing)
{
    return differing == 1 ? QStringLiteral("1 channel differs from the value sent")
                          : QStringLiteral("%1 channels differ from the values sent").arg(differing);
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

ChannelView::ChannelView(ChannelSession &session, QWidget *owner)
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
    grid_ = new QTableView(this);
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
    // Three lines a cell: the channel, the value read, and the value sent
    // where the two differ. Every cell is as wide as the widest it can get.
    const QFontMetrics metrics(grid_->font());
    const int margin = metrics.averageCharWidth();
    const int cellWidth = metrics.horizontalAdvance(QStringLiteral("≠ 888")) + 2 * margin;
    const int cellHeight = 3 * metrics.lineSpacing() + margin;
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setDefaultSectionSize(cellWidth);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(cellHeight);
    grid_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    auto *legend = new QLabel(
        QStringLiteral("Each cell: the channel, then the value read.   ≠ n (red): the value read differs from n, "
                       "the value last sent.   ? (amber): missing from a short answer.   – (grey): not read, beyond "
                       "the channel count."),
        this);
    legend->setObjectName(QStringLiteral("ChannelLegend"));
    legend->setTextFormat(Qt::PlainText);
    legend->setWordWrap(true);

    auto *forget = new QPushButton(QStringLiteral("&Forget sent values"), this);
    forget->setObjectName(QStringLiteral("ForgetSentValues"));
    forget->setAutoDefault(false);
    connect(forget, &QPushButton::clicked, this, &ChannelView::forgetSent);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(grid_, 1);
    layout->addWidget(legend);
    layout->addWidget(forget, 0, Qt::AlignLeft);

    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    // The whole grid where the screen has room for it; on a smaller screen
    // it scrolls.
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

void ChannelView::forgetSent()
{
    session_.forgetSent();
    refresh();
}

void ChannelView::refresh()
{
    summary_->setText(summary());
    model_->refresh();
}
