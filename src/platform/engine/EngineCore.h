#pragma once
// Internal to the engine: the whole engine state and the operations behind the public
// namespaces. Only the engine's own sources include it.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace ObjectPool {
void ForgetDeadOriginals();
}

// All engine state lives here; friend of the scene-graph classes.
class EngineCore {
public:
    struct Delayed {
        double due;
        bool realtime;
        std::function<void()> fn;
        std::weak_ptr<const void> owner;
        bool owned;
        Handle<GameObject> ownerObject;  // tied to an object or component: its object
        bool tiedToObject = false;
    };
    struct TemplateEntry {
        Handle<GameObject> root;
        std::weak_ptr<const void> owner;
        bool owned;
    };
    struct TimedDestroy {
        double due;
        Handle<GameObject> obj;
        Handle<Component> comp;
    };
    struct PendingLoad {
        int buildIndex;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation::State> state;
    };
    struct PendingUnload {
        Scene* scene;
        std::shared_ptr<AsyncOperation::State> state;
    };
    struct SceneEntry {
        std::string name;
        SceneManager::Builder builder;
    };

    // Scenes: loaded in load order (unloading ones stay until their destruction).
    std::vector<std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene> survivors;
    std::unique_ptr<Scene> templates;
    Scene* active = nullptr;
    std::vector<SceneEntry> registry;
    std::vector<PendingLoad> pendingLoads;
    std::vector<PendingUnload> pendingUnloads;
    Event<Scene*, LoadSceneMode> sceneLoaded;
    Event<const std::string&> sceneUnloaded;

    // Components in creation order, and those that define Update, FixedUpdate and
    // LateUpdate; null slots are compacted at the end of a frame that freed one.
    std::vector<Component*> components;
    std::vector<Component*> callbackLists[3];
    bool registryHoles = false;
    std::vector<TemplateEntry> templateEntries;
    bool livesEnded = false;  // something was destroyed: owned templates may be due
    Scene* building = nullptr;  // the scene whose builder or creation steps run now
    Scene* incoming = nullptr;  // a single load's new scene while the old ones unload
    bool shuttingDown = false;
    std::vector<Handle<Component>> startQueue;
    std::vector<Handle<GameObject>> destroyObjects;
    std::vector<Handle<Component>> destroyComponents;
    std::vector<TimedDestroy> timedDestroys;
    std::vector<Delayed> delayed;

    // Time: the clock that Time:: reads inline.
    Time::State& clock = Time::detail::g_state;
    double& time = clock.time;
    double& unscaledTime = clock.unscaledTime;
    double& fixedTime = clock.fixedTime;
    double& realTime = clock.realTime;
    float& delta = clock.delta;
    float& unscaledDelta = clock.unscaledDelta;
    float& realDelta = clock.realDelta;
    float& timeScale = clock.timeScale;
    int& frame = clock.frame;
    bool& inFixed = clock.inFixed;
    double accumulator = 0;
    int targetFrameRate = 60;
    bool quitRequested = false, quitting = false;

    // Frame hooks a slot: the one the app sets, then the added ones. Held by shared
    // pointer so that a hook that replaces or removes itself (or resets the engine) is
    // kept alive until it returns.
    static constexpr int kSlots = 4;
    struct HookEntry {
        int id;
        std::shared_ptr<const FrameHook> fn;  // null once removed
        bool persistent;
    };
    std::shared_ptr<const FrameHook> mainHooks[kSlots];
    std::vector<HookEntry> hooks[kSlots];
    int nextHookId = 0;
    int hookDepth = 0;  // slots running now: removal only marks
    bool hookHoles = false;
    Event<> onReset;  // survives resets
    unsigned pauseHolds = 0;  // Application::PauseReason bits
    Event<bool> onPauseChanged;  // survives resets
    bool resetting = false;

    static constexpr float kFixedDelta = Time::kFixedDeltaTime;
    static constexpr float kMaxDelta = 1.0f / 3.0f;  // a long hitch is not replayed in full

    static EngineCore& Get() {
        static EngineCore core;
        return core;
    }

    EngineCore() { MakeInternalScenes(); }

    void MakeInternalScenes();

    // ---- visibility ----

    std::vector<Scene*> VisibleScenes() const;
    Scene* PickActive();
    Scene* ActiveOrDefault();

