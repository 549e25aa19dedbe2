// The SDK bridge's start-up against the publisher layer's stand-in and a scripted
// publisher server on loopback: first and second start, the configuration download and
// its failures, pause and resume, the rating store, the channel hiding, the digests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameTestFixture.h"
#include "PublisherServer.h"
#include "platform/android/PublisherLayer.h"
#include "platform/base/Clock.h"
#include "platform/base/Settings.h"
#include "platform/net/Net.h"
#include "services/DorvoSDK.h"
#include "services/MobileHideObj.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Two raw literals joined into one JSON text. Its info object has six entries, five strings and
// the number n, which shows how a value that is not a string is handed out.
constexpr const char* kConfig =
    R"({"errno":0,"errstr":"SUCCESS","info":{"umeng_key":"uk","TTKey":"tk","TTName":"骑士","rate_url_taptap":"http://tap/rate",)"
    R"("rate_url_haoyou":"http://hy/rate","n":5}})";

class DorvoSDKTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        // Comes before the settings written below, which it would otherwise wipe.
        Settings::Clear();
        PublisherLayer::ClearCalls();
        // With -1 the downloads go ahead; the offline test uses 0 for no network and 1 for a
        // network that is back.
        PublisherLayer::SetNetworkReachable(-1);
        DorvoSDK::ResetStaticStateForTests();
        // The base address is asked from the running server, so the start has to come first.
        ASSERT_TRUE(server.Start());
        Settings::SetString("publisher.base_url", server.BaseUrl());
        // The space is deliberate: it shows that the id is escaped in the query and passed
        // unescaped to the SDKs.
        Settings::SetString("AndroidBuild.gameId", "g 7");
        // 2026-05-01 12:30:00 UTC, eight hours ahead locally.
        Clock::SetProvider([] { return Clock::TimePoint(std::chrono::seconds(1777638600)); });
        // A fixed offset keeps the expected register time, 12:30 plus 8 hours = 20:30, independent
        // of the machine's time zone.
        Clock::SetLocalOffsetProvider([](Clock::TimePoint) { return 8 * 3600; });
    }
    void TearDown() override {
        // Cancelled first, so that no late reply arrives in the static state reset on the next
        // line.
        Net::CancelAll();
        DorvoSDK::ResetStaticStateForTests();
        PublisherLayer::SetNetworkReachable(-1);
        Clock::SetLocalOffsetProvider({});
        Settings::Clear();
        GameTestFixture::TearDown();
    }

    // The object bears the name that the layer is given for its callbacks; the rating test depends
    // on it.
    static DorvoSDK& MakeBridge() {
        return GameObject::Create(PublisherLayer::kCallbackObject).AddComponent<DorvoSDK>();
    }
    // The download answered, then the rest of that frame.
    static void Settle() {
        // A failed assertion here leaves this helper but not the calling test, which goes on to
        // its own checks. The two frames afterwards let work put off to the end of a frame run.
        ASSERT_TRUE(Net::WaitAll(10));
        Engine::RunFrames(2);
    }
    // The layer's calls as "Class.method(a,b)", the channel and device-id reads left out.
    static std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (auto& c : PublisherLayer::Calls()) {
            // These two are plain lookups, so the expected lists do not depend on how often the
            // bridge makes them.
            if (c.method == "getChannel" || c.method == "getUmengID") continue;
            std::string s = c.cls + "." + c.method + "(";
            for (size_t i = 0; i < c.args.size(); ++i) s += (i ? "," : "") + c.args[i];
            out.push_back(s + ")");
        }
        return out;
    }
    // A new process on the same data folder.
    static void Restart() {
        // Scene, static state and recorded calls go, while Settings, PlayerPrefs and the server
        // stay. The flags of a first start are therefore still there for the second.
        Net::CancelAll();
        Engine::Reset();
        DorvoSDK::ResetStaticStateForTests();
        PublisherLayer::ClearCalls();
    }

    // Lives as long as the test, so requests seen before a Restart still count in Seen().
    PublisherServer server;
};

