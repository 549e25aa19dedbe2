/*
 * Passes volume and pause on to the server, which holds them for all listeners alike, and keeps
 * the count of enabled ones.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioServer.h"

float AudioListener::volume() { return Audio::masterVolume(); }
void AudioListener::SetVolume(float volume) { Audio::SetMasterVolume(volume); }
bool AudioListener::pause() { return Audio::paused(); }
void AudioListener::SetPause(bool paused) { Audio::SetPaused(paused); }
int AudioListener::count() { return AudioServer::ListenerCount(); }

// An engine reset wipes objects without callbacks.
AudioListener::~AudioListener() { OnDisable(); }

// m_counted pairs each count with one release, so the destructor's OnDisable after an ordinary
// disable takes nothing off twice.
void AudioListener::OnEnable() {
    if (m_counted) return;
    m_counted = true;
    AudioServer::ListenerEnabled();
}

void AudioListener::OnDisable() {
    if (!m_counted) return;
    m_counted = false;
    AudioServer::ListenerDisabled();
}
