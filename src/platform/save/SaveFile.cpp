/*
 * Reads JSON save documents into a flat node tree and writes them back, keeping the tokens of
 * untouched members as they were. Load and Parse lead to FromText, which parses the text and makes
 * one entry for each outer member. ReadWith finds an entry, checks its wrapper object and passes a
 * SaveReader on its value to the callback; PutText swaps in text gathered by a SaveWriter. ToText
 * joins both kinds of entry. Entries point into the tree and are matched to the text by member
 * number, so neither may change after loading.
 */
#include "platform/save/SaveFile.h"

#include "platform/base/Files.h"
#include "platform/format/Format.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using Json = nlohmann::json;  // only its lexer and parser: the values go into a Tree

// A parsed file, flat: each value a node, a container's children right after it in
// order, member names and strings in one pool. No allocation per value, members in
// file order ("__type" must come before "value"), and the first of a repeated name
// is the one found. 32-bit offsets do: a save file is at most kMaxBytes.
struct TreeNode {
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint32_t count = 0;  // items or members
    // Lets a walk step over a whole value. In [1,[2,3],4] the nodes are 0 for the outer array, 1
    // for the 1, 2 for the inner array, 3 and 4 for its items, and 5 for the 4; node 2 has end 5,
    // its next sibling.
    std::uint32_t end = 0;    // one past the last node of this value
    std::uint32_t keyOffset = 0, keyLength = 0;    // the member name, for members
    std::uint32_t textOffset = 0, textLength = 0;  // a string's text
    // kind tells which of these holds the number: Integer, Unsigned or Float in that order.
    union {
        std::int64_t integer = 0;
        std::uint64_t unsignedInteger;
        double number;
    };
};

struct Tree {
    std::vector<TreeNode> nodes;
    std::string pool;
    // The view points into the pool, so it holds only while the tree lives and the pool does not
    // grow. Nodes keep offsets because the pool may move during a parse.
    std::string_view Key(const TreeNode& n) const { return std::string_view(pool).substr(n.keyOffset, n.keyLength); }
    std::string_view Text(const TreeNode& n) const { return std::string_view(pool).substr(n.textOffset, n.textLength); }
};

// nlohmann's SAX events into a Tree.
class TreeBuilder {
public:
    TreeBuilder(Tree& tree, int maxDepth) : m_tree(tree), m_maxDepth(maxDepth) {}
    const std::string& Error() const { return m_error; }
    bool TooDeep() const { return m_tooDeep; }

