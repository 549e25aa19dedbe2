#pragma once
// A cloud of the level scene: drifts sideways at its own speed and jumps back to where it
// started once it has left the screen.
#include "platform/engine/Engine.h"

class Cloud : public Behaviour<Cloud> {
public:
    bool m_bMoveRight = false;   // drifts to the right, else to the left
    float m_fSpecifySpeed = 0;   // a fixed speed; 0 picks a random one
    float m_fMoveSpeed = 0;      // world units a second
    Vector3 m_originPos{0, 0, 0};
    float m_fSpriteWidth = 0;    // pixels: bounds width times pixels per unit

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Move();
    bool m_bWarnedNoCamera = false;
};
