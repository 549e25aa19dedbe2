/*
 * Runs particle systems and trails on a hand-driven clock: tests build objects, set their emission
 * fields, pass time steps to Particles::Update and read back counts, positions or captured pixels.
 * The expected numbers follow from the steps taken so far. Objects live in engine-wide state,
 * which the fixture resets around each test, and a loop that builds a new scene per case resets it
 * again itself. The drawing tests go on through SceneDraw::DrawCameras to an offscreen
 * RenderContext.
 */
#include <gtest/gtest.h>

#include "platform/base/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneDraw.h"

namespace {

class ParticlesTest : public ::testing::Test {
protected:
    // The constant seed makes random draws repeat from run to run, so a count that depends on
    // lifetimes picked from a range stays the same.
    void SetUp() override {
        Engine::Reset();
        Random::InitState(7);
    }
    void TearDown() override { Engine::Reset(); }

    // Starts from a system that emits nothing by itself: with rate and speed at 0, particles come
    // from the bursts a test adds and stay where they were born unless gravity moves them. Loops
    // that reset the engine call this again for a new system.
    ParticleSystem& MakeSystem() {
        GameObject& g = GameObject::Create("Particles");
        ParticleSystem& ps = g.AddComponent<ParticleSystem>();
        ps.rateOverTime = 0;
        ps.startLifetime = 1;
        ps.startSpeed = 0;
        return ps;
    }
    // Passes the same dt as scaled and unscaled time. The small margin keeps a sum that rounding
    // left just under the target from adding a step: Step(1 / 60.0f) is one update, Step(0.4f)
    // about 24.
    static void Step(float seconds, float dt = 1 / 60.0f) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) Particles::Update(dt, dt);
    }
};

TEST_F(ParticlesTest, BurstsEmitTheirCountUpToTheLimitAndRepeatEachCycle) {
    struct Case {
        const char* name;
        std::vector<ParticleSystem::Burst> bursts;
        int maxParticles;
        bool loop;
        float seconds;
        int expected;
    };
    const Case cases[] = {
        {"one burst at the start", {{0, 30}}, 1000, true, 1 / 60.0f, 30},
        {"capped by max particles", {{0, 30}}, 12, true, 1 / 60.0f, 12},
        {"a later burst waits for its time", {{0, 5}, {0.5f, 7}}, 1000, true, 0.4f, 5},
        {"and comes at it", {{0, 5}, {0.5f, 7}}, 1000, true, 0.55f, 12},
        {"listed out of order", {{0.5f, 7}, {0, 5}}, 1000, true, 0.55f, 12},
        // Lifetime 1 s, cycle 0.6 s: at 0.65 s the first burst is alive and the second one came.
        {"a loop bursts again", {{0, 4}}, 1000, true, 0.65f, 8},
        {"no loop: once", {{0, 4}}, 1000, false, 0.65f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        ParticleSystem& ps = MakeSystem();
        // Shorter than the 1 s lifetime, so a looping system can hold particles of two cycles at
        // once, yet longer than 0.55 s, so the cases checked at that time are still in their first
        // cycle.
        ps.duration = 0.6f;
        ps.bursts = c.bursts;
        ps.maxParticles = c.maxParticles;
        ps.loop = c.loop;
        Step(c.seconds);
        EXPECT_EQ(ps.particleCount(), c.expected);
    }
}

TEST_F(ParticlesTest, RateEmissionFollowsTheClock) {
    ParticleSystem& ps = MakeSystem();
    ps.rateOverTime = 30;
    ps.startLifetime = 10;
    Step(1.0f);
    // One either way is allowed, since the summed steps may land just before or just after the
    // moment the thirtieth particle is due.
    EXPECT_NEAR(ps.particleCount(), 30, 1);
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem& ps = MakeSystem();
    ps.loop = false;
    ps.duration = 0.1f;
    // A range: each particle gets its own lifetime between the two values, so the burst dies off
    // gradually between 0.5 s and 1 s.
    ps.startLifetime = {0.5f, 1.0f};
    ps.bursts = {{0, 50}};
    Step(0.2f);
    EXPECT_EQ(ps.particleCount(), 50);
    // Emission ended with the 0.1 s duration, but a system counts as playing while particles are
    // alive. The two flags therefore differ here and agree again once the last particle is gone.
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    Step(0.4f);  // 0.6 s: some of them are gone
    EXPECT_LT(ps.particleCount(), 50);
    EXPECT_GT(ps.particleCount(), 0);
    // The three calls add up to 1.05 s, just beyond the upper end of the lifetime range.
    Step(0.45f);  // past the longest life
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticlesTest, GravityPullsThemDownTheWorldInEitherSpace) {
    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
        SCOPED_TRACE(space == SimulationSpace::World ? "world" : "local");
        Engine::Reset();
        ParticleSystem& ps = MakeSystem();
        ps.transform().SetEulerAngles({0, 0, 90});  // a turned emitter: down is still the world's down
        ps.simulationSpace = space;
        ps.gravityModifier = 1;
        ps.startLifetime = 5;
        ps.bursts = {{0, 3}};
        Step(1.0f);
        ASSERT_EQ(ps.particleCount(), 3);
        for (const auto& p : ps.particles()) {
            // Particles of a local system are stored in the emitter's space and have to be brought
            // into the world first. Gravity applied along the turned emitter's own axes would show
            // up here as about 4.9 units in x and none in y.
            Vector3 world = space == SimulationSpace::World ? p.position : ps.transform().TransformPoint(p.position);
            // The margin covers stepping: adding speed once a frame misses the exact -4.905 by
            // about 9.81 / 120 = 0.08 after 60 frames.
            EXPECT_NEAR(world.y, -0.5f * 9.81f, 0.3f);  // s = g t^2 / 2
            EXPECT_NEAR(world.x, 0, 1e-3f);
        }
    }
}

