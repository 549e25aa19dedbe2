#pragma once
// The tween service: values driven over time by an ease, with loops, delays, ids,
// targets and callbacks, and sequences that play several of them on one timeline.
//
// The engine calls Tweens::Update once a frame, after the routines and before late
// update. A tween reads its start value from its getter at its first update after its
// delay (so a tween made this frame moves in this frame's tween phase), and lands on
// exactly its end value when it finishes. A zero duration finishes at that first update.
//
// Handles (TweenRef, SequenceRef) are small values that stay safe after the tween died:
// every call on a dead handle is a no-op and IsActive() reads false. Callbacks may
// create and kill tweens, their own included, at any time. Main thread only.
//
// A tween that touches an engine object must be tied to it: SetTarget(object) takes
// the object's life token, and the Transform constructors below tie themselves. A tween
// whose target was destroyed (by Object::Destroy, a scene unload or an engine reset) is
// killed at its next update, or at once by any kill, and none of its callbacks runs
// again: not OnUpdate, OnComplete, OnStepComplete, nor OnKill, since each of them
// usually touches the target.
//
//   Tween::Float([this] { return m_cam->Size(); }, [this](float v) { m_cam->SetSize(v); }, 6.0f, 0.5f)
//       .SetEase(Ease::InOutSine)
//       .SetTarget(*m_cam);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/tween/Ease.h"

// How a tween with several loops plays each loop after the first: from the start
// again, from where the last loop ended (adding the change once more), or backwards.
enum class LoopType : std::uint8_t { Restart, Incremental, Yoyo };

struct TweenAccess;  // the service's own door into handles
class Component;
class GameObject;
class Transform;
class Scene;

// What tweens and sequences share. A default handle refers to nothing.
class TweenHandle {
public:
    // Alive: playing, paused, waiting for its delay, or finished and kept (SetAutoKill(false)),
    // and its target, if it is tied to one, not gone.
    bool IsActive() const;
    // Alive, not paused and not finished.
    bool IsPlaying() const;
    // Kills the tween (a sequence with all its tweens). With complete, it first jumps to
    // its end value (endless loops: the end of the current loop) and fires OnComplete.
    void Kill(bool complete = false) const;

protected:
    void SetDelayImpl(float seconds) const;
    void SetUpdateImpl(bool independent) const;
    void SetAutoKillImpl(bool autoKill) const;
    void SetIdImpl(std::string id) const;
    void SetTargetImpl(const void* target, std::weak_ptr<const void> token) const;
    void SetTargetImpl(const Component& target) const;
    void SetTargetImpl(const GameObject& target) const;
    void SetTargetImpl(const Transform& target) const;
    void SetTargetImpl(const Scene& target) const;
    void OnCompleteImpl(std::function<void()> fn) const;
    void OnUpdateImpl(std::function<void()> fn) const;
    void OnStepCompleteImpl(std::function<void()> fn) const;
    void OnKillImpl(std::function<void()> fn) const;
    void PauseImpl() const;
    void PlayImpl() const;
    void RestartImpl() const;

    std::uint32_t m_index = UINT32_MAX;
    std::uint32_t m_generation = 0;
    friend struct TweenAccess;
};

