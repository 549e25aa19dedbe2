#pragma once
// The engine: scenes, time, the frame, the object pool. Game code includes this header.
//
// One frame, in this order: input (fed by the backend) -> fixed steps (scaled time in
// 0.02 s steps: FixedUpdate, fixed hooks, routines waiting for a fixed step) -> Start of
// new components -> Update -> routines waiting for a frame, seconds or a predicate, and
// delayed calls -> tween hooks -> animation hooks (animators, skeletons, particles) ->
// LateUpdate -> draw hooks -> routines waiting for the end of the frame -> deferred
// destruction -> scene loads and unloads.
//
// Within a slot the hook set by SetTweenHook / SetAnimationHook / SetFixedHook /
// SetDrawHook runs first, then the hooks of AddFrameHook in the order they were added.
//
// Only components whose type defines Update, FixedUpdate or LateUpdate are walked for it
// (see Component::UpdateCallbacks), in creation order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Input.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

enum class LoadSceneMode { Single, Additive };

// The frame's hook slots (see the frame order above) and how long an added hook lives.
enum class FrameSlot { Fixed, Tween, Animation, Draw };
enum class HookLife { UntilReset, Persistent };
using FrameHook = std::function<void(float scaledDelta, float unscaledDelta)>;

// A scene load or unload that completes on a later frame.
class AsyncOperation {
public:
    bool isDone() const { return m_state && m_state->done; }
    float progress() const { return isDone() ? 1.0f : 0.0f; }
    bool valid() const { return m_state != nullptr; }
    // co_await op.Wait() inside a routine.
    WaitAwaiter Wait() const {
        auto s = m_state;
        return WaitUntil([s] { return !s || s->done; });
    }
    struct State {
        bool done = false;
    };
    explicit AsyncOperation(std::shared_ptr<State> s = nullptr) : m_state(std::move(s)) {}

private:
    std::shared_ptr<State> m_state;
};

namespace SceneManager {

using Builder = std::function<void(Scene&)>;

// The build: scenes by name, their build index in registration order.
void RegisterScene(std::string name, Builder builder);
void ClearRegistry();
int BuildIndexOf(const std::string& name);  // -1 when unknown

// Synchronous load: the scene is built now; with Single the other scenes (but the
// survivors) are unloaded now (invisible at once, destroyed at the end of the frame).
// While they unload, the new scene is the active one: objects made by their OnDisable go
// into it. A scene made for objects created with nothing loaded ("Untitled") is a scene
// like any other: the next single load removes it.
Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
// Asynchronous load: built at the end of this frame; done from the next frame on.
AsyncOperation LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
// The scene is invisible to lookups at once and destroyed at the end of the frame.
AsyncOperation UnloadSceneAsync(const std::string& name);
AsyncOperation UnloadSceneAsync(Scene* scene);

// Loaded scenes in load order (survivors are not a scene of their own here).
int sceneCount();
Scene* GetSceneAt(int index);
Scene* GetSceneByName(const std::string& name);
Scene* GetActiveScene();
bool SetActiveScene(Scene* scene);

// Raised after a scene was built (its objects have run their creation step) and after
// a scene was removed.
Event<Scene*, LoadSceneMode>& sceneLoaded();
Event<const std::string&>& sceneUnloaded();

}  // namespace SceneManager

namespace Time {
inline constexpr float kFixedDeltaTime = 0.02f;

// The frame's clock, written by the engine and read inline: game code reads
// deltaTime many times a frame.
struct State {
    double time = 0, unscaledTime = 0, fixedTime = 0;
    double realTime = 0;  // goes on while the game is paused (Application::SetPaused)
    float delta = 0, unscaledDelta = 0, timeScale = 1;
    float realDelta = 0;
    int frame = 0;
    bool inFixed = false;
};
namespace detail {
inline State g_state;
}

inline float deltaTime() { return detail::g_state.inFixed ? kFixedDeltaTime : detail::g_state.delta; }  // scaled; inside fixed steps, the fixed step
inline float unscaledDeltaTime() { return detail::g_state.unscaledDelta; }
// Scaled seconds since start; inside fixed steps, the fixed time.
inline float time() {
    const State& s = detail::g_state;
    return static_cast<float>(s.inFixed ? s.fixedTime : s.time);
}
inline float unscaledTime() { return static_cast<float>(detail::g_state.unscaledTime); }
// Real seconds of frames since start, pauses included: for what lives beside the game
// (an ad over it), not for the game itself.
inline float realtimeSinceStartup() { return static_cast<float>(detail::g_state.realTime); }
inline float realDeltaTime() { return detail::g_state.realDelta; }
inline float fixedDeltaTime() { return kFixedDeltaTime; }
inline float fixedTime() { return static_cast<float>(detail::g_state.fixedTime); }
inline float timeScale() { return detail::g_state.timeScale; }
void SetTimeScale(float scale);  // 0 allowed
inline int frameCount() { return detail::g_state.frame; }
// A delayed call in scaled or real seconds; tied to an owner it dies with it.
void DelayedCall(float seconds, std::function<void()> fn, bool realtime = false,
                 std::weak_ptr<const void> owner = {});
// Tied to a component or object: skipped and dropped once the owner is destroyed or its
// scene unloads.
void DelayedCall(float seconds, std::function<void()> fn, const Component& owner, bool realtime = false);
void DelayedCall(float seconds, std::function<void()> fn, const GameObject& owner, bool realtime = false);
int PendingDelayedCalls();
}  // namespace Time