TEST_F(ParticlesTest, WorldParticlesStayWhereTheyWereEmittedLocalOnesFollow) {
    ParticleSystem& world = MakeSystem();
    world.simulationSpace = SimulationSpace::World;
    world.bursts = {{0, 1}};
    ParticleSystem& local = MakeSystem();
    local.simulationSpace = SimulationSpace::Local;
    local.bursts = {{0, 1}};
    Step(1 / 60.0f);
    // The emitters move after the particles are born and no update follows, so the difference
    // below comes from the space the positions are stored in, not from simulation.
    world.transform().SetPosition({5, 0, 0});
    local.transform().SetPosition({5, 0, 0});
    EXPECT_NEAR(world.particles()[0].position.x, 0, 1e-4f);
    EXPECT_NEAR(local.transform().TransformPoint(local.particles()[0].position).x, 5, 1e-4f);
}

TEST_F(ParticlesTest, AtTimeScaleZeroOnlyUnscaledSystemsRun) {
    ParticleSystem& scaled = MakeSystem();
    ParticleSystem& unscaled = MakeSystem();
    unscaled.useUnscaledTime = true;
    for (ParticleSystem* ps : {&scaled, &unscaled}) {
        ps->bursts = {{0, 10}};
        ps->startSpeed = 2;
        ps->startLifetime = 0.5f;
    }
    // The first argument is scaled time and the second real time. Thirty frames come to about 0.5
    // s, which is right at the end of the particles' life, so the 0.3 s step further down takes
    // them clearly past it.
    for (int i = 0; i < 30; ++i) Particles::Update(0, 1 / 60.0f);  // the game paused
    EXPECT_EQ(scaled.particleCount(), 0);  // not even its first burst: its clock stands
    EXPECT_EQ(scaled.time(), 0);
    EXPECT_EQ(unscaled.particleCount(), 10);
    Particles::Update(0, 0.3f);
    EXPECT_EQ(unscaled.particleCount(), 0);  // lived out in real time
}

TEST_F(ParticlesTest, PlayStopAndClear) {
    ParticleSystem& ps = MakeSystem();
    ps.rateOverTime = 60;
    ps.startLifetime = 5;
    Step(0.5f);
    // About 30 at 60 a second for half a second. The exact number is kept because the check after
    // Stop needs equality, while the looser bound of 20 merely shows that emission ran.
    int n = ps.particleCount();
    EXPECT_GT(n, 20);
    ps.Stop();
    Step(0.5f);
    EXPECT_EQ(ps.particleCount(), n);  // no more, the old ones live on
    EXPECT_TRUE(ps.isPlaying());
    // Emission is already stopped, so removing the last particles also ends the playing state at
    // once, without another update.
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    Step(0.5f);
    EXPECT_GT(ps.particleCount(), 20);
    // With true the living particles go too, so the system is no longer playing straight away,
    // unlike after the plain Stop above.
    ps.Stop(true);
    EXPECT_FALSE(ps.isPlaying());

    // Not played on awake: silent until played.
    GameObject& g = GameObject::Create("Quiet");
    auto& quiet = g.AddComponent<ParticleSystem>();
    EXPECT_TRUE(quiet.isPlaying());  // the default plays on awake
    GameObject& g2 = GameObject::Create("Later");
    // The object is put to sleep before the component is added, because on an active object the
    // system starts playing as it is added, as the one above shows, and playOnAwake would be set
    // too late.
    g2.SetActive(false);
    auto& later = g2.AddComponent<ParticleSystem>();
    later.playOnAwake = false;
    g2.SetActive(true);
    EXPECT_FALSE(later.isPlaying());
}

