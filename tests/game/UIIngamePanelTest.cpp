// The in-game display during runs of each mode: the height-limited countdown, the
// time-keeping clock, the climb share, the tutorial hints and the pop-up lesson.
#include <gtest/gtest.h>

#include <string>

#include "IngameFixture.h"
#include "platform/format/Format.h"
#include "platform/render/Skeleton2D.h"
#include "screens/ScriptLocalization.h"

namespace {

// Plays runs through the master manager and checks the texts, visibility, sliders and time scale
// of the in-game display, which is panel child 1. StartRun takes the mode first and the stored
// stage second: mode 0 is a stage run, 1 the height-limited countdown and 2 the clock that counts
// up. Idle and Engine::RunUntil move the frames on, while Shown and TextOf read the display's
// children by path. Tests that loop over runs must return to the lobby and wait for LobbyReady
// before the next StartRun, and after a challenge they also call SetLevelGame.
class UIIngamePanelTest : public IngameFixture {};

TEST_F(UIIngamePanelTest, TimesShowMinutesAndSecondsAndHoursPastAnHour) {
    struct Case {
        int seconds;
        const char* shown;
    };
    // Only two parts come back, so from an hour on the hours travel inside them: 3725 s is 3600 +
    // 2 * 60 + 5 and shows as 1:02:05. A negative time shows as zero.
    for (Case c : {Case{0, "00:00"}, Case{9, "00:09"}, Case{75, "01:15"}, Case{3599, "59:59"}, Case{3600, "1:00:00"},
                   Case{3725, "1:02:05"}, Case{36000 + 61, "10:01:01"}, Case{-4, "00:00"}}) {
        auto [mm, ss] = UIIngamePanel::MinutesAndSeconds(c.seconds);
        EXPECT_EQ(Format::Composite(ScriptLocalization::TovikKeepingTime(), mm, ss), c.shown) << c.seconds;
    }
}

TEST_F(UIIngamePanelTest, TheClimbShareIsMeasuredFromTheStartHeightAndClampedOnlyOnScreen) {
    struct Case {
        float share;
        const char* percent;
    };
    // The shares 1.3 and -0.2 lie outside the climb on purpose: ClimbShare must return them as
    // they are, and only PercentText limits them to 100% and 0%.
    for (Case c : {Case{0, "0%"}, Case{0.5f, "50%"}, Case{1, "100%"}, Case{1.3f, "100%"}, Case{-0.2f, "0%"}}) {
        PutKnightAt(c.share);
        const float measured = UIIngamePanel::ClimbShare(Master());
        EXPECT_NEAR(measured, c.share, 1e-4f) << c.share;  // the stored value keeps the arithmetic
        EXPECT_EQ(UIIngamePanel::PercentText(measured), c.percent) << c.share;
    }
    // Relies on the knight still standing where the last case put him, at -0.2, so that case must
    // stay last. The cast cuts toward zero, so a product of -199.9 would already give -199.
    EXPECT_EQ(static_cast<int>(UIIngamePanel::ClimbShare(Master()) * UIIngamePanel::TOVIK_MAX_HEIGHT), -200);
}

TEST_F(UIIngamePanelTest, TheCountdownEndsTheRunAtItsSixHundredAndFirstStep) {
    ASSERT_TRUE(StartRun(1, 8));
    // The countdown's slider takes the place of the progress bar, so exactly one of the two may be
    // visible.
    EXPECT_TRUE(Shown(1, "TovikTimeLimitedSlider"));
    EXPECT_FALSE(Shown(1, "GameProgressBar"));
    EXPECT_TRUE(Shown(1, "TovikModeTip"));
    PutKnightAt(0.5f);
    // The first height shows one step after the display came in.
    ASSERT_TRUE(Engine::RunUntil([] { return Ingame()->countDownSteps() >= 1; }, 60));
    // A step takes about a tenth of a second, so this wait holds at least one more step, which
    // picks up the height set above.
    Idle(0.15f);
    EXPECT_EQ(Master()->TovikLimitedHeight, 500);
    EXPECT_EQ(TextOf(1, "TovikModeTip"), Format::Composite(ScriptLocalization::TovikLimitedLength(), 500));
    const float start = Time::time();
    int stepsAtEnd = -1;
    // Bounded at 4200 frames, or 70 s, so a run that never ends fails at the step count instead of
    // hanging.
    for (int i = 0; i < 70 * 60 && stepsAtEnd < 0; ++i) {
        // The frames are driven one at a time so that the step count is read in the very frame in
        // which the panel changes.
        Input::BeginFrame();
        Engine::Frame(kFrame);
        if (Panel() != MASTER_UI_PANEL::IN_GAME) stepsAtEnd = Ingame()->countDownSteps();
    }
    EXPECT_EQ(stepsAtEnd, 601);
    // The measurement begins after the first steps have passed, so the bound lies a little below
    // the full minute of the countdown.
    EXPECT_GT(Time::time() - start, 59.0f);
    EXPECT_EQ(Panel(), MASTER_UI_PANEL::GAMEOVER);  // a height-limited run offers no revive
    EXPECT_TRUE(Knight()->_IsDead());
    // The height reached, half the climb or 500, must outlive the end of the run and also be
    // stored as the best one.
    EXPECT_EQ(Master()->TovikLimitedHeight, 500);
    EXPECT_EQ(MasterManager::TovikLimitedMaxHeight(), 500);
    const Slider* slider = Find(1, "TovikTimeLimitedSlider")->GetComponent<Slider>();
    EXPECT_LE(slider->value(), 0.001f);
}

TEST_F(UIIngamePanelTest, TheSliderColoursFollowTheTimeLeft) {
    ASSERT_TRUE(StartRun(1, 8));
    UIIngamePanel* p = Ingame();
    const Image* fill = p->tovikTimeLimitedImg.get();
    const Image* ball = p->tovikTimeLimitedBallImg.get();
    ASSERT_TRUE(fill && ball);
    for (float f : {1.0f, 0.5f, 0.1f}) {
        p->OnTovikLimitedSliderChange(f);
        // The expected colour comes from the same gradient, so the loop proves that the fill and
        // the ball both follow it, not which colours it holds. The direction is checked after the
        // loop.
        const Color want = p->sliderGradient.Evaluate(f);
        EXPECT_EQ(fill->color.r, want.r);
        EXPECT_EQ(ball->color.g, want.g);
    }
    EXPECT_GT(p->sliderGradient.Evaluate(1).g, p->sliderGradient.Evaluate(0).g);  // green plenty, red late
}

TEST_F(UIIngamePanelTest, TheTimekeepingClockStartsAtZeroEachRunAndResumesOnlyAfterARevive) {
    ASSERT_TRUE(StartRun(2, 8));
    EXPECT_TRUE(Shown(1, "GameProgressBar"));
    EXPECT_TRUE(Shown(1, "TimekeepingPercent"));
    PutKnightAt(0.5f);
    Idle(4.0f);
    // StartRun has already let some time pass, so the clock may show more than the four seconds
    // idled here.
    EXPECT_GE(Master()->TovikTimekeepingSeconds, 4);
    EXPECT_NEAR(Master()->TovikPercentage, 0.5f, 0.01f);
    EXPECT_EQ(TextOf(1, "TimekeepingPercent"), "50%");

    // A revive: the clock goes on from the time reached plus the second it waited on.
    Knight()->m_bIsKilledAtLeastOneEnemy = true;
    Master()->GameOver();
    ASSERT_EQ(Panel(), MASTER_UI_PANEL::REVIVE);
    Idle(1.0f);
    // Read only after a second on the revive panel, so it is the settled value that the resumed
    // clock must build on.
    const int before = Master()->TovikTimekeepingSeconds;
    Master()->Revive();
    ASSERT_TRUE(Engine::RunUntil([] { return Panel() == MASTER_UI_PANEL::REVIVE_AWAIT; }, 600));
    Idle(3.0f);  // the revive panels' time is not counted
    EXPECT_EQ(Master()->TovikTimekeepingSeconds, before);
    // The same call resumes the clock here and starts it from zero further down. What differs is
    // the revive before it.
    Master()->GameStart();
    ASSERT_TRUE(Engine::RunUntil([] { return PanelChild(1)->activeInHierarchy(); }, 60));
    EXPECT_EQ(Master()->TovikTimekeepingSeconds, before + 1);

    // A clear ends this run with its clock still kept; the next run starts at 0 all the same.
    StopAttacks();
    Master()->Clear();
    Idle(0.5f);
    Master()->ReturnLobbyGameOver();
    ASSERT_TRUE(Engine::RunUntil([] { return Panel() == static_cast<MASTER_UI_PANEL>(17); }, 60));
    ASSERT_TRUE(Engine::RunUntil([] { return Master()->m_bLobby; }, 300));
    Idle(0.5f);
    Master()->SetTovikGame(2);
    ASSERT_TRUE(TowerOf(30));
    Master()->GameStart();
    ASSERT_TRUE(Engine::RunUntil([] { return PanelChild(1)->activeInHierarchy(); }, 60));
    // The previous run left its seconds behind, so a zero here shows that the start itself resets
    // the clock.
    EXPECT_EQ(Master()->TovikTimekeepingSeconds, 0);
    EXPECT_EQ(TextOf(1, "TovikModeTip"), "00:00");
}

TEST_F(UIIngamePanelTest, StageRunsShowTheHandHintUntilTheFirstTouch) {
    ASSERT_TRUE(StartRun(0, 8));
    EXPECT_FALSE(Shown(1, "TovikModeTip"));
    EXPECT_FALSE(Shown(1, "TovikTimeLimitedSlider"));
    EXPECT_FALSE(Shown(1, "Tutorial"));
    // The hint appears on its own within four seconds, provided that no touch comes first.
    ASSERT_TRUE(Engine::RunUntil([] { return Shown(1, "Tutorial/HandHint"); }, 4 * 60));
    EXPECT_FALSE(Shown(1, "Tutorial/Popup"));
    // It alternates hold and release every 1.5 s, the hand playing the matching animation.
    UIIngamePanel* p = Ingame();
    const std::string hold = Localization::Get("UIHoldToMove"), release = Localization::Get("UIReleaseToBlock");
    EXPECT_EQ(p->m_text_handTuto->text, hold);
    EXPECT_EQ(p->m_skeletonHandTuto->GetCurrent(0)->animationName(), "touch");
    // The opening animation "touch" must have given way to the idle one by now, while the text
    // still says hold.
    Idle(0.5f);
    EXPECT_EQ(p->m_skeletonHandTuto->GetCurrent(0)->animationName(), "touch_idle");
    // Brings the time since the hint appeared to about 1.6 s, just past the first switch at 1.5 s.
    // The next wait ends at about 3.1 s, just past the second.
    Idle(1.1f);
    EXPECT_EQ(p->m_text_handTuto->text, release);
    Idle(1.5f);
    EXPECT_EQ(p->m_text_handTuto->text, hold);
    // A touch fades it out.
    Input::BeginFrame();
    // Fed between BeginFrame and Frame, so the press belongs to the frame run next.
    Input::FeedMouseButton(0, true);
    Engine::Frame(kFrame);
    Idle(0.4f);
    EXPECT_FALSE(Shown(1, "Tutorial"));
}

TEST_F(UIIngamePanelTest, ATouchInTheFirstSecondsMeansTheHandHintNeverShows) {
    for (bool space : {false, true}) {
        SCOPED_TRACE(space ? "Space" : "mouse");
        ASSERT_TRUE(StartRun(0, 8));
        // The press is followed by a release in a frame of its own, so neither key nor button is
        // still held when the next round starts.
        for (bool down : {true, false}) {
            Input::BeginFrame();
            if (space) Input::FeedKey(KeyCode::Space, down);
            else Input::FeedMouseButton(0, down);
            Engine::Frame(kFrame);
        }
        // As long as the stage test allows for the hint to appear, so its absence here comes from
        // the touch and not from looking too early.
        Idle(4.0f);
        EXPECT_FALSE(Shown(1, "Tutorial"));
        Master()->GameOver();
        Master()->ReturnLobbyGameOver();
        ASSERT_TRUE(LobbyReady());
    }
}

TEST_F(UIIngamePanelTest, ThePopupLessonOnlyInAChallengeAtStoredStageOneOrTwo) {
    // Two conditions must meet: a challenge mode and stored stage 1 or 2. The row with stage 3
    // breaks the second, and the rows with mode 0 break the first. Stage 1 teaches holding and
    // stage 2 releasing.
    struct Case {
        int stage, mode;
        bool popup;
        const char* lesson;
    };
    for (Case c : {Case{1, 2, true, "UIHoldToMove"}, Case{2, 1, true, "UIReleaseToBlock"}, Case{3, 2, false, ""},
                   Case{1, 0, false, ""}, Case{2, 0, false, ""}}) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " mode " << c.mode);
        ASSERT_TRUE(StartRun(c.mode, c.stage));
        Idle(1.2f);  // 1.5 s after the display came in
        EXPECT_EQ(Shown(1, "Tutorial/Popup"), c.popup);
        // The display records that it slowed time itself, and this must agree with the pop-up
        // being visible.
        EXPECT_EQ(Ingame()->popupPausedTime(), c.popup);
        if (c.popup) {
            EXPECT_FLOAT_EQ(Time::timeScale(), UIIngamePanel::kPopupTimeScale);
            EXPECT_EQ(TextOf(1, "Tutorial/Popup/Card/Text"), Localization::Get(c.lesson));
            EXPECT_FALSE(Shown(1, "Tutorial/HandHint"));
            // The confirm button comes after 2 s of real time; taps elsewhere do not close it.
            for (int i = 0; i < 60; ++i) Engine::Frame(kFrame);
            EXPECT_FALSE(Shown(1, "Tutorial/Popup/Card/Confirm"));
            testinput::Tap({360, 200});
            for (int i = 0; i < 70; ++i) Engine::Frame(kFrame);
            ASSERT_TRUE(Shown(1, "Tutorial/Popup/Card/Confirm"));
            EXPECT_TRUE(Shown(1, "Tutorial/Popup"));
            ASSERT_TRUE(TapOn(1, "Tutorial/Popup/Card/Confirm"));
            // Time must run normally right after the tap, before the pop-up has finished leaving
            // the screen.
            EXPECT_FLOAT_EQ(Time::timeScale(), 1);
            Idle(0.6f);
            EXPECT_FALSE(Shown(1, "Tutorial"));
        } else {
            EXPECT_FLOAT_EQ(Time::timeScale(), 1);
        }
        Master()->ReturnLobbyGameOver();
        Idle(0.5f);
        // A challenge stays selected after the run, so the level game is chosen again before the
        // lobby counts as ready.
        if (c.mode > 0) Master()->SetLevelGame();
        ASSERT_TRUE(LobbyReady());
    }
}

