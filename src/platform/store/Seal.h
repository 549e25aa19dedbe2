#pragma once
// AES-256-GCM sealing of obscured values (internal to the store).
// A sealed blob is nonce (12) | ciphertext | tag (16); the nonce is fresh for
// every seal, and the associated data (the key name) is authenticated too.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Seal {

constexpr std::size_t KeySize = 32;
constexpr std::size_t NonceSize = 12;
constexpr std::size_t TagSize = 16;

using Key = std::array<unsigned char, KeySize>;

// Cryptographic random bytes (never the game's seedable Random).
bool RandomBytes(unsigned char* out, std::size_t size);

std::optional<std::string> Encrypt(const Key& key, std::string_view plain, std::string_view aad);
// Empty when the blob is malformed or fails authentication.
std::optional<std::string> Decrypt(const Key& key, std::string_view sealed, std::string_view aad);

// Wipes key material.
void Cleanse(Key& key);

}  // namespace Seal
