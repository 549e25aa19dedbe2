#pragma once
// The audio server: the clip table, the voices that play, the master volume, and the
// backend that makes them heard.
//
// Two backends, chosen once by Init: SDL2_mixer when a device opens, else a silent one
// (headless, or no device). Both keep the same state; the silent one ends a clip when
// the engine's unscaled time has run its length, so tests can step frames. Either way a
// record of what played is kept for tests and bots.
//
// Game code plays through AudioSource components (AudioSource.h); this header is for the
// start-up code, the clip table and tests. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

enum class AudioBackend { Silent, Mixer };

// One sound started, as the backend was asked to play it.
struct PlayRecord {
    std::string clip;
    // The volume it plays at: one-shot scale x source volume x master volume; 0 when the
    // source is muted (a muted source still plays, unheard, as its clip runs on).
    float volume = 0;
    int source = 0;      // AudioSource::id()
    float time = 0;      // the engine's unscaled time at the start
    bool oneShot = false;
    bool loop = false;
};

// A sound that is playing now (or paused).
struct VoiceInfo {
    std::string clip;
    float volume = 0;  // as in PlayRecord, at this moment
    int source = 0;
    bool oneShot = false;
    bool loop = false;
    bool paused = false;
    float elapsed = 0;  // seconds played
};

namespace Audio {

// Picks the backend: silent when asked, else SDL2_mixer, falling back to silent (with
// one warning) when no device opens. A second Init shuts the first down.
AudioBackend Init(bool silent);
// Stops every sound, closes the device, empties the clip table and the record.
// Sources keep working afterwards, silently.
void Shutdown();
AudioBackend backend();

// The clip table. A clip needs a name and a positive rate; a name already taken keeps
// its first clip (with a warning). Returns the clip in the table, or null when refused.
AudioClipPtr RegisterClip(AudioClip clip);
// Null (and a warning, once a name) for an unknown name.
AudioClipPtr GetClip(std::string_view name);
bool HasClip(std::string_view name);
std::vector<std::string> ClipNames();  // sorted

// Master volume (0..1, clamped) and pause of every sound; AudioListener forwards here.
void SetMasterVolume(float volume);
float masterVolume();
void SetPaused(bool paused);
bool paused();
// The game's pause (Application::SetPaused) holds every sound too, apart from the pause
// above, so that each lets go only of its own. It follows the engine by itself.
bool heldForGamePause();

// What played since Init (or ClearRecord), oldest first; the oldest are dropped past
// a few thousand.
std::vector<PlayRecord> Record();
void ClearRecord();
// The sounds playing now, in start order.
std::vector<VoiceInfo> Voices();

}  // namespace Audio
