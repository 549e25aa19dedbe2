#pragma once
#include "platform/engine/Engine.h"

namespace scenes {
// The master scene's knight: "Player" under the root "Objects" (found, or made when the
// scene has none yet), with his figure, effects, overlay and every scene field of his
// Player component wired; the main camera follows him when there is one.
GameObject& AddPlayer(Scene& scene);
// The skins' manager with the knight's wardrobe, by skin index. The first master scene's
// survives the loads; a later scene's copy removes itself.
void AddSkinManager(Scene& scene);
}  // namespace scenes
