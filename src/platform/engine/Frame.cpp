/*
 * Advances the engine by one frame and handles pausing, quitting, resetting and shutting down.
 * Frame sets the clocks first, then runs the starts, as many fixed steps as the accumulator holds,
 * the updates, routines and slot hooks, and only then destroys queued objects and carries out
 * scene operations. Hooks and callbacks may add, remove or destroy things while a pass is running,
 * so the passes work on moved-out queues, handles and shared pointers. The Engine functions at the
 * end pass their calls on to the core that E() returns.
 */
#include <cmath>

#include "platform/engine/EngineCore.h"

// A component whose object goes at the end of the frame never starts, as the common
// engines have it (a duplicate manager removing itself in its creation step).
bool EngineCore::DestroyQueued(const Component& c) {
    if (c.m_destroyQueued) return true;
    // The flag may sit on any ancestor, because destroying a parent takes its children with it.
    for (const GameObject* g = c.m_gameObject; g;
         g = g->m_transform.m_parent ? g->m_transform.m_parent->m_owner : nullptr)
        if (g->m_destroyQueued) return true;
    return false;
}

void EngineCore::RunStarts() {
    // The queue is moved out, so a component queued from inside a Start waits for the next
    // RunStarts call instead of growing the list being walked. The entries are handles because one
    // Start may destroy a component further down.
    auto queue = std::move(startQueue);
    startQueue.clear();
    for (auto& h : queue) {
        Component* c = h.get();
        if (!c) continue;
        c->m_startQueued = false;
        if (c->m_started || !c->m_enabledCalled || DestroyQueued(*c)) continue;
        // Set before the call, so a nested pass from inside Start cannot start the component
        // twice.
        c->m_started = true;
        c->Start();
    }
}

void EngineCore::RunSlot(FrameSlot slot, float scaled, float unscaled) {
    int k = static_cast<int>(slot);
    // The local shared pointer keeps the function alive if the hook replaces or clears itself
    // while running. The main hook runs before the count is taken, so a hook it adds to this slot
    // still runs in this pass.
    if (std::shared_ptr<const FrameHook> main = mainHooks[k]) (*main)(scaled, unscaled);
    std::vector<HookEntry>& list = hooks[k];
    if (list.empty()) return;
    ++hookDepth;
    // Hooks added during the walk wait for the next frame; the list may shrink (a reset).
    size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i)
        if (std::shared_ptr<const FrameHook> fn = list[i].fn) (*fn)(scaled, unscaled);
    // Only the outermost walk removes the holes, and it does so in every slot, since a hook may
    // have removed one that belongs to another slot.
    if (--hookDepth == 0 && hookHoles) {
        hookHoles = false;
        for (auto& l : hooks) std::erase_if(l, [](const HookEntry& h) { return !h.fn; });
    }
}

void EngineCore::SetMainHook(FrameSlot slot, FrameHook fn) {
    // An empty function is stored as null, so RunSlot needs to test only the pointer.
    mainHooks[static_cast<int>(slot)] = fn ? std::make_shared<const FrameHook>(std::move(fn)) : nullptr;
}

int EngineCore::AddHook(FrameSlot slot, FrameHook fn, bool persistent) {
    // An entry with no function would be read as a hole left by RemoveHook, so it is refused with
    // id 0.
    if (!fn) {
        Log::Error("A frame hook with no function was refused");
        return 0;
    }
    int id = ++nextHookId;
    hooks[static_cast<int>(slot)].push_back({id, std::make_shared<const FrameHook>(std::move(fn)), persistent});
    return id;
}

