#include "core/EncryptedPrefs.h"

#include <cmath>

#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/format/Format.h"
#include "platform/store/Digest.h"
#include "platform/store/Prefs.h"

namespace {

constexpr int kSaltCount = 5;
const char* const kDefaultPrivateKey = "vR8q#Lm2Tz5w";
const char* const kDefaultSalts[kSaltCount] = {"k3", "Qx", "7p", "Hd", "e9"};

std::string PrivateKey() { return Settings::GetString("encrypted_prefs.private_key", kDefaultPrivateKey); }

std::string Salt(int index) {
    return Settings::GetString("encrypted_prefs.salt" + std::to_string(index), kDefaultSalts[index]);
}

std::string CheckKey(const std::string& key) { return key + "_encryption_check"; }
std::string SaltKey(const std::string& key) { return key + "_used_key"; }

std::string ValueDigest(const std::string& type, int salt, const std::string& value) {
    return EncryptedPrefs::Md5(type + "_" + PrivateKey() + "_" + Salt(salt) + "_" + value);
}

// Only thousandths are checked: small float noise must not read as tampering.
std::string FloatText(float value) { return Format::Float32(std::floor(value * 1000)); }

}  // namespace

void EncryptedPrefs::SetInt(const std::string& key, int value) {
    PlayerPrefs::SetInt(key, value);
    SaveEncryption(key, "int", std::to_string(value));
}

void EncryptedPrefs::SetFloat(const std::string& key, float value) {
    PlayerPrefs::SetFloat(key, value);
    SaveEncryption(key, "float", FloatText(value));
}

void EncryptedPrefs::SetString(const std::string& key, const std::string& value) {
    PlayerPrefs::SetString(key, value);
    SaveEncryption(key, "string", value);
}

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

void EncryptedPrefs::SetIntList(const std::string& key, const std::vector<int>& list) {
    for (size_t i = 0; i < list.size(); ++i) SetInt(key + std::to_string(i), list[i]);
}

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

bool EncryptedPrefs::HasKey(const std::string& key) { return PlayerPrefs::HasKey(key); }

void EncryptedPrefs::DeleteKey(const std::string& key) {
    PlayerPrefs::DeleteKey(key);
    PlayerPrefs::DeleteKey(CheckKey(key));
    PlayerPrefs::DeleteKey(SaltKey(key));
}

std::string EncryptedPrefs::Md5(std::string_view text) { return Digest::Md5Hex(text); }

void EncryptedPrefs::SaveEncryption(const std::string& key, const std::string& type, const std::string& value) {
    int salt = static_cast<int>(std::floor(Random::Value01Exclusive() * kSaltCount));
    if (salt >= kSaltCount) salt = kSaltCount - 1;  // r below 1 can still round up to 5
    PlayerPrefs::SetString(CheckKey(key), ValueDigest(type, salt, value));
    PlayerPrefs::SetInt(SaltKey(key), salt);
}

bool EncryptedPrefs::CheckEncryption(const std::string& key, const std::string& type, const std::string& value) {
    int salt = PlayerPrefs::GetInt(SaltKey(key), 0);
    if (salt < 0 || salt >= kSaltCount) return false;
    const std::string check = CheckKey(key);
    return PlayerPrefs::HasKey(check) && PlayerPrefs::GetString(check) == ValueDigest(type, salt, value);
}
