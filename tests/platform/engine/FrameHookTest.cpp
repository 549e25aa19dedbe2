// The frame's hook slots: their place in the frame, their order, their life across
// resets, and hooks that change the hooks (or reset the engine) while they run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/LogCapture.h"

namespace {

// Shared by the component callbacks and the logging hooks, so a single list shows their order
// relative to each other.
std::vector<std::string> g_log;

class Stepper : public Behaviour<Stepper> {
public:
    void Update() override { g_log.push_back("Update"); }
    void FixedUpdate() override { g_log.push_back("FixedUpdate"); }
    void LateUpdate() override { g_log.push_back("LateUpdate"); }
    // Never returns by itself; it lasts until its object or the engine's world is taken down. The
    // first entry appears one frame after the start.
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame();
            g_log.push_back("routine");
        }
    }
};

class FrameHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        g_log.clear();
    }
    // Persistent hooks and reset subscriptions survive Engine::Reset, so they are removed by id.
    // This must come before the reset: the callbacks capture locals of the test body by reference,
    // and those are gone by now.
    void TearDown() override {
        for (int id : m_persistent) Engine::RemoveFrameHook(id);
        for (int id : m_resetSubs) Engine::OnReset().Unsubscribe(id);
        Engine::Reset();
    }
    // Registers a hook that outlives resets and notes its id for TearDown. Adding one directly
    // with HookLife::Persistent would leak it into the next test.
    int Persistent(FrameSlot slot, FrameHook fn) {
        int id = Engine::AddFrameHook(slot, std::move(fn), HookLife::Persistent);
        m_persistent.push_back(id);
        return id;
    }
    int OnReset(std::function<void()> fn) {
        int id = Engine::OnReset().Subscribe(std::move(fn));
        m_resetSubs.push_back(id);
        return id;
    }
    std::vector<int> m_persistent, m_resetSubs;
};

// Builds a hook that ignores both deltas and logs its tag, which it holds by value so that it can
// outlive the caller's string.
auto Logger(std::string tag) {
    return [tag](float, float) { g_log.push_back(tag); };
}

TEST_F(FrameHookTest, AnimationSlotRunsAfterTweensAndBeforeLateUpdateEachSlotMainHookFirst) {
    Stepper& s = GameObject::Create("A").AddComponent<Stepper>();
    s.StartCoroutine("EveryFrame", s.EveryFrame());
    Engine::AddFrameHook(FrameSlot::Animation, Logger("anim.added1"));
    Engine::AddFrameHook(FrameSlot::Draw, Logger("draw.added"));
    Engine::AddFrameHook(FrameSlot::Animation, Logger("anim.added2"));
    Engine::AddFrameHook(FrameSlot::Tween, Logger("tween.added"));
    Engine::AddFrameHook(FrameSlot::Fixed, Logger("fixed.added"));
    // The main hooks are set after the added ones, and the slots are filled out of order, so the
    // expected list can't come from registration order alone.
    Engine::SetAnimationHook(Logger("anim.main"));
    Engine::SetTweenHook(Logger("tween.main"));
    Engine::SetDrawHook([] { g_log.push_back("draw.main"); });
    Engine::RunFrames(1);  // Start
    g_log.clear();
    // The first frame left about 0.0167 s, less than a step. Adding 0.01 gives about 0.0267 s,
    // enough for one step of 0.02 s but not for two.
    Engine::Frame(0.01f);  // with the first frame's rest: one fixed step
    EXPECT_EQ(g_log, (std::vector<std::string>{"FixedUpdate", "fixed.added", "Update", "routine", "tween.main", "tween.added", "anim.main",
                                               "anim.added1", "anim.added2", "LateUpdate", "draw.main",
                                               "draw.added"}));
}

TEST_F(FrameHookTest, SlotsGetScaledAndUnscaledDeltasAndTheFixedSlotTheStep) {
    std::vector<std::pair<float, float>> anim, fixed, draw;
    Engine::AddFrameHook(FrameSlot::Animation, [&](float s, float u) { anim.emplace_back(s, u); });
    Engine::AddFrameHook(FrameSlot::Fixed, [&](float s, float u) { fixed.emplace_back(s, u); });
    Engine::AddFrameHook(FrameSlot::Draw, [&](float s, float u) { draw.emplace_back(s, u); });
    Time::SetTimeScale(0.5f);
    // Two steps use 0.04 s of the scaled 0.05 s, and the remaining 0.01 s is too little for a
    // third.
    Engine::Frame(0.1f);  // 0.05 s scaled: two fixed steps
    ASSERT_EQ(anim.size(), 1u);
    EXPECT_FLOAT_EQ(anim[0].first, 0.05f);
    EXPECT_FLOAT_EQ(anim[0].second, 0.1f);
    EXPECT_EQ(draw, anim);
    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_FLOAT_EQ(fixed[0].first, Time::kFixedDeltaTime);
    // A fixed hook gets the step length in both arguments, whatever the time scale.
    EXPECT_FLOAT_EQ(fixed[0].second, Time::kFixedDeltaTime);
    Time::SetTimeScale(0);
    Engine::Frame(0.1f);
    ASSERT_EQ(anim.size(), 2u);
    EXPECT_FLOAT_EQ(anim[1].first, 0.0f);  // unscaled animation goes on
    EXPECT_FLOAT_EQ(anim[1].second, 0.1f);
    // With a time scale of 0 nothing is added to the remainder, so no further fixed step runs.
    EXPECT_EQ(fixed.size(), 2u);
}

