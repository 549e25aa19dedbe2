#pragma once
// The game as it ships: the build's scenes registered, and every manager those scenes
// hold forgotten before and after each test, so no test sees another's instances.
#include "GameTestFixture.h"
#include "core/DataManager.h"
#include "core/GameMgr.h"
#include "core/SoundManager.h"
#include "scenes/BuildScenes.h"
#include "stage/LevelMgr.h"
#include "core/ParroxUtils.h"
#include "stage/AssetBundleManager.h"
#include "stage/CastleFactory.h"
#include "stage/EnemyFactory.h"
#include "stage/LevelDataMgr.h"

class BuiltGameFixture : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        ResetAll();
        scenes::RegisterBuildScenes();
    }
    void TearDown() override {
        ResetAll();
        GameTestFixture::TearDown();
        SceneManager::ClearRegistry();
    }
    static void ResetAll() {
        ResetManagers<GameMgr, LevelDataMgr, AssetBundleManager, DataManager, CastleFactory, EnemyFactory, SoundManager>();
    }
    // From the first scene of the build to the lobby: the master scene active, its tower
    // built and the splash gone.
    static bool BootToLobby() {
        SceneManager::LoadScene(0);
        if (!Engine::RunUntil([] { return SceneManager::GetActiveScene()->name() == "Master"; }, 600)) return false;
        return Engine::RunUntil([] {
            LevelMgr* mgr = ParroxUtils::GetLevelMgr();
            return mgr && !mgr->m_listEnemyObjs.empty() && GameObject::Find("SplashScene") == nullptr;
        }, 600);
    }
};
