// Cost of drawing: one frame of the splash (the logo held on black) and of the master
// scene (the lobby view of the tower with its sky and scenery), at 720 x 1280 on the
// offscreen software renderer, as headless screenshots and software-rendered windows draw
// them; and the start-up cost of making the logo.
//
// Targets: the splash below 1.5 ms a drawn frame, the master scene's lobby view below 4 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchDataDir.h"
#include "content/Art.h"
#include "platform/app/App.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderContext.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UI.h"
#include "scenes/BuildScenes.h"

namespace {

void Setup() {
    static bool done = [] {
        if (!Prefs::Open(BenchDataDir())) std::abort();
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

// The procedural pictures, made once at start-up.
void BM_MakeMakerLogo(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::MakerLogo());
}
BENCHMARK(BM_MakeMakerLogo)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Targets: one drawn frame of the splash below 1500 us, of the master scene below 4000 us\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Engine::Reset();
    Prefs::Close();
    RemoveBenchDataDir();
    return 0;
}
