// The end-of-run panels (clear, game over, revive and its skip control), their records,
// the screenshot share, and the coin fly-in that credits a claim.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BuiltGameFixture.h"
#include "InputDriver.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/analytics/Analytics.h"
#include "platform/app/App.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/Skeleton2D.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "screens/RunTimeText.h"
#include "screens/UICoin.h"
#include "screens/UICollectEffect.h"
#include "screens/UICollectToken.h"
#include "screens/UIGameClearPanel.h"
#include "screens/UINoThanks.h"
#include "screens/UIRevivePanel.h"

namespace {

// Child positions under Root/UI/UIFX. They must follow the order of the panels in the scene.
constexpr int kRevive = 2, kClear = 3, kGameOver = 4;

// Plays the panels in the real Master scene, with input, tweens and analytics connected, and reads
// the results from the scene's own texts and objects.
class EndPanelsTest : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        // Sends the events to a file in this test's own data directory, where Events reads them
        // back. The base SetUp has to come first, since m_dataDir belongs to it.
        Analytics::SetFile(m_dataDir / "analytics.jsonl");
        App::InstallFrameHooks();  // the angel shield's skeleton
        Engine::SetTweenHook([](float s, float u) { Tweens::Update(s, u); });
        ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
        ASSERT_TRUE(Engine::RunUntil([] { return ParroxUtils::GetLevelMgr() != nullptr; }, 600));
        Engine::RunFrames(2);
        ASSERT_NE(M(), nullptr);
        ASSERT_NE(UI(), nullptr);
    }
    void TearDown() override {
        // Share answers, shared items and the analytics file are global state, so they are reset
        // before the next test can see them.
        Settings::Clear();
        Mobile::ClearSharedItems();
        Analytics::SetFile({});
        BuiltGameFixture::TearDown();
    }
    // Looked up on each call and not stored, so after a scene load it gives the new scene's
    // object.
    static MasterManager* M() { return Object::FindObjectOfType<MasterManager>(); }
    static MasterUIManager* UI() { return Object::FindObjectOfType<MasterUIManager>(); }
    static GameMgr& G() { return *GameMgr::getInstance(); }
    static GameObject& Panel(int i) { return GameObject::Find("Root/UI/UIFX")->transform().GetChild(i)->gameObject(); }
    static GameObject& At(int panel, const char* path) {
        Transform* t = Panel(panel).transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    static std::string TextOf(int panel, const char* path) { return At(panel, path).GetComponent<Text>()->text; }
    // Shown afresh: the panel sets itself up when enabled.
    static void Show(int panel) {
        Panel(panel).SetActive(false);
        Panel(panel).SetActive(true);
    }
    static void Seconds(float s) {
        // Rounds to whole frames: 0.55 s is 33. Input::BeginFrame starts each frame's input before
        // the engine steps.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) {
            Input::BeginFrame();
            Engine::Frame(testinput::kFrame);
        }
    }
    // Reads the log as one JSON object per line and returns the names of the given kind in order.
    // A file that does not exist gives an empty list.
    std::vector<std::string> Events(const std::string& kind) const {
        std::vector<std::string> out;
        std::ifstream in(m_dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["kind"] == kind) out.push_back(j["name"]);
        }
        return out;
    }
    // Counts active tokens only, because finished ones may stay under the panel inactive. Without
    // an EffectPanel the count is 0.
    static int FlyingTokens() {
        int n = 0;
        GameObject* fx = GameObject::Find("EffectPanel");
        if (!fx) return 0;
        for (int i = 0; i < fx->transform().childCount(); ++i) {
            GameObject& c = fx->transform().GetChild(i)->gameObject();
            if (c.activeSelf() && c.GetComponent<UICollectToken>()) ++n;
        }
        return n;
    }
    // A burst credits its amount through the one token that bears this tag, so 1 means that a
    // credit is still on its way.
    static int Carriers() { return static_cast<int>(GameObject::FindGameObjectsWithTag(UICollectToken::kCarrierTag).size()); }
};

