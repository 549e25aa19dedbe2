// Cost of the master scene's frame during a run with a coin fly-in of 50 tokens in the
// air (a new burst of 1,500 coins every second keeps about 50 flying), undrawn and drawn
// at 720 x 1280 on the software renderer.
//
// Targets: below 0.3 ms undrawn, below 2 ms drawn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "BenchGame.h"
#include "content/Sounds.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderContext.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"
#include "scenes/BuildScenes.h"
#include "screens/UICollectToken.h"
#include "stage/LevelMgr.h"

namespace {

constexpr int kBurstEvery = 60;  // frames: one burst a second, each 1 s in flight
constexpr int kBurstCoins = 1500;

using benchgame::Master;

// A stage run under way, with a coin counter to fly to, and the first bursts in the air.
bool RunWithFlyIn(bool flyIn) {
    if (!benchgame::BootToLobby()) return false;
    Master()->StageGameStart();
    Engine::RunFrames(120);  // the in-game panel's fade, the enemies awake
    // The run's coin counter: a target at the top left of the in-game panel.
    GameObject* inGame = GameObject::Find("Root/UI/UIFX/InGame");
    if (!inGame) return false;
    GameObject& target = UI::CreateElement(*inGame, "CoinSprite");
    RectTransform& rt = *target.GetComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.anchoredPosition = {80, -80};
    rt.sizeDelta = {60, 60};
    for (int i = 0; i < 2 * kBurstEvery; ++i) {
        if (flyIn && i % kBurstEvery == 0) GameMgr::getInstance()->AddCoinEffect(kBurstCoins, {360, 500, 0});
        Engine::Frame(1.0f / 60.0f);
    }
    return true;
}

int Flying() {
    int n = 0;
    if (GameObject* fx = GameObject::Find("EffectPanel"))
        for (int i = 0; i < fx->transform().childCount(); ++i)
            if (fx->transform().GetChild(i)->gameObject().activeSelf()) ++n;
    return n;
}

enum class Draw { None, Whole, CanvasesOnly };

template <Draw kDraw, bool kFlyIn = true>
void FlyInFrame(benchmark::State& state) {
    if (!RunWithFlyIn(kFlyIn)) {
        state.SkipWithError("no run under way");
        return;
    }
    auto ctx = kDraw != Draw::None ? RenderContext::CreateOffscreen() : nullptr;
    if (kDraw != Draw::None && !ctx) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    int frame = 0;
    long tokens = 0;
    for (auto _ : state) {
        if (kFlyIn && frame++ % kBurstEvery == 0) GameMgr::getInstance()->AddCoinEffect(kBurstCoins, {360, 500, 0});
        Input::BeginFrame();
        Engine::Frame(1.0f / 60.0f);
        if constexpr (kDraw == Draw::Whole) App::DrawFrame(*ctx);
        if constexpr (kDraw == Draw::CanvasesOnly) UI::DrawFrame(*ctx, Color::Black());
        state.PauseTiming();
        tokens += Flying();
        state.ResumeTiming();
    }
    state.counters["tokens_in_flight"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
    Tweens::KillAll();
    Engine::Reset();
}

void BM_RunFrameWithFlyInUndrawn(benchmark::State& state) { FlyInFrame<Draw::None>(state); }
void BM_RunFrameWithFlyInDrawn(benchmark::State& state) { FlyInFrame<Draw::Whole>(state); }
BENCHMARK(BM_RunFrameWithFlyInUndrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameWithFlyInDrawn)->Unit(benchmark::kMicrosecond);
// The screens alone (every canvas, the tokens included) over a plain background.
void BM_RunFrameWithFlyInCanvasesDrawn(benchmark::State& state) { FlyInFrame<Draw::CanvasesOnly>(state); }
BENCHMARK(BM_RunFrameWithFlyInCanvasesDrawn)->Unit(benchmark::kMicrosecond);
// The same run without the fly-in: what the tokens themselves cost.
void BM_RunFrameNoFlyInUndrawn(benchmark::State& state) { FlyInFrame<Draw::None, false>(state); }
void BM_RunFrameNoFlyInDrawn(benchmark::State& state) { FlyInFrame<Draw::Whole, false>(state); }
BENCHMARK(BM_RunFrameNoFlyInUndrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameNoFlyInDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchgame::RunBenchmarks(argc, argv, "a run frame with a 50-token fly-in below 300 us undrawn, below 2000 us drawn");
}
