#pragma once
// The pieces of a GIF save, each usable alone: shrinking a read-back picture, choosing a
// frame's palette, mapping it onto the palette, and writing the animation. They keep no
// state and touch nothing shared, so the recorder runs them on its worker threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Sprite.h"

namespace GifEncode {

// Box filter: each target pixel is the mean of the source pixels it covers (at least one),
// from the backend's 0xAARRGGBB words into our image layout. dst keeps its size.
void Downscale(const PixelReadback& src, Image2D& dst);

struct Palette {
    int count = 0;  // 1..256
    uint8_t rgb[256][3] = {};
};

// Up to 256 colours for one picture, from every quality-th pixel of it (1: every pixel;
// higher is faster and coarser), visited in a scattered order so no column is favoured.
// Splits the colour box whose colours lie farthest from their mean until there are 256 or
// every box holds one colour: flat areas keep their exact colour, gradients share the rest.
Palette BuildPalette(const Image2D& img, int quality);

// The nearest palette entry for every pixel (indices row by row from the top).
void MapToPalette(const Image2D& img, const Palette& palette, std::vector<uint8_t>& indices);

// Centiseconds frame i stays up so the whole animation keeps the rate: 3, 4, 3, 3, 4... at 30.
int FrameDelay(int index, int framesPerSecond);

struct Options {
    int framesPerSecond = 30;
    int repeat = 0;    // -1 plays once, 0 loops forever, n > 0 plays n more times
    int quality = 15;  // see BuildPalette
};

// The frames (all one size) as the bytes of an animated GIF, a palette of its own a frame.
// progress(0..1) after each frame; a set cancel flag ends it with a failure.
Result<std::string> Encode(const std::vector<std::shared_ptr<const Image2D>>& frames, const Options& options,
                           const std::function<void(float)>& progress = {},
                           const std::atomic<bool>* cancel = nullptr);

}  // namespace GifEncode
