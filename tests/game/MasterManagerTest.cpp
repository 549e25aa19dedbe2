// The run controller in the game as it ships: runs started, cleared, lost and revived
// through the real panels, the publisher layer's stand-in and the analytics log.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BuiltGameFixture.h"
#include "InputDriver.h"
#include "content/Sounds.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/analytics/Analytics.h"
#include "platform/android/PublisherLayer.h"
#include "platform/android/QuickAdCommon.h"
#include "platform/audio/Audio.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/media/GifRecorder.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "screens/UIFX.h"
#include "services/AdSDK.h"
#include "services/DorvoSDK.h"
#include "stage/Enemy.h"
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"
#include "stage/MainCam.h"
#include "stage/Player.h"

using testinput::Center;
using testinput::PressKey;
using testinput::Tap;

namespace {

// A frame stands for a sixtieth of a second here, and the waits below lean on that. Half a second
// is 30 frames, and a delay of one second falls due at frame 60.
constexpr int kFps = 60;
// Rounds to the nearest frame, so a float product that lands just under a whole number does not
// cost a frame. Seconds(0.26f) is 15.6 and runs 16 frames; Seconds(0.06f) is 3.6 and runs 4. Add
// up the rounded frames, not the seconds, when placing a check close to a deadline.
void Seconds(float s) { Engine::RunFrames(static_cast<int>(std::lround(s * kFps))); }

// Records the messages that reach the object it sits on.
class MessageProbe : public Behaviour<MessageProbe> {
public:
    // Kept in order of arrival and not emptied by the probe, so a test that compares the whole
    // list also proves that nothing else came, and that nothing came twice.
    std::vector<std::string> heard;

protected:
    // Registers one answer per message name, so a message outside this list leaves no trace. Add
    // the name here before a test expects it in heard.
    void Awake() override {
        for (const char* m : {"ActiveTrap", "RepairTrap", "StopAttack", "Despawn"})
            Answer(m, [this, m](const MessageArg& arg) {
                // The name is captured by value. It points at a string literal, which outlives the
                // loop and the probe.
                std::string s = m;
                // A bool argument becomes part of the entry, so switching the traps on and off
                // gives two different strings, "ActiveTrap(true)" and "ActiveTrap(false)". An
                // argument of another type leaves the bare name.
                if (auto* b = std::get_if<bool>(&arg)) s += *b ? "(true)" : "(false)";
                heard.push_back(s);
            });
    }
};

// One line of the analytics log cut down to what the tests compare. Equality covers the three
// members, so a right event with a wrong index still fails.
struct Event {
    std::string kind, name;
    int index;
    friend bool operator==(const Event&, const Event&) = default;
};
// Lets a failed comparison print readable events, such as level_start:stage:1.
std::ostream& operator<<(std::ostream& o, const Event& e) { return o << e.kind << ":" << e.name << ":" << e.index; }
using Events = std::vector<Event>;

// Drives the master scene through its own objects. Boot brings up a fresh lobby, the static
// accessors look the live objects up again at each call, and the helpers below turn waits, returns
// and losses into single steps. State held in statics outlives an engine reset, which is why
// SetUp, Boot and TearDown clear it by name.
class MasterManagerTest : public BuiltGameFixture {
protected:
    // The base goes first and Boot last. Settings, sounds and the analytics file have to be in
    // place before the scene is built, or the launch would run with what an earlier test left
    // behind.
    void SetUp() override {
        BuiltGameFixture::SetUp();
        Settings::Clear();
        Input::Reset();
        Audio::Init(true);
        content::RegisterSounds();
        // Pages are not handed to a browser; the tests read the addresses back from
        // Mobile::OpenedURLs().
        Mobile::SetBrowserLaunch(Mobile::BrowserLaunch::Never);
        Mobile::ClearOpenedURLs();
        Analytics::SetFile(m_dataDir / "analytics.jsonl");
        Boot();
    }
    // Undoes the static state that SetUp and the test touched, so that the next test in the
    // process does not inherit settings, a redirected log or held input.
    void TearDown() override {
        BuiltGameFixture::TearDown();
        ResetBridges();
        Analytics::SetFile({});
        Mobile::ClearOpenedURLs();
        Settings::Clear();
        Input::Reset();
        Audio::Shutdown();
    }
    // The bridges keep static state that a new scene would not renew. A test forces the network
    // answer with 0 or 1, and -1 takes that back.
    static void ResetBridges() {
        AdSDK::ResetStaticStateForTests();
        DorvoSDK::ResetStaticStateForTests();
        PublisherLayer::ClearCalls();
        PublisherLayer::SetNetworkReachable(-1);
    }

    // From the splash into the master scene, as a launch does, with the stage's tower built.
    void Boot() {
        // Tweens are updated through a hook on the engine, so they are stopped by their own call,
        // and the hook is installed again once the engine has been reset. Tests that need several
        // fresh lobbies call Boot again, which also resets the bridges: a network answer has to be
        // set after it, not before.
        Tweens::KillAll();
        Engine::Reset();
        ResetAll();
        ResetBridges();
        Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
        Time::SetTimeScale(1);
        SceneManager::LoadScene(0);
        // Three things must hold together: the master scene is active, its tower exists and the
        // splash object is gone. The limit of 1200 frames is 20 seconds.
        ASSERT_TRUE(Engine::RunUntil(
            [] {
                return SceneManager::GetActiveScene()->name() == "Master" && ParroxUtils::GetLevelMgr() &&
                       !GameObject::Find("SplashScene");
            },
            1200));
        Engine::RunFrames(2);
        // What the launch itself played and logged is dropped, so counts such as one "start" clip
        // or an exact list of events begin at the lobby. The log path stays set; RunEvents reads a
        // file that does not exist as an empty list.
        Audio::ClearRecord();
        std::filesystem::remove(m_dataDir / "analytics.jsonl");
    }

