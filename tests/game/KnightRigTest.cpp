// The knight as scene data: the layout his code expects, the shield pose that decides a
// throw, the ragdoll, the fever look and flame, and how he reads on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameTestFixture.h"
#include "content/Knight.h"
#include "platform/app/App.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkeletonRenderer2D.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/UI.h"
#include "scenes/PlayerBuilder.h"
#include "stage/Player.h"

namespace {

// Shield and body colliders sit on the same layer, so this mask lets a ray meet either, and only
// the tag of the first hit tells a block from a wound. Terrain is included because a wall in the
// way also ends a throw.
constexpr unsigned kProjectileMask = Layers::Mask(Layers::Player) | Layers::Mask(Layers::Terrain);

// Each test gets a freshly loaded scene holding the knight as the builder makes him. The tests set
// animator triggers, run frames to let the pose settle, and then read bones or cast rays, so the
// results depend on the clips and colliders and not on player input.
class KnightRigTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        App::InstallFrameHooks();
        Physics::Install();
        // The root comes first because the lookup below expects him at "Root/Objects/Player".
        // "Objects" is not created here, so the builder has to add it itself.
        SceneManager::RegisterScene("KnightOnly", [](Scene& s) {
            s.CreateRoot("Root");
            scenes::AddPlayer(s);
        });
        // A fatal assertion in SetUp makes gtest skip the test body, so the tests can use the
        // three pointers without checking them again.
        ASSERT_NE(SceneManager::LoadScene("KnightOnly"), nullptr);
        knight = GameObject::Find("Root/Objects/Player");
        ASSERT_NE(knight, nullptr);
        player = knight->GetComponent<Player>();
        animator = knight->GetComponent<Animator>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(animator, nullptr);
        // These frames pass before any test body runs, so the "idle" state checked later is where
        // he settles without a trigger.
        Engine::RunFrames(2);
    }
    void TearDown() override {
        GameTestFixture::TearDown();
        // Drops the registered scene function, so the next SetUp registers "KnightOnly" anew.
        SceneManager::ClearRegistry();
    }

    // On a face of the tower, as a climb turns him.
    void PlaceOn(bool rightSide, float y) {
        // The two faces mirror each other in x. Height is free, but z stays at -2, and the throws
        // below start at z -1.5, half a unit closer to the wall.
        knight->transform().SetPosition({rightSide ? 1.45f : -1.45f, y, -2});
        knight->transform().SetRotation(QuaternionFromEuler({0, rightSide ? 45.0f : 135.0f, 0}));
    }
    void Guard() {
        // Twelve frames are 0.2 s, twice the time the release test grants for raising the shield,
        // so the pose has settled when a ray is cast.
        animator->SetTrigger("up_end");
        Engine::RunFrames(12);
    }
    void Climb() {
        // Three frames are 0.05 s. That is enough for the shield to leave the line of a throw, but
        // short enough that the step is still playing.
        animator->SetTrigger("up_start");
        Engine::RunFrames(3);
    }

    // A throw from the foothold above toward the head, tested as the projectiles test it:
    // the first hit on the layers "Player" and "Terrain".
    std::string FirstTagHit(Vector3 from) {
        Vector3 head = player->m_headTransform->position();
        // The ray aims at the head's present position, so it follows the pose. Its reach is the
        // distance to the head plus one unit, so a collider lying slightly beyond that point still
        // counts.
        Vector3 d = head - from;
        RaycastHit hit;
        // A miss gets a text of its own, so a failed comparison shows that the ray met nothing and
        // not a collider with the wrong tag.
        if (!Physics::Raycast(from, d, glm::length(d) + 1.0f, kProjectileMask, hit)) return "(nothing)";
        return hit.tag();
    }

    // The scene owns all three; these are plain pointers, valid only while the loaded scene lives.
    GameObject* knight = nullptr;
    Player* player = nullptr;
    Animator* animator = nullptr;
};

// ---- layout ----

