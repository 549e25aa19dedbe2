#pragma once
// The live drawables of one kind: components join when enabled and leave when disabled
// or destroyed, so a frame never walks the scene to find them.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace render_detail {

// Membership that a copy (template instantiation) does not inherit.
struct ListSlot {
    bool joined = false;
    ListSlot() = default;
    ListSlot(const ListSlot&) {}
    ListSlot& operator=(const ListSlot&) { return *this; }
};

// Creation order, for a stable draw order among equals; a copy takes a new one.
struct Serial {
    uint32_t value;
    Serial() : value(Next()) {}
    Serial(const Serial&) : value(Next()) {}
    Serial& operator=(const Serial&) { return *this; }
    static uint32_t Next() {
        static uint32_t next = 0;
        return ++next;
    }
};

// A value that a copy starts afresh (runtime state).
template <typename T>
struct Fresh {
    T v{};
    Fresh() = default;
    Fresh(const Fresh&) {}
    Fresh& operator=(const Fresh&) { return *this; }
};

template <typename T>
class RenderList {
public:
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
    static void Join(T* t, ListSlot& slot) {
        if (slot.joined) return;
        Items().push_back(t);
        slot.joined = true;
    }
    static void Leave(T* t, ListSlot& slot) {
        if (!slot.joined) return;
        auto& v = Items();
        v.erase(std::remove(v.begin(), v.end(), t), v.end());
        slot.joined = false;
    }
};

}  // namespace render_detail
