// psuiplug.so as the PostScript UI host reaches it: the library's exports,
// the class factory's chain of objects, the UI object's answers (signature,
// colour profile, driver interface), the private record's size, default and
// merge behind a host DEVMODE, and the device capabilities with and without a
// devproc that answers first. The record search of the host side is checked
// on DEVMODEs sized exactly as a caller hands them.
#include <cpsui/ptprov/host_devmode.h>

#include <common/records/oemdev_record.h>
#include <common/host/user_key.h>

#include <platform/com_object.h>
#include <platform/comptr.h>
#include <platform/errors.h>
#include <platform/loader.h>
#include <platform/locale.h>
#include <platform/print_oem.h>
#include <platform/registry.h>
#include <platform/spooler.h>

#include "plugin_classes.h"
#include "support/model_edit.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ptprov_test;
namespace fs = std::filesystem;
using testing_support::EditedModel;

// Every position in the driver-extra area is counted from here: the core part's length lies at
// kPublic + 8 and the record at kPublic plus that length.
constexpr size_t kPublic = sizeof(DEVMODEW);

// The names are compared in their mangled form, and rfind with start 0 matches a prefix at the
// very beginning only, so a name that merely contains one of these further on is not taken for a
// library copy.
bool is_standard_library_copy(const std::string& name) {
  // std (with the static locals of its functions) and the library's own
  // extension namespace __gnu_cxx: clang leaves weak copies of these visible
  // where GCC hides or inlines them.
  for (const char* prefix : {"_ZNSt", "_ZNKSt", "_ZSt", "_ZTISt", "_ZTSSt", "_ZTVSt", "_ZTINSt", "_ZTSNSt", "_ZTVNSt",
                             "_ZZNSt", "_ZN9__gnu_cxx"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// clang's check of calls through function pointers (-fsanitize=function)
// leaves weak copies of the type records of function types visible.
bool is_function_type_record(const std::string& name) {
  // _ZTIF begins the type information of a function type and _ZTSF its name string. Both are
  // needed, because the two are separate symbols.
  return name.rfind("_ZTIF", 0) == 0 || name.rfind("_ZTSF", 0) == 0;
}

// The names a shared library's dynamic symbol table defines for others to
// bind (functions and data, global or weak).
std::set<std::string> defined_dynamic_symbols(const fs::path& library) {
  // The file is read as plain bytes rather than loaded, so the library's own start-up code does
  // not run and no symbol lookup can hide a name. A missing file makes file_size throw, which
  // fails the calling test.
  std::ifstream in(library, std::ios::binary);
  std::vector<char> file(fs::file_size(library));
  in.read(file.data(), static_cast<std::streamsize>(file.size()));
  std::set<std::string> names;
  // A file too short for an ELF header gives an empty set. That still fails the export test, since
  // its expected set is not empty.
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr eh;
  std::memcpy(&eh, file.data(), sizeof eh);
  // Section headers are stepped by the size the file states, e_shentsize, and copied out with
  // memcpy, because an offset in a char buffer need not be aligned for the structure.
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    std::memcpy(&sh, file.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
    if (sh.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strings;
    // For a dynamic symbol table, sh_link is the index of the section holding its strings; st_name
    // below is an offset into that section.
    std::memcpy(&strings, file.data() + eh.e_shoff + sh.sh_link * eh.e_shentsize, sizeof strings);
    for (size_t s = 0; s < sh.sh_size / sizeof(Elf64_Sym); ++s) {
      Elf64_Sym sym;
      std::memcpy(&sym, file.data() + sh.sh_offset + s * sizeof sym, sizeof sym);
      const int type = ELF64_ST_TYPE(sym.st_info), bind = ELF64_ST_BIND(sym.st_info);
      // Undefined entries are what the library imports, and local ones cannot be bound from
      // outside, so neither counts as an export.
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      if (type != STT_FUNC && type != STT_OBJECT) continue;
      const std::string name(file.data() + strings.sh_offset + sym.st_name);
      // The linker's own section markers and the standard library's template
      // copies that every C++ library shares are no exports of its own.
      if (name == "_init" || name == "_fini") continue;
      // The two filters apply to weak symbols only. A global definition with such a name is still
      // reported, so a real export cannot slip through by its prefix.
      if (bind == STB_WEAK && (is_standard_library_copy(name) || is_function_type_record(name))) continue;
      names.insert(name);
    }
  }
  return names;
}

// A host DEVMODE: the public part, the host's core part (its length at byte 8
// of the driver-extra area) and one record.
class HostDevmode {
 public:
  // The vector starts zeroed, so apart from the two sizes and the core length the record and the
  // public fields are blank. The core part must have at least 10 bytes, or the length written at
  // bytes 8 and 9 would fall into the record.
  explicit HostDevmode(size_t core = 16) : core_(core), bytes_(kPublic + core + kOemDevSize) {
    dm()->dmSize = kPublic;
    dm()->dmDriverExtra = static_cast<WORD>(core + kOemDevSize);
    const uint16_t length = static_cast<uint16_t>(core);
    std::memcpy(bytes_.data() + kPublic + 8, &length, sizeof length);
  }
  // The pointers are worked out from the vector at each call and not stored, so a copied
  // HostDevmode points into its own bytes. Tests rely on this when they copy a base and edit the
  // copy.
  DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(bytes_.data()); }
  // The position comes from core_, not from the length field in the bytes. With a core part of 17
  // the record therefore starts at an odd offset.
  OEMDEV* record() { return reinterpret_cast<OEMDEV*>(bytes_.data() + kPublic + core_); }

 private:
  size_t core_;
  std::vector<std::byte> bytes_;
};

// A host object that offers the driver-UI interface and counts how often it
// is asked for it.
class DriverServices final : public platform::ComObject<IPrintOemDriverUI> {
 public:
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(void*, LPCSTR, void*, DWORD, DWORD*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, LPCSTR, LPCSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(void*, void*, DWORD, DWORD) override { return E_NOTIMPL; }
  // The count goes up before the request is passed on, so a refused request is counted too.
  // KeepsTheFirstDriverInterface uses it to tell whether an object was looked at at all.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    ++asked;
    return ComObject::QueryInterface(iid, out);
  }
  int asked = 0;
};

// Fixture with one installed printer, "Office", on the colour model. SetUp does not load the
// plug-in: tests call load() themselves, after they have changed the locale, the model or the
// devproc they want it to see.
class UIPlugIn : public testing_support::RootTest {
 protected:
  void SetUp() override {
    // The steps build on one another: the driver and the port come before the printer that is
    // added with them, and the printer before it can be opened.
    platform::set_current_user_name("");
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
    ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(u"tarvin 6275"));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Office", u"tarvin 6275"));
    ASSERT_TRUE(OpenPrinterW(u"Office", printer_.put(), nullptr));
  }
  void TearDown() override {
    // The object goes before the library, because its Release runs code inside that library. The
    // reverse order would call into unmapped memory.
    ui_.reset();
    library_.reset();
    // LocaleMeasureGivesTheUnits changes the locale. Setting it back to en-US here keeps the
    // Letter defaults that other tests expect.
    platform::set_user_locale(0x0409);
  }

  // May be called again within a test. An ASSERT leaves only this function, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop when loading fails.
  void load() {
    ui_.reset();
    // The new handle is obtained before reset frees the old one. A library that is still held is
    // thus not truly reloaded; a test that needs a fresh load first resets library_ itself.
    library_.reset(LoadLibraryW((root_.driver_dir() / "psuiplug.so").u16string().c_str()));
    ASSERT_NE(library_.get(), nullptr);
    // These pointers are valid only while library_ holds the library, so they are looked up again
    // at each load.
    get_class_object_ = GetProcAddressAs<GetClassObjectFn>(library_.get(), "DllGetClassObject");
    can_unload_ = GetProcAddressAs<CanUnloadFn>(library_.get(), "DllCanUnloadNow");
    ASSERT_TRUE(get_class_object_ && can_unload_);
    // The factory is released when load() returns, which leaves ui_ as the one reference the
    // fixture keeps to anything the plug-in made.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get_class_object_(kClsidPlugInUI, IID_IClassFactory, reinterpret_cast<void**>(factory.put())), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(ui_.put())), S_OK);
  }

  // Each side's public part and record are passed as a pair, or both as null. Handing the same
  // object as input and output makes the plug-in work in place, as defaults() does.
  HRESULT devmode_call(DWORD mode, HostDevmode* in, HostDevmode* out, HANDLE printer) {
    OEMDMPARAM p{};
    p.cbSize = sizeof p;
    p.hPrinter = printer;
    p.pPublicDMIn = in ? in->dm() : nullptr;
    p.pOEMDMIn = in ? in->record() : nullptr;
    p.pPublicDMOut = out ? out->dm() : nullptr;
    p.pOEMDMOut = out ? out->record() : nullptr;
    p.cbBufSize = kOemDevSize;
    return ui_->DevMode(mode, &p);
  }

  // The default DEVMODE as the host makes it.
  HostDevmode defaults(HANDLE printer = nullptr) {
    HostDevmode d;
    // A null printer is replaced by the open one here. A test that wants the plug-in to see a null
    // handle has to use devmode_call directly, as MonochromeDriverDefaults does.
    EXPECT_EQ(devmode_call(OEMDM_DEFAULT, &d, &d, printer ? printer : printer_.get()), S_OK);
    return d;
  }

  // Members are destroyed in reverse order, so with library_ declared first it is freed last,
  // after ui_, even without TearDown.
  UniqueHModule library_;
  GetClassObjectFn get_class_object_ = nullptr;
  CanUnloadFn can_unload_ = nullptr;
  ComPtr<IPrintOemUI2> ui_;
  UniquePrinter printer_;
};

TEST_F(UIPlugIn, ExportsTheEntryPointsAndNothingElse) {
  // Comparing whole sets catches both directions: a lost entry point and any additional symbol
  // that became visible.
  EXPECT_EQ(defined_dynamic_symbols(PSUIPLUG_PATH),
            (std::set<std::string>{"DllMain", "DllGetClassObject", "DllCanUnloadNow"}));
}

TEST_F(UIPlugIn, ClassFactoryOffersTheObjectsInOrder) {
  ASSERT_NO_FATAL_FAILURE(load());
  // load() leaves a live UI object. It is dropped here so that DllCanUnloadNow starts from S_OK
  // and later answers depend only on what this test creates.
  ui_.reset();
  ASSERT_EQ(can_unload_(), S_OK);
  // Which object answers: each asked back for the interface that only it has.
  const struct {
    const char* what;
    const IID* iid;
    HRESULT result;
    // Asking the new object back for another interface shows its identity. IUnknown alone says
    // nothing, while IPrintOemUI2 from the same object marks it as the UI object. It is null in
    // the refused row, where there is no object to ask.
    const IID* only_this_object;
  } cases[] = {
      {"IUnknown gives the UI object", &IID_IUnknown, S_OK, &IID_IPrintOemUI2},
      {"the UI interface", &IID_IPrintOemUI, S_OK, &IID_IPrintOemUI2},
      {"the UI interface, second version", &IID_IPrintOemUI2, S_OK, &IID_IPrintOemUI},
      {"the provider after a UI object", &IID_IPrintOemPrintTicketProvider, S_OK, &IID_IPrintOemPrintTicketProvider},
      {"the adjustment object last", &IID_IPrintOemUIMXDC, S_OK, &IID_IPrintOemUIMXDC},
      {"nobody's interface", &IID_IStream, E_NOINTERFACE, nullptr},
  };
  // The same table holds for all three class ids: the interface asked for, not the class id,
  // decides which object comes out.
  for (const CLSID* clsid : {&kClsidPlugInUI, &kClsidPlugInPTProvider, &kClsidPlugInMXDC}) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get_class_object_(*clsid, IID_IClassFactory, reinterpret_cast<void**>(factory.put())), S_OK);
    // The caller holds the factory's one reference.
    EXPECT_EQ(factory->AddRef(), 2u);
    EXPECT_EQ(factory->Release(), 1u);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Starting from a non-null value lets the later null check prove that a refused request
      // clears the caller's pointer, rather than leaving it as it was.
      void* raw = reinterpret_cast<void*>(1);
      EXPECT_EQ(factory->CreateInstance(nullptr, *c.iid, &raw), c.result);
      if (c.result != S_OK) {
        EXPECT_EQ(raw, nullptr);
        // The factory is still held at this point, so S_OK also shows that holding a factory does
        // not by itself keep the library loaded.
        EXPECT_EQ(can_unload_(), S_OK) << "a refused request leaves no object alive";
        continue;
      }
      // adopt takes over the reference CreateInstance returned without adding one. That is why the
      // next AddRef gives exactly 2; one more reference would show up as 3.
      auto object = ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(raw));
      EXPECT_EQ(object->AddRef(), 2u);
      EXPECT_EQ(object->Release(), 1u);
      ComPtr<IUnknown> again;
      EXPECT_EQ(object->QueryInterface(*c.only_this_object, reinterpret_cast<void**>(again.put())), S_OK);
      EXPECT_EQ(can_unload_(), S_FALSE);
      // Both references must go before the library counts as free: the one from QueryInterface in
      // again and the original in object.
      again.reset();
      object.reset();
      EXPECT_EQ(can_unload_(), S_OK);
    }
    // The refusal needs only some non-null outer object, so the factory itself serves. The request
    // is for IUnknown, the one interface COM allows with aggregation, so the refusal is about the
    // outer object and not the interface.
    IUnknown* outer = factory.get();
    void* aggregated = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &aggregated), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(aggregated, nullptr);
    // The factory answers only for itself.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->QueryInterface(IID_IPrintOemUI2, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
  }
  constexpr CLSID kOther = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xED}};
  void* out = reinterpret_cast<void*>(1);
  // Two different refusals: an unknown class gives CLASS_E_CLASSNOTAVAILABLE, while a known class
  // asked for an interface its factory lacks gives E_NOINTERFACE.
  EXPECT_EQ(get_class_object_(kOther, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(get_class_object_(kClsidPlugInUI, IID_IPrintOemUI2, &out), E_NOINTERFACE);

  // A server lock keeps the library as a live object does.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(get_class_object_(kClsidPlugInUI, IID_IClassFactory, reinterpret_cast<void**>(factory.put())), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(can_unload_(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(can_unload_(), S_OK);
}

TEST_F(UIPlugIn, GetInfoAnswersSignatureVersionAndHelperRequest) {
  ASSERT_NO_FATAL_FAILURE(load());
  const struct {
    DWORD mode;
    DWORD buffer_size;
    HRESULT result;
    DWORD last_error;  // checked on failure
    // The variable is set to 99 before each call, so 99 in a row means the plug-in must leave it
    // alone. The two publisher rows show the order of checks: 2 bytes are too few and 4 are
    // reported, while a sufficient buffer gets "not supported" and 0.
    DWORD needed;
    DWORD value;  // checked on success
  } cases[] = {
      {OEMGI_GETSIGNATURE, 4, S_OK, 0, 4, 0x584C5053},
      {OEMGI_GETSIGNATURE, 3, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 4, 0},
      {OEMGI_GETVERSION, 4, S_OK, 0, 4, 1},
      {OEMGI_GETREQUESTEDHELPERINTERFACES, 8, S_OK, 0, 4, OEMPUBLISH_IPRINTCOREHELPER},
      {OEMGI_GETPUBLISHERINFO, 4, E_FAIL, ERROR_NOT_SUPPORTED, 0, 0},
      {OEMGI_GETPUBLISHERINFO, 2, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 4, 0},
      {OEMGI_GETINTERFACEVERSION, 4, E_FAIL, ERROR_INVALID_PARAMETER, 99, 0},
      {9, 4, E_FAIL, ERROR_INVALID_PARAMETER, 99, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.buffer_size << " bytes");
    // Two DWORDs, so that the row with an 8-byte buffer has real memory behind it although only 4
    // bytes are needed.
    DWORD buffer[2] = {0, 0};
    DWORD needed = 99;
    // Clearing the last error keeps a code left by the previous row from satisfying the check on
    // failure.
    SetLastError(0);
    EXPECT_EQ(ui_->GetInfo(c.mode, buffer, c.buffer_size, &needed), c.result);
    EXPECT_EQ(needed, c.needed);
    if (c.result == S_OK) EXPECT_EQ(buffer[0], c.value);
    else EXPECT_EQ(GetLastError(), c.last_error);
  }
  DWORD value = 0;
  // The size pointer is mandatory even when the buffer is large enough. Below, a missing buffer
  // also fails but still reports the 4 bytes needed, which lets a caller ask for the size first.
  EXPECT_EQ(ui_->GetInfo(OEMGI_GETSIGNATURE, &value, 4, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD needed = 0;
  EXPECT_EQ(ui_->GetInfo(OEMGI_GETVERSION, nullptr, 4, &needed), E_FAIL);
  EXPECT_EQ(needed, 4u);
}

TEST_F(UIPlugIn, ColourProfileAndUnofferedOperations) {
  ASSERT_NO_FATAL_FAILURE(load());
  char16_t name[16] = {};
  const struct {
    ULONG mode;
    bool buffer;
    ULONG size;
    HRESULT result;
    // Sizes are in bytes. "drvcommon.ICM" has 13 characters, with the terminator 14, at 2 bytes
    // each 28. So 27 fails, 28 just fits, and 32, the whole array, succeeds and is corrected down
    // to 28.
    ULONG size_after;
  } cases[] = {
      {QCP_DEVICEPROFILE, true, 28, S_OK, 28},    {QCP_DEVICEPROFILE, true, 32, S_OK, 28},
      {QCP_DEVICEPROFILE, true, 27, E_FAIL, 28},  {QCP_DEVICEPROFILE, false, 28, E_FAIL, 28},
      {QCP_SOURCEPROFILE, true, 28, E_FAIL, 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.size << " bytes");
    // The filler shows what was written: on success the terminator must come from the plug-in, and
    // on a short buffer the first character must still be x.
    std::fill(std::begin(name), std::end(name), u'x');
    ULONG size = c.size, flags = 0;
    SetLastError(0);
    EXPECT_EQ(ui_->QueryColorProfile(printer_.get(), nullptr, nullptr, nullptr, c.mode, c.buffer ? name : nullptr,
                                     &size, &flags),
              c.result);
    // For the source profile only the refusal is checked; that row's size_after is not looked at.
    if (c.mode != QCP_DEVICEPROFILE) continue;
    EXPECT_EQ(size, c.size_after);
    if (c.result == S_OK) {
      EXPECT_EQ(std::u16string(name), u"drvcommon.ICM");
      EXPECT_EQ(flags, QCP_PROFILEDISK);
    } else if (c.buffer) {
      // The error code is checked only for a buffer that was given but too small. With no buffer
      // the row checks just E_FAIL and the reported size.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
      EXPECT_EQ(name[0], u'x');
    }
  }
  // The sheets, events and the rest come later or never.
  // (The sheets refuse a missing argument: property_sheet_test.cpp.)
  EXPECT_EQ(ui_->CommonUIProp(OEMCUIP_DOCPROP, nullptr), E_FAIL);
  EXPECT_EQ(ui_->DocumentPropertySheets(nullptr, 0), E_FAIL);
  EXPECT_EQ(ui_->DevicePropertySheets(nullptr, 0), E_FAIL);
  // From here to HideStandardUI the answer is E_NOTIMPL, which tells the host that the plug-in
  // does not offer the operation. The calls above answer E_FAIL, because they exist and refuse the
  // null argument.
  EXPECT_EQ(ui_->DevQueryPrintEx(nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(ui_->UpgradePrinter(1, nullptr), E_NOTIMPL);
  EXPECT_EQ(ui_->PrinterEvent(nullptr, 0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(ui_->DriverEvent(0, 0, nullptr, 0), E_NOTIMPL);
  EXPECT_EQ(ui_->FontInstallerDlgProc(nullptr, 0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(ui_->UpdateExternalFonts(nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(ui_->QueryJobAttributes(nullptr, nullptr, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(ui_->HideStandardUI(0), E_NOTIMPL);
  // A document event the plug-in has no work for succeeds.
  EXPECT_EQ(ui_->DocumentEvent(nullptr, nullptr, 0, 0, nullptr, 0, nullptr, nullptr), S_OK);
}

TEST_F(UIPlugIn, KeepsTheFirstDriverInterface) {
  ASSERT_NO_FATAL_FAILURE(load());
  // A refused null does not take the place of the first interface: the object published next is
  // still asked and kept.
  EXPECT_EQ(ui_->PublishDriverInterface(nullptr), E_FAIL);
  auto first = ComPtr<DriverServices>::adopt(new DriverServices());
  auto second = ComPtr<DriverServices>::adopt(new DriverServices());
  EXPECT_EQ(ui_->PublishDriverInterface(first.get()), S_OK);
  // Exactly one query, and the count of 3 below is made up of the test's own reference, the one
  // the plug-in keeps and the AddRef being measured.
  EXPECT_EQ(first->asked, 1);
  // The object holds its own reference to the interface it kept.
  EXPECT_EQ(first->AddRef(), 3u);
  // Undoes the AddRef used for measuring. Without it the count of 2 expected at the end would be
  // off by one.
  first->Release();
  // A later interface is accepted with S_OK but ignored: it is not queried, and its count of 2 is
  // the test's reference plus the measuring AddRef.
  EXPECT_EQ(ui_->PublishDriverInterface(second.get()), S_OK);
  EXPECT_EQ(second->asked, 0);
  EXPECT_EQ(second->AddRef(), 2u);
  second->Release();
  // Its last release lets the interface go.
  ui_.reset();
  EXPECT_EQ(first->AddRef(), 2u);
  first->Release();
}

TEST_F(UIPlugIn, DevModeModes) {
  ASSERT_NO_FATAL_FAILURE(load());
  OEMDMPARAM size{};
  // The size query works on a zeroed parameter block without any DEVMODE and writes the record's
  // size into cbBufSize.
  EXPECT_EQ(ui_->DevMode(OEMDM_SIZE, &size), S_OK);
  EXPECT_EQ(size.cbBufSize, kOemDevSize);
  SetLastError(0);
  EXPECT_EQ(ui_->DevMode(5, &size), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ui_->DevMode(OEMDM_SIZE, nullptr), E_FAIL);
  HostDevmode in;
  // An input alone is not enough for the default, which needs somewhere to go; devmode_call passes
  // null for both output pointers here.
  EXPECT_EQ(devmode_call(OEMDM_DEFAULT, &in, nullptr, printer_.get()), E_FAIL);

  // The default: the model's record with the public fields it owns, stamped
  // with this program's name and a valid checksum.
  HostDevmode d = defaults();
  EXPECT_TRUE(is_valid_oemdev(*d.record()));
  EXPECT_EQ(d.record()->nPaperSize.get(), DMPAPER_LETTER) << "en-US";
  EXPECT_EQ(d.dm()->dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(d.dm()->dmDefaultSource, d.record()->nDefaultSource.get());
  EXPECT_EQ(d.dm()->dmPrintQuality, 600);
  EXPECT_EQ(d.dm()->dmICMMethod, DMICMMETHOD_NONE);
  EXPECT_EQ(d.record()->DevOvlInfo.DevOvlSurface.nDevOvlColor, 0) << "not a monochrome driver";
  char16_t program[1024] = {};
  GetModuleFileNameW(nullptr, program, 1024);
  // The stamp holds the file name without its folder, cut to 15 characters, so the expected name
  // is cut in the same way.
  std::u16string expected = fs::path(program).filename().u16string().substr(0, 15);
  std::u16string stamped;
  // Zero elements after the name are skipped, so the comparison sees just the characters and not
  // the padding of the fixed array.
  for (const auto& c : d.record()->szParentProcess)
    if (c.get()) stamped += c.get();
  EXPECT_EQ(stamped, expected);
}

TEST_F(UIPlugIn, MonochromeDriverDefaults) {
  // A printer name of the device name's full 32 characters: no terminator
  // follows it in the public DEVMODE.
  const std::u16string name = u"A monochrome printer of 32 chars";
  ASSERT_EQ(name.size(), 32u);
  ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(u"tarvin 6275 Mono"));
  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(name, u"tarvin 6275 Mono"));
  ASSERT_NO_FATAL_FAILURE(load());
  HostDevmode d;
  std::copy(name.begin(), name.end(), d.dm()->dmDeviceName);
  // This field follows dmDeviceName directly. Its non-zero value means that a reader who looks for
  // a terminator runs on into it instead of stopping by luck after 32 characters.
  d.dm()->dmSpecVersion = DM_SPECVERSION;
  // The printer handle is null, so dmDeviceName is what names the printer. "Office" is installed
  // as well, with the colour model, so these monochrome values show that the right printer was
  // found.
  ASSERT_EQ(devmode_call(OEMDM_DEFAULT, &d, &d, nullptr), S_OK);
  EXPECT_EQ(d.record()->nColorMode, 1);
  EXPECT_EQ(d.record()->DevOvlInfo.DevOvlSurface.nDevOvlColor, 2);
  EXPECT_EQ(d.record()->DevOvlInfo.DevOvlBack.nDevOvlColor, 2);
  EXPECT_EQ(d.record()->nHFE_TextColor, 1);
}

TEST_F(UIPlugIn, MergeTable) {
  ASSERT_NO_FATAL_FAILURE(load());
  const HostDevmode base = defaults();
  const struct Case {
    const char* what;
    // The edit runs on a copy of the default before its checksum is renewed, so a case may change
    // record fields freely and the record still counts as valid.
    void (*edit)(DEVMODEW& dm, OEMDEV& record);
    size_t core;  // the input's core part length
    void (*check)(const DEVMODEW& dm, const OEMDEV& record);
    bool bad_checksum = false;
    int extra_off = 0;  // dmDriverExtra claims this many bytes more than the parts hold
  } cases[] = {
      {"a bad checksum gives the default record, public fields merged",
       [](DEVMODEW& dm, OEMDEV& r) {
         // Five copies serve as a marker. If the damaged record were used, they would come out as
         // 5; the expected 1 shows that the default record took its place, while the public A5 is
         // still merged into it.
         r.nCopies = 5;
         dm.dmFields = DM_PAPERSIZE;
         dm.dmPaperSize = DMPAPER_A5;
       },
       16,
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(r.nCopies.get(), 1);
         EXPECT_EQ(r.nPaperSize.get(), DMPAPER_A5);
         EXPECT_EQ(dm.dmPaperSize, DMPAPER_A5);
       },
       true},
      {"a record running past dmDriverExtra gives the default record",
       [](DEVMODEW&, OEMDEV& r) { r.nCopies = 5; }, 16,
       [](const DEVMODEW&, const OEMDEV& r) { EXPECT_EQ(r.nCopies.get(), 1); }, false, -288},
      {"a core part longer than dmDriverExtra leaves gives the default record",
       [](DEVMODEW&, OEMDEV& r) { r.nCopies = 5; }, 16,
       [](const DEVMODEW&, const OEMDEV& r) { EXPECT_EQ(r.nCopies.get(), 1); }, false, 1},
      {"a record at an odd position is taken",
       [](DEVMODEW& dm, OEMDEV& r) {
         r.nCopies = 5;
         // Without public fields to merge, the record's 5 copies are not overwritten, and finding
         // them in the output proves that the record at offset 17 was read.
         dm.dmFields = 0;
       },
       17, [](const DEVMODEW&, const OEMDEV& r) { EXPECT_EQ(r.nCopies.get(), 5); }},
      {"user size 500 mm long: the width held to the model's range",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
         dm.dmPaperSize = DMPAPER_USER;
         // Lengths are in tenths of a millimetre. At 5000 long, a width of 3500 is cut to 3200, in
         // the public field and in the record; the next case, 4570 long, keeps 3500. The permitted
         // width thus depends on the length.
         dm.dmPaperLength = 5000;
         dm.dmPaperWidth = 3500;
       },
       16,
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmPaperWidth, 3200);
         EXPECT_EQ(r.nPaperSize.get(), DMPAPER_USER);
         EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 3200);
         EXPECT_EQ(r.sizInUserDefPaperMM.cy.get(), 5000);
         EXPECT_EQ(r.sizPaper.cx.get(), 3200);
       }},
      {"user size 457 mm long keeps its width",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
         dm.dmPaperSize = DMPAPER_USER;
         dm.dmPaperLength = 4570;
         dm.dmPaperWidth = 3500;
       },
       16,
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmPaperWidth, 3500);
         EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 3500);
       }},
      {"no paper code, a size within 0.3 mm of A4",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
         dm.dmPaperSize = 0;
         // A4 is 2100 by 2970. Here the length is 3 tenths over and the width 3 under, and both
         // are still accepted; the next case, with 2974, is 4 over in one direction and becomes
         // the user size.
         dm.dmPaperLength = 2973;
         dm.dmPaperWidth = 2097;
       },
       16, [](const DEVMODEW&, const OEMDEV& r) { EXPECT_EQ(r.nPaperSize.get(), DMPAPER_A4); }},
      {"no paper code, a size 0.4 mm off A4",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
         dm.dmPaperSize = 0;
         dm.dmPaperLength = 2974;
         dm.dmPaperWidth = 2100;
       },
       16, [](const DEVMODEW&, const OEMDEV& r) { EXPECT_EQ(r.nPaperSize.get(), DMPAPER_USER); }},
      {"an unknown source becomes the automatic tray",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_DEFAULTSOURCE;
         // The correction is written to both sides: the public field and the record end up with
         // the same source. A source the model does have, 258 in the next case, passes through
         // unchanged.
         dm.dmDefaultSource = 15;
       },
       16,
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmDefaultSource, DMBIN_AUTO);
         EXPECT_EQ(r.nDefaultSource.get(), DMBIN_AUTO);
       }},
      {"tray 2 stays",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_DEFAULTSOURCE;
         dm.dmDefaultSource = 258;
       },
       16, [](const DEVMODEW&, const OEMDEV& r) { EXPECT_EQ(r.nDefaultSource.get(), 258); }},
      {"no copies asked for give one",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_COPIES;
         // Copies are held to the range from 1 to the model's maximum: 0 becomes 1, and in the
         // next case 12000 becomes 9999, the figure DC_COPIES reports. Record and public field
         // must agree afterwards.
         dm.dmCopies = 0;
       },
       16,
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(r.nCopies.get(), 1);
         EXPECT_EQ(dm.dmCopies, 1);
       }},
      {"copies above the model's maximum give the maximum",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_COPIES;
         dm.dmCopies = 12000;
       },
       16,
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(r.nCopies.get(), 9999);
         EXPECT_EQ(dm.dmCopies, 9999);
       }},
      {"landscape",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_ORIENTATION;
         dm.dmOrientation = DMORIENT_LANDSCAPE;
       },
       16, [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(r.nOrientation, 2);
         EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
       }},
      {"a public duplex request",
       [](DEVMODEW& dm, OEMDEV&) {
         dm.dmFields = DM_DUPLEX;
         dm.dmDuplex = DMDUP_VERTICAL;
       },
       16, [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(r.nDuplex, 2);
         EXPECT_EQ(dm.dmDuplex, DMDUP_VERTICAL);
       }},
      {"the other resolution of the model",
       [](DEVMODEW& dm, OEMDEV&) {
         // Both fields are flagged, because a resolution is chosen from the pair.
         // SizeDefaultAndMerge shows that a print quality without its vertical half leaves the
         // resolution alone.
         dm.dmFields = DM_PRINTQUALITY | DM_YRESOLUTION;
         dm.dmPrintQuality = 1200;
         dm.dmYResolution = 1200;
       },
       16,
       [](const DEVMODEW&, const OEMDEV& r) {
         EXPECT_EQ(r.nResoH.get(), 1200);
         EXPECT_EQ(r.nResoV.get(), 1200);
         // This third number follows the chosen resolution. 1697 is also what the model text in
         // ResolutionPairsListedOnce gives as third for 1200 dpi, about 1200 times the square root
         // of 2.
         EXPECT_EQ(r.nResoHV.get(), 1697);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostDevmode in(c.core);
    HostDevmode source = base;
    // The public part and the record are copied separately, because the record may sit at another
    // offset in the input. The core length written by the constructor is left untouched and still
    // matches c.core.
    std::memcpy(in.dm(), source.dm(), kPublic);
    std::memcpy(static_cast<void*>(in.record()), source.record(), kOemDevSize);
    // Must come after the copy, which brought along the base's dmDriverExtra. Only the claim
    // changes, not the memory. With core 16 and an offset of 1, the core length and the record no
    // longer add up to dmDriverExtra.
    in.dm()->dmDriverExtra = static_cast<WORD>(static_cast<int>(c.core + kOemDevSize) + c.extra_off);
    c.edit(*in.dm(), *in.record());
    // The order matters: the checksum is renewed after the edit so that the record is valid, and
    // only then spoiled for the case that wants it wrong.
    update_oemdev_checksum(*in.record());
    if (c.bad_checksum) in.record()->dwChecksum = in.record()->dwChecksum.get() + 1;
    // The output starts as a valid default, so a case that expects a different value can pass only
    // if the merge wrote it.
    HostDevmode out = base;
    ASSERT_EQ(devmode_call(OEMDM_MERGE, &in, &out, printer_.get()), S_OK);
    EXPECT_TRUE(is_valid_oemdev(*out.record()));
    c.check(*out.dm(), *out.record());
  }
}