    // Returning false from a handler makes sax_parse stop and fail; true goes on to the next
    // event.
    bool null() { return Leaf(TreeNode::Kind::Null); }
    bool boolean(bool v) { return Leaf(TreeNode::Kind::Boolean, [v](TreeNode& n) { n.boolean = v; }); }
    bool number_integer(Json::number_integer_t v) {
        // Only negative numbers come here, so a 0 was written "-0": our writer's float
        // -0, whose sign a float read must keep.
        if (v == 0) return Leaf(TreeNode::Kind::Float, [](TreeNode& n) { n.number = -0.0; });
        return Leaf(TreeNode::Kind::Integer, [v](TreeNode& n) { n.integer = v; });
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return Leaf(TreeNode::Kind::Unsigned, [v](TreeNode& n) { n.unsignedInteger = v; });
    }
    // Integers too large for 64 bits also come here, as doubles, so they lose their low digits.
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        return Leaf(TreeNode::Kind::Float, [v](TreeNode& n) { n.number = v; });
    }
    bool string(Json::string_t& v) {
        return Leaf(TreeNode::Kind::String, [&](TreeNode& n) {
            n.textOffset = static_cast<std::uint32_t>(m_tree.pool.size());
            n.textLength = static_cast<std::uint32_t>(v.size());
            m_tree.pool += v;
        });
    }
    bool binary(Json::binary_t&) { return false; }  // never from JSON text
    bool start_object(std::size_t) { return Open(TreeNode::Kind::Object); }
    bool start_array(std::size_t) { return Open(TreeNode::Kind::Array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(Json::string_t& k) {
        // Kept until the next Add, which is for this member's value: the parser reports a name
        // just before its value. A container takes its name on opening, before the names inside it
        // overwrite these fields.
        m_keyOffset = static_cast<std::uint32_t>(m_tree.pool.size());
        m_keyLength = static_cast<std::uint32_t>(k.size());
        m_tree.pool += k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e);

private:
    // Appends a node and counts it in the innermost open container. The returned reference holds
    // only until the next Add, since the vector may move; for the same reason the parent is
    // updated before the push.
    TreeNode& Add(TreeNode::Kind kind) {
        TreeNode n;
        n.kind = kind;
        if (!m_open.empty()) {
            TreeNode& parent = m_tree.nodes[m_open.back()];
            ++parent.count;
            if (parent.kind == TreeNode::Kind::Object) {
                n.keyOffset = m_keyOffset;
                n.keyLength = m_keyLength;
            }
        }
        m_tree.nodes.push_back(n);
        return m_tree.nodes.back();
    }
    template <typename Fill = void (*)(TreeNode&)>
    bool Leaf(TreeNode::Kind kind, Fill fill = [](TreeNode&) {}) {
        TreeNode& n = Add(kind);
        fill(n);
        // A leaf has nothing below it, so its end is its own index plus one.
        n.end = static_cast<std::uint32_t>(m_tree.nodes.size());
        return true;
    }
    // The parser itself keeps its own stack, but whatever walks a deep tree after it
    // may not; the limit stops the parse the moment it is passed.
    bool Open(TreeNode::Kind kind) {
        // Exactly m_maxDepth levels are let through. The flag tells ParseTree that the stop came
        // from here and not from bad JSON.
        if (++m_depth > m_maxDepth) {
            m_tooDeep = true;
            return false;
        }
        Add(kind);
        m_open.push_back(m_tree.nodes.size() - 1);
        return true;
    }
    bool Close() {
        --m_depth;
        // Everything inside has been added by now, so the size of the list is one past the last
        // descendant.
        m_tree.nodes[m_open.back()].end = static_cast<std::uint32_t>(m_tree.nodes.size());
        m_open.pop_back();
        return true;
    }

    Tree& m_tree;
    const int m_maxDepth;
    int m_depth = 0;
    bool m_tooDeep = false;
    // The containers still open, innermost last, as indices because pointers would not survive the
    // growth of the node list.
    std::vector<std::size_t> m_open;
    std::uint32_t m_keyOffset = 0, m_keyLength = 0;
    std::string m_error;
};

// Readers and entries hold their nodes as void pointers; the pointer must come from a Tree's node
// list.
const TreeNode& NodeOf(const void* p) { return *static_cast<const TreeNode*>(p); }

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// ----- text passes that run before nlohmann sees the file -----

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the string token that opens at text[i] (one past its closing quote).
std::size_t StringEnd(std::string_view text, std::size_t i) {
    for (++i; i < text.size(); ++i) {
        // The character after a backslash is skipped, so an escaped quote does not end the token,
        // and neither does the second half of an escaped backslash.
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    // An unclosed string runs to the end of the text.
    return text.size();
}

// Appends text with the white space between tokens dropped; tokens stay byte for byte.
void AppendCompact(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            std::size_t end = StringEnd(text, i);
            // Strings go over whole, so spaces inside them stay: {"a b" : 1} becomes {"a b":1}.
            out.append(text.substr(i, end - i));
            i = end;
        } else {
            if (!IsJsonSpace(text[i])) out += text[i];
            ++i;
        }
    }
}

// Where the members of the outer object stand in a text that parses: each member's
// name token and its value, white space around them left out.
struct MemberSpan {
    std::string_view key;
    std::string_view value;
};

