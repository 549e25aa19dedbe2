#include "content/RouletteArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace content {

namespace {

// Polygons fill without soft edges: the pictures are drawn at four times their size
// and averaged down, so every edge comes out smooth.
constexpr int kSuper = 4;

class Drawing {
public:
    // Coordinates in units of `unit` pixels, so one drawing serves several sizes.
    Drawing(int w, int h, float unit = 1)
        : m_big(static_cast<int>(w * unit) * kSuper, static_cast<int>(h * unit) * kSuper),
          m_w(static_cast<int>(w * unit)), m_h(static_cast<int>(h * unit)), m_k(kSuper * unit) {}
    void Circle(float cx, float cy, float r, Color c) { m_big.FillCircle(cx * m_k, cy * m_k, r * m_k, c); }
    void Rect(float x, float y, float w, float h, Color c) {
        m_big.FillRect(static_cast<int>(x * m_k), static_cast<int>(y * m_k), static_cast<int>(w * m_k),
                       static_cast<int>(h * m_k), c);
    }
    void Poly(std::vector<Vector2> pts, Color c) {
        for (Vector2& p : pts) p *= m_k;
        m_big.FillPolygon(pts, c);
    }
    void RoundRect(float x, float y, float w, float h, float r, Color c) {
        r = std::min({r, w / 2, h / 2});
        Rect(x + r, y, w - 2 * r, h, c);
        Rect(x, y + r, r, h - 2 * r, c);
        Rect(x + w - r, y + r, r, h - 2 * r, c);
        for (float cx : {x + r, x + w - r})
            for (float cy : {y + r, y + h - r}) Quarter(cx, cy, r, cx < x + w / 2, cy < y + h / 2, c);
    }
    void Blit(const Image2D& src, int x, int y) { m_small.push_back({src, x, y}); }

    Image2D Done() const {
        Image2D out(m_w, m_h);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                float r = 0, g = 0, b = 0, a = 0;
                for (int j = 0; j < kSuper; ++j)
                    for (int i = 0; i < kSuper; ++i) {
                        const Color c = UnpackColor(m_big.At(x * kSuper + i, y * kSuper + j));
                        r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                    }
                if (a <= 0) continue;
                out.At(x, y) = PackColor(Color(r / a, g / a, b / a, a / (kSuper * kSuper)));
            }
        for (const Pasted& p : m_small) out.Blit(p.image, p.x, p.y);
        return out;
    }

private:
    // One corner disc of a rounded rectangle, kept inside its quadrant so that a
    // translucent colour is not laid twice.
    void Quarter(float cx, float cy, float r, bool left, bool top, Color c) {
        Image2D q(static_cast<int>(r * m_k) + 1, static_cast<int>(r * m_k) + 1);
        const float qr = r * m_k;
        q.FillCircle(left ? qr : 0, top ? qr : 0, qr, c);
        const int x0 = static_cast<int>((left ? cx - r : cx) * m_k), y0 = static_cast<int>((top ? cy - r : cy) * m_k);
        m_big.Blit(q, x0, y0);
    }
    struct Pasted {
        Image2D image;
        int x, y;
    };
    Image2D m_big;
    int m_w, m_h;
    float m_k;
    std::vector<Pasted> m_small;
};

Color Shade(Color c, float f) { return Color(c.r * f, c.g * f, c.b * f, c.a); }
Color Lighten(Color c, float f) { return Color(c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a); }

enum class Crest { Plume, Horns, Spike, Wings, Crown, Ridge, Feather, Star, Fin, Halo };

struct HelmetLook {
    Color metal;
    Color accent;
    Crest crest;
};

// One look a helmet: the metal and what it wears on top. Index 0 is the knight's own.
constexpr std::array<HelmetLook, kHelmetPictureCount> kHelmets = {{
    {{0.70f, 0.74f, 0.80f, 1}, {0.86f, 0.22f, 0.20f, 1}, Crest::Plume},    // steel, red plume
    {{0.78f, 0.52f, 0.30f, 1}, {0.95f, 0.92f, 0.82f, 1}, Crest::Horns},    // bronze, ivory horns
    {{0.35f, 0.38f, 0.44f, 1}, {0.62f, 0.66f, 0.72f, 1}, Crest::Spike},    // dark iron, spike
    {{0.96f, 0.78f, 0.26f, 1}, {0.22f, 0.45f, 0.90f, 1}, Crest::Feather},  // gold, blue feather
    {{0.36f, 0.62f, 0.40f, 1}, {0.95f, 0.80f, 0.25f, 1}, Crest::Ridge},    // green, golden ridge
    {{0.90f, 0.93f, 0.97f, 1}, {1.00f, 1.00f, 1.00f, 1}, Crest::Wings},    // silver, white wings
    {{0.55f, 0.36f, 0.72f, 1}, {0.98f, 0.80f, 0.22f, 1}, Crest::Crown},    // purple, crown
    {{0.80f, 0.24f, 0.22f, 1}, {0.22f, 0.20f, 0.22f, 1}, Crest::Fin},      // crimson, black fin
    {{0.20f, 0.21f, 0.26f, 1}, {0.98f, 0.56f, 0.16f, 1}, Crest::Star},     // black, orange star
    {{0.45f, 0.82f, 0.90f, 1}, {1.00f, 0.92f, 0.45f, 1}, Crest::Halo},     // crystal, halo
}};

