/*
 * Puts memory streams and file streams through the same IStream calls: reading, writing, seeking,
 * resizing and asking for the size. Small helpers wrap the calls and check their results, and the
 * tests lean on where those helpers leave the stream position. The memory tests also follow the
 * global memory block behind the stream, its handle and who frees it. The file test creates one
 * file and reopens it in several modes, so its steps depend on what the earlier ones left on disk.
 */
#include "support/temp_root.h"

#include <platform/comptr.h>
#include <platform/files.h>
#include <platform/memory.h>
#include <platform/root.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

LARGE_INTEGER offset(LONGLONG v) {
  LARGE_INTEGER l;
  l.QuadPart = v;
  return l;
}
ULARGE_INTEGER usize(ULONGLONG v) {
  ULARGE_INTEGER u;
  u.QuadPart = v;
  return u;
}

// Rewinds first and leaves the position at the end, so a write straight after it appends. A read
// at the end still succeeds, so the loop stops on a count of 0, not on an error. The 7-byte buffer
// makes longer texts take several reads: ten digits come as 7 and 3.
std::string read_all(IStream* s) {
  EXPECT_EQ(s->Seek(offset(0), STREAM_SEEK_SET, nullptr), S_OK);
  std::string out;
  char buf[7];
  ULONG got = 0;
  while (SUCCEEDED(s->Read(buf, sizeof buf, &got)) && got) out.append(buf, got);
  return out;
}

// A failed ASSERT here leaves only this helper; the calling test carries on.
void write(IStream* s, std::string_view text) {
  ULONG written = 0;
  ASSERT_EQ(s->Write(text.data(), static_cast<ULONG>(text.size()), &written), S_OK);
  ASSERT_EQ(written, text.size());
}

// STATFLAG_NONAME leaves the name out, so there is no string to free.
ULONGLONG stat_size(IStream* s) {
  STATSTG st;
  EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.type, STGTY_STREAM);
  return st.cbSize.QuadPart;
}

TEST(HGlobalStream, GrowsInPlaceAndKeepsItsHandle) {
  ComPtr<IStream> s;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.put()), S_OK);
  HGLOBAL before = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(s.get(), &before), S_OK);
  std::string big(100'000, 'x');
  write(s.get(), "<a/>");
  write(s.get(), big);
  HGLOBAL after = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(s.get(), &after), S_OK);
  EXPECT_EQ(before, after);  // moveable: same handle after GlobalReAlloc
  EXPECT_EQ(stat_size(s.get()), 100'004u);
  // The block may be larger than the stream's content, so only a lower bound is checked; the exact
  // size comes from Stat.
  EXPECT_GE(GlobalSize(after), 100'004u);
  const char* data = static_cast<const char*>(GlobalLock(after));
  EXPECT_EQ(std::string(data, 4), "<a/>");
  GlobalUnlock(after);
  EXPECT_EQ(read_all(s.get()), "<a/>" + big);
}

TEST(HGlobalStream, SeekReadWriteSetSizeAndClone) {
  ComPtr<IStream> s;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.put()), S_OK);
  write(s.get(), "0123456789");
  ULARGE_INTEGER pos;
  ASSERT_EQ(s->Seek(offset(-3), STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 7u);
  char buf[8] = {};
  ULONG got = 0;
  EXPECT_EQ(s->Read(buf, 8, &got), S_OK);  // short read at the end is still S_OK
  EXPECT_EQ(std::string(buf, got), "789");
  EXPECT_EQ(s->Read(buf, 8, &got), S_OK);
  EXPECT_EQ(got, 0u);
  // From the end at 10 this would land at -1, before the start.
  EXPECT_EQ(s->Seek(offset(-11), STREAM_SEEK_END, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek(offset(0), 7, nullptr), STG_E_INVALIDFUNCTION);

  // Writing past the end leaves zeros in between.
  ASSERT_EQ(s->Seek(offset(12), STREAM_SEEK_SET, nullptr), S_OK);
  write(s.get(), "Z");
  // Ten digits, zeros at 10 and 11, and Z at 12 make 13 bytes. The length is given because the
  // literal holds NULs.
  EXPECT_EQ(read_all(s.get()), std::string("0123456789\0\0Z", 13));
  ASSERT_EQ(s->SetSize(usize(4)), S_OK);
  EXPECT_EQ(read_all(s.get()), "0123");
  // Growing again must give zeros, not the old digits 4 and 5 that were cut off just before.
  ASSERT_EQ(s->SetSize(usize(6)), S_OK);
  EXPECT_EQ(read_all(s.get()), std::string("0123\0\0", 6));

  // A clone shares the bytes but has its own position.
  ASSERT_EQ(s->Seek(offset(2), STREAM_SEEK_SET, nullptr), S_OK);
  ComPtr<IStream> c;
  ASSERT_EQ(s->Clone(c.put()), S_OK);
  // The clone starts at 2, where the original stood. Reading moves it to 4, so "ab" replaces the
  // two zeros, and the original sees the change.
  EXPECT_EQ(c->Read(buf, 2, &got), S_OK);
  EXPECT_EQ(std::string(buf, got), "23");
  write(c.get(), "ab");
  EXPECT_EQ(read_all(s.get()), "0123ab");

  // CopyTo another stream from the current position.
  ComPtr<IStream> target;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, target.put()), S_OK);
  ASSERT_EQ(s->Seek(offset(1), STREAM_SEEK_SET, nullptr), S_OK);
  ULARGE_INTEGER r, w;
  // Asks for 100 bytes, but from position 1 of 6 only 5 are left; running out of source is no
  // error.
  EXPECT_EQ(s->CopyTo(target.get(), usize(100), &r, &w), S_OK);
  EXPECT_EQ(r.QuadPart, 5u);
  EXPECT_EQ(w.QuadPart, 5u);
  EXPECT_EQ(read_all(target.get()), "123ab");
  EXPECT_EQ(s->LockRegion(usize(0), usize(1), LOCK_WRITE), STG_E_INVALIDFUNCTION);
}