    // ---- registration and activation ----

    void Register(Component* c);
    static void Vacate(std::vector<Component*>& list, int& index, Component* c);
    void Unregister(Component* c);
    void QueueStart(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void AwakeAndEnable(Component* c);
    static bool ParentActive(const GameObject& g);
    static void MarkActive(GameObject& g, std::vector<Handle<GameObject>>& out);
    void RunActivation(const std::vector<Handle<GameObject>>& objs);
    void Activate(GameObject& g);
    void Deactivate(GameObject& g);
    static std::vector<Handle<GameObject>> Children(const GameObject& g);
    void RefreshActivation(GameObject& g);

    // ---- destruction ----

    void DestroyNow(GameObject& g);
    void RunOnDestroy(GameObject& g);
    void EndLives(GameObject& g);
    std::unique_ptr<GameObject> Detach(GameObject& g);
    void DestroyComponentNow(Component* c);
    void ProcessDestroyQueue();
    void DestroyScene(Scene* scene);
    static bool OwnerGone(const Delayed& d);
    void DropDeadDelayed();
    Scene* TemplateOwnerScene();
    GameObject& MakeTemplate(std::string name, std::weak_ptr<const void> owner, bool owned);
    void SweepTemplates();
    static void Compact(std::vector<Component*>& list, int Component::*index);
    static void CompactCallbacks(std::vector<Component*>& list, int k);
    void CompactRegistry();

    // ---- scenes ----

    void MarkUnloading(Scene* s, std::shared_ptr<AsyncOperation::State> state);
    Scene* Build(int buildIndex, LoadSceneMode mode);
    void ProcessSceneOps();

    // ---- frame ----

    static bool DestroyQueued(const Component& c);
    void RunStarts();

    // One callback list; components added during the walk are not started yet.
    template <typename F>
    void ForEachRunning(int list, F f) {
        std::vector<Component*>& l = callbackLists[list];
        for (size_t i = 0; i < l.size(); ++i) {
            Component* c = l[i];
            if (c && c->m_started && c->m_enabledCalled) f(c);
        }
    }

    void RunDelayed();
    void RunSlot(FrameSlot slot, float scaled, float unscaled);
    void SetMainHook(FrameSlot slot, FrameHook fn);
    int AddHook(FrameSlot slot, FrameHook fn, bool persistent);
    bool RemoveHook(int id);
    void Frame(float unscaled);
    void Reset();

    // ---- lookups ----

    template <typename F>
    static bool Walk(GameObject& g, bool includeInactive, F& f) {
        if (!includeInactive && !g.m_activeInHierarchy) return true;
        if (!f(g)) return false;
        for (size_t i = 0; i < g.m_transform.m_children.size(); ++i)
            if (!Walk(*g.m_transform.m_children[i], includeInactive, f)) return false;
        return true;
    }

    template <typename F>
    void WalkAll(bool includeInactive, F f) {
        for (Scene* s : VisibleScenes())
            for (size_t i = 0; i < s->m_roots.size(); ++i)
                if (!Walk(*s->m_roots[i], includeInactive, f)) return;
    }

    // ---- operations behind the public namespaces ----

    void QueueDestroy(GameObject& obj, float delay);
    void QueueDestroy(Component& c, float delay);
    void MakeSurvivor(GameObject& obj);
    std::vector<Component*> FindComponents(const std::function<bool(Component*)>& match, bool includeInactive);

    template <typename F>
    void ForEachAwake(F f) {
        std::vector<Handle<Component>> all;
        for (Component* c : components)
            if (c && c->m_awoken) all.emplace_back(c);
        for (auto& h : all)
            if (Component* c = h.get()) f(c);
    }

    void SendPause(bool paused);
    void SetPaused(unsigned reason, bool paused);
    void SendQuit();
    void Shutdown();

    // ---- copies ----

    static std::unique_ptr<GameObject> CloneTree(const GameObject& src, CloneMap& map,
                                                 std::vector<Component*>& made);
    GameObject& Instantiate(const GameObject& original, Transform* parent, const Vector3* pos, const Quaternion* rot);
    void MoveToActiveScene(GameObject& g, bool worldPositionStays);
};

inline EngineCore& E() { return EngineCore::Get(); }
