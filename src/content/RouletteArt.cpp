#include "content/RouletteArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "content/HelmetColors.h"
#include "content/KnightSkins.h"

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

// ---- the helmet prizes: each the knight's helmet skin of its index, seen from the front ----
//
// They are drawn in the helmet's own space, in the measures its mesh is built with
// (KnightSkins.cpp: metres, x across, y up from the neck) and in its colours
// (HelmetColors.h). What the front view hides edge-on (plumes, crests and wings that run
// backwards) is turned a little toward the viewer so the picture keeps it.

constexpr int kHelmetSize = 128;      // drawing units
constexpr float kHelmetUnit = 1.75f;  // pixels a unit: sharp at the slot's size
constexpr float kMargin = 5;          // drawing units kept clear round a helmet
constexpr float kMostMetre = 215;     // drawing units a metre at most: a helmet with nothing tall on it is not blown up
constexpr float kRim = 1.4f;          // drawing units of the darker edge round a piece
constexpr float kH = knight::kHelmetHeight, kC = kH * 0.5f;

using Outline = std::vector<Vector2>;

Outline Box(float cx, float cy, float w, float h, float turnDeg = 0) {
    const float a = turnDeg * Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
    Outline o;
    for (Vector2 k : {Vector2(-1, -1), Vector2(1, -1), Vector2(1, 1), Vector2(-1, 1)}) {
        const Vector2 v(k.x * w * 0.5f, k.y * h * 0.5f);
        o.push_back({cx + v.x * c - v.y * s, cy + v.x * s + v.y * c});
    }
    return o;
}
Outline Ngon(int n, float cx, float cy, float r, float phaseDeg = 0) {
    Outline o;
    for (int i = 0; i < n; ++i) {
        const float a = (phaseDeg + 360.0f * static_cast<float>(i) / static_cast<float>(n)) * Mathf::Deg2Rad;
        o.push_back({cx + std::sin(a) * r, cy + std::cos(a) * r});
    }
    return o;
}
// A horn or spike along the points, `r` thick at the first and coming to a point at the last.
Outline Tapered(const std::vector<Vector2>& points, float r) {
    const size_t n = points.size();
    Outline left, right;
    for (size_t i = 0; i < n; ++i) {
        const Vector2 d = glm::normalize(points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0]);
        const Vector2 across(-d.y, d.x);
        const float ri = r * (1 - static_cast<float>(i) / static_cast<float>(n - 1));
        left.push_back(points[i] + across * ri);
        right.push_back(points[i] - across * ri);
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    return left;
}
Outline Mirrored(Outline o) {
    for (Vector2& v : o) v.x = -v.x;
    return o;
}

