// RegOpenKeyExW & co. over the platform store.
#include "key_path.h"
#include "registry_store.h"

#include <platform/boundary.h>
#include <platform/handles.h>
#include <platform/registry.h>
#include <platform/root.h>
#include <platform/identity.h>
#include <platform/users.h>
#include <platform/text.h>

#include <cstring>
#include <functional>
#include <optional>

namespace platform {
namespace {

using store::KeyId;
using store::Txn;

// The object behind an opened key handle. An id is only a row number and could name a different
// key in another database, so it is stored with the store generation it was read under.
struct RegKeyObject : KernelObject {
  uint64_t generation = 0;
  KeyId id = 0;
  REGSAM access = 0;
};

// What a handle stands for, settled before the transaction starts (the
// current user's SID needs a store call of its own).
struct KeyRef {
  enum class Kind { Machine, Users, CurrentUser, Opened } kind = Kind::Opened;
  std::u16string sid;  // CurrentUser
  KeyId id = 0;        // Opened
  REGSAM access = KEY_ALL_ACCESS;
};

// Any one of these bits makes an open require write permission on the key. KEY_ALL_ACCESS contains
// them, so a user who is not an administrator can open a machine key with KEY_READ but not with
// KEY_ALL_ACCESS.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

LONG fail(const Error& e) { return static_cast<LONG>(e.win32_code()); }

Result<KeyRef> key_ref(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return KeyRef{KeyRef::Kind::Machine, {}, 0, KEY_ALL_ACCESS};
  if (key == HKEY_USERS) return KeyRef{KeyRef::Kind::Users, {}, 0, KEY_ALL_ACCESS};
  if (key == HKEY_CURRENT_USER) {
    // The hive of the process's user, as the OS maps it; impersonation does
    // not move it (code that wants the impersonated user's hive opens
    // HKEY_USERS\<SID> from the thread token).
    auto user = user_info(current_user_name());
    if (!user) return user.error();
    return KeyRef{KeyRef::Kind::CurrentUser, user->sid, 0, KEY_ALL_ACCESS};
  }
  if (key == HKEY_CLASSES_ROOT || !key) return Error::win32(ERROR_INVALID_HANDLE, "registry: unsupported key");
  // The cast gives null both for an unknown handle and for a handle of another kind of object.
  auto obj = std::dynamic_pointer_cast<RegKeyObject>(lookup_handle_object(key));
  if (!obj) return Error::win32(ERROR_INVALID_HANDLE, "registry: not a key handle");
  // generation() first opens the database of the current root, so a changed root is noticed here,
  // before the old id is used.
  if (obj->generation != store::Store::generation())
    return Error::win32(ERROR_KEY_DELETED, "registry: the key belongs to another root");
  KeyRef r;
  r.kind = KeyRef::Kind::Opened;
  r.id = obj->id;
  r.access = obj->access;
  return r;
}

// Turns the reference into a key id inside the running transaction. The predefined roots are
// looked up by name each time, as only an opened key carries an id.
Result<KeyId> resolve(Txn& txn, const KeyRef& ref) {
  switch (ref.kind) {
    case KeyRef::Kind::Machine:
      return txn.hive(store::Hive::Machine);
    case KeyRef::Kind::Users:
      return txn.hive(store::Hive::Users);
    case KeyRef::Kind::CurrentUser: {
      auto users = txn.hive(store::Hive::Users);
      if (!users) return users.error();
      return txn.child(*users, ref.sid);
    }
    case KeyRef::Kind::Opened:
      // The handle may have outlived its key: this reads the key's row, so a deleted key ends as
      // ERROR_KEY_DELETED, and a key the calling user may not read as ERROR_ACCESS_DENIED.
      if (auto s = txn.check_readable(ref.id); !s) return s.error();
      return ref.id;
  }
  return Error::win32(ERROR_INVALID_HANDLE, "registry: bad key");
}

Status need(const KeyRef& ref, REGSAM rights) {
  // Every requested bit must be present: a handle with KEY_QUERY_VALUE (1) asked for KEY_SET_VALUE
  // (2) gives 1 & 2 = 0, which is not 2, so it is refused. MAXIMUM_ALLOWED passes here, and the
  // store's own check on the key then decides.
  if ((ref.access & rights) != rights && !(ref.access & MAXIMUM_ALLOWED))
    return Error::win32(ERROR_ACCESS_DENIED, "registry: the handle lacks the access right");
  return {};
}

// The key behind a handle that carries the rights a call needs.
Result<KeyRef> key_with(HKEY key, REGSAM rights) {
  auto ref = key_ref(key);
  if (!ref) return ref.error();
  if (auto s = need(*ref, rights); !s) return s.error();
  return ref;
}

// Runs body on the key in one transaction for the calling thread's user.
Status in_key(const KeyRef& ref, bool writing, const std::function<Status(Txn&, KeyId)>& body) {
  auto run = [&](Txn& txn) -> Status {
    auto id = resolve(txn, ref);
    if (!id) return id.error();
    return body(txn, *id);
  };
  // Rights are judged for the effective user, while HKEY_CURRENT_USER was resolved from the
  // process's user; under impersonation the two can differ.
  return writing ? store::Store::write(effective_user_name(), run) : store::Store::read(effective_user_name(), run);
}

HKEY make_handle(KeyId id, REGSAM access) {
  auto obj = std::make_shared<RegKeyObject>();
  obj->generation = store::Store::generation();
  obj->id = id;
  obj->access = access;
  return static_cast<HKEY>(register_handle(std::move(obj)));
}

// A null name becomes the empty one, which means the unnamed value, or the key itself where a sub
// key is expected. The view borrows the caller's string.
std::u16string_view name_of(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// The rights asked at open time are checked then, as the OS checks a key's
// security when it is opened.
Status check_open_rights(Txn& txn, KeyId id, REGSAM access) {
  if (access & kWriteRights) return txn.check_writable(id);
  return {};
}

// Shared body of the open and create calls. Handle, path and handle rights are settled first, the
// keys are then found or made in one transaction, and the handle is registered only after that has
// succeeded. On a later failure *result stays null.
LONG open_or_create(HKEY key, LPCWSTR sub_key, LPWSTR class_name, REGSAM access, PHKEY result, LPDWORD disposition,
                    bool create) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto ref = key_ref(key);
  if (!ref) return fail(ref.error());
  auto parts = registry::split_path(name_of(sub_key));
  if (!parts) return fail(parts.error());
  // An empty path creates nothing and just opens the base key again, so the right is not needed.
  // With a path it is required even if all the keys turn out to exist.
  if (create && !parts->empty()) {
    if (auto s = need(*ref, KEY_CREATE_SUB_KEY); !s) return fail(s.error());
  }
  KeyId id = 0;
  bool created = false;
  // Opening reads; creating only writes when something is missing, but it
  // cannot know that before it looks, so it takes the write lock.
  const Status s = in_key(*ref, create, [&](Txn& txn, KeyId base) -> Status {
    if (create) {
      auto made = registry::create_path(txn, base, *parts, name_of(class_name));
      if (!made) return made.error();
      id = made->first;
      created = made->second;
    } else {
      auto found = registry::open_path(txn, base, *parts);
      if (!found) return found.error();
      id = *found;
    }
    // Checked inside the transaction on purpose: when the requested access is refused, the error
    // also rolls back keys created a moment ago.
    if (auto s = txn.check_readable(id); !s) return s;
    return check_open_rights(txn, id, access);
  });
  if (!s) return fail(s.error());
  *result = make_handle(id, access);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// Copies a name into an OS-style character buffer: ERROR_MORE_DATA when the
// name and its NUL do not fit (nothing written).
LONG copy_name(std::u16string_view name, LPWSTR buffer, LPDWORD size) {
  if (!buffer || !size) return ERROR_INVALID_PARAMETER;
  // On entry *size counts characters including the NUL, on success it is set without it. "Maker"
  // needs *size of at least 6 and leaves 5.
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size() * sizeof(char16_t));
  buffer[name.size()] = u'\0';
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

LONG reg_set_values(HKEY key, std::span<const RegValueWrite> values) { return reg_change_values(key, values, {}); }

// Applies all removals and writes in one transaction, or none of them. Removals run first, so a
// name in both lists ends up with the new value; its row is new, so it moves to the end of the
// enumeration order.
LONG reg_change_values(HKEY key, std::span<const RegValueWrite> values, std::span<const std::u16string> removals) {
  return win32_guard(
      [&]() -> LONG {
        auto ref = key_with(key, KEY_SET_VALUE);
        if (!ref) return fail(ref.error());
        // Names and sizes are checked before the transaction starts, so bad input fails without
        // waiting for the write lock.
        for (const auto& v : values) {
          if (auto s = registry::check_value_name(v.name); !s) return fail(s.error());
          if (v.data.size() > 0xFFFFFFFFu) return ERROR_INVALID_PARAMETER;
        }
        for (const auto& name : removals)
          if (auto s = registry::check_value_name(name); !s) return fail(s.error());
        const Status s = in_key(*ref, true, [&](Txn& txn, KeyId id) -> Status {
          // A value that is already gone counts as removed; any other error ends the call and
          // undoes the earlier removals.
          for (const auto& name : removals)
            if (auto gone = txn.remove_value(id, name); !gone && gone.error().win32_code() != ERROR_FILE_NOT_FOUND)
              return gone;
          for (const auto& v : values)
            if (auto put = txn.put_value(id, v); !put) return put;
          return {};
        });
        return s ? ERROR_SUCCESS : fail(s.error());
      },
      static_cast<LONG>(ERROR_INTERNAL_ERROR));
}

// Streams the named values, joined in the order given, to the callback. The list ends at the first
// value that is missing or larger than max_size, and the call still succeeds: with A of 10 bytes,
// B missing and C present, the stream has 10 bytes.
LONG reg_read_value_stream(HKEY key, std::span<const std::u16string> names, size_t max_size,
                           const std::function<void(ValueStream&)>& use) {
  return win32_guard(
      [&]() -> LONG {
        auto ref = key_with(key, KEY_QUERY_VALUE);
        if (!ref) return fail(ref.error());
        const Status s = in_key(*ref, false, [&](Txn& txn, KeyId id) -> Status {
          // The callback runs inside the read transaction with the store locked, and the stream
          // dies when it returns, so it must not keep a reference to it.
          return txn.stream_values(id, names, max_size, use);
        });
        return s ? ERROR_SUCCESS : fail(s.error());
      },
      static_cast<LONG>(ERROR_INTERNAL_ERROR));
}

LONG reg_open_path(std::u16string_view path, REGSAM access, bool create, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  const size_t cut = path.find(u'\\');
  const std::u16string_view head = path.substr(0, cut);
  // Copied because the calls below need a NUL-terminated string, which a view does not promise.
  // "HKLM\Software" is cut at 4 and leaves "Software"; "HKLM" alone leaves an empty path, which
  // opens the root itself.
  const std::u16string sub(cut == path.npos ? std::u16string_view() : path.substr(cut + 1));
  HKEY root = nullptr;
  if (iequals(head, u"HKEY_LOCAL_MACHINE") || iequals(head, u"HKLM")) root = HKEY_LOCAL_MACHINE;
  else if (iequals(head, u"HKEY_CURRENT_USER") || iequals(head, u"HKCU")) root = HKEY_CURRENT_USER;
  else if (iequals(head, u"HKEY_USERS") || iequals(head, u"HKU")) root = HKEY_USERS;
  else return ERROR_BAD_PATHNAME;
  return create ? RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, access, nullptr, result, nullptr)
                : RegOpenKeyExW(root, sub.c_str(), 0, access, result);
}

// Either pointer may be null to skip that list. Both lists come from one transaction and so show
// the same state: subkeys ordered by folded name, values by when they were first written.
LONG reg_list(HKEY key, std::vector<std::u16string>* subkeys, std::vector<RegValueRead>* values) {
  return win32_guard(
      [&]() -> LONG {
        auto ref = key_ref(key);
        if (!ref) return fail(ref.error());
        const Status s = in_key(*ref, false, [&](Txn& txn, KeyId id) -> Status {
          if (subkeys) {
            auto kids = txn.children(id);
            if (!kids) return kids.error();
            // Cleared only once the read has succeeded, so a failed read leaves the caller's list
            // alone.
            subkeys->clear();
            for (auto& k : *kids) subkeys->push_back(std::move(k.name));
          }
          if (values) {
            auto vals = txn.values(id);
            if (!vals) return vals.error();
            *values = std::move(*vals);
          }
          return {};
        });
        return s ? ERROR_SUCCESS : fail(s.error());
      },
      static_cast<LONG>(ERROR_INTERNAL_ERROR));
}

Status open_registry() { return store::Store::open(); }

// Starts or joins this thread's transaction scope. The outermost one holds the store's lock and
// the database's write lock until it ends, so it should be short and must end on the thread that
// began it. A failed start does not throw; commit() reports it.
StoreTransaction::StoreTransaction() {
  const Status s = store::Store::begin_scope();
  open_ = static_cast<bool>(s);
  status_ = s ? ERROR_SUCCESS : static_cast<LONG>(s.error().win32_code());
}

StoreTransaction::~StoreTransaction() {
  // Without a commit the scope is rolled back. For an inner scope this dooms the outer one as
  // well, whose commit then fails.
  if (open_) (void)store::Store::end_scope(false);
}

LONG StoreTransaction::commit() {
  // Nothing is open here: either the start or an earlier commit failed, and that error is
  // repeated, or the commit was already done, which is ERROR_INVALID_FUNCTION.
  if (!open_) return status_ == ERROR_SUCCESS ? static_cast<LONG>(ERROR_INVALID_FUNCTION) : status_;
  // Cleared first because end_scope ends this scope even when the commit fails; a second end from
  // the destructor could hit an enclosing scope. Success of an inner commit does not mean the data
  // is written, as the outermost scope decides that.
  open_ = false;
  const Status s = store::Store::end_scope(true);
  status_ = s ? ERROR_SUCCESS : static_cast<LONG>(s.error().win32_code());
  return status_;
}

namespace registry_testing {
// The observer is called after a row change but before the commit, with the store locked, so a
// change it sees may still be rolled back.
void set_write_observer(std::function<void()> observer) { store::set_write_observer(std::move(observer)); }
}  // namespace registry_testing

}  // namespace platform

namespace {
constexpr LONG kInternal = static_cast<LONG>(ERROR_INTERNAL_ERROR);
}  // namespace

LONG RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD, LPWSTR class_name, DWORD, REGSAM access,
                     LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  return win32_guard([&] { return platform::open_or_create(key, sub_key, class_name, access, result, disposition, true); },
                     kInternal);
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD, REGSAM access, PHKEY result) {
  return win32_guard([&] { return platform::open_or_create(key, sub_key, nullptr, access, result, nullptr, false); },
                     kInternal);
}

