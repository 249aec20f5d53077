// Real parts for the sheet composer tests: a package writer whose consumer
// makes the new parts and receives the sheets, pages made from markup
// through that consumer, and the pages of the fixture jobs read with the
// package reader.
#pragma once

#include <platform/comptr.h>
#include <platform/text.h>
#include <platform/xps_package.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../xps/xps_fixture.h"
#include "part_stream_io.h"
#include "xd_string.h"

namespace layout_test {

inline constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
inline constexpr char kXpsNamespace[] = "http://schemas.microsoft.com/xps/2005/06";

inline std::string text_of(IPartBase* part) {
  ComPtr<IPrintReadStream> stream;
  if (FAILED(part->GetStream(stream.put())) || !stream) return "<no stream>";
  const auto bytes = xps_test::read_all(stream.get());
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::string utf8(const CXDString& s) { return s.get() ? platform::to_utf8(s.get()) : std::string(); }

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("layout_sheets_" + std::to_string(::getpid()) + "_" + std::to_string(++count_));
    std::filesystem::create_directories(dir_);
    auto writer = platform::xps::PackageWriter::create(dir_ / "out.xps", platform::xps::Flavour::Xps2005);
    ASSERT_TRUE(writer) << writer.error().message;
    writer_ = std::move(*writer);
  }
  void TearDown() override {
    writer_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  IXpsDocumentConsumer* consumer() { return writer_->consumer(); }

  // A page part of the consumer's holding markup (the declaration added).
  ComPtr<IFixedPage> page_from(const std::string& markup, const WCHAR* name = u"/Pages/source.fpage") {
    ComPtr<IFixedPage> page;
    ComPtr<IPrintWriteStream> stream;
    EXPECT_EQ(consumer()->GetNewEmptyPart(name, IID_IFixedPage, page.put_void(), stream.put()), S_OK);
    const std::string text = kDeclaration + markup;
    ULONG written = 0;
    EXPECT_EQ(stream->WriteBytes(text.data(), static_cast<ULONG>(text.size()), &written), S_OK);
    stream->Close();
    return page;
  }

  // Closes the package and commits it; the output file.
  std::filesystem::path finish() {
    EXPECT_EQ(consumer()->CloseSender(), S_OK);
    const Status committed = writer_->commit();
    EXPECT_TRUE(committed) << (committed ? "" : committed.error().message);
    return dir_ / "out.xps";
  }

  std::filesystem::path dir_;
  std::unique_ptr<platform::xps::PackageWriter> writer_;
  CXDResourceCopier copier_;
  static inline int count_ = 0;
};

}  // namespace layout_test
