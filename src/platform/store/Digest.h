#pragma once
// Message digests over OpenSSL, for checksums of our own data (not for secrets).
#include <string>
#include <string_view>

namespace Digest {

// MD5 of the bytes, as 32 lowercase hex digits (leading zeros kept).
std::string Md5Hex(std::string_view bytes);

}  // namespace Digest
