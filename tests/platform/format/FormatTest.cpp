/*
 * Pins down the exact text and rounding that Format and CivilTime produce, mostly through tables
 * of input and expected result run by a loop at the end of each test. Two kinds of rounding are
 * kept apart: text formatting takes halves away from zero, while RoundHalfEven and
 * RoundToIntHalfEven take them to the even neighbour. Bad patterns must give a harmless result and
 * a counted log error, which LogCapture collects. Where a table is not enough, Float32 is compared
 * with printf on random bit patterns, and CivilTime with the calendar of std::chrono.
 */
#include "platform/format/Format.h"

#include "platform/base/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// ----- Composite -----

TEST(Composite, FormatsTheGamePatterns) {
    // Declared before the calls so that it hears all of them; the last line of the test then
    // requires that no pattern here logged an error.
    LogCapture log;
    EXPECT_EQ(Format::Composite("Stage_tuto_{0:0000}", 7), "Stage_tuto_0007");
    // The zeros set a minimum width, so a longer number keeps all its digits.
    EXPECT_EQ(Format::Composite("Stage_normal_{0:0000}", 12345), "Stage_normal_12345");
    EXPECT_EQ(Format::Composite("Castle Data_{0:00}", 3), "Castle Data_03");
    EXPECT_EQ(Format::Composite("Parrox/Stages/{0}.txt", "Stage_a"), "Parrox/Stages/Stage_a.txt");
    EXPECT_EQ(Format::Composite("{0}{1}", std::string("TIMER_"), std::string_view("TAX_0")), "TIMER_TAX_0");
    EXPECT_EQ(Format::Composite("{0:00}_{1:00}", 2, 3), "02_03");
    EXPECT_EQ(Format::Composite("{0:P0}", 0.45), "45 %");
    EXPECT_EQ(Format::Composite("{0} / {1}", 12, 40), "12 / 40");
    // Items may be used in any order and more than once, and a char argument prints as the
    // character, not as its code.
    EXPECT_EQ(Format::Composite("{1}{0}{1}", 'a', -3), "-3a-3");
    EXPECT_EQ(Format::Composite("第{0}关", 3), "第3关");
    EXPECT_EQ(Format::Composite("no items"), "no items");
    EXPECT_TRUE(log.At(LogLevel::Error).empty());
}

