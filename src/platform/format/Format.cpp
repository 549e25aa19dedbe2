/*
 * Formats numbers, composite strings and dates by pattern, and parses dates back, with no use of
 * the C locale. A number becomes a Decimal, an exact string of digits with a scale, so rounding
 * works on decimal digits and not on binary fractions. FormatArg::ToString hands it to
 * FormatNumber, which picks a standard format such as "F2" or a custom one such as "#,##0.00".
 * Composite patterns call ToString for each placeholder. Dates have a tokenizer of their own,
 * which printing and parsing share, so both accept the same patterns.
 */
#include "platform/format/Format.h"

#include "platform/base/Log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A decimal number as digits: value = 0.digits x 10^scale (the layout .NET's own
// number buffer uses, so "digits before the point" is simply `scale`).
struct Decimal {
    // Kept for zero too, so that -0.0 can be told from 0.0.
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty means zero
    // 123.45 is "12345" with scale 3, and 0.05 is "5" with scale -1.
    int scale = 0;

    bool IsZero() const { return digits.empty(); }
};

// Restores the rule that digits has no outer zeros. A dropped leading zero lowers the scale, a
// dropped trailing one does not: "00120" with scale 3 becomes "12" with scale 1, still 1.2. The
// sign is left alone even for zero.
void Normalize(Decimal& d) {
    std::size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    d.digits.erase(0, lead);
    d.scale -= static_cast<int>(lead);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

// The sign comes apart from the magnitude so that the lowest 64-bit integer fits as well. 1200
// ends as "12" with scale 4.
Decimal FromInteger(std::uint64_t magnitude, bool negative) {
    Decimal d;
    d.negative = negative;
    d.digits = std::to_string(magnitude);
    d.scale = static_cast<int>(d.digits.size());
    Normalize(d);
    return d;
}

// The full binary value of a finite double as decimal digits. 770 significant
// digits hold every double exactly (the longest expansion has 767).
Decimal FromDoubleExact(double v) {
    Decimal d;
    // signbit sees the sign of -0.0, which a comparison with zero would miss.
    d.negative = std::signbit(v);
    v = std::fabs(v);
    if (v == 0) return d;
    std::array<char, 800> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, 770);
    std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    std::size_t e = text.find('e');
    d.digits.reserve(e);
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') d.digits += text[i];
    }
    int exponent = 0;
    std::string_view exp = text.substr(e + 1);
    // from_chars accepts a minus but no plus, and the exponent is written as "e+05".
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    // The text has one digit before the point, while Decimal has none, so the scale is one more
    // than the exponent: 1.5e+00 is "15" with scale 1.
    d.scale = exponent + 1;
    Normalize(d);
    return d;
}

// Text output in this file rounds AwayFromZero. HalfEven serves RoundHalfEven.
enum class Rounding { AwayFromZero, HalfEven };

// Keeps the first `keep` digits (keep <= 0 rounds below the first digit).
void RoundAt(Decimal& d, int keep, Rounding mode) {
    int size = static_cast<int>(d.digits.size());
    // There are no digits to drop, and the missing ones are zeros anyway.
    if (keep >= size) return;
    // The cut lies at least one place above the first digit, so the value is under a tenth of the
    // kept unit and rounds to zero. 0.04 to no decimals has scale -1 and arrives here with keep
    // -1.
    if (keep < 0) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    // With keep 0 this is the first digit, and 0.5 to no decimals can still round up to 1.
    char next = d.digits[static_cast<std::size_t>(keep)];
    bool up;
    if (mode == Rounding::AwayFromZero) {
        up = next >= '5';
    } else {
        bool moreAfter = size > keep + 1;  // digits carry no trailing zeros
        // With keep 0 the digit before is an implied zero, which is even, so an exact 0.5 goes to
        // 0.
        bool prevOdd = keep > 0 && (d.digits[static_cast<std::size_t>(keep - 1)] - '0') % 2 == 1;
        up = next > '5' || (next == '5' && (moreAfter || prevOdd));
    }
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Carries through nines. Keeping 2 digits of "996" turns "99" into "00", then a 1 goes in
        // front and the scale grows by one, so 9.96 becomes 10.
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.scale += 1;
        } else {
            d.digits[static_cast<std::size_t>(i)] += 1;
        }
    }
    // The carry can leave trailing zeros, and the half-even test above relies on there being none.
    Normalize(d);
}

