/*
 * Checks ray casts, contact callbacks, bodies and joints by building small scenes of game objects
 * and reading back transforms, velocities and the log of a Probe. Box and Ball create the objects,
 * and time advances either through Steps, which moves the physics world alone, or through
 * Engine::RunFrames, which runs whole frames and is used where objects are destroyed or the time
 * scale matters. Engine and world are global, so the fixture resets both before each test. The
 * table fixtures derive from it and run one test body over many cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace {

// Fifty steps make one second, which the expected distances and speeds below build on.
constexpr float kDt = 0.02f;

// Hears the contact callbacks of its object.
class Probe : public Behaviour<Probe>, public PhysicsListener {
public:
    std::vector<std::string> log;  // "TriggerEnter:<other object's name>" ...
    // Runs on both kinds of enter, after the event is logged. Tests use it to destroy things in
    // the middle of a callback.
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& o) override { Hear("TriggerEnter", o); }
    void OnTriggerExit(Collider& o) override { log.push_back("TriggerExit:" + o.name()); }
    void OnCollisionEnter(Collider& o) override { Hear("CollisionEnter", o); }
    void OnCollisionExit(Collider& o) override { log.push_back("CollisionExit:" + o.name()); }
    int Count(const std::string& what) const {
        int n = 0;
        // rfind from position 0 matches only at the start, so "TriggerEnter" counts such events
        // whatever the other object is called.
        for (auto& l : log) n += l.rfind(what, 0) == 0;
        return n;
    }

private:
    void Hear(const char* what, Collider& o) {
        log.push_back(std::string(what) + ":" + o.name());
        // Must stay the last thing done here: the callback may destroy this probe, as
        // EngineResetInsideACallbackIsSafe does, and nothing of it may be touched afterwards.
        if (onEnter) onEnter(o);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Later in a test an Engine::Reset is enough by itself: the loop in
        // AColliderIsFoundWhereItsTransformPutItWhateverMovedIt does just that between cases and
        // goes on stepping.
        Engine::Reset();
        Physics::Reset();
        Physics::Install();
    }
    void TearDown() override { Engine::Reset(); }

    // A box without a Rigidbody, that is, scenery. The size is the full edge length, so the
    // default cube reaches 0.5 from its centre, and the expected hit distances follow from that.
    static GameObject& Box(const std::string& name, Vector3 pos, Vector3 size = Vector3(1), int layer = Layers::Default,
                           bool trigger = false) {
        GameObject& g = GameObject::Create(name);
        g.transform().SetPosition(pos);
        g.SetLayer(layer);
        auto& b = g.AddComponent<BoxCollider>();
        b.SetSize(size);
        b.SetIsTrigger(trigger);
        return g;
    }
    // A sphere with a Rigidbody: moved by its transform when kinematic, by the simulation when
    // not.
    static GameObject& Ball(const std::string& name, Vector3 pos, float radius, bool kinematic, bool gravity) {
        GameObject& g = GameObject::Create(name);
        g.transform().SetPosition(pos);
        g.AddComponent<SphereCollider>().SetRadius(radius);
        auto& rb = g.AddComponent<Rigidbody>();
        rb.SetIsKinematic(kinematic);
        rb.SetUseGravity(gravity);
        return g;
    }
    // Calls the world directly, without an engine frame around it. Tests that destroy objects run
    // frames for that.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) Physics::Step(kDt);
    }
};

// ---- ray casts ----

struct RayCase {
    const char* label;
    Vector3 from;
    Vector3 toOrDir;
    float maxDistance;  // < 0: a segment cast from `from` to `toOrDir`
    unsigned mask;
    const char* expect;  // object hit, or "" for none
    // Compared only when a hit is expected; the rows that expect none put 0.
    float distance;
};
// gtest shows a parameter beside each test's name: the label, not the raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.label; }

class RayTable : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

// The trigger shares the Terrain layer with Ground and lies in front of it. If triggers counted,
// the rows with the Terrain mask that start at the origin would report 1.5 and not 5.5.
TEST_P(RayTable, FirstHitHonoursMaskTriggersAndLength) {
    // Along +z: a trigger, then boxes on three layers; faces at 1.5, 3.5, 5.5, 7.5.
    Box("Trigger", {0, 0, 2}, Vector3(1), Layers::Terrain, true);
    Box("Wall", {0, 0, 4}, Vector3(1), Layers::Default);
    Box("Ground", {0, 0, 6}, Vector3(1), Layers::Terrain);
    GameObject& body = Box("Body", {0, 0, 8}, Vector3(1), Layers::Player);
    body.SetTag("Player");
    const RayCase& c = GetParam();
    RaycastHit hit;
    // A negative length selects the segment cast, where toOrDir is the end point; otherwise it is
    // a direction.
    bool got = c.maxDistance < 0 ? Physics::Linecast(c.from, c.toOrDir, c.mask, hit)
                                 : Physics::Raycast(c.from, c.toOrDir, c.maxDistance, c.mask, hit);
    if (std::string(c.expect).empty()) {
        EXPECT_FALSE(got);
        // A miss must leave no collider in the hit.
        EXPECT_EQ(hit.collider, nullptr);
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject()->name(), c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // Holds because the rays that hit run along +z. For PlayerAndTerrain, 6.8 + 0.7 gives the face
    // of Body at 7.5; the start already lies beyond Ground, which ends at 6.5.
    EXPECT_NEAR(hit.point.z, c.from.z + c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_EQ(hit.tag(), hit.gameObject()->tag());
}

// The rows work in pairs around a limit: the Body face is at 7.5, so a length of 7.4 misses and
// 7.6 hits, and the Wall face at 3.5 does the same for segments to 3.4 and 3.6. A direction of
// length 7 still gives 3.5, so distances are in world units and not in multiples of the direction.
// A zero direction is a plain miss.
INSTANTIATE_TEST_SUITE_P(
    Physics, RayTable,
    ::testing::Values(
        RayCase{"SkipsTrigger", {0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, "Wall", 3.5f},
        RayCase{"UnitLengthNotNeeded", {0, 0, 0}, {0, 0, 7}, 100, Physics::AllLayers, "Wall", 3.5f},
        RayCase{"MaskSkipsWall", {0, 0, 0}, {0, 0, 1}, 100, Layers::Mask(Layers::Terrain), "Ground", 5.5f},
        RayCase{"PlayerAndTerrain", {0, 0, 6.8f}, {0, 0, 1}, 100,
                Layers::Mask(Layers::Player) | Layers::Mask(Layers::Terrain), "Body", 0.7f},
        RayCase{"TooShort", {0, 0, 0}, {0, 0, 1}, 7.4f, Layers::Mask(Layers::Player), "", 0},
        RayCase{"JustLongEnough", {0, 0, 0}, {0, 0, 1}, 7.6f, Layers::Mask(Layers::Player), "Body", 7.5f},
        RayCase{"NoLayerMatches", {0, 0, 0}, {0, 0, 1}, 100, Layers::Mask(Layers::MovingLadder), "", 0},
        RayCase{"Misses", {3, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, "", 0},
        RayCase{"ZeroDirection", {0, 0, 0}, {0, 0, 0}, 100, Physics::AllLayers, "", 0},
        RayCase{"SegmentShort", {0, 0, 0}, {0, 0, 3.4f}, -1, Physics::AllLayers, "", 0},
        RayCase{"SegmentReaches", {0, 0, 0}, {0, 0, 3.6f}, -1, Physics::AllLayers, "Wall", 3.5f},
        RayCase{"SegmentMasked", {0, 0, 0}, {0, 0, 6}, -1, Layers::Mask(Layers::Terrain), "Ground", 5.5f}),
    [](const auto& info) { return std::string(info.param.label); });

// The boxes are created out of order, so creation order cannot pass for sorting. Their faces lie
// at 1.5, 4.5 and 8.5, and the trigger between Near and Mid must not appear.
TEST_F(PhysicsTest, RaycastAllIsSortedAndSkipsTriggers) {
    Box("Far", {0, 0, 9});
    Box("Trigger", {0, 0, 3}, Vector3(1), Layers::Default, true);
    Box("Near", {0, 0, 2});
    Box("Mid", {0, 0, 5});
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject()->name(), "Near");
    EXPECT_EQ(hits[1].gameObject()->name(), "Mid");
    EXPECT_EQ(hits[2].gameObject()->name(), "Far");
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_LT(hits[1].distance, hits[2].distance);
}

TEST_F(PhysicsTest, StaticColliderFollowsItsTransform) {
    GameObject& box = Box("Trap", {0, 0, 0});
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10));
    box.transform().SetPosition({5, 0, 0});
    Steps(1);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 5, 0}, {0, -1, 0}, 10, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    // Moved by a parent, scaled: the world pose and the scale count.
    GameObject& parent = GameObject::Create("Parent");
    // Passing false keeps the local values and not the world pose. With a local position of zero
    // the box then sits exactly on its parent.
    box.transform().SetParent(&parent.transform(), false);
    box.transform().SetLocalPosition({0, 0, 0});
    parent.transform().SetPosition({-4, 0, 0});
    parent.transform().SetLocalScale(Vector3(3));
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({-4, 5, 0}, {0, -1, 0}, 10, Physics::AllLayers, hit));
    // Half the unit cube times the parent's scale of 3 puts the top at 1.5.
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
}

// Each step takes a collider's pose only when its transform changed: every road by which
// the pose changes must reach the world, or a ray finds the collider where it was.
TEST_F(PhysicsTest, AColliderIsFoundWhereItsTransformPutItWhateverMovedIt) {
    struct Case {
        const char* label;
        std::function<void(GameObject& box, GameObject& holder)> move;
        Vector3 at;  // where the box's centre must be found
    };
    const Case cases[] = {
        {"its holder moves", [](GameObject&, GameObject& h) { h.transform().SetPosition({3, 0, 0}); }, {6, 0, 0}},
        {"re-parented, world pose kept, then the new holder moves",
         [](GameObject& b, GameObject&) {
             GameObject& other = GameObject::Create("Other");
             other.transform().SetPosition({-3, 0, 0});
             // The box stays at x = 3 while Other is at -3, so its local offset becomes 6. When
             // Other goes to -10, the box must be found at -4.
             b.transform().SetParent(&other.transform(), true);
             other.transform().SetPosition({-10, 0, 0});
         },
         {-4, 0, 0}},
        {"moved while switched off, then on",
         [](GameObject& b, GameObject&) {
             // The move happens while the collider is off, with steps before and after it, so the
             // new pose has to be picked up when it is switched on again.
             b.GetComponent<BoxCollider>()->SetEnabled(false);
             Steps(1);
             b.transform().SetPosition({4, 0, 0});
             Steps(1);
             b.GetComponent<BoxCollider>()->SetEnabled(true);
         },
         {4, 0, 0}},
        {"its holder moved while inactive, then active",
         [](GameObject&, GameObject& h) {
             // Same idea through the parent: the holder is inactive when it moves up by 5, and the
             // box, 3 to its side, must appear at {3, 5, 0}.
             h.SetActive(false);
             Steps(1);
             h.transform().SetPosition({0, 5, 0});
             Steps(1);
             h.SetActive(true);
         },
         {3, 5, 0}},
        {"its holder turns", [](GameObject&, GameObject& h) { h.transform().SetEulerAngles({0, 0, 90}); }, {0, 3, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // Each case starts from an empty scene; a box left by the one before could answer the ray
        // at x = 3.
        Engine::Reset();
        GameObject& holder = GameObject::Create("Holder");
        GameObject& box = Box("Box", {3, 0, 0});
        box.transform().SetParent(&holder.transform(), true);
        Steps(2);  // the pose taken and seen unchanged once
        k.move(box, holder);
        Steps(1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(k.at + Vector3(0, 0, -5), {0, 0, 1}, 10, Physics::AllLayers, hit));
        EXPECT_EQ(hit.gameObject(), &box);
        // The ray comes from -z, so it meets the box half an edge before its centre.
        EXPECT_NEAR(hit.point.z, k.at.z - 0.5f, 1e-3f);
        EXPECT_FALSE(Physics::Raycast(Vector3(3, 0, -5), {0, 0, 1}, 10));  // nothing left behind
    }
}

TEST_F(PhysicsTest, QueriesSeeMovesOfTheSameFrameWithoutAStep) {
    GameObject& box = Box("Ladder", {0, 0, 0});
    Engine::RunFrames(1);
    box.transform().SetPosition({0, 10, 0});
    Engine::RunFrames(1);  // the next frame's query syncs once, even before a fixed step runs
    // The ray ends at 20 - 15 = 5, and the top of the box in its old place was at 0.5. Only the
    // moved box, with its top at 10.5, can be hit.
    EXPECT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 15));
}

// ---- contacts and triggers ----

enum class Mover { KinematicCapsule, StaticBox, DynamicBall };
enum class Target { StaticTrigger, StaticSolid, KinematicCapsule };

// One pairing of a moving and a resting object, with the callbacks expected as the one passes
// right through the other.
struct ContactCase {
    const char* label;
    Mover mover;
    Target target;
    const char* enter;  // "" when the pair must stay silent
    const char* exit;
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.label; }

class ContactTable : public PhysicsTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactTable, PassingThroughFiresEnterOnceAndExitOnce) {
    const ContactCase& c = GetParam();
    GameObject& target = GameObject::Create("Target");
    if (c.target == Target::KinematicCapsule) {
        target.AddComponent<CapsuleCollider>();
        target.AddComponent<Rigidbody>().SetIsKinematic(true);
    } else {
        // The same box serves as trigger or as solid, and it has no Rigidbody either way.
        target.AddComponent<BoxCollider>().SetIsTrigger(c.target == Target::StaticTrigger);
    }
    auto& targetProbe = target.AddComponent<Probe>();

    GameObject& mover = GameObject::Create("Mover");
    mover.SetTag("Player");
    mover.transform().SetPosition({-4, 0, 0});
    // Stays null for the static box; it is used further down for the dynamic ball alone.
    Rigidbody* rb = nullptr;
    switch (c.mover) {
        case Mover::KinematicCapsule:
            mover.AddComponent<CapsuleCollider>().SetRadius(0.3f);
            rb = &mover.AddComponent<Rigidbody>();
            rb->SetIsKinematic(true);
            break;
        case Mover::StaticBox: mover.AddComponent<BoxCollider>().SetSize(Vector3(0.6f)); break;
        case Mover::DynamicBall:
            mover.AddComponent<SphereCollider>().SetRadius(0.3f);
            rb = &mover.AddComponent<Rigidbody>();
            rb->SetUseGravity(false);
            break;
    }
    auto& moverProbe = mover.AddComponent<Probe>();
    if (c.mover == Mover::DynamicBall) {
        Steps(1);
        rb->SetVelocity({4, 0, 0});
    }
    // Both ways of moving cover the same ground: 100 steps of 0.08, or a speed of 4 for 2 seconds,
    // take the mover from -4 to about 4.
    for (int i = 0; i < 100; ++i) {
        if (c.mover != Mover::DynamicBall) mover.transform().Translate({0.08f, 0, 0}, Space::World);
        Physics::Step(kDt);
    }
    // Makes sure the mover really came out on the far side; otherwise a missing exit would prove
    // nothing.
    ASSERT_GT(mover.transform().position().x, 3.5f);
    if (std::string(c.enter).empty()) {
        EXPECT_TRUE(targetProbe.log.empty());
        EXPECT_TRUE(moverProbe.log.empty());
        return;
    }
    // A dynamic ball bounces off a solid; here only the trigger lets it through.
    EXPECT_EQ(targetProbe.log, (std::vector<std::string>{std::string(c.enter) + ":Mover", std::string(c.exit) + ":Mover"}));
    // Both sides hear the contact, each with the other's name. Comparing the whole log also rules
    // out a second enter during the many steps of overlap.
    EXPECT_EQ(moverProbe.log, (std::vector<std::string>{std::string(c.enter) + ":Target", std::string(c.exit) + ":Target"}));
}

// The silent rows are pairs in which neither side is simulated: two kinematic bodies, or two
// colliders without any body. A kinematic body against scenery does report.
INSTANTIATE_TEST_SUITE_P(
    Physics, ContactTable,
    ::testing::Values(
        ContactCase{"KinematicIntoTrigger", Mover::KinematicCapsule, Target::StaticTrigger, "TriggerEnter", "TriggerExit"},
        ContactCase{"KinematicThroughStaticBox", Mover::KinematicCapsule, Target::StaticSolid, "CollisionEnter",
                    "CollisionExit"},
        ContactCase{"TweenedBoxThroughKinematic", Mover::StaticBox, Target::KinematicCapsule, "CollisionEnter",
                    "CollisionExit"},
        ContactCase{"DynamicThroughTrigger", Mover::DynamicBall, Target::StaticTrigger, "TriggerEnter", "TriggerExit"},
        ContactCase{"KinematicPairsStaySilent", Mover::KinematicCapsule, Target::KinematicCapsule, "", ""},
        ContactCase{"SceneryPairsStaySilent", Mover::StaticBox, Target::StaticTrigger, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// How the collider inside the trigger goes away.
enum class Leave { DisableCollider, DeactivateObject, DestroyObject, DestroyCollider };
// Used both for gtest's printed parameters and for the test names, so the texts have to be valid
// and distinct as parts of a name.
const char* LeaveName(Leave l) {
    switch (l) {
        case Leave::DisableCollider: return "DisableCollider";
        case Leave::DeactivateObject: return "DeactivateObject";
        case Leave::DestroyObject: return "DestroyObject";
        case Leave::DestroyCollider: return "DestroyCollider";
    }
    return "?";
}
void PrintTo(Leave l, std::ostream* os) { *os << LeaveName(l); }

class LeaveTable : public PhysicsTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(LeaveTable, ColliderThatGoesFiresExitOnTheOtherSide) {
    GameObject& trigger = Box("Foothold", {0, 0, 0}, Vector3(2), Layers::Default, true);
    auto& probe = trigger.AddComponent<Probe>();
    GameObject& knight = Ball("Knight", {0, 0, 0}, 0.3f, true, false);
    Engine::RunFrames(2);
    // The knight stands inside the trigger from the start and never moves, so the overlap alone
    // must produce the enter.
    ASSERT_EQ(probe.log, std::vector<std::string>{"TriggerEnter:Knight"});
    switch (GetParam()) {
        case Leave::DisableCollider: knight.GetComponent<SphereCollider>()->SetEnabled(false); break;
        case Leave::DeactivateObject: knight.SetActive(false); break;
        case Leave::DestroyObject: Object::Destroy(knight); break;
        case Leave::DestroyCollider: Object::Destroy(*knight.GetComponent<SphereCollider>()); break;
    }
    // Whole frames and not bare steps, so that destroyed objects are really taken away before the
    // check.
    Engine::RunFrames(3);
    // The exit must come however the knight left, and the collider passed to it must still be able
    // to give its name, even when its object was destroyed.
    EXPECT_EQ(probe.log, (std::vector<std::string>{"TriggerEnter:Knight", "TriggerExit:Knight"}));
    // No pair may stay on record for a collider that is gone.
    EXPECT_EQ(Physics::ContactPairCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Physics, LeaveTable,
                         ::testing::Values(Leave::DisableCollider, Leave::DeactivateObject, Leave::DestroyObject,
                                           Leave::DestroyCollider),
                         [](const auto& info) { return std::string(LeaveName(info.param)); });

TEST_F(PhysicsTest, ReenabledColliderEntersAgain) {
    GameObject& trigger = Box("Foothold", {0, 0, 0}, Vector3(2), Layers::Default, true);
    auto& probe = trigger.AddComponent<Probe>();
    GameObject& knight = Ball("Knight", {0, 0, 0}, 0.3f, true, false);
    Steps(1);
    knight.SetActive(false);
    Steps(1);
    knight.SetActive(true);
    Steps(1);
    // Switching the object off ends the contact, so the next activation counts as a new one and
    // not as a continued overlap.
    EXPECT_EQ(probe.log,
              (std::vector<std::string>{"TriggerEnter:Knight", "TriggerExit:Knight", "TriggerEnter:Knight"}));
}

TEST_F(PhysicsTest, DestroyingTheOtherInsideEnterIsSafe) {
    GameObject& trigger = Box("Foothold", {0, 0, 0}, Vector3(2), Layers::Default, true);
    auto& probe = trigger.AddComponent<Probe>();
    // Both knights enter in the same step; the first callback destroys both of them and the
    // foothold's own collider.
    Ball("KnightA", {0, 0, 0}, 0.3f, true, false);
    Ball("KnightB", {0.2f, 0, 0}, 0.3f, true, false);
    probe.onEnter = [&](Collider& other) {
        // Runs for both enters. Find may come back empty the second time, hence the test before
        // destroying.
        for (const char* n : {"KnightA", "KnightB"})
            if (GameObject* g = GameObject::Find(n)) Object::Destroy(*g);
        other.SetEnabled(false);
        trigger.GetComponent<BoxCollider>()->SetEnabled(false);
    };
    Engine::RunFrames(4);
    EXPECT_EQ(GameObject::Find("KnightA"), nullptr);
    EXPECT_EQ(GameObject::Find("KnightB"), nullptr);
    EXPECT_EQ(probe.Count("TriggerEnter"), 2);  // both were queued before the first callback ran
    EXPECT_EQ(Physics::ContactPairCount(), 0);
    // The foothold object itself lives on, but its collider was switched off and so no longer
    // counts.
    EXPECT_EQ(Physics::ColliderCount(), 0);
}

TEST_F(PhysicsTest, EngineResetInsideACallbackIsSafe) {
    GameObject& trigger = Box("Foothold", {0, 0, 0}, Vector3(2), Layers::Default, true);
    auto& probe = trigger.AddComponent<Probe>();
    Ball("Knight", {0, 0, 0}, 0.3f, true, false);
    // Kept outside the probe, whose own log is gone after the reset.
    int calls = 0;
    probe.onEnter = [&](Collider&) {
        // Counted before the reset: the callback is stored in the probe and is destroyed with it
        // while still running, so nothing it holds may be used after that.
        ++calls;
        Engine::Reset();  // every object, the probe included, is gone when this returns
    };
    Physics::Step(kDt);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Physics::ColliderCount(), 0);
    EXPECT_EQ(Physics::BodyCount(), 0);
    // One more step over the emptied world, to show that nothing queued earlier still points at
    // the old objects.
    Physics::Step(kDt);
}

// ---- bodies ----

TEST_F(PhysicsTest, BodyFallsAndComesToRestOnABox) {
    Box("Floor", {0, 0, 0}, {10, 1, 10});
    GameObject& ball = Ball("Ball", {0, 5, 0}, 0.5f, false, true);
    auto& probe = ball.AddComponent<Probe>();
    Steps(20);
    float y = ball.transform().position().y;
    // 20 steps are 0.4 seconds, a free fall of about 0.78. The ball must therefore be below
    // roughly 4.32, while the next line bounds it from the other side.
    EXPECT_LT(y, 5.0f - 0.5f * 9.81f * 0.4f * 0.4f + 0.1f);  // fell roughly as g says
    EXPECT_GT(y, 2.0f);
    Steps(300);
    auto* rb = ball.GetComponent<Rigidbody>();
    // The floor's top is at 0.5 and the radius is 0.5, so the centre comes to rest at 1.
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.03f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    // One enter for the whole landing and rest; a contact that flickered would add exits and more
    // enters.
    EXPECT_EQ(probe.log, std::vector<std::string>{"CollisionEnter:Floor"});
}

// A body asleep on scenery wakes when the scenery goes or moves away.
class WakeTable : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WakeTable, SleepingBodyFallsWhenItsFloorGoes) {
    GameObject& floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
    GameObject& ball = Ball("Ball", {0, 1.0f, 0}, 0.5f, false, true);
    auto* rb = ball.GetComponent<Rigidbody>();
    Steps(200);
    // Without this the test could pass on a ball that never slept and so never had to be woken.
    ASSERT_TRUE(rb->IsSleeping());
    // True switches the floor's collider off, false carries the floor away; the ball has to notice
    // both.
    if (GetParam()) floor.GetComponent<BoxCollider>()->SetEnabled(false);
    else floor.transform().SetPosition({0, -50, 0});
    Steps(25);
    // Half a second of fall covers about 1.2, enough to take the ball from 1 to below 0, where the
    // floor used to be.
    EXPECT_LT(ball.transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, ABodyPutToSleepInTheAirStaysUntilPushedOrMoved) {
    GameObject& ball = Ball("Ball", {0, 5, 0}, 0.5f, false, true);
    auto* rb = ball.GetComponent<Rigidbody>();
    Steps(10);
    ASSERT_LT(rb->velocity().y, -1.0f);
    // Put to sleep in mid-fall, with nothing beneath it. Sleep has to drop the speed and hold off
    // gravity until something wakes the body.
    rb->Sleep();
    const float y = ball.transform().position().y;
    Steps(100);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_FLOAT_EQ(ball.transform().position().y, y);
    EXPECT_FLOAT_EQ(glm::length(rb->velocity()), 0.0f);

    rb->SetVelocity({0, 1, 0});  // a push wakes it, and gravity takes over again
    Steps(60);
    EXPECT_FALSE(rb->IsSleeping());
    // 1.2 seconds with a start of 1 upwards ends near 1.2 - 7.1, about 5.9 below the start, well
    // past the bound of 1.
    EXPECT_LT(ball.transform().position().y, y - 1);

    rb->Sleep();
    ball.transform().SetPosition({0, 20, 0});  // a move by the game wakes it too
    Steps(10);
    EXPECT_LT(ball.transform().position().y, 20.0f);

    rb->SetIsKinematic(true);
    rb->Sleep();  // kinematic: left to its transform
    EXPECT_FALSE(rb->IsSleeping());
}

INSTANTIATE_TEST_SUITE_P(Physics, WakeTable, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Disabled" : "MovedAway"; });

// The pose sync wakes what touches a moved solid collider once, for that move only; a
// moved trigger wakes nothing.
TEST_F(PhysicsTest, AMovedColliderWakesWhatTouchesItForThatMoveOnly) {
    GameObject& floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
    GameObject& zone = Box("Zone", {0, 1, 0}, {3, 3, 3}, Layers::Default, true);
    GameObject& left = Ball("Left", {-2, 1.0f, 0}, 0.5f, false, true);
    GameObject& right = Ball("Right", {2, 1.0f, 0}, 0.5f, false, true);
    auto* lb = left.GetComponent<Rigidbody>();
    auto* rb = right.GetComponent<Rigidbody>();
    Steps(200);
    ASSERT_TRUE(lb->IsSleeping());
    ASSERT_TRUE(rb->IsSleeping());
    for (int i = 0; i < 20; ++i) {
        // Alternates between two places, so the trigger's pose keeps changing from step to step.
        // At 0.01 its side reaches x = 1.51 and overlaps the right ball, whose surface begins at 2
        // - 0.5 = 1.5; even so, neither ball may wake.
        zone.transform().SetPosition({0.01f * float(i % 2), 1, 0});
        Steps(1);
    }
    EXPECT_TRUE(lb->IsSleeping());
    EXPECT_TRUE(rb->IsSleeping());
    // The drop is tiny on purpose: the balls wake because the floor moved, not because they lost
    // their support.
    floor.transform().SetPosition({0, -0.001f, 0});  // still under both
    Steps(1);
    EXPECT_FALSE(lb->IsSleeping());
    EXPECT_FALSE(rb->IsSleeping());
    // Only a roller far away moves from now on: they fall asleep again.
    GameObject& roller = Box("Roller", {50, 0, 0});
    for (int i = 0; i < 300; ++i) {
        // Something in the world moves in nearly every step, yet the balls do not touch it. If the
        // waking from the floor's move were repeated, they could not fall asleep in these 6
        // seconds.
        roller.transform().SetPosition({50, 0.01f * float(i % 2), 0});
        Steps(1);
    }
    EXPECT_TRUE(lb->IsSleeping());
    EXPECT_TRUE(rb->IsSleeping());
    floor.transform().SetPosition({0, 0, 0});  // and a second move wakes them again
    Steps(1);
    EXPECT_FALSE(lb->IsSleeping());
    EXPECT_FALSE(rb->IsSleeping());
}

// One push on a body of mass 2, with the velocity it must have after a single step.
struct ForceCase {
    const char* label;
    ForceMode mode;
    bool kinematic;
    Vector3 push;
    Vector3 expect;  // velocity after the push and one step, mass 2, no gravity
};
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.label; }

class ForceTable : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTable, PushChangesVelocityAsItsModeSays) {
    const ForceCase& c = GetParam();
    GameObject& g = Ball("Ball", {0, 0, 0}, 0.5f, c.kinematic, false);
    auto* rb = g.GetComponent<Rigidbody>();
    rb->SetMass(2);
    rb->SetAngularDrag(0);
    rb->AddForce(c.push, c.mode);
    Physics::Step(kDt);
    Vector3 v = rb->velocity();
    EXPECT_NEAR(v.x, c.expect.x, 1e-3f);
    EXPECT_NEAR(v.y, c.expect.y, 1e-3f);
    // The step already moves the body at its new speed: an impulse of 4 gives a velocity of 2 and
    // a shift of 2 * 0.02 = 0.04.
    EXPECT_NEAR(g.transform().position().x, c.expect.x * kDt, 1e-3f);
}

// Impulse and Force divide by the mass, the other two modes do not; Force and Acceleration also
// multiply by the step. So 4 / 2 = 2, 100 / 2 * 0.02 = 1 and 50 * 0.02 = 1, while a velocity
// change of 4 stays 4.
INSTANTIATE_TEST_SUITE_P(
    Physics, ForceTable,
    ::testing::Values(ForceCase{"ImpulseOverMass", ForceMode::Impulse, false, {4, 0, 0}, {2, 0, 0}},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, false, {4, 0, 0}, {4, 0, 0}},
                      ForceCase{"ForceForOneStep", ForceMode::Force, false, {100, 0, 0}, {1, 0, 0}},
                      ForceCase{"AccelerationForOneStep", ForceMode::Acceleration, false, {50, 0, 0}, {1, 0, 0}},
                      ForceCase{"KinematicIgnores", ForceMode::Impulse, true, {4, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PhysicsTest, ImpulseIsImmediateAndForceIsClearedAfterAStep) {
    GameObject& g = Ball("Ball", {0, 0, 0}, 0.5f, false, false);
    auto* rb = g.GetComponent<Rigidbody>();
    rb->SetMass(4);
    rb->AddForce({0, 8, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-4f);  // before any step
    // No mode given, and the result below shows it is taken as a force.
    rb->AddForce({0, 200, 0});
    Steps(3);  // the force acts for one step only
    // 200 / 4 * 0.02 adds 1 to the 2 from the impulse, giving 3. Acting in all three steps it
    // would give 5.
    EXPECT_NEAR(rb->velocity().y, 2.0f + 200 / 4.0f * kDt, 1e-3f);
}

TEST_F(PhysicsTest, ATorqueImpulseOnACrateAgainstTheFloorDoesNotFlingIt) {
    // The clamp holds through the step too: spun at the impulse's full rate, the crate's
    // corners would strike the floor at thousands of metres a second.
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto& rb = crate.AddComponent<Rigidbody>();
    Steps(5);
    rb.SetVelocity({-3, 0, 0});
    rb.AddTorque({0, 0, 5000}, ForceMode::Impulse);
    float fastest = 0;
    for (int i = 0; i < 30; ++i) {
        Physics::Step(kDt);
        // The peak over all steps is kept, since a crate that was flung could have slowed down
        // again by the last one.
        fastest = std::max(fastest, glm::length(rb.velocity()));
    }
    EXPECT_LT(fastest, 15.0f);
    EXPECT_LT(crate.transform().position().y, 3.0f);
}

TEST_F(PhysicsTest, TorqueImpulseSpinIsClampedAndDragSlows) {
    GameObject& g = Ball("Arrow", {0, 0, 0}, 0.2f, false, false);
    auto* rb = g.GetComponent<Rigidbody>();
    rb->AddTorque({0, 0, 5000}, ForceMode::Impulse);
    Physics::Step(kDt);
    // Clamped before the step, then slowed a little by the step's angular drag.
    EXPECT_LE(glm::length(rb->angularVelocity()), rb->maxAngularVelocity() + 1e-3f);
    // The spin must sit just under the limit: below it by the drag of one step, but not by more
    // than a hundredth, so a clamp that cut too much would fail as well.
    EXPECT_GT(glm::length(rb->angularVelocity()), rb->maxAngularVelocity() * 0.99f);
    rb->SetVelocity({10, 0, 0});
    rb->SetDrag(5);
    Steps(50);  // one second
    // Drag divides the speed by 1 + 5 * 0.02 = 1.1 in each step. After 50 steps 10 has shrunk to
    // about 0.085, and the bound allows 0.05 more. The next line makes sure that drag never turns
    // the motion round.
    EXPECT_LT(rb->velocity().x, 10 * std::pow(1 / (1 + 5 * kDt), 50.0f) + 0.05f);
    EXPECT_GT(rb->velocity().x, 0.0f);
}

TEST_F(PhysicsTest, NothingMovesAtTimeScaleZero) {
    GameObject& g = Ball("Ball", {0, 10, 0}, 0.5f, false, true);
    auto* rb = g.GetComponent<Rigidbody>();
    Engine::RunFrames(1);
    // Set after the first frame, so it replaces whatever speed gravity had given the ball by then.
    rb->SetVelocity({3, 0, 0});
    Vector3 before = g.transform().position();
    Time::SetTimeScale(0);
    Engine::RunFrames(60);
    EXPECT_EQ(g.transform().position(), before);
    // The pause must keep the speed and not just the place, or the ball would have no sideways
    // motion to resume.
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-4f);
    Time::SetTimeScale(1);
    Engine::RunFrames(60);
    // A shift of 3 at speed 3 means the 60 frames add up to about one second of simulated time.
    EXPECT_NEAR(g.transform().position().x, before.x + 3.0f, 0.1f);
    EXPECT_LT(g.transform().position().y, before.y - 4.0f);
}

TEST_F(PhysicsTest, DynamicBodyTeleportedByItsTransformKeepsItsVelocity) {
    GameObject& g = Ball("Projectile", {0, 0, 0}, 0.2f, false, false);
    auto* rb = g.GetComponent<Rigidbody>();
    rb->SetVelocity({5, 0, 0});
    Steps(5);
    g.transform().SetPosition({0, 20, 0});  // the pool places a spawned copy
    Physics::Step(kDt);
    EXPECT_NEAR(g.transform().position().y, 20, 1e-4f);
    // Counted from the new place: the 0.5 covered in the five steps before the move must not come
    // back, and one step at speed 5 adds 0.1.
    EXPECT_NEAR(g.transform().position().x, 5 * kDt, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 5, 1e-4f);
}

TEST_F(PhysicsTest, KinematicToDynamicHandsOverThePose) {
    GameObject& bone = Ball("Bone", {0, 0, 0}, 0.2f, true, true);
    auto* rb = bone.GetComponent<Rigidbody>();
    Steps(2);
    // Animated while kinematic, then freed in the same frame (no step in between).
    Quaternion turn = QuaternionFromEuler({0, 0, 40});
    bone.transform().SetPosition({3, 4, 1});
    bone.transform().SetRotation(turn);
    // The change of mode has to fetch the transform's pose itself, because no step came between to
    // do so. Otherwise the body would start from the origin, where it was last stepped.
    rb->SetIsKinematic(false);
    EXPECT_NEAR(rb->position().x, 3, 1e-4f);  // the body is there before any step
    Physics::Step(kDt);
    Vector3 p = bone.transform().position();
    EXPECT_NEAR(p.x, 3, 1e-4f);
    EXPECT_NEAR(p.z, 1, 1e-4f);
    // Gravity changes the speed first and the new speed moves the body, so one step drops it by
    // 9.81 * 0.02 * 0.02, about 0.004.
    EXPECT_NEAR(p.y, 4 - 9.81f * kDt * kDt, 1e-3f);  // at rest, then one step of gravity
    // A quaternion and its negative describe the same rotation, hence the absolute value.
    EXPECT_NEAR(std::fabs(glm::dot(bone.transform().rotation(), turn)), 1.0f, 1e-4f);
    // And back: kinematic again, it follows its transform and ignores gravity.
    rb->SetIsKinematic(true);
    bone.transform().SetPosition({0, 0, 0});
    Steps(10);
    EXPECT_EQ(bone.transform().position(), Vector3(0, 0, 0));
    EXPECT_NEAR(rb->position().y, 0, 1e-5f);
}

TEST_F(PhysicsTest, ColliderJoinsAndLeavesItsBody) {
    GameObject& g = GameObject::Create("Shield");
    g.transform().SetPosition({0, 0, 0});
    auto& box = g.AddComponent<BoxCollider>();
    auto& rb = g.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetIsKinematic(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_EQ(hit.rigidbody(), &rb);
    EXPECT_EQ(Physics::BodyCount(), 1);
    box.SetCenter({0, 0, 2});
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, Physics::AllLayers, hit));
    // The collider's centre is now 2 further along, so its face is at 1.5, which is 6.5 from the
    // start at -5. No step runs between the change and the ray.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    rb.SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, Physics::AllLayers, hit));
    // Without its body the collider stays in the world as scenery: the ray still hits it, but
    // reports no rigidbody.
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_EQ(Physics::BodyCount(), 0);
    box.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10));
}

TEST_F(PhysicsTest, CopiesOfATemplateGetTheirOwnColliders) {
    GameObject& tpl = Object::CreateTemplate("Arrow");
    tpl.AddComponent<BoxCollider>().SetSize({1, 1, 3});
    tpl.AddComponent<Rigidbody>().SetIsKinematic(true);
    EXPECT_EQ(Physics::ColliderCount(), 0);  // nothing in a template runs
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10));
    // The identity rotation, written with w first.
    GameObject& a = Object::Instantiate(tpl, nullptr, {0, 0, 0}, Quaternion(1, 0, 0, 0));
    Object::Instantiate(tpl, nullptr, {10, 0, 0}, Quaternion(1, 0, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, Physics::AllLayers, hit));
    EXPECT_EQ(hit.gameObject(), &a);
    // Half the length of 3 is 1.5, so the face is at distance 5 - 1.5. A copy that had lost the
    // template's size would answer 4.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_EQ(Physics::ColliderCount(), 2);
    EXPECT_EQ(Physics::BodyCount(), 2);
}

// ---- joints ----

TEST_F(PhysicsTest, HingeJointKeepsItsLimit) {
    // A kinematic anchor and an arm hanging sideways from it, free to swing about z.
    GameObject& anchor = Ball("Anchor", {0, 0, 0}, 0.1f, true, false);
    GameObject& arm = GameObject::Create("Arm");
    arm.transform().SetPosition({1, 0, 0});
    arm.AddComponent<CapsuleCollider>().SetDirection(0);
    arm.AddComponent<Rigidbody>();
    auto& hinge = arm.AddComponent<HingeJoint>();
    hinge.SetConnectedBody(anchor.GetComponent<Rigidbody>());
    // In the arm's own space: the arm is at x = 1, so the pivot falls on the origin, where the
    // anchor ball sits.
    hinge.SetAnchor({-1, 0, 0});
    hinge.SetAxis({0, 0, 1});
    hinge.SetLimits(-30, 30);
    Steps(150);
    Vector3 p = arm.transform().position();
    // The sign of y is turned so that swinging down counts as positive: an arm at {0.87, -0.5, 0}
    // gives 30 degrees.
    float drop = std::atan2(-p.y, p.x) * Mathf::Rad2Deg;
    EXPECT_GT(drop, 25.0f);  // it did swing down
    EXPECT_LT(drop, 33.0f);  // but not past the limit
    EXPECT_NEAR(glm::length(p), 1.0f, 0.05f);  // and stayed on its pivot
    // Compared without its sign, so the test does not depend on which way round the axis the joint
    // counts.
    EXPECT_NEAR(std::fabs(hinge.angle()), drop, 3.0f);

    // Without limits the same arm swings on past them.
    hinge.SetUseLimits(false);
    // Keeps the furthest angle, because a freed arm may already be swinging back when the loop
    // ends.
    float most = 0;
    for (int i = 0; i < 100; ++i) {
        Physics::Step(kDt);
        p = arm.transform().position();
        most = std::max(most, std::atan2(-p.y, p.x) * Mathf::Rad2Deg);
    }
    EXPECT_GT(most, 60.0f);
}

TEST_F(PhysicsTest, ConeTwistJointKeepsItsSwing) {
    GameObject& anchor = Ball("Pelvis", {0, 0, 0}, 0.1f, true, false);
    GameObject& leg = GameObject::Create("Leg");
    leg.transform().SetPosition({1, 0, 0});
    leg.AddComponent<CapsuleCollider>().SetDirection(0);
    leg.AddComponent<Rigidbody>();
    auto& joint = leg.AddComponent<ConeTwistJoint>();
    joint.SetConnectedBody(anchor.GetComponent<Rigidbody>());
    joint.SetAnchor({-1, 0, 0});
    joint.SetAxis({1, 0, 0});
    joint.SetLimits(20, 20, 10);
    Steps(200);
    Vector3 p = leg.transform().position();
    // The angle between the leg and its starting direction along x, whichever way it swung.
    // Rounding could push the quotient just past 1, where acos has no result, hence the clamp.
    float swing = std::acos(std::clamp(p.x / glm::length(p), -1.0f, 1.0f)) * Mathf::Rad2Deg;
    // Gravity has to pull the leg well out towards the limit of 20 degrees, while the upper bound
    // leaves some give for the joint.
    EXPECT_GT(swing, 12.0f);
    EXPECT_LT(swing, 25.0f);
}

TEST_F(PhysicsTest, JointWaitsForItsBodiesAndGoesWithThem) {
    GameObject& anchor = Ball("Anchor", {0, 0, 0}, 0.1f, true, false);
    GameObject& arm = GameObject::Create("Arm");
    arm.transform().SetPosition({1, 0, 0});
    auto& hinge = arm.AddComponent<HingeJoint>();  // before its body exists
    hinge.SetConnectedBody(anchor.GetComponent<Rigidbody>());
    hinge.SetAnchor({-1, 0, 0});
    hinge.SetAxis({0, 0, 1});
    hinge.SetLimits(-10, 10);
    arm.AddComponent<SphereCollider>().SetRadius(0.2f);
    arm.AddComponent<Rigidbody>();
    Steps(100);
    // At 10 degrees an arm of length 1 hangs only about 0.17 low, so staying above -0.3 shows that
    // the joint took hold once the body had been added.
    EXPECT_GT(arm.transform().position().y, -0.3f);  // held
    Object::Destroy(anchor);
    // One frame carries out the destruction before the stepping goes on.
    Engine::RunFrames(1);
    Steps(50);
    // The 50 steps are a second of fall, worth nearly 5 units, so an arm still held by its joint
    // could not get this low.
    EXPECT_LT(arm.transform().position().y, -1.0f);  // free fall once the anchor is gone
}

}  // namespace
