// Cost of playing: a whole 30-level challenge run by the tests' autoplayer, headless
// (game seconds per real second), and one frame of a run with 20 projectiles in the air,
// undrawn and drawn at 720 x 1280 on the software renderer.
//
// Targets: the run at least 300 times faster than real time; a frame below 0.5 ms
// undrawn, below 4 ms drawn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../tests/game/AutoPlayer.h"
#include "BenchGame.h"
#include "content/Sounds.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/render/RenderContext.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "scenes/BuildScenes.h"
#include "screens/MasterUIManager.h"
#include "stage/Enemy.h"
#include "stage/LevelMgr.h"
#include "stage/Projectile.h"

namespace {

using benchgame::Master;

// The game as the program starts it, at the lobby with the 30-level tower built.
bool StartChallenge() {
    Settings::SetString("android.video_seconds", "0");  // the stand-in video answers at once
    if (!benchgame::BootToLobby()) return false;
    // A player reaches the challenges at stage 6 (the lesson pop-up of stages 1 and 2 does not show).
    GameMgr* game = Object::FindObjectOfType<GameMgr>();
    if (!game) return false;
    game->SetStage(6);
    if (!benchgame::BuildChallenge(2)) return false;
    Master()->GameStart();
    return true;
}

// The revive panel's video offer taken, as the revive test does; false when the run did not
// come back.
bool ReviveAfterTheVideo() {
    auto panelIs = [](MASTER_UI_PANEL p) {
        MasterManager* m = Master();
        return m && m->m_UIManager && m->m_UIManager->CurrentPanel() == p;
    };
    if (!Engine::RunUntil([&] { return panelIs(MASTER_UI_PANEL::REVIVE); }, 300)) return false;
    Master()->Revive();
    if (!Engine::RunUntil([&] { return panelIs(MASTER_UI_PANEL::REVIVE_AWAIT); }, 600)) return false;
    Engine::RunFrames(30);
    Master()->GameStart();
    return true;
}

// Where everything that collides ended up, hashed (FNV-1a over the exact bits of every
// collider's and body's world pose, and the frame count): a speed-up must leave it as it was.
// PARROX_RUN_FINGERPRINT=1 prints it after each run.
uint32_t RunFingerprint(int frames) {
    uint32_t h = 2166136261u;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    };
    mix(&frames, sizeof frames);
    auto pose = [&](const Transform& t) {
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        mix(&p, sizeof p);
        mix(&q, sizeof q);
    };
    for (Collider* c : Object::FindObjectsOfType<Collider>()) pose(c->transform());
    for (Rigidbody* r : Object::FindObjectsOfType<Rigidbody>()) {
        pose(r->transform());
        const Vector3 v = r->velocity();
        mix(&v, sizeof v);
    }
    return h;
}

void BM_ChallengeRunByTheAutoplayer(benchmark::State& state) {
    const char* printFingerprint = std::getenv("PARROX_RUN_FINGERPRINT");
    double gameSeconds = 0, realSeconds = 0;
    int cleared = 0, revived = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!StartChallenge()) {
            state.SkipWithError("the challenge tower was not built");
            return;
        }
        state.ResumeTiming();
        autoplay::AutoPlayer player;
        int frames = 0;
        bool revive = true;  // a run gets one revive, as a player who watches the video
        double seconds = 0;
        auto t0 = std::chrono::steady_clock::now();
        Handle<MasterManager> master;  // looked up again only when it went
        for (; frames < 60 * 600; ++frames) {
            player.Frame();
            if (!master) master = Master();
            MasterManager* m = master.get();
            if (m && m->m_bCleared) {
                ++cleared;
                break;
            }
            Player* k = player.Knight();
            if (!k || !k->_IsDead()) continue;
            if (!revive || !m) break;  // counted as far as it went
            // The revive's panels and video are not the run's work: off the clock.
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.PauseTiming();
            revive = false;
            const bool back = ReviveAfterTheVideo();
            state.ResumeTiming();
            t0 = std::chrono::steady_clock::now();
            if (!back) break;
            ++revived;
        }
        realSeconds += seconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gameSeconds += frames / 60.0;
        if (printFingerprint && std::strcmp(printFingerprint, "1") == 0) {
            state.PauseTiming();
            std::fprintf(stderr, "run fingerprint %08x (%d frames)\n", RunFingerprint(frames), frames);
            state.ResumeTiming();
        }
    }
    state.counters["game_per_real"] = realSeconds > 0 ? gameSeconds / realSeconds : 0;
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["cleared"] = cleared;
    state.counters["revived"] = revived;
    Tweens::KillAll();
    Engine::Reset();
}
BENCHMARK(BM_ChallengeRunByTheAutoplayer)->Unit(benchmark::kMillisecond)->Iterations(2);

// A run under way with 20 projectiles in the air (thrown upward, away from the knight).
bool MidRunWithProjectiles() {
    if (!StartChallenge()) return false;
    autoplay::AutoPlayer player;
    for (int i = 0; i < 60 * 4; ++i) player.Frame();
    GameObject* flying = GameObject::Find("Flying");
    LevelMgr* mgr = ParroxUtils::GetLevelMgr();
    if (!flying || !mgr) return false;
    auto* enemy = mgr->m_listEnemyObjs.front()->GetComponent<Enemy>();
    if (!enemy || !enemy->m_template_Projectile) return false;
    Player* k = player.Knight();
    for (int i = 0; i < 20; ++i) {
        const Vector3 at = k->transform().position() + Vector3(-1.5f + 0.15f * i, 3 + 0.2f * i, -2);
        GameObject& g = ObjectPool::Spawn(*enemy->m_template_Projectile, &flying->transform(), at, Quaternion(1, 0, 0, 0));
        auto* p = g.GetComponent<Projectile>();
        if (p) p->Launch(0.5f * p->_Mass(), Vector3(0, 1, 0));
    }
    return true;
}

void BM_RunFrameUndrawn(benchmark::State& state) {
    if (!MidRunWithProjectiles()) {
        state.SkipWithError("no run under way");
        return;
    }
    for (auto _ : state) {
        Input::BeginFrame();
        Input::FeedKey(KeyCode::Space, false);
        Engine::Frame(1.0f / 60.0f);
    }
    Tweens::KillAll();
    Engine::Reset();
}
BENCHMARK(BM_RunFrameUndrawn)->Unit(benchmark::kMicrosecond);

void BM_RunFrameDrawn(benchmark::State& state) {
    if (!MidRunWithProjectiles()) {
        state.SkipWithError("no run under way");
        return;
    }
    auto ctx = RenderContext::CreateOffscreen();
    if (!ctx) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (int i = 0; i < 3; ++i) App::DrawFrame(*ctx);
    for (auto _ : state) {
        Input::BeginFrame();
        Input::FeedKey(KeyCode::Space, false);
        Engine::Frame(1.0f / 60.0f);
        App::DrawFrame(*ctx);
    }
    Tweens::KillAll();
    Engine::Reset();
}
BENCHMARK(BM_RunFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchgame::RunBenchmarks(argc, argv,
                                    "the challenge run at least 300x real time (game_per_real); a run frame below "
                                    "500 us undrawn, below 4000 us drawn");
}
