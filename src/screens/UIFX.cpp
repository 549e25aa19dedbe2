/*
 * Runs the transitions that show and hide the child panels, by alpha fades and, for some exits, a
 * black curtain. GetInFx and GetOutFX each start a named coroutine that picks the panel's own
 * fade, waits for it, and then calls the caller's callback. The fades are tweens that run beside
 * the coroutines, which only wait out the same time, so CancelChange has to stop both. m_outPanel
 * and m_inPanel hold the panels in transition, while the curtain flag and its time let an
 * interrupted curtain finish.
 */
#include "screens/UIFX.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"

namespace {
constexpr int kFadedPanels = 12;  // panels 0-11 have a transition of their own
bool HasFx(int idx) { return idx >= 0 && idx < kFadedPanels; }
}  // namespace

// ResetLobbyCamera returns to this position later, so the camera has to stand at the lobby view
// when Start runs.
void UIFX::Start() {
    if (Camera* cam = Camera::main()) m_lobbyCamPos = cam->transform().position();
    else Log::Warning("UIFX: no main camera at start; the lobby view is the origin");
}

bool UIFX::HasPanel(int iPanelIdx) const { return iPanelIdx >= 0 && iPanelIdx < transform().childCount(); }

GameObject* UIFX::Panel(int idx) const {
    if (!HasPanel(idx)) return nullptr;
    return &transform().GetChild(idx)->gameObject();
}

CanvasGroup* UIFX::Group(int child) const {
    GameObject* p = Panel(child);
    CanvasGroup* g = p ? p->GetComponent<CanvasGroup>() : nullptr;
    if (!g) Log::Error("UIFX: panel {} has no canvas group to fade", child);
    return g;
}

bool UIFX::IsChanging() const { return m_outPanel >= 0 || m_inPanel >= 0; }

void UIFX::GetOutFX(MASTER_UI_PANEL uiPanel, Action callback) {
    const int idx = static_cast<int>(uiPanel);
    // An unknown panel number ends here and the callback is not called, so a caller must not count
    // on it to continue.
    if (!HasPanel(idx)) {
        Log::Error("UIFX: there is no panel {} to take out", idx);
        return;
    }
    StartCoroutine("OutFX", OutRoutine(idx, std::move(callback)));
}

void UIFX::GetInFx(MASTER_UI_PANEL uiPanel, Action callback) {
    const int idx = static_cast<int>(uiPanel);
    if (!HasPanel(idx)) {
        Log::Error("UIFX: there is no panel {} to bring in", idx);
        return;
    }
    StartCoroutine("InFX", InRoutine(idx, std::move(callback)));
}

Routine UIFX::OutRoutine(int idx, Action callback) {
    m_outPanel = idx;
    if (HasFx(idx)) co_await PanelFx(idx, false);
    if (GameObject* p = Panel(idx)) p->SetActive(false);
    // Cleared before the callback, so the callback sees this transition as finished and can start
    // the next one.
    m_outPanel = -1;
    if (callback) callback();
}

Routine UIFX::InRoutine(int idx, Action callback) {
    m_inPanel = idx;
    if (GameObject* p = Panel(idx)) p->SetActive(true);
    if (HasFx(idx)) co_await PanelFx(idx, true);
    m_inPanel = -1;
    if (callback) callback();
}

void UIFX::CancelChange() {
    // Stopping the two routines stops the panel routines they wait on as well.
    StopCoroutine("OutFX");
    StopCoroutine("InFX");
    // The stopped routines never reach their callbacks or their own hiding step, so the panels are
    // hidden here.
    for (int idx : {m_outPanel, m_inPanel}) {
        if (idx < 0) continue;
        // The fade tween targets the canvas group and would otherwise go on after its routine is
        // gone.
        if (HasFx(idx))
            if (GameObject* p = Panel(idx))
                if (CanvasGroup* g = p->GetComponent<CanvasGroup>()) Tweens::Kill(g);
        if (GameObject* p = Panel(idx)) p->SetActive(false);
    }
    m_outPanel = m_inPanel = -1;
    // A curtain that was coming down still lifts when it would have, camera reset and all.
    if (m_curtainDown) {
        // A curtain started at 10.0 s lifts at 11.5 s; a cancel at 10.6 s leaves 0.9 s to wait. A
        // lift already overdue waits 0.
        const float left = std::max(0.0f, m_curtainDownAt + kCurtainFade + kCurtainHold - Time::time());
        StartCoroutine("CurtainLift", LiftCurtainLater(left));
    }
}