TEST_F(ParticlesTest, AReactivatedEffectPlaysAgainAndATrailStartsAfresh) {
    // As a pooled effect and a pooled projectile live: used, put away, spawned elsewhere.
    GameObject& fx = GameObject::Create("Effect");
    ParticleSystem& ps = fx.AddComponent<ParticleSystem>();
    ps.rateOverTime = 0;
    ps.loop = false;
    ps.duration = 0.2f;
    ps.startLifetime = 0.3f;
    ps.bursts = {{0, 8}};
    TrailRenderer& tr = fx.AddComponent<TrailRenderer>();
    // Much longer than the whole test, so old points cannot expire by age and an empty trail after
    // reactivation has to come from the reset itself.
    tr.time = 5;
    // Ten frames last about 0.17 s, inside both the 0.2 s duration and the 0.3 s lifetime, so the
    // whole burst is still alive afterwards.
    for (int i = 0; i < 10; ++i) {
        fx.transform().SetPosition({i * 0.2f, 0, 0});
        Particles::Update(1 / 60.0f, 1 / 60.0f);
    }
    EXPECT_EQ(ps.particleCount(), 8);
    EXPECT_GT(tr.positionCount(), 5);
    Step(0.5f);
    EXPECT_FALSE(ps.isPlaying());
    fx.SetActive(false);
    fx.transform().SetPosition({50, 0, 0});
    fx.SetActive(true);
    // Checked before the next update: a point left from the old path near x = 1.8 would be joined
    // to the new place at x = 50 by a long streak.
    EXPECT_EQ(tr.positionCount(), 0);
    Particles::Update(1 / 60.0f, 1 / 60.0f);
    EXPECT_EQ(ps.particleCount(), 8);  // burst again
    ASSERT_EQ(tr.positionCount(), 1);
    EXPECT_NEAR(tr.GetPosition(0).x, 50, 1e-4f);
}

