#pragma once
// Screen-space UI: canvases, rect transforms, images and texts, drawn in hierarchy order.
// Canvas coordinates are logical pixels with the origin at the bottom left (y up), as
// input positions are.
#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderList.h"

// A screen-space canvas covering the whole logical screen; higher orders draw on top.
// A canvas under another enabled canvas draws as part of it, in hierarchy order (its own
// order is not used).
// Enabled canvases keep themselves in a list, so a frame does not search the scenes.
class Canvas : public Behaviour<Canvas> {
public:
    int sortingOrder = 0;
    ~Canvas() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    render_detail::ListSlot m_slot;
};

// Placement of a UI element inside its parent's rectangle (the canvas for top elements).
class RectTransform : public Behaviour<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // Stretch over the whole parent.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
    // The rectangle in canvas coordinates (y up), the object's own scale applied around the pivot.
    Rect WorldRect() const;
};

// Something a canvas draws; colour with alpha. Whether it catches the pointer is
// raycastTarget alone: a fully transparent graphic still does (an input lock).
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    virtual void Draw(RenderContext& ctx, const Rect& screenRect) const = 0;
    // Whether it paints every pixel of the rectangle with no see-through.
    virtual bool Opaque() const { return false; }
};

class Image : public Behaviour<Image, Graphic> {
public:
    SpritePtr sprite;  // none: a solid rectangle of the colour
    void Draw(RenderContext& ctx, const Rect& screenRect) const override;
    bool Opaque() const override;
};

class Text : public Behaviour<Text, Graphic> {
public:
    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    void Draw(RenderContext& ctx, const Rect& screenRect) const override;
};

namespace UI {
// Draws every active canvas of the loaded scenes over what the context holds; what a
// later opaque full-screen graphic hides is not drawn.
void DrawAll(RenderContext& ctx);
// A whole frame: the background colour, then the canvases; the clear is skipped under an
// opaque full-screen graphic.
void DrawFrame(RenderContext& ctx, Color background);
// A whole frame over a background of the caller's (the world's cameras); the background
// is skipped under an opaque full-screen graphic.
void DrawFrame(RenderContext& ctx, const std::function<void(RenderContext&)>& background);
// Whether a raycast-target graphic lies under a canvas point.
bool IsOverGraphic(Vector2 canvasPoint);
// Adds a child with a RectTransform (and returns the object).
GameObject& CreateElement(GameObject& parent, std::string name);
}  // namespace UI
