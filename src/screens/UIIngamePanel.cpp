/*
 * Drives the in-game display through named coroutines that OnEnable starts on each show: one for
 * the tutorial and, in modes 1 and 2, one for the run's clock. The clocks measure the climb with
 * ClimbShare, write the results into the MasterManager and refresh the texts; the countdown also
 * ends the run. With a mode of 1 or more, stages 1 and 2 get a pop-up lesson that slows time;
 * other shows get a hand hint that a touch dismisses. m_bPopupPaused records the slowed time,
 * which ConfirmTutorial, Update or OnDisable has to undo.
 */
#include "screens/UIIngamePanel.h"

#include <algorithm>
#include <cmath>

#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Input.h"
#include "platform/format/Format.h"
#include "platform/locale/Localization.h"
#include "platform/render/Animator.h"
#include "platform/render/Skeleton2D.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "screens/RunTimeText.h"
#include "screens/ScriptLocalization.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"

namespace {

constexpr float kPopupDelay = 1.5f;
constexpr float kHandHintDelay = 3.0f;
constexpr float kHandHintFade = 0.25f;
constexpr float kHandHintSwitch = 1.5f;
constexpr float kPopupFade = 0.5f;
constexpr float kConfirmDelay = 2.0f;  // real seconds

}  // namespace

// Positions outside the keys take the nearest end colour, and no keys at all give white. With keys
// at 0, 0.5 and 1, t = 0.75 stops at the third key and blends the second and third half and half.
Color ColorKeys::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            const float span = keys[i].first - keys[i - 1].first;
            return Color::Lerp(keys[i - 1].second, keys[i].second, span > 0 ? (t - keys[i - 1].first) / span : 1);
        }
    }
    return keys.back().second;
}

// A new handle field has to be added to this list as well; sliderGradient holds plain values and
// needs no entry.
void UIIngamePanel::RemapReferences(const CloneMap& map) {
    map.RemapInPlace(m_objTutorial, m_skeletonHandTuto, m_text_handTuto, m_skeletonPopupTuto, m_text_popupTuto,
                     m_tutoConfirmBtn, m_starParticle, masterManager, tovikTimeLimitedSlider, tovikTimeLimitedImg,
                     tovikTimeLimitedBallImg, tovikModeTip, gameProgressBarObj, timekeepingPercentTxt, glowObj,
                     hellFireObj, rareText, epicText);
}

// Looked up on first use and kept; an empty handle triggers a new lookup. The result can still be
// null, so callers check it.
MasterManager* UIIngamePanel::Master() {
    if (!masterManager) masterManager = MasterManager::Find();
    return masterManager.get();
}

float UIIngamePanel::ClimbShare(const MasterManager* master) {
    const Player* knight = master ? master->_Player() : nullptr;
    const LevelMgr* lvl = ParroxUtils::GetLevelMgr();
    if (!knight || !lvl) {
        Log::Warning("UIIngamePanel: no {} to measure the climb on", knight ? "built tower" : "knight");
        return 0;
    }
    // With the tower top at 102.5 and the knight at 52.5 this gives 50 / 100 = 0.5. A knight below
    // the base height gives a negative share.
    return (knight->transform().position().y - kClimbBaseY) / (lvl->_TopPositionY() - kClimbBaseY);
}

std::pair<std::string, std::string> UIIngamePanel::MinutesAndSeconds(int seconds) {
    RunTimeText t = RunTimeText::Of(seconds);  // the end panels read times the same way
    return {std::move(t.minutes), std::move(t.seconds)};
}

std::string UIIngamePanel::PercentText(float share) {
    // Infinity would otherwise clamp to a full 100%, so a share that is not finite reads as 0%.
    if (!std::isfinite(share)) share = 0;
    return Format::Number(Mathf::Clamp01(share), "0%");
}

