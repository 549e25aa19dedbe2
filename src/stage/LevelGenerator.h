#pragma once
// Loads the level scene beside the master scene, and loads it afresh for a new tower.
#include "platform/engine/Engine.h"

class LevelGenerator : public Behaviour<LevelGenerator> {
public:
    // With only one scene loaded: loads "Level" additively.
    void LoadLevelScene();
    // With more than one scene loaded: unloads the scene at load position 1 and loads
    // "Level" additively; the new scene's tower is built at its start.
    void ReloadLevelScene();

protected:
    void Start() override { LoadLevelScene(); }

private:
    Routine GenerateLevel();
    // A load asked for and not yet built: the scene count does not show it yet, so a
    // second call in the same frame would load a second level scene.
    bool LoadPending() const { return m_pending.valid() && !m_pending.isDone(); }
    AsyncOperation m_pending;
};
