#include "platform/base/Settings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Paths.h"

namespace {

nlohmann::json& Root() {
    static nlohmann::json root = nlohmann::json::object();
    return root;
}

void Merge(nlohmann::json& into, const nlohmann::json& from) {
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->is_object() && into.contains(it.key()) && into[it.key()].is_object())
            Merge(into[it.key()], *it);
        else
            into[it.key()] = *it;
    }
}

// "a.b.c" -> a, b, c.
std::vector<std::string> Parts(const std::string& key) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot; (dot = key.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(key.substr(start, dot - start));
    parts.push_back(key.substr(start));
    return parts;
}

const nlohmann::json* Find(const std::string& key) {
    const nlohmann::json* node = &Root();
    for (const std::string& part : Parts(key)) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

nlohmann::json& Slot(const std::string& key) {
    nlohmann::json* node = &Root();
    for (const std::string& part : Parts(key)) {
        if (!node->is_object()) *node = nlohmann::json::object();
        node = &(*node)[part];
    }
    return *node;
}

void LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        if (!j.is_object()) {
            Log::Error("Settings file {} is not a JSON object; skipped", file.string());
            return;
        }
        Merge(Root(), j);
    } catch (const std::exception& e) {
        Log::Error("Settings file {} is not valid JSON ({}); skipped", file.string(), e.what());
    }
}

}  // namespace

namespace Settings {

void Load(const std::filesystem::path& defaultsFile, const std::filesystem::path& overrideFile) {
    LoadFile(defaultsFile);
    LoadFile(overrideFile);
}

void LoadDefault() {
    Load(Paths::StreamingAssetsDir() / "settings.json", Paths::DataDir() / "settings.json");
}

void Clear() { Root() = nlohmann::json::object(); }

int GetInt(const std::string& key, int fallback) {
    const auto* v = Find(key);
    return v && v->is_number() ? v->get<int>() : fallback;
}
float GetFloat(const std::string& key, float fallback) {
    const auto* v = Find(key);
    return v && v->is_number() ? v->get<float>() : fallback;
}
bool GetBool(const std::string& key, bool fallback) {
    const auto* v = Find(key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}
std::string GetString(const std::string& key, const std::string& fallback) {
    const auto* v = Find(key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}
bool Has(const std::string& key) { return Find(key) != nullptr; }
std::string GetJsonText(const std::string& key) {
    const auto* v = Find(key);
    return v ? v->dump() : std::string();
}

void SetInt(const std::string& key, int value) { Slot(key) = value; }
void SetBool(const std::string& key, bool value) { Slot(key) = value; }
void SetString(const std::string& key, const std::string& value) { Slot(key) = value; }

}  // namespace Settings
