// The roulette after an epic stage, in the built master scene and driven by taps: the
// tick timing of a spin, the prizes and the end rules, and the spins a video paid for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TextFit.h"
#include "BuiltGameFixture.h"
#include "InputDriver.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "core/SkinManager.h"
#include "platform/android/PublisherLayer.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Skeleton2D.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "screens/UIRoulette.h"
#include "services/AdSDK.h"

namespace {

constexpr int kRoulette = 7;
constexpr float kFrame = testinput::kFrame;
constexpr float kEps = 1e-3f;

class RouletteTest : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        AdSDK::ResetStaticStateForTests();
        App::InstallFrameHooks();  // UI input, the twinkle's skeleton
        Engine::SetTweenHook([](float s, float u) { Tweens::Update(s, u); });
        Settings::SetInt("android.video_seconds", 1);
        Audio::Init(true);
        ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
        ASSERT_TRUE(Engine::RunUntil([] { return ParroxUtils::GetLevelMgr() != nullptr; }, 600));
        Engine::RunFrames(2);
        // The ads bridge comes with the splash scene; this test starts on the master scene.
        GameObject& bridge = GameObject::Create(PublisherLayer::kCallbackObject);
        bridge.AddComponent<AdSDK>();
    }
    void TearDown() override {
        Settings::Clear();
        AdSDK::ResetStaticStateForTests();
        BuiltGameFixture::TearDown();
        Audio::Shutdown();
    }
    static MasterUIManager& UI() { return *Object::FindObjectOfType<MasterUIManager>(); }
    static GameMgr& G() { return *GameMgr::getInstance(); }
    static SkinManager& Skins() { return *SkinManager::getInstance(); }
    static GameObject& Panel() { return GameObject::Find("Root/UI/UIFX")->transform().GetChild(kRoulette)->gameObject(); }
    static UIRoulette& R() { return *Panel().GetComponent<UIRoulette>(); }
    static GameObject* At(const char* path) {
        Transform* t = Panel().transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    static bool Shown(const char* path) {
        GameObject* g = At(path);
        return g && g->activeInHierarchy();
    }
    static void Seconds(float s) { testinput::Idle(s); }
    static bool VideoPlaying() { return GameObject::Find("AndroidVideoAd") != nullptr; }

    // The roulette of a stage, as the clear opens it, with that clear reward written.
    static void Open(int stage, int reward = 585) {
        G().SetStage(stage);
        UI().m_text_coinReward->text = std::to_string(reward);
        UI().ChangePanel(MASTER_UI_PANEL::ROULETTE);
        Seconds(1.0f);
        ASSERT_TRUE(Panel().activeInHierarchy());
    }
    // Shown afresh, as a new clear would: the panel sets itself up when enabled.
    static void Reopen() {
        Panel().SetActive(false);
        Panel().SetActive(true);
        Seconds(0.3f);
    }
    static bool Tap(const char* path) {
        GameObject* g = At(path);
        if (!g || !g->activeInHierarchy()) return false;
        testinput::Tap(testinput::Center(*g));
        return true;
    }
    // The slot whose highlight shows: -1 none, -2 more than one.
    static int Highlighted() {
        int found = -1;
        for (int i = 0; i < UIRoulette::kSlotCount; ++i) {
            Transform* slot = R().m_prizeTransform[static_cast<size_t>(i)].get();
            if (slot && slot->GetChild(0)->gameObject().activeSelf()) found = found == -1 ? i : -2;
        }
        return found;
    }
    static bool WonMark(int i) { return R().m_prizeTransform[static_cast<size_t>(i)]->GetChild(2)->gameObject().activeSelf(); }
    static std::string Amount(int i) {
        Transform* face = R().m_prizeTransform[static_cast<size_t>(i)]->GetChild(1);
        GameObject& a = face->GetChild(1)->gameObject();
        return a.activeSelf() ? a.GetComponent<Text>()->text : std::string();
    }

    struct Tick {
        int slot;
        float at;
    };
    // Taps the spin button and follows the highlight frame by frame until the spin has
    // stopped: every slot it lights, with the time it lit. The first is the spin's start.
    static std::vector<Tick> Spin(float maxSeconds = 12) {
        std::vector<Tick> ticks;
        EXPECT_TRUE(Tap("Card/Buttons/Spin"));
        int last = -1;
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            const int h = Highlighted();
            EXPECT_NE(h, -2) << "two highlights at once";
            if (h >= 0 && h != last && (R().IsSpinning() || !ticks.empty())) ticks.push_back({h, Time::time()});
            if (h >= 0) last = h;
            if (!ticks.empty() && !R().IsSpinning()) break;
            Input::BeginFrame();
            Engine::Frame(kFrame);
        }
        EXPECT_FALSE(R().IsSpinning()) << "the spin did not stop";
        return ticks;
    }
};

