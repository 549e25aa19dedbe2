/*
 * Loads stage, coins and switches from the obscured store when it wakes, and saves stage and coins
 * again as they change. Stage changes also go to the LevelDataMgr, while coin gains and stage
 * advances are posted to the RankManager.
 */
#include "core/GameMgr.h"

#include "platform/base/Log.h"
#include "platform/locale/Localization.h"
#include "platform/store/Prefs.h"
#include "screens/UICollectEffect.h"
#include "services/RankManager.h"
#include "stage/LevelDataMgr.h"

void GameMgr::Awake() {
    Application::SetTargetFrameRate(60);
    Input::SetMultiTouchEnabled(false);
    // Has to come before RequestStageLevels, which reaches the catalogue through this handle.
    m_lvlDataMgr = Singleton<LevelDataMgr>::getInstance();
    m_iStage = ObscuredPrefs::GetInt("Stage", 1);
    m_iCoin = ObscuredPrefs::GetInt("Coin", 0);
    RequestStageLevels(m_iStage);
    CheckToggles();
    CheckLocal();
}

// While the field is still 0 the store is asked, so a caller that runs before Awake gets the saved
// stage too.
int GameMgr::_CurrentStage() {
    if (m_iStage == 0) m_iStage = ObscuredPrefs::GetInt("Stage", 1);
    return m_iStage;
}

// Listeners are called before the field changes: a handler that asks _SoundOn() still sees the old
// value. Setting the same value again raises the event again.
void GameMgr::Set_SoundOn(bool value) {
    if (value) {
        if (_OnSoundUnmuted.HasListeners()) _OnSoundUnmuted.Invoke();
    } else {
        if (_OnSoundMuted.HasListeners()) _OnSoundMuted.Invoke();
    }
    m_bSoundOn = value;
}

void GameMgr::AddCoinEffect(int iCoin, Vector3 clickPos) {
    if (iCoin == 0) return;
    // The coins fly from clickPos to the counter and are credited when the first token
    // lands. Without the effect they are credited at once: a reward is never lost.
    GameObject* obj = GameObject::Find("EffectPanel");
    UICollectEffect* effect = obj ? obj->GetComponent<UICollectEffect>() : nullptr;
    if (!effect) {
        Log::Warning("AddCoinEffect: no UICollectEffect on an object \"EffectPanel\"; {} coins credited at once", iCoin);
        AddCoin(iCoin);
        return;
    }
    effect->CollectStart(iCoin, COLLECT_CATEGORY::COIN, clickPos);
}

// Coins won (the fly-in's landing token); spending goes through UseCoin.
void GameMgr::AddCoin(int iCoin) {
    // The balance in memory counts even if saving fails; the failure is logged and the record is
    // posted all the same.
    m_iCoin += iCoin;
    if (Status st = ObscuredPrefs::SetInt("Coin", m_iCoin); !st.ok())
        Log::Error("AddCoin: could not save the balance of {} coins: {}", m_iCoin, st.error());
    RankManager::SetBestRecord(static_cast<int>(ParroxRankType::COIN), m_iCoin, OrderBy::ASC);
}

void GameMgr::UseCoin(int iCoin) {
    m_iCoin -= iCoin;
    ObscuredPrefs::SetInt("Coin", m_iCoin);
}

void GameMgr::SetCoin(int iCoin) {
    m_iCoin = iCoin;
    ObscuredPrefs::SetInt("Coin", m_iCoin);
}

void GameMgr::SetStage(int iStage) {
    m_iStage = iStage;
    ObscuredPrefs::SetInt("Stage", m_iStage);
    RequestStageLevels(m_iStage);
}

// Unlike SetStage, an advance is also posted as a record.
void GameMgr::NextStage() {
    ++m_iStage;
    ObscuredPrefs::SetInt("Stage", m_iStage);
    RankManager::SetBestRecord(static_cast<int>(ParroxRankType::STAGE), m_iStage, OrderBy::ASC);
    RequestStageLevels(m_iStage);
}

// Both switches are on until a 0 has been saved.
void GameMgr::CheckToggles() {
    m_bSoundOn = ObscuredPrefs::GetInt("Toggle_Sound", 1) != 0;
    m_bVibrateOn = ObscuredPrefs::GetInt("Toggle_Vibrate", 1) != 0;
}

void GameMgr::CheckLocal() { Localization::SetCurrentLanguage("Simplified Chinese"); }

// The catalogue survives scene loads; it is only gone while the application quits.
void GameMgr::RequestStageLevels(int iStage) {
    if (LevelDataMgr* lvlDataMgr = m_lvlDataMgr.get()) {
        lvlDataMgr->SetStageLevel(iStage);
    } else {
        Log::Warning("GameMgr: no LevelDataMgr to choose the levels of stage {}", iStage);
    }
}
