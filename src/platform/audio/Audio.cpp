/*
 * Keeps the state of every sound in one process-wide Server and drives a backend with it. Calls
 * from Audio and AudioServer reach it through S(), and new sounds go through Server::Start, which
 * brings time up to date, asks the backend for a handle and notes the start in the record.
 * Finished voices are not removed by a timer: Advance drops them when a caller starts, pauses or
 * asks about sounds. A voice is held by its own pause, the listener's or the game's, and the last
 * two are joined in AllHeld.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/audio/AudioServer.h"
#include "platform/audio/Backend.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"

namespace {

// Headless: nothing is heard; the server's clock decides when a clip has run out.
class SilentBackend final : public AudioBackendImpl {
public:
    bool silent() const override { return true; }
    // Zero rather than a negative handle: Server::Start drops a voice whose handle is below 0, and
    // silent voices must stay in the list to be timed.
    int Start(const AudioClipPtr&, bool, float, bool) override { return 0; }
    void Stop(int) override {}
    void SetPaused(int, bool) override {}
    void SetVolume(int, float) override {}
    bool Finished(int) override { return false; }
};

constexpr size_t kMaxRecord = 4096;

// NaN reads as silence.
float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

struct SourceMix {
    float volume = 1;
    bool mute = false;
};

// A source has at most one voice that is not a one-shot, which PlayMain sees to, and any number of
// one-shots beside it.
struct Voice {
    int source = 0;
    AudioClipPtr clip;
    float scale = 1;  // one-shot volume scale
    bool oneShot = false;
    bool loop = false;
    bool paused = false;
    // Seconds played, without time spent paused or held. For a loop it keeps growing past the
    // clip's length.
    double elapsed = 0;
    int handle = -1;
};

struct Server {
    std::unique_ptr<AudioBackendImpl> backend = std::make_unique<SilentBackend>();
    AudioBackend kind = AudioBackend::Silent;
    std::unordered_map<std::string, AudioClipPtr> clips;
    std::unordered_set<std::string> warnedMissing;
    std::unordered_map<int, SourceMix> sources;
    std::vector<Voice> voices;
    std::deque<PlayRecord> record;
    float master = 1;
    bool pausedAll = false;  // the listener's pause
    bool appHeld = false;    // the game's pause (Application::SetPaused): apart, so each comes back as it was
    double lastTime = 0;
    // Ids are never handed out twice, even across Shutdown, so a source that outlives it cannot
    // meet a newer one with its number.
    int nextSource = 1;
    int listeners = 0;
    bool warnedListeners = false;

    bool AllHeld() const { return pausedAll || appHeld; }

    // Only the product is clamped here, so a one-shot scale above 1 can make up for a quiet
    // source: 2 x 0.25 x 1 plays at 0.5. A source without an entry counts as full volume, not
    // muted.
    float Effective(const Voice& v) const {
        auto it = sources.find(v.source);
        SourceMix mix = it == sources.end() ? SourceMix{} : it->second;
        return mix.mute ? 0.0f : Clamp01(v.scale * mix.volume * master);
    }

    // Brings the voices up to the engine's unscaled time and drops those that ran out.
    // The engine's clock starts again at 0 after a reset: time never runs backwards here.
    void Advance() {
        // Must run before a pause or hold flag changes, so that the time up to now is counted
        // under the old state. If the clock falls from 40 to 0, dt is 0 and counting goes on from
        // the new clock.
        double now = Time::unscaledTime();
        double dt = std::max(0.0, now - lastTime);
        lastTime = now;
        bool silent = backend->silent();
        std::erase_if(voices, [&](Voice& v) {
            if (!v.paused && !AllHeld()) v.elapsed += dt;
            if (v.loop) return false;
            // A silent one-second clip paused at 0.4 stays there, as its elapsed time stands
            // still, and ends 0.6 seconds after it is let go.
            return silent ? v.elapsed >= v.clip->length() : backend->Finished(v.handle);
        });
    }

    void StopVoice(Voice& v) { backend->Stop(v.handle); }

    // Advance comes first so that the new voice, added with elapsed 0, is not charged for time
    // that passed before it began.
    void Start(Voice v) {
        Advance();
        float volume = Effective(v);
        bool held = v.paused || AllHeld();
        v.handle = backend->Start(v.clip, v.loop, volume, held);
        // The record is written before the handle is checked, so a sound the backend refuses is
        // listed too. Dropping the oldest entry first keeps the size at kMaxRecord or below.
        if (record.size() >= kMaxRecord) record.pop_front();
        record.push_back({v.clip->name, volume, v.source, Time::unscaledTime(), v.oneShot, v.loop});
        if (v.handle < 0) return;  // the backend said why
        voices.push_back(std::move(v));
    }

    // The backend is told before the voice is erased, as the handle is lost with it. The other
    // voices keep their start order.
    void StopWhere(const std::function<bool(const Voice&)>& match) {
        std::erase_if(voices, [&](Voice& v) {
            if (!match(v)) return false;
            StopVoice(v);
            return true;
        });
    }

    void StopAll() {
        for (auto& v : voices) StopVoice(v);
        voices.clear();
    }
};

// Never destroyed: components may go after static destruction has begun.
void SetHold(bool Server::*hold, bool on);

Server& S() {
    static Server* s = [] {
        // Seeded by hand, because the subscription below only tells of later changes. The handler
        // itself goes through S(), so it must not run until this initializer has returned.
        auto* server = new Server;
        // A paused game is silent, as a phone's app in the background is.
        server->appHeld = Application::isPaused();
        Application::onPauseChanged().Subscribe([](bool held) { SetHold(&Server::appHeld, held); });
        return server;
    }();
    return *s;
}

// Sets one of the two holds; the voices hear only a change of the two together.
void SetHold(bool Server::*hold, bool on) {
    Server& s = S();
    if (s.*hold == on) return;
    s.Advance();
    const bool before = s.AllHeld();
    s.*hold = on;
    if (s.AllHeld() == before) return;
    for (auto& v : s.voices)
        if (!v.paused) s.backend->SetPaused(v.handle, s.AllHeld());
}

}  // namespace

namespace Audio {

// Shutdown has already put the silent backend and kind in place, so both early returns below
// report Silent with a working server.
AudioBackend Init(bool silent) {
    Shutdown();
    Server& s = S();
    s.lastTime = Time::unscaledTime();
    if (silent) return s.kind;
    std::string error;
    auto mixer = OpenMixerBackend(error);
    if (!mixer) {
        Log::Warning("No audio device ({}); sounds play silently", error);
        return s.kind;
    }
    s.backend = std::move(mixer);
    s.kind = AudioBackend::Mixer;
    Log::Info("Audio device open");
    return s.kind;
}

void Shutdown() {
    Server& s = S();
    // Has to precede the change of backend, since the handles belong to the old one. Sources and
    // their mixes, the listener count and the game's hold are left alone, as the objects behind
    // them live on.
    s.StopAll();
    s.backend = std::make_unique<SilentBackend>();  // closes the device, frees the chunks
    s.kind = AudioBackend::Silent;
    s.clips.clear();
    s.warnedMissing.clear();
    s.record.clear();
    s.master = 1;
    s.pausedAll = false;
}

AudioBackend backend() { return S().kind; }

AudioClipPtr RegisterClip(AudioClip clip) {
    Server& s = S();
    if (clip.name.empty()) {
        Log::Error("An audio clip needs a name");
        return nullptr;
    }
    if (clip.sampleRate <= 0) {
        Log::Error("Audio clip {} has a sample rate of {}", clip.name, clip.sampleRate);
        return nullptr;
    }
    if (auto it = s.clips.find(clip.name); it != s.clips.end()) {
        Log::Warning("Audio clip {} is registered twice; the first is kept", clip.name);
        return it->second;
    }
    // Copied out before the clip is moved from, as the name is still needed for the key.
    std::string name = clip.name;
    auto ptr = std::make_shared<const AudioClip>(std::move(clip));
    s.clips.emplace(std::move(name), ptr);
    return ptr;
}

AudioClipPtr GetClip(std::string_view name) {
    Server& s = S();
    std::string key(name);
    if (auto it = s.clips.find(key); it != s.clips.end()) return it->second;
    // insert reports true only for a name not seen before, so a lookup repeated each frame warns
    // once until Shutdown clears the set.
    if (s.warnedMissing.insert(key).second) Log::Warning("Unknown audio clip {}", key);
    return nullptr;
}

bool HasClip(std::string_view name) { return S().clips.contains(std::string(name)); }

std::vector<std::string> ClipNames() {
    std::vector<std::string> out;
    for (auto& [name, clip] : S().clips) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

void SetMasterVolume(float volume) {
    Server& s = S();
    s.master = Clamp01(volume);
    // Voices already sounding keep the volume they were given, so each needs its product worked
    // out again.
    for (auto& v : s.voices) s.backend->SetVolume(v.handle, s.Effective(v));
}

float masterVolume() { return S().master; }

void SetPaused(bool paused) { SetHold(&Server::pausedAll, paused); }

bool paused() { return S().pausedAll; }

bool heldForGamePause() { return S().appHeld; }

std::vector<PlayRecord> Record() { return {S().record.begin(), S().record.end()}; }
void ClearRecord() { S().record.clear(); }

std::vector<VoiceInfo> Voices() {
    Server& s = S();
    s.Advance();
    std::vector<VoiceInfo> out;
    for (auto& v : s.voices)
        out.push_back({v.clip->name, s.Effective(v), v.source, v.oneShot, v.loop, v.paused || s.AllHeld(),
                       static_cast<float>(v.elapsed)});
    return out;
}

}  // namespace Audio

namespace AudioServer {

// The volume is clamped on the way in, and NaN becomes 0.
int NewSource(float volume, bool mute) {
    Server& s = S();
    int id = s.nextSource++;
    s.sources[id] = {Clamp01(volume), mute};
    return id;
}

void ReleaseSource(int source) {
    Server& s = S();
    // The sounds go before the mix does; a voice left behind would be taken for one at full volume
    // by Effective.
    StopSource(source);
    s.sources.erase(source);
}

void SetSourceMix(int source, float volume, bool mute) {
    Server& s = S();
    s.sources[source] = {Clamp01(volume), mute};
    for (auto& v : s.voices)
        if (v.source == source) s.backend->SetVolume(v.handle, s.Effective(v));
}

// Starting again cuts off the source's main sound but lets its one-shots ring out.
void PlayMain(int source, const AudioClipPtr& clip, bool loop, bool paused) {
    Server& s = S();
    s.StopWhere([&](const Voice& v) { return v.source == source && !v.oneShot; });
    Voice v;
    v.source = source;
    v.clip = clip;
    v.loop = loop;
    v.paused = paused;
    s.Start(std::move(v));
}

void PlayOneShot(int source, const AudioClipPtr& clip, float scale, bool paused) {
    Voice v;
    v.source = source;
    v.clip = clip;
    // Negative scales become 0, and so does NaN, because std::max keeps its first argument when
    // the comparison fails. There is no upper limit at this point.
    v.scale = std::max(0.0f, scale);
    v.oneShot = true;
    v.paused = paused;
    S().Start(std::move(v));
}

void StopSource(int source) {
    S().StopWhere([&](const Voice& v) { return v.source == source; });
}

void SetSourcePaused(int source, bool paused) {
    Server& s = S();
    s.Advance();
    for (auto& v : s.voices) {
        if (v.source != source || v.paused == paused) continue;
        v.paused = paused;
        // Under a hold only the flag changes, for the backend is already paused. SetHold reads the
        // flag when the hold ends and resumes just the voices not paused on their own.
        if (!s.AllHeld()) s.backend->SetPaused(v.handle, paused);
    }
}

// A voice paused by its source does not count, but one silenced only by the listener's or the
// game's pause does, so code waiting for a sound to end is not misled by a pause.
bool IsSourcePlaying(int source) {
    Server& s = S();
    s.Advance();
    return std::any_of(s.voices.begin(), s.voices.end(),
                       [&](const Voice& v) { return v.source == source && !v.paused; });
}

void ListenerEnabled() {
    Server& s = S();
    // Warns once for the life of the process; Shutdown does not reset the flag.
    if (++s.listeners > 1 && !s.warnedListeners) {
        s.warnedListeners = true;
        Log::Warning("There are {} audio listeners; one is expected", s.listeners);
    }
}

void ListenerDisabled() {
    Server& s = S();
    if (s.listeners > 0) --s.listeners;
}

int ListenerCount() { return S().listeners; }

}  // namespace AudioServer
