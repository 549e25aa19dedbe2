// The knight's behaviour on a bare knight: steps, holds, blocks, ladders, turns, the
// fever, the kill effect, death and what it stops, and the arrow tutorial.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "ActorsFixture.h"
#include "platform/analytics/Analytics.h"
#include "platform/android/AndroidVibrator.h"
#include "platform/engine/Input.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"
#include "stage/Projectile.h"

using namespace actors_test;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Frames of one millisecond, for tests that sample inside a step of 0.1 to 0.2 s, where a normal
// frame of about 17 ms would be too coarse.
constexpr float kMs = 1e-3f;

// One analytics line: the full name, such as "Pattern-fail", and the value of the parameter called
// after the part behind the dash.
struct Event {
    std::string name, value;
};

class PlayerTest : public ActorsFixture {
protected:
    // Rig comes last because it works on the knight that the base setup makes. The vibrator's
    // calls and the input state outlive a test, so both are cleared first.
    void SetUp() override {
        ActorsFixture::SetUp();
        AndroidVibrator::ClearCalls();
        Input::Reset();
        Rig();
    }
    void TearDown() override {
        Input::Reset();
        // Some tests end with time slowed or frozen, which would otherwise carry over into the
        // next one.
        Time::SetTimeScale(1);
        ActorsFixture::TearDown();
    }
    // Gives each case of a table a fresh knight within one test, with the same preparation as
    // SetUp. References from before the call belong to the old knight, so the cases fetch Knight()
    // again after it.
    void Restart() {
        ActorsFixture::Restart();
        AndroidVibrator::ClearCalls();
        Input::Reset();
        Rig();
    }

    // What the scene would give him: an animator that keeps its triggers (no states use
    // them), a child 1 for the stuck arrows, the hit and stun effects, the overlay.
    void Rig() {
        Player& p = Knight();
        auto controller = std::make_shared<AnimatorController>();
        for (const char* t : {"idle", "start", "up_start", "up_end", "attack", "end"}) controller->AddTrigger(t);
        Animator& anim = p.gameObject().AddComponent<Animator>();
        anim.SetController(controller);
        p.m_animator = &anim;
        // With one child present, the "Rig" made next becomes child 1, the index under which the
        // tests below hang stuck arrows.
        ASSERT_EQ(p.transform().childCount(), 1);  // the head
        p.gameObject().CreateChild("Rig");
        Scene& master = *SceneManager::GetSceneByName("Master");
        p.m_blockParticle.clear();
        // The order counts: the block tests read index 0 as the arrow's effect and index 2 as the
        // cannon's.
        for (const char* n : {"ArrowHit", "BarrelHit", "CannonHit"}) {
            ParticleSystem& ps = master.CreateRoot(n).AddComponent<ParticleSystem>();
            ps.Stop(true);  // played on its awake
            p.m_blockParticle.push_back(&ps);
        }
        ParticleSystem& stun = master.CreateRoot("Stun").AddComponent<ParticleSystem>();
        stun.Stop(true);
        stun.gameObject().SetActive(false);
        p.m_stunParticle = &stun;
        GameObject& overlay = master.CreateRoot("ArrowTutorial");
        p.m_arrowTutorialCanvas = &overlay.AddComponent<CanvasGroup>();
        p.m_arrowTutorialCanvas->alpha = 0;
        overlay.SetActive(false);
        // The kill test relies on this size: it expects the zoom to start from 6 and to return to
        // it.
        if (Camera* cam = Camera::main()) cam->orthographicSize = 6;
    }

