// The level catalogue's two costs: caching every shipped level at start-up (through the
// real bundles the build packs) and choosing the levels of a stage.
//
// Targets: all shipped levels parsed in under 20 ms; a stage choice in under 50 us.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Random.h"
#include "platform/engine/Engine.h"
#include "stage/AssetBundleManager.h"
#include "stage/LevelDataMgr.h"

namespace {

std::filesystem::path g_tempDataDir;  // removed at exit; never the player's own data folder

LevelDataMgr& Catalogue() {
    static LevelDataMgr* mgr = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "parrox-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        g_tempDataDir = tmpl;
        Paths::SetDataDir(g_tempDataDir);
        Paths::SetStreamingAssetsDir(PARROX_BINARY_DIR "/assets");
        // Console printing is a development aid; the lines still reach the listeners.
        Log::SetConsoleLevel(LogLevel::Warning);
        Random::InitState(1);
        Engine::Reset();
        return Singleton<LevelDataMgr>::getInstance();
    }();
    return *mgr;
}

void BM_CachingAllLevel(benchmark::State& state) {
    LevelDataMgr& mgr = Catalogue();
    AssetBundleManager& bundles = *Singleton<AssetBundleManager>::getInstance();
    for (auto _ : state) {
        mgr.m_tuto_levelData.clear();
        mgr.m_normal_levelData.clear();
        mgr.m_hard_levelData.clear();
        bundles.tuto_stages.clear();
        bundles.normal_stages.clear();
        mgr.CachingAllLevel();
        benchmark::DoNotOptimize(mgr.m_normal_levelData.data());
    }
    const size_t levels = mgr.m_tuto_levelData.size() + mgr.m_normal_levelData.size();
    if (levels == 0) state.SkipWithError("no shipped levels: build the parrox_assets target first");
    state.counters["levels"] = static_cast<double>(levels);
    state.counters["target_ms"] = 20;
}
BENCHMARK(BM_CachingAllLevel)->Unit(benchmark::kMillisecond);

void BM_SetStageLevel(benchmark::State& state) {
    LevelDataMgr& mgr = Catalogue();
    int stage = 0;
    for (auto _ : state) {
        stage = stage % 1000 + 1;
        mgr.SetStageLevel(stage);
        benchmark::DoNotOptimize(mgr.m_cur_levelData.data());
    }
    state.counters["target_us"] = 50;
}
BENCHMARK(BM_SetStageLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::printf("Targets: every shipped level cached in under 20 ms; a stage choice in under 50 us.\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (!g_tempDataDir.empty()) std::filesystem::remove_all(g_tempDataDir, ec);
    return 0;
}
