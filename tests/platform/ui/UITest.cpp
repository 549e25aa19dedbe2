#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "platform/ui/UI.h"

namespace {

class UITest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(UITest, RectsFollowAnchorsPivotAndScale) {
    GameObject& canvas = GameObject::Create("UI");
    canvas.AddComponent<Canvas>();
    GameObject& panel = UI::CreateElement(canvas, "Panel");
    auto* prt = panel.GetComponent<RectTransform>();
    prt->anchorMin = {0, 0};
    prt->anchorMax = {1, 0};  // stretched along the bottom edge
    prt->pivot = {0.5f, 0};
    prt->sizeDelta = {-40, 200};
    prt->anchoredPosition = {0, 10};
    Rect r = prt->WorldRect();
    EXPECT_FLOAT_EQ(r.x, 20);
    EXPECT_FLOAT_EQ(r.y, 10);
    EXPECT_FLOAT_EQ(r.width, 680);
    EXPECT_FLOAT_EQ(r.height, 200);

    GameObject& button = UI::CreateElement(panel, "Button");
    auto* brt = button.GetComponent<RectTransform>();
    brt->sizeDelta = {100, 50};  // centred in the panel
    button.transform().SetLocalScale(Vector3(2, 2, 1));
    Rect b = brt->WorldRect();
    EXPECT_FLOAT_EQ(b.x + b.width / 2, 360);
    EXPECT_FLOAT_EQ(b.y + b.height / 2, 110);
    EXPECT_FLOAT_EQ(b.width, 200);
}

TEST_F(UITest, CanvasesDrawInSortingOrderAndHitTestingSkipsInvisible) {
    auto fullImage = [](int order, Color c) -> Image& {
        GameObject& g = GameObject::Create("Canvas");
        g.AddComponent<Canvas>().sortingOrder = order;
        GameObject& e = UI::CreateElement(g, "Image");
        e.GetComponent<RectTransform>()->Stretch();
        Image& img = e.AddComponent<Image>();
        img.color = c;
        return img;
    };
    Image& green = fullImage(5, Color(0, 1, 0, 1));  // on top
    Image& red = fullImage(0, Color(1, 0, 0, 1));    // below
    fullImage(9, Color(0, 0, 1, 0));                 // fully transparent: draws nothing, catches nothing

    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    ctx->Clear(Color::Black());
    UI::DrawAll(*ctx);
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("ui_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(ctx->SavePNG(file).ok());
    SDL_Surface* s = IMG_Load(file.string().c_str());
    ASSERT_NE(s, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    Uint32 centre = static_cast<Uint32*>(rgba->pixels)[640 * (rgba->pitch / 4) + 360];
    EXPECT_EQ(centre & 0xffffff, 0x00ff00u);  // green over red
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    std::filesystem::remove(file);

    EXPECT_TRUE(UI::IsOverGraphic({10, 10}));
    green.gameObject().transform().parent()->gameObject().SetActive(false);
    red.gameObject().transform().parent()->gameObject().SetActive(false);
    EXPECT_FALSE(UI::IsOverGraphic({10, 10}));
}

TEST_F(UITest, ChineseTextRasterizesWithTheGameFont) {
    Image2D img = RasterizeText("城堡骑士", 48, Color::White());
    ASSERT_GT(img.width, 100);  // four wide glyphs, not tofu boxes of a missing font
    ASSERT_GT(img.height, 30);
    int inked = 0;
    for (uint32_t p : img.pixels) inked += (p >> 24) > 128;
    EXPECT_GT(inked, 200);
}

}  // namespace
