#pragma once
// Sound effects by name and the music's fades (placeholder interface; the sound service fills it).
#include <string>

#include "core/Singleton.h"

class AudioSource;

class SoundManager : public Singleton<SoundManager> {
public:
    void PlaySound(const std::string& a_name, float a_volume, AudioSource* source = nullptr);
    void PlayRandomSound(const std::string& a_nameArray, int iCount, float a_volume);
    void BGM_Fade(bool bIn);
    void SetSFXSource(AudioSource* source);
};
