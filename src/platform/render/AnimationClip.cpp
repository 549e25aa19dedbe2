/*
 * Stores keyframes and events while a clip is built, then turns play times into bone poses. The
 * builders find or create a bone by its path and insert each key in time order, which evaluation
 * relies on for its binary search. To sample, a caller wraps the play time first and then asks for
 * one bone at a time; each channel with keys is evaluated and flagged in the result.
 */
#include "platform/render/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

// Finds the first key not earlier than the given time, so the list stays sorted whatever order
// keys arrive in. Only an exactly equal time replaces a key.
void Curve3::Add(float time, const Vector3& value) {
    auto it = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const Keyframe<Vector3>& k, float t) { return k.time < t; });
    if (it != keys.end() && it->time == time) it->value = value;
    else keys.insert(it, {time, value});
}

namespace {
// Tangent at key i: the slope through its neighbours, flat at the ends.
Vector3 Tangent(const std::vector<Keyframe<Vector3>>& k, size_t i) {
    if (i == 0 || i + 1 >= k.size()) return Vector3(0);
    float span = k[i + 1].time - k[i - 1].time;
    return span > 0 ? (k[i + 1].value - k[i - 1].value) / span : Vector3(0);
}
}  // namespace

Vector3 Curve3::Evaluate(float time) const {
    if (keys.empty()) return Vector3(0);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The early returns leave a time strictly between the first and last key, so there is a key on
    // both sides. With linear keys 0 at 0 s and -90 at 0.3 s, time 0.1 gives u = 1/3 and the value
    // -30.
    auto hi = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe<Vector3>& k) { return t < k.time; });
    size_t b = static_cast<size_t>(hi - keys.begin());
    size_t a = b - 1;
    const auto& ka = keys[a];
    const auto& kb = keys[b];
    float dt = kb.time - ka.time;
    float u = dt > 0 ? (time - ka.time) / dt : 1.0f;
    switch (interpolation) {
        case Interpolation::Constant:
            return ka.value;
        case Interpolation::Linear:
            return ka.value + (kb.value - ka.value) * u;
        case Interpolation::Smooth: {
            // Cubic Hermite.
            float u2 = u * u, u3 = u2 * u;
            float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
            // Tangents are slopes per second while u runs from 0 to 1, so each is scaled by dt.
            return h00 * ka.value + h10 * dt * Tangent(keys, a) + h01 * kb.value + h11 * dt * Tangent(keys, b);
        }
    }
    return ka.value;
}

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : m_name(std::move(name)), m_length(length), m_loop(loop) {
    // The negated comparison also catches a NaN length.
    if (!(m_length > 1e-4f)) {
        Log::Warning("Animation clip {} has length {}; using 0.0001", m_name, length);
        m_length = 1e-4f;
    }
}

BoneCurves& AnimationClip::Bone(const std::string& path) {
    // The reference returned holds only until another bone is added, since the vector may
    // reallocate.
    for (auto& b : m_bones)
        if (b.path == path) return b;
    m_bones.push_back({path, {}, {}, {}});
    return m_bones.back();
}

AnimationClip& AnimationClip::PositionKey(const std::string& path, float time, const Vector3& p, Interpolation i) {
    Curve3& c = Bone(path).position;
    c.interpolation = i;
    c.Add(time, p);
    return *this;
}

AnimationClip& AnimationClip::RotationKey(const std::string& path, float time, const Vector3& e, Interpolation i) {
    Curve3& c = Bone(path).rotation;
    c.interpolation = i;
    c.Add(time, e);
    return *this;
}

AnimationClip& AnimationClip::ScaleKey(const std::string& path, float time, const Vector3& s, Interpolation i) {
    Curve3& c = Bone(path).scale;
    c.interpolation = i;
    c.Add(time, s);
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string function, MessageArg argument) {
    float t = std::clamp(time, 0.0f, m_length);
    // Searching past equal times keeps events at one time in the order they were added.
    auto it = std::upper_bound(m_events.begin(), m_events.end(), t,
                               [](float v, const AnimationEvent& e) { return v < e.time; });
    m_events.insert(it, {t, std::move(function), std::move(argument)});
    return *this;
}

BonePose AnimationClip::SampleBone(size_t i, float t) const {
    const BoneCurves& b = m_bones[i];
    BonePose p;
    if (!b.position.empty()) {
        p.position = b.position.Evaluate(t);
        p.channels |= BonePose::kPosition;
    }
    if (!b.rotation.empty()) {
        p.rotation = QuaternionFromEuler(b.rotation.Evaluate(t));
        p.channels |= BonePose::kRotation;
    }
    if (!b.scale.empty()) {
        p.scale = b.scale.Evaluate(t);
        p.channels |= BonePose::kScale;
    }
    return p;
}

// With length 0.6, a play time of 1.5 gives 0.3 when looping and 0.6 otherwise; in a loop exactly
// 0.6 wraps to 0.
float AnimationClip::WrapTime(float playTime) const {
    if (playTime <= 0) return 0;
    if (!m_loop) return std::min(playTime, m_length);
    float t = std::fmod(playTime, m_length);
    return t < 0 ? t + m_length : t;
}
