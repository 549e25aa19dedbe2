#include "platform/media/GifRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/media/GifEncode.h"
#include "platform/render/SceneDraw.h"
#include "platform/ui/UI.h"

namespace {

// Read-back buffers a recorder may have in flight (each a whole viewport).
constexpr int kMaxReads = 3;
// A frame counts as due this close to its time: frame times in double seconds do not add
// up to the capture interval exactly.
constexpr double kDueSlack = 1e-4;

// The module's wiring into the frame, made once for the process.
struct Hub {
    std::vector<GifRecorder*> recorders;
    double clock = 0;        // real seconds, advanced by every frame
    bool worldDrawn = false; // since the engine's last reset
    bool installed = false;
};

Hub& H() {
    static Hub hub;
    return hub;
}

bool Registered(GifRecorder* r) {
    auto& v = H().recorders;
    return std::find(v.begin(), v.end(), r) != v.end();
}

// Recorders may be made or destroyed inside a callback: walk a copy, skip the gone.
template <typename F>
void ForEachRecorder(F&& f) {
    std::vector<GifRecorder*> copy = H().recorders;
    for (GifRecorder* r : copy)
        if (Registered(r)) f(*r);
}

void Install() {
    Hub& h = H();
    if (h.installed) return;
    h.installed = true;
    Engine::AddFrameHook(
        FrameSlot::Tween,
        [](float, float unscaled) {
            H().clock += unscaled;
            ForEachRecorder([](GifRecorder& r) { r.Deliver(); });
        },
        HookLife::Persistent);
    SceneDraw::AddCamerasDrawnHook([](RenderContext& ctx) {
        H().worldDrawn = true;
        ForEachRecorder([&ctx](GifRecorder& r) { r.OnCamerasDrawn(ctx, H().clock); });
    });
    // After the frame's drawing (the app's draw hook runs first in its slot).
    Engine::AddFrameHook(
        FrameSlot::Draw,
        [](float, float) { ForEachRecorder([](GifRecorder& r) { r.OnFrameEnd(H().worldDrawn); }); },
        HookLife::Persistent);
    // The old world's cameras are gone: what was filmed of it goes too.
    Engine::OnReset().Subscribe([] {
        H().worldDrawn = false;
        ForEachRecorder([](GifRecorder& r) { r.Reset(); });
    });
}

bool IsEmpty(const std::weak_ptr<const void>& w) {
    std::weak_ptr<const void> none;
    return !w.owner_before(none) && !none.owner_before(w);
}

bool OwnerAlive(const GifSaveCallbacks& cb) { return IsEmpty(cb.owner) || !cb.owner.expired(); }

int g_nextSaveId = 0;

// <data>/gifs/parrox-<local time>-<process>-<save>.gif: two processes on one data folder
// never pick the same name, nor do two saves of one process.
std::filesystem::path NewGifPath(int id) {
    Clock::TimePoint now = Clock::UtcNow();
    std::time_t t = std::chrono::system_clock::to_time_t(now) + Clock::LocalOffsetSeconds(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::filesystem::path dir = Paths::DataDir() / "gifs";
    std::string base = fmt::format("parrox-{}-{}-{}", stamp, static_cast<long>(::getpid()), id);
    std::filesystem::path p = dir / (base + ".gif");
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(p, ec); ++n) p = dir / fmt::format("{}-{}.gif", base, n);
    return p;
}

}  // namespace

GifRecorderSettings GifRecorderSettings::ForScreen() {
    GifRecorderSettings s;
    s.autoAspect = true;
    s.width = Screen::width() / 3;
    s.height = Screen::height() / 3;
    s.framesPerSecond = 30;
    s.bufferSeconds = 5;
    s.repeat = 0;
    s.quality = 15;
    return s;
}

GifRecorder::GifRecorder(Camera* camera, const GifRecorderSettings& settings) : m_camera(camera), m_settings(settings) {
    m_settings.framesPerSecond = std::clamp(m_settings.framesPerSecond, 1, 100);
    m_settings.quality = std::clamp(m_settings.quality, 1, 100);
    m_width = std::clamp(m_settings.width, 1, 4096);
    m_height = std::clamp(m_settings.height, 1, 4096);
    if (m_settings.autoAspect && camera) {
        const int pw = camera->pixelWidth(), ph = camera->pixelHeight();
        if (pw > 0 && ph > 0) m_height = std::clamp(static_cast<int>(static_cast<int64_t>(m_width) * ph / pw), 1, 4096);
    }
    float frames = m_settings.framesPerSecond * std::max(0.0f, m_settings.bufferSeconds);
    m_capacity = std::clamp(static_cast<int>(std::lround(frames)), 1, 100000);
    Install();
    H().recorders.push_back(this);
}

