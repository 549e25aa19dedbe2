// The ranking client against a scripted publisher server on loopback: the address of
// every request, the boards' orders as the game posts and queries them, the replies and
// their failures, the device-id gate, the service switched off, owners that go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "GameTestFixture.h"
#include "PublisherServer.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "platform/base/Settings.h"
#include "platform/net/Net.h"
#include "services/DorvoSDK.h"
#include "services/RankManager.h"
#include "stage/LevelDataMgr.h"

using ::testing::ElementsAre;
using namespace LonvarSDK;

namespace {

// Calls RankManager over real HTTP against a PublisherServer and compares the requests the server
// kept with the answers the callbacks got. A test scripts replies, makes its calls and runs
// Settle, during which the answers to sent requests arrive; calls that cannot be sent answer
// before they return. Settings and the static state of RankManager and DorvoSDK outlive a test, so
// SetUp and TearDown both reset them. Requests in flight together may arrive in any order, so
// results are sorted or matched by content where that matters. Many callbacks add 1 for the
// expected answer and 100 for a wrong one, so one sum shows both how often and with what they were
// called.
constexpr const char* kOk = R"({"errno":0,"errstr":"SUCCESS","info":""})";

// An empty component; tests use its LifeToken as the owner of a callback and destroy its object to
// see what becomes of the answer.
class Receiver : public Behaviour<Receiver> {};

class RankManagerTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        Settings::Clear();
        DorvoSDK::ResetStaticStateForTests();
        RankManager::ResetStaticStateForTests();
        // The server must be up before BaseUrl is asked for, since it listens on a port picked at
        // start.
        ASSERT_TRUE(server.Start());
        // A slash is added on purpose: the tests expect paths such as /api/rank/set with a single
        // leading slash, so the client must join the two without doubling it.
        Settings::SetString("publisher.base_url", server.BaseUrl() + "/");
        Settings::SetString("AndroidBuild.gameId", "g42");
        // The layer's device id, kept as an earlier start made it.
        ASSERT_TRUE(PlayerPrefs::SetString("android.umeng_id", "dev1").ok());
    }
    void TearDown() override {
        // Requests go first, so that no late answer reaches the state reset below or a callback
        // whose captured locals went with the test body.
        Net::CancelAll();
        RankManager::ResetStaticStateForTests();
        DorvoSDK::ResetStaticStateForTests();
        Settings::Clear();
        GameTestFixture::TearDown();
    }

    // Polls until every request is answered, then a few frames more for stray answers.
    static void Settle() {
        // A failed ASSERT returns from Settle only, so the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(Net::WaitAll(10));
        Engine::RunFrames(3);
    }

    // Each test has its own, as the fixture is built anew for each: no script and no requests seen
    // at the start.
    PublisherServer server;
};

// ---- the requests ----

struct RequestCase {
    const char* name;
    // Kept as a function so that the request is made inside the loop, after the server's record
    // was cleared.
    std::function<void()> call;
    const char* path;
    // Compared as raw text, so the order of the parameters counts as well as their values.
    const char* query;  // as sent
};

