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
        std::lock_guard<std::mutex> lock(_syncobj);
        if (T* cached = _instance.get()) return cached;
        auto all = Object::FindObjectsOfType<T>();
        if (!all.empty()) _instance = all.front();
        if (!_instance) {
            std::string name(Behaviour<T>::ShortTypeName());
            GameObject* obj = GameObject::Find(name);
            // A path lookup would also match "a/b"; the type name never holds '/'.
            if (!obj) obj = &GameObject::Create(name);
            // The component's creation step runs inside AddComponent.
            _instance = &obj->template AddComponent<T>();
        }
        return _instance.get();
    }

    // Process-wide state; the game never clears it, tests that restart the engine do.
    static void ResetStaticStateForTests() {
        std::lock_guard<std::mutex> lock(_syncobj);
        _instance = nullptr;
        appIsClosing = false;
    }

protected:
    // The base creation step: a second instance removes its object; the survivor stays
    // across scene loads. A manager with its own creation step replaces this one.
    void Awake() override {
        auto all = Object::FindObjectsOfType<T>();
        if (all.size() > 1) Object::Destroy(this->gameObject());
        Object::DontDestroyOnLoad(this->gameObject());
    }

    void OnApplicationQuit() override { appIsClosing = true; }

private:
    static inline Handle<T> _instance;
    static inline std::mutex _syncobj;
    static inline bool appIsClosing = false;
};
