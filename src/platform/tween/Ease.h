#pragma once
// Easing curves of the tween service: map the time fraction t to the value fraction.
// Every curve gives exactly 0 at t <= 0 and exactly 1 at t >= 1; Back and Elastic
// leave [0, 1] in between (Back overshoots by the classic 1.70158).
#include <cstdint>

class Ease {
public:
    enum Kind : std::uint8_t {
        Linear,
        InSine, OutSine, InOutSine,
        InQuad, OutQuad, InOutQuad,
        InCubic, OutCubic, InOutCubic,
        InBack, OutBack, InOutBack,
        InBounce, OutBounce, InOutBounce,
        InElastic, OutElastic, InOutElastic,
    };
    static constexpr int Count = InOutElastic + 1;

    constexpr Ease() = default;  // the default ease of every tween: OutQuad
    constexpr Ease(Kind kind) : m_kind(kind) {}
    constexpr Kind kind() const { return m_kind; }
    friend constexpr bool operator==(Ease, Ease) = default;

    static float Evaluate(Ease ease, float t);

private:
    Kind m_kind = OutQuad;
};
