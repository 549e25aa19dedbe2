#pragma once
// The knight's fever gauge in the in-game display, with the badge of the stage category.
// In the hell variant, where fever is off, it hides itself for the run.
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"

class CanvasGroup;
class Image;
class Player;

class FeverGauge : public Behaviour<FeverGauge> {
public:
    Handle<GameObject> m_stageCategory;  // child 1: the rare mark, child 2: the epic mark
    Handle<Player> m_player;             // found at start on "Player"
    Handle<Image> m_innerImage;          // found at start on the gauge's child 2 ("FeverInner")
    Handle<CanvasGroup> feverFullCanvasGroup;  // found at start on the gauge itself

    void SetStageCategory();

    void RemapReferences(const CloneMap& map) override {
        map.RemapInPlace(m_stageCategory, m_player, m_innerImage, feverFullCanvasGroup);
    }

protected:
    void OnEnable() override;
    void Start() override;

private:
    Routine FeverGaugeRoutine();
};