TEST_F(KnightRigTest, LayoutMatchesWhatTheKnightsCodeReads) {
    // Children are reached by index: 0 holds the meshes, 1 the rig. Reordering them breaks this
    // even if the names stay; adding more after them does not.
    ASSERT_GE(knight->transform().childCount(), 2);
    Transform& body = *knight->transform().GetChild(0);
    Transform& rig = *knight->transform().GetChild(1);
    // The two body meshes the fever recolours, both on the default material.
    ASSERT_GE(body.childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* r = body.GetChild(i)->gameObject().GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->sharedMaterial(), player->m_defaultMat) << i;
        EXPECT_NE(dynamic_cast<SkinnedMeshRenderer*>(r), nullptr) << i;
    }
    // If both fields held the same material, the fever's swap would change nothing on screen.
    EXPECT_NE(player->m_defaultMat, player->m_invinsibleMat);
    ASSERT_NE(player->m_invinsibleMat, nullptr);
    // The ragdoll root, at rest at its parent's origin (a revive puts it back there).
    ASSERT_GE(rig.childCount(), 1);
    EXPECT_EQ(rig.GetChild(0)->localPosition(), Vector3(0));
    EXPECT_EQ(rig.GetChild(0)->gameObject().GetComponent<Rigidbody>(), player->m_rigidsKnight[0].get());
    // The shield on the hand joint, in the rig's subtree, at the joint's origin.
    ASSERT_TRUE(player->m_shieldTransform && player->m_shieldJointTransform);
    // As a child of the joint with no offset, the shield follows the hand's animation without code
    // moving it.
    EXPECT_EQ(player->m_shieldTransform->parent(), player->m_shieldJointTransform.get());
    EXPECT_TRUE(player->m_shieldTransform->IsChildOf(rig));
    EXPECT_EQ(player->m_shieldTransform->localPosition(), Vector3(0));
    EXPECT_EQ(player->m_shieldTransform->childCount(), 0);  // the first stuck arrow sits where it hit
    EXPECT_TRUE(player->m_headTransform->IsChildOf(rig));
}

// The total is fixed: one shield and one body collider for each bone. The search includes inactive
// objects, so a spare collider that is switched off would be counted too.
TEST_F(KnightRigTest, CollidersCarryTheTagsAndLayersThatProjectilesAndFootholdsTest) {
    auto colliders = knight->GetComponentsInChildren<Collider>(true);
    int shields = 0, body = 0;
    for (Collider* c : colliders) {
        SCOPED_TRACE(c->gameObject().name());
        EXPECT_EQ(c->gameObject().layer(), Layers::Player);
        EXPECT_FALSE(c->isTrigger());
        if (c->gameObject().CompareTag("Shield")) {
            ++shields;
            EXPECT_EQ(&c->transform(), player->m_shieldTransform.get());
        } else {
            EXPECT_EQ(c->gameObject().tag(), "Player");
            ++body;
        }
    }
    EXPECT_EQ(shields, 1);
    EXPECT_EQ(body, static_cast<int>(content::KnightBone::Count));
    auto* shieldBody = player->m_shieldTransform->gameObject().GetComponent<Rigidbody>();
    ASSERT_NE(shieldBody, nullptr);
    // Kinematic, so the shield is carried by the hand and does not fall or get pushed by what
    // strikes it.
    EXPECT_TRUE(shieldBody->isKinematic());
}

// Other tests address bones by number: 0 is the root, 3 the chest, 4 the one whose forward is the
// helmet's face. Changing the order of the array changes which body is pushed and measured.
TEST_F(KnightRigTest, BoneBodiesAreKinematicJointedAndElementThreeIsTheChest) {
    ASSERT_EQ(player->m_rigidsKnight.size(), static_cast<size_t>(content::KnightBone::Count));
    for (size_t i = 0; i < player->m_rigidsKnight.size(); ++i) {
        Rigidbody* b = player->m_rigidsKnight[i].get();
        ASSERT_NE(b, nullptr) << i;
        EXPECT_TRUE(b->isKinematic()) << i;
        EXPECT_NE(b->GetComponent<Collider>(), nullptr) << i;
        // Every bone but the root hangs on another bone's body.
        auto* joint = b->GetComponent<Joint>();
        if (i == 0) {
            EXPECT_EQ(joint, nullptr);
            continue;
        }
        ASSERT_NE(joint, nullptr) << i;
        Rigidbody* parent = joint->connectedBody();
        ASSERT_NE(parent, nullptr) << i;
        // The joint must lead to an ancestor in the hierarchy. Followed upward from any bone, the
        // joints therefore end at element 0 and cannot form a loop.
        EXPECT_TRUE(b->transform().IsChildOf(parent->transform())) << i;
    }
    Rigidbody* chest = player->m_rigidsKnight[3].get();
    EXPECT_EQ(chest->gameObject().name(), "Chest");
    // The chest sits between the hips and the head: a body hit pushes the middle of him.
    float hipsY = player->m_rigidsKnight[0]->transform().position().y;
    EXPECT_GT(chest->transform().position().y, hipsY);
    EXPECT_LT(chest->transform().position().y, player->m_headTransform->position().y);
}

