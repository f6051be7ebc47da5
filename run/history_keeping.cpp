/*
 * Keeps a run in two stages: queueRun puts its report in the station's queue, and sendRun then
 * opens the history and passes on what waits there. The KeptIn from the first goes into the
 * second, and its place name is what both look the run up by in the queue. historyReady tries the
 * history beforehand, and sendQueued sends waiting runs without adding one.
 */
#include "run/history_keeping.h"

#include "history/history.h"
#include "report/report_files.h"

#include <algorithm>

using BoardTest::KeptIn;

QString cannotWriteHistory(const QString &where, const QString &why)
{
    // A refusal to choose a history comes without a place, so its message stands alone.
    return where.isEmpty() ? why : cannotWrite(QStringLiteral("history"), where, why);
}

namespace {

const QString notSentYet = QStringLiteral("not sent yet");

} // namespace

std::optional<KeptIn> queueRun(const HistoryChoice &choice, const QJsonObject &report, const QString &runId)
{
    // No value means that no history is wanted, which is no failure; NotKept is one.
    if (choice.off)
        return std::nullopt;
    const auto target = chosenHistory(choice);
    if (const auto *refusal = std::get_if<HistoryRefusal>(&target))
        return KeptIn{.state = KeptIn::State::NotKept, .where = {}, .reason = refusal->message};
    const QString where = std::get<HistoryTarget>(target).describe();
    RunQueue queue;
    std::optional<QString> failure = queue.open();
    if (!failure)
        failure = queue.put(where, runId, report, notSentYet);
    if (failure)
        return KeptIn{.state = KeptIn::State::NotKept, .where = where,
                      .reason = QStringLiteral("the queue on this station cannot take it: ") + *failure};
    return KeptIn{.state = KeptIn::State::Queued, .where = where, .reason = notSentYet};
}

// Expects what queueRun returned. BoardRun writes its files again when the answer differs from
// that, so a case with nothing new returns queued as it is.
KeptIn sendRun(const HistoryChoice &choice, const QJsonObject &report, const QString &runId, const KeptIn &queued)
{
    const auto target = chosenHistory(choice);
    if (std::holds_alternative<HistoryRefusal>(target))
        return queued;
    const HistoryTarget &at = std::get<HistoryTarget>(target);
    History history;
    if (const auto failure = history.open(at)) {
        if (queued.state == KeptIn::State::Queued) {
            RunQueue queue;
            // open() gives a failure or nothing, so the negation means the queue is open. The new
            // reason is noted there if it can be; the run is reported as queued either way.
            if (!queue.open())
                queue.setReason(queued.where, runId, *failure);
            return KeptIn{.state = KeptIn::State::Queued, .where = queued.where, .reason = *failure};
        }
        return KeptIn{.state = KeptIn::State::NotKept, .where = queued.where, .reason = *failure};
    }
    // Without the queue, straight in; with it, the runs that waited go first.
    if (queued.state != KeptIn::State::Queued) {
        // The queue did not take this run, so recording it here is its one chance to be kept.
        if (const auto failure = history.record(report))
            return KeptIn{.state = KeptIn::State::NotKept, .where = queued.where, .reason = *failure};
        return KeptIn{.state = KeptIn::State::Recorded, .where = queued.where, .reason = {}};
    }
    RunQueue queue;
    if (const auto failure = queue.open())
        return KeptIn{.state = KeptIn::State::Queued, .where = queued.where, .reason = *failure};
    const Sending sending = sendWaiting(queue, history, queued.where);
    // Sent by this run, or by another program of the station sending what
    // waited, this one among them: a run leaves the queue only once it is in.
    const auto waits = [&] {
        // A queue that cannot be read counts as still holding the run; its empty list alone would
        // pass for Recorded.
        QString unread;
        const std::vector<QueuedRun> runs = queue.waiting(queued.where, &unread);
        return !unread.isEmpty()
            || std::any_of(runs.begin(), runs.end(), [&](const QueuedRun &run) { return run.id == runId; });
    };
    if (sending.sentRun(runId) || !waits())
        return KeptIn{.state = KeptIn::State::Recorded, .where = queued.where, .reason = {}};
    return KeptIn{.state = KeptIn::State::Queued, .where = queued.where,
                  .reason = sending.failure.value_or(QStringLiteral("the history did not take it"))};
}

std::optional<QString> historyReady(const HistoryChoice &choice)
{
    if (choice.off)
        return std::nullopt;
    const auto target = chosenHistory(choice);
    if (const auto *refusal = std::get_if<HistoryRefusal>(&target))
        return refusal->message;
    const HistoryTarget &at = std::get<HistoryTarget>(target);
    History history;
    if (const auto failure = history.open(at))
        return cannotWriteHistory(at.describe(), *failure);
    return std::nullopt;
}

std::optional<Sending> sendQueued(const HistoryTarget &target)
{
    RunQueue queue;
    if (queue.open())
        return std::nullopt;
    const QString where = target.describe();
    QString failure;
    // Counted before connecting, so that the history is not opened when nothing waits.
    const std::size_t waiting = queue.waiting(where, &failure).size();
    if (waiting == 0)
        return std::nullopt;
    History history;
    // With 3 runs waiting and a history that cannot be opened, this gives sent 0, waiting 3 and
    // the reason.
    if (const auto refused = history.open(target))
        return Sending{.sent = 0, .waiting = static_cast<int>(waiting), .failure = refused, .sentIds = {}};
    return sendWaiting(queue, history, where);
}
