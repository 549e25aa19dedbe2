#pragma once
// Lengths of UTF-8 text as a phone's text fields count them.
#include <cstddef>
#include <string_view>

namespace Utf8 {

// UTF-16 code units of a UTF-8 text: a character outside the basic plane (a four-byte
// sequence) is a surrogate pair, two units; every other character one.
inline std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace Utf8
