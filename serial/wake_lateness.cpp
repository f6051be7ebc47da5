#include "serial/wake_lateness.h"

#include <algorithm>

WakeLateness::Micros WakeLateness::margin() const
{
    const std::size_t known = std::min(seen_, remembered);
    if (known < seenBeforeTrusted)
        return guess;
    std::array<Micros::rep, remembered> sorted = late_;
    const auto quartile = sorted.begin() + static_cast<std::ptrdiff_t>(known - 1 - known / 4);
    std::nth_element(sorted.begin(), quartile, sorted.begin() + static_cast<std::ptrdiff_t>(known));
    return std::clamp(Micros(*quartile), least, most);
}

void WakeLateness::note(Micros late)
{
    late_[seen_ % remembered] = std::max<Micros::rep>(late.count(), 0);
    ++seen_;
}
