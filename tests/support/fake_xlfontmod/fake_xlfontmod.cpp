// A stand-in for the font-download module: it reports as many printer
// fonts as its test asked for ("Font 01", ... with indexes 10, 11, ...),
// answering its count twice as the test set it. The test keeps the module
// loaded, so that what it set lasts while uiproc loads and frees it. The
// build without TermXLFontData is a module that lacks an entry point.
#include <platform/types.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

uint16_t g_first = 0;
uint16_t g_second = 0;
int g_count_calls = 0;
int g_init_calls = 0;
int g_long_name = -1;  // the font whose name fills its whole buffer

}  // namespace

FAKE_EXPORT void FakeXLFont_Set(uint16_t first, uint16_t second, int long_name) {
  g_first = first;
  g_second = second;
  g_long_name = long_name;
  g_count_calls = 0;
  g_init_calls = 0;
}
FAKE_EXPORT int FakeXLFont_CountCalls() { return g_count_calls; }
FAKE_EXPORT int FakeXLFont_InitCalls() { return g_init_calls; }

FAKE_EXPORT int InitXLFontData(int) {
  ++g_init_calls;
  return 1;
}
FAKE_EXPORT uint16_t GetXLFontCount() { return ++g_count_calls == 1 ? g_first : g_second; }
FAKE_EXPORT int GetXLFontData(uint16_t index, void* record, WCHAR* name, uint16_t name_bytes, int) {
  static_cast<unsigned char*>(record)[0] = static_cast<unsigned char>(10 + index);
  std::u16string text = u"Font ";
  text.push_back(static_cast<char16_t>(u'0' + (index + 1) / 10));
  text.push_back(static_cast<char16_t>(u'0' + (index + 1) % 10));
  if (index == g_long_name) text.resize(name_bytes / sizeof(WCHAR), u'x');  // no room for a NUL
  const size_t room = name_bytes / sizeof(WCHAR);
  const size_t n = std::min(text.size(), room);
  std::memcpy(name, text.data(), n * sizeof(WCHAR));
  if (n < room) name[n] = u'\0';
  return 1;
}
#ifndef FAKE_XLFONT_WITHOUT_TERM
FAKE_EXPORT void TermXLFontData() {}
#endif
