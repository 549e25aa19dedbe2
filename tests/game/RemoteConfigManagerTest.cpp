// The remote tuning values against a scripted config server on loopback: the row count
// and its default, the three origins, the attributes of each fetch, and the handler that
// goes with its component so that reloads never apply a config twice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameTestFixture.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "platform/base/Settings.h"
#include "platform/format/Format.h"
#include "platform/console/DebugConsole.h"
#include "platform/net/Net.h"
#include "platform/remote/ConfigPeer.h"
#include "services/RemoteConfigManager.h"

using remotetest::ConfigPeer;
using remotetest::Reply;
using ::testing::Contains;
using ::testing::Pair;

namespace {

// Each test scripts the loopback peer, loads the "Cfg" scene, runs frames until the component's
// log shows an applied fetch, then compares RankCount, the log and the requests the peer recorded.
// The origin lines below double as the completion signal, so rewording one in the component makes
// the waits here run out. Settings, the cached config, RankCount and the fetch handlers outlive a
// scene, which is why the fixture resets state around each test and the table cases set up their
// own. The server URL has to be stored before a scene loads, since loading starts the fetch.
constexpr const char* kRemoteLine = "New settings loaded this session; update values accordingly.";
constexpr const char* kCachedLine = "No settings loaded this session; using cached values from a previous session.";
constexpr const char* kDefaultLine = "No settings loaded this session; using default values.";

class RemoteConfigManagerTest : public GameTestFixture {
protected:
    ConfigPeer peer;

