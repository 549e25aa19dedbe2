/*
 * Lays out, paints and hit-tests everything that sits on a canvas. CollectDraws walks each enabled
 * root canvas and builds one flat list, back to front, in which every graphic carries its
 * rectangle and the alpha, flags and clip gathered from the objects above it. Drawing reads that
 * list forward from the first item that shows, and RaycastAll reads it backward, so what is
 * painted last is hit first. Layout and hit tests use canvas coordinates with y up; ToScreen flips
 * rectangles just before drawing. The list is rebuilt on each call and holds plain pointers, so it
 * must not be kept while objects can be destroyed.
 */
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace {

Rect CanvasRect() {
    return {0, 0, static_cast<float>(RenderContext::kLogicalWidth), static_cast<float>(RenderContext::kLogicalHeight)};
}

// Canvas (y up) to screen (y down).
Rect ToScreen(const Rect& r) {
    // A screen rectangle starts at its top edge, so it is the canvas top, r.y + r.height, that is
    // flipped. Applying this twice gives the first rectangle back.
    return {r.x, RenderContext::kLogicalHeight - (r.y + r.height), r.width, r.height};
}

// The search starts at the parent, so a canvas does not count itself. Disabled canvases are passed
// over: an enabled canvas below a disabled one is still a root for CollectDraws.
bool UnderEnabledCanvas(GameObject& g) {
    for (Transform* p = g.transform().parent(); p; p = p->parent())
        if (auto* c = p->gameObject().GetComponent<Canvas>(); c && c->enabled()) return true;
    return false;
}

// What the groups and masks above an object make of it.
struct WalkState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;  // canvas coordinates
};

// The state is taken and returned by value, so what one child's groups change does not reach its
// siblings. Alphas multiply: a group at 0.5 inside another at 0.5 leaves 0.25.
WalkState Enter(const GameObject& g, WalkState s) {
    if (auto* group = g.GetComponent<CanvasGroup>(); group && group->enabled()) {
        // The reset comes before this group's own values are applied, so those still count. The
        // clip is left alone: ignoring parent groups does not escape a mask.
        if (group->ignoreParentGroups) s.alpha = 1, s.interactable = s.blocksRaycasts = true;
        s.alpha *= group->alpha;
        s.interactable = s.interactable && group->interactable;
        s.blocksRaycasts = s.blocksRaycasts && group->blocksRaycasts;
    }
    if (auto* mask = g.GetComponent<RectMask2D>(); mask && mask->enabled())
        if (auto* rt = g.GetComponent<RectTransform>()) {
            Rect r = rt->WorldRect();
            // Nested masks intersect. A clip over x 0 to 100 and a mask over 60 to 160 leave x 60
            // with width 40. Masks that do not meet would give a negative size, so it is held at
            // zero, which DrawItems skips.
            if (s.clipped) {
                float x0 = std::max(r.x, s.clip.x), y0 = std::max(r.y, s.clip.y);
                float x1 = std::min(r.x + r.width, s.clip.x + s.clip.width);
                float y1 = std::min(r.y + r.height, s.clip.y + s.clip.height);
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            s.clip = r;
            s.clipped = true;
        }
    return s;
}

// The same rectangle is kept twice: screen is y down for drawing, canvasRect is y up for hit
// tests. The clip inside state is in canvas coordinates as well.
struct DrawItem {
    const Graphic* graphic;
    Rect screen;
    WalkState state;
    Rect canvasRect;
};

// The draws of one sorting order: a top canvas, or a nested one that overrides the sorting.
struct Layer {
    int order;
    std::vector<DrawItem> items;
};

bool OverridesSorting(const GameObject& g) {
    auto* c = g.GetComponent<Canvas>();
    return c && c->enabled() && c->overrideSorting;
}

// Layers are kept by index: a nested layer may grow the list under the walk.
void Collect(GameObject& g, WalkState s, size_t layer, std::vector<Layer>& layers) {
    if (!g.activeInHierarchy()) return;
    // The object's own group and mask are entered before its graphics are recorded, so they affect
    // the object itself as well as its children.
    s = Enter(g, s);
    auto* rt = g.GetComponent<RectTransform>();
    Rect r = rt ? rt->WorldRect() : CanvasRect();
    // Own graphics go in before the children are walked, so children paint over their parent and
    // later siblings over earlier ones.
    for (Graphic* gr : g.GetComponents<Graphic>())
        if (gr->enabled()) layers[layer].items.push_back({gr, ToScreen(r), s, r});
    Transform& t = g.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        size_t into = layer;
        // An overriding canvas gets a layer of its own but still receives s, so alpha and clip
        // from above keep applying to it. The activity test avoids adding a layer that Collect
        // would leave empty.
        if (OverridesSorting(child) && child.activeInHierarchy()) {
            into = layers.size();
            layers.push_back({child.GetComponent<Canvas>()->sortingOrder, {}});
        }
        Collect(child, s, into, layers);
    }
}