// Stage 10's scripted first spin: 18 ticks round the slots, the pauses growing over the
// last six, the stop on the helmet 4.0 s after the start; no video for it.
TEST_F(RouletteTest, StageTenTicksEighteenTimesAndStopsOnTheHelmetAfterFourSeconds) {
    Open(10);
    EXPECT_EQ(R().m_prizeList, (std::vector<UIRoulette::PRIZE>{UIRoulette::PRIZE::TIER2, UIRoulette::PRIZE::TIER3,
                                                               UIRoulette::PRIZE::SKIN, UIRoulette::PRIZE::TIER1}));
    EXPECT_EQ(Amount(0), "600");
    EXPECT_EQ(Amount(1), "1000");
    EXPECT_EQ(Amount(2), "");  // the helmet shows no amount
    EXPECT_EQ(Amount(3), "300");
    EXPECT_FALSE(Shown("Card/Buttons/Spin/VideoMark"));
    EXPECT_FALSE(Shown("Card/Buttons/Skip"));
    EXPECT_FALSE(Shown("Card/NextButton"));
    const int coins = G()._CurrentCoin();

    Audio::ClearRecord();
    const std::vector<Tick> ticks = Spin();
    EXPECT_FALSE(VideoPlaying());
    // A tick sound with each tick, the change sound at the stop.
    int tickSounds = 0, changeSounds = 0;
    for (const PlayRecord& r : Audio::Record()) {
        tickSounds += r.clip == "roulette_tick";
        changeSounds += r.clip == "roulette_change";
    }
    EXPECT_EQ(tickSounds, 18);
    EXPECT_EQ(changeSounds, 1);
    ASSERT_EQ(ticks.size(), 19u);  // 18 ticks and the stop
    std::vector<int> slots;
    for (const Tick& t : ticks) slots.push_back(t.slot);
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
    // The pause after each tick: 0.1 s for twelve, then 0.1 to 0.6 s; the stop comes 0.7 s
    // after the last pause. Each wait ends on the first whole frame at or after it.
    for (size_t k = 0; k + 1 < ticks.size(); ++k) {
        const int tick = static_cast<int>(k) + 1;
        const float want = tick <= 12 ? 0.1f : 0.1f * static_cast<float>(tick - 12) + (tick == 18 ? 0.7f : 0.0f);
        const int waits = tick == 18 ? 2 : 1;
        const float gap = ticks[k + 1].at - ticks[k].at;
        EXPECT_GE(gap, want - kEps) << "after tick " << tick;
        EXPECT_LE(gap, want + static_cast<float>(waits) * kFrame + kEps) << "after tick " << tick;
    }
    const float total = ticks.back().at - ticks.front().at;
    EXPECT_GE(total, 4.0f - kEps);
    EXPECT_LE(total, 4.0f + 19 * kFrame + kEps);

    // The helmet: unlocked, no coins; more helmets are locked, so the roulette is over.
    EXPECT_EQ(Skins()._UnlockedHelmet(), 2);
    Seconds(2);
    EXPECT_EQ(G()._CurrentCoin(), coins);
    EXPECT_TRUE(Shown("Card/NextButton"));
    EXPECT_FALSE(Shown("Card/Buttons"));
    EXPECT_TRUE(Shown("Card/Slots/Twinkle"));
    EXPECT_EQ(R().iTryCount, 1);
}

