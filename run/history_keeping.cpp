#include "run/history_keeping.h"

#include "history/history.h"
#include "report/report_files.h"

using BoardTest::KeptIn;

QString cannotWriteHistory(const QString &where, const QString &why)
{
    return where.isEmpty() ? why : cannotWrite(QStringLiteral("history"), where, why);
}

std::optional<KeptIn> keepRun(const HistoryChoice &choice, const QJsonObject &report, const QString &runId)
{
    if (choice.off)
        return std::nullopt;
    const auto target = chosenHistory(choice);
    if (const auto *refusal = std::get_if<HistoryRefusal>(&target))
        return KeptIn{.state = KeptIn::State::NotKept, .where = {}, .reason = refusal->message};
    const HistoryTarget &at = std::get<HistoryTarget>(target);
    const QString where = at.describe();
    RunQueue queue;
    std::optional<QString> queueFailure = queue.open();
    if (!queueFailure)
        queueFailure = queue.put(where, runId, report, QStringLiteral("not sent yet"));
    History history;
    if (const auto failure = history.open(at)) {
        if (queueFailure)
            return KeptIn{.state = KeptIn::State::NotKept, .where = where, .reason = *failure};
        queue.setReason(where, runId, *failure);
        return KeptIn{.state = KeptIn::State::Queued, .where = where, .reason = *failure};
    }
    // Without a queue, straight in; with one, the runs that waited go first.
    if (queueFailure) {
        if (const auto failure = history.record(report))
            return KeptIn{.state = KeptIn::State::NotKept, .where = where, .reason = *failure};
        return KeptIn{.state = KeptIn::State::Recorded, .where = where, .reason = {}};
    }
    const Sending sending = sendWaiting(queue, history, where);
    if (sending.sentRun(runId))
        return KeptIn{.state = KeptIn::State::Recorded, .where = where, .reason = {}};
    return KeptIn{.state = KeptIn::State::Queued, .where = where,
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
    const std::size_t waiting = queue.waiting(where, &failure).size();
    if (waiting == 0)
        return std::nullopt;
    History history;
    if (const auto refused = history.open(target))
        return Sending{.sent = 0, .waiting = static_cast<int>(waiting), .failure = refused, .sentIds = {}};
    return sendWaiting(queue, history, where);
}