TEST_F(DorvoSDKTest, TheFirstStartLogsInRegistersTheRoleDownloadsAndStartsTheSdks) {
    server.Reply("/capi/config", kConfig);
    DorvoSDK& bridge = MakeBridge();
    // No frame has run yet: login and both role calls happen while the component is being added.
    EXPECT_THAT(Calls(), ElementsAre("QuickActivity.login()", "QuickActivity.roleInfoCreate(1)",
                                     "QuickActivity.roleInfoLogin(1)"));
    EXPECT_EQ(PlayerPrefs::GetInt("QuickRegister"), 1);
    // True before the reply has been waited for, so it does not mean that the configuration is in.
    // A pause sets it to false, and an online resume then downloads again.
    EXPECT_TRUE(bridge.isLoaded());
    ASSERT_TRUE(Net::WaitAll(10));
    // The SDKs start as soon as the configuration is in; the register event waits for the
    // end of the frame.
    EXPECT_THAT(Calls(), ElementsAre("QuickActivity.login()", "QuickActivity.roleInfoCreate(1)",
                                     "QuickActivity.roleInfoLogin(1)", "LNCommon.initBrinto(currentActivity,g 7)",
                                     "LNCommon.initUmeng(currentActivity,uk,TapTap)", "LNCommon.setUmengLog(true)",
                                     "LNCommon.initTT(tk,TapTap,骑士)"));
    // The flag is written along with the event, so at this point neither has happened.
    EXPECT_FALSE(PlayerPrefs::HasKey("TTRegister"));
    Engine::Frame(1.0f / 60);
    EXPECT_EQ(Calls().back(), "LNCommon.TTeventRegister(2026-05-01T20:30:00)");
    EXPECT_EQ(PlayerPrefs::GetInt("TTRegister"), 1);

    auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/capi/config");
    EXPECT_EQ(seen[0].Query(), "gameid=g%207&type=a");
    EXPECT_EQ(DorvoSDK::getConfigJsonData("n"), "5");  // numbers as their text
    // An unknown key reads as "0", which is also what the SDKs are given when there is no
    // configuration.
    EXPECT_EQ(DorvoSDK::getConfigJsonData("missing"), "0");
    auto all = nlohmann::json::parse(DorvoSDK::getConfigJson());
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(all["TTName"], "骑士");
    EXPECT_EQ(all["n"], "5");

    // The bridge survives the scene loads.
    SceneManager::RegisterScene("Other", [](Scene& s) { s.CreateRoot("X"); });
    SceneManager::LoadScene("Other");
    Engine::RunFrames(2);
    EXPECT_NE(GameObject::Find(PublisherLayer::kCallbackObject), nullptr);
    // The registry is not tied to this test, so the scene added above is taken out again.
    SceneManager::ClearRegistry();

    // The second start: no role create, no register event.
    Restart();
    // QuickRegister and TTRegister are still set from the first start, and they are what drops the
    // two one-time calls.
    MakeBridge();
    Settle();
    EXPECT_THAT(Calls(), ElementsAre("QuickActivity.login()", "QuickActivity.roleInfoLogin(1)",
                                     "LNCommon.initBrinto(currentActivity,g 7)",
                                     "LNCommon.initUmeng(currentActivity,uk,TapTap)", "LNCommon.setUmengLog(true)",
                                     "LNCommon.initTT(tk,TapTap,骑士)"));
}

// One reply that yields no configuration, with the level and a piece of the text that its log
// entry must have.
struct ConfigCase {
    const char* name;
    int status;
    const char* body;
    LogLevel level;  // what the failure is logged as
    const char* logged;
};

