// The master scene's panel switcher: transitions, the curtain, the clear reward and its
// claim, the back key, and changes that overlap.
#include <gtest/gtest.h>

#include "services/DorvoSDK.h"

#include <cmath>
#include <string>
#include <vector>

#include "BuiltGameFixture.h"
#include "InputDriver.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "screens/UICollectEffect.h"
#include "screens/UIFX.h"
#include "stage/LevelMgr.h"

using testinput::Center;
using testinput::PressKey;
using testinput::Tap;

namespace {

// Drives the panel switcher of the loaded master scene frame by frame and checks which panels are
// active, how far fades have come, and what the camera and the coin balance do. Most timing is
// worked out from the constants of the classes under test, converted to frames at this rate. A
// change begins with ChangePanel, which sets the current panel at once, while fades and the
// curtain play out over the frames that Run steps through. Tests that need a run controller add
// one themselves, because SetUp removes the scene's own.
constexpr int kFps = 60;
// Rounds to the nearest whole frame: 0.5 s is 30 frames and 0.8 s is 48.
int Frames(float seconds) { return static_cast<int>(std::lround(seconds * kFps)); }

// Loads a fresh master scene for each test, with tweens wired before the load. Input is reset
// before and after, so a key or touch does not carry over into another test. A test that loads the
// scene again has to look up ui and fx again as well.
class PanelSwitchTest : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        Input::Reset();
        WireTweens();
        ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
        // These tests put their own run controller in when they need one.
        if (GameObject* master = GameObject::Find("MasterManager")) Object::Destroy(*master);
        // These frames let the removed controller go and the scene start before anything is looked
        // up.
        Engine::RunFrames(2);
        ui = Object::FindObjectOfType<MasterUIManager>();
        ASSERT_NE(ui, nullptr);
        fx = ui->m_uiFx.get();
        ASSERT_NE(fx, nullptr);
    }
    void TearDown() override {
        Input::Reset();
        BuiltGameFixture::TearDown();
    }

    // As the app wires them (an engine reset drops the hook).
    static void WireTweens() {
        Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
    }
    // A panel's number is its child index below the UIFX object.
    GameObject& Panel(int i) const { return fx->transform().GetChild(i)->gameObject(); }
    // Valid for panels 0 to 11 only. The higher numbers have no CanvasGroup, so the pointer
    // dereferenced here would be null.
    CanvasGroup& Group(int i) const { return *Panel(i).GetComponent<CanvasGroup>(); }
    // Lists the active panels in rising order. A panel that is still fading out is active and so
    // counts as shown.
    std::vector<int> Shown() const {
        std::vector<int> out;
        for (int i = 0; i < fx->transform().childCount(); ++i)
            if (Panel(i).activeSelf()) out.push_back(i);
        return out;
    }
    Image& Curtain() const { return *fx->m_fadeImage; }
    // A curtain that is switched off counts as alpha 0, whatever its colour still holds.
    float CurtainAlpha() const { return Curtain().gameObject().activeInHierarchy() ? Curtain().color.a : 0; }
    static void Run(int frames) { Engine::RunFrames(frames); }
    // A built tower to read the stage category from.
    static LevelMgr* Tower() {
        // Gives up after 600 frames, in which case the result is null and the caller has to check
        // it.
        Engine::RunUntil([] { return ParroxUtils::GetLevelMgr() != nullptr; }, 600);
        return ParroxUtils::GetLevelMgr();
    }
    // Let a change play out whole.
    static void Settle() { Run(Frames(3)); }
    // Adds a controller under the name of the one SetUp removes, and returns it so that a test can
    // destroy it again.
    GameObject& AddMasterManager() {
        GameObject& obj = GameObject::Create("MasterManager");
        obj.AddComponent<MasterManager>();
        return obj;
    }

    // Both point into the loaded scene and own nothing. They are stale once another scene is
    // loaded or the engine is reset.
    MasterUIManager* ui = nullptr;
    UIFX* fx = nullptr;
};

