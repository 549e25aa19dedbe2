// Cost of drawing: one frame of the splash (the logo held on black) and of the master
// scene (the lobby view of the tower with its sky and scenery), at 720 x 1280 on the
// offscreen software renderer, as headless screenshots and software-rendered windows draw
// them; and the start-up cost of making the logo.
//
// Targets: the splash below 1.5 ms a drawn frame, the master scene's lobby view below 4 ms,
// also with a 30-level challenge tower, its drifting clouds and four particle systems.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchGame.h"
#include "content/Art.h"
#include "platform/app/App.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/engine/Engine.h"
#include "core/ParroxUtils.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UI.h"
#include "scenes/BuildScenes.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"

namespace {

void Setup() {
    static bool done = [] {
        benchgame::OpenStore();
        return true;
    }();
    (void)done;
    Engine::Reset();
    scenes::RegisterBuildScenes();
}

void DrawFrames(benchmark::State& state) {
    auto ctx = RenderContext::CreateOffscreen();
    if (!ctx) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (int i = 0; i < 3; ++i) App::DrawFrame(*ctx);  // uploads and kept copies are made in the first frames
    for (auto _ : state) App::DrawFrame(*ctx);
}

// The splash in its hold: the logo at full white on the black backdrop.
void BM_DrawSplashFrame(benchmark::State& state) {
    Setup();
    SceneManager::LoadScene("Splash");
    Engine::RunFrames(60);  // past the fade-in
    DrawFrames(state);
    Engine::Reset();
}
BENCHMARK(BM_DrawSplashFrame)->Unit(benchmark::kMicrosecond);

// The master scene as the player first sees it.
void BM_DrawMasterFrame(benchmark::State& state) {
    Setup();
    SceneManager::LoadScene("Master");
    Engine::RunFrames(2);
    DrawFrames(state);
    Engine::Reset();
}
BENCHMARK(BM_DrawMasterFrame)->Unit(benchmark::kMicrosecond);

// The lobby view of the 30-level time-keeping tower: one frame as the game runs it (the
// clouds drift, four particle systems emit in view), then drawn.
void BM_DrawChallengeLobbyFrame(benchmark::State& state) {
    Setup();
    SceneManager::LoadScene("Master");
    auto built = [](size_t levels) {
        LevelMgr* mgr = ParroxUtils::GetLevelMgr();
        return mgr && mgr->m_listEnemyObjs.size() >= levels;
    };
    if (!Engine::RunUntil([&] { return built(1); }, 600)) {
        state.SkipWithError("the lobby tower was not built");
        return;
    }
    LevelDataMgr::getInstance()->SetTovikLevel(2);
    Object::FindObjectOfType<LevelGenerator>()->ReloadLevelScene();
    if (!Engine::RunUntil([&] { return built(30); }, 600)) {
        state.SkipWithError("the challenge tower was not built");
        return;
    }
    const Vector3 c = Camera::main() ? Camera::main()->transform().position() : Vector3(0, 3.5f, -10);
    for (int i = 0; i < 4; ++i) {
        GameObject& g = GameObject::Create("BenchParticles");
        g.transform().SetPosition({-1.5f + i * 1.0f, c.y - 2 + i, -3});
        auto& ps = g.AddComponent<ParticleSystem>();
        ps.rateOverTime = 30;
        ps.startLifetime = MinMax{1.0f};
        ps.startSpeed = MinMax{1.5f};
        ps.startSize = MinMax{0.15f};
        ps.Play();
    }
    Engine::RunFrames(60);
    auto ctx = RenderContext::CreateOffscreen();
    if (!ctx) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (int i = 0; i < 3; ++i) App::DrawFrame(*ctx);
    for (auto _ : state) {
        Engine::RunFrames(1);
        App::DrawFrame(*ctx);
    }
    Engine::Reset();
}
BENCHMARK(BM_DrawChallengeLobbyFrame)->Unit(benchmark::kMicrosecond);

// The procedural pictures, made once at start-up.
void BM_MakeMakerLogo(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::MakerLogo());
}
BENCHMARK(BM_MakeMakerLogo)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Targets: one drawn frame of the splash below 1500 us, of the master scene below 4000 us (both lobby cases)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Engine::Reset();
    Prefs::Close();
    RemoveBenchDataDir();
    return 0;
}
