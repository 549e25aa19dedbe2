#pragma once
// The master scene's end-of-run panels (revive, clear, game over) and the coin fly-in
// layer over them.
#include "platform/engine/Engine.h"

class MasterUIManager;

namespace scenes {
void BuildRevivePanel(GameObject& panel);
void BuildClearPanel(GameObject& panel, MasterUIManager& ui);
void BuildGameOverPanel(GameObject& panel);
// "EffectPanel" under the UI, above the panels and below the curtain.
void AddCollectEffect(GameObject& uiObj);
}  // namespace scenes
