// The type-keyed application-state registry: at most one value per type, registered before
// the application is built and reachable from every callback afterwards.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace pravela::shell {

class StateRegistry {
 public:
  // False when a value of this type is already registered (the first one stays).
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    return values_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // Null when no value of this type was registered.
  template <class T>
  T* get() const {
    auto found = values_.find(std::type_index(typeid(T)));
    return found == values_.end() ? nullptr : static_cast<T*>(found->second.get());
  }

 private:
  // Written only before the application runs, read-only afterwards: no lock needed.
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace pravela::shell