// A user form joins the printer's forms; its position in the enumeration
// (from 0).
size_t add_user_form(HANDLE printer, std::u16string name, LONG width, LONG length) {
  // Forms are measured in thousandths of a millimetre, a hundred times finer than the paper fields
  // of a DEVMODE: a width of 150000 appears there as 1500. The name is taken by value because the
  // structure wants a pointer to writable characters.
  FORM_INFO_1W form{FORM_USER, name.data(), {width, length}, {0, 0, width, length}};
  EXPECT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));
  DWORD needed = 0, count = 0;
  // The first call has no buffer and is expected to fail; it only fetches the number of bytes
  // needed.
  EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
  // Elements of 8 bytes give the alignment the structures with their pointers need. Dividing and
  // adding one rounds up, and the buffer is not empty even for 0 bytes.
  std::vector<uint64_t> buffer(needed / 8 + 1);
  EXPECT_TRUE(EnumFormsW(printer, 1, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count));
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (size_t i = 0; i < count; ++i)
    if (forms[i].pName == name) return i;
  ADD_FAILURE() << "the form is not listed";
  return 0;
}

// Same two-step enumeration as in add_user_form, but looking for the flag. The result is again a
// position from 0, so the caller adds 1 to make a paper code.
size_t first_builtin_form(HANDLE printer) {
  DWORD needed = 0, count = 0;
  EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
  std::vector<uint64_t> buffer(needed / 8 + 1);
  EXPECT_TRUE(EnumFormsW(printer, 1, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count));
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (size_t i = 0; i < count; ++i)
    if (forms[i].Flags == FORM_BUILTIN) return i;
  ADD_FAILURE() << "no built-in form";
  return 0;
}

