/*
 * Turns the frame's mouse, wheel and typed input into events for the topmost graphic's controls
 * and holds the controls' behaviour. ProcessInput, run by a persistent frame hook, hit-tests
 * through UI::RaycastAll, climbs the hierarchy to a handler and sends it down, drag, up, click and
 * scroll calls, all from one shared state of press, drag and selection. Controls keep their own
 * value, update their graphics first and then invoke callbacks, which may destroy or change
 * anything, so handles are tested again after such calls. While an input lock is enabled, presses
 * end without a click and no new ones start.
 */
#include "platform/ui/Widgets.h"

#include "platform/base/Utf8.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Pointer travel before a press becomes a drag (canvas pixels).
constexpr float kDragThreshold = 10;

// Press and drag are separate because one touch can concern two objects: a button gets the press
// while the list around it waits for a drag. Handles are used because a handler may destroy any of
// these between frames or during a call.
struct EventSystemState {
    Handle<PointerHandler> press;  // got the down; may get the click
    Handle<PointerHandler> drag;   // the nearest drag taker above the pressed graphic
    Handle<Selectable> selected;
    bool down = false;
    bool dragging = false;
    Vector2 pressPosition{0, 0};
    Vector2 last{0, 0};
};
EventSystemState& ES() {
    static EventSystemState s;
    return s;
}

