// Cost of filming the game: what one captured frame holds up the main thread at 720 x 1280
// on the offscreen software renderer (reading the camera's viewport back and handing it to
// the worker), and what the worker then spends: shrinking it to 240 x 426, and choosing a
// palette and writing one GIF frame.
//
// Target: a captured frame holds the main thread for a fraction of a millisecond (below 0.5 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchDataDir.h"
#include "platform/app/App.h"
#include "platform/engine/Engine.h"
#include "platform/media/GifEncode.h"
#include "platform/media/GifRecorder.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneDraw.h"

namespace {

// A camera over a few flat-shaded boxes, drawn once: the capture reads whatever is there.
Camera& BuildScene() {
    Engine::Reset();
    GameObject& g = GameObject::Create("Camera");
    g.transform().SetPosition({0, 0, -10});
    Camera& cam = g.AddComponent<Camera>();
    cam.orthographicSize = 5;
    for (int i = 0; i < 8; ++i) {
        GameObject& box = GameObject::Create("Box");
        box.transform().SetPosition({-2.0f + (i % 4) * 1.3f, -3.0f + (i / 4) * 4.0f, 0});
        box.AddComponent<MeshFilter>().mesh = MeshBuilder::Box({1, 1.5f, 1});
        box.AddComponent<MeshRenderer>().SetSharedMaterial(MakeMaterial(Color(0.2f + 0.1f * i, 0.5f, 0.3f, 1)));
    }
    return cam;
}

// The main thread's share of one due capture: the read-back and the hand-over. The worker
// is let catch up outside the timing, as it does between captures in real time (a capture
// every 33 ms, a shrink in a few).
void BM_CaptureOnMainThread(benchmark::State& state) {
    BenchDataDir();
    auto ctx = RenderContext::CreateOffscreen();
    if (!ctx) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    Camera& cam = BuildScene();
    App::DrawFrame(*ctx);
    GifRecorder recorder(&cam, GifRecorderSettings::ForScreen());
    recorder.Record();
    PixelReadback flush;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Frame(1.0f / 30);  // a new frame, due for a capture
        recorder.WaitForFrames();
        // The picture just drawn, as the capture finds it in a frame; SDL's queued draws are
        // run first (a read flushes them), as the canvases' draws would in the game.
        SceneDraw::DrawCameras(*ctx);
        if (!ctx->ReadPixels({0, 0, 1, 1}, flush)) state.SkipWithError("read failed");
        state.ResumeTiming();
        SceneDraw::CamerasDrawn(*ctx);
    }
    recorder.WaitForFrames();
    if (recorder.frameCount() == 0) state.SkipWithError("nothing was captured");
    recorder.Reset();
    Engine::Reset();
}
BENCHMARK(BM_CaptureOnMainThread)->Unit(benchmark::kMicrosecond);

// The read-back alone, for comparison with the whole hand-over.
void BM_ReadViewport(benchmark::State& state) {
    auto ctx = RenderContext::CreateOffscreen();
    if (!ctx) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    PixelReadback px;
    for (auto _ : state) {
        Status st = ctx->ReadPixels({0, 0, RenderContext::kLogicalWidth, RenderContext::kLogicalHeight}, px);
        benchmark::DoNotOptimize(px.argb.data());
        if (!st) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadViewport)->Unit(benchmark::kMicrosecond);

// The worker: one viewport shrunk by the box filter.
void BM_DownscaleOnWorker(benchmark::State& state) {
    PixelReadback px;
    px.width = RenderContext::kLogicalWidth;
    px.height = RenderContext::kLogicalHeight;
    px.argb.resize(static_cast<size_t>(px.width) * px.height);
    for (size_t i = 0; i < px.argb.size(); ++i) px.argb[i] = 0xff000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    Image2D dst(240, 426);
    for (auto _ : state) {
        GifEncode::Downscale(px, dst);
        benchmark::DoNotOptimize(dst.pixels.data());
    }
}
BENCHMARK(BM_DownscaleOnWorker)->Unit(benchmark::kMicrosecond);

// The encoder: a second of recording (30 frames of the scene: palettes, mapping, compression);
// its items a second are frames a second.
void BM_EncodeThirtyFrames(benchmark::State& state) {
    auto ctx = RenderContext::CreateOffscreen();
    if (!ctx) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    BuildScene();
    App::DrawFrame(*ctx);
    PixelReadback px;
    if (!ctx->ReadPixels({0, 0, RenderContext::kLogicalWidth, RenderContext::kLogicalHeight}, px)) {
        state.SkipWithError("read failed");
        return;
    }
    std::vector<std::shared_ptr<const Image2D>> frames;
    for (int i = 0; i < 30; ++i) {
        auto img = std::make_shared<Image2D>(240, 426);
        GifEncode::Downscale(px, *img);
        for (int y = 0; y < 40; ++y) img->At((i * 7 + y) % 240, y + 100) = 0xff0000ffu;  // something moves
        frames.push_back(img);
    }
    for (auto _ : state) {
        auto bytes = GifEncode::Encode(frames, {});
        benchmark::DoNotOptimize(bytes.ok());
    }
    state.SetItemsProcessed(state.iterations() * 30);
    Engine::Reset();
}
BENCHMARK(BM_EncodeThirtyFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Target: a captured frame holds the main thread below 500 us\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveBenchDataDir();
    return 0;
}
