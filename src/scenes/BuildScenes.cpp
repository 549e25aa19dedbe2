#include "scenes/BuildScenes.h"

#include "scenes/Builders.h"

namespace scenes {

void RegisterBuildScenes() {
    SceneManager::ClearRegistry();
    SceneManager::RegisterScene("Splash", BuildSplashScene);
    SceneManager::RegisterScene("Master", BuildMasterScene);
    SceneManager::RegisterScene("Level", BuildLevelScene);
    SceneManager::RegisterScene("Occupy", BuildOccupyScene);
    // Listed in the build; its contents arrive with the editor.
    SceneManager::RegisterScene("MapTool", nullptr);
}

}  // namespace scenes
