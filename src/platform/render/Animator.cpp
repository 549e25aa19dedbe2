/*
 * Runs a state machine over animation clips and writes the resulting pose to the bones. Binding
 * turns the names in the controller into indices, kept in vectors parallel to its states and
 * transitions, and a restart fills the parameter values and picks the first state. While enabled,
 * the animator is stepped from the animation slot: a step advances the clip times, fires the
 * events passed, takes at most one transition and then writes the pose. Event handlers may change
 * the state or destroy the animator in mid-step, so a serial number, raised at each state start
 * and restart, and a life token tell the step whether it may go on.
 */
#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/render/Animation.h"

// ---- controller ----

AnimatorParameter& AnimatorController::AddFloat(std::string name, float value) {
    m_parameters.push_back({std::move(name), AnimatorParameterType::Float, value, 0, false});
    return m_parameters.back();
}
AnimatorParameter& AnimatorController::AddInt(std::string name, int value) {
    m_parameters.push_back({std::move(name), AnimatorParameterType::Int, 0, value, false});
    return m_parameters.back();
}
AnimatorParameter& AnimatorController::AddBool(std::string name, bool value) {
    m_parameters.push_back({std::move(name), AnimatorParameterType::Bool, 0, 0, value});
    return m_parameters.back();
}
AnimatorParameter& AnimatorController::AddTrigger(std::string name) {
    m_parameters.push_back({std::move(name), AnimatorParameterType::Trigger, 0, 0, false});
    return m_parameters.back();
}
AnimatorState& AnimatorController::AddState(std::string name, AnimationClipPtr clip) {
    m_states.push_back({std::move(name), std::move(clip), 1, {}});
    return m_states.back();
}
AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    m_transitions.push_back(std::move(t));
    return m_transitions.back();
}
// An empty source name is what marks an Any State transition; Rebind turns it into index -1.
AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to) { return AddTransition({}, std::move(to)); }

// With duplicate names the first state added wins.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name) return static_cast<int>(i);
    return -1;
}

// A default name that matches no state falls back to the first state, without a log.
int AnimatorController::DefaultState() const {
    if (m_states.empty()) return -1;
    if (m_default.empty()) return 0;
    int i = FindState(m_default);
    return i < 0 ? 0 : i;
}

// ---- animator ----

namespace {
// Gives the name getters something to return a reference to when there is no state.
const std::string kNoState;

// A state without a clip counts as one second long, so its normalized time equals its time in
// seconds. The result is never zero, as a clip keeps a positive length, so callers divide by it.
float ClipLength(const AnimatorControllerPtr& c, int state) {
    if (!c || state < 0) return 1;
    const auto& clip = c->states()[static_cast<size_t>(state)].clip;
    return clip ? clip->length() : 1;
}

// Leaves the channel flags at 0: the result is the rest pose that Blend falls back to, not a
// sample.
BonePose PoseOf(const Transform& t) {
    BonePose p;
    p.position = t.localPosition();
    p.rotation = t.localRotation();
    p.scale = t.localScale();
    return p;
}
}  // namespace

// Copies the settings and the controller but no bindings, parameter values or playing state,
// because the bindings point at the bones of the source object. OnEnable then binds and starts the
// copy from its own transforms.
Animator::Animator(const Animator& o)
    : Behaviour<Animator>(o),
      speed(o.speed),
      updateMode(o.updateMode),
      keepStateOnDisable(o.keepStateOnDisable),
      m_controller(o.m_controller) {}

// The registry holds a raw pointer, so the entry must go before the object does. Unregistering
// also clears the flag that a pass under way checks before it touches the component.
Animator::~Animator() { Animation::detail::Unregister(*this); }

