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
// Canvas orders: the minors' banner draws over the lobby and the run (the master UI's own
// canvas, order 0) and under the master UI's panels that cover them and its fades.
inline constexpr int kTipCanvasOrder = 10;
inline constexpr int kCoveringUIOrder = 20;
// The arrow lesson's overlay: over the run and the banner, under the panels that end a run
// (its fade may outlast the run by a moment).
inline constexpr int kArrowLessonOrder = 15;
}  // namespace scenes
