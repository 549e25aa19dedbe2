#pragma once
// A camera's zoom (its orthographic size) as a tween, targeted at the camera so that
// killing the camera's tweens stops it.
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"

inline TweenRef ZoomCamera(Camera& cam, float orthographicSize, float seconds) {
    Camera* c = &cam;
    return Tween::Float([c] { return c->orthographicSize; }, [c](float v) { c->orthographicSize = v; },
                        orthographicSize, seconds)
        .SetTarget(cam);
}