// Without a format the argument's type decides the text. A float is printed from its own short
// digits, so 0.8f gives 0.8 and not the longer tail it has as a double; a double gets up to 15
// significant digits. An std::uint8_t counts as a number and not as a character.
TEST(Composite, DefaultTextOfEachArgumentType) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {Format::Composite("{0}", 0.8f), "0.8"},
        {Format::Composite("{0}", 0.1), "0.1"},
        {Format::Composite("{0}", 1.0 / 3.0), "0.333333333333333"},
        {Format::Composite("{0}", 1e15), "1E+15"},
        {Format::Composite("{0}", true), "True"},
        {Format::Composite("{0}", false), "False"},
        {Format::Composite("{0}", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Format::Composite("{0}", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Format::Composite("{0:00}", std::uint8_t{7}), "07"},
        {Format::Composite("{0:0000}", "text"), "text"},  // a format on a string is ignored
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Composite, BracesAndAlignment) {
    // Read from the left: the first two braces give a literal one, the next opens item 0, and
    // after that item closes the remaining pair gives the closing literal.
    EXPECT_EQ(Format::Composite("{{{0}}}", 5), "{5}");
    // Both pairs are literals, so no item is left and the argument goes unused, which is not an
    // error.
    EXPECT_EQ(Format::Composite("{{0}}", 5), "{0}");
    // A positive width pads on the left and a negative one on the right.
    EXPECT_EQ(Format::Composite("[{0,5}]", 42), "[   42]");
    EXPECT_EQ(Format::Composite("[{0,-5}]", 42), "[42   ]");
    // The format runs first and the padding second: 7 becomes 07, then two spaces fill the width
    // of 4.
    EXPECT_EQ(Format::Composite("[{0,4:00}]", 7), "[  07]");
    EXPECT_EQ(Format::Composite("[{0,3}]", "关卡"), "[ 关卡]");  // pads by characters, not bytes
    // The width is a minimum and never cuts text.
    EXPECT_EQ(Format::Composite("[{0,1}]", "long"), "[long]");
}

TEST(Composite, BadPatternComesBackUnchangedAndLogs) {
    // The call passes one argument, so {1} and {9999999} are well formed but point past the end;
    // the others break the syntax.
    const char* bad[] = {"{0", "{1}", "}", "a}b", "{a}", "{0:00", "{-1}", "{0,}", "{}", "{0,x}", "{0:0{0}}", "{9999999}"};
    for (const char* p : bad) {
        LogCapture log;
        // The whole pattern comes back, with nothing partly filled in: a}b is returned as it
        // stands although its start could have been copied.
        EXPECT_EQ(Format::Composite(p, 5), p) << p;
        EXPECT_EQ(log.At(LogLevel::Error).size(), 1u) << p;
        // The trying form says so instead, and logs nothing.
        LogCapture quiet;
        std::string why;
        EXPECT_EQ(Format::TryCompositeArgs(p, {5}, &why), std::nullopt) << p;
        EXPECT_FALSE(why.empty()) << p;
        EXPECT_TRUE(quiet.messages().empty()) << p;
    }
    // Arguments are inserted exactly as given, so text that is already escaped for a URL is not
    // escaped again.
    EXPECT_EQ(Format::TryComposite("https://id/?n={0}&c={1}", "a%20b", 7), "https://id/?n=a%20b&c=7");
}

// ----- Number -----

struct NumberCase {
    // Whole numbers in the tables are converted to double here, so these rows test only the double
    // path. IntegersKeepEveryDigit covers the integer one.
    double value;
    const char* pattern;
    const char* want;
};

TEST(Number, CustomPatterns) {
    // A 0 always prints a digit, while a # prints one only where the number has it: 0.5 with #.##
    // has no leading zero, and 0 with # is empty text. Digits fill the pattern from the right and
    // any surplus goes in front of the first place, so 123456 with 00-00 gives 1234-56. The sign
    // is decided after rounding, which is why -0.001 with two decimals has no minus.
    const NumberCase cases[] = {
        {5, "00", "05"},
        {123, "00", "123"},
        {-5, "00", "-05"},
        {2.5, "0", "3"},  // half away from zero, unlike Math.Round
        {-2.5, "0", "-3"},
        {0.5, "0", "1"},
        {0.49, "0", "0"},
        {2.675, "0.00", "2.68"},  // the decimal value, not the binary 2.67499...
        {1.25, "0.0", "1.3"},
        {1.0, "0.0", "1.0"},
        {9.96, "0.0", "10.0"},
        {1.5, "#.##", "1.5"},
        {0.5, "#.##", ".5"},
        {0, "#", ""},
        {0, "0.##", "0"},
        {12.5, ".00", "12.50"},
        {1234567, "#,##0", "1,234,567"},
        {-1234.5, "#,##0.0", "-1,234.5"},
        {999, "#,##0", "999"},
        {-0.001, "0.00", "0.00"},  // no sign on a rounded zero
        {0.25, "0%", "25%"},
        {5, "'LV.'0", "LV.5"},
        {5, "\\#0", "#5"},
        {1234, "00-00", "12-34"},
        {123456, "00-00", "1234-56"},
        {3, "0 \"pts\"", "3 pts"},
        {0.1 + 0.2, "0.00000000000000", "0.30000000000000"},  // 15 significant digits first
    };
    for (const NumberCase& c : cases) EXPECT_EQ(Format::Number(c.value, c.pattern), c.want) << c.value << " " << c.pattern;
}

TEST(Number, StandardPatterns) {
    // P multiplies by 100 before it rounds: 0.285 becomes 28.5 and then 29, and -0.004 becomes
    // -0.4 and then 0 without a sign. P, N and F use two decimals when no count is given. G counts
    // significant digits instead and turns to an exponent when the number needs more of them than
    // allowed, so 1234.5 with G3 is 1.23E+03. G also keeps the sign of negative zero, unlike the
    // patterns with fixed decimals.
    const NumberCase cases[] = {
        {0.5, "P0", "50 %"},
        {0.45, "P0", "45 %"},
        {0.285, "P0", "29 %"},
        {0.125, "P1", "12.5 %"},
        {0.00125, "P1", "0.1 %"},
        {-0.5, "P0", "-50 %"},
        {-0.004, "P0", "0 %"},
        {12.345, "P0", "1,235 %"},
        {0.5, "P", "50.00 %"},
        {0.5, "p0", "50 %"},
        {1234.5, "N0", "1,235"},
        {1234.5, "N", "1,234.50"},
        {-1234567.891, "N2", "-1,234,567.89"},
        {2.25, "F1", "2.3"},
        {1, "F", "1.00"},
        {1234.5, "F0", "1235"},
        {123456789.0, "G", "123456789"},
        {1e20, "G", "1E+20"},
        {123456789012345678.0, "G", "1.23456789012346E+17"},
        {0.1, "G17", "0.10000000000000001"},
        {1234.5, "G3", "1.23E+03"},
        {-0.0, "G", "-0"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(Format::Number(c.value, c.pattern), c.want) << c.value << " " << c.pattern;
}

TEST(Number, IntegersKeepEveryDigit) {
    EXPECT_EQ(Format::Number(5, "D2"), "05");
    // The count is of digits only; the minus sign comes on top of it.
    EXPECT_EQ(Format::Number(-5, "D3"), "-005");
    EXPECT_EQ(Format::Number(12345, "D2"), "12345");
    EXPECT_EQ(Format::Number(0, "D"), "0");
    // This is 2^53 + 1, the first whole number a double cannot hold. A detour through double would
    // end in 992.
    EXPECT_EQ(Format::Number(std::int64_t{9007199254740993}, "#,##0"), "9,007,199,254,740,993");
    EXPECT_EQ(Format::Number(std::int64_t{9007199254740993}, "N0"), "9,007,199,254,740,993");
    EXPECT_EQ(Format::Number(7, "P0"), "700 %");
    EXPECT_EQ(Format::Number(12345, "G3"), "1.23E+04");
    // Larger than any signed 64-bit value, so unsigned input must not pass through a signed type.
    EXPECT_EQ(Format::Number(std::numeric_limits<std::uint64_t>::max(), "N0"), "18,446,744,073,709,551,615");
}

TEST(Number, FloatsUseTheirSevenDigits) {
    // Widened to double, 0.1f is about 0.10000000149, which would show in the last of these ten
    // decimals. The value has to be cut to seven significant digits first.
    EXPECT_EQ(Format::Number(0.1f, "0.0000000000"), "0.1000000000");
    EXPECT_EQ(Format::Number(0.45f, "P0"), "45 %");
    EXPECT_EQ(Format::Number(2.675f, "0.00"), "2.68");
    EXPECT_EQ(Format::Number(0.8f, "G"), "0.8");
}

// Not even the percent sign or the decimals of the pattern are added to these texts.
TEST(Number, NonFiniteValuesIgnoreThePattern) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Format::Number(nan, "00"), "NaN");
    EXPECT_EQ(Format::Number(inf, "P0"), "Infinity");
    EXPECT_EQ(Format::Number(-inf, "N2"), "-Infinity");
}

TEST(Number, UnsupportedPatternLogsAndGivesTheDefaultText) {
    // D2 is in this list because the value is a double; the same pattern is valid for integers
    // above. Each entry must give the default text and exactly one error.
    const char* bad[] = {"0;0", "0E0", "0.0e+0", "X2", "E", "P100", "'abc", "0\\", "0.0,", "0,.0", "D2"};
    for (const char* p : bad) {
        LogCapture log;
        EXPECT_EQ(Format::Number(1.5, p), "1.5") << p;
        EXPECT_EQ(log.At(LogLevel::Error).size(), 1u) << p;
    }
}

// ----- Float32 -----

TEST(Float32, LevelFileFloatText) {
    const float inf = std::numeric_limits<float>::infinity();
    // The value is rounded to seven significant digits first, and the exponent of the rounded
    // value picks the form: -5 to 6 is written out, anything beyond gets an E with a sign and at
    // least two digits. So 1234567 stays as it is, 1.5e7 becomes 1.5E+07 and 1e-6 becomes 1E-06.
    // Trailing zeros are dropped, which turns 1.0000001f into 1.
    struct Case {
        float v;
        const char* want;
    } cases[] = {
        {0.5f, "0.5"},
        {1.25f, "1.25"},
        {100.0f, "100"},
        {0.8f, "0.8"},
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {1.5f, "1.5"},
        {1.0000001f, "1"},
        {123456789.0f, "1.234568E+08"},
        {0.0001f, "0.0001"},
        {0.00001f, "0.00001"},  // 9.99999974e-06 rounds up to exponent -5: still the fixed form
        {0.0000123f, "0.0000123"},
        {1e-6f, "1E-06"},
        {1.5e7f, "1.5E+07"},
        {-2.5e-7f, "-2.5E-07"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {12345678.0f, "1.234568E+07"},
        {1048576.5f, "1048577"},  // an exact tie at seven digits goes away from zero
        {3.4028235e38f, "3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {-100.25f, "-100.25"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format::Float32(c.v), c.want) << c.want;
}

// -?(0|[1-9][0-9]*)(.[0-9]*[1-9])?  or  -?[1-9](.[0-9]*[1-9])?E[+-][0-9]{2,}
bool FitsFloatGrammar(std::string_view t) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!t.empty() && t[0] == '-') t.remove_prefix(1);
    // Without an E the position is npos, and substr then takes the whole text as the mantissa. The
    // search for the point below works the same way.
    std::size_t e = t.find('E');
    std::string_view m = t.substr(0, e);
    std::size_t point = m.find('.');
    std::string_view whole = m.substr(0, point);
    // At least one digit must stand before the point, and a leading zero is allowed only alone:
    // 0.5 passes, .5 and 05 do not.
    if (whole.empty() || (whole.size() > 1 && whole[0] == '0')) return false;
    for (char c : whole) {
        if (!digit(c)) return false;
    }
    if (point != std::string_view::npos) {
        std::string_view frac = m.substr(point + 1);
        // A point must be followed by digits and the last may not be zero, so both 1. and 1.50 are
        // refused.
        if (frac.empty() || frac.back() == '0') return false;
        for (char c : frac) {
            if (!digit(c)) return false;
        }
    }
    if (e == std::string_view::npos) return true;
    std::string_view exp = t.substr(e + 1);
    // With an exponent there must be one nonzero digit before the point, then a sign and two or
    // more digits: 1E-06 passes, 12E+05 and 1E+5 do not. The length is tested before exp[0] is
    // read, so an empty exponent is never indexed.
    if (whole.size() != 1 || whole[0] == '0' || exp.size() < 3 || (exp[0] != '+' && exp[0] != '-')) return false;
    for (char c : exp.substr(1)) {
        if (!digit(c)) return false;
    }
    return true;
}

// Across many floats: the text has the grammar of the format and stands for the
// value rounded to seven significant digits (checked against printf, skipping
// exact ties, which printf breaks to even).
TEST(Float32, AgreesWithPrintfOnRandomFloats) {
    // The fixed seed makes a failure repeat on the next run of the same build.
    std::mt19937 rng(1234);
    // Drawing raw bits instead of values spreads the samples over all exponents and both signs,
    // including the very small subnormal floats.
    std::uniform_int_distribution<std::uint32_t> bits;
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t b = bits(rng);
        float v;
        std::memcpy(&v, &b, sizeof v);
        // NaN and the infinities print as words, which the grammar does not cover.
        if (!std::isfinite(v)) continue;
        std::string text = Format::Float32(v);
        ASSERT_TRUE(FitsFloatGrammar(text)) << text;
        char exact[200];
        // Every float has a finite decimal expansion of at most 112 significant digits, so 120
        // decimals show its value in full. The absolute value keeps a minus sign from shifting the
        // digit positions used below.
        std::snprintf(exact, sizeof exact, "%.120e", std::fabs(static_cast<double>(v)));
        std::string mantissa(exact, std::strchr(exact, 'e'));
        mantissa.erase(1, 1);  // drop the point
        // With the point removed, digits 0 to 6 are the ones kept and digit 7 is the first one
        // dropped. A tie is a 5 there followed only by zeros, as in 1048576.5, where Float32 gives
        // 1048577 and printf 1048576.
        bool tie = mantissa.size() > 8 && mantissa[7] == '5' && mantissa.find_first_not_of('0', 8) == std::string::npos;
        if (tie) continue;
        char ref[40];
        std::snprintf(ref, sizeof ref, "%.7g", static_cast<double>(v));
        // Both texts are read back as numbers before comparing, because the notation differs:
        // printf may write 1e-05 where Float32 writes 0.00001.
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(ref, nullptr)) << text << " vs " << ref;
        std::string digits;
        for (char c : text.substr(0, text.find('E'))) {
            // Zeros before the first nonzero digit are not significant, so 0.0000123 counts as
            // three digits.
            if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
        }
        ASSERT_LE(digits.size(), 7u) << text;
        ++checked;
    }
    // Keeps the test from passing emptily if the skips above ever swallowed most of the samples.
    EXPECT_GT(checked, 10000);
}

