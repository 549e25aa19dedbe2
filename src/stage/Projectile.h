#pragma once
// One pooled arrow, barrel or cannon ball. It flies straight without gravity and tests
// after every physics step whether its path since the launch has reached the knight's
// body, his shield or the terrain; then it sticks (sticky templates) or bounces and falls.
// Lives under the master scene's "Projectiles"; only the message "Despawn" returns it.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "stage/LevelEnums.h"

class Collider;
class Player;
class Rigidbody;
class TrailRenderer;
struct RaycastHit;

class Projectile : public Behaviour<Projectile> {
public:
    std::vector<Handle<TrailRenderer>> m_trailRenderers;  // children 1 and 2
    float m_fKnockBack = 0;   // scene data
    bool m_bIsSticky = false;  // scene data
    Handle<Player> m_player;
    Vector3 m_originScale{1, 1, 1};
    bool m_bResting = false;  // put to rest under the world until its next spawn
    Handle<Rigidbody> m_rigidBody;
    Handle<Transform> m_stuckProjectiles;  // child 1 of "Projectiles"
    unsigned m_iLayerMask = 0;
    Handle<Collider> m_collider;  // may be missing
    ENEMY_CATEGORY m_category = ENEMY_CATEGORY::ARCHER;

    bool _IsSticky() const { return m_bIsSticky; }
    // Still testing its path: thrown and not yet stuck, bounced or fallen.
    bool _IsFlying() const { return IsRoutineRunning("CollisionCheckRoutine"); }
    float _Mass() const;
    ENEMY_CATEGORY _Category() const { return m_category; }
    void Set_Category(ENEMY_CATEGORY c) { m_category = c; }

    void Launch(float fSpeed, Vector3 dirNormal);
    void Despawn();
    void DetachFromShield();

    // The random spread limit, in degrees, of a projectile that makes its target hold
    // childCount children: 3 a projectile already there, at most 20.
    static float StuckSpread(int childCount);

    void RemapReferences(const CloneMap& map) override;

protected:
    void Awake() override;
    void OnSpawned() override;
    void OnDespawned() override {}
    void FixedUpdate() override;

private:
    Routine CollisionCheckRoutine();
    Routine BeingStuck();
    Routine DetachFromShieldRoutine();
    // Acts on a hit of one of the three tags; false for any other tag.
    bool OnHit(const RaycastHit& hit, const Vector3& tipPos);
    void StickTo(Transform& target);
    void BounceOff(bool enableCollider);
    void Fall();
    void SetTrails(bool on, bool clear);
    Player* Knight();
    Transform* StuckHolder();
};
