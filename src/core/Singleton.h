#pragma once
// Base of the long-lived managers: one static lookup instead of references wired in
// scenes. Each manager type T has its own cached instance, lock and quit flag.
#include <mutex>
#include <string>

#include "platform/engine/Engine.h"

template <typename T>
class Singleton : public Behaviour<T> {
public:
    // Nothing once the application is quitting; else the cached live instance, else the
    // first live one in the loaded scenes, else a new one on an object named after T.
    static T* getInstance() {
        if (appIsClosing) return nullptr;
        // Recursive: a creation step may look up its own type (or a manager it creates
        // may look this one up) while the lock is held.
        std::lock_guard<std::recursive_mutex> lock(_syncobj);
        if (T* cached = _instance.get(); cached && Serves(*cached)) return cached;
        _instance = nullptr;
        // Inside its own creation step the new instance is found here: never a second.
        auto all = Object::FindObjectsOfType<T>();
        if (!all.empty()) _instance = all.front();
        if (!_instance) {
            std::string name(Behaviour<T>::ShortTypeName());
            GameObject* obj = GameObject::Find(name);
            // A path lookup would also match "a/b"; the type name never holds '/'.
            if (!obj) obj = &GameObject::Create(name);
            // The component's creation step runs inside AddComponent.
            T& made = obj->template AddComponent<T>();
            if (!_instance) _instance = &made;
        }
        return _instance.get();
    }

    // Process-wide state; the game never clears it, tests that restart the engine do.
    static void ResetStaticStateForTests() {
        std::lock_guard<std::recursive_mutex> lock(_syncobj);
        _instance = nullptr;
        appIsClosing = false;
    }

protected:
    // The base creation step: a second instance removes its object; the survivor stays
    // across scene loads. A manager with its own creation step replaces this one.
    // The engine marks whole roots only, so a manager placed on a child object moves to a
    // root of its own first instead of dragging its parent's tree across loads.
    void Awake() override {
        auto all = Object::FindObjectsOfType<T>();
        if (all.size() > 1) Object::Destroy(this->gameObject());
        else if (this->transform().parent()) this->transform().SetParent(nullptr, true);
        if (!this->transform().parent()) Object::DontDestroyOnLoad(this->gameObject());
    }

    void OnApplicationQuit() override { appIsClosing = true; }

private:
    // An instance in a scene that is unloading (a single load's old scene, alive until the
    // end of the frame) counts as nothing, like a destroyed one.
    static bool Serves(const T& t) {
        const Scene* s = t.gameObject().scene();
        return s && s->isLoaded();
    }

    static inline Handle<T> _instance;
    static inline std::recursive_mutex _syncobj;
    static inline bool appIsClosing = false;
};
