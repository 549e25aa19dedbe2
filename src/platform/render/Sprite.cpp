/*
 * Paints images on the CPU as packed 32-bit pixels and turns text into such images through
 * SDL_ttf. The shape fills and Blit pack their colour once, clip to the image and hand pixels to
 * BlendOver, except that an opaque rectangle is written straight. A finished image moves into a
 * Sprite, which takes a fresh id and settles whether it is opaque. The text functions share one
 * font cache and hold its mutex for as long as they use a font from it.
 */
#include "platform/render/Sprite.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"

namespace {
// Rounded to the nearest of 0..255; NaN and below zero are 0.
inline uint32_t ToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    // Adding a half before the cut rounds: 0.5 gives 127.5, then 128.
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
}
std::atomic<uint64_t> g_nextSpriteId{1};

// Source over destination in 8-bit integers (straight alpha), rounded to the nearest.
inline void BlendOver(uint32_t& dst, uint32_t src) {
    uint32_t sa = src >> 24;
    if (sa == 0) return;
    uint32_t da = dst >> 24;
    // An opaque source hides what is below, and an empty destination has no colour to mix in, so
    // both are plain copies.
    if (sa == 255 || da == 0) {
        dst = src;
        return;
    }
    uint32_t inv = 255 - sa;
    if (da == 255) {
        uint32_t out = 0xff000000u;
        for (int k = 0; k < 24; k += 8) {
            uint32_t sc = (src >> k) & 0xff, dc = (dst >> k) & 0xff;
            // White at alpha 128 over opaque black: (255 * 128 + 0 + 127) / 255 = 128 in each
            // channel.
            out |= ((sc * sa + dc * inv + 127) / 255) << k;
        }
        dst = out;
        return;
    }
    // Weights stay scaled by 255 so that only the last division rounds. Two layers of alpha 128
    // give dw = 128 * 127 = 16256 and oa255 = 48896, so alpha 192; white over black then comes to
    // 170. The largest product still fits 32 bits, and oa255 is not zero because sa is not.
    uint32_t dw = da * inv;            // destination weight, x255
    uint32_t oa255 = sa * 255 + dw;    // resulting alpha, x255
    uint32_t out = ((oa255 + 127) / 255) << 24;
    for (int k = 0; k < 24; k += 8) {
        uint32_t sc = (src >> k) & 0xff, dc = (dst >> k) & 0xff;
        out |= ((sc * sa * 255 + dc * dw + oa255 / 2) / oa255) << k;
    }
    dst = out;
}

inline uint32_t WithAlpha(uint32_t rgb, uint32_t a) { return (rgb & 0xffffffu) | a << 24; }

}  // namespace

// Red goes in the lowest byte and alpha in the highest, so opaque red is 0xff0000ff.
uint32_t PackColor(Color c) { return ToByte(c.r) | ToByte(c.g) << 8 | ToByte(c.b) << 16 | ToByte(c.a) << 24; }

Color UnpackColor(uint32_t p) {
    return {(p & 0xff) / 255.0f, ((p >> 8) & 0xff) / 255.0f, ((p >> 16) & 0xff) / 255.0f, ((p >> 24) & 0xff) / 255.0f};
}

Image2D::Image2D(int w, int h, Color fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, PackColor(fill)) {}

void Image2D::Blend(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    BlendOver(At(x, y), PackColor(c));
}

void Image2D::FillRect(int x, int y, int w, int h, Color c) {
    const uint32_t src = PackColor(c);
    if ((src >> 24) == 0) return;
    int x0 = std::max(0, x), x1 = std::min(width, x + w);
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j) {
        uint32_t* row = &pixels[static_cast<size_t>(j) * width];
        // A rectangle wholly off one side leaves x1 below x0; the max makes that an empty range
        // instead of a backward one.
        if ((src >> 24) == 255) std::fill(row + x0, row + std::max(x0, x1), src);
        else
            for (int i = x0; i < x1; ++i) BlendOver(row[i], src);
    }
}

void Image2D::FillCircle(float cx, float cy, float r, Color c) {
    const uint32_t src = PackColor(c), sa = src >> 24;
    if (sa == 0) return;
    int x0 = std::max(0, static_cast<int>(std::floor(cx - r))), x1 = std::min(width - 1, static_cast<int>(std::ceil(cx + r)));
    int y0 = std::max(0, static_cast<int>(std::floor(cy - r))), y1 = std::min(height - 1, static_cast<int>(std::ceil(cy + r)));
    for (int y = y0; y <= y1; ++y) {
        float dy = y + 0.5f - cy;
        for (int x = x0; x <= x1; ++x) {
            float dx = x + 0.5f - cx;
            // Coverage falls from 1 to 0 over one pixel around the rim: with r = 3, a pixel centre
            // at distance 2.5 is full, at 3 half and at 3.5 empty.
            float cover = Mathf::Clamp01(r - std::sqrt(dx * dx + dy * dy) + 0.5f);  // soft edge
            if (cover <= 0) continue;
            uint32_t a = cover >= 1 ? sa : static_cast<uint32_t>(sa * cover + 0.5f);
            BlendOver(At(x, y), WithAlpha(src, a));
        }
    }
}

