#pragma once
// Every wall-clock read of the game goes through here; tests inject their own clock.
#include <chrono>
#include <functional>

namespace Clock {

using TimePoint = std::chrono::system_clock::time_point;

// Now in UTC (system clock time point).
TimePoint UtcNow();
// Offset of local time from UTC at that moment, in seconds.
int LocalOffsetSeconds(TimePoint t);

// Replace the clock; an empty function restores the system clock.
void SetProvider(std::function<TimePoint()> now);
void SetLocalOffsetProvider(std::function<int(TimePoint)> offset);

}  // namespace Clock