constexpr int kHelmetSize = 128;   // drawing units
constexpr float kHelmetUnit = 1.75f;  // pixels a unit: sharp at the slot's size

void DrawCrest(Drawing& d, const HelmetLook& look) {
    const Color a = look.accent, aDark = Shade(look.accent, 0.78f), metalDark = Shade(look.metal, 0.7f);
    switch (look.crest) {
        case Crest::Plume:
            d.Rect(58, 24, 12, 8, metalDark);
            d.Poly({{64, 2}, {78, 14}, {74, 28}, {54, 28}, {50, 14}}, a);
            d.Poly({{64, 2}, {70, 14}, {66, 28}, {58, 28}, {56, 14}}, aDark);
            break;
        case Crest::Horns:
            for (float s : {-1.0f, 1.0f}) {
                auto X = [s](float x) { return 64 + s * x; };
                d.Poly({{X(30), 58}, {X(40), 44}, {X(50), 30}, {X(58), 12}, {X(60), 6}, {X(50), 20}, {X(40), 34}, {X(28), 46}},
                       a);
            }
            break;
        case Crest::Spike:
            d.Rect(56, 24, 16, 6, metalDark);
            d.Poly({{64, 0}, {72, 26}, {56, 26}}, a);
            d.Poly({{64, 0}, {72, 26}, {64, 26}}, Shade(a, 0.8f));
            break;
        case Crest::Feather:
            d.Poly({{62, 28}, {60, 18}, {66, 6}, {80, 0}, {76, 12}, {70, 22}, {68, 28}}, a);
            d.Poly({{66, 28}, {70, 14}, {80, 0}, {72, 20}}, aDark);
            break;
        case Crest::Ridge:
            d.Circle(64, 30, 18, a);
            d.Rect(40, 30, 48, 10, look.metal);
            for (float x : {54.0f, 64.0f, 74.0f}) d.Rect(x - 1.5f, 14, 3, 14, aDark);
            break;
        case Crest::Wings:
            for (float s : {-1.0f, 1.0f}) {
                auto X = [s](float x) { return 64 + s * x; };
                d.Poly({{X(34), 64}, {X(46), 34}, {X(60), 18}, {X(62), 30}, {X(56), 44}, {X(60), 48}, {X(50), 60}, {X(40), 72}},
                       a);
                d.Poly({{X(36), 66}, {X(48), 48}, {X(58), 46}, {X(48), 62}}, Shade(a, 0.85f));
            }
            break;
        case Crest::Crown: {
            std::vector<Vector2> c = {{40, 34}, {40, 14}, {48, 24}, {56, 8}, {64, 22}, {72, 8}, {80, 24}, {88, 14}, {88, 34}};
            d.Poly(c, a);
            for (float x : {56.0f, 64.0f, 72.0f}) d.Circle(x, 28, 3, Color(0.86f, 0.20f, 0.30f, 1));
            break;
        }
        case Crest::Fin:
            d.Poly({{46, 30}, {56, 10}, {74, 2}, {92, 4}, {80, 14}, {84, 30}}, a);
            break;
        case Crest::Star: {
            std::vector<Vector2> star;
            for (int i = 0; i < 10; ++i) {
                const float ang = Mathf::PI / 2 + static_cast<float>(i) * Mathf::PI / 5;
                const float r = i % 2 == 0 ? 16.0f : 7.0f;
                star.push_back({64 + r * std::cos(ang), 16 - r * std::sin(ang)});
            }
            d.Poly(star, a);
            break;
        }
        case Crest::Halo:
            // A ring of beads above the dome, seen a little from the front.
            for (int i = 0; i < 48; ++i) {
                const float ang = 2 * Mathf::PI * static_cast<float>(i) / 48;
                d.Circle(64 + 24 * std::cos(ang), 14 + 8 * std::sin(ang), 3.2f, a);
            }
            break;
    }
}

}  // namespace

