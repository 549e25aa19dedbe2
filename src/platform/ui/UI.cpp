#include "platform/ui/UI.h"

#include <algorithm>

namespace {

Rect CanvasRect() {
    return {0, 0, static_cast<float>(RenderContext::kLogicalWidth), static_cast<float>(RenderContext::kLogicalHeight)};
}

// Canvas (y up) to screen (y down).
Rect ToScreen(const Rect& r) {
    return {r.x, RenderContext::kLogicalHeight - (r.y + r.height), r.width, r.height};
}

template <typename F>
void WalkCanvas(GameObject& g, F& f) {
    if (!g.activeInHierarchy()) return;
    f(g);
    Transform& t = g.transform();
    for (int i = 0; i < t.childCount(); ++i) WalkCanvas(t.GetChild(i)->gameObject(), f);
}

bool UnderEnabledCanvas(GameObject& g) {
    for (Transform* p = g.transform().parent(); p; p = p->parent())
        if (auto* c = p->gameObject().GetComponent<Canvas>(); c && c->enabled()) return true;
    return false;
}

// The canvases that draw on their own: a nested one is drawn by the walk of its root.
std::vector<Canvas*> SortedRootCanvases() {
    std::vector<Canvas*> canvases;
    for (Canvas* c : render_detail::RenderList<Canvas>::Items())
        if (c->isActiveAndEnabled() && !UnderEnabledCanvas(c->gameObject())) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

struct DrawItem {
    const Graphic* graphic;
    Rect screen;
};

std::vector<DrawItem> CollectDraws() {
    std::vector<DrawItem> items;
    for (Canvas* canvas : SortedRootCanvases()) {
        auto collect = [&](GameObject& g) {
            auto* rt = g.GetComponent<RectTransform>();
            Rect r = rt ? rt->WorldRect() : CanvasRect();
            for (Graphic* gr : g.GetComponents<Graphic>())
                if (gr->enabled()) items.push_back({gr, ToScreen(r)});
        };
        WalkCanvas(canvas->gameObject(), collect);
    }
    return items;
}

bool CoversScreen(const Rect& r) {
    const float e = 1e-3f;
    return r.x <= e && r.y <= e && r.x + r.width >= RenderContext::kLogicalWidth - e &&
           r.y + r.height >= RenderContext::kLogicalHeight - e;
}

// Index of the first item that shows: everything under the last opaque full-screen
// graphic is hidden. Zero when nothing covers the screen.
size_t FirstVisible(const std::vector<DrawItem>& items, bool* covered) {
    for (size_t i = items.size(); i-- > 0;)
        if (items[i].graphic->Opaque() && CoversScreen(items[i].screen)) {
            *covered = true;
            return i;
        }
    *covered = false;
    return 0;
}

void DrawItems(RenderContext& ctx, const std::vector<DrawItem>& items, size_t from) {
    for (size_t i = from; i < items.size(); ++i) items[i].graphic->Draw(ctx, items[i].screen);
}

}  // namespace

Canvas::~Canvas() { render_detail::RenderList<Canvas>::Leave(this, m_slot); }
void Canvas::OnEnable() { render_detail::RenderList<Canvas>::Join(this, m_slot); }
void Canvas::OnDisable() { render_detail::RenderList<Canvas>::Leave(this, m_slot); }

Rect RectTransform::WorldRect() const {
    // A canvas covers the screen; everything else sits in its parent's rectangle.
    if (gameObject().GetComponent<Canvas>()) return CanvasRect();
    Rect parent = CanvasRect();
    if (Transform* p = transform().parent())
        if (auto* prt = p->gameObject().GetComponent<RectTransform>()) parent = prt->WorldRect();
    Vector2 pmin(parent.x, parent.y), psize(parent.width, parent.height);
    Vector2 amin = pmin + psize * anchorMin;
    Vector2 amax = pmin + psize * anchorMax;
    Vector2 size = (amax - amin) + sizeDelta;
    Vector3 s = transform().localScale();
    size = Vector2(size.x * s.x, size.y * s.y);
    Vector2 pivotPos = amin + (amax - amin) * pivot + anchoredPosition;
    Vector2 rmin = pivotPos - size * pivot;
    Rect r{rmin.x, rmin.y, size.x, size.y};
    if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
    if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
    return r;
}

bool Image::Opaque() const { return color.a >= 1 && (!sprite || sprite->opaque()); }

void Image::Draw(RenderContext& ctx, const Rect& screenRect) const {
    if (sprite) ctx.DrawSprite(*sprite, screenRect, color);
    else ctx.FillRect(screenRect, color);
}

void Text::Draw(RenderContext& ctx, const Rect& screenRect) const {
    ctx.DrawText(text, screenRect, fontSize, color, alignment);
}

namespace UI {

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
    if (!covered && background) background(ctx);
    DrawItems(ctx, items, from);
}

bool IsOverGraphic(Vector2 point) {
    bool over = false;
    for (Canvas* canvas : SortedRootCanvases()) {
        auto test = [&](GameObject& g) {
            if (over) return;
            auto* rt = g.GetComponent<RectTransform>();
            if (!rt) return;
            for (Graphic* gr : g.GetComponents<Graphic>())
                if (gr->enabled() && gr->raycastTarget && rt->WorldRect().Contains(point)) over = true;
        };
        WalkCanvas(canvas->gameObject(), test);
        if (over) break;
    }
    return over;
}

GameObject& CreateElement(GameObject& parent, std::string name) {
    GameObject& g = parent.CreateChild(std::move(name));
    g.SetLayer(Layers::UI);
    g.AddComponent<RectTransform>();
    return g;
}

}  // namespace UI
