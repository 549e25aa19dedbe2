#pragma once
// The scene graph: game objects with transforms and components, in scenes.
//
// Ownership: a scene owns its root objects, an object owns its children and its
// components. Everyone else holds raw pointers only inside one call, or Handle<T>.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Math.h"
#include "platform/engine/Clone.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class GameObject;
class Transform;
class Scene;
class Component;

// Named layers. A layer is an index; masks are bit sets of indices.
namespace Layers {
constexpr int Default = 0;
constexpr int UI = 5;
constexpr int Player = 8;
constexpr int Terrain = 9;
constexpr int MovingLadder = 10;
constexpr int Castle = 11;
int NameToLayer(std::string_view name);  // -1 when unknown
std::string LayerToName(int layer);
constexpr unsigned Mask(int layer) { return 1u << layer; }
}  // namespace Layers

// The argument of a message sent by method name.
using MessageArg = std::variant<std::monostate, bool, int, float, std::string>;
enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

class Component {
public:
    Component() = default;
    // A copy (template instantiation) takes the settings, never the runtime state.
    Component(const Component& o) : m_enabled(o.m_enabled) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    std::weak_ptr<const void> LifeToken() const { return m_life.Token(); }
    bool IsAlive() const { return m_life.Alive(); }

    // Lookups on the same object.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Routines owned by this component.
    Coroutine StartCoroutine(std::string name, Routine routine);
    Coroutine StartCoroutine(Routine routine) { return StartCoroutine({}, std::move(routine)); }
    void StopCoroutine(const std::string& name);
    void StopAllCoroutines();
    bool IsRoutineRunning(const std::string& name) const;

    // Messages by method name: the names this component answers.
    bool Answers(std::string_view method) const;
    void Receive(std::string_view method, const MessageArg& arg);

    // Copying for template instantiation; components that can be copied get it from Behaviour<T>.
    virtual std::unique_ptr<Component> Clone() const;
    // Called on the copy after the whole tree is copied: point references into the copy,
    // one line for all of them: map.RemapInPlace(m_bow, m_hShield, m_targets). Events
    // need nothing here: their method subscriptions rebind by themselves.
    virtual void RemapReferences(const CloneMap&) {}

    virtual std::string_view TypeName() const { return "Component"; }

    // Which of Update, FixedUpdate and LateUpdate the type defines: the engine walks a
    // component only for those. Unknown (a plain Component subclass): all three.
    enum : unsigned { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kAllUpdates = 7 };
    virtual unsigned UpdateCallbacks() const { return kAllUpdates; }

protected:
    // Engine callbacks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}
    virtual void OnSpawned() {}
    virtual void OnDespawned() {}

    // Register an answer to a message name.
    void Answer(std::string method, std::function<void(const MessageArg&)> fn);
    template <typename C>
    void Answer(std::string method, void (C::*m)());
    template <typename C, typename A>
    void Answer(std::string method, void (C::*m)(A));

private:
    friend class GameObject;
    friend class EngineCore;
    GameObject* m_gameObject = nullptr;
    Lifetime m_life;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyQueued = false;
    int m_registryIndex = -1;
    int m_callbackIndex[3] = {-1, -1, -1};  // slots in the Update, FixedUpdate, LateUpdate lists
    int m_routineCount = 0;
    std::vector<std::pair<std::string, std::function<void(const MessageArg&)>>> m_answers;
    friend struct RoutineAccess;
    friend class PoolAccess;
    bool m_destroyedCalled = false;
};

// Base of the game's components: gives them a copy for template instantiation and a type name.
template <typename Derived, typename Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        if constexpr (std::is_copy_constructible_v<Derived>) {
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        } else {
            Log::Error("Component {} cannot be copied", TypeName());
            return nullptr;
        }
    }
    std::string_view TypeName() const override { return ShortTypeName(); }
    unsigned UpdateCallbacks() const override {
        return (DefinesUpdate() ? Component::kUpdate : 0u) | (DefinesFixedUpdate() ? Component::kFixedUpdate : 0u) |
               (DefinesLateUpdate() ? Component::kLateUpdate : 0u);
    }
    // A callback inherited from Component has Component as its class; one declared in the
    // type (or a base between) has that class. A declaration we may not name (protected
    // in Derived) counts as defined: walked to be safe.
    static constexpr bool DefinesUpdate() {
        if constexpr (requires { &Derived::Update; })
            return !std::is_same_v<decltype(&Derived::Update), void (Component::*)()>;
        else
            return true;
    }
    static constexpr bool DefinesFixedUpdate() {
        if constexpr (requires { &Derived::FixedUpdate; })
            return !std::is_same_v<decltype(&Derived::FixedUpdate), void (Component::*)()>;
        else
            return true;
    }
    static constexpr bool DefinesLateUpdate() {
        if constexpr (requires { &Derived::LateUpdate; })
            return !std::is_same_v<decltype(&Derived::LateUpdate), void (Component::*)()>;
        else
            return true;
    }
    static std::string_view ShortTypeName() {
        // The bare class name, from the compiler's function signature.
        std::string_view f = __PRETTY_FUNCTION__;
        auto at = f.find("Derived = ");
        if (at == std::string_view::npos) return "Component";
        f.remove_prefix(at + 10);
        auto end = f.find_first_of(";]");
        f = f.substr(0, end);
        auto colon = f.rfind("::");
        if (colon != std::string_view::npos) f.remove_prefix(colon + 2);
        return f;
    }
};