TEST_F(FrameHookTest, ResetDropsHooksButPersistentOnesAndRaisesOnResetWhileTheWorldStands) {
    Engine::SetAnimationHook(Logger("main"));
    Engine::AddFrameHook(FrameSlot::Animation, Logger("until-reset"));
    Persistent(FrameSlot::Animation, Logger("persistent"));
    GameObject::Create("Old");
    int resets = 0;
    bool sawOld = false;
    OnReset([&] {
        resets++;
        // Assigned anew on each reset, so it tells whether the object was still there the last
        // time. True shows that subscribers are called before the world is cleared.
        sawOld = GameObject::Find("Old") != nullptr;
    });
    Engine::Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(sawOld);
    g_log.clear();
    Engine::RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"persistent"}));
    // The subscription outlives the reset; Shutdown ends in one too.
    Engine::Shutdown();
    EXPECT_EQ(resets, 2);
    // The object went with the first reset, so the second call finds nothing.
    EXPECT_FALSE(sawOld);
}

TEST_F(FrameHookTest, HooksThatChangeTheHooksWhileTheirSlotRuns) {
    int late = 0, later = 0, added = 0;
    int laterId = 0, selfId = 0;
    // The ids are captured by reference because selfId gets its value only when AddFrameHook
    // returns, and laterId further down; both are set before a frame runs the hook.
    selfId = Engine::AddFrameHook(FrameSlot::Animation, [&](float, float) {
        g_log.push_back("self");
        Engine::RemoveFrameHook(selfId);   // itself: must finish safely
        Engine::RemoveFrameHook(laterId);  // one further on: skipped at once
        // Runs a single time, since the hook has removed itself: added reaches 1 on the second
        // frame.
        Engine::AddFrameHook(FrameSlot::Animation, [&](float, float) { added++; });
    });
    Engine::AddFrameHook(FrameSlot::Animation, [&](float, float) { late++; });
    laterId = Engine::AddFrameHook(FrameSlot::Animation, [&](float, float) { later++; });
    Engine::RunFrames(1);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(added, 0);  // from the next frame on
    Engine::RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"self"}));
    EXPECT_EQ(late, 2);
    EXPECT_EQ(added, 1);
    // The id was given up when the hook removed itself, so removing it again reports false, like
    // an id that was never issued.
    EXPECT_FALSE(Engine::RemoveFrameHook(selfId));
    EXPECT_FALSE(Engine::RemoveFrameHook(12345));
}

TEST_F(FrameHookTest, MainHookThatClearsItselfAndAHookThatResetsTheEngine) {
    // The captured string lives in the hook: freeing it while it runs would be a use
    // after free (the sanitizer build sees it).
    std::string tag = "main hook with a long enough name to live on the heap";
    Engine::SetAnimationHook([tag](float, float) {
        // Clears the hook from inside itself, yet the next line still reads the captured tag, so
        // the engine must keep the running function alive until it returns.
        Engine::SetAnimationHook(nullptr);
        g_log.push_back(tag);
    });
    int persistentRuns = 0;
    Persistent(FrameSlot::Draw, [&](float, float) { persistentRuns++; });
    // Placed between two persistent hooks so that the reset strikes in the middle of the slot. It
    // has the default life and is therefore dropped by the reset it causes.
    Engine::AddFrameHook(FrameSlot::Draw, [](float, float) { Engine::Reset(); });
    Persistent(FrameSlot::Draw, [&](float, float) { persistentRuns++; });
    int resets = 0;
    OnReset([&] {
        resets++;
        Engine::Reset();  // re-entrant: not raised again
    });
    Engine::RunFrames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{tag}));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Engine::ObjectCount(), 0);
    Engine::RunFrames(1);
    EXPECT_EQ(g_log.size(), 1u);     // cleared itself
    EXPECT_EQ(resets, 1);            // the resetting hook went with its reset
    // The first persistent hook runs before the reset, and both run in the second frame, which
    // makes 3. Whether the second also runs in the frame of the reset is left open, hence a lower
    // bound.
    EXPECT_GE(persistentRuns, 3);    // both persistent hooks run every frame after the reset
}

TEST_F(FrameHookTest, AHookWithNoFunctionIsRefusedWithAnError) {
    LogCapture log;
    // The id 0 stands for a refused hook.
    EXPECT_EQ(Engine::AddFrameHook(FrameSlot::Tween, nullptr), 0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "frame hook"));
    Engine::RunFrames(1);  // nothing to call
}

}  // namespace