Routine UIFX::PanelFx(int idx, bool bIn) {
    switch (static_cast<MASTER_UI_PANEL>(idx)) {
        case MASTER_UI_PANEL::MAIN_LOBBY: co_await MainLobbyPanel_FX(bIn); break;
        case MASTER_UI_PANEL::IN_GAME: co_await InGamePanel_FX(bIn); break;
        case MASTER_UI_PANEL::REVIVE: co_await RevivePanel_FX(bIn); break;
        case MASTER_UI_PANEL::CLEAR: co_await ClearPanel_FX(bIn); break;
        case MASTER_UI_PANEL::GAMEOVER: co_await GameOverPanel_FX(bIn); break;
        case MASTER_UI_PANEL::OPTION: co_await OptionPanel_FX(bIn); break;
        case MASTER_UI_PANEL::SKIN: co_await SkinPanel_FX(bIn); break;
        case MASTER_UI_PANEL::ROULETTE: co_await RoulettePanel_FX(bIn); break;
        case MASTER_UI_PANEL::LOCAL: co_await LocalPanel_FX(bIn); break;
        case MASTER_UI_PANEL::CREDIT: co_await CreditPanel_FX(bIn); break;
        case MASTER_UI_PANEL::REVIVE_AWAIT: co_await ReviveAwaitPanel_FX(bIn); break;
        case MASTER_UI_PANEL::TOVIK_MODE: co_await TovikPanel_FX(bIn); break;
        default: break;
    }
}

// The number in each of these is the child whose group fades. It has to match the panel number
// that PanelFx maps to the method, or the fade plays on one panel while another is shown or
// hidden.
Routine UIFX::MainLobbyPanel_FX(bool bIn) { co_await LobbyFade(0, bIn); }
Routine UIFX::InGamePanel_FX(bool bIn) { co_await InGameFade(1, bIn); }
Routine UIFX::RevivePanel_FX(bool bIn) { co_await StandardFade(2, bIn); }
Routine UIFX::ClearPanel_FX(bool bIn) { co_await CurtainFade(3, bIn); }
Routine UIFX::GameOverPanel_FX(bool bIn) { co_await CurtainFade(4, bIn); }
Routine UIFX::OptionPanel_FX(bool bIn) { co_await StandardFade(5, bIn); }
Routine UIFX::SkinPanel_FX(bool bIn) { co_await StandardFade(6, bIn); }
Routine UIFX::RoulettePanel_FX(bool bIn) { co_await CurtainFade(7, bIn); }
Routine UIFX::LocalPanel_FX(bool bIn) { co_await StandardFade(8, bIn); }
Routine UIFX::CreditPanel_FX(bool bIn) { co_await StandardFade(9, bIn); }
Routine UIFX::ReviveAwaitPanel_FX(bool bIn) { co_await StandardFade(10, bIn); }
// The challenge selector (17) comes and goes without a fade; this panel fades its own group.
Routine UIFX::TovikPanel_FX(bool bIn) { co_await StandardFade(11, bIn); }

// Starts from the group's current alpha and returns at once; callers wait kFadeTime themselves.
// The group is the tween's target so that CancelChange can find and kill it.
void UIFX::FadeGroup(CanvasGroup& g, float to) {
    Handle<CanvasGroup> h(g);
    Tween::Float([h] { return h ? h->alpha : 0.0f; }, [h](float v) { if (h) h->alpha = v; }, to, kFadeTime)
        .SetEase(Ease::InOutSine)
        .SetTarget(g);
}

Routine UIFX::StandardFade(int child, bool bIn) {
    Handle<CanvasGroup> g(Group(child));
    if (!g) co_return;
    // Input is off from the start of a fade either way and comes back only at the end of a fade
    // in.
    g->interactable = false;
    g->alpha = bIn ? 0.0f : 1.0f;
    FadeGroup(*g, bIn ? 1.0f : 0.0f);
    co_await WaitForSeconds(kFadeTime);
    if (bIn && g) g->interactable = true;
    co_await NextFrame();
}

