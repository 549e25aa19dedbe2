// Whole runs through the built scenes, headless, driven only by input: the lobby's tap,
// the finger (Space) held and let go by the autoplayer, the end panels' buttons.
#include <gtest/gtest.h>

#include <ostream>
#include <algorithm>
#include <string>
#include <vector>

#include "AutoPlayer.h"
#include "PlayedGameFixture.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/ui/Widgets.h"
#include "platform/app/App.h"
#include "platform/base/Random.h"
#include "platform/mobile/MobileKit.h"
#include "platform/base/Settings.h"
#include "platform/physics/Physics.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "screens/MasterUIManager.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"
#include "platform/render/Animator.h"

namespace {

using autoplay::AutoPlayer;

enum class Outcome { Cleared, Dead, TimedOut };

std::ostream& operator<<(std::ostream& os, Outcome o) {
    return os << (o == Outcome::Cleared ? "cleared" : o == Outcome::Dead ? "dead" : "timed out");
}

class RunTest : public PlayedGameFixture {
protected:
    uint32_t Seed() const override { return 7; }

    // Taps the lobby and plays until the top, a death, or the time runs out.
    Outcome PlayRun(float maxSeconds = 240) {
        AutoPlayer::TapElement("StartControl");
        return PlayOn(maxSeconds);
    }
    Outcome PlayOn(float maxSeconds = 240) {
        const int frames = static_cast<int>(maxSeconds * 60);
        for (int i = 0; i < frames; ++i) {
            player.Frame();
            MasterManager* m = Master();
            if (m && m->m_bCleared) return Outcome::Cleared;
            Player* k = player.Knight();
            if (k && k->_IsDead()) return Outcome::Dead;
        }
        return Outcome::TimedOut;
    }
    AutoPlayer player;
};

TEST_F(RunTest, StageOneIsClearedTheRewardCreditedAndTheStageAdvanced) {
    GameMgr* g = GameMgr::getInstance();
    ASSERT_NE(g, nullptr);
    const int stage = g->_CurrentStage();
    const int coins = g->_CurrentCoin();
    ASSERT_EQ(PlayRun(), Outcome::Cleared);
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::CLEAR));
    const int reward = std::stoi(UI()->m_text_coinReward->text);
    EXPECT_GE(reward, 26 * 5);
    ASSERT_TRUE(TapOnPanel(3, "Card/ClaimView/Claim"));
    EXPECT_TRUE(LobbyReady());
    EXPECT_EQ(GameMgr::getInstance()->_CurrentCoin(), coins + reward);
    EXPECT_EQ(GameMgr::getInstance()->_CurrentStage(), stage + 1);
    // Advanced once: a quit now keeps it as it is.
    Engine::SendApplicationQuit();
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), stage + 1);
}

// A clear is kept once it is claimed: a quit between the claim and the return's advance
// still starts the next time on the next stage; a quit before the claim replays the stage,
// and one after the return advances nothing more.
TEST_F(RunTest, AClearNotClaimedIsPlayedAgainAfterAQuit) {
    const int stage = GameMgr::getInstance()->_CurrentStage();
    ASSERT_EQ(PlayRun(), Outcome::Cleared);
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::CLEAR));
    Engine::SendApplicationQuit();
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), stage);
}

TEST_F(RunTest, AClearClaimedAndQuitAtOnceStartsNextTimeOnTheNextStage) {
    const int stage = GameMgr::getInstance()->_CurrentStage();
    ASSERT_EQ(PlayRun(), Outcome::Cleared);
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::CLEAR));
    ASSERT_TRUE(TapOnPanel(3, "Card/ClaimView/Claim"));
    Engine::SendApplicationQuit();
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), stage + 1);
}

