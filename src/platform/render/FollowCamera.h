#pragma once
// The 2D follow camera: moves its own object so that a target stays in view, inside
// numeric boundaries, with damping, shakes and a pan target that drags move.
//
// The view's half height is the orthographic size and its half width that times the
// aspect (width / height); both come from the fields or, when set, from the hooks (the
// drawing's camera component provides them).
//
// Each late update: goal = target (+ offsets) on the followed axes, or the pan target
// while one is set; the position eases toward the goal (a time constant per axis, 0 for
// at once); the view is kept inside the boundaries; the shake offset is added on top.
// A move of the object by others (a tween, a script) is taken as the new position.
#include <functional>
#include <vector>

#include "platform/base/Math.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

enum class ShakePreset { Small, Medium, Big };

struct ShakeSettings {
    Vector2 amplitude{0.1f, 0.1f};  // world units at the start
    float duration = 0.3f;          // seconds; the amplitude falls to 0 over it
    float frequency = 25;           // new random directions a second
};

class FollowCamera : public Behaviour<FollowCamera> {
public:
    // Following.
    bool followHorizontal = true;
    bool followVertical = true;
    float horizontalOffset = 0;
    float verticalOffset = 0;
    float horizontalDamping = 0;  // time constant in seconds; 0 follows at once
    float verticalDamping = 0;
    bool useUnscaledTime = false;

    // The view.
    float orthographicSize = 5;
    float aspect = 9.0f / 16.0f;
    std::function<float()> orthographicSizeHook;  // when set, read instead of the field
    std::function<float()> aspectHook;

    // Numeric boundaries of the view's edges.
    bool useTopBoundary = false;
    float topBoundary = 0;
    bool useBottomBoundary = false;
    float bottomBoundary = 0;
    bool useLeftBoundary = false;
    float leftBoundary = 0;
    bool useRightBoundary = false;
    float rightBoundary = 0;
    void SetTopBoundary(float y) {
        useTopBoundary = true;
        topBoundary = y;
    }
    void SetRightBoundary(float x) {
        useRightBoundary = true;
        rightBoundary = x;
    }

    // Shakes, by preset (settings editable per camera) or by settings.
    ShakeSettings smallShake{{0.05f, 0.05f}, 0.2f, 30};
    ShakeSettings mediumShake{{0.15f, 0.15f}, 0.3f, 25};
    ShakeSettings bigShake{{0.35f, 0.35f}, 0.5f, 20};
    void Shake(ShakePreset preset);
    void Shake(const ShakeSettings& settings);
    void StopShaking();
    bool IsShaking() const { return !m_shakes.empty(); }
    Vector2 shakeOffset() const { return m_shakeOffset; }

    void SetTarget(Transform* target) { m_target = target; }
    Transform* target() const { return m_target.get(); }

    // Pan: while set, the camera follows this point instead of the target.
    void SetPanTarget(Vector2 p);
    // A drag by a world-space delta: the pan target moves by it (it starts where the
    // camera is). The pan target stays inside the boundaries.
    void PanBy(Vector2 delta);
    void ClearPanTarget() { m_hasPan = false; }
    bool HasPanTarget() const { return m_hasPan; }
    Vector2 panTarget() const { return m_pan; }

    // To the goal at once (no damping), within the boundaries.
    void MoveToTargetImmediately();
    // To a point at once, within the boundaries.
    void MoveTo(Vector2 p);
    // A one-off follow step of dt seconds now (damping applies; shakes do not advance).
    void Advance(float dt);

    float ViewHalfHeight() const;
    float ViewHalfWidth() const;
    // The camera's position without the shake.
    Vector2 position() const;

protected:
    void LateUpdate() override;

private:
    struct ActiveShake {
        ShakeSettings settings;
        float elapsed = 0;
        float phase = 0;  // 0..1 between the last and the next random direction
        Vector2 from{0, 0}, to{0, 0};
    };
    Vector2 Goal(Vector2 current) const;
    Vector2 Clamp(Vector2 p) const;
    void StepShakes(float dt);
    void Write(Vector2 p);
    Vector2 RandomDirection() const;

    Handle<Transform> m_target;
    bool m_hasPan = false;
    Vector2 m_pan{0, 0};
    std::vector<ActiveShake> m_shakes;
    Vector2 m_shakeOffset{0, 0};
};
