/*
 * Switches panels through UIFX and pays out a cleared stage. SetClearUI writes the reward into a
 * text, and the claim parses the amount back out of that same text, so the text is where the
 * reward is kept. A plain claim and a video watched to the end both go through Claim to
 * ClaimClear, which credits the coins, hides the claim controls and starts the delayed return to
 * the lobby. While that return routine runs, it also marks the clear as claimed.
 */
#include "screens/MasterUIManager.h"

#include <charconv>

#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/analytics/Analytics.h"
#include "platform/base/Log.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/ui/UI.h"
#include "screens/UICollectEffect.h"
#include "screens/UIFX.h"
#include "services/AdsModify.h"
#include "services/DorvoSDK.h"
#include "stage/LevelEnums.h"
#include "stage/LevelMgr.h"

void MasterUIManager::RemapReferences(const CloneMap& map) {
    map.RemapInPlace(m_uiFx, m_UI_MainLobby, m_UI_InGame, m_UI_StageClear, m_UI_Gameover, m_text_coinReward,
                     m_stageClear_claim, m_stageClear_sunsetUI, rateBtnObj);
}

void MasterUIManager::Start() {
    m_currentPanel = MASTER_UI_PANEL::MAIN_LOBBY;
    // Asked once, at start; a later change of the answer does not reach the button from here.
    if (GameObject* rate = rateBtnObj.get()) rate->SetActive(DorvoSDK::IsShowRate());
}

void MasterUIManager::Update() {
    // The back key is the lobby's only; other panels handle it themselves. A dialog that
    // has the keys this frame takes the press instead.
    GameObject* lobby = m_UI_MainLobby.get();
    if (!lobby || !lobby->activeInHierarchy()) return;
    if (!Input::GetKeyDown(KeyCode::Escape) || Mobile::DialogTookKeys()) return;
    onLobbyBack.Invoke();
    DorvoSDK::_exit();
}

void MasterUIManager::ChangePanel(MASTER_UI_PANEL panel) { ChangePanel(static_cast<int>(panel)); }

void MasterUIManager::ChangePanel(int iPanelIdx) {
    UIFX* fx = m_uiFx.get();
    if (!fx) {
        Log::Error("ChangePanel({}): no UIFX to run the transition", iPanelIdx);
        return;
    }
    // An index outside UIFX's children is refused before anything changes, so the current panel
    // stays both shown and recorded.
    if (!fx->HasPanel(iPanelIdx)) {
        Log::Error("ChangePanel: there is no panel {} (UIFX holds {})", iPanelIdx, fx->transform().childCount());
        return;
    }
    // One change at a time: a change still under way ends where it stands, so that
    // exactly one panel is left when the new one is in.
    if (fx->IsChanging()) fx->CancelChange();
    const auto target = static_cast<MASTER_UI_PANEL>(iPanelIdx);
    Handle<UIFX> h(fx);
    // The new panel comes in only from the completion of the old one's exit. The handle is checked
    // there because UIFX may be gone by then.
    fx->GetOutFX(m_currentPanel, [h, target] {
        if (h) h->GetInFx(target, {});
    });
    // Set at once, not when the transition ends, so it names the panel last asked for. If 6 is
    // requested from 0 and then 7 before 6 is in, the second call takes out 6, not 0.
    m_currentPanel = target;
}

void MasterUIManager::SetClearUI(int iCoin) {
    STAGE_CATEGORY category = STAGE_CATEGORY::NORMAL;
    if (LevelMgr* lvl = ParroxUtils::GetLevelMgr()) category = lvl->_StageCategory();
    else Log::Error("SetClearUI: no built tower to read the stage category from; shown as a normal stage");

    // Both controls go off first, so one left on by an earlier clear cannot show beside the right
    // one. An epic stage leaves both off, as it goes to the roulette.
    if (GameObject* v = m_stageClear_claim.get()) v->SetActive(false);
    if (GameObject* v = m_stageClear_sunsetUI.get()) v->SetActive(false);
    switch (category) {
        case STAGE_CATEGORY::EPIC: ChangePanel(MASTER_UI_PANEL::ROULETTE); break;
        case STAGE_CATEGORY::RARE:
            if (GameObject* v = m_stageClear_sunsetUI.get()) v->SetActive(true);
            ChangePanel(MASTER_UI_PANEL::CLEAR);
            break;
        case STAGE_CATEGORY::NORMAL:
            if (GameObject* v = m_stageClear_claim.get()) v->SetActive(true);
            ChangePanel(MASTER_UI_PANEL::CLEAR);
            break;
    }
    // Filled for every category, epic too, because ClaimClear takes its amount from this text. It
    // must stay bare digits: any label or separator would make ClearReward return 0.
    if (Text* t = m_text_coinReward.get()) t->text = std::to_string(iCoin);
    else Log::Error("SetClearUI: no reward text to show {} coins in", iCoin);
}

