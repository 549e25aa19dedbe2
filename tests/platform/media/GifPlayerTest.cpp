// The GIF player: the recorder's frames on a raw image in order at the recording's rate,
// looping with the same pictures, taking newer frames at each loop, playing on when the
// recorder goes; the recorder's takes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/App.h"
#include "platform/base/Paths.h"
#include "platform/media/GifRecorder.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UI.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Sets up a camera filmed by a recorder and a player that shows the recording on a RawImage of the
// same element. The recorder is held apart from the engine's objects, so a test can destroy it
// while the player lives on.
class GifPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        dir = MakeTempDir("parrox-gifplayer");
        ASSERT_FALSE(dir.empty());
        oldDataDir = Paths::DataDir();
        Paths::SetDataDir(dir);
        ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        // Drawing has to run in each engine frame, because the recorder takes its pictures from
        // what is rendered.
        Engine::SetDrawHook([this] { App::DrawFrame(*ctx); });
        GameObject& g = GameObject::Create("Camera");
        g.transform().SetPosition({0, 0, -10});
        cam = &g.AddComponent<Camera>();
        recorder = std::make_unique<GifRecorder>(cam, GifRecorderSettings::ForScreen());
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& e = UI::CreateElement(canvas, "Record");
        image = &e.AddComponent<RawImage>();
        player = &e.AddComponent<GifPlayer>();
        player->Bind(recorder.get(), image);
    }
    void TearDown() override {
        // The hook uses this fixture and its ctx, so it is removed before anything is torn down.
        Engine::SetDrawHook(nullptr);
        recorder.reset();
        Engine::Reset();
        Paths::SetDataDir(oldDataDir);
        // With an error code a failed removal doesn't throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Frames at 60 a second, the background's red counting them.
    void Film(int frames) {
        for (int i = 0; i < frames; ++i) {
            // filmed carries on from one call to the next, so the red keeps rising over several
            // Film calls until it wraps at 240. Each step is about one level of 255.
            cam->backgroundColor = Color(static_cast<float>(filmed++ % 240) / 240, 0, 0, 1);
            Engine::Frame(1.0f / 60);
        }
        // Waits until the pictures taken are ready, so that the tests can count on them right
        // after filming.
        recorder->WaitForFrames();
    }
    // The lowest byte is red in an Image2D; -1 tells a missing texture from a black one.
    int Red() const { return image->texture ? static_cast<int>(image->texture->image().At(5, 5) & 0xff) : -1; }

    fs::path dir, oldDataDir;
    std::unique_ptr<RenderContext> ctx;
    std::unique_ptr<GifRecorder> recorder;
    Camera* cam = nullptr;
    RawImage* image = nullptr;
    GifPlayer* player = nullptr;
    int filmed = 0;
};

TEST_F(GifPlayerTest, PlaysInOrderAtTheRecordingsRateAndLoopsWithTheSamePictures) {
    recorder->Record();
    Film(60);
    // With the recorder paused no newer frames can join at the loop's end, so the count stays at
    // 30 and the loop repeats exactly.
    recorder->Pause();
    ASSERT_EQ(recorder->frameCount(), 30);
    player->Play();
    ASSERT_EQ(player->frameCount(), 30);
    EXPECT_EQ(player->frameIndex(), 0);
    const Sprite* first = image->texture.get();
    std::vector<int> reds = {Red()};
    for (int i = 1; i < 30; ++i) {
        // One step lasts as long as one recorded frame, so the index moves by exactly one.
        Engine::Frame(1.0f / 30);
        EXPECT_EQ(player->frameIndex(), i);
        reds.push_back(Red());
    }
    // Neighbours may be equal, which a sorted check allows; the next line rules out that all of
    // them are.
    EXPECT_TRUE(std::is_sorted(reds.begin(), reds.end()));
    EXPECT_LT(reds.front(), reds.back());
    Engine::Frame(1.0f / 30);  // the loop starts again
    EXPECT_EQ(player->frameIndex(), 0);
    EXPECT_EQ(image->texture.get(), first) << "a picture shown again is the same sprite";
    EXPECT_EQ(Red(), reds.front());
}

TEST_F(GifPlayerTest, TakesNewerFramesAtTheEndOfEachLoop) {
    recorder->Record();
    Film(20);  // 10 frames
    player->Play();
    EXPECT_EQ(player->frameCount(), 10);
    // These 40 frames last 0.67 s and the ten-frame loop 0.33 s, so playback passes a loop's end
    // and picks up newer frames. How many depends on the moment, hence only bounds below.
    Film(40);  // the run goes on while it plays: 30 frames at 60 a second more than its first loop
    EXPECT_GT(player->frameCount(), 10);
    EXPECT_LE(player->frameCount(), recorder->frameCount());
}

TEST_F(GifPlayerTest, PlaysBeforeAnythingIsRecordedAndAfterTheRecorderIsGone) {
    // Playing without frames is not an error and isn't dropped: the pictures appear later without
    // a second Play.
    player->Play();
    EXPECT_EQ(player->frameCount(), 0);
    EXPECT_EQ(image->texture, nullptr);
    recorder->Record();
    Film(10);
    EXPECT_GT(player->frameCount(), 0) << "the frames show up once there are some";
    EXPECT_NE(image->texture, nullptr);
    const int held = player->frameCount();
    recorder.reset();
    // 1.33 s of playback, several rounds of the short recording, so the loop's end is also reached
    // with no recorder to ask for newer frames.
    for (int i = 0; i < 40; ++i) Engine::Frame(1.0f / 30);
    EXPECT_EQ(player->frameCount(), held);
    EXPECT_NE(image->texture, nullptr);
}

TEST_F(GifPlayerTest, HiddenItLetsGoOfTheFramesAndPlayTakesThemAgain) {
    recorder->Record();
    Film(20);
    player->Play();
    // These shared pointers keep the frames alive and make the player's own references countable:
    // the use count has to fall once the player is hidden.
    const auto held = recorder->Frames();
    ASSERT_FALSE(held.empty());
    const long before = held.front().use_count();
    player->gameObject().SetActive(false);
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(player->frameCount(), 0);
    EXPECT_LT(held.front().use_count(), before) << "the player no longer holds the recording";
    player->gameObject().SetActive(true);
    player->Play();
    EXPECT_EQ(player->frameCount(), static_cast<int>(recorder->Frames().size()));
}

TEST_F(GifPlayerTest, EachStartFromIdleOrPauseIsANewTake) {
    EXPECT_EQ(recorder->take(), 0);
    recorder->Record();
    // Record while already recording starts nothing new, so the take stays at 1.
    recorder->Record();
    EXPECT_EQ(recorder->take(), 1);
    recorder->Pause();
    recorder->Resume();
    EXPECT_EQ(recorder->take(), 2);
    // Reset drops the recording but not the take counter: the next start is 3, not 1.
    recorder->Reset();
    recorder->Record();
    EXPECT_EQ(recorder->take(), 3);
}

}  // namespace
