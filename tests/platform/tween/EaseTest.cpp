/*
 * Checks the easing curves as pure functions of a progress t, with no tween running. Some tests
 * pin single values; others check relations between curves, such as Out mirroring In, which catch
 * a wrong formula at points nobody worked out by hand. Ends are compared exactly, inner points
 * within a tolerance.
 */
#include <gtest/gtest.h>

#include "platform/tween/Ease.h"

namespace {

Ease At(int k) { return Ease(static_cast<Ease::Kind>(k)); }

TEST(Ease, EveryCurveIsPinnedAtBothEnds) {
    // Walks the kinds by number from 0 to Count - 1, so a curve added before Count is tested
    // without a change here.
    for (int k = 0; k < Ease::Count; ++k) {
        SCOPED_TRACE(k);
        // Exact on purpose: a tween has to land on its end value, also for Back and Elastic, which
        // leave the 0 to 1 range on the way. Progress outside the range is clamped, so 1.5 gives
        // 1.
        EXPECT_EQ(Ease::Evaluate(At(k), 0.0f), 0.0f);
        EXPECT_EQ(Ease::Evaluate(At(k), 1.0f), 1.0f);
        EXPECT_EQ(Ease::Evaluate(At(k), -0.5f), 0.0f);
        EXPECT_EQ(Ease::Evaluate(At(k), 1.5f), 1.0f);
    }
}

TEST(Ease, DefaultIsOutQuad) { EXPECT_EQ(Ease{}, Ease::OutQuad); }

struct Point {
    Ease::Kind ease;
    float t;
    float expected;
};

// Values worked out by hand from the classic curves.
TEST(Ease, KnownValues) {
    // Worked examples: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125; OutBounce at 0.2 is still in
    // its first arc, 7.5625 * 0.04 = 0.3025; InBack at 0.5 is 2.70158 * 0.125 - 1.70158 * 0.25 =
    // -0.0876975.
    const Point points[] = {
        {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InSine, 0.5f, 0.29289322f},   {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.25f, 0.14644661f}, {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},   {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::InElastic, 0.5f, -0.015625f}, {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutSine, 0.5f, 0.5f},       {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InOutBounce, 0.5f, 0.5f},     {Ease::InOutElastic, 0.5f, 0.5f},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << "ease " << int(p.ease) << " at " << p.t);
        EXPECT_NEAR(Ease::Evaluate(p.ease, p.t), p.expected, 1e-5f);
    }
}

// An Out curve is its In curve turned half a turn about the middle.
TEST(Ease, OutMirrorsIn) {
    const Ease::Kind pairs[][2] = {{Ease::InSine, Ease::OutSine},     {Ease::InQuad, Ease::OutQuad},
                                   {Ease::InCubic, Ease::OutCubic},   {Ease::InBack, Ease::OutBack},
                                   {Ease::InBounce, Ease::OutBounce}, {Ease::InElastic, Ease::OutElastic}};
    for (auto& pair : pairs) {
        for (float t : {0.1f, 0.37f, 0.5f, 0.81f}) {
            SCOPED_TRACE(testing::Message() << "ease " << int(pair[0]) << " at " << t);
            // For Quad at t = 0.1: In(0.9) is 0.81, so Out(0.1) must be 0.19.
            EXPECT_NEAR(Ease::Evaluate(pair[1], t), 1.0f - Ease::Evaluate(pair[0], 1.0f - t), 1e-5f);
        }
    }
}

// The two halves of an InOut curve meet in the middle.
TEST(Ease, InOutCurvesAreContinuous) {
    for (Ease::Kind k : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutBack, Ease::InOutBounce,
                         Ease::InOutElastic}) {
        SCOPED_TRACE(int(k));
        // The two points are 0.0002 apart and the curves are steep here, InOutCubic moving by
        // about 0.0006, so the tolerance is wider than elsewhere.
        EXPECT_NEAR(Ease::Evaluate(k, 0.4999f), Ease::Evaluate(k, 0.5001f), 2e-3f);
        // Half-turn symmetry about the middle: for InOutQuad 0.125 = 1 - 0.875.
        EXPECT_NEAR(Ease::Evaluate(k, 0.25f), 1.0f - Ease::Evaluate(k, 0.75f), 1e-5f);
    }
}

TEST(Ease, BackOvershootsByTheClassicAmount) {
    float lowest = 0;
    // Samples every thousandth; the dip lies near t = 0.42, where the slope of the curve is zero.
    for (int i = 0; i <= 1000; ++i) lowest = std::min(lowest, Ease::Evaluate(Ease::InBack, i / 1000.0f));
    EXPECT_NEAR(lowest, -0.1002f, 2e-4f);  // the known dip of 1.70158
}

}  // namespace
