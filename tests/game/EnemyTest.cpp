// The enemies: throws paced by the fire pattern, the alert, the stop and restart, the
// spawn point below a low camera, the throws that must not happen, the death.
#include <gtest/gtest.h>

#include "ActorsFixture.h"
#include "platform/render/Camera.h"
#include "stage/Enemy.h"
#include "stage/Projectile.h"

using namespace actors_test;

namespace {

// Each test builds a small tower through BuildEnemy, sets the enemy going, lets game time run, and
// then reads the recorded sounds: a throw is known by the time its sound was played, which is
// measured against Time::unscaledTime().
class EnemyTest : public ActorsFixture {
protected:
    // Returns null when the tower, its enemy list or the first slot did not come about, so a
    // caller asserts on the result before using it. The pattern is moved into the level;
    // afterwards it is reached only through the level's enemy data. Passing std::nullopt gives a
    // level without a pattern.
    Enemy* BuildEnemy(std::optional<std::vector<float>> pattern, ENEMY_CATEGORY kind = ENEMY_CATEGORY::ARCHER) {
        using C = CASTLE_CATEGORY;
        LevelDataPtr level = Level({C::CASTLE, C::CASTLE, C::FOOTHOLD}, kind, std::move(pattern));
        m_mgr = BuildTower({level});
        if (!m_mgr || m_mgr->m_listEnemyObjs.empty() || !m_mgr->m_listEnemyObjs[0]) return nullptr;
        // The first enemy of whatever tower stands, given this fire pattern.
        Enemy* enemy = m_mgr->m_listEnemyObjs[0]->GetComponent<Enemy>();
        // Init gets index 0, the same number that is made current in the manager two lines on. An
        // enemy whose index is not the current one throws nothing, so the two have to agree.
        if (enemy) enemy->Init(level->m_enemyData, 0);
        m_mgr->m_iCurEnemyIdx = 0;
        return enemy;
    }
    // The times of the throws heard since the last clear.
    static std::vector<float> ThrowTimes(const char* sound = "arrow_fire_") {
        // Times come in the order of the record, so neighbouring entries give the gaps. The
        // default sound belongs to the archer; a test with another kind of enemy has to name that
        // kind's sound, or an empty result proves nothing.
        std::vector<float> t;
        for (const PlayRecord& r : Played(sound)) t.push_back(r.time);
        return t;
    }
    // Set by BuildEnemy, and used by tests to change which enemy is current while the attack runs.
    LevelMgr* m_mgr = nullptr;
};

constexpr float kFrame = 1.0f / 60.0f;
// A throw leaves 0.5 s after the attack trigger at the earliest and a few frames of
// trigger, cross-fade and clip later than the wait itself.
constexpr float kAfterAttack = 0.5f;
// Six frames are 0.1 s, so a wait of 0.8 s allows a gap between 1.3 s and 1.4 s.
constexpr float kSlack = 6 * kFrame;

// Ten seconds are enough for the four throws at their slowest: 2.25 s for the first, then gaps of
// at most 1.4, 2.1 and 1.4 s, together 7.15 s. Four are required because the last gap reads t[3].
TEST_F(EnemyTest, APatternPacesTheThrowsAfterARandomFirstWait) {
    Enemy* enemy = BuildEnemy(std::vector<float>{1.5f, 0.8f});
    ASSERT_NE(enemy, nullptr);
    const float start = Time::unscaledTime();
    enemy->AttackStart();
    RunFor(10);
    std::vector<float> t = ThrowTimes();
    ASSERT_GE(t.size(), 4u);
    EXPECT_GE(t[0] - start, 0.75f);
    EXPECT_LE(t[0] - start, 2.0f + 0.15f + kSlack);
    // Then 0.8, 1.5, 0.8: the first entry served only for the stop test.
    const float waits[] = {0.8f, 1.5f, 0.8f};
    for (int i = 0; i < 3; ++i) {
        const float gap = t[i + 1] - t[i];
        EXPECT_GE(gap, waits[i] + kAfterAttack) << "gap " << i;
        EXPECT_LE(gap, waits[i] + kAfterAttack + kSlack) << "gap " << i;
    }
}

// A stop value is told from a long wait by the routine: after 8 s FireRoutine has ended and is not
// still waiting. In {1, 100} the random first wait takes the place of the 1, the throw follows,
// and the 100 read next ends the routine.
TEST_F(EnemyTest, StopValuesInThePatternEndTheThrows) {
    struct Case {
        const char* name;
        std::vector<float> pattern;
        size_t throws;
    };
    const Case cases[] = {
        {"[100]: never", {100}, 0},
        {"[1, 100]: once after the random first wait", {1, 100}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Enemy* enemy = BuildEnemy(c.pattern);
        ASSERT_NE(enemy, nullptr);
        // Painted red and opaque beforehand, so that green 1 and alpha 0 after the stop can only
        // come from the alert being reset.
        Alert().color = Color(1, 0, 0, 1);
        enemy->AttackStart();
        RunFor(8);
        EXPECT_EQ(ThrowTimes().size(), c.throws);
        EXPECT_FALSE(enemy->IsRoutineRunning("FireRoutine"));
        const Color a = Alert().color;
        EXPECT_FLOAT_EQ(a.r, 1);
        EXPECT_FLOAT_EQ(a.g, 1);
        EXPECT_FLOAT_EQ(a.a, 0);
    }
}

TEST_F(EnemyTest, WithoutAPatternEveryWaitIsRandom) {
    Enemy* enemy = BuildEnemy(std::nullopt);
    ASSERT_NE(enemy, nullptr);
    const float start = Time::unscaledTime();
    enemy->AttackStart();
    RunFor(30);
    std::vector<float> t = ThrowTimes();
    ASSERT_GE(t.size(), 6u);
    EXPECT_LE(t[0] - start, 2.0f + 0.15f + kSlack);
    float longest = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        const float gap = t[i] - t[i - 1];
        EXPECT_GE(gap, 0.75f + kAfterAttack);
        EXPECT_LE(gap, 3.0f + kAfterAttack + kSlack);
        longest = std::max(longest, gap);
    }
    EXPECT_GT(longest, 2.0f + kAfterAttack + kSlack) << "later waits reach past the first wait's range";
    // With no pattern to walk through, the position stays where it began.
    EXPECT_EQ(enemy->m_iFirePatternIdx, 0);
}

TEST_F(EnemyTest, AStopAndRestartKeepsThePatternPositionWithANewRandomFirstWait) {
    Enemy* enemy = BuildEnemy(std::vector<float>{1.5f, 0.8f, 0.6f});
    ASSERT_NE(enemy, nullptr);
    enemy->AttackStart();
    // The first throw stands for entry 0 and the second for entry 1, so stopping soon after the
    // second leaves entry 2 as the next one.
    ASSERT_TRUE(Engine::RunUntil([] { return ThrowTimes().size() == 2; }, 600));
    RunFor(0.6f);  // past the attack's half second: the position has moved on
    EXPECT_EQ(enemy->m_iFirePatternIdx, 2);
    enemy->StopAttack();
    EXPECT_EQ(enemy->m_iFirePatternIdx, 2);
    EXPECT_FLOAT_EQ(Alert().transform().localScale().x, 0);
    RunFor(3);
    EXPECT_EQ(ThrowTimes().size(), 2u) << "no throw while stopped";
    // The two earlier throws are dropped from the record, so t[0] is the first throw after the
    // restart.
    Audio::ClearRecord();
    const float restart = Time::unscaledTime();
    enemy->AttackStart();
    RunFor(6);
    std::vector<float> t = ThrowTimes();
    ASSERT_GE(t.size(), 2u);
    EXPECT_LE(t[0] - restart, 2.0f + 0.15f + kSlack);
    // The random first wait stood in for entry 2; the next comes from entry 0.
    EXPECT_GE(t[1] - t[0], 1.5f + kAfterAttack);
    // A gap of 2.0 to 2.1 s belongs to entry 0. Had the position stayed on entry 2, its 0.6 s
    // would give 1.1 to 1.2 s.
    EXPECT_LE(t[1] - t[0], 1.5f + kAfterAttack + kSlack);
}

// The current index is looked at while the attack runs, not just at AttackStart: with index 1 the
// enemy stays silent for 4 s, longer than the slowest first throw, and setting it back to 0 brings
// throws without a second AttackStart.
TEST_F(EnemyTest, OnlyTheCurrentEnemyThrows) {
    Enemy* enemy = BuildEnemy(std::vector<float>{0.5f});
    ASSERT_NE(enemy, nullptr);
    m_mgr->m_iCurEnemyIdx = 1;
    enemy->AttackStart();
    RunFor(4);
    EXPECT_TRUE(ThrowTimes().empty());
    m_mgr->m_iCurEnemyIdx = 0;
    RunFor(3);
    EXPECT_FALSE(ThrowTimes().empty());
}

TEST_F(EnemyTest, TheAlertGrowsRedAndShrinksDuringTheWait) {
    Enemy* enemy = BuildEnemy(std::vector<float>{1.0f});
    ASSERT_NE(enemy, nullptr);
    enemy->AttackStart();
    // Half a second lies inside even the shortest first wait of 0.75 s, so the alert is caught
    // partway.
    RunFor(0.5f);
    const Color c = Alert().color;
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 0);
    EXPECT_GT(c.a, 0.2f);
    EXPECT_LT(c.a, 0.7f);
    // Size and opacity are tied together: at alpha 0.4 the scale is 1.1, and it shrinks as the
    // colour fills in.
    EXPECT_NEAR(Alert().transform().localScale().x, 1.5f - c.a, 1e-4f);
}

