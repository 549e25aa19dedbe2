#pragma once
// The knight: turns a finger (mouse button 0) or Space into climb steps, keeps the shield
// up between steps, takes blocks and stuns, slides down moving ladders, kills the enemy of
// each foothold he reaches, and carries the fever, the kill effect, death as a ragdoll,
// the revive and the reset. Lives on the master scene's "Player" under "Objects".
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/render/Material.h"
#include "stage/LevelEnums.h"

class Animator;
class CanvasGroup;
class ParticleSystem;
class Rigidbody;
class SkeletonAnimation2D;

class Player : public Behaviour<Player> {
public:
    // Scene data.
    Handle<ParticleSystem> m_trapBrokenParticle;
    Handle<Transform> m_shieldTransform;
    Handle<Transform> m_shieldJointTransform;
    Handle<Transform> m_headTransform;
    std::vector<Handle<Rigidbody>> m_rigidsKnight;  // element 3 takes the push of a body hit
    Handle<ParticleSystem> m_swordParticle;
    Handle<ParticleSystem> m_dashParticle;
    std::vector<Handle<ParticleSystem>> m_blockParticle;  // by ENEMY_CATEGORY
    Handle<ParticleSystem> m_stunParticle;
    Handle<ParticleSystem> m_shieldOnParticle;
    MaterialPtr m_defaultMat;
    MaterialPtr m_invinsibleMat;
    Handle<SkeletonAnimation2D> m_feverFlame;
    Handle<CanvasGroup> m_arrowTutorialCanvas;
    float m_fDashDistance = 0.5f;

    // Run state.
    float m_fFever = 0;
    bool m_bIsDash = false;
    bool m_bIsRightSide = false;
    bool m_bIsInsideFootHold = false;
    bool m_bIsStun = false;
    bool m_bIsFever = false;
    bool m_bIsKilledAtLeastOneEnemy = false;
    bool m_bIsRevived = false;
    bool m_bIsDead = false;
    Handle<Rigidbody> m_rigidShield;
    Handle<Animator> m_animator;
    Handle<Transform> m_ragdollRoot;
    Vector3 m_originPos{0, 0, 0};
    Quaternion m_originRot{1, 0, 0, 0};
    Vector3 m_lastRevivePos{0, 0, 0};
    Quaternion m_lastReviveRot{1, 0, 0, 0};
    float m_fFeverIncrease = 0.05f;
    float m_fFeverDecreaseTime = 10;
    bool m_bIsInvincible = false;
    float m_fLadderBottomPos = 0;
    int32_t m_iCurrentCastleIdx = 0;
    float m_fDashTime = 0.5f;
    bool m_bIsThisMapTool = false;
    bool m_bTutorialArrowInRange = false;
    std::vector<Vector3> m_vecKnightRigidsPos;
    std::vector<Quaternion> m_vecKnightRigidsRot;

    bool FaverDisable() const { return m_bFaverDisable; }
    void FaverDisable(bool v) { m_bFaverDisable = v; }

    bool _IsDead() const { return m_bIsDead; }
    bool _IsFever() const { return m_bIsFever; }
    Transform* _HeadTransform() const { return m_headTransform.get(); }
    bool _IsKilledAtLeastOneEnemy() const { return m_bIsKilledAtLeastOneEnemy; }
    bool _IsRevived() const { return m_bIsRevived; }
    float _FeverFuel() const { return m_fFever; }
    // The arrow lesson of stages 2 and 3 is running: its enemies throw slowly enough for it.
    bool _IsArrowLesson() const { return IsRoutineRunning("TutorialArrowDistanceCheck"); }

    void GameStart(bool bFootHoldStart);
    void KillEnemy(GameObject& objEnemy, bool bLastOne);
    void FootHoldActivate();
    void FootholdMove(bool bToRight);
    void Block(Vector3 projPosition, float fKnockBack, ENEMY_CATEGORY category);
    void HitProjectile(Vector3 projPosition, float fKnockBack, ENEMY_CATEGORY category, bool bBlock);
    void Clear();
    void Dead();
    void Revive();
    void Reset();
    void ShieldOn();

    void RemapReferences(const CloneMap& map) override;

protected:
    void Awake() override;

private:
    bool m_bFaverDisable = false;
    // A kill's invincibility, which lasts until the next climb starts whatever the fever does.
    bool m_bKillInvincible = false;

    Routine WaitForStartAnimation();
    Routine Control();
    Routine MovingLadderCheck();
    Routine Dash(float t);
    Routine Hold();
    Routine StunParticle(float t);
    Routine Fever();
    Routine FeverFlameAnimation();
    Routine KillEffect(Handle<GameObject> objEnemy, bool bLastOne);
    Routine TutorialArrowDistanceCheck();

    // "Pattern" + "-" + step, valued with the level's name past "Stage_"; none in the editor.
    void LogPattern(const char* step);
    void ResetBones();
};
