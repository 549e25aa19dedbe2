#include "platform/android/LNCommon.h"

#include <fmt/format.h>

#include <random>

#include "platform/android/PublisherLayer.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/store/Prefs.h"

namespace {
constexpr const char* kClass = "LNCommon";
constexpr const char* kUmengIdKey = "android.umeng_id";

// A device id must differ between installs even under a seeded run: it does not come
// from the game's random draws.
std::string NewDeviceId() {
    std::random_device rd;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<unsigned>(rd()));
    return id;
}
}  // namespace

void LNCommon::initBrinto(const AndroidActivity& activity, const std::string& gameId) {
    PublisherLayer::Record(kClass, "initBrinto", {activity.name, gameId});
}

void LNCommon::initUmeng(const AndroidActivity& activity, const std::string& appKey, const std::string& channel) {
    PublisherLayer::Record(kClass, "initUmeng", {activity.name, appKey, channel});
}

void LNCommon::setUmengLog(bool on) { PublisherLayer::Record(kClass, "setUmengLog", {on ? "true" : "false"}); }

void LNCommon::initTT(const std::string& key, const std::string& channel, const std::string& appName) {
    PublisherLayer::Record(kClass, "initTT", {key, channel, appName});
}

std::string LNCommon::getUmengID() {
    PublisherLayer::Record(kClass, "getUmengID");
    // The real layer has no id until the analytics SDK has made one.
    if (!Settings::GetBool("android.device_id", true)) return {};
    // One write transaction: a second copy of the game on the same folder waits and then
    // reads the id the first one made.
    Prefs::Transaction tx;
    std::string id = PlayerPrefs::GetString(kUmengIdKey);
    if (!id.empty()) return id;
    id = NewDeviceId();
    if (Status s = PlayerPrefs::SetString(kUmengIdKey, id); !s) {
        Log::Error("LNCommon.getUmengID: cannot keep the device id: {}", s.error());
        return {};
    }
    if (Status s = tx.Commit(); !s) {
        Log::Error("LNCommon.getUmengID: cannot keep the device id: {}", s.error());
        return {};
    }
    return id;
}

void LNCommon::toolAppraise(const std::string& package, const std::string& url, const std::string& objectName,
                            const std::string& method) {
    PublisherLayer::Record(kClass, "toolAppraise", {package, url, objectName, method});
    PublisherLayer::Answer(objectName, method, "rated", Settings::GetFloat("android.appraise_seconds", 0.5f));
}

void LNCommon::TTeventRegister(const std::string& time) { PublisherLayer::Record(kClass, "TTeventRegister", {time}); }

void LNCommon::TTeventPurchase(const std::string& type, const std::string& name, const std::string& id, int number,
                               long amount) {
    PublisherLayer::Record(kClass, "TTeventPurchase", {type, name, id, std::to_string(number), std::to_string(amount)});
}

void LNCommon::TTeventUpdateLevel(int level) {
    PublisherLayer::Record(kClass, "TTeventUpdateLevel", {std::to_string(level)});
}

void LNCommon::TTevent(const std::string& event, const std::string& param, const std::string& value) {
    PublisherLayer::Record(kClass, "TTevent", {event, param, value});
}