enum class Space { Self, World };

class Transform {
public:
    GameObject& gameObject() const { return *m_owner; }
    Transform* parent() const { return m_parent; }
    Transform& root();

    // Local pose.
    Vector3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localEulerAngles() const { return EulerFromQuaternion(m_localRotation); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(QuaternionFromEuler(e)); }
    Vector3 localScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& s);

    // World pose. Cached: a read recomputes only what changed above it since the last
    // read (any local change or re-parent invalidates the subtree below).
    Matrix4 localToWorldMatrix() const {
        UpdateWorld();
        return m_world;
    }
    Matrix4 worldToLocalMatrix() const;
    Vector3 position() const {
        UpdateWorld();
        return Vector3(m_world[3]);
    }
    void SetPosition(const Vector3& p);
    Quaternion rotation() const {
        UpdateWorld();
        return m_worldRotation;
    }
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return EulerFromQuaternion(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(QuaternionFromEuler(e)); }
    Vector3 lossyScale() const {
        UpdateWorld();
        return m_worldScale;
    }
    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }

    void Translate(const Vector3& v, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

    // Hierarchy.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    // A child by name, or a path of names separated by '/' ("Objects/Projectiles").
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const Transform& other) const;
    void DetachChildren();

    std::weak_ptr<const void> LifeToken() const;

    // Moves on whenever the world pose may have changed (a local change here or above, a
    // re-parent); a module that mirrors poses (physics, drawing) compares it with the
    // value it saw last. Never goes back; may also move on a change that left the pose equal.
    std::uint64_t version() const {
        UpdateWorld();
        return m_version;
    }

private:
    friend class GameObject;
    friend class Scene;
    friend class EngineCore;
    explicit Transform(GameObject* owner) : m_owner(owner) {}
    // A dirty transform's whole subtree is dirty too, so invalidation stops at the first
    // dirty one and a read recomputes the dirty chain above it, top down.
    void Invalidate();
    void UpdateWorld() const {
        if (m_dirty) RecomputeWorld();
    }
    void RecomputeWorld() const;

    GameObject* m_owner;
    Transform* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    Vector3 m_localPosition{0, 0, 0};
    Quaternion m_localRotation{1, 0, 0, 0};
    Vector3 m_localScale{1, 1, 1};
    // The local matrix, kept: a parent's move recomputes a whole subtree, whose locals mostly
    // did not change.
    mutable Matrix4 m_local{1.0f};
    mutable Matrix4 m_world{1.0f};
    mutable Matrix4 m_worldInverse{1.0f};
    mutable Quaternion m_worldRotation{1, 0, 0, 0};
    mutable Vector3 m_worldScale{1, 1, 1};
    mutable bool m_dirty = true;
    mutable bool m_localDirty = true;
    mutable bool m_inverseDirty = true;
    std::uint64_t m_version = 0;
};

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // A new object at the root of the active scene (as the common engines do).
    static GameObject& Create(std::string name);
    // An active object of exactly that name among the loaded scenes, or a path from a
    // root ("Objects/Projectiles"); null when none.
    static GameObject* Find(std::string_view nameOrPath);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    const std::string& name() const { return m_name; }
    void SetName(std::string n) { m_name = std::move(n); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string t) { m_tag = std::move(t); }
    bool CompareTag(std::string_view t) const { return m_tag == t; }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool on);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene* scene() const;
    // Pending destruction at the end of this frame.
    bool IsDestroyQueued() const { return m_destroyQueued; }

    // A new child object (local pose identity), last among the children.
    GameObject& CreateChild(std::string name);

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : m_transform.m_children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        if (auto* t = GetComponent<T>()) return t;
        const Transform* p = m_transform.m_parent;
        return p ? p->gameObject().GetComponentInParent<T>() : nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    std::weak_ptr<const void> LifeToken() const { return m_life.Token(); }
    bool IsAlive() const { return m_life.Alive(); }