TEST_F(UIPlugIn, MergeTakesOnlyFormsItCanSize) {
  UniquePrinter admin;
  // Full access is asked for on a second handle, which is the one the form is added through; the
  // fixture's printer_ was opened without stating any access.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Office", admin.put(), &all));
  const size_t user = add_user_form(admin.get(), u"Half sheet", 150000, 250000);
  const size_t builtin = first_builtin_form(admin.get());
  ASSERT_NO_FATAL_FAILURE(load());
  const HostDevmode base = defaults();
  const struct {
    const char* what;
    // A form's paper code is its position counted from 1 with 0x1000 set: position 4 would give 5
    // | 0x1000, that is 0x1005. The same code comes back in the DC_PAPERS list.
    int16_t code;
    int16_t paper_after;
    // In tenths of a millimetre: 1500 for the 150000 wide form, and 2159, the width of Letter,
    // where the request is refused and the paper stays.
    int16_t width_after;
  } cases[] = {
      {"the user form", static_cast<int16_t>((user + 1) | 0x1000), static_cast<int16_t>((user + 1) | 0x1000), 1500},
      // Another user form qualifies, but this one names no form the merge
      // can size: the paper stays.
      {"a built-in form", static_cast<int16_t>((builtin + 1) | 0x1000), DMPAPER_LETTER, 2159},
      {"a position past the forms", 0x1000 | 0x0FFF, DMPAPER_LETTER, 2159},
      {"a paper the model lacks", 77, DMPAPER_LETTER, 2159},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HostDevmode in = base, out = base;
    // Paper size is the only public field offered, so the width in the output has to come from the
    // paper that was chosen.
    in.dm()->dmFields = DM_PAPERSIZE;
    in.dm()->dmPaperSize = c.code;
    ASSERT_EQ(devmode_call(OEMDM_MERGE, &in, &out, printer_.get()), S_OK);
    EXPECT_EQ(out.dm()->dmPaperSize, c.paper_after);
    EXPECT_EQ(out.record()->nPaperSize.get(), c.paper_after);
    EXPECT_EQ(out.dm()->dmPaperWidth, c.width_after);
  }
}