// Set-up on every show: the start of a run, and again when play goes on after a revive.
void UIIngamePanel::OnEnable() {
    // The name matters: TapCheck stops this routine by it when a touch comes early.
    StartCoroutine("TutorialCheck", TutorialCheck());
    CheckNight();
    MasterManager* master = Master();
    // Without a run controller the panel falls back to the layout of mode 0, and no clock starts.
    const int mode = master ? master->MasterGameMode : 0;
    const bool hell = master && master->IstovikHellMode;
    if (tovikTimeLimitedSlider) tovikTimeLimitedSlider->gameObject().SetActive(mode == 1);
    if (gameProgressBarObj) gameProgressBarObj->SetActive(mode != 1);
    if (tovikModeTip) tovikModeTip->gameObject().SetActive(mode > 0);
    if (timekeepingPercentTxt) timekeepingPercentTxt->gameObject().SetActive(mode == 2);
    if (rareText) rareText->text = mode == 0 ? ScriptLocalization::UIRare() : ScriptLocalization::TovikModeBtn();
    if (epicText) epicText->text = mode == 0 ? ScriptLocalization::UIEpic() : ScriptLocalization::TovikModeBtn();
    if (glowObj) glowObj->SetActive(!hell);
    if (hellFireObj) hellFireObj->SetActive(hell);
    if (mode == 1) {
        StartCoroutine("TovikTimeLimitedCountDown", TovikTimeLimitedCountDown());
    } else if (mode == 2) {
        // The same clock goes on only after a revive of this run; any other show is a new run.
        const Player* knight = master ? master->_Player() : nullptr;
        // Read before the flag is set below. The flag is still true if hiding the panel cut the
        // clock off, but that alone is not enough: a fresh run after such a cut has a knight that
        // is not revived, so it starts from zero.
        const bool resume = tovikTimekeepingRoutine && knight && knight->_IsRevived();
        tovikTimekeepingRoutine = true;
        StartCoroutine("TovikTimekeeping", TovikTimekeeping(resume));
    } else {
        tovikTimekeepingRoutine = false;
    }
}

// Touches the time scale only if the pop-up slowed it, so a scale set elsewhere survives and a
// second call does nothing.
void UIIngamePanel::ReleaseTime() {
    if (!m_bPopupPaused) return;
    m_bPopupPaused = false;
    Time::SetTimeScale(1);
}

void UIIngamePanel::OnDisable() {
    // The routines stop with the panel; a pop-up that held time still must not keep it so.
    ReleaseTime();
    // A fade left running could switch the tutorial object off during the next show, through its
    // end callback.
    if (CanvasGroup* g = TutorialGroup()) Tweens::Kill(g);
}

void UIIngamePanel::Update() {
    if (!m_bPopupPaused) return;
    // The switcher is leaving the display (a hit, a return) under the held time: let time
    // run, or the change would take ten thousand times as long.
    GameObject* uiObj = GameObject::Find("UI");
    // This lookup by name runs each frame only while the pop-up holds time, thanks to the early
    // return above.
    MasterUIManager* ui = uiObj ? uiObj->GetComponent<MasterUIManager>() : nullptr;
    if (ui && ui->CurrentPanel() != MASTER_UI_PANEL::IN_GAME) {
        Log::Info("UIIngamePanel: the display is left while the pop-up lesson holds time; time runs again");
        ReleaseTime();
    }
}

void UIIngamePanel::CheckNight() {
    if (!m_starParticle) return;
    const LevelMgr* lvl = ParroxUtils::GetLevelMgr();
    m_starParticle->SetActive(lvl && lvl->_StageCategory() == STAGE_CATEGORY::EPIC);
}

void UIIngamePanel::OnTovikLimitedSliderChange(float f) {
    // f is the share of time left, so the countdown walks the colour keys from 1 down to 0.
    const Color c = sliderGradient.Evaluate(f);
    if (tovikTimeLimitedImg) tovikTimeLimitedImg->color = c;
    if (tovikTimeLimitedBallImg) tovikTimeLimitedBallImg->color = c;
}

Routine UIIngamePanel::TovikTimeLimitedCountDown() {
    m_iCountDownSteps = 0;
    if (tovikTimeLimitedSlider) tovikTimeLimitedSlider->SetValue(1);
    float timer = static_cast<float>(TimeLimitedMaxSeconds);  // 32-bit, as the step count depends on it
    for (;;) {
        MasterManager* master = Master();
        if (!master) co_return;
        // Checked before each wait, so the step that uses up the time has already stored its
        // height when GameOver is called. Leaving mode 1 ends the countdown the same way.
        if (master->MasterGameMode != 1 || !(timer > 0)) {
            Log::Info("Height-limited run: time is up at height {}", master->TovikLimitedHeight);
            master->GameOver();
            co_return;
        }
        co_await WaitForSeconds(kCountDownStep);
        // Fetched again because the controller may have gone during the wait; a pointer from
        // before a co_await must not be used after it.
        master = Master();
        if (!master) co_return;
        // Repeated 32-bit subtraction of 0.1 rounds, so the real number of steps is counted here
        // instead of being taken as 600.
        ++m_iCountDownSteps;
        timer -= kCountDownStep;
        if (tovikTimeLimitedSlider) tovikTimeLimitedSlider->SetValue(timer / TimeLimitedMaxSeconds);
        // A share of 0.4567 becomes height 456. The share is not clamped, so a knight below the
        // base can give a negative height.
        const int height = static_cast<int>(ClimbShare(master) * TOVIK_MAX_HEIGHT);  // truncated toward zero
        master->TovikLimitedHeight = height;
        if (tovikModeTip) tovikModeTip->text = Format::Composite(ScriptLocalization::TovikLimitedLength(), height);
    }
}

