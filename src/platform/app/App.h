#pragma once
// The loop that drives the engine, in a window or headless.
#include <cstdint>
#include <optional>
#include <string>

struct AppOptions {
    bool headless = false;
    int frames = -1;       // stop after this many frames (-1: no budget)
    double seconds = -1;   // stop after this much time (game clock headless, real time in a window)
    std::optional<uint32_t> seed;
    std::string screenshot;  // save the last drawn frame as PNG at exit
    std::string script;      // an input script (InputScript.h); without a budget the run ends with it
    std::string title = "Parrox";
};

class RenderContext;

namespace App {
// Ctrl+C and SIGTERM from now on end the coming Run cleanly (at its first frame, if they came
// before it) instead of killing the process. The program's first call; Run installs them
// itself otherwise.
void CatchQuitSignals();
// Wires the drawing module's per-frame steps (animators, skeletons, particles, trails) into
// the engine's animation slot, once for the process. Run calls it.
void InstallFrameHooks();
// One frame's picture: the enabled cameras in depth order (black without any), then the
// canvases of the loaded scenes.
void DrawFrame(RenderContext& ctx);
// Runs until the window is closed, the game quits or the budget is spent; runs the quit
// callbacks; returns the process exit code.
int Run(const AppOptions& options);
}  // namespace App
