/*
 * Steps an Animator by hand with fixed time steps and checks which state it is in, the pose it
 * writes to a bone and the events it sends. The fixture tests build a controller in code, hang it
 * on a fresh rig and drive it with Animation::Update; Engine::Frame runs only where a deferred
 * destruction has to take effect. Tables of cases that build rigs reset the engine at the start of
 * each pass, so no rig from the pass before is stepped along. Events come back through a listener
 * on the same object, which records them before it runs a test's own hook.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Animation.h"
#include "platform/render/Animator.h"
#include "support/LogCapture.h"

namespace {

// Answers the events the clips send and notes what the animator looked like then.
class Listener : public Behaviour<Listener> {
public:
    std::vector<std::string> heard;
    // Filled next to heard, but only while the object has an Animator, so the two lists share
    // indices only in that case.
    std::vector<float> times;  // the animator's normalized time at each event
    // Runs after the event has been recorded, so an event whose hook destroys or disables
    // something is still counted.
    std::function<void(const std::string&)> onEvent;
    void Awake() override {
        // The lambda copies the pointer n. It points at a string literal, so it stays valid after
        // the loop and the list it came from are gone.
        for (const char* n : {"Fire", "Second", "Hit"})
            Answer(n, [this, n](const MessageArg&) { Heard(n); });
    }

private:
    void Heard(const std::string& n) {
        heard.push_back(n);
        // Looked up at each event and not in Awake, because MakeRig adds the listener before the
        // animator.
        if (auto* a = GetComponent<Animator>()) times.push_back(a->GetCurrentStateNormalizedTime());
        if (onEvent) onEvent(n);
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::ClearRegistry();
    }
    void TearDown() override {
        Engine::Reset();
        // With the engine reset, no animator may still be registered for stepping. One left behind
        // would be stepped in the next test, so it fails the test that left it.
        EXPECT_EQ(Animation::RegisteredCount(), 0);
    }

    // An object with a bone "Arm" under it, an animator and a listener.
    Animator& MakeRig(AnimatorControllerPtr c) {
        // Each call points m_listener at the newest rig. A test with two rigs has to save the
        // first listener before it makes the second.
        GameObject& go = GameObject::Create("Knight");
        go.CreateChild("Arm");
        m_listener = &go.AddComponent<Listener>();
        Animator& a = go.AddComponent<Animator>();
        a.SetController(std::move(c));
        return a;
    }
    // Needs a child named "Arm", as MakeRig gives each rig; the result of Find is used without a
    // null check.
    static Transform& Arm(Animator& a) { return *a.transform().Find("Arm"); }
    // Passes the same step as scaled and unscaled time, so the result does not depend on the
    // animator's update mode.
    static void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) Animation::Update(dt, dt);
    }
    // Arm x held at a value for the whole clip.
    static std::shared_ptr<AnimationClip> Hold(const char* name, float x, float length = 1, bool loop = true) {
        auto c = std::make_shared<AnimationClip>(name, length, loop);
        // Two equal keys give the same x at any time in the clip, so Arm's x tells which state is
        // being sampled, and in a cross-fade how far the blend has come.
        c->PositionKey("Arm", 0, {x, 0, 0}).PositionKey("Arm", length, {x, 0, 0});
        return c;
    }
    // idle (looping) and attack (1 s, "Fire" at 0.5), attack on the trigger, back at its end.
    static std::shared_ptr<AnimatorController> Fighter() {
        // States and triggers share names here, but AddAnyStateTransition takes a state and If
        // takes a parameter. The animator starts in the first state added, so idle has to come
        // before attack. The two ways back differ: the "idle" trigger fades over 0.2 s, while the
        // exit at the end of the clip sets no duration.
        auto c = std::make_shared<AnimatorController>();
        c->AddTrigger("attack");
        c->AddTrigger("idle");
        c->AddState("idle", Hold("idle", 0));
        auto attack = Hold("attack", 1, 1, false);
        attack->AddEvent(0.5f, "Fire");
        c->AddState("attack", attack);
        c->AddAnyStateTransition("attack").If("attack");
        c->AddTransition("attack", "idle").If("idle").Duration(0.2f);
        c->AddTransition("attack", "idle").ExitTime(1);
        return c;
    }

    Listener* m_listener = nullptr;
};

// The first step only enters attack, at time 0; the 15 that follow move it by 15 x 0.05 = 0.75 s
// of a 1 s clip. That is past the event at 0.5 and short of the exit at 1, so attack is still the
// current state when its time is read.
TEST_F(AnimatorTest, TriggerTakesTheTransitionAndTheEventFiresOnceAtItsTimeInEitherClock) {
    struct Case {
        const char* name;
        AnimatorUpdateMode mode;
        float timeScale;
        bool fires;
    };
    const Case cases[] = {
        {"scaled, normal speed", AnimatorUpdateMode::Normal, 1, true},
        {"scaled, time stopped: stands still", AnimatorUpdateMode::Normal, 0, false},
        {"unscaled, time stopped: runs", AnimatorUpdateMode::UnscaledTime, 0, true},
        {"unscaled, normal speed", AnimatorUpdateMode::UnscaledTime, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Animator& a = MakeRig(Fighter());
        a.updateMode = c.mode;
        a.SetTrigger("attack");
        const float dt = 0.05f;
        Animation::Update(dt * c.timeScale, dt);  // the trigger is seen in this step
        // This holds in the stopped case too: a step of zero length still looks at the
        // transitions, so attack is entered and then stays at time 0.
        EXPECT_EQ(a.GetCurrentStateName(), "attack");
        EXPECT_FALSE(a.GetTrigger("attack")) << "the transition uses the trigger up";
        for (int i = 0; i < 15; ++i) Animation::Update(dt * c.timeScale, dt);  // 0.75 s into the attack
        if (c.fires) {
            // An ASSERT, because the next checks read times[0], which would not exist if nothing
            // had been heard.
            ASSERT_EQ(m_listener->heard, std::vector<std::string>{"Fire"});
            // In the step that crossed 0.5: [0.5, 0.55).
            EXPECT_GE(m_listener->times[0], 0.5f - 1e-4f);
            EXPECT_LT(m_listener->times[0], 0.55f);
            EXPECT_NEAR(a.GetCurrentStateNormalizedTime(), 0.75f, 1e-4f);
        } else {
            EXPECT_TRUE(m_listener->heard.empty());
            EXPECT_FLOAT_EQ(a.GetCurrentStateNormalizedTime(), 0);
        }
    }
}

// Each channel has a single key and is therefore constant, so the blend weight alone decides the
// result. Half of the fade gives x = 5 from 0 and 10, y = 1 from 0 and 2, and 45 degrees from 0
// and 90.
TEST_F(AnimatorTest, HalfwayThroughACrossFadeTheBoneLiesBetweenTheTwoClips) {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("run");
    auto idle = std::make_shared<AnimationClip>("idle", 1, true);
    idle->PositionKey("Arm", 0, {0, 0, 0}).RotationKey("Arm", 0, {0, 0, 0});
    auto run = std::make_shared<AnimationClip>("run", 1, true);
    run->PositionKey("Arm", 0, {10, 2, 0}).RotationKey("Arm", 0, {0, 0, 90});
    c->AddState("idle", idle);
    c->AddState("run", run);
    c->AddTransition("idle", "run").If("run").Duration(0.4f);
    Animator& a = MakeRig(c);
    a.transform().SetLocalPosition({3, 4, 5});  // code moves the object; no clip keys it

    Steps(1, 0.1f);
    EXPECT_FLOAT_EQ(Arm(a).localPosition().x, 0);
    a.SetBool("run", true);
    Steps(1, 0.1f);  // the transition starts at the end of this step
    EXPECT_TRUE(a.IsInTransition());
    // From the moment a transition starts, the destination counts as the current state and the
    // source as the previous one.
    EXPECT_EQ(a.GetCurrentStateName(), "run");
    EXPECT_EQ(a.GetPreviousStateName(), "idle");
    Steps(2, 0.1f);  // 0.2 of 0.4 s
    EXPECT_NEAR(Arm(a).localPosition().x, 5, 1e-4f);
    EXPECT_NEAR(Arm(a).localPosition().y, 1, 1e-4f);
    EXPECT_NEAR(Arm(a).localEulerAngles().z, 45, 1e-3f);
    // These two steps bring the fade to its full 0.4 s, so the source state no longer weighs in
    // and the pose is that of run alone.
    Steps(2, 0.1f);
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_NEAR(Arm(a).localPosition().x, 10, 1e-4f);
    EXPECT_NEAR(Arm(a).localEulerAngles().z, 90, 1e-3f);
    // The clips key only "Arm", so blending must leave the root's position exactly as the code set
    // it.
    EXPECT_EQ(a.transform().localPosition(), Vector3(3, 4, 5));
}

TEST_F(AnimatorTest, ACrossFadeCutShortBlendsOnFromWhereItWas) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("a", Hold("a", 0));
    c->AddState("b", Hold("b", 10));
    c->AddState("c", Hold("c", 20));
    Animator& a = MakeRig(c);
    Steps(1, 0.1f);
    // A cross-fade asked for between steps moves on in the very next step, so five steps of 0.1 s
    // are half of it. A transition taken on a condition starts at the end of a step and gains
    // nothing from that step.
    a.CrossFade("b", 1);
    Steps(5, 0.1f);  // halfway a -> b: 5
    EXPECT_NEAR(Arm(a).localPosition().x, 5, 1e-4f);
    a.CrossFade("c", 1);
    Steps(1, 0.1f);  // a tenth of the way from 5 to 20, no jump back to a or b
    // The new fade starts from the pose on show: 5 + 0.1 x (20 - 5) = 6.5. Starting from b would
    // give 11, and starting from a would give 2.
    EXPECT_NEAR(Arm(a).localPosition().x, 6.5f, 1e-3f);
}

// Exit times count in passes of the clip, not wrapped at the loop, so 1.5 means halfway through
// the second pass. With a condition as well, both must hold: "go" is true from the start, yet the
// third case leaves only at 0.5.
TEST_F(AnimatorTest, ExitTimeTransitionsWaitForTheirTime) {
    struct Case {
        const char* name;
        bool loop;
        float exitTime;
        bool withBool;   // also needs the bool "go", set at the start
        float leavesAt;  // seconds into the state
    };
    const Case cases[] = {
        {"one-shot at its end", false, 1.0f, false, 1.0f},
        {"one-shot at 0.75", false, 0.75f, false, 0.75f},
        {"loop at half a loop, condition held early", true, 0.5f, true, 0.5f},
        {"loop past one pass", true, 1.5f, false, 1.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::Reset();
        auto c = std::make_shared<AnimatorController>();
        c->AddBool("go");
        c->AddState("swing", Hold("swing", 1, 1, k.loop));
        c->AddState("rest", Hold("rest", 0));
        auto& t = c->AddTransition("swing", "rest").ExitTime(k.exitTime);
        if (k.withBool) t.If("go");
        Animator& a = MakeRig(c);
        a.SetBool("go", true);
        float elapsed = 0;
        const float dt = 1.0f / 16;  // exact in binary: the sums land on the exit times
        // The step that takes the transition is counted in elapsed, so 0.75 is reached after 12
        // steps of 1/16. The limit of 5 seconds ends the loop when a state is never left, and the
        // check below then fails.
        while (a.IsInState("swing") && elapsed < 5) {
            Animation::Update(dt, dt);
            elapsed += dt;
        }
        EXPECT_FLOAT_EQ(elapsed, k.leavesAt);
    }
}

// Each case puts its condition on the only transition, from idle to run, before the rig is made,
// and sets parameters before the first step. The final check compares both ways, so a move that
// should not happen fails as well as a missing one.
TEST_F(AnimatorTest, ParameterConditions) {
    struct Case {
        const char* name;
        std::function<void(AnimatorTransition&)> condition;
        std::function<void(Animator&)> set;
        bool moves;
    };
    const Case cases[] = {
        {"float above: no", [](AnimatorTransition& t) { t.Greater("speed", 0.5f); }, [](Animator& a) { a.SetFloat("speed", 0.4f); }, false},
        {"float above: yes", [](AnimatorTransition& t) { t.Greater("speed", 0.5f); }, [](Animator& a) { a.SetFloat("speed", 0.6f); }, true},
        {"float equal is not above", [](AnimatorTransition& t) { t.Greater("speed", 0.5f); }, [](Animator& a) { a.SetFloat("speed", 0.5f); }, false},
        {"float below: yes", [](AnimatorTransition& t) { t.Less("speed", 0.5f); }, [](Animator& a) { a.SetFloat("speed", -1); }, true},
        {"float below: no", [](AnimatorTransition& t) { t.Less("speed", 0.5f); }, [](Animator& a) { a.SetFloat("speed", 2); }, false},
        {"int equals", [](AnimatorTransition& t) { t.Equals("kind", 2); }, [](Animator& a) { a.SetInteger("kind", 2); }, true},
        {"int differs", [](AnimatorTransition& t) { t.Equals("kind", 2); }, [](Animator& a) { a.SetInteger("kind", 1); }, false},
        {"int above", [](AnimatorTransition& t) { t.Greater("kind", 1); }, [](Animator& a) { a.SetInteger("kind", 2); }, true},
        {"bool true", [](AnimatorTransition& t) { t.If("on"); }, [](Animator& a) { a.SetBool("on", true); }, true},
        {"bool false wanted", [](AnimatorTransition& t) { t.IfNot("on"); }, [](Animator& a) { a.SetBool("on", true); }, false},
        {"trigger then reset", [](AnimatorTransition& t) { t.If("go"); }, [](Animator& a) { a.SetTrigger("go"); a.ResetTrigger("go"); }, false},
        {"all conditions", [](AnimatorTransition& t) { t.If("on").Greater("speed", 1); },
         [](Animator& a) { a.SetBool("on", true); a.SetFloat("speed", 0.5f); }, false},
        {"a wrong-typed set changes nothing", [](AnimatorTransition& t) { t.If("on"); }, [](Animator& a) { a.SetFloat("on", 1); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::Reset();
        auto c = std::make_shared<AnimatorController>();
        // Speed starts at 0, which is already below 0.5, so "float below: no" holds only because
        // the value 2 arrives before the first step.
        c->AddFloat("speed", 0);
        c->AddInt("kind", 0);
        c->AddBool("on");
        c->AddTrigger("go");
        c->AddState("idle", Hold("idle", 0));
        c->AddState("run", Hold("run", 1));
        k.condition(c->AddTransition("idle", "run"));
        Animator& a = MakeRig(c);
        k.set(a);
        Steps(3, 0.05f);
        EXPECT_EQ(a.IsInState("run"), k.moves);
    }
}

// Attack is entered at time 0 and reaches 0.3 after three steps. The second trigger must not
// restart it: one more step gives 0.4, where a restart would have put it back to 0.
TEST_F(AnimatorTest, ATriggerIsUsedOnceAndAnyStateDoesNotRestartItsOwnState) {
    Animator& a = MakeRig(Fighter());
    a.SetTrigger("attack");
    Steps(1, 0.1f);
    ASSERT_TRUE(a.IsInState("attack"));
    Steps(3, 0.1f);
    a.SetTrigger("attack");  // while in attack: the any-state transition does not go to itself
    Steps(1, 0.1f);
    EXPECT_NEAR(a.GetCurrentStateNormalizedTime(), 0.4f, 1e-4f);
    EXPECT_TRUE(a.GetTrigger("attack")) << "an unused trigger stays set";
}

// The animator's speed, the state's own speed and the parameter multiply. With the parameter left
// at its default of 1 the state would reach only 0.15 s, a normalized time of 0.075.
TEST_F(AnimatorTest, ASpeedParameterScalesTheState) {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("readySpeed", 1);
    c->AddState("ready", Hold("ready", 0, 2, false)).SpeedParameter("readySpeed").Speed(0.5f);
    Animator& a = MakeRig(c);
    a.SetFloat("readySpeed", 4);
    a.speed = 1.5f;
    Steps(2, 0.1f);  // 0.2 s x 1.5 x 0.5 x 4 = 0.6 s of a 2 s clip
    EXPECT_NEAR(a.GetCurrentStateNormalizedTime(), 0.3f, 1e-5f);
}

// An event fires once for each time the clip passes it, however the time is cut into steps. At
// 0.25 in a 1 s loop, 3.5 s pass it at 0.25, 1.25, 2.25 and 3.25, so four times; a single step of
// 3 s has to send all three of its events. A step that lands on 0.25 sends the event, and the next
// step must not send it again.
TEST_F(AnimatorTest, EventsFireOncePerPassOverTheirTime) {
    struct Case {
        const char* name;
        bool loop;
        std::vector<float> steps;
        int fires;
    };
    const Case cases[] = {
        {"a big step over the time", false, {5.0f}, 1},
        {"a big step, then more", false, {5.0f, 1.0f, 1.0f}, 1},
        {"a step landing on the time", false, {0.25f, 0.1f}, 1},
        {"small steps over three and a half loops", true, std::vector<float>(35, 0.1f), 4},
        {"one step over three loops", true, {3.0f}, 3},
        {"zero steps", true, std::vector<float>(10, 0.0f), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::Reset();
        auto c = std::make_shared<AnimatorController>();
        auto clip = Hold("spin", 0, 1, k.loop);
        clip->AddEvent(0.25f, "Fire");
        c->AddState("spin", clip);
        MakeRig(c);
        for (float dt : k.steps) Animation::Update(dt, dt);
        EXPECT_EQ(static_cast<int>(m_listener->heard.size()), k.fires);
    }
}

// The exit time of 1 is one pass of a 0.5 s clip, so the event and the exit fall due in the same
// step. The events have to go out before the state is left, or "Hit" would be lost.
TEST_F(AnimatorTest, AnEventAtTheVeryEndOfAOneShotFiresBeforeTheExitTransition) {
    auto c = std::make_shared<AnimatorController>();
    auto clip = Hold("hit", 0, 0.5f, false);
    clip->AddEvent(0.5f, "Hit");
    c->AddState("hit", clip);
    c->AddState("rest", Hold("rest", 0));
    c->AddTransition("hit", "rest").ExitTime(1);
    Animator& a = MakeRig(c);
    Steps(2, 0.25f);  // lands exactly on the end
    EXPECT_TRUE(a.IsInState("rest"));
    EXPECT_EQ(m_listener->heard, std::vector<std::string>{"Hit"});
}

// The trigger is taken at 0.35 s and the fade lasts 0.2 s, so an attack that kept sending events
// while fading out would cross 0.5 and be heard.
TEST_F(AnimatorTest, AStateLeftBeforeItsEventNeverFiresIt) {
    Animator& a = MakeRig(Fighter());
    a.SetTrigger("attack");
    Steps(1, 0.05f);
    Steps(6, 0.05f);  // 0.3 s into the attack
    a.SetTrigger("idle");  // StopAttack: back to idle with a cross-fade
    Steps(20, 0.05f);
    EXPECT_TRUE(a.IsInState("idle"));
    EXPECT_TRUE(m_listener->heard.empty());
}

// The clip has events at 0.1 and 0.2, and one step of 0.5 s crosses both. After the first handler
// returns, the animator has to check whether it may still go on in this state before it sends the
// second.
TEST_F(AnimatorTest, HandlersThatChangeTheAnimatorStopTheRestOfTheStep) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> inHandler;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"destroys its object", [](Animator& a) { Object::Destroy(a.gameObject()); }, {"Fire"}},
        // The animator alone goes at the end of the frame: its step runs to the end.
        {"destroys the animator", [](Animator& a) { Object::Destroy(a); }, {"Fire", "Second"}},
        {"disables the animator", [](Animator& a) { a.SetEnabled(false); }, {"Fire"}},
        {"deactivates the object", [](Animator& a) { a.gameObject().SetActive(false); }, {"Fire"}},
        {"plays another state", [](Animator& a) { a.Play("idle"); }, {"Fire"}},
        {"replaces the controller", [](Animator& a) { a.SetController(std::make_shared<AnimatorController>()); }, {"Fire"}},
        {"only listens", [](Animator&) {}, {"Fire", "Second"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::Reset();
        auto c = Fighter();
        auto clip = std::make_shared<AnimationClip>("burst", 1, false);
        clip->AddEvent(0.1f, "Fire").AddEvent(0.2f, "Second");
        c->AddState("burst", clip);
        Animator& a = MakeRig(c);
        // Needed because "burst" is the last state added and the animator starts in idle.
        a.Play("burst");
        // Runs for every event heard, so the case that destroys only the animator asks for that
        // twice within one step.
        m_listener->onEvent = [&](const std::string&) { k.inHandler(a); };
        Animation::Update(0.5f, 0.5f);  // both event times in one step
        EXPECT_EQ(m_listener->heard, k.heard);
        // Taken before the frame, since the raw pointer cannot tell whether the listener outlives
        // it. Of these cases, only the one that destroys the object takes the listener away.
        Handle<Listener> listener(m_listener);
        Engine::Frame(1.0f / 60);  // the deferred destruction
        // Another 1.5 s. A burst still playing holds at its end and idle has no events, so the
        // list must stay as it was.
        for (int i = 0; i < 3; ++i) Animation::Update(0.5f, 0.5f);
        if (listener) {
            EXPECT_EQ(listener->heard, k.heard) << "nothing more after the step";
        }
    }
}

TEST_F(AnimatorTest, AnEventMayTakeOtherAnimatorsOrTheWholeWorldAway) {
    struct Case {
        const char* name;
        std::function<void(GameObject& other)> inHandler;
    };
    // Registered once before the loop, so it has to outlast the Engine::Reset at the start of each
    // pass. TearDown does not clear the registry, which is why the test does so at its end.
    SceneManager::RegisterScene("Next", [](Scene& s) { s.CreateRoot("Empty"); });
    const Case cases[] = {
        {"destroys the next animator's object", [](GameObject& other) { Object::Destroy(other); }},
        {"loads another scene", [](GameObject&) { SceneManager::LoadScene("Next"); }},
        {"resets the engine", [](GameObject&) { Engine::Reset(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::Reset();
        auto c = Fighter();
        Animator& first = MakeRig(c);
        // Saved before the second MakeRig moves m_listener on to the new rig.
        Listener* firstListener = m_listener;
        Animator& second = MakeRig(c);
        Handle<Listener> secondListener(m_listener);
        GameObject& other = second.gameObject();
        first.SetTrigger("attack");
        second.SetTrigger("attack");
        Animation::Update(0.1f, 0.1f);
        // Set only after both animators have entered attack. The next step of 1 s carries both
        // past the event at 0.5, and the first one's handler runs before the second has had its
        // turn.
        firstListener->onEvent = [&](const std::string&) { k.inHandler(other); };
        Animation::Update(1, 1);  // the first fires and pulls the rug; the second must not crash
        // The handle is asked first because a handler that resets the engine may already have
        // taken the listener away, while a deferred destruction leaves it until the frame below.
        if (secondListener) {
            EXPECT_TRUE(secondListener->heard.empty()) << "a dying or unloaded animator does not step";
        }
        Engine::Frame(1.0f / 60);
        Animation::Update(1, 1);
        EXPECT_FALSE(secondListener) << "gone at the end of the frame";
    }
    SceneManager::ClearRegistry();
}

TEST_F(AnimatorTest, ADisableForgetsTheStateUnlessToldToKeepIt) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "forgotten");
        Engine::Reset();
        auto c = Fighter();
        c->AddBool("flag");
        Animator& a = MakeRig(c);
        a.keepStateOnDisable = keep;
        // The second argument is the normalized time to start at, here halfway through the clip.
        a.Play("attack", 0.5f);
        a.SetBool("flag", true);
        a.SetEnabled(false);
        Steps(3, 0.1f);  // a disabled animator does not step
        // Holds for both values of keep: the state can still be read while the animator is
        // disabled, and the difference shows only once it is enabled again.
        EXPECT_NEAR(a.GetCurrentStateNormalizedTime(), 0.5f, 1e-5f);
        a.SetEnabled(true);
        EXPECT_EQ(a.GetCurrentStateName(), keep ? "attack" : "idle");
        // Parameters go the same way as the state, so a flag that was set falls back to false when
        // the state is forgotten.
        EXPECT_EQ(a.GetBool("flag"), keep);
    }
}

// An unknown state makes Play return false and logs an error, while an unknown trigger logs only a
// warning. Neither may move the animator out of idle.
TEST_F(AnimatorTest, UnknownNamesAreLoggedAndChangeNothing) {
    LogCapture log;
    Animator& a = MakeRig(Fighter());
    EXPECT_FALSE(a.Play("fly"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "fly"));
    a.SetTrigger("jump");
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "jump"));
    EXPECT_TRUE(a.IsInState("idle"));
}

// Clips name their bone by path, so the copy has to find the "Arm" under its own root. The first
// step enters attack and the second writes its pose: 1 on the copy's arm, still 0 on the
// original's.
TEST_F(AnimatorTest, ACopyDrivesItsOwnRig) {
    Animator& a = MakeRig(Fighter());
    GameObject& copy = Object::Instantiate(a.gameObject());
    Animator* b = copy.GetComponent<Animator>();
    ASSERT_NE(b, nullptr);
    b->SetTrigger("attack");
    Steps(2, 0.1f);
    EXPECT_TRUE(b->IsInState("attack"));
    EXPECT_TRUE(a.IsInState("idle"));
    EXPECT_FLOAT_EQ(copy.transform().Find("Arm")->localPosition().x, 1);
    EXPECT_FLOAT_EQ(Arm(a).localPosition().x, 0);
}

// A state standing still (a one-shot held at its end) keeps its sampled pose between steps;
// the pose is written again every step, and a new controller or state is sampled afresh.
TEST_F(AnimatorTest, AHeldPoseIsWrittenEveryStepAndNeverOutlivesItsClip) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("raise", Hold("raise", 2, 0.5f, false));
    c->AddState("lower", Hold("lower", -1, 0.5f, false));
    Animator& a = MakeRig(c);
    Steps(10, 0.1f);  // over its end: held
    EXPECT_FLOAT_EQ(Arm(a).localPosition().x, 2);
    Arm(a).SetLocalPosition({7, 0, 0});  // moved by code: the clip's channel wins back
    Steps(1, 0.1f);
    EXPECT_FLOAT_EQ(Arm(a).localPosition().x, 2);
    // Normalized time 1 is the clip time at which "raise" was held, so a kept pose recognised by
    // its time alone would still show 2.
    a.Play("lower", 1);  // another state at the same clip time
    Steps(1, 0.1f);
    EXPECT_FLOAT_EQ(Arm(a).localPosition().x, -1);
    auto other = std::make_shared<AnimatorController>();
    other->AddState("raise", Hold("raise", 9, 0.5f, false));
    // State index, length and time all match the state before, and only the clip differs. A pose
    // kept across the change of controller would show -1 here, not 5.
    other->AddState("lower", Hold("lower", 5, 0.5f, false));  // same index, other clip
    a.SetController(other);
    a.Play("lower", 1);
    Steps(1, 0.1f);
    EXPECT_FLOAT_EQ(Arm(a).localPosition().x, 5);
}

// Times before the first key and after the last give the value of that key, so -1 and 3 both yield
// 0. Constant holds 0 up to the key at 1 and takes its 10 exactly there. Smooth at 0.25 gives 10 x
// (3 x 0.0625 - 2 x 0.015625) = 1.5625, where the straight line gives 2.5.
TEST(AnimationCurveTest, InterpolationModes) {
    struct Case {
        Interpolation mode;
        float at;
        float expect;
    };
    const Case cases[] = {
        {Interpolation::Linear, 0.5f, 5},     {Interpolation::Linear, -1, 0},    {Interpolation::Linear, 3, 0},
        {Interpolation::Constant, 0.99f, 0},  {Interpolation::Constant, 1, 10},  {Interpolation::Smooth, 1, 10},
        {Interpolation::Smooth, 0.25f, 1.5625f},  // flat at the first key: eases in below the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(c.at);
        Curve3 k;
        k.interpolation = c.mode;
        // Added out of time order on purpose: Evaluate has to find the right neighbours whatever
        // the order of the calls.
        k.Add(2, {0, 0, 0});
        k.Add(0, {0, 0, 0});
        k.Add(1, {10, 0, 0});
        EXPECT_NEAR(k.Evaluate(c.at).x, c.expect, 1e-4f);
    }
}

}  // namespace
