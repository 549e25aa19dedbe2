#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameTestFixture.h"
#include "platform/analytics/Analytics.h"
#include "platform/android/PublisherLayer.h"
#include "platform/android/QuickAdCommon.h"
#include "platform/base/Settings.h"
#include "platform/ui/Widgets.h"
#include "services/AdSDK.h"
#include "services/AdsModify.h"
#include "services/DorvoSDK.h"

namespace {

// The bridges on their object, the publisher layer's stand-in answering in real time.
class AdsTest : public GameTestFixture {
protected:
    // The bridge is made last, so that its components start on cleared settings and reset statics
    // rather than on what an earlier test left behind.
    void SetUp() override {
        GameTestFixture::SetUp();
        Settings::Clear();
        PublisherLayer::ClearCalls();
        PublisherLayer::SetNetworkReachable(-1);
        AdSDK::ResetStaticStateForTests();
        DorvoSDK::ResetStaticStateForTests();
        Analytics::SetFile(m_dataDir / "analytics.jsonl");
        MakeBridge();
    }
    // The analytics path points into this test's data directory, so it is taken back before the
    // base fixture tears down.
    void TearDown() override {
        AdSDK::ResetStaticStateForTests();
        DorvoSDK::ResetStaticStateForTests();
        PublisherLayer::SetNetworkReachable(-1);
        Analytics::SetFile({});
        Settings::Clear();
        GameTestFixture::TearDown();
    }

    // Both components sit on one object, so a message sent to it by name reaches AdSDK and
    // DorvoSDK alike. That is why the malformed-answer tests filter the log by the bridge's name.
    static GameObject& MakeBridge() {
        GameObject& g = GameObject::Create(PublisherLayer::kCallbackObject);
        g.AddComponent<AdSDK>();
        g.AddComponent<DorvoSDK>();
        return g;
    }
    // Dereferences the lookup without a check: a test that destroyed the bridge must call
    // MakeBridge before using this or Answer.
    static GameObject& Bridge() { return *GameObject::Find(PublisherLayer::kCallbackObject); }
    // Counts 60 frames to a second. Adding 0.5 rounds to the nearest frame, so 1.9 gives 114 even
    // if the float product lands just under it.
    static void Seconds(float s) { Engine::RunFrames(static_cast<int>(s * 60 + 0.5f)); }
    static void Answer(const std::string& json) { SendMessage(Bridge(), "onCallbackAd", json); }

