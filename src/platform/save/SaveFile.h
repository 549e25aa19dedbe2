#pragma once
// The save-game serializer: typed values by key in one JSON text file, in the
// level files' format:
//
//   {"iTowerHeight":{"__type":"int32","value":3},"EnemyData":{"__type":"EnemyData","value":{...}}}
//
// one member per key, each {"__type":<tag>,"value":<value>}, written with no
// blank, tab or line break. Readers skip white space between tokens, ignore the
// tag, and take members by name.
//
// Values: bool, integers (int32 and friends), float, std::string, enums (as their
// integer), std::vector of values, std::optional of values (null when empty), and
// records that the game registers by specializing SaveRecord:
//
//   template <> struct SaveRecord<EnemyData> {
//       static void Write(SaveWriter& w, const EnemyData& e) {
//           w.Member("m_category", e.m_category);            // in the order of the file
//           w.Member("m_listFirePattern", e.m_listFirePattern);
//       }
//       static Status Read(const SaveReader& r, EnemyData& e) {
//           if (Status s = r.Get("m_category", e.m_category); !s) return s;
//           return r.Get("m_listFirePattern", e.m_listFirePattern);
//       }
//   };
//
// Reading checks JSON types (a string where an integer belongs is an error) and
// that a number fits its C++ type (an integer read must be a whole number in
// range, a float within float range); whether an enum's number names one of its
// values is the caller's concern. Every error names the key and the file (or the
// source name given for bytes).
//
// Strings are written with the level files' escapes: a backslash before '"', '/',
// '\', U+201C and U+201D; \b \t \n \f \r for those characters; everything else as
// UTF-8. The reader also takes the backslashed typographic quotes and raw control
// characters back, although plain JSON allows neither.
#include "platform/base/Result.h"

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class SaveWriter;
class SaveReader;

// Specialize for a record type: static void Write(SaveWriter&, const T&) and
// static Status Read(const SaveReader&, T&). Read fills a default-constructed T.
template <typename T>
struct SaveRecord;

template <typename T>
concept SaveRecordType = requires(SaveWriter& w, const SaveReader& r, const T& in, T& out) {
    SaveRecord<T>::Write(w, in);
    { SaveRecord<T>::Read(r, out) } -> std::same_as<Status>;
};

namespace SaveDetail {
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace SaveDetail

// Writes one value as compact JSON. Records get one from the document.
class SaveWriter {
public:
    // A member of the record being written, in the order of the calls.
    template <typename T>
    void Member(std::string_view name, const T& value) {
        Separator();
        Quoted(name);
        m_out += ':';
        m_afterName = true;
        Value(value);
    }

    template <typename T>
    void Value(const T& value) {
        using V = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<V, bool>) {
            Bool(value);
        } else if constexpr (std::is_enum_v<V>) {
            Value(static_cast<std::underlying_type_t<V>>(value));
        } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
            Int(static_cast<std::int64_t>(value));
        } else if constexpr (std::is_integral_v<V>) {
            UInt(static_cast<std::uint64_t>(value));
        } else if constexpr (std::is_same_v<V, float>) {
            Float(value);
        } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
            String(std::string_view(value));
        } else if constexpr (SaveDetail::IsOptional<V>::value) {
            if (value) Value(*value);
            else Null();
        } else if constexpr (SaveDetail::IsVector<V>::value) {
            BeginArray();
            for (const auto& item : value) Value(item);
            EndArray();
        } else if constexpr (SaveRecordType<V>) {
            BeginObject();
            SaveRecord<V>::Write(*this, value);
            EndObject();
        } else {
            static_assert(sizeof(V) == 0, "no save form for this type: specialize SaveRecord");
        }
    }

    // The pieces the templates above are made of.
    void Int(std::int64_t v);
    void UInt(std::uint64_t v);
    void Float(float v);  // a non-finite float fails the whole write
    void Bool(bool v);
    void String(std::string_view s);  // text that is not UTF-8 fails the whole write
    void Null();
    void BeginArray();
    void EndArray();
    void BeginObject();
    void EndObject();

    const std::string& Text() const { return m_out; }
    // Empty while the text is writable.
    const std::string& Error() const { return m_error; }

private:
    void Separator();
    void Quoted(std::string_view s);

    struct Frame {
        bool first = true;
    };
    std::string m_out;
    std::vector<Frame> m_frames;
    bool m_afterName = false;
    std::string m_error;
};

