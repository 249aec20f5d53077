// HandleTable<T, H>: the one table of live objects behind typed handles, for
// kernel objects, GDI objects, device contexts, windows, property sheet pages
// and image lists.
//
// Each table hands out handles from a range of its own (kHandleRange* below,
// each wide enough that no process uses one up), so a handle of one kind is
// never taken for a live object of another, and a handle is never given out
// twice. Handles stay below 2^31, as 32-bit code may keep them in a LONG. A
// stale or made-up handle is refused: find_or_fail sets the table's error
// (the area's: ERROR_INVALID_HANDLE, ERROR_INVALID_WINDOW_HANDLE, ...).
// Objects are held by shared_ptr, so a call that found one keeps it alive
// while another thread removes it; remove hands the object back, and the
// caller lets it go after the table's lock is released.
//
// Lock order of the platform, outermost first:
//   1. the loader lock (loader/): library entry points run under it and may
//      call into any area;
//   2. the areas' own locks, each held only for its area's bookkeeping and
//      for calls down the layers (scripts/check-layers.sh), never while a
//      window procedure, hook, observer, entry point or another library's
//      COM object runs; so two of them nest only downward, as a print
//      handle's document lock (spooler/) over the store's lock (registry/).
//      The one callback run under a lock is the store's write observer, a
//      test aid, which must not call the store;
//   3. these tables' locks: leaves, under which nothing runs but the table's
//      own bookkeeping, so they may be taken while any other lock is held.
#pragma once

#include <platform/errors.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

// The first handle of each table.
inline constexpr uintptr_t kHandleRangeKernel = 0x10000000;
inline constexpr uintptr_t kHandleRangeWindows = 0x20000000;
inline constexpr uintptr_t kHandleRangeGdiObjects = 0x30000000;
inline constexpr uintptr_t kHandleRangeIcons = 0x40000000;
inline constexpr uintptr_t kHandleRangeDcs = 0x50000000;
inline constexpr uintptr_t kHandleRangeSheetPages = 0x60000000;
inline constexpr uintptr_t kHandleRangeImageLists = 0x70000000;

template <class T, class H>
class HandleTable {
 public:
  // Handles first, first + step, ... (step keeps the low bits clear, as
  // the OS's handles have them).
  HandleTable(uintptr_t first, DWORD error, uintptr_t step = 4) : next_(first), step_(step), error_(error) {}
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  H add(std::shared_ptr<T> object) {
    std::lock_guard lk(mu_);
    const uintptr_t h = next_;
    next_ += step_;
    objects_.emplace(h, std::move(object));
    return reinterpret_cast<H>(h);
  }
  // The object behind h, or null.
  std::shared_ptr<T> find(H h) const {
    std::lock_guard lk(mu_);
    auto it = objects_.find(reinterpret_cast<uintptr_t>(h));
    return it == objects_.end() ? nullptr : it->second;
  }
  // The same, with the table's error set when h is no live handle.
  std::shared_ptr<T> find_or_fail(H h) const {
    auto object = find(h);
    if (!object) SetLastError(error_);
    return object;
  }
  // Takes h out of the table and hands its object back (null when h is no
  // live handle); the object goes when the caller and the last user let go.
  std::shared_ptr<T> remove(H h) {
    return remove_if(h, [](const T&) { return true; }).second;
  }
  // The same when take(object) agrees, decided under the table's lock (take
  // must not call back into the table). Answers whether h was live, and the
  // object when it was taken out.
  template <class Take>
  std::pair<bool, std::shared_ptr<T>> remove_if(H h, Take take) {
    std::lock_guard lk(mu_);
    auto it = objects_.find(reinterpret_cast<uintptr_t>(h));
    if (it == objects_.end()) return {false, nullptr};
    if (!take(*it->second)) return {true, nullptr};
    std::shared_ptr<T> object = std::move(it->second);
    objects_.erase(it);
    return {true, std::move(object)};
  }
  // The live handles and their objects at this moment, in the order they
  // were given out.
  std::vector<std::pair<H, std::shared_ptr<T>>> snapshot() const {
    std::vector<std::pair<H, std::shared_ptr<T>>> out;
    {
      std::lock_guard lk(mu_);
      out.reserve(objects_.size());
      for (const auto& [h, object] : objects_) out.emplace_back(reinterpret_cast<H>(h), object);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return reinterpret_cast<uintptr_t>(a.first) < reinterpret_cast<uintptr_t>(b.first);
    });
    return out;
  }
  DWORD error() const { return error_; }

 private:
  mutable std::mutex mu_;
  std::unordered_map<uintptr_t, std::shared_ptr<T>> objects_;
  uintptr_t next_;
  const uintptr_t step_;
  const DWORD error_;
};
