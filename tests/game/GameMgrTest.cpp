#include <gtest/gtest.h>

#include "GameTestFixture.h"
#include "core/GameMgr.h"
#include "platform/locale/Localization.h"
#include "platform/store/Prefs.h"
#include "stage/LevelDataMgr.h"

namespace {

class GameMgrTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        ResetManagers<GameMgr, LevelDataMgr>();
        // A scene that holds its own GameMgr, as the master and territory scenes do.
        SceneManager::RegisterScene("GameMgrTestScene",
                                    [](Scene& s) { s.CreateRoot("GameMgr").AddComponent<GameMgr>(); });
    }
    void TearDown() override {
        ResetManagers<GameMgr, LevelDataMgr>();
        GameTestFixture::TearDown();
    }

    static GameMgr& Game() { return *Singleton<GameMgr>::getInstance(); }

    // Loads the scene again: the old GameMgr goes with its scene, the new one reads the store.
    static GameMgr& ChangeScene() {
        GameMgr* old = &Game();
        SceneManager::LoadScene("GameMgrTestScene");
        Engine::Frame(1.0f / 60);
        GameMgr& fresh = Game();
        EXPECT_NE(&fresh, old);
        return fresh;
    }
};

TEST_F(GameMgrTest, FreshInstallStartsAtStageOneWithSwitchesOn) {
    Application::SetTargetFrameRate(30);
    Input::SetMultiTouchEnabled(true);
    GameMgr& game = Game();
    EXPECT_EQ(game._CurrentStage(), 1);
    EXPECT_EQ(game._CurrentCoin(), 0);
    EXPECT_TRUE(game._SoundOn());
    EXPECT_TRUE(game._VibrateOn());
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_FALSE(Input::multiTouchEnabled());
    EXPECT_EQ(Localization::CurrentLanguage(), "Simplified Chinese");
    // The catalogue was asked for the stored stage's levels.
    EXPECT_FALSE(Singleton<LevelDataMgr>::getInstance()->m_cur_levelData.empty());
    EXPECT_FALSE(ObscuredPrefs::HasKey("Stage"));
    EXPECT_FALSE(ObscuredPrefs::HasKey("Coin"));
}

TEST_F(GameMgrTest, ChangesAreSavedAndReadByTheNextScenesGameMgr) {
    Game().SetStage(7);
    Game().SetCoin(500);
    Game().AddCoin(25);
    Game().UseCoin(100);
    EXPECT_EQ(Game()._CurrentCoin(), 425);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin"), 425);
    EXPECT_FALSE(PlayerPrefs::HasKey("Coin"));  // the obscured store, not the plain one

    Localization::SetCurrentLanguage("English");
    GameMgr& next = ChangeScene();
    EXPECT_EQ(next._CurrentStage(), 7);
    EXPECT_EQ(next._CurrentCoin(), 425);
    EXPECT_EQ(Localization::CurrentLanguage(), "Simplified Chinese");

    next.NextStage();
    EXPECT_EQ(next._CurrentStage(), 8);
    next.UseCoin(500);  // no test of the balance: the callers compare first
    EXPECT_EQ(ChangeScene()._CurrentStage(), 8);
    EXPECT_EQ(Game()._CurrentCoin(), -75);
}

TEST_F(GameMgrTest, StageChangesAskTheCatalogueForLevels) {
    LevelDataMgr& levels = *Singleton<LevelDataMgr>::getInstance();
    Game();
    levels.m_cur_levelData.clear();
    Game().SetStage(3);
    EXPECT_FALSE(levels.m_cur_levelData.empty());
    levels.m_cur_levelData.clear();
    Game().NextStage();
    EXPECT_FALSE(levels.m_cur_levelData.empty());
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage"), 4);
}

TEST_F(GameMgrTest, StoredSwitchesAreRead) {
    ObscuredPrefs::SetInt("Toggle_Sound", 0);
    ObscuredPrefs::SetInt("Toggle_Vibrate", 0);
    ObscuredPrefs::SetInt("Stage", 12);
    EXPECT_FALSE(Game()._SoundOn());
    EXPECT_FALSE(Game()._VibrateOn());
    EXPECT_EQ(Game()._CurrentStage(), 12);
}

TEST_F(GameMgrTest, SoundEventsFireOnlyWithListeners) {
    GameMgr& game = Game();
    // Nobody listening: the flag is stored, nothing else happens.
    game.Set_SoundOn(false);
    EXPECT_FALSE(game._SoundOn());
    game.Set_VibrateOn(false);
    EXPECT_FALSE(game._VibrateOn());
    EXPECT_FALSE(ObscuredPrefs::HasKey("Toggle_Sound"));  // the switch panel saves it

    int muted = 0, unmuted = 0;
    bool seenBefore = false;
    game._OnSoundMuted.Subscribe([&] { ++muted; });
    int id = game._OnSoundUnmuted.Subscribe([&] {
        ++unmuted;
        seenBefore = game._SoundOn();  // raised before the flag changes
    });
    game.Set_SoundOn(true);
    game.Set_SoundOn(false);
    EXPECT_EQ(unmuted, 1);
    EXPECT_EQ(muted, 1);
    EXPECT_FALSE(seenBefore);

    game._OnSoundUnmuted.Unsubscribe(id);
    game.Set_SoundOn(true);
    EXPECT_EQ(unmuted, 1);
    EXPECT_TRUE(game._SoundOn());
}

// Until the collect fly-in is in the game, the claim's coins are credited at once.
TEST_F(GameMgrTest, AddCoinEffectCreditsTheCoinsAtOnce) {
    Game().SetCoin(40);
    Game().AddCoinEffect(0, Vector3(0));
    EXPECT_EQ(Game()._CurrentCoin(), 40);
    Game().AddCoinEffect(120, Vector3(10, 20, 0));
    EXPECT_EQ(Game()._CurrentCoin(), 160);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin"), 160);
}

}  // namespace