TEST(RunTimeTextTest, MinutesAndSecondsInTwoDigitsAndHoursFromAnHourOn) {
    struct Case {
        int seconds;
        const char* minutes;
        const char* secs;
    };
    // The hours go into the minutes text: 3725 s is 1 h 2 min 5 s and gives "1:02" and "05". 3599
    // is the last value without hours, and negative times show as zero.
    for (Case c : {Case{0, "00", "00"}, Case{75, "01", "15"}, Case{95, "01", "35"}, Case{3599, "59", "59"},
                   Case{3600, "1:00", "00"}, Case{3725, "1:02", "05"}, Case{36000 + 61, "10:01", "01"},
                   Case{-5, "00", "00"}}) {
        SCOPED_TRACE(c.seconds);
        RunTimeText t = RunTimeText::Of(c.seconds);
        EXPECT_EQ(t.minutes, c.minutes);
        EXPECT_EQ(t.seconds, c.secs);
    }
}

TEST_F(EndPanelsTest, ATimeKeepingClearKeepsTheShortestTimeOfItsOwnVariant) {
    // Holds the two records before the run, the run's time `t`, and both records expected
    // afterwards.
    struct Case {
        bool hell;
        int best, bestHell, t;
        int wantBest, wantBestHell;
        const char* shown;
    };
    // A stored 0 means no record yet, so 95 replaces it although it is larger. After that only a
    // shorter time counts: 80 beats 95, 120 does not, and the record of the other variant stays as
    // it was.
    for (Case c : {Case{false, 0, 0, 95, 95, 0, "用时 01:35"}, Case{false, 95, 0, 80, 80, 0, "用时 01:20"},
                   Case{false, 95, 0, 95, 95, 0, "用时 01:35"}, Case{false, 95, 0, 120, 95, 0, "用时 02:00"},
                   Case{true, 95, 0, 80, 95, 80, "用时 01:20"}, Case{true, 95, 70, 80, 95, 70, "用时 01:20"},
                   Case{true, 0, 120, 100, 0, 100, "用时 01:40"}, Case{false, 4000, 0, 3725, 3725, 0, "用时 1:02:05"}}) {
        SCOPED_TRACE(c.shown);
        MasterManager::TovikBestSeconds(c.best);
        MasterManager::TovikBestSecondsHell(c.bestHell);
        M()->MasterGameMode = 2;
        M()->IstovikHellMode = c.hell;
        // The results must be set before Show, because the panel reads them when it is enabled.
        M()->TovikTimekeepingSeconds = c.t;
        Show(kClear);
        EXPECT_EQ(MasterManager::TovikBestSeconds(), c.wantBest);
        EXPECT_EQ(MasterManager::TovikBestSecondsHell(), c.wantBestHell);
        EXPECT_EQ(TextOf(kClear, "Card/TimeText"), c.shown);
        EXPECT_EQ(TextOf(kClear, "Card/Title"), "挑战成功");
        EXPECT_TRUE(At(kClear, "Card/TimeText").activeSelf());
        EXPECT_FALSE(At(kClear, "Card/Stage").activeSelf());
        EXPECT_TRUE(At(kClear, "Card/TimeText/Continue").activeSelf());
        EXPECT_FALSE(At(kClear, "Card/ClaimView").activeSelf());  // a challenge pays no coins
    }
}

TEST_F(EndPanelsTest, AHeightLimitedClearShowsItsHeightAndKeepsItAsTheBestOfItsVariant) {
    // With the run's seconds at 0 below, a clear that wrongly compared times would replace this
    // 95.
    MasterManager::TovikBestSeconds(95);
    struct Case {
        bool hell;
        int best, h;
        const char* shown;
        int wantBest;
    };
    // 1000 against no record is a new one, and against 1200 the old best is shown below it. The
    // hell case beats 400 while the normal record keeps its 1200 from the case before.
    for (Case c : {Case{false, 0, 1000, "新纪录！\n高度 1000", 1000}, Case{false, 1200, 1000, "高度 1000\n最高纪录 1200", 1200},
                   Case{true, 400, 1000, "新纪录！\n高度 1000", 1000}}) {
        SCOPED_TRACE(c.shown);
        if (c.hell) MasterManager::TovikLimitedMaxHeightHell(c.best);
        else MasterManager::TovikLimitedMaxHeight(c.best);
        // Taken before the panel is shown, to prove afterwards that the other variant's record was
        // not touched.
        const int other = c.hell ? MasterManager::TovikLimitedMaxHeight() : MasterManager::TovikLimitedMaxHeightHell();
        M()->MasterGameMode = 1;
        M()->IstovikHellMode = c.hell;
        M()->TovikLimitedHeight = c.h;
        M()->TovikTimekeepingSeconds = 0;
        Show(kClear);
        EXPECT_EQ(TextOf(kClear, "Card/TimeText"), c.shown);
        EXPECT_EQ(c.hell ? MasterManager::TovikLimitedMaxHeightHell() : MasterManager::TovikLimitedMaxHeight(), c.wantBest);
        EXPECT_EQ(c.hell ? MasterManager::TovikLimitedMaxHeight() : MasterManager::TovikLimitedMaxHeightHell(), other);
        EXPECT_EQ(MasterManager::TovikBestSeconds(), 95);
        EXPECT_EQ(MasterManager::TovikBestSecondsHell(), 0);
    }
}