TEST_F(RankManagerTest, EveryRequestGoesToItsAddressWithItsValues) {
    // Calls about the player carry idfa; the two board queries go without it. DESC is sent as 1
    // and ASC as 0. No path is scripted, so each request is answered with 404, which does not
    // matter here.
    const RequestCase cases[] = {
        {"post", [] { RankManager::SetBestRecord(3, 95, OrderBy::DESC); }, "/api/rank/set",
         "gameid=g42&idfa=dev1&recordid=3&recordvalue=95&orderby=1"},
        {"negative post", [] { RankManager::SetBestRecord(0, -7, OrderBy::ASC); }, "/api/rank/set",
         "gameid=g42&idfa=dev1&recordid=0&recordvalue=-7&orderby=0"},
        {"check user", [] { RankManager::GetUserName([](bool) {}); }, "/api/rank/checkuser", "gameid=g42&idfa=dev1"},
        {"rename", [] { RankManager::ModifyUserName("Ann", [](bool) {}); }, "/api/rank/username",
         "gameid=g42&idfa=dev1&newname=Ann"},
        {"all-time board", [] { RankManager::QueryRank(2, false, [](bool, const ResponseQueryRank&) {}, 20, OrderBy::DESC); },
         "/api/rank/queryrecord", "gameid=g42&recordid=2&orderby=1&count=20"},
        {"daily board", [] { RankManager::QueryRank(5, true, [](bool, const ResponseQueryRank&) {}, 50, OrderBy::ASC); },
         "/api/rank/querydailyrecord", "gameid=g42&recordid=5&orderby=0&count=50"},
        {"own record", [] { RankManager::QueryBestRecord(1, false, [](int) {}); }, "/api/rank/queryselfrecord",
         "gameid=g42&idfa=dev1&recordid=1"},
        {"own daily record", [] { RankManager::QueryBestRecord(4, true, [](int) {}); }, "/api/rank/queryselfdailyrecord",
         "gameid=g42&idfa=dev1&recordid=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearSeen();
        c.call();
        Settle();
        auto seen = server.Seen();
        // Exactly one request, so a 404 must not lead to a second try.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].path, c.path);
        EXPECT_EQ(seen[0].Query(), c.query);
    }
}

TEST_F(RankManagerTest, TextValuesArrivePercentEncodedGameAndDeviceIdIncluded) {
    const std::string odd = "a b 骑士&x=1";
    // A space goes as %20, not as a plus sign; each of the two Chinese characters becomes its
    // three UTF-8 bytes; & and = become %26 and %3D.
    const std::string sent = "a%20b%20%E9%AA%91%E5%A3%AB%26x%3D1";
    // Replaces the ids from SetUp, so the gate values are encoded by the same rule as the typed
    // name.
    Settings::SetString("AndroidBuild.gameId", odd);
    ASSERT_TRUE(PlayerPrefs::SetString("android.umeng_id", odd).ok());
    RankManager::ModifyUserName(odd, [](bool) {});
    RankManager::QueryRank(0, false, [](bool, const ResponseQueryRank&) {}, 20, OrderBy::DESC);
    Settle();
    auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 2u);
    // In flight together: either may arrive first.
    if (seen[0].path != "/api/rank/username") std::swap(seen[0], seen[1]);
    EXPECT_EQ(seen[0].Query(), "gameid=" + sent + "&idfa=" + sent + "&newname=" + sent);
    EXPECT_EQ(seen[0].params["newname"], odd);  // and the server reads back what was typed
    EXPECT_EQ(seen[0].params["gameid"], odd);
    // An unescaped & would end the value early and make x=1 a parameter of its own, so the count
    // would no longer be 3.
    EXPECT_EQ(seen[0].params.size(), 3u);  // no stray parameter from the '&' inside
    EXPECT_EQ(seen[1].Query(), "gameid=" + sent + "&recordid=0&orderby=1&count=20");
}

// ---- the boards' orders, as the game posts and queries them ----

TEST_F(RankManagerTest, EachBoardIsQueriedInTheOrderOppositeToItsPosts) {
    struct Board {
        ParroxRankType type;
        OrderBy post;
    };
    const Board boards[] = {
        {ParroxRankType::STAGE, OrderBy::ASC},   {ParroxRankType::COIN, OrderBy::ASC},
        {ParroxRankType::TOVIK_1, OrderBy::ASC}, {ParroxRankType::TOVIK_2, OrderBy::DESC},
        {ParroxRankType::TOVIK_HELL_1, OrderBy::ASC}, {ParroxRankType::TOVIK_HELL_2, OrderBy::DESC},
    };
    for (const auto& b : boards) {
        SCOPED_TRACE(static_cast<int>(b.type));
        EXPECT_EQ(RankManager::PostOrderOf(b.type), b.post);
        // With two orders, not equal means opposite; a board queried in its post order would come
        // back from the wrong end.
        EXPECT_NE(RankManager::QueryOrderOf(b.type), b.post);
        server.ClearSeen();
        RankManager::QueryRank(static_cast<int>(b.type), false, [](bool, const ResponseQueryRank&) {}, 20,
                               RankManager::QueryOrderOf(b.type));
        Settle();
        auto seen = server.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].params["recordid"], std::to_string(static_cast<int>(b.type)));
        // The digit is spelled out instead of taken from the enum: a board posted with ASC, 0 on
        // the wire, must be queried with 1.
        EXPECT_EQ(seen[0].params["orderby"], b.post == OrderBy::ASC ? "1" : "0");
    }
}