// Climbs from the hit object to the root and returns the first enabled handler that want accepts,
// so a control reacts when the pointer hits a label or icon inside it. A null start gives null.
template <typename Want>
PointerHandler* FindHandler(GameObject* from, Want want) {
    for (GameObject* g = from; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
        for (auto& c : g->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h->isActiveAndEnabled() && want(*h)) return h;
    return nullptr;
}

GameObject* TopHit(Vector2 p) {
    std::vector<Graphic*> hits = UI::RaycastAll(p);
    return hits.empty() ? nullptr : &hits.front()->gameObject();
}

// True for the component's own object and anything below it, so a release over a button's label
// still counts as on the button. A null hit gives false.
bool IsUnder(GameObject* hit, const Component& c) {
    for (GameObject* g = hit; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
        if (g == &c.gameObject()) return true;
    return false;
}

// The delta is measured from the shared last position, so callers decide what it spans by when
// they update last.
PointerEventData EventAt(Vector2 p) {
    PointerEventData e;
    e.position = p;
    e.pressPosition = ES().pressPosition;
    e.delta = p - ES().last;
    return e;
}

// Ends the pointer's press without a click (a lock came, the press turned into a drag).
void CancelPress(const PointerEventData& e) {
    // Cleared before the call, so a handler that looks at or changes the pointer state finds the
    // press already over, and Release later sends neither a second up nor a click.
    Handle<PointerHandler> press = ES().press;
    ES().press = nullptr;
    if (press) press->OnPointerUp(e);
}

// Sends up, then click, then end of drag. The state is copied and cleared first, so the callbacks
// run with the pointer already free. A handler that takes both press and drag still gets its click
// after dragging if the release is over it.
void Release(Vector2 p) {
    EventSystemState& s = ES();
    PointerEventData e = EventAt(p);
    Handle<PointerHandler> press = s.press, drag = s.drag;
    bool dragging = s.dragging;
    s.press = nullptr;
    s.drag = nullptr;
    s.down = s.dragging = false;
    if (press) {
        // A control switched off while held has let go (even if it is back on now).
        auto* sel = dynamic_cast<Selectable*>(press.get());
        // Read before OnPointerUp, which clears the pressed flag. Handlers that are not Selectable
        // have no such flag and count as held.
        const bool held = !sel || sel->pressed();
        press->OnPointerUp(e);
        // The handler may have removed it, or switched it off.
        if (held && press && press->isActiveAndEnabled() && IsUnder(TopHit(p), *press)) press->OnPointerClick(e);
    }
    if (dragging && drag) drag->OnEndDrag(e);
}

}  // namespace

namespace UI {

namespace detail {
// Can be called many times; the flag lets the hook and the reset subscription be installed once,
// as a second hook would process the same input twice in a frame.
void EnsureEventSystem() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Engine::AddFrameHook(FrameSlot::Tween, [](float, float) { ProcessInput(); }, HookLife::Persistent);
    Engine::OnReset().Subscribe([] { ResetEventSystem(); });
}
}  // namespace detail

void ResetEventSystem() {
    // A reset takes the objects without disabling them: a focused field cannot close the
    // text input itself.
    if (ES().selected) Input::SetTextInputWanted(false);
    // Replaces the state without calling any handler: no up, end of drag or deselect is sent for
    // what was under way.
    ES() = EventSystemState{};
}

Selectable* selected() { return ES().selected.get(); }

// The new selection is stored before the old control hears of it, so OnDeselect already sees the
// new focus. If that handler selects something else or destroys the new control, the handle no
// longer equals s and OnSelect is not sent. Null just clears the focus.
void SetSelected(Selectable* s) {
    Handle<Selectable> old = ES().selected;
    if (old.get() == s) return;
    ES().selected = s;
    if (old) old->OnDeselect();
    // The deselect handler may have moved the focus itself.
    if (s && ES().selected.get() == s) s->OnSelect();
}

// Works in a fixed order: lock, press, movement, release, wheel. A press and a release reported in
// the same frame therefore still make a click.
void ProcessInput() {
    EventSystemState& s = ES();
    const Vector2 p = Input::mousePosition();
    if (InputLock::AnyActive()) {
        // Only a drag that has begun is told of its end; a drag taker still waiting for the
        // threshold never had a begin and is dropped silently.
        if (s.press || s.dragging) {
            PointerEventData e = EventAt(p);
            Handle<PointerHandler> drag = s.dragging ? s.drag : nullptr;
            CancelPress(e);
            if (drag) drag->OnEndDrag(e);
        }
        // With down cleared, a button held through the lock does nothing after it lifts; a new
        // press is needed.
        s.press = s.drag = nullptr;
        s.down = s.dragging = false;
        s.last = p;
        return;
    }
    if (Input::GetMouseButtonDown(0)) {
        if (s.down) Release(s.last);  // a missed release: end the old press first
        GameObject* hit = TopHit(p);
        s.down = true;
        s.dragging = false;
        // Set before any event is built, so OnPointerDown gets a zero delta and the right press
        // position.
        s.pressPosition = s.last = p;
        PointerHandler* press = FindHandler(hit, [](const PointerHandler& h) { return h.TakesPress(); });
        s.press = press;
        s.drag = FindHandler(hit, [](const PointerHandler& h) { return h.TakesDrag(); });
        // A press on empty space or on a handler that is not Selectable passes null and so clears
        // the focus, which ends the editing of an input field. The handlers run here may remove
        // the pressed object, hence the test of s.press below.
        SetSelected(dynamic_cast<Selectable*>(press));
        if (s.press) s.press->OnPointerDown(EventAt(p));
    }
    if (s.down && Input::GetMouseButton(0)) {
        // The distance is measured from the press point, not per frame: pressed at (100, 100), a
        // pointer at (106, 108) has travelled 10 and starts the drag. The OnDrag that follows in
        // the same frame then carries a delta of (6, 8).
        if (!s.dragging && s.drag && glm::length(p - s.pressPosition) >= kDragThreshold) {
            s.dragging = true;
            // A press on a control inside a list becomes the list's drag: no click.
            if (s.press != s.drag) CancelPress(EventAt(p));
            if (s.drag) s.drag->OnBeginDrag(EventAt(p));
            s.last = s.pressPosition;  // the first drag step carries the travel so far
        }
        // A pointer that rests sends no drag steps. The handle is tested again because OnBeginDrag
        // may have destroyed its object.
        if (s.dragging && s.drag && p != s.last) s.drag->OnDrag(EventAt(p));
        s.last = p;
    }
    if (Input::GetMouseButtonUp(0) && s.down) Release(p);
    // The wheel needs no press and does not touch the selection; it goes to the nearest scroll
    // taker above whatever lies under the pointer.
    if (float wheel = Input::mouseScrollDelta(); wheel != 0) {
        PointerEventData e = EventAt(p);
        e.scroll = wheel;
        if (PointerHandler* h = FindHandler(TopHit(p), [](const PointerHandler& x) { return x.TakesScroll(); }))
            h->OnScroll(e);
    }
}

}  // namespace UI

