#pragma once
// The wall traps: a spear thrusting out of the wall in a timed cycle, and an endlessly
// spinning roller. The run controller and the editor switch them with the broadcasts
// "ActiveTrap" (flag) and "RepairTrap" to "Castle"; a knight in fever breaks them.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Ease.h"

class AudioSource;
class MeshRenderer;
class ParticleSystem;
class TrapCollider;

class Trap : public Behaviour<Trap> {
public:
    bool m_bFaceLeft = true;  // set when the tower builder makes the block
    // Scene data.
    Handle<MeshRenderer> m_mesh;
    std::vector<Handle<TrapCollider>> m_trapColliders;
    Handle<Transform> m_transformBroken;  // where the break effect plays

    virtual void ActiveTrap(bool bStart);
    void RepairTrap();
    void BreakTrap(ParticleSystem* brokenParticle);

    void RemapReferences(const CloneMap& map) override;

protected:
    void Awake() override;
    // The moving part: child 1 of the trap object (null, logged, when missing).
    Transform* MovingPart() const;
};

class SpearTrap : public Behaviour<SpearTrap, Trap> {
public:
    // Where the spear rests while the trap is off.
    static constexpr Vector3 kRestPosition{0, 1.25f, 0.3f};

    Handle<AudioSource> m_audioSource;  // the trap's own source
    float m_fPushBackSpeed = 2;         // pulled back in 1 / this seconds
    float m_fWaitTime = 1;              // before each thrust and after each retraction

    void ActiveTrap(bool bStart) override;

    void RemapReferences(const CloneMap& map) override;

private:
    Routine TrapRoutine();
    void MoveSpearZ(float z, float duration, Ease ease);
};

class RollerTrap : public Behaviour<RollerTrap, Trap> {
public:
    float m_fRollerSpeed = 1;  // one spin increment takes 1 / this seconds

    void ActiveTrap(bool bStart) override;
};
