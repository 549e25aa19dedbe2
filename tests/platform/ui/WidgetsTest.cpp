/*
 * Drives the widgets with simulated pointer, wheel and text input and checks clicks, values,
 * callbacks, layout and drawn pixels. Input is fed between Input::BeginFrame and Engine::Frame and
 * the widgets react during that frame, so a tap takes two frames, one held and one released.
 * Engine, input and scene registry are global and are reset around each test. Canvas points have y
 * up on a 720 by 1280 screen, while a capture has row 0 at the top; Pixel converts between them.
 * The scroll list tests add a fixture with rows of 100 units in a view of 300.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/ui/Widgets.h"

namespace {

class WidgetsTest : public ::testing::Test {
protected:
    // Pointer state and scene registry have reset calls of their own, so that a button left held
    // or a scene registered by one test does not reach the next.
    void SetUp() override {
        Engine::Reset();
        Input::Reset();
        SceneManager::ClearRegistry();
    }
    void TearDown() override {
        Engine::Reset();
        Input::Reset();
        SceneManager::ClearRegistry();
    }

    // One frame of the pointer: where it is and whether the button is held.
    static void Frame(Vector2 p, bool held) {
        // BeginFrame comes before the feeds, as it opens the input frame they belong to. Position
        // and button go in together, so a press or release is judged at the point given with it.
        Input::BeginFrame();
        Input::FeedPointerPosition(p);
        Input::FeedMouseButton(0, held);
        Engine::Frame(1 / 60.0f);
    }
    // Takes two engine frames, because a click needs a press seen in one frame and a release seen
    // in a later one.
    static void Tap(Vector2 p) { Press(p), Release(p); }
    static void Press(Vector2 p) { Frame(p, true); }
    static void Release(Vector2 p) { Frame(p, false); }
    static void Type(const std::string& s) {
        // Feeds no pointer event, so the focus stays where the last tap put it. Control characters
        // such as \b and \n travel the same way as letters and are left to the field to interpret.
        Input::BeginFrame();
        Input::FeedText(s);
        Engine::Frame(1 / 60.0f);
    }

    static GameObject& NewCanvas(int order = 0) {
        GameObject& g = GameObject::Create("Canvas");
        g.AddComponent<Canvas>().sortingOrder = order;
        return g;
    }
    // An element at a rectangle of the canvas (x, y from the bottom left).
    static GameObject& Element(GameObject& parent, const char* name, Rect r) {
        GameObject& e = UI::CreateElement(parent, name);
        auto* rt = e.GetComponent<RectTransform>();
        // With anchors and pivot at (0, 0) the position counts from the parent's bottom left
        // corner. That equals canvas coordinates when the parent is a canvas or a full-screen
        // element at the origin; under another parent the rectangle is offset by that parent's
        // corner.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return e;
    }
    static Button& NewButton(GameObject& parent, Rect r, int* clicks) {
        GameObject& e = Element(parent, "Button", r);
        // The image is the graphic that the pointer hits; the button reacts through it.
        e.AddComponent<Image>();
        Button& b = e.AddComponent<Button>();
        // The lambda keeps the pointer, so the counter has to outlive the button's last click.
        // With a null pointer the button gets no subscriber.
        if (clicks) b.onClick.Subscribe([clicks] { ++*clicks; });
        return b;
    }
    static Image2D Draw() {
        auto ctx = RenderContext::CreateOffscreen();
        // Without a render context the callers get an empty image.
        if (!ctx) return {};
        ctx->Clear(Color::Black());
        UI::DrawAll(*ctx);
        return ctx->Capture();
    }
    // A pixel of the capture at canvas coordinates (y up).
    static uint32_t Pixel(const Image2D& img, float x, float y) {
        // Flips y, since the capture counts rows from the top: with a height of 1280, y = 100
        // reads row 1179. Alpha is masked off so that the result compares with the plain colour
        // constants.
        return img.At(static_cast<int>(x), RenderContext::kLogicalHeight - 1 - static_cast<int>(y)) & 0xffffffu;
    }
};

// Red is in the lowest byte, so the hexadecimal digits read blue, green, red from left to right.
constexpr uint32_t kRed = 0x0000ff, kGreen = 0x00ff00, kBlue = 0xff0000, kBlack = 0;

// The offsets are distances of two corners from their anchors. In the first row the left edge is 0
// + 10 and the right edge 720 - 30, so the width is 680; the height is 1280 - 40 - 20 = 1220. In
// the third the anchor is the centre (360, 640), which gives 360 - 50 = 310 and 640 - 25 = 615.
TEST_F(WidgetsTest, OffsetsMoveOneCornerAndKeepTheOther) {
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, offsetMin, offsetMax;
        Rect world;  // inside the 720 x 1280 canvas
    };
    const Case cases[] = {
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 20}, {-30, -40}, {10, 20, 680, 1220}},
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 0}, {0, 1180, 720, 100}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-50, -25}, {50, 25}, {310, 615, 100, 50}},
        {{0, 0}, {0, 0}, {1, 1}, {5, 5}, {15, 25}, {5, 5, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y);
        Engine::Reset();
        GameObject& canvas = NewCanvas();
        auto* rt = UI::CreateElement(canvas, "E").GetComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        // Setting the upper right corner afterwards must leave the lower left one where this call
        // put it, whatever the pivot. An offset that changed size or position alone would move
        // both.
        rt->SetOffsetMin(c.offsetMin);
        rt->SetOffsetMax(c.offsetMax);
        Rect r = rt->WorldRect();
        EXPECT_NEAR(r.x, c.world.x, 1e-3);
        EXPECT_NEAR(r.y, c.world.y, 1e-3);
        EXPECT_NEAR(r.width, c.world.width, 1e-3);
        EXPECT_NEAR(r.height, c.world.height, 1e-3);
        EXPECT_NEAR(rt->offsetMin().x, c.offsetMin.x, 1e-3);
        EXPECT_NEAR(rt->offsetMax().y, c.offsetMax.y, 1e-3);
        EXPECT_NEAR(rt->size().x, c.world.width, 1e-3);
        // Axis 0 is the width. Where the anchors are stretched the call has to take the anchor
        // span into account: the result is 64 wide, not 720 + 64.
        rt->SetSizeWithCurrentAnchors(0, 64);
        EXPECT_NEAR(rt->WorldRect().width, 64, 1e-3);
    }
}

// Alphas multiply on the way down: 0.5 * 0.5 * 255 is about 64. A group that ignores its parents
// starts afresh, so the same pair gives 128, and even a parent at 0 leaves the image at 255.
TEST_F(WidgetsTest, CanvasGroupAlphaMultipliesDownAndNestedGroupsCombine) {
    struct Case {
        float outer, inner;
        bool innerIgnoresParents;
        int level;  // of a white image over black
    };
    const Case cases[] = {
        {1, 1, false, 255}, {0.5f, 1, false, 128}, {0.5f, 0.5f, false, 64}, {0.5f, 0.5f, true, 128}, {0, 1, false, 0}, {0, 1, true, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer << " " << c.inner << " " << c.innerIgnoresParents);
        Engine::Reset();
        GameObject& canvas = NewCanvas();
        GameObject& outer = Element(canvas, "Outer", {0, 0, 720, 1280});
        outer.AddComponent<CanvasGroup>().alpha = c.outer;
        GameObject& inner = Element(outer, "Inner", {0, 0, 720, 1280});
        auto& g = inner.AddComponent<CanvasGroup>();
        g.alpha = c.inner;
        g.ignoreParentGroups = c.innerIgnoresParents;
        Element(inner, "Image", {100, 100, 200, 200}).AddComponent<Image>();
        Image2D img = Draw();
        // Stops here when no context could be made, before a pixel is read from an empty image.
        ASSERT_GT(img.width, 0);
        EXPECT_NEAR(static_cast<int>(Pixel(img, 200, 200) & 0xff), c.level, 2);
    }
}

// Both buttons share one rectangle, so the tap shows where the ray ends. A group that is not
// interactable still stops it, and neither button counts; a group that does not block lets it
// through to the canvas behind. An inner group that ignores its parents is free of both effects.
TEST_F(WidgetsTest, CanvasGroupsDecideWhatReactsAndWhatTheRaysPass) {
    struct Case {
        const char* name;
        bool outerInteractable, outerBlocks, innerInteractable, innerIgnores;
        int topClicks, belowClicks;
    };
    const Case cases[] = {
        {"plain", true, true, true, false, 1, 0},
        {"outer not interactable", false, true, true, false, 0, 0},  // still catches the ray
        {"inner not interactable", true, true, false, false, 0, 0},
        {"inner ignores a locked parent", false, true, true, true, 1, 0},
        {"outer lets rays through", true, false, true, false, 0, 1},
        {"inner ignores the pass-through", true, false, true, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        int below = 0, top = 0;
        GameObject& back = NewCanvas(0);
        NewButton(back, {100, 100, 200, 200}, &below);
        GameObject& front = NewCanvas(1);
        GameObject& outer = Element(front, "Outer", {0, 0, 720, 1280});
        auto& og = outer.AddComponent<CanvasGroup>();
        og.interactable = c.outerInteractable;
        og.blocksRaycasts = c.outerBlocks;
        GameObject& inner = Element(outer, "Inner", {0, 0, 720, 1280});
        auto& ig = inner.AddComponent<CanvasGroup>();
        ig.interactable = c.innerInteractable;
        ig.ignoreParentGroups = c.innerIgnores;
        NewButton(inner, {100, 100, 200, 200}, &top);
        Tap({150, 150});
        EXPECT_EQ(top, c.topClicks);
        EXPECT_EQ(below, c.belowClicks);
    }
}

TEST_F(WidgetsTest, FillAmountIsClampedAndTheDrawnPartFollowsIt) {
    struct Clamp {
        float in, out;
    };
    // NaN needs a row of its own: it compares false with both limits, so a plain pair of range
    // checks would let it through. It has to end as 0.
    for (Clamp c : {Clamp{-1, 0}, Clamp{0.25f, 0.25f}, Clamp{3, 1}, Clamp{NAN, 0}}) {
        Image img;
        img.SetFillAmount(c.in);
        EXPECT_FLOAT_EQ(img.fillAmount(), c.out) << c.in;
    }
    // A 200 x 200 image at (100, 100); points in canvas coordinates.
    struct Case {
        const char* name;
        Image::FillMethod method;
        int origin;
        float amount;
        std::vector<Vector2> filled, empty;
    };
    // A quarter of 200 units is 50, so the horizontal edge lies at x = 150 from the left or 250
    // from the right; the sample points keep at least 5 units away from it. The radial fill starts
    // at the bottom and runs clockwise: a quarter covers the lower left part, three quarters leave
    // the lower right one empty.
    const Case cases[] = {
        {"horizontal from the left", Image::FillMethod::Horizontal, 0, 0.25f, {{105, 200}, {145, 200}}, {{155, 200}, {290, 200}}},
        {"horizontal from the right", Image::FillMethod::Horizontal, 1, 0.25f, {{295, 200}}, {{105, 200}, {245, 200}}},
        {"vertical from the bottom", Image::FillMethod::Vertical, 0, 0.5f, {{200, 105}, {200, 195}}, {{200, 205}, {200, 295}}},
        {"radial quarter from the bottom, clockwise", Image::FillMethod::Radial360, 0, 0.25f, {{120, 120}, {190, 150}},
         {{280, 120}, {120, 280}, {280, 280}}},
        {"radial three quarters", Image::FillMethod::Radial360, 0, 0.75f, {{120, 120}, {120, 280}, {280, 280}}, {{280, 120}}},
        {"nothing", Image::FillMethod::Radial360, 0, 0, {}, {{150, 150}, {250, 250}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        GameObject& canvas = NewCanvas();
        Image& img = Element(canvas, "Gauge", {100, 100, 200, 200}).AddComponent<Image>();
        img.color = Color(0, 1, 0, 1);
        img.type = Image::Type::Filled;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.SetFillAmount(c.amount);
        Image2D shot = Draw();
        for (Vector2 p : c.filled) EXPECT_EQ(Pixel(shot, p.x, p.y), kGreen) << p.x << "," << p.y;
        for (Vector2 p : c.empty) EXPECT_EQ(Pixel(shot, p.x, p.y), kBlack) << p.x << "," << p.y;
    }
}

TEST_F(WidgetsTest, AFilledSpriteShowsOnlyItsFilledPart) {
    Image2D pic(8, 8, Color(1, 0, 0, 1));
    pic.FillRect(4, 0, 4, 8, Color(0, 0, 1, 1));  // left red, right blue
    GameObject& canvas = NewCanvas();
    Image& img = Element(canvas, "Bar", {100, 100, 200, 100}).AddComponent<Image>();
    img.sprite = std::make_shared<Sprite>(std::move(pic));
    img.type = Image::Type::Filled;
    // Half of the 200 units reaches from x = 100 to 200, just the red half of the picture. Were
    // the whole picture squeezed into that part, x = 190 would be blue.
    img.SetFillAmount(0.5f);
    Image2D shot = Draw();
    EXPECT_EQ(Pixel(shot, 110, 150), kRed);
    EXPECT_EQ(Pixel(shot, 190, 150), kRed);  // the picture is cut, not squeezed
    EXPECT_EQ(Pixel(shot, 220, 150), kBlack);
}

TEST_F(WidgetsTest, SlicedCornersKeepTheirSizeWhateverTheRectangle) {
    // 12 x 12: a red 4-pixel frame around green.
    Image2D pic(12, 12, Color(1, 0, 0, 1));
    pic.FillRect(4, 4, 4, 4, Color(0, 1, 0, 1));
    // Shared by both passes: the test's own pointer keeps the sprite alive when the engine reset
    // destroys the first image.
    auto sprite = std::make_shared<Sprite>(std::move(pic));
    for (Rect r : {Rect{100, 100, 300, 120}, Rect{50, 500, 120, 400}}) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height);
        Engine::Reset();
        GameObject& canvas = NewCanvas();
        Image& img = Element(canvas, "Panel", r).AddComponent<Image>();
        img.sprite = sprite;
        img.type = Image::Type::Sliced;
        // Matches the 4-pixel frame painted above. With these borders the corners keep their 4
        // pixels and just the part between them is stretched.
        img.border = {4, 4, 4, 4};
        Image2D shot = Draw();
        // Inside the frame, 3 pixels in: red; 6 pixels in: the middle, green (a plain
        // stretch would make the frame tens of pixels thick).
        EXPECT_EQ(Pixel(shot, r.x + 2, r.y + 2), kRed);
        EXPECT_EQ(Pixel(shot, r.x + r.width - 3, r.y + r.height - 3), kRed);
        EXPECT_EQ(Pixel(shot, r.x + 6, r.y + 6), kGreen);
        EXPECT_EQ(Pixel(shot, r.x + r.width - 7, r.y + r.height / 2), kGreen);
        EXPECT_EQ(Pixel(shot, r.x + r.width / 2, r.y + r.height - 2), kRed);
    }
}

// A square picture in 400 by 100 may be 100 wide at most, so it covers x = 250 to 350. The points
// at 150 and 360 fall on the empty sides.
TEST_F(WidgetsTest, PreserveAspectFitsThePictureInTheMiddle) {
    GameObject& canvas = NewCanvas();
    Image& img = Element(canvas, "Icon", {100, 100, 400, 100}).AddComponent<Image>();
    img.sprite = std::make_shared<Sprite>(Image2D(10, 10, Color(0, 1, 0, 1)));
    img.preserveAspect = true;
    Image2D shot = Draw();
    EXPECT_EQ(Pixel(shot, 300, 150), kGreen);
    EXPECT_EQ(Pixel(shot, 150, 150), kBlack);  // the sides stay empty: 100 wide in the middle
    EXPECT_EQ(Pixel(shot, 360, 150), kBlack);
    // An image with empty sides must not report itself as opaque, or what shows beside the picture
    // could be taken for hidden.
    EXPECT_FALSE(img.Opaque());
}

TEST_F(WidgetsTest, AGradientBlendsAcrossTheGraphic) {
    struct Case {
        Gradient::Direction direction;
        Vector2 fromEnd, toEnd;  // canvas points near each end
    };
    // The vertical gradient begins at the top, the horizontal one at the left. The points lie 5
    // units inside a side of 200, so the near colour is at about 97.5 percent, 249 of 255, and the
    // other at about 6; the limits of 240 and 15 leave some room.
    const Case cases[] = {
        {Gradient::Direction::Vertical, {200, 295}, {200, 105}},
        {Gradient::Direction::Horizontal, {105, 200}, {295, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        Engine::Reset();
        GameObject& canvas = NewCanvas();
        GameObject& e = Element(canvas, "Panel", {100, 100, 200, 200});
        e.AddComponent<Image>();
        auto& g = e.AddComponent<Gradient>();
        g.direction = c.direction;
        g.from = Color(1, 0, 0, 1);
        g.to = Color(0, 0, 1, 1);
        Image2D shot = Draw();
        uint32_t a = Pixel(shot, c.fromEnd.x, c.fromEnd.y), b = Pixel(shot, c.toEnd.x, c.toEnd.y);
        uint32_t mid = Pixel(shot, 200, 200);
        EXPECT_GT(a & 0xff, 240u);
        EXPECT_LT((a >> 16) & 0xff, 15u);
        EXPECT_GT((b >> 16) & 0xff, 240u);
        EXPECT_LT(b & 0xff, 15u);
        EXPECT_NEAR(static_cast<int>(mid & 0xff), 128, 12);
        EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xff), 128, 12);
    }
}

TEST_F(WidgetsTest, ARawImageShowsThePartItsUvRectPicks) {
    Image2D pic(8, 8, Color(1, 0, 0, 1));
    pic.FillRect(4, 0, 4, 8, Color(0, 0, 1, 1));
    GameObject& canvas = NewCanvas();
    RawImage& raw = Element(canvas, "Shot", {100, 100, 200, 100}).AddComponent<RawImage>();
    raw.texture = std::make_shared<Sprite>(std::move(pic));
    Image2D whole = Draw();
    EXPECT_EQ(Pixel(whole, 110, 150), kRed);
    EXPECT_EQ(Pixel(whole, 290, 150), kBlue);
    // The values are x, y, width and height as fractions of the picture, so this starts at column
    // 4 of 8 and takes the remaining 4.
    raw.uvRect = {0.5f, 0, 0.5f, 1};  // the right half stretched over all of it
    Image2D half = Draw();
    EXPECT_EQ(Pixel(half, 110, 150), kBlue);
    EXPECT_EQ(Pixel(half, 290, 150), kBlue);
}

TEST_F(WidgetsTest, AnOutlineRingsTheTextInItsColour) {
    GameObject& canvas = NewCanvas();
    Text& t = Element(canvas, "Title", {100, 500, 400, 100}).AddComponent<Text>();
    t.text = "城堡";
    t.fontSize = 64;
    t.color = Color(1, 1, 1, 1);
    // Counts exact matches over the whole capture, so blended edge pixels are left out. It draws
    // anew on each call and therefore sees the outline added in between.
    auto count = [&](uint32_t rgb) {
        Image2D shot = Draw();
        int n = 0;
        for (uint32_t p : shot.pixels) n += (p & 0xffffff) == rgb;
        return n;
    };
    const int white = count(0xffffff);
    EXPECT_GT(white, 300);
    auto& o = t.gameObject().AddComponent<Outline>();
    o.effectColor = Color(0, 1, 0, 1);
    o.effectDistance = {2, -2};
    EXPECT_GT(count(kGreen), 300);
    // An outline drawn over the letters would eat into their white. The tenth of slack leaves room
    // for edge pixels that blend with another colour once the outline lies behind them.
    EXPECT_NEAR(count(0xffffff), white, white / 10);  // the text itself still on top
}

TEST_F(WidgetsTest, TextWrapsWithinItsWidth) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        bool wrap;
        int minLines, maxLines;
        bool wordsIntact;  // every line break falls at a space
    };
    const Case cases[] = {
        {"Chinese breaks between any two characters", "骑士爬上城堡的高塔，一层又一层，躲开弓箭和滚木。", 200, true, 3, 12, false},
        {"English breaks between words", "the knight climbs the castle tower floor by floor", 200, true, 2, 8, true},
        {"mixed", "骑士 climbs 城堡高塔 floor by floor 一层又一层", 180, true, 2, 10, false},
        {"a word longer than the line is cut", "Supercalifragilisticexpialidocious", 120, true, 2, 10, false},
        {"overflow keeps one line", "骑士爬上城堡的高塔，一层又一层", 100, false, 1, 1, false},
        {"line breaks in the text", "第一行\n第二行\n第三行", 600, true, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The widths in the table are for this font size of 32; another size would change how many
        // lines come out.
        std::vector<Text::Line> lines = UI::WrapText(c.text, 32, c.width, c.wrap);
        EXPECT_GE(static_cast<int>(lines.size()), c.minLines);
        EXPECT_LE(static_cast<int>(lines.size()), c.maxLines);
        std::string joined;
        for (const Text::Line& l : lines) {
            if (c.wrap) {
                EXPECT_LE(l.width, c.width) << l.text;
            }
            EXPECT_EQ(l.width, MeasureTextWidth(l.text, 32));
            // begin is a byte offset into the UTF-8 source, not a character index. Together with
            // the text it must name the same bytes again, as a caller mapping a line back to the
            // source needs.
            EXPECT_EQ(c.text.compare(l.begin, l.text.size(), l.text), 0) << "line offset of " << l.text;
            joined += l.text;
        }
        // Nothing lost but the spaces and breaks the lines were cut at.
        std::string bare;
        for (char ch : c.text)
            if (ch != ' ' && ch != '\n') bare += ch;
        // Just spaces are removed here, while line breaks go from the source as well. A line break
        // left inside a wrapped line would therefore show up as a difference.
        std::string joinedBare;
        for (char ch : joined)
            if (ch != ' ') joinedBare += ch;
        EXPECT_EQ(joinedBare, bare);
        if (c.wordsIntact)
            for (size_t i = 0; i + 1 < lines.size(); ++i) {
                // The byte just after a line must be a space, or the break fell inside a word. The
                // last line is left out, as the source ends there.
                size_t end = lines[i].begin + lines[i].text.size();
                EXPECT_EQ(c.text[end], ' ') << lines[i].text;
            }
    }
    // Closing punctuation stays on the line of the character before it.
    for (float w = 60; w < 400; w += 7)
        for (const Text::Line& l : UI::WrapText("一二三四五六七，八九十。甲乙丙丁！", 32, w, true))
            EXPECT_NE(l.text.rfind("，", 0), 0u) << w;
}

TEST_F(WidgetsTest, WrappedChineseTextInksOnlyInsideItsRectangle) {
    GameObject& canvas = NewCanvas();
    Text& t = Element(canvas, "Text", {100, 400, 240, 400}).AddComponent<Text>();
    t.text = "骑士爬上城堡的高塔，一层又一层，躲开弓箭和滚木。";
    t.fontSize = 36;
    t.horizontalOverflow = HorizontalWrapMode::Wrap;
    t.alignment = TextAnchor::UpperLeft;
    Image2D shot = Draw();
    int inside = 0, outside = 0, rows = 0;
    for (int y = 0; y < shot.height; ++y) {
        bool rowInk = false;
        for (int x = 0; x < shot.width; ++x)
            if ((shot.At(x, y) & 0xff) > 100) {
                // The rectangle spans x = 100 to 100 + 240 = 340. The sides are what wrapping has
                // to respect; ink above or below is not tested.
                bool in = x >= 100 && x < 340;
                (in ? inside : outside)++;
                rowInk = true;
            }
        // Adds one for a pixel row with ink. A single line of size 36 could not reach more than
        // 108 such rows, so the count shows that the text did wrap.
        rows += rowInk;
    }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(rows, 36 * 3);  // several lines
}

TEST_F(WidgetsTest, BestFitShrinksTheTextUntilItFits) {
    GameObject& canvas = NewCanvas();
    Text& t = Element(canvas, "Text", {0, 0, 200, 50}).AddComponent<Text>();
    t.text = "城堡骑士城堡骑士城堡骑士";
    t.resizeTextForBestFit = true;
    t.resizeTextMinSize = 8;
    t.resizeTextMaxSize = 60;
    // The result must be the largest size that fits and not merely one that does: at this size the
    // text is within 200, at one more it is not.
    int size = t.SizeFor(t.GetComponent<RectTransform>()->WorldRect());
    EXPECT_LT(size, 60);
    EXPECT_LE(MeasureTextWidth(t.text, size), 200);
    EXPECT_GT(MeasureTextWidth(t.text, size + 1), 200);
}

// The button covers 100 to 200 in both directions, so (500, 500) is outside. The press and the
// release each have to be over it; one of them alone gives no click.
TEST_F(WidgetsTest, AClickIsAPressAndAReleaseOverTheSameButton) {
    struct Case {
        const char* name;
        Vector2 down, up;
        bool interactable;
        int clicks;
    };
    const Case cases[] = {
        {"over and over", {150, 150}, {160, 160}, true, 1},
        {"released outside", {150, 150}, {500, 500}, true, 0},
        {"pressed outside", {500, 500}, {150, 150}, true, 0},
        {"not interactable", {150, 150}, {150, 150}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        int clicks = 0;
        GameObject& canvas = NewCanvas();
        Button& b = NewButton(canvas, {100, 100, 100, 100}, &clicks);
        b.interactable = c.interactable;
        Press(c.down);
        EXPECT_EQ(clicks, 0);  // not on the press
        Release(c.up);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// Being switched off has to drop the press. Otherwise the release, which lands on the button once
// it is active again, would complete a click begun before. The last tap shows that the button
// still works afterwards.
TEST_F(WidgetsTest, AButtonSwitchedOffWhileHeldDoesNotClick) {
    int clicks = 0;
    GameObject& canvas = NewCanvas();
    Button& b = NewButton(canvas, {100, 100, 100, 100}, &clicks);
    Press({150, 150});
    b.gameObject().SetActive(false);
    Frame({150, 150}, true);
    b.gameObject().SetActive(true);
    Release({150, 150});
    EXPECT_EQ(clicks, 0);
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, APressedButtonLooksPressedUntilReleased) {
    GameObject& canvas = NewCanvas();
    Button& tint = NewButton(canvas, {100, 100, 100, 100}, nullptr);
    Button& scale = NewButton(canvas, {300, 100, 100, 100}, nullptr);
    scale.transition = Selectable::Transition::Scale;
    // A frame runs first so that the widgets apply their normal state before it is read.
    Engine::Frame(1 / 60.0f);
    Image* img = tint.GetComponent<Image>();
    // Packed colours are compared, so float differences too small for 8 bits do not matter.
    EXPECT_EQ(PackColor(img->stateTint), PackColor(tint.normalColor));
    Press({150, 150});
    EXPECT_EQ(PackColor(img->stateTint), PackColor(tint.pressedColor));
    Release({150, 150});
    EXPECT_EQ(PackColor(img->stateTint), PackColor(tint.normalColor));
    Press({350, 150});
    EXPECT_NEAR(scale.transform().localScale().x, scale.pressedScale, 1e-5);
    // Released away from the button: the pressed look has to go even though this is no click.
    Release({600, 600});
    EXPECT_NEAR(scale.transform().localScale().x, 1, 1e-5);
    tint.interactable = false;
    // The new tint is applied during a frame, so a change of interactable shows after the next
    // one.
    Engine::Frame(1 / 60.0f);
    EXPECT_EQ(PackColor(img->stateTint), PackColor(tint.disabledColor));
}

// The click handler runs in the middle of pointer handling, and each row takes away something that
// handling may still be using: the object, its canvas or the scene.
TEST_F(WidgetsTest, AButtonMayRemoveItselfOrLoadASceneInItsClick) {
    struct Case {
        const char* name;
        std::function<void(Button&)> onClick;
    };
    const Case cases[] = {
        {"destroys its object", [](Button& b) { Object::Destroy(b.gameObject()); }},
        {"deactivates its object", [](Button& b) { b.gameObject().SetActive(false); }},
        {"destroys itself and its canvas", [](Button& b) { Object::Destroy(b.transform().root().gameObject()); }},
        {"loads a scene", [](Button&) { SceneManager::LoadScene("Other"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        SceneManager::RegisterScene("Start", [](Scene&) {});
        SceneManager::RegisterScene("Other", [](Scene& s) { s.CreateRoot("Fresh"); });
        SceneManager::LoadScene("Start");
        int clicks = 0, lowerClicks = 0;
        GameObject& canvas = NewCanvas();
        // Lies at the same rectangle below the pressed button. When the upper one vanishes in its
        // click, the same release must not fall through to this one.
        NewButton(canvas, {100, 100, 100, 100}, &lowerClicks);  // under the pressed one
        Button& b = NewButton(canvas, {100, 100, 100, 100}, nullptr);
        b.onClick.Subscribe([&clicks, &b, &c] {
            // Counted before the action, so the number stands whatever the action does to the
            // button.
            ++clicks;
            c.onClick(b);
        });
        Tap({150, 150});
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(lowerClicks, 0);
        // Gives a delayed destruction or scene load time to happen. The second tap then meets the
        // state left behind, and the removed button must not count again.
        Engine::RunFrames(2);
        Tap({150, 150});  // whatever is left there now, nothing goes wrong
        EXPECT_EQ(clicks, 1);
    }
}

TEST_F(WidgetsTest, ToggleReportsOnlyRealChanges) {
    GameObject& canvas = NewCanvas();
    GameObject& e = Element(canvas, "Toggle", {100, 100, 80, 80});
    e.AddComponent<Image>();
    Toggle& t = e.AddComponent<Toggle>();
    Image& check = Element(e, "Check", {100, 100, 40, 40}).AddComponent<Image>();
    check.raycastTarget = false;
    t.graphic = &check;
    // Two events are expected: the first SetIsOn and the tap. Setting true again changes nothing,
    // the WithoutNotify call is silent, and the later SetIsOn(false) finds the toggle already off.
    std::vector<bool> events;
    t.onValueChanged.Subscribe([&](bool on) { events.push_back(on); });
    t.SetIsOn(true);
    t.SetIsOn(true);
    t.SetIsOnWithoutNotify(false);
    // The check mark follows the value also when the change was silent.
    EXPECT_FALSE(check.enabled());
    t.SetIsOn(false);
    Tap({120, 120});
    EXPECT_EQ(events, (std::vector<bool>{true, true}));
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(check.enabled());
    t.interactable = false;
    Tap({120, 120});
    EXPECT_TRUE(t.isOn());
}

TEST_F(WidgetsTest, AToggleGroupKeepsOneOn) {
    GameObject& canvas = NewCanvas();
    auto& group = canvas.AddComponent<ToggleGroup>();
    Toggle* toggles[3];
    std::vector<std::pair<int, bool>> events;
    for (int i = 0; i < 3; ++i) {
        // The toggles start at x = 100, 200 and 300 and are 80 wide, so the taps at 120 and 220
        // hit the first and the second.
        GameObject& e = Element(canvas, "Toggle", {100.0f + 100 * i, 100, 80, 80});
        e.AddComponent<Image>();
        toggles[i] = &e.AddComponent<Toggle>();
        toggles[i]->SetGroup(&group);
        toggles[i]->onValueChanged.Subscribe([&events, i](bool on) { events.emplace_back(i, on); });
    }
    Tap({120, 120});
    Tap({220, 120});
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    Tap({220, 120});  // the one on cannot be switched off
    EXPECT_TRUE(toggles[1]->isOn());
    // The one switched off hears it before the one switched on.
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {1, true}}));
    // Lifts the rule that one stays on: the same tap that was refused before now leaves the group
    // with none.
    group.allowSwitchOff = true;
    Tap({220, 120});
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(WidgetsTest, SliderValuesStayInTheRange) {
    struct Case {
        float min, max;
        bool whole;
        float set, value;
    };
    // Values are clamped and, with wholeNumbers, rounded: 3.6 becomes 4 and 12 becomes 10. NaN
    // ends at the minimum. In the last row the limits are reversed, and 20 still comes out as 10.
    const Case cases[] = {
        {0, 1, false, 0.3f, 0.3f}, {0, 1, false, -2, 0},  {0, 1, false, 7, 1},    {0, 10, true, 3.6f, 4},
        {0, 10, true, 12, 10},     {2, 5, true, 2.4f, 2}, {0, 1, false, NAN, 0}, {10, 0, false, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.set);
        Engine::Reset();
        GameObject& canvas = NewCanvas();
        Slider& s = Element(canvas, "Slider", {100, 100, 400, 40}).AddComponent<Slider>();
        s.minValue = c.min;
        s.maxValue = c.max;
        s.wholeNumbers = c.whole;
        // Puts the value at the row's minimum without an event, since a value left from the
        // default range could lie outside the new one.
        s.SetValueWithoutNotify(c.min);
        int events = 0;
        s.onValueChanged.Subscribe([&](float) { ++events; });
        const float before = s.value();
        s.SetValue(c.set);
        EXPECT_FLOAT_EQ(s.value(), c.value);
        // The event depends on the value after clamping, not on the argument: setting -2 on a
        // slider at 0 leaves it at 0 and reports nothing.
        EXPECT_EQ(events, s.value() != before ? 1 : 0);
        s.SetValue(c.set);
        EXPECT_LE(events, 1);  // the same value again: no event
    }
}

TEST_F(WidgetsTest, DraggingTheSliderHandleSetsTheValue) {
    GameObject& canvas = NewCanvas();
    GameObject& e = Element(canvas, "Slider", {100, 100, 400, 40});
    e.AddComponent<Image>();
    Slider& s = e.AddComponent<Slider>();
    s.minValue = 0;
    s.maxValue = 10;
    s.wholeNumbers = true;
    GameObject& area = UI::CreateElement(e, "Handle Slide Area");
    // Stretched over the slider, so the handle can travel the full 400 units from x = 100 to 500.
    area.GetComponent<RectTransform>()->Stretch();
    GameObject& handle = UI::CreateElement(area, "Handle");
    handle.GetComponent<RectTransform>()->sizeDelta = {30, 40};
    handle.AddComponent<Image>();
    s.handleRect = handle.GetComponent<RectTransform>();
    std::vector<float> values;
    s.onValueChanged.Subscribe([&](float v) { values.push_back(v); });
    // At 10 of 400 units the value would be 0.25, which rounds to 0. That is the value already
    // held, so the press gives no event and the list starts with 5.
    Press({110, 120});  // the left end
    Frame({300, 120}, true);
    Frame({400, 120}, true);
    Release({400, 120});
    EXPECT_FLOAT_EQ(s.value(), 8);  // 7.5 rounded
    EXPECT_EQ(values, (std::vector<float>{5, 8}));
    // The handle is 30 wide, so adding 15 gives its centre. It follows the rounded value 8, at x =
    // 420, and not the pointer at 400.
    EXPECT_NEAR(handle.GetComponent<RectTransform>()->WorldRect().x + 15, 100 + 400 * 0.8f, 1e-3);
}

TEST_F(WidgetsTest, AnInputFieldTakesTypedTextUpToItsLimit) {
    GameObject& canvas = NewCanvas();
    GameObject& e = Element(canvas, "Input", {100, 100, 400, 60});
    e.AddComponent<Image>();
    InputField& f = e.AddComponent<InputField>();
    Text& t = Element(e, "Text", {100, 100, 400, 60}).AddComponent<Text>();
    t.raycastTarget = false;
    Text& ph = Element(e, "Placeholder", {100, 100, 400, 60}).AddComponent<Text>();
    ph.raycastTarget = false;
    f.textComponent = &t;
    f.placeholder = &ph;
    // Set before any typing. Both ways in, typed text and SetText, have to obey it, and both are
    // tried below.
    f.characterLimit = 4;
    std::vector<std::string> changes, ends, submits;
    f.onValueChanged.Subscribe([&](const std::string& s) { changes.push_back(s); });
    f.onEndEdit.Subscribe([&](const std::string& s) { ends.push_back(s); });
    f.onSubmit.Subscribe([&](const std::string& s) { submits.push_back(s); });

    Type("ignored");  // not focused
    EXPECT_EQ(f.text(), "");
    Tap({150, 120});
    EXPECT_TRUE(f.isFocused());
    EXPECT_TRUE(Input::textInputWanted());
    Type("你好");
    EXPECT_FALSE(ph.enabled());
    // A composition is shown in the text component but is not yet part of the value, so it neither
    // appears in text() nor causes a change event.
    Input::FeedComposition("ni");  // the input method's unfinished word shows in place
    Type("");
    EXPECT_EQ(t.text, "你好ni");
    EXPECT_EQ(f.text(), "你好");
    Input::FeedComposition("");
    // Two characters of the four are taken, so a and b fit and c is dropped. The rest of the input
    // is kept instead of being refused as a whole.
    Type("abc");  // one over the limit
    EXPECT_EQ(f.text(), "你好ab");
    EXPECT_EQ(t.text, "你好ab");
    EXPECT_GE(t.caretPosition, 0);
    {
        // The caret blinks after the text.
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        ctx->Clear(Color::Black());
        Rect tr = t.GetComponent<RectTransform>()->WorldRect();
        // Left alignment makes the text start at the rectangle's left edge, so its end, and with
        // it the caret, can be computed from the measured width.
        t.alignment = TextAnchor::MiddleLeft;
        t.caretColor = Color(1, 0, 1, 1);
        UI::DrawAll(*ctx);
        Image2D shot = ctx->Capture();
        float x = tr.x + MeasureTextWidth(t.text, t.fontSize) + 1;
        // The caret is on for the first half of each second of unscaled time. Computing the phase
        // here lets the check hold in either half, whatever time earlier frames have reached.
        const bool blinkOn = std::fmod(Time::unscaledTime(), 1.0f) < 0.5f;
        EXPECT_EQ(Pixel(shot, x, tr.y + tr.height / 2) == 0xff00ffu, blinkOn);
    }
    // Three deletions in one frame remove whole characters and give a single change event, as the
    // list of changes below shows.
    Type("\b\b\b");
    EXPECT_EQ(f.text(), "你");
    // The line break is not stored in the text. It submits, ends the edit and gives up the focus,
    // which also closes the text input and sets the caret position to -1.
    Type("们\n");
    EXPECT_EQ(submits, (std::vector<std::string>{"你们"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"你们"}));
    EXPECT_FALSE(f.isFocused());
    EXPECT_FALSE(Input::textInputWanted());
    EXPECT_EQ(t.caretPosition, -1);
    EXPECT_EQ(changes, (std::vector<std::string>{"你好", "你好ab", "你", "你们"}));

    f.SetText("名字");
    // The same text again is no change, so the count stays at 5.
    f.SetText("名字");
    EXPECT_EQ(changes.back(), "名字");
    EXPECT_EQ(changes.size(), 5u);
    // Six characters are cut to the limit of four, and the change is reported, which makes six
    // events. The silent setter after it adds none.
    f.SetText("一二三四五六");
    EXPECT_EQ(f.text(), "一二三四");
    f.SetTextWithoutNotify("");
    EXPECT_EQ(changes.size(), 6u);
    EXPECT_TRUE(ph.enabled());

    Tap({150, 120});
    // Losing the focus ends the edit and reports it even though nothing was typed.
    Tap({600, 600});  // elsewhere: the edit ends
    EXPECT_FALSE(f.isFocused());
    EXPECT_EQ(ends.size(), 2u);
}

// The limit counts UTF-16 units, as the phone's field and the word mask do: a character
// outside the basic plane takes two and is never cut in half.
TEST_F(WidgetsTest, AnInputFieldsLimitCountsACharacterOutsideTheBasicPlaneTwice) {
    const std::string ext = "\xF0\xA0\x80\x80";  // U+20000
    // With limit 4, two letters and the pair make 2 + 2 units and fit; three letters leave one
    // unit, so the pair is dropped whole. With limit 1 the letter behind the pair is dropped too,
    // though it would fit alone. A limit of 0 means no limit.
    struct Case {
        int limit;
        std::string typed, kept;
    } cases[] = {
        {4, "ab" + ext, "ab" + ext},       // exactly full
        {4, "abc" + ext, "abc"},           // one unit left: the pair does not fit
        {4, "ab" + ext + "c", "ab" + ext},  // nothing after a full field
        {3, ext + ext, ext},
        {1, ext + "a", ""},                // what does not fit stops the text there
        {2, "你" + ext, "你"},
        {0, "abc" + ext + ext, "abc" + ext + ext},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        Engine::Reset();
        GameObject& canvas = NewCanvas();
        GameObject& e = Element(canvas, "Input", {100, 100, 400, 60});
        e.AddComponent<Image>();
        InputField& f = e.AddComponent<InputField>();
        f.characterLimit = c.limit;
        Tap({150, 120});
        Type(c.typed);
        EXPECT_EQ(f.text(), c.kept);
        // The same text set from code has to be cut at the same place as when typed.
        f.SetText(c.typed);
        EXPECT_EQ(f.text(), c.kept);
    }
}

// Checks Engine::Reset alone, without the Input::Reset of the fixture: the focused field goes away
// with the engine and has to close the text input and clear the selection on its way.
TEST_F(WidgetsTest, AResetClosesTheTextInputOfAFocusedField) {
    GameObject& canvas = NewCanvas();
    GameObject& e = Element(canvas, "Input", {100, 100, 400, 60});
    e.AddComponent<Image>();
    e.AddComponent<InputField>();
    Tap({150, 120});
    ASSERT_TRUE(Input::textInputWanted());
    Engine::Reset();
    EXPECT_FALSE(Input::textInputWanted());
    EXPECT_EQ(UI::selected(), nullptr);
}

TEST_F(WidgetsTest, AnInputFieldRemovedInItsSubmitIsSafe) {
    for (bool destroy : {true, false}) {
        Engine::Reset();
        GameObject& canvas = NewCanvas();
        GameObject& e = Element(canvas, "Input", {100, 100, 400, 60});
        e.AddComponent<Image>();
        InputField& f = e.AddComponent<InputField>();
        int ends = 0;
        // The edit must end just once, although both the submit and the removal of the focused
        // field are reasons to end it.
        f.onEndEdit.Subscribe([&](const std::string&) { ++ends; });
        // The field is taken away while it is still handling the line break, either by destruction
        // or by being switched off, so what it does after this callback must cope with that.
        f.onSubmit.Subscribe([&](const std::string&) {
            if (destroy) Object::Destroy(e);
            else e.SetActive(false);
        });
        Tap({150, 120});
        Type("ok\n");
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(Input::textInputWanted());
        Engine::RunFrames(2);
    }
}

// Builds a list of 1000 rows whose fill callback records the index and writes it into the cell's
// name. Rows can then compare three things for a live cell: the index the list reports, the name
// it was dressed with and the place it was laid out at.
class ScrollListTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        GameObject& canvas = NewCanvas();
        GameObject& view = Element(canvas, "List", {100, 100, 400, 300});
        view.AddComponent<Image>();
        list = &view.AddComponent<ScrollList>();
        GameObject& cell = Object::CreateTemplate("Cell");
        cell.AddComponent<RectTransform>();
        cell.AddComponent<Image>();
        Text& label = UI::CreateElement(cell, "Label").AddComponent<Text>();
        label.raycastTarget = false;
        list->cellTemplate = &cell;
        list->cellHeight = 100;
        // With no spacing a row starts at index * 100, the formula the tests compute with. inertia
        // is off so that an offset stays where a drag left it.
        list->spacing = 0;
        list->inertia = false;
        // A cell is dressed again for another row when it is reused, so a callback has to set
        // whatever depends on the index.
        list->onFillCell = [this](GameObject& g, int index) {
            fills.push_back(index);
            g.SetName(std::to_string(index));
        };
        // Comes last, because it lays out the cells at once: template, height and callback have to
        // be in place. The tests find three filled rows without running a frame.
        list->SetItemCount(1000);
    }
    // Each live cell's row, checked against its name and its place in the view.
    std::vector<int> Rows() {
        std::vector<int> rows;
        const Rect view = list->GetComponent<RectTransform>()->WorldRect();
        for (auto [obj, index] : list->Cells()) {
            // A negative index marks a spare cell, kept for reuse but showing no row.
            if (index < 0) continue;
            EXPECT_EQ(obj->name(), std::to_string(index));
            Rect r = obj->GetComponent<RectTransform>()->WorldRect();
            // The left side is how far the cell's top lies below the view's top. Row 2 at offset
            // 50 has to be 150 below, and row 0 sticks out above with -50.
            EXPECT_NEAR(view.y + view.height - (r.y + r.height), index * 100 - list->scrollOffset(), 1e-3);
            EXPECT_NEAR(r.width, view.width, 1e-3);
            rows.push_back(index);
        }
        // Cells are listed in no row order once they have been reused, so the indices are sorted
        // for the comparison.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    ScrollList* list = nullptr;
    std::vector<int> fills;
};

TEST_F(ScrollListTest, OnlyTheRowsInViewHaveCells) {
    EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(fills, (std::vector<int>{0, 1, 2}));
    // The view now shows 50 to 350 of the content, which touches rows 0 to 3. The three rows
    // already there keep their cells and are not filled again.
    list->SetScrollOffset(50);  // half a row off the top: four in view
    EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(fills.size(), 4u);  // only the new row filled
}

TEST_F(ScrollListTest, CellsAreReusedAsTheListScrolls) {
    list->SetScrollOffset(50);
    std::vector<GameObject*> before;
    for (auto [obj, index] : list->Cells()) before.push_back(obj);
    // Row 500 starts at 50000, a whole row at the top, so three cells are enough and the fourth
    // becomes the spare. The jump must still not create or drop a cell.
    list->ScrollToIndex(500);
    EXPECT_EQ(Rows(), (std::vector<int>{500, 501, 502}));
    std::vector<GameObject*> after;
    for (auto [obj, index] : list->Cells()) after.push_back(obj);
    EXPECT_EQ(after, before);  // the same four cells, one spare
    fills.clear();
    // Rows 501 and 502 stay in view with their cells; the cell of row 500 leaves, and just row 503
    // has to be filled.
    list->SetScrollOffset(50100);  // one row further
    EXPECT_EQ(Rows(), (std::vector<int>{501, 502, 503}));
    EXPECT_EQ(fills, (std::vector<int>{503}));
}

// The callback may hide its cell, and the list must respect that as long as the cell shows the
// same row. Once the cell goes to another row it has to be visible again before it is filled.
TEST_F(ScrollListTest, ARowItsFillHidStaysHiddenUntilItsCellMovesOn) {
    list->onFillCell = [this](GameObject& g, int index) {
        fills.push_back(index);
        g.SetName(std::to_string(index));
        if (index == 1) g.SetActive(false);
    };
    list->ReloadData(1000);
    auto shown = [&] {
        std::vector<int> rows;
        for (auto [obj, index] : list->Cells())
            if (index >= 0 && obj->activeSelf()) rows.push_back(index);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(shown(), (std::vector<int>{0, 2}));
    // Shows 60 to 360, so row 3 comes in. Laying out anew must not switch the hidden cell on,
    // since row 1 is not filled again.
    list->SetScrollOffset(60);  // row 1 still in view, its cell untouched
    EXPECT_EQ(shown(), (std::vector<int>{0, 2, 3}));
    // The cells, including the one hidden for row 1, now serve other rows, and all three in view
    // have to show.
    list->ScrollToIndex(300);
    EXPECT_EQ(shown(), (std::vector<int>{300, 301, 302}));
    fills.clear();
    list->ReloadData(1000);  // back at the top: every row dressed again
    EXPECT_FLOAT_EQ(list->scrollOffset(), 0);
    EXPECT_EQ(shown(), (std::vector<int>{0, 2}));
    std::sort(fills.begin(), fills.end());
    EXPECT_EQ(fills, (std::vector<int>{0, 1, 2}));
}

TEST_F(ScrollListTest, ScrollingStopsAtBothEnds) {
    list->ScrollToIndex(999);
    // Row 999 cannot come to the top. The last offset is the content height less the view, 100000
    // - 300 = 99700, where rows 997 to 999 fill the view.
    EXPECT_FLOAT_EQ(list->scrollOffset(), 1000 * 100 - 300);
    EXPECT_EQ(Rows(), (std::vector<int>{997, 998, 999}));
    list->SetScrollOffset(-40);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 0);
    // Two rows take 200 of the 300 units, so the scroll range must be 0 and not -100.
    list->SetItemCount(2);  // shorter than the view: nothing to scroll
    EXPECT_FLOAT_EQ(list->maxScroll(), 0);
    EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));
    list->SetItemCount(0);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ScrollListTest, TenThousandRowsMakeOnlyTheCellsInView) {
    fills.clear();
    list->ReloadData(10000);
    EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2}));
    // A drag through the whole list, a screen at a time: the cells stay the few made for the view.
    for (int i = 0; i < 40; ++i) {
        // A step of 25000 passes 250 rows, and 40 steps add up to 1000000. The last one is cut at
        // 10000 * 100 - 300 = 999700.
        list->SetScrollOffset(list->scrollOffset() + 25000);
        Engine::Frame(1 / 60.0f);
    }
    EXPECT_EQ(Rows(), (std::vector<int>{9997, 9998, 9999}));
    EXPECT_LE(list->Cells().size(), 4u);
    // Counts the objects under the content as well, since cells created but forgotten by the list
    // would not show in Cells().
    EXPECT_LE(list->content()->transform().childCount(), 4);
    // Three rows at the start and three after each of the 40 jumps make 123. Filling the rows
    // skipped in between would go far beyond 200.
    EXPECT_LT(fills.size(), 200u);  // only rows that came into view were filled
}

// Dragging up raises the offset one to one: from y = 200 to 350 gives 150, which shows rows 1 to
// 4. The wheel turned by a positive amount lowers it.
TEST_F(ScrollListTest, DragAndWheelScroll) {
    Press({300, 200});
    Frame({300, 230}, true);
    Frame({300, 350}, true);  // 150 up
    Release({300, 350});
    EXPECT_FLOAT_EQ(list->scrollOffset(), 150);
    EXPECT_EQ(Rows(), (std::vector<int>{1, 2, 3, 4}));
    Input::BeginFrame();
    Input::FeedPointerPosition({300, 200});
    Input::FeedScroll(1);  // away from the user: back up
    Engine::Frame(1 / 60.0f);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 150 - list->wheelStep);
    // Dragging past the top stops there.
    Press({300, 300});
    // Pulls down by 200, more than the offset left after the wheel step, so the result has to be
    // cut at 0.
    Frame({300, 100}, true);
    Release({300, 100});
    EXPECT_FLOAT_EQ(list->scrollOffset(), 0);
}

TEST_F(ScrollListTest, AButtonInACellClicksOnATapButNotOnADrag) {
    int clicks = 0;
    list->onFillCell = [&](GameObject& g, int index) {
        g.SetName(std::to_string(index));
        // Cells are reused and filled repeatedly, so the button is added just the first time.
        // Without the test a cell would gather more with each fill.
        if (!g.GetComponent<Button>()) g.AddComponent<Button>().onClick.Subscribe([&clicks] { ++clicks; });
    };
    // Cells were already filled in SetUp with the old callback; this dresses them again so that
    // they get their buttons.
    list->Refresh();
    Tap({300, 350});
    EXPECT_EQ(clicks, 1);
    // Row 0 moves up with the pointer to 330..430, so the release at 380 is still over the pressed
    // button. It is the drag that has to cancel the click, not a release elsewhere.
    Press({300, 350});
    Frame({300, 380}, true);
    Release({300, 380});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 30);
}

TEST_F(ScrollListTest, AFillCallbackMayResizeOrRemoveTheList) {
    list->onFillCell = [this](GameObject& g, int index) {
        g.SetName(std::to_string(index));
        // Calls back into the list while it is still laying out. The row being dressed no longer
        // exists after this, so the layout has to go by the new count and must not leave a cell
        // for row 2.
        if (index == 2) list->SetItemCount(2);  // the data shrank while a row was dressed
    };
    list->Refresh();
    EXPECT_EQ(list->itemCount(), 2);
    EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));
    int fillsAfter = 0;
    // The second callback switches off and destroys the list that is calling it, the hardest case
    // for the code that continues after the fill.
    list->onFillCell = [this, &fillsAfter](GameObject&, int) {
        ++fillsAfter;
        list->gameObject().SetActive(false);
        Object::Destroy(list->gameObject());
    };
    list->SetItemCount(1000);
    EXPECT_GE(fillsAfter, 1);
    // The list is used once more before a frame has run, while its object is destroyed but not yet
    // gone. The frames after it carry out the removal.
    list->ScrollToIndex(100);
    Engine::RunFrames(2);
}

TEST_F(ScrollListTest, ACopyOfALiveListMakesCellsOfItsOwn) {
    // The list is copied with its content and the cells it has made, so the copy begins with
    // children that its own layout did not create.
    GameObject& copy = Object::Instantiate(list->gameObject(), list->transform().parent());
    Engine::RunFrames(2);
    auto* other = copy.GetComponent<ScrollList>();
    ASSERT_NE(other->content(), nullptr);
    EXPECT_NE(other->content(), list->content());
    // Only the cells it lays out itself: the copied ones went.
    EXPECT_EQ(other->content()->transform().childCount(), 3);
    EXPECT_EQ(other->Cells().size(), 3u);
    // The original must keep its three cells; clearing the copied ones must not touch those of the
    // source.
    EXPECT_EQ(list->content()->transform().childCount(), 3);
}

// At offset 50 row 0 spans y = 350 to 450, while the view ends at 400. At 420 the cell exists but
// must neither draw nor catch the pointer; at 380 it does both.
TEST_F(ScrollListTest, CellsOutsideTheViewAreClippedForDrawingAndThePointer) {
    list->SetScrollOffset(50);
    // Row 0 sticks out above the view by 50; the pointer there misses it.
    EXPECT_FALSE(UI::IsOverGraphic({300, 420}));
    EXPECT_TRUE(UI::IsOverGraphic({300, 380}));
    Image2D shot = Draw();
    EXPECT_EQ(Pixel(shot, 300, 420), kBlack);
    EXPECT_NE(Pixel(shot, 300, 380), kBlack);
}

TEST_F(WidgetsTest, AnInputLockBlocksTheButtonsBelowEvenWhenTransparent) {
    int clicks = 0;
    GameObject& canvas = NewCanvas();
    NewButton(canvas, {100, 100, 100, 100}, &clicks);
    InputLock::SetLocked(true);
    EXPECT_TRUE(InputLock::locked());
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    // Far from the button, so the lock has to cover the whole screen.
    EXPECT_TRUE(UI::IsOverGraphic({700, 1270}));
    Image2D shot = Draw();
    EXPECT_EQ(Pixel(shot, 400, 400), kBlack);  // it draws nothing
    // A press begun before the lock does not click after it.
    InputLock::SetLocked(false);
    // The press reaches the button, but the lock is on top when the release comes. The button has
    // to forget the press, so lifting the lock afterwards gives no late click.
    Press({150, 150});
    InputLock::SetLocked(true);
    Release({150, 150});
    InputLock::SetLocked(false);
    EXPECT_EQ(clicks, 0);
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
    // A scene load keeps the lock; a reset takes it and a new one can be made.
    SceneManager::RegisterScene("Next", [](Scene&) {});
    // The lock has to outlive the objects of the old scene, or loading a scene would open the
    // input in the middle of a locked passage.
    InputLock::SetLocked(true);
    SceneManager::LoadScene("Next");
    Engine::RunFrames(1);
    EXPECT_TRUE(InputLock::locked());
    Engine::Reset();
    EXPECT_FALSE(InputLock::locked());
    // Locking again after a reset must not rely on the lock object that the reset destroyed.
    InputLock::SetLocked(true);
    EXPECT_TRUE(InputLock::AnyActive());
}

// The buttons overlap between 150 and 300, and the tap at (200, 200) lies in both. Order of
// canvases comes first, then the order of siblings, and a graphic that is no raycast target is
// passed over.
TEST_F(WidgetsTest, ThePointerGoesToWhatIsDrawnOnTop) {
    struct Case {
        const char* name;
        int firstOrder, secondOrder;
        bool sameCanvas, topIsDecoration;
        int firstClicks, secondClicks;
    };
    const Case cases[] = {
        {"later sibling on top", 0, 0, true, false, 0, 1},
        {"higher canvas on top though made first", 5, 0, false, false, 1, 0},
        {"a decoration on top lets it through", 0, 0, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        int first = 0, second = 0;
        GameObject& a = NewCanvas(c.firstOrder);
        GameObject& b = c.sameCanvas ? a : NewCanvas(c.secondOrder);
        NewButton(a, {100, 100, 200, 200}, &first);
        NewButton(b, {150, 150, 200, 200}, &second);
        // Added last, so it lies over both buttons and covers the screen, yet the tap has to reach
        // the upper button below it.
        if (c.topIsDecoration) Element(a, "Glow", {0, 0, 720, 1280}).AddComponent<Image>().raycastTarget = false;
        Tap({200, 200});
        EXPECT_EQ(first, c.firstClicks);
        EXPECT_EQ(second, c.secondClicks);
    }
}

// Every control on one canvas, saved where PARROX_UI_SHOT points (to look at) and
// checked for ink where each control lies.
TEST_F(WidgetsTest, AllControlsDrawOnOneCanvas) {
    GameObject& canvas = NewCanvas();
    // Made first so that, as the first sibling, it lies behind the controls.
    Image& bg = Element(canvas, "Background", {0, 0, 720, 1280}).AddComponent<Image>();
    bg.color = Color(0.93f, 0.91f, 0.86f, 1);
    auto& grad = bg.gameObject().AddComponent<Gradient>();
    grad.from = Color(0.75f, 0.85f, 1, 1);
    grad.to = Color(1, 0.95f, 0.85f, 1);

    Text& title = Element(canvas, "Title", {40, 1140, 640, 100}).AddComponent<Text>();
    title.text = "城堡骑士 · 控件一览";
    title.fontSize = 48;
    title.color = Color(1, 1, 1, 1);
    auto& outline = title.gameObject().AddComponent<Outline>();
    outline.effectColor = Color(0.2f, 0.1f, 0, 1);
    outline.effectDistance = {2, -2};

    Text& body = Element(canvas, "Body", {40, 960, 640, 170}).AddComponent<Text>();
    body.text = "骑士爬上城堡的高塔，一层又一层，躲开弓箭、滚木和炮弹。Hold the screen to climb!";
    body.fontSize = 30;
    body.color = Color(0.15f, 0.15f, 0.2f, 1);
    body.horizontalOverflow = HorizontalWrapMode::Wrap;
    body.alignment = TextAnchor::UpperLeft;
    body.lineSpacing = 1.1f;

    Image2D frame(24, 24, Color(0.25f, 0.45f, 0.8f, 1));
    frame.FillRect(6, 6, 12, 12, Color(0.55f, 0.75f, 1, 1));
    auto frameSprite = std::make_shared<Sprite>(std::move(frame));
    GameObject& button = Element(canvas, "Button", {40, 820, 300, 100});
    Image& bimg = button.AddComponent<Image>();
    bimg.sprite = frameSprite;
    bimg.type = Image::Type::Sliced;
    // Matches the frame of 6 pixels in the 24-pixel picture, whose middle is the remaining 12.
    bimg.border = {6, 6, 6, 6};
    button.AddComponent<Button>();
    Text& blabel = UI::CreateElement(button, "Label").AddComponent<Text>();
    blabel.GetComponent<RectTransform>()->Stretch();
    blabel.text = "开始游戏";
    blabel.fontSize = 36;

    GameObject& toggle = Element(canvas, "Toggle", {380, 840, 60, 60});
    toggle.AddComponent<Image>().color = Color(1, 1, 1, 1);
    Toggle& tg = toggle.AddComponent<Toggle>();
    GameObject& check = UI::CreateElement(toggle, "Check");
    check.GetComponent<RectTransform>()->sizeDelta = {40, 40};
    check.AddComponent<Image>().color = Color(0.2f, 0.7f, 0.3f, 1);
    tg.graphic = check.GetComponent<Image>();
    tg.SetIsOn(true);
    Text& tlabel = Element(canvas, "ToggleLabel", {450, 840, 240, 60}).AddComponent<Text>();
    tlabel.text = "音效开启";
    tlabel.fontSize = 30;
    tlabel.color = Color(0.1f, 0.1f, 0.1f, 1);
    tlabel.alignment = TextAnchor::MiddleLeft;

    GameObject& slider = Element(canvas, "Slider", {60, 740, 600, 30});
    slider.AddComponent<Image>().color = Color(0.6f, 0.6f, 0.6f, 1);
    Slider& sl = slider.AddComponent<Slider>();
    GameObject& fill = UI::CreateElement(slider, "Fill");
    fill.GetComponent<RectTransform>()->Stretch();
    fill.AddComponent<Image>().color = Color(0.95f, 0.6f, 0.1f, 1);
    GameObject& area = UI::CreateElement(slider, "Area");
    area.GetComponent<RectTransform>()->Stretch();
    // Child of the area and made after the fill, so it is drawn over the coloured bar.
    GameObject& handle = UI::CreateElement(area, "Handle");
    handle.GetComponent<RectTransform>()->sizeDelta = {40, 50};
    handle.AddComponent<Image>().color = Color(1, 1, 1, 1);
    sl.fillRect = fill.GetComponent<RectTransform>();
    sl.handleRect = handle.GetComponent<RectTransform>();
    sl.SetValue(0.6f);

    GameObject& input = Element(canvas, "Input", {40, 620, 640, 80});
    input.AddComponent<Image>().color = Color(1, 1, 1, 1);
    InputField& field = input.AddComponent<InputField>();
    Text& itext = UI::CreateElement(input, "Text").AddComponent<Text>();
    itext.GetComponent<RectTransform>()->Stretch();
    // Moves just the left edge in by 16, as a margin for the text; the other edges stay on the
    // field's border.
    itext.GetComponent<RectTransform>()->SetOffsetMin({16, 0});
    itext.alignment = TextAnchor::MiddleLeft;
    itext.color = Color(0.1f, 0.1f, 0.1f, 1);
    field.textComponent = &itext;
    field.SetText("请输入姓名：张三");

    Image& gauge = Element(canvas, "Gauge", {40, 420, 160, 160}).AddComponent<Image>();
    gauge.color = Color(0.85f, 0.2f, 0.2f, 1);
    gauge.type = Image::Type::Filled;
    gauge.fillMethod = Image::FillMethod::Radial360;
    gauge.fillOrigin = 2;
    gauge.SetFillAmount(0.7f);
    Image& bar = Element(canvas, "Bar", {240, 480, 440, 40}).AddComponent<Image>();
    bar.color = Color(0.2f, 0.5f, 0.9f, 1);
    bar.type = Image::Type::Filled;
    bar.SetFillAmount(0.4f);

    GameObject& listView = Element(canvas, "List", {240, 60, 440, 400});
    listView.AddComponent<Image>().color = Color(0.3f, 0.3f, 0.35f, 1);
    auto& list = listView.AddComponent<ScrollList>();
    GameObject& cell = Object::CreateTemplate("Row");
    cell.AddComponent<RectTransform>();
    cell.AddComponent<Image>().color = Color(0.95f, 0.95f, 1, 1);
    auto& rowText = UI::CreateElement(cell, "Label").AddComponent<Text>();
    rowText.GetComponent<RectTransform>()->Stretch();
    // After stretching, a negative size leaves a margin: 10 units at either side and 4 above and
    // below.
    rowText.GetComponent<RectTransform>()->sizeDelta = {-20, -8};
    rowText.fontSize = 28;
    rowText.color = Color(0.1f, 0.1f, 0.1f, 1);
    list.cellTemplate = &cell;
    list.cellHeight = 70;
    list.spacing = 6;
    list.onFillCell = [](GameObject& g, int i) {
        // The label is a child of the cell, so it is looked up from the cell on each fill; a
        // reused cell gets the text of its new row this way.
        g.GetComponentInChildren<Text>()->text = "第 " + std::to_string(i + 1) + " 名  玩家" + std::to_string(100 + i);
    };
    list.SetItemCount(50);
    list.SetScrollOffset(30);

    GameObject& shotObj = Element(canvas, "Shot", {40, 60, 160, 280});
    RawImage& raw = shotObj.AddComponent<RawImage>();
    Image2D pic(90, 160, Color(0.4f, 0.7f, 0.4f, 1));
    pic.FillCircle(45, 60, 30, Color(1, 0.9f, 0.3f, 1));
    raw.texture = std::make_shared<Sprite>(std::move(pic));

    Engine::Frame(1 / 60.0f);
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    UI::DrawFrame(*ctx, Color::Black());
    // Without the variable nothing is written, so a normal run leaves no file behind.
    if (const char* path = std::getenv("PARROX_UI_SHOT")) {
        EXPECT_TRUE(ctx->SavePNG(path).ok());
    }
    Image2D img = ctx->Capture();
    auto differs = [&](Rect r) {
        // Some pixel of the rectangle is not the background's colour there.
        uint32_t bgc = Pixel(img, r.x - 20 > 0 ? r.x - 20 : r.x + r.width + 10, r.y + r.height / 2);
        for (float y = r.y; y < r.y + r.height; y += 2)
            for (float x = r.x; x < r.x + r.width; x += 2)
                if (Pixel(img, x, y) != bgc) return true;
        return false;
    };
    for (Rect r : {Rect{40, 1140, 640, 100}, Rect{40, 960, 640, 170}, Rect{40, 820, 300, 100}, Rect{380, 840, 60, 60},
                   Rect{60, 740, 600, 30}, Rect{40, 620, 640, 80}, Rect{40, 420, 160, 160}, Rect{240, 60, 440, 400}})
        EXPECT_TRUE(differs(r)) << r.x << "," << r.y;
    // Rows repeat every 70 + 6 = 76 units and the view shows 30 to 430. Row 5 begins at 380 and is
    // in, row 6 begins at 456 and is not.
    EXPECT_EQ(list.Cells().size(), 6u);  // rows 0 to 5 reach into the 400 pixels at 30 down
}

}  // namespace