// A negative count gives an empty string, so callers can pass a plain difference.
std::string Zeros(int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), '0') : std::string(); }

// Digits before the point ("" for a value below 1).
std::string IntegerDigits(const Decimal& d) {
    if (d.scale <= 0) return {};
    int size = static_cast<int>(d.digits.size());
    // Zeros stripped by Normalize come back here: "12" with scale 4 is "1200".
    if (d.scale >= size) return d.digits + Zeros(d.scale - size);
    return d.digits.substr(0, static_cast<std::size_t>(d.scale));
}

// The first `count` digits after the point, zero-padded.
std::string FractionDigits(const Decimal& d, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        int idx = d.scale + i;  // index into digits
        // Places outside the stored digits are zeros. 0.05 has scale -1, so index -1 gives '0' and
        // index 0 gives '5', which makes "05".
        bool inside = idx >= 0 && idx < static_cast<int>(d.digits.size());
        out += inside ? d.digits[static_cast<std::size_t>(idx)] : '0';
    }
    return out;
}

// Expects digits only, with no sign or point. The comma depends on how many digits are still to
// come: in 1234567, six are left after the 1, so one follows it.
std::string Grouped(const std::string& intDigits) {
    std::string out;
    int n = static_cast<int>(intDigits.size());
    for (int i = 0; i < n; ++i) {
        out += intDigits[static_cast<std::size_t>(i)];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

// "ddd.ddd" with exactly `decimals` decimals; d already rounded there.
std::string FixedText(const Decimal& d, int decimals, bool group) {
    std::string intPart = IntegerDigits(d);
    // A value below 1 has no integer digits but is still written with a leading zero.
    if (intPart.empty()) intPart = "0";
    std::string out = group ? Grouped(intPart) : intPart;
    if (decimals > 0) out += '.' + FractionDigits(d, decimals);
    return out;
}

// General format; d already rounded to `precision` significant digits. Decimal
// exponents below minFixedExponent take the exponent form (.NET: -4).
std::string GeneralText(const Decimal& d, int precision, int minFixedExponent = -4) {
    if (d.IsZero()) return "0";
    int exponent = d.scale - 1;
    // 1234567 rounded to 3 digits is "123" with scale 7. Its exponent 6 is not below the precision
    // 3, so it prints as 1.23E+06.
    if (exponent >= precision || exponent < minFixedExponent) {
        std::string out(1, d.digits[0]);
        if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
        int mag = exponent < 0 ? -exponent : exponent;
        std::string expDigits = std::to_string(mag);
        // The exponent has at least two digits, as in E+06, and more when it needs them.
        if (expDigits.size() < 2) expDigits.insert(0, "0");
        out += exponent < 0 ? "E-" : "E+";
        return out + expDigits;
    }
    // 0.0012 is "12" with scale -2, so two zeros go between the point and the digits.
    if (d.scale <= 0) return "0." + Zeros(-d.scale) + d.digits;
    std::string out = IntegerDigits(d);
    if (static_cast<int>(d.digits.size()) > d.scale) out += '.' + d.digits.substr(static_cast<std::size_t>(d.scale));
    return out;
}

// ----- one number, whatever its C++ type -----

struct Num {
    enum class Kind { Integer, Float, Double } kind;
    // The fields that do not match the kind are left empty or zero, so kind must be checked before
    // reading either.
    Decimal integer;  // Kind::Integer
    double value = 0;  // Kind::Float (the float, exactly) and Kind::Double
};

// A float widened to double shows digits it never had: 0.1f is 0.10000000149 and so on. Cutting at
// 7 digits brings back 0.1, and 15 does the same for doubles.
int DefaultPrecision(const Num& n) { return n.kind == Num::Kind::Float ? 7 : 15; }

// The digits a number stands for before a pattern rounds it further.
Decimal MeaningfulDigits(const Num& n) {
    // Integers are exact, so no digit is cut, however long they are.
    if (n.kind == Num::Kind::Integer) return n.integer;
    Decimal d = FromDoubleExact(n.value);
    RoundAt(d, DefaultPrecision(n), Rounding::AwayFromZero);
    return d;
}

std::string General(const Num& n, int precision, int minFixedExponent = -4) {
    Decimal d = n.kind == Num::Kind::Integer ? n.integer : FromDoubleExact(n.value);
    // An integer without a precision gets its own digit count. The exponent is then always below
    // it, so the exponent form is not used. Zero has scale 0 and needs the minimum of 1.
    if (precision <= 0) precision = n.kind == Num::Kind::Integer ? std::max<int>(1, static_cast<int>(d.scale)) : DefaultPrecision(n);
    RoundAt(d, precision, Rounding::AwayFromZero);
    std::string body = GeneralText(d, precision, minFixedExponent);
    // -0 keeps its sign here: the level files' floats round-trip through it.
    bool minus = n.kind == Num::Kind::Integer ? (d.negative && !d.IsZero()) : std::signbit(n.value);
    return minus ? "-" + body : body;
}

std::string DefaultText(const Num& n) { return General(n, 0); }

// Takes the value after rounding, so -0.001 with two decimals prints "0.00" and not "-0.00".
std::string WithSign(const Decimal& rounded, std::string body) {
    return rounded.negative && !rounded.IsZero() ? "-" + body : body;
}

// Quoted literal text in a pattern, from the quote at i to its closing twin (i ends there).
bool ReadQuoted(std::string_view p, std::size_t& i, std::string& text, std::string& why) {
    // Only the same quote character closes the text, so the other kind may stand inside it as a
    // literal.
    std::size_t end = p.find(p[i], i + 1);
    if (end == std::string_view::npos) {
        why = "unterminated quoted text";
        return false;
    }
    text = std::string(p.substr(i + 1, end - i - 1));
    // Left on the closing quote because the caller's loop steps past it.
    i = end;
    return true;
}

// Custom patterns: '0', '#', '.', grouping ',', '%', literals.
struct CustomToken {
    enum class Type { Zero, Hash, Point, Comma, Percent, Literal } type;
    std::string text;
    bool IsDigit() const { return type == Type::Zero || type == Type::Hash; }
};

// Splits the pattern into tokens and refuses what cannot be rendered. Whether a comma is in a
// valid place depends on the digits around it, so FormatCustom checks that later.
bool ParseCustom(std::string_view p, std::vector<CustomToken>& tokens, std::string& why) {
    using T = CustomToken::Type;
    bool seenPoint = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        switch (c) {
            case '0': tokens.push_back({T::Zero, {}}); break;
            case '#': tokens.push_back({T::Hash, {}}); break;
            case '.':
                if (!seenPoint) tokens.push_back({T::Point, {}});
                seenPoint = true;  // later points are dropped, as in .NET
                break;
            case ',': tokens.push_back({T::Comma, {}}); break;
            case '%': tokens.push_back({T::Percent, {}}); break;
            case ';': why = "sections (';') are not supported"; return false;
            case '\'':
            case '"': {
                std::string text;
                if (!ReadQuoted(p, i, text, why)) return false;
                tokens.push_back({T::Literal, std::move(text)});
                break;
            }
            case '\\':
                if (i + 1 >= p.size()) {
                    why = "backslash at the end";
                    return false;
                }
                tokens.push_back({T::Literal, std::string(1, p[++i])});
                break;
            case 'E':
            case 'e':
                // An E is an exponent only when a zero or a sign follows. Elsewhere it is ordinary
                // text.
                if (i + 1 < p.size() && (p[i + 1] == '0' || p[i + 1] == '+' || p[i + 1] == '-')) {
                    why = "exponents are not supported";
                    return false;
                }
                tokens.push_back({T::Literal, std::string(1, c)});
                break;
            default: tokens.push_back({T::Literal, std::string(1, c)}); break;
        }
    }
    return true;
}

// Works in two passes over the tokens. The first counts placeholders and checks the commas, then
// the number is rounded to the decimals found, and the second pass writes digits and literals in
// pattern order.
bool FormatCustom(const Num& n, std::string_view pattern, std::string& out, std::string& why) {
    using T = CustomToken::Type;
    std::vector<CustomToken> tokens;
    if (!ParseCustom(pattern, tokens, why)) return false;

    // Without a point this stays past the end, so every placeholder counts as an integer one.
    std::size_t pointAt = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].type == T::Point) pointAt = i;
    }
    int intPlaces = 0, firstZero = -1, fracPlaces = 0, lastZero = 0, percents = 0;
    bool group = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const CustomToken& t = tokens[i];
        if (t.type == T::Percent) ++percents;
        if (i < pointAt) {
            if (t.IsDigit()) {
                // From the first '0' on, every integer place must show a digit, even if it is
                // written '#'.
                if (t.type == T::Zero && firstZero < 0) firstZero = intPlaces;
                ++intPlaces;
            } else if (t.type == T::Comma) {
                bool digitAfter = false;
                for (std::size_t j = i + 1; j < pointAt; ++j) digitAfter = digitAfter || tokens[j].IsDigit();
                // Grouping needs a digit placeholder on both sides of the comma. One such comma
                // turns it on for the whole integer part.
                if (intPlaces == 0 || !digitAfter) {
                    why = "only commas between integer digits (grouping) are supported";
                    return false;
                }
                group = true;
            }
        } else if (t.IsDigit()) {
            ++fracPlaces;
            // Decimals up to the last '0' are always shown, and those after it only while they are
            // not trailing zeros.
            if (t.type == T::Zero) lastZero = fracPlaces;
        } else if (t.type == T::Comma) {
            why = "commas after the decimal point are not supported";
            return false;
        }
    }
    // In "#,##0" there are 4 places and the first '0' is the fourth, so at least 4 - 3 = 1 digit
    // is written.
    int minInt = firstZero < 0 ? 0 : intPlaces - firstZero;

    Decimal d = MeaningfulDigits(n);
    // Each percent sign multiplies by 100, which is a shift of the scale by two. Zero keeps scale
    // 0 by the rule of Normalize.
    if (!d.IsZero()) d.scale += 2 * percents;
    // Scale digits stand before the point, so this keeps exactly fracPlaces after it: 1.256 with
    // two places keeps 1 + 2 digits and gives 1.26.
    RoundAt(d, d.scale + fracPlaces, Rounding::AwayFromZero);

    std::string intDigits = IntegerDigits(d);
    if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, Zeros(minInt - static_cast<int>(intDigits.size())));
    std::string frac = FractionDigits(d, fracPlaces);
    // For 1.5 under "0.0##" the fraction is "500" and lastZero is 1, so the two zeros go and "1.5"
    // remains.
    int fracShown = static_cast<int>(frac.size());
    while (fracShown > lastZero && frac[static_cast<std::size_t>(fracShown - 1)] == '0') --fracShown;
    frac.resize(static_cast<std::size_t>(fracShown));

    const int total = static_cast<int>(intDigits.size());
    // May be negative when the pattern has more places than the number has digits.
    const int extra = total - intPlaces;  // digits without a placeholder of their own
    auto emitInt = [&](int j) {
        out += intDigits[static_cast<std::size_t>(j)];
        int left = total - 1 - j;
        if (group && left > 0 && left % 3 == 0) out += ',';
    };

    int intIdx = 0, fracIdx = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const CustomToken& t = tokens[i];
        if (t.IsDigit()) {
            if (i < pointAt) {
                // Surplus leading digits are all written at the first placeholder, so the number
                // is not cut when the pattern is too short for it.
                if (intIdx == 0) {
                    for (int j = 0; j < extra; ++j) emitInt(j);
                }
                int j = intIdx + extra;
                // For 5 under "##0" extra is -2, so j runs -2, -1, 0 and only the last place
                // writes a digit.
                if (j >= 0) emitInt(j);
                ++intIdx;
            } else {
                if (fracIdx < fracShown) out += frac[static_cast<std::size_t>(fracIdx)];
                ++fracIdx;
            }
        } else if (t.type == T::Point) {
            // A pattern such as ".00" has no place for the integer part, so it is written just
            // before the point: 12.5 gives "12.50".
            if (intPlaces == 0) out += intDigits;
            // With no decimals left the point goes too, so 3 under "0.##" is "3".
            if (fracShown > 0) out += '.';
        } else if (t.type == T::Percent) {
            out += '%';
        } else if (t.type == T::Literal) {
            out += t.text;
        }
    }
    // The minus goes before everything, leading literals included, and is left out when the value
    // rounded to zero.
    if (d.negative && !d.IsZero()) out.insert(0, "-");
    return true;
}

