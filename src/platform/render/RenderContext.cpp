#include "platform/render/RenderContext.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/engine/Engine.h"

namespace {

struct TextKey {
    std::string text;
    int size;
    uint32_t color;
    bool operator==(const TextKey& o) const { return size == o.size && color == o.color && text == o.text; }
};
struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
        return std::hash<std::string>()(k.text) ^ (static_cast<size_t>(k.size) << 20) ^ k.color;
    }
};

// Textures and the offscreen surface are ARGB8888: SDL's software blitters have fast
// paths for it that the byte order of our images (ABGR8888) lacks.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_Texture* Upload(SDL_Renderer* r, const Image2D& img) {
    if (img.width <= 0 || img.height <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, kFormat, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!t) return nullptr;
    std::vector<uint32_t> argb(img.pixels.size());
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t p = img.pixels[i];
        argb[i] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
    }
    SDL_UpdateTexture(t, nullptr, argb.data(), img.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Rect ToSdl(const Rect& r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

uint8_t B(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255)); }

// ARGB words blended onto an ARGB8888 surface at (x, y) with an alpha modulation below 255,
// inside the clip, by the sums of SDL's own blitter for that case: the alpha modulated,
// the colour multiplied by it, then source plus the rest of the destination, each step
// divided down to whole values. A pixel whose modulated alpha is 0 leaves the destination
// as it is, so it is skipped.
void BlendFaded(SDL_Surface* s, const SDL_Rect& clip, const uint32_t* src, int w, int h, int x, int y, uint32_t mod) {
    const int x0 = std::max(x, clip.x), x1 = std::min(x + w, clip.x + clip.w);
    const int y0 = std::max(y, clip.y), y1 = std::min(y + h, clip.y + clip.h);
    for (int row = y0; row < y1; ++row) {
        const uint32_t* sp = src + static_cast<size_t>(row - y) * w - x;
        uint32_t* dp = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(row) * s->pitch);
        for (int col = x0; col < x1; ++col) {
            const uint32_t p = sp[col];
            uint32_t sa = (p >> 24) * mod / 255;
            if (sa == 0) continue;
            uint32_t sr = (p >> 16) & 0xff, sg = (p >> 8) & 0xff, sb = p & 0xff;
            if (sa < 255) {
                sr = sr * sa / 255;
                sg = sg * sa / 255;
                sb = sb * sa / 255;
            }
            const uint32_t d = dp[col], inv = 255 - sa;
            const uint32_t dr = sr + inv * ((d >> 16) & 0xff) / 255, dg = sg + inv * ((d >> 8) & 0xff) / 255,
                           db = sb + inv * (d & 0xff) / 255, da = sa + inv * (d >> 24) / 255;
            dp[col] = da << 24 | dr << 16 | dg << 8 | db;
        }
    }
}

// The tint multiplied in as SDL's colour modulation does it (truncating).
void Tint(Image2D& img, uint32_t rgb) {
    uint32_t mr = rgb & 0xff, mg = (rgb >> 8) & 0xff, mb = (rgb >> 16) & 0xff;
    for (uint32_t& p : img.pixels) {
        uint32_t r = (p & 0xff) * mr / 255, g = ((p >> 8) & 0xff) * mg / 255, b = ((p >> 16) & 0xff) * mb / 255;
        p = (p & 0xff000000u) | b << 16 | g << 8 | r;
    }
}

// Nearest sampling at pixel centres in 16.16 fixed point, as SDL's own stretch samples.
Image2D ScaleNearest(const Image2D& src, int w, int h) {
    Image2D out(w, h);
    const int64_t incx = (static_cast<int64_t>(src.width) << 16) / w;
    const int64_t incy = (static_cast<int64_t>(src.height) << 16) / h;
    std::vector<int> cols(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        cols[x] = std::min(src.width - 1, static_cast<int>((incx / 2 + x * incx) >> 16));
    for (int y = 0; y < h; ++y) {
        int sy = std::min(src.height - 1, static_cast<int>((incy / 2 + y * incy) >> 16));
        const uint32_t* row = &src.pixels[static_cast<size_t>(sy) * src.width];
        uint32_t* dst = &out.pixels[static_cast<size_t>(y) * w];
        if (y > 0 && sy == std::min(src.height - 1, static_cast<int>((incy / 2 + (y - 1) * incy) >> 16))) {
            std::copy(dst - w, dst, dst);  // same source row as the line above
            continue;
        }
        for (int x = 0; x < w; ++x) dst[x] = row[cols[x]];
    }
    return out;
}

// Pictures kept at their drawn size and tint, so a stretched or tinted sprite is not
// resampled or modulated each frame.
constexpr size_t kScaledCacheBytes = 64u << 20;
constexpr int64_t kMaxScaledPixels = 2ll * RenderContext::kLogicalWidth * RenderContext::kLogicalHeight;
// Native uploads of sprites. Sprites made at run time (screenshots, a played-back GIF)
// come and go; over the budget the least recently drawn textures are freed (a sprite
// drawn again is uploaded again).
constexpr size_t kNativeCacheBytes = 192u << 20;

}  // namespace

