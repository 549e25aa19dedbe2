// The crash reporter against an SMTP server with STARTTLS on loopback: what it keeps,
// the one mail of a start and the key it then deletes, and every road where the mail
// fails: the entries stay, capture goes on, and the login never leaves unprotected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "GameTestFixture.h"
#include "platform/base/Settings.h"
#include "platform/format/Format.h"
#include "platform/net/Net.h"
#include "platform/net/NetPeers.h"
#include "services/VelmorCrashReporter.h"

using namespace nettest;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using Logs = VelmorCrashReporter::Logs;

namespace {

// Loads the reporter in a small registered scene, lets it mail to an SMTP server running as a
// peer, and compares the stored list with what that server recorded. An error goes from Log into
// logInfoList, is stored under kSaveKey at the end of the frame, and is mailed by the reporter of
// the next scene load, which then removes what the server took. Start() plays a launch of the
// game, Keep() plants entries of an earlier one, and Events() reads the server's record. Mail
// settings and g_switches have to be set before the scene is loaded.
constexpr const char* kUser = "crash@parrox.test";
constexpr const char* kPassword = "Zq8-pL2#vN4t";
constexpr const char* kRecipient = "dev@parrox.test";

struct Switches {
    bool developMode = true;
    bool enableMailing = true;
};
// The scene builder receives only the scene, so a test passes its wishes through this global.
// SetUp puts both switches back on for each test.
Switches g_switches;

class VelmorCrashReporterTest : public GameTestFixture {
protected:
    Peer peer;
    fs::path peerDir;

    void SetUp() override {
        GameTestFixture::SetUp();
        Settings::Clear();
        g_switches = {};
        // The reporter keeps state that outlives its scenes, such as having already said that mail
        // settings are absent, so it would otherwise leak from one test into the next.
        VelmorCrashReporter::ResetStaticStateForTests();
        ASSERT_EQ(Certs().error, "");
        peerDir = MakeTempDir("parrox-crash-smtp");
        ASSERT_FALSE(peerDir.empty());
        SceneManager::ClearRegistry();
        SceneManager::RegisterScene("Rep", [](Scene& s) {
            auto& r = s.CreateRoot("VelmorCrashReporter").AddComponent<VelmorCrashReporter>();
            // The component exists before its switches are written, so they count only for code of
            // the reporter that runs after this point.
            r.developMode = g_switches.developMode;
            r.enableMailing = g_switches.enableMailing;
        });
        SceneManager::RegisterScene("Other", [](Scene& s) { s.CreateRoot("Other"); });
    }
    void TearDown() override {
        // Requests are cancelled before the server stops, so that no late answer reaches a test
        // that has already ended. The folder goes last, because the server writes its record and
        // log there.
        Net::CancelAll();
        peer.Stop();
        GameTestFixture::TearDown();
        Settings::Clear();
        SceneManager::ClearRegistry();
        fs::remove_all(peerDir);
    }
    void StartServer(bool tls) {
        peer.Stop();
        // Removes the previous server's record, so counts of mails and logins start at zero each
        // time StartServer is called within a test.
        fs::remove(peerDir / "events.jsonl");
        std::vector<std::string> args = {"--out", (peerDir / "events.jsonl").string(), "--user", kUser, "--password",
                                         kPassword};
        // Without a certificate and key the server offers no STARTTLS, which one of the failure
        // cases depends on.
        if (tls) args.insert(args.end(), {"--cert", Certs().certFile.string(), "--key", Certs().keyFile.string()});
        ASSERT_TRUE(peer.Start(ScriptDir() / "smtp_peer.py", args, peerDir / "smtp.log")) << peer.error;
    }
    static void MailSettings(int port, bool trustTheTestCa = true, const std::string& password = kPassword) {
        Settings::SetString("crash_mail.host", "127.0.0.1");
        Settings::SetInt("crash_mail.port", port);
        Settings::SetString("crash_mail.sender", kUser);
        Settings::SetString("crash_mail.password", password);
        Settings::SetString("crash_mail.recipient", kRecipient);
        // If the test authority is not named here, the server's certificate cannot be verified and
        // the mail must fail.
        Settings::SetString("net.ca_file", trustTheTestCa ? Certs().caFile.string() : "");
    }
    std::vector<nlohmann::json> Events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        std::istringstream in(ReadAll(peerDir / "events.jsonl"));
        for (std::string line; std::getline(in, line);) {
            // Parsing is told not to throw, so an unreadable line, such as one the server is still
            // writing, is passed over instead of ending the test.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j["kind"] == kind) out.push_back(j);
        }
        return out;
    }
    // Null once the scene has no reporter, or after the reporter has removed itself.
    static VelmorCrashReporter* Reporter() { return Object::FindObjectOfType<VelmorCrashReporter>(); }
    // Loads the reporter's scene (a start of the game) and runs frames until its mail, if
    // any, has ended; counts the frames it took.
    static int Start() {
        SceneManager::LoadScene("Rep");
        int frames = 0;
        Engine::RunUntil(
            [&] {
                ++frames;
                // Gives the network and the server real time to work. Without the pause the 5000
                // frames could be used up before any answer arrives; with it they last at least
                // ten seconds.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // A reporter that has removed itself also ends the wait, as there is then nobody
                // left to ask about the mail.
                return !Reporter() || !Reporter()->mailing();
            },
            5000);
        return frames;
    }
    static std::string Saved() { return PlayerPrefs::GetString(VelmorCrashReporter::kSaveKey, ""); }
    static std::vector<Logs> Kept() { return VelmorCrashReporter::LogSaver::loadData(VelmorCrashReporter::kSaveKey); }
    // Replaces the stored list instead of adding to it. The entries are numbered from 0, so
    // Keep(2, "old ") leaves "old 0" and "old 1".
    static void Keep(int count, const std::string& prefix) {
        std::vector<Logs> list;
        for (int i = 0; i < count; ++i)
            list.push_back({prefix + std::to_string(i), "stack", "Error", "2024-05-01T13:45:07+08:00", "1.0.0"});
        ASSERT_TRUE(VelmorCrashReporter::LogSaver::saveData(VelmorCrashReporter::kSaveKey, list).ok());
    }
};