// The fluent settings of tweens and sequences; each returns the handle itself.
template <class Self>
class TweenControls : public TweenHandle {
public:
    // Seconds before the first loop (in a sequence: after its place on the timeline).
    Self SetDelay(float seconds) const { SetDelayImpl(seconds); return self(); }
    // true: real time, independent of the time scale. Ignored inside a sequence.
    Self SetUpdate(bool independent) const { SetUpdateImpl(independent); return self(); }
    // false: a finished tween stays alive (not playing) so that Restart replays it.
    Self SetAutoKill(bool autoKill) const { SetAutoKillImpl(autoKill); return self(); }
    Self SetId(std::string id) const { SetIdImpl(std::move(id)); return self(); }
    // The target, for Tweens::Kill and IsTweening, and the life the tween is tied to: it
    // dies with the object (see the top of this file). A Transform dies with its object;
    // a Scene when it is unloaded. Tweens::Kill takes the same address (&component).
    Self SetTarget(const Component& target) const { SetTargetImpl(target); return self(); }
    Self SetTarget(const GameObject& target) const { SetTargetImpl(target); return self(); }
    Self SetTarget(const Transform& target) const { SetTargetImpl(target); return self(); }
    Self SetTarget(const Scene& target) const { SetTargetImpl(target); return self(); }
    // Any other identity (not an engine object), with a liveness token of its own if it has one.
    Self SetTarget(const void* target, std::weak_ptr<const void> token = {}) const {
        SetTargetImpl(target, std::move(token));
        return self();
    }
    // No target: the tween is no longer found by it (a Transform tween keeps its tie).
    Self SetTarget(std::nullptr_t) const { SetTargetImpl(nullptr, {}); return self(); }
    // Engine objects are passed by reference, so that their life token cannot be left out.
    Self SetTarget(const Component*, std::weak_ptr<const void> = {}) const = delete;
    Self SetTarget(const GameObject*, std::weak_ptr<const void> = {}) const = delete;
    Self SetTarget(const Transform*, std::weak_ptr<const void> = {}) const = delete;
    Self SetTarget(const Scene*, std::weak_ptr<const void> = {}) const = delete;
    Self OnComplete(std::function<void()> fn) const { OnCompleteImpl(std::move(fn)); return self(); }
    // After each change of the value (a sequence: after each of its updates).
    Self OnUpdate(std::function<void()> fn) const { OnUpdateImpl(std::move(fn)); return self(); }
    // At the end of each loop, the last included; once per update however many loops it crossed.
    Self OnStepComplete(std::function<void()> fn) const { OnStepCompleteImpl(std::move(fn)); return self(); }
    // When the tween dies, by a kill or by finishing; never once its target is gone.
    Self OnKill(std::function<void()> fn) const { OnKillImpl(std::move(fn)); return self(); }
    Self Pause() const { PauseImpl(); return self(); }
    Self Play() const { PlayImpl(); return self(); }
    // Back to the start value (a sequence: every started tween of it) and plays again,
    // delays included, with the start values read the first time.
    Self Restart() const { RestartImpl(); return self(); }

private:
    Self self() const { return static_cast<const Self&>(*this); }
};

class TweenRef final : public TweenControls<TweenRef> {
public:
    TweenRef SetEase(Ease ease) const;
    // loops: the number of loops, -1 (any negative) for endless; 0 counts as 1.
    TweenRef SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // The end value is an offset from the start value (paths: every point is).
    TweenRef SetRelative(bool relative = true) const;
};

// A timeline of tweens and callbacks. Build it before its first update: once it has
// started it takes no more pieces. A tween takes its place with the settings it has
// then (its delay shifts it along the timeline; endless loops become one loop). Its
// tweens are driven by it alone: their own update mode and pause are not used. A tween
// that has already run, or sits in another sequence, is refused. Sequences do not nest.
class SequenceRef final : public TweenControls<SequenceRef> {
public:
    // At the end of the timeline so far.
    SequenceRef Append(TweenRef tween) const;
    // At the same time as the tween added last.
    SequenceRef Join(TweenRef tween) const;
    SequenceRef Insert(float atTime, TweenRef tween) const;
    SequenceRef AppendCallback(std::function<void()> fn) const;
    SequenceRef InsertCallback(float atTime, std::function<void()> fn) const;
    SequenceRef AppendInterval(float seconds) const;
    // Length of the timeline in seconds (its own delay not included).
    float Duration() const;
};

