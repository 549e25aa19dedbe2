#pragma once
// Keeps a skip button dead and its text invisible for the first seconds it is shown,
// then fades the text in and lets the button take presses.
#include "platform/engine/Engine.h"

class UINoThanks : public Behaviour<UINoThanks> {
public:
    static constexpr float kHiddenTime = 3.0f;
    static constexpr float kFadeTime = 0.5f;
    static constexpr Color kTextColor{1.0f, 0.96862745f, 0.90588236f, 1.0f};

protected:
    void OnEnable() override;

private:
    Routine WaitForEnable();
};
