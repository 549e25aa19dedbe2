// The master scene's end-of-run panels as they draw: a readable card over a dimmed game.
#include <gtest/gtest.h>

#include <string>

#include "BuiltGameFixture.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UI.h"
#include "screens/MasterUIManager.h"
#include "screens/UIFX.h"

namespace {

// Draws panels of the master scene into offscreen contexts, saves the pictures as PNG files under
// PARROX_BINARY_DIR and samples pixels from the captured images. The first test walks through the
// end panels on one loaded scene, so each case starts from the state the case before it left. The
// second compares a drawing of the lobby with one taken after its panel is switched off. Layout
// rectangles have y growing upward while image rows count downward, so a sample placed by a
// rectangle has its y flipped.
class MasterUIPictureTest : public BuiltGameFixture {};

// Compares the three colour channels and ignores alpha. The default tolerance of 0.06 is about 15
// steps of a 0 to 255 channel.
bool Near(Color a, Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

TEST_F(MasterUIPictureTest, EndPanelsShowTheirCardAndControls) {
    // Tweens move only when something calls Tweens::Update, so the hook has to be in place before
    // the frames that play the panel changes.
    Engine::SetTweenHook([](float s, float u) { Tweens::Update(s, u); });
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    Engine::RunFrames(2);
    MasterUIManager* ui = Object::FindObjectOfType<MasterUIManager>();
    ASSERT_NE(ui, nullptr);
    struct Case {
        int panel;
        const char* file;
        const char* control;  // a control whose centre must be drawn in a button colour
    };
    // The order matters: -3 is no panel number but a marker for a second look at the clear panel,
    // which case 3 has just opened. A null control means that only the picture is made.
    for (Case c : {Case{3, "panel_clear.png", "StageClear/Card/ClaimView/VideoClaim"},
                   Case{-3, "panel_clear_rare.png", "StageClear/Card/SunsetClaimView/VideoClaim"},
                   Case{2, "panel_revive.png", "Revive/Card/VideoRevive"},
                   Case{4, "panel_gameover.png", "GameOver/Card/Return"},
                   Case{10, "panel_revive_await.png", nullptr}}) {
        SCOPED_TRACE(c.file);
        if (c.panel == 3) {
            ui->SetClearUI(390);
            // At 60 frames a second this is three seconds, enough for the change to finish before
            // the panel is drawn.
            Engine::RunFrames(180);
        } else if (c.panel == -3) {  // the rare stage's view on the same panel
            ui->m_stageClear_claim->SetActive(false);
            ui->m_stageClear_sunsetUI->SetActive(true);
        } else {
            ui->ChangePanel(c.panel);
            Engine::RunFrames(180);
        }
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        App::DrawFrame(*ctx);
        ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/" + c.file).ok());
        if (!c.control) continue;
        const Image2D img = ctx->Capture();
        // The paths start below the UIFX object, whose children are the panels.
        Transform* control = ui->m_uiFx->transform().Find(c.control);
        ASSERT_NE(control, nullptr);
        Rect r = control->gameObject().GetComponent<RectTransform>()->WorldRect();
        // Away from the label: the button's own colour, one of the kit's.
        Color px = UnpackColor(img.At(static_cast<int>(r.x + 12), img.height - 1 - static_cast<int>(r.y + r.height / 2)));
        EXPECT_TRUE(Near(px, Mobile::Style::kPositive)) << px.r << " " << px.g << " " << px.b;
        EXPECT_GE(r.height, Mobile::Style::kButtonHeight - 1);  // a thumb-sized target
    }
}

TEST_F(MasterUIPictureTest, TheLobbyLeavesTheTowerInViewAndKeepsItsButtonsInsideTheMargins) {
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    // The tower is built over several frames, so this waits for its level manager, for 600 frames
    // at most.
    ASSERT_TRUE(Engine::RunUntil([] { return ParroxUtils::GetLevelMgr() != nullptr; }, 600));
    Engine::RunFrames(5);
    MasterUIManager* ui = Object::FindObjectOfType<MasterUIManager>();
    ASSERT_NE(ui, nullptr);
    ui->rateBtnObj->SetActive(true);  // as when the publisher allows rating
    auto draw = [] {
        auto ctx = RenderContext::CreateOffscreen();
        App::DrawFrame(*ctx);
        return ctx;
    };
    auto shown = draw();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->SavePNG(std::string(PARROX_BINARY_DIR) + "/panel_lobby.png").ok());
    const Image2D with = shown->Capture();
    ui->m_UI_MainLobby->SetActive(false);
    // No frame is run between the two drawings, so the game behind the lobby stands still and a
    // differing pixel can come only from the panel.
    const Image2D without = draw()->Capture();
    // The start control is see-through: the tower shows as if no panel were there.
    for (Vector2 p : {Vector2(360, 640), Vector2(200, 500), Vector2(520, 900)})
        EXPECT_EQ(with.At(static_cast<int>(p.x), static_cast<int>(p.y)), without.At(static_cast<int>(p.x), static_cast<int>(p.y)))
            << p.x << ", " << p.y;
    Rect r = ui->rateBtnObj->GetComponent<RectTransform>()->WorldRect();
    EXPECT_GE(r.x, 40 - 0.5f);
    // The screen is 720 by 1280 with margins of 40, so the right edge may reach 680 and the top
    // edge 1240, each with half a unit of slack.
    EXPECT_LE(r.x + r.width, 720 - 40 + 0.5f);
    EXPECT_LE(r.y + r.height, 1280 - 40 + 0.5f);
}

}  // namespace
