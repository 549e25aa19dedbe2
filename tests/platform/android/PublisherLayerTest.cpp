/*
 * Drives the Android publisher calls for ads, login, exit, rating and device ids on the headless
 * engine, and checks what comes back to the game. Calls go in through QuickActivity, QuickAdCommon
 * and LNCommon and are kept as text by PublisherLayer; answers come back as messages to a Receiver
 * on the object named kCallbackObject, so a typical test makes a call, runs frames and reads the
 * receiver's list. Settings choose the answers. Settings, engine and kept calls are shared by the
 * whole process, hence the resets around the tests. A second fixture opens the preference store in
 * a temporary folder and follows the device id across reopening, settings and processes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/android/LNCommon.h"
#include "platform/android/PublisherLayer.h"
#include "platform/android/QuickActivity.h"
#include "platform/android/QuickAdCommon.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Strings = std::vector<std::string>;

// Takes the layer's messages by method name, as the game's bridges do.
class Receiver : public Behaviour<Receiver> {
public:
    // Method name and message text, in order of arrival. The receiver lives through a whole test,
    // so tests that loop over cases empty this list themselves.
    std::vector<std::pair<std::string, std::string>> got;
    std::vector<double> gameTimes;  // the game's time at each answer

protected:
    // Registers one handler for each method name. The name is copied into a string and captured by
    // value, because the loop variable is gone by the time a message arrives.
    void Awake() override {
        for (const char* m : {"onCallbackAd", "AppraiseCompleteCallback"}) {
            std::string method = m;
            Answer(method, [this, method](const MessageArg& a) {
                got.emplace_back(method, std::get<std::string>(a));
                gameTimes.push_back(Time::time());
            });
        }
    }
};

// Gives each test an empty engine, no settings, no kept calls and a receiver already in place.
class PublisherLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Settings::Clear();
        PublisherLayer::ClearCalls();
        // -1 forces nothing, so the reachable state follows the setting; 1 forces it on whatever
        // the setting says.
        PublisherLayer::SetNetworkReachable(-1);
        // Answers are addressed by object name, so the receiver has to sit on an object called
        // exactly this. It is made after Engine::Reset, which would wipe it.
        m_receiver = &GameObject::Create(PublisherLayer::kCallbackObject).AddComponent<Receiver>();
    }
    void TearDown() override {
        Engine::Reset();
        Settings::Clear();
        PublisherLayer::SetNetworkReachable(-1);
    }
    // Turns seconds into frames at 60 a second. Adding 0.5 rounds to the nearest frame where the
    // cast alone would cut off: 1.1 s gives 66 frames, 0.6 s gives 36.
    static void Seconds(float s) { Engine::RunFrames(static_cast<int>(s * 60 + 0.5f)); }
    // Looks the label up again at each call, because the ad's objects go away with the video; null
    // when there is none.
    static Text* Countdown() {
        GameObject* g = GameObject::Find("AndroidVideoAd/Sheet/Countdown");
        return g ? g->GetComponent<Text>() : nullptr;
    }
    // Belongs to the engine, not to the fixture. A test that destroys the object sets this to
    // null.
    Receiver* m_receiver = nullptr;
};

// Compares the whole kept list at once, so order, class, method and arguments all count. Arguments
// are kept as text: 2 becomes "2", true becomes "true" and the activity object becomes
// "currentActivity".
TEST_F(PublisherLayerTest, EveryCallIsKeptWithItsArguments) {
    QuickActivity::roleInfoCreate("1");
    QuickActivity::roleInfoLogin("1");
    QuickActivity::callJumpLeisureSubject();
    QuickAdCommon::initVideo("");
    QuickAdCommon::showBanner("top", 2);
    // Questions are kept as calls too, even when the answer is no.
    EXPECT_FALSE(QuickAdCommon::isBannerAvailable("top"));
    EXPECT_FALSE(QuickAdCommon::isInterstitialAvailable("i"));
    LNCommon::initBrinto(AndroidActivity{}, "g1");
    LNCommon::initUmeng(AndroidActivity{}, "ukey", "OPPO");
    LNCommon::setUmengLog(true);
    LNCommon::initTT("tk", "OPPO", "tn");
    LNCommon::TTeventRegister("2024-05-01T12:00:00");
    LNCommon::TTeventPurchase("skin", "knight", "7", 1, 600);
    LNCommon::TTeventUpdateLevel(3);
    LNCommon::TTevent("e", "p", "v");
    std::vector<PublisherCall> want = {
        {"QuickActivity", "roleInfoCreate", {"1"}},
        {"QuickActivity", "roleInfoLogin", {"1"}},
        {"QuickActivity", "callJumpLeisureSubject", {}},
        {"QuickAdCommon", "initVideo", {""}},
        {"QuickAdCommon", "showBanner", {"top", "2"}},
        {"QuickAdCommon", "isBannerAvailable", {"top"}},
        {"QuickAdCommon", "isInterstitialAvailable", {"i"}},
        {"LNCommon", "initBrinto", {"currentActivity", "g1"}},
        {"LNCommon", "initUmeng", {"currentActivity", "ukey", "OPPO"}},
        {"LNCommon", "setUmengLog", {"true"}},
        {"LNCommon", "initTT", {"tk", "OPPO", "tn"}},
        {"LNCommon", "TTeventRegister", {"2024-05-01T12:00:00"}},
        {"LNCommon", "TTeventPurchase", {"skin", "knight", "7", "1", "600"}},
        {"LNCommon", "TTeventUpdateLevel", {"3"}},
        {"LNCommon", "TTevent", {"e", "p", "v"}},
    };
    EXPECT_EQ(PublisherLayer::Calls(), want);
    // Leaves time for a late answer to show up; a login, for comparison, answers within one frame.
    Engine::RunFrames(2);
    EXPECT_TRUE(m_receiver->got.empty());  // none of these answers
    PublisherLayer::ClearCalls();
    EXPECT_TRUE(PublisherLayer::Calls().empty());
}

// Follows a 3 second video by its label, which rounds the seconds left up: after 0.5 s, 2.5 are
// left and it reads 3; after 1.5 s it reads 2; after 2.5 s it reads 1. The last 0.6 s bring the
// sum to 3.1 s, just past the end, and only then may the answer come.
TEST_F(PublisherLayerTest, TheVideoIsADarkSheetOverEverythingWithItsSecondsLeft) {
    Settings::SetInt("android.video_seconds", 3);
    QuickAdCommon::showVideo("");
    ASSERT_TRUE(QuickAdCommon::isVideoPlaying());
    GameObject* ad = GameObject::Find("AndroidVideoAd");
    ASSERT_NE(ad, nullptr);
    EXPECT_GT(ad->GetComponent<Canvas>()->sortingOrder, 1000);
    EXPECT_TRUE(InputLock::AnyActive());
    // A point close to the canvas corner already hits the sheet, so the sheet reaches that far and
    // covers the game's own buttons there.
    EXPECT_TRUE(UI::IsOverGraphic({10, 10}));
    ASSERT_NE(GameObject::Find("AndroidVideoAd/Sheet/Title"), nullptr);
    EXPECT_EQ(GameObject::Find("AndroidVideoAd/Sheet/Title")->GetComponent<Text>()->text, "广告播放中");
    ASSERT_NE(Countdown(), nullptr);
    EXPECT_EQ(Countdown()->text, "3 秒");
    Seconds(0.5f);
    EXPECT_EQ(Countdown()->text, "3 秒");
    Seconds(1);
    EXPECT_EQ(Countdown()->text, "2 秒");
    Seconds(1);
    EXPECT_EQ(Countdown()->text, "1 秒");
    EXPECT_TRUE(m_receiver->got.empty());
    Seconds(0.6f);
    EXPECT_FALSE(QuickAdCommon::isVideoPlaying());
    ASSERT_EQ(m_receiver->got.size(), 1u);
    EXPECT_EQ(m_receiver->got[0].first, "onCallbackAd");
    EXPECT_EQ(m_receiver->got[0].second, R"({"callback":"onVideoComplete"})");
    // The video counts as over at once, but its objects and its input lock are checked one frame
    // later, when the destruction has taken effect.
    Engine::RunFrames(1);
    EXPECT_EQ(GameObject::Find("AndroidVideoAd"), nullptr);
    EXPECT_FALSE(InputLock::AnyActive());
}

// The end of a video and its answer are two things: under "never" the video still stops playing,
// yet no message arrives.
TEST_F(PublisherLayerTest, TheVideosAnswerComesFromTheSetting) {
    struct Case {
        const char* setting;
        Strings answers;
    };
    const Case cases[] = {
        {"complete", {R"({"callback":"onVideoComplete"})"}},
        {"skipped", {R"({"callback":"onVideoSkipped"})"}},
        {"never", {}},
        {"nonsense", {R"({"callback":"onVideoComplete"})"}},  // warned, taken as complete
    };
    Settings::SetInt("android.video_seconds", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // One receiver serves all the cases, so the answers of the case before have to go first.
        m_receiver->got.clear();
        Settings::SetString("android.video_answer", c.setting);
        QuickAdCommon::showVideo("");
        // Half a second longer than the video lasts, so that an empty list means no answer and not
        // one still due.
        Seconds(1.5f);
        Strings texts;
        for (auto& [m, t] : m_receiver->got) texts.push_back(t);
        EXPECT_EQ(texts, c.answers);
        EXPECT_FALSE(QuickAdCommon::isVideoPlaying());
    }
}

// Time scale 0 stops scaled time, so the video can only end if it counts unscaled time. The scene
// load in between would take the ad away if it were not kept across loads.
TEST_F(PublisherLayerTest, TheVideoRunsInRealTimeAndOutlivesSceneLoads) {
    SceneManager::RegisterScene("LayerTestEmpty", [](Scene&) {});
    Settings::SetInt("android.video_seconds", 1);
    Time::SetTimeScale(0);
    QuickAdCommon::showVideo("");
    // The receiver has to outlive the load as well, or the answer would find no object to go to.
    Object::DontDestroyOnLoad(m_receiver->gameObject());
    SceneManager::LoadScene("LayerTestEmpty");
    Seconds(1.1f);
    EXPECT_EQ(m_receiver->got.size(), 1u);
    // Takes the test's scene out of the registry again, so that later tests do not find it there.
    SceneManager::ClearRegistry();
}

// No length is set, so the default applies; it is longer than 1 s, since the second request still
// meets a playing video. That request is refused with a warning but kept as a call all the same,
// which is why two calls stand against one answer.
TEST_F(PublisherLayerTest, ARequestWhileAVideoPlaysIsRefusedAndOneAnswerComes) {
    QuickAdCommon::showVideo("");
    Seconds(1);
    LogCapture log;
    QuickAdCommon::showVideo("");
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "already playing"));
    Seconds(3);
    EXPECT_EQ(m_receiver->got.size(), 1u);
    EXPECT_EQ(PublisherLayer::CallsOf("QuickAdCommon", "showVideo").size(), 2u);
}

// The receiver is looked up by name when the answer is due. With the object destroyed midway the
// message has no taker, and the result is one warning that names the object.
TEST_F(PublisherLayerTest, AReceiverGoneBeforeTheAnswerIsNeverCalled) {
    QuickAdCommon::showVideo("");
    Seconds(1);
    Object::Destroy(m_receiver->gameObject());
    // The pointer would dangle once the destruction is carried out.
    m_receiver = nullptr;
    LogCapture log;
    // Brings the sum to 2.5 s, past the default length.
    Seconds(1.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"no object", PublisherLayer::kCallbackObject}), 1);
}

// The ad covers the game as a phone's ad activity does: the game stands still from the
// request to the answer, which comes before the game's clocks move again.
TEST_F(PublisherLayerTest, TheGameStandsStillUnderTheVideoUntilItsAnswer) {
    using Application::PauseReason;
    // Both endings are tried, because the pause has to be lifted whether or not a message goes
    // out.
    for (const char* answer : {"complete", "never"}) {
        SCOPED_TRACE(answer);
        m_receiver->got.clear();
        m_receiver->gameTimes.clear();
        Settings::SetString("android.video_answer", answer);
        Settings::SetInt("android.video_seconds", 2);
        Engine::RunFrames(1);
        const double time = Time::time();
        QuickAdCommon::showVideo("");
        EXPECT_TRUE(Application::isPaused(PauseReason::FullScreenAd));
        // 1.9 s of a 2 s video. Frames run and the video counts on, but the game's time may not
        // move at all, hence the exact comparison below.
        Seconds(1.9f);
        EXPECT_EQ(Time::time(), time);
        Seconds(0.2f);
        EXPECT_FALSE(QuickAdCommon::isVideoPlaying());
        EXPECT_FALSE(Application::isPaused());
        // The receiver notes the game's clock as the message arrives. The same value as before the
        // request means the answer came before that clock took its next step.
        if (std::string(answer) == "complete") EXPECT_EQ(m_receiver->gameTimes, std::vector<double>{time}) << "answered before the game went on";
        else EXPECT_TRUE(m_receiver->gameTimes.empty());
        Seconds(1);
        // The tolerance is a little more than one frame of 1/60 s, about 0.017.
        EXPECT_NEAR(Time::time() - time, 1.1, 0.02);  // the 0.1 s after the end, then 1 s
    }
}

// The ad is destroyed from outside, so the video does not reach its normal end. The pause must go
// with the ad object, or the game would stand still for good.
TEST_F(PublisherLayerTest, AVideoThatGoesBeforeItsEndDoesNotLeaveTheGamePaused) {
    QuickAdCommon::showVideo("");
    ASSERT_TRUE(Application::isPaused());
    Object::Destroy(*GameObject::Find("AndroidVideoAd"));
    Engine::RunFrames(1);
    EXPECT_FALSE(Application::isPaused());
    EXPECT_FALSE(QuickAdCommon::isVideoPlaying());
}

// The app in the background holds the video too; coming back, the video goes on where it
// stood and the game waits for its answer.
TEST_F(PublisherLayerTest, TheVideoStandsWhileTheAppIsInTheBackground) {
    using Application::PauseReason;
    // Three seconds are played in pieces: 1 s, then 5 s in the background that count for nothing,
    // then 1.9 s up to 2.9, and 0.2 s more to pass the end.
    Settings::SetInt("android.video_seconds", 3);
    QuickAdCommon::showVideo("");
    Seconds(1);
    EXPECT_EQ(Countdown()->text, "2 秒");
    Application::SetPaused(PauseReason::Background, true);
    Seconds(5);
    EXPECT_EQ(Countdown()->text, "2 秒");
    EXPECT_TRUE(m_receiver->got.empty());
    Application::SetPaused(PauseReason::Background, false);
    // Pause reasons are held apart. Lifting Background leaves the ad's own reason in force, and
    // isPaused without an argument is true while either one holds.
    EXPECT_TRUE(Application::isPaused()) << "the video still covers the game";
    Seconds(1.9f);
    EXPECT_TRUE(m_receiver->got.empty());
    Seconds(0.2f);
    EXPECT_EQ(m_receiver->got.size(), 1u);
    EXPECT_FALSE(Application::isPaused());
}

// With no settings the network is reachable and the channel has a default name. The setting can
// switch the network off, and a forced 1 wins over the setting. Whether a video is available
// follows the network.
TEST_F(PublisherLayerTest, TheNetworkAndTheChannelComeFromTheSettings) {
    EXPECT_TRUE(PublisherLayer::NetworkReachable());
    EXPECT_TRUE(QuickAdCommon::isVideoAvailable(""));
    Settings::SetBool("android.network", false);
    EXPECT_FALSE(PublisherLayer::NetworkReachable());
    EXPECT_FALSE(QuickAdCommon::isVideoAvailable(""));
    PublisherLayer::SetNetworkReachable(1);
    EXPECT_TRUE(PublisherLayer::NetworkReachable());
    EXPECT_EQ(QuickActivity::getChannel(), "TapTap");
    Settings::SetString("android.channel", "OPPO");
    EXPECT_EQ(QuickActivity::getChannel(), "OPPO");
}

// Answers come in the order they fall due, not the order of the calls: login and exit after one
// frame, the rating last although it was asked for first.
TEST_F(PublisherLayerTest, RatingLoginAndExitAnswerLater) {
    // The rating answers after its default half second.
    LNCommon::toolAppraise("com.taptap", "https://example.invalid/rate", PublisherLayer::kCallbackObject,
                           "AppraiseCompleteCallback");
    QuickActivity::login();
    QuickActivity::exit();
    EXPECT_TRUE(m_receiver->got.empty());  // never inside the call
    Engine::RunFrames(1);
    ASSERT_EQ(m_receiver->got.size(), 2u);
    EXPECT_EQ(m_receiver->got[0].second, R"({"callback":"onLoginSuccess"})");
    EXPECT_EQ(m_receiver->got[1].second, R"({"callback":"onExitSuccess"})");
    // The one frame already run and these 30 make 31, just past half a second.
    Seconds(0.5f);
    ASSERT_EQ(m_receiver->got.size(), 3u);
    EXPECT_EQ(m_receiver->got[2].first, "AppraiseCompleteCallback");
    // Changing the setting between two calls changes the next answer. Earlier answers stay in the
    // list, so the check looks at the last one.
    Settings::SetString("android.exit_answer", "failed");
    QuickActivity::exit();
    Engine::RunFrames(1);
    EXPECT_EQ(m_receiver->got.back().second, R"({"callback":"onExitFailed"})");
}

// Each test has a store in a fresh folder, so an id kept by one cannot turn up in another. The
// fixture leaves Settings alone; a test that changes them clears them itself.
class UmengIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempDir("parrox-umeng");
        Paths::SetDataDir(m_dir);  // a lazy open of the store stays in this folder
        ASSERT_TRUE(Prefs::Open(m_dir).ok());
    }
    void TearDown() override {
        // Closed before the folder is deleted. The error code overload keeps a failed delete from
        // throwing out of the teardown.
        Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path m_dir;
};

// An id is 32 lower-case hex digits. It stays the same within a run and after the store is closed
// and reopened, and differs in another folder, so it belongs to the store and not to the machine.
TEST_F(UmengIdTest, TheDeviceIdIsMadeOnceAnInstall) {
    std::string id = LNCommon::getUmengID();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(LNCommon::getUmengID(), id);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    EXPECT_EQ(LNCommon::getUmengID(), id);
    // Another install.
    auto other = MakeTempDir("parrox-umeng2");
    // The first store is still open here; opening another folder takes its place, as the different
    // id shows.
    ASSERT_TRUE(Prefs::Open(other).ok());
    EXPECT_NE(LNCommon::getUmengID(), id);
    Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(other, ec);
}

// With the setting at false the call returns an empty string and writes no key, so nothing stands
// in the way of a real id later. The id made after that is only hidden by the setting: it comes
// back unchanged once the setting is cleared.
TEST_F(UmengIdTest, UntilTheAnalyticsSdkHasAnIdTheIdIsEmptyAndNoneIsKept) {
    Settings::SetBool("android.device_id", false);
    EXPECT_EQ(LNCommon::getUmengID(), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("android.umeng_id"));
    Settings::Clear();
    std::string id = LNCommon::getUmengID();
    EXPECT_EQ(id.size(), 32u);
    Settings::SetBool("android.device_id", false);
    EXPECT_EQ(LNCommon::getUmengID(), "");  // the setting wins over a kept id
    Settings::Clear();
    EXPECT_EQ(LNCommon::getUmengID(), id);
}

// Two processes ask for the first id in the same folder at about the same time. The store is
// closed before the fork, so that neither inherits an open one and each opens it for itself. The
// child sends its id through a pipe for the parent to compare.
TEST_F(UmengIdTest, TwoCopiesOfTheGameStartingTogetherGetOneId) {
    Prefs::Close();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // If the open fails the id is empty and nothing is written, so the parent reads 0 bytes
        // and its check on n fails.
        std::string id = Prefs::Open(m_dir).ok() ? LNCommon::getUmengID() : "";
        ssize_t n = write(fds[1], id.data(), id.size());
        close(fds[1]);
        // Ends the child at once, without running exit handlers or flushing output buffers copied
        // from the parent, and without going on into the other tests.
        _exit(n == static_cast<ssize_t>(id.size()) ? 0 : 1);
    }
    // Must come before the read: while the parent holds a write end itself, a child that wrote
    // nothing would leave it waiting forever.
    close(fds[1]);
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    std::string mine = LNCommon::getUmengID();
    char buf[64] = {};
    // Waits until the child has written or is gone. The 32 characters fit the buffer, and a pipe
    // write this small arrives in one piece.
    ssize_t n = read(fds[0], buf, sizeof buf);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), mine);
    EXPECT_EQ(mine.size(), 32u);
}

TEST_F(UmengIdTest, WithoutAStoreTheIdIsEmptyAndTheFailureLogged) {
    Prefs::Close();
    // A file where the data folder should be: no store can open there.
    std::filesystem::path blocker = m_dir / "blocker";
    { std::ofstream(blocker) << "x"; }
    // The data folder is moved as well, or a lazy open would go to the good folder and succeed.
    Paths::SetDataDir(blocker);
    EXPECT_FALSE(Prefs::Open(blocker).ok());
    LogCapture log;
    // No id is made up for the session when there is no store to keep it in.
    EXPECT_EQ(LNCommon::getUmengID(), "");
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "getUmengID: cannot keep the device id"));
}

}  // namespace
