// The pieces of a save on their own: the box filter, the palette, the frame delays and the
// encoder's own failures.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "GifDecode.h"
#include "platform/media/GifEncode.h"
#include "support/TempDir.h"

namespace {

// The two word layouts in play: a read-back has red in bits 16 to 23, an Image2D has it in the
// lowest byte. For 10, 20, 200 Argb gives 0xff0a14c8 and Abgr gives 0xffc8140a.
uint32_t Argb(int r, int g, int b) { return 0xff000000u | r << 16 | g << 8 | b; }
uint32_t Abgr(int r, int g, int b) { return 0xff000000u | b << 16 | g << 8 | r; }

TEST(GifEncodeTest, DownscaleAveragesEachBoxAndSwapsToOurLayout) {
    // 6 x 3 in 3 x 3 boxes: the left box alternates black and white, the right is flat.
    PixelReadback src;
    src.width = 6;
    src.height = 3;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            src.argb.push_back(x < 3 ? ((x + y) % 2 ? Argb(255, 255, 255) : Argb(0, 0, 0)) : Argb(10, 20, 200));
    Image2D dst(2, 1);
    GifEncode::Downscale(src, dst);
    EXPECT_EQ(dst.At(0, 0), Abgr(113, 113, 113));  // 4 of 9 white: 4 * 255 / 9 = 113.3
    EXPECT_EQ(dst.At(1, 0), Abgr(10, 20, 200));
}

TEST(GifEncodeTest, DownscaleToUnevenAndLargerSizesCoversEverySourcePixel) {
    PixelReadback src;
    src.width = 5;
    src.height = 2;
    // Red is 20 times the pixel's index, so the rows are 0 to 80 and 100 to 180. The column split
    // at 2.5 falls to 2, and the boxes average 240 / 4 = 60 and 660 / 6 = 110.
    for (int i = 0; i < 10; ++i) src.argb.push_back(Argb(i * 20, 0, 0));
    Image2D smaller(2, 1);
    GifEncode::Downscale(src, smaller);
    // Columns 0-1 and 2-4 of both rows.
    EXPECT_EQ(smaller.At(0, 0) & 0xff, static_cast<uint32_t>(std::lround((0 + 20 + 100 + 120) / 4.0)));
    EXPECT_EQ(smaller.At(1, 0) & 0xff, static_cast<uint32_t>(std::lround((40 + 60 + 80 + 140 + 160 + 180) / 6.0)));
    // Twice the source each way, so (9, 3) reads source pixel (4, 1), index 9, whose red is 180.
    Image2D larger(10, 4);
    GifEncode::Downscale(src, larger);
    EXPECT_EQ(larger.At(9, 3) & 0xff, 180u);  // an upscale repeats pixels
    EXPECT_EQ(larger.At(0, 0) & 0xff, 0u);
}

// A flat-shaded picture of fewer colours than the palette holds keeps every colour exact,
// even from a sample of one pixel in fifteen.
TEST(GifEncodeTest, AFewFlatColoursComeBackExact) {
    Image2D img(240, 426);
    // The second and third colours are nearly the same red. A palette that merged them would fail
    // the exact comparison below.
    const uint32_t colours[] = {Abgr(51, 102, 153), Abgr(255, 0, 0), Abgr(250, 2, 3), Abgr(0, 128, 0),
                                Abgr(255, 255, 255), Abgr(20, 20, 20)};
    // Blocks of 40 x 71 make six columns and six rows, shifted by one colour per row, so each
    // colour covers a sixth of the picture.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.At(x, y) = colours[(x / 40 + y / 71) % 6];
    GifEncode::Palette pal = GifEncode::BuildPalette(img, 15);
    std::vector<uint8_t> idx;
    GifEncode::MapToPalette(img, pal, idx);
    // 97 shares no factor with the width of 240, so the checked pixels wander over the columns
    // instead of staying in a few.
    for (size_t i = 0; i < img.pixels.size(); i += 97) {
        const uint8_t* c = pal.rgb[idx[i]];
        EXPECT_EQ(Abgr(c[0], c[1], c[2]), img.pixels[i]) << i;
    }
}

// A smooth gradient has far more shades than 256: the palette spreads over it so no pixel
// lands far from its colour.
TEST(GifEncodeTest, AGradientStaysClose) {
    Image2D img(256, 256);
    // Red follows x and green follows y, so all 65536 pixels differ in colour.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) img.At(x, y) = Abgr(x, y, (x + y) / 2);
    for (int quality : {1, 15}) {
        SCOPED_TRACE(quality);
        GifEncode::Palette pal = GifEncode::BuildPalette(img, quality);
        EXPECT_EQ(pal.count, 256);
        std::vector<uint8_t> idx;
        GifEncode::MapToPalette(img, pal, idx);
        // The largest error of a single channel over all pixels, not an average, so one badly
        // matched pixel is enough to fail.
        int worst = 0;
        for (size_t i = 0; i < img.pixels.size(); ++i) {
            const uint8_t* c = pal.rgb[idx[i]];
            uint32_t p = img.pixels[i];
            int d = std::max({std::abs(c[0] - static_cast<int>(p & 0xff)), std::abs(c[1] - static_cast<int>((p >> 8) & 0xff)),
                              std::abs(c[2] - static_cast<int>((p >> 16) & 0xff))});
            worst = std::max(worst, d);
        }
        EXPECT_LE(worst, 20);
    }
}

TEST(GifEncodeTest, FrameDelaysKeepTheRateInWholeCentiseconds) {
    // The delays fit frame end times rounded to whole centiseconds: at 30 a second the ends 3.33,
    // 6.67 and 10 become 3, 7 and 10, which gives 3, 4, 3. At 200 a second a delay still is 1, not
    // 0.
    struct Case {
        int fps;
        std::vector<int> first;
    } cases[] = {{30, {3, 4, 3, 3, 4, 3}}, {25, {4, 4, 4}}, {60, {2, 1, 2, 2, 1, 2}}, {100, {1, 1}}, {200, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(GifEncode::FrameDelay(static_cast<int>(i), c.fps), c.first[i]);
        // Above 100 frames a second the minimum of 1 makes a second's frames add up to more than
        // 100, so the sum is only checked up to there.
        if (c.fps <= 100) {
            int total = 0;
            for (int i = 0; i < c.fps; ++i) total += GifEncode::FrameDelay(i, c.fps);
            EXPECT_EQ(total, 100);
        }
    }
}

std::shared_ptr<const Image2D> Flat(int w, int h, uint32_t abgr) {
    auto img = std::make_shared<Image2D>(w, h);
    std::fill(img->pixels.begin(), img->pixels.end(), abgr);
    return img;
}

// Unchanged pixels are left transparent over the frame before; a player still shows every
// frame whole, and a frame where nothing changed still holds its delay.
TEST(GifEncodeTest, FramesOnlyCarryWhatChangedAndStillDecodeWhole) {
    auto a = Flat(40, 30, Abgr(0, 0, 255));
    // A copy of a with a yellow square on it: 100 of the 1200 pixels differ.
    auto b = std::make_shared<Image2D>(*a);
    for (int y = 10; y < 20; ++y)
        for (int x = 5; x < 15; ++x) b->At(x, y) = Abgr(255, 255, 0);
    GifEncode::Options o;
    o.repeat = 2;
    // The order covers a change, a frame equal to the one before, and a change back. In the last
    // one the blue must be written again, since leaving the square transparent would keep the
    // yellow.
    auto bytes = GifEncode::Encode({a, b, b, a}, o);
    ASSERT_TRUE(bytes) << bytes.error();
    auto dir = MakeTempDir("parrox-gif");
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir / "t.gif", std::ios::binary) << *bytes;
    DecodedGif gif = DecodeGif(dir / "t.gif");
    // The decoded frames are in memory by now, and removing the folder before the checks means a
    // failed one leaves nothing behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(gif.error, "");
    ASSERT_EQ(gif.frames.size(), 4u);
    EXPECT_EQ(gif.loops, 2);
    EXPECT_EQ(gif.delays, (std::vector<int>{3, 4, 3, 3}));
    for (size_t f = 0; f < 4; ++f) {
        const bool square = f == 1 || f == 2;
        EXPECT_EQ(gif.At(f, 0, 0), 0x0000ffu) << f;
        EXPECT_EQ(gif.At(f, 39, 29), 0x0000ffu) << f;
        // (10, 15) lies in the square, which spans x 5 to 14 and y 10 to 19; the two corners above
        // lie outside it.
        EXPECT_EQ(gif.At(f, 10, 15), square ? 0xffff00u : 0x0000ffu) << f;
    }
}

TEST(GifEncodeTest, RepeatMinusOneWritesNoLoopingBlock) {
    GifEncode::Options o;
    o.repeat = -1;
    auto bytes = GifEncode::Encode({Flat(4, 4, Abgr(1, 2, 3))}, o);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("NETSCAPE2.0"), std::string::npos);
    // Zero does write the block; it is the count that means looping forever.
    o.repeat = 0;
    EXPECT_NE(GifEncode::Encode({Flat(4, 4, Abgr(1, 2, 3))}, o)->find("NETSCAPE2.0"), std::string::npos);
}

TEST(GifEncodeTest, BadInputAndCancellingFail) {
    // Set before Encode is called, so the outcome doesn't depend on timing. That case has two
    // frames of equal size, which leaves cancelling as its only reason to fail.
    std::atomic<bool> cancel{true};
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<const Image2D>> frames;
        const std::atomic<bool>* cancel;
        std::string error;
    } cases[] = {
        {"no frames", {}, nullptr, "no frames to encode"},
        {"sizes differ", {Flat(4, 4, 0), Flat(4, 5, 0)}, nullptr, "frames differ in size"},
        {"empty frame", {std::make_shared<Image2D>()}, nullptr, "bad frame size"},
        {"cancelled", {Flat(4, 4, 0), Flat(4, 4, 0)}, &cancel, "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = GifEncode::Encode(c.frames, {}, {}, c.cancel);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

}  // namespace
