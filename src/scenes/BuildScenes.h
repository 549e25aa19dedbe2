#pragma once
// The build: every scene of the game by name, in build-index order.
namespace scenes {
// "Splash" 0, "Master" 1, "Level" 2, "Occupy" 3, "MapTool" 4.
void RegisterBuildScenes();
}  // namespace scenes