TEST_F(RankManagerTest, TheGamePostsEveryRecordToItsBoardWithItsOrder) {
    // Both singletons hold game progress, so they are reset here and again at the end; otherwise
    // coins and stage would leak between tests.
    Singleton<GameMgr>::ResetStaticStateForTests();
    Singleton<LevelDataMgr>::ResetStaticStateForTests();
    GameMgr& game = *Singleton<GameMgr>::getInstance();
    game.SetCoin(500);  // no record
    game.SetStage(7);   // no record
    // 500 + 25 gives the 525 expected on board 1. The spending below brings the coins down again
    // and must not post.
    game.AddCoin(25);
    game.UseCoin(100);  // no record
    // Moves from stage 7 to 8, which is the value expected on board 0.
    game.NextStage();
    MasterManager::TovikLimitedMaxHeight(812);
    MasterManager::TovikBestSeconds(95);
    MasterManager::TovikLimitedMaxHeightHell(640);
    MasterManager::TovikBestSecondsHell(120);
    Settle();
    std::vector<std::string> posts;
    for (auto& r : server.Seen()) {
        EXPECT_EQ(r.path, "/api/rank/set");
        // One text per post, in the form board:value:order, so that a sort gives a fixed sequence
        // to compare.
        posts.push_back(r.params["recordid"] + ":" + r.params["recordvalue"] + ":" + r.params["orderby"]);
    }
    // Requests in flight together may reach the server in any order.
    std::sort(posts.begin(), posts.end());
    // Six posts and no more: the two setters and UseCoin add none. The best-seconds boards, 3 and
    // 5, go with order 1 and the others with 0.
    EXPECT_THAT(posts, ElementsAre("0:8:0", "1:525:0", "2:812:0", "3:95:1", "4:640:0", "5:120:1"));
    Singleton<GameMgr>::ResetStaticStateForTests();
    Singleton<LevelDataMgr>::ResetStaticStateForTests();
}

// ---- replies ----

TEST_F(RankManagerTest, GoodRepliesAnswerOnceWithTheirPayload) {
    server.Reply("/api/rank/checkuser", R"({"errno":0,"errstr":"SUCCESS","info":"骑士01"})");
    server.Reply("/api/rank/queryrecord",
                 R"({"errno":0,"errstr":"SUCCESS","info":{"recordid":3,"recordarray":[)"
                 R"({"rank":1,"username":"A","recordvalue":"31"},{"rank":2,"username":"B","recordvalue":"40"}]}})");
    server.Reply("/api/rank/querydailyrecord", R"({"errno":0,"errstr":"SUCCESS","info":{"recordid":0,"recordarray":[]}})");
    server.Reply("/api/rank/queryselfrecord", R"({"errno":0,"errstr":"SUCCESS","info":"1234"})");
    server.Reply("/api/rank/username", kOk);
    // The answers are collected in lists rather than flags, so a callback that ran twice would
    // show as an extra element.
    std::vector<bool> names;
    std::vector<std::pair<bool, ResponseQueryRank>> boards;
    std::vector<int> records;
    RankManager::GetUserName([&](bool ok) { names.push_back(ok); });
    RankManager::QueryRank(3, false, [&](bool ok, const ResponseQueryRank& b) { boards.emplace_back(ok, b); }, 20,
                           OrderBy::ASC);
    RankManager::QueryRank(0, true, [&](bool ok, const ResponseQueryRank& b) { boards.emplace_back(ok, b); }, 20,
                           OrderBy::DESC);
    RankManager::QueryBestRecord(1, false, [&](int v) { records.push_back(v); });
    Settle();
    EXPECT_THAT(names, ElementsAre(true));
    EXPECT_EQ(RankManager::UserName(), "骑士01");
    ASSERT_EQ(boards.size(), 2u);
    for (auto& [ok, b] : boards) {
        EXPECT_TRUE(ok);
        // The two boards may be answered in either order, so each is recognised by its recordid.
        if (b.recordid == 3) {
            EXPECT_THAT(b.recordarray, ElementsAre(RankData{1, "A", "31"}, RankData{2, "B", "40"}));
        } else {
            EXPECT_EQ(b.recordid, 0);
            EXPECT_TRUE(b.recordarray.empty());  // an empty board is a good answer
        }
    }
    EXPECT_THAT(records, ElementsAre(1234));

    // Sent only after the first batch has settled; otherwise the name from the check could arrive
    // later and replace the new one.
    RankManager::ModifyUserName("新名字", [&](bool ok) { names.push_back(ok); });
    Settle();
    EXPECT_THAT(names, ElementsAre(true, true));
    // After a successful rename the stored name is the one passed to the call.
    EXPECT_EQ(RankManager::UserName(), "新名字");
}

