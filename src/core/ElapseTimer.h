#pragma once
// Named wall-clock timers that keep running while the game is closed (the territory's
// taxes): a timer is its UTC start moment, kept as text in the obscured store.
#include <string>

#include "platform/base/Clock.h"

class ElapseTimer {
public:
    static inline const std::string TIMER_KEY = "TIMER_";

    // Whole seconds since the start, truncated toward zero (negative when the clock
    // was set back); a timer that does not exist is started (reads 0).
    static int GetPassedSeconds(const std::string& key);
    static void Remove(const std::string& key);
    static bool HasKey(const std::string& key);
    // Moves the start sec seconds later (the reading drops by sec, below 0 if need
    // be); a timer that does not exist is started first.
    static void AddSeconds(const std::string& key, int sec);

private:
    static void Add(const std::string& key);
    static void Save(const std::string& key, Clock::TimePoint start);
    static Clock::TimePoint StartOf(const std::string& key);
};
