/*
 * Seals and opens byte strings with AES-256-GCM through OpenSSL's EVP calls. Encrypt draws a nonce
 * and writes nonce, ciphertext and tag into one string; Decrypt cuts up that layout and hands back
 * the plain text only when the tag matches under the same key and associated data. No state is
 * kept between calls, and every failure of either one comes back as an empty optional.
 */
#include "platform/store/Seal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// The EVP calls take lengths as int, so a larger size has to be refused before it is cast.
bool FitsInt(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

namespace Seal {

bool RandomBytes(unsigned char* out, std::size_t size) {
    return FitsInt(size) && RAND_bytes(out, static_cast<int>(size)) == 1;
}

std::optional<std::string> Encrypt(const Key& key, std::string_view plain, std::string_view aad) {
    if (!FitsInt(plain.size()) || !FitsInt(aad.size())) return std::nullopt;
    // A 5-byte value gives 12 + 5 + 16 = 33 bytes, with the tag at offset 17. nonce and body point
    // into this buffer, so it must not be resized from here on.
    std::string out(NonceSize + plain.size() + TagSize, '\0');
    unsigned char* nonce = Bytes(out);
    unsigned char* body = nonce + NonceSize;
    if (!RandomBytes(nonce, NonceSize)) return std::nullopt;

    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(NonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1)
        return std::nullopt;
    // A null output pointer tells GCM that the input is associated data: authenticated, but not
    // encrypted.
    if (!aad.empty() && EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(aad), static_cast<int>(aad.size())) != 1)
        return std::nullopt;
    int written = 0;
    if (!plain.empty()) {
        if (EVP_EncryptUpdate(ctx.get(), body, &len, Bytes(plain), static_cast<int>(plain.size())) != 1)
            return std::nullopt;
        written = len;
    }
    // GCM adds no bytes here, but the tag can be fetched only after this call.
    if (EVP_EncryptFinal_ex(ctx.get(), body + written, &len) != 1) return std::nullopt;
    written += len;
    if (static_cast<std::size_t>(written) != plain.size()) return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagSize), body + written) != 1)
        return std::nullopt;
    return out;
}

std::optional<std::string> Decrypt(const Key& key, std::string_view sealed, std::string_view aad) {
    // 28 bytes is the seal of an empty value; the check also keeps the subtraction below from
    // wrapping.
    if (sealed.size() < NonceSize + TagSize || !FitsInt(sealed.size()) || !FitsInt(aad.size()))
        return std::nullopt;
    const std::size_t bodySize = sealed.size() - NonceSize - TagSize;
    const unsigned char* nonce = Bytes(sealed);
    const unsigned char* body = nonce + NonceSize;
    // The tag control takes a non-const buffer.
    std::string tag(sealed.substr(NonceSize + bodySize));
    std::string out(bodySize, '\0');

    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(NonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1)
        return std::nullopt;
    if (!aad.empty() && EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(aad), static_cast<int>(aad.size())) != 1)
        return std::nullopt;
    int written = 0;
    if (bodySize > 0) {
        if (EVP_DecryptUpdate(ctx.get(), Bytes(out), &len, body, static_cast<int>(bodySize)) != 1)
            return std::nullopt;
        written = len;
    }
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagSize), Bytes(tag)) != 1)
        return std::nullopt;
    // Final is where the tag is checked: nothing decrypted counts before it passes.
    if (EVP_DecryptFinal_ex(ctx.get(), Bytes(out) + written, &len) != 1) {
        // The buffer already holds unauthenticated plain text, so it is wiped before it is
        // released.
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    return out;
}

void Cleanse(Key& key) { OPENSSL_cleanse(key.data(), key.size()); }

}  // namespace Seal
