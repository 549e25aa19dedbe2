// The projectiles: sticking with a growing spread, the whole-path ray, bouncing off the
// shield and an invincible knight, the terrain, hits of other tags cast past, the
// release from the shield in real time, and the pool.
#include <gtest/gtest.h>

#include "ActorsFixture.h"
#include "platform/render/ParticleSystem.h"
#include "stage/Projectile.h"

using namespace actors_test;

namespace {

// Throws pooled projectiles at tagged boxes and reads from the parent, the rigid body and the
// collider what the hit did to them. Throw takes a template from Template, which builds it on
// first use, spawns a copy through ObjectPool and launches it; RunUntilHit then steps the engine
// until the trails go out, which is the sign of a hit. The templates and their owner belong to the
// Master scene, so a test that loops over cases calls Fresh before each one and must not keep
// references across that call.
class ProjectileTest : public ActorsFixture {
protected:
    // The base fixture runs first because Owner looks the Master scene up by name and uses the
    // result without a null check.
    void SetUp() override {
        ActorsFixture::SetUp();
        Owner();
    }
    void Fresh() {
        Restart();
        Owner();
    }
    // The templates go with the master scene: made anew with each.
    void Owner() {
        m_owner = &SceneManager::GetSceneByName("Master")->CreateRoot("TemplateOwner").AddComponent<AudioSource>();
        // Emptied slots make Template build again; a pointer kept from the former scene would
        // otherwise be handed to the pool.
        for (auto& t : m_templates) t = nullptr;
    }
    // A box of that tag and layer in the master scene.
    GameObject& Box(const char* name, const char* tag, int layer, Vector3 at, Vector3 size = {0.4f, 2, 2}) {
        // The default size is thin along x, the default flight direction, and wide across it.
        GameObject& g = SceneManager::GetSceneByName("Master")->CreateRoot(name);
        g.SetTag(tag);
        g.SetLayer(layer);
        g.transform().SetPosition(at);
        g.AddComponent<BoxCollider>().SetSize(size);
        return g;
    }
    GameObject& Template(ENEMY_CATEGORY kind) {
        // A reference to the slot, so the assignment below fills the array itself. The category's
        // value is the index and must stay within 0 to 2.
        GameObject*& t = m_templates[static_cast<int>(kind)];
        if (!t) t = &scenes::MakeProjectileTemplate(kind, *m_owner);
        return *t;
    }
    // Spawned at from and launched along +x at speed.
    Projectile& Throw(ENEMY_CATEGORY kind, Vector3 from = {0, 0, 0}, Vector3 dir = {1, 0, 0}, float speed = 10) {
        GameObject& g = ObjectPool::Spawn(Template(kind), &Flying(), from, Quaternion(1, 0, 0, 0));
        Projectile& p = *g.GetComponent<Projectile>();
        p.Set_Category(kind);
        // Launch gets speed times mass, so the projectile leaves at the asked speed whatever it
        // weighs; the pool test reads back about 10 from the default.
        p.Launch(speed * p._Mass(), dir);
        return p;
    }
    static bool TrailsOn(const Projectile& p) {
        // Slots may be null and are skipped; one enabled trail is enough to count as flying.
        for (auto& t : p.m_trailRenderers)
            if (t && t->enabled()) return true;
        return false;
    }
    static bool RunUntilHit(const Projectile& p, int frames = 120) {
        // False means no hit within the given frames, so callers assert on it. The answer is of
        // use only if the trails were on beforehand.
        return Engine::RunUntil([&p] { return !TrailsOn(p); }, frames);
    }