TEST_F(RunTest, HoldingTheFingerDownUntilHitEndsInTheGameOver) {
    // The tallest archer levels of the pool, so that throws come before the top.
    std::vector<LevelDataPtr> pool = LevelDataMgr::getInstance()->m_normal_levelData;
    std::erase_if(pool, [](const LevelDataPtr& l) { return !l || l->m_enemyData->m_category != ENEMY_CATEGORY::ARCHER; });
    std::sort(pool.begin(), pool.end(), [](const LevelDataPtr& a, const LevelDataPtr& b) { return a->m_iTowerHeight > b->m_iTowerHeight; });
    ASSERT_GE(pool.size(), 3u);
    ASSERT_TRUE(BuildTower({pool[0], pool[1], pool[2]}));
    ASSERT_TRUE(LobbyReady());
    for (int i = 0; i < 60 * 30; ++i) {
        Input::BeginFrame();
        if (i == 0) AutoPlayer::TapElement("StartControl");
        Input::FeedKey(KeyCode::Space, i > 120);
        Engine::Frame(1.0f / 60.0f);
        if (player.Knight()->_IsDead()) break;
    }
    ASSERT_TRUE(player.Knight()->_IsDead());
    const int stage = GameMgr::getInstance()->_CurrentStage();
    Idle(0.1f);
    if (player.Knight()->_IsKilledAtLeastOneEnemy()) {
        // After a kill the revive is offered first; no thanks: the game over follows.
        ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::REVIVE));
        ASSERT_TRUE(TapOnPanel(2, "Card/Skip"));
        ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::GAMEOVER));
        ASSERT_TRUE(TapOnPanel(4, "Card/Return"));
    } else {
        ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::GAMEOVER));
        ASSERT_TRUE(TapOnPanel(4, "Card/Return"));
    }
    EXPECT_TRUE(LobbyReady());
    EXPECT_EQ(GameMgr::getInstance()->_CurrentStage(), stage);
    EXPECT_FALSE(player.Knight()->_IsDead());
}

TEST_F(RunTest, ARevivedKnightGoesOnFromTheLastFootholdAfterTheVideo) {
    std::vector<LevelDataPtr> pool = LevelDataMgr::getInstance()->m_normal_levelData;
    std::erase_if(pool, [](const LevelDataPtr& l) { return !l || l->m_enemyData->m_category != ENEMY_CATEGORY::ARCHER; });
    std::sort(pool.begin(), pool.end(), [](const LevelDataPtr& a, const LevelDataPtr& b) { return a->m_iTowerHeight > b->m_iTowerHeight; });
    ASSERT_GE(pool.size(), 2u);
    ASSERT_TRUE(BuildTower({pool[1], pool[0]}));
    ASSERT_TRUE(LobbyReady());
    // Play the first level well, then, on the second, climb into each throw instead of
    // raising the shield.
    AutoPlayer::TapElement("StartControl");
    bool careless = false;
    for (int i = 0; i < 60 * 120 && !player.Knight()->_IsDead(); ++i) {
        if (!careless && player.Knight()->_IsKilledAtLeastOneEnemy() && !player.Knight()->m_bIsInsideFootHold) careless = true;
        if (careless) {
            const bool into = player.ThreatComing();
            Input::BeginFrame();
            Input::FeedKey(KeyCode::Space, into);
            Engine::Frame(1.0f / 60.0f);
        } else {
            player.Frame();
        }
        ASSERT_FALSE(Master()->m_bCleared);
    }
    ASSERT_TRUE(player.Knight()->_IsDead());
    const Vector3 lastFoothold = player.Knight()->m_lastRevivePos;
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::REVIVE));
    Input::BeginFrame();
    Input::FeedKey(KeyCode::Space, false);
    ASSERT_TRUE(TapOnPanel(2, "Card/VideoRevive"));
    // The stand-in plays its video for a couple of seconds of real time, then answers.
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::REVIVE_AWAIT, 10));
    EXPECT_FALSE(player.Knight()->_IsDead());
    EXPECT_TRUE(player.Knight()->_IsRevived());
    EXPECT_NEAR(player.Knight()->transform().position().y, lastFoothold.y, 1e-3f);
    ASSERT_TRUE(AutoPlayer::TapElement("GoOnControl"));
    EXPECT_EQ(PlayOn(), Outcome::Cleared);
}

