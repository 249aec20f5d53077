// Binary dialog templates: the OS's byte layout, both forms, and bad input.
#include "window_fixture.h"

#include <platform/memory.h>

#include <cstring>

namespace windows_test {
namespace {

// Builds dialog templates as raw bytes or as structs and checks that the platform's parser and
// writer agree on them. One hand-laid classic template feeds three of the tests: it is parsed
// field by field and written back, cut or patched at fixed offsets to provoke errors, and given to
// the dialog functions through a global block. The extended form goes the other way, from struct
// to bytes and back. Because the patches use literal offsets, a change to the hand-laid template
// moves them too.
struct Bytes {
  std::vector<std::byte> b;
  Bytes& w(uint16_t v) {
    b.push_back(std::byte(v & 0xFF));
    b.push_back(std::byte(v >> 8));
    return *this;
  }
  // Low word first, and w puts the low byte first, so 0x11223344 is stored as 44 33 22 11.
  Bytes& d(uint32_t v) { return w(static_cast<uint16_t>(v)).w(static_cast<uint16_t>(v >> 16)); }
  // Strings are UTF-16 with a closing zero word: "OK" takes six bytes, and an empty string still
  // takes two.
  Bytes& s(std::u16string_view text) {
    for (char16_t c : text) w(c);
    return w(0);
  }
  // Pads relative to the start of b, so it matches the template's own alignment only while b holds
  // the template from its first byte.
  Bytes& align() {
    while (b.size() % 4) b.push_back(std::byte{0});
    return *this;
  }
};

// A classic template written out by hand, word by word, as a resource
// compiler lays it out.
Bytes classic_by_hand() {
  Bytes t;
  // The fixed header is 18 bytes, with the item count at offset 8, after the two style dwords.
  // DS_SETFONT is what announces the point size and face after the title.
  t.d(WS_POPUP | DS_SETFONT).d(WS_EX_CONTEXTHELP).w(1).w(5).w(6).w(100).w(50);
  t.w(0).w(0).s(u"Hi");      // no menu, the dialog class, the title
  t.w(8).s(u"A");            // the font: 8 points, face "A"
  t.align();                 // the item starts on a 4-byte boundary (offset 36)
  t.d(WS_CHILD | WS_VISIBLE).d(WS_EX_CLIENTEDGE).w(1).w(2).w(30).w(10).w(1);
  // 0xFFFF says that an ordinal follows instead of a string.
  t.w(0xFFFF).w(0x0080).s(u"OK");  // class Button by ordinal
  t.w(0);                          // no creation data
  return t;
}

TEST(DialogTemplate, ReadsTheClassicLayout) {
  const auto bytes = classic_by_hand().b;
  // Pins the layout that the literal offsets and cut lengths in RejectsMalformedInput depend on.
  ASSERT_EQ(bytes.size(), 66u);
  auto t = platform::parse_dialog_template(bytes);
  ASSERT_TRUE(t) << t.error().message;
  EXPECT_FALSE(t->extended);
  EXPECT_EQ(t->style, WS_POPUP | DS_SETFONT);
  EXPECT_EQ(t->ex_style, static_cast<DWORD>(WS_EX_CONTEXTHELP));
  EXPECT_EQ(t->x, 5);
  EXPECT_EQ(t->cy, 50);
  EXPECT_EQ(t->title, u"Hi");
  EXPECT_TRUE(t->menu.empty());
  EXPECT_EQ(t->point_size, 8);
  EXPECT_EQ(t->face, u"A");
  ASSERT_EQ(t->items.size(), 1u);
  EXPECT_EQ(t->items[0].class_name.ordinal, 0x0080);
  EXPECT_EQ(platform::system_class_for_ordinal(0x0080), u"Button");
  EXPECT_EQ(t->items[0].title.text, u"OK");
  EXPECT_EQ(t->items[0].cx, 30);
  EXPECT_EQ(t->items[0].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(t->items[0].ex_style, static_cast<DWORD>(WS_EX_CLIENTEDGE));
  EXPECT_EQ(t->items[0].id, 1u);
  // Writing it back gives the same bytes.
  auto again = platform::write_dialog_template(*t);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, bytes);
}

TEST(DialogTemplate, ExtendedFormRoundTripsEveryField) {
  platform::DialogTemplate t;
  t.extended = true;
  t.help_id = 0xABCD1234;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.ex_style = WS_EX_CONTEXTHELP;
  t.x = -3;
  t.y = 4;
  t.cx = 300;
  t.cy = 200;
  t.menu = platform::TemplateName::of(WORD{12});
  t.class_name = platform::TemplateName::of(u"MyDialogClass");
  t.title = u"Extended";
  t.point_size = 9;
  t.weight = 700;
  t.italic = 1;
  t.charset = 128;
  t.face = u"Segoe UI";
  // The id needs more than 16 bits, which a classic item cannot hold.
  platform::DialogItem a = item(u"Edit", 0x12345, ES_AUTOHSCROLL | WS_TABSTOP, 1, 2, 3, 4, u"text");
  a.help_id = 99;
  a.ex_style = WS_EX_CLIENTEDGE;
  a.creation_data = {std::byte{1}, std::byte{2}, std::byte{3}};  // odd: the next item realigns
  platform::DialogItem b = item(u"", 2, SS_ICON, 5, 6, 7, 8);
  b.class_name = platform::TemplateName::of(WORD{0x0082});
  b.title = platform::TemplateName::of(WORD{300});
  t.items = {a, b};
  auto bytes = platform::write_dialog_template(t);
  ASSERT_TRUE(bytes);
  // Version 1 followed by 0xFFFF is how a reader tells the extended form from a classic style
  // dword.
  EXPECT_EQ(load_le<uint16_t>(bytes->data()), 1);
  EXPECT_EQ(load_le<uint16_t>(bytes->data() + 2), 0xFFFF);
  auto back = platform::parse_dialog_template(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_TRUE(back->extended);
  EXPECT_EQ(back->help_id, t.help_id);
  EXPECT_EQ(back->ex_style, t.ex_style);
  EXPECT_EQ(back->x, -3);
  EXPECT_EQ(back->menu.ordinal, 12);
  EXPECT_EQ(back->class_name.text, u"MyDialogClass");
  EXPECT_EQ(back->weight, 700);
  EXPECT_EQ(back->italic, 1);
  EXPECT_EQ(back->charset, 128);
  EXPECT_EQ(back->face, u"Segoe UI");
  ASSERT_EQ(back->items.size(), 2u);
  EXPECT_EQ(back->items[0].id, 0x12345u);
  EXPECT_EQ(back->items[0].help_id, 99u);
  EXPECT_EQ(back->items[0].style, a.style);
  EXPECT_EQ(back->items[0].ex_style, a.ex_style);
  EXPECT_EQ(back->items[0].creation_data, a.creation_data);
  EXPECT_EQ(back->items[1].class_name.ordinal, 0x0082);
  EXPECT_EQ(back->items[1].title.ordinal, 300);
  // Comparing the bytes also covers fields not checked above, such as y and point_size: one
  // written but lost in parsing would change the second output.
  auto again = platform::write_dialog_template(*back);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *bytes);
}

TEST(DialogTemplate, RejectsMalformedInput) {
  const auto good = classic_by_hand().b;
  auto cut = [&](size_t n) { return std::vector<std::byte>(good.begin(), good.begin() + static_cast<ptrdiff_t>(n)); };
  auto with_count = [&](uint16_t n) {
    auto b = good;
    // Offset 8 is the header's item count.
    store_le<uint16_t>(b.data() + 8, n);
    return b;
  };
  auto with_data_count = [&](uint16_t n) {
    auto b = good;
    // Offset 64 is the item's creation data count, the last word of the template, so any count
    // above zero promises bytes that aren't there.
    store_le<uint16_t>(b.data() + 64, n);
    return b;
  };
  Bytes ext_cut;
  // Twelve bytes: version, signature, help id and extended style, ending before the style.
  ext_cut.w(1).w(0xFFFF).d(0).d(0);
  // Each cut lands inside one field. For example, 24 keeps the "H" of the title at 22 but not its
  // terminator, and 62 ends just before the zero that closes "OK".
  const struct {
    const char* name;
    std::vector<std::byte> bytes;
  } cases[] = {
      {"empty", {}},
      {"half a header", cut(10)},
      {"title without its end", cut(24)},
      {"face without its end", cut(32)},
      {"item count past the data", with_count(1000)},
      {"item cut in its header", cut(44)},
      {"item title without its end", cut(62)},
      {"creation data past the end", with_data_count(40)},
      {"extended header cut", ext_cut.b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = platform::parse_dialog_template(c.bytes);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().code, HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  }
}

TEST(DialogTemplate, ClassicFormCannotCarryExtendedFields) {
  // 0x10000 is the first id too large for a classic item's 16-bit field.
  auto t = dialog({item(u"Button", 0x10000, 0, 0, 0, 1, 1)});
  EXPECT_FALSE(platform::write_dialog_template(t));
  // With the id now in range, the help id alone must make the next write fail.
  t.items[0].id = 1;
  t.help_id = 5;
  EXPECT_FALSE(platform::write_dialog_template(t));
  t.extended = true;
  EXPECT_TRUE(platform::write_dialog_template(t));
}

class TemplateDialogs : public WindowTest {};

TEST_F(TemplateDialogs, PointerTemplatesInGlobalBlocksAreReadWithinTheBlock) {
  // The header promises three items but the block holds one: the read stops
  // at the block's end instead of running on into the heap.
  auto bytes = classic_by_hand().b;
  store_le<uint16_t>(bytes.data() + 8, 3);
  // GMEM_FIXED makes the handle the memory's own address, so it can be copied into and passed as
  // the template without GlobalLock.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
  ASSERT_TRUE(block);
  std::memcpy(block, bytes.data(), bytes.size());
  // The call takes no length, so the block's size is the only bound on the read.
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(block), nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  // The modal call reports failure as -1, where the modeless one returns null.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(block), nullptr, nullptr, 0), -1);
  GlobalFree(block);
}

}  // namespace
}  // namespace windows_test
