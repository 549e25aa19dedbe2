/*
 * Takes the player through a run and back: GameStart leaves the lobby, Clear or GameOver ends the
 * run, and ReturnLobbyRoutine makes the scene ready for the next. m_bLobby is the gate for starts.
 * m_bCleared marks a stage advance still owed, which is settled by the return to the lobby or,
 * once claimed, by quitting. MasterGameMode, 0 for a stage run and positive for the tovik modes,
 * decides event names, panels and records. The UI's current panel counts as state as well:
 * GameOver, DeclineRevive and the revive video's answer act only on the panels they expect.
 */
#include "core/MasterManager.h"

#include "core/CameraZoom.h"
#include "core/GameMgr.h"
#include "core/ParroxUtils.h"
#include "core/SkinManager.h"
#include "core/SoundManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/android/PublisherLayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/media/GifRecorder.h"
#include "platform/net/Net.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "screens/MasterUIManager.h"
#include "services/AdsModify.h"
#include "services/DorvoSDK.h"
#include "services/RankManager.h"
#include "stage/AssetBundleManager.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"
#include "stage/MainCam.h"
#include "stage/Player.h"

namespace {

// Tuning of the run's view and the GIF of each run.
constexpr float kRunOrthographicSize = 6;
constexpr float kZoomSeconds = 0.5f;
constexpr float kRunVerticalOffset = 0.625f;
constexpr int kGifFps = 30;
constexpr int kGifBufferSeconds = 5;
constexpr int kGifRepeat = 0;
constexpr int kGifQuality = 15;
constexpr int kClearsBeforeRatingPrompt = 5;

// Clear and GameOver do only the knight's part, and GameOver its sound, when another scene is
// active or there is none.
bool MasterIsActive() {
    Scene* active = SceneManager::GetActiveScene();
    return active && active->name() == "Master";
}


// Null for a missing camera and for a camera without the component alike; callers skip the enemy
// camera in both cases.
MainCam* MainCamOfMainCamera() {
    Camera* cam = Camera::main();
    return cam ? cam->GetComponent<MainCam>() : nullptr;
}

// Looked up at each use and not kept, because the level scene is reloaded between runs.
Transform* LevelChild(const char* name) {
    Transform* root = ParroxUtils::GetLevelSceneRoot();
    return root ? root->Find(name) : nullptr;
}

// The best record of a challenge: saved and posted.
void StoreRecord(const char* key, int value, ParroxRankType type, OrderBy orderBy) {
    // Writes whatever it is given: comparing with the old best is up to the caller, as Clear and
    // GameOver do. A failed save is logged and the record still posted.
    if (Status s = ObscuredPrefs::SetInt(key, value); !s.ok())
        Log::Error("Could not save the record {}: {}", key, s.error());
    RankManager::SetBestRecord(static_cast<int>(type), value, orderBy);
}

}  // namespace

int MasterManager::TovikLimitedMaxHeight() { return ObscuredPrefs::GetInt("TovikLimitedMaxHeight", 0); }
MasterManager* MasterManager::Find() {
    GameObject* obj = GameObject::Find("MasterManager");
    return obj ? obj->GetComponent<MasterManager>() : nullptr;
}

void MasterManager::TovikLimitedMaxHeight(int v) {
    StoreRecord("TovikLimitedMaxHeight", v, ParroxRankType::TOVIK_1, OrderBy::ASC);
}
int MasterManager::TovikLimitedMaxHeightHell() { return ObscuredPrefs::GetInt("TovikLimitedMaxHeightHell", 0); }
void MasterManager::TovikLimitedMaxHeightHell(int v) {
    StoreRecord("TovikLimitedMaxHeightHell", v, ParroxRankType::TOVIK_HELL_1, OrderBy::ASC);
}
int MasterManager::TovikBestSeconds() { return ObscuredPrefs::GetInt("TovikBestSeconds", 0); }
void MasterManager::TovikBestSeconds(int v) {
    StoreRecord("TovikBestSeconds", v, ParroxRankType::TOVIK_2, OrderBy::DESC);
}
int MasterManager::TovikBestSecondsHell() { return ObscuredPrefs::GetInt("TovikBestSecondsHell", 0); }
void MasterManager::TovikBestSecondsHell(int v) {
    StoreRecord("TovikBestSecondsHell", v, ParroxRankType::TOVIK_HELL_2, OrderBy::DESC);
}

