// How the waits for one answer are made, against answers that come in the
// ways a board and the line between can hand them over: the answer must end
// the moment its last byte is there, or at the deadline, and an answer paced
// by a UART must cost a few wakes, not one a byte.

#include "serial/answer_pace.h"

#include <QTest>

#include <algorithm>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = AnswerPace::Clock;
using Micros = std::chrono::microseconds;

struct Arrival {
    Micros at; // after the wait for the answer began
    int bytes;
};
using Arrivals = std::vector<Arrival>;

// `count` bytes, one each `every`, the first at `first`.
Arrivals paced(int count, Micros first, Micros every)
{
    Arrivals arrivals;
    for (int i = 0; i < count; ++i)
        arrivals.push_back({first + every * i, 1});
    return arrivals;
}

struct Outcome {
    Micros endedAt{};
    int received = 0;
    int wakes = 0; // each arrival while the wait was on the line, and each nap
};

// Runs the waits for an answer of `expected` bytes as a port makes them,
// against a line on which the bytes come as `arrivals` say, up to a deadline
// of 1 s: a wait on the line wakes at every arrival while it lasts, and ends
// at the arrival it waits for; a nap ends `napLate` after it was asked to; a
// read takes all that has come.
Outcome waitFor(AnswerPace &pace, int expected, const Arrivals &arrivals, Micros napLate = {})
{
    const Clock::time_point start{};
    const Clock::time_point deadline = start + 1s;
    const auto arrivedBy = [&](Clock::time_point t) {
        int bytes = 0;
        for (const Arrival &a : arrivals)
            if (start + a.at <= t)
                bytes += a.bytes;
        return bytes;
    };
    // The first moment after `t` at which `predicate(bytes come by then)`.
    const auto firstArrivalWhere = [&](Clock::time_point t, auto predicate) {
        for (const Arrival &a : arrivals)
            if (start + a.at > t && predicate(arrivedBy(start + a.at)))
                return start + a.at;
        return deadline;
    };
    const auto arrivalsBetween = [&](Clock::time_point from, Clock::time_point to) {
        return int(std::count_if(arrivals.begin(), arrivals.end(),
                                 [&](const Arrival &a) { return start + a.at > from && start + a.at <= to; }));
    };
    Outcome outcome;
    Clock::time_point now = start;
    for (;;) {
        outcome.received = std::min(arrivedBy(now), expected);
        if (outcome.received >= expected || now >= deadline)
            break;
        const int still = expected - outcome.received;
        Clock::time_point until;
        switch (pace.next(now, still)) {
        case AnswerPace::Wait::Nap:
            until = std::min(pace.napEnd() + napLate, deadline);
            ++outcome.wakes;
            break;
        case AnswerPace::Wait::EachByte:
            until = firstArrivalWhere(now, [&](int bytes) { return bytes > outcome.received; });
            outcome.wakes += arrivalsBetween(now, until);
            break;
        case AnswerPace::Wait::WholeAnswer:
            until = firstArrivalWhere(now, [&](int bytes) { return bytes >= expected; });
            outcome.wakes += arrivalsBetween(now, until);
            break;
        }
        now = until;
    }
    outcome.endedAt = std::chrono::duration_cast<Micros>(now - start);
    return outcome;
}

Outcome waitFor(int expected, const Arrivals &arrivals, std::chrono::nanoseconds fastestByte, Micros napLate = {})
{
    AnswerPace pace(fastestByte);
    return waitFor(pace, expected, arrivals, napLate);
}

// The shortest byte on a line of 8 data bits, no parity: 10 bit times.
constexpr auto fastestAt9600 = std::chrono::nanoseconds(1'041'666);
constexpr auto fastestAt19200 = std::chrono::nanoseconds(520'833);

} // namespace