struct RenderContext::Impl {
    SDL_Window* window = nullptr;
    SDL_Rect clip{0, 0, RenderContext::kLogicalWidth, RenderContext::kLogicalHeight};  // where draws may land
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ownsVideo = false;
    struct NativeEntry {
        SDL_Texture* tex;
        size_t bytes;
        uint64_t used;  // spriteTick at the last draw
    };
    std::unordered_map<uint64_t, NativeEntry> sprites;
    size_t spriteBytes = 0;
    uint64_t spriteTick = 0;
    // Rows of a kept copy alike in what they need: none drawn (clear), copied (opaque) or
    // blended, each over the columns that hold anything.
    struct Band {
        int y0, y1, x0, x1;
        bool opaque;
    };
    struct ScaledEntry {
        SDL_Texture* tex;
        size_t bytes;
        std::vector<Band> bands;
    };
    using ScaledKey = std::tuple<uint64_t, int, int, uint32_t>;  // sprite, width, height, tint
    std::map<ScaledKey, ScaledEntry> scaled;
    std::list<ScaledKey> scaledOrder;  // least recently used first
    size_t scaledBytes = 0;
    // How each sprite was last drawn, and how many draws in a row: a size and tint held
    // for three draws is kept (a fade changes the tint every frame or two).
    struct LastDrawn {
        ScaledKey key;
        int times;
    };
    std::unordered_map<uint64_t, LastDrawn> lastDrawn;
    RenderContext::DrawStats stats;
    struct TextEntry {
        SDL_Texture* tex;
        int w, h;
        // Software: the picture's ARGB words with the rows of nothing trimmed, for fades
        // blended here.
        std::vector<uint32_t> argb;
        int top = 0, rows = 0;
    };
    std::unordered_map<TextKey, TextEntry, TextKeyHash> texts;
    std::list<TextKey> textOrder;  // oldest first: the cache is bounded
    // World sprites: the same pictures filtered when stretched.
    std::unordered_map<uint64_t, SDL_Texture*> smoothSprites;
    // Sky gradients: one column per colour set and height; a few are alive at once.
    struct GradientEntry {
        std::vector<uint32_t> colors;
        int height;
        SDL_Texture* tex;
    };
    std::list<GradientEntry> gradients;  // most recently used first
    std::vector<int> shadedScratch;
    std::vector<Vertex2D> fringeVertices;
    std::vector<int> fringeIndices;

