#pragma once
// The revive offer: the angel shield comes on and hovers while a gauge counts down; when
// it runs out, the game-over panel follows. A revive leaves the panel first.
#include "platform/engine/Engine.h"

class Image;
class SkeletonAnimation2D;

class UIRevivePanel : public Behaviour<UIRevivePanel> {
public:
    static constexpr float kFullTime = 3.0f;       // the gauge stays full
    static constexpr float kCountdownTime = 5.0f;  // then empties

    Handle<SkeletonAnimation2D> m_angelShieldGraphic;
    Handle<Image> m_reviveTimerGauge;

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(m_angelShieldGraphic, m_reviveTimerGauge); }

protected:
    void OnEnable() override;

private:
    Routine AngelShieldAnimation();
    Routine ReviveTimer();
};
