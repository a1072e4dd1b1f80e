#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

// A reference to a scene object or component that reads as null once the thing
// it names has been destroyed. The game holds these, never owning pointers. A
// pointer got from a Ref is as good as any other (see Component's lifetime note);
// main thread only.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& owner) : weak_(owner), raw_(owner.get()) {}
    Ref(std::weak_ptr<T> weak, T* raw) : weak_(std::move(weak)), raw_(raw) {}

    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : weak_(other.weak()), raw_(other.get()) {}

    T* get() const { return weak_.expired() ? nullptr : raw_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        weak_.reset();
        raw_ = nullptr;
    }

    const std::weak_ptr<T>& weak() const { return weak_; }

    template <class U>
    bool operator==(const Ref<U>& other) const {
        return get() == other.get();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    std::weak_ptr<T> weak_;
    T* raw_ = nullptr;
};

} // namespace engine
