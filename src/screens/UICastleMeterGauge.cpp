#include "screens/UICastleMeterGauge.h"

#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/base/Log.h"
#include "platform/ui/UI.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"

void UICastleMeterGauge::OnEnable() {
    StopCoroutine("SetMeterGauge");
    StartCoroutine("SetMeterGauge", SetMeterGauge());
}

Routine UICastleMeterGauge::SetMeterGauge() {
    // Once an enable: the tower built when the gauge shows is the one it measures.
    MasterManager* master = MasterManager::Find();
    Player* player = master ? master->_Player() : nullptr;
    if (!player) {
        Log::Warning("UICastleMeterGauge: no knight to measure; the climb gauge stays as it is");
        co_return;
    }
    // A tower being built again when the display comes in is measured once it stands.
    LevelMgr* lvl = ParroxUtils::GetLevelMgr();
    while (!lvl) {
        co_await NextFrame();
        lvl = ParroxUtils::GetLevelMgr();
    }
    Handle<Transform> knight(&player->transform());
    const float span = lvl->_TopPositionY() - kClimbBaseY;
    while (knight) {
        // The image keeps its fill within 0..1; the share itself is not clamped here.
        if (m_innerGauge) m_innerGauge->SetFillAmount((knight->position().y - kClimbBaseY) / span);
        co_await NextFrame();
    }
}
