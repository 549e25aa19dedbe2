// The minor-protection manager as a player meets it: the registration panel against a
// loopback identity service, the daily budget against a loopback play-time service (every
// request recorded as sent, its values percent-encoded), the curfew, the notices, the
// forced quit on real time, pauses, a reloaded scene's second manager, and the identity
// kept obscured and out of the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>
#include <string>
#include <vector>

// OpenSSL's "UI" type would clash with the UI kit's namespace; these tests serve plain HTTP.
#undef CPPHTTPLIB_OPENSSL_SUPPORT
#include "PublisherServer.h"

#include "GameTestFixture.h"
#include "IdNumbers.h"
#include "InputDriver.h"
#include "minors/SensitiveInput.h"
#include "minors/ForChildrenManager.h"
#include "platform/android/AndroidVibrator.h"
#include "platform/base/Settings.h"
#include "platform/mobile/MobileKit.h"
#include "platform/net/Net.h"
#include "platform/store/Prefs.h"
#include "scenes/Builders.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;
using idnumbers::BornOn;
using M = ForChildrenManager;

namespace {

using namespace std::chrono;

constexpr const char* kScene = "MinorsTest";

// A test prepares settings, server replies and stored values first, because the manager reads them
// as it loads. Then Load builds the scene, Count spends seconds of the budget, and Settle lets
// answers arrive. The wall clock is the test's own and does not move with the frames.
class ForChildrenManagerTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        Settings::Clear();
        Mobile::ClearToastsShown();
        SceneManager::RegisterScene(kScene, [](Scene& s) { scenes::AddForChildrenManager(s); });
        ASSERT_TRUE(server.Start());
        // The default moment is outside the curfew, which runs from 22:00 to 8:00, and is day 166
        // of the year.
        SetLocalTime(2026, 6, 15, 10, 0);
    }
    void TearDown() override {
        // Requests still on their way are cancelled first, while the settings and scenes they
        // belong to still stand.
        Net::CancelAll();
        SceneManager::ClearRegistry();
        Settings::Clear();
        Clock::SetLocalOffsetProvider({});
        Mobile::ClearToastsShown();
        GameTestFixture::TearDown();
    }

    // Local time at UTC+8, as in China.
    void SetLocalTime(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
        // The clock holds UTC, so eight hours come off. An early hour may go negative and fall on
        // the day before: 16 June 0:05 local becomes 15 June 16:05 UTC.
        now = sys_days{year{y} / month{mo} / day{d}} + hours{h - 8} + minutes{mi} + seconds{s};
        // The provider reads the member at each call, so Advance shifts the time without setting a
        // new provider.
        Clock::SetProvider([this] { return now; });
        Clock::SetLocalOffsetProvider([](Clock::TimePoint) { return 8 * 3600; });
    }
    // Moves the wall clock and leaves the budget alone; Count does the reverse.
    void Advance(seconds s) { now += s; }

    // A game id of 0 switches the play-time service off, while the identity check is still asked.
    // The placeholders stand for name and number in the check, and for game, number and seconds
    // left in the play-time addresses.
    void UseServices(int gameId = 7) {
        Settings::SetInt("minors.game_id", gameId);
        Settings::SetString("minors.valid_url", server.BaseUrl() + "/idcard?name={0}&id={1}");
        Settings::SetString("minors.get_health_seconds_url", server.BaseUrl() + "/health/get?game={0}&id={1}");
        Settings::SetString("minors.set_health_seconds_url",
                            server.BaseUrl() + "/health/set?game={0}&id={1}&left={2}");
    }

    // A player who registered earlier, as the registration leaves the store.
    static void Registered(const std::string& number, const std::string& birthday, bool minor) {
        // The number and birthday go into the obscured store, the two flags into the plain one.
        // Call this before Load, which reads them.
        ASSERT_TRUE(ObscuredPrefs::SetString(M::REGISTER_ID_CARD_NUMBER, number));
        ASSERT_TRUE(ObscuredPrefs::SetString(M::ID_CARD_BIRTHDAY, birthday));
        ASSERT_TRUE(PlayerPrefs::SetInt(M::IS_CHILDREN, minor ? 1 : 0));
        ASSERT_TRUE(PlayerPrefs::SetInt(M::IS_REGISTER_ID_CARD, 1));
    }
    void BudgetLeft(int seconds) {
        // The day number is stamped along with the seconds. Without it Load would take the value
        // for an older day's and reset it to 5400. A test that moves the clock afterwards has to
        // stay on the same day for the budget to hold.
        ASSERT_TRUE(PlayerPrefs::SetInt(M::REFRESH_DAY, M::DayOfYear(IdentityCardValidation::LocalNow())));
        ASSERT_TRUE(PlayerPrefs::SetInt(M::LEAVE_HEALTH_SECONDS, seconds));
    }

    // Builds the scene and runs its first frame.
    M& Load() {
        SceneManager::LoadScene(kScene);
        // A frame of zero length lets the manager start without using up any of the budget, so a
        // test finds exactly the seconds it stored.
        Engine::Frame(0.0f);
        M* m = M::instance();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // One count of the budget: a second of real time.
    static void Count(int n = 1) {
        // One long frame per count, so that a hundred seconds of play cost a hundred frames.
        for (int i = 0; i < n; ++i) Engine::Frame(1.0f);
    }
    static void Settle() {
        // The frame after the wait has zero length, so the scene can take up the answers without a
        // count. A request sent in reaction to an answer needs a second call.
        ASSERT_TRUE(Net::WaitAll(10));
        Engine::Frame(0.0f);
    }
    // Returns copies in the order of arrival, picked by path alone; the query is left for the test
    // to check.
    std::vector<SeenRequest> Seen(const std::string& path) const {
        std::vector<SeenRequest> out;
        for (const SeenRequest& r : server.Seen())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // Gives the titles of the native popups in the order they were logged. The prefix is 18
    // characters long, so the title is what lies between position 18 and " MESSAGE:".
    static std::vector<std::string> Popups(const LogCapture& log) {
        std::vector<std::string> out;
        for (const std::string& line : log.At(LogLevel::Log))
            if (line.rfind("NativePopup:TITLE:", 0) == 0) out.push_back(line.substr(18, line.find(" MESSAGE:") - 18));
        return out;
    }
    // These three helpers take a missing object as empty or hidden, so an expectation fails where
    // a null pointer would otherwise end the run.
    static std::string BannerText(M& m) { return m.tipText ? m.tipText->text : ""; }
    static bool BannerShown(M& m) { return m.tipObj && m.tipObj->activeSelf(); }
    static bool PanelShown(M& m) { return m.registerIdCardObj && m.registerIdCardObj->activeSelf(); }

    // Fills the fields directly, without taps. Tests of what follows the button use this with a
    // call to the click handler; Submit goes the whole way through the input.
    void Type(M& m, const std::string& name, const std::string& number) {
        m.nameInputField->SetText(name);
        m.idNumberInputField->SetText(number);
    }
    // As the player does it: a tap into each field, the text typed, a tap on the button.
    static void TypeInto(InputField& field, const std::string& text) {
        // The tap comes first to give the field the focus. The text is fed after BeginFrame, and
        // the engine frame then hands it to the field.
        testinput::Tap(testinput::Center(field.gameObject()));
        Input::BeginFrame();
        Input::FeedText(text);
        Engine::Frame(testinput::kFrame);
    }
    // An empty string leaves its field untouched, so text from an earlier Submit stays there.
    static void Submit(M& m, const std::string& name, const std::string& number) {
        if (!name.empty()) TypeInto(*m.nameInputField, name);
        if (!number.empty()) TypeInto(*m.idNumberInputField, number);
        testinput::Tap(testinput::Center(m.registerButton->gameObject()));
    }
    // The word list an operator may ship: words that also occur in names and numbers.
    void OperatorWordList(const std::string& words) {
        // The folder is switched before the guard's static state is reset, so that the next use
        // finds this list and not one kept from an earlier test.
        const std::filesystem::path dir = m_dataDir / "operator_assets";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "sensitive.txt", std::ios::binary) << words;
        Paths::SetStreamingAssetsDir(dir);
        SensitiveInput::ResetStaticStateForTests();
    }

    // The present moment in UTC, set by SetLocalTime and moved on by Advance.
    Clock::TimePoint now;
    PublisherServer server;
};

