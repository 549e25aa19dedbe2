/*
 * Keeps values in PlayerPrefs next to a salted digest, and hands a value back only if the digest
 * recomputed at reading time equals the stored one. A setter opens a transaction, writes the
 * value, has SaveEncryption add the digest and the salt's index, and commits last. A getter reads
 * the value, turns it into the same text as the setter did and asks CheckEncryption. The type word
 * and the text form must therefore stay alike in both, or saved values fall back to the defaults.
 */
#include "core/EncryptedPrefs.h"

#include <cmath>

#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/format/Format.h"
#include "platform/store/Digest.h"
#include "platform/store/Prefs.h"

namespace {

// Bounds both the random pick in SaveEncryption and the index test in CheckEncryption.
constexpr int kSaltCount = 5;
const char* const kDefaultPrivateKey = "vR8q#Lm2Tz5w";
const char* const kDefaultSalts[kSaltCount] = {"k3", "Qx", "7p", "Hd", "e9"};

std::string PrivateKey() { return Settings::GetString("encrypted_prefs.private_key", kDefaultPrivateKey); }

std::string Salt(int index) {
    return Settings::GetString("encrypted_prefs.salt" + std::to_string(index), kDefaultSalts[index]);
}

std::string CheckKey(const std::string& key) { return key + "_encryption_check"; }
std::string SaltKey(const std::string& key) { return key + "_used_key"; }

// The type word is part of the digest: 7 saved by SetInt is digested as "int_...", so GetString on
// that key finds no match.
std::string ValueDigest(const std::string& type, int salt, const std::string& value) {
    return EncryptedPrefs::Md5(type + "_" + PrivateKey() + "_" + Salt(salt) + "_" + value);
}

// Only thousandths are checked: small float noise must not read as tampering.
std::string FloatText(float value) { return Format::Float32(std::floor(value * 1000)); }

}  // namespace

Status EncryptedPrefs::SetInt(const std::string& key, int value) {
    Prefs::Transaction tx;
    if (Status st = PlayerPrefs::SetInt(key, value); !st) return st;
    if (Status st = SaveEncryption(key, "int", std::to_string(value)); !st) return st;
    return tx.Commit();
}

// The full float is stored but its check covers floor(value * 1000): 1.2345 is checked as 1234.
Status EncryptedPrefs::SetFloat(const std::string& key, float value) {
    Prefs::Transaction tx;
    if (Status st = PlayerPrefs::SetFloat(key, value); !st) return st;
    if (Status st = SaveEncryption(key, "float", FloatText(value)); !st) return st;
    return tx.Commit();
}

Status EncryptedPrefs::SetString(const std::string& key, const std::string& value) {
    Prefs::Transaction tx;
    if (Status st = PlayerPrefs::SetString(key, value); !st) return st;
    if (Status st = SaveEncryption(key, "string", value); !st) return st;
    return tx.Commit();
}

// The default is not passed to the store: a key never saved has no check entry, so CheckEncryption
// refuses it and the default comes back.
int EncryptedPrefs::GetInt(const std::string& key, int defaultValue) {
    int value = PlayerPrefs::GetInt(key);
    return CheckEncryption(key, "int", std::to_string(value)) ? value : defaultValue;
}

float EncryptedPrefs::GetFloat(const std::string& key, float defaultValue) {
    float value = PlayerPrefs::GetFloat(key);
    return CheckEncryption(key, "float", FloatText(value)) ? value : defaultValue;
}

std::string EncryptedPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::string value = PlayerPrefs::GetString(key);
    return CheckEncryption(key, "string", value) ? value : defaultValue;
}

Status EncryptedPrefs::SetIntList(const std::string& key, const std::vector<int>& list) {
    Prefs::Transaction tx;
    for (size_t i = 0; i < list.size(); ++i)
        if (Status st = SetInt(key + std::to_string(i), list[i]); !st) return st;
    return tx.Commit();
}

// Reads the store itself instead of calling GetInt, whose default could not be told from a real
// element of the same value.
std::vector<int> EncryptedPrefs::GetIntList(const std::string& key) {
    std::vector<int> list;
    for (size_t i = 0; PlayerPrefs::HasKey(key + std::to_string(i)); ++i) {
        std::string element = key + std::to_string(i);
        int value = PlayerPrefs::GetInt(element);
        if (!CheckEncryption(element, "int", std::to_string(value))) break;
        list.push_back(value);
    }
    return list;
}

// Looks at the value entry alone; a value whose check fails still counts as present.
bool EncryptedPrefs::HasKey(const std::string& key) { return PlayerPrefs::HasKey(key); }

// Removes one value with its two check entries. List elements have keys of their own and are not
// reached through the list's key.
Status EncryptedPrefs::DeleteKey(const std::string& key) {
    Prefs::Transaction tx;
    for (const std::string& entry : {key, CheckKey(key), SaltKey(key)})
        if (Status st = PlayerPrefs::DeleteKey(entry); !st) return st;
    return tx.Commit();
}

std::string EncryptedPrefs::Md5(std::string_view text) { return Digest::Md5Hex(text); }

// Opens no transaction of its own: the caller's must be open, so that value, digest and salt index
// are committed together.
Status EncryptedPrefs::SaveEncryption(const std::string& key, const std::string& type, const std::string& value) {
    // Floor turns the random number into an index: 0.5 gives 2, 0.99 gives 4.
    int salt = static_cast<int>(std::floor(Random::Value01Exclusive() * kSaltCount));
    if (salt >= kSaltCount) salt = kSaltCount - 1;  // r below 1 can still round up to 5
    if (Status st = PlayerPrefs::SetString(CheckKey(key), ValueDigest(type, salt, value)); !st) return st;
    return PlayerPrefs::SetInt(SaltKey(key), salt);
}

bool EncryptedPrefs::CheckEncryption(const std::string& key, const std::string& type, const std::string& value) {
    int salt = PlayerPrefs::GetInt(SaltKey(key), 0);
    // The index comes from the store and goes into a fixed array, so it is tested before
    // ValueDigest uses it.
    if (salt < 0 || salt >= kSaltCount) return false;
    const std::string check = CheckKey(key);
    return PlayerPrefs::HasKey(check) && PlayerPrefs::GetString(check) == ValueDigest(type, salt, value);
}
