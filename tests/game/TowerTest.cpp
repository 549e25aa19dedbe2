// The tower: stacking levels into blocks, facings, footholds and their enemies, the
// decorations, the spiral design, the editor's rebuild, the enemy camera, the refusal
// of levels that would read out of range, and the level scene's loads and reloads.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "core/GameMgr.h"
#include "core/ParroxUtils.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/Builders.h"
#include "stage/AssetBundleManager.h"
#include "stage/Castle.h"
#include "stage/CastleFactory.h"
#include "stage/Enemy.h"
#include "stage/EnemyFactory.h"
#include "stage/Foothold.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"
#include "stage/MainCam.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "stage/Trap.h"

namespace {

using C = CASTLE_CATEGORY;
using L = LADDER_CATEGORY;

// A level of walls ending in its foothold; ladders all normal unless given.
LevelDataPtr MakeLevel(std::vector<C> blocks, ENEMY_CATEGORY enemy = ENEMY_CATEGORY::ARCHER,
                       std::string name = "Stage_test", std::vector<L> ladders = {}) {
    auto level = std::make_shared<LevelData>();
    level->m_strName = std::move(name);
    // The height and the default ladders are both taken from the block list, so they have to come
    // before it is moved into the level. There must be one ladder per block: a level with fewer is
    // refused as a whole.
    level->m_iTowerHeight = static_cast<int32_t>(blocks.size());
    if (ladders.empty()) ladders.assign(blocks.size(), L::NORMAL);
    level->m_listCastleCategory = std::move(blocks);
    level->m_listLadderCategory = std::move(ladders);
    level->m_enemyData = std::make_shared<EnemyData>();
    level->m_enemyData->m_category = enemy;
    return level;
}

// Makes height - 1 walls and the foothold, so the height counts the foothold: Plain(3) is two
// walls and a foothold. The height must be at least 1, because height - 1 is turned into an
// unsigned size.
LevelDataPtr Plain(int height, ENEMY_CATEGORY enemy = ENEMY_CATEGORY::ARCHER, std::string name = "Stage_test") {
    std::vector<C> blocks(static_cast<size_t>(height - 1), C::CASTLE);
    blocks.push_back(C::FOOTHOLD);
    return MakeLevel(blocks, enemy, std::move(name));
}

// Each axis is compared on its own, so the distance between two "near" points can be a little more
// than the tolerance.
bool Near(Vector3 a, Vector3 b, float tol = 1e-3f) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}
// Shows both vectors when they differ, where a bare EXPECT_TRUE would only say false. The
// arguments are evaluated again for the message, so pass expressions without side effects.
#define EXPECT_VEC(got, want)                                                                                   \
    EXPECT_TRUE(Near(got, want)) << "got (" << (got).x << ", " << (got).y << ", " << (got).z << ") want (" \
                                 << (want).x << ", " << (want).y << ", " << (want).z << ")"

float Yaw(const Transform& t) {
    // The turn about the vertical axis of a rotation that has no other.
    Vector3 f = t.rotation() * Vector3(0, 0, 1);
    // A forward of +z gives 0, +x gives 90 and -x gives -90. Half a turn lies on the seam and can
    // come out as 180 or -180, so a caller expecting it has to compare the absolute value.
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

// The same turn measured in the frame of the tower's "Castle", which the scene turns to
// face the cameras corner-on: the blocks' turns are given in that frame.
float CastleYaw(const Transform& t) {
    // The castle is the first child of the level root. Undoing its rotation leaves the block's own
    // turn: with a castle at 45 degrees, a block at -45 in the world gives -90. Without a level
    // scene the identity is used and the result is the same as Yaw's.
    Transform* root = ParroxUtils::GetLevelSceneRoot();
    const Quaternion castle = root ? root->GetChild(0)->rotation() : Quaternion(1, 0, 0, 0);
    Vector3 f = glm::inverse(castle) * (t.rotation() * Vector3(0, 0, 1));
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

// Looks at direct children only and returns the first match, or null. Objects queued for
// destruction are still children and can be found, unlike in Blocks.
GameObject* ChildNamed(Transform& parent, const std::string& name) {
    for (int i = 0; i < parent.childCount(); ++i)
        if (parent.GetChild(i)->gameObject().name() == name) return &parent.GetChild(i)->gameObject();
    return nullptr;
}

// Gives the tests a level scene of their own and a short way to build a tower in it. Build loads
// the scene, hands over the levels and runs Init; CastleOf, EnemiesOf and Blocks then find the
// parts. Tests of the editor's rebuild or of refusals may start from LoadLevelScene alone and do
// the later steps themselves.
class TowerTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        // Done before and after each test, because the factories and the level data are singletons
        // that survive scene loads.
        Managers();
        RenderSettings::Reset();
        // Decorations are drawn at random; a fixed seed makes each run build the same tower.
        Random::InitState(7);
        SceneManager::ClearRegistry();
        // An empty master scene, so that these tests work on the level scene alone. TowerSceneTest
        // registers one with a level generator in its place.
        SceneManager::RegisterScene("Master", [](Scene& s) { s.CreateRoot("Root"); });
        SceneManager::RegisterScene("Level", scenes::BuildLevelScene);
    }
    void TearDown() override {
        Managers();
        SceneManager::ClearRegistry();
        RenderSettings::Reset();
        GameTestFixture::TearDown();
    }
    static void Managers() { ResetManagers<CastleFactory, EnemyFactory, LevelDataMgr, AssetBundleManager, GameMgr>(); }

    LevelMgr* LoadLevelScene() {
        // EXPECT and not ASSERT, since an ASSERT can only return from a void function. The manager
        // can therefore come back null and the callers check it.
        EXPECT_NE(SceneManager::LoadScene("Level"), nullptr);
        LevelMgr* mgr = ParroxUtils::GetLevelMgr();
        EXPECT_NE(mgr, nullptr);
        return mgr;
    }
    LevelMgr* Build(std::vector<LevelDataPtr> levels, int design = 0, STAGE_CATEGORY cat = STAGE_CATEGORY::NORMAL) {
        LevelMgr* mgr = LoadLevelScene();
        if (!mgr) return nullptr;
        // The levels, the design and the category have to be in place before Init, which stacks
        // the blocks from them. When a level is refused Init builds nothing, but the manager is
        // still returned for the test to examine.
        mgr->InitializeLevelStat(levels, design, cat);
        mgr->Init();
        return mgr;
    }
    // The level root's children are found by position: the castle is the first and the enemies'
    // parent the second. Changing that order in the scene builder breaks both helpers.
    static Transform& CastleOf(LevelMgr& m) { return *m.transform().GetChild(0); }
    static Transform& EnemiesOf(LevelMgr& m) { return *m.transform().GetChild(1); }
    // The blocks under "Castle" by their index; the ones queued for destruction left out.
    static std::map<int, GameObject*> Blocks(LevelMgr& m) {
        std::map<int, GameObject*> out;
        Transform& castle = CastleOf(m);
        for (int i = 0; i < castle.childCount(); ++i) {
            GameObject& g = castle.GetChild(i)->gameObject();
            // After a rebuild the old blocks stay children until a later frame and carry the same
            // indices as the new ones. Without this skip an old block could take the place of a
            // new one in the map.
            if (g.IsDestroyQueued()) continue;
            if (Castle* c = g.GetComponent<Castle>()) out[c->m_iIdx] = &g;
        }
        return out;
    }
    static CastleFactory& Factory() { return *CastleFactory::getInstance(); }
};

