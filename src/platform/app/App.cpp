#include "platform/app/App.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderContext.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"

namespace {

bool BudgetSpent(const AppOptions& o, int frames, double elapsed) {
    if (o.frames >= 0 && frames >= o.frames) return true;
    if (o.seconds >= 0 && elapsed >= o.seconds - 1e-9) return true;
    return false;
}

int Finish(const AppOptions& o, RenderContext* window) {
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

void DrawFrame(RenderContext& ctx) { UI::DrawFrame(ctx, Color::Black()); }

int Run(const AppOptions& o) {
    if (o.seed) Random::InitState(*o.seed);
    Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
    Input::SetPointerOverUIProvider([](Vector2 p) { return UI::IsOverGraphic(p); });

    if (o.headless) {
        // A virtual clock: exactly 1/60 s a frame, as fast as the CPU allows.
        const float dt = 1.0f / 60.0f;
        int frames = 0;
        if (o.frames < 0 && o.seconds < 0)
            Log::Warning("Headless run without --frames or --seconds: runs until the game quits");
        while (!BudgetSpent(o, frames, frames * static_cast<double>(dt)) && !Application::quitRequested()) {
            Input::BeginFrame();
            Engine::Frame(dt);
            frames++;
        }
        Log::Info("Headless run ended after {} frames", frames);
        return Finish(o, nullptr);
    }

    std::unique_ptr<RenderContext> window = RenderContext::CreateWindow(o.title);
    if (!window) return 1;
    Engine::SetDrawHook([ctx = window.get()] { App::DrawFrame(*ctx); });
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    auto last = start;
    int frames = 0;
    while (true) {
        double elapsed = std::chrono::duration<double>(clock::now() - start).count();
        if (BudgetSpent(o, frames, elapsed) || Application::quitRequested()) break;
        Input::BeginFrame();
        if (!window->PumpEvents()) break;
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        Engine::Frame(dt);
        window->Present();
        frames++;
        int fps = Application::targetFrameRate();
        if (fps > 0) {
            auto next = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(next);
        }
    }
    Engine::SetDrawHook(nullptr);
    int code = Finish(o, window.get());
    return code;
}

}  // namespace App