TEST_F(UIPlugIn, LocaleMeasureGivesTheUnits) {
  const struct {
    LCID locale;
    BYTE unit;
    int16_t paper;
  } cases[] = {{0x0409, 1, DMPAPER_LETTER}, {0x0809, 0, DMPAPER_A4}, {0x0411, 0, DMPAPER_A4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.locale);
    // The locale has to be set before load(): changing it afterwards would leave the tables of the
    // earlier locale in use.
    ASSERT_TRUE(platform::set_user_locale(c.locale));
    // The tables are built when the library is loaded.
    ASSERT_NO_FATAL_FAILURE(load());
    const HostDevmode d = defaults();
    HostDevmode copy = d;
    const OEMDEV& r = *copy.record();
    EXPECT_EQ(r.byUnitInUserDefPaper, c.unit);
    EXPECT_EQ(r.byUnitOutUserDefPaper, c.unit);
    EXPECT_EQ(r.byBindingUnit, c.unit);
    EXPECT_EQ(r.byImageShiftUnit, c.unit);
    EXPECT_EQ(r.nPaperSize.get(), c.paper);
    EXPECT_TRUE(is_valid_oemdev(r));
    // The library has to be let go here, not just replaced by the next load(), which opens the new
    // handle before closing the old one and would then go on with tables built for the previous
    // locale.
    ui_.reset();
    library_.reset();
  }
}