TEST(HGlobalStream, AGivenBlockIsTheContentAndOwnershipFollowsTheFlag) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
  std::memcpy(GlobalLock(block), "hello", 5);
  GlobalUnlock(block);
  {
    ComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, s.put()), S_OK);
    EXPECT_EQ(read_all(s.get()), "hello");
    // read_all left the position at 5, so this appends and the block has to grow from 5 to 11
    // bytes. The caller's handle must stay valid through that.
    write(s.get(), " world");
  }
  // Not deleted on release: the caller still owns the grown block.
  ASSERT_GE(GlobalSize(block), 11u);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(block)), 11), "hello world");
  GlobalUnlock(block);
  {
    ComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, s.put()), S_OK);
  }
  // Cleared so that the error checked below can only come from the GlobalSize call.
  SetLastError(0);
  EXPECT_EQ(GlobalSize(block), 0u);  // freed with the stream
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  IStream* none = nullptr;
  EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(0x1234), TRUE, &none), E_INVALIDARG);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
}

using FileStreamTest = testing_support::RootTest;

TEST_F(FileStreamTest, CreateOpenAndTheirFailures) {
  const std::u16string path = platform::os_path(root_.path() / "ticket.xml");
  {
    // Lives only in this block, so the stream is released before the file is opened again. It
    // leaves the four bytes "<psf" behind for the checks below.
    ComPtr<IStream> s;
    ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READWRITE | STGM_CREATE,
                                     FILE_ATTRIBUTE_NORMAL, TRUE, nullptr, s.put()),
              S_OK);
    write(s.get(), "<psf:PrintTicket/>");
    EXPECT_EQ(read_all(s.get()), "<psf:PrintTicket/>");
    STATSTG st;
    ASSERT_EQ(s->Stat(&st, STATFLAG_DEFAULT), S_OK);
    // Stat gives the file name without its directory. The string is allocated for the caller, who
    // frees it with CoTaskMemFree.
    EXPECT_EQ(std::u16string(st.pwcsName), u"ticket.xml");
    EXPECT_EQ(st.cbSize.QuadPart, 18u);
    CoTaskMemFree(st.pwcsName);
    ASSERT_EQ(s->SetSize(usize(4)), S_OK);
    EXPECT_EQ(read_all(s.get()), "<psf");
  }
  const struct {
    const char* what;
    DWORD mode;
    BOOL create;
    HRESULT result;
  } cases[] = {
      {"new file where one exists", STGM_WRITE | STGM_FAILIFTHERE, TRUE,
       HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)},
      {"open existing for reading", STGM_READ, FALSE, S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IStream> s;
    EXPECT_EQ(SHCreateStreamOnFileEx(path.c_str(), c.mode, 0, c.create, nullptr, s.put()),
              c.result);
  }
  ComPtr<IStream> ro;
  ASSERT_EQ(SHCreateStreamOnFileW(path.c_str(), STGM_READ, ro.put()), S_OK);
  ULONG written = 0;
  EXPECT_EQ(ro->Write("x", 1, &written), STG_E_ACCESSDENIED);
  // Also shows that neither the refused creation above nor the refused write changed the file.
  EXPECT_EQ(read_all(ro.get()), "<psf");
  const std::u16string missing = platform::os_path(root_.path() / "missing.xml");
  ComPtr<IStream> m;
  EXPECT_EQ(SHCreateStreamOnFileW(missing.c_str(), STGM_READ, m.put()),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(m);
}

}  // namespace