bool FormatStandard(const Num& n, char letter, int precision, bool hasPrecision, std::string& out, std::string& why) {
    switch (letter) {
        case 'P':
        case 'N':
        case 'F': {
            if (!hasPrecision) precision = 2;
            Decimal d = MeaningfulDigits(n);
            // For P1, 0.1234 gets scale 2, is rounded to three digits and prints as "12.3 %".
            if (letter == 'P' && !d.IsZero()) d.scale += 2;
            RoundAt(d, d.scale + precision, Rounding::AwayFromZero);
            std::string body = FixedText(d, precision, letter != 'F');
            if (letter == 'P') body += " %";
            out = WithSign(d, body);
            return true;
        }
        // A precision of 0 means the default one for the type, so "G0" and "G" agree.
        case 'G': out = General(n, hasPrecision ? precision : 0); return true;
        case 'D': {
            if (n.kind != Num::Kind::Integer) {
                why = "'D' takes integers only";
                return false;
            }
            std::string digits = IntegerDigits(n.integer);
            // The sign is not part of the width: -42 with D5 is "-00042".
            if (static_cast<int>(digits.size()) < precision) digits.insert(0, Zeros(precision - static_cast<int>(digits.size())));
            // Zero has no digits, so without a precision it would otherwise print as nothing.
            if (digits.empty()) digits = "0";
            out = WithSign(n.integer, digits);
            return true;
        }
        default: why = std::string("standard format '") + letter + "' is not supported"; return false;
    }
}

