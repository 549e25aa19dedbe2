// The tower in play, drawn offscreen for a look: enemies winding up, a spear out, a
// roller spinning, projectiles with their trails in flight. Saved beside the build.
#include <gtest/gtest.h>

#include "ActorsFixture.h"
#include "platform/render/Camera.h"
#include "platform/app/App.h"
#include "platform/render/RenderContext.h"
#include "stage/Enemy.h"
#include "stage/Projectile.h"
#include "stage/Trap.h"

using namespace actors_test;

namespace {

class ActorsPictureTest : public ActorsFixture {};

TEST_F(ActorsPictureTest, TheTowerInPlayShowsTrapsAndProjectilesWithTrails) {
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    using C = CASTLE_CATEGORY;
    // The level scene first comes up with an empty selection; RebuildTower then clears what stands
    // there and builds these two levels, of four and three blocks.
    LevelMgr* mgr = BuildTower({});
    ASSERT_NE(mgr, nullptr);
    RebuildTower(*mgr, {Level({C::CASTLE, C::SPEAR, C::ROLLER, C::FOOTHOLD}, ENEMY_CATEGORY::ARCHER),
                        Level({C::CASTLE, C::CASTLE, C::FOOTHOLD}, ENEMY_CATEGORY::BULKY)});
    ASSERT_EQ(mgr->m_listEnemyObjs.size(), 2u);
    // Child 0 of the level manager holds the blocks and child 1 the enemies, so each broadcast
    // reaches its own kind.
    BroadcastMessage(mgr->transform().GetChild(0)->gameObject(), "ActiveTrap", true, SendMessageOptions::DontRequireReceiver);
    BroadcastMessage(mgr->transform().GetChild(1)->gameObject(), "AttackStart", {}, SendMessageOptions::DontRequireReceiver);
    // The knight below the first foothold, on the ladder side.
    Knight().transform().SetPosition(Vector3(0.3f, 6.5f, -2.2f));
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    cam->transform().SetPosition(Vector3(0, 9, -10));
    // This is half the view's height: looking level from y 9 the camera shows 3 to 15, so the
    // projectile starting at 16 has to fly down into the picture.
    cam->orthographicSize = 6;

    RunFor(1.9f);  // the spear thrusting out, the enemy winding up
    // One of each kind under way towards the knight.
    Component& owner = SceneManager::GetSceneByName("Master")->CreateRoot("Owner").AddComponent<AudioSource>();
    const Vector3 head = Knight()._HeadTransform()->position();
    std::vector<Projectile*> flying;
    // All starts share the head's z, so the flights stay at one depth.
    const Vector3 starts[] = {{-1.4f, 13.5f, head.z}, {0.6f, 16.0f, head.z}, {-0.2f, 15.0f, head.z}};
    const ENEMY_CATEGORY kinds[] = {ENEMY_CATEGORY::ARCHER, ENEMY_CATEGORY::BULKY, ENEMY_CATEGORY::CANNON};
    for (int k = 0; k < 3; ++k) {
        GameObject& tmpl = scenes::MakeProjectileTemplate(kinds[k], owner);
        GameObject& g = ObjectPool::Spawn(tmpl, &Flying(), starts[k], Quaternion(1, 0, 0, 0));
        Projectile& p = *g.GetComponent<Projectile>();
        // Sticky projectiles are turned to face the head; the others keep their spawn rotation.
        if (p._IsSticky()) g.transform().LookAt(head);
        p.Set_Category(kinds[k]);
        p.Launch(6 * p._Mass(), glm::normalize(head - starts[k]));
        flying.push_back(&p);
    }
    RunFor(0.4f);
    // By now 2.3 s have passed since the start. With the default fields the thrust ends at 2.25 s
    // and the hold lasts until 2.75 s, so the spear stands near its full 3.
    SpearTrap* spear = Object::FindObjectOfType<SpearTrap>();
    ASSERT_NE(spear, nullptr);
    EXPECT_GT(spear->transform().GetChild(1)->localPosition().z, 2.0f) << "the spear is out";
    for (Projectile* p : flying) {
        ASSERT_EQ(p->transform().parent(), &Flying()) << "still in flight";
        EXPECT_GT(p->m_trailRenderers[0]->positionCount(), 2) << "a trail behind it";
    }
    App::DrawFrame(*ctx);
    // Saved ahead of the pixel checks, so a failure there still leaves a picture to look at.
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/actors_in_play.png").ok());
    // Each projectile shows where it is: not the sky's colour.
    const Image2D img = ctx->Capture();
    for (Projectile* p : flying) {
        const Vector3 v = cam->WorldToViewportPoint(p->transform().position());
        const int x = static_cast<int>(v.x * static_cast<float>(img.width));
        // Viewport y grows upward while image rows count from the top: 0.75 in an image 400 high
        // is row 100.
        const int y = static_cast<int>((1 - v.y) * static_cast<float>(img.height));
        // Must come before the pixel reads, which need a position inside the image.
        ASSERT_TRUE(x > 0 && x < img.width && y > 0 && y < img.height) << p->name();
        const Color px = UnpackColor(img.At(x, y));
        // The sky is sampled near the left edge in the same row, so a background that changes with
        // height does not count as a difference. This relies on column 2 being clear of the tower.
        const Color sky = UnpackColor(img.At(2, y));
        // The three channel differences are summed: 0.05, 0.04 and 0.02 pass together at 0.11,
        // though none would alone.
        EXPECT_GT(std::fabs(px.r - sky.r) + std::fabs(px.g - sky.g) + std::fabs(px.b - sky.b), 0.1f) << p->name();
    }
}

}  // namespace
