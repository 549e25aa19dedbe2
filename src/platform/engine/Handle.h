#pragma once
// Non-owning references that read as null once the engine has destroyed the object.
#include <memory>

// Every engine object carries one; handles watch it.
class Lifetime {
public:
    Lifetime() : m_token(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}  // a copy is a new object with its own life
    Lifetime& operator=(const Lifetime&) { return *this; }
    std::weak_ptr<const void> Token() const { return m_token; }
    void End() { m_token.reset(); }
    bool Alive() const { return m_token != nullptr; }

private:
    std::shared_ptr<char> m_token;
};

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) {
        if (p) {
            m_token = p->LifeToken();
            m_ptr = p;
        }
    }
    Handle(T& p) : Handle(&p) {}
    template <typename U>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

    T* get() const { return m_token.expired() ? nullptr : m_ptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    std::weak_ptr<const void> m_token;
    T* m_ptr = nullptr;
};