// A spin's length by its roll: roll seconds of 0.1 s ticks, 2.1 s of slowing, 0.7 s to the stop.
TEST_F(RouletteTest, ASpinLastsItsRollAndTwoPointEightSeconds) {
    struct Case {
        float roll;
        size_t ticks;
        float seconds;
    };
    for (const Case c : {Case{1.0f, 16, 3.8f}, Case{1.5f, 21, 4.3f}, Case{1.2f, 18, 4.0f}}) {
        SCOPED_TRACE(c.roll);
        Open(20);
        R().m_fRollMin = R().m_fRollMax = c.roll;
        EXPECT_TRUE(Shown("Card/Buttons/Spin/VideoMark"));
        const std::vector<Tick> ticks = Spin();
        ASSERT_EQ(ticks.size(), c.ticks + 1);
        const float total = ticks.back().at - ticks.front().at;
        EXPECT_GE(total, c.seconds - kEps);
        EXPECT_LE(total, c.seconds + static_cast<float>(c.ticks + 1) * kFrame + kEps);
        EXPECT_EQ(ticks.back().slot, static_cast<int>(c.ticks) % 4);
        UI().ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
        Seconds(3);
    }
}

// With every helmet unlocked the skin slot pays 1500 coins, and stage 10's spins stay free.
TEST_F(RouletteTest, EveryHelmetUnlockedTheSkinSlotPaysFifteenHundredCoins) {
    Skins().UnlockAllSkins();
    Open(10);
    EXPECT_EQ(Amount(2), "1500");
    const int coins = G()._CurrentCoin();
    const std::vector<Tick> first = Spin();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back().slot, 2);
    Seconds(2);  // the fly-in lands
    EXPECT_EQ(G()._CurrentCoin(), coins + 1500);
    EXPECT_EQ(Skins()._UnlockedHelmet(), 10);
    // Not over: the spin button again, its second picture, still free.
    ASSERT_TRUE(Shown("Card/Buttons/Spin"));
    EXPECT_FALSE(Shown("Card/NextButton"));
    EXPECT_EQ(At("Card/Buttons/Spin")->GetComponent<Image>()->sprite, R().m_sprites_button[1]);
    EXPECT_FALSE(Shown("Card/Buttons/Spin/VideoMark"));
    EXPECT_TRUE(Tap("Card/Buttons/Spin"));
    EXPECT_TRUE(R().IsSpinning());
    EXPECT_FALSE(VideoPlaying());
    EXPECT_FALSE(AdSDK::HasPendingVideo());
}

// Many roulettes with random layouts and rolls: a won slot is never lit again and keeps its
// mark, each spin ends by the rules (helmet with more locked, or the third spin), and the
// third always ends with the next button.
TEST_F(RouletteTest, WonSlotsDropOutAndTheThirdSpinAlwaysEnds) {
    Settings::SetInt("android.video_seconds", 0);
    Open(20);
    int roulettes = 0, helmetEnds = 0, thirdSpinEnds = 0;
    for (int seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        if (seed == 13) Skins().UnlockAllSkins();
        Random::InitState(static_cast<uint32_t>(seed));
        Reopen();
        ++roulettes;
        std::vector<int> won;
        for (int spin = 1; spin <= UIRoulette::kMaxTries + 1; ++spin) {
            ASSERT_LE(spin, UIRoulette::kMaxTries) << "a fourth spin was offered";
            const std::vector<Tick> ticks = Spin();
            ASSERT_FALSE(ticks.empty());
            for (const Tick& t : ticks)
                EXPECT_EQ(std::count(won.begin(), won.end(), t.slot), 0) << "won slot " << t.slot << " lit on spin " << spin;
            for (int w : won) EXPECT_TRUE(WonMark(w)) << w;
            const int winner = ticks.back().slot;
            EXPECT_EQ(winner, R().iSelectedIdx);
            const bool helmet = R().m_prizeList[static_cast<size_t>(winner)] == UIRoulette::PRIZE::SKIN;
            const bool over = (helmet && Skins().GetNextHelmetIdx() != -1) || spin == UIRoulette::kMaxTries;
            Seconds(0.1f);
            EXPECT_EQ(Shown("Card/NextButton"), over);
            EXPECT_EQ(Shown("Card/Buttons/Spin"), !over);
            won.push_back(winner);
            if (over) {
                (spin == UIRoulette::kMaxTries ? thirdSpinEnds : helmetEnds)++;
                break;
            }
            EXPECT_EQ(At("Card/Buttons/Spin")->GetComponent<Image>()->sprite,
                      R().m_sprites_button[static_cast<size_t>(spin)]);
        }
    }
    EXPECT_EQ(roulettes, 24);
    EXPECT_GT(helmetEnds, 0);
    EXPECT_GT(thirdSpinEnds, 0);
}

