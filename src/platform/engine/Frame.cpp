#include <cmath>

#include "platform/engine/EngineCore.h"

// A component whose object goes at the end of the frame never starts, as the common
// engines have it (a duplicate manager removing itself in its creation step).
bool EngineCore::DestroyQueued(const Component& c) {
    if (c.m_destroyQueued) return true;
    for (const GameObject* g = c.m_gameObject; g;
         g = g->m_transform.m_parent ? g->m_transform.m_parent->m_owner : nullptr)
        if (g->m_destroyQueued) return true;
    return false;
}

void EngineCore::RunStarts() {
    auto queue = std::move(startQueue);
    startQueue.clear();
    for (auto& h : queue) {
        Component* c = h.get();
        if (!c) continue;
        c->m_startQueued = false;
        if (c->m_started || !c->m_enabledCalled || DestroyQueued(*c)) continue;
        c->m_started = true;
        c->Start();
    }
}

void EngineCore::Frame(float unscaled) {
    if (unscaled < 0) unscaled = 0;
    frame++;
    unscaledDelta = unscaled;
    unscaledTime += unscaled;
    delta = std::min(unscaled, kMaxDelta) * timeScale;
    time += delta;

    RunStarts();
    accumulator += delta;
    while (timeScale > 0 && accumulator + 1e-7 >= kFixedDelta) {
        accumulator -= kFixedDelta;
        fixedTime += kFixedDelta;
        inFixed = true;
        ForEachRunning(1, [](Component* c) { c->FixedUpdate(); });
        if (fixedHook) fixedHook(kFixedDelta);
        Routines::RunFixedPass();
        inFixed = false;
    }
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
    CompactRegistry();
}

void EngineCore::Reset() {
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

void EngineCore::SendPause(bool paused) {
    ForEachAwake([&](Component* c) { c->OnApplicationPause(paused); });
}

void EngineCore::SendQuit() {
    if (quitting) return;
    quitting = true;
    ForEachAwake([](Component* c) { c->OnApplicationQuit(); });
}

void EngineCore::Shutdown() {
    SendQuit();
    shuttingDown = true;
    // Everything is disabled first, then destroyed; callbacks that make objects or
    // load scenes get inert objects that go in a later round.
    for (int round = 0; round < 16; ++round) {
        survivors->m_unloading = true;
        std::vector<Handle<GameObject>> roots;
        for (auto& r : survivors->m_roots) roots.emplace_back(r.get());
        for (size_t i = 0; i < scenes.size(); ++i) MarkUnloading(scenes[i].get(), nullptr);
        for (auto& h : roots)
            if (GameObject* g = h.get()) Deactivate(*g);
        pendingLoads.clear();
        pendingUnloads.clear();
        if (scenes.empty() && survivors->m_roots.empty()) break;
        while (!scenes.empty()) DestroyScene(scenes.front().get());
        while (!survivors->m_roots.empty()) DestroyNow(*survivors->m_roots.back());
    }
    Reset();
}

// ---- Engine ----

namespace Engine {

void Reset() {
    ObjectPool::Clear();
    E().Reset();
}
void Frame(float unscaledDelta) { E().Frame(unscaledDelta); }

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
