/*
 * Filters a touch down to a living knight, found through the MasterManager rather than the
 * collider, and then either breaks the trap or ends the run.
 */
#include "stage/TrapCollider.h"

#include "core/MasterManager.h"
#include "stage/Player.h"
#include "core/SoundManager.h"
#include "stage/Trap.h"

void TrapCollider::EnableCollider() {
    if (BoxCollider* box = GetComponent<BoxCollider>()) box->SetEnabled(true);
    else Log::Error("TrapCollider {} has no box collider", name());
}

void TrapCollider::DisableCollider() {
    if (BoxCollider* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
    else Log::Error("TrapCollider {} has no box collider", name());
}

void TrapCollider::OnCollisionEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    MasterManager* mm = MasterManager::Find();
    Player* knight = mm ? mm->_Player() : nullptr;
    if (!knight) {
        Log::Error("TrapCollider {}: no knight on \"MasterManager\"", name());
        return;
    }
    // A falling ragdoll must not end the run twice.
    if (knight->_IsDead()) return;
    // Checked before the fever branch, so a collider without a trap neither breaks anything nor
    // ends the run.
    Trap* trap = m_trap.get();
    if (!trap) {
        Log::Error("TrapCollider {} belongs to no trap", name());
        return;
    }
    // Breaking also turns off this trap's listed colliders, until a repair.
    if (knight->_IsFever()) {
        trap->BreakTrap(knight->m_trapBrokenParticle.get());
        return;
    }
    // Matches part of the object's name, so renaming roller traps would silence this sound.
    if (trap->name().find("RollerTrap") != std::string::npos) Sfx::Play("roller_hit", 1.0f);
    Log::Info("{} touched the knight", trap->name());
    mm->GameOver();
}