    // Looked up by name at each call because a Boot or a change of scene builds a new object. A
    // reference taken before either must not be used after it.
    static MasterManager& M() {
        GameObject* g = GameObject::Find("MasterManager");
        EXPECT_NE(g, nullptr);
        return *g->GetComponent<MasterManager>();
    }
    static MasterUIManager& UIm() { return *Object::FindObjectOfType<MasterUIManager>(); }
    // As an int, so that a panel can be compared with the enum's values and with plain numbers
    // such as 17 alike.
    static int Panel() { return static_cast<int>(UIm().CurrentPanel()); }
    static Player& Knight() { return *M()._Player(); }
    static GameMgr& Game() { return *GameMgr::getInstance(); }
    static LevelMgr* Tower() { return ParroxUtils::GetLevelMgr(); }
    static Camera& MainCamera() { return *Camera::main(); }
    static MainCam& Merge() { return *MainCamera().GetComponent<MainCam>(); }
    static FollowCamera& Follow() { return *MainCamera().GetComponent<FollowCamera>(); }
    static GameObject& LevelChild(const char* name) { return ParroxUtils::GetLevelSceneRoot()->Find(name)->gameObject(); }
    // Gives back the probe already on the object if there is one, with what it has heard so far.
    // The messages before the first call are lost, so a test attaches the probe before the step it
    // watches.
    static MessageProbe& Probe(GameObject& g) {
        MessageProbe* p = g.GetComponent<MessageProbe>();
        return p ? *p : g.AddComponent<MessageProbe>();
    }
    static MessageProbe& ProjectilesProbe() { return Probe(*GameObject::Find("Projectiles")); }
    // The enemy whose turn it is.
    static Enemy& CurrentEnemy() {
        // The index is read at the call, so the result moves on with the turn. Do not keep the
        // reference over a kill or a reload.
        LevelMgr* tower = Tower();
        return *tower->m_listEnemyObjs[tower->_CurrentEnemyIdx()]->GetComponent<Enemy>();
    }
    static size_t Played(const std::string& clip) {
        // Counts since the record was last cleared, which Boot does at its end.
        size_t n = 0;
        for (const PlayRecord& r : Audio::Record()) n += r.clip == clip;
        return n;
    }
    // Waits for the level scene that a return or a challenge choice reloads.
    static LevelMgr* TowerAfterReload(LevelMgr* old) {
        // During a reload the manager can still be the old one or be absent, so both are ruled
        // out. The old pointer is compared but not dereferenced, since its object may be gone.
        // After 600 frames the wait gives up and whatever stands is returned, even null, which is
        // why callers that depend on the new tower assert on it.
        Engine::RunUntil([old] { return Tower() && Tower() != old; }, 600);
        Engine::RunFrames(2);
        return Tower();
    }
    // The run events of the analytics log.
    Events RunEvents() const {
        // Parses one JSON object per line, in the order written, so the list shows the order of
        // the events as well as their content.
        Events out;
        std::ifstream in(m_dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            const std::string kind = j["kind"];
            // A prefix test: rfind from position 0 can match at the start only. Other kinds of
            // event are passed over before their params are read, as they need not carry an index.
            if (kind.rfind("level_", 0) != 0) continue;
            out.push_back({kind, j["name"], j["params"]["index"]});
        }
        return out;
    }
    // A whole return to the lobby, to the moment the tower stands again.
    static void Return(void (MasterManager::*how)()) {
        // The old tower has to be noted before the call, or a reload could not be told from the
        // tower already standing. Either return function can be passed in. The result of the wait
        // is not checked, so a return that reloads nothing merely uses up the wait.
        LevelMgr* old = Tower();
        (M().*how)();
        Seconds(1);
        TowerAfterReload(old);
        Seconds(2);  // the curtain lifts
    }
    static void Lose() {
        // With a kill on record, GameOver in a stage run would offer a revive. Taking the flag
        // down leads straight to the game over panel.
        Knight().m_bIsKilledAtLeastOneEnemy = false;
        M().GameOver();
    }
    static std::string DialogText() {
        // Gathers the active texts of the whole screen, not the dialog's alone. The bar after each
        // one keeps two neighbours from running together into a match that neither contains.
        std::string all;
        for (Text* t : Object::FindObjectsOfType<Text>())
            if (t->gameObject().activeInHierarchy()) all += t->text + "|";
        return all;
    }
};

TEST_F(MasterManagerTest, GameStartTwiceStartsOneRunWhoseAttackComesASecondLater) {
    MasterManager& m = M();
    GameObject& castle = LevelChild("Castle");
    // Attached before the start, so that the whole first second is covered.
    MessageProbe& traps = Probe(castle);
    ASSERT_FLOAT_EQ(MainCamera().orthographicSize, MainCam::kLobbyOrthographicSize);
    ASSERT_FALSE(Merge().m_enemyCam->gameObject().activeSelf());

    // Two starts in the same frame, the first from the stage button's path. The second must find
    // the lobby already left and do nothing: one clip, one event and, later, one attack.
    m.StageGameStart();
    m.GameStart();
    EXPECT_FALSE(m.m_bLobby);
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::IN_GAME));
    EXPECT_EQ(Played("start"), 1u);
    EXPECT_EQ(RunEvents(), (Events{{"level_start", "stage", 1}}));
    EXPECT_TRUE(m.GifRecorder()->recording());

    Seconds(0.25f);
    // The view goes from size 4 to 6 in half a second. After 15 frames it should be near 5, and
    // the wide limits leave the easing free. The next 16 frames make 31, just past the end of the
    // zoom.
    const float half = MainCamera().orthographicSize;
    EXPECT_GT(half, 4.5f);
    EXPECT_LT(half, 5.5f);
    Seconds(0.26f);
    EXPECT_NEAR(MainCamera().orthographicSize, 6, 1e-3f);

    // Nothing attacks before the second is out.
    Seconds(0.45f);
    // 15 + 16 + 27 = 58 frames have run, two short of the second, so this is close to the last
    // moment at which all must still be quiet.
    EXPECT_FALSE(CurrentEnemy().IsRoutineRunning("FireRoutine"));
    EXPECT_TRUE(traps.heard.empty());
    EXPECT_FALSE(Merge().m_enemyCam->gameObject().activeSelf());
    EXPECT_FALSE(Merge().m_objEnemyCamBorder->activeSelf());
    // The follow offset belongs to the delayed part of the start as well, not to the zoom.
    EXPECT_NE(Follow().verticalOffset, 0.625f);

    Seconds(0.06f);
    // Four more frames make 62. The enemy's fire, the traps, the inset with its border and the
    // camera offset have now all come.
    EXPECT_TRUE(CurrentEnemy().IsRoutineRunning("FireRoutine"));
    EXPECT_EQ(traps.heard, std::vector<std::string>{"ActiveTrap(true)"});  // once: one run
    EXPECT_TRUE(Merge().m_enemyCam->gameObject().activeSelf());
    EXPECT_TRUE(Merge().m_objEnemyCamBorder->activeSelf());
    EXPECT_FLOAT_EQ(Follow().verticalOffset, 0.625f);
    EXPECT_EQ(Played("start"), 1u);
    EXPECT_EQ(RunEvents().size(), 1u);
}

