// The lobby as a launch shows it: the tower corner-on in the middle, sky above and beside it.
#include <gtest/gtest.h>

#include <string>

#include "BuiltGameFixture.h"
#include "core/DataManager.h"
#include "core/GameMgr.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/render/RenderContext.h"
#include "scenes/BuildScenes.h"
#include "stage/AssetBundleManager.h"
#include "stage/CastleFactory.h"
#include "stage/EnemyFactory.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelMgr.h"

namespace {

class LobbyViewTest : public BuiltGameFixture {};

// Blue sky, not the grey stone, the brown ladders or the green grass.
bool IsSky(Color c) { return c.b - c.r > 0.15f && c.b > c.g; }

TEST_F(LobbyViewTest, TheTowerStandsInTheMiddleWithSkyAboveAndOnBothSides) {
    SceneManager::LoadScene(0);
    ASSERT_TRUE(Engine::RunUntil([] { return SceneManager::GetActiveScene()->name() == "Master"; }, 600));
    ASSERT_TRUE(Engine::RunUntil([] {
        LevelMgr* mgr = ParroxUtils::GetLevelMgr();
        return mgr && !mgr->m_listEnemyObjs.empty() && GameObject::Find("SplashScene") == nullptr;
    }, 600));
    Engine::RunFrames(2);

    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    App::DrawFrame(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/lobby_view.png").ok());
    const Image2D img = ctx->Capture();
    ASSERT_GT(img.width, 0);
    auto at = [&](int x, int y) { return UnpackColor(img.At(x, y)); };

    // Sky in both top corners.
    EXPECT_TRUE(IsSky(at(2, 2)));
    EXPECT_TRUE(IsSky(at(img.width - 3, 2)));
    // Stone across the middle of the screen.
    int stone = 0, samples = 0;
    for (int x = img.width * 2 / 5; x <= img.width * 3 / 5; x += 8, ++samples) stone += !IsSky(at(x, img.height / 2));
    EXPECT_EQ(stone, samples);
    // Sky beside the tower at mid height, on each side (a cloud may pass one row).
    auto skyBeside = [&](int x) {
        int sky = 0;
        for (int y = img.height * 2 / 5; y <= img.height * 3 / 5; y += 8) sky += IsSky(at(x, y));
        return sky;
    };
    EXPECT_GT(skyBeside(3), 3);
    EXPECT_GT(skyBeside(img.width - 4), 3);
}

}  // namespace
