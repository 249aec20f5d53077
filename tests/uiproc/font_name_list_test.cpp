// The font name list of the stamp page and the font settings dialog: which
// enumerated fonts join, once each and in order, and the screen's own list.
#include <font_name_list.h>

#include <platform/field_text.h>
#include <platform/gdi.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What the system hands the enumeration procedure for one font.
struct Enumerated {
  std::u16string face;
  std::u16string full;
  DWORD type;
};

void enumerate(FontNameList& list, const Enumerated& e) {
  ENUMLOGFONTEXW font{};
  platform::copy_to_fixed(std::span<WCHAR>(font.elfLogFont.lfFaceName), e.face);
  platform::copy_to_fixed(std::span<WCHAR>(font.elfFullName), e.full);
  font.elfLogFont.lfHeight = 12;
  TEXTMETRICW metrics{};
  EXPECT_EQ(EnumFontNameListProc(&font.elfLogFont, &metrics, e.type, reinterpret_cast<LPARAM>(&list)), 1)
      << "the enumeration always goes on";
}

std::vector<std::u16string> names(const FontNameList& list) {
  std::vector<std::u16string> out;
  for (const FontNameNode& n : list.nodes) out.emplace_back(platform::from_fixed(std::span<const WCHAR>(n.szFullName)));
  return out;
}

TEST(FontNameList, TakesTrueTypeScreenFontsOnceInOrder) {
  const std::u16string seventy(70, u'L');
  const Enumerated fonts[] = {
      {u"Serif", u"Serif Regular", TRUETYPE_FONTTYPE},
      {u"@Gothic", u"@Gothic", TRUETYPE_FONTTYPE},                       // vertical
      {u"&Symbols", u"&Symbols", TRUETYPE_FONTTYPE},
      {u"$Marks", u"$Marks", TRUETYPE_FONTTYPE},
      {u"Printer", u"Printer Font", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE},  // the device's
      {u"Fixedsys", u"Fixedsys", RASTER_FONTTYPE},
      {u"Sans", u"Sans Bold", TRUETYPE_FONTTYPE},
      {u"Serif", u"Serif Regular", TRUETYPE_FONTTYPE},  // reported twice
      {u"Serif", u"serif regular", TRUETYPE_FONTTYPE},  // another name, case aside
      {u"Long", seventy, TRUETYPE_FONTTYPE},  // its field holds 63 of them
  };
  FontNameList list;
  for (const auto& f : fonts) enumerate(list, f);
  EXPECT_EQ(names(list), (std::vector<std::u16string>{u"Serif Regular", u"Sans Bold", u"serif regular",
                                                      std::u16string(63, u'L')}));
  EXPECT_EQ(platform::from_fixed(std::span<const WCHAR>(list.nodes[1].lf.lfFaceName)), u"Sans");
  EXPECT_EQ(list.nodes[1].lf.lfHeight, 12);

  // A longer name is cut to 64 characters, and is then the same name.
  AddFontNameListItem(&list, seventy, LOGFONTW{});
  AddFontNameListItem(&list, seventy + u"X", LOGFONTW{});
  ASSERT_EQ(list.nodes.size(), 5u);
  EXPECT_EQ(names(list).back(), std::u16string(64, u'L'));

  ClearFontNameList(&list);
  EXPECT_TRUE(list.nodes.empty());
  ClearFontNameList(&list);  // an empty list stays empty
  enumerate(list, fonts[6]);
  EXPECT_EQ(names(list), (std::vector<std::u16string>{u"Sans Bold"}));
}

TEST(FontNameList, DeleteFreesOnlyWhenAsked) {
  auto list = std::make_unique<FontNameList>();
  AddFontNameListItem(list.get(), u"A", LOGFONTW{});
  DeleteFontNameList(list, 0);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->nodes.empty());
  AddFontNameListItem(list.get(), u"A", LOGFONTW{});
  DeleteFontNameList(list, 1);
  EXPECT_FALSE(list);
}

TEST(FontNameList, TheScreensListHoldsArial) {
  HDC screen = GetDC(nullptr);
  ASSERT_TRUE(screen);
  FontNameList list;
  FillFontNameList(&list, screen);
  ReleaseDC(nullptr, screen);
  bool arial = false;
  for (const FontNameNode& n : list.nodes)
    arial = arial || platform::from_fixed(std::span<const WCHAR>(n.lf.lfFaceName)) == u"Arial";
  EXPECT_TRUE(arial);
  for (const auto& name : names(list)) EXPECT_NE(name.front(), u'@');
}

}  // namespace