// A hit in the lobby drops the knight; the start must wait until he stands again.
TEST_F(MasterManagerTest, NoRunStartsWhileTheKnightLiesDead) {
    MasterManager& m = M();
    m.GameOver();  // the panel is the lobby's: only the knight's own reaction
    ASSERT_TRUE(Knight()._IsDead());
    EXPECT_EQ(Played("dead"), 1u);
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::MAIN_LOBBY));

    m.StageGameStart();
    // Longer than the delay of an attack, so a start that was merely late would show up too.
    Seconds(1.2f);
    EXPECT_TRUE(m.m_bLobby);
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::MAIN_LOBBY));
    EXPECT_EQ(Played("start"), 0u);
    EXPECT_TRUE(RunEvents().empty());
    EXPECT_FALSE(CurrentEnemy().IsRoutineRunning("FireRoutine"));

    // Standing up again is the one thing changed before the second try, so the refusal above was
    // due to the knight's death and not to some other state left by GameOver.
    Knight().Reset();
    m.StageGameStart();
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::IN_GAME));
    EXPECT_EQ(Played("start"), 1u);
}

// A fall inside the first second: the start's delayed attack must not come after it.
TEST_F(MasterManagerTest, AFallBeforeTheAttackStartsLeavesTheTowerQuiet) {
    // Each pass boots again, since the first one leaves a fallen knight and a run that is over.
    for (bool revive : {false, true}) {
        SCOPED_TRACE(revive ? "revive offered" : "game over");
        Boot();
        MasterManager& m = M();
        MessageProbe& traps = Probe(LevelChild("Castle"));
        m.StageGameStart();
        // Half way through the delay: the attack is scheduled but has not come. The next wait
        // takes the run to 1.5 seconds after its start, well past the point where it would have.
        Seconds(0.5f);
        // This flag picks the branch of GameOver: the revive offer with a kill, the game over
        // panel without.
        Knight().m_bIsKilledAtLeastOneEnemy = revive;
        m.GameOver();
        ASSERT_EQ(Panel(), static_cast<int>(revive ? MASTER_UI_PANEL::REVIVE : MASTER_UI_PANEL::GAMEOVER));
        Seconds(1);
        EXPECT_FALSE(CurrentEnemy().IsRoutineRunning("FireRoutine"));
        EXPECT_TRUE(traps.heard.empty());
        EXPECT_FALSE(Merge().m_enemyCam->gameObject().activeSelf());
        if (!revive) continue;
        // The revived run starts the attack as any start does.
        m.Revive();
        // Time for the video to end; the run can be started again once its answer has changed the
        // panel.
        Seconds(2.1f);
        ASSERT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::REVIVE_AWAIT));
        m.GameStart();
        Seconds(1.05f);
        EXPECT_TRUE(CurrentEnemy().IsRoutineRunning("FireRoutine"));
        // Only the last message is compared, because the revive sends messages of its own to the
        // castle first.
        EXPECT_EQ(traps.heard.back(), "ActiveTrap(true)");
    }
}

TEST_F(MasterManagerTest, AClearOfThreeEnemiesPaysFifteenTimesTwentySixToThirtyThree) {
    LevelDataMgr* data = LevelDataMgr::getInstance();
    ASSERT_GE(data->m_normal_levelData.size(), 3u);
    // Cuts the level list to its first three entries. The reload after it is needed because the
    // tower standing now was built from the longer list.
    data->m_cur_levelData.assign(data->m_normal_levelData.begin(), data->m_normal_levelData.begin() + 3);
    LevelMgr* old = Tower();
    M().m_lvlGenerator->ReloadLevelScene();
    ASSERT_NE(TowerAfterReload(old), nullptr);
    ASSERT_EQ(Tower()->_EnemyCount(), 3);
    Tower()->m_stageCategory = STAGE_CATEGORY::NORMAL;

    std::set<int> seen;
    // Fixed seeds make the draws repeatable, and 48 of them give the eight possible rewards room
    // to come up. The first is 15 * 26 = 390 and the last 15 * 33 = 495. The checks in the loop
    // hold the range and the step; the set after it shows that no value in between is left out.
    for (uint32_t seed = 1; seed <= 48; ++seed) {
        SCOPED_TRACE(seed);
        Random::InitState(seed);
        M().Clear();
        const int reward = std::stoi(UIm().m_text_coinReward->text);
        EXPECT_GE(reward, 390);
        EXPECT_LE(reward, 495);
        EXPECT_EQ(reward % 15, 0);
        seen.insert(reward);
    }
    // Both ends of the draw come up: 26 and 33, never 34.
    EXPECT_EQ(seen, (std::set<int>{390, 405, 420, 435, 450, 465, 480, 495}));
}

