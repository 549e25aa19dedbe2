#pragma once
#include "platform/engine/Engine.h"

namespace scenes {
// The master scene's knight: "Player" under the root "Objects" (found, or made when the
// scene has none yet), with his figure, effects, overlay and every scene field of his
// Player component wired; the main camera follows him when there is one.
GameObject& AddPlayer(Scene& scene);
}  // namespace scenes
