/*
 * Plays effects by clip name and fades the music. Start indexes the clips and finds the music
 * source; later calls look clips up in that index. Each public call first asks GameMgr whether
 * sound is on and does nothing if not. The Sfx functions let other code play effects without
 * holding the manager.
 */
#include "core/SoundManager.h"

#include <fmt/format.h>

#include "core/GameMgr.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/tween/Tween.h"

void SoundManager::Start() {
    // Empty slots are skipped, and emplace keeps the first clip when two share a name.
    for (const AudioClipPtr& clip : m_audioClips)
        if (clip) m_audioClipsDic.emplace(clip->name, clip);
    Transform* first = transform().GetChild(0);
    m_bgmSource = first ? first->gameObject().GetComponent<AudioSource>() : nullptr;
    if (AudioSource* bgm = m_bgmSource.get()) {
        // Taken before any fade, as the volume every fade-in returns to.
        m_fOriginBGMVolume = bgm->volume();
    } else {
        Log::Warning("SoundManager: no music source on the first child of \"{}\"", gameObject().name());
    }
}

// While the application quits there is no GameMgr: nothing plays.
bool SoundManager::SoundOn() {
    GameMgr* game = GameMgr::getInstance();
    return game && game->_SoundOn();
}

void SoundManager::PlaySound(const std::string& a_name, float a_volume, AudioSource* source) {
    if (!SoundOn()) return;
    PlayClip(a_name, a_volume, source);
}

void SoundManager::PlayRandomSound(const std::string& a_nameArray, int iCount, float a_volume) {
    if (!SoundOn()) return;
    int k = Random::Range(0, iCount);
    // The number has two digits and starts at 0: a count of 3 picks among _00, _01 and _02.
    PlayClip(fmt::format("{}_{:02}", a_nameArray, k), a_volume, nullptr);
}

void SoundManager::PlayClip(const std::string& name, float volume, AudioSource* source) {
    auto it = m_audioClipsDic.find(name);
    if (it == m_audioClipsDic.end()) {
        Log::Info("{} is not Contained audioClipsDic", name);
        return;
    }
    // A caller's source wins; null means the shared effects source.
    AudioSource* target = source ? source : m_sfxSource.get();
    if (!target) {
        Log::Warning("SoundManager: no effects source to play \"{}\"", name);
        return;
    }
    target->PlayOneShot(it->second, volume);
}

// With sound off no fade starts and the music volume stays as it is.
void SoundManager::BGM_Fade(bool bIn) {
    if (!SoundOn()) return;
    AudioSource* bgm = m_bgmSource.get();
    if (!bgm) {
        Log::Warning("SoundManager: no music source to fade");
        return;
    }
    // Ends a fade still running on this source, so two tweens do not set its volume against each
    // other. It finds the old one through the target set below.
    Tweens::Kill(bgm);
    // The tween can outlive the source, so its callbacks hold a handle and test it at each step
    // instead of keeping the raw pointer.
    Handle<AudioSource> h(bgm);
    Tween::Float([h] { return h ? h->volume() : 0.0f; },
                 [h](float v) {
                     if (h) h->SetVolume(v);
                 },
                 bIn ? m_fOriginBGMVolume : kFadeOutVolume, kFadeSeconds)
        .SetEase(Ease::InOutSine)
        .SetTarget(*bgm);
}

namespace Sfx {
// The manager lookup returns null once the application is quitting; the sound is then dropped.
void Play(const std::string& name, float volume, AudioSource* source) {
    if (SoundManager* s = SoundManager::getInstance()) s->PlaySound(name, volume, source);
}
void PlayRandom(const std::string& name, int count, float volume) {
    if (SoundManager* s = SoundManager::getInstance()) s->PlayRandomSound(name, count, volume);
}
}  // namespace Sfx
