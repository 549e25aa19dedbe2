/*
 * Shows and changes the challenge choice, which lives in the MasterManager together with the hell
 * switch; the panel redraws its marks, records and locks from there. Choosing a challenge checks
 * its lock, hands the mode to the manager and redraws. Moving the hell switch clears the choice,
 * so a challenge must be picked again before the start button runs it. Start checks the lock once
 * more and shows a tip when nothing is chosen.
 */
#include "screens/TovikSelectPanel.h"

#include "core/MasterManager.h"
#include "platform/base/Log.h"
#include "platform/engine/Input.h"
#include "platform/format/Format.h"
#include "platform/locale/Localization.h"
#include "platform/mobile/MobileKit.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "screens/ScriptLocalization.h"
#include "screens/UIIngamePanel.h"
#include "stage/Player.h"

void TovikSelectPanel::RemapReferences(const CloneMap& map) {
    map.RemapInPlace(limitedSelected, timekeepingSelected, masterManager, unselectedTipObj, limitedMaxHeightTxt,
                     keepingTimeBestTxt, coinObj, mode1HellFire, mode2HellFire, hellToggle, limitedHellLockObj,
                     timekeepingHellLockObj);
}

// Looks the manager up on first need and keeps it. The result can still be null, so callers check
// it before use.
MasterManager* TovikSelectPanel::Master() {
    if (!masterManager) {
        masterManager = MasterManager::Find();
        if (!masterManager) Log::Error("TovikSelectPanel: no MasterManager on an object named \"MasterManager\"");
    }
    return masterManager.get();
}

bool TovikSelectPanel::IsHellLocked(int mode) {
    // The limit itself opens the run: a normal best of 499 is locked, 500 is not. Both locks read
    // the normal records, even while the hell ones are on display.
    if (mode == 1) return MasterManager::TovikLimitedMaxHeight() < kHellLimitedUnlockHeight;
    // A best time of 0 seconds stands for no record yet.
    if (mode == 2) return MasterManager::TovikBestSeconds() == 0;
    return false;
}

void TovikSelectPanel::OnEnable() {
    SetButtonSelected();
    if (unselectedTipObj) unselectedTipObj->SetActive(false);
    if (coinObj) coinObj->SetActive(false);
    // A different value raises the toggle's change, which sets marks, locks and the mode.
    if (hellToggle)
        if (MasterManager* m = Master()) {
            hellToggle->SetIsOn(m->IstovikHellMode);
            // The records may have changed since the switch was last moved: the locks
            // shown are the locks enforced.
            ShowHellLocks(hellToggle->isOn());
        }
}

void TovikSelectPanel::ShowHellLocks(bool isOn) {
    // A lock mark shows only with the hell switch on, as the normal challenges are never locked.
    if (limitedHellLockObj) limitedHellLockObj->SetActive(isOn && IsHellLocked(1));
    if (timekeepingHellLockObj) timekeepingHellLockObj->SetActive(isOn && IsHellLocked(2));
}

void TovikSelectPanel::OnDisable() {
    // Undoes the hiding done in OnEnable, whichever way the panel is left.
    if (coinObj) coinObj->SetActive(true);
}

void TovikSelectPanel::Update() {
    // The phone's back key, unless a dialog answered it in this frame.
    if (Input::GetKeyDown(KeyCode::Escape) && !Mobile::DialogTookKeys()) BackToLobby();
}

void TovikSelectPanel::BackToLobby() {
    MasterManager* m = Master();
    // Not while a return is still under way: the return routine sets stage play up itself.
    if (!m || !m->m_bLobby) return;
    // Only the manager is told; this panel does not hide itself here.
    m->SetLevelGame();
}

void TovikSelectPanel::SetButtonSelected() {
    MasterManager* m = Master();
    if (!m) return;
    // Mode 0 means no choice, and then neither mark is lit.
    const int mode = m->MasterGameMode;
    if (limitedSelected) limitedSelected->SetActive(mode == 1);
    if (timekeepingSelected) timekeepingSelected->SetActive(mode == 2);
    const bool hell = m->IstovikHellMode;
    // The records follow the switch: hell bests with it on, normal bests with it off.
    const int bestHeight = hell ? MasterManager::TovikLimitedMaxHeightHell() : MasterManager::TovikLimitedMaxHeight();
    const int bestSeconds = hell ? MasterManager::TovikBestSecondsHell() : MasterManager::TovikBestSeconds();
    if (limitedMaxHeightTxt) {
        limitedMaxHeightTxt->text = Format::Composite(ScriptLocalization::tovikTimeLimitedBtnMaxHeight(), bestHeight);
        // With no record the line is hidden rather than shown as a zero; the best time below works
        // the same way.
        limitedMaxHeightTxt->gameObject().SetActive(bestHeight > 0);
    }
    if (keepingTimeBestTxt) {
        auto [mm, ss] = UIIngamePanel::MinutesAndSeconds(bestSeconds);
        keepingTimeBestTxt->text = Format::Composite(ScriptLocalization::TovikBestTime(), mm, ss);
        keepingTimeBestTxt->gameObject().SetActive(bestSeconds > 0);
    }
}

bool TovikSelectPanel::RefuseLocked(int mode) {
    MasterManager* m = Master();
    // False means the caller may go on. That covers the normal variant, where the records do not
    // matter.
    if (!m || !m->IstovikHellMode || !IsHellLocked(mode)) return false;
    Log::Info("TovikSelectPanel: the hell variant of challenge {} is still locked", mode);
    Mobile::ShowToast(Localization::Get(mode == 1 ? "TovikHellLockedLimited" : "TovikHellLockedTimekeeping"));
    return true;
}

void TovikSelectPanel::OnTovikModeSelected(int mode) {
    MasterManager* m = Master();
    // The lock has to be checked before SetTovikGame, because that call already builds the tower.
    if (!m || RefuseLocked(mode)) return;
    m->SetTovikGame(mode);  // the challenge tower is built at once
    SetButtonSelected();
}

void TovikSelectPanel::OnHellModeToggleChange(bool isOn) {
    if (mode1HellFire) mode1HellFire->SetActive(isOn);
    if (mode2HellFire) mode2HellFire->SetActive(isOn);
    MasterManager* m = Master();
    if (!m) return;
    // Stored before SetButtonSelected runs, which reads it to pick the records to show; the other
    // way round, the bests of the previous variant would stay on screen.
    m->IstovikHellMode = isOn;
    if (Player* p = m->_Player()) p->FaverDisable(isOn);
    m->MasterGameMode = 0;  // every switch of the variant clears the choice
    SetButtonSelected();
    ShowHellLocks(isOn);
}

void TovikSelectPanel::OnGameStartBtnClick() {
    MasterManager* m = Master();
    if (!m) return;
    if (m->MasterGameMode != 0) {
        // Checked again because the mode is kept in the manager and need not have been set through
        // this panel's own choice.
        if (RefuseLocked(m->MasterGameMode)) return;
        m->GameStart();
        return;
    }
    if (!unselectedTipObj) return;
    unselectedTipObj->SetActive(true);
    // Each press hides the tip 3 s later; the first to come does.
    Handle<GameObject> tip = unselectedTipObj;
    // Presses at 0 s and 2 s therefore show the tip until 3 s, not 5 s. The handle is checked in
    // case the tip object is gone by then.
    Mobile::DelayedCall(kTipSeconds, [tip] { if (tip) tip->SetActive(false); }, *this);
}