    Component* m_owner = nullptr;
    GameObject* m_templates[3] = {};
};

TEST_F(ProjectileTest, StuckArrowsSpreadMoreWithEachOneAlreadyThere) {
    struct Case {
        int n;  // the shield's children once the arrow is in
        float limit;
    };
    // The limit is 0 for a lone arrow and 12 degrees at five; eight and twelve share 20, which
    // shows the cap.
    const Case cases[] = {{1, 0}, {5, 12}, {8, 20}, {12, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_FLOAT_EQ(Projectile::StuckSpread(c.n), c.limit);
        float widest = 0;
        // The tilt differs from throw to throw, so twelve throws, with two angles each, are
        // gathered before judging how much of the range is used.
        for (int trial = 0; trial < 12; ++trial) {
            Fresh();
            GameObject& shield = Box("Shield", "Shield", Layers::Player, {3, 0, 0});
            // Makes n - 1 placeholders, so the arrow itself is the nth child: for 5, Stuck1 to
            // Stuck4 and then the arrow.
            for (int k = 1; k < c.n; ++k) shield.CreateChild("Stuck" + std::to_string(k));
            Projectile& p = Throw(ENEMY_CATEGORY::ARCHER);
            // Taken before the hit, as the reference the tilt is measured from.
            const Quaternion launched = p.transform().rotation();
            ASSERT_TRUE(RunUntilHit(p));
            EXPECT_EQ(p.transform().parent(), &shield.transform());
            EXPECT_TRUE(p.m_rigidBody->isKinematic());
            // Offset across the flight line, tilted about x and y within the limit.
            const Vector3 at = p.transform().position();
            // The flight runs along x through y = z = 0, so the length of (y, z) is the distance
            // from the flight line.
            const float off = std::hypot(at.y, at.z);
            const Vector3 e = EulerFromQuaternion(glm::inverse(launched) * p.transform().rotation());
            // Brings an angle such as 350 to -10, so that it can be compared with a limit on
            // either side of zero.
            auto signedDeg = [](float d) { return d > 180 ? d - 360 : d; };
            const float a = signedDeg(e.x), b = signedDeg(e.y);
            if (c.n == 1) {
                EXPECT_NEAR(off, 0, 1e-4f);
                EXPECT_NEAR(a, 0, 1e-3f);
                EXPECT_NEAR(b, 0, 1e-3f);
            } else {
                EXPECT_NEAR(off, 0.1f, 1e-3f);
                EXPECT_LE(std::fabs(a), c.limit + 1e-3f);
                EXPECT_LE(std::fabs(b), c.limit + 1e-3f);
            }
            widest = std::max({widest, std::fabs(a), std::fabs(b)});
            // Pinned while the shield moves.
            const Vector3 local = p.transform().localPosition();
            // An arrow left behind in the world would see its local position shift as the shield
            // rises by 2.
            shield.transform().SetPosition(Vector3(3, 2, 0));
            Engine::RunFrames(5);
            EXPECT_TRUE(Near(p.transform().localPosition(), local));
        }
        if (c.n > 1) {
            // For the limit of 12 some angle must pass 7.2, for 20 it must pass 12. A lone arrow
            // is left out, its limit being 0.
            EXPECT_GT(widest, c.limit * 0.6f) << "the tilt uses its range";
        }
    }
}

TEST_F(ProjectileTest, AKnightWhoStepsIntoTheFlownPathIsStillHit) {
    Projectile& p = Throw(ENEMY_CATEGORY::ARCHER);
    RunFor(0.3f);  // about 3 units flown
    ASSERT_TRUE(TrailsOn(p));
    // The arrow is near x = 3 by now and the box appears behind it at x = 1. Only a cast that
    // covers the path already flown can find it; one from the arrow onwards would miss.
    GameObject& body = Box("Body", "Player", Layers::Player, {1, 0, 0});
    ASSERT_TRUE(RunUntilHit(p, 3));
    EXPECT_EQ(p.transform().parent(), &body.transform()) << "stuck in the body";
    EXPECT_TRUE(p.m_rigidBody->isKinematic());
}

TEST_F(ProjectileTest, BouncesFlyOffToMinusXSpinningAndFall) {
    struct Case {
        const char* name;
        const char* tag;
        bool invincible;
        bool colliderOn;
    };
    const Case cases[] = {{"a barrel off the shield", "Shield", false, true},
                          {"a barrel off an invincible knight", "Player", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Set after Fresh, so that it lands on the current knight. The box only carries the tag;
        // the invincibility is the knight's own.
        Knight().m_bIsInvincible = c.invincible;
        Box("Target", c.tag, Layers::Player, {3, 0, 0});
        Projectile& p = Throw(ENEMY_CATEGORY::BULKY);
        ASSERT_TRUE(RunUntilHit(p));
        const Vector3 v = p.m_rigidBody->velocity();
        // The rebound speed is 3 towards -x, though the throw came in at 10.
        EXPECT_NEAR(v.x, -3, 1e-3f);
        EXPECT_NEAR(v.y, 0, 1e-3f);
        EXPECT_TRUE(p.m_rigidBody->useGravity());
        EXPECT_FALSE(p.m_rigidBody->isKinematic());
        EXPECT_EQ(p.m_collider->enabled(), c.colliderOn);
        EXPECT_EQ(p.transform().parent(), &Flying());
        EXPECT_EQ(Played("barrel_hit_").size(), c.invincible ? 0u : 1u);
        RunFor(0.5f);
        EXPECT_LT(p.m_rigidBody->velocity().y, -2.0f) << "falling";
        EXPECT_GT(glm::length(p.m_rigidBody->angularVelocity()), 1.0f) << "spinning";
    }
}

TEST_F(ProjectileTest, TheTerrainKeepsArrowsAndDropsTheRest) {
    for (ENEMY_CATEGORY kind : {ENEMY_CATEGORY::ARCHER, ENEMY_CATEGORY::CANNON}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Fresh();
        Box("Wall", "Terrain", Layers::Terrain, {3, 0, 0});
        Projectile& p = Throw(kind);
        ASSERT_TRUE(RunUntilHit(p));
        // Both kinds move under Stuck(), whether they freeze in the wall or drop from it.
        EXPECT_EQ(p.transform().parent(), &Stuck());
        const bool sticky = kind == ENEMY_CATEGORY::ARCHER;
        EXPECT_EQ(p.m_rigidBody->isKinematic(), sticky);
        if (!sticky) {
            EXPECT_TRUE(p.m_rigidBody->useGravity());
            EXPECT_TRUE(p.m_collider->enabled());
        }
    }
}

TEST_F(ProjectileTest, HitsOfOtherTagsAreCastPast) {
    // An untagged box on a tested layer stands first in the path; the shield behind it
    // must still be reached.
    Box("Crate", "Untagged", Layers::Terrain, {2, 0, 0});
    GameObject& shield = Box("Shield", "Shield", Layers::Player, {4, 0, 0});
    Projectile& p = Throw(ENEMY_CATEGORY::ARCHER);
    // At 10 units a second the arrow is near x = 3: beyond the crate at 2, short of the shield at
    // 4.
    RunFor(0.3f);
    EXPECT_TRUE(TrailsOn(p)) << "still flying past the crate";
    ASSERT_TRUE(RunUntilHit(p));
    EXPECT_EQ(p.transform().parent(), &shield.transform());
}

TEST_F(ProjectileTest, APressReleasesStuckArrowsAfterTwoHundredthsOfRealTime) {
    GameObject& tmpl = Template(ENEMY_CATEGORY::ARCHER);
    // The template and the shield get different scales, so an arrow that kept its scale relative
    // to the shield would not pass for one restored to 1.5.
    tmpl.transform().SetLocalScale(Vector3(1.5f));
    GameObject& shield = Box("Shield", "Shield", Layers::Player, {3, 0, 0});
    shield.transform().SetLocalScale(Vector3(2));
    Projectile& p = Throw(ENEMY_CATEGORY::ARCHER);
    ASSERT_TRUE(RunUntilHit(p));
    ASSERT_EQ(p.transform().parent(), &shield.transform());
    Time::SetTimeScale(0);  // the wait is in real time
    BroadcastMessage(shield, "DetachFromShield", {}, SendMessageOptions::DontRequireReceiver);
    Engine::Frame(0.01f);
    EXPECT_EQ(p.transform().parent(), &shield.transform());
    // The waits add up to 0.025 s, past the 0.02 s delay; the first frame alone, 0.01 s, was short
    // of it.
    Engine::Frame(0.015f);
    EXPECT_EQ(p.transform().parent(), &Stuck());
    EXPECT_TRUE(Near(p.transform().localScale(), Vector3(1.5f))) << "the template's scale";
    EXPECT_FALSE(p.m_rigidBody->isKinematic());
    EXPECT_TRUE(p.m_rigidBody->useGravity());
    EXPECT_TRUE(Near(p.m_rigidBody->velocity(), Vector3(-2, 1, 0)));
    EXPECT_GT(glm::length(p.m_rigidBody->angularVelocity()), 0.01f);
}

TEST_F(ProjectileTest, DespawnReturnsToThePoolOnceAndASpawnStartsAfresh) {
    GameObject& wall = Box("Wall", "Terrain", Layers::Terrain, {3, 0, 0});
    (void)wall;
    Projectile& p = Throw(ENEMY_CATEGORY::CANNON);
    ASSERT_TRUE(RunUntilHit(p));
    GameObject& obj = p.gameObject();
    BroadcastMessage(ParroxUtils::FindMasterObject("Objects/Projectiles")->gameObject(), "Despawn");
    EXPECT_FALSE(ObjectPool::IsSpawned(obj));
    // Despawn must stand being called on an object already back in the pool.
    p.Despawn();  // a second despawn in the same frame
    EXPECT_FALSE(ObjectPool::IsSpawned(obj));
    EXPECT_EQ(Stuck().childCount(), 0);
    Engine::RunFrames(1);
    // Thrown at y = 5, well above the wall that is still standing at y = 0.
    Projectile& again = Throw(ENEMY_CATEGORY::CANNON, {0, 5, 0});
    EXPECT_EQ(&again.gameObject(), &obj) << "reused";
    // The terrain hit left gravity and the collider on; a reused projectile must start with both
    // off, or it would sink in flight.
    EXPECT_FALSE(again.m_rigidBody->useGravity());
    EXPECT_FALSE(again.m_collider->enabled());
    // This routine must run again after reuse, not just on the first spawn.
    EXPECT_TRUE(again.IsRoutineRunning("CollisionCheckRoutine"));
    RunFor(0.2f);
    EXPECT_NEAR(again.m_rigidBody->velocity().x, 10, 0.01f);
    EXPECT_NEAR(again.transform().position().y, 5, 0.01f) << "no gravity in flight";
}

TEST_F(ProjectileTest, OneThatFellOffTheWorldRestsOutOfSightUntilDespawned) {
    // Thrown and knocked off well under the grass: it falls past every view and stops
    // there, still the pool's, instead of falling (and costing a physics body) for ever.
    Box("Target", "Shield", Layers::Player, {3, -40, 0});
    Projectile& p = Throw(ENEMY_CATEGORY::BULKY, {0, -40, 0});
    ASSERT_TRUE(RunUntilHit(p));
    RunFor(3.0f);
    EXPECT_TRUE(p.m_rigidBody->IsSleeping());
    const float y = p.transform().position().y;
    EXPECT_LT(y, -50.0f);
    EXPECT_GT(y, -60.0f);
    RunFor(1.0f);
    // Exact equality after another second: the body is at rest, not merely slow.
    EXPECT_FLOAT_EQ(p.transform().position().y, y);
    EXPECT_TRUE(ObjectPool::IsSpawned(p.gameObject()));
    EXPECT_EQ(p.transform().parent(), &Flying());

    // The pool's next throw of it flies as any other.
    GameObject& obj = p.gameObject();
    p.Despawn();
    Engine::RunFrames(1);
    Projectile& again = Throw(ENEMY_CATEGORY::BULKY, {0, 5, 0});
    ASSERT_EQ(&again.gameObject(), &obj);
    RunFor(0.2f);
    // The launch has to wake the body that was put to sleep in its former life.
    EXPECT_FALSE(again.m_rigidBody->IsSleeping());
    EXPECT_NEAR(again.m_rigidBody->velocity().x, 10, 0.01f);
}

}  // namespace
