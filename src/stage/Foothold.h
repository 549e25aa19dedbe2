#pragma once
// The foothold block and the top: the enemy standing on it and whether the knight has
// taken it. Its trigger collider sits on the same object (scene data).
#include "platform/engine/Engine.h"

class Foothold : public Behaviour<Foothold> {
public:
    Handle<GameObject> m_objEnemy;  // set by the enemy factory
    bool m_bIsCaptured = false;     // never cleared: a rebuilt tower has new footholds

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(m_objEnemy); }
};