namespace Application {
int targetFrameRate();
void SetTargetFrameRate(int fps);
void Quit();
bool quitRequested();
bool isQuitting();

// The game's pause, as a phone pauses an app that is not in front: the game's clocks
// (scaled and unscaled time, fixed steps, every wait, delayed call, tween and animation)
// stand still while frames still run and draw. The time scale is not touched, so the one
// in force comes back as it was. Each reason holds once (a second hold of the same reason
// is nothing); the game goes on when no reason is left. The first hold and the last
// release raise onPauseChanged (modules, e.g. audio) and then OnApplicationPause on every
// component (not once the quit callbacks ran).
enum class PauseReason : unsigned {
    Background = 1u << 0,    // the window is minimised (a phone: the app went to the background)
    FullScreenAd = 1u << 1,  // a full-screen ad covers the game
};
void SetPaused(PauseReason why, bool paused);
bool isPaused();
bool isPaused(PauseReason why);
// Survives resets. An engine reset ends every hold and raises false here (no component
// callbacks: the world is gone).
Event<bool>& onPauseChanged();
}  // namespace Application

namespace Engine {

// Fresh engine state (scenes, objects, routines, time, hooks); the scene registry,
// persistent hooks and OnReset subscriptions stay.
void Reset();
// Runs one frame of unscaledDelta real seconds (the app calls it; tests too).
void Frame(float unscaledDelta);
// Runs frames of 1/60 s until the predicate holds or the count is spent; returns
// whether it held. For tests and headless runs.
bool RunUntil(const std::function<bool()>& done, int maxFrames);
void RunFrames(int count, float delta = 1.0f / 60.0f);

// One hook a slot that the app wires: tweens, animation, fixed-step physics, drawing.
// Engine::Reset clears them.
void SetTweenHook(std::function<void(float scaledDelta, float unscaledDelta)> hook);
void SetAnimationHook(std::function<void(float scaledDelta, float unscaledDelta)> hook);
void SetFixedHook(std::function<void(float fixedDelta)> hook);
void SetDrawHook(std::function<void()> hook);

// Any number of hooks a slot, for modules that share it. The Fixed slot passes the fixed
// step as both deltas; the others pass the frame's scaled and unscaled deltas. A hook
// added while its slot runs first runs in the next frame; one removed there is skipped at
// once. UntilReset hooks go with Engine::Reset; Persistent ones stay for the process, so
// a module installs them once (and hears OnReset to drop the state of the old world).
int AddFrameHook(FrameSlot slot, FrameHook hook, HookLife life = HookLife::UntilReset);
bool RemoveFrameHook(int id);  // false when no such hook

// Raised at the start of every reset (Engine::Reset, and the one that ends Shutdown)
// while the old world still stands: a module drops what it keeps of it. Its
// subscriptions survive resets.
Event<>& OnReset();

// Application events, forwarded to every live component.
void SendApplicationPause(bool paused);
// Runs the quit callbacks once (OnApplicationQuit on every live component).
void SendApplicationQuit();
// End of the program: the quit callbacks (once), then every scene and the survivors are
// deactivated (OnDisable) and destroyed (OnDestroy), then the engine state is reset.
// Objects made by those callbacks are inert and go with the rest.
void Shutdown();

int ObjectCount();  // live objects in the loaded scenes and survivors
}  // namespace Engine

// Copies of a template, reused: spawn under a parent at a pose, despawn (idempotent).
// Components hear OnSpawned and OnDespawned.
namespace ObjectPool {
GameObject& Spawn(const GameObject& original, Transform* parent, const Vector3& position, const Quaternion& rotation);
void Despawn(GameObject& obj);
bool IsSpawned(const GameObject& obj);
void Clear();
}  // namespace ObjectPool
