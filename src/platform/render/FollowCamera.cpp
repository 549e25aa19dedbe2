/*
 * Moves the object toward a target or pan point and lays a decaying random shake over it. The
 * transform holds the unshaken position plus m_shakeOffset: position() subtracts the offset and
 * Write adds it back. Code that changes the offset must therefore read position() first and Write
 * that value afterwards. Boundaries limit only the unshaken position, so a shake can carry the
 * view past them.
 */
#include "platform/render/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Random.h"
#include "platform/engine/Engine.h"

float FollowCamera::ViewHalfHeight() const { return orthographicSizeHook ? orthographicSizeHook() : orthographicSize; }
float FollowCamera::ViewHalfWidth() const { return ViewHalfHeight() * (aspectHook ? aspectHook() : aspect); }

Vector2 FollowCamera::position() const { return Vector2(transform().position()) - m_shakeOffset; }

Vector2 FollowCamera::Goal(Vector2 current) const {
    if (m_hasPan) return m_pan;
    Transform* t = m_target.get();
    if (!t) return current;
    Vector3 p = t->position();
    // An axis that is not followed returns its current value, which leaves the easing no distance
    // to cover.
    return {followHorizontal ? p.x + horizontalOffset : current.x, followVertical ? p.y + verticalOffset : current.y};
}

Vector2 FollowCamera::Clamp(Vector2 p) const {
    float hw = ViewHalfWidth(), hh = ViewHalfHeight();
    // Left before right and bottom before top: when a view is wider or taller than the
    // room between, the right and top edges win (the game sets only those).
    if (useLeftBoundary) p.x = std::max(p.x, leftBoundary + hw);
    // With edges at 0 and 4 and a half width of 3, the left rule gives at least 3, then this one
    // pulls it back to 1.
    if (useRightBoundary) p.x = std::min(p.x, rightBoundary - hw);
    if (useBottomBoundary) p.y = std::max(p.y, bottomBoundary + hh);
    if (useTopBoundary) p.y = std::min(p.y, topBoundary - hh);
    return p;
}

void FollowCamera::Write(Vector2 p) {
    float z = transform().position().z;
    transform().SetPosition(Vector3(p + m_shakeOffset, z));
}

void FollowCamera::Advance(float dt) {
    // A negative step would push the camera away from its goal, and a NaN would stay in the
    // position for good.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    Vector2 p = position();
    Vector2 goal = Goal(p);
    // Exponential approach: one step of dt lands where any split of dt into steps would.
    auto ease = [dt](float from, float to, float tau) {
        // With tau 0.5 and dt 0.5, going from 0 to 10 gives 10 - 10 * exp(-1), about 6.3. The tau
        // test also avoids dividing by 0.
        return tau > 0 ? to + (from - to) * std::exp(-dt / tau) : to;
    };
    p.x = ease(p.x, goal.x, horizontalDamping);
    p.y = ease(p.y, goal.y, verticalDamping);
    Write(Clamp(p));
}

void FollowCamera::MoveToTargetImmediately() { MoveTo(Goal(position())); }

void FollowCamera::MoveTo(Vector2 p) { Write(Clamp(p)); }

void FollowCamera::SetPanTarget(Vector2 p) {
    m_hasPan = true;
    // Clamped when stored, so drags past an edge do not pile up and a drag back moves the point at
    // once.
    m_pan = Clamp(p);
}

void FollowCamera::PanBy(Vector2 delta) { SetPanTarget((m_hasPan ? m_pan : position()) + delta); }

void FollowCamera::Shake(ShakePreset preset) {
    switch (preset) {
        case ShakePreset::Small: Shake(smallShake); break;
        case ShakePreset::Medium: Shake(mediumShake); break;
        case ShakePreset::Big: Shake(bigShake); break;
    }
}

void FollowCamera::Shake(const ShakeSettings& s) {
    // Written as a negation so that NaN is rejected too; StepShakes divides by the duration.
    if (!(s.duration > 0)) return;
    ActiveShake a;
    a.settings = s;
    // from stays at zero, so the shake grows out of the resting position instead of jumping.
    a.to = RandomDirection();
    m_shakes.push_back(a);
}

void FollowCamera::StopShaking() {
    Vector2 base = position();
    m_shakes.clear();
    m_shakeOffset = {0, 0};
    Write(base);
}

Vector2 FollowCamera::RandomDirection() const {
    float a = Random::Range(0.0f, 2 * Mathf::PI);
    return {std::cos(a), std::sin(a)};
}

void FollowCamera::StepShakes(float dt) {
    Vector2 sum{0, 0};
    for (ActiveShake& s : m_shakes) {
        s.elapsed += dt;
        s.phase += dt * std::max(0.0f, s.settings.frequency);
        if (s.phase >= 1) {
            // A long frame skips the directions it jumped over; one new one is enough.
            s.phase = std::fmod(s.phase, 1.0f);
            s.from = s.to;
            s.to = RandomDirection();
        }
        float left = 1 - s.elapsed / s.settings.duration;
        if (left <= 0) continue;
        // Strength falls linearly: 0.1 s into a 0.3 s shake, two thirds of the amplitude is left.
        // Shakes running together add up.
        sum += glm::mix(s.from, s.to, s.phase) * s.settings.amplitude * left;
    }
    std::erase_if(m_shakes, [](const ActiveShake& s) { return s.elapsed >= s.settings.duration; });
    m_shakeOffset = sum;
}

void FollowCamera::LateUpdate() {
    float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    Advance(dt);
    // Taken before StepShakes replaces the offset; read afterwards, it would subtract the new
    // offset from a transform holding the old one, and the camera would drift.
    Vector2 base = position();
    StepShakes(dt);
    Write(base);
}
