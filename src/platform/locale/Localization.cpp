/*
 * Looks up display text by language and term in tables held in one process-wide state object. Get
 * is the path with side effects: it makes sure the CSV has been tried, asks Translate, and falls
 * back to the term itself. The CSV reader builds its result locally and hands it to LoadTerms, so
 * file terms and terms added by code end up merged in the same maps.
 */
#include "platform/locale/Localization.h"

#include <set>
#include <utility>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/sheets/Csv.h"

namespace {

struct Tables {
    std::string current = "Simplified Chinese";
    std::map<std::string, std::map<std::string, std::string>> terms;  // language -> term -> text
    // Set by any load attempt, failed ones included; tableStatus keeps how the latest attempt
    // ended.
    bool tableTried = false;
    Status tableStatus;
    std::set<std::pair<std::string, std::string>> warned;  // (language, term)
};

// Main thread only, like the screens that read it.
Tables& State() {
    static Tables t;
    return t;
}

}  // namespace

namespace Localization {

const std::string& CurrentLanguage() { return State().current; }

void SetCurrentLanguage(std::string language) {
    Tables& t = State();
    if (t.current == language) return;
    t.current = std::move(language);
    Log::Info("Language set to {}", t.current);
}

// A pure lookup: it neither loads the CSV nor warns, so before a load it sees just what LoadTerms
// has added.
std::optional<std::string> Translate(const std::string& term) {
    const Tables& t = State();
    auto lang = t.terms.find(t.current);
    if (lang == t.terms.end()) return std::nullopt;
    auto it = lang->second.find(term);
    if (it == lang->second.end()) return std::nullopt;
    return it->second;
}

void LoadTerms(const std::string& language, const std::map<std::string, std::string>& terms) {
    auto& table = State().terms[language];
    for (const auto& [term, text] : terms) table[term] = text;
}

namespace {
Status ReadTable(const std::filesystem::path& csvFile) {
    Result<std::string> text = ReadTextFile(csvFile);
    if (!text) return Status::Fail("Term table: " + text.error());
    Result<CsvTable> parsed = ParseCsv(*text);
    if (!parsed) return Status::Fail("Term table " + csvFile.string() + ": " + parsed.error());
    const CsvTable& table = *parsed;
    if (table.header.empty() || table.header[0] != "Term")
        return Status::Fail("Term table " + csvFile.string() + ": the first column must be \"Term\"");

    // Gathered here first, so a file rejected by the checks above leaves the shared tables
    // untouched.
    std::map<std::string, std::map<std::string, std::string>> byLanguage;
    std::set<std::string> seen;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        if (row.empty() || row[0].empty()) continue;
        if (!seen.insert(row[0]).second)
            Log::Warning("Term table {}: \"{}\" is listed again on line {}; the later row wins", csvFile.string(),
                         row[0], table.rowLines[r]);
        // Bounded by both sizes: a short row leaves its last languages unset, and cells beyond the
        // header are ignored.
        for (size_t c = 1; c < table.header.size() && c < row.size(); ++c) {
            const std::string& language = table.header[c];
            if (language.empty() || language == "Note" || row[c].empty()) continue;
            byLanguage[language][row[0]] = row[c];
        }
    }
    for (const auto& [language, terms] : byLanguage) LoadTerms(language, terms);
    Log::Info("Term table loaded: {} terms in {} languages", seen.size(), byLanguage.size());
    return {};
}
}  // namespace

Status LoadTable(const std::filesystem::path& csvFile) {
    Tables& t = State();
    // Marked before the outcome is known, so a missing file is not read again on every Get.
    t.tableTried = true;
    t.tableStatus = ReadTable(csvFile);
    return t.tableStatus;
}

Status EnsureTableLoaded() {
    Tables& t = State();
    // Any earlier LoadTable call counts, whatever its path; its stored status is then returned.
    if (!t.tableTried) {
        Status st = LoadTable(Paths::StreamingAssetsDir() / "locale" / "terms.csv");
        if (!st) Log::Error("{}", st.error());
    }
    return t.tableStatus;
}

std::string Get(const std::string& term) {
    (void)EnsureTableLoaded();  // a missing table is logged once; every term then shows its name
    if (std::optional<std::string> text = Translate(term)) return std::move(*text);
    Tables& t = State();
    // emplace reports true just the first time a pair is inserted, which keeps a screen redrawn
    // every frame from flooding the log.
    if (t.warned.emplace(t.current, term).second)
        Log::Warning("No {} text for the term \"{}\": its name is shown", t.current, term);
    return term;
}

}  // namespace Localization