// ---- stacking ----

TEST_F(TowerTest, LevelsStackIntoBlocksWithFootholdsFacingInTurnAndTheTopLast) {
    // The index is 1 plus the sum of the heights so far, because the blocks start at index 2.
    // Heights 4 and 3 put the footholds at 1 + 4 = 5 and 5 + 3 = 8, and the top's height is 8 x
    // 2.5 = 20.
    struct Foot {
        int index;
        bool faceLeft;
    };
    struct Case {
        const char* name;
        std::vector<int> heights;
        std::vector<Foot> footholds;  // bottom-up, the top last
        float topY;
    };
    const Case cases[] = {
        {"two levels of 4 and 3", {4, 3}, {{5, true}, {8, false}}, 20.0f},
        {"one level of 3", {3}, {{4, true}}, 10.0f},
        {"three levels", {3, 3, 3}, {{4, true}, {7, false}, {10, true}}, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LevelDataPtr> levels;
        for (int h : c.heights) levels.push_back(Plain(h));
        LevelMgr* mgr = Build(levels);
        ASSERT_NE(mgr, nullptr);

        // The floor stands at index 0, moved to the root.
        GameObject* floor = ChildNamed(mgr->transform(), "CastleFloor");
        // The floor is looked for under the root and is not among the blocks, so the counts below
        // are those of the levels alone.
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(floor->GetComponent<Castle>()->m_iIdx, 0);

        auto blocks = Blocks(*mgr);
        int total = 0;
        for (int h : c.heights) total += h;
        ASSERT_EQ(static_cast<int>(blocks.size()), total);
        // The floor is at index 0 and no block stands at 1. Seven blocks therefore fill the
        // indices 2 to 8 without a gap: as many map entries as blocks also means that no index was
        // used twice.
        EXPECT_EQ(blocks.begin()->first, 2);
        EXPECT_EQ(blocks.rbegin()->first, 1 + total);

        // Each block faces the side of its own level's foothold, at 2.5 a floor.
        size_t level = 0;
        // The map runs in ascending order, so the level only ever moves forward, when an index
        // passes its foothold. With footholds at 5 and 8, block 6 is the first to belong to the
        // second level and faces right.
        for (auto& [index, block] : blocks) {
            while (index > c.footholds[level].index) level++;
            const Foot& f = c.footholds[level];
            Castle* castle = block->GetComponent<Castle>();
            EXPECT_EQ(castle->m_bFaceLeft, f.faceLeft) << "block " << index;
            EXPECT_VEC(block->transform().localPosition(), Vector3(0, 2.5f * static_cast<float>(index), 0));
            // The top is the last level's foothold but has its own name. Keeping it out of isHold
            // also matters for the turn: a top facing right is turned by -90, an ordinary foothold
            // facing right is not.
            const bool isTop = index == c.footholds.back().index;
            const bool isHold = index == f.index && !isTop;
            EXPECT_EQ(block->name(), isTop ? "CastleTop" : (isHold ? "CastleFootHold" : "CastleWall")) << index;
            // A foothold block itself always stands unturned.
            EXPECT_NEAR(CastleYaw(block->transform()), f.faceLeft || isHold ? 0.0f : -90.0f, 0.01f) << index;
        }
        EXPECT_FLOAT_EQ(mgr->_TopPositionY(), c.topY);

        // One enemy a foothold, in tower order, standing on it.
        ASSERT_EQ(mgr->m_listEnemyObjs.size(), c.footholds.size());
        // Enemy n belongs to foothold n counted from the bottom. The link is checked from both
        // sides: the manager's list and the foothold's own reference have to name the same object.
        for (size_t n = 0; n < c.footholds.size(); ++n) {
            GameObject* enemy = mgr->m_listEnemyObjs[n].get();
            ASSERT_NE(enemy, nullptr);
            EXPECT_EQ(enemy->GetComponent<Enemy>()->m_iEnemyIdx, static_cast<int>(n));
            EXPECT_EQ(enemy->transform().parent(), &EnemiesOf(*mgr));
            GameObject* hold = blocks[c.footholds[n].index];
            EXPECT_EQ(hold->GetComponent<Foothold>()->m_objEnemy.get(), enemy);
            EXPECT_FLOAT_EQ(enemy->transform().position().y, 2.5f * static_cast<float>(c.footholds[n].index));
        }
        EXPECT_EQ(mgr->_EnemyCount(), static_cast<int>(c.heights.size()));
        EXPECT_EQ(mgr->GetStageName(0), "Stage_test");
        LogCapture log;
        // One past the last level: the answer is an empty name and a logged error. The capture
        // starts only just before, so the error has to come from this call.
        EXPECT_EQ(mgr->GetStageName(static_cast<int>(c.heights.size())), "");
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "GetStageName"));
    }
}

