/*
 * Keeps a log of the calls made to the publisher classes and sends their delayed answers back into
 * the scene. Record appends to a mutex-guarded list, read through Calls and CallsOf. Answer is
 * independent of that list: it schedules a real-time callback that looks up its receiver only when
 * it fires. The network state is an atomic override in front of a setting.
 */
#include "platform/android/PublisherLayer.h"

#include <fmt/ranges.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"

namespace PublisherLayer {
namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<PublisherCall> calls;
};

Recorder& State() {
    static Recorder r;
    return r;
}

std::atomic<int> g_networkOverride{-1};

}  // namespace

// Logging comes first because the strings are moved into the list afterwards; it also keeps the
// log write outside the lock.
void Record(std::string cls, std::string method, std::vector<std::string> args) {
    Log::Info("{}.{}({})", cls, method, fmt::join(args, ", "));
    Recorder& r = State();
    std::lock_guard lock(r.mutex);
    r.calls.push_back({std::move(cls), std::move(method), std::move(args)});
}

std::vector<PublisherCall> Calls() {
    Recorder& r = State();
    std::lock_guard lock(r.mutex);
    return r.calls;
}

void ClearCalls() {
    Recorder& r = State();
    std::lock_guard lock(r.mutex);
    r.calls.clear();
}

std::vector<PublisherCall> CallsOf(std::string_view cls, std::string_view method) {
    std::vector<PublisherCall> out;
    // Filters a copy, so the lock is already released while the names are compared.
    for (auto& c : Calls())
        if (c.cls == cls && c.method == method) out.push_back(c);
    return out;
}

bool NetworkReachable() {
    int over = g_networkOverride.load();
    return over >= 0 ? over != 0 : Settings::GetBool("android.network", true);
}

// Folds the input to three states: -5 is stored as -1, 7 as 1.
void SetNetworkReachable(int reachable) { g_networkOverride.store(reachable < 0 ? -1 : (reachable ? 1 : 0)); }

void Answer(std::string objectName, std::string method, std::string text, float realSeconds) {
    // Not tied to an owner: the Java layer outlives every scene. The receiver is found by
    // name when the answer is due, so a destroyed one is never called.
    Time::DelayedCall(
        realSeconds < 0 ? 0 : realSeconds,
        [objectName = std::move(objectName), method = std::move(method), text = std::move(text)] {
            GameObject* target = GameObject::Find(objectName);
            if (!target) {
                Log::Warning("Android layer: no object \"{}\" to answer {}; the answer is dropped", objectName,
                             method);
                return;
            }
            SendMessage(*target, method, text);
        },
        /*realtime=*/true);
}

}  // namespace PublisherLayer
