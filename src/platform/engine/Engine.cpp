/*
 * Runs the scene graph: it owns scenes, objects and components, drives the frame and carries out
 * loading, copying, pooling and destruction. All shared state sits in the single EngineCore; the
 * public classes and namespaces further down are thin doors to it. A scene owns its roots, an
 * object owns its components and children, and everything else refers to them by handle, life
 * token or raw pointer. Frame fixes the order of starts, fixed steps, updates, late updates and
 * drawing, and leaves queued destruction and scene changes to its end. User callbacks can change
 * almost anything, so loops take lists aside or copy handles before calling them.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/base/Log.h"

namespace ObjectPool {
void ForgetDeadOriginals();
}

// All engine state lives here; friend of the scene-graph classes.
class EngineCore {
public:
    // A call waiting for its time. The token tells whether the owner still lives; the object
    // handle lets OwnerGone also see that the owner's scene is on its way out.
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
    // Holds a raw scene pointer, valid because the scene stays in the scenes list until
    // DestroyScene. The m_unloading flag keeps a scene from being queued twice.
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
    // Index 0 is Update, 1 FixedUpdate and 2 LateUpdate, matching the bits of UpdateCallbacks and
    // the list numbers that Frame passes.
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
    // These are references into the state that Time:: reads, so writing them here, in Frame or in
    // Reset, changes what game code sees at once.
    double& time = clock.time;
    double& unscaledTime = clock.unscaledTime;
    double& fixedTime = clock.fixedTime;
    float& delta = clock.delta;
    float& unscaledDelta = clock.unscaledDelta;
    float& timeScale = clock.timeScale;
    int& frame = clock.frame;
    bool& inFixed = clock.inFixed;
    double accumulator = 0;
    int targetFrameRate = 60;
    bool quitRequested = false, quitting = false;

    std::function<void(float, float)> tweenHook;
    std::function<void(float)> fixedHook;
    std::function<void()> drawHook;

    static constexpr float kFixedDelta = Time::kFixedDeltaTime;
    static constexpr float kMaxDelta = 1.0f / 3.0f;  // a long hitch is not replayed in full

    static EngineCore& Get() {
        static EngineCore core;
        return core;
    }

    EngineCore() { MakeInternalScenes(); }

    void MakeInternalScenes() {
        // The survivors scene is live from the start, while the templates scene is not, so what is
        // created under it does not awaken.
        survivors.reset(new Scene("DontDestroyOnLoad", -1, true));
        templates.reset(new Scene("Templates", -1, false));
    }

    // ---- visibility ----

    std::vector<Scene*> VisibleScenes() const {
        std::vector<Scene*> out;
        if (!survivors->m_unloading) out.push_back(survivors.get());
        for (auto& s : scenes)
            if (!s->m_unloading) out.push_back(s.get());
        return out;
    }

    // The first loaded scene, or none; never makes one.
    Scene* PickActive() {
        if (active && !active->m_unloading) return active;
        active = nullptr;
        for (auto& s : scenes)
            if (!s->m_unloading) return active = s.get();
        return nullptr;
    }

    // Where a new root goes. During a single load this is the scene being brought in, so objects
    // made by the old scenes' OnDisable are not lost with them.
    Scene* ActiveOrDefault() {
        // At shutdown new objects are inert and go with the survivors.
        if (shuttingDown) return survivors.get();
        if (incoming) return incoming;
        if (Scene* s = PickActive()) return s;
        // Objects made with no scene loaded (tests, tools, a callback after the last
        // unload) go to an untitled scene, which the next single load removes.
        scenes.push_back(std::unique_ptr<Scene>(new Scene("Untitled", -1, true)));
        return active = scenes.back().get();
    }

    // ---- registration and activation ----

    void Register(Component* c) {
        c->m_registryIndex = static_cast<int>(components.size());
        components.push_back(c);
        // Each set bit adds the component to one list: a mask of 5, binary 101, means Update and
        // LateUpdate. Components without such callbacks cost nothing in the frame walks.
        unsigned mask = c->UpdateCallbacks();
        for (int k = 0; k < 3; ++k) {
            if (!(mask & (1u << k))) continue;
            c->m_callbackIndex[k] = static_cast<int>(callbackLists[k].size());
            callbackLists[k].push_back(c);
        }
    }

    static void Vacate(std::vector<Component*>& list, int& index, Component* c) {
        // Leaves a hole and does not erase, since a walk over the list may be under way and
        // erasing would shift the components behind it.
        if (index >= 0 && index < static_cast<int>(list.size()) && list[index] == c) list[index] = nullptr;
        index = -1;
    }

    void Unregister(Component* c) {
        if (c->m_registryIndex < 0) return;
        Vacate(components, c->m_registryIndex, c);
        for (int k = 0; k < 3; ++k) Vacate(callbackLists[k], c->m_callbackIndex[k], c);
        registryHoles = true;
    }

    void QueueStart(Component* c) {
        // Start runs once in a component's life, and the second flag prevents a double entry when
        // it is disabled and enabled again before the queue is run.
        if (c->m_started || c->m_startQueued) return;
        c->m_startQueued = true;
        startQueue.emplace_back(c);
    }

    void EnableComponent(Component* c) {
        if (c->m_enabledCalled || !c->m_enabled) return;
        c->m_enabledCalled = true;
        c->OnEnable();
        if (c->IsAlive() && c->m_enabledCalled) QueueStart(c);
    }

    void DisableComponent(Component* c) {
        if (!c->m_enabledCalled) return;
        c->m_enabledCalled = false;
        c->OnDisable();
    }

    void AwakeAndEnable(Component* c) {
        // Awake may destroy the component, so the handle is checked before the pointer is used
        // again.
        Handle<Component> h(c);
        if (!c->m_awoken) {
            c->m_awoken = true;
            c->Awake();
        }
        if (!h) return;
        // The creation step may have deactivated the object or disabled the component.
        if (c->m_gameObject->m_activeInHierarchy) EnableComponent(c);
    }

    static bool ParentActive(const GameObject& g) {
        const Transform* p = g.m_transform.m_parent;
        if (p) return p->m_owner->m_activeInHierarchy;
        // Only roots carry a scene pointer, hence the parent test comes first.
        return g.m_scene && g.m_scene->m_live && !g.m_scene->m_unloading;
    }

    // The object (and its active children) became active in the hierarchy. The flags of
    // the whole subtree are set first, so creation steps see every object as active.
    static void MarkActive(GameObject& g, std::vector<Handle<GameObject>>& out) {
        // An inactive child ends the descent, so its own children stay unmarked even if their
        // flags are on. An already active object is skipped too, which makes repeated activation
        // harmless.
        if (g.m_activeInHierarchy || !g.m_activeSelf) return;
        g.m_activeInHierarchy = true;
        out.emplace_back(g);
        for (auto& ch : g.m_transform.m_children) MarkActive(*ch, out);
    }

    void RunActivation(const std::vector<Handle<GameObject>>& objs) {
        for (auto& h : objs) {
            GameObject* g = h.get();
            if (!g) continue;
            // A snapshot, because Awake may add components and grow the vector. Components added
            // that way are awakened by Attach itself, as the object is already marked active.
            std::vector<Handle<Component>> comps;
            for (auto& c : g->m_components) comps.emplace_back(c.get());
            for (auto& hc : comps) {
                if (!h || !g->m_activeInHierarchy) break;
                if (Component* c = hc.get()) AwakeAndEnable(c);
            }
        }
    }

    void Activate(GameObject& g) {
        std::vector<Handle<GameObject>> objs;
        MarkActive(g, objs);
        RunActivation(objs);
    }

    void Deactivate(GameObject& g) {
        if (!g.m_activeInHierarchy) return;
        // Cleared before any OnDisable runs, so callbacks already see the object as inactive and a
        // nested Deactivate returns at once.
        g.m_activeInHierarchy = false;
        std::vector<Handle<Component>> comps;
        for (auto& c : g.m_components) comps.emplace_back(c.get());
        for (auto& h : comps)
            if (Component* c = h.get()) {
                DisableComponent(c);
                // Coroutines end when the object goes inactive. Disabling just the component does
                // not come through here and leaves them running.
                Routines::StopAll(c);
            }
        for (auto& ch : Children(g))
            if (GameObject* c = ch.get()) Deactivate(*c);
    }

    static std::vector<Handle<GameObject>> Children(const GameObject& g) {
        std::vector<Handle<GameObject>> out;
        out.reserve(g.m_transform.m_children.size());
        for (auto& ch : g.m_transform.m_children) out.emplace_back(ch.get());
        return out;
    }

    void RefreshActivation(GameObject& g) {
        bool should = g.m_activeSelf && ParentActive(g);
        if (should) Activate(g);
        else Deactivate(g);
    }

    // ---- destruction ----

    // Callbacks first (the whole subtree), then the memory.
    void DestroyNow(GameObject& g) {
        Handle<GameObject> self(g);
        Deactivate(g);
        if (!self) return;
        RunOnDestroy(g);
        if (!self) return;
        EndLives(g);
        std::unique_ptr<GameObject> owned = Detach(g);
        owned.reset();
    }

    void RunOnDestroy(GameObject& g) {
        std::vector<Handle<Component>> comps;
        for (auto& c : g.m_components) comps.emplace_back(c.get());
        for (auto& h : comps)
            if (Component* c = h.get()) {
                // Stopped once more because an OnDisable may have started a new coroutine.
                Routines::StopAll(c);
                if (c->m_awoken && !c->m_destroyedCalled) {
                    c->m_destroyedCalled = true;
                    c->OnDestroy();
                }
            }
        for (auto& ch : Children(g))
            if (GameObject* c = ch.get()) RunOnDestroy(*c);
    }

    // Ends the tokens of the whole subtree without any callback, which is why Reset can use it for
    // a silent teardown.
    void EndLives(GameObject& g) {
        livesEnded = true;
        for (auto& c : g.m_components) {
            Routines::StopAll(c.get());
            Unregister(c.get());
            c->m_life.End();
        }
        for (auto& ch : g.m_transform.m_children) EndLives(*ch);
        g.m_life.End();
    }

    // Takes the object out of its parent or scene; returns the owning pointer.
    std::unique_ptr<GameObject> Detach(GameObject& g) {
        std::vector<std::unique_ptr<GameObject>>* list = nullptr;
        if (g.m_transform.m_parent) list = &g.m_transform.m_parent->m_children;
        else if (g.m_scene) list = &g.m_scene->m_roots;
        std::unique_ptr<GameObject> out;
        if (list) {
            auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == &g; });
            if (it != list->end()) {
                // The pointer is moved out before the slot is erased; erasing it while it still
                // owned the object would destroy the object.
                out = std::move(*it);
                list->erase(it);
            }
        }
        g.m_transform.m_parent = nullptr;
        g.m_scene = nullptr;
        return out;
    }

    void DestroyComponentNow(Component* c) {
        Handle<Component> h(c);
        DisableComponent(c);
        Routines::StopAll(c);
        if (!h) return;
        if (c->m_awoken && !c->m_destroyedCalled) {
            c->m_destroyedCalled = true;
            c->OnDestroy();
        }
        if (!h) return;
        // The component leaves the lists and its token ends before the erase below frees it, so no
        // list keeps a dangling pointer.
        Unregister(c);
        c->m_life.End();
        livesEnded = true;
        auto& list = c->m_gameObject->m_components;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
        if (it != list.end()) list.erase(it);
    }

    void ProcessDestroyQueue() {
        // Destruction callbacks may queue more: loop until quiet.
        for (int guard = 0; guard < 64 && (!destroyObjects.empty() || !destroyComponents.empty()); ++guard) {
            auto comps = std::move(destroyComponents);
            destroyComponents.clear();
            for (auto& h : comps)
                if (Component* c = h.get()) DestroyComponentNow(c);
            // Taken after the components of this round were destroyed, so objects that their
            // OnDestroy queued go in the same round.
            auto objs = std::move(destroyObjects);
            destroyObjects.clear();
            for (auto& h : objs)
                if (GameObject* g = h.get()) DestroyNow(*g);
        }
    }

    void DestroyScene(Scene* scene) {
        // Each DestroyNow detaches one root, so the loop also takes roots that callbacks add while
        // it runs.
        while (!scene->m_roots.empty()) {
            GameObject& g = *scene->m_roots.back();
            DestroyNow(g);
        }
        // Copied, because the scene is erased below while the name is still needed for the log and
        // the event.
        std::string name = scene->m_name;
        auto it = std::find_if(scenes.begin(), scenes.end(), [&](auto& p) { return p.get() == scene; });
        if (it != scenes.end()) {
            (*it)->m_loaded = false;
            (*it)->m_life.End();
            scenes.erase(it);
        }
        if (active == scene) {
            active = nullptr;
            for (auto& s : scenes)
                if (!s->m_unloading) {
                    active = s.get();
                    break;
                }
        }
        // What belonged to the scene goes with it: templates it made, delayed calls and
        // engine event subscriptions of its objects.
        SweepTemplates();
        DropDeadDelayed();
        sceneLoaded.Prune();
        sceneUnloaded.Prune();
        Log::Info("Scene unloaded: {}", name);
        sceneUnloaded.Invoke(name);
    }

    // Unowned calls are never gone. For a call tied to an object, a missing scene counts as gone
    // as well, not just an expired token.
    static bool OwnerGone(const Delayed& d) {
        if (d.owned && d.owner.expired()) return true;
        if (!d.tiedToObject) return false;
        // An owner in a scene that is unloading is as good as gone.
        GameObject* g = d.ownerObject.get();
        Scene* s = g ? g->scene() : nullptr;
        return !s || s->m_unloading;
    }

    void DropDeadDelayed() { std::erase_if(delayed, [](const Delayed& d) { return OwnerGone(d); }); }

    // A template made while a scene is being built or awakened belongs to that scene, even if
    // another is active. Without any scene there is no owner, and the template stays until a
    // reset.
    Scene* TemplateOwnerScene() {
        if (building) return building;
        return PickActive();
    }

    GameObject& MakeTemplate(std::string name, std::weak_ptr<const void> owner, bool owned) {
        GameObject& g = templates->CreateRoot(std::move(name));
        templateEntries.push_back({Handle<GameObject>(g), std::move(owner), owned});
        return g;
    }

    // Templates whose owner is gone are destroyed (they never ran: no callbacks), and
    // pooled copies of them with them.
    void SweepTemplates() {
        // Lowered first: destroying a template raises it again, so templates owned by something
        // inside that template are found by the next sweep.
        livesEnded = false;
        if (templateEntries.empty()) return;
        // Collected first and destroyed after erase_if has finished, so that the list is not
        // touched while it is being filtered.
        std::vector<Handle<GameObject>> dead;
        std::erase_if(templateEntries, [&](const TemplateEntry& e) {
            if (!e.root) return true;
            if (!e.owned || !e.owner.expired()) return false;
            dead.push_back(e.root);
            return true;
        });
        for (auto& h : dead)
            if (GameObject* g = h.get()) DestroyNow(*g);
        if (!dead.empty()) ObjectPool::ForgetDeadOriginals();
    }

    // Slides live entries down over the holes without reordering them; creation order, and with it
    // the order of callbacks, is kept. Moved components learn their new index, which Vacate later
    // relies on.
    static void Compact(std::vector<Component*>& list, int Component::*index) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            if (w != r) {
                list[w] = list[r];
                list[w]->*index = static_cast<int>(w);
            }
            ++w;
        }
        list.resize(w);
    }

    static void CompactCallbacks(std::vector<Component*>& list, int k) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            if (w != r) {
                list[w] = list[r];
                list[w]->m_callbackIndex[k] = static_cast<int>(w);
            }
            ++w;
        }
        list.resize(w);
    }

    // Only after a slot was freed: a quiet frame rewrites nothing.
    void CompactRegistry() {
        if (!registryHoles) return;
        registryHoles = false;
        Compact(components, &Component::m_registryIndex);
        for (int k = 0; k < 3; ++k) CompactCallbacks(callbackLists[k], k);
    }

    // ---- scenes ----

    void MarkUnloading(Scene* s, std::shared_ptr<AsyncOperation::State> state) {
        if (s->m_unloading) return;
        s->m_unloading = true;
        // Only queued here; the memory goes in ProcessSceneOps, so code of the scene that is still
        // on the call stack can finish.
        pendingUnloads.push_back({s, std::move(state)});
        if (active == s) active = nullptr;
        // Invisible at once: its objects stop running now, and go at the end of the frame.
        // OnDisable may add roots or load scenes: walk by index over handles.
        std::vector<Handle<GameObject>> roots;
        for (auto& r : s->m_roots) roots.emplace_back(r.get());
        for (auto& h : roots)
            if (GameObject* g = h.get()) Deactivate(*g);
    }

    // Loads a scene at once. A single load first silences the old scenes, then the builder creates
    // objects in a scene that is not yet live, and only then do Awake and OnEnable run for all of
    // them. Start comes with a later RunStarts, so sceneLoaded listeners run before it. Returns
    // null for a bad index or during shutdown.
    Scene* Build(int buildIndex, LoadSceneMode mode) {
        if (shuttingDown) {
            Log::Warning("Scene load refused: the application is shutting down");
            return nullptr;
        }
        if (buildIndex < 0 || buildIndex >= static_cast<int>(registry.size())) {
            Log::Error("Scene with build index {} is not in the build", buildIndex);
            return nullptr;
        }
        // Copies: a callback below may register scenes.
        std::string name = registry[buildIndex].name;
        SceneManager::Builder builder = registry[buildIndex].builder;
        std::unique_ptr<Scene> owned(new Scene(name, buildIndex, false));
        Scene* scene = owned.get();
        if (mode == LoadSceneMode::Single) {
            // While the old scenes unload, objects their OnDisable makes go into the new
            // scene, not into a stray one. By index: OnDisable may load scenes too (the
            // load that finishes last wins).
            Scene* outerIncoming = incoming;
            incoming = scene;
            // The new scene joins the list after this loop, so it is not marked along with the old
            // ones.
            for (size_t i = 0; i < scenes.size(); ++i) MarkUnloading(scenes[i].get(), nullptr);
            incoming = outerIncoming;
        }
        scenes.push_back(std::move(owned));
        if (mode == LoadSceneMode::Single || !PickActive()) active = scene;
        // Saved and restored, since a builder or an Awake may load another scene and nest this
        // function.
        Scene* outer = building;
        building = scene;
        // The whole scene exists before any of its components runs its creation step.
        if (builder) builder(*scene);
        scene->m_live = true;
        std::vector<Handle<GameObject>> objs;
        // The builder may itself have started a load that is replacing this scene; in that case
        // its objects stay inactive.
        if (!scene->m_unloading)
            for (auto& r : scene->m_roots) MarkActive(*r, objs);
        RunActivation(objs);
        building = outer;
        Log::Info("Scene loaded: {} ({})", name, mode == LoadSceneMode::Single ? "single" : "additive");
        sceneLoaded.Invoke(scene, mode);
        return scene;
    }

    void ProcessSceneOps() {
        // Unloads go before loads. Both queues are moved aside, so a load that a callback requests
        // here waits for the next frame.
        auto unloads = std::move(pendingUnloads);
        pendingUnloads.clear();
        for (auto& u : unloads) {
            DestroyScene(u.scene);
            if (u.state) u.state->done = true;
        }
        auto loads = std::move(pendingLoads);
        pendingLoads.clear();
        for (auto& l : loads) {
            Build(l.buildIndex, l.mode);
            // A single load's old scenes go now, not a frame later.
            auto more = std::move(pendingUnloads);
            pendingUnloads.clear();
            for (auto& u : more) {
                DestroyScene(u.scene);
                if (u.state) u.state->done = true;
            }
            // Set after the old scenes are destroyed, so whoever waits on the operation finds the
            // change complete.
            l.state->done = true;
        }
    }

    // ---- frame ----

    // A component whose object goes at the end of the frame never starts, as the common
    // engines have it (a duplicate manager removing itself in its creation step).
    static bool DestroyQueued(const Component& c) {
        if (c.m_destroyQueued) return true;
        for (const GameObject* g = c.m_gameObject; g;
             g = g->m_transform.m_parent ? g->m_transform.m_parent->m_owner : nullptr)
            if (g->m_destroyQueued) return true;
        return false;
    }

    void RunStarts() {
        // Components that become enabled during a Start go into the fresh queue and are started by
        // the next RunStarts.
        auto queue = std::move(startQueue);
        startQueue.clear();
        for (auto& h : queue) {
            Component* c = h.get();
            if (!c) continue;
            c->m_startQueued = false;
            // A component disabled in the meantime is dropped here. Its queued flag is already
            // cleared, so enabling it again puts it back in the queue.
            if (c->m_started || !c->m_enabledCalled || DestroyQueued(*c)) continue;
            c->m_started = true;
            c->Start();
        }
    }

    // One callback list; components added during the walk are not started yet.
    template <typename F>
    void ForEachRunning(int list, F f) {
        std::vector<Component*>& l = callbackLists[list];
        // Walks by index and reads the size each time, because callbacks may append and make the
        // vector reallocate. Null slots are components destroyed since the last compaction.
        for (size_t i = 0; i < l.size(); ++i) {
            Component* c = l[i];
            if (c && c->m_started && c->m_enabledCalled) f(c);
        }
    }

    void RunDelayed() {
        if (!delayed.empty()) {
            auto due = [&](const Delayed& d) { return (d.realtime ? unscaledTime : time) >= d.due; };
            // Due calls are moved out before any runs, as a call may schedule another and change
            // the list. Calls due in the same frame run in the order they were scheduled, not by
            // due time.
            std::vector<Delayed> ready;
            for (auto it = delayed.begin(); it != delayed.end();) {
                if (due(*it)) {
                    ready.push_back(std::move(*it));
                    it = delayed.erase(it);
                } else {
                    ++it;
                }
            }
            for (auto& d : ready)
                if (!OwnerGone(d)) d.fn();
        }
        if (!timedDestroys.empty()) {
            for (auto it = timedDestroys.begin(); it != timedDestroys.end();) {
                if (time >= it->due) {
                    // This only queues the destruction; the object goes at the end of this same
                    // frame.
                    if (GameObject* g = it->obj.get()) Object::Destroy(*g);
                    if (Component* c = it->comp.get()) Object::Destroy(*c);
                    it = timedDestroys.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // One step of the world. Fixed steps come before Update, tweens after Update and coroutines,
    // and LateUpdate sees the result of all of them before drawing. Destruction and scene changes
    // wait until nothing walks the lists any more.
    void Frame(float unscaled) {
        if (unscaled < 0) unscaled = 0;
        frame++;
        unscaledDelta = unscaled;
        unscaledTime += unscaled;
        // The cap applies to game time only. After a hitch of 0.5 s at scale 1, delta is 0.333
        // while unscaledDelta and unscaledTime take the full 0.5.
        delta = std::min(unscaled, kMaxDelta) * timeScale;
        time += delta;

        RunStarts();
        accumulator += delta;
        // Runs as many fixed steps as the saved time allows and keeps the rest for the next frame.
        // The small tolerance stops rounding from delaying a step by a frame, and testing the
        // scale each time ends the loop if a step pauses the game.
        while (timeScale > 0 && accumulator + 1e-7 >= kFixedDelta) {
            accumulator -= kFixedDelta;
            fixedTime += kFixedDelta;
            inFixed = true;
            ForEachRunning(1, [](Component* c) { c->FixedUpdate(); });
            if (fixedHook) fixedHook(kFixedDelta);
            Routines::RunFixedPass();
            inFixed = false;
        }
        // A second round, so that objects made during the fixed steps are started before this
        // frame's Update.
        RunStarts();
        ForEachRunning(0, [](Component* c) { c->Update(); });
        Routines::RunUpdatePass();
        RunDelayed();
        if (tweenHook) tweenHook(delta, unscaledDelta);
        ForEachRunning(2, [](Component* c) { c->LateUpdate(); });
        if (drawHook) drawHook();
        Routines::RunEndOfFramePass();
        ProcessDestroyQueue();
        ProcessSceneOps();
        // Objects that the new scenes' creation steps destroyed go now, not a frame later.
        ProcessDestroyQueue();
        if (livesEnded) SweepTemplates();
        // Last, because it moves entries and rewrites indices, which no walk may be in the middle
        // of.
        CompactRegistry();
    }

    // Returns the core to its first state: objects are freed without OnDisable or OnDestroy, and
    // clock, queues, hooks and events are cleared. The registered scene builders stay;
    // ClearRegistry removes those.
    void Reset() {
        Routines::Clear();
        // No callbacks: this is a teardown of the whole world, not a scene change.
        auto wipe = [&](Scene& s) {
            for (auto& r : s.m_roots) EndLives(*r);
            s.m_roots.clear();
            s.m_life.End();
        };
        for (auto& s : scenes) wipe(*s);
        scenes.clear();
        wipe(*survivors);
        wipe(*templates);
        MakeInternalScenes();
        active = nullptr;
        building = incoming = nullptr;
        shuttingDown = false;
        templateEntries.clear();
        livesEnded = false;
        // Cleared after the wipe, since EndLives still uses these lists to vacate each component's
        // slots.
        for (auto& l : callbackLists) l.clear();
        registryHoles = false;
        pendingLoads.clear();
        pendingUnloads.clear();
        components.clear();
        startQueue.clear();
        destroyObjects.clear();
        destroyComponents.clear();
        timedDestroys.clear();
        delayed.clear();
        time = unscaledTime = fixedTime = accumulator = 0;
        delta = unscaledDelta = 0;
        timeScale = 1;
        frame = 0;
        inFixed = false;
        targetFrameRate = 60;
        quitRequested = quitting = false;
        tweenHook = nullptr;
        fixedHook = nullptr;
        drawHook = nullptr;
        sceneLoaded.Clear();
        sceneUnloaded.Clear();
        Input::Reset();
    }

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

    void QueueDestroy(GameObject& obj, float delay) {
        if (delay > 0) {
            timedDestroys.push_back({time + delay, Handle<GameObject>(obj), nullptr});
            return;
        }
        if (obj.m_destroyQueued) return;
        obj.m_destroyQueued = true;
        destroyObjects.emplace_back(obj);
    }

    void QueueDestroy(Component& c, float delay) {
        if (delay > 0) {
            timedDestroys.push_back({time + delay, nullptr, Handle<Component>(c)});
            return;
        }
        if (c.m_destroyQueued) return;
        c.m_destroyQueued = true;
        destroyComponents.emplace_back(c);
    }

    // Moves a root to the scene that single loads leave alone. Objects already there, and
    // templates, are left as they are. An object that stays active gets no second OnEnable,
    // because activation skips what is already marked.
    void MakeSurvivor(GameObject& obj) {
        if (obj.m_transform.m_parent) {
            Log::Error("DontDestroyOnLoad only works for root GameObjects ({})", obj.m_name);
            return;
        }
        GameObject& root = obj;
        Scene* s = root.m_scene;
        if (!s || s == survivors.get() || s == templates.get()) return;
        std::unique_ptr<GameObject> owned = Detach(root);
        if (!owned) return;
        root.m_scene = survivors.get();
        survivors->m_roots.push_back(std::move(owned));
        // A survivor of a scene that is going away comes back to life with the survivors.
        RefreshActivation(root);
    }

    std::vector<Component*> FindComponents(const std::function<bool(Component*)>& match, bool includeInactive) {
        std::vector<Component*> out;
        WalkAll(includeInactive, [&](GameObject& g) {
            for (auto& c : g.m_components)
                if (c->IsAlive() && match(c.get())) out.push_back(c.get());
            return true;
        });
        return out;
    }

    template <typename F>
    void ForEachAwake(F f) {
        // Handles are copied first, as a callback may create or destroy components during the
        // walk. Disabled components are included; having been awakened is what counts.
        std::vector<Handle<Component>> all;
        for (Component* c : components)
            if (c && c->m_awoken) all.emplace_back(c);
        for (auto& h : all)
            if (Component* c = h.get()) f(c);
    }

    void SendPause(bool paused) {
        ForEachAwake([&](Component* c) { c->OnApplicationPause(paused); });
    }

    void SendQuit() {
        // Makes the notice go out once, even when SendApplicationQuit is followed by Shutdown.
        if (quitting) return;
        quitting = true;
        ForEachAwake([](Component* c) { c->OnApplicationQuit(); });
    }

    void Shutdown() {
        SendQuit();
        shuttingDown = true;
        // Everything is disabled first, then destroyed; callbacks that make objects or
        // load scenes get inert objects that go in a later round.
        for (int round = 0; round < 16; ++round) {
            // With the survivors marked and shuttingDown set, new roots land in a scene that
            // activates nothing, so objects made by teardown callbacks never awaken.
            survivors->m_unloading = true;
            std::vector<Handle<GameObject>> roots;
            for (auto& r : survivors->m_roots) roots.emplace_back(r.get());
            for (size_t i = 0; i < scenes.size(); ++i) MarkUnloading(scenes[i].get(), nullptr);
            for (auto& h : roots)
                if (GameObject* g = h.get()) Deactivate(*g);
            pendingLoads.clear();
            // The scenes are destroyed directly below, so their queued raw pointers must not
            // outlive this step.
            pendingUnloads.clear();
            if (scenes.empty() && survivors->m_roots.empty()) break;
            while (!scenes.empty()) DestroyScene(scenes.front().get());
            while (!survivors->m_roots.empty()) DestroyNow(*survivors->m_roots.back());
        }
        // Also frees, without callbacks, whatever is left if callbacks kept making objects through
        // all 16 rounds.
        Reset();
    }

    // ---- copies ----

    static std::unique_ptr<GameObject> CloneTree(const GameObject& src, CloneMap& map,
                                                 std::vector<Component*>& made) {
        std::unique_ptr<GameObject> g(new GameObject(src.m_name));
        g->m_tag = src.m_tag;
        g->m_layer = src.m_layer;
        g->m_activeSelf = src.m_activeSelf;
        g->m_transform.m_localPosition = src.m_transform.m_localPosition;
        g->m_transform.m_localRotation = src.m_transform.m_localRotation;
        g->m_transform.m_localScale = src.m_transform.m_localScale;
        map.Add(&src, g.get());
        map.Add(&src.m_transform, &g->m_transform);
        for (auto& c : src.m_components) {
            std::unique_ptr<Component> copy = c->Clone();
            if (!copy) continue;
            copy->m_gameObject = g.get();
            map.Add(c.get(), copy.get());
            made.push_back(copy.get());
            g->m_components.push_back(std::move(copy));
        }
        for (auto& ch : src.m_transform.m_children) {
            auto copy = CloneTree(*ch, map, made);
            copy->m_transform.m_parent = &g->m_transform;
            g->m_transform.m_children.push_back(std::move(copy));
        }
        return g;
    }

    GameObject& Instantiate(const GameObject& original, Transform* parent, const Vector3* pos, const Quaternion* rot) {
        CloneMap map;
        std::vector<Component*> made;
        std::unique_ptr<GameObject> copy = CloneTree(original, map, made);
        // A second pass, because a reference may point to an object that was copied later. A
        // reference to a child becomes one to the copied child; a target outside the tree stays
        // the same.
        for (Component* c : made) c->RemapReferences(map);
        GameObject& g = *copy;
        if (parent) {
            copy->m_transform.m_parent = parent;
            parent->m_children.push_back(std::move(copy));
        } else {
            Scene* s = ActiveOrDefault();
            copy->m_scene = s;
            s->m_roots.push_back(std::move(copy));
        }
        // Copying a template (which never ran) or a live object, the copy is not inert.
        if (pos) g.m_transform.SetPosition(*pos);
        if (rot) g.m_transform.SetRotation(*rot);
        for (Component* c : made) Register(c);
        RefreshActivation(g);
        return g;
    }

    // A root in the active scene (a pooled copy spawned with no parent).
    void MoveToActiveScene(GameObject& g, bool worldPositionStays) {
        Scene* target = ActiveOrDefault();
        if (!g.m_transform.m_parent && g.m_scene == target) return;
        // Unparenting may leave the object as a root of its old scene, such as the survivors, so a
        // second move follows when that is not the target.
        if (g.m_transform.m_parent) g.m_transform.SetParent(nullptr, worldPositionStays);
        if (g.m_scene == target) return;
        std::unique_ptr<GameObject> owned = Detach(g);
        if (!owned) return;
        g.m_scene = target;
        target->m_roots.push_back(std::move(owned));
        RefreshActivation(g);
    }
};

namespace {
EngineCore& E() { return EngineCore::Get(); }
}  // namespace

// ---- Layers ----

namespace Layers {
namespace {
const std::pair<int, const char*> kNames[] = {{Default, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"},
                                              {4, "Water"},         {UI, "UI"},          {Player, "Player"},
                                              {Terrain, "Terrain"}, {MovingLadder, "MovingLadder"},
                                              {Castle, "Castle"}};
}
// Returns -1 for an unknown name, as LayerToName returns an empty string for a number without an
// entry.
int NameToLayer(std::string_view name) {
    for (auto& [i, n] : kNames)
        if (name == n) return i;
    return -1;
}
std::string LayerToName(int layer) {
    for (auto& [i, n] : kNames)
        if (i == layer) return n;
    return {};
}
}  // namespace Layers

// ---- Component ----

Component::~Component() = default;

void Component::SetEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    // Outside an active, awakened object just the flag is kept. A component disabled before its
    // first activation therefore gets Awake but no OnEnable until it is switched on.
    if (!m_awoken || !m_gameObject || !m_gameObject->activeInHierarchy()) return;
    if (on) E().EnableComponent(this);
    else E().DisableComponent(this);
}

bool Component::isActiveAndEnabled() const { return m_enabled && m_gameObject && m_gameObject->activeInHierarchy(); }

Coroutine Component::StartCoroutine(std::string name, Routine routine) {
    return Routines::Start(this, std::move(name), std::move(routine));
}
void Component::StopCoroutine(const std::string& name) { Routines::Stop(this, name); }
void Component::StopAllCoroutines() { Routines::StopAll(this); }
bool Component::IsRoutineRunning(const std::string& name) const { return Routines::IsRunning(this, name); }

// Only the exact name matches; nothing checks whether the component is enabled.
bool Component::Answers(std::string_view method) const {
    for (auto& [n, fn] : m_answers)
        if (n == method) return true;
    return false;
}

void Component::Receive(std::string_view method, const MessageArg& arg) {
    for (auto& [n, fn] : m_answers)
        if (n == method) {
            auto copy = fn;  // the handler may register more answers
            copy(arg);
            return;
        }
}

void Component::Answer(std::string method, std::function<void(const MessageArg&)> fn) {
    // Overwrites the handler of a known name, so one message never runs two handlers of the same
    // component.
    for (auto& [n, f] : m_answers)
        if (n == method) {
            f = std::move(fn);
            return;
        }
    m_answers.emplace_back(std::move(method), std::move(fn));
}

std::unique_ptr<Component> Component::Clone() const {
    Log::Error("Component {} cannot be copied", TypeName());
    return nullptr;
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components (in reverse order of addition).
    m_transform.m_children.clear();
    while (!m_components.empty()) m_components.pop_back();
}

GameObject& GameObject::Create(std::string name) { return E().ActiveOrDefault()->CreateRoot(std::move(name)); }

// A name without a slash matches at any depth. With a slash the first part must be a root:
// "/Hud/Bar" looks for the root Hud and its child Bar, and a further root named Hud is tried if
// the first has no such child. Inactive objects are not found.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        if (path.front() == '/') path.remove_prefix(1);
        auto slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        for (Scene* s : E().VisibleScenes())
            for (auto& r : s->m_roots) {
                if (r->m_name != rootName || !r->m_activeInHierarchy) continue;
                Transform* t = rest.empty() ? &r->m_transform : r->m_transform.Find(rest);
                if (t && t->m_owner->m_activeInHierarchy) return t->m_owner;
            }
        return nullptr;
    }
    GameObject* found = nullptr;
    E().WalkAll(false, [&](GameObject& g) {
        if (g.m_name == nameOrPath) {
            found = &g;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    E().WalkAll(false, [&](GameObject& g) {
        if (g.m_tag == tag) out.push_back(&g);
        return true;
    });
    return out;
}

// Changes the object's own flag. Under an inactive parent nothing else happens, and the flag takes
// effect when the parent is activated.
void GameObject::SetActive(bool on) {
    if (m_activeSelf == on) return;
    m_activeSelf = on;
    E().RefreshActivation(*this);
}

Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->m_transform.m_parent) g = g->m_transform.m_parent->m_owner;
    return g->m_scene;
}

GameObject& GameObject::CreateChild(std::string name) {
    std::unique_ptr<GameObject> child(new GameObject(std::move(name)));
    GameObject& ref = *child;
    child->m_transform.m_parent = &m_transform;
    m_transform.m_children.push_back(std::move(child));
    // After linking, because activation asks the parent for its state.
    E().RefreshActivation(ref);
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->m_gameObject = this;
    m_components.push_back(std::move(c));
    // Owner and registry slot are set before Awake can run, so a component may use its object, or
    // queue its own destruction, from its first callback.
    E().Register(raw);
    // On an active object the creation step runs now; otherwise at the first activation.
    if (m_activeInHierarchy) E().AwakeAndEnable(raw);
}

// ---- Scene ----

Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : m_roots) out.push_back(r.get());
    return out;
}

GameObject& Scene::CreateRoot(std::string name) {
    std::unique_ptr<GameObject> g(new GameObject(std::move(name)));
    GameObject& ref = *g;
    g->m_scene = this;
    m_roots.push_back(std::move(g));
    E().RefreshActivation(ref);
    return ref;
}

// ---- Transform ----

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

void Transform::SetLocalPosition(const Vector3& p) { m_localPosition = p; }
void Transform::SetLocalRotation(const Quaternion& q) { m_localRotation = glm::normalize(q); }
void Transform::SetLocalScale(const Vector3& s) { m_localScale = s; }

// A point is scaled, then rotated, then moved, and the parents follow up to the root. With scale 2
// and position (1, 0, 0), the point (1, 0, 0) lands at (3, 0, 0) in the parent's space. Nothing is
// cached, so the cost grows with depth.
Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 local = glm::translate(Matrix4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                    glm::scale(Matrix4(1.0f), m_localScale);
    return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    if (!m_parent) return m_localPosition;
    return Vector3(m_parent->localToWorldMatrix() * Vector4(m_localPosition, 1.0f));
}

void Transform::SetPosition(const Vector3& p) {
    if (!m_parent) {
        m_localPosition = p;
        return;
    }
    m_localPosition = Vector3(m_parent->worldToLocalMatrix() * Vector4(p, 1.0f));
}

Quaternion Transform::rotation() const {
    return m_parent ? glm::normalize(m_parent->rotation() * m_localRotation) : m_localRotation;
}

void Transform::SetRotation(const Quaternion& q) {
    m_localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->rotation()) * q) : glm::normalize(q);
}

// Multiplies the scales axis by axis and ignores rotations between the levels, so it is exact only
// when the axes line up.
Vector3 Transform::lossyScale() const {
    return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}

void Transform::Translate(const Vector3& v, Space space) {
    if (space == Space::World) SetPosition(position() + v);
    else SetPosition(position() + rotation() * v);
}

void Transform::Rotate(const Vector3& e, Space space) {
    Quaternion q = QuaternionFromEuler(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) SetLocalRotation(m_localRotation * q);
    else SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vector3 up = worldUp;
    // When the view direction is nearly parallel to up, their cross product vanishes. Looking
    // straight up, z takes over as up, which gives right = (-1, 0, 0) and a valid basis.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vector3(0, 0, 1);
    // Forward is +z, as the common engines have it.
    Vector3 right = glm::normalize(glm::cross(up, dir));
    Vector3 realUp = glm::cross(dir, right);
    glm::mat3 basis(right, realUp, dir);
    SetRotation(glm::quat_cast(basis));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == m_parent) return;
    // Starting at the new parent itself also refuses parenting an object to itself.
    for (Transform* t = newParent; t; t = t->m_parent)
        if (t == this) {
            Log::Error("Cannot parent {} under its own child", m_owner->name());
            return;
        }
    // World values and scene are read before Detach, which clears both the parent and the scene
    // pointer.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Scene* scene = m_owner->scene();
    std::unique_ptr<GameObject> owned = E().Detach(*m_owner);
    if (!owned) return;
    if (newParent) {
        m_parent = newParent;
        newParent->m_children.push_back(std::move(owned));
    } else {
        // A root keeps the scene it was in, unless that scene is unloading and would take the
        // object with it.
        if (!scene || scene->m_unloading) scene = E().ActiveOrDefault();
        m_owner->m_scene = scene;
        scene->m_roots.push_back(std::move(owned));
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = m_parent ? m_parent->lossyScale() : Vector3(1);
        // Finds the local scale that restores the old world scale: world 1 under a parent of 2
        // gives 0.5. Where the parent's scale is almost 0, the world value is taken as it is.
        auto div = [](float a, float b) { return std::abs(b) < 1e-8f ? a : a / b; };
        m_localScale = Vector3(div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z));
    }
    // The new parent may be active or not, so the subtree is switched to match.
    E().RefreshActivation(*m_owner);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(m_children.size())) return nullptr;
    return &m_children[index]->m_transform;
}

// Descends one name at a time and takes the first child that matches, without going back: if two
// children are named A and only the second has B, "A/B" gives null. An empty path gives the
// transform itself, and inactive children are found too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& ch : t->m_children)
            if (ch->name() == part) {
                next = &ch->m_transform;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    const auto* list = m_parent ? &m_parent->m_children : (m_owner->m_scene ? &m_owner->m_scene->m_roots : nullptr);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == m_owner) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto* list = m_parent ? &m_parent->m_children : (m_owner->m_scene ? &m_owner->m_scene->m_roots : nullptr);
    if (!list) return;
    int from = GetSiblingIndex();
    // The index counts in the list after removal. Moving A to 2 in [A, B, C] first leaves [B, C]
    // and then gives [B, C, A]; values out of range go to the nearest end.
    int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to) return;
    auto item = std::move((*list)[from]);
    list->erase(list->begin() + from);
    list->insert(list->begin() + to, std::move(item));
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other) return true;
    return false;
}

void Transform::DetachChildren() {
    while (!m_children.empty()) m_children.back()->m_transform.SetParent(nullptr, true);
}

std::weak_ptr<const void> Transform::LifeToken() const { return m_owner->LifeToken(); }

// ---- Object ----

namespace Object {

void Destroy(GameObject& obj, float delay) { E().QueueDestroy(obj, delay); }
void Destroy(Component& c, float delay) { E().QueueDestroy(c, delay); }
void DontDestroyOnLoad(GameObject& obj) { E().MakeSurvivor(obj); }

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    return E().Instantiate(original, parent, nullptr, nullptr);
}

GameObject& Instantiate(const GameObject& original, Transform* parent, const Vector3& position,
                        const Quaternion& rotation) {
    return E().Instantiate(original, parent, &position, &rotation);
}

GameObject& CreateTemplate(std::string name) {
    Scene* s = E().TemplateOwnerScene();
    return s ? E().MakeTemplate(std::move(name), s->LifeToken(), true) : E().MakeTemplate(std::move(name), {}, false);
}
GameObject& CreateTemplate(std::string name, const Component& owner) {
    return E().MakeTemplate(std::move(name), owner.LifeToken(), true);
}
GameObject& CreateTemplate(std::string name, const GameObject& owner) {
    return E().MakeTemplate(std::move(name), owner.LifeToken(), true);
}
int TemplateCount() {
    int n = 0;
    for (auto& e : E().templateEntries)
        if (e.root) n++;
    return n;
}

std::vector<Component*> FindComponents(const std::function<bool(Component*)>& match, bool includeInactive) {
    return E().FindComponents(match, includeInactive);
}

}  // namespace Object

// ---- messages ----

namespace {
// Leaves out inactive objects with everything below them, but not disabled components.
void CollectReceivers(GameObject& g, std::string_view method, bool deep, std::vector<Handle<Component>>& out) {
    if (!g.activeInHierarchy()) return;
    for (auto& c : g.components())
        if (c->Answers(method)) out.emplace_back(c.get());
    if (!deep) return;
    Transform& t = g.transform();
    for (int i = 0; i < t.childCount(); ++i) CollectReceivers(t.GetChild(i)->gameObject(), method, deep, out);
}

bool Deliver(GameObject& target, std::string_view method, const MessageArg& arg, SendMessageOptions options,
             bool deep, const char* what) {
    // Gathered before the first delivery, so handlers may change the tree. Receivers that are gone
    // by their turn are skipped, yet they still count as found in the result.
    std::vector<Handle<Component>> receivers;
    CollectReceivers(target, method, deep, receivers);
    for (auto& h : receivers)
        if (Component* c = h.get()) c->Receive(method, arg);
    if (receivers.empty() && options == SendMessageOptions::RequireReceiver)
        Log::Error("{} {} has no receiver! (object {})", what, method, target.name());
    return !receivers.empty();
}
}  // namespace

bool SendMessage(GameObject& target, std::string_view method, MessageArg arg, SendMessageOptions options) {
    return Deliver(target, method, arg, options, false, "SendMessage");
}

bool BroadcastMessage(GameObject& root, std::string_view method, MessageArg arg, SendMessageOptions options) {
    return Deliver(root, method, arg, options, true, "BroadcastMessage");
}

// ---- SceneManager ----

namespace SceneManager {

void RegisterScene(std::string name, Builder builder) {
    for (auto& e : E().registry)
        if (e.name == name) {
            // A known name keeps its build index and only gets the new builder.
            e.builder = std::move(builder);
            return;
        }
    E().registry.push_back({std::move(name), std::move(builder)});
}

void ClearRegistry() { E().registry.clear(); }

int BuildIndexOf(const std::string& name) {
    auto& r = E().registry;
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].name == name) return static_cast<int>(i);
    return -1;
}

// Builds the scene within this call, whereas LoadSceneAsync leaves it to the end of a frame.
Scene* LoadScene(const std::string& name, LoadSceneMode mode) {
    int i = BuildIndexOf(name);
    if (i < 0) {
        Log::Error("Scene '{}' couldn't be loaded because it has not been added to the build", name);
        return nullptr;
    }
    return E().Build(i, mode);
}

Scene* LoadScene(int buildIndex, LoadSceneMode mode) { return E().Build(buildIndex, mode); }

AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto state = std::make_shared<AsyncOperation::State>();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(E().registry.size())) {
        Log::Error("Scene with build index {} is not in the build", buildIndex);
        // A failed request returns an operation that is already done, so a caller waiting for it
        // does not wait forever.
        state->done = true;
        return AsyncOperation(state);
    }
    E().pendingLoads.push_back({buildIndex, mode, state});
    return AsyncOperation(state);
}

AsyncOperation LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    int i = BuildIndexOf(name);
    if (i < 0) {
        Log::Error("Scene '{}' couldn't be loaded because it has not been added to the build", name);
        auto state = std::make_shared<AsyncOperation::State>();
        state->done = true;
        return AsyncOperation(state);
    }
    return LoadSceneAsync(i, mode);
}

AsyncOperation UnloadSceneAsync(Scene* scene) {
    auto state = std::make_shared<AsyncOperation::State>();
    if (!scene || scene->isUnloading() || scene == E().survivors.get() || scene == E().templates.get()) {
        Log::Warning("Unloading a scene that is not loaded");
        state->done = true;
        return AsyncOperation(state);
    }
    // Its objects stop at once; the operation is done when the scene is destroyed at the end of
    // the frame.
    E().MarkUnloading(scene, state);
    E().PickActive();  // never a new scene: the last one may go
    return AsyncOperation(state);
}

AsyncOperation UnloadSceneAsync(const std::string& name) { return UnloadSceneAsync(GetSceneByName(name)); }

int sceneCount() {
    int n = 0;
    for (auto& s : E().scenes)
        if (!s->isUnloading()) n++;
    return n;
}

Scene* GetSceneAt(int index) {
    int n = 0;
    // The counter moves only for scenes that are not unloading, because the first test cuts the
    // second short. With the first of three scenes unloading, index 0 is the second.
    for (auto& s : E().scenes)
        if (!s->isUnloading() && n++ == index) return s.get();
    return nullptr;
}

Scene* GetSceneByName(const std::string& name) {
    for (auto& s : E().scenes)
        if (!s->isUnloading() && s->name() == name) return s.get();
    return nullptr;
}

Scene* GetActiveScene() {
    Scene* a = E().active;
    return a && !a->isUnloading() ? a : nullptr;
}

// The pointer is only compared with the scenes in the list, so null or a scene that is unloading
// simply gives false.
bool SetActiveScene(Scene* scene) {
    for (auto& s : E().scenes)
        if (s.get() == scene && !s->isUnloading()) {
            E().active = scene;
            return true;
        }
    return false;
}

Event<Scene*, LoadSceneMode>& sceneLoaded() { return E().sceneLoaded; }
Event<const std::string&>& sceneUnloaded() { return E().sceneUnloaded; }

}  // namespace SceneManager

// ---- Time ----

namespace Time {
void SetTimeScale(float scale) { E().timeScale = scale < 0 ? 0 : scale; }
void DelayedCall(float seconds, std::function<void()> fn, bool realtime, std::weak_ptr<const void> owner) {
    // An empty token makes the call unowned, and it then runs no matter what is destroyed in the
    // meantime.
    bool owned = !owner.expired();
    double now = realtime ? E().unscaledTime : E().time;
    E().delayed.push_back({now + seconds, realtime, std::move(fn), std::move(owner), owned, nullptr, false});
}
void DelayedCall(float seconds, std::function<void()> fn, const Component& owner, bool realtime) {
    double now = realtime ? E().unscaledTime : E().time;
    E().delayed.push_back({now + seconds, realtime, std::move(fn), owner.LifeToken(), true,
                           Handle<GameObject>(&owner.gameObject()), true});
}
void DelayedCall(float seconds, std::function<void()> fn, const GameObject& owner, bool realtime) {
    double now = realtime ? E().unscaledTime : E().time;
    E().delayed.push_back({now + seconds, realtime, std::move(fn), owner.LifeToken(), true,
                           Handle<GameObject>(const_cast<GameObject*>(&owner)), true});
}
int PendingDelayedCalls() { return static_cast<int>(E().delayed.size()); }
}  // namespace Time

// ---- Application ----

namespace Application {
int targetFrameRate() { return E().targetFrameRate; }
void SetTargetFrameRate(int fps) { E().targetFrameRate = fps; }
// Only raises a flag that quitRequested reports; OnApplicationQuit is sent through the Engine
// functions.
void Quit() { E().quitRequested = true; }
bool quitRequested() { return E().quitRequested; }
bool isQuitting() { return E().quitting; }
}  // namespace Application

// ---- Engine ----

namespace Engine {

void Reset() {
    ObjectPool::Clear();
    E().Reset();
}
void Frame(float unscaledDelta) { E().Frame(unscaledDelta); }

// The condition is tested before each frame and once more after the last, so a result reached in
// the final frame still counts. Each frame is 1/60 s.
bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        E().Frame(1.0f / 60.0f);
    }
    return done();
}

void RunFrames(int count, float delta) {
    for (int i = 0; i < count; ++i) E().Frame(delta);
}

void SetTweenHook(std::function<void(float, float)> hook) { E().tweenHook = std::move(hook); }
void SetFixedHook(std::function<void(float)> hook) { E().fixedHook = std::move(hook); }
void SetDrawHook(std::function<void()> hook) { E().drawHook = std::move(hook); }

void SendApplicationPause(bool paused) { E().SendPause(paused); }
void SendApplicationQuit() { E().SendQuit(); }
void Shutdown() {
    E().Shutdown();
    // After the teardown, since its callbacks may still have used the pool and left entries
    // behind.
    ObjectPool::Clear();
}

int ObjectCount() {
    int n = 0;
    E().WalkAll(true, [&](GameObject&) {
        n++;
        return true;
    });
    return n;
}

}  // namespace Engine

// ---- ObjectPool ----

class PoolAccess {
public:
    static void Notify(GameObject& g, bool spawned) {
        for (Component* c : g.GetComponentsInChildren<Component>(true)) {
            if (spawned) c->OnSpawned();
            else c->OnDespawned();
        }
    }
};

namespace ObjectPool {
namespace {
// The original is a bare address used for comparison. The token beside it shows when that address
// no longer means the same object.
struct Entry {
    const GameObject* original;
    std::weak_ptr<const void> originalLife;  // a template may go with its scene
    Handle<GameObject> obj;
    bool spawned;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
Handle<GameObject>& Holder() {
    static Handle<GameObject> holder;
    return holder;
}
Entry* FindEntry(const GameObject& g) {
    for (auto& e : Entries())
        if (e.obj.get() == &g) return &e;
    return nullptr;
}
}  // namespace

GameObject& Spawn(const GameObject& original, Transform* parent, const Vector3& position, const Quaternion& rotation) {
    auto& entries = Entries();
    // Must come before the search: a new template could sit at the address of a dead one and would
    // otherwise be given its copies.
    ForgetDeadOriginals();
    std::erase_if(entries, [](const Entry& e) { return !e.obj; });
    for (auto& e : entries) {
        if (e.original != &original || e.spawned) continue;
        GameObject& g = *e.obj.get();
        // Marked before any callback runs, so a Spawn from inside OnEnable cannot hand out the
        // same copy again.
        e.spawned = true;
        // With no parent it goes to the active scene, as a fresh copy does, not to the
        // pool's holder scene (which survives loads).
        if (parent) g.transform().SetParent(parent, false);
        else E().MoveToActiveScene(g, false);
        // Placed while still inactive, so OnEnable and OnSpawned see the new position.
        g.transform().SetPosition(position);
        g.transform().SetRotation(rotation);
        g.SetActive(true);
        PoolAccess::Notify(g, true);
        return g;
    }
    GameObject& g = Object::Instantiate(original, parent, position, rotation);
    g.SetActive(true);
    // Entered before OnSpawned, so a copy may despawn itself from that callback.
    entries.push_back({&original, original.LifeToken(), Handle<GameObject>(g), true});
    PoolAccess::Notify(g, true);
    return g;
}

void Despawn(GameObject& obj) {
    Entry* e = FindEntry(obj);
    if (!e || !e->spawned) return;
    // Cleared first, so a Despawn from within OnDespawned finds the copy idle and returns. Objects
    // that did not come from the pool are ignored above.
    e->spawned = false;
    PoolAccess::Notify(obj, false);
    if (!obj.IsAlive()) return;
    obj.SetActive(false);
    // The holder is made on first need and again after it has gone. As a survivor it keeps idle
    // copies alive across scene loads.
    if (!Holder()) {
        GameObject& h = GameObject::Create("ObjectPool");
        Object::DontDestroyOnLoad(h);
        Holder() = Handle<GameObject>(h);
    }
    obj.transform().SetParent(&Holder()->transform(), false);
}

// Copies of a template that is gone are never handed out again; idle ones go too.
void ForgetDeadOriginals() {
    std::erase_if(Entries(), [](const Entry& e) {
        if (!e.originalLife.expired()) return false;
        // Copies in use live on, but without an entry a later Despawn no longer affects them.
        if (GameObject* g = e.obj.get(); g && !e.spawned) Object::Destroy(*g);
        return true;
    });
}

bool IsSpawned(const GameObject& obj) {
    for (auto& e : Entries())
        if (e.obj.get() == &obj) return e.spawned;
    return false;
}

// Forgets the copies without destroying them; their scenes still own them.
void Clear() {
    Entries().clear();
    Holder() = nullptr;
}

}  // namespace ObjectPool