bool EngineCore::RemoveHook(int id) {
    for (auto& l : hooks)
        for (size_t i = 0; i < l.size(); ++i) {
            if (l[i].id != id || !l[i].fn) continue;
            // Erasing during a walk would shift the entries: with the walk at index 1, removing
            // entry 0 moves entry 2 to index 1 and the walk would skip it. The entry is blanked
            // instead, and a second removal of the same id returns false.
            if (hookDepth > 0) {
                l[i].fn = nullptr;
                hookHoles = true;
            } else {
                l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return true;
        }
    return false;
}

void EngineCore::Frame(float unscaled) {
    if (unscaled < 0) unscaled = 0;
    frame++;
    // The real clock is advanced before the pause check, so it keeps running while the game is
    // paused.
    realDelta = unscaled;
    realTime += unscaled;
    if (pauseHolds) unscaled = 0;  // paused: the game's clocks stand, the frame still runs
    unscaledDelta = unscaled;
    unscaledTime += unscaled;
    // The cap applies before the scale and leaves unscaledDelta alone: at timeScale 2 a long hitch
    // adds 2 * kMaxDelta to time, while unscaledTime gets the full hitch.
    delta = std::min(unscaled, kMaxDelta) * timeScale;
    time += delta;

    RunStarts();
    accumulator += delta;
    // What is left below one step carries over to the next frame. The small tolerance lets a sum
    // that rounding left just short of a step still count as one. Testing timeScale on each turn
    // ends the loop when a fixed step sets it to 0.
    while (timeScale > 0 && accumulator + 1e-7 >= kFixedDelta) {
        accumulator -= kFixedDelta;
        fixedTime += kFixedDelta;
        inFixed = true;
        ForEachRunning(1, [](Component* c) { c->FixedUpdate(); });
        RunSlot(FrameSlot::Fixed, kFixedDelta, kFixedDelta);
        Routines::RunFixedPass();
        inFixed = false;
    }
    // Components queued during the fixed steps get their Start before the first Update.
    RunStarts();
    ForEachRunning(0, [](Component* c) { c->Update(); });
    Routines::RunUpdatePass();
    RunDelayed();
    RunSlot(FrameSlot::Tween, delta, unscaledDelta);
    RunSlot(FrameSlot::Animation, delta, unscaledDelta);
    ForEachRunning(2, [](Component* c) { c->LateUpdate(); });
    RunSlot(FrameSlot::Draw, delta, unscaledDelta);
    Routines::RunEndOfFramePass();
    // Queued destruction waits until drawing and the end-of-frame routines are done, so these
    // still see the objects.
    ProcessDestroyQueue();
    ProcessSceneOps();
    // Objects that the new scenes' creation steps destroyed go now, not a frame later.
    ProcessDestroyQueue();
    if (livesEnded) SweepTemplates();
    CompactRegistry();
}

void EngineCore::Reset() {
    // Modules drop their state while the old world still stands; a reset from inside
    // their handlers does not raise it again.
    if (!resetting) {
        resetting = true;
        onReset.Invoke();
        resetting = false;
    }
    if (pauseHolds) {
        // Zeroed before the event, so a handler that calls SetPaused works from the released
        // state.
        pauseHolds = 0;
        onPauseChanged.Invoke(false);
    }
    Routines::Clear();
    // No callbacks: this is a teardown of the whole world, not a scene change.
    auto wipe = [&](Scene& s) {
        // EndLives runs over all the roots before the first object is freed.
        for (auto& r : s.m_roots) EndLives(*r);
        s.m_roots.clear();
        s.m_life.End();
    };
    for (auto& s : scenes) wipe(*s);
    scenes.clear();
    wipe(*survivors);
    wipe(*templates);
    MakeInternalScenes();
    active = nullptr;
    building = incoming = nullptr;
    shuttingDown = false;
    templateEntries.clear();
    livesEnded = false;
    for (auto& l : callbackLists) l.clear();
    registryHoles = false;
    pendingLoads.clear();
    pendingUnloads.clear();
    components.clear();
    startQueue.clear();
    destroyObjects.clear();
    destroyComponents.clear();
    timedDestroys.clear();
    delayed.clear();
    time = unscaledTime = fixedTime = realTime = accumulator = 0;
    delta = unscaledDelta = realDelta = 0;
    timeScale = 1;
    frame = 0;
    inFixed = false;
    targetFrameRate = 60;
    quitRequested = quitting = false;
    for (int k = 0; k < kSlots; ++k) {
        mainHooks[k] = nullptr;
        // Persistent hooks outlive a reset; the main hooks and all other hooks do not.
        std::erase_if(hooks[k], [](const HookEntry& h) { return !h.persistent || !h.fn; });
    }
    sceneLoaded.Clear();
    sceneUnloaded.Clear();
    Input::Reset();
}

void EngineCore::SendPause(bool paused) {
    ForEachAwake([&](Component* c) { c->OnApplicationPause(paused); });
}

// Each reason is a bit, and the game runs only when no bit is left. Holding 1 and then 2 gives 3;
// releasing 1 leaves 2 and raises nothing; releasing 2 gives 0 and raises the event with false.
void EngineCore::SetPaused(unsigned reason, bool paused) {
    const bool was = pauseHolds != 0;
    pauseHolds = paused ? pauseHolds | reason : pauseHolds & ~reason;
    const bool now = pauseHolds != 0;
    if (was == now) return;
    onPauseChanged.Invoke(now);
    if (!quitting) SendPause(now);
}

void EngineCore::SendQuit() {
    if (quitting) return;
    // Set before the callbacks, so a quit requested from inside one returns at once. Reset clears
    // it again.
    quitting = true;
    ForEachAwake([](Component* c) { c->OnApplicationQuit(); });
}

void EngineCore::Shutdown() {
    SendQuit();
    shuttingDown = true;
    // Everything is disabled first, then destroyed; callbacks that make objects or
    // load scenes get inert objects that go in a later round.
    for (int round = 0; round < 16; ++round) {
        survivors->m_unloading = true;
        // Deactivating one root may destroy another, so the roots are held by handles.
        std::vector<Handle<GameObject>> roots;
        for (auto& r : survivors->m_roots) roots.emplace_back(r.get());
        for (size_t i = 0; i < scenes.size(); ++i) MarkUnloading(scenes[i].get(), nullptr);
        for (auto& h : roots)
            if (GameObject* g = h.get()) Deactivate(*g);
        pendingLoads.clear();
        pendingUnloads.clear();
        // A round that finds nothing left ends the loop. The limit of 16 stops callbacks that keep
        // making objects; whatever remains then goes in Reset, without callbacks.
        if (scenes.empty() && survivors->m_roots.empty()) break;
        while (!scenes.empty()) DestroyScene(scenes.front().get());
        while (!survivors->m_roots.empty()) DestroyNow(*survivors->m_roots.back());
    }
    Reset();
}

// ---- Engine ----

namespace Engine {

void Reset() {
    ObjectPool::Clear();
    E().Reset();
}
void Frame(float unscaledDelta) { E().Frame(unscaledDelta); }

// The condition is tested before each frame and once more after the last, so maxFrames 0 runs no
// frame and just returns done().
bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        E().Frame(1.0f / 60.0f);
    }
    return done();
}

