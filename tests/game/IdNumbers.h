#pragma once
// Valid identity numbers for tests, built from a 17-digit body: the check character comes
// from the standard's weights (2^(18-i) mod 11), worked out apart from the game's tables.
#include <cstddef>
#include <string>

namespace idnumbers {

inline char CheckChar(const std::string& body17) {
    int sum = 0;
    int weight = 1;
    for (int i = 16; i >= 0; --i) {
        weight = weight * 2 % 11;
        sum += weight * (body17[static_cast<std::size_t>(i)] - '0');
    }
    // The full weighted sum, check value included with weight 1, is 1 modulo 11.
    const int c = (12 - sum % 11) % 11;
    return c == 10 ? 'x' : static_cast<char>('0' + c);
}

inline std::string Id18(const std::string& body17) { return body17 + CheckChar(body17); }

// A valid number of someone born on that day (yyyyMMdd).
inline std::string BornOn(const std::string& yyyymmdd) { return Id18("110105" + yyyymmdd + "123"); }

}  // namespace idnumbers