TEST_F(VelmorCrashReporterTest, KeepsErrorsOnlyAndStoresTheWholeList) {
    Clock::SetProvider([] { return CivilTime{2024, 5, 1, 5, 45, 7}.ToUtc(); });
    // The fixed clock reads 05:45:07 UTC and the offset adds eight hours, which gives the
    // 13:45:07+08:00 expected in the stored entry.
    Clock::SetLocalOffsetProvider([](Clock::TimePoint) { return 8 * 3600; });
    Start();
    Log::Info("a log line");
    Log::Warning("a warning");
    EXPECT_FALSE(PlayerPrefs::HasKey(VelmorCrashReporter::kSaveKey));
    Log::Write(LogLevel::Error, "first error", "Player::Dash\nPlayer::Update");
    Log::Error("second error");
    Engine::RunFrames(1);  // stored once, at the frame's end
    Clock::SetLocalOffsetProvider({});

    nlohmann::json doc = nlohmann::json::parse(Saved());
    ASSERT_EQ(doc["list"].size(), 2u);
    // The names of the stored fields are compared literally, because lists kept by an earlier run
    // are read back by them.
    EXPECT_EQ(doc["list"][0], (nlohmann::json{{"ErrorMsg", "first error"},
                                              {"StackTrace", "Player::Dash\nPlayer::Update"},
                                              {"LogType", "Error"},
                                              {"Time", "2024-05-01T13:45:07+08:00"},
                                              {"Version", VelmorCrashReporter::ApplicationVersion()}}));
    EXPECT_EQ(doc["list"][1]["ErrorMsg"], "second error");
    EXPECT_EQ(Reporter()->logInfoList.size(), 2u);
}

TEST_F(VelmorCrashReporterTest, LocalTimeCarriesItsOffset) {
    Clock::SetProvider([] { return CivilTime{2024, 12, 31, 23, 59, 59}.ToUtc(); });
    // The first row crosses into the next year. In the second, -12600 s is 3 h 30 min west, so
    // 23:59:59 becomes 20:29:59 and the minus sign must cover hours and minutes together.
    struct Case {
        int offset;
        const char* text;
    } cases[] = {{8 * 3600, "2025-01-01T07:59:59+08:00"}, {-(3 * 3600 + 1800), "2024-12-31T20:29:59-03:30"},
                 {0, "2024-12-31T23:59:59+00:00"}};
    for (const Case& c : cases) {
        Clock::SetLocalOffsetProvider([&](Clock::TimePoint) { return c.offset; });
        EXPECT_EQ(VelmorCrashReporter::LocalNow(), c.text);
    }
    // The provider refers to the table of this test, which dies with it, so it must be removed
    // before the function ends.
    Clock::SetLocalOffsetProvider({});
}

