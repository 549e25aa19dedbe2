#pragma once
// Local checks of a resident identity number and a legal name before registration asks
// the identity service, plus the birthday and minor status taken from a number. Pure:
// nothing here stores or logs a number, a name or a birthday.
#include <chrono>
#include <string>

class IdentityCardValidation {
public:
    // Local wall-clock time (date and time of day, no zone).
    using LocalTime = std::chrono::local_seconds;

    // 15 or 18 characters, each checked by its own rules; any other length is invalid.
    static bool CheckIdCard(const std::string& idNumber);
    // 2 to 4 common CJK ideographs (U+4E00..U+9FBB), UTF-8; nothing else, not even a dot.
    static bool CheckChineseName(const std::string& str);
    // Midnight of the birthday of a valid number; any other text gives now.
    static LocalTime GetBirthday(const std::string& idNumber, LocalTime now);
    static LocalTime GetBirthday(const std::string& idNumber);

    // A minor until the 18th birthday starts (29 February births come of age on 28 February).
    static bool IsMinor(LocalTime birthday, LocalTime now);
    // Same month, day and time of day; 29 February becomes 28 February in a common year.
    static LocalTime AddYears(LocalTime t, int years);
    static LocalTime LocalNow();

private:
    static bool CheckIdCard18(const std::string& idNumber);
    static bool CheckIdCard15(const std::string& idNumber);
};
