/*
 * Compares the text from Digest::Md5Hex with fixed lowercase hex for empty, ASCII, multi-byte and
 * embedded-NUL input.
 */
#include <gtest/gtest.h>

#include "platform/store/Digest.h"

namespace {

TEST(Digest, Md5KnownVectors) {
    struct Case {
        // Carries its own length, so the case with an embedded NUL is hashed as three bytes and
        // not cut short.
        std::string in;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"骑士爬塔", "fc309f722fb0a47e75e5d7893ace33d3"},  // UTF-8 bytes
        {"168", "006f52e9102a8d3be2fe5614f42ba989"},      // leading zero byte kept
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Digest::Md5Hex(c.in), c.hex) << c.in;
}

}  // namespace
