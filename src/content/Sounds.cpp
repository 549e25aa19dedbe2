// Every sound of the game from a few oscillators, filtered noise and envelopes.
//
// Clips are mono 16-bit at 22050 Hz, normalized to a peak of -6 dBFS so that effects
// stacked on the music keep headroom, with a few milliseconds of fade at each end so
// no clip starts or stops with a click.
#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/base/Log.h"

namespace content {
namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;
constexpr float kPeak = 0.5f;  // -6 dBFS
constexpr float kEdgeFade = 0.004f;

using Buffer = std::vector<float>;

// A private, fixed noise sequence: the sounds must neither depend on nor use up the
// game's seeded random draws.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1) {}
    float Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t m_state;
};

int Samples(float seconds) { return static_cast<int>(seconds * kRate + 0.5f); }

// Envelope: linear attack, then exponential decay with time constant `decay`
// (0 holds the level), ending in a short release to zero at `dur`.
struct Env {
    float attack = 0.005f;
    float decay = 0;
    float release = 0.02f;
    float At(float t, float dur) const {
        if (t < 0 || t >= dur) return 0;
        float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
        float d = decay > 0 ? std::exp(-std::max(0.0f, t - attack) / decay) : 1.0f;
        float r = release > 0 ? std::min(1.0f, (dur - t) / release) : 1.0f;
        return a * d * r;
    }
};

enum class Wave { Sine, Triangle, Square, Saw };

// A few harmonics only: bright enough, with none above the Nyquist frequency.
float Osc(Wave w, float phase, float freq) {
    switch (w) {
        case Wave::Sine: return std::sin(phase);
        case Wave::Triangle: {
            float p = phase / (2 * kPi);
            p -= std::floor(p);
            return 4 * std::abs(p - 0.5f) - 1;
        }
        case Wave::Square:
        case Wave::Saw: {
            float sum = 0;
            for (int k = 1; k <= 9; ++k) {
                if (k * freq >= kRate * 0.45f) break;
                if (w == Wave::Square && k % 2 == 0) continue;
                sum += std::sin(k * phase) / static_cast<float>(k);
            }
            return sum * (w == Wave::Square ? 1.0f : 0.6f);
        }
    }
    return 0;
}

void Grow(Buffer& b, int end) {
    if (static_cast<int>(b.size()) < end) b.resize(end, 0.0f);
}

// A tone gliding exponentially from f0 to f1, mixed in at `at`. With `wrap`, what runs
// past the buffer's end comes round to its start (for loops).
void Tone(Buffer& b, float at, float dur, float f0, float f1, Wave w, float amp, Env env, bool wrap = false) {
    int start = Samples(at), n = Samples(dur);
    if (wrap && b.empty()) return;
    if (!wrap) Grow(b, start + n);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float f = f0 * std::pow(f1 / f0, t / dur);
        phase += 2 * kPi * f / kRate;
        if (phase > 2 * kPi) phase -= 2 * kPi;
        size_t at_i = static_cast<size_t>(start + i);
        if (wrap) at_i %= b.size();
        b[at_i] += amp * env.At(t, dur) * Osc(w, phase, f);
    }
}

// Metal: inharmonic partials of a struck bar, the higher ones dying first.
void Ping(Buffer& b, float at, float dur, float base, float amp, float decay) {
    const float ratios[] = {1.0f, 2.76f, 5.40f, 8.93f};
    const float levels[] = {1.0f, 0.55f, 0.3f, 0.15f};
    for (int k = 0; k < 4; ++k) {
        if (base * ratios[k] >= kRate * 0.45f) break;
        Tone(b, at, dur, base * ratios[k], base * ratios[k], Wave::Sine, amp * levels[k],
             Env{0.001f, decay / (1.0f + k), 0.02f});
    }
}