TEST_F(ParticlesTest, ColourAndSizeOverLifeFollowTheirKeys) {
    std::vector<ColorKey> c = {{0, Color(1, 0, 0, 1)}, {0.5f, Color(0, 1, 0, 1)}, {1, Color(0, 0, 1, 0)}};
    // Times outside the keys take the nearest end key. Between keys all four channels blend: 0.75
    // is halfway from 0.5 to 1, so the alpha goes from 1 to 0.5 as well.
    EXPECT_EQ(Evaluate(c, -1), Color(1, 0, 0, 1));
    EXPECT_EQ(Evaluate(c, 0.25f), Color(0.5f, 0.5f, 0, 1));
    EXPECT_EQ(Evaluate(c, 0.75f), Color(0, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Evaluate(c, 2), Color(0, 0, 1, 0));
    std::vector<FloatKey> s = {{0, 0}, {1, 2}};
    EXPECT_FLOAT_EQ(Evaluate(s, 0.5f), 1);
    // No keys give 1, which leaves a size unchanged when multiplied.
    EXPECT_FLOAT_EQ(Evaluate(std::vector<FloatKey>{}, 0.5f), 1);
}

TEST_F(ParticlesTest, ParticlesDrawAsSquaresFadingOverTheirLife) {
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    GameObject& camObj = GameObject::Create("Camera");
    camObj.transform().SetPosition({0, 0, -10});
    Camera& cam = camObj.AddComponent<Camera>();
    cam.backgroundColor = Color::Black();
    ParticleSystem& ps = MakeSystem();
    ps.bursts = {{0, 1}};
    ps.startSize = 1;  // 128 px at size 5
    ps.startLifetime = 1;
    ps.colorOverLifetime = {{0, Color(1, 1, 1, 1)}, {1, Color(1, 1, 1, 0)}};
    Particles::Update(1 / 60.0f, 1 / 60.0f);
    SceneDraw::DrawCameras(*ctx);
    Image2D img = ctx->Capture();
    // The square is centred on the 720 x 1280 picture and reaches 64 px to each side, so 60 px
    // from the centre is inside and 70 px outside.
    EXPECT_GT(UnpackColor(img.At(360 + 60, 640)).r, 0.95f);
    EXPECT_LT(UnpackColor(img.At(360 + 70, 640)).r, 0.05f);
    Particles::Update(0.5f, 0.5f);
    SceneDraw::DrawCameras(*ctx);
    // At about half its life the white particle has alpha near 0.5, which over black reads as half
    // red.
    EXPECT_NEAR(UnpackColor(ctx->Capture().At(360, 640)).r, 0.5f, 0.05f);
}

TEST_F(ParticlesTest, ATrailIsBoundedByItsTimeAndClears) {
    GameObject& g = GameObject::Create("Arrow");
    TrailRenderer& tr = g.AddComponent<TrailRenderer>();
    tr.time = 0.5f;
    tr.minVertexDistance = 0.05f;
    const float speed = 4;  // units a second
    float x = 0;
    for (int i = 0; i < 120; ++i) {
        // Each frame moves 4 / 60 = 0.067 units, more than the minimum vertex distance of 0.05, so
        // every frame is far enough to add a point.
        x += speed / 60.0f;
        g.transform().SetPosition({x, 0, 0});
        Particles::Update(1 / 60.0f, 1 / 60.0f);
    }
    ASSERT_GT(tr.positionCount(), 2);
    // Index 0 is the oldest point. At 4 units a second and 0.5 s the ribbon should be 2 units
    // long, although the object has travelled 8; the margins allow for a few frames of movement.
    float tail = tr.GetPosition(0).x;
    EXPECT_LE(x - tail, speed * tr.time + 0.1f);
    EXPECT_GE(x - tail, speed * tr.time - 0.2f);
    // Standing still, it shrinks to nothing.
    for (int i = 0; i < 40; ++i) Particles::Update(1 / 60.0f, 1 / 60.0f);
    // Forty frames are about 0.67 s, longer than the trail's time. One point may remain at the
    // place where the object stands.
    EXPECT_LE(tr.positionCount(), 1);
    tr.Clear();
    EXPECT_EQ(tr.positionCount(), 0);
    // Not emitting: moving leaves nothing.
    tr.emitting = false;
    g.transform().SetPosition({10, 0, 0});
    Particles::Update(1 / 60.0f, 1 / 60.0f);
    EXPECT_EQ(tr.positionCount(), 0);
}

TEST_F(ParticlesTest, ATrailDrawsBehindItsObject) {
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    GameObject& camObj = GameObject::Create("Camera");
    camObj.transform().SetPosition({0, 0, -10});
    camObj.AddComponent<Camera>().backgroundColor = Color::Black();
    GameObject& g = GameObject::Create("Arrow");
    g.transform().SetPosition({-3, 0, 0});
    TrailRenderer& tr = g.AddComponent<TrailRenderer>();
    tr.time = 10;
    tr.startWidth = tr.endWidth = 0.5f;
    tr.colorGradient = {{0, Color(1, 1, 1, 1)}};
    // The object goes from x = -3 to x = 0 in about half a second, far less than the trail's 10 s,
    // so the whole path is still there when drawn.
    for (int i = 0; i <= 30; ++i) {
        g.transform().SetPosition({-3 + i * 0.1f, 0, 0});
        Particles::Update(1 / 60.0f, 1 / 60.0f);
    }
    SceneDraw::DrawCameras(*ctx);
    Image2D img = ctx->Capture();
    EXPECT_GT(UnpackColor(img.At(360 - 128, 640)).r, 0.9f);  // x = -1: on the path
    EXPECT_LT(UnpackColor(img.At(360 + 128, 640)).r, 0.1f);  // x = +1: not there yet
    // At 128 px a unit the 0.5 wide ribbon covers 32 px on each side of its path, so 60 px away is
    // background.
    EXPECT_LT(UnpackColor(img.At(360 - 128, 640 - 60)).r, 0.1f);  // beside the ribbon
}

}  // namespace
