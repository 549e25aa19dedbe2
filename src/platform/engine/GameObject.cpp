/*
 * Finds objects and components across the scenes, translates layer names, and builds the object
 * tree. The searches go through WalkAll, whose callback returns false to stop early, except for
 * path lookups, which start from the scene roots. Whatever changes the tree or an active flag
 * links the object first and then calls RefreshActivation, or AwakeAndEnable for a single
 * component, so the callbacks meet a finished structure.
 */
#include "platform/engine/EngineCore.h"

// The result is a snapshot of raw pointers; a caller that keeps one past a destruction needs a
// Handle.
std::vector<Component*> EngineCore::FindComponents(const std::function<bool(Component*)>& match, bool includeInactive) {
    std::vector<Component*> out;
    WalkAll(includeInactive, [&](GameObject& g) {
        for (auto& c : g.m_components)
            if (c->IsAlive() && match(c.get())) out.push_back(c.get());
        return true;
    });
    return out;
}

// ---- Layers ----

namespace Layers {
namespace {
const std::pair<int, const char*> kNames[] = {{Default, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"},
                                              {4, "Water"},         {UI, "UI"},          {Player, "Player"},
                                              {Terrain, "Terrain"}, {MovingLadder, "MovingLadder"},
                                              {Castle, "Castle"}};
}
// The match is exact, case included. Test for -1 before using the result as a shift count for a
// mask.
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

// ---- GameObject ----

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}

// The loop pops from the back because the vector's clear() does not promise an order of
// destruction.
GameObject::~GameObject() {
    // Children first, then components (in reverse order of addition).
    m_transform.m_children.clear();
    while (!m_components.empty()) m_components.pop_back();
}

GameObject& GameObject::Create(std::string name) { return E().ActiveOrDefault()->CreateRoot(std::move(name)); }

GameObject* GameObject::Find(std::string_view nameOrPath) {
    // A slash turns the search into a path from a root: "/A" matches only a root named A, while
    // "A" matches at any depth.
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        if (path.front() == '/') path.remove_prefix(1);
        auto slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        for (Scene* s : E().VisibleScenes())
            for (auto& r : s->m_roots) {
                // Roots may share a name, so one that lacks the rest of the path does not end the
                // search.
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

void GameObject::SetActive(bool on) {
    // Setting the same value again must not refresh the activation. The flag is the object's own
    // wish; m_activeInHierarchy also depends on its parents.
    if (m_activeSelf == on) return;
    m_activeSelf = on;
    E().RefreshActivation(*this);
}

Scene* GameObject::scene() const {
    // Children do not carry the scene themselves, so it is read from the root.
    const GameObject* g = this;
    while (g->m_transform.m_parent) g = g->m_transform.m_parent->m_owner;
    return g->m_scene;
}

GameObject& GameObject::CreateChild(std::string name) {
    std::unique_ptr<GameObject> child(new GameObject(std::move(name)));
    // Taken before the move below, which leaves child null.
    GameObject& ref = *child;
    child->m_transform.m_parent = &m_transform;
    m_transform.m_children.push_back(std::move(child));
    E().RefreshActivation(ref);
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The back pointer and the registration come before the creation step, which may already use
    // its object or search for components.
    raw->m_gameObject = this;
    m_components.push_back(std::move(c));
    E().Register(raw);
    // On an active object the creation step runs now; otherwise at the first activation.
    if (m_activeInHierarchy) E().AwakeAndEnable(raw);
}

namespace Object {
std::vector<Component*> FindComponents(const std::function<bool(Component*)>& match, bool includeInactive) {
    return E().FindComponents(match, includeInactive);
}
}  // namespace Object
