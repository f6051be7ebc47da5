/*
 * Carries a socket through its states: scan takes a serial and starts the look-up, rule gets the
 * board's past and refuses, asks or goes on to start, and finish shows how the run ended. Refusals
 * and finished runs go back to idle through becomeIdle, which frees the field and tells the
 * station. serial_ holds the board's number all the while, and the other sockets' scans are
 * checked against it.
 */
#include "station/station_socket.h"

#include "boardtest/runner.h"
#include "run/threaded_run.h"
#include "serial/line_settings.h"
#include "station/last_run_window.h"
#include "station/socket_tile.h"
#include "widgets/dialogs.h"

#include <QLineEdit>
#include <QPushButton>

StationSocket::StationSocket(SocketTile &tile, RunRequest request, StationRules rules, Dialogs &dialogs,
                             Around around, QObject *parent)
    : QObject(parent)
    , tile_(tile)
    , request_(std::move(request))
    , rules_(std::move(rules))
    , dialogs_(dialogs)
    , around_(std::move(around))
    , looks_(request_.history, this)
{
    QLineEdit &field = tile_.serialField();
    connect(&field, &QLineEdit::returnPressed, this, [this, &field] {
        const QString typed = field.text();
        field.clear();
        scan(typed);
    });
    connect(&tile_.stopButton(), &QPushButton::clicked, this, &StationSocket::stop);
    connect(&tile_.findingsButton(), &QPushButton::clicked, this, [this] { showLastRun(findingsWindow_, false); });
    connect(&tile_.mapButton(), &QPushButton::clicked, this, [this] { showLastRun(mapWindow_, true); });
}

// Defined here because the header only declares ThreadedRun, and deleting run_ needs the whole
// type.
StationSocket::~StationSocket() = default;

void StationSocket::scan(const QString &typed)
{
    // Only a note, not refuse: that would end in becomeIdle and drop the serial and state of the
    // board under way.
    if (busy()) {
        tile_.showNote(QStringLiteral("Socket %1 is busy with %2: scan into a free socket").arg(tile_.number()).arg(serial_));
        return;
    }
    tile_.showNote({});
    if (around_.ending())
        return refuse(QStringLiteral("The station is ending"));
    const ScanTaken taken = takeScan(typed, rules_.serialPattern, around_.othersBusy());
    if (taken.refusal)
        return refuse(*taken.refusal);
    // Serial and state are set before the look-up, since rule reads the serial and busy() must
    // already hold off a second scan.
    serial_ = taken.serial;
    state_ = State::LookingUp;
    tile_.serialField().setReadOnly(true);
    tile_.showChecking(serial_);
    looks_.lookUpBoard(serial_, [this](const BoardPast &past) { rule(past); });
}

void StationSocket::rule(const BoardPast &past)
{
    // Asked again, as the station may have begun to end during the look-up.
    if (around_.ending())
        return refuse(QStringLiteral("The station is ending: %1 was not tested").arg(serial_));
    const QDateTime now = QDateTime::currentDateTime();
    const PastRuling ruling = rulePast(serial_, past, rules_.maxAttempts, now);
    if (ruling.next == PastRuling::Next::Refuse)
        return refuse(ruling.words);
    if (ruling.next == PastRuling::Next::Ask) {
        // Set before the dialog opens, so that requestEnd can tell by asking() that a question is
        // open and close it.
        state_ = State::Asking;
        const bool again = dialogs_.confirm(QStringLiteral("Socket %1").arg(tile_.number()), ruling.words,
                                            QStringLiteral("&Yes"));
        // Comes before the answer is looked at: a question closed by the ending counts as a No,
        // and would otherwise be shown as the operator's choice.
        if (around_.ending())
            return refuse(QStringLiteral("The station is ending: %1 was not tested").arg(serial_));
        if (!again)
            return refuse(notTestedAgain(serial_, *past.passedAt, now));
    }
    start();
}

void StationSocket::start()
{
    state_ = State::Testing;
    tile_.setTesting(true);
    RunRequest request = request_;
    request.serial = serial_;
    // The previous run goes before the next is made; assigning alone would build the new one while
    // the old still existed. finish cannot drop it, being called from that run's own callback.
    run_.reset();
    run_ = std::make_unique<ThreadedRun>(
        request, nullptr, nullptr, [this](const RunProgress &progress) { tile_.showRunning(serial_, progress); },
        [this](const std::optional<BoardRunResult> &result, const QString &notStarted) { finish(result, notStarted); });
    RunProgress planned;
    planned.secondsLeft = BoardTest::plannedSeconds(testOptions(request));
    tile_.showRunning(serial_, planned);
    around_.began();
}

void StationSocket::finish(const std::optional<BoardRunResult> &result, const QString &notStarted)
{
    tile_.setTesting(false);
    tile_.showNote({});
    if (!result) {
        // A run whose report files cannot be written does not begin; a history
        // that cannot take it only queues it.
        tile_.showNotTested(notStarted + QStringLiteral("; nothing was sent"));
        return becomeIdle();
    }
    lastRecord_ = result->record;
    tile_.showEnded(*result);
    tile_.findingsButton().setEnabled(true);
    tile_.mapButton().setEnabled(true);
    for (LastRunWindow *window : {findingsWindow_, mapWindow_})
        if (window)
            window->showRun(*lastRecord_);
    // The result is passed on before the socket turns idle, because becoming idle may be what ends
    // the station.
    around_.ran(*result);
    becomeIdle();
}

void StationSocket::refuse(const QString &why)
{
    tile_.showNotTested(why);
    becomeIdle();
}

void StationSocket::becomeIdle()
{
    // A scan refused while idle reports nothing to the station. The state changes before the call,
    // since the station asks busy() in it.
    const bool was = busy();
    state_ = State::Idle;
    serial_.clear();
    tile_.serialField().setReadOnly(false);
    if (was)
        around_.idle();
}

void StationSocket::stop()
{
    if (testing())
        run_->stop();
}

void StationSocket::stopAndPutBack()
{
    if (testing())
        run_->stopAndPutBack();
}

void StationSocket::endNow()
{
    if (testing()) {
        run_->endNow();
        // Set directly, without becomeIdle: requestEnd announces the end itself and does not wait
        // for idle.
        state_ = State::Idle;
    }
}

// The pointer is taken by reference so that the window made here is kept in the caller's member
// and used again next time.
void StationSocket::showLastRun(LastRunWindow *&window, bool map)
{
    if (!lastRecord_)
        return;
    if (!window)
        window = new LastRunWindow(map ? LastRunWindow::Shows::ChannelMap : LastRunWindow::Shows::Findings,
                                   tile_.number(), &tile_);
    window->showRun(*lastRecord_);
    window->show();
    window->raise();
    window->activateWindow();
}
