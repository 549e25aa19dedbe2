#pragma once
// The game's sounds, synthesized in code (no binary audio is kept): every effect the
// game plays by name, and the music loop.

namespace content {

// Builds the clips into the audio server's table; clips already there are kept.
void RegisterSounds();

// The music loop (seamless: its end runs into its start).
inline constexpr const char* kMusicClip = "bgm";

}  // namespace content