std::vector<DrawItem> CollectDraws() {
    std::vector<Layer> layers;
    for (Canvas* c : render_detail::RenderList<Canvas>::Items()) {
        // Nested canvases are skipped here because the walk from their root reaches them;
        // otherwise their graphics would be listed twice.
        if (!c->isActiveAndEnabled() || UnderEnabledCanvas(c->gameObject())) continue;
        const size_t at = layers.size();
        layers.push_back({c->sortingOrder, {}});
        Collect(c->gameObject(), WalkState{}, at, layers);
    }
    // Stable: equal orders keep the canvases' list order, a nested layer after its parent.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
    std::vector<DrawItem> items;
    for (Layer& l : layers) items.insert(items.end(), l.items.begin(), l.items.end());
    return items;
}

bool CoversScreen(const Rect& r) {
    // The tolerance absorbs float rounding from anchors and pivots, so a stretched background
    // still counts as full screen.
    const float e = 1e-3f;
    return r.x <= e && r.y <= e && r.x + r.width >= RenderContext::kLogicalWidth - e &&
           r.y + r.height >= RenderContext::kLogicalHeight - e;
}

// Index of the first item that shows: everything under the last opaque full-screen
// graphic is hidden. Zero when nothing covers the screen.
size_t FirstVisible(const std::vector<DrawItem>& items, bool* covered) {
    // The index is unsigned, so it is tested before being lowered; a test for i >= 0 would never
    // end the loop.
    for (size_t i = items.size(); i-- > 0;) {
        const DrawItem& it = items[i];
        // Any clip rules an item out, even one as large as the screen. The group alpha is tested
        // here because Opaque() knows only the graphic's own colours.
        if (it.state.alpha >= 1 && !it.state.clipped && it.graphic->Opaque() && CoversScreen(it.screen)) {
            *covered = true;
            return i;
        }
    }
    *covered = false;
    return 0;
}

// The clip rectangle is set only when it differs from the one in force and is cleared at the end,
// so the context is left without a clip for later drawing.
void DrawItems(RenderContext& ctx, const std::vector<DrawItem>& items, size_t from) {
    bool clipping = false;
    Rect current;
    for (size_t i = from; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        // Items with no alpha are skipped for drawing only. They stay in the list, so RaycastAll
        // can still hit an invisible graphic.
        if (it.state.alpha <= 0) continue;
        if (it.state.clipped) {
            Rect c = ToScreen(it.state.clip);
            if (c.width <= 0 || c.height <= 0) continue;
            if (!clipping || c.x != current.x || c.y != current.y || c.width != current.width ||
                c.height != current.height)
                ctx.SetClipRect(&c);
            clipping = true;
            current = c;
        } else if (clipping) {
            ctx.SetClipRect(nullptr);
            clipping = false;
        }
        it.graphic->Draw(ctx, it.screen, it.state.alpha);
    }
    if (clipping) ctx.SetClipRect(nullptr);
}

bool InClip(const WalkState& s, Vector2 p) { return !s.clipped || s.clip.Contains(p); }

// Straight-alpha bytes of a colour for triangles.
Vertex2D At(Vector2 screen, Color c, Vector2 uv) {
    Vertex2D v;
    v.position = screen;
    // Clamping comes before the cast because a value above 255 would wrap in a byte. 0.5 gives
    // 127.5, which rounds to 128.
    v.r = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255));
    v.g = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255));
    v.b = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255));
    v.a = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.a) * 255));
    v.uv = uv;
    return v;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The colour at a point of the rectangle (fractions, y down) under an optional gradient.
Color Shade(const Gradient* g, Color base, Vector2 f) {
    if (!g) return base;
    // Fractions run y down, so a vertical gradient has its from colour at the top and its to
    // colour at the bottom.
    float t = g->direction == Gradient::Direction::Vertical ? f.y : f.x;
    return Mul(base, Color::Lerp(g->from, g->to, t));
}

const Gradient* ActiveGradient(const Component& c) {
    auto* g = c.GetComponent<Gradient>();
    return g && g->enabled() ? g : nullptr;
}

