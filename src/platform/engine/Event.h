#pragma once
// Multicast events. A subscriber may tie its subscription to an owner (a component or
// object); once the owner is destroyed the subscription is skipped and dropped.
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

template <typename... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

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

private:
    struct Sub {
        int id;
        Fn fn;
        std::weak_ptr<const void> owner;
        bool owned;
        bool removed = false;
    };
    int Add(Fn fn, std::weak_ptr<const void> owner, bool owned) {
        int id = ++m_nextId;
        m_subs.push_back({id, std::move(fn), std::move(owner), owned});
        return id;
    }
    std::vector<Sub> m_subs;
    int m_nextId = 0;
};