void MasterManager::RemapReferences(const CloneMap& map) {
    map.RemapInPlace(m_player, m_lvlGenerator, m_UIManager, gameCamera);
}

void MasterManager::Awake() { m_bLobby = true; }

GameObject* MasterManager::_PlayerObject() const { return m_player ? &m_player->gameObject() : nullptr; }
Transform* MasterManager::_PlayerShield() const { return m_player ? m_player->m_shieldTransform.get() : nullptr; }

// Finds its partners by object name, so renaming "Player", "LevelGenerator" or "UI" in the scene
// breaks the link. A missing one is logged and the start goes on; later uses test the pointer.
void MasterManager::Start() {
    GameObject* player = GameObject::Find("Player");
    m_player = player ? player->GetComponent<Player>() : nullptr;
    GameObject* gen = GameObject::Find("LevelGenerator");
    m_lvlGenerator = gen ? gen->GetComponent<LevelGenerator>() : nullptr;
    m_assetBundleMgr = AssetBundleManager::getInstance();
    GameObject* ui = GameObject::Find("UI");
    m_UIManager = ui ? ui->GetComponent<MasterUIManager>() : nullptr;
    if (!m_player) Log::Error("MasterManager: no Player on an object named \"Player\"");
    if (!m_lvlGenerator) Log::Error("MasterManager: no LevelGenerator on an object named \"LevelGenerator\"");
    if (!m_UIManager) Log::Error("MasterManager: no MasterUIManager on an object named \"UI\"");
    m_bLobby = true;
    GameObject* sfx = GameObject::Find("SFX");
    if (auto* sound = SoundManager::getInstance())
        sound->SetSFXSource(sfx ? sfx->GetComponent<AudioSource>() : nullptr);
    if (auto* skins = SkinManager::getInstance()) skins->RefreshSkin();
    InitGifRecorder();
}

// Counts only while a clear is pending. A player who quits without claiming keeps the old stage,
// since OnApplicationQuit wants both flags.
void MasterManager::ClearClaimed() {
    if (m_bCleared) m_bClearClaimed = true;
}

void MasterManager::OnApplicationQuit() {
    if (!m_bCleared || !m_bClearClaimed) return;
    // The quit comes between the claim and the return's advance. The managers' lookup
    // answers nothing while quitting, so the scene's own GameMgr is asked.
    m_bCleared = false;
    m_bClearClaimed = false;
    GameMgr* g = Object::FindObjectOfType<GameMgr>();
    if (!g) {
        Log::Error("Quit after a claimed clear: no GameMgr to keep the next stage");
        return;
    }
    // NextStage saves the stage itself, so nothing more has to be written before the application
    // ends.
    g->NextStage();
    Log::Info("Quit after a claimed clear: the next start is at stage {}", g->_CurrentStage());
}

void MasterManager::OnDestroy() {
    if (m_gifRecorder) m_gifRecorder->Reset();
}

void MasterManager::InitGifRecorder() {
    GifRecorderSettings s;
    s.autoAspect = true;
    // A third of the screen in whole pixels: 1080 by 2340 is filmed at 360 by 780.
    s.width = Screen::width() / 3;
    s.height = Screen::height() / 3;
    s.framesPerSecond = kGifFps;
    s.bufferSeconds = kGifBufferSeconds;
    s.repeat = kGifRepeat;
    s.quality = kGifQuality;
    if (!gameCamera) Log::Warning("MasterManager: no game camera to film; the run recorder films nothing");
    // Built even without a camera, so later calls find a recorder. It is shared so that the
    // delayed pause in ShowGameOver can hold it weakly.
    m_gifRecorder = std::make_shared<::GifRecorder>(gameCamera.get(), s);
}