class Capabilities : public UIPlugIn {
 protected:
  // devproc.so in the driver folder: the test's own that answers the bins,
  // or none.
  void use_devproc(bool answering) {
    const fs::path devproc = root_.driver_dir() / "devproc.so";
    // Removing a file that is not there is no error. If the entry is a link from an earlier round,
    // the link goes and the library it points to stays.
    fs::remove(devproc);
    if (answering) fs::create_symlink(CAPS_DEVPROC, devproc);
  }
  // old_result stands for the answer the host already has, which the plug-in may take into
  // account. A null output asks for a count or a single value, and a buffer asks for the list.
  HRESULT caps(WORD capability, void* output, DWORD old_result, DWORD* result) {
    std::u16string name = u"Office";
    return ui_->DeviceCapabilities(nullptr, printer_.get(), name.data(), capability, output, nullptr, nullptr,
                                   old_result, result);
  }
};

TEST_F(Capabilities, DevprocAnswersFirst) {
  for (bool answering : {true, false}) {
    SCOPED_TRACE(answering ? "with devproc" : "without devproc");
    use_devproc(answering);
    ASSERT_NO_FATAL_FAILURE(load());
    WORD bins[4] = {};
    DWORD result = 99;
    // The bins are the one answer here that depends on the devproc. Without it the plug-in
    // declines, and the host's own answer can stand.
    EXPECT_EQ(caps(DC_BINS, bins, 0, &result), answering ? S_OK : E_NOTIMPL);
    if (answering) {
      EXPECT_EQ(result, 2u);
      EXPECT_EQ(bins[1], 257);
    }
    // What devproc leaves is the plug-in's either way.
    EXPECT_EQ(caps(DC_COLLATE, nullptr, 0, &result), S_OK);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(caps(DC_FIELDS, nullptr, 0x1, &result), S_OK);
    // The old result's bit 0x1 is present in the answer, together with the fields the plug-in
    // reports, which make up 0x21C.
    EXPECT_EQ(result, 0x21Du);
    EXPECT_EQ(caps(DC_COPIES, nullptr, 0, &result), S_OK);
    EXPECT_EQ(result, 9999u);
    // Copies are a single number, so the same question with an output buffer is declined although
    // it was answered just before.
    EXPECT_EQ(caps(DC_COPIES, bins, 0, &result), E_NOTIMPL);
    EXPECT_EQ(caps(DC_PRINTRATE, nullptr, 0, &result), S_OK);
    EXPECT_EQ(result, 75u);
    EXPECT_EQ(caps(DC_COLORDEVICE, nullptr, 0, &result), S_OK);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(caps(DC_ORIENTATION, nullptr, 0, &result), E_NOTIMPL);
    // Unloaded before the next round changes the devproc, so that the following load() starts
    // afresh.
    ui_.reset();
    library_.reset();
  }
}

