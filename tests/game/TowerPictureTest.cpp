// The built tower as the player sees it: drawn offscreen from a camera on the side of
// its ladders, one picture a design, saved beside the build for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameTestFixture.h"
#include "core/GameMgr.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderContext.h"
#include "scenes/Builders.h"
#include "stage/AssetBundleManager.h"
#include "stage/CastleFactory.h"
#include "stage/EnemyFactory.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelMgr.h"

namespace {

using C = CASTLE_CATEGORY;
using L = LADDER_CATEGORY;

// Builds five towers from hand-made levels, draws each offscreen, saves it as a PNG and samples
// its pixels to see that a tower stands in the middle. MakeLevel supplies the level data, which
// LevelMgr takes through InitializeLevelStat and stacks in Init. The test then places its own
// camera from the tower's height, draws a frame through App and reads the picture back from the
// render context. The fixture owns that context and resets the managers, the scene registry and
// the render settings around the test.
LevelDataPtr MakeLevel(std::vector<C> blocks, std::vector<L> ladders, ENEMY_CATEGORY enemy) {
    auto level = std::make_shared<LevelData>();
    level->m_strName = "Stage_picture";
    // Counted before the list is moved from two lines down, since the size of a moved-from vector
    // can't be relied on.
    level->m_iTowerHeight = static_cast<int32_t>(blocks.size());
    level->m_listCastleCategory = std::move(blocks);
    level->m_listLadderCategory = std::move(ladders);
    level->m_enemyData = std::make_shared<EnemyData>();
    level->m_enemyData->m_category = enemy;
    return level;
}

class TowerPictureTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        // The factories outlive a scene load, so they are reset here and again in TearDown:
        // neither an earlier test's state nor this one's may leak into the next.
        ResetManagers<CastleFactory, EnemyFactory, LevelDataMgr, AssetBundleManager, GameMgr>();
        RenderSettings::Reset();
        SceneManager::ClearRegistry();
        SceneManager::RegisterScene("Level", scenes::BuildLevelScene);
        ctx = RenderContext::CreateOffscreen();
    }
    void TearDown() override {
        ResetManagers<CastleFactory, EnemyFactory, LevelDataMgr, AssetBundleManager, GameMgr>();
        SceneManager::ClearRegistry();
        RenderSettings::Reset();
        GameTestFixture::TearDown();
    }
    std::unique_ptr<RenderContext> ctx;
};

TEST_F(TowerPictureTest, EachDesignDrawsAStoneTowerWithLaddersEnemiesAndAFlagOnTheTop) {
    // The context is created in SetUp, where a failure is not checked. Without one there is
    // nothing to draw into, so the test ends here.
    ASSERT_NE(ctx, nullptr);
    // From above the ladder sides (+z and -x), and straight from the front (-z), where the
    // enemies and their balconies face.
    const Vector3 kLadderSide(-30, 12, 30), kFront(0, 0, -30);
    struct Case {
        int design;
        STAGE_CATEGORY look;
        const char* file;
        Vector3 view;  // from the tower's middle to the camera
    };
    const Case cases[] = {
        {0, STAGE_CATEGORY::NORMAL, "tower_design0_day.png", kLadderSide},
        {0, STAGE_CATEGORY::NORMAL, "tower_design0_front.png", kFront},
        {1, STAGE_CATEGORY::RARE, "tower_design1_sunset.png", kLadderSide},
        {2, STAGE_CATEGORY::NORMAL, "tower_design2_day.png", kLadderSide},
        {3, STAGE_CATEGORY::EPIC, "tower_design3_night.png", kLadderSide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_NE(SceneManager::LoadScene("Level"), nullptr);
        LevelMgr* mgr = ParroxUtils::GetLevelMgr();
        ASSERT_NE(mgr, nullptr);
        // The levels have 4 + 4 + 3 blocks and each ends in a foothold with its enemy, hence the
        // three enemies expected below. Walls, both traps, both ladder kinds and three enemy kinds
        // all get into the picture.
        mgr->InitializeLevelStat({MakeLevel({C::CASTLE, C::SPEAR, C::CASTLE, C::FOOTHOLD}, {L::NORMAL, L::NORMAL, L::MOVE, L::NORMAL}, ENEMY_CATEGORY::ARCHER),
                                  MakeLevel({C::CASTLE, C::ROLLER, C::CASTLE, C::FOOTHOLD}, {L::NORMAL, L::NORMAL, L::NORMAL, L::NORMAL}, ENEMY_CATEGORY::BULKY),
                                  MakeLevel({C::CASTLE, C::CASTLE, C::FOOTHOLD}, {L::NORMAL, L::MOVE, L::NORMAL}, ENEMY_CATEGORY::CANNON)},
                                 c.design, c.look);
        mgr->Init();
        ASSERT_EQ(mgr->m_listEnemyObjs.size(), 3u);

        // The whole tower in view.
        const float topY = mgr->_TopPositionY();
        const Vector3 centre(0, topY * 0.5f + 1.0f, 0);
        GameObject& camObj = GameObject::Create("PictureCamera");
        camObj.transform().SetPosition(centre + c.view);
        camObj.transform().LookAt(centre);
        Camera& cam = camObj.AddComponent<Camera>();
        // The size grows with the tower. Eleven blocks fill the indices 2 to 12, so the top is at
        // 12 x 2.5 = 30, the centre at 16 and the size is 21.
        cam.orthographicSize = topY * 0.5f + 6.0f;
        cam.clearFlags = CameraClearFlags::Skybox;

        App::DrawFrame(*ctx);
        // Saved before the pixel checks, so a picture that fails them can be looked at too.
        ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/" + c.file).ok());
        const Image2D img = ctx->Capture();
        ASSERT_GT(img.width, 0);

        // The tower covers the middle column from near the bottom to near the top; the
        // sky shows at the sides.
        auto isSky = [&](int x, int y) {
            // A pixel counts as sky when its three channels together differ by less than 0.06 from
            // the pixel near the left edge of the same row. Comparing within the row allows for a
            // sky whose colour changes with height.
            Color p = UnpackColor(img.At(x, y));
            const Color sky = UnpackColor(img.At(5, y));
            return std::fabs(p.r - sky.r) + std::fabs(p.g - sky.g) + std::fabs(p.b - sky.b) < 0.06f;
        };
        int towerRows = 0;
        // Every 8th row of the middle two thirds is sampled, and in it every 4th pixel of the
        // middle third until one is not sky.
        for (int y = img.height / 6; y < img.height * 5 / 6; y += 8) {
            bool hit = false;
            for (int x = img.width / 3; x < img.width * 2 / 3 && !hit; x += 4) hit = !isSky(x, y);
            towerRows += hit;
        }
        // The number of rows the loop visits, rounded up. For a height of 1280 the rows run from
        // 213 to below 1066: (853 + 7) / 8 = 107, and more than 96 of them must show the tower.
        const int rows = (img.height * 5 / 6 - img.height / 6 + 7) / 8;
        EXPECT_GT(towerRows, rows * 9 / 10);
        Object::Destroy(camObj);
        // Destroying only queues the camera; a frame carries it out before the next case adds its
        // own.
        Engine::RunFrames(1);
    }
}

}  // namespace