// Start, clear and fail events all take their name from here, so those of one run match: stage 12
// gives "stage" and 12, mode 2 with hell on gives "tovik-hell" and 2.
void MasterManager::RunEventName(std::string& name, int& index) const {
    if (MasterGameMode == 0) {
        GameMgr* g = GameMgr::getInstance();
        name = "stage";
        index = g ? g->_CurrentStage() : 0;
    } else {
        name = IstovikHellMode ? "tovik-hell" : "tovik";
        index = MasterGameMode;
    }
}

void MasterManager::StageGameStart() {
    // Set before GameStart, which names its start event by the mode and the hell switch.
    MasterGameMode = 0;
    if (m_player) m_player->FaverDisable(false);
    IstovikHellMode = false;
    GameStart();
}

void MasterManager::GameStart() {
    if (!m_bLobby) return;
    // A dead knight waits for his revive or the reset of the return.
    if (!m_player || m_player->_IsDead()) {
        Log::Warning("GameStart: the knight is {}; no run starts", m_player ? "dead" : "missing");
        return;
    }
    // Lowered only after both refusals, so a refused start leaves the lobby open. From here a
    // second call returns at the top until a revive or a finished return raises the flag.
    m_bLobby = false;
    m_player->GameStart(false);
    if (m_gifRecorder) m_gifRecorder->Record();
    if (m_UIManager) m_UIManager->ChangePanel(MASTER_UI_PANEL::IN_GAME);
    if (Camera* cam = Camera::main()) ZoomCamera(*cam, kRunOrthographicSize, kZoomSeconds).SetEase(Ease::InOutSine);
    if (auto* sound = SoundManager::getInstance()) sound->BGM_Fade(false);
    Sfx::Play("start", 1);
    // A routine still waiting from an earlier start would let the enemies attack before this run's
    // second is over.
    StopCoroutine("GameStartRoutine");
    StartCoroutine("GameStartRoutine", GameStartRoutine());
    std::string name;
    int index = 0;
    RunEventName(name, index);
    Log::Info("Run started: {} {}", name, index);
    Analytics::LevelStart(name, index);
}

Routine MasterManager::GameStartRoutine() {
    // Until this second is over GameOver can still cancel the routine, and then neither attack nor
    // traps begin.
    co_await WaitForSeconds(1);
    if (MainCam* mc = MainCamOfMainCamera()) {
        if (mc->m_enemyCam) mc->m_enemyCam->gameObject().SetActive(true);
        if (mc->m_objEnemyCamBorder) mc->m_objEnemyCamBorder->SetActive(true);
        mc->StartMergeCam();
    }
    if (Camera* cam = Camera::main())
        if (auto* follow = cam->GetComponent<FollowCamera>()) follow->verticalOffset = kRunVerticalOffset;
    // Enemies must have a receiver for the attack call, whereas a castle may do without traps;
    // hence the different options of the two broadcasts.
    if (Transform* enemies = LevelChild("Enemies"))
        BroadcastMessage(enemies->gameObject(), "AttackStart", {}, SendMessageOptions::RequireReceiver);
    else
        Log::Error("GameStart: the level scene has no \"Enemies\"");
    if (Transform* castle = LevelChild("Castle"))
        BroadcastMessage(castle->gameObject(), "ActiveTrap", true, SendMessageOptions::DontRequireReceiver);
}

void MasterManager::SetTovikGame(int mode) {
    // The level is chosen before the reload, so that the reload finds the new choice in place.
    // SetLevelGame and ReturnLobbyRoutine keep the same order.
    if (auto* lvl = LevelDataMgr::getInstance()) lvl->SetTovikLevel(mode);
    if (m_lvlGenerator) m_lvlGenerator->ReloadLevelScene();
    MasterGameMode = mode;
}

void MasterManager::SetLevelGame() {
    if (auto* lvl = LevelDataMgr::getInstance())
        if (auto* g = GameMgr::getInstance()) lvl->SetStageLevel(g->_CurrentStage());
    if (m_lvlGenerator) m_lvlGenerator->ReloadLevelScene();
    MasterGameMode = 0;
    if (m_UIManager) m_UIManager->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
}

void MasterManager::ShowTovikSelect() {
    // ReturnLobbyGameOver uses the same panel number after a run with a positive mode; change both
    // together.
    if (m_UIManager) m_UIManager->ChangePanel(17);
}