// Noise through a state-variable filter whose centre glides from c0 to c1 Hz.
// mode 0 low-pass, 1 band-pass, 2 high-pass.
void Hiss(Buffer& b, float at, float dur, float c0, float c1, int mode, float q, float amp, Env env,
          uint32_t seed) {
    Noise noise(seed);
    int start = Samples(at), n = Samples(dur);
    Grow(b, start + n);
    float low = 0, band = 0;
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float c = c0 * std::pow(c1 / c0, t / dur);
        float f = 2 * std::sin(kPi * std::min(c, kRate * 0.2f) / kRate);
        float in = noise.Next();
        low += f * band;
        float high = in - low - band / q;
        band += f * high;
        float out = mode == 0 ? low : (mode == 1 ? band : high);
        b[start + i] += amp * env.At(t, dur) * out;
    }
}

// Sparse crackle: short decaying impulses at random moments, thinning out.
void Crackle(Buffer& b, float at, float dur, int count, float amp, uint32_t seed) {
    Noise noise(seed);
    Grow(b, Samples(at + dur));
    for (int k = 0; k < count; ++k) {
        float t = at + dur * std::pow(0.5f * (noise.Next() + 1), 1.6f) * 0.9f;
        float level = amp * (0.4f + 0.6f * 0.5f * (noise.Next() + 1)) * (1 - (t - at) / dur);
        int s = Samples(t);
        for (int i = 0; i < Samples(0.006f) && s + i < static_cast<int>(b.size()); ++i)
            b[s + i] += level * noise.Next() * std::exp(-static_cast<float>(i) / (kRate * 0.0015f));
    }
}

