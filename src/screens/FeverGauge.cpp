/*
 * On each enable, restarts a per-frame routine that copies the knight's fever fuel into the bar's
 * fill, and sets the stage badge once. Start looks up the knight, the bar image and the canvas
 * group; the routine waits for the knight before it goes on, so an enable that comes before Start
 * does no harm. When fever is off for the knight, the routine turns the gauge transparent and
 * ends.
 */
#include "screens/FeverGauge.h"

#include "core/ParroxUtils.h"
#include "platform/base/Log.h"
#include "platform/ui/UI.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"

void FeverGauge::OnEnable() {
    StopCoroutine("FeverGaugeRoutine");
    StartCoroutine("FeverGaugeRoutine", FeverGaugeRoutine());
    SetStageCategory();
}

void FeverGauge::Start() {
    GameObject* player = GameObject::Find("Player");
    m_player = player ? player->GetComponent<Player>() : nullptr;
    if (!m_player) Log::Error("FeverGauge: no Player on an object named \"Player\"");
    Transform* inner = transform().childCount() > 2 ? transform().GetChild(2) : nullptr;
    m_innerImage = inner ? inner->gameObject().GetComponent<Image>() : nullptr;
    if (!m_innerImage) Log::Error("FeverGauge: its child 2 has no Image to fill");
    feverFullCanvasGroup = GetComponent<CanvasGroup>();
    if (!feverFullCanvasGroup) Log::Error("FeverGauge: no CanvasGroup on its own object");
}

Routine FeverGauge::FeverGaugeRoutine() {
    // The first enable comes before the start step that finds the knight.
    while (!m_player) co_await NextFrame();
    // Read once an enable: a switch of fever while the gauge is shown takes effect at the next
    // enable.
    const bool disabled = m_player->FaverDisable();
    // The object stays active and only its alpha changes, so a later enable can bring the gauge
    // back.
    if (feverFullCanvasGroup) feverFullCanvasGroup->alpha = disabled ? 0.0f : 1.0f;
    if (disabled) co_return;
    for (;;) {
        // Only the fill: the knight's fever routine colours the bar itself.
        if (m_player && m_innerImage) m_innerImage->SetFillAmount(m_player->_FeverFuel());
        co_await NextFrame();
    }
}

void FeverGauge::SetStageCategory() {
    LevelMgr* lvl = ParroxUtils::GetLevelMgr();
    if (!lvl || !m_stageCategory) return;
    Transform& badge = m_stageCategory->transform();
    Transform* rare = badge.childCount() > 1 ? badge.GetChild(1) : nullptr;
    Transform* epic = badge.childCount() > 2 ? badge.GetChild(2) : nullptr;
    auto show = [&](bool b, bool r, bool e) {
        m_stageCategory->SetActive(b);
        if (rare) rare->gameObject().SetActive(r);
        if (epic) epic->gameObject().SetActive(e);
    };
    switch (lvl->_StageCategory()) {
        case STAGE_CATEGORY::NORMAL: show(false, false, false); break;
        case STAGE_CATEGORY::RARE: show(true, true, false); break;
        case STAGE_CATEGORY::EPIC: show(true, false, true); break;
        // An unlisted category leaves the badge as it was.
        default: break;
    }
}