TEST_F(VelmorCrashReporterTest, TwoErrorsGiveOneMailOfTheSavedTextAndTheKeyGoes) {
    StartServer(true);
    Start();  // nothing kept, no settings: nothing to mail
    Log::Error("first error");
    Log::Error("second error");
    Engine::RunFrames(1);  // stored once, at the frame's end
    // Copied before the next start, because a successful mail deletes the key and leaves nothing
    // to compare with.
    std::string saved = Saved();

    MailSettings(peer.port);
    LogCapture log;
    Start();  // the next start
    auto mails = Events("mail");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["tls"], true);
    EXPECT_EQ(mails[0]["authenticated"], true);
    EXPECT_EQ(mails[0]["from"], kUser);
    EXPECT_EQ(mails[0]["to"], nlohmann::json::array({kRecipient}));
    EXPECT_THAT(mails[0]["subject"].get<std::string>(), StartsWith("Error Log: "));
    // The body is the stored text unchanged, with only a closing line break added.
    EXPECT_EQ(mails[0]["body"].get<std::string>(), saved + "\n");
    EXPECT_FALSE(PlayerPrefs::HasKey(VelmorCrashReporter::kSaveKey));
    EXPECT_TRUE(Reporter()->logInfoList.empty());
    // After a successful mail this reporter switches its own mailing off, while a failed one
    // leaves it on, as a later test checks.
    EXPECT_FALSE(Reporter()->enableMailing);
    EXPECT_TRUE(log.HasContaining(LogLevel::Log, "mailed 2 entries"));

    // A start with nothing kept sends nothing.
    Start();
    EXPECT_EQ(Events("mail").size(), 1u);
    // Not even a login may take place when the list is empty.
    EXPECT_EQ(Events("auth").size(), 1u);
}

TEST_F(VelmorCrashReporterTest, WhatIsCaughtWhileTheMailTravelsStaysForTheNext) {
    StartServer(true);
    MailSettings(peer.port);
    Keep(2, "old ");
    // Loaded directly and not through Start(), which would return only after the mail had ended
    // and leave no moment in between.
    SceneManager::LoadScene("Rep");
    ASSERT_TRUE(Reporter()->mailing());
    Log::Error("while mailing");
    ASSERT_TRUE(Engine::RunUntil(
        [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return !Reporter()->mailing();
        },
        5000));
    ASSERT_EQ(Events("mail").size(), 1u);
    EXPECT_THAT(Events("mail")[0]["body"].get<std::string>(), Not(HasSubstr("while mailing")));
    auto kept = Kept();
    // The mail's success may remove only the two entries it carried; clearing the whole list would
    // lose this one.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].condition, "while mailing");
}

TEST_F(VelmorCrashReporterTest, AFailedMailKeepsTheEntriesAndCaptureGoesOn) {
    struct Case {
        const char* what;
        // The three flags choose what goes wrong, and authAttempts is the number of logins the
        // server may see. It is zero in every row, since each failure comes before the login.
        bool serverRuns, serverTls, trusted;
        int authAttempts;
    } cases[] = {
        {"server down", false, true, true, 0},
        // The login must never go out in the clear or to a peer whose certificate fails.
        {"server without STARTTLS", true, false, true, 0},
        {"certificate not trusted", true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartServer(c.serverTls);
        // Read while the server runs, so that after Stop the mail is sent to a port where it no
        // longer listens.
        int port = peer.port;
        if (!c.serverRuns) peer.Stop();
        MailSettings(port, c.trusted);
        Keep(2, "kept ");
        const std::string before = Saved();
        LogCapture log;
        Start();
        // The failure is itself logged as an error. Were it captured, each failed start would
        // lengthen the list.
        EXPECT_EQ(Saved(), before) << "the failure itself is not kept";
        EXPECT_TRUE(Reporter()->enableMailing);
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "the mail was not sent"));
        EXPECT_EQ(Events("auth").size(), static_cast<size_t>(c.authAttempts));
        EXPECT_TRUE(Events("mail").empty());
        // Still subscribed: this run's errors join the kept ones.
        Log::Error("after the failure");
        Engine::RunFrames(1);  // stored once, at the frame's end
        auto kept = Kept();
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(kept[0].condition, "kept 0");
        EXPECT_EQ(kept[2].condition, "after the failure");
        // The log covers the whole start including the failure message, and the password may
        // appear in no line of it.
        for (const auto& m : log.messages()) EXPECT_THAT(m.message, Not(HasSubstr(kPassword)));
    }
}

