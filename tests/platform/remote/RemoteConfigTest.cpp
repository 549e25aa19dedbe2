// The remote-config client against a scripted server on loopback: the attributes it
// sends, the three origins, the cache, and answers that are no config.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/remote/ConfigPeer.h"
#include "platform/remote/RemoteConfig.h"
#include "platform/store/Prefs.h"
#include "support/LogCapture.h"

using namespace remotetest;
using RemoteConfig::ConfigOrigin;
using ::testing::UnorderedElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

namespace {

class RemoteConfigTest : public ::testing::Test {
protected:
    ConfigPeer peer;
    std::filesystem::path dir;
    std::vector<RemoteConfig::ConfigResponse> responses;
    int m_sub = 0;

    void SetUp() override {
        Engine::Reset();
        Settings::Clear();
        RemoteConfig::ResetForTests();
        dir = MakeTempDir("parrox-remote");
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(Prefs::Open(dir).ok());
        ASSERT_TRUE(peer.Start());
        Settings::SetString("remote_config.server_url", peer.Url());
        m_sub = RemoteConfig::FetchCompleted().Subscribe(
            [this](const RemoteConfig::ConfigResponse& r) { responses.push_back(r); });
    }
    void TearDown() override {
        RemoteConfig::FetchCompleted().Unsubscribe(m_sub);
        Net::CancelAll();
        RemoteConfig::ResetForTests();
        Prefs::Close();
        Settings::Clear();
        Engine::Reset();
        std::filesystem::remove_all(dir);
    }
    // One fetch, run to its completion (bounded); its origin.
    std::optional<ConfigOrigin> Fetch(const RemoteConfig::Attributes& user = {{"Stage", 3}},
                                      const RemoteConfig::Attributes& app = {{"Week", 2}}) {
        size_t before = responses.size();
        RemoteConfig::FetchConfigs(user, app);
        EXPECT_EQ(responses.size(), before) << "a fetch completes later, never inside the call";
        Engine::RunUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return responses.size() > before;
            },
            3000);
        if (responses.size() != before + 1) return std::nullopt;
        return responses.back().origin;
    }
};

TEST_F(RemoteConfigTest, SendsTheAttributesPercentEncodedAndReadsTheAnswer) {
    peer.Script({{200, R"({"rank_count": 50, "init_sr_debugger": true, "motd": "骑士"})"}});
    EXPECT_EQ(Fetch({{"Stage", 12}, {"a b 骑士", -3}}, {{"Week", 6}}), ConfigOrigin::Remote);

    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_THAT(reqs[0].params,
                UnorderedElementsAre(Pair("user.Stage", "12"), Pair("user.a b 骑士", "-3"), Pair("app.Week", "6")));
    EXPECT_EQ(reqs[0].target, "/config?user.Stage=12&user.a%20b%20%E9%AA%91%E5%A3%AB=-3&app.Week=6");
    EXPECT_EQ(RemoteConfig::GetInt("rank_count", 20), 50);
    EXPECT_TRUE(RemoteConfig::GetBool("init_sr_debugger", false));
    EXPECT_EQ(nlohmann::json::parse(RemoteConfig::ToJson())["motd"], "骑士");
    // Cached for a later start.
    EXPECT_EQ(nlohmann::json::parse(PlayerPrefs::GetString(RemoteConfig::kCacheKey))["rank_count"], 50);
}

TEST_F(RemoteConfigTest, WithoutAnAnswerTheCacheOrElseTheDefaults) {
    struct Case {
        const char* what;
        bool cached;
        Reply reply;
        ConfigOrigin origin;
        int rankCount;
    } cases[] = {
        {"server error, nothing cached", false, {500, R"({"rank_count": 7})"}, ConfigOrigin::Default, -1},
        {"server error, cached", true, {500, R"({"rank_count": 7})"}, ConfigOrigin::Cached, 40},
        {"not JSON", true, {200, "<html>busy</html>"}, ConfigOrigin::Cached, 40},
        {"JSON but no object", false, {200, "[1,2]"}, ConfigOrigin::Default, -1},
        {"nested too deeply", true, {200, "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}"},
         ConfigOrigin::Cached, 40},
        {"larger than a config", false, {200, "{\"a\":\"" + std::string(100000, 'x') + "\"}"}, ConfigOrigin::Default, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cached) ASSERT_TRUE(PlayerPrefs::SetString(RemoteConfig::kCacheKey, R"({"rank_count": 40})").ok());
        else ASSERT_TRUE(PlayerPrefs::DeleteKey(RemoteConfig::kCacheKey).ok());
        peer.Script({c.reply});
        LogCapture log;
        EXPECT_EQ(Fetch(), c.origin);
        EXPECT_EQ(RemoteConfig::GetInt("rank_count", -1), c.rankCount);
        EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "fetch failed"));
        // A bad answer never replaces the cache.
        if (c.cached) {
            EXPECT_EQ(PlayerPrefs::GetString(RemoteConfig::kCacheKey), R"({"rank_count": 40})");
        }
    }
}