// The prompt comes with every fifth clear while rating is allowed and the player has not
// rated from it; the lobby's button does not count as rating from it.
TEST_F(MasterManagerTest, EveryFifthClearAsksForARatingOneSecondLater) {
    MasterManager& m = M();
    // Each clear is followed by 72 frames, longer than the prompt's delay of one second, so a
    // prompt raised by any of them would be seen at that very clear.
    auto clears = [&](int n) {
        for (int i = 0; i < n; ++i) {
            m.Clear();
            Seconds(1.2f);
            ASSERT_FALSE(Mobile::IsDialogShown()) << "clear " << i + 1;
        }
    };
    // Four go through the helper and the fifth by hand, since the helper demands that no dialog
    // follows.
    clears(4);
    EXPECT_EQ(m.iClearCount, 4);
    m.Clear();
    EXPECT_EQ(m.iClearCount, 0);  // counted again from here
    // 54 frames and then 9 more put the two checks on either side of frame 60.
    Seconds(0.9f);
    EXPECT_FALSE(Mobile::IsDialogShown());
    Seconds(0.15f);
    ASSERT_TRUE(Mobile::IsDialogShown());
    for (const char* part : {"评价|", "可以给个评价吗？", "您的评价是我们最大的动力！", "去评价", "以后再说"})
        EXPECT_NE(DialogText().find(part), std::string::npos) << part;

    // "Later" does nothing; five clears on it asks again.
    ASSERT_TRUE(Mobile::AnswerDialog(false));
    Seconds(0.6f);
    EXPECT_FALSE(Mobile::IsDialogShown());
    EXPECT_TRUE(PublisherLayer::CallsOf("LNCommon", "toolAppraise").empty());
    // The count started again from 0 at the last prompt, so it takes four quiet clears and a fifth
    // once more.
    clears(4);
    m.Clear();
    Seconds(1.05f);
    ASSERT_TRUE(Mobile::IsDialogShown());

    // Rating goes through the publisher's flow; its answer thanks and remembers.
    ASSERT_TRUE(Mobile::AnswerDialog(true));
    Engine::RunFrames(1);
    EXPECT_EQ(PublisherLayer::CallsOf("LNCommon", "toolAppraise").size(), 1u);
    // The answer button alone must not store the flag. It is written when the publisher's flow
    // reports back, which the wait after this line allows for.
    EXPECT_FALSE(ObscuredPrefs::GetBool("IsRated", false));  // not before the flow has answered
    Seconds(0.6f);
    ASSERT_TRUE(Mobile::IsDialogShown());
    EXPECT_NE(DialogText().find("评价完成!"), std::string::npos);
    EXPECT_TRUE(ObscuredPrefs::GetBool("IsRated", false));
    ASSERT_TRUE(Mobile::AnswerDialog(true));

    // Eleven passes both the fifth and the tenth clear. The helper checks that no dialog comes,
    // and the count of 11 shows that it is not set back when no prompt is due.
    clears(11);  // never again
    EXPECT_EQ(m.iClearCount, 11);
}

TEST_F(MasterManagerTest, TheLobbyRateButtonThanksButLeavesThePromptOn) {
    Transform* rate = UIm().rateBtnObj ? &UIm().rateBtnObj->transform() : nullptr;
    ASSERT_NE(rate, nullptr);
    Button* button = rate->gameObject().GetComponent<Button>();
    // The button may sit on the object itself or on a child of it.
    if (!button) button = rate->gameObject().GetComponentInChildren<Button>();
    ASSERT_NE(button, nullptr);
    button->onClick.Invoke();
    Seconds(0.6f);
    ASSERT_TRUE(Mobile::IsDialogShown());
    EXPECT_NE(DialogText().find("评价完成!"), std::string::npos);
    // The thanks are the same as after the prompt, but the flag stays down. That difference is
    // what lets the five clears below raise the prompt.
    EXPECT_FALSE(ObscuredPrefs::GetBool("IsRated", false));
    ASSERT_TRUE(Mobile::AnswerDialog(true));

    for (int i = 0; i < 5; ++i) M().Clear();
    Seconds(1.1f);
    EXPECT_TRUE(Mobile::IsDialogShown());
}

TEST_F(MasterManagerTest, NoPromptWhileRatingIsOffOrDone) {
    // Each row has one reason to stay silent: rating switched off with nothing rated yet, or
    // rating allowed but already done.
    struct Case {
        bool allowed, rated;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "allowed " << c.allowed << " rated " << c.rated);
        // Both values are stored before Boot, so the new scene has them from its first frame.
        Settings::SetBool("AndroidBuild.isShowRate", c.allowed);
        ASSERT_TRUE(ObscuredPrefs::SetBool("IsRated", c.rated).ok());
        Boot();
        for (int i = 0; i < 6; ++i) M().Clear();
        Seconds(1.2f);
        EXPECT_FALSE(Mobile::IsDialogShown());
        EXPECT_EQ(M().iClearCount, 6);  // the counter goes on growing
    }
}