std::string FormatNumber(const Num& n, std::string_view pattern) {
    if (n.kind != Num::Kind::Integer) {
        // Handled before any pattern, because FromDoubleExact needs a finite value.
        if (std::isnan(n.value)) return "NaN";
        if (std::isinf(n.value)) return n.value < 0 ? "-Infinity" : "Infinity";
    }
    if (pattern.empty()) return DefaultText(n);

    std::string out, why;
    bool ok;
    // One letter followed by nothing but digits is a standard format, and all else is custom. "F2"
    // is standard, while "0.00" and "x0.0" are custom.
    bool letterFirst = (pattern[0] >= 'A' && pattern[0] <= 'Z') || (pattern[0] >= 'a' && pattern[0] <= 'z');
    bool digitsAfter = true;
    for (std::size_t i = 1; i < pattern.size() && digitsAfter; ++i) digitsAfter = pattern[i] >= '0' && pattern[i] <= '9';
    if (letterFirst && digitsAfter) {
        char letter = pattern[0] >= 'a' ? static_cast<char>(pattern[0] - 'a' + 'A') : pattern[0];
        int precision = 0;
        // The length decides, so more than two characters after the letter are refused even with
        // leading zeros.
        if (pattern.size() > 3) {
            why = "precision above 99";
            ok = false;
        } else {
            if (pattern.size() > 1) std::from_chars(pattern.data() + 1, pattern.data() + pattern.size(), precision);
            ok = FormatStandard(n, letter, precision, pattern.size() > 1, out, why);
        }
    } else {
        ok = FormatCustom(n, pattern, out, why);
    }
    if (!ok) {
        Log::Error("Bad number format \"{}\": {}", pattern, why);
        // A bad pattern is logged, and the number still appears in its default form, without any
        // part of the failed output.
        return DefaultText(n);
    }
    return out;
}

}  // namespace

