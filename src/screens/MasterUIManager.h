#pragma once
// The master scene's panel switcher on "UI": keeps the current panel, changes panels
// through UIFX, fills the clear panel's reward and runs its claim, shows the rating
// button and takes the back key in the lobby.
#include <string>

#include "platform/engine/Engine.h"
#include "screens/MasterUIPanel.h"

class Text;
class UIFX;

class MasterUIManager : public Behaviour<MasterUIManager> {
public:
    static constexpr float kReturnLobbyDelay = 2.0f;
    static constexpr int kAdCoinFactor = 3;
    static constexpr float kSkinVerticalOffset = -0.2f;
    static constexpr float kLobbyVerticalOffset = 0.24f;

    Handle<UIFX> m_uiFx;
    Handle<GameObject> m_UI_MainLobby;
    Handle<GameObject> m_UI_InGame;
    Handle<GameObject> m_UI_StageClear;
    Handle<GameObject> m_UI_Gameover;
    Handle<Text> m_text_coinReward;  // its first child: where the coin fly-in starts
    Handle<GameObject> m_stageClear_claim;     // NORMAL stages
    Handle<GameObject> m_stageClear_sunsetUI;  // RARE stages
    Handle<GameObject> rateBtnObj;

    // Raised when the lobby takes the back key, just before the channel's exit flow.
    Event<> onLobbyBack;

    MASTER_UI_PANEL CurrentPanel() const { return m_currentPanel; }

    void ChangePanel(MASTER_UI_PANEL panel);
    void ChangePanel(int iPanelIdx);
    void SetClearUI(int iCoin);
    void GetCoin(bool bAdCoin);
    // The video claim's completion (the video was watched to the end): the tripled claim.
    void GetCoinVideoComplete() { Claim(kAdCoinFactor); }
    // The clear's reward claimed at factor, flying in from a point of the panel that shows
    // it: credited once, then the return to the lobby.
    void ClaimClear(int factor, Vector3 from);
    // The reward the clear panel shows; 0 (with an error) when it is not a whole number.
    int ClearReward() const;
    void ToSkinPanel(bool bToSkin);
    void LogCustomEvent(const std::string& strEvent);

    void RemapReferences(const CloneMap& map) override;

protected:
    void Start() override;
    void Update() override;

private:
    void Claim(int factor);
    Routine WaitForReturnLobby();
    void SetCameraVerticalOffset(float offset);

    MASTER_UI_PANEL m_currentPanel = MASTER_UI_PANEL::MAIN_LOBBY;
};
