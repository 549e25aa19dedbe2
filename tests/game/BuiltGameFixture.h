#pragma once
// The game as it ships: the build's scenes registered, and every manager those scenes
// hold forgotten before and after each test, so no test sees another's instances.
#include "GameTestFixture.h"
#include "core/DataManager.h"
#include "core/GameMgr.h"
#include "core/SkinManager.h"
#include "core/SoundManager.h"
#include "scenes/BuildScenes.h"
#include "stage/LevelMgr.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/render/RenderContext.h"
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
        RegisteredAdult();
    }
    // Most tests play as a registered adult, whom the registration panel leaves alone; a
    // test of a first start deletes this.
    static void RegisteredAdult() {
        // The minor-protection keys (its header would bring the UI kit into tests that serve TLS).
        ASSERT_TRUE(PlayerPrefs::SetInt("register_idcard", 1));
        ASSERT_TRUE(PlayerPrefs::SetInt("is_children", 0));
    }
    void TearDown() override {
        ResetAll();
        GameTestFixture::TearDown();
        SceneManager::ClearRegistry();
    }
    static void ResetAll() {
        ResetManagers<GameMgr, LevelDataMgr, AssetBundleManager, DataManager, CastleFactory, EnemyFactory, SoundManager,
                      SkinManager>();
    }
    // The frame as the window would show it now, drawn offscreen.
    static Image2D DrawnFrame() {
        auto ctx = RenderContext::CreateOffscreen();
        EXPECT_NE(ctx, nullptr);
        if (!ctx) return Image2D{};
        App::DrawFrame(*ctx);
        return ctx->Capture();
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
