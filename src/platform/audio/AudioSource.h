#pragma once
// The game's handle on sounds: a component that plays one main clip (Play, loop) and any
// number of one-shots over it, each at its own volume.
//
// The source only holds settings; the audio server owns what plays and knows the
// source by its id, never by pointer, so a source that goes away can never be called
// back. Disabling or destroying the source stops its sounds.
#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Object.h"

class AudioSource : public Behaviour<AudioSource> {
public:
    AudioSource();
    // A copy (template instantiation) takes the settings and gets its own id.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    int id() const { return m_id; }

    const AudioClipPtr& clip() const { return m_clip; }
    // Takes effect at the next Play.
    void SetClip(AudioClipPtr clip) { m_clip = std::move(clip); }
    float volume() const { return m_volume; }
    void SetVolume(float volume);  // clamped to 0..1, applied to what plays now
    bool mute() const { return m_mute; }
    void SetMute(bool mute);       // muted sounds run on unheard
    bool loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }  // takes effect at the next Play
    bool playOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool on) { m_playOnAwake = on; }

    // Starts the main clip from its beginning (one-shots play on).
    void Play();
    // Stops the main clip and every one-shot.
    void Stop();
    // Holds and resumes everything this source plays.
    void Pause();
    void UnPause();
    // Something of this source is sounding: not paused, not run out.
    bool isPlaying() const;
    bool isPaused() const { return m_paused; }

    // Plays the clip once, over whatever plays, at volumeScale x volume.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool CanPlay(const char* what);

    int m_id;
    AudioClipPtr m_clip;
    float m_volume = 1.0f;
    bool m_mute = false;
    bool m_loop = false;
    bool m_playOnAwake = true;
    bool m_paused = false;
    bool m_warnedDisabled = false;
};