    // The analytics events so far, as "kind:name".
    std::vector<std::string> Events() const {
        // Reads the whole file anew on each call, in the order written. A file that does not exist
        // yet gives an empty list, and a line that is not JSON throws and so fails the test.
        std::vector<std::string> out;
        std::ifstream in(m_dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            out.push_back(j["kind"].get<std::string>() + ":" + j["name"].get<std::string>());
        }
        return out;
    }
    static size_t ShowVideoCalls() { return PublisherLayer::CallsOf("QuickAdCommon", "showVideo").size(); }
};

using Strings = std::vector<std::string>;

TEST_F(AdsTest, AWatchedVideoRunsTheRewardAndThenTheCompleteEvent) {
    int rewards = 0;
    size_t eventsAtReward = 0;
    AdsModify::ShowRewardVideo("WatchVideo_Revive", [&] {
        ++rewards;
        // Takes the count from inside the callback: 1 means only the start event had been written
        // when the reward ran.
        eventsAtReward = Events().size();
    });
    EXPECT_EQ(Events(), Strings{"rewarded_ad_start:WatchVideo_Revive"});
    ASSERT_EQ(ShowVideoCalls(), 1u);
    EXPECT_EQ(PublisherLayer::CallsOf("QuickAdCommon", "showVideo")[0].args, Strings{""});
    // The stand-in ad covers the game and swallows input while it plays.
    EXPECT_TRUE(QuickAdCommon::isVideoPlaying());
    EXPECT_TRUE(InputLock::AnyActive());

    // The two waits bracket the default video length: no reward after 114 frames, one after 126.
    Seconds(1.9f);
    EXPECT_EQ(rewards, 0);
    Seconds(0.2f);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(eventsAtReward, 1u);  // the reward came before the complete event
    EXPECT_EQ(Events(), (Strings{"rewarded_ad_start:WatchVideo_Revive", "rewarded_ad_complete:WatchVideo_Revive"}));
    EXPECT_FALSE(QuickAdCommon::isVideoPlaying());
    // The playing flag drops with the answer, but the input lock is only required to be gone a
    // frame later.
    Engine::RunFrames(1);
    EXPECT_FALSE(InputLock::AnyActive());
    EXPECT_FALSE(AdSDK::HasPendingVideo());
}

TEST_F(AdsTest, TheVideoPlaysInRealTimeWhateverTheTimeScale) {
    Settings::SetInt("android.video_seconds", 1);
    int rewards = 0;
    // A scale of zero stops scaled time altogether, so a video timed by it would never end.
    Time::SetTimeScale(0);
    AdsModify::ShowRewardVideo("WatchVideo_RewardX3", [&] { ++rewards; });
    Seconds(0.9f);
    EXPECT_EQ(rewards, 0);
    Seconds(0.2f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, SkippedOrUnansweredVideosRewardNothing) {
    for (const char* answer : {"skipped", "never"}) {
        SCOPED_TRACE(answer);
        Settings::SetString("android.video_answer", answer);
        int rewards = 0;
        AdsModify::ShowRewardVideo("WatchVideo_RouletteSpin", [&] { ++rewards; });
        Seconds(3);
        EXPECT_EQ(rewards, 0);
        EXPECT_FALSE(QuickAdCommon::isVideoPlaying());  // the sheet goes either way
        EXPECT_EQ(Events().back(), "rewarded_ad_start:WatchVideo_RouletteSpin");
    }
    // One start event from each of the two passes and no complete event from either.
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(AdsTest, ASkippedAnswerRunsTheSkippedActionOnce) {
    int completes = 0, skips = 0;
    AdSDK::ShowVideo("", [&] { ++completes; }, [&] { ++skips; });
    Answer(R"({"callback":"onVideoSkipped"})");
    Answer(R"({"callback":"onVideoSkipped"})");
    Answer(R"({"callback":"onVideoComplete"})");  // the same request: already answered
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(completes, 0);
}

TEST_F(AdsTest, OfflineTheRequestIsDroppedAndTheWaitingOneStays) {
    int first = 0, second = 0;
    AdsModify::ShowRewardVideo("EarnTaxDouble", [&] { ++first; });
    // The network goes only after the first video has started, so that one still plays to its end
    // and pays out.
    Settings::SetBool("android.network", false);
    EXPECT_FALSE(AdsModify::IsRewardVideoReady());
    EXPECT_FALSE(AdSDK::IsInternetAvailable());
    AdsModify::ShowRewardVideo("WatchVideo_LandUpgrade", [&] { ++second; });
    EXPECT_EQ(ShowVideoCalls(), 1u);  // the second never reached the layer
    // The start event records the asking, so it is written even for a request that is then
    // dropped.
    EXPECT_EQ(Events().back(), "rewarded_ad_start:WatchVideo_LandUpgrade");
    Seconds(2.2f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // A second wait, longer than a video, shows that the dropped request was not queued behind the
    // first.
    Seconds(3);
    EXPECT_EQ(second, 0);
}

TEST_F(AdsTest, ASecondRequestReplacesTheFirst) {
    int first = 0, second = 0;
    AdsModify::ShowRewardVideo("WatchVideo_Revive", [&] { ++first; });
    Seconds(0.5f);
    {
        LogCapture log;
        AdsModify::ShowRewardVideo("WatchVideo_RewardX3", [&] { ++second; });
        EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "already playing"));
    }
    // Long enough for both videos' answers, so the first reward stays at 0 because its action was
    // replaced, not because time ran out.
    Seconds(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    Seconds(3);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsTest, ADuplicateCompleteAnswerRunsNothingTheSecondTime) {
    int rewards = 0;
    AdsModify::ShowRewardVideo("WatchVideo_Revive", [&] { ++rewards; });
    Seconds(2.2f);
    ASSERT_EQ(rewards, 1);
    // Capturing starts after the real answer, so the warning can only come from the duplicate.
    LogCapture log;
    Answer(R"({"callback":"onVideoComplete"})");
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "no video request waiting"));
    // One complete event only.
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(AdsTest, ARewardMayAskForTheNextVideo) {
    int rewards = 0;
    // The function captures itself by reference in order to ask again, so it has to outlive both
    // videos. The limit of 2 ends the chain.
    std::function<void()> again = [&] {
        ++rewards;
        if (rewards < 2) AdsModify::ShowRewardVideo("WatchVideo_RouletteSpin", again);
    };
    AdsModify::ShowRewardVideo("WatchVideo_RouletteSpin", again);
    Seconds(2.2f);
    EXPECT_EQ(rewards, 1);
    // Still pending after the first reward: the finished request must be cleared before its action
    // runs, or the one made inside the action would be wiped with it.
    EXPECT_TRUE(AdSDK::HasPendingVideo());
    Seconds(2.2f);
    EXPECT_EQ(rewards, 2);
    Seconds(3);
    EXPECT_EQ(rewards, 2);
    EXPECT_EQ(ShowVideoCalls(), 2u);
}

TEST_F(AdsTest, AMalformedAnswerIsAnErrorAndKeepsTheRequest) {
    int rewards = 0;
    AdsModify::ShowRewardVideo("WatchVideo_Revive", [&] { ++rewards; });
    // Covers text that does not parse, valid JSON that is not an object, a missing callback and
    // one that is not a string. Each must log exactly one AdSDK error.
    for (const char* bad : {"not json", "[1,2]", "{}", R"({"callback":5})", R"("onVideoComplete")", ""}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        Answer(bad);
        EXPECT_EQ(log.Count(LogLevel::Error, {"AdSDK onCallbackAd"}), 1);
        EXPECT_EQ(rewards, 0);
    }
    // The request outlived all six bad answers, and an unknown extra field does not spoil a good
    // one.
    Answer(R"({"callback":"onVideoComplete","extra":[1]})");
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, AClickRaisesTheClickEventWithItsKind) {
    std::vector<AdType> clicks;
    AdSDK::OnAdsClicked().Subscribe([&](AdType t) { clicks.push_back(t); });
    // Seven events give five clicks: the last two names are not clicks and must raise nothing. No
    // video request is needed for a click to count.
    for (const char* e : {"onBannerClicked", "onInterstitialClicked", "onVideoClicked", "onFullVideoClicked",
                          "onSplashClicked", "onLoginSuccess", "onSomethingElse"})
        Answer(std::string(R"({"callback":")") + e + "\"}");
    EXPECT_EQ(clicks, (std::vector<AdType>{AdType::Banner, AdType::Instal, AdType::RewardVideo, AdType::FullVideo,
                                           AdType::Splash}));
}

TEST_F(AdsTest, TheAnswerToADestroyedBridgeIsDroppedWithAWarning) {
    int rewards = 0;
    AdsModify::ShowRewardVideo("WatchVideo_Revive", [&] { ++rewards; });
    Object::Destroy(Bridge());
    LogCapture log;
    Seconds(2.5f);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"no object", PublisherLayer::kCallbackObject, "onCallbackAd"}), 1);
}