void MasterUIManager::GetCoin(bool bAdCoin) {
    if (!bAdCoin) {
        Claim(1);
        return;
    }
    // The completion comes only after a video watched to the end.
    Handle<MasterUIManager> self(this);
    AdsModify::ShowRewardVideo("WatchVideo_RewardX3", [self] {
        if (self) self->GetCoinVideoComplete();
    });
}

int MasterUIManager::ClearReward() const {
    Text* t = m_text_coinReward.get();
    if (!t) {
        Log::Error("Coin claim: no reward text; nothing is credited");
        return 0;
    }
    int reward = 0;
    const std::string& s = t->text;
    // Parsing stops at the first character that is not part of the number, so the end is checked
    // too: "120" gives 120, while "1,200" stops at the comma and counts as an error. An empty text
    // or a number too large for an int is reported through ec.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), reward);
    if (ec != std::errc() || end != s.data() + s.size()) {
        Log::Error("Coin claim: the reward text \"{}\" is not a whole number; nothing is credited", s);
        return 0;
    }
    return reward;
}

void MasterUIManager::Claim(int factor) {
    Vector3 from{0, 0, 0};
    if (Text* t = m_text_coinReward.get()) {
        // The fly-in starts at the text's first child, or at the text itself when it has none.
        // Without a text it starts at the origin.
        Transform& tt = t->transform();
        // A UI element's world position is its canvas point, where the fly-in starts.
        from = UICollectEffect::WorldPoint(tt.childCount() > 0 ? tt.GetChild(0)->gameObject() : tt.gameObject());
    }
    ClaimClear(factor, from);
}

void MasterUIManager::ClaimClear(int factor, Vector3 from) {
    // One claim a clear: a late video completion after a plain claim credits nothing more.
    if (IsRoutineRunning("WaitForReturnLobby")) {
        Log::Warning("Coin claim ignored: this clear was claimed already");
        return;
    }
    if (MasterManager* master = MasterManager::Find()) master->ClearClaimed();
    // The factor applies to the shown reward: 50 claimed after a video (factor 3) credits 150. A
    // missing or unreadable text makes this 0, and the return to the lobby still runs.
    const int amount = ClearReward() * factor;
    if (GameMgr* gm = GameMgr::getInstance()) gm->AddCoinEffect(amount, from);
    else Log::Error("Coin claim: no GameMgr to credit {} coins", amount);

    if (GameObject* v = m_stageClear_claim.get()) v->SetActive(false);
    if (GameObject* v = m_stageClear_sunsetUI.get()) v->SetActive(false);
    // From here until the routine ends, the check at the top refuses another claim, so this must
    // start on every path that credits coins.
    StartCoroutine("WaitForReturnLobby", WaitForReturnLobby());
}

Routine MasterUIManager::WaitForReturnLobby() {
    co_await WaitForSeconds(kReturnLobbyDelay);
    // Looked up after the wait, so it is the manager that exists at that moment.
    MasterManager* master = MasterManager::Find();
    if (!master) {
        Log::Error("Coin claim: no MasterManager on an object \"MasterManager\" to return to the lobby");
        co_return;
    }
    master->ReturnLobby();
}

void MasterUIManager::SetCameraVerticalOffset(float offset) {
    Camera* cam = Camera::main();
    FollowCamera* follow = cam ? cam->GetComponent<FollowCamera>() : nullptr;
    if (!follow) {
        Log::Warning("No follow camera on the main camera: its vertical offset stays");
        return;
    }
    follow->verticalOffset = offset;
}

void MasterUIManager::ToSkinPanel(bool bToSkin) {
    ChangePanel(bToSkin ? MASTER_UI_PANEL::SKIN : MASTER_UI_PANEL::MAIN_LOBBY);
    // The offset jumps at once and does not wait for the panel transition.
    SetCameraVerticalOffset(bToSkin ? kSkinVerticalOffset : kLobbyVerticalOffset);
}

void MasterUIManager::LogCustomEvent(const std::string& strEvent) { Analytics::CustomEvent(strEvent); }
