/*
 * Drives the platform's library loading, export lookup and unloading, both with small probe
 * libraries and with the system names the platform answers itself. A probe calls back into this
 * program: its entry point reports each reason, which lands in g_reasons, and an attach returns
 * whatever g_attach_result holds. Tests read the order of attaches and detaches from that record.
 * A further callback runs g_on_resolve in the middle of an export lookup. The callbacks have C
 * names and default visibility so that a loaded library can bind to them, and the fixture resets
 * the shared state before each test.
 */
#include "support/temp_root.h"

#include <platform/files.h>
#include <platform/loader.h>
#include <platform/resource_id.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
// The probes' entry points may run on another thread than the test's.
std::mutex g_reasons_mu;
// Reasons in the order they arrived. The name of the reporting library is not kept, so a test that
// loads several would see them mixed.
std::vector<unsigned> g_reasons;
// Consulted by the probe for an attach only; it answers TRUE to the other reasons.
int g_attach_result = TRUE;
// Runs inside a lookup of probe_resolved. Empty means the lookup goes on undisturbed.
std::function<void()> g_on_resolve;

// Returns a copy made under the lock, so the caller can search it while another thread is still
// adding reasons.
std::vector<unsigned> reasons() {
  std::lock_guard lk(g_reasons_mu);
  return g_reasons;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) void loader_probe_record(const char*, unsigned reason) {
  std::lock_guard lk(g_reasons_mu);
  g_reasons.push_back(reason);
}
extern "C" __attribute__((visibility("default"))) int loader_probe_attach_result() { return g_attach_result; }
extern "C" __attribute__((visibility("default"))) void loader_probe_resolving() {
  if (g_on_resolve) g_on_resolve();
}

