// FindResourceW & co. on their own: names, languages, the OS's error codes,
// handles of other modules, and damaged sections.
#include "support/deliverable.h"
#include "support/temp_root.h"

#include <platform/le.h>
#include <platform/loader.h>
#include <platform/resources.h>
#include <platform/root.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using testing_support::Deliverable;
using testing_support::UniqueModule;

// The path is converted with os_path because LoadLibraryW takes UTF-16 text. A failed load is not
// reported here, so each caller asserts that get() is not null before using the handle.
UniqueModule load_testlib(const char* name) {
  const auto path = platform::os_path(std::filesystem::path(PRINTHOST_TESTLIB_DIR) / name);
  return UniqueModule(LoadLibraryW(path.c_str()));
}

class ResourceLookup : public testing_support::RootTest {};

// Each row runs one lookup through FindResourceExW, which takes type before name. Rows with error
// 0 go on to check the bytes found; the others must return null and leave exactly the code given,
// which tells a missing type, name and language apart.
TEST_F(ResourceLookup, NamesLanguagesAndErrorCodes) {
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  // The handle is borrowed from imageres, so it must not be used after that object is gone.
  HMODULE m = imageres.module();
  const struct {
    const char* name;
    LPCWSTR type;
    LPCWSTR id;
    // 0 and the neutral value 0x0400 (sublanguage 1 shifted left by 10, primary language 0) both
    // accept the bitmap stored under 1041 (0x0411). 1033 (0x0409) names a different language and
    // must not fall back to it.
    WORD language;
    DWORD error;  // 0: found
  } cases[] = {
      {"by id", RT_BITMAP, MAKEINTRESOURCEW(178), 0, 0},
      {"by #id text", RT_BITMAP, u"#178", 0, 0},
      {"type as #text", u"#2", MAKEINTRESOURCEW(178), 0, 0},
      {"its language", RT_BITMAP, MAKEINTRESOURCEW(178), 1041, 0},
      {"neutral sublanguage", RT_BITMAP, MAKEINTRESOURCEW(178), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), 0},
      {"another language", RT_BITMAP, MAKEINTRESOURCEW(178), 1033, ERROR_RESOURCE_LANG_NOT_FOUND},
      {"missing id", RT_BITMAP, MAKEINTRESOURCEW(179), 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"named resource", RT_BITMAP, u"PICTURE", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"# without digits", RT_BITMAP, u"#x1", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"missing type", RT_MENU, MAKEINTRESOURCEW(178), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"named type", u"PNG", MAKEINTRESOURCEW(178), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the code left by the previous row, which could otherwise satisfy the check of a later
    // row that expects the same error.
    SetLastError(0);
    HRSRC r = FindResourceExW(m, c.type, c.id, c.language);
    if (c.error == 0) {
      ASSERT_NE(r, nullptr);
      // More than 40 bytes means there is something after the header, and it also covers the
      // four-byte read below.
      EXPECT_GT(SizeofResource(m, r), 40u);
      HGLOBAL data = LoadResource(m, r);
      ASSERT_NE(data, nullptr);
      // Locking moves nothing: the loaded handle is already the address of the data.
      EXPECT_EQ(LockResource(data), data);
      EXPECT_EQ(load_le<uint32_t>(LockResource(data)), 40u);  // a DIB header
    } else {
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  // FindResourceW takes name before type.
  EXPECT_NE(FindResourceW(m, MAKEINTRESOURCEW(178), RT_BITMAP), nullptr);
  // RT_BITMAP is the integer 2, so with the arguments swapped this asks for name 2 of type 178,
  // which does not exist.
  EXPECT_EQ(FindResourceW(m, RT_BITMAP, MAKEINTRESOURCEW(178)), nullptr);
}

// A resource handle is valid only together with the module it was found in. Passing it with
// another module must fail with ERROR_INVALID_HANDLE instead of giving the size or data of a
// foreign resource.
TEST_F(ResourceLookup, HandlesBelongToTheirModule) {
  Deliverable imageres("imageres");
  Deliverable dialogres("dialogres");
  ASSERT_TRUE(imageres && dialogres);
  HRSRC bitmap = FindResourceW(imageres.module(), MAKEINTRESOURCEW(178), RT_BITMAP);
  ASSERT_NE(bitmap, nullptr);
  SetLastError(0);
  // A size of 0 is the failure value here, so the last error is what explains it.
  EXPECT_EQ(SizeofResource(dialogres.module(), bitmap), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(LoadResource(dialogres.module(), bitmap), nullptr);
  EXPECT_EQ(LoadResource(imageres.module(), nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST_F(ResourceLookup, ModulesWithoutResources) {
  // The test program has no resource section.
  SetLastError(0);
  // A null module stands for the running program itself.
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  // The buffer starts with a character in it, so the zero found afterwards proves that a failed
  // LoadStringW still writes an empty string.
  WCHAR buf[8] = u"x";
  EXPECT_EQ(LoadStringW(nullptr, 1, buf, 8), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  // Not a module at all.
  HMODULE bogus = reinterpret_cast<HMODULE>(buf);
  // The address of a local buffer is not a handle the loader gave out, and the lookup must reject
  // it as such.
  EXPECT_EQ(FindResourceW(bogus, MAKEINTRESOURCEW(1), RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A module opened with LOAD_LIBRARY_AS_DATAFILE must answer resource lookups just as a normally
// loaded one does.
TEST_F(ResourceLookup, TheResourcesOfAModuleLoadedAsData) {
  const auto path = platform::os_path(testing_support::build_driver_dir() / "dialogres.so");
  UniqueModule m(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_NE(m.get(), nullptr);
  EXPECT_NE(FindResourceW(m.get(), MAKEINTRESOURCEW(100), RT_DIALOG), nullptr);
}

// Every damaged library must still load, since the damage is to be noticed by the lookup and
// reported as ERROR_BAD_EXE_FORMAT.
TEST_F(ResourceLookup, DamagedSectionsGiveAnErrorNotARead) {
  const struct {
    const char* lib;
    WORD type, name;
    DWORD error;
  } cases[] = {
      {"resources_damaged_count_past_end.so", 2, 1, ERROR_BAD_EXE_FORMAT},
      {"resources_damaged_entry_past_end.so", 2, 1, ERROR_BAD_EXE_FORMAT},
      {"resources_damaged_data_past_end.so", 2, 1, ERROR_BAD_EXE_FORMAT},
      {"resources_damaged_loop.so", 2, 2, ERROR_BAD_EXE_FORMAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lib);
    UniqueModule m = load_testlib(c.lib);
    ASSERT_NE(m.get(), nullptr);
    SetLastError(0);
    // The table lists type before name, while FindResourceW wants the name first, so the fields
    // are passed in reverse.
    EXPECT_EQ(FindResourceW(m.get(), MAKEINTRESOURCEW(c.name), MAKEINTRESOURCEW(c.type)), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    WCHAR buf[8];
    EXPECT_EQ(LoadStringW(m.get(), 1, buf, 8), 0);
  }
  // The same section undamaged reads: the cases fail for their damage.
  UniqueModule ok = load_testlib("resources_damaged_intact.so");
  ASSERT_NE(ok.get(), nullptr);
  // FindResourceExW has the opposite order to the call above: this is type 2, name 1, language
  // 1041.
  HRSRC r = FindResourceExW(ok.get(), MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(1), 1041);
  ASSERT_NE(r, nullptr);
  // Asserted before the read below, which needs all four bytes.
  ASSERT_EQ(SizeofResource(ok.get(), r), 4u);
  EXPECT_EQ(load_le<uint32_t>(LockResource(LoadResource(ok.get(), r))), 0x12345678u);
}

// Strings are stored in blocks of sixteen, so the ids sit on block edges: 15 is the last slot of
// the first block, 16 the first slot of the second, and 65535 the last slot of block 4096.
TEST_F(ResourceLookup, StringsOfTheRoundTripSource) {
  UniqueModule m = load_testlib("resources_fixture.so");
  ASSERT_NE(m.get(), nullptr);
  const struct {
    UINT id;
    std::u16string_view text;
  } cases[] = {
      {1, u"first"},
      {15, u"last of block one"},
      {16, u"tab\there, quote \" backslash \\ line\nbreak"},
      {9001, u"なし"},
      {65535, u"highest id \U0001F600"},
  };
  for (const auto& c : cases) {
    WCHAR buf[64];
    // The return value counts UTF-16 units without the terminator, so the emoji in the last row
    // counts as two.
    EXPECT_EQ(LoadStringW(m.get(), c.id, buf, 64), static_cast<int>(c.text.size())) << c.id;
    EXPECT_EQ(std::u16string_view(buf), c.text) << c.id;
  }
  // A surrogate pair is not cut in half: "highest id " and nothing more.
  WCHAR cut[13];
  // The full text is 13 units: 11 up to the space, then a surrogate pair. A buffer of 13 leaves 12
  // for text, and the twelfth would be half of the pair, so the copy stops at 11.
  EXPECT_EQ(LoadStringW(m.get(), 65535, cut, 13), 11);
  EXPECT_EQ(std::u16string_view(cut), u"highest id ");
}

}  // namespace

namespace {

// A group lists images of several sizes; group_image_for_size returns the id of one of them, and
// the test loads that image to read its real dimensions.
TEST_F(ResourceLookup, GroupImagesAreChosenBySize) {
  Deliverable imageres("imageres");
  ASSERT_TRUE(imageres);
  HMODULE m = imageres.module();
  auto group = [&](WORD id, LPCWSTR type) {
    return platform::resource_bytes(m, FindResourceW(m, MAKEINTRESOURCEW(id), type));
  };
  // Reads width and height from the DIB header, which starts skip bytes into the data. An icon's
  // stored height covers the colour rows and the mask rows, so it is halved: 32 stored means 16
  // shown.
  auto shape_of = [&](WORD image, LPCWSTR type, size_t skip) {
    auto b = platform::resource_bytes(m, FindResourceW(m, MAKEINTRESOURCEW(image), type));
    return std::pair{load_le<int32_t>(b.data() + skip + 4), load_le<int32_t>(b.data() + skip + 8) / 2};
  };
  // Group 135 holds 32 x 32 and 16 x 16.
  const auto g135 = group(135, RT_GROUP_ICON);
  EXPECT_EQ(shape_of(platform::group_image_for_size(g135, true, 16, 16), RT_ICON, 0), (std::pair{16, 16}));
  EXPECT_EQ(shape_of(platform::group_image_for_size(g135, true, 32, 32), RT_ICON, 0), (std::pair{32, 32}));
  // A request of 0 x 0 gets the 32 x 32 image.
  EXPECT_EQ(shape_of(platform::group_image_for_size(g135, true, 0, 0), RT_ICON, 0), (std::pair{32, 32}));
  // 20 is 4 away from 16 and 12 away from 32, so the smaller image is expected even though it must
  // be enlarged.
  EXPECT_EQ(shape_of(platform::group_image_for_size(g135, true, 20, 20), RT_ICON, 0), (std::pair{16, 16}));
  EXPECT_EQ(shape_of(platform::group_image_for_size(g135, true, 48, 48), RT_ICON, 0), (std::pair{32, 32}));
  // A one-image group answers its image whatever the size.
  EXPECT_EQ(platform::group_image_for_size(group(10032, RT_GROUP_CURSOR), false, 16, 16), 49);
  // The wrong kind, a cut directory or nothing at all: no image.
  EXPECT_EQ(platform::group_image_for_size(g135, false, 16, 16), 0);
  // The directory has a 6-byte header followed by 14-byte entries, so 10 bytes end inside the
  // first entry.
  EXPECT_EQ(platform::group_image_for_size(g135.first(10), true, 16, 16), 0);
  EXPECT_EQ(platform::group_image_for_size({}, true, 16, 16), 0);
}

}  // namespace
