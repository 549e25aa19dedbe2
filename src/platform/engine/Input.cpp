/*
 * Keeps the input state that the backend feeds and the game reads. Each frame BeginFrame clears
 * what lasts one frame, the feeds then record changes, and the getters answer from the result.
 * Feeding before BeginFrame would lose the presses and releases.
 */
#include "platform/engine/Input.h"

#include <array>

namespace {
struct InputState {
    // The first array holds the lasting state; the other two mark changes within the current
    // frame.
    std::array<bool, 3> button{}, buttonDown{}, buttonUp{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> key{}, keyDown{}, keyUp{};
    Vector2 pointer{0, 0};
    bool multiTouch = true;
    std::string typed, composition;
    float scroll = 0;
    bool textWanted = false;
    std::function<bool(Vector2)> overUI;
};
InputState& S() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialized.
    static InputState s;
    return s;
}
bool ValidButton(int b) { return b >= 0 && b < 3; }
size_t K(KeyCode k) { return static_cast<size_t>(k); }
}  // namespace

namespace Input {

bool GetMouseButtonDown(int b) { return ValidButton(b) && S().buttonDown[b]; }
bool GetMouseButton(int b) { return ValidButton(b) && S().button[b]; }
bool GetMouseButtonUp(int b) { return ValidButton(b) && S().buttonUp[b]; }
Vector2 mousePosition() { return S().pointer; }
bool GetKeyDown(KeyCode k) { return k < KeyCode::Count && S().keyDown[K(k)]; }
bool GetKey(KeyCode k) { return k < KeyCode::Count && S().key[K(k)]; }
bool GetKeyUp(KeyCode k) { return k < KeyCode::Count && S().keyUp[K(k)]; }
int touchCount() { return S().button[0] ? 1 : 0; }

bool multiTouchEnabled() { return S().multiTouch; }
void SetMultiTouchEnabled(bool on) { S().multiTouch = on; }

const std::string& inputString() { return S().typed; }
const std::string& compositionString() { return S().composition; }
float mouseScrollDelta() { return S().scroll; }
bool textInputWanted() { return S().textWanted; }
void SetTextInputWanted(bool on) {
    S().textWanted = on;
    // An unfinished composition has no field to go to once text input is no longer wanted.
    if (!on) S().composition.clear();
}

// With no provider set the answer is false.
bool IsPointerOverUI() { return S().overUI && S().overUI(S().pointer); }
void SetPointerOverUIProvider(std::function<bool(Vector2)> provider) { S().overUI = std::move(provider); }

void BeginFrame() {
    S().buttonDown.fill(false);
    S().buttonUp.fill(false);
    S().keyDown.fill(false);
    S().keyUp.fill(false);
    S().typed.clear();
    S().scroll = 0;
}

void FeedMouseButton(int b, bool down) {
    // A repeated report of the same state is ignored, so a held button gives one Down. A press and
    // release within one frame set both Down and Up, while GetMouseButton reads false.
    if (!ValidButton(b) || S().button[b] == down) return;
    S().button[b] = down;
    (down ? S().buttonDown : S().buttonUp)[b] = true;
}

void FeedPointerPosition(Vector2 p) { S().pointer = p; }

void FeedKey(KeyCode k, bool down) {
    if (k >= KeyCode::Count || S().key[K(k)] == down) return;
    S().key[K(k)] = down;
    (down ? S().keyDown : S().keyUp)[K(k)] = true;
}

void FeedText(const std::string& utf8) { S().typed += utf8; }
// The composition stays until the input method changes or ends it.
void FeedComposition(const std::string& utf8) { S().composition = utf8; }
void FeedScroll(float delta) { S().scroll += delta; }

void Reset() {
    // The provider is wiring and not input, so it is carried over the wipe.
    auto provider = std::move(S().overUI);
    S() = InputState{};
    S().overUI = std::move(provider);
}

}  // namespace Input
