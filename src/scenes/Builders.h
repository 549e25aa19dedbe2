#pragma once
#include "platform/engine/Engine.h"

namespace scenes {
void BuildSplashScene(Scene& scene);
void BuildMasterScene(Scene& scene);
void BuildLevelScene(Scene& scene);
}  // namespace scenes
