// SDL2_mixer: each voice on a channel of its own, the clip as a chunk converted once to
// the device's format.
//
// The mixer thread only counts finished channels in atomics: nothing it touches belongs
// to the game, so a source destroyed mid-sound cannot be called back.
#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/audio/Backend.h"
#include "platform/base/Log.h"

namespace {

constexpr int kChannels = 32;
constexpr int kRate = 44100;

std::array<std::atomic<unsigned>, kChannels> g_channelEnds{};

// Runs on the mixer thread (or inside Mix_HaltChannel on ours).
void OnChannelFinished(int channel) {
    if (channel >= 0 && channel < kChannels) g_channelEnds[channel].fetch_add(1);
}

void Put16(std::vector<Uint8>& b, Uint16 v) {
    b.push_back(static_cast<Uint8>(v & 0xff));
    b.push_back(static_cast<Uint8>(v >> 8));
}
void Put32(std::vector<Uint8>& b, Uint32 v) {
    Put16(b, static_cast<Uint16>(v & 0xffff));
    Put16(b, static_cast<Uint16>(v >> 16));
}

// A RIFF image of the clip, so the mixer converts rate and channels as it loads.
std::vector<Uint8> WavImage(const AudioClip& clip) {
    std::vector<Uint8> b;
    Uint32 data = static_cast<Uint32>(clip.samples.size() * 2);
    b.reserve(44 + data);
    for (char c : std::string_view("RIFF")) b.push_back(static_cast<Uint8>(c));
    Put32(b, 36 + data);
    for (char c : std::string_view("WAVEfmt ")) b.push_back(static_cast<Uint8>(c));
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, static_cast<Uint32>(clip.sampleRate));
    Put32(b, static_cast<Uint32>(clip.sampleRate * 2));
    Put16(b, 2);
    Put16(b, 16);
    for (char c : std::string_view("data")) b.push_back(static_cast<Uint8>(c));
    Put32(b, data);
    for (int16_t s : clip.samples) Put16(b, static_cast<Uint16>(s));
    return b;
}

class MixerBackend final : public AudioBackendImpl {
public:
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_ChannelFinished(nullptr);
        for (auto& [clip, entry] : m_chunks) Mix_FreeChunk(entry.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool silent() const override { return false; }

    int Start(const AudioClipPtr& clip, bool loop, float volume, bool paused) override {
        Mix_Chunk* chunk = ChunkOf(clip);
        if (!chunk) return -1;
        int channel = FreeChannel();
        if (channel < 0) {
            if (!m_warnedFull) Log::Warning("All {} audio channels are busy; {} is dropped", kChannels, clip->name);
            m_warnedFull = true;
            return -1;
        }
        // Silent until set up, so a held voice lets no sample through.
        Mix_Volume(channel, 0);
        m_marks[channel] = g_channelEnds[channel].load();
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            Log::Warning("Audio clip {} does not play: {}", clip->name, Mix_GetError());
            return -1;
        }
        m_used[channel] = true;
        if (paused) Mix_Pause(channel);
        SetVolume(channel, volume);
        return channel;
    }

    void Stop(int channel) override {
        if (!Valid(channel)) return;
        Mix_HaltChannel(channel);
        m_used[channel] = false;
    }

    void SetPaused(int channel, bool paused) override {
        if (!Valid(channel)) return;
        if (paused) Mix_Pause(channel);
        else Mix_Resume(channel);
    }

    void SetVolume(int channel, float volume) override {
        if (!Valid(channel)) return;
        Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
    }

    bool Finished(int channel) override {
        if (!Valid(channel)) return true;
        if (g_channelEnds[channel].load() == m_marks[channel]) return false;
        m_used[channel] = false;
        return true;
    }

private:
    struct Entry {
        AudioClipPtr keep;  // the chunk's clip stays alive as long as the chunk
        Mix_Chunk* chunk;
    };

    static bool Valid(int channel) { return channel >= 0 && channel < kChannels; }

    int FreeChannel() const {
        for (int c = 0; c < kChannels; ++c)
            if (!m_used[c] && !Mix_Playing(c)) return c;
        return -1;
    }

    Mix_Chunk* ChunkOf(const AudioClipPtr& clip) {
        if (auto it = m_chunks.find(clip.get()); it != m_chunks.end()) return it->second.chunk;
        std::vector<Uint8> wav = WavImage(*clip);
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            Log::Warning("Audio clip {} cannot be loaded: {}", clip->name, Mix_GetError());
            return nullptr;
        }
        m_chunks.emplace(clip.get(), Entry{clip, chunk});
        return chunk;
    }

    std::unordered_map<const AudioClip*, Entry> m_chunks;
    std::array<unsigned, kChannels> m_marks{};
    std::array<bool, kChannels> m_used{};
    bool m_warnedFull = false;
};

}  // namespace

// SDL offers no switch for it: ALSA prints its own lines to stderr while SDL probes for a
// device, on a machine with none a dozen before our one warning. ALSA's own error hook takes
// them into the log as debug lines (SDL loads the same libasound, so the hook holds there).
extern "C" void AlsaToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (err != 0) Log::Debug("ALSA {}:{} ({}): {}: {}", file ? file : "?", line, function ? function : "?", text,
                             snd_strerror(err));
    else Log::Debug("ALSA {}:{} ({}): {}", file ? file : "?", line, function ? function : "?", text);
}

std::unique_ptr<AudioBackendImpl> OpenMixerBackend(std::string& error) {
    snd_lib_error_set_handler(AlsaToLog);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int got = Mix_AllocateChannels(kChannels);
    if (got != kChannels) {
        error = "only " + std::to_string(got) + " mixer channels";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    for (auto& e : g_channelEnds) e.store(0);
    Mix_ChannelFinished(OnChannelFinished);
    return std::make_unique<MixerBackend>();
}
