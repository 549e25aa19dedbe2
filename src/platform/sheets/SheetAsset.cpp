/*
 * Serves CSV sheets from an in-memory cache and turns their cells into typed values matched by
 * column name. A read takes the cached table or loads it from the folder, maps the wanted columns
 * onto the header, then hands the sink one set of cells per row that is not blank. A pull gathers
 * its tables inside its own job as answers come in through the net. Only Poll moves them into the
 * cache and runs completions, so readers see the old sheets until then.
 */
#include "platform/sheets/SheetAsset.h"

#include <charconv>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/net/Net.h"

namespace {

constexpr size_t kMaxSheetBytes = 16u * 1024 * 1024;

// Returns a view into the caller's characters. Line breaks are not trimmed, so one inside a quoted
// number cell makes that number fail to parse.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view s) {
    // from_chars rejects a leading plus. A lone "+" is left in place and fails below.
    if (s.size() > 1 && s.front() == '+') s.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be consumed: "3.5" read as an int stops at the dot and gives no value,
    // as does a number out of range.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Only commas and blanks: what a spreadsheet exports for a row left empty.
bool IsBlankRow(const std::vector<std::string>& row) {
    for (const auto& cell : row)
        if (!Trim(cell).empty()) return false;
    return true;
}

}  // namespace

// State of one pull. The request callback keeps a raw pointer to the job, so it must stay at one
// heap address; moving its unique_ptr between lists is fine.
struct SheetAsset::PullJob {
    std::string baseUrl;
    std::vector<std::string> names;
    Completion completion;
    size_t next = 0;     // the sheet the running request fetches
    NetRequest request;  // the running request
    bool done = false;
    bool success = false;
    std::string error;
    std::map<std::string, CsvTable> tables;

    // One sheet after another, each request started by the answer of the one before.
    void FetchNext(const std::weak_ptr<int>& life) {
        // An empty name list succeeds here without sending a request.
        if (next == names.size()) {
            success = true;
            done = true;
            return;
        }
        HttpRequest get;
        get.url = SheetAsset::SheetUrl(baseUrl, names[next]);
        get.maxBodyBytes = kMaxSheetBytes;
        // Tied to the asset's life: a destroyed asset never hears its answer.
        request = Net::Send(
            std::move(get), [this, life](const NetResult& r) { OnAnswer(r, life); }, life);
    }

    // Any failure ends the pull without fetching the rest, and the tables gathered so far are
    // discarded with the job.
    void OnAnswer(const NetResult& r, const std::weak_ptr<int>& life) {
        const std::string& name = names[next];
        std::string url = SheetAsset::SheetUrl(baseUrl, name);
        if (!r.ok) return Fail(fmt::format("sheet \"{}\": {}", name, r.error));
        auto table = ParseCsv(r.body);
        if (!table) return Fail(fmt::format("sheet \"{}\" from {}: {}", name, url, table.error()));
        if (table->header.empty()) return Fail(fmt::format("sheet \"{}\" from {}: the answer is empty", name, url));
        tables[name] = std::move(*table);
        // Advance first: FetchNext builds its URL from names[next].
        ++next;
        FetchNext(life);
    }

    void Fail(std::string why) {
        error = std::move(why);
        done = true;
    }
};

SheetAsset::SheetAsset() : m_life(std::make_shared<int>(0)) {}

SheetAsset::~SheetAsset() {
    for (auto& job : m_jobs) job->request.Cancel();
}

void SheetAsset::Init() { Init(Paths::StreamingAssetsDir() / "sheets"); }

void SheetAsset::Init(std::filesystem::path folder) {
    m_folder = std::move(folder);
    // The next read goes to disk and missing columns are warned about afresh. Running pulls are
    // kept, and their tables still land in this cache.
    m_sheets.clear();
    m_warnedColumns.clear();
}

std::string SheetAsset::SheetUrl(const std::string& baseUrl, const std::string& sheetName) {
    // Trailing slashes go so that the join has exactly one: base "x//" with sheet "Prices" gives
    // "x/Prices.csv".
    std::string url = baseUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + '/' + Net::UrlEncode(sheetName) + ".csv";
}

// The returned pointer refers to a map entry: it survives the insertion of other sheets but not
// Init. Failures are not cached, so the next call tries the file again.
const CsvTable* SheetAsset::FindSheet(const std::string& sheetName) {
    if (auto it = m_sheets.find(sheetName); it != m_sheets.end()) return &it->second;
    if (m_folder.empty()) m_folder = Paths::StreamingAssetsDir() / "sheets";

    std::filesystem::path file = m_folder / (sheetName + ".csv");
    Result<std::string> text = ReadTextFile(file);
    if (!text) {
        Log::Error("Sheet \"{}\" is missing: {}", sheetName, text.error());
        return nullptr;
    }
    auto table = ParseCsv(*text);
    if (!table) {
        Log::Error("Sheet \"{}\" in {}: {}", sheetName, file.string(), table.error());
        return nullptr;
    }
    return &(m_sheets[sheetName] = std::move(*table));
}

