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

std::vector<Canvas*> SortedCanvases() {
    std::vector<Canvas*> canvases;
    for (Canvas* c : Object::FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled()) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

}  // namespace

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

void Image::Draw(RenderContext& ctx, const Rect& screenRect) const {
    if (sprite) ctx.DrawSprite(*sprite, screenRect, color);
    else ctx.FillRect(screenRect, color);
}

void Text::Draw(RenderContext& ctx, const Rect& screenRect) const {
    ctx.DrawText(text, screenRect, fontSize, color, alignment);
}

namespace UI {

void DrawAll(RenderContext& ctx) {
    for (Canvas* canvas : SortedCanvases()) {
        auto draw = [&](GameObject& g) {
            auto* rt = g.GetComponent<RectTransform>();
            Rect r = rt ? rt->WorldRect() : CanvasRect();
            for (Graphic* gr : g.GetComponents<Graphic>())
                if (gr->enabled()) gr->Draw(ctx, ToScreen(r));
        };
        WalkCanvas(canvas->gameObject(), draw);
    }
}

bool IsOverGraphic(Vector2 point) {
    bool over = false;
    for (Canvas* canvas : SortedCanvases()) {
        auto test = [&](GameObject& g) {
            if (over) return;
            auto* rt = g.GetComponent<RectTransform>();
            if (!rt) return;
            for (Graphic* gr : g.GetComponents<Graphic>())
                if (gr->enabled() && gr->raycastTarget && gr->color.a > 0 && rt->WorldRect().Contains(point)) over = true;
        };
        WalkCanvas(canvas->gameObject(), test);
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
