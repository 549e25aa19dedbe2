#pragma once
// The foothold block and the top: the enemy standing on it and whether the knight has
// taken it. Its trigger collider sits on the same object (scene data); the knight's body
// entering it captures the foothold once.
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

class Foothold : public Behaviour<Foothold>, public PhysicsListener {
public:
    Handle<GameObject> m_objEnemy;  // set by the enemy factory
    bool m_bIsCaptured = false;     // never cleared: a rebuilt tower has new footholds

    void OnTriggerEnter(Collider& other) override;

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(m_objEnemy); }
};
