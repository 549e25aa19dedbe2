// World poses are cached; every mutating call must leave every world read equal to a
// pose recomputed from the local poses alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace {

// The reference: the parent chain walked from the local poses, no cache involved.
Matrix4 RefWorld(const Transform& t) {
    // Scale is applied first, then rotation, then translation. Each parent's matrix multiplies
    // from the left, so the recursion ends at the root and a point passes through the nearest
    // transform first.
    Matrix4 local = glm::translate(Matrix4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                    glm::scale(Matrix4(1.0f), t.localScale());
    return t.parent() ? RefWorld(*t.parent()) * local : local;
}
// Rotation is composed on its own and not read out of the matrix: a turned child under an unevenly
// scaled parent gets a sheared matrix, which holds no clean rotation. Normalizing at each level
// keeps rounding from building up along the chain.
Quaternion RefRotation(const Transform& t) {
    return t.parent() ? glm::normalize(RefRotation(*t.parent()) * t.localRotation()) : t.localRotation();
}
// A product per axis that ignores rotation. With P at (2, 1, 0.5) and C at (1, 3, 1), C's expected
// value is (2, 3, 0.5).
Vector3 RefScale(const Transform& t) { return t.parent() ? RefScale(*t.parent()) * t.localScale() : t.localScale(); }

void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// Compares the cached world reads of one transform with the reference. It also fills whatever
// cache those reads use, and the mutation test relies on that to warm every transform before a
// change.
void ExpectMatchesReference(const Transform& t, const std::string& what) {
    Matrix4 ref = RefWorld(t);
    // The fourth column of a glm matrix is its translation, which is the world position.
    ExpectNear(t.position(), Vector3(ref[3]), what + " position");
    Quaternion r = t.rotation(), rr = RefRotation(t);
    // A quaternion and its negative describe the same turn, so the two agree when the absolute
    // value of their dot product is 1.
    EXPECT_NEAR(std::abs(glm::dot(r, rr)), 1.0f, 1e-4f) << what << " rotation";
    ExpectNear(t.lossyScale(), RefScale(t), what + " lossyScale");
    // The fourth component of 1 marks a point, so the translation takes part; with 0 only rotation
    // and scale would be tested.
    ExpectNear(t.TransformPoint(Vector3(1, 2, 3)), Vector3(ref * Vector4(1, 2, 3, 1)), what + " TransformPoint");
    // The inverse exists only while no scale on the chain is zero, so the poses in these tests
    // must keep every axis of the scale nonzero.
    ExpectNear(t.InverseTransformPoint(Vector3(4, -1, 2)), Vector3(glm::inverse(ref) * Vector4(4, -1, 2, 1)),
               what + " InverseTransformPoint");
    ExpectNear(t.forward(), rr * Vector3(0, 0, 1), what + " forward");
}

class TransformCacheTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

// Parent P (with children C and sibling S), grandchild G under C, and another root O.
struct World {
    // Plain pointers to objects that the engine holds. They are good only until the next
    // Engine::Reset, or until the object is destroyed.
    GameObject* p;
    GameObject* c;
    GameObject* s;
    GameObject* g;
    GameObject* o;
    // The order P, C, S, G, O must match kLetters in the mutation test, which pairs the two by
    // index.
    std::vector<Transform*> all() const {
        return {&p->transform(), &c->transform(), &s->transform(), &g->transform(), &o->transform()};
    }
};

// The poses mix rotations with uneven scales, such as (2, 1, 0.5) on P, so that a world pose
// composed in the wrong order comes out visibly different from the reference. S and G keep the
// default rotation and scale, and O is a separate root to re-parent under.
World MakeWorld() {
    World w;
    w.p = &GameObject::Create("P");
    w.c = &w.p->CreateChild("C");
    w.s = &w.p->CreateChild("S");
    w.g = &w.c->CreateChild("G");
    w.o = &GameObject::Create("O");
    w.p->transform().SetLocalPosition(Vector3(3, 1, -2));
    w.p->transform().SetLocalEulerAngles(Vector3(10, 40, 0));
    w.p->transform().SetLocalScale(Vector3(2, 1, 0.5f));
    w.c->transform().SetLocalPosition(Vector3(0, 2, 1));
    w.c->transform().SetLocalEulerAngles(Vector3(0, 0, 30));
    w.c->transform().SetLocalScale(Vector3(1, 3, 1));
    w.s->transform().SetLocalPosition(Vector3(-1, 0, 0));
    w.g->transform().SetLocalPosition(Vector3(1, 1, 1));
    w.o->transform().SetLocalPosition(Vector3(-5, 0, 7));
    w.o->transform().SetLocalEulerAngles(Vector3(0, -70, 15));
    w.o->transform().SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
    return w;
}

TEST_F(TransformCacheTest, EveryMutationKeepsWorldReadsEqualToTheReference) {
    struct Case {
        const char* name;
        std::function<void(World&)> mutate;
        // The list is tested in both directions: a listed transform must raise its version, and
        // one left out must keep it. Forgetting a letter here fails the test just as a missed
        // invalidation does.
        const char* moved;  // whose world pose changes: letters of P C S G O
    };
    // Each row runs on a fresh world, so rows do not depend on their order. Re-parenting that
    // keeps the world pose still lists C and G, as the version is expected to rise there too.
    // DetachChildren leaves P out because only its former children change parent. Rows with an
    // empty list must leave every version alone: sibling order is not part of a pose, and setting
    // an equal value is no change.
    const Case cases[] = {
        {"P.SetLocalPosition", [](World& w) { w.p->transform().SetLocalPosition(Vector3(9, 8, 7)); }, "PCSG"},
        {"P.SetLocalRotation", [](World& w) { w.p->transform().SetLocalEulerAngles(Vector3(0, 90, 20)); }, "PCSG"},
        {"P.SetLocalScale", [](World& w) { w.p->transform().SetLocalScale(Vector3(1, 4, 2)); }, "PCSG"},
        {"P.SetPosition", [](World& w) { w.p->transform().SetPosition(Vector3(0, -3, 0)); }, "PCSG"},
        {"P.SetRotation", [](World& w) { w.p->transform().SetEulerAngles(Vector3(45, 0, 0)); }, "PCSG"},
        {"P.Translate self", [](World& w) { w.p->transform().Translate(Vector3(1, 0, 0)); }, "PCSG"},
        {"P.Translate world", [](World& w) { w.p->transform().Translate(Vector3(0, 1, 0), Space::World); }, "PCSG"},
        {"P.Rotate self", [](World& w) { w.p->transform().Rotate(Vector3(0, 30, 0)); }, "PCSG"},
        {"P.Rotate world", [](World& w) { w.p->transform().Rotate(Vector3(30, 0, 0), Space::World); }, "PCSG"},
        {"P.LookAt", [](World& w) { w.p->transform().LookAt(Vector3(10, 10, 10)); }, "PCSG"},
        {"C.SetLocalPosition", [](World& w) { w.c->transform().SetLocalPosition(Vector3(1, 1, 1)); }, "CG"},
        {"C.SetLocalRotation", [](World& w) { w.c->transform().SetLocalEulerAngles(Vector3(5, 6, 7)); }, "CG"},
        {"C.SetLocalScale", [](World& w) { w.c->transform().SetLocalScale(Vector3(2, 2, 2)); }, "CG"},
        {"C.SetPosition", [](World& w) { w.c->transform().SetPosition(Vector3(4, 4, 4)); }, "CG"},
        {"C.SetRotation", [](World& w) { w.c->transform().SetEulerAngles(Vector3(0, 0, 90)); }, "CG"},
        {"C.Translate", [](World& w) { w.c->transform().Translate(Vector3(0, 0, 2)); }, "CG"},
        {"C.Rotate world", [](World& w) { w.c->transform().Rotate(Vector3(0, 15, 0), Space::World); }, "CG"},
        {"G.SetPosition", [](World& w) { w.g->transform().SetPosition(Vector3(1, 2, 3)); }, "G"},
        {"C under O, world stays", [](World& w) { w.c->transform().SetParent(&w.o->transform(), true); }, "CG"},
        {"C under O, local stays", [](World& w) { w.c->transform().SetParent(&w.o->transform(), false); }, "CG"},
        {"C to root, world stays", [](World& w) { w.c->transform().SetParent(nullptr, true); }, "CG"},
        {"C to root, local stays", [](World& w) { w.c->transform().SetParent(nullptr, false); }, "CG"},
        {"G under S", [](World& w) { w.g->transform().SetParent(&w.s->transform(), false); }, "G"},
        {"P under O", [](World& w) { w.p->transform().SetParent(&w.o->transform(), false); }, "PCSG"},
        {"P.DetachChildren", [](World& w) { w.p->transform().DetachChildren(); }, "CSG"},
        {"P moves, then C turns and grows, unread between",
         [](World& w) {
             // Moving P makes C's cached pose out of date, and C's own changes then arrive while
             // it is in that state. They must still count, for C and for G below it.
             w.p->transform().SetLocalPosition(Vector3(1, 2, 3));
             w.c->transform().SetLocalEulerAngles(Vector3(20, 0, 0));
             w.c->transform().SetLocalScale(Vector3(1, 1, 4));
         },
         "PCSG"},
        {"O moves (unrelated)", [](World& w) { w.o->transform().SetLocalPosition(Vector3(0, 0, 0)); }, "O"},
        {"sibling moves in order", [](World& w) { w.c->transform().SetAsLastSibling(); }, ""},
        {"same value again", [](World& w) { w.c->transform().SetLocalPosition(w.c->transform().localPosition()); }, ""},
        {"parent destroyed after C left",
         [](World& w) {
             // C leaves before P is destroyed and takes G along, so only P and S go.
             w.c->transform().SetParent(&w.o->transform(), false);
             Object::Destroy(*w.p);
             // A frame runs so that the destroy has been carried out before the checks read
             // anything.
             Engine::RunFrames(1);
             // P and S now hold O's pointer, which differs from what was recorded in their slots,
             // so the loop below skips both. O in its own slot is still checked as unmoved.
             w.p = w.s = w.o;  // gone; stand-ins keep the checks below simple
         },
         "CG"},
        {"O re-parented under G, then G moves",
         [](World& w) {
             // O becomes a great-grandchild of P by way of G and C. Moving G afterwards must carry
             // O with it, which shows that a newly attached child is reached by later changes.
             w.o->transform().SetParent(&w.g->transform(), true);
             w.g->transform().SetLocalPosition(Vector3(0, 5, 0));
         },
         "GO"},
    };
    const char kLetters[] = "PCSGO";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The reset ends the previous row's objects, so pointers from an earlier World must not be
        // used past this point.
        Engine::Reset();
        World w = MakeWorld();
        std::vector<Transform*> before = w.all();
        std::vector<std::uint64_t> versions;
        // Warming comes before the mutation. With a cold cache the first read afterwards would
        // compute the right pose anyway, and a missed invalidation would go unseen. Versions are
        // taken after these reads, so the reads themselves cannot be mistaken for a change.
        for (Transform* t : before) {
            ExpectMatchesReference(*t, "before");  // every cache warm
            versions.push_back(t->version());
        }
        k.mutate(w);
        std::vector<Transform*> after = w.all();
        for (size_t i = 0; i < after.size(); ++i) {
            std::string who(1, kLetters[i]);
            // A slot whose pointer was replaced by the mutation has no earlier version to compare
            // with, and the old object may no longer exist.
            if (after[i] != before[i]) continue;  // destroyed
            ExpectMatchesReference(*after[i], who);
            bool moved = std::string(k.moved).find(kLetters[i]) != std::string::npos;
            // Only a rise is required, not a rise by one, since a row may call several setters on
            // the same transform.
            if (moved) EXPECT_GT(after[i]->version(), versions[i]) << who << " should report a change";
            else EXPECT_EQ(after[i]->version(), versions[i]) << who << " did not move";
        }
    }
}