// --- Selectable ---

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && UI::GroupsAllowInteraction(gameObject());
}

// An assigned target wins, otherwise the graphic on the same object; the result may be null.
Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

// A press that begins while the control cannot react does not set the flag, so the control does
// not take on the pressed look if it becomes interactable during the hold.
void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) m_pressed.v = true;
    ApplyTransition();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    m_pressed.v = false;
    ApplyTransition();
}

// Dropping the flag here restores the rest scale and keeps a control that was switched off while
// held from clicking when it comes back.
void Selectable::OnDisable() {
    m_pressed.v = false;
    ApplyTransition();
}

void Selectable::ApplyTransition() {
    const bool on = IsInteractable();
    const bool pressedLook = m_pressed.v && on && isActiveAndEnabled();
    if (Graphic* g = Target()) {
        // Reset first, so a control whose transition is changed away from ColorTint keeps no old
        // tint. Below, disabled wins over pressed and pressed over normal.
        g->stateTint = Color::White();
        if (transition == Transition::ColorTint) g->stateTint = !on ? disabledColor : pressedLook ? pressedColor : normalColor;
    }
    // Also entered when the transition is no longer Scale but the object is still shrunk, so that
    // its rest scale is given back.
    if (transition == Transition::Scale || m_scaled.v) {
        Transform& t = transform();
        if (pressedLook && !m_scaled.v) {
            // The rest scale is taken once per press. m_scaled stops repeated calls from
            // compounding: with a pressedScale of 0.9, a second call would otherwise give 0.81.
            m_restScale.v = t.localScale();
            t.SetLocalScale(m_restScale.v * pressedScale);
            m_scaled.v = true;
        } else if (!pressedLook && m_scaled.v) {
            t.SetLocalScale(m_restScale.v);
            m_scaled.v = false;
        }
    }
}

// --- Button ---

void Button::OnPointerClick(const PointerEventData&) {
    // Checked again at the click, because the control or a group above it may have been switched
    // off since the press.
    if (!IsInteractable()) return;
    onClick.Invoke();
}

// --- Toggle and group ---

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& t : m_toggles)
        if (t && t->isOn()) return true;
    return false;
}

void ToggleGroup::SetAllTogglesOff() {
    const bool keep = allowSwitchOff;
    // Lifted for the loop, since Toggle::Set refuses to switch off the last toggle of a group that
    // must keep one. The caller's setting is put back afterwards.
    allowSwitchOff = true;
    std::vector<Handle<Toggle>> toggles = m_toggles;
    for (auto& t : toggles)
        if (t) t->SetIsOn(false);
    allowSwitchOff = keep;
}

// Both SetGroup and OnEnable register, so a toggle already listed is not added again.
void ToggleGroup::Register(Toggle* t) {
    for (auto& h : m_toggles)
        if (h.get() == t) return;
    m_toggles.emplace_back(t);
}

// Also sweeps out handles whose toggles are gone.
void ToggleGroup::Unregister(Toggle* t) {
    std::erase_if(m_toggles, [t](const Handle<Toggle>& h) { return !h || h.get() == t; });
}