// With data null this only reports type and size; with size null as well it tells whether the
// value exists. For a 10-byte value and *size of 4, it sets *size to 10, leaves data alone and
// returns ERROR_MORE_DATA.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  using namespace platform;
  return win32_guard(
      [&]() -> LONG {
        if (data && !size) return ERROR_INVALID_PARAMETER;
        auto ref = key_with(key, KEY_QUERY_VALUE);
        if (!ref) return fail(ref.error());
        std::optional<store::RegValue> value;
        const Status s = in_key(*ref, false, [&](store::Txn& txn, store::KeyId id) -> Status {
          auto v = txn.value(id, name_of(name));
          if (!v) return v.error();
          // Moved out of the transaction, so the caller's buffers are filled after the store is
          // released.
          value = std::move(*v);
          return {};
        });
        if (!s) return fail(s.error());
        if (!value) return ERROR_FILE_NOT_FOUND;
        // Must precede the cast, which would cut a size of 0x100000001 down to 1.
        if (value->data.size() > 0xFFFFFFFFu) return ERROR_INVALID_DATA;
        const auto bytes = static_cast<DWORD>(value->data.size());
        if (type) *type = value->type;
        if (!size) return ERROR_SUCCESS;
        if (data && *size < bytes) {
          *size = bytes;
          return ERROR_MORE_DATA;
        }
        if (data && bytes) std::memcpy(data, value->data.data(), bytes);
        *size = bytes;
        return ERROR_SUCCESS;
      },
      kInternal);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  // Null data with size 0 is allowed and stores an empty value.
  if (!data && size) return ERROR_INVALID_PARAMETER;
  platform::RegValueWrite v;
  v.name = platform::name_of(name);
  v.type = type;
  // size is in bytes and the data is stored exactly as given; no terminating NUL is added to
  // strings.
  if (size) v.data.assign(reinterpret_cast<const std::byte*>(data), reinterpret_cast<const std::byte*>(data) + size);
  return platform::reg_set_values(key, std::span(&v, 1));
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  using namespace platform;
  return win32_guard(
      [&]() -> LONG {
        auto ref = key_with(key, KEY_SET_VALUE);
        if (!ref) return fail(ref.error());
        const Status s = in_key(*ref, true, [&](store::Txn& txn, store::KeyId id) {
          // Unlike a removal in reg_change_values, a missing value is reported here as
          // ERROR_FILE_NOT_FOUND.
          return txn.remove_value(id, name_of(name));
        });
        return s ? ERROR_SUCCESS : fail(s.error());
      },
      kInternal);
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR sub_key) {
  using namespace platform;
  return win32_guard(
      [&]() -> LONG {
        // No right is asked of the handle; the store checks that the user may write the key being
        // deleted.
        auto ref = key_ref(key);
        if (!ref) return fail(ref.error());
        auto parts = registry::split_path(name_of(sub_key));
        if (!parts) return fail(parts.error());
        // The key itself or a predefined root cannot be deleted this way.
        if (parts->empty()) return ERROR_ACCESS_DENIED;
        const Status s = in_key(*ref, true, [&](store::Txn& txn, store::KeyId base) -> Status {
          // For A\B\C this opens A\B and then removes C from it. The end() - 1 relies on the empty
          // path having been turned away above.
          std::vector<std::u16string> parent_path(parts->begin(), parts->end() - 1);
          auto parent = registry::open_path(txn, base, parent_path);
          if (!parent) return parent.error();
          // Fails with ERROR_ACCESS_DENIED while the key has subkeys; its values are deleted along
          // with it by the database's cascade.
          return txn.remove_child(*parent, parts->back());
        });
        return s ? ERROR_SUCCESS : fail(s.error());
      },
      kInternal);
}

