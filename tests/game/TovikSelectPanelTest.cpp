// The challenge selector as the player uses it: from the lobby's button, the two
// challenges, the hell switch with its locks, the best records and the start.
#include <gtest/gtest.h>

#include <string>

#include "IngameFixture.h"
#include "platform/format/Format.h"
#include "platform/mobile/MobileKit.h"
#include "screens/ScriptLocalization.h"

namespace {

// Drives the challenge selector with taps on named controls and then reads back the game mode, the
// panel, the tower, the tips and the toasts. A test usually writes its records first, opens the
// selector through OpenFromLobby and taps from there. In MasterGameMode 0 stands for nothing
// chosen, 1 for the limited challenge and 2 for the timekeeping one, checked with TowerOf(20) and
// TowerOf(30). Records and the hell flag live outside the panel, so the tests set them before it
// opens. Tests with several cases go back to the lobby through SetLevelGame before the next one.
class TovikSelectPanelTest : public IngameFixture {
protected:
    void SetUp() override {
        IngameFixture::SetUp();
        // Toasts are kept in a list outside the fixture. It is emptied here so that a toast found
        // later must come from the test itself.
        Mobile::ClearToastsShown();
    }
    // The selector opened from the lobby's challenge button on a stage that allows it.
    static bool OpenFromLobby() {
        // Stage 6 is the stage on which the button opens the selector; on stage 5 the same tap
        // only shows a tip, as the first test checks.
        GameMgr::getInstance()->SetStage(6);
        if (!TapOn(0, "TovikCorner/TovikButton")) return false;
        Idle(0.4f);
        // Both sides are asked: the panel the game holds as current, and the panel object really
        // being active. 17 serves as the enum value and as the child's number.
        return Panel() == static_cast<MASTER_UI_PANEL>(17) && PanelChild(17)->activeInHierarchy();
    }
    static bool HellOn() { return Selector()->hellToggle->isOn(); }
    // The hell records default to 0, so a call with two arguments also wipes the hell records and
    // leaves nothing behind from an earlier case.
    static void SetRecords(int height, int seconds, int hellHeight = 0, int hellSeconds = 0) {
        MasterManager::TovikLimitedMaxHeight(height);
        MasterManager::TovikBestSeconds(seconds);
        MasterManager::TovikLimitedMaxHeightHell(hellHeight);
        MasterManager::TovikBestSecondsHell(hellSeconds);
    }
};

TEST_F(TovikSelectPanelTest, TheLobbyButtonOpensTheSelectorFromStageSix) {
    GameMgr::getInstance()->SetStage(5);
    ASSERT_TRUE(TapOn(0, "TovikCorner/TovikButton"));
    Idle(0.5f);
    EXPECT_EQ(Panel(), MASTER_UI_PANEL::MAIN_LOBBY);
    EXPECT_TRUE(Shown(0, "TovikModeLockTip"));
    // Together with the half second above, 2.6 s have passed since the tap, and by then the tip
    // must have gone by itself.
    Idle(2.1f);
    EXPECT_FALSE(Shown(0, "TovikModeLockTip"));
    EXPECT_TRUE(Master()->m_bLobby);  // and no run started under the button
    ASSERT_TRUE(OpenFromLobby());
    EXPECT_FALSE(Shown(17, "Card/UnselectedTip"));
    // Back, by the control or the back key: the stage's own tower again, and the lobby.
    ASSERT_TRUE(TapOn(17, "Card/LimitedButton"));
    ASSERT_TRUE(TowerOf(20));
    ASSERT_TRUE(TapOn(17, "TopLeft/BackButton"));
    EXPECT_EQ(Master()->MasterGameMode, 0);
    EXPECT_TRUE(LobbyReady());
    // The choice had put up the challenge tower. Fewer than 20 enemies in the list shows that
    // going back replaced it and did not merely hide the selector.
    EXPECT_LT(ParroxUtils::GetLevelMgr()->m_listEnemyObjs.size(), 20u);
    ASSERT_TRUE(OpenFromLobby());
    int lobbyBacks = 0;
    UI()->onLobbyBack.Subscribe([&lobbyBacks] { ++lobbyBacks; });
    testinput::PressKey(KeyCode::Escape);
    EXPECT_TRUE(LobbyReady());
    EXPECT_TRUE(Master()->m_bLobby);
    EXPECT_EQ(lobbyBacks, 0);  // one press, one step back: the lobby does not take it too
    EXPECT_FALSE(Application::quitRequested());
}

TEST_F(TovikSelectPanelTest, BestRecordsShowOnlyOnceThereAreSome) {
    struct Case {
        bool hell;
        int height, seconds, hellHeight, hellSeconds;
        std::string heightText, timeText;  // empty: hidden
    };
    // The expected texts come from the game's own localized patterns, so only the numbers are
    // fixed here. 75 s is 1 x 60 + 15, giving "01" and "15"; 3665 s is 3600 + 60 + 5, where the
    // hour joins the minutes as "1:01" and "05" remains.
    const std::string h120 = Format::Composite(ScriptLocalization::tovikTimeLimitedBtnMaxHeight(), 120);
    const std::string h800 = Format::Composite(ScriptLocalization::tovikTimeLimitedBtnMaxHeight(), 800);
    const std::string t75 = Format::Composite(ScriptLocalization::TovikBestTime(), "01", "15");
    const std::string tHour = Format::Composite(ScriptLocalization::TovikBestTime(), "1:01", "05");
    // The hell flag decides which pair of records is shown. The third case has normal records but
    // no hell ones and must show nothing; the last has a height without a time, so the two labels
    // are hidden independently of each other.
    for (const Case& c : {Case{false, 0, 0, 0, 0, "", ""}, Case{false, 120, 75, 0, 0, h120, t75},
                          Case{true, 800, 90, 0, 0, "", ""}, Case{true, 800, 90, 120, 3665, h120, tHour},
                          Case{false, 800, 0, 120, 75, h800, ""}}) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.seconds << (c.hell ? " hell" : ""));
        SetRecords(c.height, c.seconds, c.hellHeight, c.hellSeconds);
        // Set before the selector opens, because the toggle has to take its position from this
        // flag when it is shown.
        Master()->IstovikHellMode = c.hell;
        ASSERT_TRUE(OpenFromLobby());
        EXPECT_EQ(HellOn(), c.hell);
        EXPECT_EQ(Shown(17, "Card/LimitedButton/Best"), !c.heightText.empty());
        if (!c.heightText.empty()) {
            EXPECT_EQ(TextOf(17, "Card/LimitedButton/Best"), c.heightText);
        }
        EXPECT_EQ(Shown(17, "Card/TimekeepingButton/Best"), !c.timeText.empty());
        if (!c.timeText.empty()) {
            EXPECT_EQ(TextOf(17, "Card/TimekeepingButton/Best"), c.timeText);
        }
        // Leaves the selector, so that the next case opens it anew and its labels are filled from
        // the new records.
        Master()->SetLevelGame();
        ASSERT_TRUE(LobbyReady());
    }
}

