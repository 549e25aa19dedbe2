#pragma once
#include "platform/engine/Engine.h"

namespace scenes {
// The level scene's scenery: the background pictures under its object "BackgroundObj"
// (one child a layer, each with a picture for every stage category) and drifting clouds
// under the level's root.
void AddScenery(GameObject& backgroundObj, GameObject& levelRoot);
}  // namespace scenes
