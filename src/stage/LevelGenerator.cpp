/*
 * Keeps at most one load of the additive "Level" scene under way: the first load needs a lone
 * scene, a reload needs a second one to replace.
 */
#include "stage/LevelGenerator.h"

void LevelGenerator::LoadLevelScene() {
    if (SceneManager::sceneCount() != 1) return;
    if (LoadPending()) {
        Log::Warning("LoadLevelScene: the level scene is already being loaded");
        return;
    }
    m_pending = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
    StopCoroutine("GenerateLevel");
    StartCoroutine("GenerateLevel", GenerateLevel());
}

void LevelGenerator::ReloadLevelScene() {
    if (SceneManager::sceneCount() <= 1) return;
    if (LoadPending()) {
        Log::Warning("ReloadLevelScene: the level scene is already being loaded");
        return;
    }
    SceneManager::UnloadSceneAsync(SceneManager::GetSceneAt(1));
    m_pending = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
    // Stopping by name first means a repeated reload restarts the routine, which only waits one
    // frame, instead of running two.
    StopCoroutine("GenerateLevel");
    StartCoroutine("GenerateLevel", GenerateLevel());
}

Routine LevelGenerator::GenerateLevel() { co_await NextFrame(); }