void RunFrames(int count, float delta) {
    for (int i = 0; i < count; ++i) E().Frame(delta);
}

void SetTweenHook(std::function<void(float, float)> hook) { E().SetMainHook(FrameSlot::Tween, std::move(hook)); }
void SetAnimationHook(std::function<void(float, float)> hook) {
    E().SetMainHook(FrameSlot::Animation, std::move(hook));
}
void SetFixedHook(std::function<void(float)> hook) {
    // Wrapping an empty function would give a lambda that counts as set and throws when called, so
    // the empty case is passed on as null.
    if (!hook) return E().SetMainHook(FrameSlot::Fixed, nullptr);
    E().SetMainHook(FrameSlot::Fixed, [h = std::move(hook)](float fixedDelta, float) { h(fixedDelta); });
}
void SetDrawHook(std::function<void()> hook) {
    if (!hook) return E().SetMainHook(FrameSlot::Draw, nullptr);
    E().SetMainHook(FrameSlot::Draw, [h = std::move(hook)](float, float) { h(); });
}
int AddFrameHook(FrameSlot slot, FrameHook hook, HookLife life) {
    return E().AddHook(slot, std::move(hook), life == HookLife::Persistent);
}
bool RemoveFrameHook(int id) { return E().RemoveHook(id); }
Event<>& OnReset() { return E().onReset; }

void SendApplicationPause(bool paused) { E().SendPause(paused); }
void SendApplicationQuit() { E().SendQuit(); }
void Shutdown() {
    E().Shutdown();
    // Cleared last, so whatever the shutdown callbacks put into the pool goes too.
    ObjectPool::Clear();
}

int ObjectCount() {
    int n = 0;
    E().WalkAll(true, [&](GameObject&) {
        n++;
        return true;
    });
    return n;
}

}  // namespace Engine