// The last locked helmet: unlocked, and with spins left the roulette goes on without its slot.
TEST_F(RouletteTest, TheLastHelmetWonLeavesTheRouletteOpen) {
    while (Skins().GetNextHelmetIdx() != 10) Skins().UnlockNewHelmet();
    Open(10);
    ASSERT_EQ(Spin().back().slot, 2);
    EXPECT_EQ(Skins().GetNextHelmetIdx(), -1);
    EXPECT_TRUE(Shown("Card/Buttons/Spin"));
    EXPECT_FALSE(Shown("Card/NextButton"));
    const std::vector<Tick> second = Spin();
    for (const Tick& t : second) EXPECT_NE(t.slot, 2);
    EXPECT_TRUE(WonMark(2));
}

// A spin cut short by a closed panel grants nothing, but the video it cost is not lost:
// the next roulette offers a free spin, taken when it starts, and owed again if cut too.
TEST_F(RouletteTest, ASpinPaidByAVideoAndCutShortIsOfferedFreeNextTime) {
    Open(20);
    ASSERT_TRUE(Tap("Card/Buttons/Spin"));
    ASSERT_TRUE(VideoPlaying());
    ASSERT_TRUE(Engine::RunUntil([] { return R().IsSpinning(); }, 300));
    Seconds(1.5f);
    const int coins = G()._CurrentCoin(), helmets = Skins()._UnlockedHelmet();
    Panel().SetActive(false);
    Seconds(5);
    EXPECT_EQ(G()._CurrentCoin(), coins);
    EXPECT_EQ(Skins()._UnlockedHelmet(), helmets);
    EXPECT_EQ(UIRoulette::OwedSpins(), 1);

    Panel().SetActive(true);
    Seconds(0.3f);
    EXPECT_TRUE(Shown("Card/Buttons/Spin"));
    EXPECT_FALSE(Shown("Card/Buttons/Spin/VideoMark"));
    EXPECT_FALSE(Shown("Card/Buttons/Skip"));
    ASSERT_TRUE(Tap("Card/Buttons/Spin"));
    EXPECT_TRUE(R().IsSpinning());
    EXPECT_FALSE(VideoPlaying());
    EXPECT_EQ(UIRoulette::OwedSpins(), 0);
    Seconds(1);
    Reopen();  // cut again
    EXPECT_EQ(UIRoulette::OwedSpins(), 1);
    // Taken to the end this time: granted, nothing owed, and the next spin costs a video again.
    ASSERT_TRUE(Tap("Card/Buttons/Spin"));
    ASSERT_TRUE(Engine::RunUntil([] { return !R().IsSpinning(); }, 600));
    Seconds(2);
    EXPECT_TRUE(G()._CurrentCoin() > coins || Skins()._UnlockedHelmet() > helmets);
    EXPECT_EQ(UIRoulette::OwedSpins(), 0);
    if (Shown("Card/Buttons/Spin")) {
        EXPECT_TRUE(Shown("Card/Buttons/Spin/VideoMark"));
    }
}

