/*
 * Starts the publisher's SDKs and keeps the process-wide state behind the static calls. Awake
 * registers the message handlers, subscribes Dorvo_Init, reports the login and role events, then
 * requests the configuration. Whether the download succeeds, fails or has no address to go to,
 * onJsonComplete fires and Dorvo_Init starts the SDKs from the map, followed by the register
 * event. Offline nothing fires, so Dorvo_Init stays subscribed until a later request, such as the
 * one made on resume, raises the event.
 */
#include "services/DorvoSDK.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "platform/android/LNCommon.h"
#include "platform/android/PublisherLayer.h"
#include "platform/android/QuickActivity.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/format/Format.h"
#include "platform/net/Net.h"
#include "platform/store/Digest.h"
#include "platform/store/Prefs.h"
#include "services/RankManager.h"

namespace {

// Held outside the component so that the configuration and build settings can be read with no
// bridge alive. appraise does need instance, and tests it for null.
struct BridgeState {
    Handle<DorvoSDK> instance;
    std::optional<LonvarBuildSetting> buildSetting;
    std::map<std::string, std::string> config;
    DorvoSDK::Action appraiseComplete;
    Event<> onJsonComplete;
    AndroidActivity currentActivity;
    bool offLogged = false;
};

BridgeState& State() {
    static BridgeState s;
    return s;
}

constexpr const char* kBuildSettingName = "AndroidBuild";
// 1 << 20 is 1,048,576 bytes, the limit given to the request for the reply's body.
constexpr size_t kMaxConfigBytes = 1 << 20;

// The publisher's address without a trailing slash; empty (logged once) when unset.
std::string PublisherBase() {
    // Trailing slashes are cut because the path appended later starts with one; an address ending
    // in "//" loses both.
    std::string base = Settings::GetString("publisher.base_url", "");
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty() && !State().offLogged) {
        State().offLogged = true;
        Log::Info("DorvoSDK: no publisher address is set (publisher.base_url); the publisher configuration is off");
    }
    return base;
}

// Strings are taken bare because dump would put quotes around them; other values become their JSON
// text, so 5 gives "5" and true gives "true".
std::string ConfigText(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Writes the members of a configuration reply into the map; the failure, or empty.
std::string ReadConfig(const std::string& body) {
    // Checked before parsing, so a reply nested beyond the limit is neither built nor dumped.
    if (!JsonDepthWithin(body, LonvarSDK::kMaxJsonDepth)) return "the reply nests too deep";
    nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return "the reply is not a JSON object";
    auto errstr = reply.find("errstr");
    // A refusal is logged here and returns empty, so the caller does not also report the reply as
    // unreadable. The map keeps its earlier values.
    if (errstr == reply.end() || !errstr->is_string() || errstr->get<std::string>() != "SUCCESS") {
        Log::Warning("DorvoSDK: the publisher refused the configuration: {}",
                     errstr == reply.end() ? std::string("(no errstr)") : Log::Quote(ConfigText(*errstr)));
        return {};
    }
    auto info = reply.find("info");
    if (info == reply.end() || !info->is_object()) return "the reply's \"info\" is not an object";
    // Merges by key: a repeated key takes the new value, and a key missing from this reply keeps
    // its old one.
    for (auto& [key, value] : info->items()) State().config[key] = ConfigText(value);
    return {};
}

std::string LocalSortableNow() {
    Clock::TimePoint now = Clock::UtcNow();
    // Shifts the instant by the local offset and formats the result as if it were UTC: 10:00 UTC
    // with an offset of 7200 seconds reads 12:00:00.
    return Format::DateTime(CivilTime::FromUtc(now + std::chrono::seconds(Clock::LocalOffsetSeconds(now))),
                            "yyyy-MM-dd'T'HH:mm:ss");
}

}  // namespace

