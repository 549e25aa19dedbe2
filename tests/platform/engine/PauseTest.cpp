// The game's pause: the game's clocks stand while frames still run, the time scale comes
// back as it was, reasons nest, and the components hear one pause and one resume.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace {

using Application::PauseReason;

// A component that writes down what the engine does to it, so the tests can compare the record
// before, during and after a pause. The log holds only the names of coroutines whose wait has
// ended; pauses holds the argument of each OnApplicationPause call in order.
class Clockwork : public Behaviour<Clockwork> {
public:
    std::vector<std::string> log;
    std::vector<bool> pauses;
    int updates = 0, fixedSteps = 0;
    float scaledSum = 0, unscaledSum = 0;

    Routine Scaled(float s) {
        co_await WaitForSeconds(s);
        log.push_back("scaled");
    }
    Routine Real(float s) {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real");
    }

protected:
    void Update() override {
        ++updates;
        scaledSum += Time::deltaTime();
        unscaledSum += Time::unscaledDeltaTime();
    }
    void FixedUpdate() override { ++fixedSteps; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

class PauseTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
    // Turns seconds into whole frames at 60 per second. Adding 0.5 before the cast rounds to the
    // nearest frame, so a float product just under a whole number does not lose one: 0.2 gives 12
    // frames.
    static void Seconds(float s) { Engine::RunFrames(static_cast<int>(s * 60 + 0.5f)); }
};

TEST_F(PauseTest, APausedGameStandsStillWhileFramesRunAndItsTimeScaleComesBackAsItWas) {
    Clockwork& c = GameObject::Create("Clock").AddComponent<Clockwork>();
    Engine::RunFrames(1);
    // In the middle of a slow motion, as a kill's is.
    Time::SetTimeScale(0.25f);
    c.StartCoroutine("Scaled", c.Scaled(0.5f));
    c.StartCoroutine("Real", c.Real(0.5f));
    int scaledCalls = 0, realCalls = 0;
    Time::DelayedCall(0.5f, [&] { ++scaledCalls; });
    Time::DelayedCall(0.5f, [&] { ++realCalls; }, /*realtime=*/true);
    // These 12 frames are 0.2 real seconds but only 0.05 scaled ones, so both half-second waits
    // and both delayed calls are still pending when the pause begins.
    Seconds(0.2f);

    const double time = Time::time(), unscaled = Time::unscaledTime();
    const float real = Time::realtimeSinceStartup();
    const int fixed = c.fixedSteps, updates = c.updates;
    Application::SetPaused(PauseReason::FullScreenAd, true);
    EXPECT_TRUE(Application::isPaused());
    // Three seconds is far longer than any of the pending waits, so a clock that leaked through
    // the pause would end one of them.
    Seconds(3);
    // The game clocks are compared exactly, because a paused clock adds nothing at all; the real
    // clock below does move and needs a tolerance.
    EXPECT_EQ(Time::time(), time);
    EXPECT_EQ(Time::unscaledTime(), unscaled);
    EXPECT_EQ(Time::deltaTime(), 0);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0);
    EXPECT_EQ(c.fixedSteps, fixed);
    EXPECT_TRUE(c.log.empty()) << "no wait ends in a pause, scaled or real";
    EXPECT_EQ(scaledCalls + realCalls, 0);
    EXPECT_EQ(c.updates, updates + 180) << "frames still run";
    EXPECT_NEAR(Time::realtimeSinceStartup() - real, 3, 1e-3);
    EXPECT_FLOAT_EQ(Time::realDeltaTime(), 1.0f / 60);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);

    Application::SetPaused(PauseReason::FullScreenAd, false);
    EXPECT_FALSE(Application::isPaused());
    // Another 24 frames bring the unpaused total to 0.6 seconds, past the real wait of 0.5, while
    // the scaled total is 0.6 * 0.25 = 0.15.
    Seconds(0.4f);
    EXPECT_EQ(c.log, std::vector<std::string>{"real"});  // 0.2 + 0.4 real seconds of game
    EXPECT_EQ(realCalls, 1);
    EXPECT_EQ(scaledCalls, 0);  // 0.15 scaled seconds so far
    EXPECT_NEAR(Time::time() - time, 0.1, 1e-3);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
}

TEST_F(PauseTest, ReasonsNestAndTheComponentsHearOnePauseAndOneResume) {
    Clockwork& c = GameObject::Create("Clock").AddComponent<Clockwork>();
    std::vector<bool> modules;
    Application::onPauseChanged().Subscribe(c, [&](bool p) { modules.push_back(p); });
    Engine::RunFrames(1);

    Application::SetPaused(PauseReason::Background, false);  // a restore with nothing minimised
    EXPECT_TRUE(c.pauses.empty());
    Application::SetPaused(PauseReason::FullScreenAd, true);
    Application::SetPaused(PauseReason::FullScreenAd, true);  // the same reason twice holds once
    Application::SetPaused(PauseReason::Background, true);
    EXPECT_EQ(c.pauses, std::vector<bool>{true});
    Application::SetPaused(PauseReason::Background, false);
    EXPECT_TRUE(Application::isPaused()) << "the ad still covers the game";
    EXPECT_TRUE(Application::isPaused(PauseReason::FullScreenAd));
    EXPECT_FALSE(Application::isPaused(PauseReason::Background));
    // Taken while the ad still holds the pause, so this one value serves both the check that time
    // stands and the check that one second passes after the last release.
    const double time = Time::time();
    Seconds(1);
    EXPECT_EQ(Time::time(), time);
    Application::SetPaused(PauseReason::FullScreenAd, false);
    EXPECT_EQ(c.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(modules, (std::vector<bool>{true, false}));
    Seconds(1);
    EXPECT_NEAR(Time::time() - time, 1, 1e-3);
}

// A reset is the end of the world: no hold outlives it, and the modules hear the release.
TEST_F(PauseTest, AResetEndsEveryHold) {
    std::vector<bool> modules;
    const int id = Application::onPauseChanged().Subscribe([&](bool p) { modules.push_back(p); });
    Application::SetPaused(PauseReason::Background, true);
    Engine::Reset();
    EXPECT_FALSE(Application::isPaused());
    EXPECT_EQ(modules, (std::vector<bool>{true, false}));
    // This subscription was made without an owner and its handler writes to a local vector, so it
    // is removed by id before that vector goes away.
    Application::onPauseChanged().Unsubscribe(id);
    Seconds(1);
    // Compared with 1 itself, not with a difference: the clock starts from zero after the reset,
    // and a surviving hold would keep it there.
    EXPECT_NEAR(Time::time(), 1, 1e-3);
}

}  // namespace
