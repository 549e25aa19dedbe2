// The end of a run after a kill, and the game's pause, through the built scenes and input:
// the revive declined or run out ends in the game over and its return; a revive bought
// late in the countdown is granted, the game standing still under the video; a minimised
// window holds the run, its routines and its sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AutoPlayer.h"
#include "PlayedGameFixture.h"
#include "InputDriver.h"
#include "content/Sounds.h"
#include "core/MasterManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/android/PublisherLayer.h"
#include "platform/android/QuickAdCommon.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/media/GifRecorder.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "screens/UIFX.h"
#include "services/AdSDK.h"
#include "stage/Enemy.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"

namespace {

using autoplay::AutoPlayer;
using Application::PauseReason;

constexpr int kRevive = 2, kGameOver = 4;

// Hears the pause events the services answer.
class PauseProbe : public Behaviour<PauseProbe> {
public:
    std::vector<bool> heard;

protected:
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

struct CameraView {
    float size, offset;
    Vector3 position;
};

class ReviveAndPauseTest : public PlayedGameFixture {
protected:
    uint32_t Seed() const override { return 7; }
    void BeforeBoot() override {
        Settings::Clear();
        Audio::Init(true);
        content::RegisterSounds();
        Analytics::SetFile(m_dataDir / "analytics.jsonl");
        AdSDK::ResetStaticStateForTests();
        PublisherLayer::SetNetworkReachable(-1);
    }
    void TearDown() override {
        PlayedGameFixture::TearDown();
        AdSDK::ResetStaticStateForTests();
        Analytics::SetFile({});
        Settings::Clear();
        Audio::Shutdown();
    }

    static GameObject* Curtain() { return GameObject::Find("Root/UI/FadeImage"); }
    static Image* Gauge() {
        GameObject* fx = GameObject::Find("Root/UI/UIFX");
        Transform* t = fx ? fx->transform().GetChild(kRevive)->Find("Card/ReviveGauge/Fill") : nullptr;
        return t ? t->gameObject().GetComponent<Image>() : nullptr;
    }
    static CameraView View() {
        Camera& cam = *Camera::main();
        return {cam.orthographicSize, cam.GetComponent<FollowCamera>()->verticalOffset, cam.transform().position()};
    }

    std::vector<std::string> RunEvents() const {
        std::vector<std::string> out;
        std::ifstream in(m_dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            const std::string kind = j["kind"];
            if (kind.rfind("level_", 0) == 0) out.push_back(kind);
        }
        return out;
    }

    // A tower of two tall archer levels: the first played well to its kill, then the knight
    // climbs into every throw until he falls. A fall before the kill (the first throw's wait
    // is random) goes back through the game over for another try, as a player would.
    void DieAfterAKill() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Random::InitState(7 + attempt);
            player = AutoPlayer();
            bool killed = false;
            TryToDieAfterAKill(killed);
            if (HasFatalFailure() || killed) return;
            ASSERT_EQ(Panel(), MASTER_UI_PANEL::GAMEOVER);
            Idle(1);
            ASSERT_TRUE(TapOnPanel(kGameOver, "Card/Return"));
            ASSERT_TRUE(LobbyReady());
            std::filesystem::remove(m_dataDir / "analytics.jsonl");
        }
        FAIL() << "no kill in three tries";
    }
    void TryToDieAfterAKill(bool& killed) {
        std::vector<LevelDataPtr> pool = LevelDataMgr::getInstance()->m_normal_levelData;
        std::erase_if(pool, [](const LevelDataPtr& l) { return !l || l->m_enemyData->m_category != ENEMY_CATEGORY::ARCHER; });
        std::sort(pool.begin(), pool.end(), [](auto& a, auto& b) { return a->m_iTowerHeight > b->m_iTowerHeight; });
        ASSERT_GE(pool.size(), 2u);
        ASSERT_TRUE(BuildTower({pool[1], pool[0]}));
        ASSERT_TRUE(LobbyReady());
        m_lobbyView = View();
        ASSERT_TRUE(AutoPlayer::TapElement("StartControl"));
        bool careless = false;
        for (int i = 0; i < 60 * 120 && !player.Knight()->_IsDead(); ++i) {
            Player* k = player.Knight();
            if (!careless && k->_IsKilledAtLeastOneEnemy() && !k->m_bIsInsideFootHold) careless = true;
            if (careless) {
                const bool into = player.ThreatComing();
                Input::BeginFrame();
                Input::FeedKey(KeyCode::Space, into);
                Engine::Frame(testinput::kFrame);
            } else {
                player.Frame();
            }
            ASSERT_FALSE(Master()->m_bCleared);
        }
        ASSERT_TRUE(player.Knight()->_IsDead());
        Input::BeginFrame();
        Input::FeedKey(KeyCode::Space, false);
        Engine::Frame(testinput::kFrame);
        killed = player.Knight()->_IsKilledAtLeastOneEnemy();
        if (!killed) return;
        ASSERT_EQ(Panel(), MASTER_UI_PANEL::REVIVE);
        // Until the offer is on the screen and its countdown runs.
        ASSERT_TRUE(Engine::RunUntil([] { return Gauge() && Gauge()->gameObject().activeInHierarchy(); }, 120));
    }