namespace Tween {

using FloatGetter = std::function<float()>;
using FloatSetter = std::function<void(float)>;

// Every constructor logs an error and returns a dead handle when a getter or setter is
// empty; a negative duration counts as 0.
TweenRef Float(FloatGetter get, FloatSetter set, float end, float duration);
// Interpolates in real numbers and rounds half to even.
TweenRef Int(std::function<int()> get, std::function<void(int)> set, int end, float duration);
TweenRef Vector2(std::function<::Vector2()> get, std::function<void(const ::Vector2&)> set, ::Vector2 end,
                 float duration);
// Positions, scales, any three floats.
TweenRef Vector3(std::function<::Vector3()> get, std::function<void(const ::Vector3&)> set, ::Vector3 end,
                 float duration);
// To Euler angles in degrees. shortest: the shortest rotation between the two
// orientations; otherwise the Euler angles themselves are interpolated, from those of
// the start orientation (0 to 360 each), so 0 -> 720 turns twice.
TweenRef Rotation(std::function<Quaternion()> get, std::function<void(const Quaternion&)> set,
                  ::Vector3 endEulerDeg, float duration, bool shortest = true);
TweenRef Color(std::function<::Color()> get, std::function<void(const ::Color&)> set, ::Color end,
               float duration);
// Changes only the a channel: the other channels are read anew at every update.
TweenRef Alpha(std::function<::Color()> get, std::function<void(const ::Color&)> set, float endAlpha,
               float duration);
// Swings around the start value and ends exactly on it: first out to start + punch,
// then back past the start (by elasticity, 0 to 1, of the swing), each swing weaker.
// vibrato: swings per second (at least two in all).
TweenRef PunchScale(std::function<::Vector3()> get, std::function<void(const ::Vector3&)> set, ::Vector3 punch,
                    float duration, int vibrato = 10, float elasticity = 1.0f);
// Cubic Bézier path from the start value, given in groups of three points: a way-point,
// then the two control points of the curve that ends on it (the first near the previous
// way-point, the second near this one). The curve is sampled with resolution points a
// segment and travelled at constant speed: the ease maps time to distance along it.
// A point count that is not a multiple of three is an error (logged, dead handle).
TweenRef Path(std::function<::Vector3()> get, std::function<void(const ::Vector3&)> set,
              std::vector<::Vector3> waypoints, float duration, int resolution = 10);

// The same on a Transform. Each is tied to the transform's object for good: its target
// is the transform, and a later SetTarget changes the target but not that tie.
TweenRef Move(Transform& t, ::Vector3 end, float duration);       // world position
TweenRef LocalMove(Transform& t, ::Vector3 end, float duration);  // local position
// One coordinate (axis 0 x, 1 y, 2 z) of the world or local position; the other two are
// read anew at every update, so another motion on them goes on.
TweenRef MoveAxis(Transform& t, int axis, float end, float duration);
TweenRef LocalMoveAxis(Transform& t, int axis, float end, float duration);
TweenRef Scale(Transform& t, ::Vector3 end, float duration);      // local scale
TweenRef Rotate(Transform& t, ::Vector3 endEulerDeg, float duration, bool shortest = true);       // world
TweenRef LocalRotate(Transform& t, ::Vector3 endEulerDeg, float duration, bool shortest = true);  // local
TweenRef PunchScale(Transform& t, ::Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
TweenRef Path(Transform& t, std::vector<::Vector3> waypoints, float duration, int resolution = 10);  // world

}  // namespace Tween

namespace Sequence {
SequenceRef Create();
}

namespace Tweens {

// Advances every playing tween: game-time tweens by scaledDelta, real-time ones by
// unscaledDelta. A tween that gets no time (a time scale of 0) is left alone: no setter,
// no OnUpdate. Tweens made during the update start at the next one.
void Update(float scaledDelta, float unscaledDelta);
// Every tween of that target, also inside sequences (the sequence goes on without it).
void Kill(const void* target, bool complete = false);
void KillById(std::string_view id, bool complete = false);
// Kills everything; OnKill is called (for tweens whose target lives), OnComplete is not.
// Call it before tearing down a world (Engine::Reset) so that OnKill still finds it;
// after, it drops the tweens of the gone world silently.
void KillAll();
// A playing tween of that target (inside a playing sequence too).
bool IsTweening(const void* target);
// Live tweens and sequences, those inside sequences included; a tween whose target is
// gone counts until its next update or kill.
int ActiveCount();

}  // namespace Tweens
