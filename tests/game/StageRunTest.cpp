// Stages played one after the other as the game builds them, headless and driven only by
// input: the autoplayer's finger, the clear panel's claim, the roulette's spin and next
// buttons (with the stand-in videos), and the way back to the lobby each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AutoPlayer.h"
#include "PlayedGameFixture.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "core/SkinManager.h"
#include "platform/app/App.h"
#include "platform/base/Random.h"
#include "platform/mobile/MobileKit.h"
#include "platform/physics/Physics.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "screens/UIRoulette.h"
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"

namespace {

using autoplay::AutoPlayer;

constexpr int kClearPanel = 3, kRoulettePanel = 7;

class StageRunTest : public PlayedGameFixture {
protected:
    static GameMgr& G() { return *GameMgr::getInstance(); }
    static UIRoulette& Roulette() { return *PanelObj(kRoulettePanel)->GetComponent<UIRoulette>(); }

    // Taps the lobby and plays until the top, a death, or the time runs out.
    bool PlayToTheTop(float maxSeconds) {
        AutoPlayer::TapElement("StartControl");
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            player.Frame();
            if (Master() && Master()->m_bCleared) return true;
            if (player.Knight() && player.Knight()->_IsDead()) return false;
        }
        return false;
    }
    // A run that did not reach the top, back to the lobby the way a player goes.
    void BackAfterAFall() {
        Idle(0.5f);
        // Declining the revive leads to the game-over panel, as its countdown's end does.
        if (Panel() == MASTER_UI_PANEL::REVIVE) {
            EXPECT_TRUE(TapOnPanel(2, "Card/Skip"));
        }
        EXPECT_TRUE(WaitPanel(MASTER_UI_PANEL::GAMEOVER));
        EXPECT_TRUE(TapOnPanel(4, "Card/Return"));
    }

    // The roulette by its buttons: spin (watching the stand-in video when it asks one)
    // until the next button shows, then next. Returns the coins its prizes paid.
    int SpinTheRoulette() {
        UIRoulette& r = Roulette();
        int prizeCoins = 0;
        for (int spin = 0; spin <= UIRoulette::kMaxTries; ++spin) {
            if (Shown(kRoulettePanel, "Card/NextButton")) {
                EXPECT_TRUE(TapOnPanel(kRoulettePanel, "Card/NextButton"));
                return prizeCoins;
            }
            const int helmets = SkinManager::getInstance()->_UnlockedHelmet();
            EXPECT_TRUE(TapOnPanel(kRoulettePanel, "Card/Buttons/Spin")) << "spin " << spin + 1;
            // The video (when one is asked) plays over the game, then the spin runs to its stop.
            const bool stopped = Engine::RunUntil([&r, spin] {
                return r.iTryCount == spin + 1 && !r.IsSpinning() &&
                       (Shown(kRoulettePanel, "Card/NextButton") || Shown(kRoulettePanel, "Card/Buttons/Spin"));
            }, 20 * 60);
            EXPECT_TRUE(stopped) << "spin " << spin + 1;
            if (!stopped) return prizeCoins;
            EXPECT_EQ(r.iTryCount, spin + 1);
            switch (r.m_prizeList[static_cast<size_t>(r.iSelectedIdx)]) {
                case UIRoulette::PRIZE::TIER1: prizeCoins += UIRoulette::kTier1Coins; break;
                case UIRoulette::PRIZE::TIER2: prizeCoins += UIRoulette::kTier2Coins; break;
                case UIRoulette::PRIZE::TIER3: prizeCoins += UIRoulette::kTier3Coins; break;
                case UIRoulette::PRIZE::SKIN:
                    if (SkinManager::getInstance()->_UnlockedHelmet() == helmets) prizeCoins += UIRoulette::kAllHelmetsCoins;
                    break;
            }
            Idle(0.3f);
        }
        ADD_FAILURE() << "the roulette offered a fourth spin";
        return prizeCoins;
    }

