// What the actors set off in the knight and the run controller, on the knight as the game
// builds him: his bone colliders take the hits and the traps, his shield the blocks.
#include <gtest/gtest.h>

#include "ActorsFixture.h"
#include "content/Knight.h"
#include "scenes/PlayerBuilder.h"
#include "stage/Enemy.h"
#include "stage/Foothold.h"
#include "stage/Projectile.h"
#include "stage/Trap.h"
#include "stage/TrapCollider.h"

using namespace actors_test;

namespace {

class ActorsRunTest : public ActorsFixture {
protected:
    void SetUp() override {
        ActorsFixture::SetUp();
        SceneManager::RegisterScene("Master", BuildShippedKnightMaster);
        Restart();
    }
    // The fixture's master scene, with the shipped knight in place of the bare one.
    static void BuildShippedKnightMaster(Scene& s) {
        GameObject& root = s.CreateRoot("Root");
        scenes::AddCameras(root);
        scenes::AddProjectileHolders(root);
        GameObject& knight = scenes::AddPlayer(s);
        scenes::AddSound(s);
        s.CreateRoot("MasterManager").AddComponent<MasterManager>().m_player = knight.GetComponent<Player>();
    }
    Collider& Bone(content::KnightBone b) {
        Rigidbody* rb = Knight().m_rigidsKnight.at(static_cast<size_t>(b)).get();
        return *rb->gameObject().GetComponent<Collider>();
    }
    Collider& Body() { return Bone(content::KnightBone::Chest); }
    Transform& Shield() { return *Knight().m_shieldTransform; }
    Projectile& Throw(ENEMY_CATEGORY kind, Vector3 from, Vector3 dir) {
        Component& owner = SceneManager::GetSceneByName("Master")->CreateRoot("Owner").AddComponent<AudioSource>();
        GameObject& g = ObjectPool::Spawn(scenes::MakeProjectileTemplate(kind, owner), &Flying(), from, Quaternion(1, 0, 0, 0));
        Projectile& p = *g.GetComponent<Projectile>();
        p.Set_Category(kind);
        p.Launch(10 * p._Mass(), dir);
        return p;
    }
    // A throw from 3 units out along the line from b through a, aimed at a: a is hit
    // before b.
    Projectile& ThrowAt(ENEMY_CATEGORY kind, Vector3 a, Vector3 b) {
        const Vector3 out = glm::normalize(a - b);
        return Throw(kind, a + out * 3.0f, -out);
    }
};

TEST_F(ActorsRunTest, ATrapTouchOutOfFeverEndsTheRun) {
    ASSERT_NE(BuildTower({}), nullptr);
    GameObject* g = CastleFactory::getInstance()->CreateSpearTrap(60, true, LADDER_CATEGORY::NORMAL);
    SpearTrap& spear = *g->GetComponent<SpearTrap>();
    spear.ActiveTrap(true);
    spear.m_trapColliders[0]->OnCollisionEnter(Body());
    RunFor(0.5f);
    EXPECT_TRUE(Knight()._IsDead());
}

TEST_F(ActorsRunTest, ABodyHitEndsTheRunUnlessInvincible) {
    for (bool invincible : {false, true}) {
        SCOPED_TRACE(invincible);
        Restart();
        Knight().m_bIsInvincible = invincible;
        Engine::RunFrames(1);  // the rig posed
        // From his back, so that the body is hit before the shield.
        ThrowAt(ENEMY_CATEGORY::ARCHER, Body().transform().position(), Shield().position());
        RunFor(1);
        EXPECT_EQ(Knight()._IsDead(), !invincible);
    }
}

TEST_F(ActorsRunTest, ABlockedCannonBallStunsTheKnight) {
    Engine::RunFrames(1);  // the rig posed
    Projectile& ball = ThrowAt(ENEMY_CATEGORY::CANNON, Shield().position(), Body().transform().position());
    ASSERT_TRUE(Engine::RunUntil([&] { return !ball._IsFlying(); }, 120));
    // A knock-back of 3 stuns for 0.3 s.
    EXPECT_TRUE(Knight().m_bIsStun);
    RunFor(0.35f);
    EXPECT_FALSE(Knight().m_bIsStun);
}

TEST_F(ActorsRunTest, CapturingAFootholdKillsItsEnemyAndTheTopClearsTheStage) {
    LevelMgr* mgr = BuildTower({Level({CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD}, ENEMY_CATEGORY::ARCHER)});
    ASSERT_NE(mgr, nullptr);
    Transform& castle = *mgr->transform().GetChild(0);
    int tops = 0;
    for (int i = 0; i < castle.childCount(); ++i) {
        Foothold* hold = castle.GetChild(i)->gameObject().GetComponent<Foothold>();
        if (!hold || hold->name().find("Top") == std::string::npos) continue;
        ++tops;
        Enemy* enemy = hold->m_objEnemy->GetComponent<Enemy>();
        hold->OnTriggerEnter(Body());
        RunFor(1);
        EXPECT_FALSE(enemy->m_headMesh->gameObject().activeSelf()) << "its head flew";
        GameObject* mm = GameObject::Find("MasterManager");
        EXPECT_TRUE(mm->GetComponent<MasterManager>()->m_bCleared);
    }
    EXPECT_EQ(tops, 1);
}

}  // namespace
