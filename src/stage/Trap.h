#pragma once
// The wall traps as the tower builder sets them up: the facing only. Their cycles,
// colliders and breaking come with the traps' own behaviour.
#include "platform/engine/Engine.h"

class Trap : public Behaviour<Trap> {
public:
    bool m_bFaceLeft = true;  // set when the tower builder makes the block
};

class SpearTrap : public Behaviour<SpearTrap, Trap> {};

class RollerTrap : public Behaviour<RollerTrap, Trap> {};