TEST_F(KnightRigTest, AnimatorHasTheIdleStateAndEveryTriggerTheKnightSets) {
    ASSERT_NE(animator->controller(), nullptr);
    EXPECT_TRUE(animator->IsInState("idle"));
    for (const char* t : {"idle", "start", "up_start", "up_end", "attack", "end"}) {
        EXPECT_TRUE(animator->HasParameter(t)) << t;
    }
}

// ---- the shield decides the game ----

struct Throw {
    bool rightSide;
    // Both are offsets from the knight's own position, so the same row works at any height.
    float dx, above;
};
// The right face repeats the left with dx negated. A dx of -0.3 on the left starts at x -1.75 and
// 0.3 on the right at 1.75, both on the outer side.
const Throw kThrows[] = {
    {false, 0, 2.5f}, {false, 0, 4}, {false, 0, 7}, {false, -0.3f, 3}, {false, 0.3f, 5.5f},
    {true, 0, 2.5f},  {true, 0, 4},  {true, 0, 7},  {true, 0.3f, 3},   {true, -0.3f, 5.5f},
};

TEST_F(KnightRigTest, GuardingShieldTakesEveryThrowFromAboveOnBothFaces) {
    for (const Throw& t : kThrows) {
        SCOPED_TRACE(testing::Message() << (t.rightSide ? "right" : "left") << " dx " << t.dx << " above " << t.above);
        const float y = 5;
        PlaceOn(t.rightSide, y);
        // The same knight serves all ten rows, so from the second row on he is already guarding
        // when the trigger comes. This relies on a repeated "up_end" leaving him in guard.
        Guard();
        const float x = t.rightSide ? 1.45f : -1.45f;
        // Third row as an example: the ray starts at (-1.45, 12, -1.5), seven units above his
        // position, and runs to his head.
        EXPECT_EQ(FirstTagHit({x + t.dx, y + t.above, -1.5f}), "Shield");
    }
}

TEST_F(KnightRigTest, ClimbingPoseLetsEveryThrowReachTheBody) {
    for (const Throw& t : kThrows) {
        SCOPED_TRACE(testing::Message() << (t.rightSide ? "right" : "left") << " dx " << t.dx << " above " << t.above);
        const float y = 5;
        PlaceOn(t.rightSide, y);
        // Guarding first gives every row the same starting pose, so the first step after it does
        // not depend on where the previous row stopped.
        Guard();
        Climb();
        const float x = t.rightSide ? 1.45f : -1.45f;
        EXPECT_EQ(FirstTagHit({x + t.dx, y + t.above, -1.5f}), "Player");
        // Both steps of the cadence: the next press swaps hands, the shield stays aside.
        Climb();
        EXPECT_EQ(FirstTagHit({x + t.dx, y + t.above, -1.5f}), "Player");
    }
}

TEST_F(KnightRigTest, ReleasedFingerRaisesTheGuardWithinATenthOfASecond) {
    PlaceOn(false, 5);
    const Vector3 from{-1.45f, 9, -1.5f};
    // Held: steps at the fastest cadence keep him open.
    for (int step = 0; step < 4; ++step) {
        // No guard comes between the steps, so this also covers the blend from one step into the
        // next.
        animator->SetTrigger("up_start");
        Engine::RunFrames(5);  // 0.075 s steps: every four or five frames
        EXPECT_EQ(FirstTagHit(from), "Player") << step;
    }
    animator->SetTrigger("up_end");
    Engine::RunFrames(6);  // 0.1 s
    EXPECT_EQ(FirstTagHit(from), "Shield");
}

TEST_F(KnightRigTest, PressAndReleaseInOneFrameEndWithTheShieldUp) {
    PlaceOn(false, 5);
    Guard();
    // A tap shorter than a frame sets both triggers before the animator sees either. Whatever
    // order it takes them in, he must be guarding again 0.2 s later.
    animator->SetTrigger("up_start");
    animator->SetTrigger("up_end");
    Engine::RunFrames(12);
    EXPECT_TRUE(animator->IsInState("guard"));
    EXPECT_EQ(FirstTagHit({-1.45f, 9, -1.5f}), "Shield");
}