void Image2D::FillPolygon(const std::vector<Vector2>& pts, Color c) {
    if (pts.size() < 3) return;
    const uint32_t src = PackColor(c);
    if ((src >> 24) == 0) return;
    float minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Even-odd scanline fill at pixel centres.
    std::vector<float> xs;
    for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(height - 1, static_cast<int>(maxY)); ++y) {
        float sy = y + 0.5f;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            Vector2 a = pts[i], b = pts[(i + 1) % pts.size()];
            // One end counts as on the line and the other must be strictly past it, so a vertex
            // exactly on the scanline is not counted twice where an outline passes through. A
            // level edge never qualifies, which also keeps b.y - a.y from being zero.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        uint32_t* row = &pixels[static_cast<size_t>(y) * width];
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // A pixel is filled when its centre lies between the two crossings: 2.0 and 5.0 fill
            // pixels 2, 3 and 4.
            int from = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5f)));
            int to = std::min(width - 1, static_cast<int>(std::floor(xs[i + 1] - 0.5f)));
            for (int x = from; x <= to; ++x) BlendOver(row[x], src);
        }
    }
}

void Image2D::Blit(const Image2D& src, int x, int y, Color tint) {
    const uint32_t t = PackColor(tint);
    const uint32_t tr = t & 0xff, tg = (t >> 8) & 0xff, tb = (t >> 16) & 0xff, ta = t >> 24;
    const bool plain = t == 0xffffffffu;
    // Source columns that land outside are cut before the loop: at x = -3 copying starts at source
    // column 3.
    int i0 = std::max(0, -x), i1 = std::min(src.width, width - x);
    for (int j = std::max(0, -y); j < std::min(src.height, height - y); ++j) {
        const uint32_t* from = &src.pixels[static_cast<size_t>(j) * src.width];
        uint32_t* to = &pixels[static_cast<size_t>(j + y) * width + x];
        for (int i = i0; i < i1; ++i) {
            uint32_t s = from[i];
            if (!plain) {
                // The tint multiplies alpha as well as colour, so a tint with alpha 128 fades the
                // whole picture to about half.
                s = ((s & 0xff) * tr + 127) / 255 | (((s >> 8) & 0xff) * tg + 127) / 255 << 8 |
                    (((s >> 16) & 0xff) * tb + 127) / 255 << 16 | ((s >> 24) * ta + 127) / 255 << 24;
            }
            BlendOver(to[i], s);
        }
    }
}

Sprite::Sprite(Image2D image, std::string name)
    : m_image(std::move(image)), m_name(std::move(name)), m_id(g_nextSpriteId++) {
    // all_of is true of an empty range, so an empty image is ruled out first. Settling this once
    // is enough, as the image is handed out only as const.
    m_opaque = !m_image.pixels.empty() &&
               std::all_of(m_image.pixels.begin(), m_image.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xff; });
}

std::string FontPath() {
    return Settings::GetString("render.font", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
}

namespace {
// Open fonts by clamped pixel size. Get takes no lock itself: the caller holds the mutex, and
// keeps it while using the font. After one failure Get returns null at once, so the error is
// logged a single time.
struct FontCache {
    std::mutex mutex;
    std::map<int, TTF_Font*> fonts;
    bool failed = false;
    ~FontCache() {
        // Fonts must be closed while SDL_ttf is still running, so TTF_Quit comes last.
        for (auto& [s, f] : fonts) TTF_CloseFont(f);
        if (TTF_WasInit()) TTF_Quit();
    }
    TTF_Font* Get(int size) {
        if (failed) return nullptr;
        if (!TTF_WasInit() && TTF_Init() != 0) {
            Log::Error("Text rendering is unavailable: {}", TTF_GetError());
            failed = true;
            return nullptr;
        }
        auto it = fonts.find(size);
        if (it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(FontPath().c_str(), size);
        if (!f) {
            Log::Error("Cannot open font {}: {}", FontPath(), TTF_GetError());
            failed = true;
            return nullptr;
        }
        fonts[size] = f;
        return f;
    }
};
FontCache& Fonts() {
    static FontCache cache;
    return cache;
}
}  // namespace

Image2D RasterizeText(const std::string& utf8, int pixelSize, Color color) {
    if (utf8.empty()) return {};
    std::lock_guard lock(Fonts().mutex);
    TTF_Font* font = Fonts().Get(std::clamp(pixelSize, 4, 512));
    if (!font) return {};
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
    if (!surf) return {};
    // This format puts alpha in the top byte of the 32-bit value, where the loop below reads it.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surf);
    if (!rgba) return {};
    Image2D img(rgba->w, rgba->h);
    const uint32_t packed = PackColor(color), ca = packed >> 24;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, in bytes, because SDL may pad them beyond the width.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        uint32_t* out = &img.pixels[static_cast<size_t>(y) * img.width];
        // The text was drawn white only to get its coverage from alpha; colour comes from the
        // caller. Coverage 128 with a colour alpha of 128 gives 64.
        for (int x = 0; x < rgba->w; ++x) out[x] = WithAlpha(packed, ((row[x] >> 24) * ca + 127) / 255);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

int MeasureTextWidth(const std::string& utf8, int pixelSize) {
    if (utf8.empty()) return 0;
    std::lock_guard lock(Fonts().mutex);
    // Clamped as in RasterizeText, so both use the same font: a size of 2 is measured and drawn at
    // 4.
    TTF_Font* font = Fonts().Get(std::clamp(pixelSize, 4, 512));
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

int TextLineHeight(int pixelSize) {
    std::lock_guard lock(Fonts().mutex);
    TTF_Font* font = Fonts().Get(std::clamp(pixelSize, 4, 512));
    // Without a font the asked size stands in, unclamped, so a layout still gets a line height.
    return font ? TTF_FontHeight(font) : pixelSize;
}