// Reads in between changes, interleaved at several depths: the lazily filled cache never
// serves a pose from before a change above it.
TEST_F(TransformCacheTest, InterleavedReadsAndChangesDownADeepChain) {
    // Forty nodes, each one unit from its parent and, past the root, turned 9 degrees further. The
    // chain bends into nearly a full circle (39 * 9 = 351 degrees), so positions stay small enough
    // for the fixed tolerance.
    std::vector<Transform*> chain;
    GameObject* g = &GameObject::Create("0");
    chain.push_back(&g->transform());
    for (int i = 1; i < 40; ++i) {
        g = &g->CreateChild(std::to_string(i));
        g->transform().SetLocalPosition(Vector3(1, 0, 0));
        g->transform().SetLocalEulerAngles(Vector3(0, 9, 0));
        chain.push_back(&g->transform());
    }
    for (int step = 0; step < 60; ++step) {
        // 7 and 40 share no factor, so the first 40 steps change every node once, in a scattered
        // order: 0, 7, 14, 21, 28, 35, 2 and so on. The last 20 steps change some of them again.
        int k = (step * 7) % 40;
        chain[k]->SetLocalPosition(chain[k]->localPosition() + Vector3(0, 0.5f, 0));
        // Read a node below and one above the change, so half the chain stays warm.
        int below = std::min(39, k + step % 5);
        // The node read is 0 to 4 places below the change, capped at the last one. At step 6 node
        // 2 changes and node 3 is read; at step 5 node 35 is both changed and read.
        ExpectMatchesReference(*chain[below], "below " + std::to_string(step));
        ExpectMatchesReference(*chain[k / 2], "above " + std::to_string(step));
    }
    // Ends with every node, including those whose last change above was never followed by a read.
    for (Transform* t : chain) ExpectMatchesReference(*t, "final");
}

