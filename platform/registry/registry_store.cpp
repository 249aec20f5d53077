// The only file that speaks SQL. Keys are rows of `keys` (name as typed plus a
// folded form for lookups), values rows of `reg_values`; users and print jobs
// have tables of their own. Names never reach a file path.
#include "registry_store.h"

#include <platform/root.h>
#include <platform/identity.h>
#include <platform/users.h>
#include <platform/system.h>
#include <platform/text.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace platform::store {
namespace {

// "PRHR" in the database header: tells our registry apart from any other
// SQLite file that happens to sit at the same path.
constexpr int kApplicationId = 0x50524852;
constexpr int kSchemaVersion = 1;
// Other processes may hold the write lock for a while (a long transaction);
// wait for them rather than fail a registry call.
constexpr int kBusyTimeoutMs = 30000;
// Uids for users that have no account of the system.
constexpr int64_t kFirstPrivateUid = 100000;

constexpr const char* kSchema = R"sql(
CREATE TABLE keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  owner TEXT,
  class TEXT NOT NULL DEFAULT '',
  written INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX keys_by_name ON keys(parent, fold);
CREATE TABLE reg_values(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL
);
CREATE UNIQUE INDEX values_by_name ON reg_values(key, fold);
CREATE TABLE users(
  name TEXT PRIMARY KEY,
  uid INTEGER NOT NULL UNIQUE,
  admin INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE jobs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  printer TEXT NOT NULL,
  printer_fold TEXT NOT NULL,
  owner TEXT NOT NULL,
  machine TEXT NOT NULL,
  document TEXT NOT NULL,
  datatype TEXT NOT NULL,
  processor TEXT NOT NULL,
  parameters TEXT NOT NULL,
  driver TEXT NOT NULL,
  devmode BLOB,
  status INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  submitted INTEGER NOT NULL,
  pages INTEGER NOT NULL,
  size INTEGER NOT NULL
);
CREATE INDEX jobs_by_printer ON jobs(printer_fold, id);
INSERT INTO keys(parent, name, fold, owner) VALUES (0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE', NULL);
INSERT INTO keys(parent, name, fold, owner) VALUES (0, 'HKEY_USERS', 'HKEY_USERS', NULL);
)sql";

// Recursive: a thread that holds a transaction scope keeps the store locked
// for the scope's life and still makes its own calls.
std::recursive_mutex g_mu;
std::function<void()> g_observer;
// This thread's transaction scope: how many scopes are open (inner ones join
// the outermost), and whether an inner one ended without committing.
thread_local int t_scope_depth = 0;
thread_local bool t_scope_doomed = false;

// What the read calls of this thread's transaction scope have looked up:
// key owners, child keys and users. The scope's transaction holds the
// database's write lock and this thread the store's, so nothing but this
// thread's own writes can change them: every writing call, and the scope's
// end, forget them all. Rights stay checked on every call (the actor may
// change between calls); only the rows they rest on are remembered.
struct ScopeMemo {
  std::unordered_map<int64_t, std::optional<std::string>> owners;
  std::map<std::pair<int64_t, std::u16string>, int64_t> children;
  std::unordered_map<std::string, std::optional<UserRow>> users;
  std::unordered_map<uint32_t, std::u16string> sids;
  // Every value of a key, as read whole.
  std::unordered_map<int64_t, std::vector<RegValue>> values;
  // Paths opened: (actor, base key, path as given).
  std::map<std::tuple<std::string, int64_t, std::u16string>, int64_t, std::less<>> paths;
  void clear() {
    values.clear();
    paths.clear();
    owners.clear();
    children.clear();
    users.clear();
    sids.clear();
  }
};
thread_local ScopeMemo t_memo;

DWORD win32_from_sqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_CONSTRAINT:
      return ERROR_ALREADY_EXISTS;
    case SQLITE_IOERR:
      return ERROR_REGISTRY_IO_FAILED;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

class Connection {
 public:
  ~Connection() { close(); }

  Status open(const std::filesystem::path& path) {
    close();
    path_ = path;
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      Error e = fail(rc, "cannot open");
      close();
      return e;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (auto s = check_and_prepare(); !s) {
      close();
      return s;
    }
    return {};
  }

  void close() {
    for (auto& [sql, st] : cache_) sqlite3_finalize(st);
    cache_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  bool is_open_at(const std::filesystem::path& p) const { return db_ && path_ == p; }

  // Drops the connection without closing it (in a forked child).
  void forget() {
    cache_.clear();
    db_ = nullptr;
    path_.clear();
  }

  Error fail(int rc, const std::string& what) const {
    std::string msg = "registry: " + what + " " + path_.string();
    if (db_) msg += ": " + std::string(sqlite3_errmsg(db_));
    else msg += ": " + std::string(sqlite3_errstr(rc));
    const DWORD code = win32_from_sqlite(rc);
    if (code == ERROR_REGISTRY_CORRUPT) msg += " (the registry database is damaged or not a registry)";
    return Error::win32(code, msg);
  }

  Status exec(const char* sql, const char* what) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, what);
    return {};
  }

