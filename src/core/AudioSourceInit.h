#pragma once
// Placed beside an audio source: mutes it while the sound switch is off. It follows the
// current GameMgr, and moves to the new one when a scene load brings another, so a
// source that outlives scenes (the music) keeps obeying the switch.
#include "platform/engine/Engine.h"

class GameMgr;

class AudioSourceInit : public Behaviour<AudioSourceInit> {
public:
    AudioSourceInit() = default;
    // A copy follows on its own once enabled.
    AudioSourceInit(const AudioSourceInit& o) : Behaviour<AudioSourceInit>(o) {}

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine ApplySwitchNextFrame();
    void ApplySwitch(const GameMgr& game);
    void Follow(GameMgr* game);
    void Unfollow();
    void OnSceneLoaded();
    void Mute();
    void Unmute();

    Handle<GameMgr> m_game;
    int m_muteSub = 0, m_unmuteSub = 0, m_sceneSub = 0;
};