void ToggleGroup::NotifyOn(Toggle* on) {
    std::vector<Handle<Toggle>> toggles = m_toggles;  // handlers may change the group
    for (auto& t : toggles)
        if (t && t.get() != on && t->isOn()) t->SetIsOn(false);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// Switching B on while A is on sets B's flag first, then NotifyOn switches A off; A's own check
// finds B on and lets it go. A's callback thus runs before B's. The rule that keeps one on applies
// to notifying changes only.
void Toggle::Set(bool on, bool notify) {
    ToggleGroup* g = m_group.get();
    // The last one on in a group that must keep one stays on.
    if (!on && m_isOn && g && !g->allowSwitchOff && notify) {
        bool other = false;
        for (auto& t : g->m_toggles) other = other || (t && t.get() != this && t->isOn());
        if (!other) return;
    }
    if (m_isOn == on) return;
    m_isOn = on;
    if (Graphic* gr = graphic.get()) gr->SetEnabled(on);
    // The callbacks of the toggles switched off by the group may destroy this one.
    Handle<Toggle> self(this);
    if (on && g) g->NotifyOn(this);
    if (notify && self) onValueChanged.Invoke(on);
}

// Leaves the old group before joining the new one. A toggle that is on when it joins switches off
// the others there.
void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = m_group.get()) old->Unregister(this);
    m_group = group;
    if (group) {
        group->Register(this);
        if (m_isOn) group->NotifyOn(this);
    }
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!m_isOn);
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.RemapInPlace(graphic, m_group);
}

// Joins the group here too, as m_group can be set without SetGroup, for instance by
// RemapReferences. The graphic is brought in line with the value at the same time.
void Toggle::OnEnable() {
    if (ToggleGroup* g = m_group.get()) g->Register(this);
    if (Graphic* gr = graphic.get()) gr->SetEnabled(m_isOn);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = m_group.get()) g->Unregister(this);
}

void Toggle::Update() {
    Selectable::Update();
    // Catches a graphic assigned later or switched by other code.
    if (Graphic* gr = graphic.get(); gr && gr->enabled() != m_isOn) gr->SetEnabled(m_isOn);
}

// --- Slider ---

float Slider::Clamped(float v) const {
    // The bounds may be given in either order. A value that is not finite, even positive infinity,
    // becomes the lower one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // Rounding can leave the range, so whole values are held to the whole numbers inside it: with
    // 0.5 to 2.6, a value of 2.6 rounds to 3 and comes back to 2.
    return std::clamp(v, wholeNumbers ? std::ceil(lo) : lo, wholeNumbers ? std::floor(hi) : hi);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// An unchanged value refreshes the visuals but invokes no callback. On a change the value and
// visuals are in place before the callback runs.
void Slider::Set(float v, bool notify) {
    v = Clamped(v);
    if (v == m_value) {
        UpdateVisuals();
        return;
    }
    m_value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    // Avoids a division by zero. A reversed range works as it stands: from 10 down to 0, a value
    // of 2.5 gives 0.75.
    if (maxValue == minValue) return 0;
    return Mathf::Clamp01((m_value - minValue) / (maxValue - minValue));
}

void Slider::FromPointer(Vector2 p) {
    if (!IsInteractable()) return;
    // The handle travels over its parent's rectangle (the slide area), else the slider's.
    Rect area = GetComponent<RectTransform>() ? GetComponent<RectTransform>()->WorldRect() : Rect{};
    if (RectTransform* h = handleRect.get())
        if (Transform* parent = h->transform().parent())
            if (auto* prt = parent->gameObject().GetComponent<RectTransform>()) area = prt->WorldRect();
    // An area starting at x 100 and 200 wide puts a pointer at 150 at 0.25. An empty area gives 0,
    // and a pointer beyond the ends is held at them below.
    float n = direction == Direction::LeftToRight ? (area.width > 0 ? (p.x - area.x) / area.width : 0)
                                                  : (area.height > 0 ? (p.y - area.y) / area.height : 0);
    SetNormalizedValue(Mathf::Clamp01(n));
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    FromPointer(e.position);
}

// Uses the position and not the delta, so the travel before the drag threshold leaves no offset
// between pointer and handle.
void Slider::OnDrag(const PointerEventData& e) { FromPointer(e.position); }

// Works through anchors, so fill and handle follow a resized parent. The fill spans from 0 to n
// and both handle anchors sit at n; the other axis is left alone.
void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int axis = direction == Direction::LeftToRight ? 0 : 1;
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin[axis] = 0;
        f->anchorMax[axis] = n;
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin[axis] = n;
        h->anchorMax[axis] = n;
    }
}