    ~Impl() {
        for (auto& [id, e] : sprites) SDL_DestroyTexture(e.tex);
        for (auto& [id, t] : smoothSprites) SDL_DestroyTexture(t);
        for (auto& g : gradients) SDL_DestroyTexture(g.tex);
        for (auto& [k, e] : scaled) SDL_DestroyTexture(e.tex);
        for (auto& [k, e] : texts) SDL_DestroyTexture(e.tex);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    SDL_Texture* Native(const Sprite& sprite) {
        auto it = sprites.find(sprite.id());
        if (it != sprites.end()) {
            it->second.used = ++spriteTick;
            return it->second.tex;
        }
        SDL_Texture* t = Upload(renderer, sprite.image());
        if (!t) return nullptr;
        const size_t bytes = static_cast<size_t>(sprite.width()) * sprite.height() * 4;
        if (spriteBytes + bytes > kNativeCacheBytes) EvictNative(bytes);
        sprites[sprite.id()] = {t, bytes, ++spriteTick};
        spriteBytes += bytes;
        return t;
    }

    // Down to three quarters of the budget, least recently drawn first: one sort now and
    // then instead of a list touched by every draw.
    void EvictNative(size_t incoming) {
        std::vector<std::pair<uint64_t, uint64_t>> byUse;  // (used, id)
        byUse.reserve(sprites.size());
        for (auto& [id, e] : sprites) byUse.emplace_back(e.used, id);
        std::sort(byUse.begin(), byUse.end());
        for (auto& [used, id] : byUse) {
            if (spriteBytes + incoming <= kNativeCacheBytes / 4 * 3) break;
            auto it = sprites.find(id);
            spriteBytes -= it->second.bytes;
            SDL_DestroyTexture(it->second.tex);
            sprites.erase(it);
        }
    }

    // The sprite at w x h with the tint (0xBBGGRR) multiplied in: a kept copy once it is
    // drawn so a few times in a row, else null (draw the native one stretched and modulated).
    ScaledEntry* Variant(const Sprite& sprite, int w, int h, uint32_t rgb) {
        if (static_cast<int64_t>(w) * h > kMaxScaledPixels) return nullptr;
        ScaledKey key{sprite.id(), w, h, rgb};
        auto it = scaled.find(key);
        if (it != scaled.end()) {
            scaledOrder.remove(key);
            scaledOrder.push_back(key);
            return &it->second;
        }
        if (lastDrawn.size() > 4096) lastDrawn.clear();  // sprites come and go; forget the old ones
        LastDrawn& last = lastDrawn.try_emplace(sprite.id(), LastDrawn{key, 0}).first->second;
        if (last.key != key) last = {key, 0};
        if (++last.times < 3) return nullptr;
        Image2D img = w == sprite.width() && h == sprite.height() ? sprite.image() : ScaleNearest(sprite.image(), w, h);
        if (rgb != 0xffffff) Tint(img, rgb);
        SDL_Texture* t = Upload(renderer, img);
        if (!t) return nullptr;
        size_t bytes = static_cast<size_t>(w) * h * 4;
        while (!scaledOrder.empty() && scaledBytes + bytes > kScaledCacheBytes) {
            auto old = scaled.find(scaledOrder.front());
            scaledBytes -= old->second.bytes;
            SDL_DestroyTexture(old->second.tex);
            scaled.erase(old);
            scaledOrder.pop_front();
        }
        ScaledEntry& e = scaled[key] = {t, bytes, Bands(img)};
        scaledOrder.push_back(key);
        scaledBytes += bytes;
        return &e;
    }

    // Big backdrops are mostly sky or mostly solid: blending only their ragged rows, and
    // only where they hold anything, saves most of the per-pixel work.
    static std::vector<Band> Bands(const Image2D& img) {
        std::vector<Band> out;
        for (int y = 0; y < img.height; ++y) {
            const uint32_t* row = &img.pixels[static_cast<size_t>(y) * img.width];
            int x0 = img.width, x1 = 0;
            bool opaque = true;
            for (int x = 0; x < img.width; ++x) {
                uint32_t a = row[x] >> 24;
                if (a != 0) {
                    x0 = std::min(x0, x);
                    x1 = x + 1;
                }
                opaque = opaque && a == 255;
            }
            if (x1 <= x0) continue;  // clear: nothing to draw
            if (opaque) x0 = 0, x1 = img.width;
            if (!out.empty() && out.back().y1 == y && out.back().opaque == opaque &&
                (opaque || (out.back().x0 == x0 && out.back().x1 == x1) || y - out.back().y0 < 16)) {
                // Partial rows join while narrow bands stay few: union of their columns.
                Band& b = out.back();
                b.x0 = std::min(b.x0, x0);
                b.x1 = std::max(b.x1, x1);
                b.y1 = y + 1;
                continue;
            }
            out.push_back({y, y + 1, x0, x1, opaque});
        }
        return out;
    }

    SDL_Texture* Smooth(const Sprite& sprite) {
        auto it = smoothSprites.find(sprite.id());
        if (it != smoothSprites.end()) return it->second;
        SDL_Texture* t = Upload(renderer, sprite.image());
        if (!t) return nullptr;
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        smoothSprites[sprite.id()] = t;
        return t;
    }

    SDL_Texture* Gradient(const Color* colors, int count, int height) {
        std::vector<uint32_t> key(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) key[i] = PackColor(colors[i]);
        for (auto it = gradients.begin(); it != gradients.end(); ++it)
            if (it->height == height && it->colors == key) {
                gradients.splice(gradients.begin(), gradients, it);
                return it->tex;
            }
        Image2D img(1, height);
        for (int y = 0; y < height; ++y) {
            // Pixel centres, so the first and last rows are the end colours' nearest.
            float t = height > 1 ? static_cast<float>(y) / (height - 1) : 0.0f;
            float f = t * (count - 1);
            int i = std::min(count - 2, static_cast<int>(f));
            img.At(0, y) = PackColor(Color::Lerp(colors[i], colors[i + 1], f - i));
        }
        SDL_Texture* t = Upload(renderer, img);
        if (!t) return nullptr;
        if (gradients.size() >= 8) {
            SDL_DestroyTexture(gradients.back().tex);
            gradients.pop_back();
        }
        gradients.push_front({std::move(key), height, t});
        return t;
    }

    TextEntry* Text(const std::string& s, int size, Color c) {
        TextKey key{s, size, PackColor(c)};
        auto it = texts.find(key);
        if (it != texts.end()) return &it->second;
        Image2D img = RasterizeText(s, size, c);
        SDL_Texture* t = Upload(renderer, img);
        if (!t) return nullptr;
        std::vector<uint32_t> argb;
        int top = 0, rows = 0;
        if (surface) {
            auto clearRow = [&](int y) {
                const uint32_t* row = &img.pixels[static_cast<size_t>(y) * img.width];
                return std::all_of(row, row + img.width, [](uint32_t p) { return (p >> 24) == 0; });
            };
            int bottom = img.height;
            while (top < bottom && clearRow(top)) ++top;
            while (bottom > top && clearRow(bottom - 1)) --bottom;
            rows = bottom - top;
            argb.resize(static_cast<size_t>(rows) * img.width);
            for (size_t i = 0; i < argb.size(); ++i) {
                uint32_t p = img.pixels[static_cast<size_t>(top) * img.width + i];
                argb[i] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
            }
        }
        if (texts.size() > 512) {
            auto& old = textOrder.front();
            SDL_DestroyTexture(texts[old].tex);
            texts.erase(old);
            textOrder.pop_front();
        }
        textOrder.push_back(key);
        return &(texts[key] = TextEntry{t, img.width, img.height, std::move(argb), top, rows});
    }
};

RenderContext::RenderContext(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
RenderContext::~RenderContext() = default;

namespace {
// What SDL falls back to without a display: it runs, but nobody sees the window.
bool IsInvisibleVideoDriver(const char* driver) {
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

void ReportNoDisplay(const std::string& detail) {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    Log::Error("No display could be opened (DISPLAY={}, WAYLAND_DISPLAY={}): {}. Run with --headless, or under "
               "xvfb-run for a virtual display.",
               x11 && *x11 ? x11 : "unset", wayland && *wayland ? wayland : "unset", detail);
}
}  // namespace

std::unique_ptr<RenderContext> RenderContext::CreateWindow(const std::string& title) {
    auto impl = std::make_unique<Impl>();
    // Quit signals are the app loop's to handle.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ReportNoDisplay(SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (IsInvisibleVideoDriver(driver)) {
        if (!asked || !*asked) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            ReportNoDisplay(fmt::format("only the invisible \"{}\" video driver started", driver));
            return nullptr;
        }
        Log::Warning("The \"{}\" video driver was asked for: the window will not be seen", driver);
    }
    impl->ownsVideo = true;
    // Portrait: as tall as the desktop allows, keeping 9:16.
    int h = kLogicalHeight / 2, w = kLogicalWidth / 2;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) {
        h = std::min(kLogicalHeight, usable.h * 9 / 10);
        w = h * kLogicalWidth / kLogicalHeight;
    }
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        Log::Error("Cannot open the window: {}", SDL_GetError());
        return nullptr;
    }
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        Log::Error("Cannot create a renderer: {}", SDL_GetError());
        return nullptr;
    }
    SDL_RenderSetLogicalSize(impl->renderer, kLogicalWidth, kLogicalHeight);
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<RenderContext>(new RenderContext(std::move(impl)));
}