// ----- rounding -----

TEST(Rounding, HalfEvenToWholeNumbers) {
    // Values past the int range stop at INT_MAX or INT_MIN, and NaN gives 0. The row just below
    // 0.5 catches an implementation that adds 0.5 and takes the floor: that sum rounds up to 1.
    // The row 2147483646.5 is a tie inside the range and goes to the even number below it.
    struct Case {
        double v;
        int want;
    } cases[] = {
        {0.5, 0},   {1.5, 2},     {2.5, 2},      {3.5, 4},           {-0.5, 0},
        {-1.5, -2}, {-2.5, -2},   {-3.5, -4},    {2.4999999, 2},     {2.5000001, 3},
        {0.49999999999999994, 0}, {4503599627370497.0, INT_MAX},     {1e20, INT_MAX},
        {-1e20, INT_MIN},         {std::numeric_limits<double>::quiet_NaN(), 0},
        {2147483646.5, 2147483646}, {-2147483648.4, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(Format::RoundToIntHalfEven(c.v), c.want) << c.v;
    // The sign bit is read directly, because -0.0 and 0.0 compare as equal.
    EXPECT_TRUE(std::signbit(Format::RoundHalfEven(-0.5)));
    // The largest tie a double can hold, as there are no halves from 2^52 upwards. The even
    // neighbour is 2^52 itself.
    EXPECT_EQ(Format::RoundHalfEven(4503599627370495.5), 4503599627370496.0);
}

TEST(Rounding, HalfEvenToDecimalsOnTheExactValue) {
    // The stored binary value decides, not the decimal one that was typed, so 2.675 goes down to
    // 2.67 here while Format::Number writes it as 2.68. Only values that are stored exactly, such
    // as 0.125 and 0.375, can be real ties. Results are compared without a tolerance, so each must
    // be the very double that the expected literal gives.
    struct Case {
        double v;
        int digits;
        double want;
    } cases[] = {
        {2.675, 2, 2.67},    // stored as 2.67499999...
        {0.125, 2, 0.12},    // exact tie: to even
        {0.375, 2, 0.38},
        {1.005, 2, 1.0},     // stored as 1.00499999...
        {1.35, 1, 1.4},      // stored as 1.35000000000000008...
        {1.25, 1, 1.2},
        {-1.25, 1, -1.2},
        {123.456, 1, 123.5},
        {0.0005, 3, 0.001},  // stored just above the tie
        {9.995, 2, 9.99},    // stored as 9.99499999...
        {99.95, 1, 100.0},   // stored as 99.9500000000000028...
        {1e300, 2, 1e300},
        {5e-324, 2, 0.0},
        {2.5, -1, 2.0},      // negative digits count as 0
    };
    for (const Case& c : cases) EXPECT_EQ(Format::RoundHalfEven(c.v, c.digits), c.want) << c.v << " @" << c.digits;
    // NaN is not equal to itself, so it needs isnan and cannot be a row of the table.
    EXPECT_TRUE(std::isnan(Format::RoundHalfEven(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_TRUE(std::signbit(Format::RoundHalfEven(-0.001, 2)));
}

// ----- dates -----

TEST(DateTime, FormatsPatterns) {
    // A leap day with one-digit hour, minute and second, so that missing padding shows. Case
    // separates months (MM) from minutes (mm), and quotes or a backslash make the next letters
    // plain text.
    const CivilTime t{2024, 2, 29, 7, 5, 9};
    struct Case {
        const char* pattern;
        const char* want;
    } cases[] = {
        {"yyyy/MM/dd HH:mm:ss", "2024/02/29 07:05:09"},
        {"yyyy-MM-dd", "2024-02-29"},
        {"HH:mm", "07:05"},
        {"mm:ss", "05:09"},
        {"yyyy年MM月dd日", "2024年02月29日"},
        {"'at' HH\\h", "at 07h"},
        {"\"y\"yyyy", "y2024"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format::DateTime(t, c.pattern), c.want) << c.pattern;
    EXPECT_EQ(Format::DateTime(CivilTime{12, 1, 1, 0, 0, 0}, "yyyy/MM/dd"), "0012/01/01");
}

TEST(DateTime, UnsupportedPatternComesBackUnchangedAndLogs) {
    for (const char* p : {"yy/MM/dd", "hh:mm", "HH:mm:ss.fff", "d", "MMM", "'open", "HH\\"}) {
        LogCapture log;
        EXPECT_EQ(Format::DateTime(CivilTime{}, p), p) << p;
        // The text is empty, but the pattern is at fault and must be reported as well; that is the
        // second of the two errors counted below.
        EXPECT_FALSE(Format::ParseDateTime("", p).has_value()) << p;
        EXPECT_EQ(log.At(LogLevel::Error).size(), 2u) << p;
    }
}

TEST(ParseDateTime, ReadsExactTexts) {
    const char* full = "yyyy/MM/dd HH:mm:ss";
    EXPECT_EQ(Format::ParseDateTime("2024/02/29 07:05:09", full), (CivilTime{2024, 2, 29, 7, 5, 9}));
    // 2000 is a leap year because it divides by 400; 1900, refused in the next test, is not.
    EXPECT_EQ(Format::ParseDateTime("2000/02/29 23:59:59", full), (CivilTime{2000, 2, 29, 23, 59, 59}));
    EXPECT_EQ(Format::ParseDateTime("0001/01/01 00:00:00", full), (CivilTime{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(Format::ParseDateTime("9999/12/31 23:59:59", full), (CivilTime{9999, 12, 31, 23, 59, 59}));
    // Fields that the pattern does not mention take the lowest valid value, here the first of
    // January of year 1.
    EXPECT_EQ(Format::ParseDateTime("07:05", "HH:mm"), (CivilTime{1, 1, 1, 7, 5, 0}));
    EXPECT_EQ(Format::ParseDateTime("2024年02月29日", "yyyy年MM月dd日"), (CivilTime{2024, 2, 29, 0, 0, 0}));
    // A field may appear twice as long as both texts agree; the next test shows the refusal when
    // they differ.
    EXPECT_EQ(Format::ParseDateTime("2024 2024", "yyyy yyyy"), (CivilTime{2024, 1, 1, 0, 0, 0}));
}

TEST(ParseDateTime, RejectsAnyDeviation) {
    const char* full = "yyyy/MM/dd HH:mm:ss";
    // Beyond the calendar rules, each field must have its exact number of digits, and nothing may
    // stand before or after the text. The rows with a plus sign, a space or a line break are there
    // because ordinary number parsing would let some of them through.
    const char* bad[] = {
        "2023/02/29 07:05:09",  // not a leap year
        "1900/02/29 07:05:09",  // century, not a leap year
        "2024/04/31 00:00:00", "2024/13/01 00:00:00", "2024/00/10 00:00:00", "2024/01/00 00:00:00",
        "2024/01/01 24:00:00", "2024/01/01 23:60:00", "2024/01/01 23:59:60", "0000/01/01 00:00:00",
        "2024/1/01 00:00:00",   // too few digits
        "2024/01/011 00:00:00", " 2024/01/01 00:00:00", "2024/01/01 00:00:00 ", "2024-01-01 00:00:00",
        "2024/01/01", "", "2024/01/01 00:00:0a", "+024/01/01 00:00:00", "2024/01/01 00:00:00\n",
    };
    for (const char* text : bad) EXPECT_FALSE(Format::ParseDateTime(text, full).has_value()) << text;
    EXPECT_FALSE(Format::ParseDateTime("2024 2025", "yyyy yyyy").has_value());
}

TEST(CivilTime, FromUtcAndBack) {
    using namespace std::chrono;
    const Clock::TimePoint epoch{};
    EXPECT_EQ(CivilTime::FromUtc(epoch), (CivilTime{1970, 1, 1, 0, 0, 0}));
    EXPECT_EQ(CivilTime::FromUtc(epoch + seconds(1700000000)), (CivilTime{2023, 11, 14, 22, 13, 20}));
    EXPECT_EQ(CivilTime::FromUtc(epoch + milliseconds(1900)), (CivilTime{1970, 1, 1, 0, 0, 1}));
    // Half a second before the epoch belongs to the last second of 1969. Fractions go down to the
    // earlier second; cutting them toward zero would give 1970 here.
    EXPECT_EQ(CivilTime::FromUtc(epoch - milliseconds(500)), (CivilTime{1969, 12, 31, 23, 59, 59}));
    EXPECT_EQ((CivilTime{2024, 2, 29, 12, 0, 0}).ToUtc(), epoch + seconds(1709208000));
    // Years outside the range of the clock's time point stop at its ends instead of wrapping
    // around to a wrong date.
    EXPECT_EQ((CivilTime{9999, 12, 31, 23, 59, 59}).ToUtc(), Clock::TimePoint::max());
    EXPECT_EQ((CivilTime{1, 1, 1, 0, 0, 0}).ToUtc(), Clock::TimePoint::min());
}

// Every 7th day from 1678 to 2261, at a moving time of day, against the
// standard library's calendar.
TEST(CivilTime, AgreesWithTheStandardCalendar) {
    using namespace std::chrono;
    for (int day = -106000; day < 106000; day += 7) {
        // The remainder of a negative day is negative or zero, so a whole day is added to make it
        // a time of day: for day -7 it is -55433 + 86400 = 30967 seconds, or 08:36:07. A remainder
        // of zero would give midnight of the next day, which does no harm because the expected
        // date is taken from s afterwards.
        sys_seconds s = sys_days(days(day)) + seconds((day * 7919LL) % 86400 + (day < 0 ? 86400 : 0));
        Clock::TimePoint t = time_point_cast<Clock::TimePoint::duration>(s);
        year_month_day ymd{floor<days>(s)};
        hh_mm_ss hms{s - floor<days>(s)};
        CivilTime c = CivilTime::FromUtc(t);
        CivilTime want{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
                       int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count())};
        ASSERT_EQ(c, want) << day;
        // The way back is exact because s holds whole seconds, so FromUtc had no fraction to drop.
        ASSERT_EQ(c.ToUtc(), t) << day;
        // Sends the same value through text as well, so formatting and parsing are checked against
        // each other over the whole range.
        ASSERT_EQ(Format::ParseDateTime(Format::DateTime(c, "yyyy/MM/dd HH:mm:ss"), "yyyy/MM/dd HH:mm:ss"), c);
    }
}

}  // namespace

namespace {

// Every example that Format.h's comments give, as the code produces it: the comments
// are what callers read, so they must not drift from the code.
TEST(FormatHeader, ExamplesInTheCommentsHold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The example column is only a label printed on failure; got and want are what is compared.
    // Some rows stand side by side to show a difference: 2.675 gives 2.68 with 0.00 but 2.67 with
    // G3, which rounds the exact binary value, and 0.00001f stays fixed in Float32 but becomes
    // 1E-05 in Composite.
    struct Case {
        const char* example;
        std::string got;
        const char* want;
    } cases[] = {
        {"Stage_tuto_{0:0000}", Format::Composite("Stage_tuto_{0:0000}", 7), "Stage_tuto_0007"},
        {"2.675 with 0.00", Format::Number(2.675, "0.00"), "2.68"},
        {"0.285 with P0", Format::Number(0.285, "P0"), "29 %"},
        {"G on the exact binary value", Format::Number(2.675, "G3"), "2.67"},
        {"rounds to zero: no minus", Format::Number(-0.001, "0.00"), "0.00"},
        {"general keeps -0", Format::Float32(-0.0f), "-0"},
        {"NaN under a pattern", Format::Number(nan, "0.00"), "NaN"},
        {"Infinity under a pattern", Format::Number(inf, "P0"), "Infinity"},
        {"-Infinity under a pattern", Format::Number(-inf, "N2"), "-Infinity"},
        {"P invariant", Format::Number(0.5, "P0"), "50 %"},
        {"P invariant, negative", Format::Number(-0.5, "P0"), "-50 %"},
        {"bools", Format::Composite("{0}/{1}", true, false), "True/False"},
        {"a format on a string is ignored", Format::Composite("{0:0000}", "ab"), "ab"},
        {"Float32 exponent, small", Format::Float32(1e-6f), "1E-06"},
        {"Float32 exponent, large", Format::Float32(1.5e7f), "1.5E+07"},
        {"Float32 keeps 0.00001 fixed", Format::Float32(0.00001f), "0.00001"},
        {"Float32 keeps 0.0001 fixed", Format::Float32(0.0001f), "0.0001"},
        {"composite float: .NET exponent rule", Format::Composite("{0}", 0.00001f), "1E-05"},
        {"composite float otherwise as Float32", Format::Composite("{0}", 0.1f), "0.1"},
        {"composite double: 15 digits", Format::Composite("{0}", 1.0 / 3), "0.333333333333333"},
        {"date-time", Format::DateTime(CivilTime{2024, 2, 29, 13, 5, 9}, "yyyy/MM/dd HH:mm:ss"), "2024/02/29 13:05:09"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.example;

    // The same input as in the table above, with the other rounding: 2.675 is stored slightly
    // below the tie, so it goes down.
    EXPECT_EQ(Format::RoundHalfEven(2.675, 2), 2.67);
    EXPECT_EQ(Format::RoundHalfEven(0.125, 2), 0.12);
    EXPECT_EQ(Format::RoundHalfEven(2.5, -1), 2.0);  // negative digits count as 0
    EXPECT_EQ(Format::RoundToIntHalfEven(0.5), 0);
    EXPECT_EQ(Format::RoundToIntHalfEven(1.5), 2);
    EXPECT_EQ(Format::RoundToIntHalfEven(-2.5), -2);
    // Input without a meaningful int still gives a defined result, which a plain cast from double
    // would not.
    EXPECT_EQ(Format::RoundToIntHalfEven(nan), 0);
    EXPECT_EQ(Format::RoundToIntHalfEven(1e300), INT_MAX);
    EXPECT_EQ(Format::RoundToIntHalfEven(-1e300), INT_MIN);
}

}  // namespace
