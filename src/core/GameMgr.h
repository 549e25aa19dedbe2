#pragma once
// The player's progress and the settings switches: stage, coins, sound, vibration.
// Each scene has its own GameMgr, which reads the store again when it is created.
#include "core/Singleton.h"
#include "platform/base/Math.h"
#include "platform/engine/Event.h"

class LevelDataMgr;

class GameMgr : public Singleton<GameMgr> {
public:
    Event<> _OnSoundMuted;
    Event<> _OnSoundUnmuted;

    int _CurrentStage();
    int _CurrentCoin() const { return m_iCoin; }
    bool _SoundOn() const { return m_bSoundOn; }
    // Raises the matching event (if anyone listens); does not save.
    void Set_SoundOn(bool value);
    bool _VibrateOn() const { return m_bVibrateOn; }
    void Set_VibrateOn(bool value) { m_bVibrateOn = value; }

    // Starts the coin fly-in; the coins are credited when its token lands.
    void AddCoinEffect(int iCoin, Vector3 clickPos);
    void AddCoin(int iCoin);
    // No test of the balance: callers compare with the price first.
    void UseCoin(int iCoin);
    void SetCoin(int iCoin);
    void SetStage(int iStage);
    void NextStage();
    void CheckLocal();

protected:
    void Awake() override;

private:
    void CheckToggles();
    void RequestStageLevels(int iStage);

    int m_iStage = 0;  // 0: not read yet
    int m_iCoin = 0;
    bool m_bSoundOn = false;
    bool m_bVibrateOn = false;
    Handle<LevelDataMgr> m_lvlDataMgr;
};