// Height-limited runs: the height is kept only when it beats the best of the same
// variant, and a kill never buys a revive there.
TEST_F(MasterManagerTest, AHeightLimitedGameOverKeepsOnlyABetterHeightOfItsVariant) {
    // The two bests are stored apart and hell picks the one a run may change. Every row states
    // both results, so writing to the wrong one fails even where the right one is correct.
    struct Case {
        const char* name;
        bool hell;
        int best, bestHell, height;
        int wantBest, wantBestHell;
    };
    // The third row is the telling one. The height 500 lies between the hell best of 100 and the
    // normal best of 800, so a comparison with the wrong variant would store it. The last row does
    // the same the other way round, with 500 between 100 and 800.
    const Case cases[] = {
        {"beats the best", false, 300, 900, 450, 450, 900},
        {"short of the best", false, 500, 0, 450, 500, 0},
        {"short of the best, above the hell best", false, 800, 100, 500, 800, 100},
        {"hell beats its own", true, 0, 600, 700, 0, 700},
        {"hell short of its own, above the other", true, 100, 800, 500, 100, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ObscuredPrefs::SetInt("TovikLimitedMaxHeight", c.best).ok());
        ASSERT_TRUE(ObscuredPrefs::SetInt("TovikLimitedMaxHeightHell", c.bestHell).ok());
        MasterManager& m = M();
        // Set on every pass, because the return at the end of the row takes the mode back to 0.
        m.MasterGameMode = 1;
        m.IstovikHellMode = c.hell;
        m.GameStart();
        ASSERT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::IN_GAME));
        Seconds(0.2f);
        // In a stage run this would bring the revive offer; here the panel must be the game over
        // one all the same.
        Knight().m_bIsKilledAtLeastOneEnemy = true;
        // Written right before GameOver with no frame in between, so nothing in the run can
        // replace the value under test.
        m.TovikLimitedHeight = c.height;
        m.GameOver();
        EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::GAMEOVER));
        EXPECT_EQ(MasterManager::TovikLimitedMaxHeight(), c.wantBest);
        EXPECT_EQ(MasterManager::TovikLimitedMaxHeightHell(), c.wantBestHell);
        Return(&MasterManager::ReturnLobbyGameOver);
        EXPECT_EQ(Panel(), 17);
        EXPECT_EQ(m.TovikLimitedHeight, 0);
    }
}

// Reaching the top is the whole height: the best of the variant becomes 1000.
TEST_F(MasterManagerTest, AHeightLimitedClearKeepsTheWholeHeight) {
    for (bool hell : {false, true}) {
        SCOPED_TRACE(hell);
        // Both bests start at 600, so the one that must not move can be told from the one that
        // must.
        ASSERT_TRUE(ObscuredPrefs::SetInt("TovikLimitedMaxHeight", 600).ok());
        ASSERT_TRUE(ObscuredPrefs::SetInt("TovikLimitedMaxHeightHell", 600).ok());
        MasterManager& m = M();
        m.MasterGameMode = 1;
        m.IstovikHellMode = hell;
        m.GameStart();
        // 980 would beat 600 too. The 1000 found afterwards therefore shows that a clear stores
        // the full height and not this reading.
        m.TovikLimitedHeight = 980;  // the display's last reading below the top
        Seconds(0.2f);
        m.Clear();
        EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::CLEAR));
        EXPECT_EQ(MasterManager::TovikLimitedMaxHeight(), hell ? 600 : 1000);
        EXPECT_EQ(MasterManager::TovikLimitedMaxHeightHell(), hell ? 1000 : 600);
        Return(&MasterManager::ReturnLobbyGameOver);
    }
}

TEST_F(MasterManagerTest, AKillEarnsOneReviveThroughAWatchedVideo) {
    Settings::SetInt("android.video_seconds", 2);
    MasterManager& m = M();
    m.StageGameStart();
    Seconds(1.1f);
    ASSERT_TRUE(CurrentEnemy().IsRoutineRunning("FireRoutine"));
    // Attached after the attack has begun, so the first ActiveTrap(true) is not in the list and
    // the revive's own messages can be compared from the start.
    MessageProbe& traps = Probe(LevelChild("Castle"));
    MessageProbe& flying = ProjectilesProbe();
    Player& knight = Knight();
    knight.m_bIsKilledAtLeastOneEnemy = true;
    // Half a unit aside and 2.25 up from where he stands, so that being put back there cannot be
    // mistaken for having stayed where he fell.
    knight.m_lastRevivePos = knight.transform().position() + Vector3(0.5f, 2.25f, 0);  // the last foothold

    m.GameOver();
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::REVIVE));
    EXPECT_TRUE(knight._IsDead());
    EXPECT_FALSE(CurrentEnemy().IsRoutineRunning("FireRoutine"));  // nobody throws at a fallen knight
    // Beyond the one second after which a real game over pauses the recording. The log has no
    // level_fail either: an offer is not yet the end of the run.
    Seconds(1.5f);
    EXPECT_TRUE(m.GifRecorder()->recording());  // the offer keeps filming
    EXPECT_EQ(RunEvents(), (Events{{"level_start", "stage", 1}}));

    m.Revive();
    EXPECT_TRUE(QuickAdCommon::isVideoPlaying());
    // 114 of the video's 120 frames: the offer must still stand. The 12 frames after that carry it
    // past the end.
    Seconds(1.9f);
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::REVIVE));
    Seconds(0.2f);
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::REVIVE_AWAIT));
    // The lobby flag is up again although the panel is not the lobby's. It is what lets the
    // GameStart below begin the second part of the run.
    EXPECT_TRUE(m.m_bLobby);
    EXPECT_FALSE(knight._IsDead());
    EXPECT_TRUE(knight._IsRevived());
    const Vector3 at = knight.transform().position(), want = knight.m_lastRevivePos + Vector3(0, 0, 0.5f);
    EXPECT_NEAR(at.x, want.x, 1e-3f);
    EXPECT_NEAR(at.y, want.y, 1e-3f);
    EXPECT_NEAR(at.z, want.z, 1e-3f);
    // The traps are switched off and then repaired, in that order, and are not armed again until
    // the run starts. What was still in flight is cleared by the single Despawn.
    EXPECT_EQ(traps.heard, (std::vector<std::string>{"ActiveTrap(false)", "RepairTrap"}));
    EXPECT_EQ(flying.heard, std::vector<std::string>{"Despawn"});

    // The run goes on from the revive-await panel, and a second fall ends it.
    m.GameStart();
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::IN_GAME));
    Seconds(1.1f);
    EXPECT_TRUE(CurrentEnemy().IsRoutineRunning("FireRoutine"));
    m.GameOver();
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::GAMEOVER));
    EXPECT_FALSE(CurrentEnemy().IsRoutineRunning("FireRoutine"));
    // 54 frames and then 9 more, on either side of the second after which the recording pauses.
    Seconds(0.9f);
    EXPECT_TRUE(m.GifRecorder()->recording());
    Seconds(0.15f);
    EXPECT_TRUE(m.GifRecorder()->paused());
    // The revived run logs a start of its own, but the two parts together have a single fail.
    EXPECT_EQ(RunEvents(),
              (Events{{"level_start", "stage", 1}, {"level_start", "stage", 1}, {"level_fail", "stage", 1}}));
}

