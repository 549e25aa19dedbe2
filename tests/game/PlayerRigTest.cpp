// The real knight of the built master scene: death as a ragdoll, the revive's return to
// the recorded pose, the fever's look on his body, its flame and the gauge.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "BuiltGameFixture.h"
#include "core/ParroxUtils.h"
#include "platform/analytics/Analytics.h"
#include "platform/app/App.h"
#include "platform/engine/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Skeleton2D.h"
#include "platform/ui/UI.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class PlayerRigTest : public BuiltGameFixture {
protected:
    // The hooks and the physics go in before the boot, so they already run during its frames. A
    // failed ASSERT here keeps the test body from running on null pointers.
    void SetUp() override {
        BuiltGameFixture::SetUp();
        App::InstallFrameHooks();
        Physics::Install();
        Input::Reset();
        ASSERT_TRUE(BootToLobby());
        knight = GameObject::Find("Root/Objects/Player");
        ASSERT_NE(knight, nullptr);
        player = knight->GetComponent<Player>();
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(player->m_rigidsKnight.empty());
        // The revive test walks the bodies and their recorded positions with one index, so the two
        // lists must match in length.
        ASSERT_EQ(player->m_vecKnightRigidsPos.size(), player->m_rigidsKnight.size());
    }
    void TearDown() override {
        Input::Reset();
        BuiltGameFixture::TearDown();
    }
    // One frame with the key in the given state. A full press takes two calls, down and then up.
    static void Space(bool down) {
        Input::BeginFrame();
        Input::FeedKey(KeyCode::Space, down);
        Engine::Frame(kFrame);
    }
    // Rounds to whole frames: 1.6 s is 96 frames of 1/60 s.
    static void RunFor(float seconds) { Engine::RunFrames(static_cast<int>(std::lround(seconds / kFrame))); }
    // Reads the analytics file anew on each call, one JSON object per line. The count covers the
    // whole file, so a second death shows as 2.
    static int FailEvents() {
        int n = 0;
        std::ifstream in(Analytics::File());
        std::string line;
        while (std::getline(in, line)) n += nlohmann::json::parse(line).value("name", "") == "Pattern-fail";
        return n;
    }
    MeshRenderer& BodyMesh(int i) {
        return *knight->transform().GetChild(0)->GetChild(i)->gameObject().GetComponent<MeshRenderer>();
    }
    // Gives an empty string when there is no flame or nothing plays on its track 0, so a
    // comparison fails instead of crashing.
    std::string Flame() {
        TrackEntryPtr e = player->m_feverFlame ? player->m_feverFlame->GetCurrent(0) : nullptr;
        return e ? e->animationName() : "";
    }

    // Both point into the booted scene, which owns them; SetUp looks them up again for each test.
    GameObject* knight = nullptr;
    Player* player = nullptr;
};

TEST_F(PlayerRigTest, DeathDropsARagdollOnceAndTheReviveRebuildsTheKnight) {
    player->GameStart(false);
    RunFor(1.6f);
    // Taken while he is alive, because death moves the shield out from under its joint and the
    // revive has to bring it back there.
    Transform& shield = *player->m_shieldTransform;
    Transform& joint = *player->m_shieldJointTransform;
    Animator& animator = *knight->GetComponent<Animator>();
    player->Dead();
    // The second call must change nothing: one fail event is expected after both.
    player->Dead();
    EXPECT_EQ(FailEvents(), 1);
    EXPECT_FALSE(animator.enabled());
    EXPECT_FALSE(player->m_rigidShield->isKinematic());
    EXPECT_EQ(shield.parent(), &knight->transform()) << "the shield falls away from the hand";
    for (auto& body : player->m_rigidsKnight) EXPECT_FALSE(body->isKinematic()) << body->name();
    const float chestY = player->m_rigidsKnight[3]->transform().position().y;
    RunFor(1);
    EXPECT_LT(player->m_rigidsKnight[3]->transform().position().y, chestY - 0.2f) << "he falls";
    RunFor(3);
    // ...and comes to rest on the grass, not through it.
    for (auto& body : player->m_rigidsKnight) EXPECT_GT(body->transform().position().y, -0.3f) << body->name();

    player->Revive();
    EXPECT_FALSE(player->_IsDead());
    EXPECT_TRUE(animator.enabled());
    EXPECT_EQ(player->m_ragdollRoot->localPosition(), Vector3(0));
    for (size_t i = 0; i < player->m_rigidsKnight.size(); ++i) {
        Rigidbody& body = *player->m_rigidsKnight[i];
        SCOPED_TRACE(body.name());
        EXPECT_TRUE(body.isKinematic());
        EXPECT_EQ(body.velocity(), Vector3(0));
        EXPECT_LT(glm::distance(body.transform().localPosition(), player->m_vecKnightRigidsPos[i]), 1e-5f);
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // lets through about half a degree.
        EXPECT_GT(std::fabs(glm::dot(body.transform().localRotation(), player->m_vecKnightRigidsRot[i])), 0.99999f);
    }
    EXPECT_TRUE(player->m_rigidShield->isKinematic());
    EXPECT_EQ(shield.parent(), &joint);
    EXPECT_LT(glm::length(shield.localPosition()), 1e-5f);
    // A rotation whose w is 1 or -1 is no rotation at all, so the shield sits in its joint
    // unturned.
    EXPECT_GT(std::fabs(shield.localRotation().w), 0.99999f);
    // A second life dies again, once more reported.
    RunFor(0.5f);
    player->Dead();
    EXPECT_EQ(FailEvents(), 2);
}

TEST_F(PlayerRigTest, TheFeverTurnsTheGaugeBlueTheBodyBrightAndLightsTheFlame) {
    GameObject& inner = GameObject::Create("FeverInner");
    Image& gauge = inner.AddComponent<Image>();
    player->GameStart(false);
    RunFor(1.6f);
    ASSERT_EQ(Flame(), "fever_0");
    // Makes the drain while he stands still next to nothing, which leaves the fever's own drain of
    // five seconds to end it.
    player->m_fFeverDecreaseTime = 1e9f;
    // One step adds 0.05, so the press below takes 0.99 past 1 and starts the fever.
    player->m_fFever = 0.99f;
    Space(true);
    Space(false);
    ASSERT_TRUE(player->_IsFever());
    const Color blue(50 / 255.0f, 72 / 255.0f, 245 / 255.0f, 1), red(1, 73 / 255.0f, 65 / 255.0f, 1);
    EXPECT_EQ(gauge.color, blue);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(BodyMesh(i).sharedMaterial(), player->m_invinsibleMat) << i;
    EXPECT_EQ(Flame(), "fever_0to1");
    RunFor(2);
    EXPECT_EQ(Flame(), "fever_1");
    // With the 2 s before, 5.2 s have passed, just over the fever's five.
    RunFor(3.2f);
    ASSERT_FALSE(player->_IsFever());
    EXPECT_EQ(gauge.color, red);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(BodyMesh(i).sharedMaterial(), player->m_defaultMat) << i;
    EXPECT_EQ(Flame(), "fever_0");
}

}  // namespace
