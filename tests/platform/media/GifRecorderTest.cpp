// The GIF recorder against the offscreen software renderer: frames at 30 a second of real
// time from the bound camera only, a ring of the last five seconds, pause and resume, and
// saves that decode back, report on the main thread and survive resets and dead owners.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <unistd.h>

#include "GifDecode.h"
#include "platform/app/App.h"
#include "platform/base/Paths.h"
#include "platform/media/GifRecorder.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UI.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const Color kSky(0.2f, 0.4f, 0.6f, 1), kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

// Packs a colour as 0xRRGGBB, the layout of a decoded GIF's pixels; kSky becomes 0x336699.
uint32_t Rgb(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    return b(c.r) << 16 | b(c.g) << 8 | b(c.b);
}

// Each channel within tol.
bool Close(uint32_t a, uint32_t b, int tol = 6) {
    // Compares the three low bytes one by one, so it works for any channel order as long as both
    // words share it. The top byte is ignored.
    for (int s : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> s) & 0xff) - static_cast<int>((b >> s) & 0xff)) > tol) return false;
    return true;
}

// Gives each test a fresh engine, an offscreen context and a temporary data folder where saves
// land in "gifs". Tests build their scene with MakeCamera and MakeQuad, then film it through
// MakeRecorder; rendering can be switched off with DrawFrames.
class GifRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        RenderSettings::Reset();
        dir = MakeTempDir("parrox-media");
        ASSERT_FALSE(dir.empty());
        oldDataDir = Paths::DataDir();
        Paths::SetDataDir(dir);
        ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        DrawFrames(true);
    }
    void TearDown() override {
        // The recorder goes first, while the engine, the context and the data folder it works with
        // are still there.
        recorder.reset();
        Engine::Reset();
        RenderSettings::Reset();
        Paths::SetDataDir(oldDataDir);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Without the hook the engine still runs its frames but nothing is rendered. A test that calls
    // Engine::Reset itself calls this again afterwards.
    void DrawFrames(bool on) {
        if (on) Engine::SetDrawHook([this] { App::DrawFrame(*ctx); });
        else Engine::SetDrawHook(nullptr);
    }

    // rect is the part of the screen the camera draws to, in fractions from 0 to 1; several
    // cameras are told apart by depth.
    Camera& MakeCamera(Color clear = kSky, Rect rect = {0, 0, 1, 1}, float depth = 0) {
        GameObject& g = GameObject::Create("Camera");
        g.transform().SetPosition({0, 0, -10});
        Camera& c = g.AddComponent<Camera>();
        c.orthographicSize = 5;
        c.backgroundColor = clear;
        c.rect = rect;
        c.depth = depth;
        return c;
    }
    void MakeQuad(float size, Color color) {
        GameObject& g = GameObject::Create("Quad");
        g.AddComponent<MeshFilter>().mesh = MeshBuilder::Quad(size, size);
        // Unlit, so that the pixels show the material's colour itself and can be compared with it.
        g.AddComponent<MeshRenderer>().SetSharedMaterial(MakeMaterial(color, Shading::Unlit));
    }
    // Replaces the recorder of the fixture, so a reference returned by an earlier call is dead
    // after the next one.
    GifRecorder& MakeRecorder(Camera* cam) {
        recorder = std::make_unique<GifRecorder>(cam, GifRecorderSettings::ForScreen());
        return *recorder;
    }
    // Frames until the save reports back; false when it never does.
    bool RunUntilSaved(int maxFrames = 2000) {
        // Completion is delivered in engine frames on the main thread, so waiting for a save means
        // running frames, not sleeping.
        return Engine::RunUntil([this] { return !recorder->saving(); }, maxFrames);
    }
    std::vector<fs::path> GifsOnDisk() const {
        std::vector<fs::path> out;
        // With an error code a missing folder gives an empty list instead of an exception; tests
        // use that to show that nothing was written.
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir / "gifs", ec)) out.push_back(e.path());
        return out;
    }

    fs::path dir, oldDataDir;
    std::unique_ptr<RenderContext> ctx;
    std::unique_ptr<GifRecorder> recorder;
};