TEST_F(VelmorCrashReporterTest, AServerThatNeverAnswersDoesNotHoldTheFrames) {
    SilentListener silent;
    ASSERT_GT(silent.port, 0);
    MailSettings(silent.port);
    // Limits the wait to one second, so the silent server ends as a failed mail within the frames
    // that Start() allows.
    Settings::SetInt("net.timeout_s", 1);
    Keep(1, "kept ");
    int frames = Start();
    // A send that blocked would let hardly a frame pass. With 2 ms of sleep per frame, a second of
    // waiting in the background gives far more than ten.
    EXPECT_GT(frames, 10) << "the frames waited for the mail";
    EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(VelmorCrashReporterTest, TheLoginNeverReachesTheLog) {
    StartServer(true);
    LogCapture log;
    // The first round is refused at the login and the second gets through, so the log is checked
    // for both outcomes with the password really in use.
    for (const char* password : {"wrong-password", kPassword}) {
        MailSettings(peer.port, true, password);
        Keep(1, "kept ");
        Start();
    }
    EXPECT_EQ(Events("mail").size(), 1u);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "the mail was not sent"));
    for (const auto& m : log.messages()) {
        EXPECT_THAT(m.message, Not(HasSubstr(kPassword)));
        EXPECT_THAT(m.message, Not(HasSubstr("wrong-password")));
    }
}

TEST_F(VelmorCrashReporterTest, MailingOffKeepsTheSavedListAndAddsToIt) {
    Keep(3, "earlier run ");
    g_switches.enableMailing = false;
    Start();
    Log::Error("this run");
    Engine::RunFrames(1);  // stored once, at the frame's end
    auto kept = Kept();
    ASSERT_EQ(kept.size(), 4u);
    // Earlier entries stay in front and new ones go to the end, which keeps the list in order of
    // time.
    EXPECT_EQ(kept[0].condition, "earlier run 0");
    EXPECT_EQ(kept[3].condition, "this run");
}

TEST_F(VelmorCrashReporterTest, TheListKeepsTheNewest200) {
    Keep(198, "old ");
    g_switches.enableMailing = false;
    Start();
    for (int i = 0; i < 5; ++i) Log::Error("new {}", i);
    Engine::RunFrames(1);  // stored once, at the frame's end
    auto kept = Kept();
    ASSERT_EQ(kept.size(), VelmorCrashReporter::kMaxEntries);
    // 198 old and 5 new entries make 203, three over the limit, so "old 0" to "old 2" are dropped
    // from the front.
    EXPECT_EQ(kept.front().condition, "old 3");
    EXPECT_EQ(kept.back().condition, "new 4");
}

TEST_F(VelmorCrashReporterTest, AnUnreadableKeptTextMailsNothingAndIsReplaced) {
    StartServer(true);
    MailSettings(peer.port);
    // The texts fail at three depths: no JSON at all, a list that is not an array, and an entry
    // without all its fields.
    for (const char* text : {"not json", R"({"list": 3})", R"({"list": [{"ErrorMsg": "x"}]})"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(PlayerPrefs::SetString(VelmorCrashReporter::kSaveKey, text).ok());
        Start();
        // Starting must neither mail nor delete the unreadable text. It is replaced only when the
        // next error is stored.
        EXPECT_EQ(Saved(), text);
        Log::Error("fresh");
        Engine::RunFrames(1);  // stored once, at the frame's end
        auto kept = Kept();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].condition, "fresh");
        ASSERT_TRUE(PlayerPrefs::DeleteKey(VelmorCrashReporter::kSaveKey).ok());
    }
    EXPECT_TRUE(Events("mail").empty());
}

