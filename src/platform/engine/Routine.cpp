#include "platform/engine/Routine.h"

#include <vector>

#include "platform/base/Log.h"
#include "platform/engine/Engine.h"

struct RoutineTask {
    Component* owner = nullptr;
    std::weak_ptr<const void> ownerToken;
    std::string name;
    Routine::Handle root;
    std::coroutine_handle<> current;
    WaitKind wait = WaitKind::None;
    double waitStart = 0;
    int waitFrame = 0;
    float seconds = 0;
    std::function<bool()> predicate;
    unsigned long long waitSeq = 0;
    bool done = false;      // ran to its end
    bool stopped = false;   // stopped from outside, or its owner went away
    bool running = false;   // inside resume() right now
    bool finished = false;  // frame destroyed, slot to be dropped
    std::shared_ptr<bool> doneFlag = std::make_shared<bool>(false);
};

// The scheduler keeps a count of running routines on each component to skip stops quickly.
struct RoutineAccess {
    static int& Count(Component* c) { return c->m_routineCount; }
};

namespace {

struct Scheduler {
    std::vector<std::unique_ptr<RoutineTask>> tasks;
    unsigned long long passSeq = 1;
    int passDepth = 0;
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

void Finish(RoutineTask& t) {
    if (t.finished) return;
    t.finished = true;
    *t.doneFlag = true;
    if (!t.ownerToken.expired() && t.owner) RoutineAccess::Count(t.owner)--;
    Routine::Handle root = t.root;
    t.root = {};
    t.current = {};
    t.predicate = nullptr;
    if (root) root.destroy();  // also destroys nested routines held in its frame
}

void Resume(RoutineTask& t) {
    t.wait = WaitKind::None;
    if (!t.current) {
        Finish(t);
        return;
    }
    t.running = true;
    t.current.resume();
    t.running = false;
    if (t.done || t.stopped) Finish(t);
}

// The predicate may stop its own routine (by name or by deactivating the owner): it is
// kept alive while it runs, and the stop takes effect once it returns.
bool CheckPredicate(RoutineTask& t) {
    if (!t.predicate) return true;
    std::function<bool()> pred = std::move(t.predicate);
    t.running = true;
    bool ok = pred();
    t.running = false;
    if (t.stopped || t.finished) {
        Finish(t);
        return false;
    }
    t.predicate = std::move(pred);
    return ok;
}

void Compact() {
    if (S().passDepth > 0) return;
    std::erase_if(S().tasks, [](const std::unique_ptr<RoutineTask>& t) { return t->finished; });
}

void StopTask(RoutineTask& t) {
    if (t.finished) return;
    t.stopped = true;
    if (!t.running) Finish(t);
}

template <typename Ready>
void RunPass(Ready ready) {
    Scheduler& s = S();
    unsigned long long seq = ++s.passSeq;
    s.passDepth++;
    size_t count = s.tasks.size();  // routines started during the pass wait for the next one
    for (size_t i = 0; i < count && i < s.tasks.size(); ++i) {
        RoutineTask& t = *s.tasks[i];
        if (t.finished || t.running || t.waitSeq >= seq) continue;
        if (t.ownerToken.expired()) {
            StopTask(t);
            continue;
        }
        if (ready(t) && !t.finished && !t.stopped) Resume(t);
    }
    s.passDepth--;
    Compact();
}

}  // namespace

// ---- Routine ----

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // A stopped routine (an exception in a nested step, or a stop from inside it) does
    // not hand back to its parent: the whole routine ends.
    if (p.continuation && !(p.task && p.task->stopped)) {
        if (p.task) p.task->current = p.continuation;
        return p.continuation;
    }
    if (p.continuation) return std::noop_coroutine();
    if (p.task) p.task->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine {} ended by an exception: {}", task ? task->name : std::string(), e.what());
    } catch (...) {
        Log::Error("Routine {} ended by an exception", task ? task->name : std::string());
    }
    if (task) task->stopped = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = m_handle.promise();
    child.task = parent.promise().task;
    child.continuation = parent;
    if (child.task) child.task->current = m_handle;
    return m_handle;
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineTask* t = h.promise().task;
    if (!t) return;
    t->wait = kind;
    t->seconds = seconds;
    t->predicate = std::move(predicate);
    t->waitStart = kind == WaitKind::SecondsRealtime ? Time::unscaledTime() : Time::time();
    t->waitSeq = S().passSeq;
    t->waitFrame = Time::frameCount();
}

// ---- engine side ----

namespace Routines {

Coroutine Start(Component* owner, std::string name, Routine routine) {
    if (!routine.valid()) return Coroutine();
    if (!owner || !owner->gameObject().activeInHierarchy()) {
        Log::Warning("Coroutine {} couldn't be started because the game object '{}' is inactive!", name,
                     owner ? owner->gameObject().name() : std::string("?"));
        return Coroutine();
    }
    auto task = std::make_unique<RoutineTask>();
    RoutineTask& t = *task;
    t.owner = owner;
    t.ownerToken = owner->LifeToken();
    t.name = std::move(name);
    t.root = routine.release();
    t.root.promise().task = &t;
    t.current = t.root;
    t.waitSeq = S().passSeq;
    RoutineAccess::Count(owner)++;
    Coroutine handle(t.doneFlag);
    S().tasks.push_back(std::move(task));
    Resume(t);  // the first part runs now
    Compact();
    return handle;
}

void Stop(Component* owner, const std::string& name) {
    if (!owner || RoutineAccess::Count(owner) == 0) return;
    for (auto& t : S().tasks)
        if (t->owner == owner && !t->finished && t->name == name && !t->ownerToken.expired()) StopTask(*t);
    Compact();
}

void StopAll(Component* owner) {
    if (!owner || RoutineAccess::Count(owner) == 0) return;
    for (auto& t : S().tasks)
        if (t->owner == owner && !t->finished) StopTask(*t);
    Compact();
}

bool IsRunning(const Component* owner, const std::string& name) {
    for (auto& t : S().tasks)
        if (t->owner == owner && !t->finished && !t->stopped && t->name == name && !t->ownerToken.expired()) return true;
    return false;
}

int RunningCount() {
    int n = 0;
    for (auto& t : S().tasks)
        if (!t->finished && !t->stopped) n++;
    return n;
}

void RunFixedPass() {
    RunPass([](RoutineTask& t) { return t.wait == WaitKind::FixedStep; });
}

void RunUpdatePass() {
    int frame = Time::frameCount();
    RunPass([frame](RoutineTask& t) {
        if (t.waitFrame >= frame) return false;  // entered in this frame: not before the next
        switch (t.wait) {
            case WaitKind::NextFrame: return true;
            case WaitKind::Seconds: return Time::time() - t.waitStart >= t.seconds;
            case WaitKind::SecondsRealtime: return Time::unscaledTime() - t.waitStart >= t.seconds;
            case WaitKind::Until: return CheckPredicate(t);
            default: return false;
        }
    });
}

void RunEndOfFramePass() {
    RunPass([](RoutineTask& t) { return t.wait == WaitKind::EndOfFrame; });
}

void Clear() {
    auto& tasks = S().tasks;
    for (auto& t : tasks) {
        t->ownerToken.reset();  // owners may be gone already: do not touch them
        if (!t->running) Finish(*t);
    }
    tasks.clear();
}

}  // namespace Routines
