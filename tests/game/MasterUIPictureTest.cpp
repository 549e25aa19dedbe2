// The master scene's end-of-run panels as they draw: a readable card over a dimmed game.
#include <gtest/gtest.h>

#include <string>

#include "BuiltGameFixture.h"
#include "platform/app/App.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UI.h"
#include "screens/MasterUIManager.h"
#include "screens/UIFX.h"

namespace {

class MasterUIPictureTest : public BuiltGameFixture {};

bool Near(Color a, Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

TEST_F(MasterUIPictureTest, EndPanelsShowTheirCardAndControls) {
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
    for (Case c : {Case{3, "panel_clear.png", "StageClear/Card/ClaimView/VideoClaim"},
                   Case{-3, "panel_clear_rare.png", "StageClear/Card/SunsetClaimView/VideoClaim"},
                   Case{2, "panel_revive.png", "Revive/Card/VideoRevive"},
                   Case{4, "panel_gameover.png", "GameOver/Card/Return"},
                   Case{10, "panel_revive_await.png", nullptr}}) {
        SCOPED_TRACE(c.file);
        if (c.panel == 3) {
            ui->SetClearUI(390);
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
        Transform* control = ui->m_uiFx->transform().Find(c.control);
        ASSERT_NE(control, nullptr);
        Rect r = control->gameObject().GetComponent<RectTransform>()->WorldRect();
        // Away from the label: the button's own colour, one of the kit's.
        Color px = UnpackColor(img.At(static_cast<int>(r.x + 12), img.height - 1 - static_cast<int>(r.y + r.height / 2)));
        EXPECT_TRUE(Near(px, Mobile::Style::kPositive)) << px.r << " " << px.g << " " << px.b;
        EXPECT_GE(r.height, Mobile::Style::kButtonHeight - 1);  // a thumb-sized target
    }
}

}  // namespace