TEST_F(EndPanelsTest, AStageClearShowsTheRewardAndNoTime) {
    M()->MasterGameMode = 0;
    // The amount passed here is the reward that the panel prints as its text.
    UI()->SetClearUI(390);
    Seconds(1);
    EXPECT_EQ(TextOf(kClear, "Card/Title"), "关卡完成");
    EXPECT_TRUE(At(kClear, "Card/Stage").activeSelf());
    EXPECT_FALSE(At(kClear, "Card/TimeText").activeSelf());
    EXPECT_EQ(TextOf(kClear, "Card/Stage/CoinReward"), "390");
}

TEST_F(EndPanelsTest, TheGameOverLineOfEachMode) {
    struct Case {
        int mode;
        bool hell;
        int h, best, bestHell, seconds;
        float share;
        const char* shown;  // null: the stage title instead
    };
    // Reaching the stored best exactly, 500 against 500, already reads as a new record. The hell
    // case compares with 500, not with the normal 200. The climbed share is limited to 0 to 100%,
    // so 1.3 shows 100% and -0.2 shows 0%.
    for (Case c : {Case{1, false, 430, 500, 0, 0, 0, "高度 430\n最高纪录 500"},
                   Case{1, false, 500, 500, 0, 0, 0, "新纪录！\n高度 500"},
                   Case{1, false, 620, 620, 0, 0, 0, "新纪录！\n高度 620"},
                   Case{1, true, 430, 200, 500, 0, 0, "高度 430\n最高纪录 500"},
                   Case{2, false, 0, 0, 0, 75, 0.45f, "用时 01:15\n已攀登 45%"},
                   Case{2, false, 0, 0, 0, 3725, 1.3f, "用时 1:02:05\n已攀登 100%"},
                   Case{2, false, 0, 0, 0, 5, -0.2f, "用时 00:05\n已攀登 0%"},
                   Case{0, false, 0, 0, 0, 0, 0, nullptr}}) {
        SCOPED_TRACE(c.shown ? c.shown : "stage");
        MasterManager::TovikLimitedMaxHeight(c.best);
        MasterManager::TovikLimitedMaxHeightHell(c.bestHell);
        M()->MasterGameMode = c.mode;
        M()->IstovikHellMode = c.hell;
        M()->TovikLimitedHeight = c.h;
        M()->TovikTimekeepingSeconds = c.seconds;
        M()->TovikPercentage = c.share;
        Show(kGameOver);
        // Title and result line exclude each other: a stage shows the title, a challenge the
        // result.
        EXPECT_EQ(At(kGameOver, "Card/Title").activeSelf(), c.shown == nullptr);
        EXPECT_EQ(At(kGameOver, "Card/Result").activeSelf(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(TextOf(kGameOver, "Card/Result"), c.shown);
        }
    }
    // A mode of none of the three leaves the line as it was.
    M()->MasterGameMode = 7;
    Show(kGameOver);
    // The text still comes from the 5-second case, since the stage case after it hid the line
    // without rewriting it.
    EXPECT_EQ(TextOf(kGameOver, "Card/Result"), "用时 00:05\n已攀登 0%");
}

TEST_F(EndPanelsTest, TheReviveGaugeStaysFullForThreeSecondsThenEmptiesInFiveAndTheGameOverFollows) {
    UI()->ChangePanel(MASTER_UI_PANEL::IN_GAME);
    // Gives the in-game panel time to come up, so the change to the revive panel goes through its
    // fade.
    Seconds(1.5f);
    UI()->ChangePanel(MASTER_UI_PANEL::REVIVE);
    // The panel is enabled when the in-game panel's fade has ended.
    ASSERT_TRUE(Engine::RunUntil([] { return Panel(kRevive).activeSelf(); }, 120));
    Image* gauge = At(kRevive, "Card/ReviveGauge/Fill").GetComponent<Image>();
    // Just short of the three seconds during which the gauge must not move.
    Seconds(2.9f);
    EXPECT_FLOAT_EQ(gauge->fillAmount(), 1);
    // At 5.5 s the gauge has been emptying for 2.5 of its 5 s, which leaves half.
    Seconds(0.1f + 2.5f);
    EXPECT_NEAR(gauge->fillAmount(), 0.5f, 0.02f);
    // At 7.9 s a tenth of a second remains: 0.1 / 5 = 0.02.
    Seconds(2.4f);
    EXPECT_NEAR(gauge->fillAmount(), 0.02f, 0.02f);
    EXPECT_EQ(UI()->CurrentPanel(), MASTER_UI_PANEL::REVIVE);
    // Passes the end at 8 s, where the panel itself changes to the game over.
    Seconds(0.15f);
    EXPECT_EQ(UI()->CurrentPanel(), MASTER_UI_PANEL::GAMEOVER);
}

TEST_F(EndPanelsTest, LeavingTheReviveOfferCancelsItsCountdownAndAShowingAgainStartsFull) {
    Show(kRevive);
    Image* gauge = At(kRevive, "Card/ReviveGauge/Fill").GetComponent<Image>();
    // At 6 s the gauge is at (8 - 6) / 5 = 0.4.
    Seconds(6);
    EXPECT_LT(gauge->fillAmount(), 0.5f);
    Panel(kRevive).SetActive(false);  // a revive: the panel goes
    // Ten seconds since the showing, well past the end at 8 s. A countdown that outlived its panel
    // would have brought the game over by now.
    Seconds(4);
    EXPECT_NE(UI()->CurrentPanel(), MASTER_UI_PANEL::GAMEOVER);
    Panel(kRevive).SetActive(true);
    // A countdown that resumed where it stopped would show 0.4 or less here.
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(gauge->fillAmount(), 1);
}

TEST_F(EndPanelsTest, TheAngelShieldComesOnThenHovers) {
    Show(kRevive);
    auto* shield = At(kRevive, "Card/AngelShield").GetComponent<SkeletonAnimation2D>();
    ASSERT_NE(shield, nullptr);
    Seconds(0.1f);
    ASSERT_TRUE(shield->GetCurrent(0));
    // The appearance clip comes first and gives way to the looping one within 0.7 s of the
    // showing.
    EXPECT_EQ(shield->GetCurrent(0)->animationName(), "on");
    Seconds(0.6f);
    ASSERT_TRUE(shield->GetCurrent(0));
    EXPECT_EQ(shield->GetCurrent(0)->animationName(), "idle");
    EXPECT_TRUE(shield->GetCurrent(0)->loop());
}

TEST_F(EndPanelsTest, TheSkipControlTakesNoPressForThreeAndAHalfSecondsAndFadesInAgainWhenShownAgain) {
    UI()->ChangePanel(MASTER_UI_PANEL::REVIVE);
    ASSERT_TRUE(Engine::RunUntil([] { return Panel(kRevive).activeSelf(); }, 120));
    GameObject& skip = At(kRevive, "Card/Skip");
    Button* button = skip.GetComponent<Button>();
    Text* label = skip.transform().GetChild(0)->gameObject().GetComponent<Text>();
    EXPECT_FALSE(button->interactable);
    EXPECT_FLOAT_EQ(label->color.a, 0);
    // The green channel keeps its value while alpha is 0, so the fade changes the opacity and not
    // the colour.
    EXPECT_NEAR(label->color.g, 0.96862745f, 1e-6f);
    // Taps through the first 3.4 s do nothing.
    float shown = 0;
    // Stops before a round would pass 3.45 s. At 60 frames per second a round takes 2 frames + 0.3
    // s = 0.33 s, so ten taps fit in.
    for (int i = 0; shown + 2 * testinput::kFrame + 0.3f < 3.45f; ++i) {
        testinput::Tap(testinput::Center(skip));  // two frames
        Seconds(0.3f);
        shown += 2 * testinput::kFrame + 0.3f;
        ASSERT_EQ(UI()->CurrentPanel(), MASTER_UI_PANEL::REVIVE) << "tap " << i << " at " << shown << " s";
    }
    EXPECT_FALSE(button->interactable);
    // The label is already more than half visible while the button still takes no press, so
    // visible does not mean active.
    EXPECT_GT(label->color.a, 0.5f);
    // Runs only the time that is left, which puts the check just past 3.5 s since the showing.
    Seconds(3.55f - shown);
    EXPECT_TRUE(button->interactable);
    EXPECT_FLOAT_EQ(label->color.a, 1);
    // Shown again: transparent and dead again.
    Panel(kRevive).SetActive(false);
    Panel(kRevive).SetActive(true);
    EXPECT_FALSE(button->interactable);
    EXPECT_FLOAT_EQ(label->color.a, 0);
    // Waits out the full delay again, as it starts anew with each showing.
    Seconds(3.6f);
    testinput::Tap(testinput::Center(skip));
    EXPECT_EQ(UI()->CurrentPanel(), MASTER_UI_PANEL::GAMEOVER);  // no thanks: the game over
}

TEST_F(EndPanelsTest, TokenCountsFollowTheAmount) {
    struct Case {
        int amount, tokens;
    };
    // Up to 10 coins there is one token per coin. Above that it is a tenth of the amount, rounded
    // down, but at least 10 and at most 50: 90 gives 10, 125 gives 12 and 1500 gives 50. Negative
    // amounts give none.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{7, 7}, Case{9, 9}, Case{10, 10}, Case{90, 10}, Case{109, 10},
                   Case{110, 11}, Case{125, 12}, Case{480, 48}, Case{509, 50}, Case{510, 50}, Case{1500, 50},
                   Case{2000000000, 50}, Case{-5, 0}})
        EXPECT_EQ(UICollectEffect::TokenCount(c.amount), c.tokens) << c.amount;
}

