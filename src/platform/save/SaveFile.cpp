#include "platform/save/SaveFile.h"

#include "platform/base/Files.h"
#include "platform/format/Format.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;  // keeps member order: "__type" must come before "value"

const Json& Node(const void* p) { return *static_cast<const Json*>(p); }

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// ----- text passes that run before nlohmann sees the file -----

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view WithoutBom(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

// The end of the string token that opens at text[i] (one past its closing quote).
std::size_t StringEnd(std::string_view text, std::size_t i) {
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return text.size();
}

// Drops white space between tokens; tokens stay byte for byte.
std::string Minify(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            std::size_t end = StringEnd(text, i);
            out.append(text.substr(i, end - i));
            i = end;
        } else {
            if (!IsJsonSpace(text[i])) out += text[i];
            ++i;
        }
    }
    return out;
}

// Our files put a backslash before the typographic quotes and leave control
// characters other than \b \t \n \f \r raw; plain JSON takes neither, so both are
// made standard before parsing.
std::string ToStandardJson(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!inString) {
            inString = c == '"';
            out += c;
            // nlohmann reads "-0" as the integer 0; keep the sign of our floats' -0.
            bool exponent = i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E');
            if (c == '-' && !exponent && text.substr(i + 1, 1) == "0") {
                char after = i + 2 < text.size() ? text[i + 2] : ' ';
                if (after != '.' && after != 'e' && after != 'E' && !(after >= '0' && after <= '9')) {
                    out += "0.0";
                    ++i;
                }
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            std::string_view next = text.substr(i + 1, 3);
            if (next == "\xE2\x80\x9C" || next == "\xE2\x80\x9D") continue;  // drop the backslash
            out += c;
            out += text[++i];
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            inString = c != '"';
            out += c;
        }
    }
    return out;
}

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string CleanMessage(const char* what) {
    std::string_view m(what);
    if (!m.empty() && m.front() == '[') {
        std::size_t end = m.find("] ");
        if (end != std::string_view::npos) m.remove_prefix(end + 2);
    }
    return std::string(m);
}

bool ParseJson(std::string_view text, Json& out, std::string& error) {
    try {
        out = Json::parse(ToStandardJson(text));
        return true;
    } catch (const Json::exception& e) {
        error = CleanMessage(e.what());
        return false;
    }
}

// The end of the value token that starts at text[i] in compact text.
std::size_t ValueEnd(std::string_view text, std::size_t i) {
    int depth = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            i = StringEnd(text, i);
            if (depth == 0) return i;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return i;  // the end of the enclosing object
            if (--depth == 0) return i + 1;
        } else if (c == ',' && depth == 0) {
            return i;
        }
        ++i;
    }
    return i;
}

const char* TypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "something else";
    }
}

// The length of the UTF-8 sequence at s[i], or 0 when it is not valid UTF-8
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) return 1;
    std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (len == 0 || b > 0xF4 || i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    unsigned char b1 = byte(i + 1);
    if (b == 0xE0 && b1 < 0xA0) return 0;  // overlong
    if (b == 0xED && b1 >= 0xA0) return 0;  // surrogate
    if (b == 0xF0 && b1 < 0x90) return 0;  // overlong
    if (b == 0xF4 && b1 >= 0x90) return 0;  // past U+10FFFF
    return len;
}

}  // namespace

// ----- SaveWriter -----

void SaveWriter::Separator() {
    if (m_afterName) {
        m_afterName = false;
        return;
    }
    if (m_frames.empty()) return;
    if (!m_frames.back().first) m_out += ',';
    m_frames.back().first = false;
}

void SaveWriter::Int(std::int64_t v) {
    Separator();
    m_out += std::to_string(v);
}

void SaveWriter::UInt(std::uint64_t v) {
    Separator();
    m_out += std::to_string(v);
}

void SaveWriter::Float(float v) {
    Separator();
    if (!std::isfinite(v) && m_error.empty()) m_error = "a float is " + Format::Float32(v) + ", which JSON cannot hold";
    m_out += Format::Float32(v);
}

void SaveWriter::Bool(bool v) {
    Separator();
    m_out += v ? "true" : "false";
}

void SaveWriter::Null() {
    Separator();
    m_out += "null";
}

void SaveWriter::String(std::string_view s) {
    Separator();
    Quoted(s);
}