// A quad of the screen rectangle r showing the sprite's uv rectangle (y down), shaded.
void PushQuad(std::vector<Vertex2D>& v, std::vector<int>& idx, const Rect& whole, const Rect& r, const Rect& uv,
              Color base, const Gradient* g) {
    // Indices are relative to the vertices already in v, so several quads can share one pair of
    // lists and go out in one draw.
    int b = static_cast<int>(v.size());
    auto corner = [&](float fx, float fy) {
        Vector2 p(r.x + r.width * fx, r.y + r.height * fy);
        // The gradient is measured against whole, not against the part r, so the pieces of one
        // image continue a single gradient. A part starting halfway across begins at fraction 0.5.
        // An empty whole gives 0 instead of a division by zero.
        Vector2 f(whole.width > 0 ? (p.x - whole.x) / whole.width : 0, whole.height > 0 ? (p.y - whole.y) / whole.height : 0);
        v.push_back(At(p, Shade(g, base, f), {uv.x + uv.width * fx, uv.y + uv.height * fy}));
    };
    corner(0, 0);
    corner(1, 0);
    corner(1, 1);
    corner(0, 1);
    idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

void DrawQuads(RenderContext& ctx, const Sprite* sprite, const std::vector<Vertex2D>& v, const std::vector<int>& idx) {
    if (idx.empty()) return;
    ctx.DrawGeometry(sprite, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()),
                     BlendMode::Blend);
}

// Sprite fitted into the rectangle keeping its shape, centred.
Rect Fit(const Rect& r, const Sprite& s) {
    if (s.width() <= 0 || s.height() <= 0 || r.width <= 0 || r.height <= 0) return r;
    float aspect = static_cast<float>(s.width()) / s.height();
    // The wider shape loses width, the taller one height. A 200 by 100 picture has aspect 2: in
    // 300 by 100 it becomes 200 wide, moved right by 50; in 300 by 300 it becomes 150 high, moved
    // down by 75.
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return {r.x + (r.width - w) / 2, r.y, w, r.height};
    }
    float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) / 2, r.width, h};
}

// UTF-8 sequence length from its first byte (a stray byte counts as one).
size_t CharLength(unsigned char c) {
    if (c < 0x80) return 1;
    // The leading bits of the first byte tell the length: 110 means two bytes, 1110 three, 11110
    // four. 0xE4 shifted right by 4 is 14, so three.
    if ((c >> 5) == 6) return 2;
    if ((c >> 4) == 14) return 3;
    if ((c >> 3) == 30) return 4;
    return 1;
}

uint32_t DecodeAt(const std::string& s, size_t i, size_t n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (n == 1) return c;
    // The mask keeps the payload bits of the first byte, and each following byte adds six. For E4
    // B8 AD, n is 3: 0xE4 & 0x0F is 4, then 0x138, then 0x4E2D. The size test stops a sequence cut
    // off by the end of the string from being read past it.
    uint32_t cp = c & (0xff >> (n + 1));
    for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    return cp;
}

// Chinese, Japanese and Korean characters and their punctuation: a line may break
// between any two of them.
bool BreaksAnywhere(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Punctuation that never starts a line: it stays with the character before it.
bool ClosesLine(uint32_t cp) {
    switch (cp) {
        case 0xFF0C: case 0x3002: case 0xFF01: case 0xFF1F: case 0x3001: case 0xFF1B: case 0xFF1A:
        case 0xFF09: case 0x300B: case 0x300D: case 0x300F: case 0x201D: case 0x2019: case 0x2026:
        case ',': case '.': case '!': case '?': case ';': case ':': case ')':
            return true;
        default: return false;
    }
}

}  // namespace

// Destruction leaves the list too, so CollectDraws does not meet a pointer to a canvas that is
// gone.
Canvas::~Canvas() { render_detail::RenderList<Canvas>::Leave(this, m_slot); }
namespace UI::detail {
void EnsureEventSystem();  // Widgets.cpp: the pointer's routing, installed with the first canvas
}
void Canvas::OnEnable() {
    UI::detail::EnsureEventSystem();
    render_detail::RenderList<Canvas>::Join(this, m_slot);
}
void Canvas::OnDisable() { render_detail::RenderList<Canvas>::Leave(this, m_slot); }

// The rectangle is computed afresh up the chain of parents on each call, so it is current after
// any change but costs more the deeper the element sits. A parent without a RectTransform counts
// as the whole canvas.
Rect RectTransform::WorldRect() const {
    // A canvas covers the screen; everything else sits in its parent's rectangle.
    if (gameObject().GetComponent<Canvas>()) return CanvasRect();
    Rect parent = CanvasRect();
    if (Transform* p = transform().parent())
        if (auto* prt = p->gameObject().GetComponent<RectTransform>()) parent = prt->WorldRect();
    Vector2 pmin(parent.x, parent.y), psize(parent.width, parent.height);
    // Example for x: a parent 400 wide at 0, both anchors 0.5, sizeDelta 100, pivot 0.5 and
    // anchoredPosition 10. Both anchor points are 200, the pivot lands on 210, and the rectangle
    // runs from 160 to 260.
    Vector2 amin = pmin + psize * anchorMin;
    Vector2 amax = pmin + psize * anchorMax;
    Vector2 size = (amax - amin) + sizeDelta;
    Vector3 s = transform().localScale();
    // Scale changes the size before the pivot is applied, so the rectangle grows about its pivot.
    // Children anchor to this scaled rectangle, but their sizeDelta is not scaled by it.
    size = Vector2(size.x * s.x, size.y * s.y);
    Vector2 pivotPos = amin + (amax - amin) * pivot + anchoredPosition;
    Vector2 rmin = pivotPos - size * pivot;
    Rect r{rmin.x, rmin.y, size.x, size.y};
    // A negative size, from sizeDelta or a mirrored scale, is turned into the same area with a
    // positive one: x 50 with width -30 becomes x 20 with width 30. Clipping and hit tests rely on
    // this.
    if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
    if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
    return r;
}