// Each call finds its entry afresh by position in folded-name order. Creating or deleting keys
// between calls shifts the positions: once key 0 is deleted, the former key 1 is at index 0.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD, LPWSTR class_name,
                   LPDWORD class_size, PFILETIME last_write) {
  using namespace platform;
  return win32_guard(
      [&]() -> LONG {
        if (!name || !name_size) return ERROR_INVALID_PARAMETER;
        auto ref = key_with(key, KEY_ENUMERATE_SUB_KEYS);
        if (!ref) return fail(ref.error());
        std::optional<store::KeyEntry> entry;
        const Status s = in_key(*ref, false, [&](store::Txn& txn, store::KeyId id) -> Status {
          auto e = txn.child_at(id, index);
          if (!e) return e.error();
          entry = std::move(*e);
          return {};
        });
        if (!s) return fail(s.error());
        if (!entry) return ERROR_NO_MORE_ITEMS;
        // Both lengths are checked before either buffer is written, so the copies below cannot
        // fail and their results are ignored.
        if (entry->name.size() + 1 > *name_size) return ERROR_MORE_DATA;
        if (class_name && class_size && entry->class_name.size() + 1 > *class_size) return ERROR_MORE_DATA;
        copy_name(entry->name, name, name_size);
        if (class_name && class_size) copy_name(entry->class_name, class_name, class_size);
        if (last_write) {
          // Splits the 64-bit time into halves: 0x0000000500000007 gives low 7 and high 5.
          last_write->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(entry->written));
          last_write->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(entry->written) >> 32);
        }
        return ERROR_SUCCESS;
      },
      kInternal);
}

