/*
 * Runs delayed calls and timed destroys against the engine clock, and gives access to the time
 * scale, frame rate, quit and pause state. The DelayedCall overloads turn a delay into an absolute
 * due time and queue it in the shared engine core. RunDelayed later takes out what is due and runs
 * it, after asking OwnerGone whether the owner still counts as alive. DropDeadDelayed uses the
 * same test to clear entries early, for example when a scene is destroyed.
 */
#include "platform/engine/EngineCore.h"

bool EngineCore::OwnerGone(const Delayed& d) {
    // The owned flag tells a call that had an owner, now expired, from one that never had any.
    if (d.owned && d.owner.expired()) return true;
    if (!d.tiedToObject) return false;
    // An owner in a scene that is unloading is as good as gone.
    GameObject* g = d.ownerObject.get();
    Scene* s = g ? g->scene() : nullptr;
    return !s || s->m_unloading;
}

void EngineCore::DropDeadDelayed() {
    std::erase_if(delayed, [](const Delayed& d) { return OwnerGone(d); });
}

void EngineCore::RunDelayed() {
    if (!delayed.empty()) {
        // Each entry is compared with the clock its due time was computed from, so a realtime call
        // ignores the time scale.
        auto due = [&](const Delayed& d) { return (d.realtime ? unscaledTime : time) >= d.due; };
        std::vector<Delayed> ready;
        for (auto it = delayed.begin(); it != delayed.end();) {
            if (due(*it)) {
                // Due calls leave the queue before any of them runs, because a callback may queue
                // new calls, and that push would invalidate the iterator.
                ready.push_back(std::move(*it));
                it = delayed.erase(it);
            } else {
                ++it;
            }
        }
        // The owner is tested again for each call, since an earlier callback in this batch may
        // have destroyed it.
        for (auto& d : ready)
            if (!OwnerGone(d)) d.fn();
    }
    if (!timedDestroys.empty()) {
        for (auto it = timedDestroys.begin(); it != timedDestroys.end();) {
            if (time >= it->due) {
                if (GameObject* g = it->obj.get()) Object::Destroy(*g);
                if (Component* c = it->comp.get()) Object::Destroy(*c);
                it = timedDestroys.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// ---- Time ----

namespace Time {
void SetTimeScale(float scale) { E().timeScale = scale < 0 ? 0 : scale; }
void DelayedCall(float seconds, std::function<void()> fn, bool realtime, std::weak_ptr<const void> owner) {
    // Read before owner is moved into the entry. With an empty owner this is false, and OwnerGone
    // then lets the call run.
    bool owned = !owner.expired();
    double now = realtime ? E().unscaledTime : E().time;
    E().delayed.push_back({now + seconds, realtime, std::move(fn), std::move(owner), owned, nullptr, false});
}
void DelayedCall(float seconds, std::function<void()> fn, const Component& owner, bool realtime) {
    double now = realtime ? E().unscaledTime : E().time;
    E().delayed.push_back({now + seconds, realtime, std::move(fn), owner.LifeToken(), true,
                           Handle<GameObject>(&owner.gameObject()), true});
}
void DelayedCall(float seconds, std::function<void()> fn, const GameObject& owner, bool realtime) {
    double now = realtime ? E().unscaledTime : E().time;
    E().delayed.push_back({now + seconds, realtime, std::move(fn), owner.LifeToken(), true,
                           Handle<GameObject>(const_cast<GameObject*>(&owner)), true});
}
int PendingDelayedCalls() { return static_cast<int>(E().delayed.size()); }
}  // namespace Time

// ---- Application ----

namespace Application {
int targetFrameRate() { return E().targetFrameRate; }
void SetTargetFrameRate(int fps) { E().targetFrameRate = fps; }
void Quit() { E().quitRequested = true; }
bool quitRequested() { return E().quitRequested; }
bool isQuitting() { return E().quitting; }
void SetPaused(PauseReason why, bool paused) { E().SetPaused(static_cast<unsigned>(why), paused); }
bool isPaused() { return E().pauseHolds != 0; }
bool isPaused(PauseReason why) { return (E().pauseHolds & static_cast<unsigned>(why)) != 0; }
Event<bool>& onPauseChanged() { return E().onPauseChanged; }
}  // namespace Application