TEST_F(PanelSwitchTest, TheSceneStartsOnTheLobbyWithTwentyPanels) {
    EXPECT_EQ(ui->CurrentPanel(), MASTER_UI_PANEL::MAIN_LOBBY);
    ASSERT_EQ(fx->transform().childCount(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_NE(Panel(i).GetComponent<Canvas>(), nullptr) << i;
        // Panels 0 to 11 fade through a CanvasGroup, while 12 to 19 have none and can only be
        // switched on or off.
        EXPECT_EQ(Panel(i).GetComponent<CanvasGroup>() != nullptr, i < 12) << i;
    }
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_FALSE(Curtain().gameObject().activeSelf());
    ASSERT_TRUE(ui->m_text_coinReward);
    EXPECT_GT(ui->m_text_coinReward->transform().childCount(), 0);  // the fly-in's start
    EXPECT_EQ(ui->m_UI_MainLobby.get(), &Panel(0));
    EXPECT_EQ(ui->m_UI_StageClear.get(), &Panel(3));
    ASSERT_TRUE(ui->rateBtnObj);
    EXPECT_EQ(ui->rateBtnObj->activeSelf(), DorvoSDK::IsShowRate());  // shown as the publisher allows
}

TEST_F(PanelSwitchTest, LobbyToSkinFadesOutThenInAndIsInteractableOneFrameAfterTheFade) {
    ui->ChangePanel(MASTER_UI_PANEL::SKIN);
    EXPECT_EQ(ui->CurrentPanel(), MASTER_UI_PANEL::SKIN);  // at once, before any fade
    EXPECT_FALSE(Group(0).interactable);

    int lobbyOff = -1;
    // Counts the frames until the lobby goes off, with the shop required to stay hidden until
    // then. If that never happens the loop ends at 30 frames and lobbyOff stays -1, which fails
    // the check below.
    for (int f = 1; f <= 30 && lobbyOff < 0; ++f) {
        Run(1);
        if (!Panel(0).activeSelf()) lobbyOff = f;
        else EXPECT_FALSE(Panel(6).activeSelf()) << f;
    }
    EXPECT_NEAR(lobbyOff, Frames(UIFX::kFadeTime), 1);
    EXPECT_NEAR(Group(0).alpha, 0, 1e-4);
    ASSERT_TRUE(Panel(6).activeSelf());  // the shop comes in the same frame
    EXPECT_FALSE(Group(6).interactable);
    EXPECT_LT(Group(6).alpha, 0.1f);

    int full = -1, interactable = -1;
    for (int f = 1; f <= 40 && interactable < 0; ++f) {
        Run(1);
        // Full alpha is recorded before interactability is looked at, so the frame that reaches
        // alpha 1 is itself checked for not taking input yet.
        if (full < 0 && Group(6).alpha >= 1) {
            full = f;
            EXPECT_FALSE(Group(6).interactable);
        }
        if (Group(6).interactable) interactable = f;
    }
    EXPECT_NEAR(full, Frames(UIFX::kFadeTime), 1);
    // No tolerance here: input opens exactly one frame after full alpha, whichever frame that was.
    EXPECT_EQ(interactable, full + 1);
    Run(1);  // the in-transition's last frame
    EXPECT_FALSE(fx->IsChanging());
    EXPECT_EQ(Shown(), std::vector<int>{6});
}

TEST_F(PanelSwitchTest, BareNumberedPanelsShowAndHideWithoutAFade) {
    ui->ChangePanel(17);
    // The bare panel still has to wait for the lobby to fade out, hence the fade time plus two
    // frames.
    Run(Frames(UIFX::kFadeTime) + 2);
    EXPECT_EQ(Shown(), std::vector<int>{17});

    // Away from 17: hidden in the same step, and 19 shows at once.
    ui->ChangePanel(19);
    // No frame has run since the call, so the swap has to happen inside ChangePanel itself.
    EXPECT_EQ(Shown(), std::vector<int>{19});
    EXPECT_EQ(ui->CurrentPanel(), static_cast<MASTER_UI_PANEL>(19));

    ui->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_LT(Group(0).alpha, 0.01f);  // the lobby's in-fade starts in the same step
    Settle();
    EXPECT_FLOAT_EQ(Group(0).alpha, 1);
    EXPECT_TRUE(Group(0).interactable);
}

TEST_F(PanelSwitchTest, UnknownPanelNumbersAreRefusedWithAnErrorNamingThem) {
    // 20 is the first number past the last panel and -1 the last one before the first, so both
    // ends of the range are covered.
    for (int bad : {20, -1, 99}) {
        LogCapture log;
        ui->ChangePanel(bad);
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "panel " + std::to_string(bad))) << bad;
        EXPECT_EQ(ui->CurrentPanel(), MASTER_UI_PANEL::MAIN_LOBBY) << bad;
        EXPECT_FALSE(fx->IsChanging()) << bad;
    }
    // Running on shows that a refused change left nothing behind that would switch panels later.
    Settle();
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_FLOAT_EQ(Group(0).alpha, 1);
}

