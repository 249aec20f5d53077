// devproc loaded through the platform loader from a fresh root's driver
// folder: the printer's address, the installed-option capabilities on the
// compiled model, and that loads and frees leave nothing behind.
#include "support/deliverable.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <devproc_state.h>

#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/devmode.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::Deliverable;
using testing_support::RootTest;

using GetAddressFn = BOOL (*)(LPCWSTR, const DevOption*, LPSTR, DWORD, LPDWORD);
using CapabilitiesFn = BOOL (*)(const ModelInfo*, const DevOptFeature*, const DEVMODEW*, const DevOption*, WORD,
                                void*, DWORD*);

std::u16string wide(const fs::path& p) { return platform::to_utf16(p.string()); }

// Builds a record whose CustomAcquisition of 2 sends the lookup to its IPAddress field. The rest
// of the field stays zero and serves as the terminator; an address that fills the field would have
// none, and longer text is cut there.
DevOption manual_address(std::u16string_view ip) {
  DevOption d{};
  d.CustomAcquisition = 2;
  for (size_t i = 0; i < ip.size() && i < std::size(d.IPAddress); ++i) d.IPAddress[i].set(ip[i]);
  return d;
}

class DevprocAddress : public RootTest {};

TEST_F(DevprocAddress, PortAndManualRoutes) {
  testing_support::install_test_port();
  testing_support::register_test_driver(u"tarvin 6275");
  testing_support::add_test_printer(u"Office", u"tarvin 6275");
  Deliverable devproc("devproc");
  ASSERT_TRUE(devproc);
  auto get = devproc.get<GetAddressFn>("DDProc_GetPrinterIPAddress");
  ASSERT_NE(get, nullptr);

  // CustomAcquisition is 1 here and 2 in manual_address, and both values make the lookup read the
  // field; the zeroed port record takes the address from the printer's port.
  DevOption full_field{};
  full_field.CustomAcquisition = 1;
  for (auto& c : full_field.IPAddress) c.set(u'a');  // 64 characters, no NUL
  const DevOption port{};
  // Sizes and counts are bytes with the NUL included: the port route's text has 9 characters and
  // needs 10, so a size of 9 fails and reports 10. The eight-character manual address needs 9, and
  // exactly 9 is enough.
  const struct {
    const char* name;
    DevOption devoption;
    DWORD size;
    BOOL result;
    DWORD needed;  // 77: left untouched
    std::string text;
  } cases[] = {
      {"port route", port, 64, TRUE, 10, "127.0.0.1"},
      {"port route, one byte short", port, 9, FALSE, 10, ""},
      {"manual route", manual_address(u"printer.example"), 64, TRUE, 77, "printer.example"},
      {"manual, one byte short", manual_address(u"10.0.0.5"), 8, FALSE, 9, ""},
      {"manual, exact size", manual_address(u"10.0.0.5"), 9, TRUE, 77, "10.0.0.5"},
      {"manual, empty address", manual_address(u""), 64, FALSE, 77, ""},
      {"manual, field without NUL", full_field, 80, TRUE, 77, std::string(64, 'a')},
      {"manual, null buffer", manual_address(u"10.0.0.5"), 0xFFFF, FALSE, 9, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with # so that a failed call can be seen to have left the first byte alone, and
    // longer than 65 so that the 64-character field fits with its NUL.
    std::vector<char> out(80, '#');
    DWORD needed = 77;
    const bool null_buffer = std::string_view(c.name) == "manual, null buffer";
    EXPECT_EQ(get(u"Office", &c.devoption, null_buffer ? nullptr : out.data(), c.size, &needed), c.result);
    if (c.result) {
      EXPECT_EQ(std::string(out.data()), c.text);
    } else {
      EXPECT_EQ(out[0], '#');
    }
    // The count is compared where a row expects one and after every failure. The empty address is
    // the failure that still expects 77: there is no text, so no size is reported.
    if (c.needed != 77 || !c.result) {
      EXPECT_EQ(needed, c.needed);
    }
  }
  EXPECT_FALSE(get(u"Office", nullptr, nullptr, 0, nullptr));
}

// The compiled model's record and device option table, as uiproc passes them.
class DevprocCapabilities : public RootTest {
 protected:
  // Reads the VPD file of the test's own root and builds the two arguments that the capability
  // calls take, the model first because the option table is loaded against it. The defaults are
  // kept in defaults_ once the load has succeeded, and tests start from copies of them.
  void SetUp() override {
    auto reader = VPD_OpenFile(wide(root_.driver_dir() / "devproc.VPD"));
    ASSERT_TRUE(reader);
    model_ = BuildModelInfo(*reader->get(), {ModelInfoVariant::Peer, std::nullopt});
    ASSERT_TRUE(model_);
    DevOption defaults{};
    features_ = LoadDevOptionTable(*reader->get(), model_.get(), defaults);
    ASSERT_TRUE(features_);
    defaults_ = defaults;
    ASSERT_NE(devproc_.module(), nullptr);
    caps_ = devproc_.get<CapabilitiesFn>("DDProc_DeviceCapabilities");
    ASSERT_NE(caps_, nullptr);
  }
  // The row found is also the index into DevOption::Option. An empty keyword ends the table. A
  // name that is not there records a failure and returns 0, so the test goes on but can't pass.
  size_t row_of(std::string_view feature) const {
    for (size_t i = 0; features_[i].head.szKeyword[0]; ++i)
      if (feature == features_[i].head.szKeyword) return i;
    ADD_FAILURE() << "no feature " << feature;
    return 0;
  }
  // The record with feature's option at position (in its list) installed.
  DevOption with(std::string_view feature, uint32_t position) const {
    DevOption d = defaults_;
    d.Option[row_of(feature)].set(position);
    return d;
  }
  // Asks twice: a null buffer yields the count, then the list is filled. The buffer has one slot
  // more than the count, holding 0xEEEE: six bins give seven slots, and the seventh must come back
  // unchanged. The second count starts at 0 to show that the call writes it again.
  std::vector<WORD> bins(const DevOption& d) {
    DWORD count = 0;
    EXPECT_TRUE(caps_(model_.get(), features_.get(), nullptr, &d, DC_BINS, nullptr, &count));
    std::vector<WORD> ids(count + 1, 0xEEEE);
    DWORD again = 0;
    EXPECT_TRUE(caps_(model_.get(), features_.get(), nullptr, &d, DC_BINS, ids.data(), &again));
    EXPECT_EQ(again, count);
    EXPECT_EQ(ids.back(), 0xEEEE) << "written past the count";
    ids.pop_back();
    return ids;
  }
  // For capabilities answered by the result alone, without a buffer. Starting at 77 makes an
  // answer that was not written differ from the 0 and 1 that tests expect.
  DWORD answer(const DevOption& d, WORD capability) {
    DWORD result = 77;
    EXPECT_TRUE(caps_(model_.get(), features_.get(), nullptr, &d, capability, nullptr, &result));
    return result;
  }

  DWORD answer_with(const DevOptFeature* table, const DevOption& d) {
    DWORD result = 77;
    EXPECT_TRUE(caps_(model_.get(), table, nullptr, &d, DC_DUPLEX, nullptr, &result));
    return result;
  }

  Deliverable devproc_{"devproc"};
  CapabilitiesFn caps_ = nullptr;
  std::unique_ptr<ModelInfo> model_;
  DevOptionTable features_;
  DevOption defaults_{};
};

// Positions in the model's option lists: "Dis..." first, "Ena..." second.
constexpr uint32_t kNotInstalled = 0, kInstalled = 1;

TEST_F(DevprocCapabilities, BinsFollowTheInstalledTrays) {
  // Auto, 1, 2, 3, 4, LCT, bypass in model order; LCT is not installed by default.
  EXPECT_EQ(bins(defaults_), (std::vector<WORD>{7, 257, 258, 259, 260, 4}));
  EXPECT_EQ(bins(with("OpInTray3", kNotInstalled)), (std::vector<WORD>{7, 257, 258, 260, 4}));
  // The list follows the model and not the numbers: 1000 comes after tray 4's 260 and before the
  // bypass tray's 4.
  EXPECT_EQ(bins(with("OpInTrayLCT", kInstalled)), (std::vector<WORD>{7, 257, 258, 259, 260, 1000, 4}));
  // An index past the option list, and the list's end row itself, select nothing.
  EXPECT_EQ(bins(with("OpInTray4", 2)), (std::vector<WORD>{7, 257, 258, 259, 4}));
  // Read as a signed number this index would be -1 and pass a check against the end of the list
  // alone.
  EXPECT_EQ(bins(with("OpInTray4", 0xFFFFFFFF)), (std::vector<WORD>{7, 257, 258, 259, 4}));
}

TEST_F(DevprocCapabilities, BinNamesAreCutToTheirSlot) {
  DevOption d = with("OpInTrayLCT", kInstalled);
  DWORD count = 0;
  ASSERT_TRUE(caps_(model_.get(), features_.get(), nullptr, &d, DC_BINNAMES, nullptr, &count));
  ASSERT_EQ(count, 7u);
  // Names stand in fixed slots of 24 characters, so name i starts at i * 24: the seventh begins at
  // 144. The # fill makes a missing terminator show up as extra characters.
  std::vector<char16_t> names(count * 24, u'#');
  ASSERT_TRUE(caps_(model_.get(), features_.get(), nullptr, &d, DC_BINNAMES, names.data(), &count));
  auto name = [&](size_t i) { return platform::to_utf8(std::u16string_view(names.data() + i * 24)); };
  EXPECT_EQ(name(0), "Auto Select");
  EXPECT_EQ(name(1), "Tray 1");
  EXPECT_EQ(name(5), "High Capacity Feeder");
  EXPECT_EQ(name(6), "Bypass Tray");

  // A 30-character name keeps 23 and its NUL.
  std::memcpy(model_->pInTray[1].szDisplay, u"Tray One With A Very Long Name", 31 * 2);
  ASSERT_TRUE(caps_(model_.get(), features_.get(), nullptr, &d, DC_BINNAMES, names.data(), &count));
  EXPECT_EQ(name(1), "Tray One With A Very Lo");
}

TEST_F(DevprocCapabilities, DuplexAndStapleFollowTheirOptions) {
  EXPECT_EQ(answer(with("OpDuplex", kInstalled), DC_DUPLEX), 1u);
  EXPECT_EQ(answer(with("OpDuplex", kNotInstalled), DC_DUPLEX), 0u);
  EXPECT_EQ(answer(with("OpOutTray1", kInstalled), DC_STAPLE), 1u);
  EXPECT_EQ(answer(with("OpOutTray1", kNotInstalled), DC_STAPLE), 0u);
  // Stapling needs both the model's flag and the installed option: with the flag cleared, the same
  // option that gave 1 now gives 0.
  model_->bStapleDevice = 0;
  EXPECT_EQ(answer(with("OpOutTray1", kInstalled), DC_STAPLE), 0u);
}

TEST_F(DevprocCapabilities, OtherCapabilitiesAndAMissingModelAreLeftToTheCaller) {
  DWORD result = 77;
  EXPECT_FALSE(caps_(model_.get(), features_.get(), nullptr, &defaults_, 18 /* DC_COPIES */, nullptr, &result));
  // FALSE with the result untouched hands the question back to the caller. DC_BINS is answered in
  // the tests above, so its refusal here comes from the null model.
  EXPECT_FALSE(caps_(nullptr, features_.get(), nullptr, &defaults_, DC_BINS, nullptr, &result));
  EXPECT_EQ(result, 77u);
}

TEST_F(DevprocCapabilities, AFeatureRowPastTheRecordsEntriesSelectsNothing) {
  // Make OpDuplex row 64: rows past the record's 64 indexes have no entry.
  std::vector<DevOptFeature> big(66);
  // An empty keyword ends the table, so the 64 rows before OpDuplex need names or the search would
  // stop early; row 65 stays empty as the end.
  for (size_t i = 0; i < 64; ++i) std::snprintf(big[i].head.szKeyword, 32, "Filler%zu", i);
  std::strcpy(big[64].head.szKeyword, "OpDuplex");
  big[64].pOptions.reset(new OptionItem[3]{});
  // The Ena option stands at position 0, the reverse of the model's order, so the all-zero record
  // below selects it. Taking the index of row 64 as zero would thus give 1 and not the expected 0.
  std::strcpy(big[64].pOptions[0].head.szKeyword, "EnaOpDuplex");
  DevOption d{};
  EXPECT_EQ(answer_with(big.data(), d), 0u);
  // The same row at 63 is read.
  std::swap(big[63], big[64]);
  EXPECT_EQ(answer_with(big.data(), d), 1u);
}

}  // namespace