void MasterManager::Clear() {
    if (m_player) m_player->Clear();
    if (!MasterIsActive()) return;
    // Only notes that a stage is owed. The stage number itself moves in ReturnLobbyRoutine or
    // OnApplicationQuit.
    m_bCleared = true;
    LevelMgr* lvl = ParroxUtils::GetLevelMgr();
    const int n = lvl ? lvl->_EnemyCount() : 0;
    const int r = Random::Range(26, 34);
    // With 8 enemies counted and r at 30 the reward is 8 * 30 * 5 = 1200; without a LevelMgr it is
    // 0. It is not credited here, only handed to the clear panel of a stage run.
    const int reward = n * r * 5;
    Log::Info("Cleared: {} levels, reward {}", n, reward);
    Sfx::Play("victory", 0.8f);
    Sfx::Play("highscore", 1);
    if (MasterGameMode == 1) {
        // The top is the whole tower: the best height a height-limited run can reach.
        TovikLimitedHeight = 1000;
        const bool hell = IstovikHellMode;
        const int best = hell ? TovikLimitedMaxHeightHell() : TovikLimitedMaxHeight();
        // Strictly less: once 1000 is saved, clearing the tower again saves and posts nothing.
        if (best < TovikLimitedHeight) {
            if (hell)
                TovikLimitedMaxHeightHell(TovikLimitedHeight);
            else
                TovikLimitedMaxHeight(TovikLimitedHeight);
        }
    }
    if (m_UIManager) {
        if (MasterGameMode == 0)
            m_UIManager->SetClearUI(reward);
        else
            m_UIManager->ChangePanel(MASTER_UI_PANEL::CLEAR);
    }
    iClearCount += 1;
    // The count returns to 0 only when the prompt is due. If five clears are reached while
    // DorvoSDK forbids asking, it keeps growing and the first clear after permission brings the
    // prompt.
    if (iClearCount >= kClearsBeforeRatingPrompt && DorvoSDK::IsShowRate() && !ObscuredPrefs::GetBool("IsRated", false)) {
        iClearCount = 0;
        Mobile::DelayedCall(1.0f, [] {
            Mobile::ShowDialog(
                "评价", {"可以给个评价吗？", "您的评价是我们最大的动力！"}, "去评价",
                [] {
                    DorvoSDK::appraise([] {
                        Mobile::ShowMessage("评价", "评价完成!");
                        // Saved only when the rating reports back. A player who puts it off is
                        // asked again after five more clears.
                        if (Status s = ObscuredPrefs::SetBool("IsRated", true); !s.ok())
                            Log::Error("Could not save IsRated: {}", s.error());
                    });
                },
                "以后再说", [] {});
        }, *this);
    }
    std::string name;
    int index = 0;
    RunEventName(name, index);
    // The stage has not advanced yet, so this event carries the same index as the start event of
    // the run.
    Analytics::LevelComplete(name, index);
}

void MasterManager::GameOver() {
    Sfx::Play("dead", 1);
    if (m_player) m_player->Dead();
    // A revived knight hit before he goes on has lost his run as well: left on the
    // revive-await panel, he could neither go on nor go back.
    const MASTER_UI_PANEL panel = m_UIManager ? m_UIManager->CurrentPanel() : MASTER_UI_PANEL::END;
    // Without a UI manager the panel reads END and the method stops here, which is why m_UIManager
    // is used untested further down.
    if (panel != MASTER_UI_PANEL::IN_GAME && panel != MASTER_UI_PANEL::REVIVE_AWAIT) return;
    if (!MasterIsActive()) return;
    m_bLobby = false;  // no start until the return to the lobby is over
    Log::Info("Game over at level {}", m_player ? m_player->m_iCurrentCastleIdx : -1);
    // Were this still set, ReturnLobbyRoutine would advance the stage after a lost run.
    m_bCleared = false;
    // The enemies stop throwing at a fallen knight, and a fall inside the first second
    // must not be followed by the start's attack.
    StopCoroutine("GameStartRoutine");
    if (Transform* enemies = LevelChild("Enemies"))
        BroadcastMessage(enemies->gameObject(), "StopAttack", {}, SendMessageOptions::DontRequireReceiver);
    const bool hell = IstovikHellMode;
    const int best = hell ? TovikLimitedMaxHeightHell() : TovikLimitedMaxHeight();
    // A best of 420 gives way to 455 but not to another 420. Mode 1 offers no revive, so the
    // height at the fall is final.
    if (MasterGameMode == 1 && best < TovikLimitedHeight) {
        if (hell)
            TovikLimitedMaxHeightHell(TovikLimitedHeight);
        else
            TovikLimitedMaxHeight(TovikLimitedHeight);
    }
    // One revive a run, and only after a kill. Returning here holds back the fail event: it is
    // sent when the offer is declined or the revived knight falls.
    if (m_player && m_player->_IsKilledAtLeastOneEnemy() && !m_player->_IsRevived() && MasterGameMode != 1) {
        m_UIManager->ChangePanel(MASTER_UI_PANEL::REVIVE);
        return;
    }
    ShowGameOver();
}