// ---- pure pieces ----

TEST(ForChildrenPieces, ServiceAddressesAreFilledWithEncodedValuesOrRefused) {
    // The scheme may be written in capitals, but an empty format, another scheme, a placeholder
    // without a value or an unclosed brace gives no address at all. Encoding keeps a value inside
    // its own parameter: the & in "1&2" becomes %26 and cannot begin a new one.
    struct Case {
        const char* format;
        std::optional<std::string> want;
    } cases[] = {
        {"https://id.example/check?name={0}&id={1}", "https://id.example/check?name=%E5%BC%A0%20%E4%B8%89&id=1%262"},
        {"HTTP://id.example/{1}/{0}", "HTTP://id.example/1%262/%E5%BC%A0%20%E4%B8%89"},
        {"", std::nullopt},
        {"ftp://id.example/?n={0}", std::nullopt},
        {"id.example/?n={0}", std::nullopt},
        {"https://id.example/?n={2}", std::nullopt},  // one value too few
        {"https://id.example/?n={0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(M::ServiceUrl(c.format, {"张 三", "1&2"}), c.want);
    }
}

TEST(ForChildrenPieces, TheBudgetReplyIsAWholeNumber) {
    // Blanks around the number and a sign are accepted, trailing text and fractions are not. A
    // number past the range of int is refused rather than wrapped. The smallest int is written as
    // a subtraction because 2147483648 does not fit an int literal.
    struct Case {
        const char* body;
        std::optional<int> want;
    } cases[] = {{"3000", 3000}, {" 0\n", 0},         {"-5", -5},           {"+7", 7},
                 {"abc", {}},    {"", {}},            {"12abc", {}},        {"1.5", {}},
                 {"2147483647", 2147483647}, {"2147483648", {}}, {"-2147483648", -2147483647 - 1}, {"--1", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(M::ParseSeconds(c.body), c.want);
    }
}

TEST(ForChildrenPieces, DaysOfTheYearAndTheDialogTheme) {
    using L = IdentityCardValidation::LocalTime;
    // The time is 23:00, so that a day number has to come from the date even an hour before
    // midnight.
    auto at = [](int y, unsigned m, unsigned d) { return L{local_days{year{y} / month{m} / day{d}}} + hours{23}; };
    EXPECT_EQ(M::DayOfYear(at(2026, 1, 1)), 1);
    EXPECT_EQ(M::DayOfYear(at(2026, 12, 31)), 365);
    EXPECT_EQ(M::DayOfYear(at(2024, 12, 31)), 366);
    // In a leap year 1 March is day 31 + 29 + 1 = 61.
    EXPECT_EQ(M::DayOfYear(at(2024, 3, 1)), 61);

    AndroidOS::SetSdkInt(20);
    EXPECT_EQ(M::NativeThemeName(), "Theme_Holo_Dialog");
    AndroidOS::SetSdkInt(21);
    EXPECT_EQ(M::NativeThemeName(), "Theme_Material_Light_Dialog");
    // The SDK level is shared by the whole process, so it is put back for the tests that follow.
    AndroidOS::SetSdkInt(-1);
}

TEST(ForChildrenPieces, ExemptionListsAndIdentityRepliesAreRead) {
    auto list = ExemptionIdCard::ListFromJson(R"([{"idName":"张三","idNumber":"1"},{"idName":"x","idNumber":"2"}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].idNumber, "2");
    // An empty text is a list with nobody on it, which differs from the broken texts below, where
    // no list comes back.
    EXPECT_TRUE(ExemptionIdCard::ListFromJson("")->empty());
    EXPECT_TRUE(ExemptionIdCard::ListFromJson("[]")->empty());
    // One faulty entry refuses the whole list: a missing number, a name that is no string, or an
    // element that is no object. Deep nesting is refused as well.
    for (const char* bad : {"{}", "[1]", R"([{"idName":"a"}])", R"([{"idName":1,"idNumber":"2"}])", "[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]", "no"})
        EXPECT_FALSE(ExemptionIdCard::ListFromJson(bad)) << bad;

    // The service may send errno as a number or a text.
    EXPECT_EQ(ValidIdCardData::Parse(R"({"errno":100,"errstr":"ok","info":{"a":1}})")->errno_, "100");
    EXPECT_EQ(ValidIdCardData::Parse(R"({"errno":"101"})")->errno_, "101");
    // Anything but a JSON object gives no result, even an array that is valid JSON.
    EXPECT_FALSE(ValidIdCardData::Parse("<html>"));
    EXPECT_FALSE(ValidIdCardData::Parse("[]"));
}

// ---- the budget ----

TEST_F(ForChildrenManagerTest, ANewDayResetsTheBudgetAndTheDayNumberAloneDecides) {
    BudgetLeft(100);
    EXPECT_EQ(Load().leaveHealthSeconds, 100);
    // The reset ends the running scene but keeps what was stored, so the next Load is like
    // starting the game again.
    Engine::Reset();

    SetLocalTime(2026, 6, 16, 0, 5);  // the next day
    EXPECT_EQ(Load().leaveHealthSeconds, 5400);
    EXPECT_EQ(PlayerPrefs::GetInt(M::LEAVE_HEALTH_SECONDS), 5400);
    // 16 June is 31 + 28 + 31 + 30 + 31 + 16 = 167.
    EXPECT_EQ(PlayerPrefs::GetInt(M::REFRESH_DAY), 167);
    Count(3);
    EXPECT_EQ(PlayerPrefs::GetInt(M::LEAVE_HEALTH_SECONDS), 5397);  // stored at every count
    Engine::Reset();

    SetLocalTime(2027, 6, 16, 9, 0);  // a year on, the same day number: kept, as the rule says
    // 2027 is no leap year either, so 16 June is day 167 again and matches the stored day; the
    // year plays no part.
    EXPECT_EQ(Load().leaveHealthSeconds, 5397);
}

TEST_F(ForChildrenManagerTest, TheServiceReadSetsTheBudgetAndAFailedOneKeepsTheLocalValue) {
    // An answer of 0 means nothing has been counted yet and gives the full 5400. A negative one
    // becomes 1, so that the next count reaches 0 and takes the usual way to the end. An unusable
    // answer leaves the 4000 stored before loading.
    struct Case {
        const char* what;
        int status;
        const char* body;
        int want;
        const char* warned;  // empty: no warning
    } cases[] = {
        {"granted", 200, "3000", 3000, ""},
        {"0 grants the whole day", 200, "0", 5400, ""},
        {"negative ends at the next count", 200, "-5", 1, ""},
        {"no number", 200, "abc", 4000, "no whole number"},
        {"refused", 503, "busy", 4000, "HTTP status 503"},
    };
    UseServices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        server.ClearSeen();
        server.Reply("/health/get", c.body, c.status);
        Registered("TEST 001", "2000-01-01", false);
        BudgetLeft(4000);
        LogCapture log;
        M& m = Load();
        Settle();
        EXPECT_EQ(m.leaveHealthSeconds, c.want);
        auto reads = Seen("/health/get");
        ASSERT_EQ(reads.size(), 1u);
        // The blank in the test number shows that the value is encoded before it is sent.
        EXPECT_EQ(reads[0].Query(), "game=7&id=TEST%20001");
        const auto warnings = log.At(LogLevel::Warning);
        if (*c.warned) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_THAT(warnings[0], HasSubstr(c.warned));
            // The warning names the cause but must not carry the identity number, which is part of
            // the address.
            EXPECT_THAT(warnings[0], Not(HasSubstr("TEST")));  // no address, no number
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        }
    }
    // A closed port: the same.
    Engine::Reset();
    // The budget read now finds nobody listening; as with a refusal, one warning is logged and the
    // game goes on with its own count.
    Settings::SetString("minors.get_health_seconds_url", "http://127.0.0.1:1/health?g={0}&id={1}");
    BudgetLeft(4000);
    LogCapture log;
    M& m = Load();
    Settle();
    EXPECT_EQ(m.leaveHealthSeconds, 4000);
    EXPECT_THAT(log.At(LogLevel::Warning), ElementsAre(HasSubstr("no connection")));
}

TEST_F(ForChildrenManagerTest, EveryCountIsReportedOnceRegisteredAndNeverBefore) {
    UseServices();
    server.Reply("/health/get", "0");
    server.Reply("/health/set", "ok");
    // The addresses are all set here, so the silence comes from the player not being registered
    // and not from a service that is switched off.
    BudgetLeft(50);
    M& m = Load();
    Count(3);
    Settle();
    EXPECT_EQ(m.leaveHealthSeconds, 47);
    EXPECT_TRUE(server.Seen().empty());  // unregistered: nothing leaves the game
    Engine::Reset();

    Registered("TEST 001", "2000-01-01", false);
    Load();
    Settle();
    // Forgets the read made while loading, so that just the reports of the two counts remain. That
    // read answered 0, which set the budget to 5400; the reports therefore carry 5399 and 5398.
    server.ClearSeen();
    Count(2);
    Settle();
    // Not awaited, so two reports may overtake each other on the way.
    std::vector<std::string> queries;
    for (const SeenRequest& r : Seen("/health/set")) queries.push_back(r.Query());
    EXPECT_THAT(queries, UnorderedElementsAre("game=7&id=TEST%20001&left=5399", "game=7&id=TEST%20001&left=5398"));
    Engine::Reset();

    // A failing report is told once, not every second.
    server.Reply("/health/set", "down", 500);
    LogCapture log;
    Load();
    Count(4);
    Settle();
    // Four counts fail, yet exactly one warning may appear.
    EXPECT_THAT(log.At(LogLevel::Warning), ElementsAre(HasSubstr("report failed (HTTP status 500)")));
    Engine::Reset();

    Settings::SetInt("minors.game_id", 0);  // the service switched off
    server.ClearSeen();
    Load();
    Count(2);
    Settle();
    EXPECT_TRUE(server.Seen().empty());
}

// A play-time service that takes the connection and never answers: one report on its way
// and the newest one waiting, however long the play goes on; nothing else waits behind them.
TEST_F(ForChildrenManagerTest, ASilentPlayTimeServiceHoldsOneReportAndNoOtherRequest) {
    // Takes connections without replying, so a report sent to it stays open for the rest of the
    // test.
    nettest::SilentListener silent;
    ASSERT_GT(silent.port, 0);
    UseServices();
    Settings::SetString("minors.set_health_seconds_url",
                        "http://127.0.0.1:" + std::to_string(silent.port) + "/health/set?game={0}&id={1}&left={2}");
    // With room for a single transfer, a hanging report would hold up every other request if it
    // took that place. The request to /other below shows that it does not.
    Settings::SetInt("net.max_transfers", 1);
    server.Reply("/health/get", "0");
    server.Reply("/other", "fine");
    Registered("TEST 001", "2000-01-01", false);
    LogCapture log;
    Load();
    // The budget read has to finish before the counting starts; once a report hangs, Settle would
    // wait in vain.
    Settle();
    Count(240);
    // After 240 counts at most two reports exist, so a newer one has taken the place of the one
    // that was waiting.
    EXPECT_LE(Net::InFlight(), 2);
    std::optional<NetResult> other;
    Net::Get(server.BaseUrl() + "/other", [&](const NetResult& r) { other = r; });
    // Polls by hand until this one answer is in, since waiting for all requests would include the
    // hanging report. The limit is at least 4 s.
    for (int i = 0; i < 2000 && !other; ++i) {
        Net::Poll();
        std::this_thread::sleep_for(milliseconds(2));
    }
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->ok) << other->error;
    EXPECT_TRUE(log.At(LogLevel::Warning).empty()) << "a report replaced by a newer one failed at nothing";
}