// Moves the lower left corner and keeps the upper right in place. With pivot 0.5 and a move of 10
// in x, the width drops by 10 and the position rises by 5: the left edge moves by 10, the right by
// 0.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    sizeDelta -= d;
    anchoredPosition += Vector2(d.x * (1 - pivot.x), d.y * (1 - pivot.y));
}

// The mirror case: the size grows by the move and the position follows by the pivot's share, so
// the lower left corner stays.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta += d;
    anchoredPosition += Vector2(d.x * pivot.x, d.y * pivot.y);
}

// Unlike WorldRect this leaves out scale, both its own and its parents', and can be negative.
Vector2 RectTransform::size() const {
    if (gameObject().GetComponent<Canvas>()) return {CanvasRect().width, CanvasRect().height};
    Vector2 parent(CanvasRect().width, CanvasRect().height);
    if (Transform* p = transform().parent())
        if (auto* prt = p->gameObject().GetComponent<RectTransform>()) parent = prt->size();
    return Vector2(parent.x * (anchorMax.x - anchorMin.x), parent.y * (anchorMax.y - anchorMin.y)) + sizeDelta;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float value) {
    if (axis < 0 || axis > 1) return;
    Vector2 parent(CanvasRect().width, CanvasRect().height);
    if (Transform* p = transform().parent())
        if (auto* prt = p->gameObject().GetComponent<RectTransform>()) parent = prt->size();
    // Solves size() for sizeDelta. In a parent 400 wide with anchors spanning half of it, a value
    // of 250 stores 50. The position is untouched, so the edges move about the pivot.
    sizeDelta[axis] = value - parent[axis] * (anchorMax[axis] - anchorMin[axis]);
}

Color Graphic::DrawColor(float alpha) const {
    Color c = Mul(color, stateTint);
    c.a *= alpha;
    return c;
}

// A NaN or infinite amount becomes 0, so the fill code can rely on a value from 0 to 1.
void Image::SetFillAmount(float f) { m_fillAmount = std::isfinite(f) ? Mathf::Clamp01(f) : 0.0f; }

// FirstVisible drops everything beneath a full-screen graphic that answers true, so each case that
// may let something through must answer false. Keeping the aspect counts as such a case because
// Fit can leave bare bands beside the picture.
bool Image::Opaque() const {
    if (color.a < 1 || stateTint.a < 1 || (sprite && !sprite->opaque())) return false;
    if (type == Type::Filled && m_fillAmount < 1) return false;
    if (preserveAspect && sprite && type != Type::Sliced) return false;
    if (auto* g = ActiveGradient(*this); g && (g->from.a < 1 || g->to.a < 1)) return false;
    return true;
}