TEST_F(MasterManagerTest, AVideoNotWatchedToTheEndLeavesTheOfferUp) {
    MasterManager& m = M();
    m.StageGameStart();
    Seconds(0.2f);
    Knight().m_bIsKilledAtLeastOneEnemy = true;
    m.GameOver();
    ASSERT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::REVIVE));
    // Short videos: the three tries and the watched one fit in the offer's 8 s countdown.
    Settings::SetString("android.video_seconds", "0.5");
    // Each try takes 1.5 seconds and the watched one 2.1, in all 3 * 1.5 + 2.1 = 6.6, inside the
    // countdown. Longer waits here would let the offer run out and change the panel for another
    // reason.
    for (const char* answer : {"skipped", "never", "offline"}) {
        SCOPED_TRACE(answer);
        const bool offline = std::string(answer) == "offline";
        PublisherLayer::SetNetworkReachable(offline ? 0 : -1);
        if (!offline) Settings::SetString("android.video_answer", answer);
        m.Revive();
        Seconds(1.5f);
        // The three outcomes leave the same state: the offer is up, the knight is down and the
        // lobby flag stays down, so no start can slip in.
        EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::REVIVE));
        EXPECT_TRUE(Knight()._IsDead());
        EXPECT_FALSE(m.m_bLobby);
    }
    // The offer still works once a video is watched.
    PublisherLayer::SetNetworkReachable(-1);
    Settings::SetString("android.video_answer", "complete");
    m.Revive();
    Seconds(2.1f);
    EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::REVIVE_AWAIT));
}

// The video's answer comes late: after the offer gave way, or after the scene went.
TEST_F(MasterManagerTest, ALateReviveAnswerChangesNothing) {
    // In both passes the video is running when what asked for it goes away, and the answer arrives
    // afterwards.
    for (bool sceneGone : {false, true}) {
        SCOPED_TRACE(sceneGone ? "scene gone" : "offer gone");
        Boot();
        MasterManager& m = M();
        m.StageGameStart();
        Seconds(0.2f);
        Knight().m_bIsKilledAtLeastOneEnemy = true;
        m.GameOver();
        m.Revive();
        Seconds(1);
        // Opened a second into the video, so the answer found in it below must have come after the
        // offer or the scene was gone.
        LogCapture log;
        if (sceneGone) {
            // The controller goes with its scene, so m must not be used in this branch from here
            // on.
            m.ToOccupyScene();
            Seconds(1.5f);
            EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Occupy");
            EXPECT_EQ(GameObject::Find("MasterManager"), nullptr);
        } else {
            UIm().ChangePanel(MASTER_UI_PANEL::GAMEOVER);  // the offer's countdown ran out
            Seconds(1.5f);
            EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::GAMEOVER));
            EXPECT_TRUE(Knight()._IsDead());
            EXPECT_FALSE(Knight()._IsRevived());
            EXPECT_FALSE(m.m_bLobby);
        }
        EXPECT_TRUE(log.HasContaining(LogLevel::Log, "onVideoComplete"));  // the answer did come
        EXPECT_TRUE(log.At(LogLevel::Error).empty());
        // The game the video covered goes on, whatever became of the scene that asked.
        EXPECT_FALSE(Application::isPaused());
        // Engine time moving on by 0.5 over 30 frames shows that the pause put on for the video
        // was really lifted, not merely reported so.
        const double time = Time::time();
        Seconds(0.5f);
        EXPECT_NEAR(Time::time() - time, 0.5, 1e-3);
    }
}

TEST_F(MasterManagerTest, TheReturnAdvancesTheStageOncePerClear) {
    // Each row plays one run from the lobby to the lobby. advance is what the stage number must
    // gain over the row, and panel is the number of the panel on which the return ends: 0 after a
    // stage run, 17 after a challenge.
    struct Case {
        const char* name;
        int mode;
        bool clear;
        bool lateHit;       // a projectile reaches the knight on the clear panel
        bool secondReturn;  // the return is asked for twice
        int advance;
        int panel;
    };
    const Case cases[] = {
        {"stage game over", 0, false, false, false, 0, 0},
        {"stage clear", 0, true, false, false, 1, 0},
        {"stage clear, hit afterwards", 0, true, true, false, 1, 0},
        {"stage clear, returned twice", 0, true, false, true, 1, 0},
        {"height-limited clear", 1, true, false, false, 1, 17},
        {"time-keeping clear", 2, true, false, false, 1, 17},
        {"time-keeping game over", 2, false, false, false, 0, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterManager& m = M();
        // Read again for each row, since the rows share one scene and build on each other. Five of
        // the seven advance, so a start at stage 1 ends at stage 6.
        const int stage = Game()._CurrentStage();
        if (c.mode > 0) {
            LevelMgr* old = Tower();
            // Choosing a challenge reloads the tower, and the run has to wait for the new one.
            m.SetTovikGame(c.mode);
            ASSERT_NE(TowerAfterReload(old), nullptr);
        }
        if (c.mode == 0)
            m.StageGameStart();
        else
            m.GameStart();
        ASSERT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::IN_GAME));
        Seconds(1.1f);
        if (c.clear) {
            m.Clear();
            // A fall after the clear must neither take the advance back nor turn the clear into a
            // loss.
            if (c.lateHit) m.GameOver();
        } else {
            Lose();
        }
        Seconds(0.5f);
        // A stage clear has its own return function. Game overs and the challenges, cleared or
        // not, leave by the other one.
        const bool clearPanel = c.clear && c.mode == 0;
        Return(clearPanel ? &MasterManager::ReturnLobby : &MasterManager::ReturnLobbyGameOver);
        // The advance has to be used up by the first return. If it were still pending, this call
        // would add a second stage.
        if (c.secondReturn) Return(&MasterManager::ReturnLobbyGameOver);
        EXPECT_EQ(Game()._CurrentStage(), stage + c.advance);
        // The saved stage is checked next to the live one, so a later launch would offer the same
        // stage.
        EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), stage + c.advance);
        EXPECT_EQ(Panel(), c.panel);
        EXPECT_TRUE(m.m_bLobby);
        EXPECT_EQ(m.MasterGameMode, 0);
        EXPECT_FALSE(Knight()._IsDead());
        // The tower stands for the stage the lobby now offers.
        EXPECT_EQ(Tower()->_EnemyCount(), static_cast<int>(LevelDataMgr::getInstance()->m_cur_levelData.size()));
    }
}