TEST_F(GifRecorderTest, SetUpForTheScreenIsAThirdOfItAtThirtyFramesForFiveSeconds) {
    GifRecorder& r = MakeRecorder(&MakeCamera());
    EXPECT_EQ(r.width(), Screen::width() / 3);
    EXPECT_EQ(r.height(), Screen::height() / 3);
    // 30 frames a second for 5 seconds.
    EXPECT_EQ(r.capacity(), 150);
    EXPECT_EQ(r.settings().repeat, 0);
    EXPECT_EQ(r.settings().quality, 15);
    EXPECT_EQ(r.state(), GifRecorderState::Idle);
    EXPECT_EQ(r.frameCount(), 0);
}

TEST_F(GifRecorderTest, AutomaticAspectFollowsTheCameraViewport) {
    GifRecorder half(&MakeCamera(kSky, {0, 0, 1, 0.5f}), GifRecorderSettings::ForScreen());
    EXPECT_EQ(half.width(), 240);
    // The viewport is 720 x 640, so a width of 240 gives a height of 213, the fraction dropped.
    EXPECT_EQ(half.height(), 240 * 640 / 720);
    GifRecorderSettings fixed = GifRecorderSettings::ForScreen();
    // With the automatic aspect off the height comes from the settings, although the viewport is
    // the same as above.
    fixed.autoAspect = false;
    fixed.height = 100;
    GifRecorder own(&MakeCamera(kSky, {0, 0, 1, 0.5f}), fixed);
    EXPECT_EQ(own.height(), 100);
}