TEST_F(EndPanelsTest, ABurstLaunchesItsTokensWithinHalfASecondAndCreditsOnceWhenTheFirstLands) {
    // Covers the three ranges of the token count: one per coin (7), a tenth (12) and the upper
    // limit (50).
    for (int amount : {7, 125, 1500}) {
        SCOPED_TRACE(amount);
        Show(kClear);  // the coin counter, where coins fly
        const int before = G()._CurrentCoin();
        G().AddCoinEffect(amount, {360, 640, 0});
        // The carrying token exists as soon as the call returns, so the amount is already in its
        // care before the first frame.
        EXPECT_EQ(Carriers(), 1);
        // By now all tokens have started and none has landed, so the full number is in the air.
        Seconds(0.5f);
        EXPECT_EQ(FlyingTokens(), UICollectEffect::TokenCount(amount));
        EXPECT_EQ(Carriers(), 1);
        EXPECT_EQ(G()._CurrentCoin(), before);  // not before the landing
        // At 1.05 s the first token has landed and brings the whole amount, although others are
        // still flying.
        Seconds(0.55f);
        EXPECT_EQ(G()._CurrentCoin(), before + amount);
        Seconds(1);
        EXPECT_EQ(FlyingTokens(), 0);
        EXPECT_EQ(Carriers(), 0);
        // The later landings must add nothing.
        EXPECT_EQ(G()._CurrentCoin(), before + amount);
        // The saved balance has to match the one in memory.
        EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), before + amount);
    }
}