TEST_F(Capabilities, PaperListCountsTheOldResultAndFittingForms) {
  use_devproc(true);
  UniquePrinter admin;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Office", admin.put(), &all));
  ASSERT_NO_FATAL_FAILURE(load());
  DWORD own = 0;
  ASSERT_EQ(caps(DC_PAPERS, nullptr, 0, &own), S_OK);
  ASSERT_EQ(own, 18u) << "the model's papers";

  // The host's own answer is larger: the list keeps its length, the rest zero.
  std::vector<WORD> ids(40, 0xFFFF);
  DWORD result = 0;
  ASSERT_EQ(caps(DC_PAPERS, ids.data(), 40, &result), S_OK);
  // The larger of the two counts wins: 18 papers against the host's 40 gives 40 entries, with 22
  // of them zero.
  EXPECT_EQ(result, 40u);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[17], 256);
  EXPECT_TRUE(std::all_of(ids.begin() + 18, ids.end(), [](WORD w) { return w == 0; }));
  ASSERT_EQ(caps(DC_MEDIAREADY, nullptr, 40, &result), S_OK);
  EXPECT_EQ(result, 18u) << "media ready counts only what is there";

  // A fitting user form comes after the model's papers; one named like a
  // model paper and one too large for the user-paper range do not.
  const size_t form = add_user_form(admin.get(), u"Office sheet", 210000, 297000);
  add_user_form(admin.get(), u"11 x 17 in", 200000, 280000);
  // 400 mm by 1300 mm. Three forms are added, yet the count below rises by just one, from 18 to
  // 19.
  add_user_form(admin.get(), u"Banner", 400000, 1300000);
  ASSERT_EQ(caps(DC_PAPERS, nullptr, 0, &result), S_OK);
  ASSERT_EQ(result, 19u);
  ids.assign(19, 0);
  ASSERT_EQ(caps(DC_PAPERS, ids.data(), 0, &result), S_OK);
  // The form is listed under the code the merge accepts for it, so an application can put an id
  // from this list straight into dmPaperSize.
  EXPECT_EQ(ids[18], static_cast<WORD>((form + 1) | 0x1000));
  std::vector<LONG> sizes(2 * 19);
  ASSERT_EQ(caps(DC_PAPERSIZE, sizes.data(), 0, &result), S_OK);
  // Each paper takes two values, width then length, so entry 18 begins at 36. The form's 210000 by
  // 297000 thousandths of a millimetre become 2100 by 2970 tenths.
  EXPECT_EQ(sizes[36], 2100);
  EXPECT_EQ(sizes[37], 2970);
  std::vector<char16_t> names(64 * 19, u'x');
  ASSERT_EQ(caps(DC_PAPERNAMES, names.data(), 0, &result), S_OK);
  EXPECT_EQ(std::u16string(names.data() + 64 * 18), u"Office sheet");
  // Each name has a slot of 64 characters, and entry 18 begins at 64 * 18. The last character of
  // the slot was x before, so a zero there shows that it was written to its end.
  EXPECT_EQ(names[64 * 18 + 63], u'\0');
}

