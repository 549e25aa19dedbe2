/*
 * Splits a count of seconds into texts for minutes and seconds, taking a negative count as zero.
 */
#include "screens/RunTimeText.h"

#include "platform/format/Format.h"

RunTimeText RunTimeText::Of(int totalSeconds) {
    if (totalSeconds < 0) totalSeconds = 0;
    const int hours = totalSeconds / 3600;
    // Minutes within the hour: 3,725 / 60 is 62, and 62 % 60 leaves 2.
    const int minutes = totalSeconds / 60 % 60;
    RunTimeText t;
    t.minutes = Format::Number(minutes, "00");
    if (hours > 0) t.minutes = std::to_string(hours) + ":" + t.minutes;
    t.seconds = Format::Number(totalSeconds % 60, "00");
    return t;
}
