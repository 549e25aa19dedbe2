/*
 * Holds the component's side of enabling, coroutines and named messages, mostly by passing the
 * call on to EngineCore or Routines. Message handlers live in a per-component list of names and
 * functions, which Answer fills, Answers queries and Receive calls.
 */
#include "platform/engine/EngineCore.h"

// ---- Component ----

Component::~Component() = default;

void Component::SetEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    // Before Awake, or on an inactive object, only the flag changes; the engine reads it when the
    // object is activated.
    if (!m_awoken || !m_gameObject || !m_gameObject->activeInHierarchy()) return;
    if (on) E().EnableComponent(this);
    else E().DisableComponent(this);
}

bool Component::isActiveAndEnabled() const { return m_enabled && m_gameObject && m_gameObject->activeInHierarchy(); }

Coroutine Component::StartCoroutine(std::string name, Routine routine) {
    return Routines::Start(this, std::move(name), std::move(routine));
}
void Component::StopCoroutine(const std::string& name) { Routines::Stop(this, name); }
void Component::StopAllCoroutines() { Routines::StopAll(this); }
bool Component::IsRoutineRunning(const std::string& name) const { return Routines::IsRunning(this, name); }

bool Component::Answers(std::string_view method) const {
    for (auto& [n, fn] : m_answers)
        if (n == method) return true;
    return false;
}

void Component::Receive(std::string_view method, const MessageArg& arg) {
    for (auto& [n, fn] : m_answers)
        if (n == method) {
            auto copy = fn;  // the handler may register more answers
            copy(arg);
            return;
        }
}

// One handler per name: a second registration replaces the first and keeps its place in the list.
void Component::Answer(std::string method, std::function<void(const MessageArg&)> fn) {
    for (auto& [n, f] : m_answers)
        if (n == method) {
            f = std::move(fn);
            return;
        }
    m_answers.emplace_back(std::move(method), std::move(fn));
}

std::unique_ptr<Component> Component::Clone() const {
    Log::Error("Component {} cannot be copied", TypeName());
    return nullptr;
}