// The pieces of a helmet in its own space. A first pass over them only measures; after
// Fit() a second pass draws them, the helmet as large as the picture holds.
class HelmetSketch {
public:
    explicit HelmetSketch(Drawing& d) : m_d(d) {}
    // From here on the pieces are drawn, fitted into the picture by what was measured.
    void Fit() {
        const Vector2 size = m_max - m_min;
        m_metre = std::min(kMostMetre, (kHelmetSize - 2 * kMargin) / std::max(size.x, size.y));
        m_centre = (m_min + m_max) * 0.5f;
        m_measuring = false;
    }
    // A piece with an edge of its own colour, darker, round it.
    void Piece(const Outline& o, Color c, float rim = kRim) {
        if (rim > 0) {
            const Color edge = Shade(c, 0.66f);
            for (int i = 0; i < 12; ++i) {
                const float a = Mathf::PI * static_cast<float>(i) / 6;
                Fill(o, edge, Vector2(std::cos(a), std::sin(a)) * rim);
            }
        }
        Fill(o, c);
    }
    void Flat(const Outline& o, Color c) { Fill(o, c); }
    // A piece and its twin across the middle.
    void Pair(const Outline& o, Color c, float rim = kRim) {
        Piece(o, c, rim);
        Piece(Mirrored(o), c, rim);
    }
    // A pair of horns bending through the points, shadowed along their lower side.
    void Horns(std::vector<Vector2> points, float r, Color c) {
        Pair(Tapered(points, r), c);
        for (Vector2& p : points) p.y -= r * 0.4f;
        const Outline shadow = Tapered(points, r * 0.5f);
        Flat(shadow, Shade(c, 0.86f));
        Flat(Mirrored(shadow), Shade(c, 0.86f));
    }
    // The kit's eight-sided frustum turned flat to the front, from y0 to y1: a front face
    // and two slanted sides in shadow.
    void Frustum(float r0, float r1, float y0, float y1, Color c) {
        const float side = std::sin(67.5f * Mathf::Deg2Rad), front = std::sin(22.5f * Mathf::Deg2Rad);
        Piece({{-r0 * side, y0}, {r0 * side, y0}, {r1 * side, y1}, {-r1 * side, y1}}, Shade(c, 0.84f));
        Flat({{-r0 * front, y0}, {r0 * front, y0}, {r1 * front, y1}, {-r1 * front, y1}}, c);
    }
    // The shell every helmet but the great helm stands on, lit on its upper left.
    void Shell(Color c) {
        Piece(Box(0, kC, 0.36f, kH), c);
        Flat({{-0.165f, kH - 0.02f}, {-0.12f, kH - 0.02f}, {-0.155f, kC + 0.1f}, {-0.165f, kC + 0.1f}}, Lighten(c, 0.35f));
    }
    // The open face most helmets show: skin and two eyes.
    void Face() {
        Piece(Box(0, kC - 0.03f, 0.26f, 0.15f), knight::kSkin, kRim * 0.8f);
        for (float s : {-1.0f, 1.0f}) Flat(Box(s * 0.06f, kC - 0.02f, 0.05f, 0.06f), knight::kEye);
    }

private:
    void Fill(const Outline& o, Color c, Vector2 shift = Vector2(0)) {
        if (m_measuring) {
            for (const Vector2& v : o) m_min = glm::min(m_min, v), m_max = glm::max(m_max, v);
            return;
        }
        const float mid = kHelmetSize * 0.5f;
        Outline pts;
        for (const Vector2& v : o)
            pts.push_back({mid + (v.x - m_centre.x) * m_metre + shift.x, mid - (v.y - m_centre.y) * m_metre + shift.y});
        m_d.Poly(pts, c);
    }
    Drawing& m_d;
    bool m_measuring = true;
    Vector2 m_min{1e9f}, m_max{-1e9f}, m_centre{0};
    float m_metre = kMostMetre;
};

// 0: the knight's own: steel, a gold band, a dark ridge and a red plume.
void KnightsHelmet(HelmetSketch& k) {
    using namespace knight;
    // The plume sweeps back over the crown; here it bends aside so that it shows.
    k.Piece({{-0.03f, kH + 0.04f}, {-0.04f, kH + 0.13f}, {-0.01f, kH + 0.19f}, {0.05f, kH + 0.205f}, {0.11f, kH + 0.19f},
             {0.14f, kH + 0.14f}, {0.09f, kH + 0.15f}, {0.045f, kH + 0.13f}, {0.03f, kH + 0.04f}},
            kPlume);
    k.Flat({{-0.012f, kH + 0.05f}, {-0.02f, kH + 0.13f}, {0.0f, kH + 0.17f}, {0.05f, kH + 0.18f}, {0.1f, kH + 0.17f},
            {0.05f, kH + 0.16f}, {0.012f, kH + 0.12f}, {0.01f, kH + 0.05f}},
           Shade(kPlume, 0.84f));
    k.Piece(Box(0, kH + 0.03f, 0.04f, 0.06f), kSteelDark);
    k.Shell(kSteel);
    k.Face();
    k.Piece(Box(0, kC + 0.07f, 0.38f, 0.05f), kGold);
}