GifRecorder::~GifRecorder() {
    auto& v = H().recorders;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    m_alive.reset();
    m_cancel = true;
    StopCapture();
    JoinEncoder();
    if (m_saving) Log::Info("GIF save {} abandoned: its recorder went away", m_saveId);
}

void GifRecorder::StopCapture() {
    {
        std::lock_guard lk(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_done.notify_all();
    if (m_captureThread.joinable()) m_captureThread.join();
}

void GifRecorder::JoinEncoder() {
    if (m_encodeThread.joinable()) m_encodeThread.join();
}

void GifRecorder::Record() {
    if (m_state != GifRecorderState::Recording) ++m_take;
    m_state = GifRecorderState::Recording;
}

void GifRecorder::Pause() {
    if (m_state == GifRecorderState::Recording) m_state = GifRecorderState::Paused;
}

void GifRecorder::Reset() {
    m_state = GifRecorderState::Idle;
    m_frames = 0;
    m_nextCapture = -1e300;
    m_lastCaptureFrame = -1;
    if (m_saving) {
        {
            std::lock_guard lk(m_mutex);
            m_cancel = true;
        }
        m_done.notify_all();
        JoinEncoder();  // it checks the flag between frames: a frame's worth of work at most
    }
    {
        std::lock_guard lk(m_mutex);
        ++m_generation;
        for (Job& j : m_jobs) m_freeReads.push_back(std::move(j.pixels));
        m_jobsDone += m_jobs.size();
        m_jobs.clear();
        m_ring.clear();
        m_spare.clear();
    }
    m_done.notify_all();
}

void GifRecorder::OnCamerasDrawn(RenderContext& ctx, double now) {
    if (m_state != GifRecorderState::Recording) return;
    Camera* cam = m_camera.get();
    if (!cam || !cam->isActiveAndEnabled()) return;
    // One frame a drawn frame at most (a frame drawn twice, for a screenshot, counts once).
    const int frame = Time::frameCount();
    if (frame == m_lastCaptureFrame || now + kDueSlack < m_nextCapture) return;
    m_lastCaptureFrame = frame;
    const double interval = 1.0 / m_settings.framesPerSecond;
    m_nextCapture += interval;
    if (m_nextCapture <= now) m_nextCapture = now + interval;  // behind (slow frames): no burst to catch up

    std::unique_ptr<PixelReadback> buf;
    {
        // All buffers in flight means the worker is behind: only a headless run, whose frames
        // come faster than real time, gets there (a shrink takes a few percent of the capture
        // interval). It waits rather than losing a frame, so a run's recording is repeatable.
        std::unique_lock lk(m_mutex);
        if (m_freeReads.empty() && m_readsMade < kMaxReads) {
            ++m_readsMade;
            m_freeReads.push_back(std::make_unique<PixelReadback>());
        }
        m_done.wait(lk, [this] { return !m_freeReads.empty(); });
        buf = std::move(m_freeReads.back());
        m_freeReads.pop_back();
    }
    // The viewport, y down as the renderer counts.
    Rect pr = cam->pixelRect();
    Rect r{pr.x, Screen::height() - pr.y - pr.height, pr.width, pr.height};
    Status st = ctx.ReadPixels(r, *buf);
    if (!st) {
        if (!m_toldReadFailed) Log::Error("GIF recorder: {}", st.error());
        m_toldReadFailed = true;
        std::lock_guard lk(m_mutex);
        m_freeReads.push_back(std::move(buf));
        return;
    }
    {
        std::lock_guard lk(m_mutex);
        m_jobs.push_back({std::move(buf), m_generation});
        ++m_jobsQueued;
    }
    m_wake.notify_one();
    if (!m_captureThread.joinable()) m_captureThread = std::thread(&GifRecorder::CaptureLoop, this);
    m_frames = std::min(m_frames + 1, m_capacity);
}

void GifRecorder::OnFrameEnd(bool worldDrawn) {
    if (m_state != GifRecorderState::Recording || worldDrawn || m_toldNothingDrawn) return;
    m_toldNothingDrawn = true;
    Log::Info("GIF recorder: nothing draws the frames (no renderer), so nothing is recorded");
}

void GifRecorder::CaptureLoop() {
    std::unique_lock lk(m_mutex);
    for (;;) {
        m_wake.wait(lk, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop) return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        std::shared_ptr<Image2D> frame;
        if (!m_spare.empty()) {
            frame = std::move(m_spare.back());
            m_spare.pop_back();
        }
        lk.unlock();
        if (!frame) frame = std::make_shared<Image2D>(m_width, m_height);
        GifEncode::Downscale(*job.pixels, *frame);
        lk.lock();
        if (job.generation == m_generation) {
            m_ring.push_back(std::move(frame));
            while (static_cast<int>(m_ring.size()) > m_capacity) {
                std::shared_ptr<Image2D> old = std::move(m_ring.front());
                m_ring.pop_front();
                // Reused unless a save or a player still holds it (copies are made under the lock).
                if (old.use_count() == 1) m_spare.push_back(std::move(old));
            }
        }
        m_freeReads.push_back(std::move(job.pixels));
        ++m_jobsDone;
        m_done.notify_all();
    }
}

std::vector<std::shared_ptr<const Image2D>> GifRecorder::Frames() const {
    std::lock_guard lk(m_mutex);
    return {m_ring.begin(), m_ring.end()};
}

void GifRecorder::WaitForFrames() {
    std::unique_lock lk(m_mutex);
    const uint64_t target = m_jobsQueued;
    m_done.wait(lk, [&] { return m_stop || m_jobsDone >= target; });
}

Result<int> GifRecorder::Save(GifSaveCallbacks callbacks) {
    if (m_saving) return Result<int>::Fail("A GIF save is already running (save " + std::to_string(m_saveId) + ")");
    if (m_frames == 0) return Result<int>::Fail("Nothing recorded to save as a GIF");
    JoinEncoder();
    const int id = ++g_nextSaveId;
    std::filesystem::path path = NewGifPath(id);
    m_saving = true;
    m_saveId = id;
    m_callbacks = std::move(callbacks);
    m_deliveredProgress = 0;
    uint64_t lastJob;
    {
        std::lock_guard lk(m_mutex);
        m_cancel = false;
        m_postedProgress = 0;
        m_result.reset();
        lastJob = m_jobsQueued;
    }
    m_encodeThread = std::thread(&GifRecorder::EncodeRun, this, id, std::move(path), lastJob);
    return id;
}

void GifRecorder::EncodeRun(int id, std::filesystem::path path, uint64_t lastJob) {
    GifSaveResult res;
    res.id = id;
    std::vector<std::shared_ptr<const Image2D>> frames;
    {
        // The frames taken before the save are still being shrunk: wait for them here, not
        // on the main thread.
        std::unique_lock lk(m_mutex);
        m_done.wait(lk, [&] { return m_stop || m_cancel.load() || m_jobsDone >= lastJob; });
        frames.assign(m_ring.begin(), m_ring.end());
    }
    GifEncode::Options o;
    o.framesPerSecond = m_settings.framesPerSecond;
    o.repeat = m_settings.repeat;
    o.quality = m_settings.quality;
    Result<std::string> bytes = Result<std::string>::Fail("cancelled");
    if (!m_cancel.load()) {
        // Writing the file is the last stretch of the bar.
        bytes = GifEncode::Encode(
            frames, o,
            [this](float p) {
                std::lock_guard lk(m_mutex);
                m_postedProgress = p * 0.95f;
            },
            &m_cancel);
    }
    frames.clear();
    if (m_cancel.load()) {
        res.error = "GIF save " + std::to_string(id) + " cancelled: the recorder was reset";
        res.cancelled = true;
    } else if (!bytes) {
        res.error = "Cannot encode the GIF " + path.string() + ": " + bytes.error();
    } else if (Status st = WriteFileAtomic(path, *bytes); !st) {
        res.error = st.error();
    } else {
        res.ok = true;
        res.path = path;
    }
    std::lock_guard lk(m_mutex);
    if (res.ok) m_postedProgress = 1;
    m_result = std::move(res);
}

void GifRecorder::Deliver() {
    if (!m_saving) return;
    const int id = m_saveId;
    float progress;
    std::optional<GifSaveResult> res;
    {
        std::lock_guard lk(m_mutex);
        progress = m_postedProgress;
        res = m_result;
    }
    std::weak_ptr<char> alive = m_alive;
    // A callback may destroy the recorder, reset it or start another save.
    auto stillOurs = [&] { return !alive.expired() && m_saving && m_saveId == id; };
    if (res && res->ok) progress = 1;
    if (progress > m_deliveredProgress) {
        m_deliveredProgress = progress;
        if (m_callbacks.progress && OwnerAlive(m_callbacks)) {
            auto fn = m_callbacks.progress;
            fn(id, progress);
            if (!stillOurs()) return;
        }
    }
    if (!res) return;
    JoinEncoder();  // it has posted its result: nothing left but returning
    m_saving = false;
    GifSaveCallbacks cb = std::move(m_callbacks);
    m_callbacks = {};
    {
        std::lock_guard lk(m_mutex);
        m_result.reset();
    }
    if (res->ok) Log::Info("GIF saved to {}", res->path.string());
    else if (res->cancelled) Log::Warning("{}", res->error);
    else Log::Error("{}", res->error);
    if (cb.done && OwnerAlive(cb)) {
        cb.done(*res);
        if (alive.expired()) return;
    }
    if (res->ok) m_fileSaved.Invoke(res->id, res->path);
}

// --- the player ---

void GifPlayer::Bind(GifRecorder* recorder, RawImage* image) {
    m_recorder = recorder;
    m_recorderLife = recorder ? recorder->LifeToken() : std::weak_ptr<const void>{};
    m_image = image;
    m_fps = recorder ? recorder->settings().framesPerSecond : 30;
}

void GifPlayer::Play() {
    m_playing = true;
    m_time = 0;
    m_index = -1;
    TakeFrames();
    if (m_frames.empty()) Log::Info("GIF player: nothing recorded to play yet");
    Show(0);
}

void GifPlayer::Stop() { m_playing = false; }

void GifPlayer::OnDisable() {
    m_playing = false;
    m_index = -1;
    m_frames.clear();
    m_sprites.clear();
}

void GifPlayer::OnDestroy() { OnDisable(); }

void GifPlayer::TakeFrames() {
    if (!m_recorder || m_recorderLife.expired()) {
        m_recorder = nullptr;
        return;  // the recorder went away: the frames we hold keep playing
    }
    std::vector<std::shared_ptr<const Image2D>> frames = m_recorder->Frames();
    if (frames == m_frames) return;
    // Frames still in the loop keep their sprites.
    std::vector<SpritePtr> sprites(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = 0; j < m_frames.size(); ++j)
            if (m_frames[j] == frames[i]) {
                sprites[i] = m_sprites[j];
                break;
            }
    m_frames = std::move(frames);
    m_sprites = std::move(sprites);
}

void GifPlayer::Show(int index) {
    RawImage* img = m_image.get();
    if (!img || m_frames.empty()) return;
    index %= static_cast<int>(m_frames.size());
    if (index == m_index) return;
    m_index = index;
    SpritePtr& s = m_sprites[static_cast<size_t>(index)];
    if (!s) s = std::make_shared<Sprite>(*m_frames[static_cast<size_t>(index)], "gif-frame");
    img->texture = s;
}

void GifPlayer::Update() {
    if (!m_playing || m_frames.empty()) {
        if (m_playing) TakeFrames();  // asked to play before anything was recorded
        if (m_playing && !m_frames.empty()) Show(0);
        return;
    }
    m_time += Time::unscaledDeltaTime();
    // A hair over: whole frame times summed in floats fall just short of the next frame.
    int frame = static_cast<int>(m_time * m_fps + 1e-4);
    if (frame >= static_cast<int>(m_frames.size())) {
        // One loop done: start the next from the newest frames.
        m_time = 0;
        frame = 0;
        m_index = -1;
        TakeFrames();
    }
    Show(frame);
}