TEST_F(EnemyTest, AThrowStartsAtTheHandOrJustAboveALowView) {
    struct Case {
        const char* name;
        float cameraBelow;
        bool fromHand;
    };
    // The limit is 5.5 above the camera. With the camera 4 below the enemy that is 1.5 above the
    // enemy and the hand is used; at 6 below it is 0.5 under the enemy, and the throw starts
    // there.
    const Case cases[] = {{"camera 4 below: the hand", 4, true}, {"camera 6 below: camera + 5.5", 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // 100 is a stop value, so the routine throws nothing by itself and the single child of
        // Flying() comes from the direct call to Fire.
        Enemy* enemy = BuildEnemy(std::vector<float>{100});
        ASSERT_NE(enemy, nullptr);
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        const float enemyY = enemy->transform().position().y;
        Vector3 camPos = cam->transform().position();
        cam->transform().SetPosition(Vector3(camPos.x, enemyY - c.cameraBelow, camPos.z));
        enemy->AttackStart();
        enemy->Fire();
        ASSERT_EQ(Flying().childCount(), 1);
        const Vector3 p = Flying().GetChild(0)->position();
        const Vector3 hand = enemy->m_handAnchor->position();
        const float wantY = c.fromHand ? hand.y : enemyY - c.cameraBelow + 5.5f;
        // Sideways the throw starts at the hand, but in depth it takes the plane of the knight's
        // head.
        EXPECT_TRUE(Near(p, Vector3(hand.x, wantY, Knight()._HeadTransform()->position().z)))
            << p.x << " " << p.y << " " << p.z;
        // Aimed at the knight's head: it flies towards it.
        Engine::RunFrames(3);
        Projectile* proj = Flying().GetChild(0)->gameObject().GetComponent<Projectile>();
        ASSERT_NE(proj, nullptr);
        const Vector3 v = proj->m_rigidBody->velocity();
        const Vector3 to = Knight()._HeadTransform()->position() - p;
        EXPECT_NEAR(glm::length(v), enemy->m_fProjectileSpeed, 0.05f);
        // A dot product above 0.999 allows about 2.5 degrees between flight and aim.
        EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(to)), 0.999f);
    }
}

