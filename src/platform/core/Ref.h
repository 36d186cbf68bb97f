// Ref<T>: a handle to a scene object or component that knows when its target has been destroyed.
#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/Errors.h"

namespace sky {

/// Shared by a tracked thing and every Ref to it; outlives the target.
struct LifeState {
  bool alive = true;
  std::string label;  ///< "Type 'object'", kept for messages after destruction
};

/// Base of everything a Ref can point at.
class Tracked {
 public:
  Tracked() : life_(std::make_shared<LifeState>()) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { life_->alive = false; }
  /// False once destroyed.
  bool alive() const { return life_->alive; }
  const std::shared_ptr<LifeState>& lifeState() const { return life_; }

 protected:
  std::shared_ptr<LifeState> life_;
};

[[noreturn]] void throwMissingObject(const LifeState* life, const char* what);

/// A reference to a T; dereferencing it when empty or destroyed raises MissingObjectError.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->lifeState() : nullptr) {}
  Ref(T& p) : ptr_(&p), life_(p.lifeState()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.rawPointer()), life_(o.lifeState()) {}

  /// The target, or an error naming it when it is gone.
  T* get() const {
    if (!ptr_ || !life_ || !life_->alive) throwMissingObject(life_.get(), typeLabel());
    return ptr_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  /// The target, or nullptr when empty or destroyed.
  T* tryGet() const noexcept { return ptr_ && life_ && life_->alive ? ptr_ : nullptr; }
  /// True while the target is alive.
  explicit operator bool() const noexcept { return tryGet() != nullptr; }
  /// True when never set (or set to null).
  bool empty() const noexcept { return ptr_ == nullptr; }
  void reset() { ptr_ = nullptr; life_.reset(); }

  T* rawPointer() const noexcept { return ptr_; }
  const std::shared_ptr<LifeState>& lifeState() const noexcept { return life_; }
  /// The same target: the same address and the same life, so a new object made where a destroyed one
  /// lived is not the destroyed one's Ref.
  bool operator==(const Ref& o) const noexcept { return ptr_ == o.ptr_ && life_ == o.life_; }
  bool operator==(const T* p) const noexcept { return p ? ptr_ == p && life_ == p->lifeState() : ptr_ == nullptr; }

 private:
  static const char* typeLabel() {
    if constexpr (requires { T::TypeName; }) return T::TypeName;
    else return "object";
  }
  T* ptr_ = nullptr;
  std::shared_ptr<LifeState> life_;
};

}  // namespace sky
