#include "services/DorvoSDK.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "platform/android/LNCommon.h"
#include "platform/android/QuickActivity.h"
#include "platform/base/Log.h"

namespace {

struct BridgeState {
    Handle<DorvoSDK> instance;
    std::optional<LonvarBuildSetting> buildSetting;
    std::map<std::string, std::string> config;
    DorvoSDK::Action appraiseComplete;
};

BridgeState& State() {
    static BridgeState s;
    return s;
}

constexpr const char* kBuildSettingName = "AndroidBuild";

}  // namespace

void DorvoSDK::Awake() {
    State().instance = this;
    State().buildSetting = LonvarBuildSetting::Load(kBuildSettingName);
    Answer("onCallbackAd", &DorvoSDK::onCallbackAd);
    Answer("AppraiseCompleteCallback", &DorvoSDK::AppraiseCompleteCallback);
    // The desktop plays the Android build: the bridge survives scene loads.
    Object::DontDestroyOnLoad(gameObject());
}

DorvoSDK* DorvoSDK::instance() { return State().instance.get(); }

const LonvarBuildSetting& DorvoSDK::BuildSetting() {
    BridgeState& s = State();
    if (!s.buildSetting) s.buildSetting = LonvarBuildSetting::Load(kBuildSettingName);
    return *s.buildSetting;
}

std::string DorvoSDK::GetGameId() { return BuildSetting().gameId; }

bool DorvoSDK::IsShowRate() { return BuildSetting().isShowRate; }

void DorvoSDK::appraise(Action complete) {
    State().appraiseComplete = std::move(complete);
    const bool haoYou = BuildSetting().androidChannel == AndroidChannel::HaoYou;
    const std::string package = haoYou ? "com.xmcy.hykb" : "com.taptap";
    const std::string url = getConfigJsonData(haoYou ? "rate_url_haoyou" : "rate_url_taptap");
    DorvoSDK* bridge = instance();
    if (!bridge) {
        Log::Error("DorvoSDK.appraise: no bridge object to take the rating answer; the rating page is not opened");
        return;
    }
    LNCommon::toolAppraise(package, url, bridge->gameObject().name(), "AppraiseCompleteCallback");
}

void DorvoSDK::_exit() { QuickActivity::exit(); }

AndroidChannel DorvoSDK::GetAndroidChannel() {
    const std::string name = QuickActivity::getChannel();
    if (auto c = ParseAndroidChannel(name)) return *c;
    Log::Warning("DorvoSDK: channel \"{}\" is not a known channel; TapTap is used", name);
    return AndroidChannel::TapTap;
}

std::string DorvoSDK::getConfigJsonData(const std::string& key) {
    auto& config = State().config;
    auto it = config.find(key);
    return it == config.end() ? "0" : it->second;
}

void DorvoSDK::AppraiseCompleteCallback(std::string msg) {
    Log::Info("DorvoSDK AppraiseCompleteCallback: {}", msg);
    if (const Action& complete = State().appraiseComplete) {
        Action run = complete;  // the action may call appraise again and replace itself
        run();
    }
}

void DorvoSDK::onCallbackAd(std::string strJson) {
    Log::Info("DorvoSDK onCallbackAd: {}", strJson);
    nlohmann::json json = nlohmann::json::parse(strJson, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Error("DorvoSDK onCallbackAd: the message is not a JSON object: {}", strJson);
        return;
    }
    auto it = json.find("callback");
    if (it == json.end() || !it->is_string()) {
        Log::Error("DorvoSDK onCallbackAd: the message has no text member \"callback\": {}", strJson);
        return;
    }
    const std::string callback = it->get<std::string>();
    if (callback == "onExitSuccess") {
        Log::Info("DorvoSDK: onExitSuccess, quitting");
        Application::Quit();
        return;
    }
    static const char* const kLogged[] = {
        "onInitSuccess",         "onInitFailed",          "onLoginSuccess",       "onLoginCancel",
        "onLoginFailed",         "onLogoutSuccess",       "onLogoutFailed",       "onSwitchAccountSuccess",
        "onSwitchAccountCancel", "onSwitchAccountFailed", "onExitFailed",
    };
    for (const char* name : kLogged)
        if (callback == name) {
            Log::Info("DorvoSDK: {}", name);
            return;
        }
    // Ad events on this object are the ads bridge's.
}

void DorvoSDK::ResetStaticStateForTests() { State() = BridgeState{}; }
