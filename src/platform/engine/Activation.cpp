/*
 * Moves objects and components between active and inactive and keeps the engine's component lists
 * in step. RefreshActivation is the entry: it compares an object's own flag with its parent's
 * state and leads to Activate or Deactivate. Activation first marks a whole subtree and then runs
 * Awake and OnEnable, after which Start is queued for later; deactivation runs OnDisable and stops
 * coroutines. Because these callbacks may destroy or change anything, the walks hold handles and
 * look again after each step. Unregistering leaves null slots, which CompactRegistry closes once
 * no walk is under way.
 */
#include "platform/engine/EngineCore.h"

void EngineCore::Register(Component* c) {
    c->m_registryIndex = static_cast<int>(components.size());
    components.push_back(c);
    unsigned mask = c->UpdateCallbacks();
    for (int k = 0; k < 3; ++k) {
        if (!(mask & (1u << k))) continue;
        c->m_callbackIndex[k] = static_cast<int>(callbackLists[k].size());
        callbackLists[k].push_back(c);
    }
}

// Clears the slot only if it still holds this component, then sets the index to -1, so a second
// call changes nothing.
void EngineCore::Vacate(std::vector<Component*>& list, int& index, Component* c) {
    if (index >= 0 && index < static_cast<int>(list.size()) && list[index] == c) list[index] = nullptr;
    index = -1;
}

void EngineCore::Unregister(Component* c) {
    if (c->m_registryIndex < 0) return;
    Vacate(components, c->m_registryIndex, c);
    for (int k = 0; k < 3; ++k) Vacate(callbackLists[k], c->m_callbackIndex[k], c);
    registryHoles = true;
}

void EngineCore::QueueStart(Component* c) {
    if (c->m_started || c->m_startQueued) return;
    c->m_startQueued = true;
    startQueue.emplace_back(c);
}

// The flag is raised before OnEnable, so a component that disables itself in there gets its
// OnDisable, and the check afterwards keeps it out of the start queue.
void EngineCore::EnableComponent(Component* c) {
    if (c->m_enabledCalled || !c->m_enabled) return;
    c->m_enabledCalled = true;
    c->OnEnable();
    if (c->IsAlive() && c->m_enabledCalled) QueueStart(c);
}

void EngineCore::DisableComponent(Component* c) {
    if (!c->m_enabledCalled) return;
    c->m_enabledCalled = false;
    c->OnDisable();
}

void EngineCore::AwakeAndEnable(Component* c) {
    Handle<Component> h(c);
    if (!c->m_awoken) {
        c->m_awoken = true;
        c->Awake();
    }
    if (!h) return;
    // The creation step may have deactivated the object or disabled the component.
    if (c->m_gameObject->m_activeInHierarchy) EnableComponent(c);
}

// A child follows its parent's state. A root needs a scene that is live and not unloading, which
// keeps objects inert while their scene is still being built.
bool EngineCore::ParentActive(const GameObject& g) {
    const Transform* p = g.m_transform.m_parent;
    if (p) return p->m_owner->m_activeInHierarchy;
    return g.m_scene && g.m_scene->m_live && !g.m_scene->m_unloading;
}

// The object (and its active children) became active in the hierarchy. The flags of
// the whole subtree are set first, so creation steps see every object as active.
void EngineCore::MarkActive(GameObject& g, std::vector<Handle<GameObject>>& out) {
    if (g.m_activeInHierarchy || !g.m_activeSelf) return;
    g.m_activeInHierarchy = true;
    out.emplace_back(g);
    for (auto& ch : g.m_transform.m_children) MarkActive(*ch, out);
}

void EngineCore::RunActivation(const std::vector<Handle<GameObject>>& objs) {
    for (auto& h : objs) {
        GameObject* g = h.get();
        if (!g) continue;
        std::vector<Handle<Component>> comps;
        for (auto& c : g->m_components) comps.emplace_back(c.get());
        for (auto& hc : comps) {
            // Stops as soon as one component's callback destroys or deactivates the object; the
            // remaining ones wait for the next activation.
            if (!h || !g->m_activeInHierarchy) break;
            if (Component* c = hc.get()) AwakeAndEnable(c);
        }
    }
}

void EngineCore::Activate(GameObject& g) {
    std::vector<Handle<GameObject>> objs;
    MarkActive(g, objs);
    RunActivation(objs);
}

void EngineCore::Deactivate(GameObject& g) {
    if (!g.m_activeInHierarchy) return;
    g.m_activeInHierarchy = false;
    std::vector<Handle<Component>> comps;
    for (auto& c : g.m_components) comps.emplace_back(c.get());
    for (auto& h : comps)
        if (Component* c = h.get()) {
            DisableComponent(c);
            Routines::StopAll(c);
        }
    for (auto& ch : Children(g))
        if (GameObject* c = ch.get()) Deactivate(*c);
}

std::vector<Handle<GameObject>> EngineCore::Children(const GameObject& g) {
    std::vector<Handle<GameObject>> out;
    out.reserve(g.m_transform.m_children.size());
    for (auto& ch : g.m_transform.m_children) out.emplace_back(ch.get());
    return out;
}

void EngineCore::RefreshActivation(GameObject& g) {
    bool should = g.m_activeSelf && ParentActive(g);
    if (should) Activate(g);
    else Deactivate(g);
}

// Closes the gaps in place and keeps the order: [A, null, B] becomes [A, B], and B's stored index
// goes from 2 to 1.
void EngineCore::Compact(std::vector<Component*>& list, int Component::*index) {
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

void EngineCore::CompactCallbacks(std::vector<Component*>& list, int k) {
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
void EngineCore::CompactRegistry() {
    if (!registryHoles) return;
    registryHoles = false;
    Compact(components, &Component::m_registryIndex);
    for (int k = 0; k < 3; ++k) CompactCallbacks(callbackLists[k], k);
}