// The 30-level time-keeping challenge to its top, from the challenge selector. A fall after
// a kill is revived once by the video.
TEST_F(RunTest, AThirtyLevelChallengeRunReachesTheTop) {
    // Entered as a player enters it: the lobby's challenge button (open from stage 6), the
    // time-keeping challenge, its start; a fall before any kill goes back to the selector
    // for another try, as a player would.
    ASSERT_TRUE(BuildStage(6));
    ASSERT_TRUE(TapOnPanel(0, "TovikCorner/TovikButton"));
    ASSERT_TRUE(WaitPanel(static_cast<MASTER_UI_PANEL>(17)));
    // A challenge may open with the pop-up lesson, which holds time still until confirmed;
    // every show of the in-game panel opens it, the one after a revive too.
    auto confirmPopup = [] {
        if (!Engine::RunUntil([] {
                GameObject* b = GameObject::Find("Root/UI/UIFX/InGame/Tutorial/Popup/Card/Confirm");
                return b && b->activeInHierarchy();
            }, 90))
            return true;  // not shown on this start
        Idle(0.5f);
        return TapOnPanel(1, "Tutorial/Popup/Card/Confirm") && Time::timeScale() == 1;
    };
    Outcome o = Outcome::TimedOut;
    for (int attempt = 0; attempt < 3 && o != Outcome::Cleared; ++attempt) {
        SCOPED_TRACE(attempt);
        player = AutoPlayer();  // a new tower: nothing it saw of the last one holds
        ASSERT_TRUE(TapOnPanel(17, "Card/TimekeepingButton"));
        ASSERT_TRUE(Engine::RunUntil([] {
            LevelMgr* mgr = ParroxUtils::GetLevelMgr();
            return mgr && mgr->m_listEnemyObjs.size() == 30;
        }, 600));
        Idle(0.5f);
        ASSERT_TRUE(TapOnPanel(17, "Card/StartButton"));
        ASSERT_EQ(Master()->MasterGameMode, 2);
        ASSERT_FALSE(Master()->m_bLobby);
        ASSERT_TRUE(confirmPopup());
        o = PlayOn(600);
        if (o == Outcome::Dead) {
            Idle(0.2f);
            if (Panel() == MASTER_UI_PANEL::REVIVE) {
                ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::REVIVE));
                ASSERT_TRUE(TapOnPanel(2, "Card/VideoRevive"));
                ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::REVIVE_AWAIT, 10));
                ASSERT_TRUE(AutoPlayer::TapElement("GoOnControl"));
                ASSERT_TRUE(confirmPopup());
                o = PlayOn(600);
            }
        }
        if (o != Outcome::Cleared) {
            ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::GAMEOVER));
            ASSERT_TRUE(TapOnPanel(4, "Card/Return"));
            ASSERT_TRUE(Engine::RunUntil([] { return Panel() == static_cast<MASTER_UI_PANEL>(17) && Master()->m_bLobby; }, 300));
            Idle(1.6f);
        }
    }
    ASSERT_EQ(o, Outcome::Cleared);
    EXPECT_EQ(player.Knight()->m_iCurrentCastleIdx, 30);
}

// Every shipped level, alone: the autoplayer takes each to its top. A level it cannot
// clear is a fault of the game or of the level.
struct LevelSet {
    const char* label;
    bool tutorial;
    size_t first, count;  // a slice of the list, so that slices run side by side
};
void PrintTo(const LevelSet& s, std::ostream* os) { *os << s.label; }

class EveryLevelTest : public RunTest, public ::testing::WithParamInterface<LevelSet> {
protected:
    static constexpr int kTries = 3;
};