void SaveWriter::Quoted(std::string_view s) {
    m_out += '"';
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = Utf8Length(s, i);
        if (len == 0) {
            if (m_error.empty()) m_error = "a string is not valid UTF-8";
            len = 1;
        }
        std::string_view ch = s.substr(i, len);
        i += len;
        if (ch == "\"" || ch == "/" || ch == "\\" || ch == "\xE2\x80\x9C" || ch == "\xE2\x80\x9D") {
            m_out += '\\';
            m_out += ch;
        } else if (ch == "\b") {
            m_out += "\\b";
        } else if (ch == "\t") {
            m_out += "\\t";
        } else if (ch == "\n") {
            m_out += "\\n";
        } else if (ch == "\f") {
            m_out += "\\f";
        } else if (ch == "\r") {
            m_out += "\\r";
        } else {
            m_out += ch;
        }
    }
    m_out += '"';
}

void SaveWriter::BeginArray() {
    Separator();
    m_frames.push_back({});
    m_out += '[';
}

void SaveWriter::EndArray() {
    if (!m_frames.empty()) m_frames.pop_back();
    m_out += ']';
}

void SaveWriter::BeginObject() {
    Separator();
    m_frames.push_back({});
    m_out += '{';
}

void SaveWriter::EndObject() {
    if (!m_frames.empty()) m_frames.pop_back();
    m_out += '}';
}

// ----- SaveReader -----

Status SaveReader::Fail(std::string_view what) const {
    std::string text = "Key " + Quote(m_context->key) + " in file " + std::string(m_context->source) + ": ";
    if (!m_where.empty()) text += m_where + ": ";
    return Status::Fail(text + std::string(what));
}

bool SaveReader::IsNull() const { return Node(m_node).is_null(); }

bool SaveReader::Has(std::string_view name) const { return Member(name).has_value(); }

std::optional<SaveReader> SaveReader::Member(std::string_view name) const {
    const Json& j = Node(m_node);
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(std::string(name));
    if (it == j.end()) return std::nullopt;
    return SaveReader(&*it, m_context, m_where.empty() ? std::string(name) : m_where + "." + std::string(name));
}

Status SaveReader::ArraySize(std::size_t& n) const {
    const Json& j = Node(m_node);
    if (!j.is_array()) return Fail(std::string("expected an array, found ") + TypeName(j));
    n = j.size();
    return {};
}

SaveReader SaveReader::Item(std::size_t i) const {
    return SaveReader(&Node(m_node)[i], m_context, m_where + "[" + std::to_string(i) + "]");
}

Status SaveReader::ExpectObject() const {
    const Json& j = Node(m_node);
    if (!j.is_object()) return Fail(std::string("expected an object, found ") + TypeName(j));
    return {};
}

Status SaveReader::ReadBool(bool& out) const {
    const Json& j = Node(m_node);
    if (!j.is_boolean()) return Fail(std::string("expected a boolean, found ") + TypeName(j));
    out = j.get<bool>();
    return {};
}

Status SaveReader::ReadInteger(std::int64_t& out, std::int64_t min, std::int64_t max) const {
    const Json& j = Node(m_node);
    std::int64_t v = 0;
    if (j.is_number_unsigned()) {
        std::uint64_t u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(max)) return Fail(std::to_string(u) + " is out of range");
        v = static_cast<std::int64_t>(u);
    } else if (j.is_number_integer()) {
        v = j.get<std::int64_t>();
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        if (d != std::trunc(d)) return Fail("expected an integer, found " + j.dump());
        // 2^63 bounds what an int64 can take without undefined behaviour.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return Fail(j.dump() + " is out of range");
        v = static_cast<std::int64_t>(d);
    } else {
        return Fail(std::string("expected an integer, found ") + TypeName(j));
    }
    if (v < min || v > max) return Fail(std::to_string(v) + " is out of range");
    out = v;
    return {};
}

Status SaveReader::ReadFloat(float& out) const {
    const Json& j = Node(m_node);
    if (!j.is_number()) return Fail(std::string("expected a number, found ") + TypeName(j));
    double d = j.get<double>();
    if (std::fabs(d) > FLT_MAX) return Fail(j.dump() + " is out of float range");
    out = static_cast<float>(d);
    return {};
}