// Follows bracket depth and takes only depth 1 punctuation as structure; StringEnd jumps over
// strings, so brackets and commas in them do not count. From {"a" : [1, 2] , "b":3} come "a" with
// [1, 2] and "b" with 3. Spans keep the file's order and include repeated names, which is what
// lets ToText index them by member number.
std::vector<MemberSpan> MemberSpans(std::string_view text) {
    std::vector<MemberSpan> members;
    int depth = 0;
    bool expectKey = false, inValue = false;
    std::size_t keyBegin = 0, keyEnd = 0, valueBegin = std::string_view::npos;
    std::size_t lastEnd = 0;  // one past the last token byte
    auto close = [&] {
        members.push_back({text.substr(keyBegin, keyEnd - keyBegin), text.substr(valueBegin, lastEnd - valueBegin)});
        inValue = false;
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (IsJsonSpace(c)) {
            ++i;
            continue;
        }
        // The first token byte after the colon starts the value, whatever its kind.
        if (depth == 1 && inValue && valueBegin == std::string_view::npos && c != ',' && c != '}')
            valueBegin = i;
        if (c == '"') {
            const std::size_t end = StringEnd(text, i);
            if (depth == 1 && expectKey) {
                keyBegin = i;
                keyEnd = end;
                expectKey = false;
            }
            lastEnd = i = end;
            continue;
        }
        if (c == '{' || c == '[') {
            if (++depth == 1) expectKey = true;
        } else if (c == '}' || c == ']') {
            // The last member has no comma after it, so the closing brace ends it, before the
            // depth drops. In an empty object inValue is false and nothing is added.
            if (depth == 1 && inValue) close();
            --depth;
        } else if (depth == 1 && c == ':') {
            inValue = true;
            valueBegin = std::string_view::npos;
        } else if (depth == 1 && c == ',') {
            if (inValue) close();
            expectKey = true;
        }
        // Moved only after close has run, so a value ends at its own last byte and not at the
        // comma or brace that closed it.
        lastEnd = ++i;
    }
    return members;
}

// Whether nlohmann's refusal of a text may come from our own escapes (see below).
bool HasOwnEscapes(std::string_view text) {
    // Looks only inside strings, for a raw control character or a backslash before a typographic
    // quote. ParseTree asks this to decide whether a second parse could help.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (static_cast<unsigned char>(text[i]) < 0x20) return true;
            if (text[i] == '\\') {
                std::string_view next = text.substr(i + 1, 3);
                if (next == "\xE2\x80\x9C" || next == "\xE2\x80\x9D") return true;
                // Steps over the escaped character, so that an escaped quote does not look like
                // the end of the string.
                ++i;
            }
        }
    }
    return false;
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
        } else if (c == '\\' && i + 1 < text.size()) {
            // The typographic quotes take three bytes each in UTF-8, so three are compared. After
            // the backslash is dropped, the loop copies those bytes as ordinary text.
            std::string_view next = text.substr(i + 1, 3);
            if (next == "\xE2\x80\x9C" || next == "\xE2\x80\x9D") continue;  // drop the backslash
            out += c;
            // The pair is copied together. Otherwise the second half of an escaped backslash could
            // be taken for the start of an escape before a typographic quote.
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

bool TreeBuilder::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    m_error = CleanMessage(e.what());
    return false;
}

enum class ParseOutcome { Ok, NotJson, TooDeep };