// Reads one value of a parsed file. Cheap to copy; valid while the call that
// handed it out runs. A reader from Member or Item refers to the reader it came
// from, which must stay alive while it is used.
class SaveReader {
public:
    // A member of the record being read, into out. A missing member leaves out as
    // it is; members nobody asks for are skipped.
    template <typename T>
    Status Get(std::string_view name, T& out) const {
        std::optional<SaveReader> member = Member(name);
        if (!member) return {};
        return member->Read(out);
    }

    template <typename T>
    Status Read(T& out) const {
        using V = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<V, bool>) {
            return ReadBool(out);
        } else if constexpr (std::is_enum_v<V>) {
            std::underlying_type_t<V> raw{};
            Status s = Read(raw);
            if (s) out = static_cast<V>(raw);
            return s;
        } else if constexpr (std::is_integral_v<V>) {
            constexpr std::int64_t kMin = static_cast<std::int64_t>(std::numeric_limits<V>::min());
            constexpr std::int64_t kMax = std::is_signed_v<V> || sizeof(V) < sizeof(std::int64_t)
                                              ? static_cast<std::int64_t>(std::numeric_limits<V>::max())
                                              : std::numeric_limits<std::int64_t>::max();
            std::int64_t v = 0;
            Status s = ReadInteger(v, kMin, kMax);
            if (s) out = static_cast<V>(v);
            return s;
        } else if constexpr (std::is_same_v<V, float>) {
            return ReadFloat(out);
        } else if constexpr (std::is_same_v<V, std::string>) {
            return ReadString(out);
        } else if constexpr (SaveDetail::IsOptional<V>::value) {
            if (IsNull()) {
                out.reset();
                return {};
            }
            typename V::value_type v{};
            Status s = Read(v);
            if (s) out = std::move(v);
            return s;
        } else if constexpr (SaveDetail::IsVector<V>::value) {
            std::size_t n = 0;
            if (Status s = ArraySize(n); !s) return s;
            V items;
            items.reserve(n);
            if (n > 0) {
                SaveReader at = Item(0);
                for (std::size_t i = 0;; at = at.NextItem()) {
                    typename V::value_type item{};
                    if (Status s = at.Read(item); !s) return s;
                    items.push_back(std::move(item));
                    if (++i == n) break;
                }
            }
            out = std::move(items);
            return {};
        } else if constexpr (SaveRecordType<V>) {
            if (Status s = ExpectObject(); !s) return s;
            return SaveRecord<V>::Read(*this, out);
        } else {
            static_assert(sizeof(V) == 0, "no save form for this type: specialize SaveRecord");
        }
    }

    bool IsNull() const;
    bool Has(std::string_view name) const;
    // The member of an object value, if it is an object and has it.
    std::optional<SaveReader> Member(std::string_view name) const;
    // Fails unless the value is an array.
    Status ArraySize(std::size_t& n) const;
    // Item i of an array value (i < ArraySize).
    SaveReader Item(std::size_t i) const;
    Status ExpectObject() const;

    Status ReadBool(bool& out) const;
    Status ReadInteger(std::int64_t& out, std::int64_t min, std::int64_t max) const;
    Status ReadFloat(float& out) const;
    Status ReadString(std::string& out) const;

    // An error about this value: names the key, the file and the place inside the
    // value ("m_listFirePattern[1]"). The place is spelled out only here, on failure.
    Status Fail(std::string_view what) const;

private:
    friend class SaveDocument;
    struct Context {
        std::string_view key;
        std::string_view source;
        const void* tree;  // the parse the nodes belong to
    };
    // The key's value.
    SaveReader(const void* node, const Context* context) : m_node(node), m_context(context) {}
    // A member (name) or an item (index) of parent's value; parent must outlive it.
    SaveReader(const void* node, const SaveReader* parent, std::string_view name, std::size_t index, bool item)
        : m_node(node), m_context(parent->m_context), m_parent(parent), m_name(name), m_index(index), m_item(item) {}
    std::string Where() const;
    // The item after this one in the same array (this must not be the last).
    SaveReader NextItem() const;

    const void* m_node;  // the parsed JSON value, kept out of this header
    const Context* m_context;
    const SaveReader* m_parent = nullptr;
    std::string_view m_name;  // of a member: its name as the parsed file holds it
    std::size_t m_index = 0;  // of an item
    bool m_item = false;
};

