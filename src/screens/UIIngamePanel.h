#pragma once
// The in-game display (panel IN_GAME). Each show lays out the widgets of the run mode,
// marks the stage category and the hell variant, starts the challenge clocks and the
// first-moves tutorial. The height-limited run counts 60 seconds down in 0.1 s steps and
// ends the run when time is up; the time-keeping run is clocked by the second. What they
// measure goes to the run controller for the end-of-run panels and the records.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"

class Button;
class CanvasGroup;
class Image;
class MasterManager;
class SkeletonAnimation2D;
class Slider;
class Text;

// Colour keys over 0..1, blended linearly between neighbours (the slider's colours).
struct ColorKeys {
    std::vector<std::pair<float, Color>> keys;  // sorted by position
    Color Evaluate(float t) const;
};

class UIIngamePanel : public Behaviour<UIIngamePanel> {
public:
    static constexpr int TOVIK_MAX_HEIGHT = 1000;
    static constexpr int TimeLimitedMaxSeconds = 60;
    static constexpr float kCountDownStep = 0.1f;
    static constexpr float kClimbBaseY = 2.5f;
    static constexpr float kPopupTimeScale = 0.0001f;

    Handle<GameObject> m_objTutorial;  // child 1 the hand hint, child 2 the pop-up
    Handle<SkeletonAnimation2D> m_skeletonHandTuto;
    Handle<Text> m_text_handTuto;
    Handle<SkeletonAnimation2D> m_skeletonPopupTuto;
    Handle<Text> m_text_popupTuto;
    Handle<Button> m_tutoConfirmBtn;
    Handle<GameObject> m_starParticle;
    Handle<MasterManager> masterManager;
    Handle<Slider> tovikTimeLimitedSlider;
    Handle<Image> tovikTimeLimitedImg;
    Handle<Image> tovikTimeLimitedBallImg;
    ColorKeys sliderGradient;
    Handle<Text> tovikModeTip;
    Handle<GameObject> gameProgressBarObj;
    Handle<Text> timekeepingPercentTxt;
    Handle<GameObject> glowObj;
    Handle<GameObject> hellFireObj;
    Handle<Text> rareText;
    Handle<Text> epicText;

    // Bound to the slider's value change.
    void OnTovikLimitedSliderChange(float f);
    // The pop-up's confirm button.
    void ConfirmTutorial();

    // The share of the tower climbed, not clamped: 0 at the start height, 1 at the top.
    // 0 (logged) without a knight or a built tower.
    static float ClimbShare(const MasterManager* master);
    // Minutes and seconds of a time, two digits each. An hour or more puts the hours in
    // front of the minutes ("1:05" and "09"), so the clock never wraps.
    static std::pair<std::string, std::string> MinutesAndSeconds(int seconds);
    // The climbed share as a whole percentage for the screen, kept within 0..100 %.
    static std::string PercentText(float share);

    // What tests and tools read: the countdown's steps so far in this show, whether the
    // pop-up holds time still, and whether the run's clock is kept for a resumption.
    int countDownSteps() const { return m_iCountDownSteps; }
    bool popupPausedTime() const { return m_bPopupPaused; }
    bool hasTimekeepingClock() const { return tovikTimekeepingRoutine; }

    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Routine TutorialCheck();
    Routine TapCheck();
    Routine HandTutorialRoutine();
    Routine handTutorialTrackRoutine(bool touch);
    void PopupTutorial(int stage);
    Routine PopupTutorialRoutine();
    Routine TovikTimeLimitedCountDown();
    Routine TovikTimekeeping(bool resume);
    void CheckNight();
    void ShowTutorialChild(int child);
    CanvasGroup* TutorialGroup() const;
    void FadeTutorial(float to, float seconds, bool unscaled, bool hideAtEnd);
    MasterManager* Master();
    void ReleaseTime();

    bool tovikTimekeepingRoutine = false;  // the run's clock lives (kept across a revive)
    bool m_bPopupPaused = false;
    int m_iCountDownSteps = 0;
};