// Text nlohmann takes as it is; ours, with its own escapes, only once made standard,
// which costs a copy: so that is tried only after a plain parse refused the text.
ParseOutcome ParseTree(std::string_view text, Tree& out, std::string& error) {
    // About one value in every ten bytes of a level file; a few grow once.
    out.nodes.reserve(std::min<std::size_t>(text.size() / 8 + 1, 1024));
    out.pool.reserve(std::min<std::size_t>(text.size() / 2, 16384));
    for (bool standard : {false, true}) {
        // A refused first parse leaves the nodes it had already built, so the second starts empty.
        out.nodes.clear();
        out.pool.clear();
        TreeBuilder builder(out, SaveDocument::kMaxDepth);
        bool ok = false;
        if (standard) {
            // This copy may go at the end of the block, since the tree keeps names and strings in
            // its own pool.
            const std::string standardText = ToStandardJson(text);
            ok = Json::sax_parse(standardText.data(), standardText.data() + standardText.size(), &builder);
        } else {
            ok = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
        }
        if (ok) return ParseOutcome::Ok;
        // Escapes do not change the nesting, so a second try would be refused too.
        if (builder.TooDeep()) return ParseOutcome::TooDeep;
        // The message comes from the last parse made: the first when the text has none of our
        // escapes, otherwise the second, whose positions refer to the converted text.
        if (standard || !HasOwnEscapes(text)) {
            error = builder.Error();
            return ParseOutcome::NotJson;
        }
    }
    return ParseOutcome::NotJson;
}

const char* TypeName(const TreeNode& n) {
    switch (n.kind) {
        case TreeNode::Kind::Null: return "null";
        case TreeNode::Kind::Boolean: return "a boolean";
        case TreeNode::Kind::Integer:
        case TreeNode::Kind::Unsigned: return "an integer";
        case TreeNode::Kind::Float: return "a number";
        case TreeNode::Kind::String: return "a string";
        case TreeNode::Kind::Array: return "an array";
        case TreeNode::Kind::Object: return "an object";
    }
    return "something else";
}

// A float as nlohmann prints it, for error texts.
std::string FloatText(double d) { return Json(d).dump(); }

// The member called name among an object's members, the first of that name.
const TreeNode* FindMember(const Tree& tree, const TreeNode& object, std::string_view name) {
    const TreeNode* base = tree.nodes.data();
    // Pointer arithmetic finds the object's index, so object must be a node of this very tree.
    // From there the walk goes from member to member by end, and its cost does not depend on how
    // much each holds.
    std::size_t at = static_cast<std::size_t>(&object - base) + 1;
    for (std::size_t k = 0; k < object.count; ++k) {
        const TreeNode& member = base[at];
        if (tree.Key(member) == name) return &member;
        at = member.end;
    }
    return nullptr;
}

// The length of the UTF-8 sequence at s[i], or 0 when it is not valid UTF-8
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) return 1;
    // Lead bytes 0x80 to 0xC1 give 0: continuation bytes cannot start a sequence, and 0xC0 and
    // 0xC1 could only begin overlong forms. 0xE2, the first byte of a typographic quote, gives 3.
    std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    // A sequence cut off by the end of the string is refused before its missing bytes are read.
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
    // Runs before a value is written and puts the comma in front of it. A value right after its
    // member name takes none, the first in a container takes none, and later ones do, so 1 and 2
    // in an array give [1,2]. Outside any container there is nothing to separate.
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
    // Only the first error is kept. Writing goes on, but PutText refuses a writer that holds an
    // error, so this text does not reach a document.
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
            // An invalid byte is passed over singly, so the loop always advances and the rest is
            // still written.
            len = 1;
        }
        std::string_view ch = s.substr(i, len);
        i += len;
        // Slashes are escaped as well, so a/b is written a\/b. The backslash before a typographic
        // quote is the one ToStandardJson takes out again.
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
    // The comma belongs to the enclosing container, so it is settled before the new frame is
    // pushed. After the matching end, the outer frame is current again and already knows it holds
    // a value.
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

std::string SaveReader::Where() const {
    // Builds the path from the outside in by asking the parent first, such as items[2].id. The
    // reader at the top has no parent and gives an empty path, which Fail leaves out of its
    // message.
    if (!m_parent) return {};
    std::string where = m_parent->Where();
    if (m_item) return where + "[" + std::to_string(m_index) + "]";
    if (!where.empty()) where += '.';
    return where + std::string(m_name);
}

Status SaveReader::Fail(std::string_view what) const {
    std::string text = "Key " + Quote(m_context->key) + " in file " + std::string(m_context->source) + ": ";
    const std::string where = Where();
    if (!where.empty()) text += where + ": ";
    return Status::Fail(text + std::string(what));
}

