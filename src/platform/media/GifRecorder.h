#pragma once
// The GIF recorder: films one camera's picture (the world as that camera draws it, before
// the canvases land over it) into a ring of the last seconds, and saves the ring as an
// animated GIF in the data folder's "gifs/" folder.
//
//   m_recorder = std::make_unique<GifRecorder>(gameCamera, GifRecorderSettings::ForScreen());
//   m_recorder->Record();
//   ...
//   m_recorder->Save({.done = [this](const GifSaveResult& r) { ... }, .owner = LifeToken()});
//
// Main thread only. Frames are taken at the set rate of real time (a time scale of 0 does
// not stop them), read back right after the cameras drew; the shrinking and the encoding run
// on worker threads of the recorder, so a frame pays only for the copy of the camera's
// pixels. A save's progress and completion run on the main thread in a later frame. When
// nothing draws the frames (a headless run without a renderer) nothing is recorded, and the
// log says so once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Result.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Sprite.h"

struct GifRecorderSettings {
    bool autoAspect = true;   // the height follows the camera's aspect from the width
    int width = 240;
    int height = 426;         // used only without autoAspect
    int framesPerSecond = 30;
    float bufferSeconds = 5;  // the ring keeps this much; the oldest frames drop
    int repeat = 0;           // -1 plays once, 0 loops forever, n > 0 plays n more times
    int quality = 15;         // each frame's palette comes from every quality-th pixel (1: all)

    // A third of the screen each way, 30 frames a second, 5 seconds, looping, quality 15.
    static GifRecorderSettings ForScreen();
};

enum class GifRecorderState { Idle, Recording, Paused };

struct GifSaveResult {
    int id = 0;  // as Save returned it
    bool ok = false;
    std::filesystem::path path;  // the file written
    std::string error;           // why not
    bool cancelled = false;      // a reset ended it
};

struct GifSaveCallbacks {
    std::function<void(const GifSaveResult&)> done = nullptr;
    std::function<void(int id, float progress)> progress = nullptr;  // ascending, 0..1; 1 before a successful done
    std::weak_ptr<const void> owner = {};  // when set and gone, neither runs
};

class GifRecorder {
public:
    // Bound to the camera; the size is fixed here (with autoAspect, from the camera's aspect
    // now). A null or destroyed camera records nothing.
    GifRecorder(Camera* camera, const GifRecorderSettings& settings);
    // Waits for the workers: a save still running is abandoned, its callbacks never run.
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Starts taking frames, or takes them again after a pause; the ring keeps what it holds.
    void Record();
    // Stops taking frames; the ring keeps them for a save.
    void Pause();
    // The same as Record, for code that reads better so.
    void Resume() { Record(); }
    // Drops the frames and stops recording; a running save is cancelled (joined here) and
    // reports a failure in a later frame.
    void Reset();