TEST_F(MasterManagerTest, LeavingAChallengeResetsItsValuesAndRechoosesTheStageAtOnce) {
    MasterManager& m = M();
    LevelDataMgr& data = *LevelDataMgr::getInstance();
    // Noted before the challenge puts its own levels in the list; this is the size that must be
    // back after the return.
    const size_t stageLevels = data.m_cur_levelData.size();
    LevelMgr* lobbyTower = Tower();
    m.IstovikHellMode = true;
    m.SetTovikGame(2);
    LevelMgr* challenge = TowerAfterReload(lobbyTower);
    ASSERT_NE(challenge, nullptr);
    ASSERT_EQ(challenge->_EnemyCount(), 30);
    m.GameStart();
    Seconds(1.1f);
    // The return has to clear these, so each is first given a value other than 0.
    m.TovikLimitedHeight = 120;
    m.TovikPercentage = 0.4f;
    m.TovikTimekeepingSeconds = 33;
    Lose();
    ASSERT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::GAMEOVER));
    Seconds(1);

    m.ReturnLobbyGameOver();
    // No frame has run since the return was called. The values and the level list change at once,
    // while the tower follows later, so the reload already finds the stage's levels.
    EXPECT_EQ(m.MasterGameMode, 0);
    EXPECT_EQ(m.TovikLimitedHeight, 0);
    EXPECT_EQ(m.TovikPercentage, 0);
    EXPECT_EQ(m.TovikTimekeepingSeconds, 0);
    EXPECT_TRUE(m.IstovikHellMode);  // the selector's choice stays
    EXPECT_EQ(data.m_cur_levelData.size(), stageLevels);
    EXPECT_EQ(data._CurrentStageCategory(), STAGE_CATEGORY::NORMAL);
    // 57 frames, just short of the second at which the screen is black. The old tower still stands
    // and the lobby flag is still down.
    Seconds(0.95f);
    EXPECT_EQ(Tower(), challenge);  // the reload waits for the black screen
    EXPECT_FALSE(m.m_bLobby);
    LevelMgr* back = TowerAfterReload(challenge);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->_EnemyCount(), static_cast<int>(stageLevels));
    EXPECT_TRUE(m.m_bLobby);
    EXPECT_EQ(Panel(), 17);
}

TEST_F(MasterManagerTest, RunEventsNameTheStageOrTheChallengeAndItsVariant) {
    struct Case {
        int mode;
        bool hell;
        const char* name;
    };
    // The first row sets the hell flag for a stage run, whose name must stay plain. The others
    // pair each challenge with both variants: the name carries the variant and the index the mode.
    for (Case c : {Case{0, true, "stage"}, Case{1, false, "tovik"}, Case{1, true, "tovik-hell"}, Case{2, false, "tovik"},
                   Case{2, true, "tovik-hell"}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.hell);
        // Emptied for each row, so the four events compared at the end are this row's own.
        std::filesystem::remove(m_dataDir / "analytics.jsonl");
        MasterManager& m = M();
        // Taken once, before the runs. The loss does not move the stage, so the second start has
        // the same number, and the complete event must carry the stage played, not the one the
        // return moves on to.
        const int index = c.mode == 0 ? Game()._CurrentStage() : c.mode;
        auto start = [&] {
            // Inside the lambda because the return after the loss resets the mode, and the second
            // start needs it again.
            m.MasterGameMode = c.mode;
            m.IstovikHellMode = c.hell;
            if (c.mode == 0)
                m.StageGameStart();  // which also takes the hell flag down
            else
                m.GameStart();
            Seconds(0.2f);
        };
        start();
        Lose();
        Return(&MasterManager::ReturnLobbyGameOver);
        start();
        m.Clear();
        Return(c.mode == 0 ? &MasterManager::ReturnLobby : &MasterManager::ReturnLobbyGameOver);
        EXPECT_EQ(RunEvents(), (Events{{"level_start", c.name, index},
                                       {"level_fail", c.name, index},
                                       {"level_start", c.name, index},
                                       {"level_complete", c.name, index}}));
    }
}

TEST_F(MasterManagerTest, TheTermsPageIsThePublishersWithTheGameIdEncoded) {
    struct Case {
        const char* base;
        const char* gameId;
        const char* url;  // null: nothing opens
    };
    // The second row shows the encoding: a space becomes %20, & becomes %26 and = becomes %3D, so
    // the id stays one value of the query. The third has a base that ends in a slash, which must
    // not be doubled. An empty base opens nothing and leaves a warning that names the setting.
    const Case cases[] = {
        {"https://pub.example.com", "parrox", "https://pub.example.com/service/term?gameid=parrox"},
        {"https://pub.example.com", "px 01&a=b", "https://pub.example.com/service/term?gameid=px%2001%26a%3Db"},
        {"https://pub.example.com/", "parrox", "https://pub.example.com/service/term?gameid=parrox"},
        {"", "parrox", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameId);
        Settings::SetString("publisher.base_url", c.base);
        Settings::SetString("AndroidBuild.gameId", c.gameId);
        Boot();
        Mobile::ClearOpenedURLs();
        // Opened after Boot, so warnings from the launch do not count against the rows that expect
        // none.
        LogCapture log;
        M().OpenUserRule();
        if (c.url) {
            EXPECT_EQ(Mobile::OpenedURLs(), std::vector<std::string>{c.url});
            EXPECT_TRUE(log.At(LogLevel::Warning).empty());
        } else {
            EXPECT_TRUE(Mobile::OpenedURLs().empty());
            EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "publisher.base_url"));
        }
    }
}

