#pragma once
// The .NET-style text formats the game relies on, in the invariant culture:
// composite patterns ("Stage_tuto_{0:0000}"), numeric patterns ("00", "P0"),
// the level files' float text, half-to-even rounding, and date-time patterns.
//
// Where numbers meet decimal digits:
// - An integer is formatted from its exact digits.
// - For custom patterns and P, N, F, a double is first taken to 15 significant
//   digits and a float to 7 (as .NET does for custom patterns), so 2.675 with
//   "0.00" gives "2.68" and 0.285 with "P0" gives "29 %", as a designer reading
//   the number would expect. "G" rounds the exact binary value.
// - The pattern's own rounding is then half away from zero on those digits.
// - A result that rounds to zero is printed without a minus sign ("0.00", not
//   "-0.00"); only the general format (Float32, default and "G" texts) keeps
//   the sign of -0.
// - NaN and the infinities print "NaN", "Infinity", "-Infinity" under any pattern.
#include "platform/base/Clock.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Format {

// One argument of Composite. Integers, bools ("True"/"False"), floats, doubles and
// strings convert implicitly. Other types (enums included) are refused at compile
// time: convert them first.
class FormatArg {
public:
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T v) {
        if constexpr (std::is_signed_v<T>) {
            m_kind = v < 0 ? Kind::Negative : Kind::Unsigned;
            m_magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        } else {
            m_kind = Kind::Unsigned;
            m_magnitude = v;
        }
    }
    FormatArg(bool v) : m_kind(Kind::Bool), m_magnitude(v ? 1 : 0) {}
    FormatArg(char c) : m_kind(Kind::Char), m_magnitude(static_cast<unsigned char>(c)) {}
    FormatArg(float v) : m_kind(Kind::Float), m_double(v) {}
    FormatArg(double v) : m_kind(Kind::Double), m_double(v) {}
    FormatArg(std::string_view s) : m_kind(Kind::String), m_text(s) {}
    FormatArg(const char* s) : m_kind(Kind::String), m_text(s ? std::string_view(s) : std::string_view()) {}
    FormatArg(const std::string& s) : m_kind(Kind::String), m_text(s) {}

    // The text of this argument under a format string ("" = default text).
    // An unusable format string logs an error and gives the default text.
    std::string ToString(std::string_view format) const;

private:
    enum class Kind { Unsigned, Negative, Bool, Char, Float, Double, String };
    Kind m_kind;
    std::uint64_t m_magnitude = 0;
    double m_double = 0;
    std::string_view m_text;
};

std::string CompositeArgs(std::string_view pattern, std::initializer_list<FormatArg> args);
// The same, telling a bad pattern apart: nothing comes back, and why says what is wrong.
std::optional<std::string> TryCompositeArgs(std::string_view pattern, std::initializer_list<FormatArg> args,
                                            std::string* why = nullptr);

// .NET composite formatting: "{index[,alignment][:format]}" items and plain text,
// "{{" and "}}" for literal braces. Defaults: integers in decimal, floats in
// general format with 7 significant digits (as Float32 but for the .NET exponent
// rule: 0.00001f gives "1E-05"), doubles in general format with 15 significant
// digits, strings as they are (a format string on a string is ignored, as in .NET). A bad pattern
// (unclosed or stray brace, index out of range, bad alignment) logs an error and
// comes back unchanged.
template <typename... Args>
std::string Composite(std::string_view pattern, const Args&... args) {
    return CompositeArgs(pattern, {FormatArg(args)...});
}
// For patterns that come from outside (settings): a bad one gives nothing and logs nothing.
template <typename... Args>
std::optional<std::string> TryComposite(std::string_view pattern, const Args&... args) {
    return TryCompositeArgs(pattern, {FormatArg(args)...});
}

// Numeric patterns. Standard: "P"n (x100, grouped, then " %": invariant culture
// writes "50 %", "-50 %"), "N"n (grouped), "F"n, "G"n, "D"n (integers only; minimum
// digits), n defaulting to 2 for P, N and F. Custom: '0' and '#' digit
// placeholders, one '.', ',' between integer placeholders for grouping, '%'
// (x100), literals in quotes or after a backslash, other characters as they are.
// Sections (';') and exponents in custom patterns are not supported: like any bad
// pattern they log an error and the default text is returned. An empty pattern
// gives the default text (as Composite).
std::string Number(double value, std::string_view pattern);
std::string Number(float value, std::string_view pattern);
std::string Number(std::int64_t value, std::string_view pattern);
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string Number(T value, std::string_view pattern) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
        return FormatArg(value).ToString(pattern);
    } else {
        return Number(static_cast<std::int64_t>(value), pattern);
    }
}

// The level files' float text: general format with at most 7 significant digits
// (rounded half away from zero), no trailing zeros, '.' separator; exponent
// notation ("1E-06", "1.5E+07") when the decimal exponent of the rounded value is
// -6 or below, or 7 or more. This differs from .NET's general format, whose
// exponent form starts one step earlier: 0.00001 stays "0.00001" here (.NET:
// "1E-05"), 0.0001 "0.0001" in both. -0 prints "-0" so that the sign survives a
// round trip; NaN "NaN", infinities "Infinity"/"-Infinity".
std::string Float32(float v);

// Half-to-even rounding to `digits` decimals, on the exact decimal value of v (its
// full binary expansion), so 2.675 (stored as 2.67499999...) gives 2.67 and 0.125
// gives 0.12; the result is the double nearest to the rounded decimal. Negative
// digits count as 0. NaN and infinities come back unchanged.
double RoundHalfEven(double v, int digits = 0);
// Half-to-even to a whole number (0.5 -> 0, 1.5 -> 2, -2.5 -> -2); NaN gives 0,
// values beyond the int range give the nearest int limit.
int RoundToIntHalfEven(double v);

}  // namespace Format

// A calendar date and time of day, read as UTC.
struct CivilTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // The fraction of the second is dropped (toward the past, also before 1970).
    static CivilTime FromUtc(Clock::TimePoint t);
    // Expects valid fields (as FromUtc and ParseDateTime give). Moments beyond the
    // clock's range (about 1678 to 2262) are clamped to its ends.
    Clock::TimePoint ToUtc() const;

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

namespace Format {

// Date-time patterns of the invariant culture: "yyyy", "MM", "dd", "HH", "mm",
// "ss" (zero-padded), literals in quotes or after a backslash; any other character
// is printed as it is ('/' and ':' included). Other .NET specifier letters (d, f,
// F, g, h, H, K, m, M, s, t, y, z in runs that are not listed above) are not
// supported: the pattern logs an error and comes back unchanged.
std::string DateTime(const CivilTime& t, std::string_view pattern);

// Exact parse against the same patterns: every field has exactly its digit count,
// literals match byte for byte, nothing before or after. The fields are checked
// (year 1-9999, month 1-12, day within the month with leap years, hour 0-23,
// minute and second 0-59); a field given twice must agree. Fields the pattern
// lacks keep CivilTime's defaults (0001-01-01 00:00:00; .NET would take today's
// date instead, which would make the result depend on the clock). Any deviation
// gives nullopt; an unsupported pattern also logs an error.
std::optional<CivilTime> ParseDateTime(std::string_view text, std::string_view pattern);

}  // namespace Format
