#pragma once
#include <functional>

#include "platform/engine/Engine.h"

class MasterManager;

namespace scenes {
// The master scene's "UI": the panel switcher, UIFX with panels 0 to 19, the curtain,
// and the controls of the lobby and the end-of-run panels.
void AddMasterUI(Scene& scene);
// A control's action that calls the run controller, looked up by its object's name when
// pressed (the panels are built before it); logged when it is missing.
std::function<void()> CallMaster(void (MasterManager::*method)(), const char* control);
}  // namespace scenes
