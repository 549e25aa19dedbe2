#pragma once
// Hides its own object on chosen channels when enabled: on the named channel, on every
// channel, or (with isExcept) on every channel but the named one. Nothing shows it again.
#include "platform/engine/Engine.h"
#include "services/LonvarBuildSetting.h"

class MobileHideObj : public Behaviour<MobileHideObj> {
public:
    bool executeInIos = false;  // kept with the scene; there is no iOS build
    bool executeInAndroid = false;
    AndroidChannel androidChannel = AndroidChannel::TapTap;
    bool isHideAllChannel = false;
    bool isExcept = false;

protected:
    void OnEnable() override;
};
