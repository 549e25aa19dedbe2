#include "content/Scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace content {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Coverage of a pixel by a shape from its signed distance in pixels (negative inside):
// a one-pixel ramp, so edges come out anti-aliased.
float Coverage(float d) { return Clamp01(0.5f - d); }

Color WithAlpha(Color c, float a) { return Color(c.r, c.g, c.b, a); }

// Paints c with coverage a over what the pixel holds (straight alpha).
void Over(Image2D& img, int x, int y, Color c, float a) {
    if (a <= 0) return;
    Color dst = UnpackColor(img.At(x, y));
    float outA = a + dst.a * (1 - a);
    if (outA <= 0) return;
    auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1 - a)) / outA; };
    img.At(x, y) = PackColor(Color(mix(c.r, dst.r), mix(c.g, dst.g), mix(c.b, dst.b), outA));
}

// A small integer hash for scattering (stars): the same picture every run.
uint32_t Hash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}
float Hash01(uint32_t v) { return static_cast<float>(Hash(v) & 0xffffff) / static_cast<float>(0x1000000); }

// ---- far pictures ----

struct RidgeLook {
    Color top, bottom;   // body colour from the highest ridge point down to the picture's foot
    Color rim;           // light along the ridge
    float rimWidth;      // pixels
    Color cap;           // snow on the high peaks (alpha 0: none)
    float capLine;       // pixels from the top: above it the peaks are capped
};

// A silhouette: everything below ridge(x) (pixels from the top) filled, its edge sampled
// four times a pixel across so slopes stay smooth.
Image2D Silhouette(int w, int h, const std::function<float(float)>& ridge, const RidgeLook& look) {
    Image2D img(w, h, WithAlpha(look.rim, 0));
    float highest = static_cast<float>(h);
    std::vector<std::array<float, 4>> tops(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        for (int s = 0; s < 4; ++s) {
            float t = ridge(static_cast<float>(x) + (static_cast<float>(s) + 0.5f) / 4.0f);
            tops[static_cast<size_t>(x)][static_cast<size_t>(s)] = t;
            highest = std::min(highest, t);
        }
    }
    const float span = std::max(1.0f, static_cast<float>(h) - highest);
    for (int x = 0; x < w; ++x) {
        const auto& t = tops[static_cast<size_t>(x)];
        float ridgeHere = (t[0] + t[1] + t[2] + t[3]) / 4;
        float capHere = look.capLine + 5 * std::sin(static_cast<float>(x) * 0.21f) + 3 * std::sin(static_cast<float>(x) * 0.57f);
        int y0 = std::max(0, static_cast<int>(std::floor(highest)) - 1);
        for (int y = y0; y < h; ++y) {
            float fy = static_cast<float>(y);
            float cov = 0;
            for (float top : t) cov += Clamp01(fy + 1 - top);
            cov /= 4;
            if (cov <= 0) continue;
            Color c = Color::Lerp(look.top, look.bottom, Clamp01((fy - highest) / span));
            float depth = fy + 0.5f - ridgeHere;
            if (look.rimWidth > 0) c = Color::Lerp(c, look.rim, 0.6f * Clamp01(1 - depth / look.rimWidth));
            if (look.cap.a > 0) c = Color::Lerp(c, look.cap, look.cap.a * Coverage(fy + 0.5f - capHere));
            Over(img, x, y, WithAlpha(c, 1), cov);
        }
    }
    return img;
}

// Pointed mountains: the highest of a few cones, roughened a little.
float MountainRidge(float x, int look) {
    struct Peak {
        float x, y, slope;
    };
    static const Peak kPeaks[] = {{70, 150, 0.85f}, {250, 70, 0.95f}, {430, 190, 0.8f},
                                  {610, 95, 0.9f},  {790, 160, 0.75f}, {930, 120, 0.9f}};
    float best = 1e9f;
    for (const Peak& p : kPeaks) best = std::min(best, p.y + std::fabs(x - p.x) * p.slope);
    float rough = 5 * std::sin(x * 0.083f + static_cast<float>(look)) + 2.5f * std::sin(x * 0.29f);
    return best + rough;
}

