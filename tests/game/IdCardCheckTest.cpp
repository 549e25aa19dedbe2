// Identity number and name checks, birthdays and minor status. Valid numbers are built
// here from a 17-digit body; the check character comes from the standard's weights
// (2^(18-i) mod 11) worked out independently of the game's tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "IdNumbers.h"
#include "minors/IdentityCardValidation.h"
#include "platform/base/Clock.h"

namespace {

using namespace std::chrono;
using V = IdentityCardValidation;
using idnumbers::CheckChar;
using idnumbers::Id18;

// A different, still valid-looking check character (a digit that is wrong).
std::string Id18WrongCheck(const std::string& body17) {
    // The body 11010519900307123 has the weighted sum 190, which is 3 modulo 11, so its check is
    // (12 - 3) % 11 = 9 and the wrong number ends in 3. Only a body whose right check is 3 gets 4.
    const char good = CheckChar(body17);
    return body17 + (good == '3' ? '4' : '3');
}

// Bodies (region, district, birthday, sequence) of a given check value.
std::string BodyWithCheck(char wanted, const std::string& prefix14) {
    // The prefix holds region and birthday, so only the three sequence digits vary and the date
    // stays as the caller chose it. Adding 1000 and dropping the first digit keeps leading zeros:
    // 7 becomes 1007, then "007".
    for (int seq = 0; seq < 1000; ++seq) {
        std::string body = prefix14 + std::to_string(1000 + seq).substr(1);
        if (CheckChar(body) == wanted) return body;
    }
    // An empty body means that no sequence gave the wanted check value.
    return {};
}

// A wall-clock time with no zone applied, so the cases give the same result whatever the machine's
// time zone.
V::LocalTime At(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0) {
    return V::LocalTime{local_days{year{y} / month{m} / day{d}}} + hours{h} + minutes{min} + seconds{s};
}

struct IdCase {
    const char* what;
    std::string id;
    bool valid;
};

// Rows meant to fail on region or date still go through Id18, so their check character is right
// and cannot be the reason for the refusal. A new row should keep to one fault in the same way.
std::vector<IdCase> IdCases() {
    std::vector<IdCase> c;
    c.push_back({"18 digits, digit check", Id18("11010519900307123"), true});
    c.push_back({"18 digits, wrong check digit", Id18WrongCheck("11010519900307123"), false});
    const std::string xBody = BodyWithCheck('x', "11010520000101");
    c.push_back({"check x lower case", xBody + "x", true});
    c.push_back({"check X upper case", xBody + "X", true});
    // A check value of 10 is written x; this row makes sure it is not also taken as 0.
    c.push_back({"x where a digit is due", xBody + "0", false});
    std::string xInside = Id18("11010519900307123");
    // Index 16 is the 17th character, the last of the body; the check character after it stays as
    // it was.
    xInside[16] = 'x';
    c.push_back({"x inside the first 17", xInside, false});
    c.push_back({"other letter as check", Id18("11010519900307123").substr(0, 17) + "y", false});
    // Region codes at the edges of each run of the list.
    for (const char* r : {"11", "15", "21", "23", "31", "37", "41", "46", "50", "54", "61", "65", "71", "81", "82", "91"})
        c.push_back({"region in list", Id18(std::string(r) + "010519900307123"), true});
    // The neighbours just outside each run of codes. In "1x" the second place is a letter;
    // CheckChar only subtracts '0' from it, so a check character still comes out.
    for (const char* r : {"10", "16", "20", "24", "30", "38", "40", "47", "49", "55", "60", "66", "70", "72", "80", "83",
                          "90", "92", "99", "1x"})
        c.push_back({"region not in list", Id18(std::string(r) + "010519900307123"), false});
    c.push_back({"leading 0", Id18("01010519900307123"), false});
    c.push_back({"29 Feb leap year", Id18("11010520000229123"), true});
    c.push_back({"29 Feb 2004", Id18("11010520040229123"), true});
    // 1900 divides by 100 but not by 400, so it has no 29 February, while 2000 has one.
    c.push_back({"29 Feb 1900 (not leap)", Id18("11010519000229123"), false});
    c.push_back({"29 Feb common year", Id18("11010519990229123"), false});
    c.push_back({"30 Feb", Id18("11010520000230123"), false});
    c.push_back({"31 Apr", Id18("11010519900431123"), false});
    c.push_back({"month 13", Id18("11010519901301123"), false});
    c.push_back({"month 00", Id18("11010519900001123"), false});
    c.push_back({"day 00", Id18("11010519900100123"), false});
    c.push_back({"day 32", Id18("11010519900132123"), false});
    c.push_back({"year 0000", Id18("11010500000101123"), false});
    // The number check tests the calendar only and does not compare the date with today.
    c.push_back({"future date passes", Id18("11010520990101123"), true});
    // This row and the next are exactly 18 characters long, so the length alone cannot refuse
    // them.
    c.push_back({"space inside", "110105 19900307123", false});
    c.push_back({"sign in front", "+11010519900307123", false});
    // Fifteen digits: no check character; the year is always 19yy.
    c.push_back({"15 digits", "110105900307123", true});
    c.push_back({"15 digits, leading 0", "010105900307123", false});
    c.push_back({"15 digits, bad region", "100105900307123", false});
    c.push_back({"15 digits, 29 Feb 1996", "110105960229123", true});
    c.push_back({"15 digits, 29 Feb 1997", "110105970229123", false});
    // Read as 2000 this date would exist, so the refusal proves that 00 stands for 1900.
    c.push_back({"15 digits, 00 is 1900, no 29 Feb", "110105000229123", false});
    c.push_back({"15 digits, 30 Feb", "110105960230123", false});
    c.push_back({"15 digits, month 13", "110105961301123", false});
    c.push_back({"15 digits, x at the end", "11010590030712x", false});
    c.push_back({"15 digits, letter inside", "1101059003a7123", false});
    // Lengths around the two valid ones.
    const std::string good18 = Id18("11010519900307123");
    // Cut from or added to a valid number, so that the length is what is wrong.
    c.push_back({"length 14", good18.substr(0, 14), false});
    c.push_back({"length 16", good18.substr(0, 16), false});
    c.push_back({"length 17", good18.substr(0, 17), false});
    c.push_back({"length 19", good18 + "1", false});
    c.push_back({"length 19, 15-digit plus 4", std::string("110105900307123") + "0000", false});
    c.push_back({"empty", "", false});
    return c;
}

TEST(IdCardCheck, NumbersPassAndFail) {
    for (const IdCase& c : IdCases()) EXPECT_EQ(V::CheckIdCard(c.id), c.valid) << c.what << ": " << c.id;
}

// The weighted sum is 167, which is 2 modulo 11, so the check value is (12 - 2) % 11 = 10, written
// x.
TEST(IdCardCheck, TestCheckCharMatchesAKnownSample) {
    // The standard's own worked example body, so the test helper itself is checked.
    EXPECT_EQ(CheckChar("11010519491231002"), 'x');
}

TEST(IdCardCheck, EveryCheckValueIsAccepted) {
    // Each of the 11 check values, so every entry of the game's table is exercised.
    for (char want : std::string("0123456789x")) {
        const std::string body = BodyWithCheck(want, "44030119851111");
        // Without this stop an empty body would leave one-character numbers, which fail for their
        // length and say nothing about the check table.
        ASSERT_FALSE(body.empty()) << want;
        EXPECT_TRUE(V::CheckIdCard(body + want)) << want;
        // The same body with each of the ten other endings must fail, so a table with two entries
        // swapped or repeated is caught.
        for (char other : std::string("0123456789x")) {
            if (other == want) continue;
            EXPECT_FALSE(V::CheckIdCard(body + other)) << want << " vs " << other;
        }
    }
}

struct BirthCase {
    std::string id;
    year_month_day birthday;
};

TEST(IdCardCheck, BirthdayFromNumber) {
    const std::vector<BirthCase> cases = {
        {Id18("11010519900307123"), 1990y / 3 / 7},
        {Id18("11010520000229123"), 2000y / 2 / 29},
        {Id18("11010520991231123"), 2099y / 12 / 31},
        // Fifteen-digit cards belong to the 1900s, 00 and 29 included.
        {"110105900307123", 1990y / 3 / 7},
        {"110105000101123", 1900y / 1 / 1},
        {"110105291231123", 1929y / 12 / 31},
        {"110105300101123", 1930y / 1 / 1},
        {"110105960229123", 1996y / 2 / 29},
    };
    // No case has this day as its birthday, so a number wrongly refused, for which GetBirthday
    // returns now, cannot pass by chance. The 2099 case lies after it and is still returned as
    // written.
    const V::LocalTime now = At(2026, 12, 31, 10, 30);
    for (const BirthCase& c : cases) {
        const V::LocalTime b = V::GetBirthday(c.id, now);
        EXPECT_EQ(b, V::LocalTime{local_days{c.birthday}}) << c.id;
    }
}

// Together with the newborn case of MinorStatus this means that a number that fails the check is
// treated as a minor's: its birthday is now, and 18 years on is still to come.
TEST(IdCardCheck, BirthdayOfAnInvalidNumberIsNow) {
    const V::LocalTime now = At(2026, 12, 31, 10, 30, 15);
    for (const std::string& id : {std::string{}, Id18WrongCheck("11010519900307123"), std::string("110105970229123"),
                                 std::string("1101051990030712"), Id18("11010519900307123") + "0"})
        EXPECT_EQ(V::GetBirthday(id, now), now) << id;
}

struct MinorCase {
    const char* what;
    V::LocalTime birthday;
    V::LocalTime now;
    bool minor;
};

// Someone is a minor while now is earlier than the birthday plus 18 years; the exact moment
// already counts as adult. Born on 2008-12-31, the change comes at 2026-12-31 00:00:00. A 29
// February birthday falls on 28 February in a common year.
TEST(IdCardCheck, MinorStatus) {
    const std::vector<MinorCase> cases = {
        {"day before 18th birthday", At(2008, 12, 31), At(2026, 12, 30, 12), true},
        {"last second before", At(2008, 12, 31), At(2026, 12, 30, 23, 59, 59), true},
        {"on 18th birthday", At(2008, 12, 31), At(2026, 12, 31), false},
        {"later on 18th birthday", At(2008, 12, 31), At(2026, 12, 31, 12), false},
        {"a year later", At(2008, 12, 31), At(2027, 12, 31), false},
        {"newborn", At(2026, 12, 31), At(2026, 12, 31), true},
        {"29 Feb birth, 27 Feb", At(2008, 2, 29), At(2026, 2, 27, 23, 59, 59), true},
        {"29 Feb birth, 28 Feb", At(2008, 2, 29), At(2026, 2, 28), false},
        {"29 Feb birth, 1 Mar", At(2008, 2, 29), At(2026, 3, 1), false},
        {"29 Feb birth, a year before", At(2008, 2, 29), At(2025, 2, 28), true},
        // A birthday that carries a time of day comes of age at that time.
        {"time of day, a second before", At(2008, 6, 1, 15), At(2026, 6, 1, 14, 59, 59), true},
        {"time of day, on time", At(2008, 6, 1, 15), At(2026, 6, 1, 15), false},
        {"born in the 1900s", At(1929, 12, 31), At(2026, 12, 31), false},
    };
    for (const MinorCase& c : cases) EXPECT_EQ(V::IsMinor(c.birthday, c.now), c.minor) << c.what;
}

TEST(IdCardCheck, MinorStatusFromNumber) {
    // Turns 18 tomorrow: a minor; 18 today: an adult.
    const V::LocalTime now = At(2026, 12, 31, 9);
    // Born on 2009-01-01, this person turns 18 on 2027-01-01, fifteen hours after now. The next
    // one, born on 2008-12-31, came of age at midnight, nine hours before.
    EXPECT_TRUE(V::IsMinor(V::GetBirthday(Id18("11010520090101123"), now), now));
    EXPECT_FALSE(V::IsMinor(V::GetBirthday(Id18("11010520081231123"), now), now));
    // A fifteen-digit "09" is 1909, never 2009.
    EXPECT_FALSE(V::IsMinor(V::GetBirthday("110105090101123", now), now));
    const V::LocalTime feb = At(2026, 2, 28);
    EXPECT_FALSE(V::IsMinor(V::GetBirthday(Id18("11010520080229123"), feb), feb));
    // The same now goes to both calls; two different readings could fall on either side of the
    // limit.
    EXPECT_TRUE(V::IsMinor(V::GetBirthday(Id18("11010520080229123"), feb - seconds{1}), feb - seconds{1}));
}

TEST(IdCardCheck, AddYearsKeepsTheDay) {
    // 2026 has no 29 February, so the day drops to the 28th while the time 07:05 is kept. In 2012
    // the 29th exists and stays.
    EXPECT_EQ(V::AddYears(At(2008, 2, 29, 7, 5), 18), At(2026, 2, 28, 7, 5));
    EXPECT_EQ(V::AddYears(At(2008, 2, 29), 4), At(2012, 2, 29));
    EXPECT_EQ(V::AddYears(At(2026, 2, 28), -20), At(2006, 2, 28));
    // Both dates lie before 1970, where the count from the clock's epoch is negative; the last
    // second of the day must not slip into the next.
    EXPECT_EQ(V::AddYears(At(1950, 3, 1, 23, 59, 59), 18), At(1968, 3, 1, 23, 59, 59));
}

TEST(IdCardCheck, NowIsTheInjectedLocalClock) {
    // 2026-12-31 16:30 UTC is 2027-01-01 00:30 at UTC+8.
    const Clock::TimePoint utc = sys_days{2026y / 12 / 31} + hours{16} + minutes{30};
    // The clock stands still, so LocalNow and the later GetBirthday read the same instant and can
    // be compared exactly.
    Clock::SetProvider([utc] { return utc; });
    Clock::SetLocalOffsetProvider([](Clock::TimePoint) { return 8 * 3600; });
    const V::LocalTime now = V::LocalNow();
    // With no now given, the refused number falls back to the local clock.
    const V::LocalTime birthday = V::GetBirthday("not a number");
    // Both providers are shared by the whole process and this test has no fixture to clear them,
    // so they are cleared as soon as the two values are taken.
    Clock::SetProvider({});
    Clock::SetLocalOffsetProvider({});
    EXPECT_EQ(now, At(2027, 1, 1, 0, 30));
    EXPECT_EQ(birthday, now);
}

struct NameCase {
    const char* what;
    std::string name;
    bool valid;
};

// A name passes with two to four characters from U+4E00 to U+9FBB, counted as characters and not
// as UTF-8 bytes. The overlong, stray and surrogate rows are six bytes each, as long as two valid
// characters, so a check by byte count would let them through.
TEST(IdCardCheck, ChineseNames) {
    const std::vector<NameCase> cases = {
        {"two", "\u5f20\u4e09", true},
        {"three", "\u6b27\u9633\u5a1c", true},
        {"four", "\u53f8\u9a6c\u76f8\u5982", true},
        {"first of range", "\u4e00\u4e00", true},
        {"last of range", "\u9fbb\u9fbb", true},
        {"one", "\u5f20", false},
        {"five", "\u53f8\u9a6c\u76f8\u5982\u5f20", false},
        {"empty", "", false},
        {"just below range", "\u4dff\u4e09", false},
        {"just above range", "\u5f20\u9fbc", false},
        {"middle dot", "\u827e\u00b7\u5f20", false},
        {"katakana middle dot", "\u827e\u30fb\u5f20", false},
        {"Latin letters", "Zhang", false},
        {"Latin mixed", "\u5f20A", false},
        {"space", "\u5f20 \u4e09", false},
        {"trailing newline", "\u5f20\u4e09\n", false},
        {"non-BMP ideograph", "\u5f20\U00020000", false},
        {"non-BMP only", "\U00020000\U00020001", false},
        {"full-width letter", "\u5f20\uff21", false},
        {"truncated UTF-8", std::string("\u5f20\u4e09").substr(0, 5), false},
        {"overlong encoding", "\xe0\x80\x80\xe0\x80\x80", false},
        {"stray continuation bytes", "\x80\x80\x80\x80\x80\x80", false},
        {"CESU surrogate pair", "\xed\xa0\x80\xed\xb0\x80", false},
    };
    for (const NameCase& c : cases) EXPECT_EQ(V::CheckChineseName(c.name), c.valid) << c.what;
}

}  // namespace