TEST_F(EndPanelsTest, TokensLandOnTheCoinCounter) {
    Show(kClear);
    G().AddCoinEffect(9, {100, 200, 0});
    Seconds(0.05f);
    GameObject* fx = GameObject::Find("EffectPanel");
    GameObject& first = fx->transform().GetChild(0)->gameObject();
    // Both points go through WorldPoint, so token and counter are compared in the same space.
    const Vector3 target = UICollectEffect::WorldPoint(*GameObject::Find("CoinSprite"));
    // At 0.95 s the first token is about to land, so it must be near the counter and well away
    // from its start.
    Seconds(0.9f);
    const Vector3 near = UICollectEffect::WorldPoint(first);
    EXPECT_LT(glm::length(near - target), 60.0f);
    EXPECT_GT(glm::length(near - Vector3(100, 200, 0)), 200.0f);
}

TEST_F(EndPanelsTest, TwoBurstsInOneFrameCreditBothAndTheCounterCountsToTheSum) {
    Show(kClear);
    Seconds(0.1f);
    const int before = G()._CurrentCoin();
    G().AddCoinEffect(390, {360, 640, 0});
    G().AddCoinEffect(1170, {360, 600, 0});
    // Both first tokens are down by now: 390 + 1170 = 1560.
    Seconds(1.2f);
    EXPECT_EQ(G()._CurrentCoin(), before + 1560);
    UICoin* coin = Object::FindObjectOfType<UICoin>();
    ASSERT_NE(coin, nullptr);
    // The displayed number runs behind the balance and needs this time to count up to it.
    Seconds(0.8f);
    EXPECT_EQ(coin->m_iUICoin, before + 1560);
    EXPECT_EQ(TextOf(kClear, "CoinCounter/Pill/Number"), std::to_string(before + 1560));
}

