#pragma once
#include "platform/engine/Engine.h"

namespace scenes {
// The master scene's "UI": the panel switcher, UIFX with panels 0 to 19, the curtain,
// and the controls of the lobby and the end-of-run panels.
void AddMasterUI(Scene& scene);
}  // namespace scenes
