#include "serial/answer_pace.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// A shorter answer costs a few wakes whichever way; its waits are left as
// they are.
constexpr int bytesWorthLearning = 32;
// Bytes seen to come one by one after the first, before their pace is
// trusted: enough that a wake a millisecond late does not hide the pace.
constexpr int bytesToLearnFrom = 8;
// A UART hands a byte over as it ends; a waiting thread woken a few byte
// times late finds a few. More at once were gathered on the way (a USB
// adapter's packet, a FIFO's, a board that writes its answer in one go).
constexpr int mostBytesOfOneWake = 4;
// Bytes that come faster than this share of the line's fastest pace, by the
// clock that timed them, were not paced by the line.
constexpr double slowestShareOfFastest = 0.8;
// A nap lasts this share of the least time the bytes still expected need
// (less those a look may find already there), less an allowance for a sleep
// that wakes late; a shorter nap is not worth it. A board that changes its
// pace meanwhile (a simulated one, say, that ends its answer in one write) is
// found out only at the end of the nap, so a nap lasts 50 ms at most.
constexpr double napShare = 0.9;
constexpr auto napEndsLate = 1ms;
constexpr auto shortestNap = 3ms;
constexpr auto longestNap = 50ms;

} // namespace

AnswerPace::Wait AnswerPace::next(Clock::time_point now, int stillExpected)
{
    if (lastExpected_ >= 0 && stillExpected < lastExpected_) {
        const int came = lastExpected_ - stillExpected;
        const auto since = now - lastAt_;
        const int most = lastWasNap_ ? int(since / (fastestByte_ * slowestShareOfFastest)) + mostBytesOfOneWake
                                     : mostBytesOfOneWake; // a wait on the line ends at the first that come
        if (came > most)
            unpaced_ = true;
        if (firstSeenExpected_ < 0) {
            firstSeenExpected_ = stillExpected;
            firstSeen_ = now;
        }
    } else if (lastWasNap_) {
        unpaced_ = true; // the answer stopped coming at its pace
    }
    lastExpected_ = stillExpected;
    lastAt_ = now;
    lastWasNap_ = false;

    if (unpaced_ || fastestByte_ <= 0ns)
        return Wait::WholeAnswer;
    const int seenSinceFirst = firstSeenExpected_ - stillExpected;
    if (firstSeenExpected_ < 0 || seenSinceFirst < bytesToLearnFrom)
        return stillExpected >= bytesWorthLearning ? Wait::EachByte : Wait::WholeAnswer;
    const auto perByte = (now - firstSeen_) / seenSinceFirst;
    if (perByte < fastestByte_ * slowestShareOfFastest) {
        unpaced_ = true;
        return Wait::WholeAnswer;
    }
    const auto pace = std::min<std::chrono::nanoseconds>(perByte, fastestByte_);
    const auto nap = std::min<std::chrono::nanoseconds>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(pace * (stillExpected - mostBytesOfOneWake) * napShare)
            - napEndsLate,
        longestNap);
    if (nap < shortestNap)
        return Wait::WholeAnswer;
    napEnd_ = now + nap;
    lastWasNap_ = true;
    return Wait::Nap;
}