SpritePtr HelmetPicture(int index) {
    if (index < 0 || index >= kHelmetPictureCount)
        return std::make_shared<const Sprite>(Image2D(kHelmetSize, kHelmetSize), "helmet-none");
    const HelmetLook& look = kHelmets[static_cast<size_t>(index)];
    Drawing d(kHelmetSize, kHelmetSize, kHelmetUnit);
    const Color metal = look.metal, dark = Shade(metal, 0.72f), light = Lighten(metal, 0.35f);
    const Color slit{0.10f, 0.09f, 0.12f, 1};

    // Dome and cheeks: a half disc on a body that narrows to the chin.
    std::vector<Vector2> shell;
    for (int i = 0; i <= 24; ++i) {
        const float ang = Mathf::PI * static_cast<float>(i) / 24;
        shell.push_back({64 - 40 * std::cos(ang), 66 - 40 * std::sin(ang)});
    }
    shell.push_back({104, 104});
    shell.push_back({92, 120});
    shell.push_back({36, 120});
    shell.push_back({24, 104});
    d.Poly(shell, dark);
    // The lit face of the metal, a little inside the rim, and a shine on the dome.
    std::vector<Vector2> face;
    for (int i = 0; i <= 24; ++i) {
        const float ang = Mathf::PI * static_cast<float>(i) / 24;
        face.push_back({64 - 34 * std::cos(ang), 66 - 34 * std::sin(ang)});
    }
    face.push_back({98, 102});
    face.push_back({88, 114});
    face.push_back({40, 114});
    face.push_back({30, 102});
    d.Poly(face, metal);
    d.Poly({{42, 48}, {50, 38}, {60, 33}, {60, 40}, {52, 45}, {46, 54}}, light);
    // The visor: a dark slit with a nose guard down its middle.
    d.RoundRect(34, 70, 60, 13, 6.5f, slit);
    d.Rect(60, 66, 8, 36, dark);
    // Breathing holes and the rim's rivets.
    for (float x : {40.0f, 46.0f, 82.0f, 88.0f}) d.Circle(x, 94, 2.2f, slit);
    for (float x : {34.0f, 94.0f}) d.Circle(x, 60, 2.6f, light);
    DrawCrest(d, look);
    return std::make_shared<const Sprite>(d.Done(), "helmet-" + std::to_string(index));
}

std::vector<SpritePtr> HelmetPictures() {
    std::vector<SpritePtr> all;
    for (int i = 0; i < kHelmetPictureCount; ++i) all.push_back(HelmetPicture(i));
    return all;
}

SpritePtr LabelledButtonPicture(const std::string& label, Color color, int width, int height, int textSize) {
    Drawing d(width, height);
    const float r = std::min(26.0f, height / 2.0f);
    d.RoundRect(0, 0, static_cast<float>(width), static_cast<float>(height), r, color);
    Image2D text = RasterizeText(label, textSize, Color::White());
    d.Blit(text, (width - text.width) / 2, (height - text.height) / 2);
    return std::make_shared<const Sprite>(d.Done(), "button-" + label);
}

SpritePtr RoundedTilePicture(int width, int height, float radius) {
    Drawing d(width, height);
    d.RoundRect(0, 0, static_cast<float>(width), static_cast<float>(height), radius, Color::White());
    return std::make_shared<const Sprite>(d.Done(), "tile-" + std::to_string(width) + "x" + std::to_string(height));
}

SpritePtr VideoMarkPicture() {
    static SpritePtr s = [] {
        Drawing d(72, 52);
        d.RoundRect(0, 0, 72, 52, 14, Color(0.22f, 0.16f, 0.12f, 1));
        d.RoundRect(3, 3, 66, 46, 12, Color::White());
        d.Poly({{28, 14}, {50, 26}, {28, 38}}, Color(0.96f, 0.56f, 0.16f, 1));
        return std::make_shared<const Sprite>(d.Done(), "video-mark");
    }();
    return s;
}

SpritePtr TickPicture() {
    static SpritePtr s = [] {
        Drawing d(96, 96);
        d.Circle(48, 48, 46, Color(0.18f, 0.55f, 0.28f, 1));
        d.Circle(48, 48, 41, Color(0.33f, 0.74f, 0.40f, 1));
        d.Poly({{24, 50}, {32, 42}, {42, 54}, {66, 28}, {74, 36}, {42, 70}}, Color::White());
        return std::make_shared<const Sprite>(d.Done(), "tick");
    }();
    return s;
}

SpritePtr SparklePicture() {
    static SpritePtr s = [] {
        Drawing d(64, 64);
        d.Circle(32, 32, 16, Color(1, 1, 1, 0.25f));
        d.Circle(32, 32, 9, Color(1, 1, 1, 0.35f));
        d.Poly({{32, 0}, {37, 27}, {64, 32}, {37, 37}, {32, 64}, {27, 37}, {0, 32}, {27, 27}}, Color::White());
        return std::make_shared<const Sprite>(d.Done(), "sparkle");
    }();
    return s;
}

}  // namespace content
