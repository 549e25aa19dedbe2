#pragma once
// Deployment settings: assets/settings.json (defaults) under settings.json in the
// data folder. Keys are dotted paths ("android.sdk_int"); in the files they nest
// ({"android": {"sdk_int": 30}}). Values that hold secrets are never logged.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace Settings {

enum class Type { Int, Number, Bool, String, List };

struct Key {
    std::string_view name;  // dotted path
    Type type;
};

// The keys the game knows, with their types. Once set, a file's key that is not among them,
// or holds a value of another type, is warned about (once, naming it and the file) and left
// out, so the value below it (or the caller's fallback) holds. Without a table nothing is
// checked.
void SetKnownKeys(std::span<const Key> keys);

// Loads the defaults file and then the override file over it (either may be missing).
// A file that cannot be used (unreadable, above 16 MiB, nested too deeply, not JSON, not an
// object) is logged as an error naming the file (and for bad JSON the line and column, never
// the text) and skipped; the result is the first such failure. An override file that other
// users may read is warned about: it may hold passwords.
Status Load(const std::filesystem::path& defaultsFile, const std::filesystem::path& overrideFile);
// Loads assets/settings.json under settings.json of the data folder.
Status LoadDefault();
void Clear();

int GetInt(const std::string& key, int fallback);
float GetFloat(const std::string& key, float fallback);
bool GetBool(const std::string& key, bool fallback);
std::string GetString(const std::string& key, const std::string& fallback);
bool Has(const std::string& key);
// Any value (a list, an object...) as JSON text; empty when the key is absent.
std::string GetJsonText(const std::string& key);

// For tests and the command line.
void SetInt(const std::string& key, int value);
void SetBool(const std::string& key, bool value);
void SetString(const std::string& key, const std::string& value);

}  // namespace Settings
