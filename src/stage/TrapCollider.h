#pragma once
// One box collider of a wall trap: a touch of the knight ends the run, unless he is in
// fever, when the trap breaks instead.
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

class Trap;

class TrapCollider : public Behaviour<TrapCollider>, public PhysicsListener {
public:
    Handle<Trap> m_trap;  // scene data

    void EnableCollider();
    void DisableCollider();

    void OnCollisionEnter(Collider& other) override;

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(m_trap); }
};