Routine UIFX::LobbyFade(int child, bool bIn) {
    Handle<CanvasGroup> g(Group(child));
    if (!g) co_return;
    g->interactable = false;
    // Out: from the alpha the lobby has, so a lobby caught mid-fade does not flash.
    if (bIn) g->alpha = 0;
    FadeGroup(*g, bIn ? 1.0f : 0.0f);
    co_await WaitForSeconds(kFadeTime);
    if (bIn && g) g->interactable = true;
}

Routine UIFX::InGameFade(int child, bool bIn) {
    if (!bIn) {
        co_await StandardFade(child, false);
        co_return;
    }
    Handle<CanvasGroup> g(Group(child));
    if (!g) co_return;
    g->interactable = false;
    // Unseen and without input through the 0.75 s delay and the 0.25 s fade, so the panel answers
    // about 1 s after it is shown.
    g->alpha = 0;
    co_await WaitForSeconds(kInGameDelay);  // the camera zooms out first
    if (!g) co_return;
    FadeGroup(*g, 1);
    co_await WaitForSeconds(kFadeTime);
    if (g) g->interactable = true;
    co_await NextFrame();
}

Routine UIFX::CurtainFade(int child, bool bIn) {
    if (bIn) {
        co_await StandardFade(child, true);
        co_return;
    }
    // The panel keeps its alpha: the curtain covers it, and OutRoutine hides it about a frame
    // after the lift begins.
    if (CanvasGroup* g = Group(child)) g->interactable = false;
    Image* curtain = m_fadeImage.get();
    if (!curtain) Log::Error("UIFX: no curtain image; panel {} leaves uncovered", child);
    if (curtain) {
        StopCoroutine("CurtainLift");  // this curtain takes over from one still lifting later
        // A lift still fading would fight the new fade, and its completion would switch the
        // curtain off.
        Tweens::Kill(curtain);
        // One that is still up stays black rather than flashing open and closing again.
        if (!curtain->gameObject().activeSelf()) curtain->color = Color(0, 0, 0, 0);
        curtain->gameObject().SetActive(true);
        Handle<Image> h(curtain);
        Tween::Color([h] { return h ? h->color : Color::Clear(); }, [h](const Color& c) { if (h) h->color = c; },
                     Color(0, 0, 0, 1), kCurtainFade)
            .SetEase(Ease::InOutSine)
            .SetTarget(*curtain);
        // CancelChange reads these two to finish the curtain if this routine is stopped.
        m_curtainDown = true;
        m_curtainDownAt = Time::time();
    }
    // The waits run without a curtain too, so the camera reset comes at the same 1.5 s.
    co_await WaitForSeconds(kCurtainFade);
    co_await WaitForSeconds(kCurtainHold);  // black: the level scene reloads under it
    LiftCurtain();
    co_await NextFrame();
}

void UIFX::LiftCurtain() {
    m_curtainDown = false;
    if (Image* curtain = m_fadeImage.get()) {
        Handle<Image> h(curtain);
        Tween::Color([h] { return h ? h->color : Color::Clear(); }, [h](const Color& c) { if (h) h->color = c; },
                     Color(0, 0, 0, 0), kCurtainFade)
            .SetEase(Ease::InOutSine)
            .SetTarget(*curtain)
            .OnComplete([h] {
                if (h) h->gameObject().SetActive(false);
            });
    }
    // Done as the lift begins, while the curtain is still black, so the jump of the view is
    // hidden.
    ResetLobbyCamera();
}

Routine UIFX::LiftCurtainLater(float seconds) {
    co_await WaitForSeconds(seconds);
    // Nothing to do if another lift has already begun.
    if (m_curtainDown) LiftCurtain();
}

void UIFX::ResetLobbyCamera() {
    Camera* cam = Camera::main();
    if (!cam) {
        Log::Warning("ResetLobbyCamera: no main camera");
        return;
    }
    if (FollowCamera* follow = cam->GetComponent<FollowCamera>()) {
        follow->followHorizontal = false;
        follow->MoveTo(Vector2(m_lobbyCamPos.x, m_lobbyCamPos.y));
        follow->verticalOffset = kLobbyVerticalOffset;
    } else {
        Log::Warning("ResetLobbyCamera: the main camera has no follow camera");
    }
    cam->orthographicSize = kLobbyOrthographicSize;
}
