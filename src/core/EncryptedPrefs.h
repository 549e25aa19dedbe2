#pragma once
// The plain store with a tamper check: beside each value k it keeps
// k + "_encryption_check" (an MD5 of the value mixed with a private key and one of
// five salts) and k + "_used_key" (which salt). A value changed by anyone else
// reads back as the caller's default. Nothing in the game uses it yet; progress
// lives in the obscured store.
//
// The private key and the salts are settings ("encrypted_prefs.private_key",
// "encrypted_prefs.salt0" to "salt4") with built-in defaults; they must not change
// between writing and reading.
//
// A value and its two check entries are written in one transaction of the plain
// store: a failure (or a crash) on the way leaves the old value and its check as
// they were, never a new value beside an old check.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

class EncryptedPrefs {
public:
    static Status SetInt(const std::string& key, int value);
    static Status SetFloat(const std::string& key, float value);
    static Status SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    // Element i under key + i ("k0", "k1"...), all in one transaction. Elements
    // past the new list's end stay.
    static Status SetIntList(const std::string& key, const std::vector<int>& list);
    // From k0 upward while the next key exists, stopping before the first element
    // whose check fails.
    static std::vector<int> GetIntList(const std::string& key);

    static bool HasKey(const std::string& key);
    static Status DeleteKey(const std::string& key);

    // MD5 of the UTF-8 bytes as 32 lowercase hex digits.
    static std::string Md5(std::string_view text);

private:
    static Status SaveEncryption(const std::string& key, const std::string& type, const std::string& value);
    static bool CheckEncryption(const std::string& key, const std::string& type, const std::string& value);
};