TEST_F(EndPanelsTest, TheCounterShowsTheBalanceAtOnceWhenEnabledAgainMidCount) {
    Show(kClear);
    Seconds(0.1f);
    UICoin* coin = Object::FindObjectOfType<UICoin>();
    ASSERT_NE(coin, nullptr);
    const int before = G()._CurrentCoin();
    G().AddCoin(1000);
    // Part of the way through the count, so the number must lie strictly between the old and the
    // new balance.
    Seconds(0.3f);
    EXPECT_GT(coin->m_iUICoin, before);
    EXPECT_LT(coin->m_iUICoin, before + 1000);
    Panel(kClear).SetActive(false);
    Seconds(0.1f);
    Panel(kClear).SetActive(true);
    // Exactly one frame: a counter that resumed its count would still be short of the balance.
    Seconds(1.0f / 60);
    EXPECT_EQ(coin->m_iUICoin, before + 1000);
    EXPECT_EQ(TextOf(kClear, "CoinCounter/Pill/Number"), std::to_string(before + 1000));
}

TEST_F(EndPanelsTest, AFlyInWhosePanelGoesMidFlightStillCreditsOnce) {
    Show(kClear);
    const int before = G()._CurrentCoin();
    G().AddCoinEffect(1500, {360, 640, 0});
    // Tokens are in the air and nothing is credited yet, so the amount depends on the carrier
    // alone.
    Seconds(0.3f);
    ASSERT_EQ(G()._CurrentCoin(), before);
    // Takes the carrier along with the panel. Its amount must be credited as it goes, or the coins
    // would be lost.
    Object::Destroy(*GameObject::Find("EffectPanel"));
    Seconds(0.1f);
    EXPECT_EQ(G()._CurrentCoin(), before + 1500);
    // Longer than a whole flight, so a second credit would have shown up.
    Seconds(2);
    EXPECT_EQ(G()._CurrentCoin(), before + 1500);
    // With the effect gone, a later claim is credited at once (and said so).
    LogCapture log;
    G().AddCoinEffect(40, {0, 0, 0});
    EXPECT_EQ(G()._CurrentCoin(), before + 1540);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "credited at once"));
}

TEST_F(EndPanelsTest, AFlyInWithNoCounterToFlyToCreditsAtOnceAndSaysSo) {
    Panel(kClear).SetActive(false);  // no "CoinSprite" in the scene
    const int before = G()._CurrentCoin();
    LogCapture log;
    G().AddCoinEffect(600, {360, 640, 0});
    // Checked without running a frame, so the credit has to happen inside the call.
    EXPECT_EQ(G()._CurrentCoin(), before + 600);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "CoinSprite"));
    Seconds(2);
    // No token may bring the same 600 a second time.
    EXPECT_EQ(G()._CurrentCoin(), before + 600);
    EXPECT_EQ(FlyingTokens(), 0);
}

TEST_F(EndPanelsTest, AReusedTokenThatOnceCarriedCarriesNothingLater) {
    Show(kClear);
    const int before = G()._CurrentCoin();
    G().AddCoinEffect(10, {360, 640, 0});
    // Lets the first burst end completely, so its tokens are free to be used again by the next
    // one.
    Seconds(2);
    G().AddCoinEffect(20, {360, 640, 0});
    Seconds(0.6f);
    // A token that kept its tag from the first burst would make this 2.
    EXPECT_EQ(Carriers(), 1);
    Seconds(1.5f);
    // 10 + 20. An amount left on a reused token would push the sum higher.
    EXPECT_EQ(G()._CurrentCoin(), before + 30);
}