namespace {

// A radial fill: a fan from the centre over the part of the turn, the rectangle's
// outline followed exactly (corners included).
void DrawRadial(RenderContext& ctx, const Image& img, const Rect& r, Color c, const Gradient* g) {
    const float amount = img.fillAmount();
    const Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
    // Screen angles, y down: 0 points right, growing clockwise on screen.
    const float startByOrigin[4] = {90, 0, 270, 180};  // bottom, right, top, left
    // The double remainder brings negative origins into range: -1 gives 3, the left.
    const float start = startByOrigin[((img.fillOrigin % 4) + 4) % 4];
    // A quarter fill from the bottom, clockwise, sweeps 90 degrees from 90 to 180 and so ends at
    // the left.
    const float sweep = 360 * amount * (img.fillClockwise ? 1 : -1);
    // Follows the ray from the centre to the nearer of the side and the top or bottom edge. In a
    // 200 by 100 rectangle at 45 degrees the side is 141.4 away and the bottom 70.7, so the point
    // is (50, 50) from the centre. The huge distance stands for an edge the ray runs parallel to.
    auto boundary = [&](float deg) {
        float a = deg * Mathf::Deg2Rad;
        Vector2 d(std::cos(a), std::sin(a));
        float tx = std::fabs(d.x) > 1e-6f ? (r.width / 2) / std::fabs(d.x) : 1e9f;
        float ty = std::fabs(d.y) > 1e-6f ? (r.height / 2) / std::fabs(d.y) : 1e9f;
        return centre + d * std::min(tx, ty);
    };
    std::vector<float> angles;
    // At most four degrees a step: 90 degrees make 23 steps and 24 points. The minimum of one
    // keeps the division below valid.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 4)));
    for (int i = 0; i <= steps; ++i) angles.push_back(start + sweep * i / steps);
    // The corners inside the sweep, so the outline does not cut across them.
    const float cornerDeg[4] = {std::atan2(r.height, r.width) * Mathf::Rad2Deg,
                                180 - std::atan2(r.height, r.width) * Mathf::Rad2Deg,
                                180 + std::atan2(r.height, r.width) * Mathf::Rad2Deg,
                                360 - std::atan2(r.height, r.width) * Mathf::Rad2Deg};
    for (float cd : cornerDeg)
        for (int turn = -2; turn <= 2; ++turn) {
            float a = cd + 360 * turn;
            float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
            if (a > lo && a < hi) angles.push_back(a);
        }
    // Sorting puts the corners in their place among the steps. A backward sweep is then reversed
    // so that the first point is again the start edge, which the flags below depend on.
    std::sort(angles.begin(), angles.end());
    if (sweep < 0) std::reverse(angles.begin(), angles.end());
    std::vector<Vertex2D> v;
    std::vector<int> idx;
    std::vector<uint8_t> soft;
    auto vertex = [&](Vector2 p) {
        // The fraction serves as both gradient position and uv, so the picture stays still while
        // the fill uncovers it. Image::Draw has already turned away empty rectangles, so the
        // divisions hold.
        Vector2 f((p.x - r.x) / r.width, (p.y - r.y) / r.height);
        return At(p, Shade(g, c, f), f);
    };
    v.push_back(vertex(centre));
    for (float a : angles) v.push_back(vertex(boundary(a)));
    const int n = static_cast<int>(angles.size());
    for (int i = 1; i < n; ++i) {
        idx.insert(idx.end(), {0, i, i + 1});
        // One byte a triangle. A narrow fill may have a single triangle that owns both edges: an
        // amount of 0.01 sweeps 3.6 degrees in one step and, with no corner inside, gets 1 | 4 =
        // 5.
        uint8_t flags = 0;
        if (i == 1) flags |= 1;       // centre to the first point: the start edge
        if (i == n - 1) flags |= 4;   // the last point back to the centre: the moving edge
        soft.push_back(amount < 1 ? flags : 0);
    }
    if (idx.empty()) return;
    ctx.DrawGeometry(img.sprite.get(), v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()),
                     BlendMode::Blend, false, img.sprite || g ? nullptr : soft.data());
}

// Nine parts: corners at the border's size, edges stretched one way, the middle both.
void DrawSliced(RenderContext& ctx, const Image& img, const Rect& r, Color c, const Gradient* g) {
    // The caller must have checked that there is a sprite. The border is read as left, bottom,
    // right, top.
    const Sprite& s = *img.sprite;
    float l = img.border.x, b = img.border.y, rt = img.border.z, t = img.border.w;
    // A rectangle smaller than the margins shrinks them alike.
    float kx = l + rt > r.width && l + rt > 0 ? r.width / (l + rt) : 1;
    // With 30 at top and bottom and a height of 40, ky is 40 / 60, so each margin takes 20 and the
    // middle vanishes. The uv values stay unshrunk, so the whole corner picture is squeezed, not
    // cropped.
    float ky = t + b > r.height && t + b > 0 ? r.height / (t + b) : 1;
    const float xs[4] = {r.x, r.x + l * kx, r.x + r.width - rt * kx, r.x + r.width};
    const float ys[4] = {r.y, r.y + t * ky, r.y + r.height - b * ky, r.y + r.height};
    const float us[4] = {0, l / s.width(), 1 - rt / s.width(), 1};
    const float vs[4] = {0, t / s.height(), 1 - b / s.height(), 1};
    std::vector<Vertex2D> v;
    std::vector<int> idx;
    for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
            Rect part{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
            // Empty parts are normal: a border of 0 on one side gives a column or row with no
            // size.
            if (part.width <= 0 || part.height <= 0) continue;
            PushQuad(v, idx, r, part, {us[xi], vs[yi], us[xi + 1] - us[xi], vs[yi + 1] - vs[yi]}, c, g);
        }
    DrawQuads(ctx, &s, v, idx);
}

}  // namespace

