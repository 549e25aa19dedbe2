/*
 * Keeps one current JSON config in memory and answers typed lookups from it. A fetch sends the
 * user and app attributes as a query string, and its answer replaces the config and is saved as
 * the cache. When no usable answer comes, the cached text takes its place, and failing that an
 * empty object, so lookups return the caller's default. In each case the config is stored first
 * and FetchCompleted is raised after it.
 */
#include "platform/base/JsonDepth.h"
#include "platform/remote/RemoteConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/store/Prefs.h"

namespace RemoteConfig {

namespace {

// A tuning config is a handful of flat values: anything far bigger or deeper is not one,
// and refusing it early keeps a hostile answer from costing memory or stack.
constexpr size_t kMaxConfigBytes = 64 * 1024;
constexpr int kMaxDepth = 16;

struct State {
    nlohmann::json config = nlohmann::json::object();
    // Limits the "stays off" log line to one until the state is reset.
    bool offNoted = false;
    std::vector<NetRequest> requests;
};

State& S() {
    static State s;
    return s;
}

// The config in a text, or why it is none.
Result<nlohmann::json> ParseConfig(std::string_view text) {
    if (text.size() > kMaxConfigBytes) return Result<nlohmann::json>::Fail("the config is larger than 64 KiB");
    if (!JsonDepthWithin(text, kMaxDepth)) return Result<nlohmann::json>::Fail("the config is nested too deeply");
    // With exceptions turned off, malformed or empty text gives a discarded value instead of a
    // throw.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return Result<nlohmann::json>::Fail("the answer is not JSON");
    if (!j.is_object()) return Result<nlohmann::json>::Fail("the answer is not a JSON object");
    return j;
}

// Callers set the config before this, so a listener that reads values sees the ones the origin
// describes.
void Complete(ConfigOrigin origin, std::string error) {
    ConfigResponse response{origin, std::move(error)};
    FetchCompleted().Invoke(response);
}

// Nothing new came: the cached config if there is a readable one, else the defaults.
void CompleteWithoutAnswer(std::string why) {
    std::string cached = PlayerPrefs::GetString(kCacheKey, "");
    if (!cached.empty()) {
        auto parsed = ParseConfig(cached);
        if (parsed) {
            S().config = std::move(*parsed);
            // The reason goes along even though a config was found, so listeners can tell why it
            // is not a fresh one.
            Complete(ConfigOrigin::Cached, std::move(why));
            return;
        }
        Log::Warning("Remote config: the cached config cannot be read ({}); using the defaults", parsed.error());
    }
    S().config = nlohmann::json::object();
    Complete(ConfigOrigin::Default, std::move(why));
}

void OnAnswer(const NetResult& r) {
    std::erase_if(S().requests, [](const NetRequest& q) { return !q.active(); });
    std::string why;
    if (r.ok) {
        auto parsed = ParseConfig(r.body);
        if (parsed) {
            S().config = std::move(*parsed);
            // Dumps the stored config, since parsed has been moved from. A failed save is only
            // logged: the new config is still in use and still reported as Remote.
            if (Status saved = PlayerPrefs::SetString(kCacheKey, S().config.dump()); !saved)
                Log::Warning("Remote config: the config could not be cached: {}", saved.error());
            Complete(ConfigOrigin::Remote, {});
            return;
        }
        why = parsed.error();
    } else {
        // Success is reported with an empty error, so a failure needs some text.
        why = r.error.empty() ? "the request failed" : r.error;
    }
    Log::Warning("Remote config: fetch failed: {}", why);
    CompleteWithoutAnswer(std::move(why));
}

// Name and prefix are encoded together, while '=' and '&' stay raw as separators. The prefix keeps
// a user and an app attribute of the same name apart.
std::string Query(const Attributes& attributes, std::string_view prefix) {
    std::string out;
    for (const auto& [name, value] : attributes) {
        if (!out.empty()) out += '&';
        out += Net::UrlEncode(std::string(prefix) + name);
        out += '=';
        out += Net::UrlEncode(std::to_string(value));
    }
    return out;
}

// The pointer leads into the current config and is valid only until that is replaced, so use it at
// once.
const nlohmann::json* Find(const std::string& key) {
    const nlohmann::json& c = S().config;
    auto it = c.find(key);
    return it == c.end() ? nullptr : &*it;
}

}  // namespace

Event<const ConfigResponse&>& FetchCompleted() {
    static Event<const ConfigResponse&> event;
    return event;
}

void FetchConfigs(const Attributes& user, const Attributes& app) {
    std::string server = Settings::GetString("remote_config.server_url", "");
    if (server.empty()) {
        if (!S().offNoted) {
            Log::Info("Remote config: no server address set (remote_config.server_url); the service stays off");
            S().offNoted = true;
        }
        // Completes like any fetch: later, on the main thread.
        Time::DelayedCall(0, [] { CompleteWithoutAnswer("no server address set"); }, true);
        return;
    }
    std::string query = Query(user, "user.");
    std::string appQuery = Query(app, "app.");
    if (!query.empty() && !appQuery.empty()) query += '&';
    query += appQuery;
    HttpRequest request;
    // The server address may already carry a query, which is then extended with '&'.
    request.url = server + (server.find('?') == std::string::npos ? "?" : "&") + query;
    request.maxBodyBytes = kMaxConfigBytes;
    request.headers = {{"Accept", "application/json"}};
    S().requests.push_back(Net::Send(std::move(request), OnAnswer));
}

// Never rounds or clamps: 3 and 3.0 give 3, while 3.5, 3000000000 and "3" give def.
int GetInt(const std::string& key, int def) {
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    if (v->is_number_integer()) {
        auto i = v->get<std::int64_t>();
        // Unsigned values count as integers too. 18446744073709551615 would turn into -1 as int64
        // and pass the range check below, so it is refused here.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return def;
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return def;
        return static_cast<int>(i);
    }
    if (v->is_number_float()) {
        double d = v->get<double>();
        // The range is checked before the cast, because converting an out-of-range double to int
        // is undefined.
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    return def;
}

bool GetBool(const std::string& key, bool def) {
    const nlohmann::json* v = Find(key);
    return v && v->is_boolean() ? v->get<bool>() : def;
}

// True even for a null or a value of another type, where the getters still return def.
bool HasKey(const std::string& key) { return Find(key) != nullptr; }

std::string ToJson() { return S().config.dump(); }

int FetchesInFlight() {
    std::erase_if(S().requests, [](const NetRequest& q) { return !q.active(); });
    return static_cast<int>(S().requests.size());
}

void ResetForTests() {
    for (NetRequest& q : S().requests) q.Cancel();
    // Listeners and the cached text live outside State and survive this.
    S() = State{};
}

}  // namespace RemoteConfig
