/*
 * Answers time queries from an injected function when one is set, and otherwise from the system
 * clock and time zone.
 */
#include "platform/base/Clock.h"

#include <ctime>

namespace {
std::function<Clock::TimePoint()> g_now;
std::function<int(Clock::TimePoint)> g_offset;
}  // namespace

namespace Clock {

TimePoint UtcNow() { return g_now ? g_now() : std::chrono::system_clock::now(); }

int LocalOffsetSeconds(TimePoint t) {
    if (g_offset) return g_offset(t);
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    // tm_gmtoff counts seconds east of UTC, daylight saving included: 7200 for UTC+2.
    return static_cast<int>(local.tm_gmtoff);
}

void SetProvider(std::function<TimePoint()> now) { g_now = std::move(now); }
void SetLocalOffsetProvider(std::function<int(TimePoint)> offset) { g_offset = std::move(offset); }

}  // namespace Clock
