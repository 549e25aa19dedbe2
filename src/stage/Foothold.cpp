#include "stage/Foothold.h"

#include "core/MasterManager.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"

void Foothold::OnTriggerEnter(Collider& other) {
    if (m_bIsCaptured || !other.gameObject().CompareTag("Player")) return;
    MasterManager* mm = MasterManager::Find();
    if (!mm) {
        Log::Error("Foothold {}: no MasterManager; the foothold is not taken", name());
        return;
    }
    m_bIsCaptured = true;
    Player* knight = mm->_Player();
    if (!knight) {
        Log::Error("Foothold {}: the run controller has no knight", name());
        return;
    }
    if (knight->_IsDead()) return;
    GameObject* enemy = m_objEnemy.get();
    const bool isTop = name().find("Top") != std::string::npos;
    if (enemy) knight->KillEnemy(*enemy, isTop);
    else Log::Error("Foothold {} has no enemy to kill", name());
    if (isTop) {
        mm->Clear();
        return;
    }
    // The foothold stands under "Castle", a child of the level scene's root.
    Transform* castle = transform().parent();
    Transform* root = castle ? castle->parent() : nullptr;
    LevelMgr* lvl = root ? root->gameObject().GetComponent<LevelMgr>() : nullptr;
    if (lvl) lvl->GetFoothold(*knight);
    else Log::Error("Foothold {}: no level manager on its grandparent", name());
}