TEST_F(KnightRigTest, NoTriggerLingersToCutTheNextStepShort) {
    // A release while already guarding, a second "idle" while idle: each is used up, so
    // the next step shows the climbing pose instead of snapping back.
    PlaceOn(false, 5);
    Guard();
    animator->SetTrigger("up_end");
    Engine::RunFrames(2);
    // A trigger that is still set would fire on the next state that accepts it, so it must be
    // cleared even though he was already guarding.
    EXPECT_FALSE(animator->GetTrigger("up_end"));
    Climb();
    // With the three frames in Climb this makes six, the time a release needs to raise the shield.
    // A leftover "up_end" would have pulled him out of "up_a" by now.
    Engine::RunFrames(3);
    EXPECT_TRUE(animator->IsInState("up_a"));

    // The same check for "idle": the first trigger takes him there from the climb, the second
    // arrives with nowhere to go and must not cancel the "start" that follows.
    animator->SetTrigger("idle");
    Engine::RunFrames(10);
    animator->SetTrigger("idle");
    Engine::RunFrames(2);
    EXPECT_FALSE(animator->GetTrigger("idle"));
    animator->SetTrigger("start");
    Engine::RunFrames(2);
    EXPECT_TRUE(animator->IsInState("start"));
}

TEST_F(KnightRigTest, StartKillAndClearPlayAndSettleAsTheRunNeeds) {
    PlaceOn(false, 2.5f);
    animator->SetTrigger("start");
    Engine::RunFrames(60);  // the climb begins a second after the start
    // No trigger was sent after "start", so the clip has to lead into the guard by itself within
    // the second.
    EXPECT_TRUE(animator->IsInState("guard"));
    animator->SetTrigger("attack");
    Engine::RunFrames(2);
    EXPECT_TRUE(animator->IsInState("attack"));
    // With the two frames before, the attack gets 0.7 s to finish and return to the guard unasked.
    Engine::RunFrames(40);
    EXPECT_TRUE(animator->IsInState("guard"));
    animator->SetTrigger("end");
    Engine::RunFrames(60);
    // Unlike "start" and "attack", this state has to hold: a full second later he is still in it.
    EXPECT_TRUE(animator->IsInState("end"));
    // Turned to the camera at the clear's yaw: the helmet's face points at -z.
    knight->transform().SetRotation(QuaternionFromEuler({0, 180, 0}));
    Engine::RunFrames(1);
    Vector3 facing = player->m_rigidsKnight[4]->transform().forward();
    // Below -0.9 leaves about 25 degrees of play around straight at the camera.
    EXPECT_LT(facing.z, -0.9f);
}

TEST_F(KnightRigTest, ClimbingFigureFacesTheLadderOnBothFaces) {
    for (bool right : {false, true}) {
        PlaceOn(right, 5);
        Guard();
        Vector3 facing = player->m_rigidsKnight[3]->transform().forward();
        // Into the wall: away from the camera and toward the tower's middle.
        EXPECT_GT(facing.z, 0.6f) << right;
        // The factor mirrors the right face onto the left. On the left, a chest facing (0.71, 0,
        // 0.71) gives z 0.71 and x times -1 = -0.71, which passes both limits.
        EXPECT_LT(facing.x * (right ? 1.0f : -1.0f), -0.6f) << right;
    }
}

// ---- death ----

