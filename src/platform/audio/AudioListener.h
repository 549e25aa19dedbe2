#pragma once
// The ears of the scene: the master volume and the pause of every sound. One is
// expected (a second enabled listener is warned about once). Sounds play without one
// too: the desktop has one pair of speakers whatever the scene holds.
#include "platform/engine/Object.h"

class AudioListener : public Behaviour<AudioListener> {
public:
    AudioListener() = default;
    // A copy is counted when it is enabled, on its own.
    AudioListener(const AudioListener& o) : Behaviour<AudioListener>(o) {}
    ~AudioListener() override;

    static float volume();
    static void SetVolume(float volume);  // clamped to 0..1
    static bool pause();
    static void SetPause(bool paused);
    // Enabled listeners in the loaded scenes.
    static int count();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_counted = false;
};
