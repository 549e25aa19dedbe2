/*
 * Delivers a message by method name to the components that answer it, on one object or down its
 * tree. Both public calls go through Deliver, which collects the receivers, then calls them, and
 * returns whether any were found. An inactive object is skipped with everything below it.
 */
#include "platform/engine/EngineCore.h"

// ---- messages ----

namespace {
void CollectReceivers(GameObject& g, std::string_view method, bool deep, std::vector<Handle<Component>>& out) {
    if (!g.activeInHierarchy()) return;
    for (auto& c : g.components())
        if (c->Answers(method)) out.emplace_back(c.get());
    if (!deep) return;
    Transform& t = g.transform();
    for (int i = 0; i < t.childCount(); ++i) CollectReceivers(t.GetChild(i)->gameObject(), method, deep, out);
}

bool Deliver(GameObject& target, std::string_view method, const MessageArg& arg, SendMessageOptions options,
             bool deep, const char* what) {
    std::vector<Handle<Component>> receivers;
    // Receivers are gathered before the first call, so a handler that adds components or children
    // does not disturb the walk. One gone by its turn is skipped but still counts.
    CollectReceivers(target, method, deep, receivers);
    for (auto& h : receivers)
        if (Component* c = h.get()) c->Receive(method, arg);
    if (receivers.empty() && options == SendMessageOptions::RequireReceiver)
        Log::Error("{} {} has no receiver! (object {})", what, method, target.name());
    return !receivers.empty();
}
}  // namespace

bool SendMessage(GameObject& target, std::string_view method, MessageArg arg, SendMessageOptions options) {
    return Deliver(target, method, arg, options, false, "SendMessage");
}

bool BroadcastMessage(GameObject& root, std::string_view method, MessageArg arg, SendMessageOptions options) {
    return Deliver(root, method, arg, options, true, "BroadcastMessage");
}
