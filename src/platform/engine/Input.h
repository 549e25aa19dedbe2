#pragma once
// One pointer (mouse button 0 or one touch), a few keys, the right and middle buttons.
// Positions are in canvas pixels (720 x 1280), origin at the bottom left.
#include <functional>
#include <string>

#include "platform/base/Math.h"

enum class KeyCode { Space, Escape, Return, Backspace, Up, Down, Left, Right, F1, Count };

namespace Input {

bool GetMouseButtonDown(int button);
bool GetMouseButton(int button);
bool GetMouseButtonUp(int button);
Vector2 mousePosition();
bool GetKeyDown(KeyCode key);
bool GetKey(KeyCode key);
bool GetKeyUp(KeyCode key);
int touchCount();

bool multiTouchEnabled();
void SetMultiTouchEnabled(bool on);

// Text typed this frame (UTF-8, after the input method), with '\b' for each backspace
// and '\n' for Enter, in the order they came; the input method's unfinished composition.
const std::string& inputString();
const std::string& compositionString();
// The wheel's turn this frame (positive: away from the user, content moves down).
float mouseScrollDelta();
// Whether the UI wants typed text (a focused input field): the backend opens the
// platform's text input (and input method) while it does.
bool textInputWanted();
void SetTextInputWanted(bool on);

// The UI module answers this.
bool IsPointerOverUI();
void SetPointerOverUIProvider(std::function<bool(Vector2)> provider);

// Backend side: called once a frame before the engine's frame, then the feeds.
void BeginFrame();
void FeedMouseButton(int button, bool down);
void FeedPointerPosition(Vector2 position);
void FeedKey(KeyCode key, bool down);
void FeedText(const std::string& utf8);
void FeedComposition(const std::string& utf8);
void FeedScroll(float delta);
void Reset();

}  // namespace Input