std::unique_ptr<RenderContext> RenderContext::CreateOffscreen() {
    auto impl = std::make_unique<Impl>();
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, kLogicalWidth, kLogicalHeight, 32, kFormat);
    if (!impl->surface) {
        Log::Error("Cannot create an offscreen surface: {}", SDL_GetError());
        return nullptr;
    }
    impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->renderer) {
        Log::Error("Cannot create the software renderer: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<RenderContext>(new RenderContext(std::move(impl)));
}

bool RenderContext::windowed() const { return m_impl->window != nullptr; }

const RenderContext::DrawStats& RenderContext::stats() const { return m_impl->stats; }
size_t RenderContext::spriteTextureBytes() const { return m_impl->spriteBytes; }
void RenderContext::ResetStats() { m_impl->stats = {}; }

void RenderContext::Clear(Color c) {
    m_impl->stats.clears++;
    SDL_SetRenderDrawColor(m_impl->renderer, B(c.r), B(c.g), B(c.b), B(c.a));
    SDL_RenderClear(m_impl->renderer);
}

void RenderContext::FillRect(const Rect& r, Color c) {
    uint8_t a = B(c.a);
    if (a == 0) return;
    SDL_Rect rr = ToSdl(r);
    if (rr.w <= 0 || rr.h <= 0) return;
    // An opaque fill is a plain fill: blending it would only cost time.
    SDL_SetRenderDrawBlendMode(m_impl->renderer, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_impl->renderer, B(c.r), B(c.g), B(c.b), a);
    SDL_RenderFillRect(m_impl->renderer, &rr);
    m_impl->stats.draws++;
    if (a != 255) m_impl->stats.blended++;
    SDL_SetRenderDrawBlendMode(m_impl->renderer, SDL_BLENDMODE_BLEND);
}

void RenderContext::DrawSprite(const Sprite& sprite, const Rect& r, Color tint) {
    uint8_t a = B(tint.a);
    if (a == 0) return;
    SDL_Rect rr = ToSdl(r);
    if (rr.w <= 0 || rr.h <= 0) return;
    uint8_t r8 = B(tint.r), g8 = B(tint.g), b8 = B(tint.b);
    uint32_t rgb = r8 | g8 << 8 | b8 << 16;
    SDL_Texture* t = nullptr;
    bool resample = rr.w != sprite.width() || rr.h != sprite.height() || rgb != 0xffffff;
    if (resample) {
        if (Impl::ScaledEntry* e = m_impl->Variant(sprite, rr.w, rr.h, rgb)) {
            // At its drawn size: copied band by band, blended only where it must be.
            t = e->tex;
            bool anyBlended = false;
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, a);
            for (const Impl::Band& b : e->bands) {
                bool blend = !b.opaque || a != 255;
                anyBlended = anyBlended || blend;
                SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_Rect src{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
                SDL_Rect dst{rr.x + b.x0, rr.y + b.y0, src.w, src.h};
                SDL_RenderCopy(m_impl->renderer, t, &src, &dst);
            }
            m_impl->stats.draws++;
            if (anyBlended) m_impl->stats.blended++;
            return;
        }
    }
    if (!t) t = m_impl->Native(sprite);
    if (!t) return;
    // Opaque content is copied, not blended.
    bool blend = !sprite.opaque() || a != 255;
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    m_impl->stats.draws++;
    if (blend) m_impl->stats.blended++;
    if (resample) m_impl->stats.resampled++;
    SDL_SetTextureColorMod(t, r8, g8, b8);
    SDL_SetTextureAlphaMod(t, a);
    SDL_RenderCopy(m_impl->renderer, t, nullptr, &rr);
}

void RenderContext::DrawText(const std::string& s, const Rect& r, int fontSize, Color c, TextAnchor anchor) {
    if (s.empty() || c.a <= 0) return;
    // Rasterize opaque and fade with the alpha mod, so a fading text is not re-rendered each frame.
    Impl::TextEntry* e = m_impl->Text(s, fontSize, {c.r, c.g, c.b, 1});
    if (!e) return;
    int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    float x = r.x + (r.width - e->w) * (col * 0.5f);
    float y = r.y + (r.height - e->h) * (row * 0.5f);
    const uint8_t alpha = B(c.a);
    m_impl->stats.draws++;
    m_impl->stats.blended++;
    SDL_Rect rr{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), e->w, e->h};
    if (alpha < 255 && m_impl->surface && m_impl->surface->format->format == kFormat) {
        // A fading text (an outline's shadow, a panel's fade): SDL blends it with its
        // general blitter, every pixel with divisions, the clear ones too; here only the
        // pixels that show, by the same sums.
        if (alpha == 0) return;
        SDL_RenderFlush(m_impl->renderer);  // what is queued lies below
        BlendFaded(m_impl->surface, m_impl->clip, e->argb.data(), e->w, e->rows, rr.x, rr.y + e->top, alpha);
        return;
    }
    SDL_SetTextureAlphaMod(e->tex, alpha);
    SDL_RenderCopy(m_impl->renderer, e->tex, nullptr, &rr);
}

static_assert(sizeof(Vertex2D) == sizeof(SDL_Vertex) && offsetof(Vertex2D, r) == offsetof(SDL_Vertex, color) &&
                  offsetof(Vertex2D, uv) == offsetof(SDL_Vertex, tex_coord),
              "Vertex2D must match the backend's vertex");

namespace {
SDL_BlendMode ToSdl(BlendMode m) {
    switch (m) {
        case BlendMode::None: return SDL_BLENDMODE_NONE;
        case BlendMode::Blend: return SDL_BLENDMODE_BLEND;
        case BlendMode::Add: return SDL_BLENDMODE_ADD;
    }
    return SDL_BLENDMODE_BLEND;
}
}  // namespace

