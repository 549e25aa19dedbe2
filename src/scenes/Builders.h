#pragma once
#include "platform/engine/Engine.h"

namespace scenes {
void BuildSplashScene(Scene& scene);
void BuildMasterScene(Scene& scene);
void BuildLevelScene(Scene& scene);
// The territory scene; for now a card that says it is coming and the way back.
void BuildOccupyScene(Scene& scene);
// The master scene's "Cameras": edge markers, the main camera, the enemy inset and its border.
GameObject& AddCameras(GameObject& parent);
// The minor-protection manager with its tip banner and registration panel.
void AddForChildrenManager(Scene& scene);
}  // namespace scenes