void Slider::Update() {
    Selectable::Update();
    // The range may have been changed by code: the value follows it.
    if (float c = Clamped(m_value); c != m_value) Set(c, true);
    UpdateVisuals();
}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.RemapInPlace(fillRect, handleRect);
}

// --- InputField ---

namespace {
// Length of a UTF-8 sequence from its first byte: 0xE4 shifted right by 4 is 14, so 3 bytes. A
// stray continuation or invalid byte counts as 1, which keeps the loop in Characters moving.
size_t Utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 6) return 2;
    if ((c >> 4) == 14) return 3;
    if ((c >> 3) == 30) return 4;
    return 1;
}
// Whole characters only: a sequence cut short by the end is dropped.
std::vector<std::string> Characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8Length(static_cast<unsigned char>(s[i]));
        if (i + n > s.size()) break;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}
}  // namespace

std::string InputField::Limited(const std::string& t) const {
    std::vector<std::string> chars = Characters(t);
    std::string out;
    int units = 0;
    for (const std::string& c : chars) {
        if (c.size() == 1 && static_cast<unsigned char>(c[0]) < 0x20) continue;  // one line: no controls
        // A character outside the basic plane is a surrogate pair: it fits whole or not at all.
        const int need = static_cast<int>(Utf8::Utf16Length(c));
        // Counted in UTF-16 units: with a limit of 3, "ab" plus a surrogate pair would need 4, so
        // the pair and everything after it is dropped. A limit of 0 or less means none.
        if (characterLimit > 0 && units + need > characterLimit) break;
        out += c;
        units += need;
    }
    return out;
}

// Compares after limiting, so typing into a full field invokes no callback. It still refreshes, as
// the composition text may have changed.
void InputField::Apply(const std::string& t, bool notify) {
    std::string v = Limited(t);
    if (v == m_text) {
        Refresh();
        return;
    }
    m_text = std::move(v);
    Refresh();
    if (notify) onValueChanged.Invoke(m_text);
}

void InputField::SetText(const std::string& t) { Apply(t, true); }
void InputField::SetTextWithoutNotify(const std::string& t) { Apply(t, false); }

void InputField::Refresh() {
    // Text still being composed is shown after the committed text but never stored in m_text. The
    // caret is a byte offset, so it sits at the end of both.
    const std::string& composing = m_focused.v ? Input::compositionString() : std::string();
    if (Text* tc = textComponent.get()) {
        tc->text = m_text + composing;
        tc->caretPosition = m_focused.v ? static_cast<int>(tc->text.size()) : -1;
    }
    if (Graphic* ph = placeholder.get()) ph->SetEnabled(m_text.empty() && composing.empty());
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    // Selecting comes first: the field that loses focus switches text input off in its OnDeselect,
    // which would undo the request below if it ran later.
    if (UI::selected() != this) UI::SetSelected(this);
    if (m_focused.v) return;
    m_focused.v = true;
    Input::SetTextInputWanted(true);
    Refresh();
}

// The flag guards against a second run: submitting, deselecting and disabling can all lead here,
// yet onEndEdit is invoked once per edit.
void InputField::DeactivateInputField() {
    if (!m_focused.v) return;
    m_focused.v = false;
    Input::SetTextInputWanted(false);
    Refresh();
    onEndEdit.Invoke(m_text);
}