// A second is added only after its wait. If the panel hides while the tip shows 41 seconds, the
// stop loses that pending second, and a resumed clock starts by showing 42.
Routine UIIngamePanel::TovikTimekeeping(bool resume) {
    if (MasterManager* master = Master()) {
        if (resume) {
            // The second the clock waited on when the panel went is counted at once.
            master->TovikTimekeepingSeconds += 1;
        } else {
            master->TovikPercentage = 0;
            master->TovikTimekeepingSeconds = 0;
        }
    }
    for (;;) {
        MasterManager* master = Master();
        if (!master || master->MasterGameMode != 2) {
            // Clearing the flag makes the next show in mode 2 start a new clock instead of
            // resuming this one.
            tovikTimekeepingRoutine = false;
            co_return;
        }
        const float share = ClimbShare(master);
        if (timekeepingPercentTxt) timekeepingPercentTxt->text = PercentText(share);
        // The raw share is stored; only the text on screen is kept within 0..100%.
        master->TovikPercentage = share;
        auto [mm, ss] = MinutesAndSeconds(master->TovikTimekeepingSeconds);
        if (tovikModeTip) tovikModeTip->text = Format::Composite(ScriptLocalization::TovikKeepingTime(), mm, ss);
        co_await WaitForSeconds(1);
        if (MasterManager* m = Master()) m->TovikTimekeepingSeconds += 1;
    }
}

CanvasGroup* UIIngamePanel::TutorialGroup() const {
    return m_objTutorial ? m_objTutorial->GetComponent<CanvasGroup>() : nullptr;
}

// Shows the given one of children 1 and 2 and hides the other; any other child is left alone.
void UIIngamePanel::ShowTutorialChild(int child) {
    if (!m_objTutorial) return;
    Transform& t = m_objTutorial->transform();
    for (int i : {1, 2})
        if (Transform* c = t.childCount() > i ? t.GetChild(i) : nullptr) c->gameObject().SetActive(i == child);
}

// Starts from the current alpha, so a fade that interrupts another goes on from where that one
// stood. The old tween is killed first, or both would write the alpha, and an old end callback
// could hide an object that is fading in.
void UIIngamePanel::FadeTutorial(float to, float seconds, bool unscaled, bool hideAtEnd) {
    CanvasGroup* g = TutorialGroup();
    if (!g) return;
    Tweens::Kill(g);
    // The callbacks hold handles rather than pointers, so a tween that outlives the group or the
    // object does nothing.
    Handle<CanvasGroup> h(g);
    Handle<GameObject> obj = m_objTutorial;
    TweenRef t = Tween::Float([h] { return h ? h->alpha : 0.0f; }, [h](float v) { if (h) h->alpha = v; }, to, seconds)
                     .SetEase(Ease::InOutSine)
                     .SetUpdate(unscaled)
                     .SetTarget(*g);
    if (hideAtEnd) t.OnComplete([obj] { if (obj) obj->SetActive(false); });
}

Routine UIIngamePanel::TutorialCheck() {
    if (m_objTutorial) m_objTutorial->SetActive(false);
    GameMgr* g = GameMgr::getInstance();
    const int stage = g ? g->_CurrentStage() : 0;
    MasterManager* master = Master();
    if ((stage == 1 || stage == 2) && master && master->MasterGameMode >= 1) {
        co_await WaitForSeconds(kPopupDelay);
        PopupTutorial(stage);
        co_return;
    }
    ShowTutorialChild(1);
    // Started before the wait, so that a touch in the first three seconds can cancel the hint.
    StartCoroutine("TapCheck", TapCheck());
    co_await WaitForSeconds(kHandHintDelay);
    if (!m_objTutorial) co_return;
    m_objTutorial->SetActive(true);
    // The fade starts at the current alpha, so it has to be zeroed here for the hint to appear
    // gradually.
    if (CanvasGroup* group = TutorialGroup()) group->alpha = 0;
    FadeTutorial(1, kHandHintFade, false, false);
    StartCoroutine("HandTutorialRoutine", HandTutorialRoutine());
}