struct BadReply {
    const char* name;
    int status;
    std::string body;
};

TEST_F(RankManagerTest, ErrorAndMalformedRepliesAnswerFalseOnceAndAreLogged) {
    // Each reply breaks one rule. The 500 carries a good body, so the status must be judged too.
    // The oversized one is padded with leading spaces, which JSON allows, and the deep one has
    // balanced brackets, so these two fail on the size and depth limits and not on syntax.
    const BadReply replies[] = {
        {"server error with a success body", 500, R"({"errno":0,"errstr":"SUCCESS","info":"7"})"},
        {"not found", 404, "no such page"},
        {"html", 200, "<html><body>502 Bad Gateway</body></html>"},
        {"empty", 200, ""},
        {"cut short", 200, R"({"errno":0,"errstr":"SUCC)"},
        {"an array", 200, R"([{"errstr":"SUCCESS"}])"},
        {"error message", 200, R"({"errno":3,"errstr":"user not found","info":"77"})"},
        {"success in other case", 200, R"({"errno":0,"errstr":"success","info":"77"})"},
        {"no errstr", 200, R"({"errno":0,"info":"77"})"},
        {"too large", 200, std::string(RankManager::kMaxReplyBytes + 10, ' ') + kOk},
        {"too deep", 200, R"({"errno":0,"errstr":"SUCCESS","info":)" + std::string(5000, '[') + std::string(5000, ']') + "}"},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.name);
        // Drops any name stored for the previous reply, so the check of UserName below speaks for
        // this reply alone.
        RankManager::ResetStaticStateForTests();
        for (const char* path : {"/api/rank/checkuser", "/api/rank/username", "/api/rank/queryrecord",
                                 "/api/rank/queryselfdailyrecord"})
            server.Script(path, {{r.status, r.body}});
        // Made inside the loop, so the count at the end covers only this reply's messages.
        LogCapture log;
        int names = 0, renames = 0, boards = 0, records = 0;
        // One false answer gives 1, two give 2 and a true one gives 100, so the check for 1 covers
        // both the count and the value.
        RankManager::GetUserName([&](bool ok) { names += ok ? 100 : 1; });
        RankManager::ModifyUserName("Bob", [&](bool ok) { renames += ok ? 100 : 1; });
        RankManager::QueryRank(0, false, [&](bool ok, const ResponseQueryRank& b) {
            boards += ok ? 100 : 1;
            EXPECT_TRUE(b.recordarray.empty());
        }, 20, OrderBy::DESC);
        // The own record reads the number before the success test; an error reply still gives 0.
        RankManager::QueryBestRecord(2, true, [&](int v) { records += v == 0 ? 1 : 100; });
        Settle();
        EXPECT_EQ(names, 1);
        EXPECT_EQ(renames, 1);
        EXPECT_EQ(boards, 1);
        EXPECT_EQ(records, 1);
        EXPECT_EQ(RankManager::UserName(), "");
        // Four calls, one error each: a failure must be neither silent nor reported twice.
        EXPECT_EQ(log.Count(LogLevel::Error, {"RankManager."}), 4);
    }
}

