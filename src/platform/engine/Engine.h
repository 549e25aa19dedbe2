#pragma once
// The engine: scenes, time, the frame, the object pool. Game code includes this header.
//
// One frame, in this order: input (fed by the backend) -> fixed steps (scaled time in
// 0.02 s steps: FixedUpdate, fixed hooks, routines waiting for a fixed step) -> Start of
// new components -> Update -> routines waiting for a frame, seconds or a predicate, and
// delayed calls -> tween hook -> LateUpdate -> draw hook -> routines waiting for the end
// of the frame -> deferred destruction -> scene loads and unloads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Input.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

enum class LoadSceneMode { Single, Additive };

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
float deltaTime();          // scaled; inside fixed steps, the fixed step
float unscaledDeltaTime();
float time();               // scaled seconds since start; inside fixed steps, the fixed time
float unscaledTime();
float realtimeSinceStartup();
float fixedDeltaTime();     // 0.02
float fixedTime();
float timeScale();
void SetTimeScale(float scale);  // 0 allowed
int frameCount();
// A delayed call in scaled or real seconds; tied to an owner it dies with it.
void DelayedCall(float seconds, std::function<void()> fn, bool realtime = false,
                 std::weak_ptr<const void> owner = {});
}  // namespace Time

namespace Application {
int targetFrameRate();
void SetTargetFrameRate(int fps);
void Quit();
bool quitRequested();
bool isQuitting();
}  // namespace Application

namespace Engine {

// Fresh engine state (scenes, objects, routines, time); the scene registry stays.
void Reset();
// Runs one frame of unscaledDelta real seconds (the app calls it; tests too).
void Frame(float unscaledDelta);
// Runs frames of 1/60 s until the predicate holds or the count is spent; returns
// whether it held. For tests and headless runs.
bool RunUntil(const std::function<bool()>& done, int maxFrames);
void RunFrames(int count, float delta = 1.0f / 60.0f);

// Hooks the app wires: tweens, fixed-step physics, drawing.
void SetTweenHook(std::function<void(float scaledDelta, float unscaledDelta)> hook);
void SetFixedHook(std::function<void(float fixedDelta)> hook);
void SetDrawHook(std::function<void()> hook);

// Application events, forwarded to every live component.
void SendApplicationPause(bool paused);
// Runs the quit callbacks once (OnApplicationQuit on every live component).
void SendApplicationQuit();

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