namespace {

using testing_support::TempRoot;

class DevprocLifecycle : public RootTest {
 protected:
  fs::path driver() const { return root_.driver_dir(); }
  std::u16string devproc_path() const { return wide(driver() / "devproc.so"); }
};

TEST_F(DevprocLifecycle, RepeatedLoadsKeepDialogresCountAndFreeEverything) {
  // Held by the test throughout, so dialogres stays loaded and its count can still be read after
  // devproc is freed.
  UniqueHModule dialogres(LoadLibraryW(wide(driver() / "dialogres.so").c_str()));
  ASSERT_NE(dialogres.get(), nullptr);
  const int before = platform::module_load_count(dialogres.get());
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    HMODULE module = LoadLibraryW(devproc_path().c_str());
    ASSERT_NE(module, nullptr);
    // Loading devproc takes one reference on dialogres, and freeing it has to give that back; a
    // lost one would show as a count that grows from pass to pass.
    EXPECT_EQ(platform::module_load_count(dialogres.get()), before + 1);
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(platform::module_load_count(dialogres.get()), before);
    EXPECT_EQ(GetModuleHandleW(u"devproc.so"), nullptr);
  }
}

TEST_F(DevprocLifecycle, AttachBuildsTheModelAndDetachFreesIt) {
  // The library's own state, driven through its entry point with a module of
  // the driver folder, as the loader does.
  UniqueHModule folder(LoadLibraryW(wide(driver() / "dialogres.so").c_str()));
  ASSERT_TRUE(DevprocAttachDetach(folder.get(), DLL_PROCESS_ATTACH));
  const DevprocState& state = devproc_state();
  EXPECT_NE(state.dialogres, nullptr);
  ASSERT_NE(state.model, nullptr);
  EXPECT_TRUE(state.model->bStapleDevice);
  EXPECT_NE(state.model.media_lists, nullptr);
  ASSERT_TRUE(DevprocAttachDetach(folder.get(), DLL_PROCESS_DETACH));
  EXPECT_EQ(state.dialogres, nullptr);
  EXPECT_EQ(state.model, nullptr);
  // media_lists belongs to the holder and not to the record it points at, so its clearing is
  // checked separately.
  EXPECT_EQ(state.model.media_lists, nullptr);
}

