// Cost of the in-game display: one frame of a time-keeping run with the display shown
// (its clock, climb and fever gauges, badge, stars and the hand hint), undrawn; and the
// canvases alone drawn at 720 x 1280 on the software renderer.
//
// Targets: the display's frame below 0.3 ms headless, its drawing below 2 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "BenchGame.h"
#include "content/Sounds.h"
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
#include "screens/MasterUIManager.h"
#include "stage/LevelMgr.h"

namespace {

using benchgame::Master;

// A time-keeping run under way, its enemies and traps stopped so the still knight lives,
// the display fully in with the hand hint showing.
bool DisplayShown() {
    if (!benchgame::BootToLobby([] {
            if (!ObscuredPrefs::SetInt("Stage", 6)) std::abort();
        }))
        return false;
    if (!benchgame::BuildChallenge(2)) return false;
    Master()->GameStart();
    Engine::RunFrames(70);
    Transform* root = ParroxUtils::GetLevelSceneRoot();
    if (Transform* e = root ? root->Find("Enemies") : nullptr)
        BroadcastMessage(e->gameObject(), "StopAttack", {}, SendMessageOptions::DontRequireReceiver);
    if (Transform* c = root ? root->Find("Castle") : nullptr)
        BroadcastMessage(c->gameObject(), "ActiveTrap", false, SendMessageOptions::DontRequireReceiver);
    Engine::RunFrames(60 * 4);
    GameObject* hint = GameObject::Find("Root/UI/UIFX/InGame/Tutorial/HandHint");
    return hint && hint->activeInHierarchy();
}

void BM_IngameRunFrameUndrawn(benchmark::State& state) {
    if (!DisplayShown()) {
        state.SkipWithError("the display is not up");
        return;
    }
    for (auto _ : state) {
        Input::BeginFrame();
        Engine::Frame(1.0f / 60.0f);
    }
    Tweens::KillAll();
    Engine::Reset();
}
BENCHMARK(BM_IngameRunFrameUndrawn)->Unit(benchmark::kMicrosecond);

// The same frame without the display: the difference is the display's own share.
void BM_RunFrameWithoutDisplay(benchmark::State& state) {
    if (!DisplayShown()) {
        state.SkipWithError("the display is not up");
        return;
    }
    GameObject::Find("Root/UI/UIFX/InGame")->SetActive(false);
    for (auto _ : state) {
        Input::BeginFrame();
        Engine::Frame(1.0f / 60.0f);
    }
    Tweens::KillAll();
    Engine::Reset();
}
BENCHMARK(BM_RunFrameWithoutDisplay)->Unit(benchmark::kMicrosecond);

void BM_IngameCanvasesDrawn(benchmark::State& state) {
    if (!DisplayShown()) {
        state.SkipWithError("the display is not up");
        return;
    }
    auto ctx = RenderContext::CreateOffscreen();
    if (!ctx) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (auto _ : state) {
        ctx->Clear(Color(0.4f, 0.6f, 0.9f, 1));  // the clear is the sky's; the canvases are measured
        UI::DrawAll(*ctx);
    }
    Tweens::KillAll();
    Engine::Reset();
}
BENCHMARK(BM_IngameCanvasesDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchgame::RunBenchmarks(argc, argv, "the display's share of a run frame below 300 us headless; its canvases drawn below 2000 us");
}