// Round hills: a few long waves.
float HillRidge(float x, int look) {
    float phase = 0.7f * static_cast<float>(look);
    return 150 + 40 * std::sin(x * 0.0105f + 0.6f + phase) + 22 * std::sin(x * 0.027f + 2.0f) +
           8 * std::sin(x * 0.061f + 1.0f);
}

const RidgeLook kMountainLooks[kSceneryLooks] = {
    {{0.55f, 0.69f, 0.90f}, {0.70f, 0.82f, 0.95f}, {0.75f, 0.85f, 0.98f}, 6, {0.97f, 0.98f, 1.0f, 1}, 135},
    {{0.60f, 0.40f, 0.60f}, {0.82f, 0.58f, 0.62f}, {1.0f, 0.72f, 0.62f}, 6, {1.0f, 0.84f, 0.80f, 0.9f}, 135},
    {{0.16f, 0.19f, 0.40f}, {0.23f, 0.27f, 0.50f}, {0.35f, 0.42f, 0.70f}, 5, {0.60f, 0.66f, 0.88f, 0.8f}, 135},
};
const RidgeLook kHillLooks[kSceneryLooks] = {
    {{0.44f, 0.78f, 0.40f}, {0.27f, 0.58f, 0.30f}, {0.66f, 0.90f, 0.52f}, 8, {0, 0, 0, 0}, 0},
    {{0.50f, 0.33f, 0.48f}, {0.32f, 0.20f, 0.36f}, {0.95f, 0.60f, 0.52f}, 8, {0, 0, 0, 0}, 0},
    {{0.10f, 0.16f, 0.31f}, {0.05f, 0.09f, 0.21f}, {0.30f, 0.40f, 0.62f}, 6, {0, 0, 0, 0}, 0},
};

// A disc with a soft glow around it.
void GlowDisc(Image2D& img, float cx, float cy, float r, float glowR, Color core, Color glow, float glowAlpha) {
    int x0 = std::max(0, static_cast<int>(cx - glowR)), x1 = std::min(img.width - 1, static_cast<int>(cx + glowR));
    int y0 = std::max(0, static_cast<int>(cy - glowR)), y1 = std::min(img.height - 1, static_cast<int>(cy + glowR));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            float g = Clamp01(1 - (d - r) / (glowR - r));
            Over(img, x, y, glow, glowAlpha * g * g);
            Over(img, x, y, core, core.a * Coverage(d - r));
        }
}

Image2D SkyDecor(int look) {
    const int w = 720, h = 720;
    Image2D img(w, h, Color(1, 1, 1, 0));
    if (look == 0) {
        GlowDisc(img, 540, 170, 52, 150, {1.0f, 0.95f, 0.62f, 1}, {1.0f, 0.98f, 0.80f, 1}, 0.45f);
    } else if (look == 1) {
        GlowDisc(img, 500, 360, 90, 260, {1.0f, 0.78f, 0.46f, 1}, {1.0f, 0.62f, 0.50f, 1}, 0.5f);
    } else {
        for (uint32_t i = 0; i < 90; ++i) {
            float x = Hash01(i * 3 + 1) * w, y = Hash01(i * 3 + 2) * h * 0.9f;
            float r = 0.9f + 1.4f * Hash01(i * 3 + 3);
            GlowDisc(img, x, y, r, r * 3.5f, {1, 1, 0.92f, 1}, {0.8f, 0.85f, 1, 1}, 0.35f);
        }
        // A crescent moon: a disc less a disc moved up and right.
        const float cx = 520, cy = 160, r = 48;
        GlowDisc(img, cx, cy, r, 140, {0, 0, 0, 0}, {0.75f, 0.80f, 1.0f, 1}, 0.3f);
        for (int y = static_cast<int>(cy - r - 2); y <= static_cast<int>(cy + r + 2); ++y)
            for (int x = static_cast<int>(cx - r - 2); x <= static_cast<int>(cx + r + 2); ++x) {
                float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                float inMoon = Coverage(std::hypot(px - cx, py - cy) - r);
                float inBite = Coverage(std::hypot(px - (cx + 22), py - (cy - 14)) - r * 0.9f);
                Over(img, x, y, {1.0f, 0.97f, 0.84f, 1}, inMoon * (1 - inBite));
            }
    }
    return img;
}

