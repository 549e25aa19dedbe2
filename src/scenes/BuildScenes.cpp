#include "scenes/BuildScenes.h"

#include "scenes/Builders.h"

namespace scenes {

void RegisterBuildScenes() {
    SceneManager::ClearRegistry();
    SceneManager::RegisterScene("Splash", BuildSplashScene);
    SceneManager::RegisterScene("Master", BuildMasterScene);
    SceneManager::RegisterScene("Level", BuildLevelScene);
    // Listed in the build; their contents arrive with the territory and the editor.
    SceneManager::RegisterScene("Occupy", nullptr);
    SceneManager::RegisterScene("MapTool", nullptr);
}

}  // namespace scenes
