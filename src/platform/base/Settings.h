#pragma once
// Deployment settings: assets/settings.json (defaults) under settings.json in the
// data folder. Keys are dotted paths ("android.sdk_int"). Values that hold secrets
// are never logged.
#include <filesystem>
#include <string>

namespace Settings {

// Loads the defaults file and then the override file over it (either may be missing).
// A file that is not valid JSON is logged and skipped.
void Load(const std::filesystem::path& defaultsFile, const std::filesystem::path& overrideFile);
// Loads assets/settings.json under settings.json of the data folder.
void LoadDefault();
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
