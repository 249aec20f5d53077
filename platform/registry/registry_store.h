// The platform store: one SQLite database at <root>/registry.db that holds the
// registry (keys and values as rows), the user table and the print jobs.
//
// Every operation runs inside one transaction on behalf of one user (the
// actor). Writes check the actor's rights here, in the store, so that no API
// layer above can forget them: machine keys need an administrator, a user's
// hive its owner or an administrator.
#pragma once

#include <platform/registry.h>
#include <platform/result.h>
#include <platform/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::store {

using KeyId = int64_t;

enum class Hive { Machine, Users };

using RegValue = RegValueWrite;

struct KeyEntry {
  KeyId id = 0;
  std::u16string name;
  std::u16string class_name;
  int64_t written = 0;  // FILETIME ticks of the last change
};

struct UserRow {
  std::string name;
  uint32_t uid = 0;
  bool admin = false;
};

struct JobRow {
  DWORD id = 0;
  std::u16string printer;
  std::string owner;
  std::u16string machine;
  std::u16string document;
  std::u16string datatype;
  std::u16string print_processor;
  std::u16string parameters;
  std::u16string driver;
  std::vector<std::byte> devmode;
  DWORD status = 0;
  DWORD priority = 1;
  int64_t submitted = 0;  // FILETIME ticks
  DWORD pages = 0;
  uint64_t size = 0;
};

// A transaction: handed to the body of Store::read / Store::write and valid
// only during it. Failures are Win32 errors (ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_KEY_DELETED for a key removed under an open
// handle, ERROR_ACCESS_DENIED, ERROR_REGISTRY_CORRUPT ...).
class Txn {
 public:
  // Keys. Names compare without case (the OS's simple case folding).
  Result<KeyId> hive(Hive h);
  Result<KeyId> child(KeyId parent, std::u16string_view name);
  // Creates the child when missing; the bool says whether it was created.
  Result<std::pair<KeyId, bool>> make_child(KeyId parent, std::u16string_view name,
                                            std::u16string_view class_name = {});
  // Removes a key without subkeys, with its values.
  Status remove_child(KeyId parent, std::u16string_view name);
  // Removes a key and everything below it.
  Status remove_tree(KeyId key);
  Status check_readable(KeyId key);
  // A path below base that this actor opened earlier in the same transaction
  // scope, with nothing written since (read calls inside a scope only;
  // nothing otherwise), and the remembering of one.
  std::optional<KeyId> known_path(KeyId base, std::u16string_view path) const;
  void remember_path(KeyId base, std::u16string_view path, KeyId id);
  Status check_writable(KeyId key);
  Result<std::vector<KeyEntry>> children(KeyId key);
  Result<std::optional<KeyEntry>> child_at(KeyId key, DWORD index);
  Result<KeyEntry> entry(KeyId key);

  // Values, in the order they were first written.
  Result<std::optional<RegValue>> value(KeyId key, std::u16string_view name);
  Result<std::optional<RegValue>> value_at(KeyId key, DWORD index);
  Result<std::vector<RegValue>> values(KeyId key);
  // The named values in order, up to the first one missing or larger than
  // max_size, handed to use as one stream read from their pages (one rights
  // check; nothing copied first).
  Status stream_values(KeyId key, std::span<const std::u16string> names, size_t max_size,
                       const std::function<void(ValueStream&)>& use);
  Status put_value(KeyId key, const RegValue& v);
  Status remove_value(KeyId key, std::u16string_view name);

  // Users. ensure_user registers a missing user (write transactions only)
  // with the uid the caller found for it, or a fresh one.
  Result<UserRow> ensure_user(const std::string& name, std::optional<uint32_t> uid);
  Result<std::optional<UserRow>> user(const std::string& name);
  Result<std::vector<UserRow>> users();
  Status set_admin(const std::string& name, bool admin);
  bool actor_is_admin() const { return actor_admin_; }
  const std::string& actor() const { return actor_; }

  // Print jobs. Ids are never reused.
  Result<DWORD> add_job(const JobRow& job);
  Result<std::optional<JobRow>> job(DWORD id);
  // Jobs of one printer in queue order.
  Result<std::vector<JobRow>> jobs(std::u16string_view printer);
  Status update_job(const JobRow& job);
  Status remove_job(DWORD id);

 private:
  friend class Store;
  Txn(void* conn, std::string actor, bool writing) : conn_(conn), actor_(std::move(actor)), writing_(writing) {}
  Status load_actor();
  Result<std::optional<std::string>> owner_of(KeyId key);
  Status require_write();
  Status touch(KeyId key);

  void* conn_;
  // The scope's memo of what read calls found (read calls inside a
  // transaction scope only; null otherwise).
  void* memo_ = nullptr;
  std::string actor_;
  std::u16string actor_sid_;
  bool actor_admin_ = false;
  bool writing_;
};

class Store {
 public:
  // Runs body in one transaction of the current root's store (opened, and
  // created with its schema, on first use). A write transaction commits when
  // the body succeeds and rolls back otherwise, so a multi-row change is all
  // or nothing, also when the process dies half-way.
  static Status read(const std::string& actor, const std::function<Status(Txn&)>& body);
  static Status write(const std::string& actor, const std::function<Status(Txn&)>& body);
  // Opens (creating) the current root's store without doing anything else.
  static Status open();
  // Changes each time the store behind the API moves to another database
  // (another root): handles of the old one are dead.
  static uint64_t generation();
  // The calling thread's transaction scope: between the two, every call of
  // this thread runs inside one transaction, which the outermost end_scope
  // commits or rolls back; other threads wait for the store meanwhile.
  static Status begin_scope();
  static Status end_scope(bool commit);

 private:
  static Status run(const std::string& actor, bool writing, const std::function<Status(Txn&)>& body);
};

// The form names are looked up by: the same simple upper-casing as
// platform::iequals.
std::u16string fold(std::u16string_view name);
// Now in FILETIME ticks, as keys' and jobs' times are kept.
int64_t now_filetime();

// For tests only: called after every row the store writes, inside the
// transaction (a test helper kills itself there to show that an interrupted
// write leaves the old values whole).
void set_write_observer(std::function<void()> observer);

}  // namespace platform::store
