#pragma once
// What a template copy needs to point its references into the copy.
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Handle.h"

// Old object -> copy (objects, transforms, components), filled while a template is
// instantiated and handed to every copied component's RemapReferences.
class CloneMap {
public:
    void Add(const void* from, void* to) { m_map[from] = to; }
    // The copy of p, or null when p lies outside the copied tree.
    void* Lookup(const void* p) const {
        auto it = m_map.find(p);
        return it == m_map.end() ? nullptr : it->second;
    }
    // The copy of p when p lies inside the copied tree, else p itself.
    template <typename T>
    T* Remap(T* p) const {
        auto it = m_map.find(p);
        return it == m_map.end() ? p : static_cast<T*>(it->second);
    }
    template <typename T>
    Handle<T> Remap(const Handle<T>& h) const {
        T* p = h.get();
        if (!p) return h;
        T* q = Remap(p);
        return q == p ? h : Handle<T>(q);
    }
    // Any mix of raw pointers, handles and vectors of them, in place:
    //   map.RemapInPlace(m_bow, m_hBody, m_targets);
    template <typename... R>
    void RemapInPlace(R&... refs) const {
        (RemapOne(refs), ...);
    }

    // The copy under way (null outside one). Copied events use it to rebind their
    // subscribers once the whole tree exists.
    static CloneMap* Current() { return s_current; }
    class Scope {
    public:
        explicit Scope(CloneMap& map) : m_outer(s_current) { s_current = &map; }
        ~Scope() { s_current = m_outer; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CloneMap* m_outer;
    };
    // A fix-up for the object at key, run once the tree is copied; Forget drops it (the
    // object went or moved before that).
    void Defer(const void* key, std::function<void(const CloneMap&)> fix) { m_deferred[key] = std::move(fix); }
    bool Forget(const void* key) { return m_deferred.erase(key) > 0; }
    void RunDeferred() {
        // A fix-up may defer more (an event assigned inside one): until none is left.
        while (!m_deferred.empty()) {
            auto batch = std::move(m_deferred);
            m_deferred.clear();
            for (auto& [key, fix] : batch) fix(*this);
        }
    }

private:
    template <typename T>
    void RemapOne(T*& p) const {
        p = Remap(p);
    }
    template <typename T>
    void RemapOne(Handle<T>& h) const {
        h = Remap(h);
    }
    template <typename T>
    void RemapOne(std::vector<T>& v) const {
        for (auto& x : v) RemapOne(x);
    }

    std::unordered_map<const void*, void*> m_map;
    std::unordered_map<const void*, std::function<void(const CloneMap&)>> m_deferred;
    static inline CloneMap* s_current = nullptr;
};