namespace Format {

std::string FormatArg::ToString(std::string_view format) const {
    switch (m_kind) {
        // Bool, char and string ignore the format text.
        case Kind::Bool: return m_magnitude ? "True" : "False";
        case Kind::Char: return std::string(1, static_cast<char>(m_magnitude));
        case Kind::String: return std::string(m_text);
        case Kind::Unsigned:
        case Kind::Negative: {
            // The kind carries the sign, and the magnitude is passed on without one.
            Num n{Num::Kind::Integer, FromInteger(m_magnitude, m_kind == Kind::Negative), 0};
            return FormatNumber(n, format);
        }
        case Kind::Float: return FormatNumber(Num{Num::Kind::Float, {}, m_double}, format);
        case Kind::Double: return FormatNumber(Num{Num::Kind::Double, {}, m_double}, format);
    }
    return {};
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to a million, as .NET caps indexes and widths.
bool ReadCount(std::string_view p, std::size_t& i, int& value) {
    if (i >= p.size() || !IsDigit(p[i])) return false;
    value = 0;
    while (i < p.size() && IsDigit(p[i])) {
        value = value * 10 + (p[i] - '0');
        // Checked at each digit, so value is below a million before it is multiplied and cannot
        // overflow an int.
        if (value >= 1000000) return false;
        ++i;
    }
    return true;
}

std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter is
    // one column for the padding.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

// Expands placeholders of the form {index,width:format}. The first error ends the scan, and the
// result is then empty, with the reason in whyOut if the caller gave one, so no half-built text
// gets out.
std::optional<std::string> TryCompositeArgs(std::string_view pattern, std::initializer_list<FormatArg> args,
                                            std::string* whyOut) {
    std::string out;
    std::string why;
    std::size_t i = 0;
    while (i < pattern.size() && why.empty()) {
        char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                i += 2;
            } else {
                why = "stray '}'";
            }
            // After a stray brace the loop condition sees the reason and ends the scan.
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        int index = 0, width = 0;
        bool left = false;
        if (!ReadCount(pattern, i, index)) {
            why = "bad index";
            break;
        }
        while (i < pattern.size() && pattern[i] == ' ') ++i;
        if (i < pattern.size() && pattern[i] == ',') {
            ++i;
            while (i < pattern.size() && pattern[i] == ' ') ++i;
            if (i < pattern.size() && pattern[i] == '-') {
                // A minus before the width puts the padding on the right.
                left = true;
                ++i;
            }
            if (!ReadCount(pattern, i, width)) {
                why = "bad alignment";
                break;
            }
            while (i < pattern.size() && pattern[i] == ' ') ++i;
        }
        std::string_view format;
        if (i < pattern.size() && pattern[i] == ':') {
            std::size_t start = ++i;
            while (i < pattern.size() && pattern[i] != '}' && pattern[i] != '{') ++i;
            format = pattern.substr(start, i - start);
        }
        if (i >= pattern.size() || pattern[i] != '}') {
            why = "unclosed '{'";
            break;
        }
        ++i;
        // Tested only after the whole placeholder has been read, so a malformed one is reported as
        // such first.
        if (static_cast<std::size_t>(index) >= args.size()) {
            why = fmt::format("index {} out of range ({} arguments)", index, args.size());
            break;
        }
        std::string text = args.begin()[index].ToString(format);
        std::size_t len = CodePoints(text);
        // Text longer than the width is never cut. "{0,6:F1}" with 2.5 gets three spaces in front,
        // and "{0,-6:F1}" gets them behind.
        std::string pad = static_cast<std::size_t>(width) > len ? std::string(static_cast<std::size_t>(width) - len, ' ') : "";
        out += left ? text + pad : pad + text;
    }
    if (!why.empty()) {
        if (whyOut) *whyOut = why;
        return std::nullopt;
    }
    return out;
}

std::string CompositeArgs(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::string why;
    if (std::optional<std::string> out = TryCompositeArgs(pattern, args, &why)) return *std::move(out);
    Log::Error("Bad composite format \"{}\": {}", pattern, why);
    // The caller gets the raw pattern back, so a mistake stays visible in the output.
    return std::string(pattern);
}

std::string Number(double value, std::string_view pattern) { return FormatArg(value).ToString(pattern); }
std::string Number(float value, std::string_view pattern) { return FormatArg(value).ToString(pattern); }
std::string Number(std::int64_t value, std::string_view pattern) { return FormatArg(value).ToString(pattern); }

// The level files' rule differs from .NET's general format in one place: the exponent
// form starts below -5, so 0.00001 stays "0.00001".
std::string Float32(float v) {
    // General takes finite values only, and ToString names the others.
    if (std::isnan(v) || std::isinf(v)) return FormatArg(v).ToString({});
    return General(Num{Num::Kind::Float, {}, static_cast<double>(v)}, 0, -5);
}

double RoundHalfEven(double v, int digits) {
    // Past 1100 decimals every double is already exact.
    if (!std::isfinite(v) || digits > 1100) return v;
    if (digits <= 0) {
        double r = std::round(v);  // half away from zero
        // Halving first makes the result even: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 *
        // round(1.75) = 4.
        if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);  // exact tie: to even
        return r;
    }
    // Rounds the exact binary value, not its short text. 2.675 is stored slightly below that, so
    // two decimals give 2.67 and no tie arises.
    Decimal d = FromDoubleExact(v);
    RoundAt(d, d.scale + digits, Rounding::HalfEven);
    // The sign of a negative value survives rounding to zero.
    if (d.IsZero()) return d.negative ? -0.0 : 0.0;
    // Goes back through text such as "0.267e1", so from_chars picks the double nearest to the
    // rounded decimal. Multiplying by powers of ten would add errors.
    std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.scale);
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