TEST_F(EndPanelsTest, AClaimWaitsForTheFirstTokenThenCreditsAndReturns) {
    M()->MasterGameMode = 0;
    UI()->SetClearUI(390);
    Seconds(2);
    const int before = G()._CurrentCoin();
    UI()->GetCoin(false);
    // Still before the first landing, which comes at about one second.
    Seconds(0.9f);
    EXPECT_EQ(G()._CurrentCoin(), before);
    EXPECT_GT(FlyingTokens(), 0);
    Seconds(0.2f);
    EXPECT_EQ(G()._CurrentCoin(), before + 390);
    // The tokens leave from the reward, not from a corner of the screen.
    GameObject& from = At(kClear, "Card/Stage/CoinReward/FlyFrom");
    const Vector3 p = UICollectEffect::WorldPoint(from);
    // 360 is the middle of the 720 wide screen, and the check on y puts the start in the upper
    // half of the 1280.
    EXPECT_NEAR(p.x, 360, 1);
    EXPECT_GT(p.y, 640);
}

TEST_F(EndPanelsTest, AShareShowsTheCardSendsTheEventOnlyOnSuccessAndHidesTheCardAfterwards) {
    struct Case {
        const char* answer;
        const char* message;
        bool event;
    };
    GameObject& card = At(kClear, "ScreenshotCard");
    auto* rt = card.GetComponent<RectTransform>();
    // Measured before the panel is first shown, as the resting place from which the slide is
    // checked below.
    const float waits = rt->anchoredPosition.x;  // off the screen
    EXPECT_GE(rt->WorldRect().x, 720);
    for (Case c : {Case{"success", "分享成功", true}, Case{"fail", "分享失败", false}, Case{"cancel", "分享失败", false}}) {
        SCOPED_TRACE(c.answer);
        // The simulated share sheet takes its answer and its delay from these settings, so they
        // are set before the button is pressed.
        Settings::SetString("mobile.share_answer", c.answer);
        Settings::SetString("mobile.share_seconds", "0.5");
        // Starts each case with an empty log, so an event from an earlier case is not counted
        // again.
        std::filesystem::remove(m_dataDir / "analytics.jsonl");
        M()->MasterGameMode = 0;
        Show(kClear);
        auto* clear = Panel(kClear).GetComponent<UIGameClearPanel>();
        EXPECT_FALSE(card.activeSelf());
        clear->OnShareScreenShotBtnClick();
        Seconds(0.1f);  // the picture comes at the end of the frame
        // The slide and the share both depend on the picture, so the case cannot go on without it.
        ASSERT_TRUE(clear->screenShot);
        EXPECT_TRUE(card.activeSelf());
        EXPECT_EQ(At(kClear, "ScreenshotCard/Screenshot").GetComponent<RawImage>()->texture, clear->screenShot);
        Seconds(0.5f);
        // The card moves left by exactly kCardSlide from its resting place.
        EXPECT_NEAR(rt->anchoredPosition.x, waits - UIGameClearPanel::kCardSlide, 0.5f);
        EXPECT_LT(std::abs(glm::eulerAngles(card.transform().localRotation()).z), 0.01f);  // turned straight
        Seconds(0.1f);
        EXPECT_EQ(Mobile::SharedItems().size(), 1u);
        // Longer than the 0.5 s delay set above, so the answer has come and the card is put away.
        Seconds(0.6f);  // the sheet answers
        ASSERT_TRUE(Mobile::IsDialogShown());
        EXPECT_FALSE(card.activeSelf());
        // A failed or cancelled share must leave no event in the log.
        EXPECT_EQ(Events("social_share"), c.event ? std::vector<std::string>{"stage-clear"} : std::vector<std::string>{});
        ASSERT_TRUE(Mobile::AnswerDialog(true));
        Seconds(0.1f);
        Mobile::ClearSharedItems();
        // The rectangle can still be read while the card is hidden, and shows that the slide ended
        // fully on the screen.
        const Rect shownAt = rt->WorldRect();
        EXPECT_GE(shownAt.x, 0);
        EXPECT_LE(shownAt.x + shownAt.width, 720);
    }
}

