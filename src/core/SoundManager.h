#pragma once
// Sound effects by name from one table of clips, and the music on its own source,
// faded down during a run and back up in the lobby. Both obey GameMgr's sound switch.
// One instance for the process (it survives scene loads).
#include <map>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

class SoundManager : public Singleton<SoundManager> {
public:
    // Once at a_volume (0..1) on source, or on the effects source when source is none.
    void PlaySound(const std::string& a_name, float a_volume, AudioSource* source = nullptr);
    // One of iCount variants a_nameArray_00, a_nameArray_01... at random, on the effects source.
    void PlayRandomSound(const std::string& a_nameArray, int iCount, float a_volume);
    // true: back to the music's starting volume; false: down to 0.1.
    void BGM_Fade(bool bIn);
    void SetSFXSource(AudioSource* source) { m_sfxSource = source; }

    AudioSource* sfxSource() const { return m_sfxSource.get(); }
    AudioSource* bgmSource() const { return m_bgmSource.get(); }
    float originBGMVolume() const { return m_fOriginBGMVolume; }

    static constexpr float kFadeOutVolume = 0.1f;
    static constexpr float kFadeSeconds = 0.5f;

    // Scene data: every effect clip.
    std::vector<AudioClipPtr> m_audioClips;

protected:
    void Start() override;

private:
    static bool SoundOn();
    void PlayClip(const std::string& name, float volume, AudioSource* source);

    Handle<AudioSource> m_sfxSource;
    Handle<AudioSource> m_bgmSource;
    float m_fOriginBGMVolume = 1;
    std::map<std::string, AudioClipPtr> m_audioClipsDic;
};

// The game's effects through the one manager, when there is one (none while quitting).
namespace Sfx {
void Play(const std::string& name, float volume, AudioSource* source = nullptr);
void PlayRandom(const std::string& name, int count, float volume);
}  // namespace Sfx
