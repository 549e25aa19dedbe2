#pragma once
// Remote configuration: a JSON object of tuning values fetched over HTTP, with the
// player's and the app's attributes so that the server can target values by them.
//
//   GET {remote_config.server_url}?user.Stage=12&user....&app.Week=3
//   -> {"rank_count": 50, "init_sr_debugger": false}
//
// Every fetch completes later, on the main thread, through FetchCompleted() with its
// origin: Remote when the server answered with a config (it is also cached in the plain
// store), Cached when it did not but a config cached by an earlier fetch exists (the
// typed reads then see that one), Default when there is neither (the reads give their
// defaults). With no server address set the service stays off: it logs that once and
// every fetch completes from the cache or the defaults.
// Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Event.h"

namespace RemoteConfig {

enum class ConfigOrigin { Default = 0, Cached = 1, Remote = 2 };

struct ConfigResponse {
    ConfigOrigin origin = ConfigOrigin::Default;
    std::string error;  // why nothing new came (empty for Remote)
};

// Attribute names and values, in the order they are sent.
using Attributes = std::vector<std::pair<std::string, int>>;

// The plain store's key of the cached config.
inline constexpr const char* kCacheKey = "remote_config.cache";

Event<const ConfigResponse&>& FetchCompleted();

// Starts a fetch; several may run at once and each completes on its own (the last to
// complete sets what the reads see).
void FetchConfigs(const Attributes& user, const Attributes& app);

// Typed reads of the config of the last completed fetch; the default when the key is
// absent or holds another type (an integer read takes a whole-numbered float).
int GetInt(const std::string& key, int def);
bool GetBool(const std::string& key, bool def);
bool HasKey(const std::string& key);
// The whole config as JSON text ("{}" when there is none).
std::string ToJson();

int FetchesInFlight();
// Forgets the config and the "no server" note (the cache in the store stays); tests.
void ResetForTests();

}  // namespace RemoteConfig