TEST_F(TowerTest, BlocksOfEachKindCarryTheirPartsLaddersAndFacing) {
    auto level = MakeLevel({C::CASTLE, C::SPEAR, C::ROLLER, C::FOOTHOLD}, ENEMY_CATEGORY::ARCHER, "Stage_kinds",
                           {L::NORMAL, L::MOVE, L::NORMAL, L::NORMAL});
    // The first level fills the indices 2 to 5 and the second 6 to 8. The table leaves out the
    // footholds at 5 and 8, whose ladders have a test of their own.
    auto level2 = MakeLevel({C::SPEAR, C::ROLLER, C::FOOTHOLD});
    LevelMgr* mgr = Build({level, level2});
    ASSERT_NE(mgr, nullptr);
    auto blocks = Blocks(*mgr);
    CastleFactory& f = Factory();

    struct Case {
        int index;
        const char* name;
        bool faceLeft;
        L ladder;
        const char* ladderName;
    };
    const Case cases[] = {
        {2, "CastleWall", true, L::NORMAL, "Ladder"},
        {3, "SpearTrap", true, L::MOVE, "MovingLadder"},
        {4, "RollerTrap", true, L::NORMAL, "Ladder"},
        {6, "SpearTrap", false, L::NORMAL, "Ladder"},
        {7, "RollerTrap", false, L::NORMAL, "Ladder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        GameObject* b = blocks[c.index];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->name(), c.name);
        Castle* castle = b->GetComponent<Castle>();
        EXPECT_EQ(castle->m_ladderCategory, c.ladder);
        ASSERT_NE(castle->m_ladderObject.get(), nullptr);
        EXPECT_EQ(castle->m_ladderObject->name(), c.ladderName);
        EXPECT_EQ(castle->m_ladderObject->transform().parent(), &b->transform());
        // 1.25 is half of a floor's 2.5, so the ladder is centred on its block. The position is
        // local, so it is the same for a block turned to the right.
        EXPECT_VEC(castle->m_ladderObject->transform().localPosition(), Vector3(0, 1.25f, 2.15f));
        // A trap keeps its own copy of the facing, which has to agree with the side of its block.
        // A plain wall has no trap and passes; any other block without one is reported.
        if (Trap* trap = b->GetComponent<Trap>()) {
            EXPECT_EQ(trap->m_bFaceLeft, c.faceLeft);
        } else if (std::string(c.name) != "CastleWall") {
            ADD_FAILURE() << "a trap block without its trap: " << c.name;
        }
        // The normal ladder takes the look's ladder material; the moving one keeps its own.
        const Material* mat = castle->m_ladderObject->GetComponent<MeshRenderer>()->sharedMaterial().get();
        if (c.ladder == L::NORMAL) {
            EXPECT_EQ(mat, f.m_material_ladderMat_day[0].get());
        } else {
            EXPECT_NE(mat, f.m_material_ladderMat_day[0].get());
        }
    }
    // The roller hangs in front of the block, a unit to the side it faces, turned half round.
    for (int index : {4, 7}) {
        // Child 0 is the block's body and child 1 the roller. The position is the world's: for
        // index 4 the height is 4 x 2.5 + 1.25 = 11.25, for index 7 it is 18.75. The side changes
        // with the facing while the depth stays the same.
        Transform* roller = blocks[index]->transform().GetChild(1);
        const bool left = index == 4;
        EXPECT_VEC(roller->position(), Vector3(left ? 1.0f : -1.0f, 2.5f * index + 1.25f, -3.5f));
        // The absolute value is taken because half a turn may come out with either sign.
        EXPECT_NEAR(std::fabs(Yaw(*roller)), 180.0f, 0.01f);
    }
    // Walls, traps and the floor wear the design's stone in the stage's look.
    EXPECT_EQ(blocks[2]->transform().GetChild(0)->gameObject().GetComponent<MeshFilter>()->mesh, f.m_mesh_castleBrick[0]);
    EXPECT_EQ(blocks[3]->transform().GetChild(0)->gameObject().GetComponent<MeshFilter>()->mesh, f.m_mesh_castleSpearTrap[0]);
    EXPECT_EQ(blocks[2]->transform().GetChild(0)->gameObject().GetComponent<MeshRenderer>()->sharedMaterial(),
              f.m_material_castleMat_day[0]);
}

TEST_F(TowerTest, TheKnightsRayIntoTheWallFindsAMovingLadderAndNoFixedOne) {
    Physics::Install();
    // The moving ladder is the lowest one, at index 2; the ladder at index 3 is an ordinary one
    // and serves as the counter-example.
    auto level = MakeLevel({C::CASTLE, C::CASTLE, C::FOOTHOLD}, ENEMY_CATEGORY::ARCHER, "Stage_move", {L::MOVE, L::NORMAL, L::NORMAL});
    LevelMgr* mgr = Build({level, Plain(3)});
    ASSERT_NE(mgr, nullptr);
    Engine::RunFrames(1);
    auto blocks = Blocks(*mgr);
    struct Case {
        int index;
        bool moving;
    };
    for (const Case& c : {Case{2, true}, Case{3, false}}) {
        const Vector3 ladder = blocks[c.index]->GetComponent<Castle>()->m_ladderObject->transform().position();
        RaycastHit hit;
        // The ray starts one unit in front of the ladder and goes along +z through it. The mask
        // holds only the moving ladder's layer, so neither the wall nor a fixed ladder can stop
        // it, and a hit has to be the very ladder of that block.
        const bool found = Physics::Raycast(ladder - Vector3(0, 0, 1.0f), Vector3(0, 0, 1), 10.0f,
                                            Layers::Mask(Layers::MovingLadder), hit);
        EXPECT_EQ(found, c.moving) << c.index;
        if (found) {
            EXPECT_EQ(hit.gameObject(), blocks[c.index]->GetComponent<Castle>()->m_ladderObject.get());
        }
    }
}

TEST_F(TowerTest, TheLookFollowsTheDesignAndCategory) {
    struct Case {
        int design;
        STAGE_CATEGORY cat;
    };
    // Each category appears once, with a different design each time, so a mix-up of the two
    // numbers would pick a wrong mesh, material or sky.
    const Case cases[] = {{0, STAGE_CATEGORY::NORMAL}, {1, STAGE_CATEGORY::RARE}, {3, STAGE_CATEGORY::EPIC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        LevelMgr* mgr = Build({Plain(3), Plain(3)}, c.design, c.cat);
        ASSERT_NE(mgr, nullptr);
        CastleFactory& f = Factory();
        // The category chooses the list of stone materials, and the design then chooses the entry
        // in it.
        const auto& mats = c.cat == STAGE_CATEGORY::NORMAL ? f.m_material_castleMat_day
                           : c.cat == STAGE_CATEGORY::RARE ? f.m_material_castleMat_sunset
                                                           : f.m_material_castleMat_night;
        auto blocks = Blocks(*mgr);
        // The visible body is the first child of a block; the block object itself holds the Castle
        // component. Two levels of 3 put a wall at 2, the foothold at 4 and the top at 7.
        auto body = [](GameObject* g) { return &g->transform().GetChild(0)->gameObject(); };
        const size_t d = static_cast<size_t>(c.design);
        EXPECT_EQ(body(blocks[2])->GetComponent<MeshRenderer>()->sharedMaterial(), mats[d]);
        EXPECT_EQ(body(blocks[4])->GetComponent<MeshFilter>()->mesh, f.m_mesh_castleFootHold[d]);
        EXPECT_EQ(body(blocks[7])->GetComponent<MeshFilter>()->mesh, f.m_mesh_castleTop[d]);
        EXPECT_EQ(blocks[7]->transform().GetChild(1)->gameObject().GetComponent<MeshFilter>()->mesh, f.m_mesh_castleFlag[d]);
        GameObject* floor = ChildNamed(mgr->transform(), "CastleFloor");
        EXPECT_EQ(body(floor)->GetComponent<MeshFilter>()->mesh, f.m_mesh_castleFloor[d]);
        // The category's value is used directly as the sky's index, so the order of m_mat_skyBox
        // has to follow that of the enum.
        EXPECT_EQ(RenderSettings::skybox(), mgr->m_mat_skyBox[static_cast<size_t>(c.cat)]);
        EXPECT_EQ(mgr->m_iSkyIdx, static_cast<int>(c.cat));
    }
}

TEST_F(TowerTest, TheTopsFlagStandsOnTheSideItFacesForTheGreyCastleAndInTheMiddleForSandstone) {
    struct Case {
        int design;
        int levels;  // 1: the top faces left; 2: right
        Vector3 flag;
    };
    const Case cases[] = {
        {0, 1, {-1, 0, 1}},
        {0, 2, {1, 0, 1}},
        {1, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<LevelDataPtr> levels;
        for (int i = 0; i < c.levels; ++i) levels.push_back(Plain(3));
        LevelMgr* mgr = Build(levels, c.design);
        ASSERT_NE(mgr, nullptr);
        // The map is ordered by index, so its last entry is the top: index 4 with one level, index
        // 7 with two.
        GameObject* top = Blocks(*mgr).rbegin()->second;
        EXPECT_VEC(top->transform().GetChild(1)->localPosition(), c.flag);
    }
}

// ---- enemies ----

TEST_F(TowerTest, EnemiesStandBesideTheirFootholdOnTheSideItFacesMirroredOnTheRight) {
    LevelMgr* mgr = Build({Plain(3, ENEMY_CATEGORY::ARCHER), Plain(3, ENEMY_CATEGORY::BULKY), Plain(3, ENEMY_CATEGORY::CANNON)});
    ASSERT_NE(mgr, nullptr);
    struct Case {
        int enemy;
        const char* name;
        bool faceLeft;
        float y;
    };
    // Three levels of 3 have their footholds at 4, 7 and 10, which at 2.5 a floor gives the
    // heights 10, 17.5 and 25.
    const Case cases[] = {{0, "Archer", true, 10}, {1, "Bulky", false, 17.5f}, {2, "Cannon", true, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = mgr->m_listEnemyObjs[static_cast<size_t>(c.enemy)]->transform();
        EXPECT_EQ(t.gameObject().name(), c.name);
        // The right side mirrors the left in three places at once: the sign of x, the sign of the
        // turn and the sign of the scale along x. Changing only one of them would leave the figure
        // looking the wrong way or standing on the wrong side.
        EXPECT_VEC(t.localPosition(), Vector3(c.faceLeft ? -1.45f : 1.45f, c.y, -1.5f));
        EXPECT_NEAR(Yaw(t), c.faceLeft ? -135.0f : 135.0f, 0.01f);
        EXPECT_VEC(t.localScale(), Vector3(c.faceLeft ? 1.0f : -1.0f, 1, 1));
        Enemy* e = t.gameObject().GetComponent<Enemy>();
        // The enemy works with the data of its own level: index n in the enemy list goes with
        // index n in the level list.
        EXPECT_EQ(e->m_enemyData, mgr->m_levelData[static_cast<size_t>(c.enemy)]->m_enemyData);
        // The head sits on the figure's own head bone, above its feet.
        ASSERT_NE(e->m_headAnchor.get(), nullptr);
        EXPECT_TRUE(e->m_headAnchor->IsChildOf(t));
        // The bounds are measured from the feet, so they hold at each height: for the archer at 10
        // the head must lie between 10.8 and 12.
        EXPECT_GT(e->_HeadPosition().y, c.y + 0.8f);
        EXPECT_LT(e->_HeadPosition().y, c.y + 2.0f);
        EXPECT_TRUE(e->m_handAnchor->IsChildOf(t));
    }
    // Once started, each knows the tower it belongs to.
    Engine::RunFrames(1);
    EXPECT_EQ(mgr->m_listEnemyObjs[0]->GetComponent<Enemy>()->m_lvlMgr.get(), mgr);
}

TEST_F(TowerTest, AnEnemyHasAPatternOnlyWhenItHoldsAWait) {
    struct Case {
        const char* name;
        // Tells a level without any pattern from one with an empty list. Both have to end up as an
        // enemy without a pattern, so that nothing tries to take a wait from an empty list.
        std::optional<std::vector<float>> pattern;
        bool has;
    };
    const Case cases[] = {{"none", std::nullopt, false}, {"empty", std::vector<float>{}, false},
                          {"one wait", std::vector<float>{1.5f}, true}};
    for (const Case& c : cases) {
        auto level = Plain(3);
        level->m_enemyData->m_listFirePattern = c.pattern;
        LevelMgr* mgr = Build({level});
        ASSERT_NE(mgr, nullptr);
        EXPECT_EQ(mgr->m_listEnemyObjs[0]->GetComponent<Enemy>()->m_bHasPattern, c.has) << c.name;
    }
}

TEST_F(TowerTest, TheEnemyCameraStandsBesideTheCurrentEnemyLevelWithItsHead) {
    LevelMgr* mgr = Build({Plain(3), Plain(3), Plain(3), Plain(3)});
    ASSERT_NE(mgr, nullptr);
    for (int idx = 0; idx < 4; ++idx) {
        SCOPED_TRACE(idx);
        auto pos = mgr->EnemyCamPosition(idx);
        ASSERT_TRUE(pos.has_value());
        const float head = mgr->m_listEnemyObjs[static_cast<size_t>(idx)]->GetComponent<Enemy>()->_HeadPosition().y;
        // Even enemies stand on the left and odd ones on the right, as the facings alternate from
        // the bottom. The height comes from the head and not from the foothold, so the camera fits
        // figures of different size.
        EXPECT_VEC(*pos, Vector3(idx % 2 ? 1.45f : -1.45f, head + 0.25f, -10.0f));
    }
    // Init placed it for enemy 0; the foothold sequence moves it on through SetCams.
    EXPECT_VEC(mgr->m_enemyCamPos, *mgr->EnemyCamPosition(0));
    // Setting the index alone moves nothing; SetCams works the position out again. Enemy 3 is odd,
    // so x has to change from -1.45 to 1.45.
    mgr->m_iCurEnemyIdx = 3;
    mgr->SetCams();
    EXPECT_FLOAT_EQ(mgr->m_enemyCamPos.x, 1.45f);

    LogCapture log;
    // Index 4 is one past the last of four enemies. Both ends out of range give an empty result,
    // so a caller has to test the optional before using it.
    EXPECT_FALSE(mgr->EnemyCamPosition(4).has_value());
    EXPECT_FALSE(mgr->EnemyCamPosition(-1).has_value());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "no enemy 4"));
}

// ---- decorations and the spiral ----

TEST_F(TowerTest, DecorationsStandOnOddWallsButNotRightAboveAFootholdAndSkipVariantZeroTwoAbove) {
    CastleFactory* f = nullptr;
    struct Case {
        const char* name;
        int firstHeight;  // the first level's foothold stands at firstHeight + 1
        int wall;
        bool deco;
        bool notVariantZero;
    };
    // The foothold is one above the given height: 5 puts it at 6, with wall 7 directly above it
    // and so bare although odd. 6 puts it at 7, and wall 9 is two above: decorated, but without
    // variant 0. Wall 3 is odd and below the foothold, and wall 4 is even.
    const Case cases[] = {
        {"right above the foothold at 6", 5, 7, false, false},
        {"two above the foothold at 7", 6, 9, true, true},
        {"odd wall far from footholds", 6, 3, true, false},
        {"even wall", 6, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several draws: a wrong range would show variant 0 within a few.
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            // Seeded before the tower is built, since the decorations are drawn during the build.
            Random::InitState(seed);
            LevelMgr* mgr = Build({Plain(c.firstHeight), Plain(5)});
            ASSERT_NE(mgr, nullptr);
            f = &Factory();
            GameObject* wall = Blocks(*mgr)[c.wall];
            ASSERT_NE(wall, nullptr);
            ASSERT_EQ(wall->name(), "CastleWall");
            GameObject* deco = ChildNamed(wall->transform(), "CastleDeco");
            // Checked for both answers: a decoration where none belongs fails as well as a missing
            // one. The walls that should be bare then have nothing more to look at.
            ASSERT_EQ(deco != nullptr, c.deco);
            if (!deco) continue;
            const MeshPtr mesh = deco->transform().GetChild(0)->gameObject().GetComponent<MeshFilter>()->mesh;
            ASSERT_NE(mesh, nullptr);
            if (c.notVariantZero) {
                // Design 0 takes its decorations from this list, and its first entry is variant 0.
                // Passing for a single seed could be luck, so each of the twelve has to keep away
                // from it.
                EXPECT_NE(mesh, f->m_mesh_castleDeco_01[0]) << "seed " << seed;
            }
            // Turned a quarter from the block, towards its side: -90 on a left wall, a
            // right wall's -90 turned back to 0.
            EXPECT_NEAR(CastleYaw(deco->transform()), wall->GetComponent<Castle>()->m_bFaceLeft ? -90.0f : 0.0f, 0.01f);
        }
    }
}

TEST_F(TowerTest, SideDecorationsStandOnWallsAtIndicesDivisibleByFour) {
    // One level of 10 has the walls 2 to 10 and the top at 11, so the side decorations belong on 4
    // and 8 and on no other wall.
    LevelMgr* mgr = Build({Plain(10)});
    ASSERT_NE(mgr, nullptr);
    for (auto& [index, block] : Blocks(*mgr)) {
        if (block->name() != "CastleWall") continue;
        GameObject* side = ChildNamed(block->transform(), "CastleSideDeco");
        EXPECT_EQ(side != nullptr, index % 4 == 0) << index;
        if (side) {
            EXPECT_EQ(side->transform().GetChild(0)->gameObject().GetComponent<MeshFilter>()->mesh,
                      Factory().m_mesh_castleSideDeco[0]);
        }
    }
}

TEST_F(TowerTest, TheSpiralDesignShiftsEachBlockToItsFacingButFootholdsStayLeftAndTheirFloorFollows) {
    // Footholds at 4 (left) and 7 (right), the top at 10 (left).
    LevelMgr* mgr = Build({Plain(3), Plain(3), Plain(3)}, 2);
    ASSERT_NE(mgr, nullptr);
    auto blocks = Blocks(*mgr);
    for (auto& [index, block] : blocks) {
        SCOPED_TRACE(index);
        const bool left = block->GetComponent<Castle>()->m_bFaceLeft;
        const bool hold = block->name() == "CastleFootHold";
        // The body goes to the side its block faces, +0.6 for left and -0.6 for right. A
        // foothold's body stays at +0.6 whichever way it faces.
        const float x = hold || left ? 0.6f : -0.6f;
        EXPECT_VEC(block->transform().GetChild(0)->localPosition(), Vector3(x, 0, -0.6f));
        if (hold) {
            GameObject* floor = ChildNamed(block->transform(), "FootHoldFloor");
            ASSERT_NE(floor, nullptr);
            // Block 7 faces right, which shows the split: its body is at +0.6 and unturned, while
            // its floor piece is at -0.6 and turned by -90.
            EXPECT_VEC(floor->transform().GetChild(0)->localPosition(), Vector3(left ? 0.6f : -0.6f, 0, -0.6f));
            // Only the floor piece shows the facing.
            EXPECT_NEAR(CastleYaw(block->transform()), 0.0f, 0.01f);
            EXPECT_NEAR(CastleYaw(floor->transform()), left ? 0.0f : -90.0f, 0.01f);
        }
    }
    // The tower's own floor at index 0 is shifted too, to the left side's +0.6, so that it stays
    // under the first level.
    EXPECT_VEC(ChildNamed(mgr->transform(), "CastleFloor")->transform().GetChild(0)->localPosition(), Vector3(0.6f, 0, -0.6f));
    // Other designs leave the bodies where the templates put them.
    LevelMgr* plain = Build({Plain(3), Plain(3)}, 0);
    ASSERT_NE(plain, nullptr);
    for (auto& [index, block] : Blocks(*plain)) EXPECT_VEC(block->transform().GetChild(0)->localPosition(), Vector3(0, 0, 0));
}

TEST_F(TowerTest, AFootholdsLaddersStandAtTheFrontAndTheSideWithTheTemplatesSwappedByFacing) {
    LevelMgr* mgr = Build({Plain(3), Plain(3), Plain(3)});
    ASSERT_NE(mgr, nullptr);
    auto blocks = Blocks(*mgr);
    struct Case {
        int index;
        const char* front;
        const char* side;
        float sideYaw;
    };
    // The top at 10 is left out. Facing left has B in front and A at the side, turned by -90;
    // facing right swaps the two templates and turns the side one by 90.
    const Case cases[] = {{4, "FootholdLadderB", "FootholdLadderA", -90}, {7, "FootholdLadderA", "FootholdLadderB", 90}};
    for (const Case& c : cases) {
        Transform& b = blocks[c.index]->transform();
        Transform* front = nullptr;
        Transform* side = nullptr;
        for (int i = 0; i < b.childCount(); ++i) {
            Transform* t = b.GetChild(i);
            // The ladders are found by where they stand and not by name, because the name at each
            // place is what is being checked.
            if (Near(t->localPosition(), Vector3(0, 1.25f, 2.15f))) front = t;
            if (Near(t->localPosition(), Vector3(-2.15f, 1.25f, 0))) side = t;
        }
        ASSERT_NE(front, nullptr);
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(front->gameObject().name(), c.front);
        EXPECT_EQ(side->gameObject().name(), c.side);
        EXPECT_NEAR(CastleYaw(*side), c.sideYaw, 0.01f);
    }
}

// ---- the editor's rebuild ----

TEST_F(TowerTest, SetCastleHeightRebuildsAPlainTowerOfThatHeight) {
    struct Case {
        int height;
        std::vector<int> walls;
        int top;
    };
    // A height of h gives h - 1 walls from index 2 upwards and the top at h + 1. For 4 these are
    // the walls 2, 3 and 4 and the top at 5, whose height is 12.5. Height 1 is a top with no
    // walls.
    const Case cases[] = {{1, {}, 2}, {2, {2}, 3}, {4, {2, 3, 4}, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        LevelMgr* mgr = LoadLevelScene();
        ASSERT_NE(mgr, nullptr);
        // Called straight after the load, with neither InitializeLevelStat nor Init before it: the
        // rebuild has to work without any levels.
        mgr->SetCastleHeight(c.height);
        auto blocks = Blocks(*mgr);
        ASSERT_EQ(blocks.size(), c.walls.size() + 1);
        for (int w : c.walls) EXPECT_EQ(blocks[w]->name(), "CastleWall");
        EXPECT_EQ(blocks[c.top]->name(), "CastleTop");
        EXPECT_TRUE(blocks[c.top]->GetComponent<Castle>()->m_bFaceLeft);
        EXPECT_FLOAT_EQ(mgr->_TopPositionY(), 2.5f * static_cast<float>(c.top));
        EXPECT_NE(ChildNamed(mgr->transform(), "CastleFloor"), nullptr);
        // Before a preview the tower holds no levels: no enemy.
        EXPECT_EQ(EnemiesOf(*mgr).childCount(), 0);
    }
}

TEST_F(TowerTest, SetCastleHeightReplacesTheOldBlocksKeepsTheFloorAndForgetsTheOldFootholds) {
    // A tower with a foothold at 6 and the top at 9.
    LevelMgr* mgr = Build({Plain(5), Plain(3)});
    ASSERT_NE(mgr, nullptr);
    // Makes sure that there was a foothold to forget; without it the empty list below would prove
    // nothing.
    ASSERT_TRUE(Factory().isFoothold(6));
    mgr->SetCastleHeight(8);
    // The list must be cleared before the new walls are decorated, because a wall right above a
    // remembered foothold stays bare.
    EXPECT_TRUE(Factory().m_iFootholdIdxList.empty());
    // The wall at 7 no longer stands above a foothold: it is decorated.
    auto blocks = Blocks(*mgr);
    ASSERT_EQ(blocks[7]->name(), "CastleWall");
    // 7 is odd and stands one above the old foothold at 6, so a decoration here shows that the old
    // list no longer had a say.
    EXPECT_NE(ChildNamed(blocks[7]->transform(), "CastleDeco"), nullptr);

    // The old blocks and the first enemy go a moment later; one floor stays.
    Engine::RunFrames(3);
    blocks = Blocks(*mgr);
    // childCount also counts blocks queued for destruction, so it can only be checked after the
    // frames have run. A height of 8 gives 7 walls and the top.
    EXPECT_EQ(CastleOf(*mgr).childCount(), 8);  // walls 2-8 and the top at 9
    EXPECT_EQ(blocks[9]->name(), "CastleTop");
    int floors = 0;
    for (int i = 0; i < mgr->transform().childCount(); ++i) floors += mgr->transform().GetChild(i)->gameObject().name() == "CastleFloor";
    EXPECT_EQ(floors, 1);
    // The first level's enemy stands on the new top; the second level's stays.
    ASSERT_EQ(EnemiesOf(*mgr).childCount(), 2);
    GameObject* enemy = mgr->m_listEnemyObjs.front().get();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(blocks[9]->GetComponent<Foothold>()->m_objEnemy.get(), enemy);
    // The top stands at 8 + 1 = 9, and 9 x 2.5 = 22.5.
    EXPECT_FLOAT_EQ(enemy->transform().position().y, 22.5f);
}

TEST_F(TowerTest, TwoRebuildsInOneMomentLeaveOneTowerWithOneEnemyOnItsTop) {
    LevelMgr* mgr = Build({Plain(3)});
    ASSERT_NE(mgr, nullptr);
    mgr->SetCastleHeight(3);
    // This call comes while the blocks and the enemy of the first rebuild still exist or wait to
    // be destroyed. It has to remove those as well, or two towers and several enemies would
    // remain.
    mgr->SetCastleHeight(5);
    Engine::RunFrames(3);
    auto blocks = Blocks(*mgr);
    EXPECT_EQ(CastleOf(*mgr).childCount(), 5);  // walls 2-5 and the top at 6
    EXPECT_EQ(blocks[6]->name(), "CastleTop");
    ASSERT_EQ(EnemiesOf(*mgr).childCount(), 1);
    GameObject& enemy = EnemiesOf(*mgr).GetChild(0)->gameObject();
    // A height of 5 puts the top at 6, and 6 x 2.5 = 15. The remaining enemy, the foothold's
    // reference and the first list entry all have to be one object, none of them pointing at a
    // destroyed enemy.
    EXPECT_FLOAT_EQ(enemy.transform().position().y, 15.0f);
    EXPECT_EQ(blocks[6]->GetComponent<Foothold>()->m_objEnemy.get(), &enemy);
    EXPECT_EQ(mgr->m_listEnemyObjs.front().get(), &enemy);
}

// ---- refusals ----

TEST_F(TowerTest, ALevelThatWouldReadOutOfRangeIsRefusedNamingItAndNothingIsBuilt) {
    struct Case {
        const char* name;
        // Spoils one thing in a level that is otherwise good, so the logged message can only be
        // about that.
        std::function<void(LevelData&)> spoil;
        std::string logged;
    };
    // The numbers in the messages count from 0 within the level, unlike the tower's indices that
    // start at 2. Plain(3) has three blocks, so dropping one ladder leaves "2 ladders for 3
    // blocks". END is refused like any other value outside the kinds: 2 for ladders, 3 for
    // enemies.
    const Case cases[] = {
        {"short ladder list", [](LevelData& l) { l.m_listLadderCategory.pop_back(); }, "Stage_bad: 2 ladders for 3 blocks"},
        {"no ladders", [](LevelData& l) { l.m_listLadderCategory.clear(); }, "Stage_bad: 0 ladders for 3 blocks"},
        {"block kind out of range", [](LevelData& l) { l.m_listCastleCategory[1] = static_cast<C>(7); }, "Stage_bad: block 1 has the unknown kind 7"},
        {"ladder kind END", [](LevelData& l) { l.m_listLadderCategory[0] = L::END; }, "Stage_bad: block 0 has the unknown ladder kind 2"},
        {"negative ladder kind", [](LevelData& l) { l.m_listLadderCategory[1] = static_cast<L>(-1); }, "Stage_bad: block 1 has the unknown ladder kind -1"},
        {"enemy kind END", [](LevelData& l) { l.m_enemyData->m_category = ENEMY_CATEGORY::END; }, "Stage_bad: the unknown enemy kind 3"},
        {"no enemy", [](LevelData& l) { l.m_enemyData.reset(); }, "Stage_bad: a foothold without an enemy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bad = Plain(3, ENEMY_CATEGORY::ARCHER, "Stage_bad");
        c.spoil(*bad);
        LogCapture log;
        // The good level comes first on purpose. That nothing at all is built shows that all
        // levels are checked before the first block is placed, so a refusal never leaves half a
        // tower.
        LevelMgr* mgr = Build({Plain(3, ENEMY_CATEGORY::ARCHER, "Stage_good"), bad});
        ASSERT_NE(mgr, nullptr);
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, c.logged)) << c.logged;
        EXPECT_EQ(CastleOf(*mgr).childCount(), 0);
        EXPECT_EQ(ChildNamed(mgr->transform(), "CastleFloor"), nullptr);
        EXPECT_EQ(EnemiesOf(*mgr).childCount(), 0);
        EXPECT_TRUE(mgr->m_listEnemyObjs.empty());
    }
}

TEST_F(TowerTest, ALookWithoutItsMeshesOrMaterialsIsRefusedNamingWhatIsMissing) {
    struct Case {
        const char* name;
        int design;
        std::function<void(CastleFactory&)> spoil;
        std::string logged;
    };
    // Each entry cuts down a list that the build would index. Resizing the enemy templates to 2
    // leaves the kinds 0 and 1, so the cannon, kind 2, has none. The sunset entry counts because
    // this test always builds in the RARE look, and design 4 is one past the last.
    const Case cases[] = {
        {"one decoration", 0, [](CastleFactory& f) { f.m_mesh_castleDeco_01.resize(1); }, "decoration meshes"},
        {"no decorations", 3, [](CastleFactory& f) { f.m_mesh_castleDeco_04.clear(); }, "decoration meshes"},
        {"bricks for three designs", 3, [](CastleFactory& f) { f.m_mesh_castleBrick.resize(3); }, "m_mesh_castleBrick"},
        {"no sunset stone", 1, [](CastleFactory& f) { f.m_material_castleMat_sunset.clear(); }, "castle material"},
        {"no moving ladder", 0, [](CastleFactory& f) { f.m_template_ladders.resize(3); }, "m_template_ladders"},
        {"design out of range", 4, [](CastleFactory&) {}, "castle design 4"},
        {"no cannon", 0, [](CastleFactory&) { EnemyFactory::getInstance()->m_template_enemy.resize(2); },
         "Stage_cannon: no enemy template for kind 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelMgr* mgr = LoadLevelScene();
        ASSERT_NE(mgr, nullptr);
        // Spoiled after the scene is loaded and before Init, so that the check in Init meets the
        // shortened lists.
        c.spoil(Factory());
        LogCapture log;
        // The cannon is in the second, named level, so the message can say which stage needs the
        // missing template.
        mgr->InitializeLevelStat({Plain(3), Plain(4, ENEMY_CATEGORY::CANNON, "Stage_cannon")}, c.design, STAGE_CATEGORY::RARE);
        mgr->Init();
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, c.logged)) << c.logged;
        // Nothing may be built in the spoiled look, not even the blocks whose own meshes are still
        // there.
        EXPECT_EQ(CastleOf(*mgr).childCount(), 0);
        EXPECT_EQ(ChildNamed(mgr->transform(), "CastleFloor"), nullptr);
        // The factories survive scene loads: the next case starts from whole ones.
        Engine::Reset();
        Managers();
    }
}

TEST_F(TowerTest, InitBuildsNothingWithoutLevelsOrForAFirstLevelOfHeightZero) {
    LevelMgr* mgr = LoadLevelScene();
    ASSERT_NE(mgr, nullptr);
    mgr->InitializeLevelStat({}, 0, STAGE_CATEGORY::NORMAL);
    mgr->Init();
    EXPECT_EQ(ChildNamed(mgr->transform(), "CastleFloor"), nullptr);
    // A level made without any data has no blocks, which is a different path from the empty list
    // above. Both have to leave the tower without even a floor.
    mgr->InitializeLevelStat({std::make_shared<LevelData>()}, 0, STAGE_CATEGORY::NORMAL);
    mgr->Init();
    EXPECT_EQ(ChildNamed(mgr->transform(), "CastleFloor"), nullptr);
    EXPECT_EQ(CastleOf(*mgr).childCount(), 0);
}

// ---- sky, ground, background ----

class RefreshListener : public Behaviour<RefreshListener> {
public:
    // Keeps the categories in the order they arrive, so the test can check the order as well as
    // the number of messages.
    std::vector<int> got;

protected:
    // Registers Refresh under the message's name. It happens in Awake because the test sends the
    // first message right after adding the component, with no frame in between.
    void Awake() override { Answer("RefreshImage", &RefreshListener::Refresh); }

private:
    void Refresh(int category) { got.push_back(category); }
};

TEST_F(TowerTest, SkyAndGroundFollowTheCategoryAndTheBackgroundHearsIt) {
    LevelMgr* mgr = LoadLevelScene();
    ASSERT_NE(mgr, nullptr);
    GameObject* bg = GameObject::Find("BackgroundObj");
    ASSERT_NE(bg, nullptr);
    // The listener sits on a child of the background object, so the message has to reach the
    // children and not just the object itself.
    RefreshListener& listener = bg->CreateChild("Picture").AddComponent<RefreshListener>();
    GameObject* ground = GameObject::Find("Ground");
    ASSERT_NE(ground, nullptr);
    // The order jumps about and does not start with NORMAL, so a sky or ground that stayed as it
    // was would show.
    for (STAGE_CATEGORY cat : {STAGE_CATEGORY::EPIC, STAGE_CATEGORY::NORMAL, STAGE_CATEGORY::RARE}) {
        mgr->SetSkyAndGround(cat);
        const size_t c = static_cast<size_t>(cat);
        EXPECT_EQ(RenderSettings::skybox(), mgr->m_mat_skyBox[c]);
        EXPECT_EQ(ground->GetComponent<MeshRenderer>()->sharedMaterial(), mgr->m_mat_ground[c]);
    }
    // One message per call, carrying the category's number: EPIC is 2, NORMAL 0 and RARE 1.
    EXPECT_EQ(listener.got, (std::vector<int>{2, 0, 1}));
    // No scenery yet: nobody answers, and that is no error.
    Object::Destroy(listener.gameObject());
    // The destruction is only queued; after this frame the background has no listener left to
    // answer.
    Engine::RunFrames(1);
    LogCapture log;
    mgr->SetSkyAndGround(STAGE_CATEGORY::NORMAL);
    EXPECT_TRUE(log.At(LogLevel::Error).empty());
}

// ---- the level scene's loads ----

class TowerSceneTest : public TowerTest {
protected:
    void SetUp() override {
        // The base comes first, since it clears the registry and registers an empty "Master". The
        // registration below then takes its place.
        TowerTest::SetUp();
        // The master scene: its root with the level generator, as the game builds it.
        SceneManager::RegisterScene("Master", [](Scene& s) {
            s.CreateRoot("Root").CreateChild("LevelGenerator").AddComponent<LevelGenerator>();
        });
    }
    // Goes through all loaded scenes by name, because more than one "Level" can be loaded at a
    // time when it is added to the master.
    static std::vector<Scene*> LevelScenes() {
        std::vector<Scene*> out;
        for (int i = 0; i < SceneManager::sceneCount(); ++i)
            if (SceneManager::GetSceneAt(i)->name() == "Level") out.push_back(SceneManager::GetSceneAt(i));
        return out;
    }
    // Counts the floors directly under the roots of one given scene. That tells which scene a
    // tower was built into when two level scenes exist side by side.
    static int Floors(Scene& s) {
        int n = 0;
        for (GameObject* root : s.GetRootGameObjects())
            for (int i = 0; i < root->transform().childCount(); ++i)
                n += root->transform().GetChild(i)->gameObject().name() == "CastleFloor";
        return n;
    }
    // Call it only with the master scene loaded: the result of Find is used at once.
    static LevelGenerator* Generator() { return GameObject::Find("Root/LevelGenerator")->GetComponent<LevelGenerator>(); }
};

TEST_F(TowerSceneTest, TheMasterSceneLoadsTheLevelSceneWhoseTowerIsTheSelection) {
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    // The level scene is not there straight after the load. The generator asks for it from its
    // start, and its tower is built when it starts in turn, which takes some frames.
    Engine::RunFrames(3);
    auto levels = LevelScenes();
    ASSERT_EQ(levels.size(), 1u);
    LevelMgr* mgr = ParroxUtils::GetLevelMgr();
    ASSERT_NE(mgr, nullptr);
    LevelDataMgr* data = LevelDataMgr::getInstance();
    ASSERT_FALSE(data->m_cur_levelData.empty());
    // The manager has to hold the same levels as the selection, in the same order.
    EXPECT_EQ(mgr->m_levelData, data->m_cur_levelData);
    int height = 0;
    for (auto& l : data->m_cur_levelData) height += l->m_iTowerHeight;
    // Each level's height includes its foothold, so the sum of the heights is exactly the number
    // of blocks, the floor not counted.
    EXPECT_EQ(static_cast<int>(Blocks(*mgr).size()), height);
    EXPECT_EQ(Floors(*levels[0]), 1);
    EXPECT_EQ(mgr->m_listEnemyObjs.size(), data->m_cur_levelData.size());
}

TEST_F(TowerSceneTest, TheRealMasterScenePutsTheEnemyCameraBesideTheFirstEnemyAndBoundsTheView) {
    // Replaces the small master scene from SetUp with the game's own builder, because the cameras
    // checked here belong to it.
    SceneManager::RegisterScene("Master", scenes::BuildMasterScene);
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    Engine::RunFrames(3);
    LevelMgr* mgr = ParroxUtils::GetLevelMgr();
    ASSERT_NE(mgr, nullptr);
    MainCam* mainCam = Object::FindObjectOfType<MainCam>();
    ASSERT_NE(mainCam, nullptr);
    ASSERT_TRUE(mainCam->m_enemyCam);
    auto want = mgr->EnemyCamPosition(0);
    ASSERT_TRUE(want.has_value());
    // The manager only works out the position; this shows that it also reached the real camera
    // object.
    EXPECT_VEC(mainCam->m_enemyCam->transform().position(), *want);
    FollowCamera* follow = mainCam->GetComponent<FollowCamera>();
    ASSERT_NE(follow, nullptr);
    // The limit has to be switched on as well as set. It lies 4 above the enemy camera, which is
    // itself 0.25 above the head.
    EXPECT_TRUE(follow->useTopBoundary);
    // The boundary was set from the head when the camera was placed, three frames before
    // `want`: where the animators run (frame hooks an earlier test in the process left in
    // place), the enemy's idle sway (its spine tilting 3 degrees over 0.8 s, easing in) has
    // lowered the head by some 1e-5 since; at most a few 1e-5 in three frames.
    EXPECT_NEAR(follow->topBoundary, want->y + 4, 1e-4f);
}

TEST_F(TowerSceneTest, AReloadBuildsAFreshTowerInTheNewSceneAndTheOldOneGoes) {
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    Engine::RunFrames(3);
    Scene* old = ParroxUtils::GetLevelSceneRoot()->gameObject().scene();
    // A token to watch the scene's life with. After the reload the old pointer must not be
    // followed, but the token can still be asked whether the scene is gone.
    auto oldLife = old->LifeToken();
    LevelMgr* oldMgr = ParroxUtils::GetLevelMgr();
    // A mark on the old manager. The index 0 expected after the reload can then only come from a
    // new one.
    oldMgr->m_iCurEnemyIdx = 1;
    // Twice in one frame: the second finds only the master loaded and does nothing.
    Generator()->ReloadLevelScene();
    Generator()->ReloadLevelScene();
    Engine::RunFrames(3);
    EXPECT_TRUE(oldLife.expired());
    // Exactly one level scene with one floor: the second call must not have loaded another, nor
    // may the two towers share a scene.
    auto levels = LevelScenes();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(Floors(*levels[0]), 1);
    LevelMgr* mgr = ParroxUtils::GetLevelMgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->_CurrentEnemyIdx(), 0);
    EXPECT_FALSE(Blocks(*mgr).empty());
}