// 1: the northman: an iron cap, a leather band, a nose guard, ivory horns, an orange beard.
void VikingHelmet(HelmetSketch& k) {
    using namespace helmet::viking;
    k.Horns({{0.15f, kC + 0.06f}, {0.29f, kC + 0.1f}, {0.355f, kC + 0.2f}, {0.365f, kC + 0.33f}}, 0.06f, kIvory);
    k.Shell(kIron);
    k.Frustum(0.2f, 0.08f, kH, kH + 0.1f, kIron);
    k.Face();
    k.Piece(Box(0, kC + 0.07f, 0.38f, 0.05f), kLeather);
    k.Piece(Box(0, kC, 0.045f, 0.14f), kIronDark);
    k.Piece({{-0.14f, kC - 0.06f}, {0.14f, kC - 0.06f}, {0.14f, kC - 0.14f}, {0.08f, kC - 0.14f}, {0.08f, kC - 0.2f},
             {0.04f, kC - 0.225f}, {-0.04f, kC - 0.225f}, {-0.08f, kC - 0.2f}, {-0.08f, kC - 0.14f}, {-0.14f, kC - 0.14f}},
            kBeard);
    for (float x : {-0.1f, -0.04f, 0.02f, 0.08f}) k.Flat(Box(x + 0.01f, kC - 0.12f, 0.012f, 0.05f), Shade(kBeard, 0.8f));
}

// 2: the crusader's great helm: a closed pot, an eye slit over a brass upright, air holes.
void GreatHelm(HelmetSketch& k) {
    using namespace helmet::crusader;
    k.Piece(Box(0, 0.395f, 0.34f, 0.03f), kTop);
    k.Piece(Box(0, 0.19f, 0.38f, 0.38f), kSteel);
    k.Flat({{-0.175f, 0.36f}, {-0.13f, 0.36f}, {-0.165f, 0.26f}, {-0.175f, 0.26f}}, Lighten(kSteel, 0.4f));
    k.Piece(Box(0, kC + 0.09f, 0.3f, 0.03f), kBrass);
    k.Flat(Box(0, kC + 0.05f, 0.3f, 0.045f), kSlot);
    k.Piece(Box(0, kC - 0.07f, 0.05f, 0.19f), kBrass);
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 3; ++i) k.Flat(Box(s * 0.1f, kC - 0.04f - 0.045f * static_cast<float>(i), 0.028f, 0.028f), kSlot);
}

// 3: the king: a gold crown with a ruby and two sapphires over a velvet cap.
void CrownHelmet(HelmetSketch& k) {
    using namespace helmet::king;
    using knight::kGold;
    k.Frustum(0.17f, 0.09f, kH, kH + 0.1f, kVelvet);
    for (float x : {-0.17f, 0.0f, 0.17f}) k.Piece({{x - 0.035f, kH + 0.05f}, {x + 0.035f, kH + 0.05f}, {x, kH + 0.185f}}, kGold);
    k.Shell(knight::kSteel);
    k.Face();
    k.Piece(Box(0, kH + 0.015f, 0.4f, 0.09f), kGold);
    k.Piece(Box(0, kH + 0.015f, 0.07f, 0.07f, 45), kRuby, kRim * 0.7f);
    for (float s : {-1.0f, 1.0f}) k.Piece(Box(s * 0.12f, kH + 0.015f, 0.045f, 0.045f), kSapphire, kRim * 0.7f);
}

// 4: the samurai's kabuto: black lacquer, laced neck guard and flaps, red turn-backs and
// mouth guard, a gold crest.
void Kabuto(HelmetSketch& k) {
    using namespace helmet::samurai;
    using knight::kGold;
    k.Piece(Box(0, kC - 0.05f, 0.42f, 0.2f), kBlack);
    for (float s : {-1.0f, 1.0f}) {
        const float t = s * 22;
        k.Piece(Box(s * 0.21f, kC - 0.05f, 0.05f, 0.2f, t), kBlack);
        for (int i = 0; i < 3; ++i)
            k.Flat(Box(s * (0.2f + 0.024f * static_cast<float>(i)), kC + 0.03f - 0.06f * static_cast<float>(i), 0.055f, 0.016f, t), kLace);
    }
    k.Shell(kBlack);
    k.Frustum(0.22f, 0.12f, kH - 0.01f, kH + 0.09f, kBlack);
    k.Face();
    k.Piece(Box(0, kC - 0.085f, 0.2f, 0.06f), kMask, kRim * 0.8f);
    k.Piece(Box(0, kC + 0.08f, 0.38f, 0.045f), kBlack);
    for (float s : {-1.0f, 1.0f}) {
        k.Piece(Box(s * 0.21f, kC + 0.05f, 0.09f, 0.1f), kLace);
        k.Piece(Box(s * 0.075f, kH + 0.1f, 0.035f, 0.26f, -s * 28), kGold);
    }
    k.Piece(Ngon(8, 0, kH - 0.02f, 0.05f, 22.5f), kGold);
}