void Image::Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const {
    Color c = DrawColor(alpha);
    if (c.a <= 0) return;
    const Gradient* g = ActiveGradient(*this);
    Rect r = screenRect;
    // Fitting happens before any fill, so a partial fill is measured on the picture and not on the
    // element. Sliced images are left out because their borders already handle stretching.
    if (preserveAspect && sprite && type != Type::Sliced) r = Fit(r, *sprite);
    if (r.width <= 0 || r.height <= 0) return;
    // A sliced image without a sprite or with no border falls through and is drawn as a plain
    // stretched one.
    if (type == Type::Sliced && sprite && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0)) {
        DrawSliced(ctx, *this, r, c, g);
        return;
    }
    if (type == Type::Filled && m_fillAmount < 1) {
        if (m_fillAmount <= 0) return;
        if (fillMethod == FillMethod::Radial360) {
            DrawRadial(ctx, *this, r, c, g);
            return;
        }
        // The kept part of the rectangle and of the picture (y down on screen).
        Rect part = r, uv{0, 0, 1, 1};
        // Rectangle and uv are cut by the same fraction so the picture is not squashed. For 0.25
        // of a width of 200, part is 50 wide with uv width 0.25; from origin 1 it starts 150 in,
        // at uv 0.75.
        if (fillMethod == FillMethod::Horizontal) {
            part.width = r.width * m_fillAmount;
            uv.width = m_fillAmount;
            if (fillOrigin == 1) part.x = r.x + r.width - part.width, uv.x = 1 - m_fillAmount;
        } else {
            part.height = r.height * m_fillAmount;
            uv.height = m_fillAmount;
            // With y down, filling from the bottom means moving the start down by the part left
            // empty; origin 1 fills from the top and needs no move.
            if (fillOrigin != 1) part.y = r.y + r.height - part.height, uv.y = 1 - m_fillAmount;
        }
        if (!sprite && !g) {
            ctx.FillRect(part, c);
            return;
        }
        std::vector<Vertex2D> v;
        std::vector<int> idx;
        // The full r is passed as the whole, so the gradient does not shrink as the amount falls.
        PushQuad(v, idx, r, part, uv, c, g);
        DrawQuads(ctx, sprite.get(), v, idx);
        return;
    }
    if (g) {
        std::vector<Vertex2D> v;
        std::vector<int> idx;
        PushQuad(v, idx, r, r, {0, 0, 1, 1}, c, g);
        DrawQuads(ctx, sprite.get(), v, idx);
        return;
    }
    if (sprite) ctx.DrawSprite(*sprite, r, c);
    else ctx.FillRect(r, c);
}

void RawImage::Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const {
    Color c = DrawColor(alpha);
    if (!texture || c.a <= 0) return;
    const Gradient* g = ActiveGradient(*this);
    // The direct path is for the full picture without a gradient; anything else needs a quad with
    // its own uv.
    if (!g && uvRect.x == 0 && uvRect.y == 0 && uvRect.width == 1 && uvRect.height == 1) {
        ctx.DrawSprite(*texture, screenRect, c);
        return;
    }
    // uvRect is y up as the picture's rows are read bottom first there; ours run from the top.
    Rect uv{uvRect.x, 1 - uvRect.y - uvRect.height, uvRect.width, uvRect.height};
    std::vector<Vertex2D> v;
    std::vector<int> idx;
    // The flipped uv picks the rows: a uvRect of y 0 and height 0.25, the bottom quarter, starts
    // at 1 - 0 - 0.25 = 0.75 from the top.
    PushQuad(v, idx, screenRect, screenRect, uv, c, g);
    DrawQuads(ctx, texture.get(), v, idx);
}

std::vector<Text::Line> Text::Layout(float width, int size) const {
    return UI::WrapText(text, size, width, horizontalOverflow == HorizontalWrapMode::Wrap);
}

float Text::LineStep(int size) const { return static_cast<float>(TextLineHeight(size)) * lineSpacing; }

int Text::SizeFor(const Rect& r) const {
    if (!resizeTextForBestFit) return fontSize;
    // The two limits may be given in either order, and the smaller is raised to at least 1. It is
    // returned untested when nothing larger fits, so text can still overflow at that size.
    const int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
    for (int size = std::max(resizeTextMinSize, resizeTextMaxSize); size > lo; --size) {
        std::vector<Line> lines = Layout(r.width, size);
        // The last line counts its own height, not a step. With a line height of 20 and spacing
        // 1.5, three lines take 30 * 2 + 20 = 80.
        float h = lines.empty() ? 0 : LineStep(size) * static_cast<float>(lines.size() - 1) + TextLineHeight(size);
        bool fits = h <= r.height + 0.5f;
        // Width is tested as well because lines that are not wrapped can be wider than the
        // rectangle.
        for (const Line& l : lines) fits = fits && l.width <= r.width + 0.5f;
        if (fits) return size;
    }
    return lo;
}

