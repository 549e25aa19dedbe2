#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the engine's frame.
//
//   Routine Enemy::Fire() { co_await WaitForSeconds(0.5f); ... }
//   StartCoroutine("Fire", Fire());
//
// Resume order within one frame (documented, tests rely on it):
//   1. after each fixed step: routines waiting for a fixed step;
//   2. after Update: routines waiting for the next frame, for seconds (scaled or real)
//      and for a predicate;
//   3. after drawing: routines waiting for the end of the frame.
// Within a pass, routines resume in the order they were started. A routine runs its
// first part synchronously inside StartCoroutine. A frame wait (next frame, seconds,
// also 0, a predicate) never completes in the frame in which it was entered, wherever it
// was entered (Update, Start, a callback, a fixed step). An end-of-frame wait completes
// at the end of the frame it was entered in unless it was entered in that very pass; a
// fixed-step wait after the next fixed step (a later step of the same frame counts).
// A routine stopped (by name, or by deactivating its owner) from inside its own
// predicate ends there. An exception in a nested routine ends the whole routine.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>

class Component;
struct RoutineTask;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(m_handle); }
    Handle release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }

    // co_await on a Routine runs it as a nested step of the awaiting routine.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle m_handle;
};

// What a started routine is waiting for.
enum class WaitKind { None, NextFrame, FixedStep, EndOfFrame, Seconds, SecondsRealtime, Until };

struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
inline WaitAwaiter WaitForFixedUpdate() { return {WaitKind::FixedStep, 0, {}}; }
inline WaitAwaiter WaitForEndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
inline WaitAwaiter WaitForSeconds(float s) { return {WaitKind::Seconds, s, {}}; }
inline WaitAwaiter WaitForSecondsRealtime(float s) { return {WaitKind::SecondsRealtime, s, {}}; }
inline WaitAwaiter WaitUntil(std::function<bool()> p) { return {WaitKind::Until, 0, std::move(p)}; }
inline WaitAwaiter WaitWhile(std::function<bool()> p) {
    return {WaitKind::Until, 0, [p = std::move(p)] { return !p(); }};
}

// A started routine, as StartCoroutine returns it. Reads as done once it ended or stopped.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<bool> done) : m_done(std::move(done)) {}
    bool done() const { return !m_done || *m_done; }
    // co_await StartCoroutine(...) waits until that routine has ended.
    WaitAwaiter Wait() const {
        auto d = m_done;
        return WaitUntil([d] { return !d || *d; });
    }

private:
    std::shared_ptr<bool> m_done;
};

namespace Routines {
// Engine side: start, stop and drive the routines.
Coroutine Start(Component* owner, std::string name, Routine routine);
void Stop(Component* owner, const std::string& name);
void StopAll(Component* owner);
bool IsRunning(const Component* owner, const std::string& name);
int RunningCount();
void RunFixedPass();
void RunUpdatePass();
void RunEndOfFramePass();
void Clear();  // destroys every routine (engine reset)
}  // namespace Routines