int RoundToIntHalfEven(double v) {
    if (std::isnan(v)) return 0;
    double r = RoundHalfEven(v, 0);
    // Casting a double outside the int range is undefined, so large values and infinities are
    // clamped first.
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

}  // namespace Format

// ----- dates -----

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// algorithms), in 64 bits so that no field value can overflow.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March, which puts the leap day at the very end, so January and
    // February belong to the year before.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to get the floor.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    // The month term gives the days before a month counted from March: 0 for March, (153 + 2) / 5
    // = 31 for April.
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and doe is 135080, so
    // 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that the division by 365 gives the year within the
    // era.
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the next calendar year, undoing the shift in DaysFromCivil.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The month must be 1 to 12, as it indexes the table. 2000 is a leap year and 1900 is not.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

struct DateToken {
    // The order matters: ParseDateTime uses the distance from Year as an array index, so the six
    // fields must stay together in this order, with Literal outside them.
    enum class Type { Year, Month, Day, Hour, Minute, Second, Literal } type;
    std::string text;  // literal text
    int Width() const { return type == Type::Year ? 4 : 2; }
};

bool ParseDatePattern(std::string_view p, std::vector<DateToken>& tokens, std::string& why) {
    using T = DateToken::Type;
    // These letters are reserved, and a run of one that is not supported is an error, not literal
    // text. Other letters stand for themselves, such as the T in "yyyy-MM-ddTHH:mm:ss".
    static constexpr std::string_view kSpecifiers = "dfFghHKmMstyz";
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (kSpecifiers.find(c) != std::string_view::npos) {
            std::size_t run = 1;
            while (i + run < p.size() && p[i + run] == c) ++run;
            T type = T::Literal;
            if (c == 'y' && run == 4) type = T::Year;
            else if (c == 'M' && run == 2) type = T::Month;
            else if (c == 'd' && run == 2) type = T::Day;
            else if (c == 'H' && run == 2) type = T::Hour;
            else if (c == 'm' && run == 2) type = T::Minute;
            else if (c == 's' && run == 2) type = T::Second;
            // Literal here means that no field matched the letter and its run length, as with "yy"
            // or a single "d".
            if (type == T::Literal) {
                why = fmt::format("specifier \"{}\" is not supported", std::string(run, c));
                return false;
            }
            tokens.push_back({type, {}});
            i += run - 1;
        } else if (c == '\'' || c == '"') {
            std::string text;
            if (!ReadQuoted(p, i, text, why)) return false;
            tokens.push_back({T::Literal, std::move(text)});
        } else if (c == '\\') {
            if (i + 1 >= p.size()) {
                why = "backslash at the end";
                return false;
            }
            tokens.push_back({T::Literal, std::string(1, p[++i])});
        } else {
            tokens.push_back({T::Literal, std::string(1, c)});
        }
    }
    return true;
}

}  // namespace