namespace {

// The first pixel whose centre lies at or right of v; far-off (or not a number) values
// are held to a range that no int conversion overflows.
inline int PixelCeil(float v) {
    if (!(v > -1e7f)) return -10000000;
    if (v > 1e7f) return 10000000;
    return static_cast<int>(std::ceil(v - 0.5f));
}

bool Uniform(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && a.r == c.r && a.g == c.g && a.b == c.b && a.a == c.a;
}

// One flat-coloured triangle straight into an ARGB8888 surface: whole spans a row, the
// pixels whose centres lie inside (left and top edges in, right and bottom out, so
// triangles sharing an edge neither overlap nor leave a gap). SDL's own software
// triangles test every pixel of the bounding box; spans cost a fraction of that.
void FillFlatTriangle(SDL_Surface* s, const SDL_Rect& clip, const Vertex2D& v0, const Vertex2D& v1, const Vertex2D& v2,
                      BlendMode mode) {
    if (!std::isfinite(v0.position.x + v0.position.y + v1.position.x + v1.position.y + v2.position.x + v2.position.y))
        return;
    const Vertex2D* p[3] = {&v0, &v1, &v2};
    std::sort(p, p + 3, [](const Vertex2D* a, const Vertex2D* b) { return a->position.y < b->position.y; });
    const float x0 = p[0]->position.x, y0 = p[0]->position.y, x1 = p[1]->position.x, y1 = p[1]->position.y;
    const float x2 = p[2]->position.x, y2 = p[2]->position.y;
    if (!(y2 > y0)) return;  // flat (or not a number)
    const uint32_t a = v0.a;
    if (a == 0 && mode != BlendMode::None) return;
    const uint32_t argb = a << 24 | static_cast<uint32_t>(v0.r) << 16 | static_cast<uint32_t>(v0.g) << 8 | v0.b;
    const int rowFrom = std::max(clip.y, PixelCeil(y0));
    const int rowTo = std::min(clip.y + clip.h, PixelCeil(y2));  // exclusive
    const float longSlope = (x2 - x0) / (y2 - y0);
    const float topSlope = y1 > y0 ? (x1 - x0) / (y1 - y0) : 0.0f;
    const float bottomSlope = y2 > y1 ? (x2 - x1) / (y2 - y1) : 0.0f;
    const uint32_t inv = 255 - a;
    const uint32_t sr = v0.r * a, sg = v0.g * a, sb = v0.b * a;
    for (int y = rowFrom; y < rowTo; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        float xa = x0 + (yc - y0) * longSlope;
        float xb = yc < y1 ? x0 + (yc - y0) * topSlope : x1 + (yc - y1) * bottomSlope;
        if (xa > xb) std::swap(xa, xb);
        int from = std::max(clip.x, PixelCeil(xa));
        int to = std::min(clip.x + clip.w, PixelCeil(xb));
        if (from >= to) continue;
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
        if (mode == BlendMode::None || a == 255) {
            std::fill(row + from, row + to, argb | (mode == BlendMode::None ? 0u : 0xff000000u));
        } else if (mode == BlendMode::Blend) {
            for (int x = from; x < to; ++x) {
                uint32_t d = row[x];
                uint32_t r = (sr + ((d >> 16) & 0xff) * inv + 127) / 255, g = (sg + ((d >> 8) & 0xff) * inv + 127) / 255,
                         b = (sb + (d & 0xff) * inv + 127) / 255, da = a + ((d >> 24) * inv + 127) / 255;
                row[x] = da << 24 | r << 16 | g << 8 | b;
            }
        } else {  // Add
            for (int x = from; x < to; ++x) {
                uint32_t d = row[x];
                uint32_t r = std::min(255u, ((d >> 16) & 0xff) + (sr + 127) / 255);
                uint32_t g = std::min(255u, ((d >> 8) & 0xff) + (sg + 127) / 255);
                uint32_t b = std::min(255u, (d & 0xff) + (sb + 127) / 255);
                row[x] = (d & 0xff000000u) | r << 16 | g << 8 | b;
            }
        }
    }
}

inline void BlendPixel(uint32_t& d, const Vertex2D& c, uint32_t a) {
    if (a == 0) return;
    const uint32_t inv = 255 - a;
    uint32_t r = (c.r * a + ((d >> 16) & 0xff) * inv + 127) / 255, g = (c.g * a + ((d >> 8) & 0xff) * inv + 127) / 255,
             b = (c.b * a + (d & 0xff) * inv + 127) / 255, da = a + ((d >> 24) * inv + 127) / 255;
    d = da << 24 | r << 16 | g << 8 | b;
}

// The fringe outside one edge (p to q; the third corner r lies inside): each pixel whose
// centre lies outside within a pixel of the edge takes the triangle's colour by how near
// it is. Inside, the triangle is solid, so faces sharing an edge never let the backdrop
// through; what is drawn later (nearer) covers the fringe as it covers anything.
void SoftenEdge(SDL_Surface* s, const SDL_Rect& clip, const Vertex2D& p, const Vertex2D& q, const Vertex2D& r) {
    const Vector2 a = p.position, b = q.position, d = b - a;
    // An upright or level edge has no steps to hide (the tower's corners, a roof line).
    if (std::fabs(d.x) < 1 || std::fabs(d.y) < 1) return;
    // Nor has one wholly outside the clip.
    if (std::max(a.x, b.x) + 1 < clip.x || std::min(a.x, b.x) - 1 > clip.x + clip.w ||
        std::max(a.y, b.y) + 1 < clip.y || std::min(a.y, b.y) - 1 > clip.y + clip.h)
        return;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    Vector2 n(d.y / len, -d.x / len);  // unit normal; turned to point away from r
    if ((r.position.x - a.x) * n.x + (r.position.y - a.y) * n.y > 0) n = -n;
    const uint32_t alpha = p.a;
    auto at = [&](int x, int y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x];
    };
    auto touch = [&](int x, int y) {
        if (x < clip.x || y < clip.y || x >= clip.x + clip.w || y >= clip.y + clip.h) return;
        float dist = (static_cast<float>(x) + 0.5f - a.x) * n.x + (static_cast<float>(y) + 0.5f - a.y) * n.y;
        if (dist <= 0 || dist >= 1) return;  // inside (drawn solid) or beyond the fringe
        BlendPixel(at(x, y), p, static_cast<uint32_t>(static_cast<float>(alpha) * (1 - dist) + 0.5f));
    };
    if (std::fabs(d.y) >= std::fabs(d.x)) {
        // Steep: a row at a time, the one or two pixels on the outer side.
        const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        const float slope = d.x / d.y;
        const int step = n.x > 0 ? 1 : -1;
        for (int y = std::max(clip.y, PixelCeil(y0));
             y < std::min(clip.y + clip.h, PixelCeil(y1)); ++y) {
            float xe = a.x + (static_cast<float>(y) + 0.5f - a.y) * slope;
            int x = step > 0 ? PixelCeil(xe) : PixelCeil(xe) - 1;
            touch(x, y);
            touch(x + step, y);
        }
    } else {
        const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        const float slope = d.y / d.x;
        const int step = n.y > 0 ? 1 : -1;
        for (int x = std::max(clip.x, PixelCeil(x0));
             x < std::min(clip.x + clip.w, PixelCeil(x1)); ++x) {
            float ye = a.y + (static_cast<float>(x) + 0.5f - a.x) * slope;
            int y = step > 0 ? PixelCeil(ye) : PixelCeil(ye) - 1;
            touch(x, y);
            touch(x, y + step);
        }
    }
}

}  // namespace