  Result<sqlite3_stmt*> prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot prepare a statement on");
    cache_.emplace(sql, st);
    return st;
  }

  sqlite3* db() const { return db_; }

 private:
  Result<int64_t> pragma_int(const char* sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot read");
    rc = sqlite3_step(st);
    int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, "cannot read");
    return v;
  }

  Result<std::string> pragma_text(const char* sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot check");
    rc = sqlite3_step(st);
    std::string v;
    if (rc == SQLITE_ROW && sqlite3_column_text(st, 0)) v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, "cannot check");
    return v;
  }

  Error foreign() const {
    return Error::win32(ERROR_REGISTRY_CORRUPT,
                        "registry: " + path_.string() + " is not a registry database (another program's file?)");
  }

  // Never changes a file that is not ours: the header is read before any
  // pragma that would write it (journal mode).
  Status check_and_prepare() {
    auto app = pragma_int("PRAGMA application_id");
    if (!app) return app.error();
    if (*app != kApplicationId) {
      auto tables = pragma_int("SELECT count(*) FROM sqlite_master");
      if (!tables) return tables.error();
      if (*app != 0 || *tables != 0) return foreign();
    }
    if (auto s = exec("PRAGMA journal_mode=WAL", "cannot switch to WAL"); !s) return s;
    if (auto s = exec("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", "cannot set up"); !s) return s;
    if (*app == kApplicationId) {
      auto version = pragma_int("PRAGMA user_version");
      if (!version) return version.error();
      if (*version != kSchemaVersion)
        return Error::win32(ERROR_REGISTRY_CORRUPT, "registry: " + path_.string() + " has schema version " +
                                                        std::to_string(*version) + ", expected " +
                                                        std::to_string(kSchemaVersion));
      auto check = pragma_text("PRAGMA quick_check");
      if (!check) return check.error();
      if (*check != "ok")
        return Error::win32(ERROR_REGISTRY_CORRUPT, "registry: " + path_.string() + " is damaged: " + *check);
      return {};
    }
    return create_schema();
  }

  Status create_schema() {
    if (auto s = exec("BEGIN IMMEDIATE", "cannot lock"); !s) return s;
    auto rollback = [this](Status s) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return s;
    };
    // Another process may have created it while we waited for the lock.
    auto app = pragma_int("PRAGMA application_id");
    if (!app) return rollback(app.error());
    if (*app == kApplicationId) return exec("COMMIT", "cannot commit");
    auto tables = pragma_int("SELECT count(*) FROM sqlite_master");
    if (!tables) return rollback(tables.error());
    if (*app != 0 || *tables != 0) return rollback(foreign());
    if (auto s = exec(kSchema, "cannot create the schema of"); !s) return rollback(s);
    const std::string ids = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                            "; PRAGMA user_version=" + std::to_string(kSchemaVersion);
    if (auto s = exec(ids.c_str(), "cannot mark"); !s) return rollback(s);
    return exec("COMMIT", "cannot commit");
  }

  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

struct Global {
  Connection conn;
  uint64_t generation = 0;
  std::filesystem::path generation_path;  // the database the generation stands for
};
void install_fork_handlers();
Global& global() {
  static auto* g = [] {
    install_fork_handlers();
    return new Global;  // never destroyed: libraries detaching at exit may still read
  }();
  return *g;
}

// A connection must not cross a fork: the child forgets the parent's (its
// locks belong to the parent) and opens its own on first use.
void install_fork_handlers() {
  pthread_atfork([] { g_mu.lock(); }, [] { g_mu.unlock(); },
                 [] {
                   // The forking thread took the lock in the prepare handler
                   // and is the child's only thread. A recursive mutex knows
                   // its owner by thread id, which the child's thread does
                   // not share: it gets a fresh, unlocked one.
                   new (&g_mu) std::recursive_mutex();
                   global().conn.forget();
                   t_scope_depth = 0;  // the parent's transaction is not the child's
                   t_scope_doomed = false;
                 });
}

// A prepared statement bound for one use; reset when it goes.
class Stmt {
 public:
  Stmt(Connection& c, const char* sql) : c_(c) {
    auto st = c.prepare(sql);
    if (st) st_ = *st;
    else err_ = st.error();
  }
  ~Stmt() {
    if (st_) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
  }
  Stmt(const Stmt&) = delete;
  explicit operator bool() const { return st_ != nullptr; }
  // Ready for the next binding of the same statement.
  void reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    bind_rc_ = SQLITE_OK;
  }
  const Error& error() const { return err_; }

  Stmt& bind(int i, int64_t v) { return bound(sqlite3_bind_int64(st_, i, v)); }
  Stmt& bind(int i, std::u16string_view s) { return bind(i, to_utf8(s)); }
  Stmt& bind(int i, const std::string& s) {
    return bound(sqlite3_bind_text64(st_, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  }
  Stmt& bind_null(int i) { return bound(sqlite3_bind_null(st_, i)); }
  Stmt& bind_blob(int i, const std::vector<std::byte>& b) {
    // A zero-length blob must still be a blob, not NULL.
    return bound(sqlite3_bind_blob64(st_, i, b.empty() ? "" : static_cast<const void*>(b.data()), b.size(),
                                     SQLITE_TRANSIENT));
  }

  // true: a row; false: done; error otherwise.
  Result<bool> step() {
    // A value the database refused (larger than it stores) fails the call
    // rather than going in as NULL.
    if (bind_rc_ != SQLITE_OK) return c_.fail(bind_rc_, "cannot store a value in");
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return c_.fail(rc, "cannot use");
  }
  Status run() {
    auto r = step();
    if (!r) return r.error();
    return {};
  }

  int64_t i64(int col) const { return sqlite3_column_int64(st_, col); }
  bool is_null(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
  std::string text8(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, col))) : std::string();
  }
  std::u16string text(int col) const { return to_utf16(text8(col)); }
  std::vector<std::byte> blob(int col) const {
    const auto* p = static_cast<const std::byte*>(sqlite3_column_blob(st_, col));
    const int n = sqlite3_column_bytes(st_, col);
    return p ? std::vector<std::byte>(p, p + n) : std::vector<std::byte>();
  }

 private:
  Stmt& bound(int rc) {
    if (rc != SQLITE_OK && bind_rc_ == SQLITE_OK) bind_rc_ = rc;
    return *this;
  }

  Connection& c_;
  sqlite3_stmt* st_ = nullptr;
  Error err_;
  int bind_rc_ = SQLITE_OK;
};

