/*
 * Destroys objects and components in two stages: requests are queued, and the queue is worked off
 * later, so a callback can ask for its own destruction and still return normally. For an object,
 * the subtree is deactivated, OnDestroy runs, the life tokens end, and only then is it taken from
 * its owner and freed. Handles are checked after each round of callbacks, because one of them may
 * already have destroyed the target.
 */
#include "platform/engine/EngineCore.h"

// Callbacks first (the whole subtree), then the memory.
void EngineCore::DestroyNow(GameObject& g) {
    Handle<GameObject> self(g);
    Deactivate(g);
    if (!self) return;
    RunOnDestroy(g);
    if (!self) return;
    EndLives(g);
    std::unique_ptr<GameObject> owned = Detach(g);
    owned.reset();
}

void EngineCore::RunOnDestroy(GameObject& g) {
    std::vector<Handle<Component>> comps;
    for (auto& c : g.m_components) comps.emplace_back(c.get());
    for (auto& h : comps)
        if (Component* c = h.get()) {
            Routines::StopAll(c);
            // A component that never awoke gets no OnDestroy, and the flag keeps the call from
            // coming twice.
            if (c->m_awoken && !c->m_destroyedCalled) {
                c->m_destroyedCalled = true;
                c->OnDestroy();
            }
        }
    for (auto& ch : Children(g))
        if (GameObject* c = ch.get()) RunOnDestroy(*c);
}

void EngineCore::EndLives(GameObject& g) {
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
std::unique_ptr<GameObject> EngineCore::Detach(GameObject& g) {
    // The owning list is the parent's children for a child and the scene's roots for a root. The
    // caller must store the returned pointer, or the object is freed with it.
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (g.m_transform.m_parent) list = &g.m_transform.m_parent->m_children;
    else if (g.m_scene) list = &g.m_scene->m_roots;
    std::unique_ptr<GameObject> out;
    if (list) {
        auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == &g; });
        if (it != list->end()) {
            out = std::move(*it);
            list->erase(it);
        }
    }
    g.m_transform.m_parent = nullptr;
    g.m_scene = nullptr;
    return out;
}

void EngineCore::DestroyComponentNow(Component* c) {
    Handle<Component> h(c);
    DisableComponent(c);
    Routines::StopAll(c);
    if (!h) return;
    if (c->m_awoken && !c->m_destroyedCalled) {
        c->m_destroyedCalled = true;
        c->OnDestroy();
    }
    if (!h) return;
    Unregister(c);
    c->m_life.End();
    livesEnded = true;
    auto& list = c->m_gameObject->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void EngineCore::ProcessDestroyQueue() {
    // Destruction callbacks may queue more: loop until quiet.
    for (int guard = 0; guard < 64 && (!destroyObjects.empty() || !destroyComponents.empty()); ++guard) {
        auto comps = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& h : comps)
            if (Component* c = h.get()) DestroyComponentNow(c);
        auto objs = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& h : objs)
            if (GameObject* g = h.get()) DestroyNow(*g);
    }
}

void EngineCore::QueueDestroy(GameObject& obj, float delay) {
    // The delay counts in scaled time, so it stands still while the time scale is 0.
    if (delay > 0) {
        timedDestroys.push_back({time + delay, Handle<GameObject>(obj), nullptr});
        return;
    }
    if (obj.m_destroyQueued) return;
    obj.m_destroyQueued = true;
    destroyObjects.emplace_back(obj);
}

void EngineCore::QueueDestroy(Component& c, float delay) {
    if (delay > 0) {
        timedDestroys.push_back({time + delay, nullptr, Handle<Component>(c)});
        return;
    }
    if (c.m_destroyQueued) return;
    c.m_destroyQueued = true;
    destroyComponents.emplace_back(c);
}

namespace Object {
void Destroy(GameObject& obj, float delay) { E().QueueDestroy(obj, delay); }
void Destroy(Component& c, float delay) { E().QueueDestroy(c, delay); }
void DontDestroyOnLoad(GameObject& obj) { E().MakeSurvivor(obj); }
}  // namespace Object
