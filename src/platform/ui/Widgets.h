#pragma once
// Controls on the canvas and the event system that feeds them the pointer.
//
// The pointer goes to the topmost raycast-target graphic (in drawing order); from there
// the press goes to the nearest control above it that takes presses, a drag to the
// nearest that takes drags (a list holding buttons scrolls when the finger moves). A
// click is a press and a release over the same control. Handlers may destroy or
// deactivate their control, or load a scene: the event system holds controls by handle
// and checks them after every call.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/UI.h"

struct PointerEventData {
    Vector2 position;       // canvas pixels
    Vector2 pressPosition;  // where the press began
    Vector2 delta;          // movement since the last event
    float scroll = 0;       // wheel turns (scroll events)
};

// Something the event system talks to. Which events a handler wants decides where the
// press and the drag of a pointer go.
class PointerHandler : public Component {
public:
    virtual bool TakesPress() const { return false; }
    virtual bool TakesDrag() const { return false; }
    virtual bool TakesScroll() const { return false; }
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    virtual void OnScroll(const PointerEventData&) {}
    // Focus: the last control pressed is selected until another is.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};

// A control with an on/off switch for the player and a look for its states.
class Selectable : public PointerHandler {
public:
    enum class Transition { None, ColorTint, Scale };
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Handle<Graphic> targetGraphic;  // none: the first graphic on the object
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.92f;

    // Interactable, active and enabled, and allowed by the canvas groups above.
    bool IsInteractable() const;
    bool pressed() const { return m_pressed.v; }

    bool TakesPress() const override { return true; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(targetGraphic); }

protected:
    void Update() override { ApplyTransition(); }
    void OnDisable() override;
    void ApplyTransition();

private:
    Graphic* Target() const;
    render_detail::Fresh<bool> m_pressed;
    render_detail::Fresh<bool> m_scaled;
    render_detail::Fresh<Vector3> m_restScale;
};

class Button : public Behaviour<Button, Selectable> {
public:
    Event<> onClick;
    void OnPointerClick(const PointerEventData&) override;
};

class Toggle;

// At most one toggle of the group is on; with allowSwitchOff false exactly one stays on
// once one is.
class ToggleGroup : public Behaviour<ToggleGroup> {
public:
    bool allowSwitchOff = false;
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void NotifyOn(Toggle* t);
    std::vector<Handle<Toggle>> m_toggles;
};

class Toggle : public Behaviour<Toggle, Selectable> {
public:
    Handle<Graphic> graphic;  // shown while on (the check mark)
    Event<bool> onValueChanged;

    bool isOn() const { return m_isOn; }
    // Fires onValueChanged only when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* group() const { return m_group.get(); }

    void OnPointerClick(const PointerEventData&) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Set(bool on, bool notify);
    bool m_isOn = false;
    Handle<ToggleGroup> m_group;
};

class Slider : public Behaviour<Slider, Selectable> {
public:
    enum class Direction { LeftToRight, BottomToTop };
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Handle<RectTransform> fillRect;    // stretched from the start to the value
    Handle<RectTransform> handleRect;  // placed at the value
    Event<float> onValueChanged;

    float value() const { return m_value; }
    // Clamped to the range (and rounded with wholeNumbers); fires only on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n) { SetValue(Mathf::Lerp(minValue, maxValue, n)); }

    bool TakesDrag() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void Update() override;

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void FromPointer(Vector2 p);
    void UpdateVisuals();
    float m_value = 0;
};

// One line of text typed by the player. The platform's text input (with its input
// method, so Chinese is typed as usual) is open while the field has the focus.
class InputField : public Behaviour<InputField, Selectable> {
public:
    Handle<Text> textComponent;
    Handle<Graphic> placeholder;  // shown while the field is empty
    int characterLimit = 0;       // UTF-16 units, as a phone's field counts them (a character
                                  // outside the basic plane takes two); 0: no limit
    Event<const std::string&> onValueChanged;  // also for a text set by code
    Event<const std::string&> onEndEdit;       // the focus left, or Enter
    Event<const std::string&> onSubmit;        // Enter

    const std::string& text() const { return m_text; }
    void SetText(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);
    bool isFocused() const { return m_focused.v; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(const PointerEventData&) override;
    void OnDeselect() override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnDisable() override;
    void Update() override;

private:
    std::string Limited(const std::string& t) const;
    void Apply(const std::string& t, bool notify);
    void Refresh();
    std::string m_text;
    render_detail::Fresh<bool> m_focused;
};

// A vertical list of many rows drawn with a few cells: only the rows in view have a
// cell, copies of one template, handed to the next rows as the list scrolls. The fill
// callback dresses a cell for its row (and may hide it: it stays hidden while it keeps
// that row).
class ScrollList : public Behaviour<ScrollList, PointerHandler> {
public:
    Handle<GameObject> cellTemplate;  // a template (Object::CreateTemplate)
    float cellHeight = 100;
    float spacing = 0;
    float wheelStep = 60;
    bool inertia = true;
    std::function<void(GameObject& cell, int index)> onFillCell;

    void SetItemCount(int count);
    int itemCount() const { return m_count; }
    // Fills every cell again (the rows' data changed).
    void Refresh();
    // A new number of rows, shown from the top.
    void ReloadData(int count);
    // The first row at the top of the view (as far as the end allows).
    void ScrollToIndex(int index);
    // Pixels scrolled from the top, within 0..maxScroll().
    float scrollOffset() const { return m_offset.v; }
    void SetScrollOffset(float offset);
    float maxScroll() const;
    // The cells that exist and the row each shows (-1: spare).
    std::vector<std::pair<GameObject*, int>> Cells() const;
    RectTransform* content() const { return m_content.get(); }

    bool TakesDrag() const override { return true; }
    bool TakesScroll() const override { return true; }
    void OnBeginDrag(const PointerEventData&) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData&) override;
    void OnScroll(const PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(cellTemplate, m_content); }

protected:
    void Awake() override;
    void Update() override;

private:
    struct Cell {
        Handle<GameObject> object;
        int index = -1;
    };
    float ViewHeight() const;
    void Layout(bool refill);
    render_detail::Fresh<std::vector<Cell>> m_cells;
    Handle<RectTransform> m_content;
    int m_count = 0;
    render_detail::Fresh<float> m_offset;
    render_detail::Fresh<float> m_velocity;
    render_detail::Fresh<bool> m_dragging;
    render_detail::Fresh<bool> m_inLayout;
    render_detail::Fresh<bool> m_dirty;
    render_detail::Fresh<float> m_lastView;
};

// Swallows every touch and key while active, even fully transparent: a full-screen
// raycast target over everything, and the event system stands still.
class InputLock : public Behaviour<InputLock, Graphic> {
public:
    InputLock() { color = Color::Clear(); }
    void Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const override;
    ~InputLock() override;

    // The shared lock: a canvas above all others that survives scene loads.
    static void SetLocked(bool on);
    static bool locked();
    // Whether any lock is active.
    static bool AnyActive();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    render_detail::ListSlot m_slot;
};

namespace UI {
// Routes this frame's pointer (and wheel) to the controls. The engine runs it once a
// frame after Update; tests may call it directly.
void ProcessInput();
// Drops the pointer's press and focus (engine resets call it).
void ResetEventSystem();
// The focused control, if any; setting it moves the focus (OnDeselect, OnSelect).
Selectable* selected();
void SetSelected(Selectable* s);
}  // namespace UI
