#pragma once
#include "platform/engine/Engine.h"

namespace scenes {
// The in-game display on panel child 1: progress bar, challenge slider and clocks,
// fever gauge and badge, glow and hell fire, the first-moves tutorial.
void BuildIngamePanel(GameObject& panel);
// The challenge selector on panel child 17.
void BuildTovikSelectPanel(GameObject& panel);
// The lobby's challenge button with its "not yet" tip.
void AddLobbyTovikButton(GameObject& lobby);
}  // namespace scenes
