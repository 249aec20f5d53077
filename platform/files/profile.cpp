#include "file_access.h"

#include <platform/codepage.h>
#include <platform/files.h>
#include <platform/profile.h>
#include <platform/root.h>
#include <platform/secret.h>
#include <platform/text.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace {

struct IniKey {
  std::u16string name;
  std::u16string value;
};

// Names compare ignoring case: an index holds each name folded once.
std::u16string folded(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out) c = platform::to_upper_invariant(c);
  return out;
}

// A deque: growing it never moves a key, so no copy is left unwiped.
struct IniSection {
  std::u16string name;
  std::deque<IniKey> keys;
  // Every key's position by its folded name: the first of a name wins, and
  // finding one costs the same in a section of thousands (a walk of the
  // section for each key of a file made reading it cubic).
  std::unordered_map<std::u16string, size_t> index;
  // The key names, each with its NUL, as a list of them is handed out: made
  // once, so that a caller growing its buffer step by step copies, not
  // builds, the list each time.
  std::u16string names;

  const IniKey* find(std::u16string_view key) const {
    const auto at = index.find(folded(key));
    return at == index.end() ? nullptr : &keys[at->second];
  }
};

void wipe_text(std::u16string& text) { platform::wipe(text.data(), text.size() * sizeof(char16_t)); }

// A file's sections. INI files carry passwords (a set-up tool's personal
// information): nothing read stays behind in freed memory.
struct IniFile {
  std::deque<IniSection> sections;
  std::unordered_map<std::u16string, size_t> index;
  std::u16string names;  // the section names, as IniSection::names

  IniFile() = default;
  IniFile(IniFile&&) = default;
  IniFile& operator=(IniFile&&) = delete;
  ~IniFile() {
    for (auto& s : sections)
      for (auto& k : s.keys) {
        wipe_text(k.name);
        wipe_text(k.value);
      }
  }

  const IniSection* find(std::u16string_view name) const {
    const auto at = index.find(folded(name));
    return at == index.end() ? nullptr : &sections[at->second];
  }
};

std::u16string decode_file(const std::vector<std::byte>& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    std::u16string s;
    s.reserve(n / 2);
    for (size_t i = 2; i + 1 < n; i += 2) s.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
    return s;
  }
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
    return platform::to_utf16(std::string_view(reinterpret_cast<const char*>(p + 3), n - 3));
  return platform::mb_to_wide(std::string_view(reinterpret_cast<const char*>(p), n), CP_ACP);
}

// Sections in file order; a repeated section name adds to the first one.
std::shared_ptr<const IniFile> parse(const std::u16string& text) {
  auto file = std::make_shared<IniFile>();
  IniSection* current = nullptr;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", pos);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view line = platform::trim(std::u16string_view(text).substr(pos, end - pos), u" \t");
    pos = end + 1;
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      const size_t close = line.find(u']');
      std::u16string name(platform::trim(line.substr(1, close == std::u16string_view::npos ? line.size() - 1 : close - 1)));
      const auto [at, added] = file->index.try_emplace(folded(name), file->sections.size());
      if (added) file->sections.push_back(IniSection{std::move(name), {}, {}, {}});
      current = &file->sections[at->second];
      continue;
    }
    if (!current) continue;
    const size_t eq = line.find(u'=');
    IniKey k;
    k.name = std::u16string(platform::trim(line.substr(0, eq)));
    if (eq != std::u16string_view::npos) k.value = std::u16string(platform::trim(line.substr(eq + 1)));
    if (k.name.empty() || !current->index.try_emplace(folded(k.name), current->keys.size()).second) {
      wipe_text(k.name);
      wipe_text(k.value);
      continue;
    }
    current->keys.push_back(std::move(k));
  }
  for (auto& section : file->sections) {
    file->names += section.name;
    file->names.push_back(0);
    for (const auto& key : section.keys) {
      section.names += key.name;
      section.names.push_back(0);
    }
  }
  return file;
}

