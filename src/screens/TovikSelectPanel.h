#pragma once
// The challenge selector (panel child 17): pick the height-limited (1) or the
// time-keeping (2) challenge, switch the hell variant, see the best height and time of
// the chosen variant, start the run. A hell challenge opens only after its normal one
// has been played well enough, and a locked one cannot be chosen or started.
#include "platform/engine/Engine.h"

class MasterManager;
class Text;
class Toggle;

class TovikSelectPanel : public Behaviour<TovikSelectPanel> {
public:
    static constexpr float kTipSeconds = 3;
    // A normal best height that opens the hell height-limited run (half the tower).
    static constexpr int kHellLimitedUnlockHeight = 500;

    Handle<GameObject> limitedSelected;
    Handle<GameObject> timekeepingSelected;
    Handle<MasterManager> masterManager;
    Handle<GameObject> unselectedTipObj;
    Handle<Text> limitedMaxHeightTxt;
    Handle<Text> keepingTimeBestTxt;
    Handle<GameObject> coinObj;  // hidden while the selector is shown
    Handle<GameObject> mode1HellFire;
    Handle<GameObject> mode2HellFire;
    Handle<Toggle> hellToggle;
    Handle<GameObject> limitedHellLockObj;
    Handle<GameObject> timekeepingHellLockObj;

    void OnTovikModeSelected(int mode);
    void OnHellModeToggleChange(bool isOn);
    void OnGameStartBtnClick();
    void SetButtonSelected();
    // The way back to stage play (the back control and the back key): the stage's tower
    // is built again and the lobby shows.
    void BackToLobby();

    // Whether the hell variant of a sub-mode is still closed (by the normal records).
    static bool IsHellLocked(int mode);

    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    MasterManager* Master();
    // The hell variant is on and that sub-mode is closed: say why, and refuse.
    bool RefuseLocked(int mode);
    void ShowHellLocks(bool isOn);
};
