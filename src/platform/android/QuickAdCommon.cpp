#include "platform/android/QuickAdCommon.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/android/PublisherLayer.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

namespace {

constexpr const char* kClass = "QuickAdCommon";

// The stand-in ad: a dark sheet over every canvas, a line of text and the seconds left.
constexpr int kOverlaySortingOrder = 32000;
constexpr float kOverlayAlpha = 0.92f;
constexpr int kTitleFontSize = 48, kCountdownFontSize = 36;
constexpr float kTitleY = 60, kCountdownY = -40;
constexpr const char* kTitle = "广告播放中";
// Float steps of 1/60 s do not add up to whole seconds exactly.
constexpr double kTimeSlack = 1e-4;

enum class VideoAnswer { Complete, Skipped, Never };

VideoAnswer AnswerSetting() {
    std::string s = Settings::GetString("android.video_answer", "complete");
    if (s == "complete") return VideoAnswer::Complete;
    if (s == "skipped") return VideoAnswer::Skipped;
    if (s == "never") return VideoAnswer::Never;
    Log::Warning("Setting android.video_answer is \"{}\", not \"complete\", \"skipped\" or \"never\": taken as complete",
                 s);
    return VideoAnswer::Complete;
}

std::string CountdownText(double left) {
    return fmt::format("{} 秒", static_cast<int>(std::ceil(std::max(0.0, left - kTimeSlack))));
}

// Plays in real time, whatever the time scale, and answers once when it ends. The ad is
// another activity over the game: the game stands still under it (as a phone pauses the
// app an ad covers) from the start to the answer, and the video itself stands still while
// the app is in the background.
class StandInVideo : public Behaviour<StandInVideo> {
public:
    double m_seconds = 2;
    VideoAnswer m_answer = VideoAnswer::Complete;
    Handle<Text> m_countdown;

protected:
    void Awake() override { Application::SetPaused(Application::PauseReason::FullScreenAd, true); }
    // However it goes (its end, a scene's teardown), the game does not stay paused.
    void OnDestroy() override { Resume(); }
    void Update() override {
        if (m_done) return;
        if (!Application::isPaused(Application::PauseReason::Background)) m_elapsed += Time::realDeltaTime();
        if (Text* t = m_countdown.get()) t->text = CountdownText(m_seconds - m_elapsed);
        if (m_elapsed + kTimeSlack < m_seconds) return;
        m_done = true;
        switch (m_answer) {
            case VideoAnswer::Complete: Callback("onVideoComplete"); break;
            case VideoAnswer::Skipped: Callback("onVideoSkipped"); break;
            case VideoAnswer::Never: Log::Info("Stand-in video ended without an answer (android.video_answer)"); break;
        }
        Object::Destroy(gameObject());
        // The answer runs later in this frame, before the game's clocks move again.
        Resume();
    }

private:
    void Resume() {
        if (m_resumed) return;
        m_resumed = true;
        Application::SetPaused(Application::PauseReason::FullScreenAd, false);
    }
    static void Callback(const char* event) {
        PublisherLayer::Answer(PublisherLayer::kCallbackObject, "onCallbackAd",
                               fmt::format("{{\"callback\":\"{}\"}}", event), 0);
    }
    double m_elapsed = 0;
    bool m_done = false;
    bool m_resumed = false;
};

Handle<GameObject>& Playing() {
    static Handle<GameObject> playing;
    return playing;
}

void StartVideo() {
    GameObject& root = GameObject::Create("AndroidVideoAd");
    root.SetLayer(Layers::UI);
    root.AddComponent<Canvas>().sortingOrder = kOverlaySortingOrder;
    // The ad is another activity over the game: it outlives the game's scene loads.
    Object::DontDestroyOnLoad(root);

    GameObject& sheet = UI::CreateElement(root, "Sheet");
    sheet.GetComponent<RectTransform>()->Stretch();
    InputLock& lock = sheet.AddComponent<InputLock>();
    lock.color = Color(0.05f, 0.05f, 0.08f, kOverlayAlpha);

    auto addText = [&](const char* name, std::string text, int size, float y) -> Text& {
        GameObject& g = UI::CreateElement(sheet, name);
        RectTransform& rt = *g.GetComponent<RectTransform>();
        rt.anchoredPosition = {0, y};
        rt.sizeDelta = {600, 80};
        Text& t = g.AddComponent<Text>();
        t.text = std::move(text);
        t.fontSize = size;
        t.color = Color::White();
        t.raycastTarget = false;
        return t;
    };
    addText("Title", kTitle, kTitleFontSize, kTitleY);

    StandInVideo& video = root.AddComponent<StandInVideo>();
    video.m_seconds = std::max(0.0f, Settings::GetFloat("android.video_seconds", 2.0f));
    video.m_answer = AnswerSetting();
    video.m_countdown = &addText("Countdown", CountdownText(video.m_seconds), kCountdownFontSize, kCountdownY);
    Playing() = &root;
}

}  // namespace

void QuickAdCommon::initVideo(const std::string& name) { PublisherLayer::Record(kClass, "initVideo", {name}); }

void QuickAdCommon::showVideo(const std::string& name) {
    PublisherLayer::Record(kClass, "showVideo", {name});
    if (isVideoPlaying()) {
        Log::Warning("QuickAdCommon.showVideo: a video is already playing; it answers once");
        return;
    }
    StartVideo();
}

bool QuickAdCommon::isVideoAvailable(const std::string& name) {
    PublisherLayer::Record(kClass, "isVideoAvailable", {name});
    return PublisherLayer::NetworkReachable();
}

bool QuickAdCommon::isVideoPlaying() {
    GameObject* g = Playing().get();
    return g && !g->IsDestroyQueued();
}

void QuickAdCommon::initBanner(const std::string& name) { PublisherLayer::Record(kClass, "initBanner", {name}); }
void QuickAdCommon::showBanner(const std::string& name, int type) {
    PublisherLayer::Record(kClass, "showBanner", {name, std::to_string(type)});
}
void QuickAdCommon::hideBanner(const std::string& name) { PublisherLayer::Record(kClass, "hideBanner", {name}); }
bool QuickAdCommon::isBannerAvailable(const std::string& name) {
    PublisherLayer::Record(kClass, "isBannerAvailable", {name});
    return false;
}
void QuickAdCommon::initInterstitial(const std::string& name) {
    PublisherLayer::Record(kClass, "initInterstitial", {name});
}
void QuickAdCommon::showInterstitial(const std::string& name) {
    PublisherLayer::Record(kClass, "showInterstitial", {name});
}
bool QuickAdCommon::isInterstitialAvailable(const std::string& name) {
    PublisherLayer::Record(kClass, "isInterstitialAvailable", {name});
    return false;
}