namespace {
const Tree& TreeOf(const void* tree) { return *static_cast<const Tree*>(tree); }
}  // namespace

bool SaveReader::IsNull() const { return NodeOf(m_node).kind == TreeNode::Kind::Null; }

// A member whose value is null counts as present; on anything but an object the answer is false.
bool SaveReader::Has(std::string_view name) const { return Member(name).has_value(); }

std::optional<SaveReader> SaveReader::Member(std::string_view name) const {
    const TreeNode& n = NodeOf(m_node);
    if (n.kind != TreeNode::Kind::Object) return std::nullopt;
    const Tree& tree = TreeOf(m_context->tree);
    const TreeNode* member = FindMember(tree, n, name);
    if (!member) return std::nullopt;
    // The child points back to this reader for its error path, so this reader must outlive it. Its
    // name is the tree's copy, as the caller's view may go sooner.
    return SaveReader(member, this, tree.Key(*member), 0, false);
}

Status SaveReader::ArraySize(std::size_t& n) const {
    const TreeNode& node = NodeOf(m_node);
    if (node.kind != TreeNode::Kind::Array) return Fail(std::string("expected an array, found ") + TypeName(node));
    n = node.count;
    return {};
}

SaveReader SaveReader::Item(std::size_t i) const {
    // An array's first item is the node right after it; i further steps by end reach the one
    // wanted. i must be below the count from ArraySize. For a walk over a long array NextItem is
    // cheaper, at one step an item.
    const TreeNode* item = static_cast<const TreeNode*>(m_node) + 1;
    const TreeNode* base = TreeOf(m_context->tree).nodes.data();
    for (std::size_t k = 0; k < i; ++k) item = base + item->end;
    return SaveReader(item, this, {}, i, true);
}

SaveReader SaveReader::NextItem() const {
    const TreeNode* base = TreeOf(m_context->tree).nodes.data();
    // For readers that Item or NextItem gave. Nothing here tells the last item from the others, so
    // the caller counts against ArraySize. The parent stays the array, not the previous item,
    // which keeps the error path flat.
    return SaveReader(base + NodeOf(m_node).end, m_parent, {}, m_index + 1, true);
}

Status SaveReader::ExpectObject() const {
    const TreeNode& n = NodeOf(m_node);
    if (n.kind != TreeNode::Kind::Object) return Fail(std::string("expected an object, found ") + TypeName(n));
    return {};
}

Status SaveReader::ReadBool(bool& out) const {
    const TreeNode& n = NodeOf(m_node);
    if (n.kind != TreeNode::Kind::Boolean) return Fail(std::string("expected a boolean, found ") + TypeName(n));
    out = n.boolean;
    return {};
}

// Takes a whole number in whatever form it was written: 3 and 3.0 both give 3, 3.5 fails, and -0,
// held as a float, gives 0. out is set only on success.
Status SaveReader::ReadInteger(std::int64_t& out, std::int64_t min, std::int64_t max) const {
    const TreeNode& n = NodeOf(m_node);
    std::int64_t v = 0;
    if (n.kind == TreeNode::Kind::Unsigned) {
        std::uint64_t u = n.unsignedInteger;
        // Compared before the cast, because a number above the int64 range would turn negative:
        // with max 255, 300 is refused here.
        if (u > static_cast<std::uint64_t>(max)) return Fail(std::to_string(u) + " is out of range");
        v = static_cast<std::int64_t>(u);
    } else if (n.kind == TreeNode::Kind::Integer) {
        v = n.integer;
    } else if (n.kind == TreeNode::Kind::Float) {
        double d = n.number;
        if (d != std::trunc(d)) return Fail("expected an integer, found " + FloatText(d));
        // 2^63 bounds what an int64 can take without undefined behaviour.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return Fail(FloatText(d) + " is out of range");
        v = static_cast<std::int64_t>(d);
    } else {
        return Fail(std::string("expected an integer, found ") + TypeName(n));
    }
    if (v < min || v > max) return Fail(std::to_string(v) + " is out of range");
    out = v;
    return {};
}

