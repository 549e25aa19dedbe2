#include "core/AudioSourceInit.h"

#include "core/GameMgr.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"

void AudioSourceInit::OnEnable() {
    // One frame: the scene's GameMgr reads the stored switch first.
    StartCoroutine("ApplySwitch", ApplySwitchNextFrame());
    Follow(GameMgr::getInstance());
    m_sceneSub = SceneManager::sceneLoaded().Subscribe(this, [this](Scene*, LoadSceneMode) { OnSceneLoaded(); });
}

void AudioSourceInit::OnDisable() {
    SceneManager::sceneLoaded().Unsubscribe(m_sceneSub);
    m_sceneSub = 0;
    // A GameMgr already gone (its scene unloaded, or the application quitting) holds
    // nothing of ours.
    Unfollow();
}

Routine AudioSourceInit::ApplySwitchNextFrame() {
    co_await NextFrame();
    if (GameMgr* game = GameMgr::getInstance()) ApplySwitch(*game);
}

void AudioSourceInit::ApplySwitch(const GameMgr& game) {
    if (AudioSource* source = GetComponent<AudioSource>()) source->SetMute(!game._SoundOn());
}

void AudioSourceInit::Follow(GameMgr* game) {
    m_game = game;
    if (!game) return;
    m_muteSub = game->_OnSoundMuted.Subscribe(this, &AudioSourceInit::Mute);
    m_unmuteSub = game->_OnSoundUnmuted.Subscribe(this, &AudioSourceInit::Unmute);
}

void AudioSourceInit::Unfollow() {
    if (GameMgr* game = m_game.get()) {
        game->_OnSoundMuted.Unsubscribe(m_muteSub);
        game->_OnSoundUnmuted.Unsubscribe(m_unmuteSub);
    }
    m_game = nullptr;
    m_muteSub = m_unmuteSub = 0;
}

// Each scene brings its own GameMgr, which read the stored switch at its creation.
void AudioSourceInit::OnSceneLoaded() {
    GameMgr* current = GameMgr::getInstance();
    if (current == m_game.get()) return;
    Unfollow();
    Follow(current);
    if (current) ApplySwitch(*current);
}

void AudioSourceInit::Mute() {
    if (AudioSource* source = GetComponent<AudioSource>()) source->SetMute(true);
}

void AudioSourceInit::Unmute() {
    if (AudioSource* source = GetComponent<AudioSource>()) source->SetMute(false);
}
