// The wall traps' cycles, switching off, breaking and contacts; the footholds' capture
// and the foothold sequence.
#include <gtest/gtest.h>

#include "ActorsFixture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"
#include "stage/Foothold.h"
#include "stage/Trap.h"
#include "stage/TrapCollider.h"

using namespace actors_test;

namespace {

// Advances game time over a built tower and checks what traps and footholds do by reading
// positions, recorded sounds, running routines and collider states. Trap cases enter either
// through ActiveTrap, which starts and stops a cycle, or through a TrapCollider touched by the
// knight's body. FootholdTest derives from TrapTest, so both work on the same m_mgr and the same
// Body() helper, and it then rebuilds the tower with levels of its own. Where a case calls
// Restart(), the tower has to be built again and m_mgr reassigned before anything else is used.
constexpr float kFrame = 1.0f / 60.0f;

class TrapTest : public ActorsFixture {
protected:
    void SetUp() override {
        ActorsFixture::SetUp();
        m_mgr = BuildTower({});
        // A fatal failure in SetUp keeps the test body from running, so the bodies use m_mgr
        // without checking it.
        ASSERT_NE(m_mgr, nullptr);
    }
    // Every call asks the factory for another trap, so a test keeps the returned reference instead
    // of calling again.
    SpearTrap& Spear() {
        GameObject* g = CastleFactory::getInstance()->CreateSpearTrap(60, true, LADDER_CATEGORY::NORMAL);
        return *g->GetComponent<SpearTrap>();
    }
    RollerTrap& Roller(bool faceLeft = true) {
        GameObject* g = CastleFactory::getInstance()->CreateRollerTrap(61, faceLeft, LADDER_CATEGORY::NORMAL);
        return *g->GetComponent<RollerTrap>();
    }
    // A collider of the knight's body.
    Collider& Body() {
        // The tag and layer are written on each call, so a test that wants another tag must set it
        // after calling Body(). A collider is added only if the knight has none yet.
        GameObject& knight = Knight().gameObject();
        knight.SetTag("Player");
        knight.SetLayer(Layers::Player);
        if (Collider* c = knight.GetComponent<Collider>()) return *c;
        return knight.AddComponent<BoxCollider>();
    }
    // Depends on the order of the trap's children: index 1 is the part the cycle moves or turns.
    static Transform& MovingPart(Trap& t) { return *t.transform().GetChild(1); }
    LevelMgr* m_mgr = nullptr;
};

TEST_F(TrapTest, ASpearCycleLastsItsWaitsPlusAFrame) {
    SpearTrap& spear = Spear();
    // The moments sampled below hold only for this speed and wait, so a changed default fails here
    // rather than as a puzzling position later.
    ASSERT_FLOAT_EQ(spear.m_fPushBackSpeed, 2);
    ASSERT_FLOAT_EQ(spear.m_fWaitTime, 1);
    Transform& part = MovingPart(spear);
    EXPECT_TRUE(Near(part.localPosition(), SpearTrap::kRestPosition));
    spear.ActiveTrap(true);
    RunFor(0.5f + 0.5f);  // pulled back, waiting
    EXPECT_NEAR(part.localPosition().z, -1, 1e-4f);
    RunFor(1.0f + 0.25f);  // out, holding
    EXPECT_NEAR(part.localPosition().z, 3, 1e-4f);
    // This brings the run to 8.25 s. Pulls fall at 0 s and about 4.27 s, with a third due only
    // near 8.53 s, so there is one full period to measure.
    RunFor(6);
    std::vector<float> pulls;
    for (const PlayRecord& r : Played("spear_pull")) {
        EXPECT_EQ(r.source, spear.m_audioSource->id()) << "on the trap's own source";
        EXPECT_FLOAT_EQ(r.volume, 0.5f);
        pulls.push_back(r.time);
    }
    ASSERT_GE(pulls.size(), 2u);
    // The tolerance is half a frame, so the extra frame matters: a period of exactly 4.25 s would
    // be a whole frame off and fail.
    EXPECT_NEAR(pulls[1] - pulls[0], 4.25f + kFrame, 0.5f * kFrame);
    // Each thrust heard once, at full volume, between two pulls.
    size_t thrusts = 0;
    // The exact comparison of the clip name counts thrusts alone, whatever else is returned for
    // this name.
    for (const PlayRecord& r : Played("spear"))
        if (r.clip == "spear") {
            EXPECT_FLOAT_EQ(r.volume, 1.0f);
            EXPECT_GT(r.time, pulls[0]);
            ++thrusts;
        }
    // The latest pull may still be waiting for its thrust when the run stops, so the count may be
    // one below the pulls but no lower.
    EXPECT_GE(thrusts, pulls.size() - 1);
    EXPECT_LE(thrusts, pulls.size());
}

TEST_F(TrapTest, ASecondStartRestartsTheCycleInsteadOfRunningTwo) {
    SpearTrap& spear = Spear();
    spear.ActiveTrap(true);
    spear.ActiveTrap(true);
    // Five seconds hold one repeat, due at about 4.27 s, but not a second one. Two cycles side by
    // side would give four pulls instead of three.
    RunFor(5);
    // Both starts pull at once; then one cycle, one pull at its end.
    EXPECT_EQ(Played("spear_pull").size(), 3u);
}

TEST_F(TrapTest, ASpearSwitchedOffMidThrustRestsAtOnce) {
    SpearTrap& spear = Spear();
    Transform& part = MovingPart(spear);
    // The trap is started by a message sent to the tower's first child, so this also checks that
    // it hangs below that child and answers to the name ActiveTrap.
    BroadcastMessage(m_mgr->transform().GetChild(0)->gameObject(), "ActiveTrap", true,
                     SendMessageOptions::DontRequireReceiver);
    EXPECT_TRUE(spear.IsRoutineRunning("Trap"));
    RunFor(1.5f + 0.2f);
    // At rest z is 0.3, so a value above 0.5 proves that the part is on its way out. Without this
    // the rest checks below could pass with nothing to reset.
    ASSERT_GT(part.localPosition().z, 0.5f);
    spear.ActiveTrap(false);
    EXPECT_TRUE(Near(part.localPosition(), Vector3(0, 1.25f, 0.3f)));
    // A tween or routine left alive would carry the part away from rest during these two seconds.
    RunFor(2);
    EXPECT_TRUE(Near(part.localPosition(), Vector3(0, 1.25f, 0.3f)));
    EXPECT_FALSE(spear.IsRoutineRunning("Trap"));
}

TEST_F(TrapTest, ARollerSpinsWithoutEndUntilSwitchedOff) {
    for (bool faceLeft : {true, false}) {
        SCOPED_TRACE(faceLeft);
        RollerTrap& roller = Roller(faceLeft);
        EXPECT_NE(roller.name().find("RollerTrap"), std::string::npos);
        Transform& part = MovingPart(roller);
        roller.ActiveTrap(true);
        Quaternion last = part.localRotation();
        int moved = 0;
        for (int i = 0; i < 40; ++i) {
            RunFor(0.25f);  // 10 s in all: many loops
            // The absolute value is needed because q and -q are the same rotation. A dot product
            // of 0.99999 means a turn of about half a degree, and anything smaller counts as
            // standing still.
            if (std::fabs(glm::dot(last, part.localRotation())) < 0.99999f) ++moved;
            last = part.localRotation();
        }
        EXPECT_EQ(moved, 40);
        EXPECT_TRUE(Tweens::IsTweening(&part));
        roller.ActiveTrap(false);
        EXPECT_FALSE(Tweens::IsTweening(&part));
        // Switched off, the part must show a plain yaw equal to that of the trap's first child,
        // with no roll left over. The expected angle is read from the trap, so the check serves
        // both facings.
        const float yaw = roller.transform().GetChild(0)->localEulerAngles().y;
        EXPECT_GT(std::fabs(glm::dot(part.localRotation(), QuaternionFromEuler(Vector3(0, yaw, 0)))), 0.99999f);
    }
}

TEST_F(TrapTest, ATouchEndsTheRunOrBreaksTheTrapInFever) {
    // The fields roller, fever, dead and tag set up the touch; broken and rollerHits are the
    // expected result. The dead and untagged rows run with fever on, so the trap would break if
    // either condition were not respected.
    struct Case {
        const char* name;
        bool roller;
        bool fever;
        bool dead;
        const char* tag;
        bool broken;
        size_t rollerHits;
    };
    const Case cases[] = {
        {"fever breaks a roller", true, true, false, "Player", true, 0},
        {"fever breaks a spear", false, true, false, "Player", true, 0},
        {"a roller hit is heard", true, false, false, "Player", false, 1},
        {"a spear hit is silent", false, false, false, "Player", false, 0},
        {"a dead knight is ignored", true, true, true, "Player", false, 0},
        {"another tag is ignored", true, true, false, "Untagged", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own tower, so a broken trap or a dead knight cannot carry over into
        // the next row.
        Restart();
        m_mgr = BuildTower({});
        ASSERT_NE(m_mgr, nullptr);
        Trap& trap = c.roller ? static_cast<Trap&>(Roller()) : static_cast<Trap&>(Spear());
        // The cycle must be running before the touch, or the check that breaking stops it would
        // prove nothing.
        trap.ActiveTrap(true);
        Player& knight = Knight();
        knight.m_bIsFever = c.fever;
        knight.m_bIsDead = c.dead;
        Collider& body = Body();
        body.gameObject().SetTag(c.tag);
        ASSERT_EQ(trap.m_trapColliders.size(), 1u);
        TrapCollider& col = *trap.m_trapColliders[0];
        // Drops the sounds of building and starting the trap, so the counts below belong to the
        // touch.
        Audio::ClearRecord();
        // Called directly, without physics, so the outcome depends only on the row's state. The
        // route through real contacts has its own test below.
        col.OnCollisionEnter(body);
        EXPECT_EQ(Played("roller_hit").size(), c.rollerHits);
        auto destroyed = Played("trap_destroy");
        EXPECT_EQ(destroyed.size(), c.broken ? 1u : 0u);
        if (c.broken) {
            EXPECT_FLOAT_EQ(destroyed[0].volume, 0.8f);
        }
        EXPECT_EQ(trap.m_mesh->enabled(), !c.broken);
        EXPECT_EQ(col.GetComponent<BoxCollider>()->enabled(), !c.broken);
        // A roller runs as a tween and a spear as the routine "Trap", so either one counts as a
        // cycle still going.
        EXPECT_EQ(Tweens::IsTweening(&MovingPart(trap)) || trap.IsRoutineRunning("Trap"), !c.broken) << "stopped";
        if (c.broken) {
            // The effect belongs to the knight, not to the trap, and has to be moved to the trap's
            // breaking point before it plays.
            ParticleSystem& fx = *knight.m_trapBrokenParticle;
            EXPECT_TRUE(fx.isPlaying());
            EXPECT_TRUE(Near(fx.transform().position(), trap.m_transformBroken->position()));
            trap.ActiveTrap(true);  // a resumed run repairs it
            EXPECT_TRUE(trap.m_mesh->enabled());
            EXPECT_TRUE(col.GetComponent<BoxCollider>()->enabled());
        }
    }
}

TEST_F(TrapTest, TheKnightsBodyMeetsATrapThroughPhysics) {
    RollerTrap& roller = Roller();
    Knight().m_bIsFever = true;
    Collider& body = Body();
    Rigidbody& rb = body.gameObject().AddComponent<Rigidbody>();
    // A kinematic body is not moved by gravity or impacts, so it stays where it is placed.
    rb.SetIsKinematic(true);
    TrapCollider& col = *roller.m_trapColliders[0];
    body.transform().SetPosition(col.transform().position());
    RunFor(0.1f);
    EXPECT_FALSE(roller.m_mesh->enabled()) << "broken by the touch";
}

// ---- footholds ----

class FootholdTest : public TrapTest {
protected:
    void SetUp() override {
        TrapTest::SetUp();
        Rebuild();
    }
    // Three levels: footholds 0 and 1, then the top.
    void Rebuild() {
        using C = CASTLE_CATEGORY;
        std::vector<LevelDataPtr> levels;
        // Every level carries a foothold, and the last one forms the top, which the tests tell
        // apart by "Top" in its name.
        for (int n = 0; n < 3; ++n) levels.push_back(Level({C::CASTLE, C::FOOTHOLD}, ENEMY_CATEGORY::ARCHER));
        RebuildTower(*m_mgr, levels);
    }
    std::vector<Foothold*> Footholds() {
        std::vector<Foothold*> out;
        Transform& castle = *m_mgr->transform().GetChild(0);
        // Only direct children of the castle are searched; a foothold nested deeper would not be
        // found.
        for (int i = 0; i < castle.childCount(); ++i)
            if (Foothold* f = castle.GetChild(i)->gameObject().GetComponent<Foothold>()) out.push_back(f);
        return out;
    }
};

TEST_F(FootholdTest, TheKnightsBodyCapturesAFootholdOnceAndStartsTheSequence) {
    auto holds = Footholds();
    ASSERT_GE(holds.size(), 2u);
    Foothold* hold = nullptr;
    for (Foothold* f : holds)
        if (f->name().find("Top") == std::string::npos) hold = f;
    ASSERT_NE(hold, nullptr);
    Collider& body = Body();
    body.gameObject().AddComponent<Rigidbody>().SetIsKinematic(true);
    body.gameObject().SetTag("Untagged");
    body.transform().SetPosition(hold->transform().position() + Vector3(0, 0.5f, 0));
    RunFor(0.1f);
    EXPECT_FALSE(hold->m_bIsCaptured) << "only the knight's body";
    // The body has to leave first: an entry is reported when an overlap begins, so changing the
    // tag while inside would bring no new one.
    body.transform().SetPosition(Vector3(0, -50, 0));
    RunFor(0.1f);
    body.gameObject().SetTag("Player");
    body.transform().SetPosition(hold->transform().position() + Vector3(0, 0.5f, 0));
    RunFor(0.1f);
    EXPECT_TRUE(hold->m_bIsCaptured);
    EXPECT_TRUE(m_mgr->IsRoutineRunning("GetFootholdRoutine"));
    // Out and in again a second later: the sequence is not begun anew.
    RunFor(0.9f);
    body.transform().SetPosition(Vector3(0, -50, 0));
    RunFor(0.1f);
    body.transform().SetPosition(hold->transform().position() + Vector3(0, 0.5f, 0));
    // The sequence takes 2.25 s of game time, its first 0.2 s in the kill's slow motion
    // (a quarter speed: 0.8 s), so it ends 2.85 s after the capture; one begun anew at the
    // second entry would end after 3.25 s.
    RunFor(1.9f);
    // The runs of 0.1, 0.9, 0.1 and 1.9 s put this check about 3.0 s after the capture, between
    // the two possible ends given above.
    EXPECT_EQ(m_mgr->m_iCurEnemyIdx, 1);
}

TEST_F(FootholdTest, ADeadKnightOrTheTopTakesItWithoutTheSequence) {
    for (bool top : {false, true}) {
        SCOPED_TRACE(top ? "the top" : "a dead knight");
        Restart();
        m_mgr = BuildTower({});
        ASSERT_NE(m_mgr, nullptr);
        Rebuild();
        Foothold* hold = nullptr;
        for (Foothold* f : Footholds())
            if ((f->name().find("Top") != std::string::npos) == top) hold = f;
        ASSERT_NE(hold, nullptr);
        // The knight is dead only in the round with an ordinary foothold, so each round has a
        // single reason for the sequence to stay away.
        Knight().m_bIsDead = !top;
        Collider& body = Body();
        hold->OnTriggerEnter(body);
        EXPECT_TRUE(hold->m_bIsCaptured);
        EXPECT_FALSE(m_mgr->IsRoutineRunning("GetFootholdRoutine"));
        // Longer than the whole sequence, so one started under another name would still show up as
        // a changed enemy index.
        RunFor(3);
        EXPECT_EQ(m_mgr->m_iCurEnemyIdx, 0);
    }
}

TEST_F(FootholdTest, TheSequenceHandsOverToTheNextEnemyAfterItsWaits) {
    m_mgr->GetFoothold(Knight());
    // The two samples bracket the handover: at about 2.217 s the index must still be 0, and at
    // about 2.267 s it must be 1.
    RunFor(2.25f - 2 * kFrame);
    EXPECT_EQ(m_mgr->m_iCurEnemyIdx, 0);
    RunFor(3 * kFrame);
    EXPECT_EQ(m_mgr->m_iCurEnemyIdx, 1);
    EXPECT_FLOAT_EQ(m_mgr->m_enemyCamPos.x, 1.45f) << "the enemy camera moved to the odd enemy";
    // A second foothold later: to index 2.
    m_mgr->GetFoothold(Knight());
    RunFor(2.3f);
    EXPECT_EQ(m_mgr->m_iCurEnemyIdx, 2);
}

}  // namespace