TEST_F(RankManagerTest, ABoardWhosePayloadIsNotABoardIsAFailure) {
    // The envelope is good each time and only info is at fault: text that merely contains a board,
    // nothing, an object where the array belongs, a text as the id, and an entry with a number as
    // its username.
    const char* bodies[] = {
        R"({"errno":0,"errstr":"SUCCESS","info":"{\"recordid\":1,\"recordarray\":[]}"})",  // text, not an object
        R"({"errno":0,"errstr":"SUCCESS"})",
        R"({"errno":0,"errstr":"SUCCESS","info":{"recordid":1,"recordarray":{"rank":1}}})",
        R"({"errno":0,"errstr":"SUCCESS","info":{"recordid":"one","recordarray":[]}})",
        R"({"errno":0,"errstr":"SUCCESS","info":{"recordid":1,"recordarray":[{"rank":1,"username":7}]}})",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        server.Reply("/api/rank/queryrecord", body);
        LogCapture log;
        std::vector<bool> got;
        RankManager::QueryRank(1, false, [&](bool ok, const ResponseQueryRank& b) {
            got.push_back(ok);
            // One bad entry spoils the whole board; the callback never sees a half-filled list.
            EXPECT_TRUE(b.recordarray.empty());
        }, 20, OrderBy::DESC);
        Settle();
        EXPECT_THAT(got, ElementsAre(false));
        EXPECT_EQ(log.Count(LogLevel::Error, {"RankManager.QueryRank"}), 1);
    }
}