// A completion that comes twice starts one spin; one that comes after its roulette closed,
// or was destroyed, starts none there and is owed instead.
TEST_F(RouletteTest, LateOrRepeatedVideoAnswersStartAtMostOneSpin) {
    const std::string complete = R"({"callback":"onVideoComplete"})";
    Skins().UnlockAllSkins();  // no helmet ends a roulette early here
    Open(20);
    ASSERT_TRUE(Tap("Card/Buttons/Spin"));
    ASSERT_TRUE(Engine::RunUntil([] { return R().IsSpinning(); }, 300));
    PublisherLayer::Answer(PublisherLayer::kCallbackObject, "onCallbackAd", complete, 0);
    PublisherLayer::Answer(PublisherLayer::kCallbackObject, "onCallbackAd", complete, 0);
    Seconds(0.5f);
    EXPECT_EQ(R().iTryCount, 1);
    ASSERT_TRUE(Engine::RunUntil([] { return !R().IsSpinning(); }, 600));
    EXPECT_EQ(R().iTryCount, 1);
    EXPECT_EQ(UIRoulette::OwedSpins(), 0);

    // The panel closes while the video plays; a new roulette opens before it answers.
    Reopen();
    ASSERT_TRUE(Tap("Card/Buttons/Spin"));
    ASSERT_TRUE(VideoPlaying());
    Reopen();
    ASSERT_TRUE(Engine::RunUntil([] { return !VideoPlaying(); }, 300));
    Seconds(0.2f);
    EXPECT_EQ(R().iTryCount, 0);
    EXPECT_FALSE(R().IsSpinning());
    EXPECT_EQ(UIRoulette::OwedSpins(), 1);
    EXPECT_FALSE(Shown("Card/Buttons/Spin/VideoMark"));  // the owed spin is offered at once

    // The panel is destroyed while the video plays.
    ASSERT_TRUE(Tap("Card/Buttons/Spin"));  // the owed one
    ASSERT_TRUE(Engine::RunUntil([] { return !R().IsSpinning(); }, 600));
    ASSERT_TRUE(Tap("Card/Buttons/Spin"));
    ASSERT_TRUE(VideoPlaying());
    Object::Destroy(Panel());
    ASSERT_TRUE(Engine::RunUntil([] { return !VideoPlaying(); }, 300));
    Seconds(0.2f);
    EXPECT_EQ(UIRoulette::OwedSpins(), 1);
}

// A player who will not watch a video gets on: the skip beside a paid spin pays the clear
// reward (the one written last) and returns to the lobby with the stage advanced.
TEST_F(RouletteTest, TheSkipPaysTheClearRewardAndGoesOnToTheNextStage) {
    Open(20, 390);
    Object::FindObjectOfType<MasterManager>()->m_bCleared = true;  // as the clear left it
    UI().m_text_coinReward->text = "450";
    Seconds(0.1f);
    EXPECT_EQ(R().m_text_clearReward->text, "450");
    EXPECT_FALSE(At("Card/Buttons/Skip")->GetComponent<Button>()->IsInteractable());  // not at once
    Seconds(3.6f);
    const int coins = G()._CurrentCoin();
    ASSERT_TRUE(Tap("Card/Buttons/Skip"));
    EXPECT_FALSE(Shown("Card/Buttons"));
    Seconds(1.5f);
    EXPECT_EQ(G()._CurrentCoin(), coins + 450);
    ASSERT_TRUE(Engine::RunUntil([] { return UI().CurrentPanel() == MASTER_UI_PANEL::MAIN_LOBBY; }, 120));
    Seconds(2);
    EXPECT_EQ(G()._CurrentStage(), 21);
    EXPECT_EQ(G()._CurrentCoin(), coins + 450);  // paid once
    EXPECT_EQ(R().iTryCount, 0);
}

// A failed or skipped video leaves the roulette waiting; the spin can be asked again.
TEST_F(RouletteTest, AVideoNotWatchedLeavesTheRouletteWaiting) {
    for (const char* answer : {"skipped", "never"}) {
        SCOPED_TRACE(answer);
        Settings::SetString("android.video_answer", answer);
        Open(20);
        ASSERT_TRUE(Tap("Card/Buttons/Spin"));
        Seconds(2);
        EXPECT_FALSE(R().IsSpinning());
        EXPECT_EQ(R().iTryCount, 0);
        EXPECT_TRUE(Shown("Card/Buttons/Spin"));
        UI().ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
        Seconds(3);
    }
    Settings::SetString("android.video_answer", "complete");
    Open(20);
    ASSERT_TRUE(Tap("Card/Buttons/Spin"));
    ASSERT_TRUE(Engine::RunUntil([] { return R().IsSpinning(); }, 300));
    EXPECT_EQ(UIRoulette::OwedSpins(), 0);
}

