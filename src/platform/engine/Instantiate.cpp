/*
 * Copies object trees and keeps the templates they may be made from. A copy is built in full
 * before anything in it runs: the tree is cloned, references are turned to the new objects, event
 * subscribers are rebound, and only then is it linked, registered and activated. Templates live in
 * a scene of their own, each with an optional owner whose end lets SweepTemplates destroy it.
 */
#include "platform/engine/EngineCore.h"

Scene* EngineCore::TemplateOwnerScene() {
    // A scene under construction comes before the active one, so templates made in its creation
    // steps end with it.
    if (building) return building;
    return PickActive();
}

GameObject& EngineCore::MakeTemplate(std::string name, std::weak_ptr<const void> owner, bool owned) {
    GameObject& g = templates->CreateRoot(std::move(name));
    templateEntries.push_back({Handle<GameObject>(g), std::move(owner), owned});
    return g;
}

// Templates whose owner is gone are destroyed (they never ran: no callbacks), and
// pooled copies of them with them.
void EngineCore::SweepTemplates() {
    // Cleared first, so a life that ends during the destruction below can raise it again for a
    // later sweep.
    livesEnded = false;
    if (templateEntries.empty()) return;
    // The dead are collected first and destroyed after the walk, so no destruction can touch
    // templateEntries while erase_if is working on it.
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

// Fills map with original and copy pairs for objects, transforms and components, and lists the new
// components in made, parents before children. Nothing is registered or activated here.
std::unique_ptr<GameObject> EngineCore::CloneTree(const GameObject& src, CloneMap& map,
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
        // A component whose Clone gives null is left out of the copy and has no entry in the map.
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

GameObject& EngineCore::Instantiate(const GameObject& original, Transform* parent, const Vector3* pos, const Quaternion* rot) {
    CloneMap map;
    std::vector<Component*> made;
    std::unique_ptr<GameObject> copy;
    {
        // Events copied with their components rebind their subscribers in the tree once
        // the whole copy exists.
        CloneMap::Scope scope(map);
        copy = CloneTree(original, map, made);
        // This has to wait for the whole tree, since a component may refer to an object that is
        // cloned after it.
        for (Component* c : made) c->RemapReferences(map);
        map.RunDeferred();
    }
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
    // Position and rotation are set once the parent is linked and before any creation step can
    // read them. Without them the copy keeps the local values of the original.
    if (rot) g.m_transform.SetRotation(*rot);
    // All components are registered before the first one wakes, so a creation step can already
    // find the others.
    for (Component* c : made) Register(c);
    RefreshActivation(g);
    return g;
}

namespace Object {

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    return E().Instantiate(original, parent, nullptr, nullptr);
}

GameObject& Instantiate(const GameObject& original, Transform* parent, const Vector3& position,
                        const Quaternion& rotation) {
    return E().Instantiate(original, parent, &position, &rotation);
}

GameObject& CreateTemplate(std::string name) {
    Scene* s = E().TemplateOwnerScene();
    // With no scene to own it, the template is never swept for a lost owner and stays until it is
    // destroyed or the engine is reset.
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
    // Entries whose root is gone may remain until the next sweep, so the list's size would count
    // too many.
    for (auto& e : E().templateEntries)
        if (e.root) n++;
    return n;
}

}  // namespace Object
