#pragma once
#include "platform/engine/Engine.h"

namespace scenes {
// The share of a failed run on the game-over panel: the run's recording playing back and
// the button that uploads it and opens the share sheet, in the strip below the card.
void BuildSharePanel(GameObject& gameOverPanel);
}  // namespace scenes