const char* const kLookNames[kSceneryLooks] = {"Day", "Sunset", "Night"};

SpritePtr DrawBackdrop(BackdropLayer layer, int look);

}  // namespace

SpritePtr BackdropPicture(BackdropLayer layer, int look) {
    look = std::clamp(look, 0, kSceneryLooks - 1);
    // Drawn once: every level load shows the same pictures.
    static SpritePtr s_cache[kBackdropLayers][kSceneryLooks];
    int li = std::clamp(static_cast<int>(layer), 0, kBackdropLayers - 1);
    SpritePtr& cached = s_cache[li][look];
    if (!cached) cached = DrawBackdrop(static_cast<BackdropLayer>(li), look);
    return cached;
}

namespace {
SpritePtr DrawBackdrop(BackdropLayer layer, int look) {
    const std::string suffix = kLookNames[look];
    switch (layer) {
        case BackdropLayer::SkyDecor: return std::make_shared<Sprite>(SkyDecor(look), "SkyDecor" + suffix);
        case BackdropLayer::FarMountains:
            return std::make_shared<Sprite>(
                Silhouette(1000, 420, [look](float x) { return MountainRidge(x, look); }, kMountainLooks[look]),
                "FarMountains" + suffix);
        case BackdropLayer::NearHills:
            return std::make_shared<Sprite>(
                Silhouette(1000, 360, [look](float x) { return HillRidge(x, look); }, kHillLooks[look]),
                "NearHills" + suffix);
    }
    return nullptr;
}
}  // namespace

SpritePtr CloudPicture(int shape) {
    struct Puff {
        float x, y, r;  // in a 0..1 box across and down; r in box heights
    };
    // Puffs over a rounded base; the union is smoothed so they read as one cloud.
    static const std::vector<Puff> kShapes[kCloudShapes] = {
        {{0.27f, 0.60f, 0.17f}, {0.47f, 0.45f, 0.23f}, {0.68f, 0.55f, 0.18f}, {0.83f, 0.68f, 0.12f}},
        {{0.22f, 0.64f, 0.14f}, {0.40f, 0.50f, 0.19f}, {0.60f, 0.40f, 0.24f}, {0.80f, 0.62f, 0.14f}},
        {{0.32f, 0.55f, 0.21f}, {0.62f, 0.50f, 0.24f}, {0.82f, 0.68f, 0.12f}},
        {{0.17f, 0.68f, 0.10f}, {0.32f, 0.56f, 0.16f}, {0.52f, 0.44f, 0.21f}, {0.71f, 0.52f, 0.17f},
         {0.86f, 0.68f, 0.10f}},
    };
    static const int kWidths[kCloudShapes] = {260, 300, 220, 340};
    static SpritePtr s_cache[kCloudShapes];
    shape = ((shape % kCloudShapes) + kCloudShapes) % kCloudShapes;
    if (s_cache[shape]) return s_cache[shape];
    const int w = kWidths[shape], h = w / 2;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const Color top(1, 1, 1, 1), shade(0.84f, 0.88f, 0.97f, 1);
    Image2D img(w, h, WithAlpha(top, 0));
    // The base: a capsule along the bottom, from the first puff to the last.
    const float baseY = 0.70f * fh, baseR = 0.12f * fw;
    const float baseX0 = kShapes[shape].front().x * fw, baseX1 = kShapes[shape].back().x * fw;
    const float k = 0.06f * fw;  // how far the blend between puffs reaches
    auto smin = [k](float a, float b) {
        float t = Clamp01(0.5f + 0.5f * (b - a) / k);
        return b + (a - b) * t - k * t * (1 - t);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float bx = std::clamp(px, baseX0, baseX1);
            float d = std::hypot(px - bx, py - baseY) - baseR;
            for (const Puff& p : kShapes[shape]) d = smin(d, std::hypot(px - p.x * fw, py - p.y * fh) - p.r * fh);
            // Soft outer edge: a few pixels of feather beyond the anti-aliased one.
            float a = Clamp01(0.5f - d / 3.0f);
            Color c = Color::Lerp(top, shade, Clamp01((py - 0.40f * fh) / (0.45f * fh)));
            img.At(x, y) = PackColor(WithAlpha(c, a));
        }
    s_cache[shape] = std::make_shared<Sprite>(std::move(img), "Cloud" + std::to_string(shape));
    return s_cache[shape];
}

