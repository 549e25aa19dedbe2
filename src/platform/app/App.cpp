#include "platform/app/App.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include "platform/app/InputScript.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Engine.h"
#include "platform/render/Animation.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneDraw.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"

namespace {

// Ctrl+C and SIGTERM end the run as closing the window does: the handler only sets the
// flag, the loop sees it at the next frame.
std::atomic<int> g_quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnQuitSignal(int sig) { g_quitSignal.store(sig); }

// Installed for the loop (or from the program's first line on, by CatchQuitSignals); the
// previous handlers come back after it, so a second Ctrl+C during shutdown ends the process
// at once.
struct sigaction g_oldInt {};
struct sigaction g_oldTerm {};
bool g_signalsInstalled = false;

void InstallQuitHandlers() {
    if (g_signalsInstalled) return;
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
    g_signalsInstalled = true;
}

class QuitSignals {
public:
    // A signal caught since CatchQuitSignals still counts: the loop ends at its first check.
    QuitSignals() {
        if (g_signalsInstalled) return;
        g_quitSignal.store(0);
        InstallQuitHandlers();
    }
    ~QuitSignals() { Restore(); }
    void Restore() {
        if (!g_signalsInstalled) return;
        sigaction(SIGINT, &g_oldInt, nullptr);
        sigaction(SIGTERM, &g_oldTerm, nullptr);
        g_signalsInstalled = false;
    }
    static int caught() { return g_quitSignal.load(); }
};

const char* SignalName(int sig) { return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "a signal"; }

// Saves the shots the script asked for in this frame; false when one could not be saved.
bool SaveShots(InputScript* script, RenderContext* window) {
    if (!script) return true;
    bool ok = true;
    for (const std::string& name : script->TakeShots()) {
        std::unique_ptr<RenderContext> own;
        RenderContext* ctx = window;
        if (!ctx) {
            // Headless frames are not drawn: this one is, for the picture.
            own = RenderContext::CreateOffscreen();
            ctx = own.get();
            if (ctx) App::DrawFrame(*ctx);
        }
        Status st = ctx ? ctx->SavePNG(name) : Status::Fail("no screen to draw on");
        if (st) {
            Log::Info("Screenshot saved to {}", name);
        } else {
            Log::Error("Screenshot {} not saved: {}", name, st.error());
            ok = false;
        }
    }
    return ok;
}

bool BudgetSpent(const AppOptions& o, int frames, double elapsed) {
    if (o.frames >= 0 && frames >= o.frames) return true;
    if (o.seconds >= 0 && elapsed >= o.seconds - 1e-9) return true;
    return false;
}

int Finish(const AppOptions& o, RenderContext* window, const std::string& why) {
    Log::Info("Quit: {}", why);
    Engine::SendApplicationQuit();
    int code = 0;
    if (!o.screenshot.empty()) {
        // The final state, drawn once more: in a window the back buffer after Present is gone.
        std::unique_ptr<RenderContext> shot;
        RenderContext* ctx = window;
        if (!ctx) {
            shot = RenderContext::CreateOffscreen();
            ctx = shot.get();
        }
        if (ctx) {
            App::DrawFrame(*ctx);
            Status st = ctx->SavePNG(o.screenshot);
            if (st) Log::Info("Screenshot saved to {}", o.screenshot);
            else {
                Log::Error("{}", st.error());
                code = 1;
            }
        } else {
            code = 1;
        }
    }
    return code;
}

}  // namespace

namespace App {

void CatchQuitSignals() {
    g_quitSignal.store(0);
    InstallQuitHandlers();
    // A launcher may have left them blocked: then Ctrl+C would never reach us.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void InstallFrameHooks() {
    // Persistent: engine resets (tests, a second run) keep the slot wired, and it is wired once.
    static const int s_animationHook = Engine::AddFrameHook(
        FrameSlot::Animation,
        [](float scaled, float unscaled) {
            Animation::Update(scaled, unscaled);
            Particles::Update(scaled, unscaled);
        },
        HookLife::Persistent);
    (void)s_animationHook;
}

void DrawFrame(RenderContext& ctx) {
    // The world's cameras in depth order, then the canvases; black under the canvases
    // when no camera is enabled. Between the two, whatever films the world alone.
    UI::DrawFrame(ctx, [](RenderContext& c) {
        if (!SceneDraw::DrawCameras(c)) c.Clear(Color::Black());
        SceneDraw::CamerasDrawn(c);
    });
}

int Run(const AppOptions& o) {
    QuitSignals signals;
    if (o.seed) Random::InitState(*o.seed);
    InstallFrameHooks();
    Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
    Input::SetPointerOverUIProvider([](Vector2 p) { return UI::IsOverGraphic(p); });

    std::optional<InputScript> script;
    if (!o.script.empty()) {
        Result<InputScript> loaded = InputScript::Load(o.script);
        if (!loaded) {
            Log::Error("{}", loaded.error());
            return 2;
        }
        script = std::move(*loaded);
    }
    const bool noBudget = o.frames < 0 && o.seconds < 0;
    bool shotsOk = true;

    // Why the loop ended, for the log; empty while it runs.
    auto stopReason = [&o, &script, noBudget](int frames, double elapsed) -> std::string {
        if (int sig = QuitSignals::caught()) return fmt::format("{} received", SignalName(sig));
        if (Application::quitRequested()) return "the game asked to quit";
        if (BudgetSpent(o, frames, elapsed)) return fmt::format("budget spent after {} frames", frames);
        if (script && noBudget && script->finished()) return fmt::format("the input script ended after {} frames", frames);
        return {};
    };

    if (o.headless) {
        // A virtual clock: exactly 1/60 s a frame, as fast as the CPU allows.
        const float dt = 1.0f / 60.0f;
        int frames = 0;
        if (noBudget && !script)
            Log::Warning("Headless run without --frames or --seconds: runs until the game quits (or Ctrl+C)");
        std::string why;
        while ((why = stopReason(frames, frames * static_cast<double>(dt))).empty()) {
            Input::BeginFrame();
            if (script) script->BeforeFrame(frames * static_cast<double>(dt));
            Engine::Frame(dt);
            shotsOk = SaveShots(script ? &*script : nullptr, nullptr) && shotsOk;
            frames++;
        }
        signals.Restore();
        Log::Info("Headless run ended after {} frames", frames);
        const int code = Finish(o, nullptr, why);
        return code ? code : shotsOk ? 0 : 1;
    }

    std::unique_ptr<RenderContext> window = RenderContext::CreateWindow(o.title);
    if (!window) return 1;
    Engine::SetDrawHook([ctx = window.get()] { App::DrawFrame(*ctx); });
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    auto last = start;
    int frames = 0;
    std::string why;
    while (true) {
        double elapsed = std::chrono::duration<double>(clock::now() - start).count();
        if (!(why = stopReason(frames, elapsed)).empty()) break;
        Input::BeginFrame();
        if (!window->PumpEvents()) {
            why = "the window was closed";
            break;
        }
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (script) script->BeforeFrame(elapsed);
        Engine::Frame(dt);
        shotsOk = SaveShots(script ? &*script : nullptr, window.get()) && shotsOk;
        window->Present();
        frames++;
        int fps = Application::targetFrameRate();
        if (fps > 0) {
            auto next = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(next);
        }
    }
    signals.Restore();
    Engine::SetDrawHook(nullptr);
    int code = Finish(o, window.get(), why);
    return code ? code : shotsOk ? 0 : 1;
}

}  // namespace App