// Who a file is, as far as a cached reading of it goes: the same name, file
// and size, and no change since (both times to the nanosecond).
struct FileIdentity {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileIdentity& o) const {
    return path == o.path && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{path.string(), st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The last file this thread read, as the OS keeps a profile file between
// calls: a caller that lists a section's keys and then reads each one would
// otherwise parse the whole file once per key. It is used only while the
// file is unchanged and for a short while after its last use, and goes
// (wiped, with the thread) as soon as another file is read.
struct ReadCache {
  static constexpr std::chrono::seconds kKept{2};
  std::optional<FileIdentity> file;
  std::shared_ptr<const IniFile> parsed;
  std::chrono::steady_clock::time_point used;
};
thread_local ReadCache t_cache;

std::shared_ptr<const IniFile> load(LPCWSTR file) {
  if (!file) return nullptr;
  const auto path = platform::native_path(file);
  // A file the thread's user may not read reads as a missing one.
  if (platform::check_file_access(path, platform::FileAccess::Read)) return nullptr;
  const auto now = std::chrono::steady_clock::now();
  auto identity = identity_of(path);
  if (identity && t_cache.parsed && t_cache.file == identity && now - t_cache.used < ReadCache::kKept) {
    t_cache.used = now;
    return t_cache.parsed;
  }
  t_cache = ReadCache{};
  auto bytes = platform::read_file(path, size_t(64) << 20);
  if (!bytes) return nullptr;
  platform::Wiped<std::u16string> text;
  *text = decode_file(*bytes);
  platform::wipe(bytes->data(), bytes->size());
  auto parsed = parse(*text);
  // Taken before the read: a change after it shows as another identity.
  if (identity) t_cache = ReadCache{std::move(identity), parsed, now};
  return parsed;
}

// A list of names: each with its NUL, then one more. When it does not fit,
// as much as fits followed by two NULs; the result is then size - 2.
DWORD copy_list(std::u16string_view all, LPWSTR buffer, DWORD size) {
  if (size == 0) return 0;
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  if (all.size() + 1 <= size) {
    std::copy(all.begin(), all.end(), buffer);
    buffer[all.size()] = 0;
    return all.empty() ? 0 : static_cast<DWORD>(all.size());
  }
  std::copy_n(all.begin(), size - 2, buffer);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

DWORD copy_value(std::u16string_view v, LPWSTR buffer, DWORD size) {
  if (size == 0) return 0;
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  if (v.size() < size) {
    std::copy(v.begin(), v.end(), buffer);
    buffer[v.size()] = 0;
    return static_cast<DWORD>(v.size());
  }
  std::copy_n(v.begin(), size - 1, buffer);
  buffer[size - 1] = 0;
  return size - 1;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR buffer, DWORD size,
                               LPCWSTR file) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto ini = load(file);
  if (!section) {
    SetLastError(ini ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return copy_list(ini ? std::u16string_view(ini->names) : std::u16string_view(), buffer, size);
  }
  const IniSection* sec = ini ? ini->find(section) : nullptr;
  if (!key) return copy_list(sec ? std::u16string_view(sec->names) : std::u16string_view(), buffer, size);
  if (const IniKey* k = sec ? sec->find(key) : nullptr) {
    SetLastError(ERROR_SUCCESS);
    return copy_value(k->value, buffer, size);
  }
  // The default loses its trailing blanks, as the OS does.
  std::u16string_view dflt = default_value ? std::u16string_view(default_value) : std::u16string_view();
  while (!dflt.empty() && dflt.back() == u' ') dflt.remove_suffix(1);
  SetLastError(ini ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  if (size == 0) return 0;
  const size_t n = std::min<size_t>(dflt.size(), size - 1);
  std::copy_n(dflt.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file) {
  WCHAR buf[64];
  const DWORD n = GetPrivateProfileStringW(section, key, u"\x01", buf, 64, file);
  if (n == 1 && buf[0] == 1) return static_cast<UINT>(default_value);
  // Leading decimal digits with an optional sign; anything else reads as 0.
  size_t i = 0;
  bool neg = false;
  if (i < n && (buf[i] == u'-' || buf[i] == u'+')) neg = buf[i++] == u'-';
  int64_t v = 0;
  while (i < n && buf[i] >= u'0' && buf[i] <= u'9') {
    v = v * 10 + (buf[i++] - u'0');
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
  }
  return static_cast<UINT>(neg ? -v : v);
}