std::vector<Color> SkyGradient(int look) {
    switch (std::clamp(look, 0, kSceneryLooks - 1)) {
        case 0: return {{0.30f, 0.58f, 0.93f, 1}, {0.56f, 0.79f, 0.98f, 1}, {0.86f, 0.95f, 1.0f, 1}};
        case 1: return {{0.36f, 0.32f, 0.68f, 1}, {0.94f, 0.54f, 0.55f, 1}, {1.0f, 0.82f, 0.55f, 1}};
        default: return {{0.04f, 0.06f, 0.19f, 1}, {0.10f, 0.14f, 0.35f, 1}, {0.25f, 0.27f, 0.52f, 1}};
    }
}

MaterialPtr SkyMaterial(int look) {
    look = std::clamp(look, 0, kSceneryLooks - 1);
    return MakeSkyMaterial(SkyGradient(look), std::string("Sky") + kLookNames[look]);
}

SpritePtr FireAlertPicture() {
    const int s = 128;
    Image2D img(s, s);
    const float c = s / 2.0f;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float d = std::hypot(px - c, py - c);
            float ring = std::fabs(d - 54) - 7;  // a ring 14 pixels thick
            // The mark: a bar tapering down, then a dot.
            float barHalf = 8 - (py - 28) * 0.08f;
            float bar = std::max(std::fabs(px - c) - barHalf, std::max(28 - py, py - 78));
            float dot = std::hypot(px - c, py - 95) - 8;
            float cover = Coverage(std::min({ring, bar, dot}));
            float halo = 0.25f * Clamp01(1 - d / 50);  // a faint fill inside, so the sign reads as one shape
            float a = std::max(cover, halo);
            if (a > 0) img.At(x, y) = PackColor(WithAlpha(Color::White(), a));
        }
    return std::make_shared<Sprite>(std::move(img), "FireAlert");
}

SpritePtr InsetFramePicture(int width, int height) {
    width = std::max(width, 16);
    height = std::max(height, 16);
    Image2D img(width, height);
    const float hw = static_cast<float>(width) / 2, hh = static_cast<float>(height) / 2, radius = 12;
    const Color outer(0.98f, 0.93f, 0.78f, 1), inner(0.42f, 0.28f, 0.16f, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Signed distance to the rounded rectangle's edge.
            float qx = std::fabs(static_cast<float>(x) + 0.5f - hw) - (hw - radius);
            float qy = std::fabs(static_cast<float>(y) + 0.5f - hh) - (hh - radius);
            float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
            float outside = Coverage(d);        // inside the outline
            float band = Coverage(-(d + 8));    // the outer band, 8 pixels
            float line = Coverage(-(d + 10));   // a dark line inside it
            float a = outside * band;
            if (a <= 0 && outside * line <= 0) continue;
            Color c = Color::Lerp(inner, outer, band);
            img.At(x, y) = PackColor(WithAlpha(c, outside * std::max(band, line)));
        }
    return std::make_shared<Sprite>(std::move(img), "EnemyInsetFrame");
}

}  // namespace content
