/*
 * Checks how canvases, rectangles and images turn into pixels and pointer hits. The tests build
 * small object trees in code, then read back world rectangles, colours of an offscreen render,
 * draw and clear counts, or the graphics under a point. Engine state is global, so the fixtures
 * reset it around each test and table tests reset it again for each row; a reference made before a
 * reset must not be used after it. The expected numbers rest on a logical screen of 720 by 1280,
 * centre (360, 640). Pixel values hold red in the lowest byte, then green, blue and alpha.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "platform/ui/UI.h"

namespace {

// The reset in TearDown matters as much as the one in SetUp: the objects belong to the engine and
// not to the test, so without it they would reach whatever runs next in the process.
class UITest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

// Follows a size through two levels. The panel's width is the anchor span plus sizeDelta, 720 - 40
// = 680, and the pivot in its middle puts the left edge at 360 - 340 = 20. Vertically both anchors
// coincide, so sizeDelta is the height itself and anchoredPosition the distance from the bottom.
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
    // A new element has its anchors and pivot in the middle, so a size is enough to centre it: the
    // panel's middle is (360, 10 + 200 / 2) = (360, 110).
    brt->sizeDelta = {100, 50};  // centred in the panel
    // The local scale counts in the world rectangle, 100 * 2 = 200 wide. It works about the pivot,
    // so the centre stays where it was.
    button.transform().SetLocalScale(Vector3(2, 2, 1));
    Rect b = brt->WorldRect();
    EXPECT_FLOAT_EQ(b.x + b.width / 2, 360);
    EXPECT_FLOAT_EQ(b.y + b.height / 2, 110);
    EXPECT_FLOAT_EQ(b.width, 200);
}

// Green is made before red, so drawing in creation order would leave red on top and fail the
// colour check; sortingOrder has to decide.
TEST_F(UITest, CanvasesDrawInSortingOrderAndHitTestingFollowsRaycastTarget) {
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
    Image& clear = fullImage(9, Color(0, 0, 1, 0));  // fully transparent: draws nothing
    clear.raycastTarget = false;                      // and, as decoration, catches nothing

    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    ctx->Clear(Color::Black());
    UI::DrawAll(*ctx);
    // The process id in the name keeps test processes that run side by side from writing the same
    // file.
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("ui_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(ctx->SavePNG(file).ok());
    SDL_Surface* s = IMG_Load(file.string().c_str());
    ASSERT_NE(s, nullptr);
    // The loader may hand back another pixel layout. The conversion fixes one whose packed value
    // reads 0xAABBGGRR, which the mask in the colour check counts on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    // pitch is in bytes and may include padding, so a quarter of it is the step between rows in
    // 32-bit pixels. Row 640, column 360 is the middle of the screen.
    Uint32 centre = static_cast<Uint32*>(rgba->pixels)[640 * (rgba->pitch / 4) + 360];
    EXPECT_EQ(centre & 0xffffff, 0x00ff00u);  // green over red
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    std::filesystem::remove(file);

    EXPECT_TRUE(UI::IsOverGraphic({10, 10}));
    // Each image sits one level below its canvas, so parent() is the canvas object. With both
    // canvases off, the transparent image still covers the point, but it is no raycast target and
    // the answer turns to false.
    green.gameObject().transform().parent()->gameObject().SetActive(false);
    red.gameObject().transform().parent()->gameObject().SetActive(false);
    EXPECT_FALSE(UI::IsOverGraphic({10, 10}));
}

// A full-screen image on a canvas of its own.
Image& FullImage(GameObject& canvas, Color c) {
    // The element takes its parent's rectangle. Under a nested canvas left at its default
    // rectangle that still covers the screen centre, which is the point the tests sample.
    GameObject& e = UI::CreateElement(canvas, "Image");
    e.GetComponent<RectTransform>()->Stretch();
    Image& img = e.AddComponent<Image>();
    img.color = c;
    return img;
}

// A nested canvas can be reached from its parent's tree and as a canvas of its own, and must not
// be drawn by both ways. With the inner one disabled its image falls back to the outer canvas,
// hence two draws in that row too; with the outer one disabled the inner canvas draws alone.
TEST_F(UITest, ANestedCanvasDrawsOnceWhicheverCanvasIsEnabled) {
    struct Case {
        bool outerEnabled, innerEnabled;
        int draws;  // the inner image, and the outer's own while its canvas is enabled
    };
    const Case cases[] = {{true, true, 2}, {true, false, 2}, {false, true, 1}, {false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "outer " << c.outerEnabled << " inner " << c.innerEnabled);
        Engine::Reset();
        GameObject& outer = GameObject::Create("Outer");
        outer.AddComponent<Canvas>().SetEnabled(c.outerEnabled);
        FullImage(outer, Color(0, 0, 1, 1));
        GameObject& inner = UI::CreateElement(outer, "Inner");
        inner.AddComponent<Canvas>().SetEnabled(c.innerEnabled);
        FullImage(inner, Color(1, 0, 0, 0.5f));  // drawn twice it would come out brighter

        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        ctx->Clear(Color::Black());
        // Cleared after the Clear call, so that the count below covers UI::DrawAll and nothing
        // else.
        ctx->ResetStats();
        UI::DrawAll(*ctx);
        EXPECT_EQ(ctx->stats().draws, c.draws);
        if (c.draws) {
            uint32_t p = ctx->Capture().At(360, 640);
            // One pass gives 255 * 0.5, about 128 red, and leaves about 127 of the blue. A second
            // pass would lift red to about 191. With the outer canvas off the red lies over black
            // and blue is 0.
            EXPECT_NEAR(static_cast<int>(p & 0xff), 128, 2);            // red once at half over blue
            EXPECT_NEAR(static_cast<int>((p >> 16) & 0xff), c.outerEnabled ? 127 : 0, 2);
        }
    }
}

// A layer of a game's UI that covers another canvas while its siblings stay under it:
// the nested canvas overrides the sorting and still takes its parents' groups.
TEST_F(UITest, ANestedCanvasThatOverridesTheSortingDrawsAndIsHitAtItsOwnOrder) {
    GameObject& outer = GameObject::Create("Outer");
    outer.AddComponent<Canvas>().sortingOrder = 0;
    Image& under = FullImage(outer, Color(1, 0, 0, 1));
    GameObject& group = UI::CreateElement(outer, "Group");
    group.GetComponent<RectTransform>()->Stretch();
    CanvasGroup& fade = group.AddComponent<CanvasGroup>();
    // Both layers get order 10, so between the two the hierarchy decides: Second is the later
    // sibling and lies on top. The returned image is a child of the layer's canvas, which is why
    // the end of the test reaches that canvas through parent().
    auto lifted = [&](const char* name, Color c) -> Image& {
        GameObject& g = UI::CreateElement(group, name);
        Canvas& canvas = g.AddComponent<Canvas>();
        canvas.overrideSorting = true;
        canvas.sortingOrder = 10;
        return FullImage(g, c);
    };
    Image& first = lifted("First", Color(0, 1, 0, 1));
    Image& second = lifted("Second", Color(1, 1, 0, 0.5f));
    GameObject& between = GameObject::Create("Between");
    between.AddComponent<Canvas>().sortingOrder = 5;
    Image& middle = FullImage(between, Color(0, 0, 1, 1));

    // RaycastAll lists the frontmost graphic first, so the expected vectors read from top to
    // bottom.
    auto hits = [] {
        std::vector<Graphic*> h = UI::RaycastAll({360, 640});
        return std::vector<const Graphic*>(h.begin(), h.end());
    };
    using Hits = std::vector<const Graphic*>;
    EXPECT_EQ(hits(), (Hits{&second, &first, &middle, &under}));
    // Turned off and on, a layer joins the canvas list anew; the hierarchy still decides.
    first.gameObject().SetActive(false);
    first.gameObject().SetActive(true);
    EXPECT_EQ(hits(), (Hits{&second, &first, &middle, &under}));

    auto centre = [] {
        auto ctx = RenderContext::CreateOffscreen();
        EXPECT_NE(ctx, nullptr);
        // ASSERT cannot be used in a lambda that returns a value, so a missing context is reported
        // by EXPECT and then left by hand before it is dereferenced.
        if (!ctx) return 0u;
        UI::DrawFrame(*ctx, Color::Black());
        return ctx->Capture().At(360, 640);
    };
    uint32_t p = centre();
    EXPECT_NEAR(static_cast<int>(p & 0xff), 128, 2);  // half yellow over green, nothing of blue
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 255, 2);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xff), 0, 2);

    // The parent's group fades and blocks the lifted layers too.
    fade.alpha = 0;
    // The two settings are separate: alpha governs the drawing and blocksRaycasts the hits, so
    // both are switched off before both are checked.
    fade.blocksRaycasts = false;
    EXPECT_EQ(hits(), (Hits{&middle, &under}));
    EXPECT_EQ(centre() & 0xffffffu, 0xff0000u);  // blue
    // Without the override the layers draw inside their parent, under the later canvas.
    fade.alpha = 1;
    fade.blocksRaycasts = true;
    // Order 10 now has no effect. The layers draw with the outer canvas at 0, so the canvas at 5
    // covers them, yet they stay above the image made before their group.
    first.gameObject().transform().parent()->gameObject().GetComponent<Canvas>()->overrideSorting = false;
    second.gameObject().transform().parent()->gameObject().GetComponent<Canvas>()->overrideSorting = false;
    EXPECT_EQ(hits(), (Hits{&middle, &second, &first, &under}));
}

// The image covers 400 by 800 from the bottom left corner, so (360, 640) and (10, 10) lie inside
// it and (700, 1270) outside. An invisible image must still catch the pointer, as an input lock
// depends on it.
TEST_F(UITest, HitTestingFollowsTheRaycastTargetFlagNotTheAlpha) {
    struct Case {
        const char* name;
        float alpha;
        bool raycastTarget, graphicEnabled;
        Vector2 point;
        bool over;
    };
    const Case cases[] = {
        {"transparent input lock", 0, true, true, {360, 640}, true},
        {"half transparent", 0.5f, true, true, {10, 10}, true},
        {"opaque decoration", 1, false, true, {360, 640}, false},
        {"disabled graphic", 1, true, false, {360, 640}, false},
        {"outside its rectangle", 0, true, true, {700, 1270}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        GameObject& canvas = GameObject::Create("UI");
        canvas.AddComponent<Canvas>();
        Image& img = FullImage(canvas, Color(0, 0, 0, c.alpha));
        img.raycastTarget = c.raycastTarget;
        img.SetEnabled(c.graphicEnabled);
        auto* rt = img.GetComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = {400, 800};
        EXPECT_EQ(UI::IsOverGraphic(c.point), c.over);
    }
}

// The rows break one condition at a time: a sprite without translucent pixels, an alpha of 1, a
// rectangle over the whole screen. While they hold, the clear and the lower image are dropped, 0
// clears and 1 draw; when one fails, both are needed again, 1 and 2.
TEST_F(UITest, AFrameSkipsTheClearAndWhatAnOpaqueFullScreenPictureHides) {
    auto sprite = [](bool opaque) {
        Image2D img(4, 4, Color(0, 1, 0, 1));
        // One translucent pixel among the 16 must be enough for the sprite to count as not opaque.
        if (!opaque) img.At(1, 1) = PackColor(Color(0, 1, 0, 0.5f));
        return std::make_shared<Sprite>(std::move(img));
    };
    struct Case {
        const char* name;
        SpritePtr topSprite;  // none: a fill
        float topAlpha;
        bool fullScreen;
        int clears, draws;
        uint32_t centre;  // the picture a full frame shows there; 0: not checked
    };
    const Case cases[] = {
        {"opaque fill", nullptr, 1, true, 0, 1, 0xffffffffu},
        {"opaque picture", sprite(true), 1, true, 0, 1, 0xff00ff00u},
        {"picture with a see-through pixel", sprite(false), 1, true, 1, 2, 0xff00ff00u},
        {"faded opaque picture", sprite(true), 0.9f, true, 1, 2, 0},
        {"opaque fill not over all the screen", nullptr, 1, false, 1, 2, 0xffffffffu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        GameObject& below = GameObject::Create("Below");
        below.AddComponent<Canvas>().sortingOrder = 0;
        FullImage(below, Color(1, 0, 0, 0.5f));  // needs the background under it
        GameObject& above = GameObject::Create("Above");
        above.AddComponent<Canvas>().sortingOrder = 1;
        Image& top = FullImage(above, Color(1, 1, 1, c.topAlpha));
        top.sprite = c.topSprite;
        // With stretched anchors this makes the image 718 wide, one unit short on either side,
        // which is enough to need what lies below.
        if (!c.fullScreen) top.GetComponent<RectTransform>()->sizeDelta = {-2, 0};

        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        // The test makes no Clear call of its own: whether to clear is DrawFrame's decision, and
        // the counters check it.
        UI::DrawFrame(*ctx, Color::Black());
        EXPECT_EQ(ctx->stats().clears, c.clears);
        EXPECT_EQ(ctx->stats().draws, c.draws);
        if (c.centre) {
            EXPECT_EQ(ctx->Capture().At(360, 640), c.centre);
        }
    }
}

TEST_F(UITest, ChineseTextRasterizesWithTheGameFont) {
    Image2D img = RasterizeText("城堡骑士", 48, Color::White());
    ASSERT_GT(img.width, 100);  // four wide glyphs, not tofu boxes of a missing font
    ASSERT_GT(img.height, 30);
    int inked = 0;
    // Alpha above 128 counts as ink, so faint glyph edges do not. The size checks alone would also
    // pass for blank glyphs.
    for (uint32_t p : img.pixels) inked += (p >> 24) > 128;
    EXPECT_GT(inked, 200);
}

}  // namespace

namespace {

class UIRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }

    static Image& FullScreenImage(GameObject& parent, Color c) {
        GameObject& e = UI::CreateElement(parent, "Image");
        e.GetComponent<RectTransform>()->Stretch();
        Image& img = e.AddComponent<Image>();
        img.color = c;
        return img;
    }
    // Without a render context the result is -1, a count no test expects, so the comparison fails
    // instead of agreeing by chance with 0.
    static int Draws() {
        auto ctx = RenderContext::CreateOffscreen();
        if (!ctx) return -1;
        ctx->ResetStats();
        UI::DrawAll(*ctx);
        return ctx->stats().draws;
    }
};

// Canvases are found through the list they keep of themselves: every way a canvas comes
// and goes must reach it.
TEST_F(UIRegistryTest, CanvasesComeAndGoWithTheirObjectAndComponent) {
    struct Case {
        const char* name;
        // The two must cancel out. They get the object as well as the component, since a row may
        // switch either of them or go on to the parent.
        std::function<void(GameObject&, Canvas&)> hide, show;
    };
    const Case cases[] = {
        {"object deactivated", [](GameObject& g, Canvas&) { g.SetActive(false); },
         [](GameObject& g, Canvas&) { g.SetActive(true); }},
        {"component disabled", [](GameObject&, Canvas& c) { c.SetEnabled(false); },
         [](GameObject&, Canvas& c) { c.SetEnabled(true); }},
        {"parent deactivated",
         [](GameObject& g, Canvas&) { g.transform().parent()->gameObject().SetActive(false); },
         [](GameObject& g, Canvas&) { g.transform().parent()->gameObject().SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        // The canvas hangs under a root of its own so that the last row has a parent to switch
        // off.
        GameObject& root = GameObject::Create("Root");
        GameObject& g = root.CreateChild("Canvas");
        Canvas& canvas = g.AddComponent<Canvas>();
        FullScreenImage(g, Color(1, 0, 0, 1));
        EXPECT_EQ(Draws(), 1);
        EXPECT_TRUE(UI::IsOverGraphic({360, 640}));
        c.hide(g, canvas);
        EXPECT_EQ(Draws(), 0);
        EXPECT_FALSE(UI::IsOverGraphic({360, 640}));
        c.show(g, canvas);
        EXPECT_EQ(Draws(), 1);
        EXPECT_TRUE(UI::IsOverGraphic({360, 640}));
    }
}

TEST_F(UIRegistryTest, ADestroyedOrUnloadedCanvasIsGoneAndACopyDrawsOnItsOwn) {
    GameObject& tmpl = Object::CreateTemplate("Panel");
    tmpl.AddComponent<Canvas>();
    FullScreenImage(tmpl, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(Draws(), 0);  // a template draws nothing
    GameObject& a = Object::Instantiate(tmpl);
    Object::Instantiate(tmpl);
    EXPECT_EQ(Draws(), 2);
    Object::Destroy(a);
    // The count is taken after a frame has run, so that a removal put off until then has happened.
    Engine::Frame(1 / 60.0f);
    EXPECT_EQ(Draws(), 1);
    Engine::Reset();  // everything goes without a disable step
    EXPECT_EQ(Draws(), 0);
}

}  // namespace
