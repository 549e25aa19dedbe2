/*
 * Turns a time fraction into a value fraction for the tween code, one formula per curve kind.
 * Evaluate handles the ends first and then switches on the kind, so the formulas see t strictly
 * between 0 and 1. The in and in-out bounces mirror and halve the single Bounce curve.
 */
#include "platform/tween/Ease.h"

#include <cmath>

#include "platform/base/Math.h"

namespace {

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2.0f * Mathf::PI / 3.0f;
constexpr float kElasticInOut = 2.0f * Mathf::PI / 4.5f;

// The out-bounce curve; the other two bounces are made from it.
float Bounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        // Each arc is the same parabola moved to its own centre and raised. For t = 0.5 the shift
        // leaves -0.0455, and 7.5625 * 0.00207 + 0.75 gives about 0.766.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Cube(float x) { return x * x * x; }

}  // namespace

// The negated comparison below also sends NaN to 0.
float Ease::Evaluate(Ease ease, float t) {
    // The ends are pinned so that a finished tween never depends on rounding here.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease.kind()) {
    case Linear: return t;
    case InSine: return 1.0f - std::cos(t * Mathf::PI * 0.5f);
    case OutSine: return std::sin(t * Mathf::PI * 0.5f);
    case InOutSine: return -(std::cos(Mathf::PI * t) - 1.0f) * 0.5f;
    case InQuad: return t * t;
    case OutQuad: return t * (2.0f - t);
    case InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t) * 0.5f;
    case InCubic: return Cube(t);
    case OutCubic: return 1.0f - Cube(1.0f - t);
    case InOutCubic: return t < 0.5f ? 4.0f * Cube(t) : 1.0f - Cube(2.0f - 2.0f * t) * 0.5f;
    case InBack: return (kBack + 1.0f) * Cube(t) - kBack * t * t;
    case OutBack: {
        float u = t - 1.0f;
        return 1.0f + (kBack + 1.0f) * Cube(u) + kBack * u * u;
    }
    case InOutBack: {
        // u runs from 0 to 2, so each half of the curve covers one unit; the second half is moved
        // to -1..0.
        float u = 2.0f * t;
        if (t < 0.5f) return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
        u -= 2.0f;
        return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) * 0.5f;
    }
    case InBounce: return 1.0f - Bounce(1.0f - t);
    case OutBounce: return Bounce(t);
    case InOutBounce:
        return t < 0.5f ? (1.0f - Bounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + Bounce(2.0f * t - 1.0f)) * 0.5f;
    case InElastic: return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
    case OutElastic: return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
    case InOutElastic:
        if (t < 0.5f) return -std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut) * 0.5f;
        return std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut) * 0.5f + 1.0f;
    }
    // Reached only by a value outside the enumerators, which then behaves as Linear.
    return t;
}
