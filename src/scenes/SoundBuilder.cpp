/*
 * Registers the clips when needed, then builds two roots: a manager that lists the effect clips
 * and has a looping music child, and a separate source for the effects that stays quiet on awake.
 */
#include "scenes/SoundBuilder.h"

#include "content/Sounds.h"
#include "core/AudioSourceInit.h"
#include "core/SoundManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"

namespace scenes {

namespace {
// Tuning: the music sits under the effects.
constexpr float kMusicVolume = 0.6f;
constexpr float kEffectsVolume = 1.0f;
}  // namespace

void AddSound(Scene& scene) {
    // The music clip stands for the whole set: once it is known, registration is skipped. This has
    // to come before the loop below, which finds just the names already registered.
    if (!Audio::HasClip(content::kMusicClip)) content::RegisterSounds();

    GameObject& managerObj = scene.CreateRoot("SoundManager");
    SoundManager& manager = managerObj.AddComponent<SoundManager>();
    for (const std::string& name : Audio::ClipNames())
        if (name != content::kMusicClip) manager.m_audioClips.push_back(Audio::GetClip(name));

    // Child 0: the music.
    GameObject& bgm = managerObj.CreateChild("BGM");
    AudioSource& music = bgm.AddComponent<AudioSource>();
    music.SetClip(Audio::GetClip(content::kMusicClip));
    music.SetLoop(true);
    music.SetVolume(kMusicVolume);
    music.SetPlayOnAwake(true);
    bgm.AddComponent<AudioSourceInit>();

    GameObject& sfx = scene.CreateRoot("SFX");
    AudioSource& effects = sfx.AddComponent<AudioSource>();
    effects.SetPlayOnAwake(false);
    effects.SetVolume(kEffectsVolume);
    sfx.AddComponent<AudioSourceInit>();
}

}  // namespace scenes