// The services' addresses carry the name and the identity number: a redirect to another
// host is refused, never followed.
TEST_F(ForChildrenManagerTest, TheServicesFollowNoRedirectToAnotherHost) {
    // Counted on the server's own thread, hence atomic. This second server would answer with the
    // success code, so a redirect that was followed would show both in this count and as a
    // registered player.
    std::atomic<int> elsewhereAsked{0};
    nettest::LoopbackServer<httplib::Server> elsewhere;
    elsewhere.server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++elsewhereAsked;
        res.set_content(R"({"errno":"100"})", "application/json");
    });
    ASSERT_TRUE(elsewhere.Start());
    nettest::LoopbackServer<httplib::Server> redirecting;
    redirecting.server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        // Sends each request on to the other server with path and query kept, which is how the
        // name and number would leak if the client followed.
        res.set_redirect(elsewhere.Url(req.target));
    });
    ASSERT_TRUE(redirecting.Start());
    Settings::SetInt("minors.game_id", 7);
    Settings::SetString("minors.valid_url", redirecting.Url("/idcard?name={0}&id={1}"));
    Settings::SetString("minors.get_health_seconds_url", redirecting.Url("/health/get?game={0}&id={1}"));
    Settings::SetString("minors.set_health_seconds_url", redirecting.Url("/health/set?game={0}&id={1}&left={2}"));

    BudgetLeft(4000);
    M& m = Load();
    Type(m, "张三", BornOn("19900307"));
    m.OnRegisterIdCardBtnClick();
    Settle();
    EXPECT_THAT(Mobile::ToastsShown(), ElementsAre(M::kServiceBroken));
    // The refused redirect counts as a broken service, and the player stays unregistered.
    EXPECT_FALSE(M::IsRegisterIdCard());
    Engine::Reset();

    Registered("TEST 001", "2000-01-01", false);
    LogCapture log;
    M& registered = Load();
    Settle();
    Count(2);
    Settle();
    // The failed read keeps the local 4000 and the two counts take it to 3998.
    EXPECT_EQ(registered.leaveHealthSeconds, 3998);
    EXPECT_EQ(elsewhereAsked.load(), 0);
    // One warning for the read and one for the reports, although two counts tried to report.
    EXPECT_THAT(log.At(LogLevel::Warning),
                ElementsAre(HasSubstr("read failed (a redirect was not followed)"),
                            HasSubstr("report failed (a redirect was not followed)")));
}