TEST_F(VelmorCrashReporterTest, OffInDevelopModeItRemovesItselfAndKeepsNothing) {
    g_switches.developMode = false;
    Keep(1, "kept ");
    SceneManager::LoadScene("Rep");
    // Logged before a single frame has run, so the reporter must refuse errors even while it is
    // still on its way out.
    Log::Error("not kept");
    Engine::RunFrames(2);
    EXPECT_EQ(Reporter(), nullptr);
    EXPECT_EQ(GameObject::Find("VelmorCrashReporter"), nullptr);
    // The entry from before stays: a reporter that is switched off does not clear the store.
    EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(VelmorCrashReporterTest, WithoutMailSettingsItSaysSoOnceAndKeepsCapturing) {
    Keep(1, "kept ");
    LogCapture log;
    Start();
    Start();
    Log::Error("kept too");
    Engine::RunFrames(1);  // stored once, at the frame's end
    // Both starts find an entry to mail and no host, but the message comes once, because that fact
    // is remembered across scene loads.
    EXPECT_EQ(log.Count(LogLevel::Log, {"crash_mail.host is not set"}), 1);
    EXPECT_EQ(Kept().size(), 2u);
    EXPECT_TRUE(Reporter()->enableMailing);
}

// The mail's answer is heard whatever scene stands by then: what the server took leaves
// the store, and a reporter of a reloaded scene never mails it again.
TEST_F(VelmorCrashReporterTest, ASceneLoadWhileTheMailTravelsLosesNoEntryAndMailsNoneTwice) {
    StartServer(true);
    MailSettings(peer.port);
    // Waits on the network and not on the reporter, because the reporter that began the mail may
    // be gone by the time the answer comes.
    auto untilMailed = [] {
        return Engine::RunUntil(
            [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return Net::InFlight() == 0;
            },
            5000);
    };
    Keep(2, "kept ");
    SceneManager::LoadScene("Rep");
    ASSERT_TRUE(Reporter()->mailing());
    SceneManager::LoadScene("Other");  // the reporter goes before the answer
    ASSERT_TRUE(untilMailed());
    ASSERT_EQ(Events("mail").size(), 1u);
    EXPECT_TRUE(Kept().empty()) << "the server took them";

    // The master scene reloaded while the mail travels: its new reporter waits for that mail.
    Keep(2, "second ");
    SceneManager::LoadScene("Rep");
    ASSERT_TRUE(Reporter()->mailing());
    // Caught by the old reporter after the second mail was made up, so it has to outlive both the
    // reload and that mail's success.
    Log::Error("during the send");
    SceneManager::LoadScene("Rep");
    Engine::RunFrames(1);
    ASSERT_TRUE(untilMailed());
    // Had the new reporter not waited, the same two entries would have gone out again and the
    // count would be three.
    ASSERT_EQ(Events("mail").size(), 2u);
    auto kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].condition, "during the send");
    // The reporter of the reloaded scene takes over the result of a mail it did not send, and
    // switches its mailing off accordingly.
    EXPECT_FALSE(Reporter()->enableMailing);

    Start();  // the next start mails only what the last mail did not carry
    auto mails = Events("mail");
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_THAT(mails[2]["body"].get<std::string>(), HasSubstr("during the send"));
    EXPECT_THAT(mails[2]["body"].get<std::string>(), Not(HasSubstr("second 0")));
    EXPECT_TRUE(Kept().empty());
}

// A burst of errors costs one store a frame, not one a line.
TEST_F(VelmorCrashReporterTest, ABurstOfErrorsIsStoredOnceAtTheFramesEnd) {
    g_switches.enableMailing = false;
    Start();
    const std::string text(20 * 1024, 'e');
    const uint64_t before = Prefs::CommitCount();
    // Two hundred is exactly the limit of the list, so nothing is dropped and the count below
    // shows that each error was kept.
    for (int i = 0; i < 200; ++i) Log::Error("refused {} {}", i, text);
    EXPECT_EQ(Prefs::CommitCount(), before) << "stored inside the frame, line by line";
    // The entries are already in memory while the store is still untouched.
    EXPECT_EQ(Reporter()->logInfoList.size(), 200u);
    Engine::RunFrames(1);
    EXPECT_EQ(Prefs::CommitCount(), before + 1);
    EXPECT_EQ(Kept().size(), 200u);
    Engine::RunFrames(3);
    EXPECT_EQ(Prefs::CommitCount(), before + 1) << "nothing new, nothing stored";
}

// A store that refuses the list loses nothing: the entries wait in memory, and the store
// is asked again with the next error, not at every frame.
TEST_F(VelmorCrashReporterTest, AStoreThatRefusesLosesNothingAndIsNotAskedEveryFrame) {
    g_switches.enableMailing = false;
    Start();
    Prefs::Close();
    // Nothing can be created below /dev/null, since it is not a folder, so each attempt to open
    // the store fails.
    Paths::SetDataDir("/dev/null/parrox");  // the store goes away under the game
    LogCapture log;
    Log::Error("while the store is gone");
    Engine::RunFrames(5);
    // A single warning over five frames shows that the reporter does not try again until something
    // new arrives.
    EXPECT_EQ(log.Count(LogLevel::Warning, {"could not be kept yet"}), 1);
    Paths::SetDataDir(m_dataDir);
    ASSERT_TRUE(Prefs::Open(m_dataDir));
    // This error triggers the next attempt, which must write the waiting entry as well and put it
    // first.
    Log::Error("once it is back");
    Engine::RunFrames(1);
    auto kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].condition, "while the store is gone");
    EXPECT_EQ(kept[1].condition, "once it is back");
}