namespace {

std::u16string probe_path(const char* name) {
  return platform::os_path(std::filesystem::path(PRINTHOST_TESTLIB_DIR) / name);
}

class LoaderTest : public testing_support::RootTest {
 protected:
  void SetUp() override {
    // The tests compare the whole record, so reasons left from an earlier test would break them.
    g_reasons.clear();
    g_attach_result = TRUE;
    g_on_resolve = nullptr;
  }
  // A test's hook may capture its local variables by reference. It is dropped here so that no
  // later lookup can call it after they are gone.
  void TearDown() override { g_on_resolve = nullptr; }
};

TEST_F(LoaderTest, EntryPointSeesOneAttachAndOneDetachAcrossNestedLoads) {
  const std::u16string path = probe_path("loader_probe.so");
  HMODULE a = LoadLibraryW(path.c_str());
  ASSERT_NE(a, nullptr);
  HMODULE b = LoadLibraryW(path.c_str());
  EXPECT_EQ(a, b);
  // Both loads gave the same handle and are counted on it, so it takes two frees to unload the
  // library.
  EXPECT_EQ(platform::module_load_count(a), 2);
  EXPECT_EQ(g_reasons, std::vector<unsigned>{DLL_PROCESS_ATTACH});

  auto value = GetProcAddressAs<int (*)()>(a, "probe_value");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value(), 42);
  // The library finds itself as the module of its own code.
  auto own = GetProcAddressAs<HMODULE (*)()>(a, "probe_own_module");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own(), a);

  EXPECT_TRUE(FreeLibrary(b));
  // The first free only lowers the count; the entry point hears nothing until the last one.
  EXPECT_EQ(g_reasons, std::vector<unsigned>{DLL_PROCESS_ATTACH});
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(g_reasons, (std::vector<unsigned>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
  // The handle is gone with the last unload.
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // A new load starts a new life.
  HMODULE c = LoadLibraryW(path.c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(FreeLibrary(c));
  // Two full lives make four reasons: attach, detach, attach, detach. The refused free of the old
  // handle added none.
  EXPECT_EQ(g_reasons.size(), 4u);
}

// The probe's entry point can be built under a name other than DllMain. The loader has to find it
// and call it with the same two reasons.
TEST_F(LoaderTest, ResourceLibrariesUseDllInitialize) {
  const std::u16string path = probe_path("loader_probe_init.so");
  HMODULE m = LoadLibraryW(path.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(g_reasons, (std::vector<unsigned>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
}

TEST_F(LoaderTest, RefusedAttachFailsTheLoadAfterADetach) {
  // The entry point now returns FALSE on attach. The load must fail, yet the entry point still
  // gets a detach to undo what it had begun.
  g_attach_result = FALSE;
  const std::u16string path = probe_path("loader_probe.so");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  EXPECT_EQ(g_reasons, (std::vector<unsigned>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
  // The refusal must leave nothing behind: the same file loads normally once its entry point
  // agrees.
  g_attach_result = TRUE;
  HMODULE m = LoadLibraryW(path.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(LoaderTest, ErrorsUseTheSystemCodes) {
  const std::u16string path = probe_path("loader_probe.so");
  HMODULE m = LoadLibraryW(path.c_str());
  ASSERT_NE(m, nullptr);
  const struct {
    const char* name;
    // For the ordinal row this is a small number in pointer form, not a string. It must not be
    // printed or read, which is why the trace uses the separate name.
    LPCSTR export_name;
  } missing_exports[] = {
      {"a name nobody exports", "no_such_export"},
      // Found by the system only in the library's own dependencies.
      {"a name a dependency defines", "malloc"},
      {"an ordinal", MAKEINTRESOURCEA(1)},
  };
  for (const auto& e : missing_exports) {
    SCOPED_TRACE(e.name);
    // Cleared for each row, so that the code read below comes from this lookup and not from the
    // one before.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(m, e.export_name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  EXPECT_TRUE(FreeLibrary(m));

  SetLastError(0);
  const std::u16string missing = probe_path("no_such_library.so");
  EXPECT_EQ(LoadLibraryW(missing.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  // A file that is no library.
  const auto junk = root_.path() / "junk.so";
  { std::FILE* f = std::fopen(junk.c_str(), "w"); std::fputs("not a library", f); std::fclose(f); }
  // This file exists but cannot be loaded, so the code must differ from the one for a missing file
  // above.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(platform::os_path(junk).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
}

TEST_F(LoaderTest, FreeLibraryWaitsForALookupInProgress) {
  const std::u16string path = probe_path("loader_probe.so");
  HMODULE m = LoadLibraryW(path.c_str());
  ASSERT_NE(m, nullptr);
  // While the lookup runs, another thread drops the last reference. The
  // library must not be detached (and then closed) under the lookup.
  std::thread freer;
  bool detached_during_lookup = false;
  g_on_resolve = [&] {
    // Should the resolver run again, the thread is already there. Assigning a new one over a
    // joinable std::thread would end the program.
    if (freer.joinable()) return;
    // The test holds the only reference, so this free is the one that would unload the library. It
    // has to wait until the lookup has returned.
    freer = std::thread([m] { FreeLibrary(m); });
    // Keeps the lookup open for up to 40 times 5 ms, about 200 ms, giving a free that does not
    // wait the time to show its detach.
    for (int i = 0; i < 40; ++i) {
      const auto r = reasons();
      if (std::find(r.begin(), r.end(), DLL_PROCESS_DETACH) != r.end()) {
        detached_during_lookup = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  const FARPROC found = GetProcAddress(m, "probe_resolved");
  // Proves that the hook ran at all. Without a started thread the join below would throw.
  ASSERT_TRUE(freer.joinable());
  // After the join the free has finished, so the detach must be on record. The hook's captured
  // locals are also still alive up to here.
  freer.join();
  // The address is only compared with null and never called, because the library is unloaded by
  // now.
  EXPECT_NE(found, nullptr);
  EXPECT_FALSE(detached_during_lookup);
  EXPECT_EQ(reasons(), (std::vector<unsigned>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
}

TEST_F(LoaderTest, BareNamesComeFromTheDriverFolder) {
  std::filesystem::copy_file(std::filesystem::path(PRINTHOST_TESTLIB_DIR) / "loader_probe.so",
                             root_.driver_dir() / "probe_copy.so");
  // The copy has a name of its own, so a load by bare name can succeed only if the driver folder
  // is searched.
  HMODULE m = LoadLibraryW(u"probe_copy.so");
  ASSERT_NE(m, nullptr);
  WCHAR buf[512];
  const DWORD n = GetModuleFileNameW(m, buf, 512);
  EXPECT_EQ(std::u16string(buf, n), platform::os_path(root_.driver_dir() / "probe_copy.so"));
  EXPECT_EQ(GetModuleHandleW(u"probe_copy.so"), m);
  EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(LoaderTest, ModuleFileNameTruncatesAsTheSystemDoes) {
  const std::u16string path = probe_path("loader_probe.so");
  HMODULE m = LoadLibraryW(path.c_str());
  ASSERT_NE(m, nullptr);
  // Room for the path and its NUL, the smallest size that is not a cut. The length returned leaves
  // the NUL out.
  std::vector<WCHAR> buf(path.size() + 1);
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(m, buf.data(), static_cast<DWORD>(buf.size())), path.size());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buf.data()), path);

  WCHAR small[8];
  // A cut returns the full buffer size, 8, although only seven units of the path and a NUL were
  // written. The last error tells this apart from a path that fits.
  EXPECT_EQ(GetModuleFileNameW(m, small, 8), 8u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(small), path.substr(0, 7));
  EXPECT_TRUE(FreeLibrary(m));
}

}  // namespace

namespace {

TEST_F(LoaderTest, SystemLibrariesResolveToThePlatform) {
  HMODULE spool = LoadLibraryW(u"C:\\Windows\\System32\\WINSPOOL.DRV");
  ASSERT_NE(spool, nullptr);
  EXPECT_NE(GetProcAddress(spool, "XcvDataW"), nullptr);
  // A full Windows path and a bare name of another system library lead to one and the same module,
  // the platform itself.
  EXPECT_EQ(LoadLibraryW(u"spoolss.dll"), spool);
  EXPECT_TRUE(FreeLibrary(spool));
  EXPECT_TRUE(FreeLibrary(spool));  // pinned: frees never unload it
  EXPECT_NE(GetProcAddress(spool, "XcvDataW"), nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"unknownsys.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace

namespace {

// The system folder holds the libraries the platform answers: loaded from
// there they are the platform while their file is there, and missing once it
// is gone, as on the OS; by bare name they are always the platform.
TEST_F(LoaderTest, SystemFolderLibrariesAreMissingOnceTheirFileIsGone) {
  WCHAR dir[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, static_cast<UINT>(MAX_PATH));
  // On success the result is the length without the NUL, so a size of n is one too small. The next
  // line still reads the first answer from dir, so the short call must leave it alone.
  EXPECT_EQ(GetSystemDirectoryW(dir, n), n + 1) << "a short buffer asks for the size with the NUL";
  const std::u16string folder(dir, n);
  const std::filesystem::path native = platform::native_path(folder);
  EXPECT_EQ(native, root_.path() / "Windows" / "System32");

  const std::u16string fontsub = folder + u"\\fontsub.dll";
  HMODULE lib = LoadLibraryW(fontsub.c_str());
  ASSERT_NE(lib, nullptr);
  EXPECT_NE(GetProcAddress(lib, "CreateFontPackage"), nullptr);
  // The system folder's names are found whatever their case.
  for (const char16_t* spelled : {u"\\FONTSUB.DLL", u"\\FontSub.Dll", u"\\WINSPOOL.DRV", u"\\winspool.drv"}) {
    HMODULE same = LoadLibraryW((folder + spelled).c_str());
    // Even the WINSPOOL.DRV spellings give the handle of fontsub.dll, since the platform stands
    // behind all of these names.
    EXPECT_EQ(same, lib) << platform::to_utf8(spelled);
    if (same) {
      EXPECT_TRUE(FreeLibrary(same));
    }
  }
  EXPECT_TRUE(FreeLibrary(lib));

  // Removed through the native path, because the folder string is in the Windows form that only
  // the platform's calls understand.
  std::filesystem::remove(native / "fontsub.dll");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(fontsub.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // Ignoring case must not bring the name back either: no spelling of it has a file any more.
  EXPECT_EQ(LoadLibraryW((folder + u"\\FONTSUB.DLL").c_str()), nullptr);
  // The folder is not filled again behind the user's back.
  ASSERT_EQ(GetSystemDirectoryW(dir, MAX_PATH), n);
  EXPECT_EQ(LoadLibraryW(fontsub.c_str()), nullptr);
  // Its siblings and the bare name still load.
  EXPECT_NE(LoadLibraryW((folder + u"\\spoolss.dll").c_str()), nullptr);
  EXPECT_NE(LoadLibraryW(u"fontsub.dll"), nullptr);
}

}  // namespace
