#pragma once
// The animator: a state machine of keyframed clips that drives a rig of bone transforms
// (rigid skinning: meshes hang on bones, so moving the bones is enough).
//
// The controller is a shared asset, built once and then only read:
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddTrigger("attack");
//   c->AddFloat("readySpeed", 1);
//   c->AddState("idle", idleClip);
//   c->AddState("ready", readyClip).SpeedParameter("readySpeed");
//   c->AddState("attack", attackClip);
//   c->AddTransition("idle", "ready").If("ready").Duration(0.1f);
//   c->AddTransition("attack", "idle").ExitTime(1.0f).Duration(0.1f);
//   c->AddAnyStateTransition("attack").If("attack");
//   animator.SetController(c);
//
// One step (Animation::Update), in this order:
//   1. the current state's time advances by delta x speed x state speed (x its speed
//      parameter); during a cross-fade the state being left advances too;
//   2. the current state's events in [previous time, new time) fire, each once per pass
//      over its time (a long step over several loops fires one a loop). The state being
//      left fires none: an event after the moment of leaving never comes;
//   3. the first transition whose conditions hold is taken: any-state transitions first,
//      then the current state's, in the order they were added. Its triggers are used up.
//      A transition with an exit time also waits until the state's normalized time reaches
//      it (on a looping state an exit time below 1 comes round once a loop);
//   4. the pose is written to the bones: the current state's, or during a cross-fade the
//      blend from the pose being left. Only channels a playing clip keys are written, so
//      code may move the animated object itself where no clip touches it.
// Event handlers may set parameters, Play another state, disable the animator or destroy
// its object: the step stops firing the rest at once. (Destroying only the animator lets
// its step finish; it goes at the end of the frame.)
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/render/AnimationClip.h"

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

// If: a bool is true or a trigger is set. IfNot: a bool is false.
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    ConditionMode mode;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // empty for an any-state transition
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;   // normalized time of the state being left
    float duration = 0;   // cross-fade, seconds of animator time
    float offset = 0;     // normalized time at which the new state begins
    bool canTransitionToSelf = false;  // any-state transitions only

    AnimatorTransition& If(std::string p) { return Add(ConditionMode::If, std::move(p), 0); }
    AnimatorTransition& IfNot(std::string p) { return Add(ConditionMode::IfNot, std::move(p), 0); }
    AnimatorTransition& Greater(std::string p, float v) { return Add(ConditionMode::Greater, std::move(p), v); }
    AnimatorTransition& Less(std::string p, float v) { return Add(ConditionMode::Less, std::move(p), v); }
    AnimatorTransition& Equals(std::string p, int v) { return Add(ConditionMode::Equals, std::move(p), static_cast<float>(v)); }
    AnimatorTransition& NotEqual(std::string p, int v) { return Add(ConditionMode::NotEqual, std::move(p), static_cast<float>(v)); }
    AnimatorTransition& ExitTime(float normalized) {
        hasExitTime = true;
        exitTime = normalized;
        return *this;
    }
    AnimatorTransition& Duration(float seconds) {
        duration = seconds;
        return *this;
    }
    AnimatorTransition& Offset(float normalized) {
        offset = normalized;
        return *this;
    }
    AnimatorTransition& ToSelf(bool on = true) {
        canTransitionToSelf = on;
        return *this;
    }

private:
    AnimatorTransition& Add(ConditionMode m, std::string p, float v) {
        conditions.push_back({m, std::move(p), v});
        return *this;
    }
};

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;  // may be null: an empty state that only keeps time
    float speed = 1;
    std::string speedParameter;  // a float parameter multiplying the speed, or empty

    AnimatorState& Speed(float s) {
        speed = s;
        return *this;
    }
    AnimatorState& SpeedParameter(std::string p) {
        speedParameter = std::move(p);
        return *this;
    }
};

// References the builders return stay valid until the next Add of the same kind.
class AnimatorController {
public:
    AnimatorParameter& AddFloat(std::string name, float value = 0);
    AnimatorParameter& AddInt(std::string name, int value = 0);
    AnimatorParameter& AddBool(std::string name, bool value = false);
    AnimatorParameter& AddTrigger(std::string name);
    // The first state added is the default one unless SetDefaultState names another.
    AnimatorState& AddState(std::string name, AnimationClipPtr clip);
    void SetDefaultState(std::string name) { m_default = std::move(name); }
    AnimatorTransition& AddTransition(std::string from, std::string to);
    AnimatorTransition& AddAnyStateTransition(std::string to);