    AutoPlayer player;
    CameraView m_lobbyView{};
};

// Declined by its skip, or run out: the same end, the game over, its fail event, the
// recording paused a second later, and the return under the curtain to the lobby's view.
TEST_F(ReviveAndPauseTest, TheReviveDeclinedOrRunOutEndsInTheGameOverAndItsReturn) {
    for (bool decline : {true, false}) {
        SCOPED_TRACE(decline ? "declined" : "run out");
        std::filesystem::remove(m_dataDir / "analytics.jsonl");
        DieAfterAKill();
        const int stage = GameMgr::getInstance()->_CurrentStage();
        EXPECT_TRUE(Master()->GifRecorder()->recording()) << "the offer keeps filming";
        EXPECT_EQ(RunEvents(), std::vector<std::string>{"level_start"});
        if (decline) {
            ASSERT_TRUE(TapOnPanel(kRevive, "Card/Skip"));
        } else {
            ASSERT_TRUE(Engine::RunUntil([] { return Panel() != MASTER_UI_PANEL::REVIVE; }, 9 * 60));
        }
        EXPECT_EQ(Panel(), MASTER_UI_PANEL::GAMEOVER);
        EXPECT_EQ(RunEvents(), (std::vector<std::string>{"level_start", "level_fail"}));
        Idle(1.1f);
        EXPECT_TRUE(Master()->GifRecorder()->paused());
        // The offer's countdown, still running under the fade, ends nothing more.
        Idle(8);
        EXPECT_EQ(Panel(), MASTER_UI_PANEL::GAMEOVER);
        EXPECT_EQ(RunEvents(), (std::vector<std::string>{"level_start", "level_fail"}));

        ASSERT_TRUE(TapOnPanel(kGameOver, "Card/Return"));
        EXPECT_TRUE(Engine::RunUntil([] { return Curtain() && Curtain()->activeInHierarchy(); }, 30))
            << "the level reloads under the curtain";
        ASSERT_TRUE(LobbyReady());
        // The lobby's view as every return sets it: its zoom, its offset, the tower's middle.
        const CameraView v = View();
        EXPECT_FLOAT_EQ(v.size, m_lobbyView.size);
        EXPECT_FLOAT_EQ(v.offset, UIFX::kLobbyVerticalOffset);
        EXPECT_NEAR(v.position.x, m_lobbyView.position.x, 1e-3f);
        EXPECT_EQ(GameMgr::getInstance()->_CurrentStage(), stage);
        EXPECT_FALSE(player.Knight()->_IsDead());
    }
}

// The video is longer than what is left of the countdown: the game stands still under it,
// countdown included, and the revive is granted when it answers. Pressed 0.2 s before the
// end, the countdown would run out while the offer fades away: it ends nothing then.
TEST_F(ReviveAndPauseTest, AReviveBoughtLateInTheCountdownIsGranted) {
    for (float left : {1.5f, 0.2f}) {
        SCOPED_TRACE(left);
        DieAfterAKill();
        PauseProbe& probe = GameObject::Create("PauseProbe").AddComponent<PauseProbe>();
        Settings::SetInt("android.video_seconds", 3);
        // Full for 3 s, then 5 s to empty: wait until only `left` seconds are left.
        ASSERT_TRUE(Engine::RunUntil([&] { return Gauge()->fillAmount() <= left / 5; }, 9 * 60));
        ASSERT_EQ(Panel(), MASTER_UI_PANEL::REVIVE);
        const float scale = Time::timeScale();
        ASSERT_TRUE(TapOnPanel(kRevive, "Card/VideoRevive"));
        ASSERT_TRUE(QuickAdCommon::isVideoPlaying());
        Idle(1.0f / 60);  // the gauge shows the time the tap's frame left
        const float fill = Gauge()->fillAmount();
        const double time = Time::time();
        Idle(2.9f);
        EXPECT_EQ(Panel(), MASTER_UI_PANEL::REVIVE);
        EXPECT_FLOAT_EQ(Gauge()->fillAmount(), fill);
        EXPECT_EQ(Time::time(), time);
        EXPECT_TRUE(Audio::heldForGamePause());
        EXPECT_EQ(probe.heard, std::vector<bool>{true});
        ASSERT_TRUE(Engine::RunUntil([] { return Panel() != MASTER_UI_PANEL::REVIVE; }, 30));
        EXPECT_EQ(Panel(), MASTER_UI_PANEL::REVIVE_AWAIT);
        EXPECT_FALSE(player.Knight()->_IsDead());
        EXPECT_TRUE(player.Knight()->_IsRevived());
        EXPECT_EQ(probe.heard, (std::vector<bool>{true, false}));
        EXPECT_FALSE(Audio::heldForGamePause());
        EXPECT_FLOAT_EQ(Time::timeScale(), scale);
        for (int i = 0; i < 2 * 60; ++i) {
            Idle(1.0f / 60);
            ASSERT_EQ(Panel(), MASTER_UI_PANEL::REVIVE_AWAIT) << "frame " << i << " after the revive";
        }
        ASSERT_TRUE(AutoPlayer::TapElement("GoOnControl"));
        EXPECT_EQ(Panel(), MASTER_UI_PANEL::IN_GAME);
        const double goOn = Time::time();
        Idle(1);
        EXPECT_NEAR(Time::time() - goOn, 1, 1e-3);
        // Back to a fresh lobby for the next case.
        Master()->GameOver();
        ASSERT_EQ(Panel(), MASTER_UI_PANEL::GAMEOVER);
        Idle(1);
        ASSERT_TRUE(TapOnPanel(kGameOver, "Card/Return"));
        ASSERT_TRUE(LobbyReady());
        Object::Destroy(probe.gameObject());
    }
}

