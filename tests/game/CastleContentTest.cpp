// The tower's procedural look: every design has every part, usable, with the decoration
// variants the builder draws from; the three looks differ; the enemies stand on their bones.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <string>

#include "GameTestFixture.h"
#include "content/Castles.h"
#include "content/Enemies.h"
#include "platform/render/MeshRenderer.h"

namespace {

TEST(CastleContent, EveryDesignHasEveryPartAsAUsableMesh) {
    for (int d = 0; d < content::kCastleDesignCount; ++d) {
        SCOPED_TRACE(d);
        const MeshPtr parts[] = {content::CastleBrick(d),     content::CastleFloor(d),         content::CastleTop(d),
                                 content::CastleFootHold(d),  content::CastleFootHoldFloor(d), content::CastleSpearTrap(d),
                                 content::CastleFlag(d),      content::CastleSideDeco(d)};
        for (const MeshPtr& m : parts) {
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(m->Valid()) << m->name;
            EXPECT_GT(m->triangleCount(), 10) << m->name;
            // A block's parts stand within its floor's height: nothing pokes into the block above
            // but the top's lookout and the flag, which have nothing above them.
            if (m->name.rfind("CastleBrick", 0) == 0 || m->name.rfind("CastleSpearTrap", 0) == 0) {
                EXPECT_GE(m->bounds().min().y, -0.01f);
                EXPECT_LE(m->bounds().max().y, 2.51f);
            }
        }
        const auto decos = content::CastleDecos(d);
        ASSERT_GE(decos.size(), 2u);
        std::set<std::string> names;
        for (const MeshPtr& m : decos) {
            EXPECT_TRUE(m->Valid()) << m->name;
            names.insert(m->name);
        }
        EXPECT_EQ(names.size(), decos.size());
    }
    for (const MeshPtr& m : {content::Spear(), content::Roller(), content::Ladder(), content::MovingLadder(), content::Ground()})
        EXPECT_TRUE(m->Valid()) << m->name;
    // A ladder spans its block's height around its centre.
    EXPECT_NEAR(content::Ladder()->bounds().size().y, 2.5f, 0.01f);
}

TEST(CastleContent, DayTwilightAndNightLooksDiffer) {
    std::set<std::tuple<float, float, float>> tints;
    for (STAGE_CATEGORY look : {STAGE_CATEGORY::NORMAL, STAGE_CATEGORY::RARE, STAGE_CATEGORY::EPIC}) {
        Color c = content::CastleMaterial(0, look)->color;
        tints.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(tints.size(), 3u);
}

class EnemyContentTest : public GameTestFixture {};

TEST_F(EnemyContentTest, EachEnemyStandsOnItsBonesWithItsHeadAndHandKnown) {
    for (ENEMY_CATEGORY kind : {ENEMY_CATEGORY::ARCHER, ENEMY_CATEGORY::BULKY, ENEMY_CATEGORY::CANNON}) {
        SCOPED_TRACE(static_cast<int>(kind));
        GameObject& root = GameObject::Create("Enemy");
        content::EnemyRig rig = content::BuildEnemyFigure(root, kind);
        ASSERT_NE(rig.head, nullptr);
        ASSERT_NE(rig.hand, nullptr);
        ASSERT_NE(rig.headMesh, nullptr);
        EXPECT_EQ(rig.head->gameObject().name(), "Head");
        EXPECT_TRUE(rig.headMesh->IsChildOf(*rig.head));
        for (const char* bone : {"Hips", "Hips/Spine", "Hips/Spine/Head", "Hips/Spine/ArmL", "Hips/Spine/ArmR"})
            EXPECT_NE(root.transform().Find(bone), nullptr) << bone;
        // The head stands above the hand's lowest reach and within a block's height.
        EXPECT_GT(rig.head->position().y, 0.9f);
        EXPECT_LT(rig.head->position().y, 2.0f);
        EXPECT_FALSE(root.GetComponentsInChildren<MeshRenderer>().empty());
        Object::Destroy(root);
        Engine::RunFrames(1);
    }
}

}  // namespace
