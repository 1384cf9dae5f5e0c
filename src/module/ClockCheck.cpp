#include "module/ClockCheck.h"

#include <cmath>

namespace module {

bool clocksAgree(double serverTime, double localTime) {
    // Compared to the whole second: the two clocks are read one after the
    // other, and the milliseconds between the reads must not turn a
    // difference of exactly three hours into a refusal.
    const long long seconds = std::llround((serverTime - localTime) * 86400.0);
    const long long limit = std::llround(kMaxClockDifferenceDays * 86400.0);
    return seconds <= limit && seconds >= -limit;
}

}  // namespace module
