#pragma once
// Values kept by the application for its whole life, one per type. Thread-safe.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace trellis {

// The readable name of a type, for messages.
std::string type_name(const std::type_info& type);

// Aborts the process with the message that the state of `type` is missing.
[[noreturn]] void fatal_missing_state(const std::type_info& type);

class StateRegistry {
 public:
  // Keeps `value` unless a value of the same type is kept already; then `value` is discarded and
  // the answer is false.
  template <class T>
  bool manage(T value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (!inserted) return false;
    it->second = std::make_shared<T>(std::move(value));
    return true;
  }

  // Constructs the value in place (for types that cannot move, such as ones holding locks), unless
  // a value of the type is kept already; then nothing is constructed and the answer is false.
  template <class T, class... Args>
  bool emplace(Args&&... args) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (!inserted) return false;
    it->second = std::make_shared<T>(std::forward<Args>(args)...);
    return true;
  }

  // The kept value; null when none. Values are never removed, so the pointer stays valid.
  template <class T>
  T* try_get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // The kept value; a missing value is a programming error and fatal, naming the type.
  template <class T>
  T& get() const {
    if (T* value = try_get<T>()) return *value;
    fatal_missing_state(typeid(T));
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace trellis