// The press only selects the field; editing starts at the click, so dragging a list by one of its
// fields does not open text input.
void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Update() {
    Selectable::Update();
    if (!m_focused.v) return;
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    // Keys are ignored under a lock, but the field keeps its focus.
    if (InputLock::AnyActive()) return;
    // The frame's keys in order: typed text, backspaces, Enter.
    const std::string typed = Input::inputString();
    // The keys are applied to a copy, so a frame gives at most one change callback: "ab",
    // backspace, "c" on an empty field arrives as "ac".
    std::string t = m_text;
    size_t i = 0;
    for (; i < typed.size(); ++i) {
        char c = typed[i];
        if (c == '\b') {
            std::vector<std::string> chars = Characters(t);
            if (!chars.empty()) t.resize(t.size() - chars.back().size());
        } else if (c == '\n' || c == '\r') {
            // Leaving the loop early keeps i below the size, which is how the code below knows
            // Enter came. Keys after it in the same frame are dropped.
            break;
        } else {
            t += c;
        }
    }
    Handle<InputField> self(this);
    Apply(t, true);
    // The change callback may have destroyed the field or ended its editing; then nothing is
    // submitted.
    if (i < typed.size() && self && m_focused.v) {
        std::string submitted = m_text;
        onSubmit.Invoke(submitted);
        if (self) DeactivateInputField();
        if (self && UI::selected() == this) UI::SetSelected(nullptr);
        return;
    }
    if (self) Refresh();
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.RemapInPlace(textComponent, placeholder);
}

// --- ScrollList ---

void ScrollList::Awake() {
    if (!GetComponent<RectMask2D>()) gameObject().AddComponent<RectMask2D>();
    if (RectTransform* old = m_content.get(); old && m_cells.v.empty()) {
        // A copy of a live list: the copied cells are nobody's; new ones come with the layout.
        Transform& t = old->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            t.GetChild(i)->gameObject().SetActive(false);
            Object::Destroy(t.GetChild(i)->gameObject());
        }
    }
    if (!m_content) {
        GameObject& c = UI::CreateElement(gameObject(), "Content");
        auto* rt = c.GetComponent<RectTransform>();
        // Tied to the parent's top edge over its full width with the pivot on top, so a positive
        // anchored y lifts the content and brings later rows into view.
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->sizeDelta = {0, 0};
        m_content = rt;
    }
    m_dirty.v = true;
}

float ScrollList::ViewHeight() const {
    auto* rt = GetComponent<RectTransform>();
    return rt ? rt->size().y : 0;
}

float ScrollList::maxScroll() const {
    float stride = cellHeight + spacing;
    // No spacing follows the last row: 10 rows of 80 with a spacing of 10 total 890, and a view of
    // 300 can scroll by 590. Content shorter than the view gives 0.
    float total = m_count > 0 ? stride * static_cast<float>(m_count) - spacing : 0;
    return std::max(0.0f, total - ViewHeight());
}

// Keeps the scroll position as far as the new count allows and fills all visible cells again,
// whereas ReloadData goes back to the top and stops any glide.
void ScrollList::SetItemCount(int count) {
    m_count = std::max(0, count);
    m_offset.v = std::clamp(m_offset.v, 0.0f, maxScroll());
    Layout(true);
}

void ScrollList::Refresh() { Layout(true); }

void ScrollList::ReloadData(int count) {
    m_count = std::max(0, count);
    m_offset.v = m_velocity.v = 0;
    Layout(true);
}

void ScrollList::SetScrollOffset(float offset) {
    m_offset.v = std::clamp(std::isfinite(offset) ? offset : 0.0f, 0.0f, maxScroll());
    // Without a refill, only rows that newly come into view are handed to the fill callback.
    Layout(false);
}

void ScrollList::ScrollToIndex(int index) {
    m_velocity.v = 0;
    // Puts the row at the top of the view where possible; near the end the offset is clamped, so
    // the last rows stop lower down.
    SetScrollOffset(static_cast<float>(std::max(0, index)) * (cellHeight + spacing));
}

std::vector<std::pair<GameObject*, int>> ScrollList::Cells() const {
    std::vector<std::pair<GameObject*, int>> out;
    for (const Cell& c : m_cells.v)
        if (c.object) out.emplace_back(c.object.get(), c.index);
    return out;
}