TEST_F(KnightRigTest, RagdollFallsAndStaysJoined) {
    PlaceOn(false, 6);
    Climb();
    std::vector<float> rest;
    auto& bones = player->m_rigidsKnight;
    // Only valid from element 1 up, since the root has no joint to follow.
    auto parentOf = [&](size_t i) { return bones[i]->GetComponent<Joint>()->connectedBody(); };
    for (size_t i = 1; i < bones.size(); ++i)
        rest.push_back(glm::distance(bones[i]->transform().position(), parentOf(i)->transform().position()));
    const float startY = bones[3]->transform().position().y;
    // The order matters: the animator stops first so it no longer poses the bones, then the bodies
    // are freed, and only then comes the push, because a kinematic body does not react to forces.
    animator->SetEnabled(false);
    for (auto& b : bones) b->SetIsKinematic(false);
    // An impulse of (9, 0, -21), mostly along -z, which is away from the wall and toward the
    // camera.
    bones[3]->AddForce(Vector3(0.3f, 0, -0.7f) * 30.0f, ForceMode::Impulse);  // a body hit's push
    for (int f = 0; f < 60; ++f) {
        Engine::RunFrames(1);
        for (size_t i = 1; i < bones.size(); ++i) {
            float d = glm::distance(bones[i]->transform().position(), parentOf(i)->transform().position());
            // Bone i is compared with rest[i - 1], because the list starts at bone 1. Checking
            // each frame catches a joint that stretches briefly and recovers, which a look at the
            // last frame would miss.
            ASSERT_NEAR(d, rest[i - 1], 0.08f) << "bone " << bones[i]->gameObject().name() << " frame " << f;
        }
    }
    EXPECT_LT(bones[3]->transform().position().y, startY - 1.0f);
    for (auto& b : bones) {
        Vector3 p = b->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

// ---- effects, fever, overlay ----

TEST_F(KnightRigTest, EffectsAreWiredAndWaitForTheirCue) {
    // The count is asserted first because the list below reads elements 0 to 2 directly.
    ASSERT_EQ(player->m_blockParticle.size(), 3u);
    ParticleSystem* all[] = {player->m_dashParticle.get(), player->m_swordParticle.get(), player->m_blockParticle[0].get(),
                             player->m_blockParticle[1].get(), player->m_blockParticle[2].get(),
                             player->m_shieldOnParticle.get(), player->m_trapBrokenParticle.get()};
    for (ParticleSystem* p : all) {
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->gameObject().name());
        EXPECT_FALSE(p->isPlaying());
        p->Play();
        Engine::RunFrames(2);
        // Two frames after Play there must already be particles, so an effect with a long start
        // delay fails here.
        EXPECT_GT(p->particleCount(), 0);
    }
    // The stars run only while their object is on.
    ASSERT_TRUE(player->m_stunParticle);
    EXPECT_FALSE(player->m_stunParticle->gameObject().activeSelf());
    // Switching the object on is the whole cue; nothing calls Play here, so the system must start
    // with its object.
    player->m_stunParticle->gameObject().SetActive(true);
    Engine::RunFrames(20);
    EXPECT_GT(player->m_stunParticle->particleCount(), 0);
}

TEST_F(KnightRigTest, FeverFlameHasItsThreeAnimationsAndIdlesInTheFirst) {
    ASSERT_TRUE(player->m_feverFlame);
    const SkeletonData2DPtr& data = player->m_feverFlame->skeletonData();
    ASSERT_NE(data, nullptr);
    for (const char* a : {"fever_0", "fever_0to1", "fever_1"}) {
        const Animation2D* anim = data->FindAnimation(a);
        ASSERT_NE(anim, nullptr) << a;
        EXPECT_GT(anim->duration(), 0) << a;
    }
    TrackEntryPtr idle = player->m_feverFlame->GetCurrent(0);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->animationName(), "fever_0");
    EXPECT_TRUE(idle->loop());
    // The flare-up completes by itself, so the fever's loop can follow it.
    TrackEntryPtr up = player->m_feverFlame->SetAnimation(0, "fever_0to1", false);
    ASSERT_NE(up, nullptr);
    // Forty frames set an upper limit of about 0.67 s on the flare-up's length.
    Engine::RunFrames(40);
    EXPECT_GE(up->completeCount(), 1);
    TrackEntryPtr on = player->m_feverFlame->SetAnimation(0, "fever_1", true);
    ASSERT_NE(on, nullptr);
    Engine::RunFrames(90);
    EXPECT_FALSE(on->ended());
    // Two rounds in 90 frames mean the loop may last at most 0.75 s. Completing a round must not
    // end the entry, or the flame would go out in the middle of the fever.
    EXPECT_GE(on->completeCount(), 2);
}

TEST_F(KnightRigTest, FeverMaterialGlowsBlue) {
    const Material& m = *player->m_invinsibleMat;
    // Unlit, so the colour below shows the same whatever the scene's lights do.
    EXPECT_EQ(m.shading, Shading::Unlit);
    EXPECT_GT(m.color.b, m.color.r * 2);
    EXPECT_GT(m.color.b, 1.0f);  // over-bright: the steel turns to a light blue, not a dark one
}

TEST_F(KnightRigTest, ArrowTutorialOverlayStartsHiddenAndLetsTheReleaseThrough) {
    ASSERT_TRUE(player->m_arrowTutorialCanvas);
    CanvasGroup& group = *player->m_arrowTutorialCanvas;
    EXPECT_FALSE(group.gameObject().activeSelf());
    EXPECT_EQ(group.alpha, 0);
    EXPECT_NE(group.gameObject().GetComponent<Canvas>(), nullptr);
    auto texts = group.gameObject().GetComponentsInChildren<Text>(true);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front()->text.find("松开"), std::string::npos);
    // The overlay is shown at full alpha first, because a hidden one could not catch the pointer
    // and the check would prove nothing.
    group.gameObject().SetActive(true);
    group.alpha = 1;
    EXPECT_FALSE(UI::IsOverGraphic({360, 640}));
}

