#include "platform/sheets/SheetAsset.h"

#include <curl/curl.h>

#include <atomic>
#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"

namespace {

constexpr long kConnectTimeoutMs = 5000;
constexpr long kTotalTimeoutMs = 20000;
constexpr size_t kMaxSheetBytes = 16u * 1024 * 1024;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view s) {
    if (s.size() > 1 && s.front() == '+') s.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Only commas and blanks: what a spreadsheet exports for a row left empty.
bool IsBlankRow(const std::vector<std::string>& row) {
    for (const auto& cell : row)
        if (!Trim(cell).empty()) return false;
    return true;
}

void CurlInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Download {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    size_t n = size * count;
    if (d->body.size() + n > kMaxSheetBytes) {
        d->tooLarge = true;
        return 0;  // aborts the transfer
    }
    d->body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Download*>(user)->cancel->load() ? 1 : 0;
}

// Blocking GET, run on the pull's thread. Returns the body, or fails with why.
Result<std::string> Get(const std::string& url, const std::atomic<bool>& cancel) {
    CURL* curl = curl_easy_init();
    if (!curl) return Result<std::string>::Fail("cannot start an HTTP request");
    Download d;
    d.cancel = &cancel;
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals: we are not the main thread
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &d);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &d);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    if (d.tooLarge) return Result<std::string>::Fail("the answer is larger than a sheet may be");
    if (rc != CURLE_OK)
        return Result<std::string>::Fail(*errbuf ? std::string(errbuf) : std::string(curl_easy_strerror(rc)));
    if (status < 200 || status >= 300) return Result<std::string>::Fail(fmt::format("HTTP status {}", status));
    return std::move(d.body);
}

}  // namespace

struct SheetAsset::PullJob {
    std::vector<std::string> names;
    Completion completion;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    // Written by the worker before done is set, read by Poll after.
    bool success = false;
    std::string error;
    std::map<std::string, CsvTable> tables;

    void Run(const std::string& baseUrl) {
        for (const auto& name : names) {
            std::string url = SheetAsset::SheetUrl(baseUrl, name);
            auto body = Get(url, cancel);
            if (!body) {
                error = fmt::format("sheet \"{}\" from {}: {}", name, url, body.error());
                break;
            }
            auto table = ParseCsv(*body);
            if (!table) {
                error = fmt::format("sheet \"{}\" from {}: {}", name, url, table.error());
                break;
            }
            if (table->header.empty()) {
                error = fmt::format("sheet \"{}\" from {}: the answer is empty", name, url);
                break;
            }
            tables[name] = std::move(*table);
        }
        success = error.empty();
        done.store(true, std::memory_order_release);
    }
};

SheetAsset::SheetAsset() = default;

SheetAsset::~SheetAsset() {
    for (auto& job : m_jobs) job->cancel = true;
    for (auto& job : m_jobs)
        if (job->worker.joinable()) job->worker.join();
}

void SheetAsset::Init() { Init(Paths::StreamingAssetsDir() / "sheets"); }

void SheetAsset::Init(std::filesystem::path folder) {
    m_folder = std::move(folder);
    m_sheets.clear();
    m_warnedColumns.clear();
}

std::string SheetAsset::SheetUrl(const std::string& baseUrl, const std::string& sheetName) {
    std::string url = baseUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += '/';
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : sheetName) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url + ".csv";
}

const CsvTable* SheetAsset::FindSheet(const std::string& sheetName) {
    if (auto it = m_sheets.find(sheetName); it != m_sheets.end()) return &it->second;
    if (m_folder.empty()) m_folder = Paths::StreamingAssetsDir() / "sheets";

    std::filesystem::path file = m_folder / (sheetName + ".csv");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Sheet \"{}\" is missing: cannot read {}", sheetName, file.string());
        return nullptr;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::Error("Sheet \"{}\" is missing: cannot read {}", sheetName, file.string());
        return nullptr;
    }
    auto table = ParseCsv(text);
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

    std::vector<std::optional<size_t>> at(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        for (size_t h = 0; h < table->header.size(); ++h)
            if (Trim(table->header[h]) == columns[c].name) {
                at[c] = h;
                break;
            }
        if (!at[c]) ++status.missingColumns;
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
            cells[c].reset();
            if (!at[c]) continue;
            std::string_view raw = *at[c] < row.size() ? std::string_view(row[*at[c]]) : std::string_view();
            if (columns[c].kind == SheetCellKind::String) {
                cells[c] = std::string(raw);
                continue;
            }
            std::string_view v = Trim(raw);
            if (v.empty()) continue;  // an empty cell means no value
            bool isInt = columns[c].kind == SheetCellKind::Int;
            if (isInt) {
                if (auto n = ParseNumber<int>(v)) cells[c] = *n;
            } else if (auto f = ParseNumber<float>(v)) {
                cells[c] = *f;
            }
            if (!cells[c]) ++status.badCells;
            if (!cells[c])
                // Row numbers as the spreadsheet shows them: the header is row 1.
                Log::Warning("Sheet \"{}\" row {} column \"{}\": \"{}\" is not {}; the field keeps its default",
                             sheetName, r + 2, columns[c].name, raw, isInt ? "an integer" : "a number");
        }
        sink(cells);
    }
}

void SheetAsset::Pull(std::string baseUrl, std::vector<std::string> sheetNames, Completion completion) {
    auto job = std::make_unique<PullJob>();
    job->names = std::move(sheetNames);
    job->completion = std::move(completion);
    if (baseUrl.empty()) {
        job->error = "the sheet server address is not set (setting \"sheets.server_url\")";
        job->done = true;
    } else {
        CurlInitOnce();
        job->worker = std::thread([j = job.get(), url = std::move(baseUrl)] { j->Run(url); });
    }
    m_jobs.push_back(std::move(job));
}

void SheetAsset::Pull(std::vector<std::string> sheetNames, Completion completion) {
    Pull(Settings::GetString("sheets.server_url", ""), std::move(sheetNames), std::move(completion));
}

void SheetAsset::Poll() {
    std::vector<std::unique_ptr<PullJob>> finished;
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if ((*it)->done.load(std::memory_order_acquire)) {
            finished.push_back(std::move(*it));
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& job : finished) {
        if (job->worker.joinable()) job->worker.join();
        if (job->success) {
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

bool SheetAsset::IsPulling() const { return !m_jobs.empty(); }