// The kept request is the process's: a bridge made anew (a scene reload) takes its answer.
TEST_F(AdsTest, ABridgeMadeAnewBeforeTheAnswerTakesIt) {
    int rewards = 0;
    AdsModify::ShowRewardVideo("WatchVideo_Revive", [&] { ++rewards; });
    Object::Destroy(Bridge());
    // Lets the destroyed object go before another takes the same name, so that a lookup by name
    // finds the new one.
    Engine::RunFrames(1);
    MakeBridge();
    Seconds(2.2f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, TheBridgeSurvivesSceneLoads) {
    // The scene builds nothing, so a bridge found after the load can only be the one that survived
    // it.
    SceneManager::RegisterScene("AdsTestEmpty", [](Scene&) {});
    int rewards = 0;
    AdsModify::ShowRewardVideo("WatchVideo_Revive", [&] { ++rewards; });
    SceneManager::LoadScene("AdsTestEmpty");
    Engine::RunFrames(1);
    EXPECT_TRUE(QuickAdCommon::isVideoPlaying());  // the ad stays over the new scene
    Seconds(2.2f);
    EXPECT_EQ(rewards, 1);
    SceneManager::ClearRegistry();
}

TEST_F(AdsTest, BannersAndInterstitialsShowNothingAndSendNothing) {
    Engine::RunFrames(2);  // the SDK bridge's own start-up calls go first
    PublisherLayer::ClearCalls();
    int before = Engine::ObjectCount();
    AdsModify::ShowBanner();
    for (int mode : {0, 1, 2, -1}) AdsModify::ShowInterstitial(mode);
    Engine::RunFrames(2);
    EXPECT_TRUE(PublisherLayer::Calls().empty());
    EXPECT_TRUE(Events().empty());
    // An unchanged object count shows that no ad sheet was put up, even one that made no layer
    // call.
    EXPECT_EQ(Engine::ObjectCount(), before);
    EXPECT_FALSE(AdSDK::IsFullVideoAvailable(""));
    EXPECT_EQ(AdSDK::getLNAdVersion(), "");
}

// ---- the SDK bridge's rating and exit ----

TEST_F(AdsTest, TheBuildSettingsComeFromTheSettingsWithTheirDefaults) {
    EXPECT_EQ(DorvoSDK::GetGameId(), "");
    EXPECT_TRUE(DorvoSDK::IsShowRate());
    // The getters above have already read the build settings, so the statics are reset before the
    // new values are expected to show.
    DorvoSDK::ResetStaticStateForTests();
    Settings::SetString("AndroidBuild.gameId", "g-1024");
    Settings::SetBool("AndroidBuild.isShowRate", false);
    EXPECT_EQ(DorvoSDK::GetGameId(), "g-1024");
    EXPECT_FALSE(DorvoSDK::IsShowRate());
}

TEST_F(AdsTest, AnUnknownBuildChannelIsAnErrorAndReadsAsTapTap) {
    DorvoSDK::ResetStaticStateForTests();
    Settings::SetString("AndroidBuild.androidChannel", "oppo");  // names are case-sensitive
    LogCapture log;
    EXPECT_EQ(DorvoSDK::BuildSetting().androidChannel, AndroidChannel::TapTap);
    EXPECT_EQ(log.Count(LogLevel::Error, {"AndroidBuild.androidChannel", "oppo"}), 1);
}

TEST_F(AdsTest, TheRatingGoesToTheBuildsStoreAndAnswersTheBridge) {
    struct Case {
        const char* channel;
        const char* package;
    };
    // OPPO is a known channel yet shares TapTap's store package, so the third case differs from
    // the first only in its channel name.
    for (const Case& c : {Case{"TapTap", "com.taptap"}, Case{"HaoYou", "com.xmcy.hykb"}, Case{"OPPO", "com.taptap"}}) {
        SCOPED_TRACE(c.channel);
        DorvoSDK::ResetStaticStateForTests();
        Object::Destroy(Bridge());
        Engine::RunFrames(1);
        // The channel is set after the reset and before the new bridge exists, so nothing can read
        // the previous pass's value.
        Settings::SetString("AndroidBuild.androidChannel", c.channel);
        MakeBridge();
        PublisherLayer::ClearCalls();
        int rated = 0;
        DorvoSDK::appraise([&] { ++rated; });
        auto calls = PublisherLayer::CallsOf("LNCommon", "toolAppraise");
        ASSERT_EQ(calls.size(), 1u);
        // No configuration downloaded: the address reads "0".
        EXPECT_EQ(calls[0].args, (Strings{c.package, "0", PublisherLayer::kCallbackObject, "AppraiseCompleteCallback"}));
        // The answer arrives between 18 and 36 frames after the call, through the object and
        // method names passed in its arguments.
        Seconds(0.3f);
        EXPECT_EQ(rated, 0);
        Seconds(0.3f);
        EXPECT_EQ(rated, 1);
    }
}

TEST_F(AdsTest, WithoutABridgeTheRatingIsAnErrorAndNothingOpens) {
    Object::Destroy(Bridge());
    Engine::RunFrames(1);
    int rated = 0;
    LogCapture log;
    DorvoSDK::appraise([&] { ++rated; });
    // Longer than the 0.6 seconds within which a rating is answered above, so a late callback
    // would show.
    Seconds(1);
    EXPECT_TRUE(PublisherLayer::CallsOf("LNCommon", "toolAppraise").empty());
    EXPECT_EQ(log.Count(LogLevel::Error, {"appraise"}), 1);
    EXPECT_EQ(rated, 0);
}

TEST_F(AdsTest, TheExitDialogsSuccessQuitsAndItsFailureDoesNot) {
    // The failed answer is tried first, because a quit request once raised would hide whether the
    // failure had asked for one.
    Settings::SetString("android.exit_answer", "failed");
    DorvoSDK::_exit();
    Engine::RunFrames(2);
    EXPECT_EQ(PublisherLayer::CallsOf("QuickActivity", "exit").size(), 1u);
    EXPECT_FALSE(Application::quitRequested());

    Settings::SetString("android.exit_answer", "success");
    DorvoSDK::_exit();
    EXPECT_FALSE(Application::quitRequested());  // the dialog answers later
    Engine::RunFrames(2);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(AdsTest, TheSdkBridgeRejectsMalformedAnswersAndIgnoresAdEvents) {
    LogCapture log;
    Answer("{oops");
    EXPECT_EQ(log.Count(LogLevel::Error, {"DorvoSDK onCallbackAd"}), 1);
    Answer(R"({"callback":"onVideoComplete"})");
    Answer(R"({"callback":"onLoginFailed"})");
    // The same capture runs through the whole test, so a count still at 1 means that neither the
    // ad event nor the failed login added an error.
    EXPECT_EQ(log.Count(LogLevel::Error, {"DorvoSDK"}), 1);
    EXPECT_TRUE(log.Has(LogLevel::Log, "DorvoSDK: onLoginFailed"));
    EXPECT_FALSE(Application::quitRequested());
}

}  // namespace
