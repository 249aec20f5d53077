// The one way a library binds a peer library of the package: each peer's
// header lists its exports once, as X(name, result, (parameters)), and these
// macros make from that list the export's function type (`<name>Fn`), a slot
// for it, and the loader that binds every slot by name. The exporting
// library static_asserts each export against its `<name>Fn`, so a caller's
// pointer always has the type of the function it calls.
#pragma once

#include <platform/loader.h>
#include <platform/types.h>

#include <string_view>
#include <utility>

#define PEER_EXPORT_TYPE(name, result, params) using name##Fn = result(*) params;
#define PEER_EXPORT_SLOT(name, result, params) name##Fn name = nullptr;
#define PEER_EXPORT_BIND(name, result, params) calls.name = GetProcAddressAs<name##Fn>(module, #name);
#define PEER_EXPORT_VISIT(name, result, params) visit(std::string_view(#name), name != nullptr);

// The slots of a peer's export list and its loader, inside `struct Calls`.
#define PEER_CALLS(list)                                                    \
  list(PEER_EXPORT_SLOT)                                                    \
  /* Binds every export by name; a missing one (or a null module) leaves */ \
  /* its slot null, and callers test the slot before calling. */            \
  static Calls bind(HMODULE module) {                                       \
    Calls calls;                                                            \
    if (module) {                                                           \
      list(PEER_EXPORT_BIND)                                                \
    }                                                                       \
    return calls;                                                           \
  }                                                                         \
  /* visit(name, bound) for every slot, in list order. */                   \
  template <class Visit>                                                    \
  void each(Visit&& visit) const {                                          \
    list(PEER_EXPORT_VISIT)                                                 \
  }

namespace peers {

// A peer library held for as long as its bound exports are called.
template <class Calls>
class Loaded {
 public:
  Loaded() = default;
  explicit Loaded(UniqueHModule module) : module_(std::move(module)), calls_(Calls::bind(module_.get())) {}

  explicit operator bool() const { return module_.get() != nullptr; }
  HMODULE module() const { return module_.get(); }
  const Calls& calls() const { return calls_; }
  const Calls* operator->() const { return &calls_; }

 private:
  UniqueHModule module_;
  Calls calls_;
};

}  // namespace peers