TEST_F(RemoteConfigTest, AServerDownAndAnUnreadableCacheGiveTheDefaults) {
    peer.http.Stop();
    ASSERT_TRUE(PlayerPrefs::SetString(RemoteConfig::kCacheKey, "{broken").ok());
    LogCapture log;
    EXPECT_EQ(Fetch(), ConfigOrigin::Default);
    EXPECT_FALSE(responses.back().error.empty());
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "cached config cannot be read"));
    EXPECT_EQ(RemoteConfig::ToJson(), "{}");
}

TEST_F(RemoteConfigTest, AFailedFetchAfterARemoteOneShowsTheCachedValues) {
    peer.Script({{200, R"({"rank_count": 30})"}, {503, ""}});
    EXPECT_EQ(Fetch(), ConfigOrigin::Remote);
    EXPECT_EQ(Fetch(), ConfigOrigin::Cached);
    EXPECT_EQ(RemoteConfig::GetInt("rank_count", 0), 30);
}

TEST_F(RemoteConfigTest, WithNoServerTheServiceStaysOffAndSaysSoOnce) {
    Settings::SetString("remote_config.server_url", "");
    LogCapture log;
    EXPECT_EQ(Fetch(), ConfigOrigin::Default);
    ASSERT_TRUE(PlayerPrefs::SetString(RemoteConfig::kCacheKey, R"({"rank_count": 40})").ok());
    EXPECT_EQ(Fetch(), ConfigOrigin::Cached);
    EXPECT_EQ(log.Count(LogLevel::Log, {"no server address"}), 1);
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(RemoteConfigTest, OverlappingFetchesEachCompleteAndTheLastWins) {
    peer.Script({{200, R"({"rank_count": 1})"}, {200, R"({"rank_count": 2})"}});
    RemoteConfig::FetchConfigs({}, {});
    RemoteConfig::FetchConfigs({}, {});
    EXPECT_EQ(RemoteConfig::FetchesInFlight(), 2);
    Engine::RunUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return responses.size() == 2;
        },
        3000);
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(RemoteConfig::FetchesInFlight(), 0);
    EXPECT_EQ(peer.Requests().size(), 2u);
    int last = RemoteConfig::GetInt("rank_count", 0);
    EXPECT_TRUE(last == 1 || last == 2);
    EXPECT_EQ(nlohmann::json::parse(PlayerPrefs::GetString(RemoteConfig::kCacheKey))["rank_count"], last);
}

TEST_F(RemoteConfigTest, TypedReadsTakeOnlyTheirOwnType) {
    peer.Script({{200, R"({"i": 7, "f": 8.0, "half": 8.5, "big": 99999999999, "s": "9", "b": true, "n": null,
                          "neg": -4, "huge": 18446744073709551615})"}});
    ASSERT_EQ(Fetch(), ConfigOrigin::Remote);
    struct Case {
        const char* key;
        int asInt;
        bool asBool;
    } cases[] = {
        {"i", 7, false},  {"f", 8, false},     {"half", -1, false}, {"big", -1, false}, {"s", -1, false},
        {"b", -1, true},  {"n", -1, false},    {"neg", -4, false},  {"huge", -1, false}, {"absent", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RemoteConfig::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(RemoteConfig::GetBool(c.key, false), c.asBool);
    }
    EXPECT_TRUE(RemoteConfig::HasKey("n"));
    EXPECT_FALSE(RemoteConfig::HasKey("absent"));
}

TEST_F(RemoteConfigTest, AnEngineResetDropsAFetchInFlight) {
    peer.http.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        res.set_content("{}", "application/json");
    });
    Settings::SetString("remote_config.server_url", peer.http.Url("/slow"));
    RemoteConfig::FetchConfigs({}, {});
    Engine::Reset();
    Engine::RunFrames(30);
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(RemoteConfig::FetchesInFlight(), 0);
}

}  // namespace