void Text::Draw(RenderContext& ctx, const Rect& r, float alpha) const {
    Color c = DrawColor(alpha);
    if (c.a <= 0) return;
    Cache& cache = m_cache.v;
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    // Best fit may lay the text out once for every size it tries, so the result is kept between
    // frames and redone when one of these values differs.
    if (cache.text != text || cache.width != r.width || cache.height != r.height || cache.size != fontSize ||
        cache.wrap != wrap || cache.bestFit != resizeTextForBestFit || cache.min != resizeTextMinSize ||
        cache.max != resizeTextMaxSize) {
        cache = {text, r.width, r.height, fontSize, resizeTextMinSize, resizeTextMaxSize, wrap, resizeTextForBestFit, 0, {}};
        // The size must be settled before the layout, since the line breaks depend on it.
        cache.drawnSize = SizeFor(r);
        cache.lines = Layout(r.width, cache.drawnSize);
    }
    const int size = cache.drawnSize;
    const std::vector<Line>& lines = cache.lines;
    // The alignment counts across a three by three grid: 5 gives column 2 and row 1, right and
    // middle. Half the row then gives the share of free height above the text: 0, 0.5 or 1.
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    const float lineH = static_cast<float>(TextLineHeight(size));
    const float step = LineStep(size);
    const float total = lines.empty() ? lineH : step * static_cast<float>(lines.size() - 1) + lineH;
    const float top = r.y + (r.height - total) * (row * 0.5f);
    const auto anchor = static_cast<TextAnchor>(col);  // the upper row: the line's own box
    auto* outline = GetComponent<Outline>();
    for (size_t i = 0; i < lines.size(); ++i) {
        Rect box{r.x, top + step * static_cast<float>(i), r.width, lineH};
        if (outline && outline->enabled()) {
            Color oc = outline->effectColor;
            // The outline fades with the text. Its four shifted copies are drawn first so that the
            // text lies on top, and o.y is subtracted because the distance is y up.
            oc.a *= c.a;
            Vector2 d = outline->effectDistance;
            const Vector2 offsets[4] = {{d.x, d.y}, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y}};
            for (Vector2 o : offsets)
                ctx.DrawText(lines[i].text, {box.x + o.x, box.y - o.y, box.width, box.height}, size, oc, anchor);
        }
        ctx.DrawText(lines[i].text, box, size, c, anchor);
    }
    // The caret blinks on the line holding its offset, after the text before it.
    if (caretPosition >= 0 && std::fmod(Time::unscaledTime(), 1.0f) < 0.5f) {
        // The caret counts bytes of text, as each line's begin does. Clamping keeps a position
        // beyond the end at the end.
        size_t at = std::min(static_cast<size_t>(caretPosition), text.size());
        size_t li = 0;
        // The last line that begins at or before the caret wins, so at a wrap the caret shows at
        // the start of the new line. The first line begins at 0, so the subtraction below cannot
        // wrap around.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].begin <= at) li = i;
        float x = r.x, y = top;
        if (!lines.empty()) {
            const Line& l = lines[li];
            // Spaces trimmed at a wrap are missing from the line's text, so a caret among them
            // stays at the line's visible end.
            size_t n = std::min(at - l.begin, l.text.size());
            x = r.x + (r.width - static_cast<float>(l.width)) * (col * 0.5f) +
                static_cast<float>(MeasureTextWidth(l.text.substr(0, n), size));
            y = top + step * static_cast<float>(li);
        } else {
            x = r.x + r.width * (col * 0.5f);
        }
        Color cc = caretColor;
        cc.a *= alpha;
        ctx.FillRect({x, y + lineH * 0.1f, std::max(2.0f, size / 16.0f), lineH * 0.8f}, cc);
    }
}