    // Claims a clear on whichever panel it opened; the coins that should come of it.
    int ClaimTheClear() {
        const int reward = std::stoi(UI()->m_text_coinReward->text);
        if (Panel() == MASTER_UI_PANEL::ROULETTE) {
            EXPECT_TRUE(WaitPanel(MASTER_UI_PANEL::ROULETTE));
            return reward + SpinTheRoulette();
        }
        EXPECT_TRUE(WaitPanel(MASTER_UI_PANEL::CLEAR));
        const bool claimed = TapOnPanel(kClearPanel, "Card/ClaimView/Claim") || TapOnPanel(kClearPanel, "Card/SunsetClaimView/Claim");
        EXPECT_TRUE(claimed);
        return reward;
    }

    // Plays the stored stage (up to `tries` runs) and claims its clear; false if it was
    // never cleared. Checks that the stage then advanced and the coins all came in.
    bool PlayStage(int tries) {
        const int stage = G()._CurrentStage();
        for (int attempt = 0; attempt < tries; ++attempt) {
            if (!PlayToTheTop(240)) {
                BackAfterAFall();
                EXPECT_TRUE(LobbyReady());
                EXPECT_EQ(G()._CurrentStage(), stage);
                continue;
            }
            const int coins = G()._CurrentCoin();
            Idle(0.2f);
            const int expected = coins + ClaimTheClear();
            EXPECT_TRUE(LobbyReady()) << "stage " << stage;
            EXPECT_EQ(G()._CurrentCoin(), expected) << "stage " << stage;
            EXPECT_EQ(G()._CurrentStage(), stage + 1);
            return true;
        }
        return false;
    }

    AutoPlayer player;
};

// The first two epic stages through the real scenes: stage 10's free scripted spin wins the
// helmet and ends the roulette; stage 20's spins are paid by the stand-in videos. Each
// pays its clear reward too and goes on to the next stage.
TEST_F(StageRunTest, StagesTenAndTwentyEndInTheRouletteAndGoOnToElevenAndTwentyOne) {
    for (int stage : {10, 20}) {
        SCOPED_TRACE(stage);
        ASSERT_TRUE(BuildStage(stage, 4));
        const int helmets = SkinManager::getInstance()->_UnlockedHelmet();
        ASSERT_TRUE(PlayStage(4)) << "stage " << stage << " was never cleared";
        EXPECT_EQ(G()._CurrentStage(), stage + 1);
        if (stage == 10) {
            EXPECT_EQ(Roulette().iTryCount, 1);
            EXPECT_EQ(SkinManager::getInstance()->_UnlockedHelmet(), helmets + 1);
        } else {
            EXPECT_GE(Roulette().iTryCount, 1);
        }
    }
}

// Stages 1 to 30 one after the other, each as the game builds it after the last, by the
// autoplayer: every clear claimed (the roulettes of 10, 20 and 30 spun to their end) and
// the next stage reached each time.
TEST_F(StageRunTest, StagesOneToThirtyArePlayedInTurn) {
    ASSERT_EQ(G()._CurrentStage(), 1);
    for (int stage = 1; stage <= 30; ++stage) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(G()._CurrentStage(), stage);
        ASSERT_TRUE(PlayStage(5)) << "stage " << stage << " was not cleared in five runs";
    }
    EXPECT_EQ(G()._CurrentStage(), 31);
    EXPECT_GE(SkinManager::getInstance()->_UnlockedHelmet(), 2);
}

// A roulette's spin pays out, so from the first spin the epic clear is kept: a quit before
// its way out still starts the next time on the next stage.
TEST_F(StageRunTest, AQuitAfterARouletteSpinKeepsTheClear) {
    ASSERT_TRUE(BuildStage(10, 4));
    bool cleared = false;
    for (int attempt = 0; attempt < 4 && !cleared; ++attempt) {
        cleared = PlayToTheTop(240);
        if (!cleared) {
            BackAfterAFall();
            ASSERT_TRUE(LobbyReady());
        }
    }
    ASSERT_TRUE(cleared);
    Idle(0.2f);
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::ROULETTE));
    ASSERT_TRUE(TapOnPanel(kRoulettePanel, "Card/Buttons/Spin"));
    Idle(0.5f);
    ASSERT_TRUE(Roulette().IsSpinning());
    Engine::SendApplicationQuit();
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 11);
}

}  // namespace