TEST_F(ForChildrenManagerTest, PausesStopTheCountAndAResumeOnANewDayResetsIt) {
    BudgetLeft(1000);
    M& m = Load();
    Count(2);
    // The pause writes the count to the store: 1000 less 2.
    Engine::SendApplicationPause(true);
    EXPECT_EQ(PlayerPrefs::GetInt(M::LEAVE_HEALTH_SECONDS), 998);
    Count(5);  // in the background
    EXPECT_EQ(m.leaveHealthSeconds, 998);
    Engine::SendApplicationPause(false);
    EXPECT_EQ(m.leaveHealthSeconds, 998);  // the same day: the stored value

    // Across midnight without a pause the old day's budget goes on...
    SetLocalTime(2026, 6, 16, 0, 1);
    Count(1);
    EXPECT_EQ(m.leaveHealthSeconds, 997);
    // ...and a pause and resume starts the new day.
    Engine::SendApplicationPause(true);
    Engine::SendApplicationPause(false);
    // The resume reads the store again, finds another day number and begins with the full 5400.
    EXPECT_EQ(m.leaveHealthSeconds, 5400);
    Count(1);
    // Quitting keeps the last count too, here 5400 less 1.
    Engine::SendApplicationQuit();
    EXPECT_EQ(PlayerPrefs::GetInt(M::LEAVE_HEALTH_SECONDS), 5399);
}

TEST_F(ForChildrenManagerTest, AReloadedScenesSecondManagerRemovesItself) {
    BudgetLeft(1000);
    M& first = Load();
    Count(2);
    SceneManager::LoadScene(kScene);  // the master scene again, after the territory
    // This frame lets the second manager find the first one in place and remove itself.
    Engine::Frame(0.0f);
    Count(1);
    auto all = Object::FindObjectsOfType<M>(true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], &first);
    // Two counts before the reload and one after it leave 997. A second manager still counting
    // would have taken one more.
    EXPECT_EQ(first.leaveHealthSeconds, 997);  // no reset, one count a second
}

// ---- minors ----

