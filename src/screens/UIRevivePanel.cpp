/*
 * Each show starts two independent coroutines: one plays the shield's opening once and then loops
 * its idle, the other holds the gauge full for 3 s, drains it over 5 s and then declines the
 * revive through the MasterManager.
 */
#include "screens/UIRevivePanel.h"

#include "core/MasterManager.h"
#include "platform/base/Log.h"
#include "platform/render/Skeleton2D.h"
#include "platform/ui/UI.h"

void UIRevivePanel::OnEnable() {
    StartCoroutine("AngelShieldAnimation", AngelShieldAnimation());
    StartCoroutine("ReviveTimer", ReviveTimer());
}

Routine UIRevivePanel::AngelShieldAnimation() {
    SkeletonAnimation2D* shield = m_angelShieldGraphic.get();
    if (!shield) {
        Log::Warning("Revive panel: no angel shield to animate");
        co_return;
    }
    shield->Initialize();
    TrackEntryPtr on = shield->SetAnimation(0, "on", false);
    if (!on) co_return;  // logged by the runtime
    co_await on->WaitForComplete(true);
    // Read from the handle again, since the shield may have gone during the wait.
    if (m_angelShieldGraphic) m_angelShieldGraphic->SetAnimation(0, "idle", true);
}

Routine UIRevivePanel::ReviveTimer() {
    if (Image* g = m_reviveTimerGauge.get()) g->SetFillAmount(1);
    co_await WaitForSeconds(kFullTime);
    float left = kCountdownTime;
    while (left > 0) {
        // The fill is the share of time left: 2.5 s of 5 s gives 0.5.
        if (Image* g = m_reviveTimerGauge.get()) g->SetFillAmount(left / kCountdownTime);
        left -= Time::deltaTime();
        co_await NextFrame();
    }
    // The same end as the skip: the game over of the run, which ignores an offer already gone.
    MasterManager* master = MasterManager::Find();
    if (!master) {
        Log::Error("Revive panel: no MasterManager on \"MasterManager\" to show the game over");
        co_return;
    }
    master->DeclineRevive();
}
