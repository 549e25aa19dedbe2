#include "core/SoundManager.h"

// Placeholder until the sound service lands.
void SoundManager::PlaySound(const std::string&, float, AudioSource*) {}
void SoundManager::PlayRandomSound(const std::string&, int, float) {}
void SoundManager::BGM_Fade(bool) {}
void SoundManager::SetSFXSource(AudioSource*) {}
