#pragma once
// The climb gauge of the in-game progress bar: fills with the share of the tower climbed.
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"

class Image;

class UICastleMeterGauge : public Behaviour<UICastleMeterGauge> {
public:
    // The height the climb is measured from.
    static constexpr float kClimbBaseY = 2.5f;

    Handle<Image> m_innerGauge;

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(m_innerGauge); }

protected:
    void OnEnable() override;

private:
    Routine SetMeterGauge();
};