class AnswerPaceTest : public QObject {
    Q_OBJECT
private slots:
    void theAnswerEndsWithItsLastByte_data()
    {
        QTest::addColumn<int>("expected");
        QTest::addColumn<Arrivals>("arrivals");
        QTest::addColumn<qint64>("fastestByteNs");
        QTest::addColumn<int>("mostWakes");
        QTest::addColumn<int>("napLateUs");

        // A byte of 8 data bits and 2 stop bits takes 11 bit times.
        QTest::newRow("513 bytes through a UART at 9600")
            << 513 << paced(513, 1146us, 1146us) << qint64(fastestAt9600.count()) << 30 << 0;
        QTest::newRow("513 bytes through a UART at 19200")
            << 513 << paced(513, 573us, 573us) << qint64(fastestAt19200.count()) << 30 << 0;
        QTest::newRow("257 bytes with 1 stop bit, the fastest 9600 carries")
            << 257 << paced(257, 1042us, 1042us) << qint64(fastestAt9600.count()) << 30 << 0;
        QTest::newRow("a byte each 5 ms, slower than the line")
            << 129 << paced(129, 5ms, 5ms) << qint64(fastestAt9600.count()) << 40 << 0;
        QTest::newRow("two bytes through a UART")
            << 2 << paced(2, 1146us, 1146us) << qint64(fastestAt9600.count()) << 2 << 0;
        QTest::newRow("all at once")
            << 513 << Arrivals{{300us, 513}} << qint64(fastestAt9600.count()) << 1 << 0;
        QTest::newRow("the first byte, the rest 100 ms later")
            << 513 << Arrivals{{1146us, 1}, {101ms, 512}} << qint64(fastestAt9600.count()) << 2 << 0;
        QTest::newRow("a few bytes at the line's pace, the rest 20 ms later")
            << 513 << Arrivals{{1146us, 1}, {2292us, 1}, {20ms, 511}} << qint64(fastestAt9600.count()) << 3 << 0;
        // A USB adapter gathers 62 bytes at the line's pace and hands them on at once.
        QTest::newRow("packets of 62 from a USB adapter")
            << 513
            << Arrivals{{71ms, 62},  {142ms, 62}, {213ms, 62}, {284ms, 62}, {355ms, 62},
                        {426ms, 62}, {497ms, 62}, {568ms, 62}, {585ms, 17}}
            << qint64(fastestAt9600.count()) << 9 << 0;
        // An adapter whose latency timer runs out after 16 ms hands on what it has.
        QTest::newRow("packets of 14 each 16 ms from a USB adapter")
            << 128 << [] {
                   Arrivals a;
                   for (int i = 1; i < 10; ++i)
                       a.push_back({16ms * i, 14});
                   a.push_back({160ms, 2});
                   return a;
               }() << qint64(fastestAt9600.count())
            << 10 << 0;
        QTest::newRow("513 bytes at the fastest 9600 carries, naps waking 1 ms late")
            << 513 << paced(513, 1042us, 1042us) << qint64(fastestAt9600.count()) << 40 << 1000;
        QTest::newRow("a hundred bytes at the line's pace, nothing, then the rest at once")
            << 513 << [] {
                   Arrivals a = paced(100, 1146us, 1146us);
                   a.push_back({300ms, 413});
                   return a;
               }() << qint64(fastestAt9600.count())
            << 40 << 0;
        QTest::newRow("ten bytes faster than the line, then the rest at once")
            << 513 << [] {
                   Arrivals a = paced(10, 200us, 200us);
                   a.push_back({20ms, 503});
                   return a;
               }() << qint64(fastestAt9600.count())
            << 12 << 0;
        QTest::newRow("bytes faster than the line carries them")
            << 513 << paced(513, 100us, 100us) << qint64(fastestAt9600.count()) << 513 << 0;
    }
    void theAnswerEndsWithItsLastByte()
    {
        QFETCH(int, expected);
        QFETCH(Arrivals, arrivals);
        QFETCH(qint64, fastestByteNs);
        QFETCH(int, mostWakes);
        QFETCH(int, napLateUs);
        const Outcome outcome =
            waitFor(expected, arrivals, std::chrono::nanoseconds(fastestByteNs), Micros(napLateUs));
        QCOMPARE(outcome.received, expected);
        QCOMPARE(outcome.endedAt.count(), arrivals.back().at.count());
        QVERIFY2(outcome.wakes <= mostWakes, qPrintable(QString::number(outcome.wakes)));
    }

    // An answer that stops short waits on to the deadline, and no nap runs past it.
    void anAnswerThatStopsShortEndsAtTheDeadline_data()
    {
        QTest::addColumn<Arrivals>("arrivals");
        QTest::addColumn<int>("received");
        QTest::newRow("one byte short") << paced(512, 1146us, 1146us) << 512;
        QTest::newRow("stops halfway") << paced(256, 1146us, 1146us) << 256;
        QTest::newRow("stops halfway, then the rest at once")
            << [] {
                   Arrivals a = paced(256, 1146us, 1146us);
                   a.push_back({900ms, 256});
                   return a;
               }()
            << 512;
        QTest::newRow("nothing") << Arrivals{} << 0;
    }
    void anAnswerThatStopsShortEndsAtTheDeadline()
    {
        QFETCH(Arrivals, arrivals);
        QFETCH(int, received);
        const Outcome outcome = waitFor(513, arrivals, fastestAt9600);
        QCOMPARE(outcome.received, received);
        QCOMPARE(outcome.endedAt.count(), Micros(1s).count());
    }

    // Learnt for one answer, forgotten for the next: an answer in packets,
    // then one paced by a UART.
    void eachAnswerIsLearntAfresh()
    {
        AnswerPace pace(fastestAt9600);
        const Arrivals packets{{71ms, 62}, {142ms, 62}, {213ms, 4}};
        QCOMPARE(waitFor(pace, 128, packets).endedAt.count(), Micros(213ms).count());
        pace.restart();
        const Outcome paced513 = waitFor(pace, 513, paced(513, 1146us, 1146us));
        QCOMPARE(paced513.endedAt.count(), Micros(1146us * 513).count());
        QVERIFY2(paced513.wakes <= 30, qPrintable(QString::number(paced513.wakes)));
    }
};

QTEST_APPLESS_MAIN(AnswerPaceTest)
#include "test_answer_pace.moc"