// 5: the hoplite: bronze, a T-shaped opening, a tall red crest.
void HopliteHelmet(HelmetSketch& k) {
    using namespace helmet::hoplite;
    // The crest runs front to back: seen from the front it is a tall brush, fanning out.
    k.Piece({{-0.04f, kH + 0.03f}, {-0.085f, kH + 0.19f}, {-0.065f, kH + 0.24f}, {0, kH + 0.26f}, {0.065f, kH + 0.24f},
             {0.085f, kH + 0.19f}, {0.04f, kH + 0.03f}},
            kCrest);
    for (float x : {-0.036f, 0.0f, 0.036f}) k.Flat(Box(x, kH + 0.14f, 0.009f, 0.16f, x * 120), Shade(kCrest, 0.78f));
    k.Piece(Box(0, kH + 0.025f, 0.05f, 0.05f), kBronzeDark);
    k.Shell(kBronze);
    k.Piece(Box(0, kC + 0.005f, 0.26f, 0.065f), knight::kSkin, kRim * 0.8f);
    for (float s : {-1.0f, 1.0f}) k.Flat(Box(s * 0.065f, kC + 0.005f, 0.05f, 0.045f), knight::kEye);
    k.Flat(Box(0, kC - 0.11f, 0.07f, 0.1f), knight::kEye);
    k.Piece(Box(0, kC + 0.065f, 0.38f, 0.045f), kBronzeDark);
    k.Piece(Box(0, kC - 0.02f, 0.045f, 0.12f), kBronzeDark);
}

// 6: the dark knight: black, a beaked visor, red eyes, a spiked ridge, purple horns.
void DarkHelm(HelmetSketch& k) {
    using namespace helmet::dark;
    k.Horns({{0.13f, kH - 0.04f}, {0.2f, kH + 0.09f}, {0.225f, kH + 0.18f}, {0.2f, kH + 0.24f}}, 0.055f, kHorn);
    k.Piece({{-0.035f, kH - 0.01f}, {0.035f, kH - 0.01f}, {0, kH + 0.1f}}, kDark);
    k.Shell(kBlack);
    k.Piece(Box(0, kC + 0.1f, 0.38f, 0.04f), kDark);
    k.Piece({{0, kC + 0.08f}, {0.1f, kC - 0.04f}, {0, kC - 0.18f}, {-0.1f, kC - 0.04f}}, Shade(kDark, 0.8f));
    k.Flat({{0, kC + 0.08f}, {0.1f, kC - 0.04f}, {-0.1f, kC - 0.04f}}, kDark);
    for (float s : {-1.0f, 1.0f}) k.Flat(Box(s * 0.08f, kC + 0.045f, 0.085f, 0.035f, -s * 14), kGlow);
}

// 7: the valkyrie: a silver cap with a gold band and a sapphire, white wings at the sides.
void WingedHelmet(HelmetSketch& k) {
    using namespace helmet::valkyrie;
    const float lengths[] = {0.32f, 0.26f, 0.19f}, angles[] = {30, 55, 80};
    for (int i = 2; i >= 0; --i) {
        // The feathers sweep back in the mesh; here they spread sideways instead, foreshortened.
        const float a = angles[i] * Mathf::Deg2Rad, len = lengths[i];
        const Vector2 base(0.19f, kC + 0.02f), dir = glm::normalize(Vector2(std::cos(a) * 0.35f, std::sin(a)));
        const Vector2 across(-dir.y * 0.045f, dir.x * 0.045f), tip = base + dir * len;
        k.Pair({base - across * 0.7f, tip - across, tip - across * 0.5f + dir * 0.035f, tip + dir * 0.045f, tip + across * 0.5f + dir * 0.035f,
                tip + across, base + across * 0.7f},
               i % 2 ? kShade : kWhite);
    }
    k.Shell(kSilver);
    k.Frustum(0.2f, 0.1f, kH, kH + 0.09f, kSilver);
    k.Face();
    k.Piece(Box(0, kC + 0.07f, 0.38f, 0.05f), knight::kGold);
    k.Piece(Box(0, kC + 0.07f, 0.075f, 0.075f, 45), kGem, kRim * 0.7f);
}