void RenderContext::DrawGeometry(const Sprite* sprite, const Vertex2D* vertices, int vertexCount, const int* indices,
                                 int indexCount, BlendMode blend, bool smooth, const uint8_t* softEdges) {
    if (vertexCount <= 0 || (indices && indexCount < 3)) return;
    SDL_Texture* t = nullptr;
    if (sprite) {
        t = smooth ? m_impl->Smooth(*sprite) : m_impl->Native(*sprite);
        if (!t) return;
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, ToSdl(blend));
    } else {
        SDL_SetRenderDrawBlendMode(m_impl->renderer, ToSdl(blend));
    }
    m_impl->stats.geometryCalls++;
    m_impl->stats.triangles += (indices ? indexCount : vertexCount) / 3;
    if (!sprite && m_impl->surface && m_impl->surface->format->format == kFormat) {
        DrawSoftwareGeometry(vertices, vertexCount, indices, indexCount, blend, softEdges);
        SDL_SetRenderDrawBlendMode(m_impl->renderer, SDL_BLENDMODE_BLEND);
        return;
    }
    if (!sprite && softEdges) {
        // A GPU: each softened edge gets a thin quad fading outwards, right after its
        // triangle, all in the one call.
        WithFringes(vertices, vertexCount, indices, indexCount, softEdges);
        vertices = m_impl->fringeVertices.data();
        vertexCount = static_cast<int>(m_impl->fringeVertices.size());
        indices = m_impl->fringeIndices.data();
        indexCount = static_cast<int>(m_impl->fringeIndices.size());
        if (blend == BlendMode::None) SDL_SetRenderDrawBlendMode(m_impl->renderer, SDL_BLENDMODE_BLEND);
    }
    if (SDL_RenderGeometry(m_impl->renderer, t, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices,
                           indices ? indexCount : 0) != 0) {
        static bool logged = false;  // once: it would repeat every frame
        if (!logged) Log::Error("Drawing triangles failed: {}", SDL_GetError());
        logged = true;
    }
    if (!sprite) SDL_SetRenderDrawBlendMode(m_impl->renderer, SDL_BLENDMODE_BLEND);
}

