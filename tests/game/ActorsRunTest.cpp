// What the actors set off in the knight and the run controller. These need their real
// bodies (today placeholders): enable them once both have landed.
#include <gtest/gtest.h>

#include "ActorsFixture.h"
#include "stage/Enemy.h"
#include "stage/Foothold.h"
#include "stage/Projectile.h"
#include "stage/Trap.h"
#include "stage/TrapCollider.h"

using namespace actors_test;

namespace {

class ActorsRunTest : public ActorsFixture {
protected:
    Collider& Body() {
        GameObject& knight = Knight().gameObject();
        knight.SetTag("Player");
        knight.SetLayer(Layers::Player);
        if (Collider* c = knight.GetComponent<Collider>()) return *c;
        return knight.AddComponent<BoxCollider>();
    }
    Projectile& Throw(ENEMY_CATEGORY kind, Vector3 from, Vector3 dir) {
        Component& owner = SceneManager::GetSceneByName("Master")->CreateRoot("Owner").AddComponent<AudioSource>();
        GameObject& g = ObjectPool::Spawn(scenes::MakeProjectileTemplate(kind, owner), &Flying(), from, Quaternion(1, 0, 0, 0));
        Projectile& p = *g.GetComponent<Projectile>();
        p.Set_Category(kind);
        p.Launch(10 * p._Mass(), dir);
        return p;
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
        Collider& body = Body();
        Projectile& p = Throw(ENEMY_CATEGORY::ARCHER, body.transform().position() - Vector3(3, 0, 0), {1, 0, 0});
        (void)p;
        RunFor(1);
        EXPECT_EQ(Knight()._IsDead(), !invincible);
    }
}

TEST_F(ActorsRunTest, ABlockedCannonBallStunsTheKnight) {
    GameObject& shield = SceneManager::GetSceneByName("Master")->CreateRoot("Shield");
    shield.SetTag("Shield");
    shield.SetLayer(Layers::Player);
    shield.transform().SetPosition(Vector3(3, 0, 0));
    shield.AddComponent<BoxCollider>().SetSize(Vector3(0.4f, 2, 2));
    Projectile& ball = Throw(ENEMY_CATEGORY::CANNON, {0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(Engine::RunUntil([&] { return !ball._IsFlying(); }, 120));
    // A knock-back of 3 stuns for 0.3 s.
    EXPECT_TRUE(Knight().m_bIsStun);
    RunFor(0.35f);
    EXPECT_FALSE(Knight().m_bIsStun);
}

TEST_F(ActorsRunTest, CapturingAFootholdKillsItsEnemyAndTheTopClearsTheStage) {
    LevelMgr* mgr = BuildTower({});
    ASSERT_NE(mgr, nullptr);
    Transform& castle = *mgr->transform().GetChild(0);
    for (int i = 0; i < castle.childCount(); ++i) {
        Foothold* hold = castle.GetChild(i)->gameObject().GetComponent<Foothold>();
        if (!hold || hold->name().find("Top") == std::string::npos) continue;
        Enemy* enemy = hold->m_objEnemy->GetComponent<Enemy>();
        hold->OnTriggerEnter(Body());
        RunFor(1);
        EXPECT_FALSE(enemy->m_headMesh->gameObject().activeSelf()) << "its head flew";
        GameObject* mm = GameObject::Find("MasterManager");
        EXPECT_TRUE(mm->GetComponent<MasterManager>()->m_bCleared);
    }
}

}  // namespace
