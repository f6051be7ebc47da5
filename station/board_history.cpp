/*
 * Sums up a board's earlier runs, words whether a finished run was recorded, and puts questions to
 * the run history on worker threads. A question goes through look(), which gives a new QThread its
 * own copy of the history choice; there queued runs are sent, the history is opened to read, and
 * the question's own function fills the answer. The answer is posted back to the object's thread,
 * where looks_ tells whether it is still the latest. Nothing locks looks_ or threads_, so look()
 * has to be called on that thread too.
 */
#include "station/board_history.h"

#include "history/history_yield.h"
#include "run/history_keeping.h"

#include <QThread>

namespace {

bool isVerdict(const RunLine &run, BoardTest::Verdict verdict) { return run.verdict == BoardTest::verdictName(verdict); }

// A run that sent the board frames and judged it. A run an older history
// kept without its exchanges counts as one that sent them.
bool isAttempt(const RunLine &run)
{
    return run.exchanges.value_or(1) > 0 && !isVerdict(run, BoardTest::Verdict::Interrupted);
}

} // namespace

BoardPast pastOf(const std::vector<RunLine> &runs)
{
    BoardPast past;
    // Relies on newest first: it counts attempts back to the latest pass and stops there. Failed,
    // failed, passed gives failedAttempts 2 and no passedAt; passed, failed gives passedAt and 0.
    for (const RunLine &run : runs) {
        if (!isAttempt(run))
            continue;
        if (isVerdict(run, BoardTest::Verdict::Passed)) {
            if (past.failedAttempts == 0)
                past.passedAt = QDateTime::fromString(run.started, Qt::ISODateWithMs).toLocalTime();
            break;
        }
        ++past.failedAttempts;
    }
    return past;
}

RunKept keptOf(const BoardRunResult &result)
{
    using State = BoardTest::KeptIn::State;
    const auto &keptIn = result.record.keptIn;
    RunKept kept{.recorded = keptIn && keptIn->state == State::Recorded, .lines = {}};
    if (!keptIn)
        kept.lines << QStringLiteral("not recorded");
    else if (keptIn->state == State::NotKept)
        kept.lines << QStringLiteral("not recorded: ") + result.failures().constLast();
    else
        kept.lines << BoardTest::keptLine(*keptIn);
    kept.lines += result.fileFailures;
    return kept;
}

HistoryLooks::HistoryLooks(HistoryChoice choice, QObject *parent) : QObject(parent), choice_(std::move(choice)) {}

HistoryLooks::~HistoryLooks()
{
    // A running look posts its answer to this object, so the object must outlive it. Answers
    // posted but not yet delivered are dropped by Qt when the object goes.
    for (const auto &thread : threads_)
        thread->wait();
}

template <typename Answer>
void HistoryLooks::look(std::function<Answer(History &)> ask, std::function<void(const Answer &)> answered)
{
    const int look = ++looks_;
    // Threads whose looks have ended go; one under way is left to end.
    std::erase_if(threads_, [](const std::unique_ptr<QThread> &thread) { return thread->isFinished(); });
    threads_.emplace_back(QThread::create([this, look, choice = choice_, ask = std::move(ask),
                                           answered = std::move(answered)] {
        // Answer needs a default constructor and an `unreadable` member, which carries a refusal
        // or a failed open.
        Answer found;
        const auto target = chosenHistory(choice);
        if (const auto *refusal = std::get_if<HistoryRefusal>(&target)) {
            found.unreadable = refusal->message;
        } else {
            const HistoryTarget &at = std::get<HistoryTarget>(target);
            // What waited on the station for this history goes first, so
            // that the rules see every run this station made.
            sendQueued(at);
            History history;
            // A history not made yet holds no runs: every board is new to it.
            const auto failure = history.open(at, History::Use::Read);
            if (!failure)
                found = ask(history);
            else if (!history.missing())
                found.unreadable = QStringLiteral("%1: %2").arg(at.describe(), *failure);
        }
        QMetaObject::invokeMethod(
            this,
            [this, look, answered, found] {
                // Compared on delivery: if look 2 was asked while look 1 ran, look 1 finds looks_
                // at 2 and is dropped. Board and yield questions share the count, so on one object
                // either kind supersedes the other.
                if (look == looks_)
                    answered(found);
            },
            Qt::QueuedConnection);
    }));
    threads_.back()->start();
}

void HistoryLooks::lookUpBoard(const QString &serial, std::function<void(const BoardPast &)> answered)
{
    look<BoardPast>(
        [serial](History &history) {
            const std::vector<RunLine> runs = history.runs(RunFilter{.serial = serial});
            BoardPast past = pastOf(runs);
            // runs() hands back a plain list, so an error shows only here, after the query. Once
            // `unreadable` is set, rulePast() refuses before it looks at the counts.
            if (!history.lastError().isEmpty())
                past.unreadable = history.lastError();
            return past;
        },
        std::move(answered));
}

void HistoryLooks::lookUpToday(std::function<void(const TodaysYield &)> answered)
{
    look<TodaysYield>(
        [](History &history) {
            TodaysYield today;
            QString failure;
            // Worked out when the look runs, so one made after midnight counts the new day.
            const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
            if (const auto figures = yieldFigures(history, midnight, failure)) {
                today.boards = figures->boards;
                today.passedFirst = figures->passedFirst;
            } else {
                today.unreadable = failure;
            }
            return today;
        },
        std::move(answered));
}
