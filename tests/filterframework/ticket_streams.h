// Memory streams holding ticket text, for the merge and the ticket manager.
#pragma once

#include <gtest/gtest.h>
#include <platform/com.h>
#include <platform/comptr.h>
#include <platform/files.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

inline ComPtr<IStream> memory_stream(std::string_view bytes) {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  ULONG written = 0;
  if (!bytes.empty()) {
    EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
  }
  return stream;
}

// Everything the stream holds, whatever its position; the position is left
// where it was.
inline std::string stream_text(IStream* stream) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER was{};
  EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_CUR, &was), S_OK);
  EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
  std::string text;
  char buffer[1024];
  for (;;) {
    ULONG read = 0;
    if (FAILED(stream->Read(buffer, sizeof buffer, &read)) || read == 0) break;
    text.append(buffer, read);
  }
  LARGE_INTEGER back{};
  back.QuadPart = static_cast<LONGLONG>(was.QuadPart);
  EXPECT_EQ(stream->Seek(back, STREAM_SEEK_SET, nullptr), S_OK);
  return text;
}

inline std::string read_text_file(const std::filesystem::path& path) {
  auto bytes = platform::read_file(path);
  EXPECT_TRUE(bytes) << path;
  if (!bytes) return {};
  return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

}  // namespace testing_support