float NoteHz(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// Fades at the ends (not for loops), peak to -6 dBFS, to 16-bit. The fades come
// first so that a clip whose loudest moment is its first millisecond still peaks there.
AudioClip Finish(std::string name, Buffer b, bool loop = false) {
    int n = static_cast<int>(b.size());
    int fade = loop ? 0 : std::min(Samples(kEdgeFade), n / 2);
    for (int i = 0; i < fade; ++i) {
        float g = static_cast<float>(i) / fade;
        b[i] *= g;
        b[n - 1 - i] *= g;
    }
    float peak = 0;
    for (float s : b) peak = std::max(peak, std::abs(s));
    float gain = peak > 0 ? kPeak / peak : 0;
    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = kRate;
    clip.samples.resize(b.size());
    for (int i = 0; i < n; ++i)
        clip.samples[i] = static_cast<int16_t>(std::lround(std::clamp(b[i] * gain, -1.0f, 1.0f) * 32767.0f));
    return clip;
}

// ---- the clips ----

Buffer Arpeggio(const std::vector<int>& notes, float step, float hold, Wave w) {
    Buffer b;
    for (size_t i = 0; i < notes.size(); ++i) {
        bool last = i + 1 == notes.size();
        float dur = last ? hold : step * 2.2f;
        float f = NoteHz(notes[i]);
        Tone(b, i * step, dur, f, f, w, 0.6f, Env{0.004f, last ? hold * 0.45f : step * 0.9f, 0.03f});
        Tone(b, i * step, dur, f * 2, f * 2, Wave::Sine, 0.15f, Env{0.004f, step * 0.6f, 0.03f});
    }
    return b;
}

Buffer Start() {
    // Two quick notes up and a held fifth: "go".
    Buffer b = Arpeggio({67, 72, 79}, 0.09f, 0.45f, Wave::Square);
    Hiss(b, 0, 0.2f, 3000, 6000, 2, 1.0f, 0.05f, Env{0.002f, 0.05f, 0.02f}, 7);
    return b;
}

Buffer Victory() { return Arpeggio({72, 76, 79, 84, 88}, 0.11f, 0.7f, Wave::Square); }

Buffer Highscore() {
    Buffer b = Arpeggio({79, 83, 86, 91}, 0.07f, 0.6f, Wave::Triangle);
    for (int i = 0; i < 6; ++i) Ping(b, 0.3f + i * 0.07f, 0.3f, NoteHz(91 + (i % 3) * 4), 0.12f, 0.08f);
    return b;
}

Buffer Dead() {
    Buffer b;
    Tone(b, 0, 1.0f, 220, 50, Wave::Saw, 0.7f, Env{0.01f, 0.5f, 0.08f});
    Tone(b, 0, 1.0f, 110, 35, Wave::Sine, 0.5f, Env{0.01f, 0.5f, 0.08f});
    Hiss(b, 0, 0.25f, 600, 150, 0, 0.7f, 0.6f, Env{0.002f, 0.06f, 0.03f}, 11);
    return b;
}

Buffer Click(float f0, float f1, float dur) {
    Buffer b;
    Tone(b, 0, dur, f0, f1, Wave::Sine, 0.8f, Env{0.001f, dur * 0.3f, 0.01f});
    Hiss(b, 0, 0.012f, 4000, 4000, 2, 1.0f, 0.2f, Env{0.0005f, 0.003f, 0.004f}, 3);
    return b;
}

Buffer ShieldOn() {
    // The shield swung up: a short swish and a ring of metal.
    Buffer b;
    Hiss(b, 0, 0.12f, 1500, 4000, 1, 1.5f, 0.5f, Env{0.02f, 0.05f, 0.03f}, 21);
    Ping(b, 0.05f, 0.4f, 1250, 0.5f, 0.12f);
    return b;
}

Buffer EnemyKill() {
    Buffer b;
    Hiss(b, 0, 0.3f, 2500, 300, 0, 0.8f, 0.7f, Env{0.002f, 0.08f, 0.04f}, 31);
    Tone(b, 0, 0.35f, 300, 70, Wave::Square, 0.5f, Env{0.002f, 0.12f, 0.04f});
    return b;
}

Buffer Step(float centre, uint32_t seed) {
    Buffer b;
    Hiss(b, 0, 0.13f, centre, centre * 1.8f, 1, 2.0f, 0.8f, Env{0.01f, 0.04f, 0.03f}, seed);
    Tone(b, 0, 0.08f, 140, 90, Wave::Sine, 0.3f, Env{0.002f, 0.03f, 0.02f});
    return b;
}

Buffer ArrowFire(float twang, uint32_t seed) {
    // Bowstring pluck, then the whoosh of the arrow leaving.
    Buffer b;
    Tone(b, 0, 0.12f, twang, twang * 0.97f, Wave::Triangle, 0.4f, Env{0.001f, 0.04f, 0.02f});
    Hiss(b, 0.01f, 0.28f, 900, 3200, 1, 3.0f, 0.9f, Env{0.06f, 0.12f, 0.06f}, seed);
    return b;
}

Buffer BarrelFire(float centre, uint32_t seed) {
    // A heavy throw: a low, slow whoosh with a grunt of wood.
    Buffer b;
    Hiss(b, 0, 0.4f, centre, centre * 3, 1, 1.5f, 1.0f, Env{0.1f, 0.2f, 0.08f}, seed);
    Tone(b, 0, 0.1f, 160, 110, Wave::Triangle, 0.3f, Env{0.003f, 0.04f, 0.03f});
    return b;
}

Buffer CannonFire(float thump, uint32_t seed) {
    Buffer b;
    Hiss(b, 0, 0.6f, 1800, 120, 0, 0.7f, 1.0f, Env{0.002f, 0.15f, 0.08f}, seed);
    Tone(b, 0, 0.5f, thump, thump * 0.4f, Wave::Sine, 0.9f, Env{0.002f, 0.15f, 0.08f});
    return b;
}

Buffer ArrowHit(float base, uint32_t seed) {
    // A tip striking the shield: a tick and a metallic ping.
    Buffer b;
    Hiss(b, 0, 0.02f, 5000, 5000, 2, 1.0f, 0.6f, Env{0.0005f, 0.005f, 0.005f}, seed);
    Ping(b, 0.002f, 0.32f, base, 0.7f, 0.09f);
    return b;
}

Buffer BarrelHit(float thump, uint32_t seed) {
    // Wood on the shield: dull and low.
    Buffer b;
    Tone(b, 0, 0.3f, thump, thump * 0.6f, Wave::Sine, 0.9f, Env{0.002f, 0.07f, 0.04f});
    Hiss(b, 0, 0.2f, 900, 300, 0, 0.8f, 0.6f, Env{0.001f, 0.04f, 0.03f}, seed);
    Crackle(b, 0.01f, 0.2f, 6, 0.4f, seed + 1);
    return b;
}

Buffer CannonHit() {
    Buffer b;
    Ping(b, 0, 0.55f, 420, 0.8f, 0.16f);
    Hiss(b, 0, 0.35f, 2000, 200, 0, 0.7f, 0.7f, Env{0.001f, 0.08f, 0.05f}, 51);
    Tone(b, 0, 0.3f, 90, 50, Wave::Sine, 0.6f, Env{0.002f, 0.1f, 0.05f});
    return b;
}

Buffer Spear() {
    // The thrust: a sharp rising swish and a glint of the blade.
    Buffer b;
    Hiss(b, 0, 0.22f, 1200, 6000, 2, 1.0f, 0.8f, Env{0.01f, 0.07f, 0.04f}, 61);
    Ping(b, 0.08f, 0.25f, 2100, 0.25f, 0.06f);
    return b;
}

Buffer SpearPull() {
    // Drawn back through its slot: a scrape that wobbles as it slides.
    Buffer b;
    Hiss(b, 0, 0.45f, 2200, 700, 1, 4.0f, 1.0f, Env{0.05f, 0.0f, 0.1f}, 71);
    for (size_t i = 0; i < b.size(); ++i) b[i] *= 0.7f + 0.3f * std::sin(2 * kPi * 23.0f * i / kRate);
    return b;
}

Buffer RollerHit() {
    Buffer b;
    Tone(b, 0, 0.4f, 95, 55, Wave::Saw, 0.7f, Env{0.002f, 0.12f, 0.05f});
    Hiss(b, 0, 0.3f, 1500, 200, 0, 0.7f, 0.8f, Env{0.001f, 0.06f, 0.04f}, 81);
    return b;
}

Buffer TrapDestroy() {
    // Breaking apart: a burst and falling splinters.
    Buffer b;
    Hiss(b, 0, 0.25f, 3000, 400, 0, 0.7f, 0.8f, Env{0.001f, 0.06f, 0.04f}, 91);
    Crackle(b, 0.02f, 0.5f, 28, 0.7f, 92);
    Tone(b, 0, 0.2f, 180, 80, Wave::Sine, 0.4f, Env{0.002f, 0.06f, 0.04f});
    return b;
}

Buffer CoinPop() {
    Buffer b;
    Tone(b, 0, 0.07f, NoteHz(83), NoteHz(83), Wave::Square, 0.5f, Env{0.002f, 0.0f, 0.01f});
    Tone(b, 0.06f, 0.25f, NoteHz(88), NoteHz(88), Wave::Square, 0.5f, Env{0.002f, 0.08f, 0.04f});
    return b;
}

Buffer PopulationPop() {
    // A soft bubble.
    Buffer b;
    Tone(b, 0, 0.14f, 500, 1100, Wave::Sine, 0.8f, Env{0.004f, 0.05f, 0.03f});
    return b;
}

Buffer Purchase() {
    Buffer b = Arpeggio({76, 81, 88}, 0.06f, 0.3f, Wave::Square);
    Ping(b, 0.18f, 0.35f, NoteHz(93), 0.25f, 0.1f);
    return b;
}

Buffer RouletteTick() {
    Buffer b;
    Tone(b, 0, 0.035f, 2600, 2200, Wave::Sine, 0.8f, Env{0.0005f, 0.008f, 0.008f});
    return b;
}

Buffer RouletteChange() {
    Buffer b;
    Ping(b, 0, 0.5f, NoteHz(88), 0.6f, 0.15f);
    Ping(b, 0.12f, 0.55f, NoteHz(95), 0.6f, 0.18f);
    return b;
}

Buffer UpgradeDone() {
    // A rising chord swept in, then held: built.
    Buffer b;
    int chord[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) {
        float f = NoteHz(chord[i]);
        Tone(b, i * 0.06f, 0.75f - i * 0.06f, f, f, Wave::Triangle, 0.45f, Env{0.01f, 0.35f, 0.08f});
    }
    Hiss(b, 0, 0.3f, 800, 5000, 1, 2.0f, 0.15f, Env{0.2f, 0.0f, 0.08f}, 101);
    return b;
}

Buffer Firework(float pitch, uint32_t seed) {
    // A bang with a crackling tail.
    Buffer b;
    Hiss(b, 0, 0.3f, 2500 * pitch, 200, 0, 0.8f, 0.9f, Env{0.001f, 0.07f, 0.05f}, seed);
    Tone(b, 0, 0.25f, 120 * pitch, 50, Wave::Sine, 0.5f, Env{0.001f, 0.08f, 0.05f});
    Crackle(b, 0.1f, 0.7f, 40, 0.5f, seed + 1);
    return b;
}

// The lobby's loop: A minor, F, C, G at 100 beats a minute, bass and a plucked arpeggio.
Buffer Music() {
    constexpr float beat = 0.6f;
    const int roots[] = {57, 53, 60, 55};           // A3 F3 C4 G3
    const int thirds[] = {3, 4, 4, 4};               // minor, then major
    Buffer b(static_cast<size_t>(Samples(beat * 16)), 0.0f);
    for (int bar = 0; bar < 4; ++bar) {
        int root = roots[bar];
        float t0 = bar * 4 * beat;
        for (int k = 0; k < 2; ++k) {
            float f = NoteHz(root - 24);
            Tone(b, t0 + k * 2 * beat, 2 * beat, f, f, Wave::Triangle, 0.5f, Env{0.01f, 0.9f, 0.1f}, true);
        }
        const int pattern[] = {0, thirds[bar], 7, 12, 7, thirds[bar], 7, 12};
        for (int i = 0; i < 8; ++i) {
            float f = NoteHz(root + pattern[i]);
            Tone(b, t0 + i * beat / 2, beat * 0.9f, f, f, Wave::Square, 0.18f, Env{0.004f, 0.15f, 0.05f}, true);
        }
    }
    return b;
}

struct Recipe {
    std::string name;
    std::function<Buffer()> make;
    bool loop = false;
};

std::vector<Recipe> Recipes() {
    std::vector<Recipe> r = {
        {"start", Start},
        {"victory", Victory},
        {"highscore", Highscore},
        {"dead", Dead},
        {"button_click", [] { return Click(1800, 1500, 0.05f); }},
        {"button_back", [] { return Click(900, 500, 0.08f); }},
        {"shield_on", ShieldOn},
        {"EnemyKill", EnemyKill},
        {"move_00", [] { return Step(700, 201); }},
        {"move_01", [] { return Step(900, 202); }},
        {"arrow_fire_00", [] { return ArrowFire(190, 211); }},
        {"arrow_fire_01", [] { return ArrowFire(215, 212); }},
        {"barrel_fire_00", [] { return BarrelFire(220, 221); }},
        {"barrel_fire_01", [] { return BarrelFire(260, 222); }},
        {"barrel_fire_02", [] { return BarrelFire(190, 223); }},
        {"cannon_fire_00", [] { return CannonFire(70, 231); }},
        {"cannon_fire_01", [] { return CannonFire(62, 232); }},
        {"arrow_hit_00", [] { return ArrowHit(1500, 241); }},
        {"arrow_hit_01", [] { return ArrowHit(1700, 242); }},
        {"arrow_hit_02", [] { return ArrowHit(1900, 243); }},
        {"barrel_hit_00", [] { return BarrelHit(120, 251); }},
        {"barrel_hit_01", [] { return BarrelHit(105, 253); }},
        {"cannon_hit_00", CannonHit},
        {"spear", Spear},
        {"spear_pull", SpearPull},
        {"roller_hit", RollerHit},
        {"trap_destroy", TrapDestroy},
        {"CoinPop", CoinPop},
        {"PopulationPop", PopulationPop},
        {"purchase", Purchase},
        {"roulette_tick", RouletteTick},
        {"roulette_change", RouletteChange},
        {"upgrade_done", UpgradeDone},
        {"firework_00", [] { return Firework(1.0f, 261); }},
        {"firework_01", [] { return Firework(1.25f, 263); }},
        {"firework_02", [] { return Firework(0.8f, 265); }},
        {kMusicClip, Music, true},
    };
    return r;
}

}  // namespace

void RegisterSounds() {
    int made = 0;
    for (auto& recipe : Recipes()) {
        if (Audio::HasClip(recipe.name)) continue;
        if (!Audio::RegisterClip(Finish(recipe.name, recipe.make(), recipe.loop))) continue;  // logged
        ++made;
    }
    if (made > 0) Log::Info("Synthesized {} sounds", made);
}

}  // namespace content