private:
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend class EngineCore;
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : m_transform.m_children) ch->CollectInChildren(out, includeInactive);
    }

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = Layers::Default;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyQueued = false;
    Scene* m_scene = nullptr;  // set on roots; children ask their root
    Transform m_transform{this};
    std::vector<std::unique_ptr<Component>> m_components;
    Lifetime m_life;
};

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return m_name; }
    int buildIndex() const { return m_buildIndex; }
    bool isLoaded() const { return m_loaded && !m_unloading; }
    bool isUnloading() const { return m_unloading; }
    int rootCount() const { return static_cast<int>(m_roots.size()); }
    std::vector<GameObject*> GetRootGameObjects() const;

    // A new root object, last among the roots.
    GameObject& CreateRoot(std::string name);

    std::weak_ptr<const void> LifeToken() const { return m_life.Token(); }

private:
    friend class GameObject;
    friend class Transform;
    friend class EngineCore;
    Scene(std::string name, int buildIndex, bool live) : m_name(std::move(name)), m_buildIndex(buildIndex), m_live(live) {}
    std::string m_name;
    int m_buildIndex;
    bool m_live;  // false for the template store: nothing in it runs
    bool m_loaded = true;
    bool m_unloading = false;
    std::vector<std::unique_ptr<GameObject>> m_roots;
    Lifetime m_life;
};

// Engine-wide object operations, as the common engines name them.
namespace Object {
// Destroy at the end of this frame, or after a delay in scaled seconds.
void Destroy(GameObject& obj, float delay = 0);
void Destroy(Component& c, float delay = 0);
// Mark a root object (with its children) to survive single scene loads. A child is
// refused with an error, as the common engines do: marking it would drag its whole root
// tree along.
void DontDestroyOnLoad(GameObject& obj);
// A copy of a template tree (any object; usually one from CreateTemplate) under a parent,
// keeping the template's name.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, Transform* parent, const Vector3& position, const Quaternion& rotation);
// An object outside every scene that only serves as a template: nothing in it runs.
// It belongs to the scene being built (or else the active scene) and is destroyed with
// it; made with no scene at all it lives until the engine resets. The owner forms tie it
// to a component or object instead.
GameObject& CreateTemplate(std::string name);
GameObject& CreateTemplate(std::string name, const Component& owner);
GameObject& CreateTemplate(std::string name, const GameObject& owner);
int TemplateCount();
// Every instance of T on objects of the loaded scenes, survivors first, then scenes
// in load order, each depth first.
std::vector<Component*> FindComponents(const std::function<bool(Component*)>& match, bool includeInactive);
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : FindComponents([](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, includeInactive))
        out.push_back(dynamic_cast<T*>(c));
    return out;
}
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}
}  // namespace Object

// Messages by method name.
bool SendMessage(GameObject& target, std::string_view method, MessageArg arg = {},
                 SendMessageOptions options = SendMessageOptions::RequireReceiver);
bool BroadcastMessage(GameObject& root, std::string_view method, MessageArg arg = {},
                      SendMessageOptions options = SendMessageOptions::RequireReceiver);

// ---- inline templates ----

inline Transform& Component::transform() const { return m_gameObject->transform(); }
inline const std::string& Component::name() const { return m_gameObject->name(); }

template <typename T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}

namespace detail {
template <typename A>
bool ExtractArg(const MessageArg& arg, A& out) {
    using D = std::decay_t<A>;
    if (auto* v = std::get_if<D>(&arg)) {
        out = *v;
        return true;
    }
    if constexpr (std::is_same_v<D, float>) {
        if (auto* i = std::get_if<int>(&arg)) {
            out = static_cast<float>(*i);
            return true;
        }
    }
    return false;
}
}  // namespace detail

template <typename C>
void Component::Answer(std::string method, void (C::*m)()) {
    C* self = static_cast<C*>(this);
    Answer(std::move(method), [self, m](const MessageArg&) { (self->*m)(); });
}

template <typename C, typename A>
void Component::Answer(std::string method, void (C::*m)(A)) {
    C* self = static_cast<C*>(this);
    std::string name = method;
    Answer(std::move(method), [self, m, name](const MessageArg& arg) {
        std::decay_t<A> value{};
        if (!detail::ExtractArg(arg, value)) {
            Log::Error("Message {} got an argument of the wrong type", name);
            return;
        }
        (self->*m)(value);
    });
}
