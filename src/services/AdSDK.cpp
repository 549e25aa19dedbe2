/*
 * Forwards ad calls to the Android layer and routes the layer's JSON answers back to the game.
 * ShowVideo stores the caller's two actions in a process-wide record; onCallbackAd later picks one
 * by the message's callback name, and RunAnswer empties the record and runs it. Click messages
 * raise OnAdsClicked and leave the record alone. Awake must have registered the handler before an
 * answer can arrive.
 */
#include "services/AdSDK.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "platform/android/PublisherLayer.h"
#include "platform/android/QuickAdCommon.h"
#include "platform/base/Log.h"

namespace {

// The request waiting for an answer. pending is kept apart from the actions because an action may
// be null, as the skipped one from AdsModify is.
struct Kept {
    AdSDK::Action complete;
    AdSDK::Action skipped;
    bool pending = false;
};

// Lives outside the component, so the static calls can store a request without holding an AdSDK
// object.
Kept& State() {
    static Kept kept;
    return kept;
}

// One answer per request: the actions go before they run, so a repeated answer (or one
// that runs inside the action) finds nothing of this request.
void RunAnswer(AdSDK::Action Kept::*which, const char* event) {
    // which selects the complete or the skipped member, so both answers share the same clearing
    // steps.
    Kept& kept = State();
    // Moved out before the run because the action may call ShowVideo, which refills the record;
    // clearing afterwards would erase that new request.
    AdSDK::Action run = std::move(kept.*which);
    kept.complete = nullptr;
    kept.skipped = nullptr;
    const bool wasPending = std::exchange(kept.pending, false);
    Log::Info("AdSDK: {}", event);
    if (!wasPending) {
        Log::Warning("AdSDK: {} with no video request waiting; nothing runs", event);
        return;
    }
    if (run) run();
}

}  // namespace

Event<AdType>& AdSDK::OnAdsClicked() {
    static Event<AdType> event;
    return event;
}

void AdSDK::Awake() {
    Answer("onCallbackAd", &AdSDK::onCallbackAd);
    Object::DontDestroyOnLoad(gameObject());
}

void AdSDK::ShowVideo(const std::string& strName, Action complete, Action skipped) {
    // Offline neither action runs, and a request already waiting keeps its place.
    if (!IsInternetAvailable()) {
        Log::Info("AdSDK: no network, the video request is dropped");
        return;
    }
    Kept& kept = State();
    if (kept.pending) Log::Info("AdSDK: a new video request replaces the one waiting");
    // Stored before showVideo is called, so an answer arriving during that call finds its request.
    kept.complete = std::move(complete);
    kept.skipped = std::move(skipped);
    kept.pending = true;
    QuickAdCommon::showVideo(strName);
}

bool AdSDK::IsVideoAvailable(const std::string& strName) { return QuickAdCommon::isVideoAvailable(strName); }
void AdSDK::InitVideo(const std::string& strName) { QuickAdCommon::initVideo(strName); }
bool AdSDK::IsInternetAvailable() { return PublisherLayer::NetworkReachable(); }

void AdSDK::InitBanner(const std::string& strName) { QuickAdCommon::initBanner(strName); }
void AdSDK::ShowBanner(const std::string& strName, int nType) { QuickAdCommon::showBanner(strName, nType); }
void AdSDK::HideBanner(const std::string& strName) { QuickAdCommon::hideBanner(strName); }
bool AdSDK::IsBannerAvailable(const std::string& strName) { return QuickAdCommon::isBannerAvailable(strName); }
void AdSDK::InitInterstitial(const std::string& strName) { QuickAdCommon::initInterstitial(strName); }
void AdSDK::ShowInterstitial(const std::string& strName) { QuickAdCommon::showInterstitial(strName); }
bool AdSDK::IsInterstitialAvailable(const std::string& strName) {
    return QuickAdCommon::isInterstitialAvailable(strName);
}

// These accept the call and do nothing; full video reports itself unavailable to callers that ask
// first.
void AdSDK::InitAd(const std::string&, AndroidChannel) {}
void AdSDK::InitFullVideo(const std::string&) {}
void AdSDK::ShowFullVideo(const std::string&) {}
bool AdSDK::IsFullVideoAvailable(const std::string&) { return false; }
std::string AdSDK::getLNAdVersion() { return {}; }

void AdSDK::onCallbackAd(std::string strJson) {
    Log::Info("AdSDK onCallbackAd: {}", strJson);
    // With exceptions turned off, malformed text gives a discarded value, which the next test
    // catches.
    nlohmann::json json = nlohmann::json::parse(strJson, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Error("AdSDK onCallbackAd: the message is not a JSON object: {}", strJson);
        return;
    }
    auto it = json.find("callback");
    if (it == json.end() || !it->is_string()) {
        Log::Error("AdSDK onCallbackAd: the message has no text member \"callback\": {}", strJson);
        return;
    }
    const std::string callback = it->get<std::string>();
    if (callback == "onVideoComplete") {
        RunAnswer(&Kept::complete, "onVideoComplete");
        return;
    }
    if (callback == "onVideoSkipped") {
        RunAnswer(&Kept::skipped, "onVideoSkipped");
        return;
    }
    static const std::pair<const char*, AdType> kClicks[] = {
        {"onBannerClicked", AdType::Banner},     {"onInterstitialClicked", AdType::Instal},
        {"onVideoClicked", AdType::RewardVideo}, {"onFullVideoClicked", AdType::FullVideo},
        {"onSplashClicked", AdType::Splash},
    };
    for (auto& [name, type] : kClicks) {
        if (callback != name) continue;
        Log::Info("AdSDK: {}", name);
        OnAdsClicked().Invoke(type);
        return;
    }
    // Events of the other bridge on this object: not ours.
}

bool AdSDK::HasPendingVideo() { return State().pending; }

void AdSDK::ResetStaticStateForTests() {
    // Drops a waiting request without running either of its actions.
    State() = Kept{};
    OnAdsClicked().Clear();
}