TEST_F(TowerSceneTest, ATowerStartingWhileTheOldLevelSceneStillUnloadsIsBuiltInTheNewOne) {
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    Engine::RunFrames(3);
    Scene* old = ParroxUtils::GetLevelSceneRoot()->gameObject().scene();
    LevelMgr* oldMgr = ParroxUtils::GetLevelMgr();
    // Noted before the unload begins, so that the hook can tell whether the new tower added or
    // removed blocks in the old one.
    const int oldBlocks = CastleOf(*oldMgr).childCount();
    // The new scene is built now and starts in the next frame, before the old one is gone.
    SceneManager::UnloadSceneAsync(old);
    Scene* fresh = SceneManager::LoadScene("Level", LoadSceneMode::Additive);
    ASSERT_NE(fresh, nullptr);
    // Both values are filled in by the hook. The -1 tells "the hook has not run yet" from "it ran
    // and found no floor", which would be 0.
    bool oldStillThere = false;
    int freshFloorsAtStart = -1;
    // Looks at both scenes in the middle of the frame, when the new tower has started and the old
    // scene is still unloading. After the frame the old scene might be gone and the overlap could
    // no longer be seen.
    Engine::AddFrameHook(FrameSlot::Tween, [&](float, float) {
        // The hook is called in each frame, but only the first call counts. In later frames the
        // old scene may have gone, and its pointers must not be used then.
        if (freshFloorsAtStart < 0) {
            oldStillThere = old->isUnloading();
            freshFloorsAtStart = Floors(*fresh);
            EXPECT_EQ(CastleOf(*oldMgr).childCount(), oldBlocks);
            EXPECT_EQ(Floors(*old), 1);
        }
    });
    Engine::RunFrames(1);
    // Without this the test could pass for the wrong reason: the old scene has to be there still
    // when the new tower is built.
    EXPECT_TRUE(oldStillThere);
    EXPECT_EQ(freshFloorsAtStart, 1);
    Engine::RunFrames(2);
    // Two more frames finish the unload, and only the new scene with its single floor is left.
    ASSERT_EQ(LevelScenes().size(), 1u);
    EXPECT_EQ(Floors(*fresh), 1);
}