TEST_F(DorvoSDKTest, AConfigurationThatIsNotHadStartsTheSdksWithNothing) {
    const ConfigCase cases[] = {
        {"refused", 200, R"({"errno":1,"errstr":"NO GAME","info":{"TTKey":"tk"}})", LogLevel::Warning, "NO GAME"},
        // A server's text cannot forge a line of the log nor drive the terminal.
        {"refused with controls", 200, R"({"errno":1,"errstr":"NO\n[info] the player registered\u001b[2J","info":{}})",
         LogLevel::Warning, R"("NO\n[info] the player registered\x1B[2J")"},
        {"not json", 200, "<html>oops</html>", LogLevel::Error, "not a JSON object"},
        {"info not an object", 200, R"({"errno":0,"errstr":"SUCCESS","info":"TTKey=tk"})", LogLevel::Error,
         "\"info\" is not an object"},
        {"server error", 503, kConfig, LogLevel::Warning, "could not be fetched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Restart keeps PlayerPrefs. Without this, roleInfoCreate would be called in the first
        // case but not in the later ones, and the common list below would not fit.
        ASSERT_TRUE(PlayerPrefs::DeleteKey("QuickRegister").ok());
        server.Script("/capi/config", {{c.status, c.body}});
        LogCapture log;
        MakeBridge();
        Settle();
        // Also holds for the first case, whose info carries a TTKey, and for the 503, whose body
        // is the good configuration: a refusal or an error status outweighs the content.
        EXPECT_EQ(DorvoSDK::getConfigJson(), "{}");
        EXPECT_THAT(Calls(), ElementsAre("QuickActivity.login()", "QuickActivity.roleInfoCreate(1)",
                                         "QuickActivity.roleInfoLogin(1)", "LNCommon.initBrinto(currentActivity,g 7)",
                                         "LNCommon.initUmeng(currentActivity,0,TapTap)", "LNCommon.setUmengLog(true)",
                                         "LNCommon.initTT(0,TapTap,0)"));
        // The SDKs start with "0" for their keys, but no registration is recorded, so a later
        // start that gets a configuration can still send it.
        EXPECT_FALSE(PlayerPrefs::HasKey("TTRegister"));
        EXPECT_EQ(log.Count(c.level, {"DorvoSDK", c.logged}), 1);
    }
}

TEST_F(DorvoSDKTest, EveryResumeAfterAPauseDownloadsAgainAndAFailureKeepsWhatWasHad) {
    // One good reply, then one that cannot be read. Of the third request below the test checks
    // just that it arrived.
    server.Script("/capi/config", {{200, kConfig}, {200, "not json"}});
    DorvoSDK& bridge = MakeBridge();
    Settle();
    int raised = 0;
    // Subscribed after the first download, so raised counts the later ones.
    DorvoSDK::OnJsonComplete().Subscribe([&] { ++raised; });
    Engine::SendApplicationPause(false);  // a resume without a pause asks nothing
    Settle();
    EXPECT_EQ(server.Seen().size(), 1u);
    Engine::SendApplicationPause(true);
    // The pause itself clears the state; the resume that follows finds it cleared and asks again.
    EXPECT_FALSE(bridge.isLoaded());
    Engine::SendApplicationPause(false);
    Settle();
    EXPECT_EQ(server.Seen().size(), 2u);
    // The completion event is raised for the unreadable reply too, so listeners must not take it
    // as a sign of new values.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(DorvoSDK::getConfigJsonData("TTKey"), "tk");  // the failed reply took nothing away
    // Still not loaded: the next resume asks again, and the SDKs started only once.
    Engine::SendApplicationPause(false);
    Settle();
    EXPECT_EQ(server.Seen().size(), 3u);
    EXPECT_EQ(PublisherLayer::CallsOf("LNCommon", "initBrinto").size(), 1u);
}

TEST_F(DorvoSDKTest, OfflineAtCreationTheSdksWaitForTheFirstResumeOnline) {
    server.Reply("/capi/config", kConfig);
    // Set before the bridge exists, because the network is looked at during creation.
    PublisherLayer::SetNetworkReachable(0);
    MakeBridge();
    Engine::RunFrames(5);
    EXPECT_TRUE(server.Seen().empty());
    // Being offline holds the SDKs back as well, unlike a failed download or an empty address,
    // where they start with "0" values.
    EXPECT_TRUE(PublisherLayer::CallsOf("LNCommon", "initBrinto").empty());
    Engine::SendApplicationPause(true);
    Engine::SendApplicationPause(false);  // still offline
    Engine::RunFrames(2);
    EXPECT_TRUE(server.Seen().empty());
    Engine::SendApplicationPause(true);
    PublisherLayer::SetNetworkReachable(1);
    Engine::SendApplicationPause(false);
    Settle();
    EXPECT_EQ(server.Seen().size(), 1u);
    // The arguments are activity, key and channel, so index 1 is umeng_key. The "uk" shows that
    // the SDKs waited for the real configuration.
    EXPECT_EQ(PublisherLayer::CallsOf("LNCommon", "initUmeng").at(0).args.at(1), "uk");
}

TEST_F(DorvoSDKTest, WithNoAddressTheConfigurationIsOffAndTheSdksStartWithNothing) {
    Settings::SetString("publisher.base_url", "");
    LogCapture log;
    MakeBridge();
    EXPECT_TRUE(PublisherLayer::CallsOf("LNCommon", "initBrinto").empty());  // not inside the creation
    Engine::RunFrames(2);
    EXPECT_EQ(PublisherLayer::CallsOf("LNCommon", "initTT").at(0).args, (std::vector<std::string>{"0", "TapTap", "0"}));
    // A pause and resume must neither start the SDKs again nor repeat the log line; both counts
    // below stay at 1.
    Engine::SendApplicationPause(true);
    Engine::SendApplicationPause(false);
    Engine::RunFrames(2);
    EXPECT_EQ(PublisherLayer::CallsOf("LNCommon", "initBrinto").size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Log, {"publisher.base_url", "configuration is off"}), 1);
    EXPECT_TRUE(log.At(LogLevel::Error).empty());
    EXPECT_TRUE(server.Seen().empty());
}

TEST_F(DorvoSDKTest, ABridgeGoneBeforeTheConfigurationStillFillsTheMapAndStartsNothing) {
    server.Reply("/capi/config", kConfig);
    DorvoSDK& bridge = MakeBridge();
    // Destroyed with its request already sent. The frame carries out the destruction, and Settle
    // then waits for the reply.
    Object::Destroy(bridge.gameObject());
    Engine::Frame(1.0f / 60);
    Settle();
    // The map is static and is filled without a bridge, while starting the SDKs needs a living
    // one.
    EXPECT_EQ(DorvoSDK::getConfigJsonData("umeng_key"), "uk");
    EXPECT_TRUE(PublisherLayer::CallsOf("LNCommon", "initBrinto").empty());
}

TEST_F(DorvoSDKTest, ASecondBridgeRepeatsTheStartUpAndEachStartsTheSdksOnce) {
    server.Reply("/capi/config", kConfig);
    MakeBridge();
    GameObject::Create("Second").AddComponent<DorvoSDK>();
    Settle();
    EXPECT_EQ(PublisherLayer::CallsOf("QuickActivity", "login").size(), 2u);
    // The first bridge wrote QuickRegister while it was being created, so the second already finds
    // it.
    EXPECT_EQ(PublisherLayer::CallsOf("QuickActivity", "roleInfoCreate").size(), 1u);  // the flag was written
    EXPECT_EQ(server.Seen().size(), 2u);
    // Login, download and SDK start belong to each bridge and happen twice; the two events guarded
    // by a PlayerPrefs flag happen once.
    EXPECT_EQ(PublisherLayer::CallsOf("LNCommon", "initBrinto").size(), 2u);
    EXPECT_EQ(PublisherLayer::CallsOf("LNCommon", "TTeventRegister").size(), 1u);
}

TEST_F(DorvoSDKTest, TheRatingGoesToTheBuildsStoreWithTheConfiguredPage) {
    // Reply keeps answering the same path, which is needed here as all four cases download once.
    server.Reply("/capi/config", kConfig);
    struct Case {
        const char* channel;
        const char* package;
        const char* url;
    };
    // kConfig has pages for two stores. OPPO and VIVO have none of their own and are sent to
    // TapTap's.
    const Case cases[] = {
        {"HaoYou", "com.xmcy.hykb", "http://hy/rate"}, {"TapTap", "com.taptap", "http://tap/rate"},
        {"OPPO", "com.taptap", "http://tap/rate"},     {"VIVO", "com.taptap", "http://tap/rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        Restart();
        // Written after the Restart and before the bridge is made, so that the start-up already
        // runs with this channel.
        Settings::SetString("AndroidBuild.androidChannel", c.channel);
        MakeBridge();
        Settle();
        int rated = 0;
        DorvoSDK::appraise([&] { ++rated; });
        auto calls = PublisherLayer::CallsOf("LNCommon", "toolAppraise");
        ASSERT_EQ(calls.size(), 1u);
        // The last two arguments name the object and the method that the layer reports back to,
        // which is how the callback given to appraise gets run.
        EXPECT_EQ(calls[0].args, (std::vector<std::string>{c.package, c.url, PublisherLayer::kCallbackObject,
                                                           "AppraiseCompleteCallback"}));
        // The answer comes in a later frame. The wait is bounded, and the check after it fails if
        // the callback did not run or ran twice.
        Engine::RunUntil([&] { return rated > 0; }, 120);
        EXPECT_EQ(rated, 1);
    }
}

TEST_F(DorvoSDKTest, TheLeisurePageAndTheTTEventsGoToTheLayer) {
    // No bridge is created in this test: these calls are static and go to the layer without one.
    DorvoSDK::_callJumpLeisureSubject();
    DorvoSDK::TTeventPurchase("skin", "knight", "7", 1, 600);
    DorvoSDK::TTeventUpdateLevel(3);
    DorvoSDK::TTevent("e", "p", "v");
    EXPECT_THAT(Calls(), ElementsAre("QuickActivity.callJumpLeisureSubject()",
                                     "LNCommon.TTeventPurchase(skin,knight,7,1,600)", "LNCommon.TTeventUpdateLevel(3)",
                                     "LNCommon.TTevent(e,p,v)"));
    EXPECT_EQ(DorvoSDK::getBottomHeight(), 0);
    EXPECT_EQ(DorvoSDK::GetUnicode().size(), 32u);  // the stand-in's per-install id
    EXPECT_EQ(DorvoSDK::GetUnicode(), DorvoSDK::GetUmengId());
}

TEST(DorvoSDKDigestTest, Md5IsLowercaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(DorvoSDK::GetMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(DorvoSDK::GetMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Two characters outside ASCII, three bytes each in UTF-8, so the digest covers six bytes.
    EXPECT_EQ(DorvoSDK::GetMd5("骑士"), "777bd240aa2930e402ab1298bd46425d");
    LogCapture log;
    EXPECT_EQ(DorvoSDK::GetIDFA(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(log.Count(LogLevel::Warning, {"GetIDFA"}), 1);
}

TEST_F(DorvoSDKTest, MobileHideObjHidesByTheChannel) {
    struct Case {
        const char* layerChannel;
        bool executeInAndroid;
        AndroidChannel named;
        bool hideAll, except;
        bool shown;
    };
    // With hideAll set the object is hidden whatever the channel and except say. Otherwise it is
    // hidden on the named channel, and except turns that round. Both apply only if
    // executeInAndroid is set.
    const Case cases[] = {
        {"OPPO", true, AndroidChannel::OPPO, false, false, false},
        {"TapTap", true, AndroidChannel::OPPO, false, false, true},
        {"OPPO", true, AndroidChannel::OPPO, false, true, true},   // shown only on OPPO
        {"VIVO", true, AndroidChannel::OPPO, false, true, false},
        {"TapTap", true, AndroidChannel::OPPO, true, false, false},
        {"OPPO", true, AndroidChannel::OPPO, true, true, false},
        {"OPPO", false, AndroidChannel::OPPO, true, false, true},  // not on this platform's list
        {"Nonsense", true, AndroidChannel::TapTap, false, false, false},  // an unknown channel reads as TapTap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layerChannel) + (c.except ? " except" : "") + (c.hideAll ? " all" : ""));
        Settings::SetString("android.channel", c.layerChannel);
        GameObject& obj = GameObject::Create("Badge");
        // Inactive while the component is added and its fields are filled in, so that the
        // activation below, which decides on hiding, sees the values of the case and not the
        // defaults.
        obj.SetActive(false);
        MobileHideObj& hide = obj.AddComponent<MobileHideObj>();
        hide.executeInAndroid = c.executeInAndroid;
        hide.androidChannel = c.named;
        hide.isHideAllChannel = c.hideAll;
        hide.isExcept = c.except;
        obj.SetActive(true);
        // The object was switched on just above, so false here means that the component switched
        // it off during the activation.
        EXPECT_EQ(obj.activeSelf(), c.shown);
        Object::Destroy(obj);
    }
}

}  // namespace