// Offline (no publisher set, or the phone has no network) the terms button says that the
// page needs the network instead of doing nothing.
TEST_F(MasterManagerTest, TheTermsButtonOfflineSaysThePageNeedsTheNetwork) {
    // opens decides both halves of the check: a page and no toast, or a toast and no page.
    struct Case {
        const char* what;
        const char* base;
        int network;  // the stand-in layer: 1 reachable, 0 not
        bool opens;
    } cases[] = {
        {"no publisher set", "", 1, false},
        {"no network", "https://pub.example.com", 0, false},
        {"online", "https://pub.example.com", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::SetString("publisher.base_url", c.base);
        Boot();
        // Has to follow Boot, which takes a forced network answer back.
        PublisherLayer::SetNetworkReachable(c.network);
        Seconds(1);
        Mobile::ClearOpenedURLs();
        Mobile::ClearToastsShown();
        GameObject* terms = GameObject::Find("TermsButton");
        ASSERT_NE(terms, nullptr);
        // A real tap at the button's centre, so the check also covers which object receives the
        // press.
        Tap(Center(*terms));
        EXPECT_EQ(Mobile::OpenedURLs().size(), c.opens ? 1u : 0u);
        if (c.opens) EXPECT_TRUE(Mobile::ToastsShown().empty());
        else EXPECT_EQ(Mobile::ToastsShown(), std::vector<std::string>{"用户协议需要联网才能查看！"});
        EXPECT_TRUE(M().m_bLobby);  // the press went to the button, not to the start
    }
    Mobile::ClearToastsShown();
}

// The lobby's corner buttons: the terms page and the territory.
TEST_F(MasterManagerTest, TheLobbysButtonsOpenTheTermsAndTheTerritory) {
    Settings::SetString("publisher.base_url", "https://pub.example.com");
    Boot();
    Seconds(1);
    Mobile::ClearOpenedURLs();
    GameObject* terms = GameObject::Find("TermsButton");
    ASSERT_NE(terms, nullptr);
    Tap(Center(*terms));
    ASSERT_EQ(Mobile::OpenedURLs().size(), 1u);
    // Only the start of the address is compared; the game id after it is left open here.
    EXPECT_EQ(Mobile::OpenedURLs()[0].rfind("https://pub.example.com/service/term?gameid=", 0), 0u);
    GameObject* territory = GameObject::Find("TerritoryButton");
    ASSERT_NE(territory, nullptr);
    Tap(Center(*territory));
    Engine::RunFrames(2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Occupy");
}

// Out to the territory and back, by its button and by the back key; what was pending in
// the master scene when it went (the GIF pause, the rating prompt) goes with it.
TEST_F(MasterManagerTest, TheTerritoryIsLeftForANewMasterSceneOnItsLobby) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "back button");
        Boot();
        MasterManager& m = M();
        // Five clears in one frame leave a prompt pending. The count of 0 that follows shows that
        // the fifth was taken as due.
        for (int i = 0; i < 5; ++i) m.Clear();  // the prompt is due in a second
        ASSERT_EQ(m.iClearCount, 0);
        // The clears came without a run, so the lobby flag and the panel are put back by hand; the
        // start below needs the lobby.
        m.m_bLobby = true;
        UIm().ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
        Seconds(0.2f);
        m.StageGameStart();
        Seconds(0.2f);
        Lose();  // and the GIF pause is due too
        // About 0.4 seconds after the clears and in the same frame as the loss, so both delayed
        // steps are still waiting when the scene goes.
        m.ToOccupyScene();
        Engine::RunFrames(2);
        ASSERT_EQ(SceneManager::GetActiveScene()->name(), "Occupy");
        EXPECT_EQ(SceneManager::sceneCount(), 1);
        EXPECT_EQ(GameObject::Find("MasterManager"), nullptr);
        EXPECT_EQ(ParroxUtils::GetLevelMgr(), nullptr);
        // Longer than either delay: a prompt that had outlived its scene would be showing by now.
        Seconds(1.5f);
        EXPECT_FALSE(Mobile::IsDialogShown());

        if (key) {
            PressKey(KeyCode::Escape);
        } else {
            Transform* back = GameObject::Find("OccupyUI")->transform().Find("Card/BackButton");
            ASSERT_NE(back, nullptr);
            Tap(Center(back->gameObject()));
        }
        // The scene change is given 10 frames, while the tower, which is built after it, gets up
        // to 600.
        ASSERT_TRUE(Engine::RunUntil([] { return SceneManager::GetActiveScene()->name() == "Master"; }, 10));
        ASSERT_TRUE(Engine::RunUntil([] { return ParroxUtils::GetLevelMgr() != nullptr; }, 600));
        Engine::RunFrames(2);
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Master");
        EXPECT_EQ(GameObject::Find("OccupyUI"), nullptr);
        // A new object with a count of its own. The reference m from the top of the pass belongs
        // to the scene that was left.
        MasterManager& again = M();
        EXPECT_TRUE(again.m_bLobby);
        EXPECT_EQ(again.iClearCount, 0);
        EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::MAIN_LOBBY));
        EXPECT_TRUE(UIm().m_UI_MainLobby->activeInHierarchy());
        EXPECT_FALSE(Knight()._IsDead());
        // A run starts from it.
        again.StageGameStart();
        EXPECT_EQ(Panel(), static_cast<int>(MASTER_UI_PANEL::IN_GAME));
    }
}

}  // namespace