TEST_P(EveryLevelTest, TheAutoplayerClearsEachLevelAlone) {
    LevelDataMgr* data = LevelDataMgr::getInstance();
    const std::vector<LevelDataPtr>& all = GetParam().tutorial ? data->m_tuto_levelData : data->m_normal_levelData;
    ASSERT_GT(all.size(), GetParam().first);
    const std::vector<LevelDataPtr> list(all.begin() + static_cast<std::ptrdiff_t>(GetParam().first),
                                         all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), GetParam().first + GetParam().count)));
    std::vector<std::string> failed;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        SCOPED_TRACE(list[i]->m_strName);
        // Up to three tries, as a player gets: the first throw's wait is random.
        Outcome o = Outcome::TimedOut;
        for (int attempt = 0; attempt < kTries && o != Outcome::Cleared; ++attempt) {
            GameMgr::getInstance()->SetStage(1);  // alone: no lesson of stages 2 and 3 around it
            ASSERT_TRUE(BuildTower({list[i]}));
            ASSERT_TRUE(LobbyReady());
            o = PlayRun(120);
            if (o != Outcome::Cleared) {
                // Back to the lobby the way a player would.
                Idle(0.5f);
                if (Panel() == MASTER_UI_PANEL::REVIVE) TapOnPanel(2, "Card/Skip");  // then the game over
                if (WaitPanel(MASTER_UI_PANEL::GAMEOVER)) TapOnPanel(4, "Card/Return");
                else Master()->ReturnLobbyGameOver();
            } else {
                ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::CLEAR));
                ASSERT_TRUE(TapOnPanel(3, "Card/ClaimView/Claim"));
            }
            ASSERT_TRUE(LobbyReady());
        }
        if (o != Outcome::Cleared)
            failed.push_back(list[i]->m_strName + " (" + (o == Outcome::Dead ? "dead" : "timed out") + ")");
    }
    EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);
}

// The stages with fixed tutorial levels, each as the game builds it (stages 2 and 3 with
// their arrow lesson), cleared by the autoplayer within three tries.
TEST_F(RunTest, TheTutorialStagesAreClearedAsTheGameBuildsThem) {
    std::vector<int> failed;
    for (int stage : {1, 2, 3, 4, 5, 11, 21, 31, 32, 41, 51}) {
        SCOPED_TRACE(stage);
        bool cleared = false;
        for (int attempt = 0; attempt < 3 && !cleared; ++attempt) {
            GameMgr::getInstance()->SetStage(stage);
            Object::FindObjectOfType<LevelGenerator>()->ReloadLevelScene();
            ASSERT_TRUE(Engine::RunUntil([] {
                LevelMgr* mgr = ParroxUtils::GetLevelMgr();
                return mgr && !mgr->m_listEnemyObjs.empty();
            }, 300));
            ASSERT_TRUE(LobbyReady());
            cleared = PlayRun(180) == Outcome::Cleared;
            Idle(0.5f);
            if (cleared) {
                ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::CLEAR));
                ASSERT_TRUE(TapOnPanel(3, "Card/ClaimView/Claim"));
            } else {
                if (Panel() == MASTER_UI_PANEL::REVIVE) TapOnPanel(2, "Card/Skip");  // then the game over
                if (WaitPanel(MASTER_UI_PANEL::GAMEOVER)) TapOnPanel(4, "Card/Return");
            }
            ASSERT_TRUE(LobbyReady());
        }
        if (!cleared) failed.push_back(stage);
    }
    EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevelTest,
                         ::testing::Values(LevelSet{"Tutorial", true, 0, 100}, LevelSet{"Normal001to020", false, 0, 20},
                                           LevelSet{"Normal021to040", false, 20, 20}, LevelSet{"Normal041to060", false, 40, 20},
                                           LevelSet{"Normal061to080", false, 60, 20}, LevelSet{"Normal081to100", false, 80, 20},
                                           LevelSet{"Normal101to120", false, 100, 20}, LevelSet{"Normal121to136", false, 120, 100}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
