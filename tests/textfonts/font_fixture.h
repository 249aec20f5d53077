// What the font tests share: a fresh root with the fixture fonts findable, the
// system folder's font-subsetting library to take away, a package writer whose
// consumer makes real parts, and the pages of the eight-page job.
#pragma once

#include <platform/comptr.h>
#include <platform/files.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/xps_package.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../xps/xps_fixture.h"
#include "support/fixture_fonts.h"
#include "support/temp_root.h"

namespace font_test {

inline std::vector<BYTE> bytes_of(const std::filesystem::path& p) {
  const auto b = xps_test::file_bytes(p);
  return std::vector<BYTE>(reinterpret_cast<const BYTE*>(b.data()), reinterpret_cast<const BYTE*>(b.data()) + b.size());
}

inline std::vector<BYTE> bytes_of(IPartBase* part) {
  ComPtr<IPrintReadStream> stream;
  if (FAILED(part->GetStream(stream.put())) || !stream) return {};
  const auto b = xps_test::read_all(stream.get());
  return std::vector<BYTE>(reinterpret_cast<const BYTE*>(b.data()), reinterpret_cast<const BYTE*>(b.data()) + b.size());
}

class FontTest : public testing_support::RootTest {
 protected:
  void SetUp() override { testing_support::use_fixture_fonts(); }

  // "fontsub.dll" in the system folder.
  static std::filesystem::path font_subset_library() {
    WCHAR dir[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    EXPECT_GT(n, 0u);
    return platform::native_path(std::u16string(dir, n)) / "fontsub.dll";
  }
  static void remove_font_subset_library() { ASSERT_TRUE(std::filesystem::remove(font_subset_library())); }
  static void restore_font_subset_library() { std::ofstream(font_subset_library()).flush(); }
};

// A package writer for the parts the code under test makes.
class PartsTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    auto writer = platform::xps::PackageWriter::create(root_.path() / "out.xps", platform::xps::Flavour::Xps2005);
    ASSERT_TRUE(writer) << writer.error().message;
    writer_ = std::move(*writer);
  }
  void TearDown() override { writer_.reset(); }

  IXpsDocumentConsumer* consumer() { return writer_->consumer(); }

  // The eight pages of the eight-page job, with their resources.
  static std::vector<ComPtr<IFixedPage>> fixture_pages() { return xps_test::fixture_pages("eight.xps"); }

  // The names of the parts attached to page.
  static std::vector<std::u16string> attached(IFixedPage* page) {
    std::vector<std::u16string> names;
    ComPtr<IXpsPartIterator> it;
    if (FAILED(page->GetXpsPartIterator(it.put()))) return names;
    for (it->Reset(); !it->IsDone(); it->Next()) {
      Bstr uri;
      ComPtr<IUnknown> part;
      if (SUCCEEDED(it->Current(uri.put(), part.put()))) names.emplace_back(uri.view());
    }
    return names;
  }

  std::unique_ptr<platform::xps::PackageWriter> writer_;
};

}  // namespace font_test
