/*
 * Implements the OS memory calls on top of the C heap and mmap. Global, Local and Heap blocks
 * share one set of tables under one mutex, and their public functions are thin wrappers that pass
 * a family to the common helpers. Each helper resolves its handle through data_of, so an unknown
 * pointer or one of another family fails before the heap is touched. Private heaps are mere tags
 * on blocks, which lets HeapDestroy find what it must free. VirtualAlloc and VirtualFree keep
 * their own records under a separate lock.
 */
#include <platform/errors.h>
#include <platform/memory.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Blocks are tracked so that a wrong pointer fails cleanly with
// ERROR_INVALID_HANDLE instead of corrupting the heap.
enum class Family : uint8_t { Global, Local, Heap };

// size is what the caller asked for, also when that was 0 and one byte was really allocated.
struct Block {
  Family family;
  size_t size;
  HANDLE heap = nullptr;  // the private heap that owns a Heap block, if any
};

// The address of this record is the handle the caller gets, so the data can move while the handle
// stays the same.
struct Moveable {
  void* data;
  Family family;
  unsigned locks = 0;
};

// The data of a moveable block has an entry in blocks as well, and its entries in the other two
// maps come and go with it. All three maps are used only while mu is held.
struct Tables {
  std::mutex mu;
  std::unordered_map<void*, Block> blocks;            // data pointer -> block
  std::unordered_map<void*, Moveable*> moveables;     // handle -> moveable
  std::unordered_map<void*, void*> moveable_by_data;  // data pointer -> handle
};

Tables& tables() {
  static Tables* t = new Tables;  // lives until exit: blocks may be freed from static destructors
  return *t;
}

void* raw_alloc(size_t bytes, bool zero) {
  // malloc(0) may return null, which callers would take for a lack of memory, so at least one byte
  // is requested.
  void* p = zero ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  return p;
}

