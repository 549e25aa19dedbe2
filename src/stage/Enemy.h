#pragma once
// The enemy on a foothold: while the knight climbs towards it, it throws its projectiles
// at his head, each after the wait its fire pattern gives, a red alert sign growing
// opaque as the wait runs out. At the kill it tilts back and its head flies off.
#include <cstdint>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "stage/LevelData.h"

class LevelMgr;
class Player;
class SpriteRenderer;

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
    // Launch speed while the knight's arrow lesson runs (0: the usual speed). The lesson
    // slows time to a stop over half a second as a throw comes within 4 units; a throw
    // must not cover that distance in the meantime.
    float m_fLessonProjectileSpeed = 0;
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

    void AttackStart();
    void StopAttack();
    // The throw, called by the attack animation.
    void Fire();
    void Dead();

    // Where a throw leaves from, given the hand, the knight's head and the main camera:
    // from just above the view when the camera is more than 5 below the enemy.
    Vector3 SpawnPoint(const Vector3& hand, const Vector3& knightHead, float cameraY) const;

    void RemapReferences(const CloneMap& map) override {
        map.RemapInPlace(m_headAnchor, m_handAnchor, m_headMesh, m_transKnightHead, m_projectileParent);
    }

protected:
    void Awake() override;
    void Start() override;

private:
    Routine InitKnightTransform();
    Routine FireRoutine();
    static SpriteRenderer* FireAlert();
    float PatternWait() const;

    Handle<Player> m_player;
    // Between AttackStart and StopAttack or the death: an attack clip that is still
    // playing out after them throws nothing.
    bool m_bAttacking = false;
};
