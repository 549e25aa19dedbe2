#include "platform/engine/EngineCore.h"

// ---- engine side ----

void EngineCore::MakeInternalScenes() {
    survivors.reset(new Scene("DontDestroyOnLoad", -1, true));
    templates.reset(new Scene("Templates", -1, false));
}

std::vector<Scene*> EngineCore::VisibleScenes() const {
    std::vector<Scene*> out;
    if (!survivors->m_unloading) out.push_back(survivors.get());
    for (auto& s : scenes)
        if (!s->m_unloading) out.push_back(s.get());
    return out;
}

// The first loaded scene, or none; never makes one.
Scene* EngineCore::PickActive() {
    if (active && !active->m_unloading) return active;
    active = nullptr;
    for (auto& s : scenes)
        if (!s->m_unloading) return active = s.get();
    return nullptr;
}

Scene* EngineCore::ActiveOrDefault() {
    // At shutdown new objects are inert and go with the survivors.
    if (shuttingDown) return survivors.get();
    if (incoming) return incoming;
    if (Scene* s = PickActive()) return s;
    // Objects made with no scene loaded (tests, tools, a callback after the last
    // unload) go to an untitled scene, which the next single load removes.
    scenes.push_back(std::unique_ptr<Scene>(new Scene("Untitled", -1, true)));
    return active = scenes.back().get();
}

void EngineCore::DestroyScene(Scene* scene) {
    while (!scene->m_roots.empty()) {
        GameObject& g = *scene->m_roots.back();
        DestroyNow(g);
    }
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

void EngineCore::MarkUnloading(Scene* s, std::shared_ptr<AsyncOperation::State> state) {
    if (s->m_unloading) return;
    s->m_unloading = true;
    pendingUnloads.push_back({s, std::move(state)});
    if (active == s) active = nullptr;
    // Invisible at once: its objects stop running now, and go at the end of the frame.
    // OnDisable may add roots or load scenes: walk by index over handles.
    std::vector<Handle<GameObject>> roots;
    for (auto& r : s->m_roots) roots.emplace_back(r.get());
    for (auto& h : roots)
        if (GameObject* g = h.get()) Deactivate(*g);
}

Scene* EngineCore::Build(int buildIndex, LoadSceneMode mode) {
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
        for (size_t i = 0; i < scenes.size(); ++i) MarkUnloading(scenes[i].get(), nullptr);
        incoming = outerIncoming;
    }
    scenes.push_back(std::move(owned));
    if (mode == LoadSceneMode::Single || !PickActive()) active = scene;
    Scene* outer = building;
    building = scene;
    // The whole scene exists before any of its components runs its creation step.
    if (builder) builder(*scene);
    scene->m_live = true;
    std::vector<Handle<GameObject>> objs;
    if (!scene->m_unloading)
        for (auto& r : scene->m_roots) MarkActive(*r, objs);
    RunActivation(objs);
    building = outer;
    Log::Info("Scene loaded: {} ({})", name, mode == LoadSceneMode::Single ? "single" : "additive");
    sceneLoaded.Invoke(scene, mode);
    return scene;
}

void EngineCore::ProcessSceneOps() {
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
        l.state->done = true;
    }
}

void EngineCore::MakeSurvivor(GameObject& obj) {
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

// A root in the active scene (a pooled copy spawned with no parent).
void EngineCore::MoveToActiveScene(GameObject& g, bool worldPositionStays) {
    Scene* target = ActiveOrDefault();
    if (!g.m_transform.m_parent && g.m_scene == target) return;
    if (g.m_transform.m_parent) g.m_transform.SetParent(nullptr, worldPositionStays);
    if (g.m_scene == target) return;
    std::unique_ptr<GameObject> owned = Detach(g);
    if (!owned) return;
    g.m_scene = target;
    target->m_roots.push_back(std::move(owned));
    RefreshActivation(g);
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

// ---- SceneManager ----

namespace SceneManager {

void RegisterScene(std::string name, Builder builder) {
    for (auto& e : E().registry)
        if (e.name == name) {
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