    GifRecorderState state() const { return m_state; }
    // Counts the takes: moves on whenever recording starts from idle or from a pause, so a
    // user can tell a later run's recording from the one it saved.
    int take() const { return m_take; }
    // Expires with the recorder: its users hold a plain pointer and this.
    std::weak_ptr<const void> LifeToken() const { return m_alive; }
    bool recording() const { return m_state == GifRecorderState::Recording; }
    bool paused() const { return m_state == GifRecorderState::Paused; }
    // Frames taken and kept (at most capacity()); the newest may still be shrinking.
    int frameCount() const { return m_frames; }
    int capacity() const { return m_capacity; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const GifRecorderSettings& settings() const { return m_settings; }

    // Encodes the frames kept now into a new file under <data folder>/gifs/ on a worker.
    // Returns the save's id, or a failure when nothing was recorded or a save is running.
    Result<int> Save(GifSaveCallbacks callbacks = {});
    bool saving() const { return m_saving; }
    float saveProgress() const { return m_deliveredProgress; }
    // Raised on the main thread for every file saved: its id and path.
    Event<int, const std::filesystem::path&>& fileSaved() { return m_fileSaved; }

    // The frames shrunk so far, oldest first (for playing the recording back).
    std::vector<std::shared_ptr<const Image2D>> Frames() const;
    // Blocks until every frame taken so far is shrunk into the ring (tests, benchmarks).
    void WaitForFrames();

    // Driven by the frame through the media module's hooks; public for those only.
    void OnCamerasDrawn(RenderContext& ctx, double now);
    void OnFrameEnd(bool worldDrawn);
    void Deliver();

private:
    struct Job {
        std::unique_ptr<PixelReadback> pixels;
        uint64_t generation;  // a reset since makes the frame stale
    };
    void CaptureLoop();
    void EncodeRun(int id, std::filesystem::path path, uint64_t lastJob);
    void StopCapture();
    void JoinEncoder();

    Handle<Camera> m_camera;
    GifRecorderSettings m_settings;
    int m_width = 1, m_height = 1, m_capacity = 1;
    GifRecorderState m_state = GifRecorderState::Idle;
    int m_frames = 0;
    int m_take = 0;
    double m_nextCapture = -1e300;
    int m_lastCaptureFrame = -1;
    bool m_toldNothingDrawn = false, m_toldReadFailed = false;

    // Shared with the capture worker.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // jobs for the worker
    std::condition_variable m_done;  // the worker finished a job
    std::deque<Job> m_jobs;
    std::vector<std::unique_ptr<PixelReadback>> m_freeReads;
    int m_readsMade = 0;
    std::deque<std::shared_ptr<Image2D>> m_ring;
    std::vector<std::shared_ptr<Image2D>> m_spare;
    uint64_t m_jobsQueued = 0, m_jobsDone = 0, m_generation = 0;
    bool m_stop = false;
    std::thread m_captureThread;

    // The save: its worker, what it reports (under m_mutex), and what was delivered.
    std::thread m_encodeThread;
    std::atomic<bool> m_cancel{false};
    bool m_saving = false;
    int m_saveId = 0;
    GifSaveCallbacks m_callbacks;
    float m_postedProgress = 0, m_deliveredProgress = 0;
    std::optional<GifSaveResult> m_result;
    Event<int, const std::filesystem::path&> m_fileSaved;
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
};

class RawImage;

// Plays a recorder's frames on a raw image, looping at the recording's rate in real time
// (a paused game still plays it). Play takes the frames kept at that moment; at the end of
// each loop it takes the newest again, so a recording still going on shows up.
//
//   m_player = &img.gameObject().AddComponent<GifPlayer>();
//   m_player->Bind(recorder, &img);
//   m_player->Play();
class GifPlayer : public Behaviour<GifPlayer> {
public:
    GifPlayer() = default;
    GifPlayer(const GifPlayer& o) : Behaviour(o) {}  // a copy starts unbound
    void Bind(GifRecorder* recorder, RawImage* image);
    void Play();
    void Stop();
    bool playing() const { return m_playing; }
    int frameCount() const { return static_cast<int>(m_frames.size()); }
    int frameIndex() const { return m_index; }

protected:
    void Update() override;
    // Hidden, it lets go of the frames (a recording's worth of pictures); Play takes them again.
    void OnDisable() override;
    void OnDestroy() override;

private:
    void TakeFrames();
    void Show(int index);

    GifRecorder* m_recorder = nullptr;
    std::weak_ptr<const void> m_recorderLife;
    Handle<RawImage> m_image;
    int m_fps = 30;
    bool m_playing = false;
    double m_time = 0;
    int m_index = -1;
    std::vector<std::shared_ptr<const Image2D>> m_frames;
    // Built as each frame is first shown, and kept while it is in the loop: the renderer
    // keeps one texture a picture, so a picture shown again must be the same sprite.
    std::vector<SpritePtr> m_sprites;
};
