#include "platform/render/Animation.h"

#include <memory>
#include <vector>

#include "platform/engine/Object.h"

namespace Animation {
namespace {

struct Entry {
    Component* component;
    std::shared_ptr<bool> registered;  // cleared by Unregister, seen by passes under way
    detail::StepFn step;
};

std::vector<Entry>& Registry() {
    static std::vector<Entry> r;
    return r;
}

}  // namespace

void Update(float scaledDelta, float unscaledDelta) {
    // Steps may enable, disable or destroy animated components (their own too), and an
    // event handler may even run a nested pass: each pass walks its own snapshot.
    static std::vector<Entry> spare;
    std::vector<Entry> pass;
    pass.swap(spare);
    pass.assign(Registry().begin(), Registry().end());
    for (Entry& e : pass) {
        if (!*e.registered || !e.component->isActiveAndEnabled() || detail::IsDying(*e.component)) continue;
        e.step(*e.component, scaledDelta, unscaledDelta);
    }
    pass.clear();
    if (pass.capacity() > spare.capacity()) pass.swap(spare);
}

int RegisteredCount() { return static_cast<int>(Registry().size()); }

namespace detail {

bool IsDying(const Component& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t->gameObject().IsDestroyQueued()) return true;
    return false;
}

void Register(Component& c, StepFn step) {
    auto& r = Registry();
    for (auto& e : r)
        if (e.component == &c) return;
    r.push_back({&c, std::make_shared<bool>(true), step});
}

void Unregister(Component& c) {
    auto& r = Registry();
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it->component == &c) {
            *it->registered = false;
            r.erase(it);
            return;
        }
}

}  // namespace detail
}  // namespace Animation
