/*
 * Decides whether an identity number or a Chinese name is well formed, and turns a valid number
 * into a birthday and a minor-or-adult answer. CheckIdCard picks the rule set by length, and
 * GetBirthday runs the same checks again before it decodes a date. Digits are tested before
 * anything is parsed, because the numeric helpers assume them. No state is kept, and only LocalNow
 * reads the clock, so every other result follows from the arguments when now is passed in.
 */
#include "minors/IdentityCardValidation.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/base/Clock.h"

namespace {

using namespace std::chrono;

// Province-level codes, in the order the registry lists them.
constexpr std::string_view kRegions =
    "11x22x35x44x53x12x23x36x45x54x13x31x37x46x61x14x32x41x50x62x15x33x42x51x63x21x34x43x52x64x65x71x81x82x91";
// Weight i belongs to digit i of the first seventeen. The weights add up to 100, so the sum never
// exceeds 900.
constexpr std::array<int, 17> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
// Indexed by the weighted sum modulo 11: a sum of 189 leaves 2 and demands 'x'. The letter is
// lower case here, so input must be folded before comparing.
constexpr std::string_view kCheckChars = "10x98765432";

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Expects digits only. Callers pass at most four, which cannot overflow; an empty view would give
// 0.
int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

bool RegionKnown(std::string_view id) {
    // The separators stop a match across two neighbouring codes: without them "11" followed by
    // "22" would also accept "12".
    return kRegions.find(id.substr(0, 2)) != std::string_view::npos;
}

// Year 0 does not exist on the civil calendar the cards use.
year_month_day DateOf(int y, int m, int d) {
    return year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)};
}

// ok() settles month lengths and leap years: 29 February 2000 passes, 29 February 1900 does not.
// The lower bound on the year is needed because ok() would accept year 0.
bool ValidDate(int y, int m, int d) {
    return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= 31 && DateOf(y, m, d).ok();
}

// Fifteen-digit cards were issued only to people born in the 1900s.
year_month_day Birth15(std::string_view id) {
    return DateOf(1900 + Number(id.substr(6, 2)), Number(id.substr(8, 2)), Number(id.substr(10, 2)));
}

year_month_day Birth18(std::string_view id) {
    return DateOf(Number(id.substr(6, 4)), Number(id.substr(10, 2)), Number(id.substr(12, 2)));
}

}  // namespace

bool IdentityCardValidation::CheckIdCard(const std::string& idNumber) {
    if (idNumber.size() == 18) return CheckIdCard18(idNumber);
    if (idNumber.size() == 15) return CheckIdCard15(idNumber);
    return false;
}

// Needs exactly 18 characters, as id[17] is read without a length test; both callers compare the
// size first.
bool IdentityCardValidation::CheckIdCard18(const std::string& idNumber) {
    const std::string_view id = idNumber;
    if (!AllDigits(id.substr(0, 17)) || id[0] == '0') return false;
    char check = id[17];
    if (check == 'X') check = 'x';
    if (check != 'x' && (check < '0' || check > '9')) return false;
    if (!RegionKnown(id)) return false;
    if (!ValidDate(Number(id.substr(6, 4)), Number(id.substr(10, 2)), Number(id.substr(12, 2)))) return false;
    int sum = 0;
    for (std::size_t i = 0; i < kWeights.size(); ++i) sum += kWeights[i] * (id[i] - '0');
    return kCheckChars[static_cast<std::size_t>(sum % 11)] == check;
}

// This form has no check character, so a mistyped digit is noticed only when it spoils the region
// or the date.
bool IdentityCardValidation::CheckIdCard15(const std::string& idNumber) {
    const std::string_view id = idNumber;
    if (!AllDigits(id) || id[0] == '0') return false;
    if (!RegionKnown(id)) return false;
    const int m = Number(id.substr(8, 2));
    const int d = Number(id.substr(10, 2));
    return ValidDate(1900 + Number(id.substr(6, 2)), m, d);
}

bool IdentityCardValidation::CheckChineseName(const std::string& str) {
    // Every ideograph in range is a three-byte UTF-8 sequence led by E4..E9, so a strict
    // three-byte decode also rejects overlong forms, surrogates and four-byte characters.
    if (str.size() % 3 != 0) return false;
    const std::size_t count = str.size() / 3;
    // Also turns away the empty string, which passes the division by three with a count of 0.
    if (count < 2 || count > 4) return false;
    for (std::size_t i = 0; i < str.size(); i += 3) {
        const auto b0 = static_cast<unsigned char>(str[i]);
        const auto b1 = static_cast<unsigned char>(str[i + 1]);
        const auto b2 = static_cast<unsigned char>(str[i + 2]);
        if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
        const unsigned cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        if (cp < 0x4E00 || cp > 0x9FBB) return false;
    }
    return true;
}

IdentityCardValidation::LocalTime IdentityCardValidation::GetBirthday(const std::string& idNumber,
                                                                      LocalTime now) {
    if (idNumber.size() == 15 && CheckIdCard15(idNumber)) return LocalTime{local_days{Birth15(idNumber)}};
    if (idNumber.size() == 18 && CheckIdCard18(idNumber)) return LocalTime{local_days{Birth18(idNumber)}};
    // IsMinor sees a birthday of now as a newborn's, so an invalid number ends up on the minor
    // side.
    return now;
}

IdentityCardValidation::LocalTime IdentityCardValidation::GetBirthday(const std::string& idNumber) {
    return GetBirthday(idNumber, LocalNow());
}

IdentityCardValidation::LocalTime IdentityCardValidation::AddYears(LocalTime t, int years) {
    const local_days day = floor<days>(t);
    year_month_day ymd = year_month_day{day} + std::chrono::years{years};
    // 29 February 2004 plus 18 years names a day that 2022 lacks. Converting it as it stands would
    // spill into 1 March, so the month's last day is taken first.
    if (!ymd.ok()) ymd = ymd.year() / ymd.month() / last;
    return LocalTime{local_days{ymd}} + (t - day);
}

bool IdentityCardValidation::IsMinor(LocalTime birthday, LocalTime now) {
    return now < AddYears(birthday, 18);
}

IdentityCardValidation::LocalTime IdentityCardValidation::LocalNow() {
    const Clock::TimePoint utc = Clock::UtcNow();
    // The offset is asked for the very instant being converted, so both parts agree around a clock
    // change.
    const auto since = duration_cast<seconds>(utc.time_since_epoch()) + seconds{Clock::LocalOffsetSeconds(utc)};
    return LocalTime{since};
}
