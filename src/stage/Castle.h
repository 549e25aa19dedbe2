#pragma once
// One block of the tower: its kind (set on each block template), its ladder, index and facing.
#include <cstdint>

#include "platform/engine/Engine.h"
#include "stage/LevelEnums.h"

class Castle : public Behaviour<Castle> {
public:
    CASTLE_CATEGORY m_castleCategory = CASTLE_CATEGORY::CASTLE;
    LADDER_CATEGORY m_ladderCategory = LADDER_CATEGORY::NORMAL;
    Handle<GameObject> m_ladderObject;
    int32_t m_iIdx = 0;
    bool m_bFaceLeft = true;

    int _Index() const { return m_iIdx; }
    void Set_Index(int value) { m_iIdx = value; }
    bool _FaceLeft() const { return m_bFaceLeft; }
    void Set_FaceLeft(bool value) { m_bFaceLeft = value; }

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(m_ladderObject); }
};
