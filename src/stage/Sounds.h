#pragma once
// Where the stage's actors play their effects. The game's sound manager takes these calls
// over; until it does they go to the master scene's effects source ("SFX" under the
// master root) directly, so switching is one line in each function.
#include <string>

class AudioSource;

namespace StageSounds {
// The clip once at volume on source, or on the effects source when source is null.
void PlaySound(const std::string& name, float volume, AudioSource* source = nullptr);
// One of count numbered variants ("name_00" .. ), at random, on the effects source.
void PlayRandomSound(const std::string& name, int count, float volume);
}  // namespace StageSounds