TEST_F(Capabilities, ResolutionPairsListedOnce) {
  use_devproc(true);
  for (bool repeated : {false, true}) {
    SCOPED_TRACE(repeated ? "a repeated pair" : "the real model");
    EditedModel model(testing_support::build_driver_dir() / "devproc.VPD");
    if (repeated)
      model.section(
          "[Resolution] resolution\n"
          "default: Reso600\n"
          "Reso600   = \"600 dpi\"   horizontal=600  vertical=600  third=848  bits=24\n"
          "Reso600HQ = \"600 dpi+\"  horizontal=600  vertical=600  third=900  bits=24\n"
          "Reso1200  = \"1200 dpi\"  horizontal=1200 vertical=1200 third=1697 bits=24\n");
    // The edited model is put in the driver folder before load(), so that the plug-in reads this
    // one.
    model.install(root_.driver_dir());
    ASSERT_NO_FATAL_FAILURE(load());
    // Room for four pairs, so that all three modes of the edited section would fit if the repeated
    // one were listed too; the failure would then be a wrong count and not an overrun.
    LONG pairs[8] = {};
    DWORD result = 0;
    ASSERT_EQ(caps(DC_ENUMRESOLUTIONS, pairs, 0, &result), S_OK);
    // The result counts pairs, not single numbers. The two 600 dpi modes differ in their third
    // value, but horizontal and vertical are equal, so they share one entry.
    EXPECT_EQ(result, 2u);
    // In the model's order: the real model lists its 1200 dpi modes first.
    const LONG first = repeated ? 600 : 1200, second = repeated ? 1200 : 600;
    EXPECT_EQ(pairs[0], first);
    EXPECT_EQ(pairs[1], first);
    EXPECT_EQ(pairs[2], second);
    EXPECT_EQ(pairs[3], second);
    ui_.reset();
    library_.reset();
  }
}

// The record search on DEVMODEs of exactly the size their fields state: a
// record is found at any byte and only when all of it lies inside.
TEST(HostRecordSearch, FindsWholeRecordsOnly) {
  const struct {
    const char* what;
    size_t at;      // the header's position in the driver-extra area
    size_t extra;   // dmDriverExtra
    bool found;
  } cases[] = {
      {"behind a 16-byte core part", 16, 16 + kOemDevSize, true},
      {"at an odd position", 17, 17 + kOemDevSize, true},
      {"running one byte past the area", 17, 16 + kOemDevSize, false},
      {"a header in the last 12 bytes", 100, 112, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The vector ends exactly where the DEVMODE says it does, so a search that reads further
    // leaves the allocation and a memory checker can notice.
    std::vector<std::byte> bytes(kPublic + c.extra);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmSize = kPublic;
    dm->dmDriverExtra = static_cast<WORD>(c.extra);
    const uint16_t core = static_cast<uint16_t>(c.at);
    std::memcpy(bytes.data() + kPublic + 8, &core, sizeof core);
    const uint32_t header[3] = {kOemDevSize, kOemDevSignature, kOemDevVersion};
    // Size, signature and version take 12 bytes. In the last case they fill bytes 100 to 111 of a
    // 112-byte area: the header is complete, but the record it announces has no room.
    std::memcpy(bytes.data() + kPublic + c.at, header, sizeof header);
    EXPECT_EQ(FindOEMDevInDevMode(dm) != nullptr, c.found);
    // A consistent area whose header is no valid record fails the check; an
    // area the record runs out of fails before any record is read.
    EXPECT_FALSE(CheckDevModeOEMPart(nullptr, dm));
  }
  std::vector<std::byte> plain(kPublic + 16 + kOemDevSize);
  auto* dm = reinterpret_cast<DEVMODEW*>(plain.data());
  dm->dmSize = kPublic;
  dm->dmDriverExtra = static_cast<WORD>(16 + kOemDevSize);
  // Sets the low byte of the core length to 16; the high byte is already zero. With 16 plus the
  // record's size equal to dmDriverExtra the layout is consistent, while the zeroed record area
  // holds no header.
  plain[kPublic + 8] = std::byte{16};
  EXPECT_TRUE(CheckDevModeOEMPart(nullptr, dm)) << "a consistent DEVMODE without a record";
  EXPECT_EQ(FindOEMDevInDevMode(nullptr), nullptr);
}

// The print system's PostScript UI host binds the plug-in the printer's
// driver names and answers DocumentPropertiesW and DeviceCapabilitiesW
// through it.
class HostStandIn : public UIPlugIn {
 protected:
  // The buffer is sized for the host's layout with a 16-byte core part. The input flag is set only
  // when there is an input; otherwise the host would be told to read a null pointer.
  std::vector<std::byte> properties(const DEVMODEW* in = nullptr) {
    std::vector<std::byte> out(kPublic + 16 + kOemDevSize);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_.get(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), in,
                                  DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0)),
              IDOK);
    return out;
  }
  // The pointers lead into the caller's vector and are good only as long as it lives. The fixed 16
  // in record() is what the host writes as the core length, which SizeDefaultAndMerge checks.
  static DEVMODEW* dm(std::vector<std::byte>& d) { return reinterpret_cast<DEVMODEW*>(d.data()); }
  static OEMDEV* record(std::vector<std::byte>& d) { return reinterpret_cast<OEMDEV*>(d.data() + kPublic + 16); }
};