TEST_F(PanelSwitchTest, ReturnFromTheClearPanelGoesUnderTheCurtainAndResetsTheLobbyCamera) {
    ui->ChangePanel(MASTER_UI_PANEL::CLEAR);
    Settle();
    ASSERT_EQ(Shown(), std::vector<int>{3});

    // The camera as a run leaves it.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    FollowCamera* follow = cam->GetComponent<FollowCamera>();
    ASSERT_NE(follow, nullptr);
    // These values differ from the lobby's, such as size 6 against 4 and offset 0.625 against 0.2,
    // so the reset can be seen when it comes.
    cam->orthographicSize = 6;
    follow->verticalOffset = 0.625f;
    follow->followHorizontal = true;
    follow->MoveTo({fx->m_lobbyCamPos.x + 1.5f, fx->m_lobbyCamPos.y + 20});

    ui->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
    int f = 0;
    // Advances the game and the frame count together, so f stays the number of frames since the
    // change.
    auto step = [&] { Run(1), ++f; };
    // Stops one frame short of the full fade. With a fade of 0.5 s that is frame 29, and the step
    // after the loop reaches black at frame 30.
    while (f < Frames(UIFX::kCurtainFade) - 1) {
        step();
        EXPECT_LT(CurtainAlpha(), 1) << f;
        EXPECT_TRUE(Panel(3).activeSelf());
    }
    step();  // 0.5 s: black
    EXPECT_NEAR(CurtainAlpha(), 1, 0.02f);
    // Through the whole hold the camera must keep the run's view and the lobby must stay off.
    while (f < Frames(UIFX::kCurtainFade + UIFX::kCurtainHold) - 1) {
        step();
        EXPECT_FLOAT_EQ(CurtainAlpha(), 1) << f;
        EXPECT_FLOAT_EQ(cam->orthographicSize, 6) << f;  // not yet: the screen is black
        EXPECT_FALSE(Panel(0).activeSelf()) << f;
    }
    // The lift starts with the lobby view back.
    for (int i = 0; i < 3 && cam->orthographicSize != UIFX::kLobbyOrthographicSize; ++i) step();
    // The loop above may take up to three extra steps to find the camera reset, but only one frame
    // off the planned time is accepted.
    EXPECT_NEAR(f, Frames(UIFX::kCurtainFade + UIFX::kCurtainHold), 1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 4);
    EXPECT_FLOAT_EQ(follow->verticalOffset, 0.2f);
    EXPECT_FALSE(follow->followHorizontal);
    EXPECT_NEAR(follow->position().x, fx->m_lobbyCamPos.x, 1e-3f);
    EXPECT_GT(CurtainAlpha(), 0.9f);

    // The lobby fades in while the curtain lifts.
    bool bothSeen = false;
    for (int i = 0; i < Frames(UIFX::kCurtainFade) + 2; ++i) {
        step();
        // One frame with the lobby partly visible and the curtain still up is enough to prove that
        // the two overlap.
        if (Panel(0).activeSelf() && Group(0).alpha > 0 && CurtainAlpha() > 0) bothSeen = true;
    }
    EXPECT_TRUE(bothSeen);
    EXPECT_FALSE(Panel(3).activeSelf());
    EXPECT_FALSE(Curtain().gameObject().activeSelf());
    Settle();
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_TRUE(Group(0).interactable);
}

