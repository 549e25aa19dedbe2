#pragma once
// The master scene's end-of-run panels (revive, clear, game over) and the coin fly-in
// layer over them.
#include "platform/engine/Engine.h"
#include "platform/render/Sprite.h"

class MasterUIManager;

namespace scenes {
void BuildRevivePanel(GameObject& panel);
void BuildClearPanel(GameObject& panel, MasterUIManager& ui);
void BuildGameOverPanel(GameObject& panel);
// The coin counter of the end panels, top left; its icon "CoinSprite" is where coins fly.
void AddCoinCounter(GameObject& panel);
// The coin of the counter and the fly-in.
SpritePtr CoinPicture();
// "EffectPanel" under the UI, above the panels and below the curtain.
void AddCollectEffect(GameObject& uiObj);
}  // namespace scenes
