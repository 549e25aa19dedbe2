#pragma once
#include "platform/engine/Engine.h"

namespace scenes {
// "SoundManager" (every effect clip, the music loop on its first child) and "SFX", the
// effects source that the run controller hands to the manager.
void AddSound(Scene& scene);
}  // namespace scenes