TEST_F(ForChildrenManagerTest, TheCurfewStopsAMinorAtTheStartOnly) {
    struct Case {
        int hour, minute;
        bool stopped;
    } cases[] = {{21, 59, false}, {22, 0, true}, {7, 59, true}, {8, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        Engine::Reset();
        SetLocalTime(2026, 6, 15, c.hour, c.minute);
        Registered(BornOn("20120101"), "2012-01-01", true);
        BudgetLeft(3000);
        LogCapture log;
        M& m = Load();
        // The check belongs to loading: the countdown is already running when Load returns.
        EXPECT_EQ(m.forceQuitRunning(), c.stopped);
        EXPECT_EQ(Popups(log), c.stopped ? std::vector<std::string>{"温馨提示"} : std::vector<std::string>{});
        if (c.stopped) {
            EXPECT_TRUE(Mobile::IsDialogShown());
            // The popup's button quits at once.
            EXPECT_TRUE(Mobile::AnswerDialog(true));
            Engine::Frame(0.0f);
            EXPECT_TRUE(Application::quitRequested());
        } else {
            // Playing on into the night: no second check.
            Advance(minutes{5});
            Count(3);
            EXPECT_FALSE(m.forceQuitRunning());
            EXPECT_FALSE(Application::quitRequested());
        }
    }
}

TEST_F(ForChildrenManagerTest, TheForcedQuitCountsSixToastsInRealTimeThenQuits) {
    Registered(BornOn("20120101"), "2012-01-01", true);
    // With nothing left at loading the player is turned away at once, without waiting for a count.
    BudgetLeft(0);  // spent
    SetLocalTime(2026, 6, 15, 23, 0);  // and in the curfew: both popups, one countdown
    LogCapture log;
    M& m = Load();
    EXPECT_EQ(Popups(log), (std::vector<std::string>{"温馨提示", "温馨提示"}));
    EXPECT_THAT(log.At(LogLevel::Log), testing::Contains(HasSubstr("您的健康时间已用完，请明日再来吧！")));
    m.StartForceQuit();  // already running: nothing more
    // The time scale is 0 from here on, so a countdown on scaled time would stand still; the
    // toasts have to come all the same.
    Time::SetTimeScale(0);  // a lesson holding the game's time cannot stall it
    // 350 frames are about 5.8 s and show five toasts. The 20 frames after them pass the sixth
    // second, which brings the last toast and the quit.
    for (int frame = 0; frame < 5 * 60 + 50; ++frame) Engine::Frame(1.0f / 60);
    EXPECT_THAT(Mobile::ToastsShown(), ElementsAre("5 秒后强制退出", "4 秒后强制退出", "3 秒后强制退出",
                                                   "2 秒后强制退出", "1 秒后强制退出"));
    EXPECT_FALSE(Application::quitRequested());
    for (int frame = 0; frame < 20; ++frame) Engine::Frame(1.0f / 60);
    ASSERT_EQ(Mobile::ToastsShown().size(), 6u);
    EXPECT_EQ(Mobile::ToastsShown().back(), "0 秒后强制退出");
    EXPECT_TRUE(Application::quitRequested());
    // The time scale is global, so it goes back to 1 for later tests.
    Time::SetTimeScale(1);
}

TEST_F(ForChildrenManagerTest, NoticesComeInTheBannerForSixtyCounts) {
    struct Case {
        // The three-minute notice belongs to the count that reaches 180: 181 less 1, 300 less 120,
        // or 240 less 60. In the last case the entry notice still has the banner, and the other is
        // dropped, not put off.
        const char* what;
        int budget;
        int count;  // the count whose notice is checked, shown from the next one on
        std::string text;
    } cases[] = {
        {"the entry notice at the first count", 3000, 1, M::EnterTip()},
        {"the three-minute notice wins over the entry notice at the same count", 181, 1, M::kThreeMinuteTip},
        {"the three-minute notice once the entry notice is gone", 300, 120, M::kThreeMinuteTip},
        {"none while the entry notice still shows at 180 left", 240, 60, M::EnterTip()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        Registered(BornOn("20120101"), "2012-01-01", true);
        BudgetLeft(c.budget);
        M& m = Load();
        EXPECT_FALSE(BannerShown(m));  // registered: no "实名认证"
        Count(c.count);
        // The text is in place at the count that raises the notice, while the banner itself is
        // checked one count later.
        EXPECT_EQ(BannerText(m), c.text);
        Count(1);
        EXPECT_TRUE(BannerShown(m));
        if (c.budget == 240) {
            // By now 131 counts have passed and 109 seconds are left. The banner is hidden and
            // still holds the entry text, so the three-minute notice was not made up for
            // afterwards.
            Count(70);  // the entry notice went, 180 passed unseen
            EXPECT_EQ(BannerText(m), M::EnterTip());
            EXPECT_FALSE(BannerShown(m));
        }
    }
    // The banner fits its text: the entry notice takes several lines, nothing cut.
    Engine::Reset();
    Registered(BornOn("20120101"), "2012-01-01", true);
    BudgetLeft(3000);
    M& m = Load();
    Count(2);
    const Rect banner = m.tipObj->GetComponent<RectTransform>()->WorldRect();
    const Rect inner = m.tipText->GetComponent<RectTransform>()->WorldRect();
    // Lays the text out again at the width it really has. The number of lines times the line step
    // must fit the inner height, with half a unit for rounding.
    const auto lines = m.tipText->Layout(inner.width, m.tipText->fontSize);
    EXPECT_GE(lines.size(), 5u);
    EXPECT_GE(inner.height + 0.5f, lines.size() * m.tipText->LineStep(m.tipText->fontSize));
    EXPECT_LE(banner.width, m.tipMaxWidth);
}

TEST_F(ForChildrenManagerTest, TheBudgetRunsOutIntoThePopupAndTheQuit) {
    Registered(BornOn("20120101"), "2012-01-01", true);
    // The second count leaves 1 and nothing happens; the third reaches 0 and brings the popup. Its
    // title differs from the one shown when the budget is already spent at loading.
    BudgetLeft(3);
    LogCapture log;
    M& m = Load();
    Count(2);
    EXPECT_TRUE(Popups(log).empty());
    Count(1);
    EXPECT_EQ(Popups(log), std::vector<std::string>{"健康时间结束"});
    EXPECT_TRUE(m.forceQuitRunning());
    // Answering the popup quits without waiting for the countdown.
    Mobile::AnswerDialog(true);
    Engine::Frame(0.0f);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(ForChildrenManagerTest, AdultsAndUnregisteredPlayersAreCountedButNeverStopped) {
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "adult" : "unregistered");
        Engine::Reset();
        Mobile::ClearToastsShown();
        if (registered) Registered(BornOn("19900101"), "1990-01-01", false);
        BudgetLeft(2);
        // Half past eleven lies in the curfew and five counts overrun the budget of 2, so both
        // reasons to stop a minor are present at once.
        SetLocalTime(2026, 6, 15, 23, 30);
        LogCapture log;
        M& m = Load();
        Count(5);
        // The count is not held at zero: 2 less 5 is stored as -3.
        EXPECT_EQ(m.leaveHealthSeconds, -3);
        EXPECT_EQ(PlayerPrefs::GetInt(M::LEAVE_HEALTH_SECONDS), -3);
        EXPECT_TRUE(Popups(log).empty());
        EXPECT_FALSE(m.forceQuitRunning());
        EXPECT_TRUE(Mobile::ToastsShown().empty());
        // The one difference between the two: an unregistered player keeps seeing the banner that
        // asks for registration, an adult does not.
        EXPECT_EQ(BannerShown(m), !registered);
        if (!registered) {
            EXPECT_EQ(BannerText(m), "实名认证");
        }
    }
}

TEST_F(ForChildrenManagerTest, AStoredMinorComesOfAgeOnTheEighteenthBirthday) {
    struct Case {
        unsigned month, day;
        bool minor;
    } cases[] = {{6, 14, true}, {6, 15, false}};
    // Both cases store the flag for a minor. Loading compares the birthday with today: on 14 June
    // 2026 the player is 17 and the flag stays, on 15 June 18 and it is cleared.
    for (const Case& c : cases) {
        Engine::Reset();
        SetLocalTime(2026, c.month, c.day, 10, 0);
        Registered(BornOn("20080615"), "2008-06-15", true);
        Load();
        EXPECT_EQ(M::IsChildrenUser(), c.minor) << c.day;
    }
}

// ---- registration ----

TEST_F(ForChildrenManagerTest, RegistrationAsksTheIdentityServiceWithEncodedValues) {
    UseServices();
    server.Reply("/idcard", R"({"errno":"100","errstr":"","info":""})");
    server.Reply("/health/get", "0");
    // A value other than the full budget, so that the 5400 at the end must come from the service's
    // answer.
    BudgetLeft(4000);
    M& m = Load();
    EXPECT_TRUE(PanelShown(m));
    EXPECT_TRUE(BannerShown(m));
    const std::string number = BornOn("19900307");
    Type(m, "张三", number);
    LogCapture log;
    m.OnRegisterIdCardBtnClick();
    EXPECT_TRUE(m.attemptRunning());
    // The button is locked while the answer is awaited, which holds off a second attempt.
    EXPECT_FALSE(m.registerButton->interactable);
    // The first call brings the identity answer, and the registration it completes sends the
    // budget read; the second call brings that answer.
    Settle();
    Settle();

    auto checks = Seen("/idcard");
    ASSERT_EQ(checks.size(), 1u);
    // The name arrives percent-encoded as UTF-8, three bytes for each character.
    EXPECT_EQ(checks[0].Query(), "name=%E5%BC%A0%E4%B8%89&id=" + number);
    EXPECT_THAT(Mobile::ToastsShown(), ElementsAre("恭喜您认证成功！"));
    EXPECT_TRUE(M::IsRegisterIdCard());
    EXPECT_FALSE(M::IsChildrenUser());
    EXPECT_FALSE(PanelShown(m));
    EXPECT_FALSE(BannerShown(m));
    EXPECT_FALSE(m.nameInputField->interactable);
    // Now registered, the budget is read back from the service with the number.
    EXPECT_EQ(Seen("/health/get").size(), 1u);
    EXPECT_EQ(m.leaveHealthSeconds, 5400);

    // The identity is obscured, and nothing logged carries it.
    EXPECT_EQ(ObscuredPrefs::GetString(M::REGISTER_ID_CARD_NUMBER), number);
    EXPECT_EQ(ObscuredPrefs::GetString(M::ID_CARD_BIRTHDAY), "1990-03-07");
    // The plain store must not hold either key, or the identity could be read there beside the
    // obscured copy.
    EXPECT_FALSE(PlayerPrefs::HasKey(M::REGISTER_ID_CARD_NUMBER));
    EXPECT_FALSE(PlayerPrefs::HasKey(M::ID_CARD_BIRTHDAY));
    for (const LogMessage& line : log.messages()) {
        // Characters 7 to 14 of the number are the date of birth, here 19900307. Looking for this
        // part also catches a number logged in pieces.
        EXPECT_THAT(line.message, Not(HasSubstr(number.substr(6, 8))));
        EXPECT_THAT(line.message, Not(HasSubstr("张三")));
        EXPECT_THAT(line.message, Not(HasSubstr("1990-03-07")));
    }
}

TEST_F(ForChildrenManagerTest, AFailedAttemptSaysWhyAndLeavesThePanelOpen) {
    const std::string good = BornOn("19900307");
    // Well-formed JSON with the success code, refused for its length alone.
    const std::string huge = R"({"errno":"100","info":")" + std::string(200000, 'a') + R"("})";
    // A name or number that fails the local checks costs no request. The name is held to Chinese
    // characters, more than one and fewer than five, and a name refused here gets the same toast
    // as one the service does not match.
    struct Case {
        const char* what;
        std::string name, number;
        int status;
        const char* reply;  // null: no request is expected
        const char* toast;
    } cases[] = {
        {"the service says no", "张三", good, 200, R"({"errno":"101","errstr":"mismatch","info":""})", M::kNameMismatch},
        {"one character", "张", good, 200, nullptr, M::kNameMismatch},
        {"five characters", "张三李四王", good, 200, nullptr, M::kNameMismatch},
        {"a middle dot", "阿·木", good, 200, nullptr, M::kNameMismatch},
        {"Latin letters", "Zhang", good, 200, nullptr, M::kNameMismatch},
        {"a bad number", "张三", good.substr(0, 17) + (good[17] == '1' ? '2' : '1'), 200, nullptr, M::kBadNumber},
        {"17 characters", "张三", good.substr(0, 17), 200, nullptr, M::kBadNumber},
        {"an x inside", "张三", good.substr(0, 5) + "x" + good.substr(6), 200, nullptr, M::kBadNumber},
        {"no JSON", "张三", good, 200, "<html>oops</html>", M::kServiceBroken},
        {"a server error", "张三", good, 500, "{}", M::kServiceBroken},
        {"an endless answer", "张三", good, 200, huge.c_str(), M::kServiceBroken},
    };
    UseServices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        Mobile::ClearToastsShown();
        server.ClearSeen();
        // Without an expected request no reply is set, and the count of requests below has to be
        // zero.
        if (c.reply) server.Reply("/idcard", c.reply, c.status);
        M& m = Load();
        Type(m, c.name, c.number);
        m.OnRegisterIdCardBtnClick();
        Settle();
        EXPECT_EQ(Seen("/idcard").size(), c.reply ? 1u : 0u);
        EXPECT_THAT(Mobile::ToastsShown(), ElementsAre(c.toast));
        EXPECT_FALSE(M::IsRegisterIdCard());
        EXPECT_TRUE(PanelShown(m));
        // Each failure unlocks the button and ends the attempt, so the player can correct the
        // fields in the open panel.
        EXPECT_TRUE(m.registerButton->interactable);  // try again
        EXPECT_FALSE(m.attemptRunning());
    }
}