TEST_F(PanelSwitchTest, TheClearShowsTheClaimViewOfTheStageCategory) {
    LevelMgr* tower = Tower();
    ASSERT_NE(tower, nullptr);
    struct Case {
        STAGE_CATEGORY category;
        int panel;
        bool claim, sunset;
    };
    // A normal stage shows the ordinary claim view and a rare one the sunset view, both on panel
    // 3. An epic stage opens panel 7 with both views off.
    for (Case c : {Case{STAGE_CATEGORY::NORMAL, 3, true, false}, Case{STAGE_CATEGORY::RARE, 3, false, true},
                   Case{STAGE_CATEGORY::EPIC, 7, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.category));
        ui->ChangePanel(MASTER_UI_PANEL::IN_GAME);
        Settle();
        // Both views are switched on first, so a view that should be hidden passes only if
        // SetClearUI turns it off.
        ui->m_stageClear_claim->SetActive(true);
        ui->m_stageClear_sunsetUI->SetActive(true);
        // The category is written straight into the tower, since SetClearUI reads it from there.
        // It has to be set before that call.
        tower->m_stageCategory = c.category;
        ui->SetClearUI(390);
        EXPECT_EQ(static_cast<int>(ui->CurrentPanel()), c.panel);
        EXPECT_EQ(ui->m_stageClear_claim->activeSelf(), c.claim);
        EXPECT_EQ(ui->m_stageClear_sunsetUI->activeSelf(), c.sunset);
        EXPECT_EQ(ui->m_text_coinReward->text, "390");  // the roulette's too
        Settle();
        EXPECT_EQ(Shown(), std::vector<int>{c.panel});
    }
}

TEST_F(PanelSwitchTest, ClaimsCreditTheRewardOnceAndReturnTwoSecondsLater) {
    struct Case {
        bool video;
        int credited;
    };
    // Watching the video triples the reward: 390 becomes 3 * 390 = 1170.
    for (Case c : {Case{false, 390}, Case{true, 1170}}) {
        SCOPED_TRACE(c.video);
        Tweens::KillAll();
        // Each case starts on a new engine, so a claim already made in the first cannot affect the
        // second. The hook is lost in the reset and wired again, and ui and fx are looked up anew.
        Engine::Reset();
        WireTweens();
        ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
        Run(2);
        ui = Object::FindObjectOfType<MasterUIManager>();
        fx = ui->m_uiFx.get();
        AddMasterManager();
        ui->SetClearUI(390);
        Settle();

        LogCapture log;
        const int before = GameMgr::getInstance()->_CurrentCoin();
        if (c.video) {
            // Asking for the video pays nothing by itself. The claim is made in
            // GetCoinVideoComplete, which the test calls below.
            ui->GetCoin(true);
            // The video is still playing (no stand-in answers here): nothing yet.
            EXPECT_EQ(GameMgr::getInstance()->_CurrentCoin(), before);
            EXPECT_TRUE(ui->m_stageClear_claim->activeSelf());
            EXPECT_FALSE(ui->IsRoutineRunning("WaitForReturnLobby"));
            Run(Frames(3));
            ui->GetCoinVideoComplete();  // watched to the end
        } else {
            ui->GetCoin(false);
        }
        EXPECT_FALSE(ui->m_stageClear_claim->activeSelf());
        EXPECT_FALSE(ui->m_stageClear_sunsetUI->activeSelf());
        // The coins fly to the counter and are credited when the first token lands.
        EXPECT_EQ(GameMgr::getInstance()->_CurrentCoin(), before);
        // The balance changes when the first token lands, one flight time after the claim, with a
        // frame added for the landing itself.
        const int landing = Frames(UICollectEffect::kFlightTime) + 1;
        Run(landing);
        EXPECT_EQ(GameMgr::getInstance()->_CurrentCoin(), before + c.credited);

        // A second claim of the same clear (a late video) credits nothing more.
        ui->GetCoinVideoComplete();
        // Subtracts the frames already run, so that two frames past the last token's landing have
        // passed since the claim.
        Run(Frames(UICollectEffect::kFlightTime + UICollectEffect::kLaunchSpan) - landing + 2);
        EXPECT_EQ(GameMgr::getInstance()->_CurrentCoin(), before + c.credited);

        // Brings the count since the claim to two frames before the return delay: for 2 s that is
        // frame 118, where the routine must still run. Three more frames reach 121, where it must
        // be over.
        Run(Frames(MasterUIManager::kReturnLobbyDelay) - 2 - Frames(UICollectEffect::kFlightTime + UICollectEffect::kLaunchSpan) - 2);
        EXPECT_TRUE(ui->IsRoutineRunning("WaitForReturnLobby"));
        Run(3);
        EXPECT_FALSE(ui->IsRoutineRunning("WaitForReturnLobby"));
        EXPECT_TRUE(log.At(LogLevel::Error).empty());  // the run controller was found and called
    }
}