namespace UI {

std::vector<Text::Line> WrapText(const std::string& text, int size, float maxWidth, bool wrap) {
    std::vector<Text::Line> lines;
    size_t paraBegin = 0;
    // The comparison includes the end so that a final newline opens an empty line: "a\n" gives "a"
    // at 0 and an empty line at 2, where a caret can stand.
    while (paraBegin <= text.size()) {
        size_t paraEnd = text.find('\n', paraBegin);
        if (paraEnd == std::string::npos) paraEnd = text.size();
        std::string para = text.substr(paraBegin, paraEnd - paraBegin);
        if (!wrap || para.empty()) {
            lines.push_back({para, paraBegin, MeasureTextWidth(para, size)});
        } else {
            // Greedy: as much as fits on each line; breaks at spaces or beside a Chinese
            // character; a word wider than the line is cut where it must.
            size_t lineStart = 0;  // in para
            size_t lastBreak = std::string::npos;  // a break after which the next line may begin
            size_t i = 0, prev = 0;                // prev: where the character before i starts
            while (i < para.size()) {
                size_t n = CharLength(static_cast<unsigned char>(para[i]));
                // A character cut off by the end of the paragraph is shortened to the bytes that
                // remain.
                n = std::min(n, para.size() - i);
                uint32_t cp = DecodeAt(para, i, n);
                size_t next = i + n;
                uint32_t nextCp = next < para.size() ? DecodeAt(para, next, std::min(CharLength(static_cast<unsigned char>(para[next])), para.size() - next)) : 0;
                // The whole piece from the line's start is measured each time, rather than summing
                // the widths of single characters.
                int w = MeasureTextWidth(para.substr(lineStart, next - lineStart), size);
                // A space does not force a break; it may hang past the edge and is trimmed later.
                // Requiring i > lineStart leaves at least one character on each line, so even a
                // zero width makes progress.
                if (w > maxWidth && i > lineStart && cp != ' ') {
                    // With ten units a character and a width of 50, "hello world" overflows at the
                    // w, byte 6. The last break is also 6, so the first line is "hello" after
                    // trimming and the second begins at 6.
                    size_t cut = lastBreak != std::string::npos && lastBreak > lineStart ? lastBreak : i;
                    // A cut where no break was allowed: closing punctuation still goes
                    // with the character before it, the two together on the next line.
                    if (cut == i && ClosesLine(cp)) cut = prev > lineStart ? prev : next;
                    std::string lineText = para.substr(lineStart, cut - lineStart);
                    while (!lineText.empty() && lineText.back() == ' ') lineText.pop_back();
                    lines.push_back({lineText, paraBegin + lineStart, MeasureTextWidth(lineText, size)});
                    lineStart = cut;
                    while (lineStart < para.size() && para[lineStart] == ' ') ++lineStart;
                    // The old break belongs to the finished line. Scanning resumes at the cut, so
                    // characters after it are measured again on the new line.
                    lastBreak = std::string::npos;
                    i = lineStart;
                    continue;
                }
                prev = i;
                // The break lies after the space. In the other case none is recorded before
                // closing punctuation, which must not start a line, nor before a space, which
                // records its own.
                if (cp == ' ') lastBreak = next;
                else if ((BreaksAnywhere(cp) || BreaksAnywhere(nextCp)) && !ClosesLine(nextCp) && nextCp != ' ')
                    lastBreak = next;
                i = next;
            }
            std::string rest = para.substr(lineStart);
            while (!rest.empty() && rest.back() == ' ') rest.pop_back();
            lines.push_back({rest, paraBegin + lineStart, MeasureTextWidth(rest, size)});
        }
        if (paraEnd == text.size()) break;
        paraBegin = paraEnd + 1;
    }
    // Text that is empty or only spaces gives no lines at all, so callers must handle an empty
    // list, as Text::Draw does for the caret.
    if (lines.size() == 1 && lines[0].text.empty()) lines.clear();
    return lines;
}

// Leaves the background to the caller and draws over whatever the context already holds.
void DrawAll(RenderContext& ctx) {
    std::vector<DrawItem> items = CollectDraws();
    bool covered = false;
    DrawItems(ctx, items, FirstVisible(items, &covered));
}

void DrawFrame(RenderContext& ctx, Color background) {
    DrawFrame(ctx, [background](RenderContext& c) { c.Clear(background); });
}

void DrawFrame(RenderContext& ctx, const std::function<void(RenderContext&)>& background) {
    std::vector<DrawItem> items = CollectDraws();
    bool covered = false;
    size_t from = FirstVisible(items, &covered);
    // The background is not called when an opaque graphic fills the screen, so it must not do work
    // that has to happen every frame.
    if (!covered && background) background(ctx);
    DrawItems(ctx, items, from);
}

// The point is in canvas coordinates, y up, and the topmost graphic comes first in the result. The
// interactable flag plays no part: a graphic that cannot be used still blocks those below it.
std::vector<Graphic*> RaycastAll(Vector2 point) {
    std::vector<Graphic*> hits;
    std::vector<DrawItem> items = CollectDraws();
    for (size_t i = items.size(); i-- > 0;) {
        const DrawItem& it = items[i];
        if (!it.graphic->raycastTarget || !it.state.blocksRaycasts || !InClip(it.state, point)) continue;
        // Without a RectTransform the item carries the whole canvas as its rectangle and would
        // catch every point.
        if (!it.graphic->gameObject().GetComponent<RectTransform>()) continue;
        if (it.canvasRect.Contains(point)) hits.push_back(const_cast<Graphic*>(it.graphic));
    }
    return hits;
}

bool IsOverGraphic(Vector2 point) { return !RaycastAll(point).empty(); }

// Walks upward and lets the first deciding group answer. A group's own flag is read before
// ignoreParentGroups, so one that is not interactable refuses even when it ignores its parents.
// This gives the same answer as Enter does going down.
bool GroupsAllowInteraction(const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        auto* group = t->gameObject().GetComponent<CanvasGroup>();
        if (!group || !group->enabled()) continue;
        if (!group->interactable) return false;
        if (group->ignoreParentGroups) return true;
    }
    return true;
}

GameObject& CreateElement(GameObject& parent, std::string name) {
    GameObject& g = parent.CreateChild(std::move(name));
    g.SetLayer(Layers::UI);
    // Without this component the element would be laid out over the whole canvas and RaycastAll
    // would pass it by.
    g.AddComponent<RectTransform>();
    return g;
}

}  // namespace UI
