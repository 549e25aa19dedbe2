/*
 * Switches the wall traps on and off, breaks them and repairs them. The broadcasts land in the
 * base class, whose virtual call reaches either the spear's coroutine or the roller's endless
 * tween; both move child 1 of the trap. A start also repairs the trap, and a break ends by
 * switching it off, so a broken trap is whole again when it next starts.
 */
#include "stage/Trap.h"

#include "core/MasterManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tween.h"
#include "core/SoundManager.h"
#include "stage/TrapCollider.h"

namespace {
// The spear's strokes along its local z.
constexpr float kSpearPulledZ = -1.0f;
constexpr float kSpearThrustZ = 3.0f;
constexpr float kSpearThrustTime = 0.75f;
constexpr float kSpearHoldTime = 0.5f;
constexpr float kSpearReturnTime = 0.5f;
// The roller's target turn a loop, by facing.
const Vector3 kRollerLeft(0, -45, 90);
const Vector3 kRollerRight(0, 45, -90);
}  // namespace

// ---- Trap ----

void Trap::Awake() {
    Answer("ActiveTrap", &Trap::ActiveTrap);  // virtual: the trap's own class answers
    Answer("RepairTrap", &Trap::RepairTrap);
}

void Trap::RemapReferences(const CloneMap& map) { map.RemapInPlace(m_mesh, m_trapColliders, m_transformBroken); }

void Trap::ActiveTrap(bool) {}

Transform* Trap::MovingPart() const {
    if (transform().childCount() > 1) return transform().GetChild(1);
    Log::Error("Trap {} has no moving part (child 1)", name());
    return nullptr;
}

void Trap::RepairTrap() {
    if (MeshRenderer* mesh = m_mesh.get()) mesh->SetEnabled(true);
    for (auto& c : m_trapColliders)
        if (TrapCollider* col = c.get()) col->EnableCollider();
}

// Nothing is destroyed: the mesh is hidden and the colliders are turned off, which RepairTrap
// undoes. The effect belongs to the caller and is moved to this trap before it plays.
void Trap::BreakTrap(ParticleSystem* brokenParticle) {
    Sfx::Play("trap_destroy", 0.8f);
    if (MeshRenderer* mesh = m_mesh.get()) mesh->SetEnabled(false);
    for (auto& c : m_trapColliders)
        if (TrapCollider* col = c.get()) col->DisableCollider();
    if (brokenParticle) {
        brokenParticle->transform().SetPosition(m_transformBroken ? m_transformBroken->position() : transform().position());
        brokenParticle->Play();
    } else {
        Log::Warning("BreakTrap {}: the knight has no break effect", name());
    }
    ActiveTrap(false);
}

// ---- SpearTrap ----

void SpearTrap::RemapReferences(const CloneMap& map) {
    // The base remaps the mesh, the colliders and the break point; without this call a cloned
    // spear trap would keep the handles of its source.
    Trap::RemapReferences(map);
    map.RemapInPlace(m_audioSource);
}

void SpearTrap::ActiveTrap(bool bStart) {
    if (bStart) {
        RepairTrap();
        // A second start restarts the cycle rather than running two of them.
        StopCoroutine("Trap");
        StartCoroutine("Trap", TrapRoutine());
        return;
    }
    StopCoroutine("Trap");
    // Stopping the routine does not stop the stroke it last started, so the tween must be killed
    // too or it would pull the spear off its rest position.
    if (Transform* spear = MovingPart()) {
        Tweens::Kill(spear);
        spear->SetLocalPosition(kRestPosition);
    }
}

// Only starts the stroke and returns; the routine waits out the same duration itself, so both must
// be given the same time.
void SpearTrap::MoveSpearZ(float z, float duration, Ease ease) {
    Transform* spear = MovingPart();
    if (!spear) return;
    Tween::LocalMoveAxis(*spear, 2, z, duration).SetEase(ease);
}

Routine SpearTrap::TrapRoutine() {
    for (;;) {
        const float pullTime = m_fPushBackSpeed > 0 ? 1.0f / m_fPushBackSpeed : 0.0f;
        Sfx::Play("spear_pull", 0.5f, m_audioSource.get());
        MoveSpearZ(kSpearPulledZ, pullTime, Ease::InOutSine);
        co_await WaitForSeconds(pullTime);
        co_await WaitForSeconds(m_fWaitTime);
        Sfx::Play("spear", 1.0f, m_audioSource.get());
        MoveSpearZ(kSpearThrustZ, kSpearThrustTime, Ease::OutBounce);
        co_await WaitForSeconds(kSpearThrustTime);
        co_await WaitForSeconds(kSpearHoldTime);
        MoveSpearZ(SpearTrap::kRestPosition.z, kSpearReturnTime, Ease::InOutBack);
        co_await WaitForSeconds(kSpearReturnTime);
        co_await WaitForSeconds(m_fWaitTime);
        co_await NextFrame();
    }
}

// ---- RollerTrap ----

void RollerTrap::ActiveTrap(bool bStart) {
    Transform* roller = MovingPart();
    if (!roller) return;
    // Never two spins on one roller: a second start replaces the first.
    Tweens::Kill(roller);
    if (bStart) {
        RepairTrap();
        const float loopTime = m_fRollerSpeed > 0 ? 1.0f / m_fRollerSpeed : 0.0f;
        // Incremental loops carry on from where the last one ended instead of jumping back, so the
        // turn never ends by itself; at a speed of 2 each loop takes 0.5 s.
        Tween::LocalRotate(*roller, m_bFaceLeft ? kRollerLeft : kRollerRight, loopTime, true)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Incremental);
        return;
    }
    // Child 0 exists here, since MovingPart has found a child 1. Taking its yaw and dropping the
    // tilt gives the stopped roller the same pose wherever the spin ended.
    const float yaw = transform().GetChild(0)->localEulerAngles().y;
    roller->SetLocalRotation(QuaternionFromEuler(Vector3(0, yaw, 0)));
}