TEST_F(TovikSelectPanelTest, TheHellLocksFollowTheNormalRecords) {
    struct Case {
        int height, seconds;
        bool limitedLock, timekeepingLock;
    };
    // 499 and 500 sit on the two sides of the limited challenge's limit. For the timekeeping one 0
    // s means no record and keeps the lock, while 75 s and 40 s both open it. Each lock looks at
    // its own record only: 500 without a time opens just the first.
    for (Case c : {Case{499, 0, true, true}, Case{500, 0, false, true}, Case{0, 75, true, false},
                   Case{1000, 40, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.seconds);
        SetRecords(c.height, c.seconds);
        // The switch starts off, so the first tap below turns hell on and the second turns it off
        // again.
        Master()->IstovikHellMode = false;
        ASSERT_TRUE(OpenFromLobby());
        // With hell off no lock is shown even for records that are too low; the locks belong to
        // the hell variants alone.
        EXPECT_FALSE(Shown(17, "Card/LimitedButton/HellLock"));
        EXPECT_FALSE(Shown(17, "Card/LimitedButton/HellFire"));
        ASSERT_TRUE(TapOn(17, "Card/HellRow/HellToggle"));
        ASSERT_TRUE(HellOn());
        EXPECT_TRUE(Master()->IstovikHellMode);
        // The switch reaches beyond the panel: the knight's FaverDisable answers true while hell
        // is on and false again after the second tap.
        EXPECT_TRUE(Knight()->FaverDisable());
        EXPECT_TRUE(Shown(17, "Card/LimitedButton/HellFire"));
        EXPECT_TRUE(Shown(17, "Card/TimekeepingButton/HellFire"));
        EXPECT_EQ(Shown(17, "Card/LimitedButton/HellLock"), c.limitedLock);
        EXPECT_EQ(Shown(17, "Card/TimekeepingButton/HellLock"), c.timekeepingLock);
        ASSERT_TRUE(TapOn(17, "Card/HellRow/HellToggle"));  // and off again: no locks, no fire
        EXPECT_FALSE(Knight()->FaverDisable());
        EXPECT_FALSE(Shown(17, "Card/LimitedButton/HellLock"));
        EXPECT_FALSE(Shown(17, "Card/TimekeepingButton/HellFire"));
        Master()->SetLevelGame();
        ASSERT_TRUE(LobbyReady());
    }
}

TEST_F(TovikSelectPanelTest, ALockedHellChallengeCannotBeChosenNorStarted) {
    // One short of the 500 that opens the limited hell challenge, and no time at all, so both
    // challenges are locked.
    SetRecords(499, 0);
    Master()->IstovikHellMode = true;
    ASSERT_TRUE(OpenFromLobby());
    ASSERT_TRUE(Shown(17, "Card/LimitedButton/HellLock"));
    ASSERT_TRUE(TapOn(17, "Card/LimitedButton"));  // the lock lets the press through to say why
    EXPECT_EQ(Master()->MasterGameMode, 0);
    EXPECT_FALSE(Shown(17, "Card/LimitedButton/Selected"));
    ASSERT_FALSE(Mobile::ToastsShown().empty());
    EXPECT_EQ(Mobile::ToastsShown().back(), Localization::Get("TovikHellLockedLimited"));
    // A mode set behind the selector's back still does not start under the lock.
    Master()->MasterGameMode = 2;
    // Start has to check the lock itself and cannot rely on the choice having been refused. Mode 2
    // is used here, so the toast must be the timekeeping one and not the earlier one for the
    // limited challenge.
    ASSERT_TRUE(TapOn(17, "Card/StartButton"));
    Idle(0.3f);
    EXPECT_TRUE(Master()->m_bLobby);
    EXPECT_EQ(Panel(), static_cast<MASTER_UI_PANEL>(17));
    EXPECT_EQ(Mobile::ToastsShown().back(), Localization::Get("TovikHellLockedTimekeeping"));
    // With the normal record the hell challenge opens and starts.
    Master()->MasterGameMode = 0;
    // The record now reaches the limit exactly. The selector is left and opened again before the
    // lock is looked at.
    MasterManager::TovikLimitedMaxHeight(500);
    Master()->SetLevelGame();
    ASSERT_TRUE(LobbyReady());
    ASSERT_TRUE(OpenFromLobby());
    EXPECT_FALSE(Shown(17, "Card/LimitedButton/HellLock"));
    ASSERT_TRUE(TapOn(17, "Card/LimitedButton"));
    EXPECT_EQ(Master()->MasterGameMode, 1);
    ASSERT_TRUE(TowerOf(20));
    ASSERT_TRUE(TapOn(17, "Card/StartButton"));
    EXPECT_FALSE(Master()->m_bLobby);
    EXPECT_EQ(Panel(), MASTER_UI_PANEL::IN_GAME);
}

TEST_F(TovikSelectPanelTest, ChoosingBuildsTheTowerAndTheSwitchClearsTheChoice) {
    // Both records are good enough for hell (600 is over 500, and 80 s is a time), so the choice
    // cleared further down is the work of the switch and not of a lock.
    SetRecords(600, 80);
    ASSERT_TRUE(OpenFromLobby());
    ASSERT_TRUE(TapOn(17, "Card/TimekeepingButton"));
    EXPECT_EQ(Master()->MasterGameMode, 2);
    EXPECT_TRUE(TowerOf(30));  // before the start is pressed
    EXPECT_TRUE(Shown(17, "Card/TimekeepingButton/Selected"));
    EXPECT_FALSE(Shown(17, "Card/LimitedButton/Selected"));
    ASSERT_TRUE(TapOn(17, "Card/LimitedButton"));
    EXPECT_TRUE(TowerOf(20));
    EXPECT_TRUE(Shown(17, "Card/LimitedButton/Selected"));
    EXPECT_FALSE(Shown(17, "Card/TimekeepingButton/Selected"));

    ASSERT_TRUE(TapOn(17, "Card/HellRow/HellToggle"));
    EXPECT_EQ(Master()->MasterGameMode, 0);
    EXPECT_FALSE(Shown(17, "Card/LimitedButton/Selected"));
    // Start with nothing chosen: the tip, for 3 s from the first press.
    ASSERT_TRUE(TapOn(17, "Card/StartButton"));
    EXPECT_TRUE(Shown(17, "Card/UnselectedTip"));
    Idle(1.5f);
    ASSERT_TRUE(TapOn(17, "Card/StartButton"));
    // 1.5 s + 1.5 s makes the 3 s counted from the first press. Had the second press started the
    // time again, the tip would still be up here.
    Idle(1.5f);
    EXPECT_FALSE(Shown(17, "Card/UnselectedTip"));
    EXPECT_TRUE(Master()->m_bLobby);
}

TEST_F(TovikSelectPanelTest, AGameOverOfAChallengeReturnsToTheSelectorWithNothingChosen) {
    SetRecords(600, 80);
    ASSERT_TRUE(OpenFromLobby());
    ASSERT_TRUE(TapOn(17, "Card/LimitedButton"));
    ASSERT_TRUE(TowerOf(20));
    ASSERT_TRUE(TapOn(17, "Card/StartButton"));
    Idle(1.2f);
    Master()->GameOver();
    ASSERT_EQ(Panel(), MASTER_UI_PANEL::GAMEOVER);
    Master()->ReturnLobbyGameOver();
    // The way back takes a number of frames, so the test waits until the selector is active and
    // the lobby flag is set, with 300 as the limit.
    ASSERT_TRUE(Engine::RunUntil([] { return PanelChild(17)->activeInHierarchy() && Master()->m_bLobby; }, 300));
    EXPECT_EQ(Master()->MasterGameMode, 0);
    EXPECT_FALSE(Shown(17, "Card/LimitedButton/Selected"));
    EXPECT_FALSE(Shown(17, "Card/TimekeepingButton/Selected"));
}

}  // namespace