void DorvoSDK::Awake() {
    BridgeState& s = State();
    s.instance = this;
    s.buildSetting = LonvarBuildSetting::Load(kBuildSettingName);
    // Both handlers are registered before the layer is called below, so an answer sent during
    // login has somewhere to go.
    Answer("onCallbackAd", &DorvoSDK::onCallbackAd);
    Answer("AppraiseCompleteCallback", &DorvoSDK::AppraiseCompleteCallback);
    s.currentActivity = AndroidActivity{};
    // Must come before RequestBrintoJson, whose event starts the SDKs. The id is kept for
    // Dorvo_Init to unsubscribe with.
    m_initSubscription = s.onJsonComplete.Subscribe(this, &DorvoSDK::Dorvo_Init);
    // The desktop plays the Android build, through the layer's stand-in.
    QuickActivity::login();
    // Role creation is reported only while the flag is absent. If the flag cannot be stored the
    // report still goes out, and may go again at the next start; the role login below is reported
    // each time.
    if (!PlayerPrefs::HasKey("QuickRegister")) {
        if (Status st = PlayerPrefs::SetInt("QuickRegister", 1); !st.ok())
            Log::Error("DorvoSDK: could not keep the role-create flag: {}", st.error());
        QuickActivity::roleInfoCreate("1");
    }
    QuickActivity::roleInfoLogin("1");
    RequestBrintoJson();
    Object::DontDestroyOnLoad(gameObject());
    m_isLoaded = true;
}

Event<>& DorvoSDK::OnJsonComplete() { return State().onJsonComplete; }

void DorvoSDK::RequestBrintoJson() {
    if (!PublisherLayer::NetworkReachable()) return;
    std::string base = PublisherBase();
    if (base.empty()) {
        // No server to ask: the start-up goes on with the absent values, as after a
        // failed download, on the next frame as a download would.
        Time::DelayedCall(0, [] { State().onJsonComplete.Invoke(); }, /*realtime=*/true);
        return;
    }
    HttpRequest req;
    // The game id is encoded so that a reserved character cannot split the query: "a&b" travels as
    // "a%26b".
    req.url = base + "/capi/config?gameid=" + Net::UrlEncode(GetGameId()) + "&type=" + "a";
    req.maxBodyBytes = kMaxConfigBytes;
    // The map is the process's, so no owner: the answer is always taken.
    Net::Send(std::move(req), [](const NetResult& r) {
        // ReadConfig runs only after a successful transfer, so a failed one logs just its network
        // error. The event comes last because Dorvo_Init reads the map that ReadConfig fills.
        std::string failure = r.ok ? ReadConfig(r.body) : std::string();
        if (!r.ok) Log::Warning("DorvoSDK: the publisher configuration could not be fetched: {}", r.error);
        if (!failure.empty()) Log::Error("DorvoSDK: the publisher configuration is unreadable: {}", failure);
        State().onJsonComplete.Invoke();
    });
}

void DorvoSDK::Dorvo_Init() {
    // Each refresh raises the event again; without this, a resume would initialise the SDKs a
    // second time.
    State().onJsonComplete.Unsubscribe(m_initSubscription);
    const std::string gameId = GetGameId();
    const std::string channel(AndroidChannelName(GetAndroidChannel()));
    const AndroidActivity& activity = State().currentActivity;
    LNCommon::initBrinto(activity, gameId);
    // Runs with or without a configuration: a missing key is passed on as "0".
    LNCommon::initUmeng(activity, getConfigJsonData("umeng_key"), channel);
    LNCommon::setUmengLog(true);
    LNCommon::initTT(getConfigJsonData("TTKey"), channel, getConfigJsonData("TTName"));
    StartCoroutine("DelayRegister", DelayRegister());
}

Routine DorvoSDK::DelayRegister() {
    // "0" is also what an absent key reads as, so with no key the flag is left unwritten and a
    // later start can still register.
    if (getConfigJsonData("TTKey") == "0" || PlayerPrefs::HasKey("TTRegister")) co_return;
    co_await WaitForEndOfFrame();
    // Another bridge may have sent it while this one waited: once an installation.
    if (PlayerPrefs::HasKey("TTRegister")) co_return;
    // The flag goes in before the event, so another bridge waking after this one finds it and
    // sends nothing.
    if (Status st = PlayerPrefs::SetInt("TTRegister", 1); !st.ok())
        Log::Error("DorvoSDK: could not keep the TT register flag, the event may go again: {}", st.error());
    TTeventRegister(LocalSortableNow());
}

// A device comes back from the background with a fresh configuration.
void DorvoSDK::OnApplicationPause(bool paused) {
    if (paused) {
        // m_isLoaded tells a real resume from a call with no pause before it: Awake leaves it
        // true, so only a resume that follows a pause downloads again.
        m_isLoaded = false;
    } else if (!m_isLoaded) {
        RequestBrintoJson();
    }
}