Connection& conn_of(void* p) { return *static_cast<Connection*>(p); }

// Rows of a query, each made into a record by row_of.
template <class F>
auto all_rows(Stmt& st, F row_of) -> Result<std::vector<decltype(row_of(st))>> {
  std::vector<decltype(row_of(st))> out;
  for (;;) {
    auto r = st.step();
    if (!r) return r.error();
    if (!*r) return out;
    out.push_back(row_of(st));
  }
}
// The first row of a query, if there is one.
template <class F>
auto first_row(Stmt& st, F row_of) -> Result<std::optional<decltype(row_of(st))>> {
  auto r = st.step();
  if (!r) return r.error();
  if (!*r) return std::optional<decltype(row_of(st))>();
  return std::optional<decltype(row_of(st))>(row_of(st));
}

// Queries select "id, name, class, written" for keys, "name, type, data" for
// values and "name, uid, admin" for users.
KeyEntry key_from(const Stmt& st) { return {st.i64(0), st.text(1), st.text(2), st.i64(3)}; }
RegValue value_from(const Stmt& st) { return {st.text(0), static_cast<DWORD>(st.i64(1)), st.blob(2)}; }
UserRow user_from(const Stmt& st) { return {st.text8(0), static_cast<uint32_t>(st.i64(1)), st.i64(2) != 0}; }

Status ensure_open_locked() {
  auto r = root();
  if (!r) return r.error();
  const auto path = *r / "registry.db";
  auto& g = global();
  if (g.conn.is_open_at(path)) return {};
  // Handles stay valid when the same database is opened again (a forked
  // child); a database of another root makes them dead.
  if (g.generation_path != path) {
    ++g.generation;
    g.generation_path = path;
  }
  t_memo.clear();
  return g.conn.open(path);
}

}  // namespace

std::u16string fold(std::u16string_view s) {
  std::u16string f(s);
  for (auto& c : f) c = to_upper_invariant(c);
  return f;
}

int64_t now_filetime() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

Status Store::begin_scope() {
  g_mu.lock();
  if (t_scope_depth > 0) {
    ++t_scope_depth;  // joins the outer scope, whose lock this thread holds
    g_mu.unlock();
    return {};
  }
  Status s = ensure_open_locked();
  if (s) s = global().conn.exec("BEGIN IMMEDIATE", "cannot start a transaction on");
  if (!s) {
    g_mu.unlock();
    return s;
  }
  t_scope_depth = 1;
  t_scope_doomed = false;
  t_memo.clear();
  return {};
}

Status Store::end_scope(bool commit) {
  if (t_scope_depth == 0) return Error::win32(ERROR_INVALID_FUNCTION, "registry: no transaction scope is open");
  if (t_scope_depth > 1) {
    // An inner scope's failure undoes the whole: its writes cannot be taken
    // back alone.
    --t_scope_depth;
    if (!commit) t_scope_doomed = true;
    return {};
  }
  auto& c = global().conn;
  Status s;
  if (commit && t_scope_doomed)
    s = Error::win32(ERROR_INVALID_FUNCTION, "registry: an inner transaction scope failed; nothing was written");
  else if (commit)
    s = c.exec("COMMIT", "cannot commit to");
  if (!commit || !s) sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
  t_scope_depth = 0;
  t_scope_doomed = false;
  t_memo.clear();
  g_mu.unlock();
  return s;
}