void RenderContext::WithFringes(const Vertex2D* v, int vertexCount, const int* indices, int indexCount,
                                const uint8_t* softEdges) {
    auto& out = m_impl->fringeVertices;
    auto& idx = m_impl->fringeIndices;
    out.assign(v, v + vertexCount);
    idx.clear();
    const int count = indices ? indexCount : vertexCount;
    for (int i = 0; i + 2 < count; i += 3) {
        int c[3] = {indices ? indices[i] : i, indices ? indices[i + 1] : i + 1, indices ? indices[i + 2] : i + 2};
        if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount) continue;
        idx.insert(idx.end(), {c[0], c[1], c[2]});
        const uint8_t flags = softEdges[i / 3];
        for (int e = 0; flags && e < 3; ++e) {
            if (!(flags & (1u << e))) continue;
            const Vertex2D &p = v[c[e]], &q = v[c[(e + 1) % 3]], &r = v[c[(e + 2) % 3]];
            Vector2 d = q.position - p.position;
            float len = std::sqrt(d.x * d.x + d.y * d.y);
            if (!(len > 0.5f) || !std::isfinite(len)) continue;
            Vector2 n(d.y / len, -d.x / len);
            if ((r.position.x - p.position.x) * n.x + (r.position.y - p.position.y) * n.y > 0) n = -n;
            int base = static_cast<int>(out.size());
            Vertex2D po = p, qo = q;
            po.position += n;
            qo.position += n;
            po.a = qo.a = 0;
            out.insert(out.end(), {p, q, qo, po});
            idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
}

void RenderContext::DrawSoftwareGeometry(const Vertex2D* v, int vertexCount, const int* indices, int indexCount,
                                         BlendMode blend, const uint8_t* softEdges) {
    // What SDL has queued lands first: the surface is written here directly.
    SDL_RenderFlush(m_impl->renderer);
    SDL_Surface* s = m_impl->surface;
    const int count = indices ? indexCount : vertexCount;
    // Shaded triangles (colours differing by corner) are SDL's; runs of them go in order.
    std::vector<int>& shaded = m_impl->shadedScratch;
    shaded.clear();
    auto flushShaded = [&] {
        if (shaded.empty()) return;
        // SDL blends a triangle through a scratch surface of its own: opaque runs skip that.
        bool opaque = true;
        for (int k : shaded) opaque = opaque && v[k].a == 255;
        SDL_SetRenderDrawBlendMode(m_impl->renderer, opaque && blend == BlendMode::Blend ? SDL_BLENDMODE_NONE : ToSdl(blend));
        if (SDL_RenderGeometry(m_impl->renderer, nullptr, reinterpret_cast<const SDL_Vertex*>(v), vertexCount,
                               shaded.data(), static_cast<int>(shaded.size())) != 0) {
            static bool logged = false;
            if (!logged) Log::Error("Drawing triangles failed: {}", SDL_GetError());
            logged = true;
        }
        SDL_RenderFlush(m_impl->renderer);
        shaded.clear();
    };
    bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
    for (int i = 0; i + 2 < count; i += 3) {
        int i0 = indices ? indices[i] : i, i1 = indices ? indices[i + 1] : i + 1, i2 = indices ? indices[i + 2] : i + 2;
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        if (!Uniform(v[i0], v[i1], v[i2])) {
            shaded.insert(shaded.end(), {i0, i1, i2});
            continue;
        }
        if (!shaded.empty()) {
            if (locked) SDL_UnlockSurface(s);
            flushShaded();
            locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
        }
        FillFlatTriangle(s, m_impl->clip, v[i0], v[i1], v[i2], blend);
        if (softEdges && softEdges[i / 3] && blend != BlendMode::Add)
            for (int e = 0; e < 3; ++e)
                if (softEdges[i / 3] & (1u << e)) {
                    const Vertex2D* c[3] = {&v[i0], &v[i1], &v[i2]};
                    SoftenEdge(s, m_impl->clip, *c[e], *c[(e + 1) % 3], *c[(e + 2) % 3]);
                }
    }
    if (locked) SDL_UnlockSurface(s);
    flushShaded();
}

void RenderContext::FillVerticalGradient(const Rect& r, const Color* colors, int count) {
    if (count <= 0) return;
    if (count == 1) {
        FillRect(r, colors[0]);
        return;
    }
    SDL_Rect rr = ToSdl(r);
    if (rr.w <= 0 || rr.h <= 0) return;
    bool opaque = true;
    for (int i = 0; i < count; ++i) opaque = opaque && colors[i].a >= 1;
    if (m_impl->surface && m_impl->surface->format->format == kFormat && opaque) {
        // Software: each band of rows of one colour filled straight into the surface (what
        // SDL's unblended fill writes), instead of stretching the column over every pixel or
        // queueing a fill a row. The same rows as the picture's.
        SDL_RenderFlush(m_impl->renderer);  // what is queued lies below
        SDL_Surface* s = m_impl->surface;
        const SDL_Rect& clip = m_impl->clip;
        const int x0 = std::max(rr.x, clip.x), x1 = std::min(rr.x + rr.w, clip.x + clip.w);
        auto band = [&](int from, int to, uint32_t rgba) {
            const uint32_t argb = 0xff000000u | (rgba & 0xff) << 16 | (rgba & 0xff00) | ((rgba >> 16) & 0xff);
            for (int y = std::max(from, clip.y); y < std::min(to, clip.y + clip.h) && x0 < x1; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
                std::fill(row + x0, row + x1, argb);
            }
        };
        uint32_t last = 0;
        int bandFrom = 0;
        for (int y = 0; y <= rr.h; ++y) {
            uint32_t c = 0;
            if (y < rr.h) {
                float t = rr.h > 1 ? static_cast<float>(y) / (rr.h - 1) : 0.0f;
                float f = t * (count - 1);
                int i = std::min(count - 2, static_cast<int>(f));
                c = PackColor(Color::Lerp(colors[i], colors[i + 1], f - i));
            }
            if (y > 0 && (y == rr.h || c != last)) {
                band(rr.y + bandFrom, rr.y + y, last);
                bandFrom = y;
            }
            last = c;
        }
        m_impl->stats.draws++;
        return;
    }
    SDL_Texture* t = m_impl->Gradient(colors, count, rr.h);
    if (!t) return;
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    m_impl->stats.draws++;
    if (!opaque) m_impl->stats.blended++;
    SDL_RenderCopy(m_impl->renderer, t, nullptr, &rr);
}

void RenderContext::SetClipRect(const Rect* r) {
    const SDL_Rect screen{0, 0, kLogicalWidth, kLogicalHeight};
    if (!r) {
        SDL_RenderSetClipRect(m_impl->renderer, nullptr);
        m_impl->clip = screen;
        return;
    }
    SDL_Rect rr = ToSdl(*r);
    SDL_RenderSetClipRect(m_impl->renderer, &rr);
    if (!SDL_IntersectRect(&rr, &screen, &m_impl->clip)) m_impl->clip = {0, 0, 0, 0};
}

void RenderContext::Present() {
    if (m_impl->window) SDL_RenderPresent(m_impl->renderer);
}

Image2D RenderContext::Capture() const {
    SDL_Surface* s = m_impl->surface;
    if (!s) return {};
    SDL_RenderFlush(m_impl->renderer);
    Image2D img(s->w, s->h);
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ABGR8888, img.pixels.data(),
                      s->w * 4);
    return img;
}