// The panel as it draws at 720 x 1280: laid out, spinning, after the helmet, after the
// third spin; every text inside its rectangle. The pictures go to the build folder.
class RoulettePictureTest : public RouletteTest {
protected:
    static void Picture(const char* file) {
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        App::DrawFrame(*ctx);
        ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/" + file).ok()) << file;
        textfit::ExpectTextsFit(Panel().transform(), file);
    }
};

TEST_F(RoulettePictureTest, TheRouletteDrawsReadablyInEachState) {
    Open(20, 690);
    Seconds(3.6f);  // the prizes pop; the skip has faded in
    Picture("roulette_laid_out.png");
    EXPECT_EQ(R().m_text_clearReward->text, "690");
    ASSERT_TRUE(Tap("Card/Buttons/Spin"));
    ASSERT_TRUE(Engine::RunUntil([] { return R().IsSpinning(); }, 300));
    Seconds(1.0f);
    Picture("roulette_spinning.png");
    UI().ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
    Seconds(3);

    Open(10, 585);
    Spin();
    Seconds(0.8f);  // the twinkle's burst
    Picture("roulette_helmet_won.png");
    ASSERT_TRUE(Shown("Card/NextButton"));

    // Every helmet unlocked: three spins, then the next button.
    Skins().UnlockAllSkins();
    Reopen();
    for (int spin = 0; spin < UIRoulette::kMaxTries; ++spin) Spin();
    Seconds(0.5f);
    Picture("roulette_prize_flying.png");
    Seconds(1.5f);
    Picture("roulette_third_spin.png");
    ASSERT_TRUE(Shown("Card/NextButton"));
    // The first two wins carry their marks; the third is the lit slot.
    int marks = 0;
    for (int i = 0; i < UIRoulette::kSlotCount; ++i) marks += WonMark(i) ? 1 : 0;
    EXPECT_EQ(marks, 2);
    EXPECT_FALSE(WonMark(R().iSelectedIdx));
    EXPECT_EQ(Highlighted(), R().iSelectedIdx);
}

// The ten helmet prizes side by side: each its own look (no two pictures nearly alike).
TEST_F(RoulettePictureTest, TheTenHelmetPrizesEachLookTheirOwn) {
    const std::vector<SpritePtr>& helmets = R().m_sprite_skins;
    ASSERT_EQ(helmets.size(), 10u);
    for (size_t a = 0; a < helmets.size(); ++a)
        for (size_t b = a + 1; b < helmets.size(); ++b) {
            const Image2D &x = helmets[a]->image(), &y = helmets[b]->image();
            ASSERT_EQ(x.pixels.size(), y.pixels.size());
            size_t differ = 0;
            for (size_t i = 0; i < x.pixels.size(); ++i) {
                const Color p = UnpackColor(x.pixels[i]), q = UnpackColor(y.pixels[i]);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a) > 0.3f) ++differ;
            }
            EXPECT_GT(differ, x.pixels.size() / 20) << "helmets " << a << " and " << b;
        }
    // On a sheet over the lobby, at the size a slot shows them.
    GameObject& sheet = GameObject::Create("HelmetSheet");
    sheet.SetLayer(Layers::UI);
    sheet.AddComponent<Canvas>().sortingOrder = 100;
    GameObject& bg = UI::CreateElement(sheet, "Back");
    bg.GetComponent<RectTransform>()->Stretch();
    bg.AddComponent<Image>().color = Color(0.95f, 0.88f, 0.74f, 1);
    for (int i = 0; i < 10; ++i) {
        GameObject& e = UI::CreateElement(sheet, ("Helmet" + std::to_string(i)).c_str());
        RectTransform& rt = *e.GetComponent<RectTransform>();
        rt.anchoredPosition = {-180.0f + 360.0f * static_cast<float>(i % 2), 480.0f - 240.0f * static_cast<float>(i / 2)};
        rt.sizeDelta = {172, 172};
        e.AddComponent<Image>().sprite = helmets[static_cast<size_t>(i)];
    }
    Engine::RunFrames(1);
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    App::DrawFrame(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/roulette_helmets.png").ok());
}

}  // namespace