// A minimised window in the first second of a run: nothing of the run moves (time, the
// start's attack, the knight, the music) until the window comes back.
TEST_F(ReviveAndPauseTest, AMinimisedRunStandsStillUntilTheWindowComesBack) {
    PauseProbe& probe = GameObject::Create("PauseProbe").AddComponent<PauseProbe>();
    ASSERT_TRUE(AutoPlayer::TapElement("StartControl"));
    Idle(0.5f);
    ASSERT_EQ(Panel(), MASTER_UI_PANEL::IN_GAME);
    LevelMgr* tower = ParroxUtils::GetLevelMgr();
    Enemy& enemy = *tower->m_listEnemyObjs[tower->_CurrentEnemyIdx()]->GetComponent<Enemy>();
    ASSERT_FALSE(enemy.IsRoutineRunning("FireRoutine"));
    auto music = [] {
        std::vector<VoiceInfo> loops;
        for (const VoiceInfo& v : Audio::Voices())
            if (v.loop) loops.push_back(v);
        return loops;
    };
    ASSERT_FALSE(music().empty());
    const float played = music()[0].elapsed;
    const double time = Time::time();
    const float size = Camera::main()->orthographicSize;
    const Vector3 knightAt = player.Knight()->transform().position();

    Application::SetPaused(PauseReason::Background, true);  // what the window's minimise does
    EXPECT_EQ(probe.heard, std::vector<bool>{true});
    Idle(3);
    EXPECT_EQ(Time::time(), time);
    EXPECT_FALSE(enemy.IsRoutineRunning("FireRoutine")) << "the start's wait stands";
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, size) << "the zoom's tween stands";
    EXPECT_EQ(player.Knight()->transform().position(), knightAt);
    ASSERT_FALSE(music().empty());
    EXPECT_TRUE(music()[0].paused);
    EXPECT_FLOAT_EQ(music()[0].elapsed, played);

    Application::SetPaused(PauseReason::Background, false);  // restored
    EXPECT_EQ(probe.heard, (std::vector<bool>{true, false}));
    Idle(0.6f);
    EXPECT_TRUE(enemy.IsRoutineRunning("FireRoutine"));
    EXPECT_NEAR(Time::time() - time, 0.6, 1e-3);
    EXPECT_FALSE(music()[0].paused);
    EXPECT_NEAR(music()[0].elapsed - played, 0.6f, 0.02f);
}

// The kill's slow motion and the arrow lesson's stopped time come back as they were after a
// pause in their middle: nothing of the pause writes the time scale, and the lesson's own
// tween of it (in real time) stands under the pause.
TEST_F(ReviveAndPauseTest, APauseInASlowMotionGivesTheSameSlowMotionBack) {
    ASSERT_TRUE(AutoPlayer::TapElement("StartControl"));
    bool slow = false;
    for (int i = 0; i < 60 * 120 && !slow; ++i) {
        player.Frame();
        slow = Time::timeScale() == 0.25f;
        ASSERT_FALSE(player.Knight()->_IsDead());
    }
    ASSERT_TRUE(slow) << "the autoplayer reached no kill";
    Application::SetPaused(PauseReason::Background, true);
    Idle(2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    Application::SetPaused(PauseReason::Background, false);
    Idle(0.1f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f) << "0.025 s of the slow motion's 0.2 s";
    Idle(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);

    // A real-time tween of the time scale, as the lesson eases time to a stop.
    Tween::Float([] { return Time::timeScale(); }, [](float v) { Time::SetTimeScale(v); }, 0, 0.5f).SetUpdate(true);
    Idle(0.25f);
    const float halfway = Time::timeScale();
    EXPECT_GT(halfway, 0.1f);
    EXPECT_LT(halfway, 0.9f);
    Application::SetPaused(PauseReason::FullScreenAd, true);
    Idle(2);
    EXPECT_FLOAT_EQ(Time::timeScale(), halfway);
    Application::SetPaused(PauseReason::FullScreenAd, false);
    Idle(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    Time::SetTimeScale(1);
}

}  // namespace