Status SaveReader::ReadString(std::string& out) const {
    const Json& j = Node(m_node);
    if (!j.is_string()) return Fail(std::string("expected a string, found ") + TypeName(j));
    out = j.get<std::string>();
    return {};
}

// ----- SaveDocument -----

SaveDocument::SaveDocument(std::string source) : m_source(std::move(source)) {}

Result<SaveDocument> SaveDocument::Load(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return Result<SaveDocument>::Fail("File " + name + " was not found");
    if (!std::filesystem::is_regular_file(status)) return Result<SaveDocument>::Fail("File " + name + " is not a regular file");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) return Result<SaveDocument>::Fail("Cannot read file " + name + ": " + std::strerror(errno));
    return Parse(bytes.str(), name);
}

Result<SaveDocument> SaveDocument::Parse(std::string_view bytes, std::string source) {
    std::string_view text = WithoutBom(bytes);
    Json root;
    std::string error;
    if (!ParseJson(text, root, error)) return Result<SaveDocument>::Fail("File " + source + " is not valid JSON: " + error);
    if (!root.is_object()) return Result<SaveDocument>::Fail("File " + source + " does not hold a JSON object");

    // The parse above vouches for the structure; cut the compact text into members.
    SaveDocument doc(std::move(source));
    const std::string compact = Minify(text);
    std::string_view c = compact;
    std::size_t i = 1;  // past '{'
    while (i < c.size() && c[i] == '"') {
        std::size_t keyEnd = StringEnd(c, i);
        std::size_t valueStart = keyEnd + 1;  // past ':'
        std::size_t valueEnd = ValueEnd(c, valueStart);
        Entry e;
        e.keyToken = std::string(c.substr(i, keyEnd - i));
        e.valueText = std::string(c.substr(valueStart, valueEnd - valueStart));
        Json key;
        if (!ParseJson(e.keyToken, key, error) || !key.is_string()) {
            return Result<SaveDocument>::Fail("File " + doc.m_source + " has an unreadable key " + e.keyToken);
        }
        e.key = key.get<std::string>();
        doc.m_entries.push_back(std::move(e));
        i = valueEnd + 1;  // past ',' or the final '}'
    }
    return doc;
}

bool SaveDocument::Has(std::string_view key) const {
    for (const Entry& e : m_entries) {
        if (e.key == key) return true;
    }
    return false;
}

Status SaveDocument::ReadWith(std::string_view key, const std::function<Status(const SaveReader&)>& read) const {
    const Entry* entry = nullptr;
    for (const Entry& e : m_entries) {
        if (e.key == key) {
            entry = &e;
            break;
        }
    }
    const std::string where = "Key " + Quote(key) + " in file " + m_source;
    if (!entry) return Status::Fail("Key " + Quote(key) + " was not found in file " + m_source);

    Json object;
    std::string error;
    if (!ParseJson(entry->valueText, object, error)) return Status::Fail(where + ": " + error);
    if (!object.is_object()) return Status::Fail(where + " is " + TypeName(object) + ", not an object with \"__type\" and \"value\"");
    // {"value":v} alone, or "__type" first and "value" second.
    auto it = object.begin();
    if (object.size() > 1 && it.key() == "__type") ++it;
    if (it == object.end() || it.key() != "value" || (it == object.begin() && object.size() > 1)) {
        return Status::Fail(where + " does not hold \"value\" as its second or only member");
    }
    SaveReader::Context context{key, m_source};
    return read(SaveReader(&it.value(), &context, {}));
}

Status SaveDocument::PutText(std::string_view key, const SaveWriter& w) {
    SaveWriter keyWriter;
    keyWriter.String(key);
    const std::string& error = !keyWriter.Error().empty() ? keyWriter.Error() : w.Error();
    if (!error.empty()) return Status::Fail("Key " + Quote(key) + " was not saved in file " + m_source + ": " + error);
    std::erase_if(m_entries, [&](const Entry& e) { return e.key == key; });
    m_entries.insert(m_entries.begin(), Entry{std::string(key), keyWriter.Text(), w.Text()});
    return {};
}

std::string SaveDocument::ToText() const {
    std::string out = "{";
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i > 0) out += ',';
        out += m_entries[i].keyToken;
        out += ':';
        out += m_entries[i].valueText;
    }
    out += '}';
    return out;
}

Status SaveDocument::WriteAtomic(const std::filesystem::path& path) const { return WriteFileAtomic(path, ToText()); }
