// The game as it starts: the build's scenes on the virtual clock, over a real data folder.
#include <gtest/gtest.h>

#include "GameTestFixture.h"
#include "core/DataManager.h"
#include "core/GameMgr.h"
#include "platform/app/App.h"
#include "platform/locale/Localization.h"
#include "platform/ui/UI.h"
#include "scenes/BuildScenes.h"
#include "stage/AssetBundleManager.h"
#include "stage/LevelDataMgr.h"

namespace {

class StartupTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        ResetAll();
        scenes::RegisterBuildScenes();
    }
    void TearDown() override {
        ResetAll();
        GameTestFixture::TearDown();
        SceneManager::ClearRegistry();
    }
    static void ResetAll() { ResetManagers<GameMgr, LevelDataMgr, AssetBundleManager, DataManager>(); }

    // From the splash into the master scene, as a launch does.
    static void Boot() {
        SceneManager::LoadScene(0);
        ASSERT_TRUE(Engine::RunUntil([] { return SceneManager::GetActiveScene()->name() == "Master"; }, 600));
        Engine::RunFrames(2);
    }

    // The process ends: the world goes, the store is closed.
    void Shutdown() {
        Engine::SendApplicationQuit();
        Engine::Reset();
        ResetAll();
        Prefs::Close();
    }
};

TEST_F(StartupTest, FreshDataFolderStartsAtStageOneWithNoCoinsAndSwitchesOn) {
    Boot();
    GameMgr* game = GameMgr::getInstance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->gameObject().scene()->name(), "Master");  // the master scene's own
    EXPECT_EQ(game->_CurrentStage(), 1);
    EXPECT_EQ(game->_CurrentCoin(), 0);
    EXPECT_TRUE(game->_SoundOn());
    EXPECT_TRUE(game->_VibrateOn());
    EXPECT_EQ(Localization::CurrentLanguage(), "Simplified Chinese");
    EXPECT_EQ(Application::targetFrameRate(), 60);

    // The shipped bundles were read at start-up and stage 1 drew its tutorial level.
    LevelDataMgr* levels = LevelDataMgr::getInstance();
    EXPECT_GE(levels->m_tuto_levelData.size(), 17u);
    EXPECT_GE(levels->m_normal_levelData.size(), 100u);
    ASSERT_EQ(levels->m_cur_levelData.size(), 1u);
    EXPECT_EQ(levels->m_cur_levelData[0], levels->m_tuto_levelData[0]);
    EXPECT_TRUE(DataManager::getInstance()->IsPulled());
}

TEST_F(StartupTest, ProgressSurvivesARestartOnTheSameDataFolder) {
    Boot();
    GameMgr::getInstance()->SetStage(7);
    GameMgr::getInstance()->AddCoin(120);
    Shutdown();

    ASSERT_TRUE(Prefs::Open(m_dataDir).ok());
    Boot();
    GameMgr* game = GameMgr::getInstance();
    EXPECT_EQ(game->_CurrentStage(), 7);
    EXPECT_EQ(game->_CurrentCoin(), 120);
    // Stage 7 is a normal stage of two levels from the pool.
    EXPECT_EQ(LevelDataMgr::getInstance()->m_cur_levelData.size(), 2u);
    EXPECT_EQ(LevelDataMgr::getInstance()->_CurrentStageCategory(), STAGE_CATEGORY::NORMAL);
}

TEST_F(StartupTest, TheMasterSceneLeavesPressesToTheGameAndDrawsItsBackdropOnceUnblended) {
    Boot();
    ASSERT_TRUE(Engine::RunUntil([] { return GameObject::Find("SplashScene") == nullptr; }, 120));
    // The backdrop is scenery: no point of the screen counts as over the UI.
    for (Vector2 p : {Vector2(0, 0), Vector2(360, 640), Vector2(719, 1279), Vector2(20, 1200)})
        EXPECT_FALSE(UI::IsOverGraphic(p)) << p.x << ", " << p.y;

    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    for (int i = 0; i < 3; ++i) App::DrawFrame(*ctx);  // the first frames make the kept copies
    ctx->ResetStats();
    App::DrawFrame(*ctx);
    const RenderContext::DrawStats& st = ctx->stats();
    EXPECT_EQ(st.clears, 0);     // the opaque backdrop covers the screen
    EXPECT_EQ(st.draws, 1);
    EXPECT_EQ(st.blended, 0);    // opaque: copied, not blended
    EXPECT_EQ(st.resampled, 0);  // kept at the screen's size, not stretched every frame
}

}  // namespace