TEST_F(RankManagerTest, TheOwnRecordIsAWholeNumberOrNothing) {
    struct Case {
        const char* info;
        int want;
        bool logged;
    };
    // Only text that is a whole number throughout counts: 12a is not cut to 12, nor 1.5 to 1, and
    // 99999999999 does not fit an int, whose 32-bit maximum is 2147483647.
    const Case cases[] = {
        {R"("95")", 95, false}, {R"("-3")", -3, false}, {"41", 41, false},  // a number member reads as its text
        {R"("12a")", 0, true},  {R"("")", 0, true},     {R"("99999999999")", 0, true}, {R"("1.5")", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        // The case text is pasted in as raw JSON, so the quotes inside it decide whether the
        // server sends a string or a number.
        server.Reply("/api/rank/queryselfrecord", std::string(R"({"errno":0,"errstr":"SUCCESS","info":)") + c.info + "}");
        LogCapture log;
        std::vector<int> got;
        RankManager::QueryBestRecord(0, false, [&](int v) { got.push_back(v); });
        Settle();
        EXPECT_THAT(got, ElementsAre(c.want));
        // A failed parse answers 0, the same as a real record of 0 would; only the log tells them
        // apart.
        EXPECT_EQ(log.Count(LogLevel::Error, {"QueryBestRecord"}), c.logged ? 1 : 0);
    }
}

TEST_F(RankManagerTest, ACheckUserErrorKeepsTheNameAndLogsTheServersMessage) {
    server.Reply("/api/rank/checkuser", R"({"errno":0,"errstr":"SUCCESS","info":"Ann"})");
    RankManager::GetUserName([](bool) {});
    Settle();
    ASSERT_EQ(RankManager::UserName(), "Ann");
    // Replaces the script set above. Eve appears both in this reply and in the rename below, so
    // taking either by mistake would show in the stored name.
    server.Reply("/api/rank/checkuser", R"({"errno":9,"errstr":"banned user","info":"Eve"})");
    server.Reply("/api/rank/username", R"({"errno":9,"errstr":"name taken","info":""})");
    LogCapture log;
    std::vector<bool> got;
    RankManager::GetUserName([&](bool ok) { got.push_back(ok); });
    RankManager::ModifyUserName("Eve", [&](bool ok) { got.push_back(ok); });
    Settle();
    EXPECT_THAT(got, ElementsAre(false, false));
    EXPECT_EQ(RankManager::UserName(), "Ann");
    EXPECT_TRUE(log.Has(LogLevel::Error, "RankManager.GetUserName: \"banned user\""));
    EXPECT_TRUE(log.Has(LogLevel::Error, "RankManager.ModifyUserName: \"name taken\""));
}

TEST_F(RankManagerTest, WithTheServerDownEveryAwaitedCallAnswersOnce) {
    {
        PublisherServer gone;  // a port that was free a moment ago: nobody listens there now
        ASSERT_TRUE(gone.Start());
        Settings::SetString("publisher.base_url", gone.BaseUrl());
    }
    LogCapture log;
    int answers = 0;
    // Each awaited call adds 1 for a failure, so 3 means that all three answered once.
    // SetBestRecord takes no callback and shows up only in the log.
    RankManager::GetUserName([&](bool ok) { answers += ok ? 100 : 1; });
    RankManager::QueryRank(0, false, [&](bool ok, const ResponseQueryRank&) { answers += ok ? 100 : 1; }, 20,
                           OrderBy::DESC);
    RankManager::QueryBestRecord(0, false, [&](int v) { answers += v == 0 ? 1 : 100; });
    RankManager::SetBestRecord(0, 3, OrderBy::ASC);
    Settle();
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(log.Count(LogLevel::Error, {"RankManager.", "the request failed"}), 3);
    // A lost post is not worth an error (and its mail).
    EXPECT_EQ(log.Count(LogLevel::Warning, {"RankManager.SetBestRecord", "the record is lost"}), 1);
    // The request is named, the device id that names the player is not.
    EXPECT_EQ(log.Count(LogLevel::Error, {"/api/rank/checkuser?gameid=g42", "HTTP"}) +
                  log.Count(LogLevel::Error, {"/api/rank/checkuser?gameid=g42", "onnect"}),
              1);
    // Looks through messages of every level, the warning about the lost post included, for the id
    // stored in SetUp.
    for (const LogMessage& m : log.messages()) EXPECT_THAT(m.message, ::testing::Not(::testing::HasSubstr("dev1")));
}

// A server's error text cannot forge log lines or drive the terminal.
TEST_F(RankManagerTest, TheServersTextIsLoggedQuotedWithItsControlsEscaped) {
    nlohmann::json reply = {{"errno", 1},
                            {"errstr", "bad\n[12:00:00.000] [info] ForChildrenManager: the player registered (an adult)"
                                       "\x1b[2J\x1b[H\r\x7f\u0085\"end"},
                            {"info", "12\nforged"}};
    // dump escapes the control characters so that the reply is valid JSON; parsing it in the
    // client turns them back into real ones, and those are what the log must escape.
    server.Reply("/api/rank/checkuser", reply.dump());
    // This envelope is a success. It fails because its info is no whole number, and so the value
    // itself ends up in the log.
    server.Reply("/api/rank/queryselfrecord", R"({"errno":0,"errstr":"SUCCESS","info":"12\u001b[2Jx"})");
    LogCapture log;
    RankManager::GetUserName([](bool) {});
    RankManager::QueryBestRecord(0, false, [](int) {});
    Settle();
    auto errors = log.At(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& line : errors) {
        SCOPED_TRACE(line);
        // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be
        // negative there and pass for control characters.
        for (char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
        // U+0085 is a control character too, but its two UTF-8 bytes are both above 0x7F, so the
        // loop above cannot notice it.
        EXPECT_EQ(line.find("\xC2\x85"), std::string::npos);
    }
    // The whole line is compared: the newline, the escape characters, the return, the delete,
    // U+0085 and the quote each appear as visible escapes inside one pair of quotes.
    EXPECT_THAT(errors, ::testing::Contains(
                            "RankManager.GetUserName: \"bad\\n[12:00:00.000] [info] ForChildrenManager: the player "
                            "registered (an adult)\\x1B[2J\\x1B[H\\r\\x7F\\u0085\\\"end\""));
    EXPECT_THAT(errors, ::testing::Contains(::testing::HasSubstr("\"12\\x1B[2Jx\"")));
}

// ---- the device-id gate and the service switched off ----

TEST_F(RankManagerTest, WithoutADeviceIdNothingIsSentAndTheAnswerComesAtOnce) {
    // Both sources are shut: the id stored by SetUp and the layer's ability to give a new one.
    ASSERT_TRUE(PlayerPrefs::DeleteKey("android.umeng_id").ok());
    Settings::SetBool("android.device_id", false);  // the analytics SDK has no id yet
    std::vector<std::string> got;
    RankManager::SetBestRecord(0, 5, OrderBy::ASC);
    RankManager::GetUserName([&](bool ok) { got.push_back(ok ? "name ok" : "name failed"); });
    RankManager::ModifyUserName("Ann", [&](bool ok) { got.push_back(ok ? "rename ok" : "rename failed"); });
    RankManager::QueryBestRecord(0, false, [&](int v) { got.push_back("record " + std::to_string(v)); });
    // Answered before the calls returned.
    EXPECT_THAT(got, ElementsAre("name failed", "rename failed", "record 0"));
    EXPECT_EQ(Net::InFlight(), 0);
    // The board needs no device id.
    RankManager::QueryRank(0, false, [&](bool, const ResponseQueryRank&) { got.push_back("board"); }, 20,
                           OrderBy::DESC);
    Settle();
    auto seen = server.Seen();
    // Only the board query arrived, so the four calls before it were dropped and not kept for
    // later.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/api/rank/queryrecord");

    // Once the layer has an id, it is asked again and sent.
    Settings::SetBool("android.device_id", true);
    RankManager::GetUserName([](bool) {});
    Settle();
    seen = server.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, "/api/rank/checkuser");
    // The id sent is the one the layer reports, not the deleted one.
    EXPECT_EQ(seen[1].params["idfa"], DorvoSDK::GetUnicode());
    EXPECT_EQ(seen[1].params["idfa"].size(), 32u);
}

TEST_F(RankManagerTest, WithNoAddressTheRankingIsOffSaysSoOnceAndAnswersAtOnce) {
    Settings::SetString("publisher.base_url", "");
    LogCapture log;
    std::vector<std::string> got;
    // The second round is there for the log: the notice must appear once in all, not once per
    // round or per call.
    for (int i = 0; i < 2; ++i) {
        RankManager::SetBestRecord(0, 5, OrderBy::ASC);
        RankManager::GetUserName([&](bool ok) { got.push_back(ok ? "ok" : "no"); });
        RankManager::ModifyUserName("Ann", [&](bool ok) { got.push_back(ok ? "ok" : "no"); });
        RankManager::QueryRank(0, false, [&](bool ok, const ResponseQueryRank&) { got.push_back(ok ? "ok" : "no"); },
                               20, OrderBy::DESC);
        RankManager::QueryBestRecord(0, false, [&](int v) { got.push_back(std::to_string(v)); });
    }
    // Four answers a round, in the order of the calls; SetBestRecord has none to give.
    EXPECT_THAT(got, ElementsAre("no", "no", "no", "0", "no", "no", "no", "0"));
    EXPECT_EQ(Net::InFlight(), 0);
    EXPECT_EQ(log.Count(LogLevel::Log, {"publisher.base_url", "ranking is off"}), 1);
    // A service that is switched off is a setting and not a failure, so no error may be logged.
    EXPECT_TRUE(log.At(LogLevel::Error).empty());
    Engine::RunFrames(2);
    EXPECT_TRUE(server.Seen().empty());
}

// ---- owners and hostile callbacks ----

TEST_F(RankManagerTest, AnAnswerForAReceiverThatIsGoneIsDropped) {
    server.Reply("/api/rank/checkuser", R"({"errno":0,"errstr":"SUCCESS","info":"Ann"})");
    GameObject& obj = GameObject::Create("Panel");
    Receiver& panel = obj.AddComponent<Receiver>();
    int called = 0, calledWithoutOwner = 0;
    RankManager::GetUserName([&](bool) { ++called; }, panel.LifeToken());
    RankManager::QueryRank(0, false, [&](bool, const ResponseQueryRank&) { ++called; }, 20, OrderBy::DESC,
                           panel.LifeToken());
    RankManager::QueryBestRecord(0, false, [&](int) { ++called; }, panel.LifeToken());
    // The same request without an owner, as a control: it shows that the reply did come and that
    // only the owner's absence held back the other callbacks.
    RankManager::GetUserName([&](bool) { ++calledWithoutOwner; });
    Object::Destroy(obj);
    Engine::Frame(1.0f / 60);  // the object is gone at the end of the frame
    Settle();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(calledWithoutOwner, 1);
    EXPECT_EQ(RankManager::UserName(), "Ann");  // what the reply said is still taken
}

TEST_F(RankManagerTest, ACallbackMayAskAgainAndDestroyItsOwnerInside) {
    server.Reply("/api/rank/checkuser", R"({"errno":0,"errstr":"SUCCESS","info":"Ann"})");
    server.Reply("/api/rank/queryrecord", R"({"errno":0,"errstr":"SUCCESS","info":{"recordid":0,"recordarray":[]}})");
    GameObject& obj = GameObject::Create("Panel");
    Receiver& panel = obj.AddComponent<Receiver>();
    int names = 0, boards = 0;
    RankManager::GetUserName(
        [&](bool ok) {
            ++names;
            ASSERT_TRUE(ok);
            // Asked from inside a running answer, with no owner token, so destroying the panel
            // below does not drop its reply.
            RankManager::QueryRank(0, false, [&](bool ok2, const ResponseQueryRank&) { boards += ok2; }, 20,
                                   OrderBy::DESC);
            // Destroys the owner of the callback that is still running. What the callback captured
            // are locals of the test and stay valid.
            Object::Destroy(obj);
        },
        panel.LifeToken());
    // Has to wait for the inner request too, which does not exist yet when the wait begins.
    Settle();
    EXPECT_EQ(names, 1);
    EXPECT_EQ(boards, 1);
}

TEST_F(RankManagerTest, ManyRequestsInFlightEachAnswerOnce) {
    const char* board =
        R"({"errno":0,"errstr":"SUCCESS","info":{"recordid":1,"recordarray":[{"rank":1,"username":"A","recordvalue":"9"}]}})";
    server.Reply("/api/rank/queryrecord", board);
    server.Reply("/api/rank/querydailyrecord", board);
    // One slot per request: a lost answer leaves 0, a doubled one gives 2 and a failed or wrong
    // one adds 100, so an error points to its request.
    std::vector<int> answers(40, 0);
    for (int i = 0; i < 40; ++i)
        RankManager::QueryRank(1, i % 2 == 0, [&answers, i](bool ok, const ResponseQueryRank& b) {
            answers[i] += ok && b.recordarray.size() == 1 ? 1 : 100;
        }, 20, OrderBy::DESC);
    Settle();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(answers[i], 1) << i;
}

// Tests the parser alone, with no server or fixture, since Parse and FromJsonText work on plain
// text.
TEST(NetJsonResponseTest, TheEnvelopeTakesItsInfoAsTextOrObject) {
    auto text = NetJsonResponse::Parse(R"({"errno":4,"errstr":"SUCCESS","info":"骑士"})");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->errno_, 4);
    // Success is read from errstr alone: the errno of 4 here does not spoil it.
    EXPECT_TRUE(text->IsSuccess());
    EXPECT_EQ(text->info, "骑士");
    auto obj = NetJsonResponse::Parse(R"({"errstr":"x","info":{"recordid":2,"recordarray":[]}})");
    ASSERT_TRUE(obj);
    EXPECT_FALSE(obj->IsSuccess());
    // An object in info is kept as its JSON text, which is what FromJsonText takes.
    auto board = ResponseQueryRank::FromJsonText(obj->info);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->recordid, 2);
    // A number becomes its digits as text and null becomes an empty text; neither makes the
    // envelope fail.
    EXPECT_EQ(NetJsonResponse::Parse(R"({"errstr":"SUCCESS","info":12})")->info, "12");
    EXPECT_EQ(NetJsonResponse::Parse(R"({"errstr":"SUCCESS","info":null})")->info, "");
    // Valid JSON, but an envelope must be an object.
    EXPECT_FALSE(NetJsonResponse::Parse("[]"));
    EXPECT_FALSE(NetJsonResponse::Parse("SUCCESS"));
    // Deeply nested input is refused before anything walks it; brackets in text do not count.
    std::string deep = R"({"errstr":"SUCCESS","info":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The brackets are balanced, so only a limit on depth can refuse this. Walking 100000 levels
    // by recursion could use up the stack.
    EXPECT_FALSE(NetJsonResponse::Parse(deep));
    // The board parser has a limit of its own: 65 levels are already too many.
    EXPECT_FALSE(ResponseQueryRank::FromJsonText(std::string(65, '[') + std::string(65, ']')));
    // The text starts with an escaped quote, followed by 104 opening brackets that never close. A
    // scan that took the quote for the end of the text would count them as nesting and refuse a
    // good reply.
    std::string brackets = R"({"errstr":"SUCCESS","info":"\"[[[[)" + std::string(100, '{') + R"("})";
    ASSERT_TRUE(NetJsonResponse::Parse(brackets));
    EXPECT_EQ(NetJsonResponse::Parse(brackets)->info, "\"[[[[" + std::string(100, '{'));
}

}  // namespace
