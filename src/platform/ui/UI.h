#pragma once
// Screen-space UI: canvases, rect transforms, images and texts, drawn in hierarchy order.
// Canvas coordinates are logical pixels with the origin at the bottom left (y up), as
// input positions are.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderList.h"

// A screen-space canvas covering the whole logical screen; higher orders draw on top.
// A canvas under another enabled canvas draws as part of it, in hierarchy order (its own
// order is not used), unless it overrides the sorting: then it draws at its own order
// among the top canvases (after its parent at equal orders, siblings in hierarchy order),
// still under its parents' groups and masks. Pointer hits follow the same order.
// Enabled canvases keep themselves in a list, so a frame does not search the scenes.
class Canvas : public Behaviour<Canvas> {
public:
    int sortingOrder = 0;
    bool overrideSorting = false;
    ~Canvas() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    render_detail::ListSlot m_slot;
};

// Placement of a UI element inside its parent's rectangle (the canvas for top elements).
// The anchors are fractions of the parent; the offsets are the corners' distances from
// their anchors, the same placement that anchoredPosition and sizeDelta state.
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
    Vector2 offsetMin() const { return anchoredPosition - Vector2(sizeDelta.x * pivot.x, sizeDelta.y * pivot.y); }
    Vector2 offsetMax() const {
        return anchoredPosition + Vector2(sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y));
    }
    // Moves the lower left corner only (the upper right one stays).
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // The size along an axis (0 x, 1 y) whatever the anchors, about the pivot.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // The rectangle's size without the object's scale.
    Vector2 size() const;
    // The rectangle in canvas coordinates (y up), the object's own scale applied around the pivot.
    Rect WorldRect() const;
};

// Fades and switches off a subtree at once: its alpha multiplies every graphic below;
// below a group that is not interactable no control reacts; below one that does not
// block raycasts the pointer passes through. Nested groups combine unless one ignores
// the groups above it.
class CanvasGroup : public Behaviour<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips what its subtree draws (and where the pointer hits it) to its rectangle.
class RectMask2D : public Behaviour<RectMask2D> {};

// Something a canvas draws; colour with alpha. Whether it catches the pointer is
// raycastTarget alone: a fully transparent graphic still does (an input lock).
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // The colour of a control's state (pressed, disabled) multiplied in; the control's to set.
    Color stateTint = Color::White();
    // alpha: the canvas groups' product above it.
    virtual void Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const = 0;
    // Whether it paints every pixel of the rectangle with no see-through.
    virtual bool Opaque() const { return false; }
    // The colour the draw uses: own colour, state tint and the groups' alpha.
    Color DrawColor(float alpha) const;
};

// A two-colour blend over a graphic's rectangle (top to bottom or left to right),
// multiplied with the graphic's colour.
class Gradient : public Behaviour<Gradient> {
public:
    enum class Direction { Vertical, Horizontal };
    Direction direction = Direction::Vertical;
    Color from = Color::White();  // top or left
    Color to = Color::Black();    // bottom or right
};

// A ring around a text in another colour, distance in pixels.
class Outline : public Behaviour<Outline> {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
};

class Image : public Behaviour<Image, Graphic> {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    using FillOrigin = int;

    SpritePtr sprite;  // none: a solid rectangle of the colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = 0;
    bool fillClockwise = true;
    // Sliced: the sprite's unstretched margins in its pixels (left, bottom, right, top),
    // drawn at that size whatever the rectangle.
    Vector4 border{0, 0, 0, 0};
    // Simple and filled: the sprite's shape kept, fitted and centred in the rectangle.
    bool preserveAspect = false;

    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float f);

    void Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const override;
    bool Opaque() const override;

private:
    float m_fillAmount = 1;
};

// A picture handed over whole (a screenshot); uvRect picks the part shown.
class RawImage : public Behaviour<RawImage, Graphic> {
public:
    SpritePtr texture;
    Rect uvRect{0, 0, 1, 1};
    void Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const override;
};

enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public Behaviour<Text, Graphic> {
public:
    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // Wrap: lines break to fit the width (between words, and between any two Chinese
    // characters); Overflow: only at line breaks in the text.
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Overflow;
    float lineSpacing = 1;
    // Best fit: the largest size from resizeTextMaxSize down to resizeTextMinSize at which
    // the text fits the rectangle.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    // An input field's caret: a byte offset into the text, or -1 for none.
    int caretPosition = -1;
    Color caretColor = Color(0.2f, 0.2f, 0.2f, 1);

    struct Line {
        std::string text;
        size_t begin;  // byte offset in the text
        int width;
    };
    // The lines as drawn in a rectangle of this width, at a size.
    std::vector<Line> Layout(float width, int size) const;
    // The size drawn in a rectangle (fontSize unless best fit is on).
    int SizeFor(const Rect& r) const;
    // Pixels from one line's top to the next at a size.
    float LineStep(int size) const;
    void Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const override;

private:
    // The last layout drawn: a text that stays put is not measured again every frame.
    struct Cache {
        std::string text;
        float width = -1, height = -1;
        int size = 0, min = 0, max = 0;
        bool wrap = false, bestFit = false;
        int drawnSize = 0;
        std::vector<Line> lines;
    };
    mutable render_detail::Fresh<Cache> m_cache;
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
// The graphics under a canvas point that catch the pointer, topmost (last drawn) first:
// raycast targets, not below a group that lets rays through, inside their masks.
std::vector<Graphic*> RaycastAll(Vector2 canvasPoint);
// Whether the object's controls may react: every canvas group above allows it.
bool GroupsAllowInteraction(const GameObject& g);
// Adds a child with a RectTransform (and returns the object).
GameObject& CreateElement(GameObject& parent, std::string name);
// Breaks a text into lines no wider than maxWidth at a size (Overflow: at line breaks only).
std::vector<Text::Line> WrapText(const std::string& text, int size, float maxWidth, bool wrap);
}  // namespace UI