TEST_F(UIIngamePanelTest, LeavingTheDisplayUnderThePopupLetsTimeRunAgain) {
    for (bool byDeactivation : {false, true}) {
        SCOPED_TRACE(byDeactivation ? "panel switched off" : "a hit changes the panel");
        ASSERT_TRUE(StartRun(2, 1));
        Idle(1.2f);
        ASSERT_TRUE(Ingame()->popupPausedTime());
        if (byDeactivation) {
            // Switches the panel off behind the manager's back, so no change of panel can be what
            // restores the time scale.
            PanelChild(1)->SetActive(false);
        } else {
            Master()->GameOver();  // no kill yet: the game-over panel
            ASSERT_EQ(Panel(), MASTER_UI_PANEL::GAMEOVER);
            Idle(0.1f);
        }
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
        Idle(0.5f);
        EXPECT_FALSE(PanelChild(1)->activeSelf());
        // In this round the run is still going, because only the display was switched off, so it
        // must be ended before returning to the lobby.
        if (byDeactivation) Master()->GameOver();
        Master()->ReturnLobbyGameOver();
        Idle(0.5f);
        Master()->SetLevelGame();
        ASSERT_TRUE(LobbyReady());
    }
}

TEST_F(UIIngamePanelTest, LoadingAnotherSceneUnderThePopupLetsTimeRunAgain) {
    ASSERT_TRUE(StartRun(2, 1));
    Idle(1.2f);
    ASSERT_TRUE(Ingame()->popupPausedTime());
    SceneManager::LoadScene("Occupy", LoadSceneMode::Single);
    ASSERT_TRUE(Engine::RunUntil([] { return SceneManager::GetActiveScene()->name() == "Occupy"; }, 60));
    // The manager went with its scene, so the display was destroyed with the pop-up still open.
    // The time scale is global and outlives the scene, so it has to be restored on this road too.
    EXPECT_EQ(GameObject::Find("MasterManager"), nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(UIIngamePanelTest, HellShowsTheFireAndNotTheGlowAndEpicTowersTheStars) {
    struct Case {
        int mode;
        bool hell;
        bool stars;
        std::string rare, epic;
    };
    // Both challenges put one and the same text on the rare and the epic label, whereas a stage
    // run gives each its own name.
    for (const Case& c : {Case{1, true, false, ScriptLocalization::TovikModeBtn(), ScriptLocalization::TovikModeBtn()},
                          Case{2, false, true, ScriptLocalization::TovikModeBtn(), ScriptLocalization::TovikModeBtn()},
                          Case{0, false, false, ScriptLocalization::UIRare(), ScriptLocalization::UIEpic()}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.hell ? " hell" : ""));
        ASSERT_TRUE(StartRun(c.mode, 8, c.hell));
        EXPECT_EQ(Shown(1, "HellFire"), c.hell);
        // Glow is the exact opposite of the fire, so one of the two is visible in every mode.
        EXPECT_EQ(Shown(1, "Glow"), !c.hell);
        EXPECT_EQ(Shown(1, "StarParticle"), c.stars);
        EXPECT_EQ(TextOf(1, "StageCategory/Rare/Text"), c.rare);
        EXPECT_EQ(TextOf(1, "StageCategory/Epic/Text"), c.epic);
        Master()->ReturnLobbyGameOver();
        Idle(0.5f);
        if (c.mode > 0) Master()->SetLevelGame();
        ASSERT_TRUE(LobbyReady());
    }
}

}  // namespace
