// Snapshots of memory DCs and of dialogs.
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/files.h>
#include <platform/snapshot.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Paints part of a 32-bit bitmap through a memory DC, saves the DC as a PNG under a per-process
// name, and reads the file back to find the signature's 'P' at byte 1.
TEST(Snapshot, MemoryDcToPng) {
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  UniqueHBitmap bmp(CreateBitmap(8, 4, 1, 32, nullptr));
  HGDIOBJ old = SelectObject(dc.get(), bmp.get());
  RECT r{0, 0, 4, 4};
  FillRect(dc.get(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const auto file = std::filesystem::temp_directory_path() / ("gdi_snapshot_" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(platform::snapshot_dc(dc.get(), file));
  auto bytes = platform::read_file(file);
  ASSERT_TRUE(bytes);
  ASSERT_GT(bytes->size(), 8u);
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[1]), 'P');
  std::filesystem::remove(file);
  // bmp is destroyed before dc, so it must leave the DC first.
  SelectObject(dc.get(), old);
  // Not a memory DC.
  EXPECT_FALSE(platform::snapshot_dc(reinterpret_cast<HDC>(0x1234), file));
}

}  // namespace