// Keeps cells only for the rows in view and reuses those that left it. All cells are chosen and
// placed before the fill callbacks run, because a callback may destroy cells or the list itself.
void ScrollList::Layout(bool refill) {
    // A fill callback that resizes or refreshes the list lays it out once it is done.
    if (m_inLayout.v) {
        m_dirty.v = true;
        return;
    }
    RectTransform* content = m_content.get();
    if (!content) return;
    m_inLayout.v = true;
    m_dirty.v = false;
    // At least 1, since the stride divides the offset below.
    const float stride = std::max(1.0f, cellHeight + spacing);
    const float view = ViewHeight();
    m_lastView.v = view;
    content->sizeDelta = {0, m_count > 0 ? stride * static_cast<float>(m_count) - spacing : 0};
    content->anchoredPosition = {0, m_offset.v};
    int first = 0, last = -1;
    if (m_count > 0 && view > 0) {
        // With a stride of 90, an offset of 100 and a view of 300, rows 1 to 4 show. At an offset
        // of 60, row 4 starts exactly at the lower edge of 360 and is left out.
        first = std::clamp(static_cast<int>(std::floor(m_offset.v / stride)), 0, m_count - 1);
        last = std::clamp(static_cast<int>(std::floor((m_offset.v + view) / stride)), 0, m_count - 1);
        // A row that only starts at the view's lower edge is not in view.
        if (last > first && static_cast<float>(last) * stride >= m_offset.v + view) --last;
    }
    std::vector<Cell>& cells = m_cells.v;
    std::erase_if(cells, [](const Cell& c) { return !c.object; });
    // Cells keep their rows while in view; the others become spares for the new rows.
    std::vector<bool> shown(static_cast<size_t>(std::max(0, last - first + 1)), false);
    for (Cell& c : cells) {
        if (c.index >= first && c.index <= last && c.index < m_count) shown[c.index - first] = true;
        else c.index = -1;
    }
    std::vector<std::pair<Handle<GameObject>, int>> toFill;
    size_t spare = 0;
    // Each uncovered row takes a spare cell, marked by index -1; the template is instantiated only
    // when none is left.
    for (int i = first; i <= last; ++i) {
        if (shown[i - first]) continue;
        while (spare < cells.size() && cells[spare].index != -1) ++spare;
        if (spare == cells.size()) {
            if (!cellTemplate) break;
            GameObject& obj = Object::Instantiate(*cellTemplate, &content->transform());
            if (!obj.GetComponent<RectTransform>()) obj.AddComponent<RectTransform>();
            cells.push_back({Handle<GameObject>(obj), -1});
        }
        cells[spare].index = i;
        toFill.emplace_back(cells[spare].object, i);
    }
    if (refill)
        for (Cell& c : cells)
            if (c.index >= 0 && std::none_of(toFill.begin(), toFill.end(), [&](auto& f) { return f.first == c.object; }))
                toFill.emplace_back(c.object, c.index);
    for (Cell& c : cells) {
        GameObject* obj = c.object.get();
        if (!obj) continue;
        if (c.index < 0) {
            if (obj->activeSelf()) obj->SetActive(false);
            continue;
        }
        // Shown when dressed for a row; a cell that keeps its row keeps what its fill
        // made of it (a row the callback hid stays hidden).
        bool filling = std::any_of(toFill.begin(), toFill.end(), [&](auto& f) { return f.first == c.object; });
        if (filling && !obj->activeSelf()) obj->SetActive(true);
        auto* rt = obj->GetComponent<RectTransform>();
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->sizeDelta = {0, cellHeight};  // as wide as the list; margins belong inside the cell
        // Rows go down from the content's top while y points up, so row 2 at a stride of 90 lies
        // at -180.
        rt->anchoredPosition = {rt->anchoredPosition.x, -static_cast<float>(c.index) * stride};
    }
    Handle<ScrollList> self(this);
    for (auto& [obj, index] : toFill) {
        // The list may be destroyed by a callback; no member may be touched after that.
        if (!self) return;
        if (obj && onFillCell) onFillCell(*obj, index);
    }
    if (!self) return;
    m_inLayout.v = false;
    // m_inLayout was set during the fills, so requests made there only marked the list dirty. They
    // are met here in one further pass that fills every visible row.
    if (m_dirty.v) Layout(true);
}