void SheetAsset::ReadCells(const std::string& sheetName, const std::vector<SheetColumn>& columns,
                           SheetReadStatus& status, const CellSink& sink) {
    status = {};
    const CsvTable* table = FindSheet(sheetName);
    if (!table) return;
    status.found = true;

    // at[c] is the header index of wanted column c. With duplicate headers the first match wins.
    std::vector<std::optional<size_t>> at(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        for (size_t h = 0; h < table->header.size(); ++h)
            if (Trim(table->header[h]) == columns[c].name) {
                at[c] = h;
                break;
            }
        if (!at[c]) ++status.missingColumns;
        // The count above grows on every read, but the warning is logged once per sheet and column
        // until Init.
        if (!at[c] && m_warnedColumns.emplace(sheetName, columns[c].name).second)
            Log::Warning("Sheet \"{}\" has no column \"{}\"; the field keeps its default", sheetName,
                         columns[c].name);
    }

    std::vector<std::optional<SheetCell>> cells(columns.size());
    for (size_t r = 0; r < table->rows.size(); ++r) {
        const auto& row = table->rows[r];
        if (IsBlankRow(row)) {
            // A row of defaults would count as a real level, price or seat.
            ++status.blankRows;
            Log::Warning("Sheet \"{}\" line {} is blank; skipped", sheetName,
                         r < table->rowLines.size() ? table->rowLines[r] : r + 2);
            continue;
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            // The vector is reused for each row, so a value left from the previous row would leak
            // into this one.
            cells[c].reset();
            if (!at[c]) continue;
            std::string_view raw = *at[c] < row.size() ? std::string_view(row[*at[c]]) : std::string_view();
            // Strings are kept untrimmed, and an empty or absent cell overwrites the field's
            // default with an empty string, unlike the numeric kinds.
            if (columns[c].kind == SheetCellKind::String) {
                cells[c] = std::string(raw);
                continue;
            }
            std::string_view v = Trim(raw);
            if (v.empty()) continue;  // an empty cell means no value
            // The stored alternative must match the column's kind, because the binder's setter
            // extracts it with std::get.
            bool isInt = columns[c].kind == SheetCellKind::Int;
            if (isInt) {
                if (auto n = ParseNumber<int>(v)) cells[c] = *n;
            } else if (auto f = ParseNumber<float>(v)) {
                cells[c] = *f;
            }
            if (!cells[c]) ++status.badCells;
            if (!cells[c])
                // Row numbers as the spreadsheet shows them: the header is row 1.
                // A pulled sheet's cell is outside text: quoted with its controls escaped.
                Log::Warning("Sheet \"{}\" row {} column \"{}\": {} is not {}; the field keeps its default",
                             sheetName, r + 2, columns[c].name, Log::Quote(raw), isInt ? "an integer" : "a number");
        }
        sink(cells);
    }
}

void SheetAsset::Pull(std::string baseUrl, std::vector<std::string> sheetNames, Completion completion) {
    auto job = std::make_unique<PullJob>();
    job->names = std::move(sheetNames);
    job->completion = std::move(completion);
    job->baseUrl = std::move(baseUrl);
    if (job->baseUrl.empty())
        job->Fail("the sheet server address is not set (setting \"sheets.server_url\")");
    else
        job->FetchNext(m_life);
    // A pull that failed at once is queued too, so its completion also runs from Poll and not
    // inside this call.
    m_jobs.push_back(std::move(job));
}

void SheetAsset::Pull(std::vector<std::string> sheetNames, Completion completion) {
    Pull(Settings::GetString("sheets.server_url", ""), std::move(sheetNames), std::move(completion));
}

void SheetAsset::Poll() {
    // Runs first so that answers it delivers are finished in this same call.
    Net::Poll();
    // Finished jobs leave m_jobs before completions run: a completion may call Pull, which appends
    // to that list and could invalidate the iterator.
    std::vector<std::unique_ptr<PullJob>> finished;
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        // The net drops what is in flight when the engine resets; the pull then has failed.
        if (!(*it)->done && !(*it)->request.active()) (*it)->Fail("the request was dropped by an engine reset");
        if ((*it)->done) {
            finished.push_back(std::move(*it));
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& job : finished) {
        if (job->success) {
            // Sheets outside the pull stay cached. If two finished pulls share a sheet, the one
            // started later wins.
            for (auto& [name, table] : job->tables) m_sheets[name] = std::move(table);
            Log::Info("Pulled {} sheet(s) from the sheet server", job->names.size());
        } else {
            Log::Warning("Sheet pull failed: {}", job->error);
        }
    }
    // Completions last: one may start another pull or read the sheets just replaced.
    for (auto& job : finished)
        if (job->completion) job->completion(job->success);
}

// Stays true until Poll collects the job, even if its last answer is already in.
bool SheetAsset::IsPulling() const { return !m_jobs.empty(); }