TEST_F(DevprocLifecycle, AFolderWithoutModelDataOrDialogresStillAttaches) {
  for (const char* missing : {"devproc.VPD", "dialogres.so"}) {
    SCOPED_TRACE(missing);
    // A new root for each pass, so the second one lacks dialogres.so alone and has its devproc.VPD
    // again. It is declared before the module handle and thus outlives it.
    TempRoot root;
    fs::remove(root.driver_dir() / missing);
    UniqueHModule devproc(LoadLibraryW(wide(root.driver_dir() / "devproc.so").c_str()));
    ASSERT_NE(devproc.get(), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"dialogres.so") != nullptr, std::string_view(missing) != "dialogres.so");
    // Without a model record the caller answers device capabilities itself.
    if (std::string_view(missing) == "devproc.VPD") {
      auto caps = GetProcAddressAs<CapabilitiesFn>(devproc.get(), "DDProc_DeviceCapabilities");
      ASSERT_NE(caps, nullptr);
      DWORD result = 77;
      EXPECT_FALSE(caps(nullptr, nullptr, nullptr, nullptr, DC_BINS, nullptr, &result));
      EXPECT_EQ(result, 77u);
    }
  }
}

TEST_F(DevprocLifecycle, SmallExportsAndTheirSharedProcedures) {
  Deliverable devproc("devproc");
  ASSERT_TRUE(devproc);
  using BoolFn = BOOL (*)();
  using PtrFn = void* (*)();
  using FreeFn = void (*)(void*);
  auto bdc = devproc.get<BoolFn>("DDProc_IsEnableBdcLib");
  auto items = devproc.get<PtrFn>("DDProc_FeatureNameItemTable");
  auto values = devproc.get<PtrFn>("DDProc_FeatureNameValuePtr");
  auto free_overlay = devproc.get<FreeFn>("MIB_FreeOverlayInfo");
  auto free_profile = devproc.get<FreeFn>("MIB_FreeProfileInfo");
  ASSERT_TRUE(bdc && items && values && free_overlay && free_profile);
  EXPECT_TRUE(bdc());
  EXPECT_EQ(items(), nullptr);
  // Equal addresses show that both names are exported from one procedure, so a change to it
  // changes both exports; the two free functions are paired likewise.
  EXPECT_EQ(reinterpret_cast<void*>(items), reinterpret_cast<void*>(values));
  EXPECT_EQ(reinterpret_cast<void*>(free_overlay), reinterpret_cast<void*>(free_profile));
  free_overlay(nullptr);
  // Blocks handed out are local memory; the sanitizer sees a wrong free.
  free_profile(LocalAlloc(LMEM_FIXED, 64));
  free_overlay(LocalAlloc(LMEM_FIXED, 16));
}

}  // namespace

