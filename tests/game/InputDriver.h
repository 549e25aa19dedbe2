#pragma once
// Input as the player gives it, a frame at a time: key presses, taps at screen points,
// the middle of a UI element.
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/ui/UI.h"

namespace testinput {

inline constexpr float kFrame = 1.0f / 60.0f;

// Down in one frame, up in the next.
inline void PressKey(KeyCode key) {
    for (bool down : {true, false}) {
        Input::BeginFrame();
        Input::FeedKey(key, down);
        Engine::Frame(kFrame);
    }
}

inline void Tap(Vector2 p) {
    for (bool down : {true, false}) {
        Input::BeginFrame();
        Input::FeedPointerPosition(p);
        Input::FeedMouseButton(0, down);
        Engine::Frame(kFrame);
    }
}

// Frames without input for about that long (to the nearest frame).
inline void Idle(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
        Input::BeginFrame();
        Engine::Frame(kFrame);
    }
}

inline Vector2 Center(GameObject& g) {
    Rect r = g.GetComponent<RectTransform>()->WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace testinput