DorvoSDK* DorvoSDK::instance() { return State().instance.get(); }

const LonvarBuildSetting& DorvoSDK::BuildSetting() {
    BridgeState& s = State();
    // Loads on demand, so a static caller may come before Awake.
    if (!s.buildSetting) s.buildSetting = LonvarBuildSetting::Load(kBuildSettingName);
    return *s.buildSetting;
}

std::string DorvoSDK::GetGameId() { return BuildSetting().gameId; }

bool DorvoSDK::IsShowRate() { return BuildSetting().isShowRate; }

void DorvoSDK::appraise(Action complete) {
    // Stored before the page opens, so an answer that comes at once finds it; a newer call
    // replaces the older action.
    State().appraiseComplete = std::move(complete);
    // HaoYou has its own package and address key; the other channels share the TapTap pair.
    const bool haoYou = BuildSetting().androidChannel == AndroidChannel::HaoYou;
    const std::string package = haoYou ? "com.xmcy.hykb" : "com.taptap";
    const std::string url = getConfigJsonData(haoYou ? "rate_url_haoyou" : "rate_url_taptap");
    // The layer sends its answer to an object by name, so a live bridge has to supply that name.
    DorvoSDK* bridge = instance();
    if (!bridge) {
        Log::Error("DorvoSDK.appraise: no bridge object to take the rating answer; the rating page is not opened");
        return;
    }
    LNCommon::toolAppraise(package, url, bridge->gameObject().name(), "AppraiseCompleteCallback");
}

void DorvoSDK::_callJumpLeisureSubject() { QuickActivity::callJumpLeisureSubject(); }

void DorvoSDK::_exit() { QuickActivity::exit(); }

std::string DorvoSDK::GetUnicode() { return GetUmengId(); }

std::string DorvoSDK::GetUmengId() { return LNCommon::getUmengID(); }

std::string DorvoSDK::getConfigJson() {
    // Starting from an object makes an empty map come out as "{}" instead of "null".
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : State().config) j[k] = v;
    return j.dump();
}

std::string DorvoSDK::GetMd5(const std::string& source) { return Digest::Md5Hex(source); }

std::string DorvoSDK::GetIDFA() {
    Log::Warning("DorvoSDK.GetIDFA: there is no advertising id on this platform; the digest of nothing is given");
    return GetMd5("");
}

void DorvoSDK::TTeventRegister(const std::string& value) { LNCommon::TTeventRegister(value); }

void DorvoSDK::TTeventPurchase(const std::string& type, const std::string& name, const std::string& ID, int number,
                               long amount) {
    LNCommon::TTeventPurchase(type, name, ID, number, amount);
}

void DorvoSDK::TTeventUpdateLevel(int level) { LNCommon::TTeventUpdateLevel(level); }

void DorvoSDK::TTevent(const std::string& strEvent, const std::string& param, const std::string& value) {
    LNCommon::TTevent(strEvent, param, value);
}

AndroidChannel DorvoSDK::GetAndroidChannel() {
    const std::string name = QuickActivity::getChannel();
    // This is the channel the layer reports, separate from BuildSetting().androidChannel, which
    // appraise reads. A name that does not parse still yields a usable channel.
    if (auto c = ParseAndroidChannel(name)) return *c;
    Log::Warning("DorvoSDK: channel \"{}\" is not a known channel; TapTap is used", name);
    return AndroidChannel::TapTap;
}

std::string DorvoSDK::getConfigJsonData(const std::string& key) {
    auto& config = State().config;
    auto it = config.find(key);
    // Callers cannot tell an absent key from one stored as "0"; DelayRegister treats both as no
    // key.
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
    // _exit only asks the layer; the application quits here, once the layer confirms.
    if (callback == "onExitSuccess") {
        Log::Info("DorvoSDK: onExitSuccess, quitting");
        Application::Quit();
        return;
    }
    // These results change no state and are only logged.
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

// Replacing the whole state also drops subscriptions, the stored rating action and the logged-once
// mark, so the next test begins as a new process would.
void DorvoSDK::ResetStaticStateForTests() { State() = BridgeState{}; }