namespace {

// The names the built file offers to the dynamic linker: defined global
// functions of its dynamic symbol table.
std::vector<std::string> exported_functions(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr head;
  std::memcpy(&head, bytes.data(), sizeof head);
  auto section = [&](size_t n) {
    Elf64_Shdr s{};
    std::memcpy(&s, bytes.data() + head.e_shoff + n * sizeof s, sizeof s);
    return s;
  };
  for (size_t n = 0; n < head.e_shnum; ++n) {
    const Elf64_Shdr dynsym = section(n);
    if (dynsym.sh_type != SHT_DYNSYM) continue;
    // In a symbol table's section header, sh_link is the index of the string table that its names
    // point into.
    const Elf64_Shdr strings = section(dynsym.sh_link);
    for (size_t k = 0; k < dynsym.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym;
      std::memcpy(&sym, bytes.data() + dynsym.sh_offset + k * sizeof sym, sizeof sym);
      if (sym.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(sym.st_info) != STT_FUNC) continue;
      // Weak functions, such as C++ inline ones, are left out by this test.
      if (ELF64_ST_BIND(sym.st_info) != STB_GLOBAL) continue;
      names.emplace_back(bytes.data() + strings.sh_offset + sym.st_name);
    }
  }
  // The symbol table's order is up to the linker, hence the sort. It goes by byte value, capitals
  // before small letters, which puts the DDProc names ahead of DllMain; the expected table must
  // keep that order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DevprocExports, ExactlyItsTableAndTheEntryPoint) {
  const std::vector<std::string> expected = {
      "DDProc_DeletePrinterStatus_USB", "DDProc_DeviceCapabilities", "DDProc_DlgProc", "DDProc_FeatureNameItemTable",
      "DDProc_FeatureNameValuePtr", "DDProc_GetPrinterIPAddress", "DDProc_GetPrinterInfo_MIB",
      "DDProc_GetPrinterStatus_USB", "DDProc_InputTrayStatus_USB", "DDProc_IsEnableBdcLib", "DDProc_IsSupportModel_USB",
      "DDProc_OptionRequest_USB", "DllMain", "DrawLogoImage", "DrawLogoVersionTab", "DrawPrinterView",
      "GET_MrkSupItemList", "MIB_CMProfReqInfo", "MIB_FreeOverlayInfo", "MIB_FreeProfileInfo", "MIB_IsAccessOK",
      "MIB_IsModelOK", "MIB_ModelCheckInfo", "MIB_MrkSupReqInfo", "MIB_MrkSupRequest", "MIB_OptionReqInfo",
      "MIB_OptionRequest", "MIB_OverlayRequest", "MIB_OvlReqInfo", "MIB_ProfileRequest"};
  ASSERT_EQ(expected.size(), 30u);
  // The comparison works both ways, so an export added or lost fails it. The file is read from the
  // build folder as bytes and is not loaded.
  EXPECT_EQ(exported_functions(testing_support::build_driver_dir() / "devproc.so"), expected);
}

}  // namespace