// Tests the held state, not the moment of pressing: a finger already down when the panel shows
// counts at once. The fade ends by switching the tutorial object off, which in turn ends the loop
// in HandTutorialRoutine.
Routine UIIngamePanel::TapCheck() {
    // Space is the desktop's finger, as it is for the knight.
    while (!Input::GetMouseButton(0) && !Input::GetKey(KeyCode::Space)) co_await NextFrame();
    FadeTutorial(0, kHandHintFade, false, true);
    StopCoroutine("TutorialCheck");  // a touch within the first seconds: the hint never shows
}

Routine UIIngamePanel::HandTutorialRoutine() {
    bool touch = true;
    while (m_objTutorial && m_objTutorial->activeInHierarchy()) {
        if (m_skeletonHandTuto) {
            m_skeletonHandTuto->SetAnimation(0, touch ? "touch" : "untouch", false);
            // The follow-up of the previous pose is stopped first, or its late idle animation
            // could replace the pose just set.
            StopCoroutine("handTutorialTrackRoutine");
            StartCoroutine("handTutorialTrackRoutine", handTutorialTrackRoutine(touch));
        }
        if (m_text_handTuto) m_text_handTuto->text = Localization::Get(touch ? "UIHoldToMove" : "UIReleaseToBlock");
        touch = !touch;
        co_await WaitForSeconds(kHandHintSwitch);
    }
}

// Waits for the one-shot pose to finish, then loops the matching idle until HandTutorialRoutine
// sets the next pose.
Routine UIIngamePanel::handTutorialTrackRoutine(bool touch) {
    if (!m_skeletonHandTuto) co_return;
    TrackEntryPtr entry = m_skeletonHandTuto->GetCurrent(0);
    if (!entry) co_return;
    co_await entry->WaitForComplete(true);
    if (entry->ended() || !m_skeletonHandTuto) co_return;  // replaced meanwhile
    m_skeletonHandTuto->SetAnimation(0, touch ? "touch_idle" : "untouch_idle", true);
}

void UIIngamePanel::PopupTutorial(int stage) {
    if (!m_objTutorial) return;
    if (m_skeletonPopupTuto) {
        m_skeletonPopupTuto->Initialize();
        m_skeletonPopupTuto->SetAnimation(0, stage == 1 ? "touch" : "untouch", true);
    }
    if (m_text_popupTuto) m_text_popupTuto->text = Localization::Get(stage == 1 ? "UIHoldToMove" : "UIReleaseToBlock");
    m_objTutorial->SetActive(true);
    ShowTutorialChild(2);
    if (CanvasGroup* group = TutorialGroup()) group->alpha = 0;
    // Runs on unscaled time because the scale drops to 0.0001 next; a scaled half-second fade
    // would take 5000 real seconds.
    FadeTutorial(1, kPopupFade, true, false);
    Time::SetTimeScale(kPopupTimeScale);  // the game all but stops
    m_bPopupPaused = true;
    Transform& t = m_objTutorial->transform();
    if (t.childCount() > 2)
        if (auto* anim = t.GetChild(2)->gameObject().GetComponent<Animator>()) anim->SetTrigger("PopUp");
    // Hidden until PopupTutorialRoutine brings it in two real seconds later, so the lesson cannot
    // be dismissed at once.
    if (m_tutoConfirmBtn) m_tutoConfirmBtn->gameObject().SetActive(false);
    StartCoroutine("PopupTutorialRoutine", PopupTutorialRoutine());
}

Routine UIIngamePanel::PopupTutorialRoutine() {
    float t = 0;
    while (t < kConfirmDelay) {
        co_await NextFrame();
        // Sums unscaled frame times, since scaled time barely moves during the lesson.
        t += Time::unscaledDeltaTime();
    }
    if (!m_tutoConfirmBtn) co_return;
    m_tutoConfirmBtn->gameObject().SetActive(true);
    if (auto* anim = m_tutoConfirmBtn->GetComponent<Animator>()) anim->SetTrigger("PopUp");
}

void UIIngamePanel::ConfirmTutorial() {
    Time::SetTimeScale(1);
    m_bPopupPaused = false;
    // Scaled time will do for this fade, as the scale is back at 1.
    FadeTutorial(0, kPopupFade, false, true);
}