Status Store::run(const std::string& actor, bool writing, const std::function<Status(Txn&)>& body) {
  std::lock_guard lk(g_mu);
  if (t_scope_depth > 0) {
    auto& c = global().conn;
    if (!writing) {
      // A read call writes no row (its Txn refuses writes): nothing to take
      // back, no savepoint; it may use and add to the scope's memo.
      Txn txn(&c, actor, false);
      txn.memo_ = &t_memo;
      Status s = txn.load_actor();
      if (s) s = body(txn);
      return s;
    }
    // Inside the thread's scope, whose transaction holds the write lock: a
    // savepoint, so a failed call takes back its own rows and leaves the
    // scope's earlier ones. What read calls remembered may change with it.
    t_memo.clear();
    struct Forget {
      ~Forget() { t_memo.clear(); }
    } forget;
    if (auto s = c.exec("SAVEPOINT store_call", "cannot start a call on"); !s) return s;
    auto undo = [&] { sqlite3_exec(c.db(), "ROLLBACK TO store_call; RELEASE store_call", nullptr, nullptr, nullptr); };
    Txn txn(&c, actor, writing);
    Status s = txn.load_actor();
    try {
      if (s) s = body(txn);
    } catch (...) {
      undo();
      throw;
    }
    if (!s) {
      undo();
      return s;
    }
    return c.exec("RELEASE store_call", "cannot end a call on");
  }
  if (auto s = ensure_open_locked(); !s) return s;
  auto& c = global().conn;
  // IMMEDIATE takes the write lock up front: a deferred transaction that
  // upgrades later can fail with BUSY at once instead of waiting.
  if (auto s = c.exec(writing ? "BEGIN IMMEDIATE" : "BEGIN", "cannot start a transaction on"); !s) return s;
  Txn txn(&c, actor, writing);
  Status s = txn.load_actor();
  try {
    if (s) s = body(txn);
  } catch (...) {
    // A body that throws half-way must not leave its rows behind, nor the
    // transaction open for the next call to trip over.
    sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  if (!s) {
    sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    return s;
  }
  if (auto cs = c.exec("COMMIT", "cannot commit to"); !cs) {
    sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    return cs;
  }
  return {};
}

namespace {

void observe_write() {
  if (g_observer) g_observer();
}

Error not_found(const char* what) { return Error::win32(ERROR_FILE_NOT_FOUND, std::string("registry: no such ") + what); }

}  // namespace

void set_write_observer(std::function<void()> observer) {
  std::lock_guard lk(g_mu);
  g_observer = std::move(observer);
}

Status Store::read(const std::string& actor, const std::function<Status(Txn&)>& body) {
  return run(actor, false, body);
}
Status Store::write(const std::string& actor, const std::function<Status(Txn&)>& body) {
  return run(actor, true, body);
}
Status Store::open() {
  std::lock_guard lk(g_mu);
  return ensure_open_locked();
}
uint64_t Store::generation() {
  std::lock_guard lk(g_mu);
  (void)ensure_open_locked();  // a failed open leaves the old generation, which no live handle can match anyway
  return global().generation;
}

// --- actor and rights -------------------------------------------------------

namespace {
std::optional<uint32_t> account_uid(const std::string& name) {
  passwd pw{};
  passwd* res = nullptr;
  char buf[4096];
  if (getpwnam_r(name.c_str(), &pw, buf, sizeof buf, &res) == 0 && res) return res->pw_uid;
  return std::nullopt;
}
}  // namespace

Status Txn::load_actor() {
  if (actor_.empty()) return {};
  auto row = user(actor_);
  if (!row) return row.error();
  if (!*row && writing_) {
    // The administrator of a fresh store is the account that runs the
    // process which made it; everybody else starts as an ordinary user.
    Stmt count(conn_of(conn_), "SELECT count(*) FROM users");
    if (!count) return count.error();
    if (auto r = count.step(); !r) return r.error();
    if (count.i64(0) == 0) {
      const std::string login = login_user_name();
      auto made = ensure_user(login, account_uid(login));
      if (!made) return made.error();
      Stmt promote(conn_of(conn_), "UPDATE users SET admin = 1 WHERE name = ?");
      if (!promote) return promote.error();
      if (auto s = promote.bind(1, login).run(); !s) return s;
    }
    auto made = ensure_user(actor_, account_uid(actor_));
    if (!made) return made.error();
    row = user(actor_);
    if (!row) return row.error();
  }
  // An unknown user in a read transaction has no hive and no rights yet.
  if (*row) {
    actor_admin_ = (*row)->admin;
    auto* memo = static_cast<ScopeMemo*>(memo_);
    if (!memo) {
      actor_sid_ = sid_text_for_uid((*row)->uid);
    } else {
      auto it = memo->sids.find((*row)->uid);
      if (it == memo->sids.end()) it = memo->sids.emplace((*row)->uid, sid_text_for_uid((*row)->uid)).first;
      actor_sid_ = it->second;
    }
  }
  return {};
}

Result<std::optional<std::string>> Txn::owner_of(KeyId key) {
  auto* memo = static_cast<ScopeMemo*>(memo_);
  if (memo) {
    if (auto it = memo->owners.find(key); it != memo->owners.end()) return it->second;
  }
  Stmt st(conn_of(conn_), "SELECT owner FROM keys WHERE id = ?");
  if (!st) return st.error();
  st.bind(1, key);
  auto r = st.step();
  if (!r) return r.error();
  if (!*r) return Error::win32(ERROR_KEY_DELETED, "registry: the key was deleted");
  std::optional<std::string> owner;
  if (!st.is_null(0)) owner = st.text8(0);
  if (memo) memo->owners.emplace(key, owner);
  return owner;
}

Status Txn::require_write() {
  if (!writing_) return Error::win32(ERROR_INTERNAL_ERROR, "registry: write inside a read transaction");
  return {};
}

Status Txn::check_readable(KeyId key) {
  auto owner = owner_of(key);
  if (!owner) return owner.error();
  if (!*owner || actor_admin_ || to_utf16(**owner) == actor_sid_) return {};
  return Error::win32(ERROR_ACCESS_DENIED, "registry: another user's hive");
}

Status Txn::check_writable(KeyId key) {
  auto owner = owner_of(key);
  if (!owner) return owner.error();
  if (actor_admin_) return {};
  if (*owner && to_utf16(**owner) == actor_sid_) return {};
  return Error::win32(ERROR_ACCESS_DENIED, *owner ? "registry: another user's hive"
                                                  : "registry: machine keys need an administrator");
}

Status Txn::touch(KeyId key) {
  Stmt st(conn_of(conn_), "UPDATE keys SET written = ? WHERE id = ?");
  if (!st) return st.error();
  return st.bind(1, now_filetime()).bind(2, key).run();
}

// --- keys -------------------------------------------------------------------

std::optional<KeyId> Txn::known_path(KeyId base, std::u16string_view path) const {
  const auto* memo = static_cast<const ScopeMemo*>(memo_);
  if (!memo) return std::nullopt;
  const auto it = memo->paths.find(std::tuple{actor_, base, std::u16string(path)});
  if (it == memo->paths.end()) return std::nullopt;
  return it->second;
}

void Txn::remember_path(KeyId base, std::u16string_view path, KeyId id) {
  if (auto* memo = static_cast<ScopeMemo*>(memo_))
    memo->paths.emplace(std::tuple{actor_, base, std::u16string(path)}, id);
}

Result<KeyId> Txn::hive(Hive h) {
  return child(0, h == Hive::Machine ? u"HKEY_LOCAL_MACHINE" : u"HKEY_USERS");
}

Result<KeyId> Txn::child(KeyId parent, std::u16string_view name) {
  if (parent != 0) {
    if (auto s = check_readable(parent); !s) return s.error();
  }
  std::u16string folded = fold(name);
  auto* memo = static_cast<ScopeMemo*>(memo_);
  if (memo) {
    if (auto it = memo->children.find({parent, folded}); it != memo->children.end()) return it->second;
  }
  Stmt st(conn_of(conn_), "SELECT id FROM keys WHERE parent = ? AND fold = ?");
  if (!st) return st.error();
  st.bind(1, parent).bind(2, folded);
  auto r = st.step();
  if (!r) return r.error();
  if (!*r) return not_found("key");
  const KeyId id = st.i64(0);
  if (memo) memo->children.emplace(std::pair{parent, std::move(folded)}, id);
  return id;
}

Result<std::pair<KeyId, bool>> Txn::make_child(KeyId parent, std::u16string_view name,
                                               std::u16string_view class_name) {
  auto existing = child(parent, name);
  if (existing) return std::pair{*existing, false};
  if (existing.error().win32_code() != ERROR_FILE_NOT_FOUND) return existing.error();
  if (auto s = require_write(); !s) return s.error();
  if (auto s = check_writable(parent); !s) return s.error();
  auto owner = owner_of(parent);
  if (!owner) return owner.error();
  std::optional<std::string> child_owner = *owner;
  // Keys right below HKEY_USERS are hives: they belong to the user whose
  // SID names them (only an administrator gets this far for another user).
  auto users_root = hive(Hive::Users);
  if (users_root && *users_root == parent) child_owner = to_utf8(name);
  Stmt st(conn_of(conn_), "INSERT INTO keys(parent, name, fold, owner, class, written) VALUES (?, ?, ?, ?, ?, ?)");
  if (!st) return st.error();
  st.bind(1, parent).bind(2, name).bind(3, fold(name));
  if (child_owner) st.bind(4, *child_owner);
  else st.bind_null(4);
  st.bind(5, class_name).bind(6, now_filetime());
  if (auto s = st.run(); !s) return s.error();
  observe_write();
  return std::pair{static_cast<KeyId>(sqlite3_last_insert_rowid(conn_of(conn_).db())), true};
}

Status Txn::remove_child(KeyId parent, std::u16string_view name) {
  if (auto s = require_write(); !s) return s;
  auto key = child(parent, name);
  if (!key) return key.error();
  if (auto s = check_writable(*key); !s) return s;
  Stmt kids(conn_of(conn_), "SELECT count(*) FROM keys WHERE parent = ?");
  if (!kids) return kids.error();
  kids.bind(1, *key);
  if (auto r = kids.step(); !r) return r.error();
  // As the OS: a key with subkeys is not deleted by RegDeleteKeyW.
  if (kids.i64(0) != 0) return Error::win32(ERROR_ACCESS_DENIED, "registry: the key has subkeys");
  Stmt del(conn_of(conn_), "DELETE FROM keys WHERE id = ?");
  if (!del) return del.error();
  if (auto s = del.bind(1, *key).run(); !s) return s;
  observe_write();
  return {};
}

Status Txn::remove_tree(KeyId key) {
  if (auto s = require_write(); !s) return s;
  if (auto s = check_writable(key); !s) return s;
  auto kids = children(key);
  if (!kids) return kids.error();
  for (const auto& k : *kids)
    if (auto s = remove_tree(k.id); !s) return s;
  Stmt del(conn_of(conn_), "DELETE FROM keys WHERE id = ?");
  if (!del) return del.error();
  if (auto s = del.bind(1, key).run(); !s) return s;
  observe_write();
  return {};
}

Result<std::vector<KeyEntry>> Txn::children(KeyId key) {
  if (auto s = check_readable(key); !s) return s.error();
  Stmt st(conn_of(conn_), "SELECT id, name, class, written FROM keys WHERE parent = ? ORDER BY fold");
  if (!st) return st.error();
  st.bind(1, key);
  return all_rows(st, key_from);
}

Result<std::optional<KeyEntry>> Txn::child_at(KeyId key, DWORD index) {
  if (auto s = check_readable(key); !s) return s.error();
  Stmt st(conn_of(conn_), "SELECT id, name, class, written FROM keys WHERE parent = ? ORDER BY fold LIMIT 1 OFFSET ?");
  if (!st) return st.error();
  st.bind(1, key).bind(2, static_cast<int64_t>(index));
  return first_row(st, key_from);
}

Result<KeyEntry> Txn::entry(KeyId key) {
  if (auto s = check_readable(key); !s) return s.error();
  Stmt st(conn_of(conn_), "SELECT id, name, class, written FROM keys WHERE id = ?");
  if (!st) return st.error();
  st.bind(1, key);
  auto e = first_row(st, key_from);
  if (!e) return e.error();
  if (!*e) return Error::win32(ERROR_KEY_DELETED, "registry: the key was deleted");
  return std::move(**e);
}

// --- values -----------------------------------------------------------------

Result<std::optional<RegValue>> Txn::value(KeyId key, std::u16string_view name) {
  if (auto s = check_readable(key); !s) return s.error();
  Stmt st(conn_of(conn_), "SELECT name, type, data FROM reg_values WHERE key = ? AND fold = ?");
  if (!st) return st.error();
  st.bind(1, key).bind(2, fold(name));
  return first_row(st, value_from);
}

namespace {

// Where a value lies: its row and size.
struct ValueRow {
  int64_t id;
  size_t size;
};

// The values' rows in order, up to the first missing or larger than
// max_size; their lengths come without reading their pages.
Result<std::vector<ValueRow>> value_rows(Connection& c, KeyId key, std::span<const std::u16string> names,
                                         size_t max_size) {
  std::vector<ValueRow> rows;
  rows.reserve(names.size());
  Stmt st(c, "SELECT id, length(data) FROM reg_values WHERE key = ? AND fold = ?");
  if (!st) return st.error();
  for (const std::u16string& name : names) {
    st.reset();
    st.bind(1, key).bind(2, fold(name));
    auto r = st.step();
    if (!r) return r.error();
    if (!*r) break;
    const auto size = static_cast<size_t>(st.i64(1));
    if (size > max_size) break;
    rows.push_back({st.i64(0), size});
  }
  return rows;
}

// The values' bytes read from their pages through one blob handle.
class BlobStream final : public ValueStream {
 public:
  BlobStream(sqlite3* db, std::vector<ValueRow> rows) : db_(db), rows_(std::move(rows)) {
    starts_.reserve(rows_.size() + 1);
    size_t at = 0;
    for (const ValueRow& row : rows_) {
      starts_.push_back(at);
      at += row.size;
    }
    starts_.push_back(at);
  }
  ~BlobStream() override {
    if (blob_) sqlite3_blob_close(blob_);
  }
  BlobStream(const BlobStream&) = delete;
  BlobStream& operator=(const BlobStream&) = delete;

  size_t size() const override { return starts_.back(); }
  bool read(size_t offset, void* out, size_t n) override {
    if (offset > size() || n > size() - offset) return false;
    auto* to = static_cast<std::byte*>(out);
    // The value that holds offset: the one before the first start past it.
    size_t i = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
    while (n > 0) {
      const size_t within = offset - starts_[i];
      const size_t take = std::min(n, rows_[i].size - within);
      if (take > 0) {
        if (!open(i) || sqlite3_blob_read(blob_, to, static_cast<int>(take), static_cast<int>(within)) != SQLITE_OK)
          return false;
        to += take;
        offset += take;
        n -= take;
      }
      ++i;
    }
    return true;
  }

 private:
  bool open(size_t i) {
    if (blob_ && open_ == i) return true;
    const int rc = blob_ ? sqlite3_blob_reopen(blob_, rows_[i].id)
                         : sqlite3_blob_open(db_, "main", "reg_values", "data", rows_[i].id, 0, &blob_);
    if (rc != SQLITE_OK || static_cast<size_t>(sqlite3_blob_bytes(blob_)) != rows_[i].size) {
      if (blob_) sqlite3_blob_close(blob_);
      blob_ = nullptr;
      return false;
    }
    open_ = i;
    return true;
  }

  sqlite3* db_;
  std::vector<ValueRow> rows_;
  std::vector<size_t> starts_;
  sqlite3_blob* blob_ = nullptr;
  size_t open_ = 0;
};

}  // namespace

Status Txn::stream_values(KeyId key, std::span<const std::u16string> names, size_t max_size,
                          const std::function<void(ValueStream&)>& use) {
  if (auto s = check_readable(key); !s) return s;
  auto rows = value_rows(conn_of(conn_), key, names, std::min<size_t>(max_size, INT32_MAX));
  if (!rows) return rows.error();
  BlobStream stream(conn_of(conn_).db(), std::move(*rows));
  use(stream);
  return {};
}

Result<std::optional<RegValue>> Txn::value_at(KeyId key, DWORD index) {
  if (auto s = check_readable(key); !s) return s.error();
  Stmt st(conn_of(conn_), "SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
  if (!st) return st.error();
  st.bind(1, key).bind(2, static_cast<int64_t>(index));
  return first_row(st, value_from);
}

Result<std::vector<RegValue>> Txn::values(KeyId key) {
  if (auto s = check_readable(key); !s) return s.error();
  auto* memo = static_cast<ScopeMemo*>(memo_);
  if (memo) {
    if (auto it = memo->values.find(key); it != memo->values.end()) return it->second;
  }
  Stmt st(conn_of(conn_), "SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY id");
  if (!st) return st.error();
  st.bind(1, key);
  auto rows = all_rows(st, value_from);
  if (rows && memo) memo->values.emplace(key, *rows);
  return rows;
}

Status Txn::put_value(KeyId key, const RegValue& v) {
  if (auto s = require_write(); !s) return s;
  if (auto s = check_writable(key); !s) return s;
  // An overwritten value keeps its name as first written and its place in
  // the enumeration order.
  Stmt st(conn_of(conn_),
          "INSERT INTO reg_values(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?) "
          "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  if (!st) return st.error();
  st.bind(1, key).bind(2, v.name).bind(3, fold(v.name)).bind(4, static_cast<int64_t>(v.type)).bind_blob(5, v.data);
  if (auto s = st.run(); !s) return s;
  observe_write();
  return touch(key);
}

Status Txn::remove_value(KeyId key, std::u16string_view name) {
  if (auto s = require_write(); !s) return s;
  if (auto s = check_writable(key); !s) return s;
  Stmt st(conn_of(conn_), "DELETE FROM reg_values WHERE key = ? AND fold = ?");
  if (!st) return st.error();
  if (auto s = st.bind(1, key).bind(2, fold(name)).run(); !s) return s;
  if (sqlite3_changes(conn_of(conn_).db()) == 0) return not_found("value");
  observe_write();
  return touch(key);
}

// --- users ------------------------------------------------------------------

Result<std::optional<UserRow>> Txn::user(const std::string& name) {
  auto* memo = static_cast<ScopeMemo*>(memo_);
  if (memo) {
    if (auto it = memo->users.find(name); it != memo->users.end()) return it->second;
  }
  Stmt st(conn_of(conn_), "SELECT name, uid, admin FROM users WHERE name = ?");
  if (!st) return st.error();
  st.bind(1, name);
  auto row = first_row(st, user_from);
  if (row && memo) memo->users.emplace(name, *row);
  return row;
}

Result<std::vector<UserRow>> Txn::users() {
  Stmt st(conn_of(conn_), "SELECT name, uid, admin FROM users ORDER BY uid");
  if (!st) return st.error();
  return all_rows(st, user_from);
}

Result<UserRow> Txn::ensure_user(const std::string& name, std::optional<uint32_t> uid) {
  if (auto s = require_write(); !s) return s.error();
  auto existing = user(name);
  if (!existing) return existing.error();
  if (*existing) return **existing;
  int64_t id = uid ? static_cast<int64_t>(*uid) : -1;
  if (id >= 0) {
    Stmt taken(conn_of(conn_), "SELECT count(*) FROM users WHERE uid = ?");
    if (!taken) return taken.error();
    taken.bind(1, id);
    if (auto r = taken.step(); !r) return r.error();
    if (taken.i64(0) != 0) id = -1;
  }
  if (id < 0) {
    Stmt next(conn_of(conn_), "SELECT max(max(uid) + 1, ?) FROM users WHERE uid >= ?");
    if (!next) return next.error();
    next.bind(1, kFirstPrivateUid).bind(2, kFirstPrivateUid);
    if (auto r = next.step(); !r) return r.error();
    id = next.is_null(0) ? kFirstPrivateUid : next.i64(0);
  }
  Stmt ins(conn_of(conn_), "INSERT INTO users(name, uid, admin) VALUES (?, ?, 0)");
  if (!ins) return ins.error();
  if (auto s = ins.bind(1, name).bind(2, id).run(); !s) return s.error();
  observe_write();
  // The user's hive, owned by the user.
  auto users_root = hive(Hive::Users);
  if (!users_root) return users_root.error();
  const std::u16string sid = sid_text_for_uid(static_cast<uint32_t>(id));
  Stmt key(conn_of(conn_),
           "INSERT OR IGNORE INTO keys(parent, name, fold, owner, class, written) VALUES (?, ?, ?, ?, '', ?)");
  if (!key) return key.error();
  key.bind(1, *users_root).bind(2, sid).bind(3, fold(sid)).bind(4, to_utf8(sid)).bind(5, now_filetime());
  if (auto s = key.run(); !s) return s.error();
  return UserRow{name, static_cast<uint32_t>(id), false};
}

Status Txn::set_admin(const std::string& name, bool admin) {
  if (auto s = require_write(); !s) return s;
  if (!actor_admin_) return Error::win32(ERROR_ACCESS_DENIED, "users: only an administrator changes administrators");
  auto target = user(name);
  if (!target) return target.error();
  if (!*target) return Error::win32(ERROR_NONE_MAPPED, "users: no such user");
  if ((*target)->admin && !admin) {
    Stmt admins(conn_of(conn_), "SELECT count(*) FROM users WHERE admin != 0");
    if (!admins) return admins.error();
    if (auto r = admins.step(); !r) return r.error();
    if (admins.i64(0) <= 1)
      return Error::win32(ERROR_ACCESS_DENIED, "users: the last administrator cannot be demoted");
  }
  Stmt st(conn_of(conn_), "UPDATE users SET admin = ? WHERE name = ?");
  if (!st) return st.error();
  if (auto s = st.bind(1, admin ? 1 : 0).bind(2, name).run(); !s) return s;
  observe_write();
  if (name == actor_) actor_admin_ = admin;
  return {};
}

// --- jobs -------------------------------------------------------------------

namespace {
constexpr const char* kJobColumns =
    "id, printer, owner, machine, document, datatype, processor, parameters, driver, devmode, status, priority, "
    "submitted, pages, size";

JobRow job_from(const Stmt& st) {
  JobRow j;
  j.id = static_cast<DWORD>(st.i64(0));
  j.printer = st.text(1);
  j.owner = st.text8(2);
  j.machine = st.text(3);
  j.document = st.text(4);
  j.datatype = st.text(5);
  j.print_processor = st.text(6);
  j.parameters = st.text(7);
  j.driver = st.text(8);
  if (!st.is_null(9)) j.devmode = st.blob(9);
  j.status = static_cast<DWORD>(st.i64(10));
  j.priority = static_cast<DWORD>(st.i64(11));
  j.submitted = st.i64(12);
  j.pages = static_cast<DWORD>(st.i64(13));
  j.size = static_cast<uint64_t>(st.i64(14));
  return j;
}
}  // namespace

Result<DWORD> Txn::add_job(const JobRow& j) {
  if (auto s = require_write(); !s) return s.error();
  Stmt st(conn_of(conn_),
          "INSERT INTO jobs(printer, printer_fold, owner, machine, document, datatype, processor, parameters, driver, "
          "devmode, status, priority, submitted, pages, size) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!st) return st.error();
  st.bind(1, j.printer).bind(2, fold(j.printer)).bind(3, j.owner).bind(4, j.machine).bind(5, j.document);
  st.bind(6, j.datatype).bind(7, j.print_processor).bind(8, j.parameters).bind(9, j.driver);
  if (j.devmode.empty()) st.bind_null(10);
  else st.bind_blob(10, j.devmode);
  st.bind(11, static_cast<int64_t>(j.status)).bind(12, static_cast<int64_t>(j.priority)).bind(13, j.submitted);
  st.bind(14, static_cast<int64_t>(j.pages)).bind(15, static_cast<int64_t>(j.size));
  if (auto s = st.run(); !s) return s.error();
  observe_write();
  const int64_t id = sqlite3_last_insert_rowid(conn_of(conn_).db());
  if (id <= 0 || id > 0x7FFFFFFF) return Error::win32(ERROR_NOT_ENOUGH_MEMORY, "jobs: out of job ids");
  return static_cast<DWORD>(id);
}

Result<std::optional<JobRow>> Txn::job(DWORD id) {
  // Static: the statement cache keys on the text's address.
  static const std::string kSql = std::string("SELECT ") + kJobColumns + " FROM jobs WHERE id = ?";
  Stmt st(conn_of(conn_), kSql.c_str());
  if (!st) return st.error();
  st.bind(1, static_cast<int64_t>(id));
  return first_row(st, job_from);
}

Result<std::vector<JobRow>> Txn::jobs(std::u16string_view printer) {
  static const std::string kSql = std::string("SELECT ") + kJobColumns + " FROM jobs WHERE printer_fold = ? ORDER BY id";
  Stmt st(conn_of(conn_), kSql.c_str());
  if (!st) return st.error();
  st.bind(1, fold(printer));
  return all_rows(st, job_from);
}

Status Txn::update_job(const JobRow& j) {
  if (auto s = require_write(); !s) return s;
  Stmt st(conn_of(conn_),
          "UPDATE jobs SET document = ?, status = ?, priority = ?, pages = ?, size = ? WHERE id = ?");
  if (!st) return st.error();
  st.bind(1, j.document).bind(2, static_cast<int64_t>(j.status)).bind(3, static_cast<int64_t>(j.priority));
  st.bind(4, static_cast<int64_t>(j.pages)).bind(5, static_cast<int64_t>(j.size)).bind(6, static_cast<int64_t>(j.id));
  if (auto s = st.run(); !s) return s;
  if (sqlite3_changes(conn_of(conn_).db()) == 0) return Error::win32(ERROR_INVALID_PARAMETER, "jobs: no such job");
  observe_write();
  return {};
}

Status Txn::remove_job(DWORD id) {
  if (auto s = require_write(); !s) return s;
  Stmt st(conn_of(conn_), "DELETE FROM jobs WHERE id = ?");
  if (!st) return st.error();
  if (auto s = st.bind(1, static_cast<int64_t>(id)).run(); !s) return s;
  if (sqlite3_changes(conn_of(conn_).db()) == 0) return Error::win32(ERROR_INVALID_PARAMETER, "jobs: no such job");
  observe_write();
  return {};
}

}  // namespace platform::store