// The members of one save file, in their order. Members this code never put keep
// their place and their value text as read (white space between tokens dropped).
// Copies share the bytes and the parse they were read from.
class SaveDocument {
public:
    // Arrays and objects nested deeper than this (the file's own object counting as
    // one) are refused before parsing: a level file needs four, and a hostile file
    // of thousands would exhaust the stack of whatever walks it.
    static constexpr int kMaxDepth = 64;
    // Larger files are refused unread: a level file is a few hundred bytes, and the
    // parse takes some forty bytes of memory for every value.
    static constexpr std::size_t kMaxBytes = 4u * 1024 * 1024;

    // An empty document; `source` names it in errors.
    explicit SaveDocument(std::string source = {});

    // Reads and checks a file. The error names the file: missing, unreadable, too
    // large, nested too deeply, not JSON, or not one JSON object.
    static Result<SaveDocument> Load(const std::filesystem::path& path);
    // The same over bytes (a level asset, say); `source` names them in errors.
    static Result<SaveDocument> Parse(std::string_view bytes, std::string source);

    bool Has(std::string_view key) const;
    const std::string& Source() const { return m_source; }

    // The key's value. Fails when the key is missing, when its object is not
    // {"value":..} or {"__type":..,"value":..,...} (its second or only member must be
    // "value"), or when the value does not read as T.
    template <typename T>
    Result<T> Read(std::string_view key) const {
        T value{};
        Status s = ReadWith(key, [&value](const SaveReader& r) { return r.Read(value); });
        if (!s) return Result<T>::Fail(s.error());
        return value;
    }

    // Sets the key's value with its type tag and moves the key to the front,
    // dropping earlier members of that key. Saving keys A, B, C one after the other
    // leaves C, B, A, then the other keys in their earlier order. Fails (leaving
    // the document as it was) for a non-finite float or a string that is not UTF-8.
    template <typename T>
    Status Put(std::string_view key, std::string_view tag, const T& value) {
        SaveWriter w;
        w.BeginObject();
        w.Member("__type", tag);
        w.Member("value", value);
        w.EndObject();
        return PutText(key, w);
    }

    // The whole file: "{" members "}".
    std::string ToText() const;
    // Writes the text to path + ".tmp" (creating missing folders), flushes it to
    // disk, then renames it over path: a crash leaves either the old file or the
    // new one, never a part.
    Status WriteAtomic(const std::filesystem::path& path) const;

private:
    static Result<SaveDocument> FromText(std::string text, std::string source);
    Status ReadWith(std::string_view key, const std::function<Status(const SaveReader&)>& read) const;

    struct Entry {
        std::string key;  // decoded name
        // A member read from the file: its place among the file's members, and its
        // parsed value.
        std::uint32_t member = 0;
        const void* node = nullptr;  // null for a put member
        // A member put here: its name token and its whole object, compact.
        bool put = false;
        std::string keyToken;
        std::string valueText;
    };
    Status PutText(std::string_view key, const SaveWriter& w);

    std::string m_source;
    std::shared_ptr<const std::string> m_text;  // the bytes read, without a byte-order mark
    std::shared_ptr<const void> m_tree;         // their parse
    std::vector<Entry> m_entries;
};

// One key saved on its own: loads the file when there is one, puts the key first
// and writes the file back atomically. An existing file that does not read is left
// alone and the save fails.
template <typename T>
Status SaveKey(const std::filesystem::path& path, std::string_view key, std::string_view tag, const T& value) {
    std::error_code ec;
    bool exists = std::filesystem::exists(path, ec);
    Result<SaveDocument> doc = exists ? SaveDocument::Load(path) : Result<SaveDocument>(SaveDocument(path.string()));
    if (!doc) return Status::Fail("Key \"" + std::string(key) + "\" was not saved: " + doc.error());
    if (Status s = doc->Put(key, tag, value); !s) return s;
    if (Status s = doc->WriteAtomic(path); !s) return Status::Fail("Key \"" + std::string(key) + "\" was not saved: " + s.error());
    return {};
}

template <typename T>
Result<T> LoadKey(const std::filesystem::path& path, std::string_view key) {
    Result<SaveDocument> doc = SaveDocument::Load(path);
    if (!doc) return Result<T>::Fail("Key \"" + std::string(key) + "\" could not be read: " + doc.error());
    return doc->Read<T>(key);
}