// Settings out of range are brought back into it rather than dividing by zero or keeping
// nothing.
TEST_F(GifRecorderTest, OddSettingsAreClamped) {
    // Capacity is rate times seconds after clamping, with at least one frame: rate 0 becomes 1 and
    // keeps 1 * 5 = 5 frames, and a buffer of 0 or -2 seconds keeps 1.
    struct Case {
        const char* name;
        int fps;
        float seconds;
        int quality;
        int width;
        int capacity, fpsKept, qualityKept, widthKept;
    } cases[] = {
        {"zero rate", 0, 5, 15, 240, 5, 1, 15, 240},
        {"no buffer", 30, 0, 15, 240, 1, 30, 15, 240},
        {"negative buffer", 30, -2, 15, 240, 1, 30, 15, 240},
        {"quality 0", 30, 1, 0, 240, 30, 30, 1, 240},
        {"zero width", 30, 1, 15, 0, 30, 30, 15, 1},
        {"huge width", 30, 1, 15, 100000, 30, 30, 15, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifRecorderSettings s = GifRecorderSettings::ForScreen();
        s.framesPerSecond = c.fps;
        s.bufferSeconds = c.seconds;
        s.quality = c.quality;
        s.width = c.width;
        GifRecorder r(&MakeCamera(), s);
        EXPECT_EQ(r.capacity(), c.capacity);
        EXPECT_EQ(r.settings().framesPerSecond, c.fpsKept);
        EXPECT_EQ(r.settings().quality, c.qualityKept);
        EXPECT_EQ(r.width(), c.widthKept);
        // The height follows from the width and needs its own limits: a width of 4096 on a 720 x
        // 1280 screen would give 7281.
        EXPECT_GE(r.height(), 1);
        EXPECT_LE(r.height(), 4096);
    }
}

// Six seconds recorded keep the last five: the background's red counts the frames, so the
// oldest frame kept shows the frame one second in.
TEST_F(GifRecorderTest, TheRingKeepsTheLastFiveSeconds) {
    Camera& cam = MakeCamera();
    GifRecorder& r = MakeRecorder(&cam);
    r.Record();
    // At 60 a second every other frame is taken, 180 in all; the ring holds 150, so the first 30
    // are overwritten.
    const int frames = 360;
    for (int i = 0; i < frames; ++i) {
        cam.backgroundColor = Color(static_cast<float>(i) / frames, 0, 0, 1);
        Engine::Frame(1.0f / 60);
    }
    // frameCount can be read at once, but the pictures themselves are only looked at after this
    // wait.
    r.WaitForFrames();
    EXPECT_EQ(r.frameCount(), 150);
    auto kept = r.Frames();
    ASSERT_EQ(kept.size(), 150u);
    auto red = [](const Image2D& img) { return static_cast<int>(img.At(5, 5) & 0xff); };
    EXPECT_NEAR(red(*kept.front()), 60 * 255 / frames, 2);   // taken at frame 60 (1 s)
    EXPECT_NEAR(red(*kept.back()), 358 * 255 / frames, 2);   // the last one taken, frame 358
    // The red never falls from one picture to the next, which shows that Frames gives the oldest
    // first even after the ring has wrapped.
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_GE(red(*kept[i]), red(*kept[i - 1])) << i;
}

// Real time decides, whatever the frame rate or the time scale.
TEST_F(GifRecorderTest, FramesAreTakenThirtyTimesASecondOfRealTime) {
    // Each case runs for one second, dt times frames. At 20 frames a second only 20 can be taken,
    // since one engine frame gives at most one picture, and a time scale of 0 changes nothing.
    struct Case {
        const char* name;
        float dt;
        int frames;
        float timeScale;
        int expected;
    } cases[] = {
        {"60 fps", 1.0f / 60, 60, 1, 30},   {"120 fps", 1.0f / 120, 120, 1, 30}, {"45 fps", 1.0f / 45, 45, 1, 30},
        {"30 fps", 1.0f / 30, 30, 1, 30},   {"20 fps: every frame", 1.0f / 20, 20, 1, 20},
        {"time stopped", 1.0f / 60, 60, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the scene of the case before, so only this case's camera renders; the draw hook
        // then has to be set again.
        Engine::Reset();
        DrawFrames(true);
        Time::SetTimeScale(c.timeScale);
        GifRecorder& r = MakeRecorder(&MakeCamera());
        r.Record();
        for (int i = 0; i < c.frames; ++i) Engine::Frame(c.dt);
        EXPECT_EQ(r.frameCount(), c.expected);
    }
}

TEST_F(GifRecorderTest, PauseStopsTakingFramesAndResumeTakesThemAgain) {
    GifRecorder& r = MakeRecorder(&MakeCamera());
    Engine::RunFrames(30);
    EXPECT_EQ(r.frameCount(), 0) << "nothing before Record";
    r.Record();
    EXPECT_TRUE(r.recording());
    Engine::RunFrames(60);
    EXPECT_EQ(r.frameCount(), 30);
    r.Pause();
    EXPECT_TRUE(r.paused());
    EXPECT_FALSE(r.recording());
    Engine::RunFrames(60);
    EXPECT_EQ(r.frameCount(), 30);
    r.Resume();
    EXPECT_TRUE(r.recording());
    // Resume adds to what was recorded before the pause: 30 and 30 make 60.
    Engine::RunFrames(60);
    EXPECT_EQ(r.frameCount(), 60);
    r.WaitForFrames();
    EXPECT_EQ(r.Frames().size(), 60u);
}

TEST_F(GifRecorderTest, ADisabledOrDestroyedCameraGivesNoFrames) {
    // A second camera keeps drawing all the time, so the screen isn't empty while cam is off. That
    // no frames come shows the recorder waits for its own camera, not for any rendering.
    Camera& other = MakeCamera(kGreen);
    Camera& cam = MakeCamera(kSky, {0, 0, 1, 1}, 1);
    GifRecorder& r = MakeRecorder(&cam);
    r.Record();
    cam.SetEnabled(false);
    Engine::RunFrames(20);
    EXPECT_EQ(r.frameCount(), 0);
    cam.SetEnabled(true);
    // Two frames at 60 a second make one picture.
    Engine::RunFrames(2);
    EXPECT_EQ(r.frameCount(), 1);
    Object::Destroy(cam.gameObject());
    Engine::RunFrames(1);  // it goes at the end of the frame
    // Read only after the frame in which the camera goes, since that frame may still be filmed.
    const int kept = r.frameCount();
    Engine::RunFrames(20);
    EXPECT_EQ(r.frameCount(), kept);
    (void)other;
}

TEST_F(GifRecorderTest, WithoutAnyRendererNothingIsRecordedAndTheLogSaysSoOnce) {
    DrawFrames(false);
    LogCapture log;
    GifRecorder& r = MakeRecorder(&MakeCamera());
    r.Record();
    // A second and a half, in which a renderer would have given 45 pictures; the message must
    // still come only once.
    Engine::RunFrames(90);
    EXPECT_EQ(r.frameCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Log, {"GIF recorder", "no renderer"}), 1);
    auto saved = r.Save();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Nothing recorded to save as a GIF");
}

TEST_F(GifRecorderTest, SavingWithNothingRecordedFails) {
    GifRecorder& r = MakeRecorder(&MakeCamera());
    bool called = false;
    // A save that cannot start tells it by its return value alone. The callback is not called,
    // neither at once nor in the frames run below.
    auto saved = r.Save({.done = [&](const GifSaveResult&) { called = true; }});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Nothing recorded to save as a GIF");
    EXPECT_FALSE(r.saving());
    Engine::RunFrames(5);
    EXPECT_FALSE(called);
}

// The saved file as a player reads it: the frames kept, a third of the screen, 3 or 4
// centiseconds each (30 a second in all), looping forever; the camera's picture, and none
// of the canvas drawn over it.
TEST_F(GifRecorderTest, TheSavedGifDecodesToTheCamerasPicture) {
    Camera& cam = MakeCamera(kSky);
    MakeQuad(2, kRed);
    GameObject& canvas = GameObject::Create("UI");
    canvas.AddComponent<Canvas>();
    GameObject& panel = UI::CreateElement(canvas, "Panel");
    auto* rt = panel.GetComponent<RectTransform>();
    // Anchor and pivot in the top left corner put the panel over (10, 10) on the screen and over
    // (60, 60), which is (20, 20) in the GIF at a third of the size.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->sizeDelta = {300, 300};  // the top left corner
    panel.AddComponent<Image>().color = kGreen;

    GifRecorder& r = MakeRecorder(&cam);
    r.Record();
    Engine::RunFrames(60);
    r.Pause();
    // Shows that the panel really is drawn. Without this the check that it is missing from the GIF
    // could pass for the wrong reason.
    Color onScreen = UnpackColor(ctx->Capture().At(10, 10));
    EXPECT_NEAR(onScreen.g, 1, 0.01) << "the canvas is on the screen";
    EXPECT_NEAR(onScreen.r, 0, 0.01);
    // Empty until the callback runs, which tells a save that never reported from one that reported
    // a failure.
    std::optional<GifSaveResult> result;
    ASSERT_TRUE(r.Save({.done = [&](const GifSaveResult& res) { result = res; }}));
    ASSERT_TRUE(RunUntilSaved());
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->ok) << result->error;
    EXPECT_EQ(result->path.parent_path(), dir / "gifs");
    EXPECT_EQ(result->path.extension(), ".gif");
    // A recording of the player's run is the player's own.
    EXPECT_EQ(fs::status(result->path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The folder is open to its owner alone, too; the mask leaves only the nine permission bits to
    // compare.
    EXPECT_EQ(fs::status(dir / "gifs").permissions() & fs::perms::all, fs::perms::owner_all);
    // Another process saving into the same data folder picks another name.
    EXPECT_NE(result->path.filename().string().find("-" + std::to_string(::getpid()) + "-"), std::string::npos)
        << result->path;

    DecodedGif gif = DecodeGif(result->path);
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.width, 240);
    EXPECT_EQ(gif.height, 426);
    ASSERT_EQ(static_cast<int>(gif.frames.size()), 30);
    EXPECT_EQ(gif.loops, 0);
    int total = 0;
    for (int d : gif.delays) {
        EXPECT_TRUE(d == 3 || d == 4) << d;
        total += d;
    }
    // 30 frames at 3 or 4 centiseconds must add up to one second, so rounding doesn't make the
    // recording drift.
    EXPECT_EQ(total, 100);
    // The first frame is a complete picture, while the last one is put together over all those
    // before it, so a fault in carrying pixels over would show there.
    for (size_t f : {size_t{0}, gif.frames.size() - 1}) {
        // The middle of the 240 x 426 picture, where the quad is; the other two points lie in the
        // background.
        EXPECT_TRUE(Close(gif.At(f, 120, 213), Rgb(kRed))) << std::hex << gif.At(f, 120, 213);
        EXPECT_TRUE(Close(gif.At(f, 5, 420), Rgb(kSky))) << std::hex << gif.At(f, 5, 420);
        EXPECT_TRUE(Close(gif.At(f, 20, 20), Rgb(kSky))) << "the canvas got in: " << std::hex << gif.At(f, 20, 20);
    }
}

// A camera on the bottom half under one on the top half: the recorder sees its own half.
TEST_F(GifRecorderTest, OnlyTheBoundCamerasViewportIsFilmed) {
    Camera& bottom = MakeCamera(kGreen, {0, 0, 1, 0.5f});
    // Blue right above the green, so a viewport that is off or upside down would bring blue into
    // the picture.
    MakeCamera(kBlue, {0, 0.5f, 1, 0.5f}, 1);
    GifRecorder& r = MakeRecorder(&bottom);
    r.Record();
    // Two frames at 60 a second give exactly one picture to look at.
    Engine::RunFrames(2);
    r.WaitForFrames();
    auto frames = r.Frames();
    ASSERT_EQ(frames.size(), 1u);
    const Image2D& img = *frames[0];
    ASSERT_EQ(img.height, 213);
    // The first and last rows and columns are where a neighbouring viewport would leak in.
    for (int y : {0, img.height / 2, img.height - 1})
        for (int x : {0, img.width - 1}) {
            uint32_t p = img.At(x, y);
            // Swaps red and blue to get from an Image2D's word to 0xRRGGBB: 0xffc8140a becomes
            // 0x0a14c8.
            uint32_t rgb = (p & 0xff) << 16 | (p & 0xff00) | ((p >> 16) & 0xff);
            EXPECT_TRUE(Close(rgb, Rgb(kGreen))) << x << "," << y << " " << std::hex << rgb;
        }
}

// The read-back the recorder stands on: a rectangle clipped to the screen, in ARGB words.
TEST_F(GifRecorderTest, ReadPixelsClipsToTheScreen) {
    ctx->Clear(kBlue);
    ctx->FillRect({700, 0, 20, 10}, kRed);  // the top right corner
    PixelReadback px;
    // On a 720-wide screen x 700 to 740 is cut to 20 columns, and y -5 to 15 loses the five rows
    // above the screen, which leaves 15 rows or 300 words.
    ASSERT_TRUE(ctx->ReadPixels({700, -5, 40, 20}, px));
    EXPECT_EQ(px.width, 20);
    EXPECT_EQ(px.height, 15);
    ASSERT_EQ(px.argb.size(), 300u);
    EXPECT_EQ(px.argb[0] & 0xffffffu, 0xff0000u);
    // The last red pixel, column 19 of row 9. The next check reads row 10, the first below the red
    // rectangle.
    EXPECT_EQ(px.argb[19 + 9 * 20] & 0xffffffu, 0xff0000u);
    EXPECT_EQ(px.argb[10 * 20] & 0xffffffu, 0x0000ffu);
    // Nothing is left after clipping, so this is an error and not an empty success. px is emptied
    // as well, and the pixels of the read before cannot be taken for new ones.
    Status off = ctx->ReadPixels({800, 0, 10, 10}, px);
    ASSERT_FALSE(off);
    EXPECT_EQ(off.error(), "Cannot read pixels: the rectangle lies off the screen");
    EXPECT_EQ(px.width, 0);
}

TEST_F(GifRecorderTest, ProgressClimbsToOneAndCompletionRunsOnceOnTheMainThread) {
    GifRecorder& r = MakeRecorder(&MakeCamera());
    r.Record();
    Engine::RunFrames(120);
    const auto mainThread = std::this_thread::get_id();
    std::vector<float> progress;
    std::vector<int> progressIds;
    int done = 0, events = 0, offThread = 0;
    GifSaveResult got;
    std::vector<std::pair<int, fs::path>> saved;
    // fileSaved is a second way to hear of a save, next to the callbacks given to Save; both are
    // counted to show that each fires once.
    r.fileSaved().Subscribe([&](int sid, const fs::path& p) {
        ++events;
        saved.emplace_back(sid, p);
    });
    auto id = r.Save({.done =
                          [&](const GifSaveResult& res) {
                              ++done;
                              got = res;
                              // Adds 1 when the callback runs on another thread than the test, so
                              // the sum must stay 0.
                              offThread += std::this_thread::get_id() != mainThread;
                          },
                      .progress =
                          [&](int pid, float p) {
                              progressIds.push_back(pid);
                              progress.push_back(p);
                              offThread += std::this_thread::get_id() != mainThread;
                          }});
    ASSERT_TRUE(id);
    EXPECT_TRUE(r.saving());
    EXPECT_EQ(done, 0) << "never inside Save";
    ASSERT_TRUE(RunUntilSaved());
    // Gives a second report the chance to arrive before the counts are checked.
    Engine::RunFrames(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(offThread, 0);
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.id, *id);
    for (int pid : progressIds) EXPECT_EQ(pid, *id);
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_FLOAT_EQ(r.saveProgress(), 1.0f);
    // Strictly rising: the same value is never reported twice.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_EQ(GifsOnDisk(), std::vector<fs::path>{got.path}) << "no temporary file left";

    // The recording is still there: a second save makes a second file.
    GifSaveResult second;
    // Saving does not use up the recording, and the new file must not replace the first.
    ASSERT_TRUE(r.Save({.done = [&](const GifSaveResult& res) { second = res; }}));
    ASSERT_TRUE(RunUntilSaved());
    EXPECT_TRUE(second.ok);
    EXPECT_NE(second.path, got.path);
    EXPECT_EQ(GifsOnDisk().size(), 2u);
    using Saved = std::pair<int, fs::path>;
    // One event per save, in order, each with the id and path its completion reported.
    EXPECT_EQ(saved, (std::vector<Saved>{{got.id, got.path}, {second.id, second.path}}));
}

TEST_F(GifRecorderTest, AnOwnerGoneBeforeCompletionHearsNothing) {
    GifRecorder& r = MakeRecorder(&MakeCamera());
    r.Record();
    Engine::RunFrames(60);
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    // Save must not keep the owner alive: the test drops the last reference below, and callbacks
    // that still ran would show in calls.
    ASSERT_TRUE(r.Save({.done = [&](const GifSaveResult&) { ++calls; },
                        .progress = [&](int, float) { ++calls; },
                        .owner = owner}));
    // Dropped before any engine frame runs, so no callback can have been delivered yet.
    owner.reset();
    ASSERT_TRUE(RunUntilSaved());
    Engine::RunFrames(5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(GifsOnDisk().size(), 1u) << "the file is still written";
}

TEST_F(GifRecorderTest, ASaveWhileOneRunsIsRefused) {
    GifRecorder& r = MakeRecorder(&MakeCamera());
    r.Record();
    // Fills the ring with 150 pictures, so the worker has a long encode ahead.
    Engine::RunFrames(300);
    int done = 0;
    auto first = r.Save({.done = [&](const GifSaveResult&) { ++done; }});
    ASSERT_TRUE(first);
    // No engine frame runs between the two calls, so the first save cannot have reported and still
    // counts as running. Adding 100 makes a call of the refused save's callback stand out from the
    // single one expected.
    auto second = r.Save({.done = [&](const GifSaveResult&) { done += 100; }});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "A GIF save is already running (save " + std::to_string(*first) + ")");
    ASSERT_TRUE(RunUntilSaved());
    EXPECT_EQ(done, 1);
}

// Reset while the worker encodes: it is joined at once and the save reports its end.
TEST_F(GifRecorderTest, AResetDuringTheEncodeJoinsAndReportsTheEnd) {
    GifRecorder& r = MakeRecorder(&MakeCamera());
    r.Record();
    Engine::RunFrames(300);
    std::vector<GifSaveResult> results;
    ASSERT_TRUE(r.Save({.done = [&](const GifSaveResult& res) { results.push_back(res); }}));
    // Comes while the save is under way: the ring is emptied at once, but the save still owes its
    // report.
    r.Reset();
    EXPECT_EQ(r.frameCount(), 0);
    EXPECT_EQ(r.state(), GifRecorderState::Idle);
    // Ten frames are enough, because the worker has already been joined and only the report is
    // left to deliver.
    ASSERT_TRUE(RunUntilSaved(10));
    ASSERT_EQ(results.size(), 1u);
    // The encode may have finished before the reset, so success is accepted. If it failed, it must
    // be as a cancelled save that left no file.
    if (!results[0].ok) {
        EXPECT_TRUE(results[0].cancelled);
        EXPECT_TRUE(GifsOnDisk().empty());
    }
    EXPECT_FALSE(r.Save()) << "nothing left to save";
}

// The hostile ends of a save: the recorder destroyed while encoding, the engine reset
// while encoding, the recorder destroyed inside its own completion.
TEST_F(GifRecorderTest, DestroyedOrResetWhileEncodingEndsCleanly) {
    // Destroying the recorder silences its callback, resetting the engine still delivers it, and
    // the third case destroys the recorder while its own callback is running.
    enum class End { DestroyRecorder, ResetEngine, DestroyInCompletion };
    for (End end : {End::DestroyRecorder, End::ResetEngine, End::DestroyInCompletion}) {
        SCOPED_TRACE(static_cast<int>(end));
        Engine::Reset();
        DrawFrames(true);
        GifRecorder& r = MakeRecorder(&MakeCamera());
        r.Record();
        Engine::RunFrames(120);
        int done = 0;
        ASSERT_TRUE(r.Save({.done =
                                [&](const GifSaveResult&) {
                                    ++done;
                                    // From here on r refers to a dead recorder, so the code below
                                    // goes through the recorder pointer.
                                    if (end == End::DestroyInCompletion) recorder.reset();
                                }}));
        if (end == End::DestroyRecorder) recorder.reset();
        if (end == End::ResetEngine) {
            Engine::Reset();
            DrawFrames(true);
            // An engine reset empties the recording too, although the recorder itself lives on.
            EXPECT_EQ(recorder->frameCount(), 0);
        }
        // The pointer is tested before saving is asked, since two of the three cases leave it
        // null.
        Engine::RunUntil([&] { return !recorder || !recorder->saving(); }, 2000);
        Engine::RunFrames(3);
        // The three frames before this would bring out a late or second report.
        EXPECT_EQ(done, end == End::DestroyRecorder ? 0 : 1);
        if (end == End::DestroyInCompletion) {
            EXPECT_EQ(recorder, nullptr);
        }
    }
}

TEST_F(GifRecorderTest, AnotherSaveMayStartInsideTheCompletion) {
    GifRecorder& r = MakeRecorder(&MakeCamera());
    r.Record();
    Engine::RunFrames(30);
    std::vector<GifSaveResult> results;
    // A named std::function so that the callback can pass itself to the next save. It is captured
    // by reference and must outlive both saves, which the wait below ensures.
    std::function<void(const GifSaveResult&)> onDone = [&](const GifSaveResult& res) {
        results.push_back(res);
        // Only the first completion starts another save, otherwise they would go on without end.
        if (results.size() == 1) {
            // Works only if the finished save no longer counts as running when its callback is
            // called; otherwise this one would be refused.
            EXPECT_TRUE(r.Save({.done = onDone}));
        }
    };
    ASSERT_TRUE(r.Save({.done = onDone}));
    Engine::RunUntil([&] { return results.size() == 2 && !r.saving(); }, 3000);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].ok && results[1].ok);
    EXPECT_NE(results[0].path, results[1].path);
}

TEST_F(GifRecorderTest, AnUnwritableDataFolderFailsTheSaveWithTheReason) {
    GifRecorder& r = MakeRecorder(&MakeCamera());
    r.Record();
    Engine::RunFrames(10);
    // The "gifs" folder cannot be made: a file stands in its place.
    { std::ofstream(dir / "gifs") << "x"; }
    LogCapture log;
    std::optional<GifSaveResult> result;
    int events = 0;
    r.fileSaved().Subscribe([&](int, const fs::path&) { ++events; });
    // The save starts normally, since there are frames to write. The trouble with the folder shows
    // up later and arrives through the callback.
    ASSERT_TRUE(r.Save({.done = [&](const GifSaveResult& res) { result = res; }}));
    ASSERT_TRUE(RunUntilSaved());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    // A failure to write is told apart from a save that was cancelled.
    EXPECT_FALSE(result->cancelled);
    EXPECT_NE(result->error.find((dir / "gifs").string()), std::string::npos) << result->error;
    // The event stands for a file on disk, so a failed save must not raise it.
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, result->error));
    EXPECT_FALSE(log.HasContaining(LogLevel::Log, "GIF saved"));
}

}  // namespace