void Animator::StepFromSlot(Component& c, float scaled, float unscaled) {
    auto& a = static_cast<Animator&>(c);
    a.Step(a.updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
}

// An unbound animator with a controller gets a full bind and restart. One that was disabled
// without keepStateOnDisable only restarts and keeps its bindings, and otherwise it carries on
// where it stopped.
void Animator::OnEnable() {
    Animation::detail::Register(*this, &Animator::StepFromSlot);
    if (!m_bound && m_controller) SetController(m_controller);  // a copy binds its own rig
    else if (m_forgetOnEnable) Restart();
    m_forgetOnEnable = false;
}

// The reset is put off until the next enable, so the state and parameters can still be read while
// the animator is disabled.
void Animator::OnDisable() {
    Animation::detail::Unregister(*this);
    if (!keepStateOnDisable) m_forgetOnEnable = true;
}

// Binding comes before the restart, so the rest poses are taken and the indices are ready before a
// state begins. Parameter values go back to the defaults of the new controller.
void Animator::SetController(AnimatorControllerPtr controller) {
    m_controller = std::move(controller);
    Rebind();
    Restart();
}

// Resolves every name once so that stepping works with indices alone. The vectors must stay as
// long as the controller's lists of states and transitions, because the step indexes them without
// a bounds check. The rest poses are the local values the bones have at this moment.
void Animator::Rebind() {
    m_bindings.clear();
    m_clipBindings.clear();
    m_stateSpeedParam.clear();
    m_transFrom.clear();
    m_transTo.clear();
    m_transConditions.clear();
    m_posed = false;
    m_bound = true;
    if (!m_controller) return;
    const auto& states = m_controller->states();
    for (const AnimatorState& st : states) {
        std::vector<int> slots;
        if (st.clip) {
            for (const BoneCurves& b : st.clip->bones()) {
                // Clips that animate the same path share one slot. If two states both move "Arm",
                // their samples land at the same index, which is how Blend pairs them.
                int slot = -1;
                for (size_t i = 0; i < m_bindings.size(); ++i)
                    if (m_bindings[i].path == b.path) slot = static_cast<int>(i);
                if (slot < 0) {
                    Transform* t = b.path.empty() ? &transform() : transform().Find(b.path);
                    if (!t) {
                        Log::Warning("Animator on {}: clip {} animates {}, which is not there", name(), st.clip->name(),
                                     b.path);
                    } else {
                        // The life token lets WritePose notice that a bone was destroyed while
                        // this animator lives on.
                        m_bindings.push_back({b.path, t, t->LifeToken(), PoseOf(*t)});
                        slot = static_cast<int>(m_bindings.size()) - 1;
                    }
                }
                // A missing bone still takes a place, as -1, so that entry i keeps matching bone i
                // of the clip.
                slots.push_back(slot);
            }
        }
        m_clipBindings.push_back(std::move(slots));
        int sp = -1;
        if (!st.speedParameter.empty()) {
            sp = ParameterIndex(st.speedParameter, AnimatorParameterType::Float, "speed parameter");
        }
        m_stateSpeedParam.push_back(sp);
    }
    for (const AnimatorTransition& t : m_controller->transitions()) {
        // In the resolved lists -1 means Any State and -2 means switched off. Step looks only for
        // -1 or a real state index, so a transition marked -2 is never taken, yet it keeps its
        // place and the later indices stay aligned.
        int from = t.from.empty() ? -1 : m_controller->FindState(t.from);
        int to = m_controller->FindState(t.to);
        if ((!t.from.empty() && from < 0) || to < 0) {
            Log::Error("Animator on {}: transition {} -> {} names an unknown state", name(),
                       t.from.empty() ? "Any State" : t.from, t.to);
            from = to = -2;
        } else if (t.conditions.empty() && !t.hasExitTime) {
            Log::Warning("Animator on {}: transition {} -> {} has neither conditions nor an exit time; it is ignored",
                         name(), t.from.empty() ? "Any State" : t.from, t.to);
            from = to = -2;
        }
        m_transFrom.push_back(from);
        m_transTo.push_back(to);
        std::vector<int> params;
        for (const AnimatorCondition& c : t.conditions) {
            // An unknown parameter stays at -1, which makes ConditionsHold fail, so the transition
            // cannot be taken.
            int idx = -1;
            const auto& ps = m_controller->parameters();
            for (size_t i = 0; i < ps.size(); ++i)
                if (ps[i].name == c.parameter) idx = static_cast<int>(i);
            params.push_back(idx);
        }
        m_transConditions.push_back(std::move(params));
    }
}

// Goes back to the default parameter values and the default state. Raising the serial also stops
// an event pass under way when a handler calls this.
void Animator::Restart() {
    m_values.clear();
    m_fade = {};
    m_current = {};
    m_posed = false;
    ++m_serial;
    if (!m_controller) return;
    // Values are stored in the order of the parameters, so one index serves both. A trigger starts
    // unset whatever its default says.
    for (const AnimatorParameter& p : m_controller->parameters())
        m_values.push_back({p.defaultFloat, p.defaultInt, p.type == AnimatorParameterType::Trigger ? false : p.defaultBool});
    m_current.state = m_controller->DefaultState();
}

// Returns the index of the first parameter with this name, or -1 with a warning when there is no
// controller, the name is unknown or the type differs. The last argument only names the caller in
// the log.
int Animator::ParameterIndex(std::string_view n, AnimatorParameterType type, const char* what) const {
    if (!m_controller) {
        Log::Warning("Animator on {} has no controller: {} {} ignored", name(), what, n);
        return -1;
    }
    const auto& ps = m_controller->parameters();
    for (size_t i = 0; i < ps.size(); ++i) {
        if (ps[i].name != n) continue;
        if (ps[i].type != type) {
            Log::Warning("Animator on {}: parameter {} is not of the type {} expects", name(), n, what);
            return -1;
        }
        return static_cast<int>(i);
    }
    Log::Warning("Animator on {}: parameter {} does not exist ({})", name(), n, what);
    return -1;
}

// The trigger stays set until a transition that names it is taken or ResetTrigger clears it. The
// size check matters before the first Restart: the values are still empty then, so this and the
// other setters do nothing and the getters return false or zero.
void Animator::SetTrigger(std::string_view n) {
    int i = ParameterIndex(n, AnimatorParameterType::Trigger, "SetTrigger");
    if (i >= 0 && static_cast<size_t>(i) < m_values.size()) m_values[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view n) {
    int i = ParameterIndex(n, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0 && static_cast<size_t>(i) < m_values.size()) m_values[static_cast<size_t>(i)].b = false;
}
void Animator::SetBool(std::string_view n, bool v) {
    int i = ParameterIndex(n, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0 && static_cast<size_t>(i) < m_values.size()) m_values[static_cast<size_t>(i)].b = v;
}
void Animator::SetFloat(std::string_view n, float v) {
    int i = ParameterIndex(n, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0 && static_cast<size_t>(i) < m_values.size()) m_values[static_cast<size_t>(i)].f = v;
}
void Animator::SetInteger(std::string_view n, int v) {
    int i = ParameterIndex(n, AnimatorParameterType::Int, "SetInteger");
    if (i >= 0 && static_cast<size_t>(i) < m_values.size()) m_values[static_cast<size_t>(i)].i = v;
}
bool Animator::GetBool(std::string_view n) const {
    int i = ParameterIndex(n, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && static_cast<size_t>(i) < m_values.size() && m_values[static_cast<size_t>(i)].b;
}
float Animator::GetFloat(std::string_view n) const {
    int i = ParameterIndex(n, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 && static_cast<size_t>(i) < m_values.size() ? m_values[static_cast<size_t>(i)].f : 0.0f;
}
int Animator::GetInteger(std::string_view n) const {
    int i = ParameterIndex(n, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 && static_cast<size_t>(i) < m_values.size() ? m_values[static_cast<size_t>(i)].i : 0;
}
bool Animator::GetTrigger(std::string_view n) const {
    int i = ParameterIndex(n, AnimatorParameterType::Trigger, "GetTrigger");
    return i >= 0 && static_cast<size_t>(i) < m_values.size() && m_values[static_cast<size_t>(i)].b;
}
bool Animator::HasParameter(std::string_view n) const {
    if (!m_controller) return false;
    for (const auto& p : m_controller->parameters())
        if (p.name == n) return true;
    return false;
}

bool Animator::Play(std::string_view state, float normalizedTime) { return CrossFade(state, 0, normalizedTime); }

bool Animator::CrossFade(std::string_view state, float seconds, float normalizedTime) {
    int s = m_controller ? m_controller->FindState(state) : -1;
    if (s < 0) {
        Log::Error("Animator on {}: no state named {}", name(), state);
        return false;
    }
    StartState(s, normalizedTime, seconds);
    return true;
}

// During a cross-fade this is already the state being faded to.
const std::string& Animator::GetCurrentStateName() const {
    if (!m_controller || m_current.state < 0) return kNoState;
    return m_controller->states()[static_cast<size_t>(m_current.state)].name;
}

// Has a name only while a cross-fade runs. If that fade cut into another one, it is the state that
// was current at the cut.
const std::string& Animator::GetPreviousStateName() const {
    if (!m_controller || !m_fade.active || m_fade.from.state < 0) return kNoState;
    return m_controller->states()[static_cast<size_t>(m_fade.from.state)].name;
}

// Not wrapped, so it keeps growing over loops: 1.5 s into a 0.6 s clip gives 2.5.
float Animator::GetCurrentStateNormalizedTime() const {
    return m_current.time / ClipLength(m_controller, m_current.state);
}

float Animator::GetCurrentStateLength() const { return ClipLength(m_controller, m_current.state); }

// Multiplies the state's own speed by its speed parameter if one was bound. A NaN or infinite
// product also holds the state still. Needs Rebind to have run, since the parameter index is read
// from its result.
float Animator::StateSpeed(int state) const {
    if (state < 0) return 0;
    float s = m_controller->states()[static_cast<size_t>(state)].speed;
    int p = m_stateSpeedParam[static_cast<size_t>(state)];
    if (p >= 0) s *= m_values[static_cast<size_t>(p)].f;
    // Clips do not play backwards: a negative speed holds the state still.
    return std::isfinite(s) && s > 0 ? s : 0.0f;
}

// All conditions must hold, and an empty list holds, which leaves the decision to the exit time.
bool Animator::ConditionsHold(size_t transition) const {
    const auto& ps = m_controller->parameters();
    const AnimatorTransition& t = m_controller->transitions()[transition];
    const std::vector<int>& params = m_transConditions[transition];
    for (size_t k = 0; k < t.conditions.size(); ++k) {
        const AnimatorCondition& c = t.conditions[k];
        const int idx = params[k];
        if (idx < 0) return false;
        const AnimatorParameter& p = ps[static_cast<size_t>(idx)];
        const Value& v = m_values[static_cast<size_t>(idx)];
        bool isInt = p.type == AnimatorParameterType::Int;
        float num = isInt ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v.b; break;
            case ConditionMode::IfNot: ok = !v.b; break;
            case ConditionMode::Greater: ok = num > c.threshold; break;
            case ConditionMode::Less: ok = num < c.threshold; break;
            // Both equality modes work on integers only; on a parameter of another type neither
            // one holds. The threshold is a float and loses its fraction here.
            case ConditionMode::Equals: ok = isInt && v.i == static_cast<int>(c.threshold); break;
            case ConditionMode::NotEqual: ok = isInt && v.i != static_cast<int>(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Without a loop, or with an exit time of 1 or more, the answer stays true once the time is
// reached: an exit time of 2 on a looping clip means after two full loops.
bool Animator::ExitTimeReached(const AnimatorTransition& t, float prevTime) const {
    float len = ClipLength(m_controller, m_current.state);
    float norm = m_current.time / len;
    if (norm < t.exitTime) return false;
    const auto& clip = m_controller->states()[static_cast<size_t>(m_current.state)].clip;
    if (!clip || !clip->loop() || t.exitTime >= 1) return true;
    // Looping, exit time inside the loop: from that point of each loop on.
    float prevNorm = prevTime / len;
    // The second test catches a step that jumps over the end of a loop. With exit time 0.9 and a
    // step from 0.85 to 1.05, the fraction is only 0.05, but the loop number rose from 0 to 1, so
    // the exit counts as reached.
    return norm - std::floor(norm) >= t.exitTime || std::floor(norm) > std::floor(prevNorm);
}

// Consumes only the triggers named by the transition taken; others stay set for later steps.
void Animator::BeginTransition(const AnimatorTransition& t, int to) {
    for (const AnimatorCondition& c : t.conditions) {
        const auto& ps = m_controller->parameters();
        for (size_t i = 0; i < ps.size(); ++i)
            if (ps[i].name == c.parameter && ps[i].type == AnimatorParameterType::Trigger) m_values[i].b = false;
    }
    StartState(to, t.offset, t.duration);
}

// With a fade time and a current state, the old state becomes the source of a cross-fade;
// otherwise any running fade is dropped and the new state cuts in. The source has to be saved
// before the current state is overwritten.
void Animator::StartState(int state, float normalizedTime, float fade) {
    if (fade > 0 && m_current.state >= 0) {
        if (m_fade.active) {
            // Cut into a cross-fade: blend on from the pose it had reached.
            ComputePose(m_snapshot);
            m_fade.fromSnapshot = true;
        } else {
            m_fade.fromSnapshot = false;
        }
        m_fade.active = true;
        m_fade.from = m_current;
        m_fade.elapsed = 0;
        m_fade.duration = fade;
    } else {
        m_fade = {};
    }
    m_current.state = state;
    m_current.time = std::max(0.0f, normalizedTime) * ClipLength(m_controller, state);
    // Tells a step or event pass under way that the state it was working on has been replaced,
    // even when the same state was started again.
    ++m_serial;
}

// Fires the events in the span from one play time to another, the start included and the end left
// out, so that an event exactly on the border of two steps fires once, in the later one. Returns
// whether all were sent, a handler ended the pass, or the animator is gone.
Animator::Events Animator::FireEvents(float from, float to) {
    // A step that moves no time, such as one at speed 0, fires nothing.
    if (!(to > from)) return Events::Done;
    AnimationClipPtr clip = m_controller->states()[static_cast<size_t>(m_current.state)].clip;  // kept alive here
    if (!clip || clip->events().empty()) return Events::Done;
    const float len = clip->length();
    const unsigned serial = m_serial;
    std::weak_ptr<const void> life = LifeToken();
    GameObject& go = gameObject();  // alive while the token is
    bool gone = false;
    // False once this animator must not go on: gone, switched off, or in another state.
    auto fire = [&](const AnimationEvent& e) {
        SendMessage(go, e.function, e.argument, SendMessageOptions::DontRequireReceiver);
        // A handler may have destroyed this animator, so the token, a local, is checked before a
        // member is read.
        if (life.expired()) {
            gone = true;
            return false;
        }
        return serial == m_serial && isActiveAndEnabled() && !Animation::detail::IsDying(*this);
    };
    auto stopped = [&] { return gone ? Events::Gone : Events::Stopped; };
    if (!clip->loop()) {
        if (from >= len) return Events::Done;  // the clip is over
        bool reachesEnd = to >= len;
        for (const AnimationEvent& e : clip->events()) {
            // The end of a clip that does not loop has no later step to fire in, so the step that
            // reaches it includes it. With length 0.6 and an event at 0.6, a step from 0.55 to
            // 0.65 fires it, and the next one starts past the end and returns early.
            bool inside = e.time >= from && (e.time < to || (reachesEnd && e.time >= len));
            if (inside && !fire(e)) return stopped();
        }
        return Events::Done;
    }
    // Looping: one pass per loop the step covers.
    double k0 = std::floor(static_cast<double>(from) / len), k1 = std::floor(static_cast<double>(to) / len);
    constexpr double kMaxLoops = 1000;
    // Bounds the work of one step: at the shortest clip length, 0.0001, a single second would
    // cover 10000 loops.
    if (k1 - k0 > kMaxLoops) {
        Log::Warning("Animator on {}: one step covers {} loops of {}; events of the first {} only", name(), k1 - k0,
                     clip->name(), kMaxLoops);
        k1 = k0 + kMaxLoops;
    }
    // Places each event on the unwrapped time line. With length 0.6 and a step from 0.5 to 1.3,
    // loops 0 to 2 are visited; an event at 0.3 falls at 0.3, 0.9 and 1.5, and only 0.9 is inside.
    for (double k = k0; k <= k1; k += 1) {
        for (const AnimationEvent& e : clip->events()) {
            double at = k * len + e.time;
            if (at >= from && at < to && !fire(e)) return stopped();
        }
    }
    return Events::Done;
}

// The order matters: times advance first, events fire for the state that was playing, then
// transitions are tested against the new time, and the pose comes last so that it shows the state
// chosen in this step.
void Animator::Step(float delta) {
    if (!m_controller || m_current.state < 0) return;
    // The speed and transition lookups below index vectors that only Rebind fills.
    if (!m_bound) Rebind();
    float dt = std::isfinite(delta) ? std::max(0.0f, delta * speed) : 0.0f;

    float prev = m_current.time;
    m_current.time += dt * StateSpeed(m_current.state);
    // Both states keep playing during a fade, unless the source is a frozen snapshot. The fade
    // runs on the animator's speed but not on the state's. It ends before the events fire, so
    // handlers then see no previous state.
    if (m_fade.active) {
        if (!m_fade.fromSnapshot) m_fade.from.time += dt * StateSpeed(m_fade.from.state);
        m_fade.elapsed += dt;
        if (m_fade.elapsed >= m_fade.duration) m_fade = {};
    }

    const unsigned serial = m_serial;
    const Events events = FireEvents(prev, m_current.time);
    // The object no longer exists here, so nothing may touch a member.
    if (events == Events::Gone) return;
    // Stopped can also mean that a handler only changed the state; then the step goes on to write
    // the pose of the new state.
    if (events == Events::Stopped && (!isActiveAndEnabled() || Animation::detail::IsDying(*this))) return;

    // A state changed by an event handler has had its say this step.
    if (serial == m_serial) {
        const auto& ts = m_controller->transitions();
        int taken = -1;
        // Any State transitions are tried first, then those of the current state, each in the
        // controller's order, and the first that passes wins. This also runs during a cross-fade,
        // which can therefore be interrupted.
        for (int pass = 0; pass < 2 && taken < 0; ++pass) {
            int want = pass == 0 ? -1 : m_current.state;
            for (size_t i = 0; i < ts.size(); ++i) {
                if (m_transFrom[i] != want) continue;
                int to = m_transTo[i];
                if (pass == 0 && to == m_current.state && !ts[i].canTransitionToSelf) continue;
                if (ts[i].hasExitTime && !ExitTimeReached(ts[i], prev)) continue;
                if (!ConditionsHold(i)) continue;
                taken = static_cast<int>(i);
                break;
            }
        }
        if (taken >= 0) BeginTransition(ts[static_cast<size_t>(taken)], m_transTo[static_cast<size_t>(taken)]);
    }
    WritePose();
}

// Fills one pose per binding, not per clip bone. Bones the clip does not animate, or that were not
// found, keep empty channel flags.
void Animator::SamplePose(const Playing& p, std::vector<BonePose>& out) {
    out.assign(m_bindings.size(), BonePose{});
    if (p.state < 0) return;
    const auto& clip = m_controller->states()[static_cast<size_t>(p.state)].clip;
    if (!clip) return;
    const auto& slots = m_clipBindings[static_cast<size_t>(p.state)];
    float t = clip->WrapTime(p.time);
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] >= 0) out[static_cast<size_t>(slots[i])] = clip->SampleBone(i, t);
}

// Weight 0 gives a and 1 gives b. A channel only one side animates is blended with the bone's rest
// pose: x = 4 in a, nothing in b and a rest of 0 gives 3 at weight 0.25.
void Animator::Blend(const std::vector<BonePose>& a, const std::vector<BonePose>& b, float w,
                     std::vector<BonePose>& out) const {
    out.assign(m_bindings.size(), BonePose{});
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        unsigned ch = a[i].channels | b[i].channels;
        if (!ch) continue;
        const BonePose& rest = m_bindings[i].rest;
        auto pick = [&](const BonePose& p, unsigned c) { return (p.channels & c) ? p : rest; };
        BonePose& o = out[i];
        o.channels = static_cast<unsigned char>(ch);
        if (ch & BonePose::kPosition)
            o.position = glm::mix(pick(a[i], BonePose::kPosition).position, pick(b[i], BonePose::kPosition).position, w);
        if (ch & BonePose::kRotation)
            o.rotation = glm::slerp(pick(a[i], BonePose::kRotation).rotation, pick(b[i], BonePose::kRotation).rotation, w);
        if (ch & BonePose::kScale)
            o.scale = glm::mix(pick(a[i], BonePose::kScale).scale, pick(b[i], BonePose::kScale).scale, w);
    }
}

// The weight is the elapsed part of the fade: 0.1 s of 0.4 s gives 0.25.
void Animator::ComputePose(std::vector<BonePose>& out) {
    if (!m_fade.active) {
        SamplePose(m_current, out);
        return;
    }
    SamplePose(m_current, m_poseB);
    // The snapshot is copied first because the output may be the snapshot itself, when a fade that
    // began from one is cut into again.
    if (!m_fade.fromSnapshot) SamplePose(m_fade.from, m_poseA);
    else m_poseA = m_snapshot;
    float w = m_fade.duration > 0 ? Mathf::Clamp01(m_fade.elapsed / m_fade.duration) : 1.0f;
    Blend(m_poseA, m_poseB, w, out);
}

// Takes the buffer of the last step, which still holds the last pose, and gives it back at the
// end, so an unchanged pose can be written without sampling again.
void Animator::WritePose() {
    std::vector<BonePose> pose;
    pose.swap(m_poseOut);
    // Outside a cross-fade the pose depends on the state and its wrapped clip time alone.
    // It is written again all the same: code may have moved a bone meanwhile.
    bool same = false;
    if (!m_fade.active && m_current.state >= 0) {
        const auto& clip = m_controller->states()[static_cast<size_t>(m_current.state)].clip;
        const float t = clip ? clip->WrapTime(m_current.time) : 0.0f;
        // This holds, for example, once a clip without a loop has ended, as its wrapped time stays
        // at the length. Rebind and Restart clear m_posed because the state and time could match
        // by chance while the buffer is out of date.
        same = m_posed && m_posedState == m_current.state && m_posedTime == t && pose.size() == m_bindings.size();
        m_posed = clip != nullptr;
        m_posedState = m_current.state;
        m_posedTime = t;
    } else {
        m_posed = false;
    }
    if (!same) ComputePose(pose);
    for (size_t i = 0; i < pose.size() && i < m_bindings.size(); ++i) {
        const BonePose& p = pose[i];
        Binding& b = m_bindings[i];
        // Channels without a flag are left alone, so values set by other code survive there. The
        // token is checked before the bone pointer is used.
        if (!p.channels || b.life.expired()) continue;
        if (p.channels & BonePose::kPosition) b.transform->SetLocalPosition(p.position);
        if (p.channels & BonePose::kRotation) b.transform->SetLocalRotation(p.rotation);
        if (p.channels & BonePose::kScale) b.transform->SetLocalScale(p.scale);
    }
    pose.swap(m_poseOut);
}