HANDLE alloc_in(Family fam, UINT flags, SIZE_T bytes) {
  void* data = raw_alloc(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto& t = tables();
  std::lock_guard lk(t.mu);
  t.blocks[data] = Block{fam, bytes};
  // A moveable block is known to the caller by its record, a fixed block by its data pointer.
  if (flags & GMEM_MOVEABLE) {
    auto* m = new Moveable{data, fam};
    t.moveables[m] = m;
    t.moveable_by_data[data] = m;
    return m;
  }
  return data;
}

// Resolves a handle or fixed pointer to its data; null when unknown.
void* data_of(Tables& t, HANDLE h, Family fam, Moveable** mv) {
  *mv = nullptr;
  if (auto it = t.moveables.find(h); it != t.moveables.end()) {
    if (it->second->family != fam) return nullptr;
    *mv = it->second;
    return it->second->data;
  }
  // The data pointer of a moveable block is refused here: it must be freed or resized through its
  // handle, or the record would keep pointing at released memory.
  if (auto it = t.blocks.find(h); it != t.blocks.end() && it->second.family == fam &&
                                  !t.moveable_by_data.count(h))
    return h;
  return nullptr;
}

// Returns null on success and the handle itself on failure, as the OS calls do. Freeing null
// succeeds and sets no error.
HANDLE free_in(Family fam, HANDLE h) {
  if (!h) return nullptr;
  auto& t = tables();
  std::lock_guard lk(t.mu);
  Moveable* mv;
  void* data = data_of(t, h, fam, &mv);
  if (!data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return h;
  }
  t.blocks.erase(data);
  if (mv) {
    t.moveables.erase(mv);
    t.moveable_by_data.erase(data);
    delete mv;
  }
  std::free(data);
  return nullptr;
}

HANDLE realloc_in(Family fam, HANDLE h, SIZE_T bytes, UINT flags) {
  auto& t = tables();
  std::lock_guard lk(t.mu);
  Moveable* mv;
  void* data = data_of(t, h, fam, &mv);
  if (!data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Size and owner are read now because the entry is replaced below. Without the owner,
  // HeapDestroy would miss a block that had been resized.
  const size_t old = t.blocks[data].size;
  const HANDLE heap = t.blocks[data].heap;
  void* nd = std::realloc(data, bytes ? bytes : 1);
  // After a failed realloc the old block is still valid, and the tables still describe it.
  if (!nd) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Only the added part is cleared: growing from 10 to 16 bytes zeroes bytes 10 to 15.
  if ((flags & GMEM_ZEROINIT) && bytes > old) std::memset(static_cast<char*>(nd) + old, 0, bytes - old);
  // The old entry must go before the new one is stored. realloc often returns the same address,
  // and the other order would then erase the fresh entry. The same holds for moveable_by_data
  // below.
  t.blocks.erase(data);
  t.blocks[nd] = Block{fam, bytes, heap};
  if (mv) {
    t.moveable_by_data.erase(data);
    t.moveable_by_data[nd] = mv;
    mv->data = nd;
    return mv;
  }
  return nd;
}

LPVOID lock_in(Family fam, HANDLE h) {
  auto& t = tables();
  std::lock_guard lk(t.mu);
  Moveable* mv;
  void* data = data_of(t, h, fam, &mv);
  if (!data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Fixed blocks have no lock count; locking one just returns its address.
  if (mv) ++mv->locks;
  return data;
}

BOOL unlock_in(Family fam, HANDLE h) {
  auto& t = tables();
  std::lock_guard lk(t.mu);
  Moveable* mv;
  void* data = data_of(t, h, fam, &mv);
  if (!data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The count stops at 0. After two locks, the first unlock returns TRUE because one lock remains,
  // and the second returns FALSE.
  if (mv && mv->locks > 0) --mv->locks;
  const BOOL still = mv && mv->locks > 0;
  // FALSE means both fully unlocked and failed, so the error code is reset to let callers tell the
  // two apart.
  SetLastError(NO_ERROR);
  return still;
}

SIZE_T size_in(Family fam, HANDLE h) {
  auto& t = tables();
  std::lock_guard lk(t.mu);
  Moveable* mv;
  void* data = data_of(t, h, fam, &mv);
  if (!data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return t.blocks[data].size;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return alloc_in(Family::Global, flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) { return realloc_in(Family::Global, mem, bytes, flags); }
HGLOBAL GlobalFree(HGLOBAL mem) { return free_in(Family::Global, mem); }
LPVOID GlobalLock(HGLOBAL mem) { return lock_in(Family::Global, mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return unlock_in(Family::Global, mem); }
SIZE_T GlobalSize(HGLOBAL mem) { return size_in(Family::Global, mem); }
HGLOBAL GlobalHandle(LPCVOID p) {
  auto& t = tables();
  std::lock_guard lk(t.mu);
  void* key = const_cast<void*>(p);
  // The data of a moveable block leads back to its handle, while a fixed block is its own handle.
  if (auto it = t.moveable_by_data.find(key); it != t.moveable_by_data.end()) return it->second;
  if (t.blocks.count(key)) return key;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return alloc_in(Family::Local, flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return realloc_in(Family::Local, mem, bytes, flags); }
HLOCAL LocalFree(HLOCAL mem) { return free_in(Family::Local, mem); }
LPVOID LocalLock(HLOCAL mem) { return lock_in(Family::Local, mem); }
BOOL LocalUnlock(HLOCAL mem) { return unlock_in(Family::Local, mem); }
SIZE_T LocalSize(HLOCAL mem) { return size_in(Family::Local, mem); }

// These blocks go straight to the C heap and are not in the tables, so GlobalFree and the like
// reject them. A resize to 0 bytes keeps a block of one byte instead of freeing it.
LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }
LPVOID CoTaskMemRealloc(LPVOID p, SIZE_T bytes) { return std::realloc(p, bytes ? bytes : 1); }
void CoTaskMemFree(LPVOID p) { std::free(p); }

HANDLE GetProcessHeap() {
  // Only the address matters. It is never entered among the private heaps, so HeapDestroy refuses
  // it.
  static int heap_tag;
  return &heap_tag;
}

namespace {
struct PrivateHeaps {
  std::mutex mu;
  std::unordered_set<void*> live;
};
PrivateHeaps& private_heaps() {
  static auto* h = new PrivateHeaps;
  return *h;
}
bool is_private_heap(HANDLE heap) {
  auto& h = private_heaps();
  std::lock_guard lk(h.mu);
  return h.live.count(heap) != 0;
}
}  // namespace

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) {
  // The one-byte allocation gives the heap an address that no other live heap can have.
  auto* tag = new (std::nothrow) char;
  if (!tag) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto& h = private_heaps();
  std::lock_guard lk(h.mu);
  h.live.insert(tag);
  return tag;
}

// Everything still allocated from the heap goes with it, as on the OS: hosts
// hand a heap to a plug-in and drop it whole when the plug-in's work is done.
BOOL HeapDestroy(HANDLE heap) {
  {
    auto& h = private_heaps();
    std::lock_guard lk(h.mu);
    // Taking the tag out first makes a second HeapDestroy of the same heap fail. The tag itself is
    // deleted last, so a new heap cannot get the same address while blocks of the old one are
    // still being freed.
    if (!h.live.erase(heap)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  {
    auto& t = tables();
    std::lock_guard lk(t.mu);
    // No Heap block is moveable, since HeapAlloc never passes GMEM_MOVEABLE, so the other two maps
    // need no cleaning.
    for (auto it = t.blocks.begin(); it != t.blocks.end();) {
      if (it->second.family == Family::Heap && it->second.heap == heap) {
        std::free(it->first);
        it = t.blocks.erase(it);
      } else {
        ++it;
      }
    }
  }
  delete static_cast<char*>(heap);
  return TRUE;
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  void* p = alloc_in(Family::Heap, (flags & HEAP_ZERO_MEMORY) ? GMEM_ZEROINIT : 0, bytes);
  // Blocks from the process heap keep a null owner and are released only one by one.
  if (p && heap && is_private_heap(heap)) {
    auto& t = tables();
    std::lock_guard lk(t.mu);
    t.blocks[p].heap = heap;
  }
  return p;
}
// The heap argument is not needed: realloc_in carries the recorded owner over.
LPVOID HeapReAlloc(HANDLE, DWORD flags, LPVOID p, SIZE_T bytes) {
  return realloc_in(Family::Heap, p, bytes, (flags & HEAP_ZERO_MEMORY) ? GMEM_ZEROINIT : 0);
}
BOOL HeapFree(HANDLE, DWORD, LPVOID p) { return free_in(Family::Heap, p) == nullptr; }
SIZE_T HeapSize(HANDLE, DWORD, LPCVOID p) {
  SIZE_T n = size_in(Family::Heap, const_cast<void*>(p));
  return n ? n : static_cast<SIZE_T>(-1);
}

namespace {

// Released blocks of a moderate size are kept mapped and handed out again,
// cleared, for a request of the same size: a library that makes its tables
// on every load would otherwise pay for fresh pages from the system each
// time, which costs far more than clearing pages the process already has.
constexpr size_t kKeptBlockMost = size_t(1) << 20;
constexpr size_t kKeptTotalMost = size_t(8) << 20;

// A block is in sizes or in kept, never in both, and kept_bytes is the sum of the sizes in kept.
struct PageBlocks {
  std::mutex mu;
  std::unordered_map<void*, size_t> sizes;              // handed out
  std::vector<std::pair<void*, size_t>> kept;           // released, still mapped
  size_t kept_bytes = 0;
};

PageBlocks& page_blocks() {
  static PageBlocks* b = new PageBlocks;  // as tables(): freed blocks may outlive static destructors
  return *b;
}

// A kept block of exactly this size, or null.
void* take_kept(PageBlocks& b, size_t bytes) {
  for (auto it = b.kept.begin(); it != b.kept.end(); ++it) {
    if (it->second != bytes) continue;
    void* p = it->first;
    b.kept.erase(it);
    b.kept_bytes -= bytes;
    return p;
  }
  return nullptr;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD allocation, DWORD protection) {
  // Supports one use only: committed read-write memory at an address the system picks. MEM_RESERVE
  // may be added but changes nothing.
  if (address || bytes == 0 || !(allocation & MEM_COMMIT) || (allocation & ~(MEM_COMMIT | MEM_RESERVE)) ||
      protection != PAGE_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& b = page_blocks();
  try {
    std::unique_lock lk(b.mu);
    if (void* p = take_kept(b, bytes)) {
      b.sizes.emplace(p, bytes);
      // The block now counts as handed out, so no other thread can take it, and the clearing need
      // not hold up others at the lock.
      lk.unlock();
      std::memset(p, 0, bytes);
      return p;
    }
    lk.unlock();
    // Mapped without the lock, as the system call may be slow. Anonymous pages arrive zeroed and
    // need no clearing.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    lk.lock();
    try {
      b.sizes.emplace(p, bytes);
    } catch (const std::bad_alloc&) {
      // Without an entry in sizes the block could never be released, so it is unmapped before the
      // outer handler reports the failure.
      munmap(p, bytes);
      throw;
    }
    return p;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD free_type) {
  // A release covers the whole block, whose length comes from sizes, so the caller must pass 0.
  if (!address || bytes != 0 || free_type != MEM_RELEASE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& b = page_blocks();
  size_t size = 0;
  {
    std::lock_guard lk(b.mu);
    auto it = b.sizes.find(address);
    // Only the exact start address of a block is found; a pointer into its middle or a second
    // release ends here.
    if (it == b.sizes.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    size = it->second;
    b.sizes.erase(it);
    // Both limits must hold: with 7.5 MiB already kept, a block of 1 MiB would make 8.5 MiB and is
    // unmapped instead.
    if (size <= kKeptBlockMost && b.kept_bytes + size <= kKeptTotalMost) {
      try {
        b.kept.emplace_back(address, size);
        b.kept_bytes += size;
        return TRUE;
      } catch (const std::bad_alloc&) {
        // Not kept: given back below.
      }
    }
  }
  munmap(address, size);
  return TRUE;
}

void SecureZeroMemory(void* p, SIZE_T bytes) {
  // A plain memset of memory that is not read again may be optimized away; explicit_bzero is not.
  if (p && bytes) explicit_bzero(p, bytes);
}

void platform::prepare_pages_for_writing(void* p, size_t bytes) {
  if (!p || bytes == 0) return;
  const long size = sysconf(_SC_PAGESIZE);
  const uintptr_t page = size > 0 ? static_cast<uintptr_t>(size) : 4096;
  const uintptr_t from = reinterpret_cast<uintptr_t>(p);
  const uintptr_t end = from + bytes;
  // madvise needs a start on a page boundary. With 4096-byte pages, 0x200 bytes from 0x1F00 give
  // first 0x1000 and end 0x2100; the loop below would touch 0x1F00 and 0x2000.
  const uintptr_t first = from & ~(page - 1);
#ifdef MADV_POPULATE_WRITE
  if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0) return;
#endif
  // A kernel without that request: write each page once, its own value back.
  for (uintptr_t at = from; at < end; at = (at & ~(page - 1)) + page)
    std::atomic_ref<unsigned char>(*reinterpret_cast<unsigned char*>(at)).fetch_or(0, std::memory_order_relaxed);
}
