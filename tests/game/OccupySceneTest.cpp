// The territory scene as it draws until the territory is built: a card on the sky.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BuiltGameFixture.h"
#include "platform/app/App.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

namespace {

// Loads the territory scene, checks its three labels through the object tree, then draws it once
// offscreen and samples the sky, the card and the button. The card and button samples are placed
// from their WorldRect, so they follow the layout if it moves. The picture is also saved as
// occupy.png.
class OccupySceneTest : public BuiltGameFixture {};

bool Near(Color a, Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

TEST_F(OccupySceneTest, ACardWithTitleLineAndBackButtonOnASkyThatIsNotBlack) {
    ASSERT_NE(SceneManager::LoadScene("Occupy"), nullptr);
    Engine::RunFrames(2);
    GameObject* ui = GameObject::Find("OccupyUI");
    ASSERT_NE(ui, nullptr);
    // Gives an empty string when the path or its Text is missing, so an absent label shows up as a
    // text mismatch.
    auto text = [&](const char* path) {
        Transform* t = ui->transform().Find(path);
        return t && t->gameObject().GetComponent<Text>() ? t->gameObject().GetComponent<Text>()->text : std::string();
    };
    EXPECT_EQ(text("Card/Title"), "领地");
    EXPECT_EQ(text("Card/Message"), "即将开放");
    EXPECT_EQ(text("Card/BackButton/Label"), "返回");

    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    App::DrawFrame(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/occupy.png").ok());
    const Image2D img = ctx->Capture();
    // Takes layout coordinates, with y upward, and flips them to the image's rows.
    auto at = [&](float x, float y) { return UnpackColor(img.At(static_cast<int>(x), img.height - 1 - static_cast<int>(y))); };
    const Color corner = at(20, 20);
    // The sum of the channels runs from 0 to 3, so an even grey of 0.34 just passes with 1.02.
    EXPECT_GT(corner.r + corner.g + corner.b, 1.0f) << "the screen behind the card is dark";
    Rect card = ui->transform().Find("Card")->gameObject().GetComponent<RectTransform>()->WorldRect();
    // The point 30 pixels in from the left edge at half height shows the card's own colour.
    EXPECT_TRUE(Near(at(card.x + 30, card.y + card.height / 2), Mobile::Style::kPanel));
    Rect button = ui->transform().Find("Card/BackButton")->gameObject().GetComponent<RectTransform>()->WorldRect();
    EXPECT_TRUE(Near(at(button.x + 12, button.y + button.height / 2), Mobile::Style::kPositive));
    EXPECT_GE(button.height, Mobile::Style::kButtonHeight - 1);  // a thumb-sized target
}

}  // namespace