Status SaveReader::ReadFloat(float& out) const {
    const TreeNode& n = NodeOf(m_node);
    double d = 0;
    switch (n.kind) {
        case TreeNode::Kind::Integer: d = static_cast<double>(n.integer); break;
        case TreeNode::Kind::Unsigned: d = static_cast<double>(n.unsignedInteger); break;
        case TreeNode::Kind::Float: d = n.number; break;
        default: return Fail(std::string("expected a number, found ") + TypeName(n));
    }
    // The check comes before the cast, as a double beyond the float range has no float value: 1e39
    // is refused. Within range the value is only rounded, so 16777217 becomes 16777216.
    if (std::fabs(d) > FLT_MAX) return Fail(FloatText(d) + " is out of float range");
    out = static_cast<float>(d);
    return {};
}

Status SaveReader::ReadString(std::string& out) const {
    const TreeNode& n = NodeOf(m_node);
    if (n.kind != TreeNode::Kind::String) return Fail(std::string("expected a string, found ") + TypeName(n));
    // A copy, so the string outlives the tree.
    out = std::string(TreeOf(m_context->tree).Text(n));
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
    // Refused before it is read into memory.
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxBytes) {
        return Result<SaveDocument>::Fail("File " + name + " is " + std::to_string(size) + " bytes, more than the " +
                                          std::to_string(kMaxBytes) + " a save file may hold");
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    // An empty file passes: inserting nothing marks only bytes as failed, not in. The parser then
    // refuses the empty text.
    if (!in || in.bad()) return Result<SaveDocument>::Fail("Cannot read file " + name + ": " + std::strerror(errno));
    return FromText(std::move(bytes).str(), name);
}

Result<SaveDocument> SaveDocument::Parse(std::string_view bytes, std::string source) {
    return FromText(std::string(bytes), std::move(source));
}