TEST_F(TransformCacheTest, VersionReportsEveryChangeEvenWhenReadBetweenTwoChangesAbove) {
    GameObject& root = GameObject::Create("Root");
    GameObject& mid = root.CreateChild("Mid");
    GameObject& leaf = mid.CreateChild("Leaf");
    // Only the version is read here, never the pose, so the version has to notice changes higher
    // up without help from a pose read.
    std::uint64_t seen = leaf.transform().version();
    root.transform().SetLocalPosition(Vector3(1, 0, 0));
    EXPECT_GT(leaf.transform().version(), seen);
    seen = leaf.transform().version();
    // Mid was left dirty by nobody reading it; a second change above must still show.
    root.transform().SetLocalPosition(Vector3(2, 0, 0));
    EXPECT_GT(leaf.transform().version(), seen);
    seen = leaf.transform().version();
    // Two changes at different levels with no read of the leaf between them: the first at its
    // parent, the second at its grandparent.
    mid.transform().SetLocalScale(Vector3(3, 3, 3));
    root.transform().SetLocalPosition(Vector3(5, 0, 0));
    EXPECT_GT(leaf.transform().version(), seen);
    // Mid and Leaf both sit at their parent's origin, so Mid's scale of 3 has nothing to stretch
    // and the leaf lands exactly on the root.
    ExpectNear(leaf.transform().position(), Vector3(5, 0, 0), "leaf");
}

