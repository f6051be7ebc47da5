/*
 * Shows one run under a summary line, either as its list of findings or as its channel map. The
 * constructor creates just one of the two views and leaves the other pointer null; showRun() goes
 * by that to decide which to fill, and may be called again to put a newer run in the same window.
 */
#include "station/last_run_window.h"

#include "boardview/channel_map_model.h"
#include "boardview/channel_map_view.h"
#include "boardview/findings_list.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

LastRunWindow::LastRunWindow(Shows shows, int socket, QWidget *owner)
    : QWidget(owner, Qt::Window), shows_(shows), socket_(socket)
{
    // A separate window does not take its owner's font and palette by default; this makes it do
    // so.
    setAttribute(Qt::WA_WindowPropagation);
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    if (shows_ == Shows::Findings) {
        setObjectName(QStringLiteral("SocketFindingsWindow%1").arg(socket));
        findings_ = new FindingsList(this);
        layout->addWidget(findings_);
        resize(640, 360);
    } else {
        setObjectName(QStringLiteral("SocketMapWindow%1").arg(socket));
        map_ = new ChannelMapView(this);
        layout->addWidget(map_);
    }
}

void LastRunWindow::showRun(const BoardTest::RunRecord &record)
{
    const QString what = shows_ == Shows::Findings ? QStringLiteral("findings") : QStringLiteral("channel map");
    // The last two texts go in together, so a percent sign and digit in a serial number are not
    // taken for a place marker.
    setWindowTitle(QStringLiteral("Socket %1: %2 of %3").arg(socket_).arg(what, record.identity.serial));
    summary_->setText(record.identity.serial + QStringLiteral(", ")
                      + record.identity.started.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": ")
                      + BoardTest::verdictLine(record));
    if (findings_) {
        findings_->startOver();
        findings_->showChecks(record.checks);
        return;
    }
    // Only the map window gets this far, so map_ is set.
    ChannelMapModel &model = map_->model();
    model.begin(record.channelsTested);
    // A check that never sent a frame leaves its channels as they were: to be tested.
    if (const BoardTest::CheckResult *mapped = record.channelMapCheck(); mapped && mapped->exchanges > 0)
        model.takeFindings(mapped->findings, mapped->judged());
}

void LastRunWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
