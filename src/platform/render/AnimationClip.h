#pragma once
// Keyframed clips for the animator: curves per bone (a transform found by its path under
// the animated object), and events that call a method by name at a clip time.
//
//   auto clip = std::make_shared<AnimationClip>("attack", 0.6f, false);
//   clip->RotationKey("Arm", 0.0f, {0, 0, 0}).RotationKey("Arm", 0.3f, {0, 0, -90});
//   clip->AddEvent(0.3f, "Fire");
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/engine/Object.h"

// How values between two keys are found: straight, eased with tangents from the
// neighbouring keys (flat at the ends), or held until the next key.
enum class Interpolation { Linear, Smooth, Constant };

template <typename T>
struct Keyframe {
    float time;
    T value;
};

// A curve of 3-vectors. Evaluated before the first key it holds the first value, after
// the last key the last value.
struct Curve3 {
    std::vector<Keyframe<Vector3>> keys;  // kept sorted by time
    Interpolation interpolation = Interpolation::Linear;

    bool empty() const { return keys.empty(); }
    void Add(float time, const Vector3& value);  // replaces a key at the same time
    Vector3 Evaluate(float time) const;
};

// One bone's channels. Rotations are Euler angles in degrees (so a clip can spin a bone
// past half a turn); a channel without keys leaves the bone's value alone.
struct BoneCurves {
    std::string path;  // "" for the animated object itself, else "Child/Grandchild"
    Curve3 position;
    Curve3 rotation;
    Curve3 scale;
};

struct AnimationEvent {
    float time;
    std::string function;  // the method name sent to the object's components
    MessageArg argument;
};

// A bone's local pose and which of its channels a sample set.
struct BonePose {
    enum : unsigned char { kPosition = 1, kRotation = 2, kScale = 4 };
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    unsigned char channels = 0;
};

class AnimationClip {
public:
    AnimationClip(std::string name, float length, bool loop = false);

    const std::string& name() const { return m_name; }
    // At least a tiny positive length: normalized times divide by it.
    float length() const { return m_length; }
    bool loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }

    // Builders. The interpolation applies to the channel the key goes into.
    AnimationClip& PositionKey(const std::string& path, float time, const Vector3& p,
                               Interpolation i = Interpolation::Linear);
    AnimationClip& RotationKey(const std::string& path, float time, const Vector3& eulerDegrees,
                               Interpolation i = Interpolation::Linear);
    AnimationClip& ScaleKey(const std::string& path, float time, const Vector3& s,
                            Interpolation i = Interpolation::Linear);
    AnimationClip& AddEvent(float time, std::string function, MessageArg argument = {});

    const std::vector<BoneCurves>& bones() const { return m_bones; }
    // Sorted by time; events past the length are moved to the length.
    const std::vector<AnimationEvent>& events() const { return m_events; }

    // The pose of bone i (an index into bones()) at a clip time already wrapped or clamped.
    BonePose SampleBone(size_t i, float clipTime) const;
    // A play time (seconds since the state began) as a time inside the clip.
    float WrapTime(float playTime) const;

private:
    BoneCurves& Bone(const std::string& path);

    std::string m_name;
    float m_length;
    bool m_loop;
    std::vector<BoneCurves> m_bones;
    std::vector<AnimationEvent> m_events;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;