// ---- builder ----

TEST(KnightBuilder, KeepsAnExistingObjectsUnderTheMasterRootAndPointsTheFollowCameraAtHim) {
    // This test has no fixture, so it resets the engine before and after itself and clears the
    // registry at the end.
    Engine::Reset();
    SceneManager::RegisterScene("Pre", [](Scene& s) {
        GameObject& root = s.CreateRoot("Root");
        root.CreateChild("Objects").CreateChild("Projectiles");
        // The camera has to exist before the builder runs, since the builder is what sets its
        // target.
        root.CreateChild("Cameras").CreateChild("Main Camera").AddComponent<FollowCamera>();
        scenes::AddPlayer(s);
    });
    Scene* s = SceneManager::LoadScene("Pre");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetRootGameObjects().size(), 1u);  // no second "Objects" beside the root
    GameObject* objects = GameObject::Find("Root/Objects");
    ASSERT_NE(objects, nullptr);
    // Still only "Objects" and "Cameras": the builder reused the existing "Objects" and put him
    // beside "Projectiles".
    EXPECT_EQ(GameObject::Find("Root")->transform().childCount(), 2);
    EXPECT_NE(objects->transform().Find("Projectiles"), nullptr);
    Transform* knight = objects->transform().Find("Player");
    ASSERT_NE(knight, nullptr);
    EXPECT_NEAR(knight->position().x, -1.45f, 1e-5f);
    EXPECT_NEAR(knight->position().y, 2.5f, 1e-5f);
    EXPECT_NEAR(knight->position().z, -2.0f, 1e-5f);
    // Position and yaw together equal PlaceOn(false, 2.5f): he is built on the left face, already
    // turned for the climb.
    EXPECT_NEAR(knight->eulerAngles().y, 135.0f, 1e-3f);
    auto* follow = GameObject::Find("Root/Cameras/Main Camera")->GetComponent<FollowCamera>();
    EXPECT_EQ(follow->target(), knight);
    Engine::Reset();
    SceneManager::ClearRegistry();
}

}  // namespace

namespace {
// Whether any face of the mesh has an area (a flame shrunk to nothing has none).
bool ShowsSomething(const Mesh& m) {
    // Adding to t, and not subtracting from the unsigned size, keeps an empty mesh from wrapping
    // around: 2 < 0 is false and the loop never runs.
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        Vector3 a = m.vertices[static_cast<size_t>(m.triangles[t])], b = m.vertices[static_cast<size_t>(m.triangles[t + 1])],
                c = m.vertices[static_cast<size_t>(m.triangles[t + 2])];
        // The length of the cross product is twice the triangle's area, so a face counts from an
        // area of 0.00005 up.
        if (glm::length(glm::cross(b - a, c - a)) > 1e-4f) return true;
    }
    return false;
}

TEST_F(KnightRigTest, FeverFlameShowsOnlyInTheFever) {
    auto* draw = player->m_feverFlame->GetComponent<SkeletonRenderer2D>();
    ASSERT_NE(draw, nullptr);
    Engine::RunFrames(2);
    ASSERT_NE(draw->bakedMesh(), nullptr);
    // The mesh must exist yet show nothing. Testing for a missing mesh would not tell a hidden
    // flame from a broken renderer.
    EXPECT_FALSE(ShowsSomething(*draw->bakedMesh()));
    player->m_feverFlame->SetAnimation(0, "fever_0to1", false);
    Engine::RunFrames(30);
    player->m_feverFlame->SetAnimation(0, "fever_1", true);
    Engine::RunFrames(10);
    EXPECT_TRUE(ShowsSomething(*draw->bakedMesh()));
    // Rising round him: above his feet, reaching past his shoulders.
    const Bounds b = draw->bounds();
    EXPECT_GT(b.max().y, player->m_rigidsKnight[3]->transform().position().y + 0.3f);
    // The small margin lets the flame's lower edge dip 0.05 below his feet, but no further.
    EXPECT_GT(b.min().y, knight->transform().position().y - 0.05f);
    player->m_feverFlame->SetAnimation(0, "fever_0", true);
    // Two frames are all the way back gets, so a slow blend from "fever_1" to "fever_0" would fail
    // here.
    Engine::RunFrames(2);
    EXPECT_FALSE(ShowsSomething(*draw->bakedMesh()));
}
}  // namespace