TEST_F(HostStandIn, SizeDefaultAndMerge) {
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_.get(), nullptr, nullptr, nullptr, 0),
            static_cast<LONG>(kPublic + 16 + kOemDevSize));
  auto d = properties();
  EXPECT_EQ(dm(d)->dmDriverExtra, 16 + kOemDevSize);
  EXPECT_EQ(static_cast<int>(d[kPublic + 8]), 16) << "the core part's length";
  EXPECT_TRUE(is_valid_oemdev(*record(d)));
  EXPECT_EQ(dm(d)->dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(record(d)->nPaperSize.get(), DMPAPER_LETTER);

  // A public DEVMODE without a driver part: its fields merge into the user's
  // record.
  DEVMODEW in{};
  in.dmSize = kPublic;
  in.dmFields = DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE;
  in.dmPaperSize = DMPAPER_A4;
  in.dmCopies = 3;
  in.dmDefaultSource = 15;
  auto merged = properties(&in);
  EXPECT_EQ(dm(merged)->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(dm(merged)->dmDefaultSource, DMBIN_AUTO);
  EXPECT_EQ(record(merged)->nPaperSize.get(), DMPAPER_A4);
  EXPECT_EQ(record(merged)->nCopies.get(), 3);
  EXPECT_TRUE(is_valid_oemdev(*record(merged)));

  // A whole DEVMODE of the host's layout brings its record along.
  record(merged)->nCopies = 7;
  update_oemdev_checksum(*record(merged));
  // With the public fields switched off, the public dmCopies of 3 cannot override the record, so
  // the 7 must have come from the record itself.
  dm(merged)->dmFields = 0;
  auto again = properties(dm(merged));
  EXPECT_EQ(record(again)->nCopies.get(), 7);

  // A DEVMODE that ends inside its public fields: what lies past its dmSize
  // is not its own, whatever dmFields claims (AddressSanitizer watches the
  // reads).
  constexpr size_t kShort = offsetof(DEVMODEW, dmDuplex);
  std::vector<std::byte> short_in(kShort);
  DEVMODEW head{};
  head.dmSize = kShort;
  head.dmFields = DM_PAPERSIZE | DM_DUPLEX | DM_COLLATE | DM_YRESOLUTION | DM_PRINTQUALITY;
  head.dmPaperSize = DMPAPER_A5;
  head.dmPrintQuality = 1200;
  // The vector has exactly kShort bytes and takes only that many from head, so a read of any later
  // field leaves the allocation.
  std::memcpy(short_in.data(), &head, kShort);
  auto cut = properties(reinterpret_cast<DEVMODEW*>(short_in.data()));
  EXPECT_EQ(record(cut)->nPaperSize.get(), DMPAPER_A5);
  // The duplex flag is set but its field is out of range, so the default 1 stays. The paper inside
  // the range is still merged.
  EXPECT_EQ(record(cut)->nDuplex, 1);
  EXPECT_EQ(record(cut)->nResoH.get(), 600) << "a quality without its vertical half picks no resolution";
}

TEST_F(HostStandIn, StoredDevmodeIsMergedIntoTheDefault) {
  auto d = properties();
  // The public copies win over the record's; the output bin is the record's
  // alone.
  dm(d)->dmCopies = 4;
  record(d)->nCopies = 2;
  record(d)->nOutBin = 3;
  update_oemdev_checksum(*record(d));
  PRINTER_INFO_9W mine{dm(d)};
  // Level 9 stores the DEVMODE as the user's own setting for the printer, which the next
  // DocumentPropertiesW call without input starts from.
  ASSERT_TRUE(SetPrinterW(printer_.get(), 9, reinterpret_cast<LPBYTE>(&mine), 0));
  auto back = properties();
  EXPECT_EQ(record(back)->nCopies.get(), 4);
  EXPECT_EQ(record(back)->nOutBin, 3);
  EXPECT_TRUE(is_valid_oemdev(*record(back)));
  // A damaged stored record gives way to the default.
  record(d)->nOutBin = 2;
  PRINTER_INFO_9W damaged{dm(d)};
  ASSERT_TRUE(SetPrinterW(printer_.get(), 9, reinterpret_cast<LPBYTE>(&damaged), 0));
  auto reset = properties();
  EXPECT_EQ(record(reset)->nOutBin, 257);  // the model's default output tray
  EXPECT_TRUE(is_valid_oemdev(*record(reset)));
}

TEST_F(HostStandIn, DeviceCapabilitiesThroughThePlugIn) {
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_PAPERS, nullptr, nullptr), 18);
  std::vector<WORD> ids(18);
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(ids.data()), nullptr), 18);
  EXPECT_EQ(ids.front(), DMPAPER_LETTER);
  EXPECT_EQ(ids.back(), DMPAPER_USER);
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_COPIES, nullptr, nullptr), 9999);
  // An answer the plug-in declines with E_NOTIMPL reaches the application as -1, the same as for a
  // printer that does not exist.
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_ORIENTATION, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", nullptr, DC_PAPERS, nullptr, nullptr), -1);
  // A driver whose configuration file is no plug-in: nothing answers.
  fs::remove(root_.driver_dir() / "psuiplug.so");
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_PAPERS, nullptr, nullptr), -1);
  // Without the plug-in the host still answers, but the size shrinks to the public part, with
  // neither core part nor record.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_.get(), nullptr, nullptr, nullptr, 0),
            static_cast<LONG>(kPublic));
}

// The spreadsheet's switch: from a program named EXCEL.EXE with the user's
// "ExcelJobCtrl" on, a public duplex request leaves the record's duplex and
// the public field is dropped; with it off, or from any other program, the
// request is merged.
TEST_F(UIPlugIn, SpreadsheetKeepsItsDuplexWhenTheUserSaysSo) {
  const auto path = printer_user_key_path(printer_.get());
  ASSERT_TRUE(path);
  // Writes the switch, runs the helper program and returns its first line of output. A separate
  // process is needed because the plug-in goes by the name of the running program; MergeTable
  // covers the same duplex request from this one.
  auto run = [&](DWORD excel_job_ctrl) {
    UniqueHKey key;
    // Creates the key on the first run and opens the existing one on the second, where the value
    // is simply replaced. The key is closed when run returns.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key.get(), u"ExcelJobCtrl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&excel_job_ctrl),
                             sizeof excel_job_ctrl),
              ERROR_SUCCESS);
    const std::string out = (fs::path(root_.path()) / "excel.out").string();
    // The paths are in single quotes so that the shell takes a folder name with spaces as one
    // argument.
    const std::string command =
        std::string("'") + EXCEL_HOST + "' '" + root_.path().string() + "' Office > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    return line;
  };
  // With the switch on, the flag is gone and both duplex values stay at 1. With it off, the
  // request of 2 arrives in the public field and in the record.
  EXPECT_EQ(run(1), "DM_DUPLEX=0 dmDuplex=1 nDuplex=1");
  EXPECT_EQ(run(0), "DM_DUPLEX=1 dmDuplex=2 nDuplex=2");
}

}  // namespace