TEST_F(PanelSwitchTest, AReturnWithoutARunControllerIsLogged) {
    ui->SetClearUI(45);
    LogCapture log;
    ui->GetCoin(false);
    // SetUp removed the run controller, so when the delay ends the return finds nobody to call and
    // has to log that.
    Run(Frames(MasterUIManager::kReturnLobbyDelay) + 2);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "MasterManager"));
}

TEST_F(PanelSwitchTest, ABadRewardTextCreditsNothingButStillReturns) {
    AddMasterManager();
    // Written past SetClearUI, because the claim reads its amount back from this text and "12a" is
    // no whole number.
    ui->m_text_coinReward->text = "12a";
    LogCapture log;
    const int before = GameMgr::getInstance()->_CurrentCoin();
    ui->GetCoin(false);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "\"12a\""));
    EXPECT_EQ(GameMgr::getInstance()->_CurrentCoin(), before);  // 0 coins credit nothing
    EXPECT_TRUE(ui->IsRoutineRunning("WaitForReturnLobby"));
}

TEST_F(PanelSwitchTest, TheBackKeyBelongsToTheLobbyOnly) {
    int backs = 0;
    // Counts how often the key reaches the lobby, so a press taken by something else shows as an
    // unchanged count.
    ui->onLobbyBack.Subscribe([&] { ++backs; });
    PressKey(KeyCode::Escape);
    EXPECT_EQ(backs, 1);

    ui->ChangePanel(19);  // the leaderboard takes its own back key
    Settle();
    PressKey(KeyCode::Escape);
    EXPECT_EQ(backs, 1);

    ui->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
    // The change back has to finish first, so the presses below meet a lobby that is fully in.
    Settle();
    // Another key must leave the count alone, which shows that the lobby does not answer to just
    // any press.
    PressKey(KeyCode::Return);
    EXPECT_EQ(backs, 1);
    PressKey(KeyCode::Escape);
    EXPECT_EQ(backs, 2);

    // Over a dialog the key closes the dialog, and only that.
    int later = 0;
    // The back key runs the last callback, the one of the "later" button. The lobby's count stays
    // at 2 for that press, and the next one, with the dialog gone, raises it to 3.
    Mobile::ShowDialog("评价", {"可以给个评价吗？"}, "去评价", {}, "以后再说", [&] { ++later; });
    PressKey(KeyCode::Escape);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(backs, 2);
    PressKey(KeyCode::Escape);
    EXPECT_EQ(backs, 3);
}

TEST_F(PanelSwitchTest, ToSkinPanelSetsTheCameraOffsetBothWays) {
    FollowCamera* follow = Camera::main()->GetComponent<FollowCamera>();
    ui->ToSkinPanel(true);
    EXPECT_EQ(ui->CurrentPanel(), MASTER_UI_PANEL::SKIN);
    // The offset is checked before any frame runs, so it has to be set in the call and not at the
    // end of the fade.
    EXPECT_FLOAT_EQ(follow->verticalOffset, -0.2f);
    Settle();
    ui->ToSkinPanel(false);
    EXPECT_EQ(ui->CurrentPanel(), MASTER_UI_PANEL::MAIN_LOBBY);
    // This way back leaves 0.24, unlike a return under the curtain, which sets 0.2.
    EXPECT_FLOAT_EQ(follow->verticalOffset, 0.24f);
    Settle();
    EXPECT_EQ(Shown(), std::vector<int>{0});
}