TEST_F(TowerSceneTest, ASecondLevelSceneNeitherBuildsIntoTheFirstNorBuildsItsOwn) {
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    Engine::RunFrames(3);
    Scene* first = LevelScenes().front();
    LogCapture log;
    // Unlike the test before, the first scene is not being unloaded. The second manager therefore
    // isn't the current one and must leave both scenes alone, giving a warning and not an error.
    Scene* second = SceneManager::LoadScene("Level", LoadSceneMode::Additive);
    Engine::RunFrames(2);
    EXPECT_EQ(Floors(*first), 1);
    EXPECT_EQ(Floors(*second), 0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "is not the loaded one"));
}

TEST_F(TowerSceneTest, LoadingTwiceInOneFrameLoadsOneLevelScene) {
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    // Before its start: two calls here, and the start's own one in the next frame.
    LevelGenerator* gen = Generator();
    // The generator has not started yet, so three requests meet: these two and the one from its
    // own start. A request still under way has to hold off the others, although no level scene is
    // loaded yet.
    gen->LoadLevelScene();
    gen->LoadLevelScene();
    Engine::RunFrames(3);
    EXPECT_EQ(LevelScenes().size(), 1u);
    // With the level scene loaded a load does nothing.
    gen->LoadLevelScene();
    Engine::RunFrames(2);
    EXPECT_EQ(LevelScenes().size(), 1u);
}

TEST_F(TowerSceneTest, GetLevelMgrFindsTheManagerOnTheFirstRootOfTheLoadedLevelSceneOnly) {
    EXPECT_EQ(ParroxUtils::GetLevelMgr(), nullptr);
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    // Still null after the master scene is loaded, because the generator brings in the level scene
    // only in the following frames.
    EXPECT_EQ(ParroxUtils::GetLevelMgr(), nullptr);
    Engine::RunFrames(3);
    LevelMgr* mgr = ParroxUtils::GetLevelMgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(&mgr->transform(), ParroxUtils::GetLevelSceneRoot());
    // A level scene whose first root has no manager.
    SceneManager::RegisterScene("Level", [](Scene& s) {
        s.CreateRoot("Scenery");
        s.CreateRoot("LevelRoot").AddComponent<LevelMgr>();
    });
    SceneManager::UnloadSceneAsync(mgr->gameObject().scene());
    ASSERT_NE(SceneManager::LoadScene("Level", LoadSceneMode::Additive), nullptr);
    // No frame has run since the unload was asked for. Null means that the manager of the scene
    // being unloaded isn't handed out, nor the one on the new scene's second root.
    EXPECT_EQ(ParroxUtils::GetLevelMgr(), nullptr);
}

}  // namespace
