#pragma once
// The panels' transitions: UIFX's children are the panels, one per panel number. Each
// of panels 0-11 fades its canvas group in and out in its own way; the clear, game-over
// and roulette panels leave under a black curtain that hides the level reload, and the
// lobby view is put back while it lifts. Others show and hide at once.
#include <functional>

#include "platform/engine/Engine.h"
#include "screens/MasterUIPanel.h"

class CanvasGroup;
class Image;

class UIFX : public Behaviour<UIFX> {
public:
    using Action = std::function<void()>;

    static constexpr float kFadeTime = 0.25f;
    static constexpr float kInGameDelay = 0.75f;
    static constexpr float kCurtainFade = 0.5f;
    static constexpr float kCurtainHold = 1.0f;
    static constexpr float kLobbyOrthographicSize = 4;
    static constexpr float kLobbyVerticalOffset = 0.2f;

    Handle<Image> m_fadeImage;
    Vector3 m_lobbyCamPos{0, 0, 0};

    void GetInFx(MASTER_UI_PANEL uiPanel, Action callback);
    void GetOutFX(MASTER_UI_PANEL uiPanel, Action callback);
    void ResetLobbyCamera();

    // Whether the child exists: the panel numbers are the children.
    bool HasPanel(int iPanelIdx) const;
    // A transition still runs (out or in).
    bool IsChanging() const;
    // Ends the running transitions where they stand: their routines and fades stop and
    // the panels they were taking out or bringing in are hidden. The curtain is not a
    // panel: it goes on to its end.
    void CancelChange();

    Routine MainLobbyPanel_FX(bool bIn);
    Routine InGamePanel_FX(bool bIn);
    Routine RevivePanel_FX(bool bIn);
    Routine ClearPanel_FX(bool bIn);
    Routine GameOverPanel_FX(bool bIn);
    Routine OptionPanel_FX(bool bIn);
    Routine SkinPanel_FX(bool bIn);
    Routine RoulettePanel_FX(bool bIn);
    Routine LocalPanel_FX(bool bIn);
    Routine CreditPanel_FX(bool bIn);
    Routine ReviveAwaitPanel_FX(bool bIn);
    Routine TovikPanel_FX(bool bIn);

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(m_fadeImage); }

protected:
    void Start() override;

private:
    Routine OutRoutine(int idx, Action callback);
    Routine InRoutine(int idx, Action callback);
    Routine PanelFx(int idx, bool bIn);
    Routine StandardFade(int child, bool bIn);
    Routine LobbyFade(int child, bool bIn);
    Routine InGameFade(int child, bool bIn);
    Routine CurtainFade(int child, bool bIn);
    void LiftCurtain();
    Routine LiftCurtainLater(float seconds);
    CanvasGroup* Group(int child) const;
    GameObject* Panel(int idx) const;
    void FadeGroup(CanvasGroup& g, float to);

    int m_outPanel = -1;  // the panel the running out-transition takes away
    int m_inPanel = -1;   // the panel the running in-transition brings
    bool m_curtainDown = false;  // the curtain came down and has not begun to lift
    float m_curtainDownAt = 0;
};