// Nothing caught is lost at a clean exit, nor when the reporter's scene goes.
TEST_F(VelmorCrashReporterTest, WhatTheLastFrameCaughtIsStoredAtQuitAndWhenTheSceneGoes) {
    g_switches.enableMailing = false;
    Start();
    Log::Error("just before the quit");
    // Joined before the quit and with no frame in between, so the quit itself has to collect what
    // other threads have logged.
    std::thread([] { Log::Error("a worker's, just before the quit"); }).join();
    Engine::SendApplicationQuit();
    auto kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].condition, "a worker's, just before the quit");

    Log::Error("as the scene goes");
    SceneManager::LoadScene("Other");
    // Lets the scene change take effect. The reporter must store its last entry while it is being
    // destroyed.
    Engine::RunFrames(1);
    EXPECT_EQ(Kept().size(), 3u);
}

TEST_F(VelmorCrashReporterTest, EntriesAnotherCopyOfTheGameKeptAreNotOverwritten) {
    g_switches.enableMailing = false;
    Start();
    Log::Error("ours 1");
    Engine::RunFrames(1);  // stored once, at the frame's end
    // Another copy on this data folder adds its own entry in between.
    auto theirs = Kept();
    // Written straight to the store, so the running reporter does not have this entry in memory.
    // It has to read the store again before writing, or "theirs" would be lost.
    theirs.push_back({"theirs", "", "Error", "2024-05-01T13:45:07+08:00", "1.0.0"});
    ASSERT_TRUE(VelmorCrashReporter::LogSaver::saveData(VelmorCrashReporter::kSaveKey, theirs).ok());
    Log::Error("ours 2");
    Engine::RunFrames(1);  // stored once, at the frame's end
    auto kept = Kept();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].condition, "theirs");
    EXPECT_EQ(kept[2].condition, "ours 2");
}

TEST_F(VelmorCrashReporterTest, AHugeMessageIsKeptCut) {
    Start();
    std::string huge = "骑士" + std::string(100000, 'x');
    Log::Error("{}", huge);
    Engine::RunFrames(1);  // stored once, at the frame's end
    auto kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    // The message has more than 100000 bytes, while the limit tested here is 17408, so it must
    // really have been cut.
    EXPECT_LT(kept[0].condition.size(), 17u * 1024);
    // The two leading characters take three bytes each in UTF-8, so six bytes show that the start
    // of the message is intact.
    EXPECT_EQ(kept[0].condition.substr(0, 6), "骑士");
    EXPECT_TRUE(nlohmann::json::parse(Saved(), nullptr, false).is_object());
}

TEST_F(VelmorCrashReporterTest, AnErrorInTheFrameOfAReloadIsKeptOnce) {
    g_switches.enableMailing = false;
    Start();
    SceneManager::LoadScene("Rep");  // the old reporter stands until the end of this frame
    Log::Error("during the reload");
    Engine::RunFrames(2);
    // The old and the new reporter overlap around the reload; if both stored the error, there
    // would be two entries.
    EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(VelmorCrashReporterTest, ErrorsOfOtherThreadsAreKeptOnTheNextFrame) {
    Start();
    std::thread([] { Log::Error("from a worker"); }).join();
    // An error from another thread is not stored from that thread. It waits until the next frame
    // picks it up.
    EXPECT_TRUE(Kept().empty());
    Engine::RunFrames(1);
    auto kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].condition, "from a worker");
}

TEST_F(VelmorCrashReporterTest, ADisabledOrDestroyedReporterHearsNothing) {
    Start();
    Reporter()->SetEnabled(false);
    Log::Error("while disabled");
    // No frame has run yet, so the stronger proof is the count of one further down, after a frame
    // has stored only the later error.
    EXPECT_TRUE(Kept().empty());
    Reporter()->SetEnabled(true);
    Log::Error("enabled again");
    Engine::RunFrames(1);  // stored once, at the frame's end
    EXPECT_EQ(Kept().size(), 1u);
    SceneManager::LoadScene("Other");
    // The old reporter leaves only with this frame; an error logged before it could still be
    // heard.
    Engine::RunFrames(1);
    Log::Error("gone");
    EXPECT_EQ(Kept().size(), 1u);
}

}  // namespace
