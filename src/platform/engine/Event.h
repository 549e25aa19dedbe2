#pragma once
// Multicast events. A subscriber may tie its subscription to an owner (a component or
// object); once the owner is destroyed the subscription is skipped and dropped.
//
// A subscription to a method of its owner (Subscribe(this, &Bow::OnHit)) is wiring: a
// copy of the event (a copied component's member) keeps it, and when the copy is part
// of a template instantiation a subscriber inside the copied tree is swapped for its
// copy. The same owner and method subscribe once: a copy that subscribes again in its
// creation step keeps one subscription. Subscriptions of plain functions stay with the
// event they were made on.
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/engine/Clone.h"

template <typename... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    Event(const Event& o) : m_nextId(o.m_nextId) {
        CopyWiring(o);
        WatchCopy();
    }
    Event& operator=(const Event& o) {
        if (this == &o) return *this;
        m_subs.clear();
        m_nextId = o.m_nextId;
        CopyWiring(o);
        WatchCopy();
        return *this;
    }
    Event(Event&& o) noexcept : m_subs(std::move(o.m_subs)), m_nextId(o.m_nextId) { FollowMove(o); }
    Event& operator=(Event&& o) noexcept {
        if (this == &o) return *this;
        m_subs = std::move(o.m_subs);
        m_nextId = o.m_nextId;
        FollowMove(o);
        return *this;
    }
    ~Event() {
        if (CloneMap* map = CloneMap::Current()) map->Forget(this);
    }

    int Subscribe(Fn fn) { return Add(std::move(fn), {}, false); }
    template <typename Owner>
    int Subscribe(const Owner* owner, Fn fn) {
        return Add(std::move(fn), owner->LifeToken(), true);
    }
    template <typename Owner>
        requires(!std::is_pointer_v<Owner>)
    int Subscribe(const Owner& owner, Fn fn) {
        return Add(std::move(fn), owner.LifeToken(), true);
    }
    // A method of the owner, tied to the owner's life.
    template <typename Owner, typename M>
        requires std::is_member_function_pointer_v<M>
    int Subscribe(Owner* owner, M method) {
        static_assert(sizeof(M) <= sizeof(Sub::methodKey), "member pointer too large to compare");
        Sub s{++m_nextId, {}, {}, true};
        std::memcpy(s.methodKey, &method, sizeof(M));
        s.rebind = [method](Sub& sub, void* target) {
            Owner* o = static_cast<Owner*>(target);
            sub.fn = [o, method](Args... a) { (o->*method)(a...); };
            sub.owner = o->LifeToken();
            sub.target = target;
        };
        s.rebind(s, const_cast<void*>(static_cast<const void*>(owner)));
        for (auto& e : m_subs)
            if (e.rebind && !e.removed && e.target == s.target &&
                std::memcmp(e.methodKey, s.methodKey, sizeof(s.methodKey)) == 0)
                return e.id;
        m_subs.push_back(std::move(s));
        return m_subs.back().id;
    }
    template <typename Owner, typename M>
        requires(std::is_member_function_pointer_v<M> && !std::is_pointer_v<Owner>)
    int Subscribe(Owner& owner, M method) {
        return Subscribe(&owner, method);
    }

    // Drops removed subscriptions and those whose owner is gone (scene unloads call it).
    void Prune() {
        std::erase_if(m_subs, [](const Sub& s) { return s.removed || (s.owned && s.owner.expired()); });
    }
    int Count() const { return static_cast<int>(m_subs.size()); }
    void Unsubscribe(int id) {
        for (auto& s : m_subs)
            if (s.id == id) s.removed = true;
    }
    void Clear() { m_subs.clear(); }

    bool HasListeners() const {
        for (auto& s : m_subs)
            if (!s.removed && (!s.owned || !s.owner.expired())) return true;
        return false;
    }

    void Invoke(Args... args) {
        // Iterate a snapshot of the ids: subscribers may subscribe or unsubscribe inside.
        std::vector<int> ids;
        ids.reserve(m_subs.size());
        for (auto& s : m_subs) ids.push_back(s.id);
        for (int id : ids) {
            Fn fn;
            for (auto& s : m_subs) {
                if (s.id != id) continue;
                if (s.removed || (s.owned && s.owner.expired())) break;
                fn = s.fn;
                break;
            }
            if (fn) fn(args...);
        }
        Prune();
    }

    // Swaps subscribers that lie inside a copied tree for their copies (instantiation
    // does it by itself; for hand-made copies).
    void RemapSubscribers(const CloneMap& map) {
        for (auto& s : m_subs)
            if (s.rebind)
                if (void* to = map.Lookup(s.target)) s.rebind(s, to);
    }

private:
    struct Sub {
        int id;
        Fn fn;
        std::weak_ptr<const void> owner;
        bool owned;
        bool removed = false;
        // Method subscriptions only: the subscriber, and how to bind the method to another.
        const void* target = nullptr;
        std::function<void(Sub&, void*)> rebind = nullptr;
        alignas(void*) unsigned char methodKey[2 * sizeof(void*)] = {};
    };
    int Add(Fn fn, std::weak_ptr<const void> owner, bool owned) {
        int id = ++m_nextId;
        m_subs.push_back({id, std::move(fn), std::move(owner), owned});
        return id;
    }
    void CopyWiring(const Event& o) {
        for (auto& s : o.m_subs)
            if (s.rebind && !s.removed && !s.owner.expired()) m_subs.push_back(s);
    }
    // Inside a template instantiation: rebind once the whole copy exists.
    void WatchCopy() {
        if (m_subs.empty()) return;
        if (CloneMap* map = CloneMap::Current()) map->Defer(this, [this](const CloneMap& m) { RemapSubscribers(m); });
    }
    void FollowMove(Event& o) {
        if (CloneMap* map = CloneMap::Current())
            if (map->Forget(&o)) map->Defer(this, [this](const CloneMap& m) { RemapSubscribers(m); });
    }

    std::vector<Sub> m_subs;
    int m_nextId = 0;
};