void MasterManager::DeclineRevive() {
    // If the video has already moved the panel on to REVIVE_AWAIT, a late refusal must not end the
    // revived run. The video's answer makes the same test the other way round.
    if (!m_UIManager || m_UIManager->CurrentPanel() != MASTER_UI_PANEL::REVIVE) {
        Log::Info("DeclineRevive: the revive offer is not up; nothing changes");
        return;
    }
    ShowGameOver();
}

// Needs m_UIManager; both callers have made sure of it.
void MasterManager::ShowGameOver() {
    m_UIManager->ChangePanel(MASTER_UI_PANEL::GAMEOVER);
    std::weak_ptr<::GifRecorder> rec = m_gifRecorder;
    // The recorder runs one second longer so that the fall is still on film. The weak pointer
    // keeps the wait from holding the recorder alive.
    Mobile::DelayedCall(1.0f, [rec] {
        if (auto r = rec.lock()) r->Pause();
    }, *this);
    std::string name;
    int index = 0;
    RunEventName(name, index);
    Analytics::LevelFail(name, index);
}

void MasterManager::Revive() {
    Handle<MasterManager> self(this);
    AdsModify::ShowRewardVideo("WatchVideo_Revive", [self] {
        // The answer may come after the master scene went, or after the offer ran out.
        if (!self) return;
        MasterManager& m = *self;
        if (!m.m_UIManager || m.m_UIManager->CurrentPanel() != MASTER_UI_PANEL::REVIVE) {
            Log::Info("Revive: the video ended after the offer was gone; ignored");
            return;
        }
        // GameOver closed the lobby gate; it must be open again for GameStart to carry the revived
        // knight on from the await panel.
        m.m_bLobby = true;
        if (Transform* enemies = LevelChild("Enemies"))
            BroadcastMessage(enemies->gameObject(), "StopAttack", {}, SendMessageOptions::RequireReceiver);
        if (Transform* castle = LevelChild("Castle")) {
            BroadcastMessage(castle->gameObject(), "ActiveTrap", false, SendMessageOptions::DontRequireReceiver);
            BroadcastMessage(castle->gameObject(), "RepairTrap", {}, SendMessageOptions::DontRequireReceiver);
        }
        // Attacks, traps and projectiles are dealt with before the knight gets up, since a hit on
        // the await panel ends his run for good.
        if (GameObject* projectiles = GameObject::Find("Projectiles"))
            BroadcastMessage(*projectiles, "Despawn", {}, SendMessageOptions::DontRequireReceiver);
        if (m.m_player) m.m_player->Revive();
        m.m_UIManager->ChangePanel(MASTER_UI_PANEL::REVIVE_AWAIT);
    });
}

// The lobby panel shows at once, but m_bLobby follows a second later in the routine; a start in
// between is ignored.
void MasterManager::ReturnLobby() {
    if (m_UIManager) m_UIManager->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
    StartCoroutine("ReturnLobbyRoutine", ReturnLobbyRoutine());
}

