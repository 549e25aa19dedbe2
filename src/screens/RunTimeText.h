#pragma once
// The two arguments of the run-time formats ({0} minutes, {1} seconds, two digits each).
// From an hour on, the hours stand before the minutes ("1:02" and "05" for 3,725 s), so
// a long run never reads as a short one.
#include <string>

struct RunTimeText {
    std::string minutes;
    std::string seconds;

    static RunTimeText Of(int totalSeconds);
};
