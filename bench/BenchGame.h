#pragma once
// The shipped game booted for a benchmark, as the program starts it: its first scene,
// through the splash to the lobby with the stored stage's tower built. The store, audio
// and physics are set up once a process; each boot starts from an engine reset.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "BenchDataDir.h"
#include "content/Sounds.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "minors/ForChildrenManager.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "scenes/BuildScenes.h"
#include "stage/LevelMgr.h"

namespace benchgame {

inline MasterManager* Master() { return MasterManager::Find(); }

// The benchmark's own store, as a registered adult keeps it: no registration panel over
// the lobby.
inline void OpenStore() {
    if (!Prefs::Open(BenchDataDir())) std::abort();
    if (!PlayerPrefs::SetInt(ForChildrenManager::IS_REGISTER_ID_CARD, 1)) std::abort();
}

// beforeLoad runs after the reset, before the first scene loads (to store a stage).
inline bool BootToLobby(const std::function<void()>& beforeLoad = {}) {
    static bool once = [] {
        OpenStore();
        Audio::Init(true);
        content::RegisterSounds();
        Physics::Install();
        return true;
    }();
    (void)once;
    Tweens::KillAll();
    Engine::Reset();
    App::InstallFrameHooks();
    Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
    Random::InitState(7);
    scenes::RegisterBuildScenes();
    if (beforeLoad) beforeLoad();
    SceneManager::LoadScene(0);
    return Engine::RunUntil([] {
        LevelMgr* mgr = ParroxUtils::GetLevelMgr();
        MasterManager* m = Master();
        return mgr && !mgr->m_listEnemyObjs.empty() && m && m->m_bLobby && GameObject::Find("SplashScene") == nullptr;
    }, 900);
}

// From the lobby: a challenge's tower of 30 levels built and the return's curtain gone.
inline bool BuildChallenge(int mode) {
    MasterManager* m = Master();
    if (!m) return false;
    m->SetTovikGame(mode);
    if (!Engine::RunUntil([] {
            LevelMgr* mgr = ParroxUtils::GetLevelMgr();
            return mgr && mgr->m_listEnemyObjs.size() == 30;
        }, 600))
        return false;
    Engine::RunFrames(240);  // the return's curtain and fades
    return true;
}

// A game benchmark program's main: its targets, its benchmarks, then everything put away.
inline int RunBenchmarks(int argc, char** argv, const char* targets) {
    benchmark::Initialize(&argc, argv);
    std::printf("Targets: %s\n", targets);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Tweens::KillAll();
    Engine::Reset();
    Audio::Shutdown();
    Prefs::Close();
    RemoveBenchDataDir();
    return 0;
}

}  // namespace benchgame