// 8: the dragon rider: green scales, a dark snout with fangs and yellow eyes, cream horns,
// an orange fin ridge and cheek fins.
void DragonHelmet(HelmetSketch& k) {
    using namespace helmet::dragon;
    k.Horns({{0.11f, kH - 0.03f}, {0.16f, kH + 0.05f}, {0.19f, kH + 0.15f}}, 0.05f, kCream);
    for (float s : {-1.0f, 1.0f})
        k.Piece({{s * 0.02f, kH - 0.01f}, {s * 0.1f, kH - 0.01f}, {s * 0.06f, kH + 0.1f}}, Shade(kFin, 0.88f));
    k.Piece({{-0.04f, kH - 0.01f}, {0.04f, kH - 0.01f}, {0, kH + 0.155f}}, kFin);
    k.Pair({{0.17f, kC + 0.04f}, {0.24f, kC - 0.02f}, {0.225f, kC - 0.06f}, {0.245f, kC - 0.1f}, {0.17f, kC - 0.1f}}, kFin);
    k.Shell(kGreen);
    k.Face();
    for (float x : {-0.12f, -0.05f, 0.05f, 0.12f})
        k.Piece({{x - 0.022f, kC + 0.06f}, {x + 0.022f, kC + 0.06f}, {x, kC - 0.005f}}, kCream, kRim * 0.6f);
    k.Piece(Box(0, kC + 0.085f, 0.32f, 0.07f), kGreenDark);
    for (float s : {-1.0f, 1.0f}) k.Piece(Box(s * 0.1f, kC + 0.125f, 0.06f, 0.03f), kYellow, kRim * 0.7f);
}

// 9: the sun paladin: gold, a white band, a sunburst of rays round a ruby, a white plume.
void SunHelmet(HelmetSketch& k) {
    namespace c = helmet::sun;
    k.Piece(Box(0, kH + 0.1f, 0.07f, 0.18f), c::kWhite);
    for (int i = 0; i < 7; ++i) {
        const float phi = (-60.0f + 20.0f * static_cast<float>(i)) * Mathf::Deg2Rad, len = i % 2 ? 0.16f : 0.25f;
        const Vector2 base(0, kH - 0.02f), dir(std::sin(phi), std::cos(phi));
        k.Piece(Box(base.x + dir.x * len * 0.5f, base.y + dir.y * len * 0.5f, 0.04f, len, -phi * Mathf::Rad2Deg),
                i % 2 ? c::kGoldDeep : c::kGold);
    }
    k.Shell(c::kGold);
    k.Face();
    k.Piece(Box(0, kC + 0.07f, 0.38f, 0.05f), c::kWhite);
    k.Piece(Ngon(8, 0, kH - 0.01f, 0.055f, 22.5f), c::kRuby);
}

using HelmetDrawing = void (*)(HelmetSketch&);
constexpr std::array<HelmetDrawing, kHelmetPictureCount> kHelmetDrawings = {
    KnightsHelmet, VikingHelmet, GreatHelm, CrownHelmet, Kabuto, HopliteHelmet, DarkHelm, WingedHelmet, DragonHelmet, SunHelmet};
static_assert(kHelmetPictureCount == kKnightSkinCount, "a picture a helmet skin");

}  // namespace

SpritePtr HelmetPicture(int index) {
    if (index < 0 || index >= kHelmetPictureCount)
        return std::make_shared<const Sprite>(Image2D(kHelmetSize, kHelmetSize), "helmet-none");
    Drawing d(kHelmetSize, kHelmetSize, kHelmetUnit);
    HelmetSketch sketch(d);
    const HelmetDrawing draw = kHelmetDrawings[static_cast<size_t>(index)];
    draw(sketch);
    sketch.Fit();
    draw(sketch);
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
