// The game as it ships, booted against a scripted publisher server on loopback: the
// splash scene's bridge logs in and starts the SDKs with the fetched configuration, and
// the lobby's managers post their records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "BuiltGameFixture.h"
#include "PublisherServer.h"
#include "core/MasterManager.h"
#include "platform/android/PublisherLayer.h"
#include "platform/base/Settings.h"
#include "platform/net/Net.h"
#include "services/DorvoSDK.h"
#include "services/RankManager.h"

using ::testing::Contains;

namespace {

// Boots the game against a local PublisherServer with scripted replies and checks both ends: the
// calls PublisherLayer recorded and the requests the server saw. Settings, DorvoSDK and
// RankManager keep state beyond a single test, so they are cleared on the way in and again on the
// way out. Net::WaitAll lets pending requests finish before results are read.
class OnlineStartupTest : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        Settings::Clear();
        PublisherLayer::ClearCalls();
        DorvoSDK::ResetStaticStateForTests();
        RankManager::ResetStaticStateForTests();
        // The server has to run before its base URL is stored, and both settings must be there
        // before a test boots the game.
        ASSERT_TRUE(server.Start());
        Settings::SetString("publisher.base_url", server.BaseUrl());
        Settings::SetString("AndroidBuild.gameId", "parrox");
        // The key "uk" in this reply is the value expected later as the second argument of
        // initUmeng.
        server.Reply("/capi/config", R"({"errno":0,"errstr":"SUCCESS","info":{"umeng_key":"uk"}})");
        server.Reply("/api/rank/set", R"({"errno":0,"errstr":"SUCCESS","info":""})");
    }
    void TearDown() override {
        // Requests are cancelled first, so that no late reply reaches state that the next lines
        // reset.
        Net::CancelAll();
        DorvoSDK::ResetStaticStateForTests();
        RankManager::ResetStaticStateForTests();
        Settings::Clear();
        BuiltGameFixture::TearDown();
    }
    PublisherServer server;
};

TEST_F(OnlineStartupTest, TheShippedBridgeStartsTheSdksAndTheLobbyPostsRecords) {
    ASSERT_TRUE(BootToLobby());
    ASSERT_TRUE(Net::WaitAll(10));
    Engine::RunFrames(2);
    auto umeng = PublisherLayer::CallsOf("LNCommon", "initUmeng");
    ASSERT_EQ(umeng.size(), 1u);
    EXPECT_EQ(umeng[0].args.at(1), "uk");
    EXPECT_EQ(PublisherLayer::CallsOf("QuickActivity", "roleInfoCreate").size(), 1u);

    GameMgr* game = GameMgr::getInstance();
    ASSERT_NE(game, nullptr);
    // The record carries the whole balance and not the amount added: starting from 50 coins, the
    // expected post would be "parrox 1:180:0 32".
    const int coins = game->_CurrentCoin();
    game->AddCoin(130);
    MasterManager::TovikBestSeconds(42);
    ASSERT_TRUE(Net::WaitAll(10));
    std::vector<std::string> posts;
    // Flattens each rank post into one string. The idfa enters only by its length, 32, so its
    // value is not compared.
    for (auto& r : server.Seen())
        if (r.path == "/api/rank/set")
            posts.push_back(r.params["gameid"] + " " + r.params["recordid"] + ":" + r.params["recordvalue"] + ":" +
                            r.params["orderby"] + " " + std::to_string(r.params["idfa"].size()));
    // Counts the posts of the whole run, boot included. The matchers below accept them in either
    // order.
    EXPECT_EQ(posts.size(), 2u);
    EXPECT_THAT(posts, Contains("parrox 1:" + std::to_string(coins + 130) + ":0 32"));
    EXPECT_THAT(posts, Contains("parrox 3:42:1 32"));
}

}  // namespace