void ScrollList::OnBeginDrag(const PointerEventData&) {
    m_dragging.v = true;
    m_velocity.v = 0;
}

void ScrollList::OnDrag(const PointerEventData& e) {
    // Dragging up shows later rows.
    SetScrollOffset(m_offset.v + e.delta.y);
    // A lower bound for the frame time keeps the division finite. The speed is averaged with the
    // previous one: a steady 1000 pixels per second from rest reads 500, then 750.
    float dt = std::max(Time::unscaledDeltaTime(), 1e-3f);
    m_velocity.v = Mathf::Lerp(m_velocity.v, e.delta.y / dt, 0.5f);
}

void ScrollList::OnEndDrag(const PointerEventData&) { m_dragging.v = false; }

void ScrollList::OnScroll(const PointerEventData& e) {
    m_velocity.v = 0;
    SetScrollOffset(m_offset.v - e.scroll * wheelStep);
}

void ScrollList::Update() {
    if (!m_dragging.v && inertia && std::fabs(m_velocity.v) > 1) {
        float dt = Time::unscaledDeltaTime();
        float before = m_offset.v;
        SetScrollOffset(m_offset.v + m_velocity.v * dt);
        // The speed falls to 13.5 percent within a second whatever the frame rate, as the factor
        // is raised to the frame's duration.
        m_velocity.v *= std::pow(0.135f, dt);
        if (m_offset.v == before) m_velocity.v = 0;  // stopped at an end
    } else if (!m_dragging.v) {
        m_velocity.v = 0;
    }
    // A changed view height alone fills only the rows it uncovers; a dirty list fills all visible
    // ones.
    if (m_dirty.v || ViewHeight() != m_lastView.v) Layout(m_dirty.v);
}

// --- InputLock ---

InputLock::~InputLock() { render_detail::RenderList<InputLock>::Leave(this, m_slot); }
// Being in this list is what AnyActive tests, so a lock counts only between enable and disable or
// destruction.
void InputLock::OnEnable() { render_detail::RenderList<InputLock>::Join(this, m_slot); }
void InputLock::OnDisable() { render_detail::RenderList<InputLock>::Leave(this, m_slot); }

void InputLock::Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const {
    Color c = DrawColor(alpha);
    if (c.a > 0) ctx.FillRect(screenRect, c);
}

bool InputLock::AnyActive() { return !render_detail::RenderList<InputLock>::Items().empty(); }

namespace {
// The handle becomes empty when the lock object is destroyed, and SetLocked then builds a new one.
Handle<InputLock>& SharedLock() {
    static Handle<InputLock> lock;
    return lock;
}
}  // namespace

// A plain switch, not a count: one unlock ends any number of locks. Unlocking before the object
// exists creates nothing.
void InputLock::SetLocked(bool on) {
    Handle<InputLock>& lock = SharedLock();
    if (!lock) {
        if (!on) return;
        GameObject& root = GameObject::Create("InputLock");
        root.SetLayer(Layers::UI);
        // The highest possible order puts the lock over the other canvases, so its stretched
        // graphic is hit first.
        root.AddComponent<Canvas>().sortingOrder = INT_MAX;
        GameObject& g = UI::CreateElement(root, "Lock");
        g.GetComponent<RectTransform>()->Stretch();
        lock = &g.AddComponent<InputLock>();
        Object::DontDestroyOnLoad(root);
    }
    // Switching the root enables or disables the lock component, which joins or leaves the active
    // list; ProcessInput then cancels a press under way the next time it runs.
    lock->transform().root().gameObject().SetActive(on);
}

// Reports the shared lock only, while AnyActive also counts InputLock components placed elsewhere.
bool InputLock::locked() {
    InputLock* l = SharedLock().get();
    return l && l->isActiveAndEnabled();
}
