/*
 * Records game events by appending each as one line of JSON to a file. The public calls only
 * choose the kind, name and parameters; Append stamps the time, serialises the event and writes
 * it. The target path and the warning flag are shared by all threads behind one mutex. A failed
 * write loses the event and is not reported to the caller.
 */
#include "platform/analytics/Analytics.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"

namespace {

using Json = nlohmann::ordered_json;

// The mutex guards both other members and is held during the write, so lines from different
// threads do not mix.
struct Sink {
    std::mutex mutex;
    std::filesystem::path file;  // empty: the default in the data folder
    bool warned = false;
};

Sink& State() {
    static Sink sink;
    return sink;
}

std::filesystem::path FileLocked(const Sink& s) {
    return s.file.empty() ? Paths::DataDir() / "analytics.jsonl" : s.file;
}

// ISO 8601 in UTC with milliseconds: "2024-05-01T12:34:56.789Z".
std::string UtcText(Clock::TimePoint t) {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps the milliseconds within 0 to 999 even before 1970:
    // one millisecond before the epoch gives second -1 and 999.
    auto secs = floor<seconds>(t);
    auto ms = duration_cast<milliseconds>(t - secs).count();
    std::time_t tt = system_clock::to_time_t(secs);
    std::tm tm{};
    // The variant with its own buffer is needed because Append formats the time before taking the
    // lock.
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return fmt::format("{}.{:03}Z", buf, ms);
}

Json ToJson(const AnalyticsValue& v) {
    return std::visit([](const auto& x) { return Json(x); }, v.value);
}

void Append(const char* kind, const std::string& name, Json params) {
    // The ordered JSON type keeps insertion order, so each line begins with the time.
    Json event;
    event["time"] = UtcText(Clock::UtcNow());
    event["kind"] = kind;
    event["name"] = name;
    event["params"] = std::move(params);
    // Replace rather than throw on text that is not UTF-8.
    std::string line = event.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";

    Sink& s = State();
    // Taken only after the line is complete, to keep the lock short. Threads that race may
    // therefore write lines slightly out of time order.
    std::lock_guard lock(s.mutex);
    std::filesystem::path file = FileLocked(s);
    // A bare file name has no parent folder to create, which counts as success.
    bool ok = !file.has_parent_path() || CreatePrivateFolders(file.parent_path()).ok();
    // The player's own: 0600, as everything in the data folder.
    if (int fd = ok ? OpenPrivateFile(file, O_APPEND) : -1; fd >= 0) {
        // A short write counts as a failure; the rest is not retried.
        ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        // close stands on the left so that it runs, and frees the descriptor, even when the write
        // failed.
        ok = ::close(fd) == 0 && ok;
    } else {
        ok = false;
    }
    if (!ok && !s.warned) {
        s.warned = true;  // once: a full disk must not flood the log every frame
        Log::Warning("Analytics: cannot write {}; events are dropped", file.string());
    }
}

void Level(const char* kind, const std::string& level, int index) {
    Json params = Json::object();
    params["index"] = index;
    Append(kind, level, std::move(params));
}

}  // namespace

namespace Analytics {

void LevelStart(std::string level, int index) { Level("level_start", level, index); }
void LevelFail(std::string level, int index) { Level("level_fail", level, index); }
void LevelComplete(std::string level, int index) { Level("level_complete", level, index); }

void CustomEvent(std::string name, const AnalyticsParams& params) {
    // Starting from an object makes an event without parameters write {} instead of null.
    Json p = Json::object();
    for (const auto& [key, value] : params) p[key] = ToJson(value);
    Append("custom", name, std::move(p));
}

void RewardedAdStart(std::string placement) { Append("rewarded_ad_start", placement, Json::object()); }
void RewardedAdComplete(std::string placement) { Append("rewarded_ad_complete", placement, Json::object()); }
void SocialShare(std::string name) { Append("social_share", name, Json::object()); }

void SetFile(std::filesystem::path path) {
    Sink& s = State();
    std::lock_guard lock(s.mutex);
    s.file = std::move(path);
    // Lets the new path give its own first warning.
    s.warned = false;
}

std::filesystem::path File() {
    Sink& s = State();
    std::lock_guard lock(s.mutex);
    return FileLocked(s);
}

}  // namespace Analytics
