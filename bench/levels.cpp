// The level catalogue's costs: caching every shipped level at start-up (through the
// real bundles the build packs), parsing the level texts into records, and choosing
// the levels of a stage. A bare JSON parse of the same bytes runs beside them as the
// yardstick: the catalogue should cost at most 1.5 times that parse.
//
// The machine's load moves single runs; for the ratios run with
//   --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// and the medians are compared.
//
// Targets: all shipped levels cached in under 20 ms; a stage choice in under 50 us;
// parsing into records (with or without the bundles) within 1.5x the bare parse.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BenchDataDir.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Random.h"
#include "platform/engine/Engine.h"
#include "stage/AssetBundleManager.h"
#include "stage/LevelDataMgr.h"

namespace {

LevelDataMgr& Catalogue() {
    static LevelDataMgr* mgr = [] {
        BenchDataDir();
        Random::InitState(1);
        Engine::Reset();
        return Singleton<LevelDataMgr>::getInstance();
    }();
    return *mgr;
}

// The shipped level texts with their names, as the bundles hold them.
struct LevelText {
    std::string name;
    std::string bytes;
};
const std::vector<LevelText>& ShippedTexts() {
    static const std::vector<LevelText> texts = [] {
        Catalogue();
        AssetBundleManager& bundles = *Singleton<AssetBundleManager>::getInstance();
        std::vector<LevelText> out;
        for (const auto* stages : {&bundles.tuto_stages, &bundles.normal_stages})
            for (const auto& [k, asset] : *stages) out.push_back({asset.name, asset.bytes});
        return out;
    }();
    return texts;
}

size_t TotalBytes(const std::vector<LevelText>& texts) {
    size_t n = 0;
    for (const LevelText& t : texts) n += t.bytes.size();
    return n;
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

// The bundles alone: opening both and loading every level text out of them.
void BM_ReadBundles(benchmark::State& state) {
    Catalogue();
    AssetBundleManager& bundles = *Singleton<AssetBundleManager>::getInstance();
    for (auto _ : state) {
        bundles.tuto_stages.clear();
        bundles.normal_stages.clear();
        bundles.GetStageAssetBundle("tuto");
        bundles.GetStageAssetBundle("normal");
        benchmark::DoNotOptimize(bundles.normal_stages.size());
    }
}
BENCHMARK(BM_ReadBundles)->Unit(benchmark::kMicrosecond);

// The yardstick: nlohmann's own parse of every shipped level text, the result dropped.
void BM_BareJsonParse(benchmark::State& state) {
    const auto& texts = ShippedTexts();
    if (texts.empty()) state.SkipWithError("no shipped levels: build the parrox_assets target first");
    for (auto _ : state) {
        for (const LevelText& t : texts) {
            nlohmann::json j = nlohmann::json::parse(t.bytes);
            benchmark::DoNotOptimize(j);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes(texts)));
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMicrosecond);

// The same bytes read into level records, as caching does once the bundles are open.
void BM_CacheLevelTexts(benchmark::State& state) {
    LevelDataMgr& mgr = Catalogue();
    const auto& texts = ShippedTexts();
    if (texts.empty()) state.SkipWithError("no shipped levels: build the parrox_assets target first");
    std::vector<LevelDataPtr> list;
    list.reserve(texts.size());
    for (auto _ : state) {
        list.clear();
        for (const LevelText& t : texts) mgr.CacheLevel(list, t.bytes, t.name);
        benchmark::DoNotOptimize(list.data());
    }
    size_t loaded = 0;
    for (const LevelDataPtr& level : list) loaded += level != nullptr;
    if (loaded != texts.size()) state.SkipWithError("a shipped level failed to read");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes(texts)));
}
BENCHMARK(BM_CacheLevelTexts)->Unit(benchmark::kMicrosecond);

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

// Prints the catalogue's costs as multiples of the bare parse once every run is in.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the medians count; a lone run counts as it is.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_seconds[name] = Seconds(run);
                m_median.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !m_median.count(name)) {
                m_seconds[name] = Seconds(run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto bare = m_seconds.find("BM_BareJsonParse");
        if (bare == m_seconds.end() || bare->second <= 0) return;
        for (const char* name : {"BM_CacheLevelTexts", "BM_CachingAllLevel"}) {
            auto it = m_seconds.find(name);
            if (it != m_seconds.end())
                std::printf("%s / BM_BareJsonParse = %.2fx (target at most 1.5x)\n", name, it->second / bare->second);
        }
    }

private:
    static double Seconds(const Run& run) {
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    std::map<std::string, double> m_seconds;
    std::set<std::string> m_median;
};

}  // namespace

int main(int argc, char** argv) {
    std::printf(
        "Targets: every shipped level cached in under 20 ms; a stage choice in under 50 us; the catalogue's "
        "parse within 1.5x a bare JSON parse of the same bytes.\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;  // plain text: the figures end up in logs and reports
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    RemoveBenchDataDir();
    return 0;
}
