// What the psrender tests share: command and model files compiled from text
// with vpdc, a stream that records what a writer sends, and the tables of the
// compiled model loaded into this process.
#pragma once

#include <job_call.h>
#include <psrender_state.h>

#include <common/records/job_record.h>
#include <common/records/oemdev_record.h>

#include <platform/print_oem.h>

#include "support/golden.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <platform/com.h>
#include <platform/comptr.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace psrender_test {

namespace fs = std::filesystem;

// Compiles model text (a whole source, "format: ..." first) into out.
inline void compile_vpd(const fs::path& out, const std::string& source) {
  const fs::path src = out.string() + ".vpds";
  std::ofstream(src, std::ios::binary) << source;
  const std::string command = (testing_support::build_bin_dir() / "vpdc").string() + " compile -o '" + out.string() +
                              "' '" + src.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << source;
}

// The dumped text of a compiled file, to edit and compile again.
inline std::string dump_vpd(const fs::path& file) {
  const fs::path out = file.string() + ".dump";
  const std::string command =
      (testing_support::build_bin_dir() / "vpdc").string() + " dump '" + file.string() + "' > '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::u16string folder_of(const fs::path& dir) { return platform::to_utf16(dir.string()) + u"/"; }

// The call context of a ticket export: a settings record and a job record.
struct CallContext {
  OEMDEV dm{};
  OEMPDEV job{};
  DEVOBJ obj{};
  CallContext() {
    obj.pdevOEM = &job;
    obj.pOEMDM = &dm;
  }
  void job_name(std::u16string_view name) {
    for (auto& c : dm.szJobName) c.set(0);
    for (size_t i = 0; i < name.size(); ++i) dm.szJobName[i].set(name[i]);
  }
};

// A memory stream and the bytes written to it.
struct Recorder {
  ComPtr<IStream> stream;
  Recorder() { EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK); }
  std::string text() const {
    STATSTG st{};
    stream->Stat(&st, 0);
    std::string s(static_cast<size_t>(st.cbSize.QuadPart), '\0');
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    stream->Read(s.data(), static_cast<ULONG>(s.size()), &got);
    s.resize(got);
    return s;
  }
};

// A test printer named name in the root, opened with every access right.
inline void install_and_open_printer(const char16_t* name, UniquePrinter& printer) {
  ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(name));
  HANDLE raw = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &raw, &admin));
  printer = UniquePrinter(raw);
}

// Compares text with a golden file (support/golden.h: the update switch).
inline void expect_golden_text(const std::string& text, const fs::path& file) {
  testing_support::expect_golden_bytes(text, file);
}

// The compiled model's tables in this process, freed at the end of the test.
class LoadedModel : public testing_support::RootTest {
 protected:
  void SetUp() override { PsrenderAttachFolder(folder_of(root_.driver_dir())); }
  void TearDown() override { PsrenderDetach(); }
};

}  // namespace psrender_test