Status SaveImagePNG(const Image2D& image, const std::filesystem::path& file) {
    if (image.width <= 0 || image.height <= 0) return Status::Fail("Cannot save " + file.string() + ": the image is empty");
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return Status::Fail("Cannot save " + file.string() + ": " + SDL_GetError());
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) return Status::Fail("Cannot save " + file.string() + ": " + IMG_GetError());
    return {};
}

Status RenderContext::ReadPixels(const Rect& r, PixelReadback& out) {
    const SDL_Rect screen{0, 0, kLogicalWidth, kLogicalHeight};
    SDL_Rect want = ToSdl(r), logical;
    if (!SDL_IntersectRect(&want, &screen, &logical)) {
        out.width = out.height = 0;
        return Status::Fail("Cannot read pixels: the rectangle lies off the screen");
    }
    SDL_Rect src = logical;
    if (!m_impl->surface) {
        // SDL reads output pixels: the logical rectangle scaled and moved into the letterbox.
        float sx = 1, sy = 1;
        SDL_RenderGetScale(m_impl->renderer, &sx, &sy);
        SDL_Rect vp;
        SDL_RenderGetViewport(m_impl->renderer, &vp);
        int x0 = static_cast<int>(std::lround((vp.x + logical.x) * sx));
        int y0 = static_cast<int>(std::lround((vp.y + logical.y) * sy));
        int x1 = static_cast<int>(std::lround((vp.x + logical.x + logical.w) * sx));
        int y1 = static_cast<int>(std::lround((vp.y + logical.y + logical.h) * sy));
        src = {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    }
    out.width = src.w;
    out.height = src.h;
    out.argb.resize(static_cast<size_t>(src.w) * src.h);
    if (SDL_RenderReadPixels(m_impl->renderer, &src, SDL_PIXELFORMAT_ARGB8888, out.argb.data(), src.w * 4) != 0)
        return Status::Fail(std::string("Cannot read pixels: ") + SDL_GetError());
    return {};
}

Status RenderContext::SavePNG(const std::filesystem::path& file) {
    SDL_RenderFlush(m_impl->renderer);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (m_impl->surface) {
        if (IMG_SavePNG(m_impl->surface, file.string().c_str()) != 0)
            return Status::Fail("Cannot save " + file.string() + ": " + IMG_GetError());
        return {};
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_impl->renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!shot) return Status::Fail(std::string("Cannot capture the window: ") + SDL_GetError());
    // Read the whole output, not only the logical viewport.
    SDL_Rect vp;
    SDL_RenderGetViewport(m_impl->renderer, &vp);
    float sx, sy;
    SDL_RenderGetScale(m_impl->renderer, &sx, &sy);
    SDL_RenderSetLogicalSize(m_impl->renderer, 0, 0);
    SDL_RenderSetScale(m_impl->renderer, 1, 1);
    int rc = SDL_RenderReadPixels(m_impl->renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch);
    SDL_RenderSetLogicalSize(m_impl->renderer, kLogicalWidth, kLogicalHeight);
    Status st;
    if (rc != 0) st = Status::Fail(std::string("Cannot read the window: ") + SDL_GetError());
    else if (IMG_SavePNG(shot, file.string().c_str()) != 0)
        st = Status::Fail("Cannot save " + file.string() + ": " + IMG_GetError());
    SDL_FreeSurface(shot);
    return st;
}

bool RenderContext::PumpEvents() {
    bool open = true;
    SDL_Event ev;
    auto toCanvas = [](int x, int y) { return Vector2(static_cast<float>(x), static_cast<float>(kLogicalHeight - y)); };
    // The platform's text input (and its input method) is open only while a field wants it.
    if (Input::textInputWanted() != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (Input::textInputWanted()) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                // A minimised window is the desktop's form of the app going to the background:
                // the game stands still, as a phone freezes it. It comes back restored or maximised.
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    Application::SetPaused(Application::PauseReason::Background, true);
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    Application::SetPaused(Application::PauseReason::Background, false);
                break;
            case SDL_MOUSEMOTION: Input::FeedPointerPosition(toCanvas(ev.motion.x, ev.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
                        : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
                Input::FeedPointerPosition(toCanvas(ev.button.x, ev.button.y));
                if (b >= 0) Input::FeedMouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_TEXTINPUT: Input::FeedText(ev.text.text); break;
            case SDL_TEXTEDITING: Input::FeedComposition(ev.edit.text); break;
            case SDL_MOUSEWHEEL: Input::FeedScroll(static_cast<float>(ev.wheel.y)); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Editing keys reach the text too, held ones repeating as typing does.
                if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_BACKSPACE) Input::FeedText("\b");
                if (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
                    (ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER))
                    Input::FeedText("\n");
                if (ev.key.repeat) break;
                bool down = ev.type == SDL_KEYDOWN;
                switch (ev.key.keysym.sym) {
                    case SDLK_SPACE: Input::FeedKey(KeyCode::Space, down); break;
                    case SDLK_ESCAPE: Input::FeedKey(KeyCode::Escape, down); break;
                    case SDLK_AC_BACK: Input::FeedKey(KeyCode::Escape, down); break;
                    case SDLK_RETURN: Input::FeedKey(KeyCode::Return, down); break;
                    case SDLK_BACKSPACE: Input::FeedKey(KeyCode::Backspace, down); break;
                    case SDLK_UP: Input::FeedKey(KeyCode::Up, down); break;
                    case SDLK_DOWN: Input::FeedKey(KeyCode::Down, down); break;
                    case SDLK_LEFT: Input::FeedKey(KeyCode::Left, down); break;
                    case SDLK_RIGHT: Input::FeedKey(KeyCode::Right, down); break;
                    case SDLK_F1: Input::FeedKey(KeyCode::F1, down); break;
                    default: break;
                }
                break;
            }
            default: break;
        }
    }
    return open;
}
