/*
 * Reuses instantiated copies of templates. Spawn hands out an idle copy, or instantiates and
 * records a new one; Despawn deactivates a copy and parks it under a holder object that survives
 * scene loads. One shared entry list ties each copy to its template, and components in the copy's
 * tree, inactive ones included, are told of each handover.
 */
#include "platform/engine/EngineCore.h"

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
    // Must run before the search, which matches templates by address: a new template may sit where
    // a dead one was and would otherwise be given its copies.
    ForgetDeadOriginals();
    std::erase_if(entries, [](const Entry& e) { return !e.obj; });
    for (auto& e : entries) {
        if (e.original != &original || e.spawned) continue;
        GameObject& g = *e.obj.get();
        e.spawned = true;
        // With no parent it goes to the active scene, as a fresh copy does, not to the
        // pool's holder scene (which survives loads).
        if (parent) g.transform().SetParent(parent, false);
        else E().MoveToActiveScene(g, false);
        g.transform().SetPosition(position);
        g.transform().SetRotation(rotation);
        g.SetActive(true);
        PoolAccess::Notify(g, true);
        return g;
    }
    GameObject& g = Object::Instantiate(original, parent, position, rotation);
    g.SetActive(true);
    entries.push_back({&original, original.LifeToken(), Handle<GameObject>(g), true});
    PoolAccess::Notify(g, true);
    return g;
}

void Despawn(GameObject& obj) {
    Entry* e = FindEntry(obj);
    if (!e || !e->spawned) return;
    // Marked idle before the callbacks, so a Despawn of the same object from OnDespawned returns
    // at once. The entry pointer is not used after them, as a Spawn there may move the entries.
    e->spawned = false;
    PoolAccess::Notify(obj, false);
    if (!obj.IsAlive()) return;
    obj.SetActive(false);
    if (!Holder()) {
        GameObject& h = GameObject::Create("ObjectPool");
        Object::DontDestroyOnLoad(h);
        Holder() = Handle<GameObject>(h);
    }
    obj.transform().SetParent(&Holder()->transform(), false);
}

// Copies of a template that is gone are never handed out again; idle ones go too.
void ForgetDeadOriginals() {
    // A copy still spawned only loses its entry: it lives on, but a later Despawn ignores it.
    std::erase_if(Entries(), [](const Entry& e) {
        if (!e.originalLife.expired()) return false;
        if (GameObject* g = e.obj.get(); g && !e.spawned) Object::Destroy(*g);
        return true;
    });
}

bool IsSpawned(const GameObject& obj) {
    for (auto& e : Entries())
        if (e.obj.get() == &obj) return e.spawned;
    return false;
}

// Drops the records and the holder handle only; no object is destroyed here.
void Clear() {
    Entries().clear();
    Holder() = nullptr;
}

}  // namespace ObjectPool
