/*
 * Gives a game object a voice of its own in the audio server, addressed by an id that the
 * constructor obtains and the destructor releases. The component keeps the clip and settings; the
 * sounds themselves live in the server, so each change of volume or mute is sent there at once to
 * reach those already playing.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioServer.h"
#include "platform/base/Log.h"

namespace {
// NaN reads as silence.
float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }
}  // namespace

AudioSource::AudioSource() : m_id(AudioServer::NewSource(1.0f, false)) {}

// A copy takes the settings but a fresh id, so stopping or destroying either one leaves the
// other's sounds alone.
AudioSource::AudioSource(const AudioSource& o)
    : Behaviour<AudioSource>(o),
      m_id(AudioServer::NewSource(o.m_volume, o.m_mute)),
      m_clip(o.m_clip),
      m_volume(o.m_volume),
      m_mute(o.m_mute),
      m_loop(o.m_loop),
      m_playOnAwake(o.m_playOnAwake) {}

// An engine reset wipes objects without callbacks: the server still lets the sounds go.
AudioSource::~AudioSource() { AudioServer::ReleaseSource(m_id); }

void AudioSource::SetVolume(float volume) {
    m_volume = Clamp01(volume);
    AudioServer::SetSourceMix(m_id, m_volume, m_mute);
}

void AudioSource::SetMute(bool mute) {
    m_mute = mute;
    AudioServer::SetSourceMix(m_id, m_volume, m_mute);
}

// what names the refused call in the warning, which is given once per source however often it is
// tried.
bool AudioSource::CanPlay(const char* what) {
    if (isActiveAndEnabled()) return true;
    if (!m_warnedDisabled) {
        m_warnedDisabled = true;
        Log::Warning("{} on the disabled audio source of {} is ignored", what,
                     gameObject().name());
    }
    return false;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    if (!m_clip) {
        Log::Warning("Audio source of {} has no clip to play", name());
        return;
    }
    // Clears the held state first, which also lets go of any one-shots that Pause had stopped.
    UnPause();
    AudioServer::PlayMain(m_id, m_clip, m_loop, false);
}

void AudioSource::Stop() {
    m_paused = false;
    AudioServer::StopSource(m_id);
}

void AudioSource::Pause() {
    m_paused = true;
    AudioServer::SetSourcePaused(m_id, true);
}

void AudioSource::UnPause() {
    m_paused = false;
    AudioServer::SetSourcePaused(m_id, false);
}

bool AudioSource::isPlaying() const { return AudioServer::IsSourcePlaying(m_id); }

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    if (!clip) {
        Log::Warning("PlayOneShot on the audio source of {} got no clip", name());
        return;
    }
    // A held source holds its new one-shots too, until UnPause.
    AudioServer::PlayOneShot(m_id, clip, volumeScale, m_paused);
}

void AudioSource::OnEnable() {
    if (m_playOnAwake && m_clip) Play();
}

// Disabling ends the sounds rather than holding them; enabling again starts the clip from its
// beginning, and only with m_playOnAwake set.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }
