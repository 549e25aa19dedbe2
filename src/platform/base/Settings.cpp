#include "platform/base/Settings.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/JsonDepth.h"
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

// Deeper than any real settings file; the merge below recurses once a level.
constexpr int kMaxDepth = 32;

std::vector<Settings::Key>& Known() {
    static std::vector<Settings::Key> keys;
    return keys;
}

const Settings::Key* FindKnown(std::string_view name) {
    for (const Settings::Key& k : Known())
        if (k.name == name) return &k;
    return nullptr;
}

bool IsGroup(std::string_view name) {
    for (const Settings::Key& k : Known())
        if (k.name.size() > name.size() && k.name.substr(0, name.size()) == name && k.name[name.size()] == '.')
            return true;
    return false;
}

bool HasType(const nlohmann::json& v, Settings::Type t) {
    switch (t) {
        case Settings::Type::Int:
            if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<int>::max();
            return v.is_number_integer() && v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                   v.get<std::int64_t>() <= std::numeric_limits<int>::max();
        case Settings::Type::Number: return v.is_number();
        case Settings::Type::Bool: return v.is_boolean();
        case Settings::Type::String: return v.is_string();
        case Settings::Type::List: return v.is_array();
    }
    return false;
}

const char* TypeText(Settings::Type t) {
    switch (t) {
        case Settings::Type::Int: return "a whole number";
        case Settings::Type::Number: return "a number";
        case Settings::Type::Bool: return "true or false";
        case Settings::Type::String: return "a text";
        case Settings::Type::List: return "a list";
    }
    return "?";
}

const char* ValueText(const nlohmann::json& v) {
    if (v.is_number_float()) return "a number with a fraction";
    if (v.is_number()) return "a whole number";
    if (v.is_boolean()) return "true or false";
    if (v.is_string()) return "a text";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "a group";
    return "null";
}

// {"a": {"b": ...}} for "a.b", as the files write it.
std::string NestedShape(const std::string& dotted) {
    std::vector<std::string> parts = Parts(dotted);
    std::string out, close;
    for (size_t i = 0; i < parts.size(); ++i) {
        out += "{\"" + parts[i] + "\": ";
        close += "}";
    }
    return out + "..." + close;
}

// The members of a file that the game knows, with the right type; the others are warned
// about (by name, never by value) and left out.
nlohmann::json KnownPart(const nlohmann::json& obj, const std::string& prefix, const std::string& file) {
    nlohmann::json kept = nlohmann::json::object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string name = prefix + it.key();
        if (it.key().find('.') != std::string::npos) {
            // Lookups split names at the dots: a dotted member is never found.
            if (FindKnown(name) || IsGroup(name))
                Log::Warning("Settings file {}: \"{}\" is not read in dotted form; write it nested: {}", file, name,
                             NestedShape(name));
            else
                Log::Warning("Settings file {}: \"{}\" is not a known setting; ignored", file, name);
        } else if (const Settings::Key* k = FindKnown(name)) {
            if (HasType(*it, k->type)) kept[it.key()] = *it;
            else
                Log::Warning("Settings file {}: \"{}\" should be {}, not {}; ignored", file, name, TypeText(k->type),
                             ValueText(*it));
        } else if (IsGroup(name)) {
            if (it->is_object()) kept[it.key()] = KnownPart(*it, name + ".", file);
            else Log::Warning("Settings file {}: \"{}\" should be a group of settings, not {}; ignored", file, name,
                              ValueText(*it));
        } else {
            Log::Warning("Settings file {}: \"{}\" is not a known setting; ignored", file, name);
        }
    }
    return kept;
}

// Line and column (from 1) of the byte at offset, for parse errors: the text itself may
// be a password and is never shown.
std::pair<size_t, size_t> LineColumn(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

void WarnIfReadableByOthers(const std::filesystem::path& file) {
    static std::set<std::string> warned;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || (st.st_mode & 077) == 0 || !warned.insert(file.string()).second) return;
    Log::Warning("Settings file {} can be read by other users (mode {:04o}) and may hold passwords: "
                 "make it private with chmod 600 {}",
                 file.string(), st.st_mode & 07777, file.string());
}

Status LoadFile(const std::filesystem::path& file, bool isOverride) {
    const std::string name = file.string();
    bool missing = false;
    Result<std::string> text = ReadTextFile(file, kMaxTextFileBytes, &missing);
    if (missing) return {};
    auto refuse = [&](std::string why) {
        Status st = Status::Fail(std::move(why));
        Log::Error("{}", st.error());
        return st;
    };
    if (!text) return refuse("Settings file " + text.error() + "; skipped");
    if (isOverride) WarnIfReadableByOthers(file);
    if (!JsonDepthWithin(*text, kMaxDepth))
        return refuse(fmt::format("Settings file {} nests deeper than {} levels; skipped", name, kMaxDepth));
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        auto [line, column] = LineColumn(*text, e.byte > 0 ? e.byte - 1 : 0);
        return refuse(fmt::format("Settings file {} is not valid JSON (line {}, column {}); skipped", name, line,
                                  column));
    } catch (const std::exception&) {
        return refuse(fmt::format("Settings file {} is not valid JSON; skipped", name));
    }
    if (!j.is_object()) return refuse(fmt::format("Settings file {} is not a JSON object; skipped", name));
    Merge(Root(), Known().empty() ? j : KnownPart(j, "", name));
    return {};
}

}  // namespace

namespace Settings {

void SetKnownKeys(std::span<const Key> keys) { Known().assign(keys.begin(), keys.end()); }

Status Load(const std::filesystem::path& defaultsFile, const std::filesystem::path& overrideFile) {
    Status first = LoadFile(defaultsFile, false);
    Status second = LoadFile(overrideFile, true);
    return first ? second : first;
}

Status LoadDefault() {
    return Load(Paths::StreamingAssetsDir() / "settings.json", Paths::DataDir() / "settings.json");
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
