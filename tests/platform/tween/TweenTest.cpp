/*
 * Drives tweens by hand-fed time steps and checks the written value, the callbacks that ran and
 * the number of live tweens. A test builds a tween on a local variable or a Probe, chains its
 * settings, then calls Step with a count and a length in seconds; values move during those
 * updates, or at once through a completing kill or a restart. The tweens live in one shared
 * service behind Tweens, and TweenRef is a handle that may outlive its tween. Getters, setters and
 * callbacks capture test locals by reference, so those locals must outlive the updates. Later
 * tests change the service from inside its own callbacks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TweenFixture.h"
#include "support/LogCapture.h"

namespace {

// 1/60 has no exact binary form, so sixty of these summed as floats need not give exactly 1. Tests
// that step a whole duration with it also check that the tween absorbs this error.
constexpr float kFrame = 1.0f / 60.0f;

// After 59 frames the linear value is 0.7 * 59/60, about 0.688, hence the bounds 0.68 and 0.7.
// Frame 60 must write the end itself: finishing a frame late through rounding would fail both the
// value and the count. Sixty sets after 70 updates show one write per update and none after
// completion.
TEST_F(TweenTest, OneSecondAtSixtyFramesLandsExactlyInTheSixtiethUpdate) {
    Probe p;
    int completed = 0;
    p.To(0.7f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Step(59, kFrame);
    EXPECT_LT(p.value, 0.7f);
    EXPECT_GT(p.value, 0.68f);
    EXPECT_EQ(completed, 0);
    Step(1, kFrame);
    EXPECT_EQ(p.value, 0.7f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Step(10, kFrame);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(p.sets, 60);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndOvershootIsClamped) {
    Probe p;
    int updates = 0;
    p.To(10, 1).OnUpdate([&] { ++updates; });
    Step(1, 0.5f);
    // Out-quad at half time is 1 - (1 - 0.5)^2 = 0.75, so 7.5 of 10; a linear default would give
    // 5.
    EXPECT_NEAR(p.value, 7.5f, 1e-5f);
    Step(1, 3.0f);  // far past the end
    EXPECT_EQ(p.value, 10.0f);
    EXPECT_EQ(updates, 2);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Probe p;
    p.To(10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    Step(29, kFrame);
    EXPECT_EQ(p.sets, 0);  // still waiting
    p.value = 4;           // moved by someone else during the delay
    // Frames 30 to 60 bring the total to 1 s: 0.5 s of delay and 0.5 s of motion, so 4 + (10 - 4)
    // * 0.5 = 7.
    Step(31, kFrame);
    EXPECT_NEAR(p.value, 7, 1e-3f);  // half-way from 4, not from 0
    Step(30, kFrame);
    EXPECT_EQ(p.value, 10);
}

TEST_F(TweenTest, ZeroDurationCompletesAtTheFirstUpdate) {
    Probe p;
    int completed = 0;
    TweenRef t = p.To(3, 0).OnComplete([&] { ++completed; });
    // Creating the tween writes nothing, even with no duration; the value changes only in an
    // update, which leaves time to chain the settings.
    EXPECT_EQ(p.sets, 0);
    EXPECT_TRUE(t.IsActive());
    Step(1, kFrame);
    EXPECT_EQ(p.value, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    Probe p{5};
    // The end is 5 + (-2) = 3. SetRelative comes after the end was given, so the offset cannot be
    // resolved when the tween is created.
    p.To(-2, 1).SetRelative();
    Step(4, 0.25f);
    EXPECT_EQ(p.value, 3);
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    // The second loop is half done here. Restart runs 1 to 3 again and yoyo runs 3 to 1, both at
    // 2; incremental runs 3 to 5 and is at 4.
    float at1_5;  // value 1.5 s in, linear, 1 s loops from 1 to 3
    // The value after the last loop: yoyo ends on 1 after an even count and on 3 after an odd one,
    // and incremental ends on 1 + 3 * 2 = 7.
    float last;
};

TEST_F(TweenTest, LoopsOfEveryKind) {
    const LoopCase cases[] = {
        {"restart x3", 3, LoopType::Restart, 2, 3},
        {"yoyo x2", 2, LoopType::Yoyo, 2, 1},
        {"yoyo x3", 3, LoopType::Yoyo, 2, 3},
        {"incremental x3", 3, LoopType::Incremental, 4, 7},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p{1};
        int steps = 0, completed = 0;
        p.To(3, 1)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        Step(6, 0.25f);
        EXPECT_FLOAT_EQ(p.value, c.at1_5);
        // A loop takes four quarter steps, so with the 6 already made this stops one step short of
        // the end: 1 more step for two loops, 5 for three. Quarters are exact in binary, so no
        // rounding blurs the boundary.
        Step(c.loops * 4 - 7, 0.25f);
        EXPECT_EQ(completed, 0);
        Step(1, 0.25f);
        EXPECT_EQ(p.value, c.last);
        // The last loop counts as a step too, so it fires both callbacks.
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, YoyoComesBackThroughTheSameCurve) {
    Probe p;
    p.To(1, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Step(1, 0.25f);
    const float out = p.value;
    Step(5, 0.25f);  // 1.5 s: half-way back, the curve run backwards in time
    EXPECT_FLOAT_EQ(p.value, Ease::Evaluate(Ease::InQuad, 0.5f));
    // At 1.75 s the backward loop is where the forward one was at 0.25 s: 0.25^2 = 0.0625. Easing
    // the way back as a fresh motion from 1 to 0 would give 1 - 0.75^2 = 0.4375 instead.
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(p.value, out);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    Probe p;
    int completed = 0;
    // A loop count of -1 means no end, so a completing kill has no last loop to jump to and
    // finishes the current one. Odd loops run forward and even ones backward.
    TweenRef t = p.To(1, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
    Step(645, kFrame);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(completed, 0);
    t.Kill(true);  // 10.75 s in: inside the 22nd loop, a backward one, which ends at the start
    EXPECT_EQ(p.value, 0);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    Probe scaled, real;
    scaled.To(1, 1).SetEase(Ease::Linear);
    real.To(1, 1).SetEase(Ease::Linear).SetUpdate(true);
    // The second argument is the scaled step and the third the unscaled one, so only the tween
    // with SetUpdate(true) moves here; the second call below swaps the roles.
    Step(5, 0.0f, 0.1f);  // time scale 0
    EXPECT_EQ(scaled.value, 0);
    EXPECT_NEAR(real.value, 0.5f, 1e-5f);
    Step(5, 0.1f, 0.0f);
    EXPECT_NEAR(scaled.value, 0.5f, 1e-5f);
    EXPECT_NEAR(real.value, 0.5f, 1e-5f);
}

TEST_F(TweenTest, KillByTargetWithAndWithoutComplete) {
    int targetA = 0, targetB = 0;
    Probe a1, a2, b;
    int completedA = 0, killedA = 0;
    a1.To(1, 1).SetTarget(&targetA).OnComplete([&] { ++completedA; }).OnKill([&] { ++killedA; });
    a2.To(2, 1).SetTarget(&targetA).OnComplete([&] { ++completedA; });
    b.To(1, 1).SetTarget(&targetB);
    // Has no target, so a kill by null that matched unset targets would take it and lower the
    // count below.
    Probe loose;
    loose.To(1, 1);
    Step(1, 0.5f);
    EXPECT_TRUE(Tweens::IsTweening(&targetA));
    Tweens::Kill(nullptr);  // no target is not a target
    Tweens::KillById("");
    EXPECT_EQ(Tweens::ActiveCount(), 4);

    Tweens::Kill(&targetA);
    // A plain kill leaves the value where the last update put it and runs OnKill but not
    // OnComplete; a2 shares the target and goes with it.
    const float frozen = a1.value;
    Step(1, 0.25f);
    EXPECT_EQ(a1.value, frozen);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(killedA, 1);
    EXPECT_FALSE(Tweens::IsTweening(&targetA));
    EXPECT_TRUE(Tweens::IsTweening(&targetB));

    Tweens::Kill(&targetB, true);
    EXPECT_EQ(b.value, 1);
    EXPECT_FALSE(Tweens::IsTweening(&targetB));
    // Only the tween without a target is left, as completing b also removes it.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenTest, KillByIdCompletesOnlyThoseTweens) {
    Probe time, other;
    int completed = 0;
    time.To(0.25f, 1).SetId("timeScale").SetDelay(2).OnComplete([&] { ++completed; });
    other.To(5, 1).SetId("other");
    Step(1, 0.5f);
    // At 0.5 s the 2 s delay has not ended, so the start has not been read; completing must still
    // write the end and run OnComplete.
    Tweens::KillById("timeScale", true);  // still in its delay: starts and ends at once
    EXPECT_EQ(time.value, 0.25f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    Tweens::KillById("other");
    EXPECT_LT(other.value, 5);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ExpiredTokenKillsWithoutTouchingTheTarget) {
    auto owner = std::make_shared<int>(0);
    Probe p;
    int callbacks = 0;
    // The second SetTarget argument is a lifetime token. The tween must not share ownership of it,
    // or the reset below would never expire it.
    p.To(1, 1)
        .SetTarget(owner.get(), owner)
        .OnComplete([&] { ++callbacks; })
        .OnKill([&] { ++callbacks; })
        .OnUpdate([&] { ++callbacks; });
    Step(1, 0.25f);
    EXPECT_EQ(p.sets, 1);
    // The first update already ran OnUpdate. Clearing the count lets the check below prove that
    // not even OnKill runs once the owner is gone.
    callbacks = 0;
    owner.reset();
    EXPECT_EQ(Tweens::ActiveCount(), 1);  // found dead at its next update
    Step(1, 0.25f);
    EXPECT_EQ(p.sets, 1);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DeadHandlesAreHarmless) {
    Probe p;
    TweenRef t = p.To(1, 0.1f);
    Step(1, 1.0f);
    ASSERT_FALSE(t.IsActive());
    Probe q;
    q.To(2, 1);  // reuses the freed slot
    // The old handle must not reach the new tween in the same slot: a pause that got through would
    // leave q at 0, and the completion callback would fail the test. Setters on a dead handle
    // still return something to chain on.
    t.SetEase(Ease::Linear).SetLoops(3).OnComplete([] { FAIL(); }).Pause();
    t.Kill(true);
    Step(4, 0.25f);
    EXPECT_EQ(q.value, 2);
    // A default-made handle refers to no tween and takes the same calls without effect.
    TweenRef none;
    EXPECT_FALSE(none.IsActive());
    none.Kill();
    none.Restart();
}

TEST_F(TweenTest, PauseHoldsAndPlayGoesOn) {
    Probe p;
    TweenRef t = p.To(1, 1).SetEase(Ease::Linear);
    Step(1, 0.25f);
    t.Pause();
    Step(4, 0.25f);
    EXPECT_FLOAT_EQ(p.value, 0.25f);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    // The second spent paused is not caught up: 0.25 s before and 0.25 s now give 0.5.
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(p.value, 0.5f);
}

TEST_F(TweenTest, KeptTweenRestartsFromItsFirstStart) {
    Probe p{2};
    int completed = 0;
    // With auto kill off, completion stops the tween but keeps it in the service, so the handle
    // can restart it.
    TweenRef t = p.To(4, 1).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] { ++completed; });
    Step(4, 0.25f);
    EXPECT_EQ(p.value, 4);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    p.value = 100;
    t.Restart();
    EXPECT_EQ(p.value, 2);  // rewound to the start it read the first time
    Step(2, 0.25f);
    EXPECT_FLOAT_EQ(p.value, 3);
    Step(2, 0.25f);
    EXPECT_EQ(completed, 2);
    // Completion does not remove this tween, and its callback refers to a local of this test, so
    // it is ended by hand.
    t.Kill();
}

TEST_F(TweenTest, IntegerRoundsHalfToEvenAndEndsExactly) {
    int coins = 0;
    std::vector<int> seen;
    Tween::Int([&] { return coins; }, [&](int v) { coins = v; seen.push_back(v); }, 10, 1).SetEase(Ease::Linear);
    Step(4, 0.25f);
    // The two halves tell the rounding rules apart: rounding up would give 3 and 8, truncating 2
    // and 7. The setter writes to the variable the getter reads, so the start must be read once;
    // rereading it would bend the later values.
    EXPECT_EQ(seen, (std::vector<int>{2, 5, 8, 10}));  // 2.5 -> 2, 7.5 -> 8
}

TEST_F(TweenTest, VectorsAndColoursLandExactly) {
    Vector2 v2(0.1f, 0.2f);
    Vector3 v3(0.3f, -0.1f, 7);
    Color c(0.1f, 0.2f, 0.3f, 0.4f);
    // These numbers are mostly inexact in binary, and start + (end - start) can miss the end by a
    // bit. The exact comparisons below hold only if the last update writes the given end itself.
    Tween::Vector2([&] { return v2; }, [&](const Vector2& v) { v2 = v; }, Vector2(1.1f, -3.3f), 0.7f);
    Tween::Vector3([&] { return v3; }, [&](const Vector3& v) { v3 = v; }, Vector3(0.7f, 0.9f, -0.3f), 0.7f);
    Tween::Color([&] { return c; }, [&](const Color& v) { c = v; }, Color(0.9f, 0.7f, 0.5f, 0.3f), 0.7f);
    Step(5, 0.1f);
    EXPECT_NE(v3, Vector3(0.7f, 0.9f, -0.3f));
    Step(60, kFrame);
    EXPECT_EQ(v2, Vector2(1.1f, -3.3f));
    EXPECT_EQ(v3, Vector3(0.7f, 0.9f, -0.3f));
    EXPECT_EQ(c, Color(0.9f, 0.7f, 0.5f, 0.3f));
}

TEST_F(TweenTest, AlphaLeavesTheOtherChannelsToOthers) {
    Color c(1, 0, 0, 0);
    // The setter takes a whole colour, so each update has to read the current one and replace only
    // its alpha. Reusing the colour from the start would undo the green set half-way.
    Tween::Alpha([&] { return c; }, [&](const Color& v) { c = v; }, 1, 1).SetEase(Ease::Linear);
    Step(2, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    c.g = 0.5f;  // someone else tints it half-way
    Step(2, 0.25f);
    EXPECT_EQ(c, Color(1, 0.5f, 0, 1));
}

// Gives the angle in degrees, from 0 to 180, between two orientations. The dot product is the
// cosine of half the angle; its absolute value is taken because q and -q are the same rotation, so
// 270 degrees reads as 90. The min keeps a rounded dot just above 1 from making acos return NaN.
// Near 1 acos is coarse: a dot off by 6e-8 already reads as about 0.04 degrees, hence the loose
// tolerances of the callers.
float AngleBetween(const Quaternion& a, const Quaternion& b) {
    return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))) * Mathf::Rad2Deg;
}

TEST_F(TweenTest, RotationShortestWayOrByTheAngles) {
    Quaternion shortQ(1, 0, 0, 0), longQ(1, 0, 0, 0);
    auto rotate = [](Quaternion& q, Vector3 end, bool shortest) {
        // Capturing the reference parameter by reference binds to the caller's quaternion, so
        // these lambdas stay valid after rotate returns.
        return Tween::Rotation([&q] { return q; }, [&q](const Quaternion& v) { q = v; }, end, 1, shortest)
            .SetEase(Ease::Linear);
    };
    rotate(shortQ, Vector3(0, 270, 0), true);
    rotate(longQ, Vector3(0, 270, 0), false);
    Step(2, 0.25f);
    EXPECT_LT(AngleBetween(shortQ, QuaternionFromEuler(Vector3(0, -45, 0))), 0.1f);  // the 90° way round
    // Half of 270 by the angles is 135, while the short way is half of -90. Both arrive at the
    // same orientation, so only the middle tells them apart.
    EXPECT_LT(AngleBetween(longQ, QuaternionFromEuler(Vector3(0, 135, 0))), 0.1f);
    Step(2, 0.25f);
    EXPECT_LT(AngleBetween(shortQ, QuaternionFromEuler(Vector3(0, 270, 0))), 0.1f);
    EXPECT_LT(AngleBetween(longQ, QuaternionFromEuler(Vector3(0, 270, 0))), 0.1f);
}

TEST_F(TweenTest, RotationByTheAnglesCanTurnTwice) {
    Quaternion q(1, 0, 0, 0);
    std::vector<float> turned;
    Tween::Rotation([&] { return q; }, [&](const Quaternion& v) { q = v; }, Vector3(0, 0, 720), 1, false)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { turned.push_back(AngleBetween(q, Quaternion(1, 0, 0, 0))); });
    Step(8, 0.125f);  // every 90°
    // AngleBetween folds at 180, so the turns of 90, 180, 270 and 360 read as 90, 180, 90 and 0,
    // twice over. A shortest-way rotation would not move at all, as 720 degrees ends where it
    // starts.
    const std::vector<float> expected{90, 180, 90, 0, 90, 180, 90, 0};
    ASSERT_EQ(turned.size(), expected.size());
    for (std::size_t i = 0; i < turned.size(); ++i) EXPECT_NEAR(turned[i], expected[i], 0.05f) << i;
}

TEST_F(TweenTest, IncrementalRotationKeepsSpinning) {
    Quaternion q(1, 0, 0, 0);
    std::vector<float> turned;
    Tween::Rotation([&] { return q; }, [&](const Quaternion& v) { q = v; }, Vector3(0, 0, 90), 1, true)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    // Six half-second steps span three loops, 45 degrees a step up to 270. Each loop must begin
    // where the last one ended; a plain restart would already be off in the second loop.
    for (int i = 0; i < 6; ++i) {
        Step(1, 0.5f);
        turned.push_back(AngleBetween(q, QuaternionFromEuler(Vector3(0, 0, 45.0f * float(i + 1)))));
    }
    for (float a : turned) EXPECT_LT(a, 0.05f);
}

TEST_F(TweenTest, PunchSwingsAndEndsOnItsStart) {
    struct Case {
        float elasticity;
        bool goesBelow;
    };
    // Full elasticity swings to both sides of the start, while zero must not dip below 0.95.
    // Either way the scale stays within 0.2 of its start.
    for (Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.elasticity);
        Vector3 scale(1, 1, 1);
        float highest = 1, lowest = 1;
        Tween::PunchScale([&] { return scale; }, [&](const Vector3& v) { scale = v; }, Vector3(0.2f), 1, 5,
                          c.elasticity)
            .SetEase(Ease::Linear)
            .OnUpdate([&] {
                highest = std::max(highest, scale.x);
                lowest = std::min(lowest, scale.x);
            });
        // One frame before the end the scale is still off its start, so the exact match after the
        // next frame comes from the final write.
        Step(59, kFrame);
        EXPECT_NE(scale, Vector3(1));
        Step(1, kFrame);
        EXPECT_EQ(scale, Vector3(1, 1, 1));
        EXPECT_GT(highest, 1.18f);
        EXPECT_LE(highest, 1.2f + 1e-6f);
        EXPECT_EQ(lowest < 0.95f, c.goesBelow);
        EXPECT_GE(lowest, 0.8f - 1e-6f);
    }
}

TEST_F(TweenTest, PathMovesAtConstantSpeedAlongTheCurve) {
    // A straight cubic whose controls bunch at the end: by its parameter it would be
    // at x = 8.375 half-way; at constant speed it is at 5.
    Vector3 pos(0);
    // The points come as the end, then the two controls. By the parameter, the middle would be (3
    // * 9 + 3 * 10 + 10) / 8 = 8.375.
    Tween::Path([&] { return pos; }, [&](const Vector3& v) { pos = v; },
                {Vector3(10, 0, 0), Vector3(9, 0, 0), Vector3(10, 0, 0)}, 1)
        .SetEase(Ease::Linear);
    Step(1, 0.25f);
    EXPECT_NEAR(pos.x, 2.5f, 0.15f);
    Step(1, 0.25f);
    EXPECT_NEAR(pos.x, 5.0f, 0.15f);
    Step(2, 0.25f);
    EXPECT_EQ(pos, Vector3(10, 0, 0));
}

TEST_F(TweenTest, PathFollowsTheBezierAndMayBeRelative) {
    // From (0,0) to (4,0) with the controls (0,4) and (4,4): a symmetric arch whose
    // middle is (2,3); relative, it is all shifted by the start (1,1).
    Vector3 pos(1, 1, 0);
    Tween::Path([&] { return pos; }, [&](const Vector3& v) { pos = v; },
                {Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3(4, 4, 0)}, 1)
        .SetEase(Ease::Linear)
        .SetRelative();
    Step(2, 0.25f);
    EXPECT_NEAR(pos.x, 3.0f, 1e-3f);  // symmetric curve: half the length is its middle
    EXPECT_NEAR(pos.y, 4.0f, 1e-3f);
    Step(2, 0.25f);
    // The end is shifted as well: (4, 0) + (1, 1) = (5, 1).
    EXPECT_EQ(pos, Vector3(5, 1, 0));
}

TEST_F(TweenTest, BadInputGivesADeadHandleAndAnError) {
    Vector3 pos(0);
    // Two points cannot make a cubic, which takes an end and two controls.
    TweenRef path = Tween::Path([&] { return pos; }, [&](const Vector3& v) { pos = v; },
                                {Vector3(1), Vector3(2)}, 1);
    TweenRef empty = Tween::Float(nullptr, [](float) {}, 1, 1);
    EXPECT_FALSE(path.IsActive());
    EXPECT_FALSE(empty.IsActive());
    // Stops here on a wrong count, as the lines below index both entries.
    ASSERT_EQ(m_errors.size(), 2u);
    EXPECT_NE(m_errors[0].find("Tween::Path"), std::string::npos);
    EXPECT_NE(m_errors[1].find("Tween::Float"), std::string::npos);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// ---- callbacks that change the service while it updates ----

TEST_F(TweenTest, TweenKillsItselfFromItsOwnUpdate) {
    Probe p;
    int completed = 0;
    // Declared first so that the callback can capture it; it is filled before the first Step, so
    // the callback sees the live handle.
    TweenRef t;
    t = p.To(1, 1).OnUpdate([&] { t.Kill(); }).OnComplete([&] { ++completed; });
    Step(5, 0.25f);
    EXPECT_EQ(p.sets, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CompletingKillFromTheLastUpdateCompletesOnce) {
    Probe p;
    int completed = 0;
    TweenRef t;
    // Fires at 0.25 s, well before the end. The kill jumps to the end and completes, and the
    // update that is still running must not complete the tween again.
    t = p.To(1, 1).OnUpdate([&] { t.Kill(true); }).OnComplete([&] { ++completed; });
    Step(1, 0.25f);
    EXPECT_EQ(p.value, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, CallbacksKillOthersAndStartNewOnes) {
    int target = 0;
    Probe a, b, c;
    int cStarted = 0;
    b.To(1, 2).SetTarget(&target);
    a.To(1, 0.5f).OnComplete([&] {
        // Kill has to come before the new tween, which uses the same target and would otherwise be
        // killed too.
        Tweens::Kill(&target);
        c.To(1, 1).SetTarget(&target).OnUpdate([&] { ++cStarted; });
    });
    Step(1, 0.5f);  // a ends and kills b; c waits for the next update
    EXPECT_EQ(cStarted, 0);
    EXPECT_TRUE(Tweens::IsTweening(&target));
    const float bFrozen = b.value;
    Step(1, 0.5f);
    EXPECT_EQ(b.value, bFrozen);
    EXPECT_EQ(cStarted, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenTest, CompletingKillSparesTweensBornInItsCallbacks) {
    int target = 0;
    Probe first, next;
    first.To(1, 1).SetTarget(&target).OnComplete([&] { next.To(2, 1).SetTarget(&target); });
    // Applies only to tweens that existed when it was called. Matching the one started by
    // OnComplete as well would finish it at once, and a callback that always starts another could
    // keep the kill going forever.
    Tweens::Kill(&target, true);
    EXPECT_EQ(first.value, 1);
    EXPECT_TRUE(Tweens::IsTweening(&target));
    Step(4, 0.25f);
    EXPECT_EQ(next.value, 2);
}

TEST_F(TweenTest, KillAllFromACallbackMidUpdate) {
    Probe a, b, c, fresh;
    a.To(1, 1);
    b.To(1, 1).OnUpdate([&] {
        // Also kills the tween whose callback is running. The new one is made afterwards, so it
        // survives and is the one counted below.
        Tweens::KillAll();
        fresh.To(1, 1);
    });
    c.To(1, 1);
    Step(1, 0.25f);
    EXPECT_EQ(c.sets, 0);  // killed before its turn
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    Step(4, 0.25f);
    EXPECT_EQ(fresh.value, 1);
}

TEST_F(TweenTest, CallbackReplacingItselfAndRestartingItsTween) {
    Probe p;
    int rounds = 0;
    TweenRef t;
    t = p.To(1, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        // Replaces the very callback that is running, which still uses its captures on the next
        // line, so the service must keep it alive until it returns. The new callback waits for the
        // next completion: rounds is 2 after two steps and 100 after the third.
        if (++rounds == 2) t.OnComplete([&] { rounds = 100; });
        t.Restart();  // from its own completion: it lives on
    });
    Step(2, 0.5f);
    EXPECT_EQ(rounds, 2);
    EXPECT_TRUE(t.IsActive());
    Step(1, 0.5f);
    EXPECT_EQ(rounds, 100);
    t.Kill();
}

}  // namespace

namespace {

// One coordinate moves; the others stay free for another motion at the same time (a climb
// step up while the foothold turn slides sideways).
TEST_F(TweenTest, OneCoordinateMovesAndLeavesTheOthersToOtherMotions) {
    for (bool local : {false, true}) {
        SCOPED_TRACE(local ? "local" : "world");
        GameObject& parent = GameObject::Create("Parent");
        // The offset makes world x differ from local x by 10, so mixing the two spaces would show
        // in the x check. The parent's y is 0, so both variants end at y = 5.
        parent.transform().SetPosition(Vector3(10, 0, 0));
        GameObject& g = parent.CreateChild("Mover");
        Transform& t = g.transform();
        t.SetLocalPosition(Vector3(1, 2, 3));
        (local ? Tween::LocalMoveAxis(t, 1, 5, 1) : Tween::MoveAxis(t, 1, 5, 1)).SetEase(Ease::Linear);
        // Runs beside the y motion on the same transform. Each must write its one coordinate over
        // the current position; writing back a whole position stored at the start would undo the
        // other's progress.
        Tween::LocalMoveAxis(t, 0, 3, 1).SetEase(Ease::Linear);
        Step(60, kFrame);
        EXPECT_NEAR(t.localPosition().x, 3, 1e-4f);
        EXPECT_NEAR(local ? t.localPosition().y : t.position().y, 5, 1e-4f);
        EXPECT_NEAR(t.localPosition().z, 3, 1e-4f);
        Object::Destroy(parent);
        Engine::RunFrames(1);
    }
}

TEST_F(TweenTest, AnAxisOutsideXYZIsRefusedWithAnError) {
    GameObject& g = GameObject::Create("Mover");
    LogCapture log;
    // Axes are 0 to 2, so 3 and -1 are the nearest values outside on either side. Each refusal
    // logs one error and returns a dead handle.
    EXPECT_FALSE(Tween::MoveAxis(g.transform(), 3, 1, 1).IsActive());
    EXPECT_FALSE(Tween::LocalMoveAxis(g.transform(), -1, 1, 1).IsActive());
    EXPECT_EQ(log.At(LogLevel::Error).size(), 2u);
}

}  // namespace
