#pragma once
// The enemy on a foothold: its scene-set parts and tuning, its level data and index.
#include <cstdint>
#include <memory>

#include "platform/engine/Engine.h"
#include "stage/LevelData.h"

class LevelMgr;

class Enemy : public Behaviour<Enemy> {
public:
    // Scene data.
    Handle<GameObject> m_template_Projectile;
    Handle<GameObject> m_template_head;
    Handle<Transform> m_headAnchor;
    Handle<Transform> m_handAnchor;
    Handle<Transform> m_headMesh;
    float m_deathXRotation = 0;
    float m_fProjectileSpeed = 0;
    float m_fReadyAnimSpeed = 1;

    // Run time.
    Handle<LevelMgr> m_lvlMgr;
    std::shared_ptr<EnemyData> m_enemyData;
    Handle<Transform> m_transKnightHead;
    Handle<Transform> m_projectileParent;
    int32_t m_iEnemyIdx = 0;
    int32_t m_iFirePatternIdx = 0;
    bool m_bHasPattern = false;

    void Init(std::shared_ptr<EnemyData> enemyData, int iIdx);
    // World position of the head anchor; the enemy's own position without one.
    Vector3 _HeadPosition() const;

    void RemapReferences(const CloneMap& map) override {
        map.RemapInPlace(m_headAnchor, m_handAnchor, m_headMesh, m_transKnightHead, m_projectileParent);
    }

protected:
    void Start() override;
};
