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
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"

namespace {

class LobbyViewTest : public BuiltGameFixture {};

// Blue sky, not the grey stone, the brown ladders or the green grass.
bool IsSky(Color c) { return c.b - c.r > 0.15f && c.b > c.g; }

TEST_F(LobbyViewTest, TheTowerStandsInTheMiddleWithSkyAboveAndOnBothSides) {
    ASSERT_TRUE(BootToLobby());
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

namespace {

struct RunView {
    const char* label;
    int stage;
    int tovikMode;  // 1: built as rare, 2: built as epic
};
void PrintTo(const RunView& v, std::ostream* os) { *os << v.label; }

class RunViewTest : public BuiltGameFixture, public ::testing::WithParamInterface<RunView> {};

TEST_P(RunViewTest, TheRunViewShowsTheEnemyOnItsFoothold) {
    const RunView& view = GetParam();
    ASSERT_TRUE(BootToLobby());
    GameMgr::getInstance()->SetStage(view.stage);
    LevelDataMgr::getInstance()->SetTovikLevel(view.tovikMode);
    Object::FindObjectOfType<LevelGenerator>()->ReloadLevelScene();
    ASSERT_TRUE(Engine::RunUntil([] {
        LevelMgr* mgr = ParroxUtils::GetLevelMgr();
        return mgr && mgr->m_listEnemyObjs.size() >= 20;
    }, 600));
    Engine::RunFrames(2);
    LevelMgr* mgr = ParroxUtils::GetLevelMgr();
    GameObject* enemy = mgr->m_listEnemyObjs[1].get();
    ASSERT_NE(enemy, nullptr);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    if (auto* follow = cam->GetComponent<FollowCamera>()) follow->SetEnabled(false);
    cam->orthographicSize = 6;
    const Vector3 e = enemy->transform().position();
    cam->transform().SetPosition({0, e.y - 3, -10});
    Engine::RunFrames(1);

    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    App::DrawFrame(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/run_view_" + view.label + ".png").ok());
    const Image2D with = ctx->Capture();
    // The enemy is drawn where the camera maps its position: hiding it changes those pixels.
    enemy->SetActive(false);
    App::DrawFrame(*ctx);
    const Image2D without = ctx->Capture();
    const Vector3 sp = cam->WorldToScreenPoint(e + Vector3(0, 0.8f, 0));
    const int x = static_cast<int>(sp.x * with.width / Screen::width());
    const int y = with.height - 1 - static_cast<int>(sp.y * with.height / Screen::height());
    ASSERT_GE(x, 4);
    ASSERT_LT(x, with.width - 4);
    ASSERT_GE(y, 4);
    ASSERT_LT(y, with.height - 4);
    int changed = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) changed += with.At(x + dx, y + dy) != without.At(x + dx, y + dy);
    EXPECT_GT(changed, 40);
}

// Each castle design once: the design follows the category and the hundred of the stage.
INSTANTIATE_TEST_SUITE_P(Designs, RunViewTest,
                         ::testing::Values(RunView{"Design1", 1, 1}, RunView{"Design2", 1, 2},
                                           RunView{"Design2b", 101, 1}, RunView{"Design3", 101, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
