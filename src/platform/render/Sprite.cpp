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
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
std::atomic<uint64_t> g_nextSpriteId{1};
}  // namespace

uint32_t PackColor(Color c) {
    return static_cast<uint32_t>(ToByte(c.r)) | static_cast<uint32_t>(ToByte(c.g)) << 8 |
           static_cast<uint32_t>(ToByte(c.b)) << 16 | static_cast<uint32_t>(ToByte(c.a)) << 24;
}

Color UnpackColor(uint32_t p) {
    return {(p & 0xff) / 255.0f, ((p >> 8) & 0xff) / 255.0f, ((p >> 16) & 0xff) / 255.0f, ((p >> 24) & 0xff) / 255.0f};
}

Image2D::Image2D(int w, int h, Color fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, PackColor(fill)) {}

void Image2D::Blend(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height || c.a <= 0) return;
    Color d = UnpackColor(At(x, y));
    float a = c.a + d.a * (1 - c.a);
    if (a <= 0) return;
    Color o{(c.r * c.a + d.r * d.a * (1 - c.a)) / a, (c.g * c.a + d.g * d.a * (1 - c.a)) / a,
            (c.b * c.a + d.b * d.a * (1 - c.a)) / a, a};
    At(x, y) = PackColor(o);
}

void Image2D::FillRect(int x, int y, int w, int h, Color c) {
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width, x + w); ++i) Blend(i, j, c);
}

void Image2D::FillCircle(float cx, float cy, float r, Color c) {
    int x0 = static_cast<int>(std::floor(cx - r)), x1 = static_cast<int>(std::ceil(cx + r));
    int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float cover = Mathf::Clamp01(r - d + 0.5f);  // soft edge
            if (cover > 0) Blend(x, y, {c.r, c.g, c.b, c.a * cover});
        }
}

void Image2D::FillPolygon(const std::vector<Vector2>& pts, Color c) {
    if (pts.size() < 3) return;
    float minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Even-odd scanline fill at pixel centres.
    for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(height - 1, static_cast<int>(maxY)); ++y) {
        float sy = y + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            Vector2 a = pts[i], b = pts[(i + 1) % pts.size()];
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = static_cast<int>(std::ceil(xs[i] - 0.5f)); x <= static_cast<int>(std::floor(xs[i + 1] - 0.5f)); ++x)
                Blend(x, y, c);
    }
}

void Image2D::Blit(const Image2D& src, int x, int y, Color tint) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) {
            Color s = UnpackColor(src.At(i, j));
            Blend(x + i, y + j, {s.r * tint.r, s.g * tint.g, s.b * tint.b, s.a * tint.a});
        }
}

Sprite::Sprite(Image2D image, std::string name)
    : m_image(std::move(image)), m_name(std::move(name)), m_id(g_nextSpriteId++) {
    m_opaque = !m_image.pixels.empty() &&
               std::all_of(m_image.pixels.begin(), m_image.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xff; });
}

std::string FontPath() {
    return Settings::GetString("render.font", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
}

namespace {
struct FontCache {
    std::mutex mutex;
    std::map<int, TTF_Font*> fonts;
    bool failed = false;
    ~FontCache() {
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
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surf);
    if (!rgba) return {};
    Image2D img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        for (int x = 0; x < rgba->w; ++x) {
            float a = ((row[x] >> 24) & 0xff) / 255.0f;
            img.At(x, y) = PackColor({color.r, color.g, color.b, color.a * a});
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}