void MasterManager::ReturnLobbyGameOver() {
    if (m_UIManager) {
        // The panel is picked before the routine starts, because the routine sets MasterGameMode
        // back to 0.
        if (MasterGameMode <= 0)
            m_UIManager->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
        else
            m_UIManager->ChangePanel(17);
    }
    StartCoroutine("ReturnLobbyRoutine", ReturnLobbyRoutine());
}

Routine MasterManager::ReturnLobbyRoutine() {
    // A tovik run replaced the level choice, so the current stage's levels are chosen again before
    // the reload below. The run's height, percentage and time are cleared for the next one.
    if (MasterGameMode > 0) {
        if (auto* lvl = LevelDataMgr::getInstance())
            if (auto* g = GameMgr::getInstance()) lvl->SetStageLevel(g->_CurrentStage());
        MasterGameMode = 0;
        TovikLimitedHeight = 0;
        TovikPercentage = 0;
        TovikTimekeepingSeconds = 0;
    }
    co_await WaitForSeconds(1);
    // The rest runs without another wait, so no tap can start a run before the reload and the
    // knight's Reset are done.
    m_bLobby = true;
    if (MainCam* mc = MainCamOfMainCamera()) {
        mc->StopMergeCam();
        if (mc->m_enemyCam) mc->m_enemyCam->gameObject().SetActive(false);
        if (mc->m_objEnemyCamBorder) mc->m_objEnemyCamBorder->SetActive(false);
    }
    if (auto* sound = SoundManager::getInstance()) sound->BGM_Fade(true);
    if (m_bCleared) {
        // Cleared once: a second return must not advance a second stage.
        m_bCleared = false;
        m_bClearClaimed = false;
        // Must precede the reload: after clearing stage 7, NextStage saves 8 and requests its
        // levels, and only then is the level scene loaded again.
        if (auto* g = GameMgr::getInstance()) g->NextStage();
        else Log::Error("Return to the lobby: no GameMgr to advance the cleared stage");
    }
    if (m_lvlGenerator) m_lvlGenerator->ReloadLevelScene();
    if (GameObject* projectiles = GameObject::Find("Projectiles"))
        BroadcastMessage(*projectiles, "Despawn", {}, SendMessageOptions::DontRequireReceiver);
    // Comes last; GameStart refuses a dead knight, so a lost run can be followed by a new one only
    // after this.
    if (m_player) m_player->Reset();
}

void MasterManager::UIButtonSound(bool bBack) { Sfx::Play(bBack ? "button_back" : "button_click", 1); }

void MasterManager::OpenUserRule() {
    // The terms live on the publisher's server: offline the player is told, not left waiting.
    static constexpr const char* kNeedsNetwork = "用户协议需要联网才能查看！";
    static constexpr const char* kOpenFailed = "用户协议打开失败，请稍后重试！";
    std::string base = Settings::GetString("publisher.base_url", "");
    while (!base.empty() && base.back() == '/') base.pop_back();  // the path brings its own
    // The player sees the same message as when offline; only the log tells a missing setting from
    // a missing network.
    if (base.empty()) {
        Log::Warning("OpenUserRule: no publisher address is set (publisher.base_url); the terms page cannot open");
        Mobile::ShowToast(kNeedsNetwork, true);
        return;
    }
    if (!PublisherLayer::NetworkReachable()) {
        Log::Info("OpenUserRule: no network; the terms page cannot open");
        Mobile::ShowToast(kNeedsNetwork, true);
        return;
    }
    // The id is encoded so that a character such as & cannot split the query: "a&b" is sent as
    // "a%26b".
    if (Status s = Mobile::OpenURL(base + "/service/term?gameid=" + Net::UrlEncode(DorvoSDK::GetGameId())); !s.ok()) {
        Log::Error("OpenUserRule: the terms page could not open: {}", s.error());
        Mobile::ShowToast(kOpenFailed, true);
    }
}

void MasterManager::ToOccupyScene() { SceneManager::LoadScene("Occupy", LoadSceneMode::Single); }

void MasterManager::ToRate() {
    DorvoSDK::appraise([] { Mobile::ShowMessage("评价", "评价完成!"); });
}