// Fire is called directly, as if a throw already under way came due after the change. AttackStart
// goes first, so that each condition meets a running attack, and both the flying objects and the
// sounds have to stay at zero.
TEST_F(EnemyTest, NoThrowAfterAStopOrDeathOrAtADeadKnightOrWithoutACamera) {
    struct Case {
        const char* name;
        void (*before)(Enemy&, Player&);
    };
    const Case cases[] = {
        {"after StopAttack", [](Enemy& e, Player&) { e.StopAttack(); }},
        {"after Dead", [](Enemy& e, Player&) { e.Dead(); }},
        {"at a dead knight", [](Enemy&, Player& p) { p.m_bIsDead = true; }},
        {"without a main camera", [](Enemy&, Player&) { Camera::main()->gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Enemy* enemy = BuildEnemy(std::vector<float>{100});
        ASSERT_NE(enemy, nullptr);
        enemy->AttackStart();
        c.before(*enemy, Knight());
        enemy->Fire();
        EXPECT_EQ(Flying().childCount(), 0);
        EXPECT_TRUE(ThrowTimes().empty());
    }
}

TEST_F(EnemyTest, DeathTiltsTheEnemyAndThrowsItsHeadUpSpinning) {
    Enemy* enemy = BuildEnemy(std::vector<float>{0.5f}, ENEMY_CATEGORY::BULKY);
    ASSERT_NE(enemy, nullptr);
    enemy->AttackStart();
    Alert().color = Color(1, 0, 0, 1);
    // Read before Dead, because the death tilts the enemy and would carry the head's position with
    // it.
    const Vector3 anchor = enemy->_HeadPosition();
    Transform* enemies = enemy->transform().parent();
    const int before = enemies->childCount();
    const Vector3 euler = enemy->transform().localEulerAngles();
    enemy->Dead();
    EXPECT_FALSE(enemy->IsRoutineRunning("FireRoutine"));
    EXPECT_FALSE(enemy->m_headMesh->gameObject().activeSelf());
    ASSERT_EQ(enemies->childCount(), before + 1);
    // The thrown head is a new object beside the enemy under the same parent. As the last child
    // added, it sits at the index that was the count before.
    GameObject& head = enemies->GetChild(before)->gameObject();
    EXPECT_TRUE(Near(head.transform().position(), Vector3(anchor.x, anchor.y, -9)));
    Rigidbody* body = head.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    // The upward push is an impulse of 7.5, so the speed depends on the mass: a body of mass 1.5
    // would leave at 5.
    EXPECT_TRUE(Near(body->velocity(), Vector3(0, 7.5f / body->mass(), 0)));
    EXPECT_GT(glm::length(body->angularVelocity()), 0.1f);
    EXPECT_FLOAT_EQ(Alert().color.a, 0);
    EXPECT_FLOAT_EQ(Alert().color.g, 1);
    RunFor(0.6f);
    const Vector3 after = enemy->transform().localEulerAngles();
    const Quaternion want = QuaternionFromEuler(Vector3(enemy->m_deathXRotation, euler.y, euler.z));
    // Rotations are compared as quaternions because one rotation can be written with different
    // Euler angles. The absolute value is needed since q and -q are the same rotation.
    EXPECT_GT(std::fabs(glm::dot(enemy->transform().localRotation(), want)), 0.9999f)
        << after.x << " " << after.y << " " << after.z;
    RunFor(2);
    // A bulky enemy's throw is heard under this sound; the default name would be absent in any
    // case.
    EXPECT_TRUE(ThrowTimes("barrel_fire_").empty());
}

}  // namespace
