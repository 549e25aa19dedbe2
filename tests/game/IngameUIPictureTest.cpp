// The in-game display and the challenge selector as a player sees them at 720 x 1280:
// pictures into the build folder, every shown text inside its box, the kit's colours.
#include <gtest/gtest.h>

#include <string>

#include "IngameFixture.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/Sprite.h"

namespace {

class IngameUIPictureTest : public IngameFixture {
protected:
    static Image2D Shoot(const std::string& file) {
        auto ctx = RenderContext::CreateOffscreen();
        EXPECT_NE(ctx, nullptr);
        if (!ctx) return {};
        App::DrawFrame(*ctx);
        EXPECT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/" + file).ok());
        return ctx->Capture();
    }
    // Every text shown on the panel fits its rectangle: no line wider, no lines taller,
    // and the rectangle on the screen.
    static void ExpectTextsFit(int panel) {
        int checked = 0;
        for (Text* t : PanelChild(panel)->GetComponentsInChildren<Text>()) {
            if (!t->gameObject().activeInHierarchy() || !t->enabled() || t->text.empty()) continue;
            const Rect r = t->GetComponent<RectTransform>()->WorldRect();
            const int size = t->SizeFor(r);
            const auto lines = t->Layout(r.width, size);
            SCOPED_TRACE(t->gameObject().name() + ": " + t->text);
            for (const auto& l : lines) EXPECT_LE(l.width, r.width + 0.5f) << l.text;
            EXPECT_LE(lines.size() * t->LineStep(size), r.height + 1);
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.x + r.width, 720.5f);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.y + r.height, 1280.5f);
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    static bool Near(Color a, Color b, float tol = 0.08f) {
        return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
    }
    static Color At(const Image2D& img, Vector2 canvas) {
        return UnpackColor(img.At(static_cast<int>(canvas.x), img.height - 1 - static_cast<int>(canvas.y)));
    }
};

TEST_F(IngameUIPictureTest, TheDisplayOfEachRunMode) {
    struct Case {
        int mode;
        const char* file;
    };
    for (Case c : {Case{0, "panel_ingame_stage.png"}, Case{1, "panel_ingame_limited.png"},
                   Case{2, "panel_ingame_timekeeping.png"}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(StartRun(c.mode, 8));
        PutKnightAt(0.5f);
        Idle(3.0f);  // the hand hint is in, the clocks have ticked
        ExpectTextsFit(1);
        const Image2D img = Shoot(c.file);
        ASSERT_GT(img.width, 0);
        // The bar that shows: the climb bar of a stage or a time-keeping run, half full;
        // the countdown slider of a height-limited run.
        const char* bar = c.mode == 1 ? "TovikTimeLimitedSlider" : "GameProgressBar";
        ASSERT_TRUE(Shown(1, bar));
        if (c.mode != 1) {
            const Rect r = Find(1, bar)->GetComponent<RectTransform>()->WorldRect();
            EXPECT_TRUE(Near(At(img, {r.x + r.width * 0.25f, r.y + r.height / 2}), Mobile::Style::kPositive));
            EXPECT_FALSE(Near(At(img, {r.x + r.width * 0.75f, r.y + r.height / 2}), Mobile::Style::kPositive));
        }
        // Back to the lobby for the next mode.
        Master()->ReturnLobbyGameOver();
        Idle(0.5f);
        if (c.mode > 0) {
            ASSERT_TRUE(Engine::RunUntil([] { return Panel() == static_cast<MASTER_UI_PANEL>(17); }, 60));
            Master()->SetLevelGame();
        }
        ASSERT_TRUE(LobbyReady());
    }
}

TEST_F(IngameUIPictureTest, ThePopupLessonCard) {
    ASSERT_TRUE(StartRun(2, 1));
    Idle(1.2f);  // past the 1.5 s of game time after the display came in
    ASSERT_TRUE(Ingame()->popupPausedTime());
    for (int i = 0; i < 150; ++i) Engine::Frame(kFrame);  // real time goes on: the confirm button comes
    ASSERT_TRUE(Shown(1, "Tutorial/Popup/Card/Confirm"));
    ExpectTextsFit(1);
    const Image2D img = Shoot("panel_ingame_popup.png");
    const Rect r = Find(1, "Tutorial/Popup/Card/Confirm")->GetComponent<RectTransform>()->WorldRect();
    EXPECT_TRUE(Near(At(img, {r.x + 12, r.y + r.height / 2}), Mobile::Style::kPositive));
}

TEST_F(IngameUIPictureTest, TheSelectorWithHellLockedAndOpen) {
    GameMgr::getInstance()->SetStage(6);
    struct Case {
        int bestHeight, bestSeconds;
        const char* file;
    };
    for (Case c : {Case{0, 0, "panel_tovik_select.png"}, Case{120, 0, "panel_tovik_select_hell_locked.png"},
                   Case{620, 75, "panel_tovik_select_hell_open.png"}}) {
        SCOPED_TRACE(c.file);
        MasterManager::TovikLimitedMaxHeight(c.bestHeight);
        MasterManager::TovikBestSeconds(c.bestSeconds);
        MasterManager::TovikLimitedMaxHeightHell(c.bestHeight / 2);
        MasterManager::TovikBestSecondsHell(c.bestSeconds * 2);
        Master()->IstovikHellMode = c.bestHeight > 0;
        Master()->ShowTovikSelect();
        Idle(0.6f);
        ASSERT_EQ(Panel(), static_cast<MASTER_UI_PANEL>(17));
        if (c.bestSeconds > 0) {
            ASSERT_TRUE(TapOn(17, "Card/LimitedButton"));
        }
        ExpectTextsFit(17);
        const Image2D img = Shoot(c.file);
        const Rect r = Find(17, "Card/StartButton")->GetComponent<RectTransform>()->WorldRect();
        EXPECT_TRUE(Near(At(img, {r.x + 12, r.y + r.height / 2}), Mobile::Style::kPositive));
        EXPECT_GE(r.height, Mobile::Style::kButtonHeight - 1);
        Master()->SetLevelGame();
        ASSERT_TRUE(LobbyReady());
    }
    ExpectTextsFit(0);
    Shoot("panel_lobby_tovik.png");
}

}  // namespace