// Changes that come while an earlier one still runs leave exactly the last panel shown.
TEST_F(PanelSwitchTest, OverlappingChangesLeaveExactlyOnePanel) {
    struct Case {
        const char* name;
        std::vector<int> panels;  // changed to in turn
        int gapFrames;            // between the changes
    };
    // Each gap puts the next change at a different point of the one still running. In the last
    // case 40 frames lie past the 30 of the curtain's fade, so the shop is asked for while the
    // screen is black.
    const std::vector<Case> cases = {
        {"same frame", {1, 4}, 0},
        {"during the lobby's out-fade", {1, 4}, 5},
        {"during the in-game wait", {1, 2}, 30},
        {"during the in-game fade", {1, 2}, 52},
        {"back and forth", {6, 0}, 8},
        {"three in a row", {6, 5, 9}, 10},
        {"away from a bare number", {17, 0, 19}, 3},
        {"under the curtain", {3, 0, 6}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings every case to the same start. The two waits leave room for a return that itself
        // runs under the curtain.
        ui->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
        Settle();
        Settle();
        ASSERT_EQ(Shown(), std::vector<int>{0});
        for (size_t i = 0; i < c.panels.size(); ++i) {
            // Without this wait the clear panel would be left after only 40 frames, before it is
            // certain to be fully in.
            if (i == 1 && c.panels[0] == 3) Settle();  // the clear panel fully in before leaving it
            ui->ChangePanel(c.panels[i]);
            // The gap also runs after the last change, before the longer waits.
            Run(c.gapFrames);
        }
        Settle();
        Settle();
        const int last = c.panels.back();
        EXPECT_EQ(Shown(), std::vector<int>{last});
        EXPECT_EQ(static_cast<int>(ui->CurrentPanel()), last);
        EXPECT_FALSE(fx->IsChanging());
        // The bare panels have no CanvasGroup to look at, so for them being the only active one is
        // enough.
        if (last < 12) {
            EXPECT_FLOAT_EQ(Group(last).alpha, 1);
            EXPECT_TRUE(Group(last).interactable);
        }
        EXPECT_FALSE(Curtain().gameObject().activeSelf());
    }
}

// A change cut short under the curtain still lifts it on time, with the lobby view back.
TEST_F(PanelSwitchTest, ACurtainCutShortStillLiftsOnTime) {
    ui->ChangePanel(MASTER_UI_PANEL::GAMEOVER);
    Settle();
    Camera::main()->orthographicSize = 6;
    ui->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
    // The frames add up from the return: the shop is asked for at 48, the screen is still black at
    // 78, the camera is back at 96 and the curtain is gone by 132. The second change must not
    // shift these times.
    Run(Frames(0.8f));
    ui->ChangePanel(MASTER_UI_PANEL::SKIN);
    Run(Frames(0.5f));
    EXPECT_FLOAT_EQ(CurtainAlpha(), 1);  // still black: the reload goes on under it
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 6);
    Run(Frames(0.3f));
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 4);
    Run(Frames(0.6f));
    EXPECT_FALSE(Curtain().gameObject().activeSelf());
}

TEST_F(PanelSwitchTest, LobbyAndEndPanelControlsCallTheRunControllerByName) {
    struct Case {
        int panel;
        const char* control;
        const char* logName;
    };
    for (Case c : {Case{0, "StartControl", "Lobby start"}, Case{10, "GoOnControl", "Revive go-on"}}) {
        SCOPED_TRACE(c.control);
        ui->ChangePanel(c.panel);
        // The panel takes input only after its fade, so a tap sent earlier would not reach the
        // control.
        Settle();
        Transform* control = Panel(c.panel).transform().Find(c.control);
        ASSERT_NE(control, nullptr);
        {
            LogCapture log;  // no run controller yet: the press says so
            // Taps the middle of the control through the input driver, so the press takes the same
            // way as a player's touch.
            Tap(Center(control->gameObject()));
            EXPECT_TRUE(log.HasContaining(LogLevel::Error, c.logName));
        }
        GameObject& master = AddMasterManager();
        {
            // A new capture starts empty, so the error of the first press cannot be taken for one
            // of the second.
            LogCapture log;
            Tap(Center(control->gameObject()));
            EXPECT_FALSE(log.HasContaining(LogLevel::Error, c.logName));
        }
        // The next case again begins with a press without a controller, so this one has to be gone
        // by then.
        Object::Destroy(master);
        Run(1);
    }
}

// The master scene reloaded in the middle of a curtain: nothing of the old one runs on.
TEST_F(PanelSwitchTest, ASceneLoadDuringATransitionEndsIt) {
    ui->ChangePanel(MASTER_UI_PANEL::CLEAR);
    Settle();
    ui->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
    // 42 frames in, the curtain has finished its 30-frame fade and the change is in its black
    // hold.
    Run(Frames(0.7f));
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    // Three seconds are longer than the rest of the old change, so anything left of it would have
    // acted by now.
    Run(Frames(3));
    // The old scene's objects went with the load, so both pointers are fetched again before the
    // helpers use them.
    ui = Object::FindObjectOfType<MasterUIManager>();
    ASSERT_NE(ui, nullptr);
    fx = ui->m_uiFx.get();
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_FALSE(Curtain().gameObject().activeSelf());
}

}  // namespace