// Values are listed in the order they were first written, and overwriting one keeps its place.
// Deleting a value moves the later ones down by one index.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD data_size) {
  using namespace platform;
  return win32_guard(
      [&]() -> LONG {
        if (!name || !name_size || (data && !data_size)) return ERROR_INVALID_PARAMETER;
        auto ref = key_with(key, KEY_QUERY_VALUE);
        if (!ref) return fail(ref.error());
        std::optional<store::RegValue> value;
        const Status s = in_key(*ref, false, [&](store::Txn& txn, store::KeyId id) -> Status {
          auto v = txn.value_at(id, index);
          if (!v) return v.error();
          value = std::move(*v);
          return {};
        });
        if (!s) return fail(s.error());
        if (!value) return ERROR_NO_MORE_ITEMS;
        const auto bytes = static_cast<DWORD>(value->data.size());
        // Check both buffers before writing either: a short one leaves the
        // caller's memory as it was.
        if (value->name.size() + 1 > *name_size) return ERROR_MORE_DATA;
        // Only the needed size and the type are reported, so the caller can enlarge the buffer and
        // repeat the same index; the name and its length stay untouched.
        if (data && *data_size < bytes) {
          *data_size = bytes;
          if (type) *type = value->type;
          return ERROR_MORE_DATA;
        }
        copy_name(value->name, name, name_size);
        if (type) *type = value->type;
        if (data && bytes) std::memcpy(data, value->data.data(), bytes);
        if (data_size) *data_size = bytes;
        return ERROR_SUCCESS;
      },
      kInternal);
}

LONG RegCloseKey(HKEY key) {
  // Predefined keys have no object behind them, so there is nothing to release.
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_USERS || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT)
    return ERROR_SUCCESS;
  auto obj = std::dynamic_pointer_cast<platform::RegKeyObject>(platform::lookup_handle_object(key));
  // The type is checked first so that a handle of another kind is not closed by this call. The
  // generation is not compared, so handles to keys of an earlier root can still be closed.
  if (!obj || !platform::unregister_handle(key)) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}