    // One frame with the finger down or up.
    static void Touch(bool down, float dt = kFrame) {
        // The first down frame after an up one is a press, further down frames are a hold, and the
        // first up frame is the release. BeginFrame opens the new input frame before the button is
        // fed into it.
        Input::BeginFrame();
        Input::FeedMouseButton(0, down);
        Engine::Frame(dt);
    }
    // Runs a rounded number of frames: 0.045 s at 1 ms is 45 of them. A time below half a frame
    // runs none.
    static void Keep(bool down, float seconds, float dt = kFrame) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) Touch(down, dt);
    }
    // A segment's climb begun, up to the moment the input routine reads the finger.
    void StartClimb(bool footholdStart = false) {
        Knight().GameStart(footholdStart);
        // The start animation lasts about 1.5 s; two frames more let the "Control" routine begin.
        // The finger stays up, so the next Touch(true) counts as a press.
        Keep(false, 1.5f + 2 * kFrame);
        ASSERT_TRUE(Knight().IsRoutineRunning("Control"));
    }
    // Frames with the finger held or not until that much real time has passed since t0.
    static void Until(float t0, float seconds, bool down) {
        while (Time::unscaledTime() - t0 < seconds) Touch(down);
    }
    // Counts the step sounds since the start of the case, not the height gained: in the arrow
    // tutorial a press sounds without a climb.
    static size_t Steps() { return Played("move").size(); }
    static size_t Shields() { return Played("shield_on").size(); }
    static size_t WeakVibrations() {
        size_t n = 0;
        // A weak vibration is a call whose timings are exactly one entry of 10; other patterns are
        // left out.
        for (const VibratorCall& c : AndroidVibrator::Calls())
            if (c.timings == std::vector<long>{10}) ++n;
        return n;
    }
    float Y() { return Knight().transform().position().y; }
    // Once set it stays true for the rest of the case, so this tells that the trigger was set at
    // some moment, not that it was set just now.
    bool Trigger(const char* name) { return Knight().m_animator->GetTrigger(name); }
    // Turned this far about the vertical.
    static bool Faces(const Transform& t, float yaw) {
        // The sign of the dot product is dropped because a quaternion and its negative turn alike.
        // The limit allows about half a degree.
        return std::fabs(glm::dot(t.rotation(), QuaternionFromEuler({0, yaw, 0}))) > 0.99999f;
    }

    // "Pattern-…" events as written, in order.
    static std::vector<Event> Patterns() {
        std::vector<Event> out;
        std::ifstream in(Analytics::File());
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            std::string name = j.value("name", "");
            // Other events share the file, so names that do not begin with the prefix are skipped.
            if (name.rfind("Pattern-", 0) != 0) continue;
            // The prefix has eight characters: "Pattern-start" leaves "start", which is also the
            // key of the parameter to read. A missing key gives an empty value.
            const std::string step = name.substr(8);
            out.push_back({name, j["params"].value(step, "")});
        }
        return out;
    }

    // A bare object with nothing but a position, enough for KillEnemy in these tests.
    GameObject& EnemyAt(float y) {
        GameObject& e = SceneManager::GetSceneByName("Master")->CreateRoot("EnemyStandIn");
        e.transform().SetPosition({-1.45f, y, -1.5f});
        return e;
    }
    // An arrow from the pool under "Flying", at rest where it is put.
    Projectile& Arrow(Vector3 at) {
        // The template asks for an owning component; an audio source on a new object fills that
        // place.
        Component& owner = SceneManager::GetSceneByName("Master")->CreateRoot("Owner").AddComponent<AudioSource>();
        GameObject& g = ObjectPool::Spawn(scenes::MakeProjectileTemplate(ENEMY_CATEGORY::ARCHER, owner), &Flying(), at,
                                          Quaternion(1, 0, 0, 0));
        return *g.GetComponent<Projectile>();
    }
};

// ---- steps ----

