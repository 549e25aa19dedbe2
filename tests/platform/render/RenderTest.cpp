/*
 * Checks what RenderContext and Image2D draw against independent results, pixel by pixel or by
 * counting changed pixels. The context tests draw offscreen, capture the picture and compare it
 * with a second context, with SDL's software renderer repeating the same steps, or with expected
 * values and draw statistics. The image tests compare integer blending with a floating-point
 * formula and count the pixels a clipped shape touches. Pixels are packed with red in the lowest
 * byte, then green, blue and alpha, so SDL surfaces are converted to that order before or after
 * use.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>

#include "platform/render/RenderContext.h"

namespace {

// A small picture with a different colour in every pixel and three kinds of alpha.
SpritePtr Pattern(int w, int h, bool opaque = false) {
    Image2D img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha cycles along the diagonals through 255, 128 and 0 unless the picture is to be
            // opaque. Pixel (1, 2) has the sum 3 and so stays opaque in both kinds, which a later
            // test relies on.
            uint32_t a = opaque ? 255 : (x + y) % 3 == 0 ? 255 : (x + y) % 3 == 1 ? 128 : 0;
            // The remainders keep red and green within their bytes, so they cannot spill into the
            // neighbouring channel. Pixel (1, 2) gets red 30 and green 80.
            img.At(x, y) = static_cast<uint32_t>(x * 30 % 256) | static_cast<uint32_t>(y * 40 % 256) << 8 | 200u << 16 | a << 24;
        }
    return std::make_shared<Sprite>(std::move(img));
}

// Compares the packed pixels one byte at a time and returns the largest gap, 0 for equal pictures.
// The loop runs over the pixels of the first image alone, so both must have the same size.
int MaxChannelDiff(const Image2D& a, const Image2D& b) {
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int k = 0; k < 32; k += 8)
            worst = std::max(worst, std::abs(static_cast<int>((a.pixels[i] >> k) & 0xff) -
                                             static_cast<int>((b.pixels[i] >> k) & 0xff)));
    return worst;
}

TEST(RenderContextTest, KeptCopiesAtTheDrawnSizeAndTintLookAsTheRenderersOwnStretch) {
    struct Case {
        const char* name;
        int w, h;   // the sprite
        Rect rect;  // where it is drawn
        Color tint;
    };
    const Color tint(0.5f, 0.8f, 0.3f, 1);
    const Case cases[] = {
        {"stretched four times", 5, 4, {10, 10, 20, 16}, Color::White()},
        {"stretched by an odd ratio", 7, 5, {3, 7, 23, 17}, Color::White()},
        {"shrunk", 9, 9, {40, 40, 4, 4}, Color::White()},
        {"tinted at its own size", 7, 5, {0, 0, 7, 5}, tint},
        {"stretched and tinted", 7, 5, {100, 200, 30, 11}, tint},
        {"the whole screen", 180, 320, {0, 0, 720, 1280}, Color::White()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpritePtr sprite = Pattern(c.w, c.h);
        // Clearing first keeps repeated draws of a half-transparent picture from building up, and
        // resetting the statistics makes them describe the latest draw alone.
        auto draw = [&](RenderContext& ctx) {
            ctx.Clear(Color(0.2f, 0.4f, 0.6f, 1));
            ctx.ResetStats();
            ctx.DrawSprite(*sprite, c.rect, c.tint);
        };
        // Two contexts, because the way a sprite is drawn depends on how often that context has
        // already drawn it at this size and tint: one stays at its first draw, the other is taken
        // past it.
        auto own = RenderContext::CreateOffscreen();
        auto kept = RenderContext::CreateOffscreen();
        ASSERT_TRUE(own && kept);
        draw(*own);  // a first draw: the renderer stretches and tints
        EXPECT_EQ(own->stats().resampled, 1);
        for (int i = 0; i < 3; ++i) draw(*kept);  // by now from a copy made for this size and tint
        // The counter was reset before the third draw, so 0 means that this draw needed no
        // stretching or tinting. The earlier two may have done so.
        EXPECT_EQ(kept->stats().resampled, 0);
        // The same picture, up to a rounding step of the blend.
        EXPECT_LE(MaxChannelDiff(own->Capture(), kept->Capture()), 2);
    }
}

// The sky, filled straight into the surface, holds the pixels SDL's own fill of each row
// would: inside the clip only, over what was drawn before it (queued draws included).
TEST(RenderContextTest, AnOpaqueGradientFillsAsTheRenderersOwnFillOfEachRow) {
    struct Case {
        const char* name;
        Rect rect;
        const Rect* clip;
        std::vector<Color> colors;
    };
    // Whole numbers, since the reference below truncates the clip to integers, while the drawn
    // rectangle is rounded.
    const Rect inset{100, 300, 260, 333};
    const std::vector<Color> sky = {Color(0.1f, 0.2f, 0.5f, 1), Color(0.9f, 0.6f, 0.3f, 1), Color(0.2f, 0.8f, 0.4f, 1)};
    const Case cases[] = {
        {"the whole screen", {0, 0, 720, 1280}, nullptr, sky},
        {"clipped to an inset", {0, 0, 720, 1280}, &inset, sky},
        {"a rectangle half off the screen", {-50.4f, 1100.6f, 400, 500}, nullptr, {sky[0], sky[1]}},
        {"a rectangle across the clip's edge", {200, 250, 300, 100}, &inset, sky},
    };
    const int W = RenderContext::kLogicalWidth, H = RenderContext::kLogicalHeight;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_TRUE(ctx);
        ctx->Clear(Color(0.3f, 0.3f, 0.3f, 0.5f));
        ctx->FillRect({0, 0, 720, 1280}, Color(1, 0, 0, 0.5f));  // queued: must land below
        // Set after the red fill, so the fill covers the whole screen and the clip limits the
        // gradient alone. The reference follows the same order.
        ctx->SetClipRect(c.clip);
        ctx->FillVerticalGradient(c.rect, c.colors.data(), static_cast<int>(c.colors.size()));
        ctx->SetClipRect(nullptr);
        const Image2D got = ctx->Capture();

        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        ASSERT_TRUE(s && r);
        // The context's clear colour in bytes: 0.3 * 255 = 76.5 becomes 77 and 0.5 * 255 = 127.5
        // becomes 128. The red fill takes its alpha of 128 in the same way.
        SDL_SetRenderDrawColor(r, 77, 77, 77, 128);
        SDL_RenderClear(r);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, 255, 0, 0, 128);
        SDL_RenderFillRect(r, nullptr);
        if (c.clip) {
            SDL_Rect clip{static_cast<int>(c.clip->x), static_cast<int>(c.clip->y), static_cast<int>(c.clip->width),
                          static_cast<int>(c.clip->height)};
            SDL_RenderSetClipRect(r, &clip);
        }
        // The gradient replaces what lies below it, so blending is switched off again after the
        // translucent red.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        // Rounded to the nearest pixel: the rectangle half off the screen starts at x = -50 and y
        // = 1101, and the renderer drops the part outside.
        const SDL_Rect rr{static_cast<int>(std::lround(c.rect.x)), static_cast<int>(std::lround(c.rect.y)),
                          static_cast<int>(std::lround(c.rect.width)), static_cast<int>(std::lround(c.rect.height))};
        const int n = static_cast<int>(c.colors.size());
        for (int y = 0; y < rr.h; ++y) {
            // Spreads the rows over the gaps between colours, so the first and last rows have
            // exactly the end colours. This needs at least two rows and two colours, which all
            // cases have.
            float f = static_cast<float>(y) / (rr.h - 1) * (n - 1);
            // The last row would otherwise index past the final pair. With three colours it has f
            // = 2, i is held at 1, and the blend factor of 1 gives the third colour.
            int i = std::min(n - 2, static_cast<int>(f));
            uint32_t p = PackColor(Color::Lerp(c.colors[i], c.colors[i + 1], f - i));
            SDL_SetRenderDrawColor(r, p & 0xff, (p >> 8) & 0xff, (p >> 16) & 0xff, 255);
            SDL_Rect row{rr.x, rr.y + y, rr.w, 1};
            SDL_RenderFillRect(r, &row);
        }
        // SDL may hold draw calls back in a queue, so they have to be carried out before the
        // surface's pixels are read directly.
        SDL_RenderFlush(r);
        Image2D want(W, H);
        SDL_ConvertPixels(W, H, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ABGR8888, want.pixels.data(), W * 4);
        // The renderer draws into the surface and has to go before it.
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(s);
        int differing = 0;
        // Counts the differences first, so a bad picture gives one failure with a number instead
        // of up to 921600 of them.
        for (size_t i = 0; i < want.pixels.size(); ++i) differing += want.pixels[i] != got.pixels[i];
        EXPECT_EQ(differing, 0);
    }
}

// A fading text is blended by our own loop on the software surface: every pixel as SDL's
// blitter makes it, over colours and alphas of every kind, clipped and off the screen.
TEST(RenderContextTest, AFadingTextBlendsAsTheRenderersOwnCopy) {
    struct Case {
        const char* name;
        float alpha;
        Vector2 at;
        const Rect* clip;
    };
    const Rect inset{60, 40, 150, 50};
    const Case cases[] = {
        {"nearly gone", 0.02f, {50, 30}, nullptr},  {"half", 0.5f, {50, 30}, nullptr},
        {"nearly whole", 0.997f, {50, 30}, nullptr}, {"clipped", 0.6f, {50, 30}, &inset},
        {"off the left and top", 0.4f, {-30, -12}, nullptr}, {"off the bottom right", 0.4f, {650, 1255}, nullptr},
    };
    const int W = RenderContext::kLogicalWidth, H = RenderContext::kLogicalHeight;
    const std::string text = "Ag字";
    const Color color(0.9f, 0.3f, 0.6f, 1);
    SpritePtr ground = Pattern(90, 160);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_TRUE(ctx);
        ctx->Clear(Color(0.2f, 0.5f, 0.1f, 0.6f));
        ctx->DrawSprite(*ground, {0, 0, 720, 1280}, Color(1, 1, 1, 0.8f));  // colours and alphas below
        // Taken before the text is drawn. The reference starts from these very pixels, so a
        // difference at the end can come from the text's blend alone.
        const Image2D below = ctx->Capture();
        ctx->SetClipRect(c.clip);
        // Anchored at the upper left, the text starts at the rectangle's corner, which is where
        // the reference copies its picture.
        ctx->DrawText(text, {c.at.x, c.at.y, 400, 100}, 40, {color.r, color.g, color.b, c.alpha}, TextAnchor::UpperLeft);
        ctx->SetClipRect(nullptr);
        const Image2D got = ctx->Capture();

        // SDL's own copy of the same picture over the same pixels.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(s);
        SDL_ConvertPixels(W, H, SDL_PIXELFORMAT_ABGR8888, below.pixels.data(), W * 4, s->format->format, s->pixels, s->pitch);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        // Rasterized at full alpha; the fade is applied later through the texture, as a second
        // factor on each pixel's own alpha.
        const Image2D img = RasterizeText(text, 40, color);
        ASSERT_GT(img.width, 0);
        // In the renderer's own texture format, as the context uploads its pictures.
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
        ASSERT_TRUE(r && t);
        // SDL_UpdateTexture copies pixels as they are, so the channels are put into the texture's
        // order first. Pitches are in bytes, hence four times the width.
        std::vector<uint32_t> argb(img.pixels.size());
        SDL_ConvertPixels(img.width, img.height, SDL_PIXELFORMAT_ABGR8888, img.pixels.data(), img.width * 4,
                          SDL_PIXELFORMAT_ARGB8888, argb.data(), img.width * 4);
        SDL_UpdateTexture(t, nullptr, argb.data(), img.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // The fade becomes a byte: 0.02 gives 5 and 0.997 gives 254, one step short of opaque, so
        // both ends of the range are tried without reaching 0 or 255.
        SDL_SetTextureAlphaMod(t, static_cast<uint8_t>(std::lround(c.alpha * 255)));
        if (c.clip) {
            SDL_Rect clip{static_cast<int>(c.clip->x), static_cast<int>(c.clip->y), static_cast<int>(c.clip->width),
                          static_cast<int>(c.clip->height)};
            SDL_RenderSetClipRect(r, &clip);
        }
        SDL_Rect at{static_cast<int>(c.at.x), static_cast<int>(c.at.y), img.width, img.height};
        SDL_RenderCopy(r, t, nullptr, &at);
        SDL_RenderFlush(r);
        Image2D want(W, H);
        SDL_ConvertPixels(W, H, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ABGR8888, want.pixels.data(), W * 4);
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(s);
        int differing = 0, touched = 0;
        for (size_t i = 0; i < want.pixels.size(); ++i) {
            differing += want.pixels[i] != got.pixels[i];
            // Two pictures without any text would also be equal, so the pixels the reference
            // changed are counted as well.
            touched += want.pixels[i] != below.pixels[i];
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(touched, 20);  // the text did show
    }
}

TEST(RenderContextTest, OnlyWhatCanBeSeenThroughIsBlended) {
    struct Case {
        const char* name;
        SpritePtr sprite;  // none: a fill
        float alpha;
        int blended;
        int red;  // of a pixel drawn over red: the picture's 30, the fill's 0, or a mix
    };
    // With alpha 128 of 255 a faded picture gives about 30 * 0.5 + 255 * 0.5 = 142 in red, and the
    // half blue fill leaves about 128 of the red below. A single translucent pixel is enough
    // reason to blend a whole picture, even at full tint alpha.
    const Case cases[] = {
        {"opaque picture", Pattern(4, 4, true), 1, 0, 30},
        {"opaque picture faded", Pattern(4, 4, true), 0.5f, 1, 142},
        {"picture with see-through pixels", Pattern(4, 4), 1, 1, 30},
        {"opaque fill", nullptr, 1, 0, 0},
        {"translucent fill", nullptr, 0.5f, 1, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        ctx->Clear(Color(1, 0, 0, 1));
        ctx->ResetStats();
        Color colour(0, 0, 1, c.alpha);
        if (c.sprite) ctx->DrawSprite(*c.sprite, {0, 0, 4, 4}, Color(1, 1, 1, c.alpha));
        else ctx->FillRect({0, 0, 4, 4}, colour);
        EXPECT_EQ(ctx->stats().draws, 1);
        EXPECT_EQ(ctx->stats().blended, c.blended);
        // Pixel (1, 2) is opaque in both patterns, so the see-through picture also shows its own
        // red of 30 here. The margin of 2 absorbs rounding in the blend.
        EXPECT_NEAR(static_cast<int>(ctx->Capture().At(1, 2) & 0xff), c.red, 2);
    }
}

TEST(RenderContextTest, EmptyAndInvisibleDrawsCostNothing) {
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    SpritePtr sprite = Pattern(4, 4);
    ctx->DrawSprite(*sprite, {0, 0, 4, 4}, Color(1, 1, 1, 0));
    ctx->DrawSprite(*sprite, {0, 0, 0, 4}, Color::White());
    ctx->FillRect({0, 0, 10, 10}, Color(1, 1, 1, 0));
    // A fifth of a pixel wide and high: not empty in numbers, but too small to cover a pixel.
    ctx->FillRect({5, 5, 0.2f, 0.2f}, Color::White());
    // Nothing resets the statistics in between, so this covers all four calls.
    EXPECT_EQ(ctx->stats().draws, 0);
}

}  // namespace

namespace {

// Source over destination with straight alpha, in floats: what the integer blend rounds.
Color ReferenceOver(Color s, Color d) {
    // What the source leaves uncovered is filled by the destination's share. Each colour is
    // weighted by its alpha and divided by the total, which makes it straight again: 0.6 at alpha
    // 0.7 over nothing stays 0.6 * 0.7 / 0.7 = 0.6.
    float a = s.a + d.a * (1 - s.a);
    // With both alphas at 0 the division below would be 0 / 0.
    if (a <= 0) return d;
    return {(s.r * s.a + d.r * d.a * (1 - s.a)) / a, (s.g * s.a + d.g * d.a * (1 - s.a)) / a,
            (s.b * s.a + d.b * d.a * (1 - s.a)) / a, a};
}

TEST(Image2DTest, BlendingRoundsTheExactSourceOverToTheNearestStep) {
    struct Case {
        Color src, dst;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, {0, 0, 1, 1}},           // opaque replaces
        {{1, 0, 0, 0}, {0, 0, 1, 1}},           // transparent leaves
        {{1, 0.5f, 0, 0.5f}, {0, 0, 1, 1}},     // over opaque
        {{0.2f, 0.9f, 0.4f, 0.3f}, {0.7f, 0.1f, 0.5f, 0.6f}},  // over translucent
        {{0.2f, 0.9f, 0.4f, 0.01f}, {0.7f, 0.1f, 0.5f, 0.02f}},
        {{0.6f, 0.6f, 0.6f, 0.7f}, {0, 0, 0, 0}},  // over nothing
    };
    for (const Case& c : cases) {
        Image2D img(1, 1, c.dst);
        // The reference starts from the values as eight bits hold them, or it would be compared on
        // inputs the image never had: an alpha of 0.01 is 2.55 steps and has to become a whole
        // one. The destination is read before Blend overwrites it.
        Color dst = UnpackColor(img.At(0, 0)), src = UnpackColor(PackColor(c.src));
        img.Blend(0, 0, c.src);
        uint32_t want = PackColor(ReferenceOver(src, dst)), got = img.At(0, 0);
        for (int k = 0; k < 32; k += 8)
            EXPECT_LE(std::abs(static_cast<int>((want >> k) & 0xff) - static_cast<int>((got >> k) & 0xff)), 1)
                << std::hex << "want " << want << " got " << got;
    }
}

TEST(Image2DTest, DrawingPartlyOrWhollyOutsideTheImageIsClipped) {
    // The blit cases capture this by reference, so it has to outlive the table. Being opaque
    // green, it changes every black pixel it lands on.
    Image2D piece(6, 6, Color(0, 1, 0, 1));
    struct Case {
        const char* name;
        std::function<void(Image2D&)> draw;
        int inked;  // pixels of the 10 x 10 image that change
    };
    // The counts are the visible width times height: a 5 x 5 rectangle at (-3, -2) ends before x =
    // 2 and y = 3, leaving 2 * 3 pixels. A count of -1 stands for a shape whose exact pixels are
    // not fixed.
    const Case cases[] = {
        {"rect over the top left corner", [](Image2D& i) { i.FillRect(-3, -2, 5, 5, Color::White()); }, 2 * 3},
        {"rect past the bottom right", [](Image2D& i) { i.FillRect(8, 7, 50, 50, Color::White()); }, 2 * 3},
        {"rect of negative size", [](Image2D& i) { i.FillRect(5, 5, -3, 4, Color::White()); }, 0},
        {"rect wholly outside", [](Image2D& i) { i.FillRect(20, 0, 4, 4, Color::White()); }, 0},
        {"blit over the left edge", [&](Image2D& i) { i.Blit(piece, -4, 1); }, 2 * 6},
        {"blit past the bottom right", [&](Image2D& i) { i.Blit(piece, 7, 8); }, 3 * 2},
        {"blit wholly outside", [&](Image2D& i) { i.Blit(piece, -10, 40); }, 0},
        {"tinted blit", [&](Image2D& i) { i.Blit(piece, 0, 0, Color(1, 1, 1, 0.5f)); }, 6 * 6},
        {"polygon beyond the edges",
         [](Image2D& i) { i.FillPolygon({{-5, -5}, {30, -5}, {30, 30}, {-5, 30}}, Color::White()); }, 100},
        {"circle on the corner", [](Image2D& i) { i.FillCircle(0, 0, 3, Color::White()); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image2D img(10, 10, Color(0, 0, 0, 1));
        c.draw(img);
        int inked = 0;
        // The image starts as opaque black, which is 0xff000000 when packed, so any other value
        // marks a pixel that was drawn on.
        for (uint32_t p : img.pixels) inked += p != 0xff000000u;
        // Only a quarter of the circle on the corner lies inside, about 3.14 * 9 / 4 = 7 pixels,
        // so more than 4 is asked for rather than an exact number.
        if (c.inked >= 0) EXPECT_EQ(inked, c.inked);
        else EXPECT_GT(inked, 4);
    }
}

}  // namespace