TEST_F(TransformCacheTest, CopiesAndPooledObjectsReadFreshPoses) {
    GameObject& tmpl = Object::CreateTemplate("Arrow");
    GameObject& tip = tmpl.CreateChild("Tip");
    tip.transform().SetLocalPosition(Vector3(0, 0, 2));
    tmpl.transform().SetLocalScale(Vector3(2, 2, 2));
    (void)tip.transform().position();  // the template's cache is warm: the copy must not inherit it
    GameObject& holder = GameObject::Create("Holder");
    holder.transform().SetPosition(Vector3(10, 0, 0));
    // The position is given in world space even though a parent is passed: the copy ends at x =
    // 10, not at 20. The quaternion, with its 1 in the first place, is no rotation.
    GameObject& copy = Object::Instantiate(tmpl, &holder.transform(), Vector3(10, 5, 0), Quaternion(1, 0, 0, 0));
    Transform* copyTip = copy.transform().Find("Tip");
    // A fatal check, because the pointer is dereferenced on the next line.
    ASSERT_NE(copyTip, nullptr);
    // The tip lies 2 along z under a scale of 2, so it stands 4 in front of the copy at (10, 5,
    // 0).
    ExpectNear(copyTip->position(), Vector3(10, 5, 4), "copy tip");
    ExpectMatchesReference(*copyTip, "copy tip");

    GameObject& spawned = ObjectPool::Spawn(tmpl, nullptr, Vector3(1, 1, 1), Quaternion(1, 0, 0, 0));
    ObjectPool::Despawn(spawned);
    GameObject& again = ObjectPool::Spawn(tmpl, &holder.transform(), Vector3(-3, 0, 0), Quaternion(1, 0, 0, 0));
    // The pool must hand back the very same object, otherwise the checks below would look at a new
    // one and prove nothing about poses left from its earlier life.
    EXPECT_EQ(&again, &spawned);
    // The second spawn has another parent and position than the first. The result is again a world
    // position, unaffected by the holder at x = 10.
    ExpectNear(again.transform().position(), Vector3(-3, 0, 0), "respawned");
    ExpectMatchesReference(*again.transform().Find("Tip"), "respawned tip");
}

}  // namespace
