#include <gtest/gtest.h>

#include "platform/app/App.h"
#include "platform/engine/Engine.h"
#include "platform/render/ParticleSystem.h"

namespace {

// The app wires the drawing module's steps into the animation slot once; particle
// systems then run on the frame's clock, once a frame, across engine resets.
TEST(FrameHooks, ParticlesStepOnceAFrameAndSurviveResets) {
    App::InstallFrameHooks();
    App::InstallFrameHooks();  // a second call adds no second step
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Engine::Reset();
        GameObject& g = GameObject::Create("Sparks");
        ParticleSystem& ps = g.AddComponent<ParticleSystem>();
        ps.duration = 10;
        ps.Play();
        float before = ps.time();
        Engine::RunFrames(30);
        EXPECT_NEAR(ps.time() - before, 0.5f, 1e-3f);
        EXPECT_GT(ps.particleCount(), 0);
    }
    Engine::Reset();
}

}  // namespace