TEST_F(EndPanelsTest, AScreenshotThatNeverArrivesLeavesTheCardHidden) {
    M()->MasterGameMode = 0;
    Show(kClear);
    auto* clear = Panel(kClear).GetComponent<UIGameClearPanel>();
    clear->OnShareScreenShotBtnClick();
    // The panel goes before the frame is drawn: the answer is dropped with it.
    Object::Destroy(Panel(kClear));
    Seconds(2);
    // The request itself must be gone too, with nothing shared and no message shown for it.
    EXPECT_EQ(Mobile::PendingScreenshots(), 0);
    EXPECT_TRUE(Mobile::SharedItems().empty());
    EXPECT_FALSE(Mobile::IsDialogShown());
}

TEST_F(EndPanelsTest, APictureNotYetTakenKeepsTheCardHiddenAndTheSequencePaused) {
    M()->MasterGameMode = 0;
    Show(kClear);
    auto* clear = Panel(kClear).GetComponent<UIGameClearPanel>();
    clear->OnShareScreenShotBtnClick();
    // No frame runs between the press and these checks, so the picture is still pending.
    EXPECT_EQ(Mobile::PendingScreenshots(), 1);
    EXPECT_FALSE(At(kClear, "ScreenshotCard").activeSelf());
    EXPECT_FALSE(clear->screenShotSequence.IsPlaying());
    EXPECT_FALSE(clear->screenShot);
}

}  // namespace

namespace {

// The swing of the tokens is looks only: a claim leaves the run's seeded draws as they were.
TEST_F(EndPanelsTest, AFlyInDrawsNothingFromTheRunsRandomStream) {
    Show(kClear);
    Random::InitState(99);
    // The first draw after seeding with 99, as it is without a fly-in.
    const float without = Random::Value();
    Random::InitState(99);
    G().AddCoinEffect(1500, {360, 640, 0});
    Seconds(0.6f);
    // Makes sure that the burst took place, since without tokens the comparison below would prove
    // nothing.
    ASSERT_EQ(FlyingTokens(), 50);
    EXPECT_EQ(Random::Value(), without);
}

}  // namespace

namespace {

// The scene goes while the carrying token flies (a scene load from a callback): the coins
// are credited as it goes, once, and the new scene's balance has them.
TEST_F(EndPanelsTest, AFlyInCutShortByASceneLoadCreditsOnceAndTheNextSceneHasTheCoins) {
    Show(kClear);
    const int before = G()._CurrentCoin();
    G().AddCoinEffect(700, {360, 640, 0});
    Seconds(0.3f);
    // Runs the load from inside the frame loop, as a callback in the game would, and not between
    // two frames of the test.
    Mobile::DelayedCall(0, [] { SceneManager::LoadScene("Master"); });
    // Waits for the new scene's managers, because M() looks its object up again on each call.
    ASSERT_TRUE(Engine::RunUntil([] { return ParroxUtils::GetLevelMgr() != nullptr && M() != nullptr; }, 600));
    Seconds(2);
    // Checks both the saved balance and the live one. A second credit would show as 1400 more
    // instead of 700.
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), before + 700);
    EXPECT_EQ(G()._CurrentCoin(), before + 700);
}

}  // namespace

namespace {

TEST_F(EndPanelsTest, ASecondSharePressWhileOneIsUnderWayOpensNoSecondSheet) {
    M()->MasterGameMode = 0;
    Show(kClear);
    auto* clear = Panel(kClear).GetComponent<UIGameClearPanel>();
    clear->OnShareScreenShotBtnClick();
    Seconds(0.3f);
    clear->OnShareScreenShotBtnClick();  // the card is flying
    // A second press that was accepted would have left a new picture request here.
    EXPECT_EQ(Mobile::PendingScreenshots(), 0);
    Seconds(1.5f);
    EXPECT_EQ(Mobile::SharedItems().size(), 1u);
    ASSERT_TRUE(Mobile::AnswerDialog(true));
    // Closing the one message must not uncover a second one behind it.
    EXPECT_FALSE(Mobile::IsDialogShown());
    // Once answered, the next press shares again.
    Seconds(0.1f);
    clear->OnShareScreenShotBtnClick();
    Seconds(1.5f);
    // The first item has not been cleared, so two means that exactly one was added.
    EXPECT_EQ(Mobile::SharedItems().size(), 2u);
}

}  // namespace
