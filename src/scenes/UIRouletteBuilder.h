#pragma once
// The roulette panel of the master UI (panel 7): the four prize slots, the twinkle, the
// spin button with its video mark and skip, the stage's clear reward, the next button
// and a coin counter for the prizes' fly-in.
#include "platform/engine/Engine.h"

class MasterUIManager;

namespace scenes {
void BuildRoulettePanel(GameObject& panel, MasterUIManager& ui);
}  // namespace scenes
