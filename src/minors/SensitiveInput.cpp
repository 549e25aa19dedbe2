/*
 * Loads a list of words and masks them in a text with asterisks. LoadFor reads the file through
 * ReadWords, which hands the text to SplitWords; the resulting list is later passed to MaskFirst,
 * which relies on ReplaceAll. MaskFirst deals with one listed word per call, so a text holding
 * several must be passed through again until nothing is returned. Matching is by exact bytes, so
 * upper and lower case differ.
 */
#include "minors/SensitiveInput.h"


#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"

namespace sensitive {
namespace {

constexpr std::string_view kComma = "\xE3\x80\x81";  // 、

// Length of the white space at the front of s, 0 when none.
size_t SpaceAtFront(std::string_view s) {
    if (s.empty()) return 0;
    if (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n' || s[0] == '\v' || s[0] == '\f') return 1;
    // These are compared as whole UTF-8 sequences and report their byte length (3, 2 and 3), so
    // Trim never cuts a character in half.
    for (std::string_view sp : {"\xE3\x80\x80", "\xC2\xA0", "\xEF\xBB\xBF"})
        if (s.starts_with(sp)) return sp.size();
    return 0;
}

size_t SpaceAtBack(std::string_view s) {
    if (s.empty()) return 0;
    char c = s.back();
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') return 1;
    for (std::string_view sp : {"\xE3\x80\x80", "\xC2\xA0", "\xEF\xBB\xBF"})
        if (s.ends_with(sp)) return sp.size();
    return 0;
}

std::string_view Trim(std::string_view s) {
    while (size_t n = SpaceAtFront(s)) s.remove_prefix(n);
    while (size_t n = SpaceAtBack(s)) s.remove_suffix(n);
    return s;
}

// True for an empty view too, so SplitWords tests for emptiness first and does not count blanks as
// skipped.
bool OnlyStars(std::string_view s) { return s.find_first_not_of('*') == std::string_view::npos; }

}  // namespace

WordList SplitWords(std::string_view text) {
    WordList list;
    size_t from = 0;
    while (from <= text.size()) {
        // In "ab、cd" the comma is found at byte 2 and the next piece starts at byte 5. After a
        // trailing comma, from equals the text's size and the last piece is simply empty.
        size_t at = text.find(kComma, from);
        std::string_view word = Trim(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (!word.empty()) {
            if (OnlyStars(word)) ++list.skippedStars;
            else list.words.emplace_back(word);
        }
        if (at == std::string_view::npos) break;
        from = at + kComma.size();
    }
    return list;
}

Result<WordList> ReadWords(const std::filesystem::path& file) {
    Result<std::string> text = ReadTextFile(file);
    if (!text) return Result<WordList>::Fail(text.error());
    return SplitWords(*text);
}

std::filesystem::path ListFile() { return Paths::StreamingAssetsDir() / "sensitive.txt"; }

std::string ReplaceAll(std::string_view text, std::string_view word, std::string_view mask) {
    std::string out;
    // An empty word would be found at every position without moving from forward, and the loop
    // would not end.
    if (word.empty()) return std::string(text);
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, from)) {
        out.append(text, from, at - from);
        out.append(mask);
        // The search goes on in the source text behind the match, so the mask is never scanned:
        // "aa" in "aaa" gives "**a".
        from = at + word.size();
    }
    out.append(text, from);
    return out;
}

std::optional<std::string> MaskFirst(std::string_view text, const std::vector<std::string>& words,
                                     std::string& builder) {
    // List order decides, not length or position: with "ab" listed before "abc", the text "abc"
    // becomes "**c" and the longer word no longer matches.
    for (const std::string& word : words) {
        if (word.empty() || text.find(word) == std::string_view::npos) continue;
        builder.assign(Utf16Length(word), '*');
        return ReplaceAll(text, word, builder);
    }
    return std::nullopt;
}

std::vector<std::string> LoadFor(std::string_view who) {
    const std::filesystem::path file = ListFile();
    Result<WordList> read = ReadWords(file);
    if (!read) {
        Log::Error("{}: the sensitive-word list is missing or unreadable ({}); nothing is masked", who, read.error());
        // The guards store this empty list as loaded, so a failed read is not tried again by the
        // next component.
        return {};
    }
    if (read->skippedStars > 0)
        Log::Warning("{}: {} word(s) of asterisks only in {} skipped", who, read->skippedStars, file.string());
    if (read->words.empty())
        Log::Warning("{}: the sensitive-word list {} holds no words; nothing is masked", who, file.string());
    else
        Log::Info("{}: {} sensitive words loaded from {}", who, read->words.size(), file.string());
    // Moving empties the list, so this has to stay behind the log lines that read its size.
    return std::move(read->words);
}

}  // namespace sensitive