    void SetUp() override {
        GameTestFixture::SetUp();
        ResetManagers<GameMgr>();
        Settings::Clear();
        RemoteConfig::ResetForTests();
        // 3 matches no value a test expects, so finding 20 later proves that the component wrote
        // it.
        RemoteConfigManager::RankCount = 3;  // whatever a previous scene left
        // The peer starts before its URL is stored, and both come before a test loads a scene.
        ASSERT_TRUE(peer.Start());
        Settings::SetString("remote_config.server_url", peer.Url());
        SceneManager::ClearRegistry();
        SceneManager::RegisterScene("Cfg", [](Scene& s) {
            s.CreateRoot("GameMgr").AddComponent<GameMgr>();
            s.CreateRoot("RemoteConfigManager").AddComponent<RemoteConfigManager>();
        });
        SceneManager::RegisterScene("Other", [](Scene& s) { s.CreateRoot("Other"); });
    }
    void TearDown() override {
        // Requests still running are cancelled first, before the fixture and the settings they
        // belong to are taken down.
        Net::CancelAll();
        GameTestFixture::TearDown();
        ResetManagers<GameMgr>();
        RemoteConfig::ResetForTests();
        Settings::Clear();
        SceneManager::ClearRegistry();
    }
    // Frames until the log holds that many lines of the origins (bounded).
    static bool RunUntilApplied(const LogCapture& log, int count) {
        // The count is cumulative over the life of the capture: after a second load with the same
        // log, pass 2, not 1. Returns false when the bound is reached first.
        return Engine::RunUntil(
            [&] {
                // The reply comes over a real socket, so simulated frames alone could use up the
                // bound before it arrives; the sleep gives it real time.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                int n = 0;
                // An applied fetch logs one of the three lines, so their sum counts fetches
                // whatever their origin.
                for (const char* l : {kRemoteLine, kCachedLine, kDefaultLine}) n += log.Count(LogLevel::Log, {l});
                return n >= count;
            },
            3000);
    }
    static int Lines(const LogCapture& log, const char* line) { return log.Count(LogLevel::Log, {line}); }
};

// A missing key, a wrong type and an out-of-range number all give 20, but only the out-of-range
// numbers (0 and 100000) warn. The first case leaves 50 behind, so the second also shows that a
// new load goes back to 20.
TEST_F(RemoteConfigManagerTest, TheRowCountComesFromTheRemoteConfigOrStaysTwenty) {
    struct Case {
        const char* what;
        std::string body;
        int rankCount;
        bool warned;
    } cases[] = {
        {"rank_count 50", R"({"rank_count": 50})", 50, false},
        {"no rank_count", R"({"init_sr_debugger": false})", 20, false},
        {"rank_count 0", R"({"rank_count": 0})", 20, true},
        {"rank_count not a number", R"({"rank_count": "50"})", 20, false},
        {"rank_count beyond a board", R"({"rank_count": 100000})", 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer.Script({{200, c.body}});
        // Created before the load so that no line is missed, and anew for each case so that the
        // expected count stays 1.
        LogCapture log;
        SceneManager::LoadScene("Cfg");
        ASSERT_TRUE(RunUntilApplied(log, 1));
        EXPECT_EQ(RemoteConfigManager::RankCount, c.rankCount);
        EXPECT_EQ(Lines(log, kRemoteLine), 1);
        EXPECT_EQ(log.HasContaining(LogLevel::Warning, "rank_count"), c.warned);
        // Then the whole config, as fetched.
        EXPECT_TRUE(log.Has(LogLevel::Log, nlohmann::json::parse(c.body).dump()));
        EXPECT_FALSE(DebugConsole::IsInitialized());
    }
}

TEST_F(RemoteConfigManagerTest, EachOriginLogsItsLineAndOnlyARemoteOneChangesValues) {
    struct Case {
        const char* what;
        bool serverUp;
        bool cached;
        const char* line;
        int rankCount;
    } cases[] = {
        {"remote", true, false, kRemoteLine, 44},
        {"cached", false, true, kCachedLine, 20},
        {"default", false, false, kDefaultLine, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 503 makes the fetch fail, which leaves the cache to decide between the cached and
        // the default origin.
        peer.Script({c.serverUp ? Reply{200, R"({"rank_count": 44, "init_sr_debugger": false})"} : Reply{503, ""}});
        // The preferences last from case to case: without the delete, the 60 stored for the cached
        // case would still be there for the default one. That 60 must not reach RankCount, which
        // stays 20.
        if (c.cached) ASSERT_TRUE(PlayerPrefs::SetString(RemoteConfig::kCacheKey, R"({"rank_count": 60})").ok());
        else ASSERT_TRUE(PlayerPrefs::DeleteKey(RemoteConfig::kCacheKey).ok());
        LogCapture log;
        SceneManager::LoadScene("Cfg");
        ASSERT_TRUE(RunUntilApplied(log, 1));
        EXPECT_EQ(Lines(log, c.line), 1);
        EXPECT_EQ(RemoteConfigManager::RankCount, c.rankCount);
    }
}

TEST_F(RemoteConfigManagerTest, OfflineFirstStartKeepsTwentyAndNoConsole) {
    Settings::SetString("remote_config.server_url", "");
    LogCapture log;
    SceneManager::LoadScene("Cfg");
    ASSERT_TRUE(RunUntilApplied(log, 1));
    EXPECT_EQ(Lines(log, kDefaultLine), 1);
    EXPECT_EQ(RemoteConfigManager::RankCount, 20);
    EXPECT_FALSE(DebugConsole::IsInitialized());
    // The peer is running and records what it receives, so an empty list shows that the default
    // was reached without asking it.
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(RemoteConfigManagerTest, ReloadsApplyEachFetchOnceAndStartOneConsole) {
    peer.Script({{200, R"({"rank_count": 30, "init_sr_debugger": true})"}});
    LogCapture log;
    SceneManager::LoadScene("Cfg");
    ASSERT_TRUE(RunUntilApplied(log, 1));
    EXPECT_TRUE(DebugConsole::IsInitialized());
    // Kept to compare after the reloads: the same object has to survive them, not a second one of
    // the same name.
    GameObject* console = GameObject::Find("DebugConsole");
    ASSERT_NE(console, nullptr);

    // Two more loads of the scene, then a scene without the component.
    for (int load = 2; load <= 3; ++load) {
        SceneManager::LoadScene("Cfg");
        ASSERT_TRUE(RunUntilApplied(log, load));
        // The wait above stops as soon as the count is reached; the extra frames give a leftover
        // handler time to log a surplus line.
        Engine::RunFrames(5);
        EXPECT_EQ(Lines(log, kRemoteLine), load) << "one handler a fetch";
    }
    EXPECT_EQ(log.Count(LogLevel::Log, {"Debug console started"}), 1);
    EXPECT_EQ(GameObject::Find("DebugConsole"), console);
    // Three components have come and gone or stayed, yet one handler remains: each takes its own
    // away with it.
    EXPECT_EQ(RemoteConfig::FetchCompleted().Count(), 1);

    SceneManager::LoadScene("Other");
    Engine::RunFrames(2);
    EXPECT_FALSE(RemoteConfig::FetchCompleted().HasListeners());
    // A fetch that completes with nobody listening changes nothing.
    RemoteConfigManager::RankCount = 20;
    // Fetches directly, with no component in the scene. The peer's 30 differs from the 20 just
    // set, so an apply would show.
    RemoteConfig::FetchConfigs({}, {});
    ASSERT_TRUE(Engine::RunUntil(
        [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return RemoteConfig::FetchesInFlight() == 0;
        },
        3000));
    EXPECT_EQ(Lines(log, kRemoteLine), 3);
    EXPECT_EQ(RemoteConfigManager::RankCount, 20);
}

TEST_F(RemoteConfigManagerTest, AResumeSendsTheRecordsAsTheyAreNowAndTheLocalWeekday) {
    // Saturday 23:30 UTC is Sunday 07:30 in UTC+8.
    Clock::SetProvider([] { return CivilTime{2024, 5, 4, 23, 30, 0}.ToUtc(); });
    // The two clocks fall on different weekdays, so the "0" expected for app.Week, Sunday, can
    // come only from the local one.
    Clock::SetLocalOffsetProvider([](Clock::TimePoint) { return 8 * 3600; });
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 12).ok());
    // Sent as user.TovikMode1Height; the best seconds go out as user.TovikMode2Time, and the Hell
    // variants add that suffix.
    MasterManager::TovikLimitedMaxHeight(640);
    peer.Script({{200, R"({"rank_count": 25})"}});
    LogCapture log;
    SceneManager::LoadScene("Cfg");
    ASSERT_TRUE(RunUntilApplied(log, 1));

    // A new best since the start, then the application comes back from a pause.
    MasterManager::TovikBestSecondsHell(93);
    MasterManager::TovikLimitedMaxHeightHell(410);
    MasterManager::TovikBestSeconds(71);
    Engine::SendApplicationPause(true);
    Engine::SendApplicationPause(false);
    ASSERT_TRUE(RunUntilApplied(log, 2));
    Clock::SetLocalOffsetProvider({});

    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 2u) << "a pause fetches nothing, the resume once";
    EXPECT_THAT(reqs[0].params, Contains(Pair("user.Stage", "12")));
    EXPECT_THAT(reqs[0].params, Contains(Pair("user.TovikMode1Height", "640")));
    // A record not yet set is sent as 0 rather than left out.
    EXPECT_THAT(reqs[0].params, Contains(Pair("user.TovikMode2TimeHell", "0")));
    EXPECT_THAT(reqs[0].params, Contains(Pair("app.Week", "0")));
    EXPECT_THAT(reqs[1].params, Contains(Pair("user.TovikMode2TimeHell", "93")));
    EXPECT_THAT(reqs[1].params, Contains(Pair("user.TovikMode1HeightHell", "410")));
    EXPECT_THAT(reqs[1].params, Contains(Pair("user.TovikMode2Time", "71")));
    // Stage, two heights, two times and the weekday: an attribute added to the fetch has to be
    // counted here too.
    EXPECT_EQ(reqs[1].params.size(), 6u);
}

TEST_F(RemoteConfigManagerTest, AFetchThatCompletesAfterItsSceneWentIsDropped) {
    peer.http.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Holds the reply back long enough for the test to see the fetch in flight and change the
        // scene under it.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        res.set_content(R"({"rank_count": 70})", "application/json");
    });
    Settings::SetString("remote_config.server_url", peer.http.Url("/slow"));
    LogCapture log;
    SceneManager::LoadScene("Cfg");
    Engine::RunFrames(2);
    ASSERT_EQ(RemoteConfig::FetchesInFlight(), 1);
    EXPECT_EQ(RemoteConfigManager::RankCount, 20) << "the default from the start until the fetch completes";
    SceneManager::LoadScene("Other");  // the component goes while its fetch runs
    // A dropped fetch logs no origin line, so the wait watches the number in flight instead of the
    // log.
    ASSERT_TRUE(Engine::RunUntil(
        [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return RemoteConfig::FetchesInFlight() == 0;
        },
        3000));
    EXPECT_EQ(Lines(log, kRemoteLine), 0);
    // The late reply carried 70; still finding 20 shows that it was not applied.
    EXPECT_EQ(RemoteConfigManager::RankCount, 20);
}

}  // namespace