TEST_F(PlayerTest, ATapIsOneStepThatRisesByTheDistanceAndTheFeverAndAReleaseRaisesTheShield) {
    // The rise is 0.5 plus 0.75 of the gauge, read after the step has added its 0.05. From an
    // empty gauge that is 0.5 + 0.0375 = 0.5375, from half a gauge 0.9125. While invincible the
    // gauge stays at 0.6, which gives 0.95.
    struct Case {
        const char* name;
        float fever;
        bool invincible;
        float rise;       // with the fill after the step
        float feverAfter;
    };
    const Case cases[] = {
        {"empty gauge", 0, false, 0.5f + 0.05f * 0.75f, 0.05f},
        {"half a gauge", 0.5f, false, 0.5f + 0.55f * 0.75f, 0.55f},
        {"invincible: no fill", 0.6f, true, 0.5f + 0.6f * 0.75f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        StartClimb();
        Player& p = Knight();
        p.m_fFever = c.fever;
        p.m_bIsInvincible = c.invincible;
        const float y0 = Y();
        Touch(true, kMs);
        EXPECT_TRUE(p.m_bIsDash);
        EXPECT_NEAR(p.m_fFever, c.feverAfter, 1e-5f);
        EXPECT_EQ(Steps(), 1u);
        EXPECT_EQ(WeakVibrations(), 1u);
        EXPECT_TRUE(Trigger("up_start"));
        Touch(false, kMs);
        EXPECT_EQ(Shields(), 1u);
        EXPECT_TRUE(Trigger("up_end"));
        // With the two touches before, 47 ms of the 100 ms rise have passed, so he must be clearly
        // between both ends.
        Keep(false, 0.045f, kMs);
        EXPECT_GT(Y(), y0 + 0.05f);
        EXPECT_LT(Y(), y0 + c.rise - 0.05f);  // a tween, not a jump
        Keep(false, 0.06f, kMs);               // 0.1 s after the press
        EXPECT_NEAR(Y(), y0 + c.rise, 1e-4f);
        EXPECT_TRUE(p.m_bIsDash);
        // The dash flag outlasts the rise: the body arrives after 0.1 s, while the flag clears
        // between 0.1 s and 0.2 s after the press.
        Keep(false, 0.1f, kMs);  // 0.2 s after it
        EXPECT_FALSE(p.m_bIsDash);
        EXPECT_EQ(Steps(), 1u);
        EXPECT_EQ(Shields(), 1u);
    }
}

TEST_F(PlayerTest, HoldingShortensTheStepsToAFloorAndANewPressStartsOverAtOnce) {
    // Each interval is 0.7 of the one before, down to 0.075 s. From a press: 0.2, 0.14, 0.098, and
    // then 0.0686 is raised to 0.075. Without a press the first interval is 0.245 and the floor is
    // reached one step later, as 0.084 times 0.7 falls below it.
    struct Case {
        const char* name;
        bool heldFromTheStart;  // down before the input routine reads it: no press seen
        float durations[5];
    };
    const Case cases[] = {
        {"held from a press", false, {0.2f, 0.14f, 0.098f, 0.075f, 0.075f}},
        {"held since the climb began", true, {0.245f, 0.1715f, 0.12005f, 0.084035f, 0.075f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.heldFromTheStart) {
            Knight().GameStart(false);
            // The finger goes down while the start animation still plays, so the input routine
            // finds it held and never sees the moment of the press.
            Touch(true);
            Keep(true, 1.5f + 0.75f, kMs);
        } else {
            StartClimb();
            Touch(true, kMs);
            // The five intervals add up to 0.588 s and a sixth would end at 0.663 s, so a hold of
            // 0.62 s contains exactly six step starts. In the other branch they add up to 0.696 s
            // within 0.75 s.
            Keep(true, 0.62f, kMs);
        }
        std::vector<float> starts;
        for (const PlayRecord& r : Played("move")) starts.push_back(r.time);
        ASSERT_EQ(starts.size(), 6u);
        // Steps can begin only on a frame, so the tolerance is a few frames of 1 ms.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(starts[i + 1] - starts[i], c.durations[i], 3.5f * kMs) << "step " << i;
    }
    // Lifted and pressed again in the middle of a step: a step now, the next 0.2 s on.
    Touch(false, kMs);
    const float press = Time::unscaledTime();
    Touch(true, kMs);
    // Goes on with the knight of the last case, who has made six steps. The seventh must come in
    // the very frame of the press, without waiting for the running interval to end.
    ASSERT_EQ(Steps(), 7u);
    Keep(true, 0.25f, kMs);
    auto moves = Played("move");
    ASSERT_GE(moves.size(), 8u);
    EXPECT_NEAR(moves[6].time, press, 1.5f * kMs);
    EXPECT_NEAR(moves[7].time - moves[6].time, 0.2f, 3.5f * kMs);
}

TEST_F(PlayerTest, SlowTimeSilencesTheFingerUnlessATutorialArrowIsInRange) {
    struct Case {
        const char* name;
        float timeScale;
        bool arrowInRange;
        size_t steps, shields;
    };
    // At normal speed the hold lasts about 0.32 s: steps fall at 0 and 0.2 s, and the next would
    // come at 0.34 s. With an arrow in range the press makes no step at any of these speeds, but
    // the release still raises the shield.
    const Case cases[] = {
        {"normal time", 1, false, 2, 1},  // the press and one held step
        {"slow time", 0.5f, false, 0, 0},
        {"frozen time", 0, false, 0, 0},
        {"slow time, arrow in range", 0.5f, true, 0, 1},
        {"normal time, arrow in range", 1, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        StartClimb();
        Knight().m_bTutorialArrowInRange = c.arrowInRange;  // no tutorial runs at stage 1 to clear it
        Time::SetTimeScale(c.timeScale);
        const float y0 = Y();
        Touch(true);
        Keep(true, 0.3f);
        Touch(false);
        Keep(false, 0.3f);
        EXPECT_EQ(Steps(), c.steps);
        EXPECT_EQ(Shields(), c.shields);
        EXPECT_EQ(Trigger("up_end"), c.shields > 0);
        if (c.steps == 0) {
            // Exact equality on purpose: without a step he must not move at all.
            EXPECT_FLOAT_EQ(Y(), y0);
        }
    }
}

// ---- blocks ----

TEST_F(PlayerTest, ABlockSinksAndHeavyOnesStunUnlessSteppingOrInvincible) {
    // A push lasts 0.1 s per unit of knock-back, so 2 sinks him for 0.2 s and 3 for 0.3 s. The
    // stun comes with 3 but not with 2. A block during a step or while invincible has no effect.
    struct Case {
        const char* name;
        float knockBack;
        bool stepping, invincible;
        bool pushed, stunned;
    };
    const Case cases[] = {
        {"knock-back 2", 2, false, false, true, false},
        {"knock-back 3", 3, false, false, true, true},
        {"during a step", 3, true, false, false, false},
        {"invincible", 3, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        StartClimb();
        Player& p = Knight();
        Vector3 pos = p.transform().position();
        pos.y = 10;  // well above the segment's start, which floors him
        p.transform().SetPosition(pos);
        p.m_bIsInvincible = c.invincible;
        float y0 = Y();
        if (c.stepping) {
            // A tap puts him into a step just before the block. The expected height then moves up
            // by that step's full rise, 0.5375, since the block must not take any of it away.
            Touch(true);
            Touch(false);
            y0 += 0.5f + 0.05f * 0.75f;
        }
        const size_t stepsBefore = Steps();
        p.Block(pos + Vector3(0, 1.5f, 0), c.knockBack, ENEMY_CATEGORY::CANNON);
        EXPECT_EQ(p.m_blockParticle[2]->isPlaying(), c.pushed);
        EXPECT_FALSE(p.m_blockParticle[0]->isPlaying());
        EXPECT_EQ(p.m_bIsStun, c.stunned);
        EXPECT_EQ(p.m_stunParticle->gameObject().activeSelf(), c.stunned);
        // A stunned knight's hold must not climb: keep the finger down through the stun.
        const bool hold = c.stunned;
        if (hold) Touch(true);
        // Half the push time. When the finger is held, the touch above has already used one frame
        // of it.
        Keep(hold, c.knockBack * 0.05f - (hold ? kFrame : 0));
        if (c.pushed) {  // half way down, eased, not snapped
            EXPECT_LT(Y(), y0 - 0.1f);
            EXPECT_GT(Y(), y0 - c.knockBack + 0.1f);
        }
        if (c.stunned) {
            // Brings the time since the block to 0.3 s less two frames: still stunned, with the
            // push nearly done, hence the wider tolerance on the height.
            Keep(true, 0.3f - c.knockBack * 0.05f - 2 * kFrame);
            EXPECT_TRUE(p.m_bIsStun);
            EXPECT_EQ(Steps(), stepsBefore);
            EXPECT_NEAR(Y(), y0 - c.knockBack, 0.05f);
            // The finger has been down all along, so climbing resumes after the stun without a new
            // press.
            Keep(true, 0.15f);
            EXPECT_FALSE(p.m_bIsStun);
            EXPECT_FALSE(p.m_stunParticle->gameObject().activeSelf());
            EXPECT_GT(Steps(), stepsBefore);
            continue;
        }
        Keep(false, c.knockBack * 0.05f + kFrame);
        EXPECT_NEAR(Y(), c.pushed ? y0 - c.knockBack : y0, 1e-4f);
        EXPECT_EQ(Steps(), stepsBefore);
    }
}

TEST_F(PlayerTest, AMovingLadderCarriesHimDownToTheSegmentsStartAndNoFurther) {
    GameObject& ladder = SceneManager::GetSceneByName("Master")->CreateRoot("MovingLadder");
    ladder.SetLayer(Layers::MovingLadder);
    ladder.transform().SetPosition({0, 5, 0});
    // The box spans heights from -15 to 25, so he is on the ladder at each height this test puts
    // him.
    ladder.AddComponent<BoxCollider>().SetSize({2, 40, 0.5f});
    StartClimb();
    const float start = Y();
    Vector3 p = Knight().transform().position();
    p.y = start + 2;
    Knight().transform().SetPosition(p);
    Keep(false, 1);
    // Two units above the start and one second later he is one unit lower: the ladder carries him
    // down one unit per second.
    EXPECT_NEAR(Y(), start + 1, 2 * kFrame);
    float lowest = Y();
    // The lowest height is taken on each frame, so a dip below the start that is corrected later
    // would still be caught.
    for (int i = 0; i < 180; ++i) {
        Touch(false);
        lowest = std::min(lowest, Y());
    }
    EXPECT_FLOAT_EQ(lowest, start);
    EXPECT_FLOAT_EQ(Y(), start);
    // Off the ladder he stays where he is.
    Object::Destroy(ladder);
    // One frame for the destroyed ladder to disappear before he is lifted again.
    Keep(false, kFrame);
    p.y = start + 2;
    Knight().transform().SetPosition(p);
    Keep(false, 0.5f);
    EXPECT_FLOAT_EQ(Y(), start + 2);
}

// ---- turns, kills, reset ----

TEST_F(PlayerTest, EachKillTurnsHimToTheOtherFaceAndAFreshRunStartsLeft) {
    Player& p = Knight();
    const Vector3 origin = p.transform().position();
    p.GameStart(false);
    EXPECT_TRUE(Faces(p.transform(), 135));
    EXPECT_FLOAT_EQ(p.transform().position().z, -2);
    // A fresh run begins on the left face, at 135 degrees; the first kill sends him to the right
    // one, at 45, and the second back to the left.
    const float expectedYaw[] = {45, 135};
    for (int kill = 0; kill < 2; ++kill) {
        SCOPED_TRACE(kill);
        RunFor(1.6f);
        p.KillEnemy(EnemyAt(5.0f + 3 * kill), false);
        // Longer than the kill's slow motion of 0.8 s, so the next climb starts with the kill's
        // effects over.
        RunFor(1);
        p.GameStart(true);
        EXPECT_TRUE(Faces(p.transform(), expectedYaw[kill]));
    }
    // The top, then the clear pose; the reset puts a new run at the start, on the left.
    RunFor(1.6f);
    p.KillEnemy(EnemyAt(15), true);
    p.Clear();
    RunFor(1);
    EXPECT_TRUE(Faces(p.transform(), 180));
    // The third kill has changed sides once more, so the reset below has a right side to undo.
    EXPECT_TRUE(p.m_bIsRightSide);
    // A gauge that is not empty, so that the reset's clearing of it can be seen.
    p.m_fFever = 0.7f;
    p.Reset();
    EXPECT_TRUE(Near(p.transform().position(), origin));
    EXPECT_FALSE(p.m_bIsRightSide);
    EXPECT_EQ(p.m_iCurrentCastleIdx, 0);
    EXPECT_FALSE(p._IsRevived());
    EXPECT_FALSE(p._IsDead());
    EXPECT_FALSE(p._IsKilledAtLeastOneEnemy());
    EXPECT_FLOAT_EQ(p._FeverFuel(), 0);
    RunFor(1);
    EXPECT_TRUE(Near(p.transform().position(), origin)) << "no tween of the old run moves him on";
    p.GameStart(false);
    EXPECT_TRUE(Faces(p.transform(), 135));
}

TEST_F(PlayerTest, AKillIsAShortSlowMotionZoomInRealTime) {
    StartClimb();
    Camera& cam = *Camera::main();
    Player& p = Knight();
    const float t0 = Time::unscaledTime();
    p.KillEnemy(EnemyAt(Y() + 1), false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    EXPECT_TRUE(p.m_bIsInvincible);
    EXPECT_FALSE(p.IsRoutineRunning("Control"));
    EXPECT_EQ(Played("EnemyKill").size(), 1u);
    // A slow motion that never ends would leave -1 here and fail the check below. The smallest
    // size starts at the normal 6 and follows the zoom down to 3.
    float slowEnded = -1, smallest = 6;
    // 120 frames are two seconds of real time, enough for the slow motion to end and the camera to
    // come back.
    for (int i = 0; i < 120; ++i) {
        Touch(false);
        smallest = std::min(smallest, cam.orthographicSize);
        if (slowEnded < 0 && Time::timeScale() == 1) slowEnded = Time::unscaledTime() - t0;
    }
    EXPECT_NEAR(slowEnded, 0.8f, 1.5f * kFrame);
    EXPECT_LT(smallest, 3.2f);
    EXPECT_GE(smallest, 3 - 1e-4f);
    EXPECT_FLOAT_EQ(cam.orthographicSize, 6);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

// ---- fever ----

TEST_F(PlayerTest, StepsFillTheGaugeAndOverfillingStartsTheFever) {
    struct Case {
        const char* name;
        float fill;
        bool disabled;
        float after;
        bool fever;
    };
    // In the third case 0.98 + 0.05 passes 1 and is cut to 1, and the same frame already drains
    // 1/60 of a second out of five: about 0.9967 is left.
    const Case cases[] = {
        {"a step adds 0.05", 0.5f, false, 0.55f, false},
        {"up to 1 is not yet a fever", 0.9f, false, 0.95f, false},
        {"above 1 starts it, full", 0.98f, false, 1 - kFrame / 5, true},  // and drains from its first frame
        {"disabled: the fill stays", 0.98f, true, 0.98f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        StartClimb();
        Player& p = Knight();
        p.FaverDisable(c.disabled);
        p.m_fFever = c.fill;
        Touch(true);
        EXPECT_NEAR(p._FeverFuel(), c.after, 1e-5f);
        EXPECT_EQ(p._IsFever(), c.fever);
        EXPECT_EQ(p.m_bIsInvincible, c.fever);
    }
}

TEST_F(PlayerTest, AFeverDrainsInFiveSecondsOutsideFootholdsAndFasterWhenHeStandsStill) {
    // A drain time of 1e9 switches off the drain between steps, leaving the fever's own fifth per
    // second. With 10 s both work together, the second one from 0.2 s on, when the step is over:
    // 3.4/5 + 3.2/10 = 1.
    struct Case {
        const char* name;
        float holdDrainTime;  // "Hold" drains the fill over this while he stands
        bool inFoothold;
        float lasts;          // <0: still on after 8 s
    };
    const Case cases[] = {
        {"the fever's own drain", 1e9f, false, 5},
        {"with the drain between steps", 10, false, 3.4f},  // 1 = t/5 + (t - 0.2)/10
        {"in a foothold sequence", 1e9f, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        StartClimb();
        Player& p = Knight();
        p.m_fFeverDecreaseTime = c.holdDrainTime;
        p.m_fFever = 0.99f;
        const float t0 = Time::time();
        Touch(true);
        Touch(false);
        ASSERT_TRUE(p._IsFever());
        // Called once the fever is on: the foothold sequence must hold the gauge where it is, not
        // empty it or end the fever.
        if (c.inFoothold) p.FootHoldActivate();
        const float held = p._FeverFuel();
        float ended = -1;
        for (int i = 0; i < 8 * 60 && ended < 0; ++i) {
            Touch(false);
            if (!p._IsFever()) ended = Time::time() - t0;
        }
        if (c.lasts < 0) {
            EXPECT_LT(ended, 0);
            EXPECT_FLOAT_EQ(p._FeverFuel(), held);
            EXPECT_TRUE(p.m_bIsInvincible);
            continue;
        }
        EXPECT_NEAR(ended, c.lasts, 2 * kFrame);
        EXPECT_FLOAT_EQ(p._FeverFuel(), 0);
        EXPECT_FALSE(p.m_bIsInvincible);
    }
}

TEST_F(PlayerTest, AFeverEndingAfterAKillKeepsTheKillsInvincibilityUntilTheNextClimb) {
    StartClimb();
    Player& p = Knight();
    p.m_fFeverDecreaseTime = 1e9f;
    p.m_fFever = 0.99f;
    Touch(true);
    Touch(false);
    ASSERT_TRUE(p._IsFever());
    // Leaves about half a second of the fever, so that it runs out after the kill and not before
    // it.
    RunFor(4.5f);
    p.KillEnemy(EnemyAt(Y() + 1), false);  // before the sequence marks him inside the foothold
    // 0.8 s at quarter speed and 0.7 s at full speed make 0.9 s of game time, which takes the
    // fever past its five seconds.
    RunFor(1.5f);
    ASSERT_FALSE(p._IsFever());
    EXPECT_TRUE(p.m_bIsInvincible) << "a projectile reaching him now would end the run";
    // The start of the next climb is what ends the kill's invincibility. The fever is already
    // over, so nothing else keeps it up.
    p.GameStart(true);
    EXPECT_FALSE(p.m_bIsInvincible);
}

TEST_F(PlayerTest, AFeverCarriesItsInvincibilityAcrossAFootholdStart) {
    StartClimb();
    Player& p = Knight();
    p.m_fFeverDecreaseTime = 1e9f;  // only the fever's own drain
    p.m_fFever = 0.99f;
    Touch(true);
    Touch(false);
    ASSERT_TRUE(p._IsFever());
    p.KillEnemy(EnemyAt(Y() + 1), false);
    // Pauses the drain, in contrast to the test before, so the fever is still on when the next
    // climb starts.
    p.FootHoldActivate();
    RunFor(1.25f);
    const float fill = p._FeverFuel();
    p.GameStart(true);
    EXPECT_TRUE(p.m_bIsInvincible);
    RunFor(0.5f);  // the foothold pause holds until the start routine clears it
    EXPECT_FLOAT_EQ(p._FeverFuel(), fill);
    // The pause lifts within this second, and the gauge must then be falling again.
    RunFor(1);
    EXPECT_LT(p._FeverFuel(), fill);
}

// ---- death ----

TEST_F(PlayerTest, DeathIsReportedOnceAndNamesTheLevelEvenAfterTheLastKill) {
    auto first = Level({CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD}, ENEMY_CATEGORY::ARCHER);
    auto last = Level({CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD}, ENEMY_CATEGORY::ARCHER);
    // The events carry the part of the level's name after "Stage_", so the checks below expect
    // "first" and "last".
    first->m_strName = "Stage_first";
    last->m_strName = "Stage_last";
    ASSERT_NE(BuildTower({first, last}), nullptr);
    Player& p = Knight();
    p.GameStart(false);
    p.KillEnemy(EnemyAt(5), false);
    p.KillEnemy(EnemyAt(8), true);
    RunFor(1);
    // Opened after both kills: with the two levels of the tower behind him, the death must name
    // the last one without logging an error for a level that does not exist.
    LogCapture logs;  // no lookup past the tower
    p.Dead();
    p.Dead();
    const std::vector<Event> events = Patterns();
    // One start, two kills and one failure; a report from the second Dead would make five.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "Pattern-start");
    EXPECT_EQ(events[0].value, "first");
    EXPECT_EQ(events[1].value, "first");
    EXPECT_EQ(events[2].value, "last");
    EXPECT_EQ(events[3].name, "Pattern-fail");
    EXPECT_EQ(events[3].value, "last");
    EXPECT_TRUE(logs.At(LogLevel::Error).empty());
}

TEST_F(PlayerTest, ADeadKnightIsNeverStartedAgainNorPushedAbout) {
    struct Case {
        const char* name;
        enum { StartWait, FootholdSequence, AlreadyDead } when;
    };
    const Case cases[] = {
        {"dies while the start animation plays", Case::StartWait},
        {"dies in a foothold sequence", Case::FootholdSequence},
        {"started while dead", Case::AlreadyDead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        LevelMgr* mgr = BuildTower({Level({CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD}, ENEMY_CATEGORY::ARCHER),
                                    Level({CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD}, ENEMY_CATEGORY::ARCHER)});
        ASSERT_NE(mgr, nullptr);
        Player& p = Knight();
        switch (c.when) {
            case Case::StartWait:
                p.GameStart(false);
                // A third of the way into the start animation, so the routine waiting for its end
                // is still running when he dies.
                RunFor(0.5f);
                p.Dead();
                break;
            case Case::FootholdSequence:
                StartClimb();
                p.KillEnemy(EnemyAt(Y()), false);  // level with him: the kill's move goes nowhere
                mgr->GetFoothold(p);
                RunFor(0.2f);
                p.Dead();
                // The foothold sequence runs on the level manager, not on the knight, so his death
                // has to stop it there as well.
                EXPECT_FALSE(mgr->IsRoutineRunning("GetFootholdRoutine"));
                break;
            case Case::AlreadyDead:
                p.Dead();
                break;
        }
        // Taken after the death, so its own fail event is counted and anything later shows up as a
        // change.
        const size_t events = Patterns().size();
        const Vector3 pos = p.transform().position();
        const Quaternion rot = p.transform().rotation();
        if (c.when == Case::AlreadyDead) p.GameStart(false);
        // Blocks and hits find nobody to push.
        p.Block(pos + Vector3(0, 1, 0), 3, ENEMY_CATEGORY::CANNON);
        p.HitProjectile(pos + Vector3(0, 1, 0), 3, ENEMY_CATEGORY::ARCHER, false);
        EXPECT_FALSE(p.m_bIsStun);
        EXPECT_FALSE(p.m_blockParticle[0]->isPlaying());
        EXPECT_FALSE(p.m_blockParticle[2]->isPlaying());
        // Twice the length of the start animation: a routine that survived the death would have
        // shown itself by then.
        RunFor(3);
        EXPECT_TRUE(p._IsDead());
        EXPECT_FALSE(p.IsRoutineRunning("Control"));
        EXPECT_FALSE(p.IsRoutineRunning("MovingLadderCheck"));
        EXPECT_FALSE(p.IsRoutineRunning("WaitForStartAnimation"));
        EXPECT_EQ(Patterns().size(), events) << "no start after death";
        EXPECT_TRUE(Near(p.transform().position(), pos));
        EXPECT_GT(std::fabs(glm::dot(p.transform().rotation(), rot)), 0.9999f);
        // The foothold sequence was cut off before it could move the tower on to the next enemy.
        EXPECT_EQ(mgr->m_iCurEnemyIdx, 0);
    }
}

TEST_F(PlayerTest, ReviveStandsHimAtTheLastFootholdStartFacingTheCamera) {
    ASSERT_NE(BuildTower({Level({CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD}, ENEMY_CATEGORY::ARCHER),
                          Level({CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD}, ENEMY_CATEGORY::ARCHER)}),
              nullptr);
    StartClimb();
    Player& p = Knight();
    p.KillEnemy(EnemyAt(Y() + 2), false);
    RunFor(1);
    // Recorded when the kill's move is over. The step below takes him away from here, so the
    // revive cannot pass by leaving him where he died.
    const Vector3 footholdStart = p.transform().position();
    p.GameStart(true);
    RunFor(1.6f);
    Touch(true);
    Touch(false);
    RunFor(0.5f);
    p.m_fFever = 0.4f;
    p.Dead();
    // An arrow stuck in him (under his own subtree) goes back to the pool.
    Projectile& stuck = Arrow(p.transform().position());
    // Child 1 is the "Rig" node, where arrows that hit him hang.
    stuck.transform().SetParent(p.transform().GetChild(1), true);
    p.Revive();
    EXPECT_TRUE(Near(p.transform().position(), footholdStart + Vector3(0, 0, 0.5f)));
    EXPECT_TRUE(Faces(p.transform(), 180));
    EXPECT_FALSE(p._IsDead());
    EXPECT_TRUE(p._IsRevived());
    EXPECT_TRUE(p._IsKilledAtLeastOneEnemy());
    EXPECT_FALSE(p.m_bIsStun);
    EXPECT_FLOAT_EQ(p._FeverFuel(), 0);
    EXPECT_FALSE(stuck.gameObject().activeSelf());
    EXPECT_EQ(p.transform().GetChild(1)->childCount(), 0);
    // The resume climbs again.
    p.GameStart(false);
    // The side survives the revive: after one kill he climbs on the right face, although a fresh
    // run with the same argument starts at 135 degrees.
    EXPECT_TRUE(Faces(p.transform(), 45));
    const std::vector<Event> events = Patterns();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "Pattern-start");
    Keep(false, 1.5f + 2 * kFrame);
    EXPECT_TRUE(p.IsRoutineRunning("Control"));
}

// ---- the arrow tutorial ----

TEST_F(PlayerTest, TheTutorialRunsOnStagesTwoAndThreeOnly) {
    struct Case {
        int stage;
        bool running;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false}, Case{5, false}}) {
        SCOPED_TRACE(c.stage);
        Restart();
        GameMgr::getInstance()->SetStage(c.stage);
        Knight().GameStart(false);
        // One frame is enough: the tutorial's check already runs while the start animation plays.
        Touch(false);
        EXPECT_EQ(Knight().IsRoutineRunning("TutorialArrowDistanceCheck"), c.running);
    }
}

TEST_F(PlayerTest, OneTutorialAnswersAPressHoweverOftenTheClimbStarts) {
    GameMgr::getInstance()->SetStage(2);
    StartClimb();
    Player& p = Knight();
    // With the start before, the climb has begun three times. If each start left its own tutorial
    // running, the one press below would sound and vibrate three times.
    p.GameStart(true);
    p.GameStart(true);
    Keep(false, 1.5f + 2 * kFrame);
    Arrow(p.transform().position() + Vector3(0, 2.5f, 0));
    Touch(false);
    ASSERT_TRUE(p.m_bTutorialArrowInRange);
    Touch(true);
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(WeakVibrations(), 1u);
}

TEST_F(PlayerTest, OnlyArrowsStillFlyingCountAsInRange) {
    for (bool flying : {true, false}) {
        SCOPED_TRACE(flying);
        Restart();
        GameMgr::getInstance()->SetStage(3);
        StartClimb();
        Player& p = Knight();
        Projectile& arrow = Arrow(p.transform().position() + Vector3(0, 2, 0));
        // The collision routine is what marks an arrow as flying; without it the arrow stays where
        // it is but no longer counts.
        if (!flying) arrow.StopCoroutine("CollisionCheckRoutine");  // bounced off, falling
        Touch(false);
        EXPECT_EQ(p.m_bTutorialArrowInRange, flying);
        const float y0 = Y();
        Touch(true);
        Touch(false);
        RunFor(0.3f);
        // The smallest step rises by just over 0.5, so 0.4 tells a step from standing still.
        EXPECT_EQ(Y() > y0 + 0.4f, !flying) << "a climb step only without an arrow in range";
    }
}

// The lesson ends with its stage; an arrow it saw close must not keep the knight from
// climbing on the next one.
TEST_F(PlayerTest, TheArrowInRangeEndsWithTheLesson) {
    // The stages on both sides of the lesson's 2 and 3, so it must end going forward as well as
    // back.
    for (int next : {4, 1}) {
        SCOPED_TRACE(next);
        Restart();
        GameMgr::getInstance()->SetStage(2);
        StartClimb();
        Player& p = Knight();
        Arrow(p.transform().position() + Vector3(0, 2.5f, 0));
        Touch(false);
        ASSERT_TRUE(p.m_bTutorialArrowInRange);
        GameMgr::getInstance()->SetStage(next);
        // A single frame must both end the routine and clear its flag; a flag left set would keep
        // the press below from climbing.
        Touch(false);
        EXPECT_FALSE(p.IsRoutineRunning("TutorialArrowDistanceCheck"));
        EXPECT_FALSE(p.m_bTutorialArrowInRange);
        const float y0 = Y();
        Touch(true);
        Touch(false);
        RunFor(0.3f);
        EXPECT_GT(Y(), y0 + 0.4f) << "the arrow is still there, but no lesson holds him";
    }
}

TEST_F(PlayerTest, HoldingAsAnArrowNearsFreezesTimeInRealTimeAndTheReleaseThawsIt) {
    GameMgr::getInstance()->SetStage(2);
    StartClimb();
    Player& p = Knight();
    CanvasGroup& overlay = *p.m_arrowTutorialCanvas;
    // The distance d of 3.5 sets the times checked below: the overlay fades in over d x 0.1 = 0.35
    // s and time stops over d x 0.125 = 0.4375 s.
    Arrow(p.transform().position() + Vector3(0, 3.5f, 0));
    const float t0 = Time::unscaledTime();
    Touch(true);
    EXPECT_TRUE(overlay.gameObject().activeSelf());
    EXPECT_TRUE(Trigger("up_start")) << "d above 2";
    // The animator has to run on real time, or the pose would freeze together with the game.
    EXPECT_EQ(p.m_animator->updateMode, AnimatorUpdateMode::UnscaledTime);
    Keep(true, 0.2f);
    EXPECT_GT(Time::timeScale(), 0.05f);
    EXPECT_LT(Time::timeScale(), 0.95f);
    EXPECT_GT(overlay.alpha, 0.1f);
    EXPECT_LT(overlay.alpha, 0.95f);
    // Each end point is checked 1.5 frames before and after, which pins the moment down without
    // relying on an exact frame.
    Until(t0, 0.35f - 1.5f * kFrame, true);
    EXPECT_LT(overlay.alpha, 1);
    Until(t0, 0.35f + 1.5f * kFrame, true);
    EXPECT_FLOAT_EQ(overlay.alpha, 1);
    EXPECT_GT(Time::timeScale(), 0);
    Until(t0, 0.4375f - 1.5f * kFrame, true);
    EXPECT_GT(Time::timeScale(), 0);
    Until(t0, 0.4375f + 1.5f * kFrame, true);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    Keep(true, 0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(Steps(), 1u) << "the press's sound, no climb";
    // The release: time back over d x 0.125 s, the overlay out over d s.
    const float t1 = Time::unscaledTime();
    Touch(false);
    EXPECT_EQ(Shields(), 1u);
    Keep(false, 0.2f);
    EXPECT_GT(Time::timeScale(), 0.05f);
    EXPECT_LT(Time::timeScale(), 0.95f);
    Until(t1, 0.4375f - 1.5f * kFrame, false);
    EXPECT_LT(Time::timeScale(), 1);
    Until(t1, 0.4375f + 1.5f * kFrame, false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    // The overlay needs d = 3.5 s to fade out, so it is still faintly there at 3.4 s and gone 0.2
    // s later.
    Until(t1, 3.4f, false);
    EXPECT_TRUE(overlay.gameObject().activeSelf());
    EXPECT_GT(overlay.alpha, 0);
    Keep(false, 0.2f);
    EXPECT_FALSE(overlay.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(overlay.alpha, 0);
}

// A finger held on the end panels with an arrow still close never stops time, and a
// freeze that was on when the knight fell thaws.
TEST_F(PlayerTest, TheLessonNeverFreezesTimeOverAFallenKnight) {
    for (bool frozenFirst : {false, true}) {
        SCOPED_TRACE(frozenFirst ? "frozen when he fell" : "falls, then the finger");
        Restart();
        GameMgr::getInstance()->SetStage(2);
        StartClimb();
        Player& p = Knight();
        Arrow(p.transform().position() + Vector3(0, 3.5f, 0));
        if (frozenFirst) {
            Touch(true);
            // Longer than the 0.4375 s that time takes to stop at this distance, so the freeze is
            // complete when he dies.
            Keep(true, 0.6f);
            ASSERT_FLOAT_EQ(Time::timeScale(), 0);
        }
        p.Dead();
        // Placed from where he lies now, so that an arrow is close to him whatever the death did
        // to his position.
        Arrow(p.transform().position() + Vector3(0, 3.2f, 0));
        Touch(true);
        Keep(true, 1.0f);
        // Holds for both cases: no new freeze begins, and the earlier one has thawed although the
        // finger is down.
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
        EXPECT_FALSE(p.m_bTutorialArrowInRange);
    }
}

TEST_F(PlayerTest, AnArrowCloseWhenTheHoldBeginsStopsTimeAtOnceAndThePressShakesArrowsOff) {
    GameMgr::getInstance()->SetStage(2);
    StartClimb();
    Player& p = Knight();
    // One arrow stuck in his rig from before, one arrow flying close.
    Projectile& stuck = Arrow(p.transform().position() + Vector3(5, 0, 0));
    // Without its collision routine this arrow does not count as flying, so the one placed below
    // is the arrow the lesson reacts to.
    stuck.StopCoroutine("CollisionCheckRoutine");
    stuck.transform().SetParent(p.transform().GetChild(1), true);
    Arrow(p.transform().position() + Vector3(0, 1.5f, 0));
    // A frame with the finger up lets the lesson notice the arrow before the press comes.
    Touch(false);
    ASSERT_TRUE(p.m_bTutorialArrowInRange);
    Touch(true);
    // At a distance of 1.5 there is no gradual stop: time stands still within the frame of the
    // press.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(WeakVibrations(), 1u);
    EXPECT_FALSE(Trigger("up_start")) << "d not above 2";
    Keep(true, 0.05f);
    // The press has moved the old arrow from his rig to the node for stuck arrows, even though
    // time is frozen.
    EXPECT_EQ(&stuck.transform().parent()->gameObject(), &Stuck().gameObject());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
}

}  // namespace