CivilTime CivilTime::FromUtc(Clock::TimePoint t) {
    std::int64_t secs = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
    // Floor division for times before 1970: -1 second gives day -1 and a rest of 86399, which is
    // 23:59:59 of the day before.
    std::int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    std::int64_t rest = secs - days * 86400;
    CivilTime c;
    CivilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

Clock::TimePoint CivilTime::ToUtc() const {
    using namespace std::chrono;
    std::int64_t secs = DaysFromCivil(year, month, day) * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    const std::int64_t maxSecs = duration_cast<seconds>(Clock::TimePoint::max().time_since_epoch()).count();
    const std::int64_t minSecs = duration_cast<seconds>(Clock::TimePoint::min().time_since_epoch()).count();
    // Clamped while still in seconds, because converting to the clock's finer ticks could
    // overflow.
    if (secs >= maxSecs) return Clock::TimePoint::max();
    if (secs <= minSecs) return Clock::TimePoint::min();
    return Clock::TimePoint(duration_cast<Clock::TimePoint::duration>(seconds(secs)));
}

namespace Format {

std::string DateTime(const CivilTime& t, std::string_view pattern) {
    using T = DateToken::Type;
    std::vector<DateToken> tokens;
    std::string why;
    if (!ParseDatePattern(pattern, tokens, why)) {
        Log::Error("Bad date-time format \"{}\": {}", pattern, why);
        // As with composite strings, a bad pattern is logged and returned unchanged.
        return std::string(pattern);
    }
    std::string out;
    for (const DateToken& tok : tokens) {
        switch (tok.type) {
            case T::Year: out += fmt::format("{:04}", t.year); break;
            case T::Month: out += fmt::format("{:02}", t.month); break;
            case T::Day: out += fmt::format("{:02}", t.day); break;
            case T::Hour: out += fmt::format("{:02}", t.hour); break;
            case T::Minute: out += fmt::format("{:02}", t.minute); break;
            case T::Second: out += fmt::format("{:02}", t.second); break;
            case T::Literal: out += tok.text; break;
        }
    }
    return out;
}

// Reads strictly: literals must match exactly, each field has its fixed width, and nothing may be
// left over. A mismatch in the text returns nullopt without a log entry, while a bad pattern is
// logged.
std::optional<CivilTime> ParseDateTime(std::string_view text, std::string_view pattern) {
    using T = DateToken::Type;
    std::vector<DateToken> tokens;
    std::string why;
    if (!ParseDatePattern(pattern, tokens, why)) {
        Log::Error("Bad date-time format \"{}\": {}", pattern, why);
        return std::nullopt;
    }
    CivilTime out;
    bool seen[6] = {};
    std::size_t pos = 0;
    for (const DateToken& tok : tokens) {
        if (tok.type == T::Literal) {
            // pos never passes the end of the text, since each step checks the length first, and
            // substr would throw if it did.
            if (text.substr(pos, tok.text.size()) != tok.text) return std::nullopt;
            pos += tok.text.size();
            continue;
        }
        int width = tok.Width();
        if (text.size() - pos < static_cast<std::size_t>(width)) return std::nullopt;
        int value = 0;
        for (int k = 0; k < width; ++k) {
            char c = text[pos + static_cast<std::size_t>(k)];
            // Signs and spaces are refused, so no field can be negative.
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        pos += static_cast<std::size_t>(width);
        int* fields[] = {&out.year, &out.month, &out.day, &out.hour, &out.minute, &out.second};
        int slot = static_cast<int>(tok.type) - static_cast<int>(T::Year);
        // A field may occur twice in a pattern, but both places must then hold the same value.
        if (seen[slot] && *fields[slot] != value) return std::nullopt;
        seen[slot] = true;
        *fields[slot] = value;
    }
    if (pos != text.size()) return std::nullopt;
    if (out.year < 1 || out.month < 1 || out.month > 12) return std::nullopt;
    // Comes after the month check, because DaysInMonth indexes its table by month. It refuses
    // dates such as 30 February.
    if (out.day < 1 || out.day > DaysInMonth(out.year, out.month)) return std::nullopt;
    if (out.hour > 23 || out.minute > 59 || out.second > 59) return std::nullopt;
    return out;
}

}  // namespace Format