    const std::vector<AnimatorParameter>& parameters() const { return m_parameters; }
    const std::vector<AnimatorState>& states() const { return m_states; }
    const std::vector<AnimatorTransition>& transitions() const { return m_transitions; }
    int FindState(std::string_view name) const;  // -1 when unknown
    int DefaultState() const;                    // -1 without states

private:
    std::vector<AnimatorParameter> m_parameters;
    std::vector<AnimatorState> m_states;
    std::vector<AnimatorTransition> m_transitions;
    std::string m_default;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour<Animator> {
public:
    Animator() = default;
    Animator(const Animator& o);  // the settings; the copy starts in its default state
    ~Animator() override;

    // Settings.
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // Unless set, a disable forgets the state and parameters: the next enable starts over
    // in the default state with the default values.
    bool keepStateOnDisable = false;

    // Takes the controller, binds the bones and starts in its default state.
    void SetController(AnimatorControllerPtr controller);
    const AnimatorControllerPtr& controller() const { return m_controller; }
    // Looks the bone paths up again (after the rig changed).
    void Rebind();

    // Parameters. An unknown name or a parameter of another type logs a warning.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetTrigger(std::string_view name) const;  // set and not yet used
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at once (no cross-fade), at a normalized time. False (and an
    // error in the log) for an unknown state.
    bool Play(std::string_view state, float normalizedTime = 0);
    // A cross-fade to a state over seconds of animator time.
    bool CrossFade(std::string_view state, float seconds, float normalizedTime = 0);

    // The state the animator is in (during a cross-fade: the one it goes to).
    const std::string& GetCurrentStateName() const;
    bool IsInState(std::string_view name) const { return GetCurrentStateName() == name; }
    float GetCurrentStateNormalizedTime() const;  // grows past 1 as the state goes on
    float GetCurrentStateLength() const;
    bool IsInTransition() const { return m_fade.active; }
    // The state being left during a cross-fade, else empty.
    const std::string& GetPreviousStateName() const;

    // One step of this animator by a delta already chosen by its update mode (tests,
    // and Animation::Update).
    void Step(float delta);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Binding {
        std::string path;
        Transform* transform = nullptr;
        std::weak_ptr<const void> life;
        BonePose rest;  // the bone's pose when bound: what a channel one side lacks blends from
    };
    struct Playing {
        int state = -1;
        float time = 0;  // seconds since the state began, in clip time
    };
    struct Fade {
        bool active = false;
        bool fromSnapshot = false;  // a cross-fade cut into: blend from the pose it had
        Playing from;
        float elapsed = 0, duration = 0;
    };

    static void StepFromSlot(Component& c, float scaled, float unscaled);
    void Restart();
    int ParameterIndex(std::string_view name, AnimatorParameterType type, const char* what) const;
    float StateSpeed(int state) const;
    bool ConditionsHold(size_t transition) const;
    bool ExitTimeReached(const AnimatorTransition& t, float prevTime) const;
    void BeginTransition(const AnimatorTransition& t, int to);
    void StartState(int state, float normalizedTime, float fade);
    // Stopped: a handler changed the state or switched the animator off; Gone: it destroyed it.
    enum class Events { Done, Stopped, Gone };
    Events FireEvents(float from, float to);
    void SamplePose(const Playing& p, std::vector<BonePose>& out);
    void WritePose();
    void ComputePose(std::vector<BonePose>& out);
    void Blend(const std::vector<BonePose>& a, const std::vector<BonePose>& b, float w, std::vector<BonePose>& out) const;

    AnimatorControllerPtr m_controller;
    std::vector<Value> m_values;
    std::vector<Binding> m_bindings;
    // Per state: the binding index of each of its clip's bones (-1 when the path is missing).
    std::vector<std::vector<int>> m_clipBindings;
    std::vector<int> m_stateSpeedParam;          // per state, -1 when none
    std::vector<int> m_transFrom, m_transTo;     // per transition: state indices (from -1: any state)
    // Per transition, per condition: the parameter's index (-1 when unknown), found once.
    std::vector<std::vector<int>> m_transConditions;
    Playing m_current;
    Fade m_fade;
    std::vector<BonePose> m_snapshot, m_poseA, m_poseB, m_poseOut;
    // m_poseOut is the sample of this state at this (wrapped) clip time: a state standing
    // still (a clip held at its end) is not sampled again.
    bool m_posed = false;
    int m_posedState = -1;
    float m_posedTime = 0;
    unsigned m_serial = 0;  // bumped at every change of state: tells an event loop to stop
    bool m_forgetOnEnable = false;
    bool m_bound = false;
};