Result<SaveDocument> SaveDocument::FromText(std::string bytes, std::string source) {
    // Checked here too, since Parse does not go through Load and a file can grow after its size
    // was asked.
    if (bytes.size() > kMaxBytes) {
        return Result<SaveDocument>::Fail("File " + source + " is " + std::to_string(bytes.size()) +
                                          " bytes, more than the " + std::to_string(kMaxBytes) + " a save file may hold");
    }
    // A UTF-8 byte order mark is dropped, so the kept text starts with the JSON itself. On a
    // shorter text substr gives what there is, which does not match.
    if (std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF") bytes.erase(0, 3);
    auto text = std::make_shared<const std::string>(std::move(bytes));

    auto tree = std::make_shared<Tree>();
    std::string error;
    switch (ParseTree(*text, *tree, error)) {
        case ParseOutcome::Ok: break;
        case ParseOutcome::TooDeep:
            return Result<SaveDocument>::Fail("File " + source + " nests arrays and objects deeper than " +
                                              std::to_string(kMaxDepth) + " levels");
        case ParseOutcome::NotJson: return Result<SaveDocument>::Fail("File " + source + " is not valid JSON: " + error);
    }
    // A successful parse has added at least one value, so front exists.
    const TreeNode& root = tree->nodes.front();
    if (root.kind != TreeNode::Kind::Object)
        return Result<SaveDocument>::Fail("File " + source + " does not hold a JSON object");

    // One entry a member, in the file's order; the text of each is found only when
    // the document is written back.
    SaveDocument doc(std::move(source));
    doc.m_entries.reserve(root.count);
    // The root is node 0 and its first member node 1; stepping by end skips what the members
    // contain.
    std::size_t at = 1;
    for (std::uint32_t k = 0; k < root.count; ++k) {
        const TreeNode& member = tree->nodes[at];
        Entry e;
        e.key = std::string(tree->Key(member));
        // The member's place in the loaded file, which stays the same when entries are later
        // removed or put in front.
        e.member = k;
        // The pointer stays good because the tree no longer grows and the document keeps it alive
        // through m_tree.
        e.node = &member;
        doc.m_entries.push_back(std::move(e));
        at = member.end;
    }
    doc.m_text = std::move(text);
    doc.m_tree = std::move(tree);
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
            // The first entry of a repeated name wins, as in FindMember.
            entry = &e;
            break;
        }
    }
    if (!entry) return Status::Fail("Key " + Quote(key) + " was not found in file " + m_source);
    auto where = [&] { return "Key " + Quote(key) + " in file " + m_source; };

    // Holds the tree of a member that was put and has no node in the loaded one. It lives only for
    // this call.
    Tree parsed;
    const Tree* tree = static_cast<const Tree*>(m_tree.get());
    const TreeNode* object = static_cast<const TreeNode*>(entry->node);
    if (!object) {
        // A member put here: its own text.
        std::string error;
        if (ParseTree(entry->valueText, parsed, error) != ParseOutcome::Ok) return Status::Fail(where() + ": " + error);
        tree = &parsed;
        object = &parsed.nodes.front();
    }
    if (object->kind != TreeNode::Kind::Object)
        return Status::Fail(where() + " is " + TypeName(*object) + ", not an object with \"__type\" and \"value\"");
    // {"value":v} alone, or "__type" first and "value" second.
    const TreeNode* first = object + 1;
    const TreeNode* chosen = first;
    // The second member starts where the first one ends.
    if (object->count > 1 && tree->Key(*first) == "__type") chosen = tree->nodes.data() + first->end;
    // The count is tested first, as an empty object has no member to look at.
    // {"__type":"int","value":5} gives 5; {"value":5,"x":1} is refused because a leading "value"
    // must stand alone.
    if (object->count == 0 || tree->Key(*chosen) != "value" || (chosen == first && object->count > 1)) {
        return Status::Fail(where() + " does not hold \"value\" as its second or only member");
    }
    // The context lives on this stack frame, and the reader points to it, so the callback must not
    // keep the reader or its children.
    SaveReader::Context context{key, m_source, tree};
    return read(SaveReader(chosen, &context));
}

Status SaveDocument::PutText(std::string_view key, const SaveWriter& w) {
    // Writing the key as a string value gives it the same escapes and UTF-8 check as any other
    // text.
    SaveWriter keyWriter;
    keyWriter.String(key);
    const std::string& error = !keyWriter.Error().empty() ? keyWriter.Error() : w.Error();
    // Returns before any entry is touched, so a failed put leaves the old value in place.
    if (!error.empty()) return Status::Fail("Key " + Quote(key) + " was not saved in file " + m_source + ": " + error);
    // Removes repeated names as well, so no older value of this key can come back on the next
    // load.
    std::erase_if(m_entries, [&](const Entry& e) { return e.key == key; });
    Entry e;
    e.key = std::string(key);
    e.put = true;
    e.keyToken = keyWriter.Text();
    e.valueText = w.Text();
    // New members go to the front, so the latest put stands first in the file.
    m_entries.insert(m_entries.begin(), std::move(e));
    return {};
}

std::string SaveDocument::ToText() const {
    std::vector<MemberSpan> spans;
    // A document that was not loaded has no text, and its entries all bring their own.
    if (m_text) spans = MemberSpans(*m_text);
    std::string out = "{";
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (i > 0) out += ',';
        if (e.put) {
            out += e.keyToken;
            out += ':';
            out += e.valueText;
        } else {
            // The number refers to the loaded file: with a and b loaded and a replaced, b still
            // takes span 1. Its name token is copied byte for byte, so its escapes do not change.
            out += spans[e.member].key;
            out += ':';
            AppendCompact(out, spans[e.member].value);
        }
    }
    out += '}';
    return out;
}

Status SaveDocument::WriteAtomic(const std::filesystem::path& path) const { return WriteFileAtomic(path, ToText()); }