TEST_F(ForChildrenManagerTest, AnUnreachableOrUnsetServiceEndsTheAttemptWithAToast) {
    struct Case {
        const char* what;
        std::string url;
        const char* toast;
    } cases[] = {
        {"not set", "", M::kServiceUnset},
        {"a bad format", "https://id.example/?n={5}", M::kServiceUnset},
        {"not a web address", "file:///etc/passwd?{0}{1}", M::kServiceUnset},
        {"refused", "http://127.0.0.1:1/?n={0}&id={1}", M::kNetworkFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        Mobile::ClearToastsShown();
        Settings::SetString("minors.valid_url", c.url);
        M& m = Load();
        Type(m, "张三", BornOn("19900307"));
        m.OnRegisterIdCardBtnClick();
        Settle();
        EXPECT_THAT(Mobile::ToastsShown(), ElementsAre(c.toast));
        EXPECT_TRUE(PanelShown(m));
        EXPECT_TRUE(m.registerButton->interactable);
    }
}

TEST_F(ForChildrenManagerTest, OneAttemptAtATimeAndAReplyAfterTheManagerIsGoneIsDropped) {
    UseServices();
    // Both values are shared with the server's thread, hence atomic.
    std::atomic<bool> release{false};
    std::atomic<int> asked{0};
    // A slow identity service: the answer waits until the test lets it go.
    nettest::LoopbackServer<httplib::Server> slow;
    slow.server.Get("/idcard", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        // The answer is held until the test releases it, but for about 5 s at most, so a failing
        // test cannot block the server for good.
        for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(milliseconds(10));
        res.set_content(R"({"errno":"100"})", "application/json");
    });
    ASSERT_TRUE(slow.Start());
    Settings::SetString("minors.valid_url", slow.Url("/idcard?n={0}&id={1}"));
    M& m = Load();
    Type(m, "张三", BornOn("19900307"));
    m.OnRegisterIdCardBtnClick();
    m.OnRegisterIdCardBtnClick();  // a second press while the first waits
    // The request has to have reached the server before the manager is destroyed; otherwise the
    // test would show a request that was not sent, not an answer that came too late.
    for (int i = 0; i < 1000 && asked == 0; ++i) {
        Net::Poll();
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_EQ(asked.load(), 1);
    EXPECT_FALSE(m.registerButton->interactable);

    // The manager goes before the answer (the game is closing): nothing runs on it.
    Object::Destroy(m.gameObject());
    // The destruction is carried out in this frame. The answer is released after it and so finds
    // no manager.
    Engine::Frame(0.0f);
    release = true;
    ASSERT_TRUE(Net::WaitAll(10));
    Engine::Frame(0.0f);
    EXPECT_EQ(asked.load(), 1);  // the second press asked nothing
    // The late answer carries the success code; a toast or a registration would mean it was still
    // acted on.
    EXPECT_TRUE(Mobile::ToastsShown().empty());
    EXPECT_FALSE(M::IsRegisterIdCard());
}

TEST_F(ForChildrenManagerTest, ExemptIdentitiesRegisterWithoutTheServiceOrAToast) {
    // Exempt numbers need not pass the checks; the match is exact.
    struct Case {
        const char* what;
        const char* name;
        const char* number;
        bool registered, minor;
    } cases[] = {
        {"an adult", "测试成人", "TEST-ADULT", true, false},
        {"a child", "test child", "TEST-CHILD", true, true},
        {"case matters", "测试成人", "test-adult", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        // The case before may have registered, and a registered player would not get the panel, so
        // both stores are emptied.
        PlayerPrefs::DeleteAll();
        ObscuredPrefs::DeleteAll();
        Mobile::ClearToastsShown();
        // As an operator writes them into the data folder's settings.json.
        Settings::Clear();
        const std::filesystem::path file = m_dataDir / "settings.json";
        std::ofstream(file) << R"({"minors":{"exemption_adult_ids":[{"idName":"测试成人","idNumber":"TEST-ADULT"}],)"
                               R"("exemption_children_ids":[{"idName":"test child","idNumber":"TEST-CHILD"}]}})";
        // Load replaces the settings by what the file holds, so the service address is set after
        // it. It is there to show that an exempt identity does not use it.
        Settings::Load("/nonexistent/settings.json", file);
        Settings::SetString("minors.valid_url", server.BaseUrl() + "/idcard?n={0}&id={1}");
        server.ClearSeen();
        M& m = Load();
        Type(m, c.name, c.number);
        m.OnRegisterIdCardBtnClick();
        Settle();
        EXPECT_EQ(M::IsRegisterIdCard(), c.registered);
        if (!c.registered) continue;
        EXPECT_TRUE(server.Seen().empty());
        EXPECT_TRUE(Mobile::ToastsShown().empty());
        EXPECT_EQ(M::IsChildrenUser(), c.minor);
        // The numbers hold no date of birth, so one is made from today: an exempt child is born
        // today, an exempt adult twenty years ago, which keeps the later age check in line with
        // the list.
        EXPECT_EQ(ObscuredPrefs::GetString(M::ID_CARD_BIRTHDAY), c.minor ? "2026-06-15" : "2006-06-15");
        EXPECT_EQ(ObscuredPrefs::GetString(M::REGISTER_ID_CARD_NUMBER), c.number);
        EXPECT_FALSE(PanelShown(m));
        EXPECT_TRUE(m.nameInputField->interactable);  // no success step for the inputs
    }
}

TEST_F(ForChildrenManagerTest, ARegistrationTheStoreRefusesSaysSoAndKeepsThePanel) {
    Settings::SetString("minors.exemption_adult_ids", "");
    M& m = Load();
    // Put straight into the loaded manager. An exempt identity asks no service, so storing is the
    // first step that can fail, and the toast is there as soon as the click returns.
    m.exemptionAdultIds = {{"测试成人", "TEST-ADULT"}};
    // The store goes away under the game (a data folder that cannot hold it).
    Prefs::Close();
    // /dev/null is a device and not a folder, so no store can be created below it, whatever the
    // rights of the user running the test.
    Paths::SetDataDir("/dev/null/parrox");
    Type(m, "测试成人", "TEST-ADULT");
    m.OnRegisterIdCardBtnClick();
    EXPECT_THAT(Mobile::ToastsShown(), ElementsAre(M::kNotStored));
    EXPECT_TRUE(PanelShown(m));
    Paths::SetDataDir(m_dataDir);
    // The real folder is opened again to read back that no registration was left behind.
    ASSERT_TRUE(Prefs::Open(m_dataDir));
    EXPECT_FALSE(M::IsRegisterIdCard());
}

TEST_F(ForChildrenManagerTest, BirthdaysAndComingOfAgeAtRegistration) {
    struct Case {
        const char* what;
        std::string born;
        int hour;
        bool minor;
        std::vector<std::string> popups;
    } cases[] = {
        {"eighteen tomorrow", "20080616", 10, true, {}},
        {"eighteen today", "20080615", 10, false, {"生日快乐"}},
        {"a birthday, years ago", "19900615", 10, false, {"生日快乐"}},
        {"a minor in the curfew on the birthday", "20120615", 23, true, {"温馨提示", "生日快乐"}},
    };
    // Game id 0 keeps the play-time service out, so the budget stays local.
    UseServices(0);
    server.Reply("/idcard", R"({"errno":"100"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        PlayerPrefs::DeleteAll();
        Mobile::ClearToastsShown();
        SetLocalTime(2026, 6, 15, c.hour, 0);
        LogCapture log;
        M& m = Load();
        Type(m, "李四", BornOn(c.born));
        m.OnRegisterIdCardBtnClick();
        Settle();
        EXPECT_THAT(Mobile::ToastsShown(), ElementsAre("恭喜您认证成功！"));
        EXPECT_EQ(M::IsChildrenUser(), c.minor);
        EXPECT_EQ(Popups(log), c.popups);
        EXPECT_EQ(m.forceQuitRunning(), c.hour == 23);
        // In the curfew the registration itself succeeds, but the panel stays up while the
        // countdown runs.
        EXPECT_EQ(PanelShown(m), c.hour == 23);  // sent away instead of playing
        if (c.minor && c.hour == 10) {
            // The entry notice is raised by a count and not by the registration, so one has to
            // pass first.
            Count(1);  // a minor who registers gets the entry notice
            EXPECT_EQ(BannerText(m), M::EnterTip());
        }
    }
}

TEST_F(ForChildrenManagerTest, ThePanelClosesForLaterAndTheBannerOpensItAgain) {
    M& m = Load();
    // Putting it off hides the panel and leaves the banner, which is the way back to it.
    m.OnLaterBtnClick();
    EXPECT_FALSE(PanelShown(m));
    EXPECT_TRUE(BannerShown(m));
    m.OnTipBtnClick();
    EXPECT_TRUE(PanelShown(m));
}

// The identity fields carry no word guard: a listed word inside a legal name or a number
// (a Ningxia number starts with 64) is registered and stored exactly as typed.
TEST_F(ForChildrenManagerTest, ListedWordsInANameOrANumberRegisterAsTyped) {
    OperatorWordList("64、笨、Test");
    // Id18 adds the check digit to these 17 characters, so the number passes the local check and
    // still begins with the listed "64".
    const std::string ningxia = idnumbers::Id18("64010219900307123");
    struct Case {
        const char* what;
        std::string name, number;
        bool exempt;
    } cases[] = {
        {"checked by the service", "笨笨", ningxia, false},
        {"an exempt identity, matched exactly", "测试笨", "Test-64", true},
    };
    UseServices(0);
    server.Reply("/idcard", R"({"errno":"100"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        PlayerPrefs::DeleteAll();
        ObscuredPrefs::DeleteAll();
        Mobile::ClearToastsShown();
        server.ClearSeen();
        M& m = Load();
        // Set after Load, on the manager just built, since each case has a new one.
        m.exemptionAdultIds = {{"测试笨", "Test-64"}};
        // Typed through the input, where a word guard on the fields would change the text.
        Submit(m, c.name, c.number);
        Settle();
        EXPECT_EQ(m.nameInputField->text(), c.name);
        EXPECT_EQ(m.idNumberInputField->text(), c.number);
        ASSERT_TRUE(M::IsRegisterIdCard());
        EXPECT_EQ(ObscuredPrefs::GetString(M::REGISTER_ID_CARD_NUMBER), c.number);
        EXPECT_FALSE(PanelShown(m));
        // The service must receive the name and number unchanged, and an exempt identity must not
        // reach it.
        auto checks = Seen("/idcard");
        ASSERT_EQ(checks.size(), c.exempt ? 0u : 1u);
        if (!c.exempt) {
            EXPECT_EQ(checks[0].params.at("name"), c.name);
            EXPECT_EQ(checks[0].params.at("id"), c.number);
        }
    }
}

// A field left empty (or holding only spaces) is asked for, and nothing is sent.
TEST_F(ForChildrenManagerTest, EmptyFieldsAreAskedForNotCalledAMismatch) {
    const std::string good = BornOn("19900307");
    struct Case {
        const char* what;
        std::string name, number;
        const char* toast;
    } cases[] = {
        {"both empty", "", "", M::kNoNameNorNumber},
        {"no name", "", good, M::kNoName},
        {"no number", "张三", "", M::kNoNumber},
        {"spaces for a name", " \xE3\x80\x80 ", good, M::kNoName},
        {"a space for a number", "张三", " ", M::kNoNumber},
    };
    UseServices(0);
    server.Reply("/idcard", R"({"errno":"100"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        Mobile::ClearToastsShown();
        server.ClearSeen();
        M& m = Load();
        Submit(m, c.name, c.number);
        Settle();
        EXPECT_THAT(Mobile::ToastsShown(), ElementsAre(c.toast));
        // The service would accept anything here, so an identity let through by mistake would show
        // as a request and a registration.
        EXPECT_TRUE(Seen("/idcard").empty());
        EXPECT_FALSE(M::IsRegisterIdCard());
        EXPECT_TRUE(PanelShown(m));
    }
    // Filled in after being asked, the same panel registers.
    Engine::Reset();
    Mobile::ClearToastsShown();
    M& m = Load();
    Submit(m, "张三", "");
    // The name is passed empty and so not typed again; it is still in its field from the first
    // press, and the number completes it.
    Submit(m, "", good);
    Settle();
    EXPECT_THAT(Mobile::ToastsShown(), ElementsAre(M::kNoNumber, "恭喜您认证成功！"));
    EXPECT_TRUE(M::IsRegisterIdCard());
}

TEST_F(ForChildrenManagerTest, AnIdentityLeftInThePlainStoreMovesToTheObscuredOne) {
    UseServices();
    server.Reply("/health/get", "100");
    // The identity is placed under the same keys in the plain store, with the flags beside it as
    // usual.
    ASSERT_TRUE(PlayerPrefs::SetString(M::REGISTER_ID_CARD_NUMBER, "TEST 001"));
    ASSERT_TRUE(PlayerPrefs::SetString(M::ID_CARD_BIRTHDAY, "2000-01-01"));
    ASSERT_TRUE(PlayerPrefs::SetInt(M::IS_REGISTER_ID_CARD, 1));
    ASSERT_TRUE(PlayerPrefs::SetInt(M::IS_CHILDREN, 0));
    M& m = Load();
    Settle();
    // Loading moves both values: the plain copies are gone and the obscured ones hold the same
    // text.
    EXPECT_FALSE(PlayerPrefs::HasKey(M::REGISTER_ID_CARD_NUMBER));
    EXPECT_FALSE(PlayerPrefs::HasKey(M::ID_CARD_BIRTHDAY));
    EXPECT_EQ(ObscuredPrefs::GetString(M::REGISTER_ID_CARD_NUMBER), "TEST 001");
    EXPECT_EQ(ObscuredPrefs::GetString(M::ID_CARD_BIRTHDAY), "2000-01-01");
    // The move happens before the budget is read, so the very first request already carries the
    // number.
    EXPECT_EQ(Seen("/health/get").at(0).params.at("id"), "TEST 001");
    EXPECT_EQ(m.leaveHealthSeconds, 100);
}

}  // namespace
