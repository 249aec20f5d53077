// The dialog texts and modal dialogs uiproc.so exports to devproc's dialogs,
// the template copy with the GUI font, and the page helpers: sample texts,
// the trackbar label, visibility and focus, owner-drawn items and the font
// test of rotated patterns.
#include "support/deliverable.h"
#include "support/temp_root.h"
#include "windows/window_fixture.h"

#include <control_visibility.h>
#include <modal_dialogs.h>
#include <pattern_glyphs.h>
#include <sample_texts.h>

#include <common/peers/uiproc_calls.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/resources.h>
#include <platform/script.h>
#include <platform/unique.h>
#include <platform/system.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::Deliverable;
using windows_test::bytes_of;
using windows_test::item;

DispStringItem row(std::initializer_list<int32_t> ids, std::u16string_view text, const char* keyword) {
  DispStringItem r{};
  size_t n = 0;
  for (int32_t id : ids) r.nCtrlId[n++] = id;
  platform::copy_to_fixed(std::span<char16_t>(r.szText), text);
  std::strncpy(r.szKeyword, keyword, sizeof r.szKeyword);
  return r;
}

std::u16string text_of(HWND window) {
  char16_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return buffer;
}

std::u16string item_text(HWND dialog, int id) { return text_of(GetDlgItem(dialog, id)); }

INT_PTR quiet_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A modeless dialog with the controls the text tables name.
HWND text_dialog() {
  std::vector<platform::DialogItem> items;
  for (int id : {1, 2, 9, 1130, 1001, 1002, 1003, 1004, 1005})
    items.push_back(item(u"Static", id, 0, 0, static_cast<short>(id % 100), 40, 8, u"orig"));
  static std::vector<std::byte> bytes;
  bytes = bytes_of(windows_test::dialog(std::move(items)));
  return CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes), nullptr, quiet_proc, 0);
}

class DialogExports : public windows_test::WindowTest {
 protected:
  testing_support::TempRoot root_;
  Deliverable uiproc_{"uiproc"};
  peers::uiproc::Calls calls_ = peers::uiproc::Calls::bind(uiproc_.module());
};

TEST_F(DialogExports, DialogTextsFollowTheirRows) {
  ASSERT_TRUE(calls_.ReplaceDlgDispString && calls_.ReplaceDlgDispStringCmnItem);
  UniqueHwnd dialog(text_dialog());
  ASSERT_TRUE(dialog.get());
  const DispStringItem common[] = {
      row({1130}, u"Show Printer", "ViewPrinter"),  // row 0 sets its control here
      row({1130}, u"Show Paper", "ViewPaper"),      // rows 1 to 5: other captions
      row({1130}, u"Show Cover", "ViewCover"),
      row({1130}, u"Show Overlay", "ViewOverlay"),
      row({1130}, u"Show Watermark", "ViewWatermark"),
      row({1130, 1002}, u"Show Quality", "ViewQuality"),
      row({1}, u"OK", "OK"),
      row({1005}, u"common", "Shared"),
      {},
  };
  const DispStringItem own[] = {
      row({300}, u"Dialog caption", "Dlg"),
      row({1001}, u"", "Empty"),                        // no text: nothing changes
      row({-1, 1003, -1, 1004, 0, 2}, u"ids", "Ids"),   // -1 skipped, 0 ends the list
      row({4444, 9}, u"Help", "Missing"),               // a missing control is passed over
      row({1005}, u"own", "Shared"),                     // the dialog's own row wins
      row({0}, u"after the end", "Text"),                // text-only rows end the walk
      row({2}, u"never", "Late"),
      {},
  };
  EXPECT_EQ(calls_.ReplaceDlgDispStringCmnItem(dialog.get(), common), 1);
  EXPECT_EQ(item_text(dialog.get(), 1130), u"Show Printer");
  EXPECT_EQ(item_text(dialog.get(), 1002), u"orig");
  EXPECT_EQ(item_text(dialog.get(), 1), u"OK");
  EXPECT_EQ(item_text(dialog.get(), 1005), u"common");
  EXPECT_EQ(text_of(dialog.get()), u"Test dialog") << "the common table sets no caption";

  EXPECT_EQ(calls_.ReplaceDlgDispString(dialog.get(), own), 1);
  EXPECT_EQ(text_of(dialog.get()), u"Dialog caption");
  EXPECT_EQ(item_text(dialog.get(), 1001), u"orig");
  EXPECT_EQ(item_text(dialog.get(), 1003), u"ids");
  EXPECT_EQ(item_text(dialog.get(), 1004), u"ids");
  EXPECT_EQ(item_text(dialog.get(), 2), u"orig");
  EXPECT_EQ(item_text(dialog.get(), 9), u"Help");
  EXPECT_EQ(item_text(dialog.get(), 1005), u"own");
  // A null table or window changes nothing and still answers 1.
  EXPECT_EQ(calls_.ReplaceDlgDispString(dialog.get(), nullptr), 1);
  EXPECT_EQ(calls_.ReplaceDlgDispStringCmnItem(nullptr, common), 1);
}

// What a dialog procedure saw when its dialog opened.
struct Opened {
  LONG_PTR window_id = -1;
  DWORD style = 0;
  std::u16string face;
  int messages_before_init = 0;
};
Opened g_opened;

INT_PTR recording_dialog_proc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) {
    ++g_opened.messages_before_init;
    return FALSE;
  }
  g_opened.window_id = GetWindowLongPtrW(dialog, GWLP_ID);
  g_opened.style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
  LOGFONTW font{};
  if (HGDIOBJ f = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)))
    GetObjectW(f, sizeof font, &font);
  g_opened.face = font.lfFaceName;
  EndDialog(dialog, 42);
  return TRUE;
}

class MyDialogBoxTest : public DialogExports {
 protected:
  void TearDown() override {
    platform::set_reported_version(0, 0);
    DialogExports::TearDown();
  }
  INT_PTR open(int template_id) {
    g_opened = Opened{};
    SetLastError(0);
    return calls_.MyDialogBox(fixture_.get(), nullptr, template_id, recording_dialog_proc, 0);
  }
  UniqueHModule fixture_{LoadLibraryW(platform::to_utf16(DIALOG_FIXTURE_MODULE).c_str())};
};

TEST_F(MyDialogBoxTest, EachSystemGetsItsCopyAndEveryDialogItsId) {
  ASSERT_TRUE(fixture_.get() && calls_.MyDialogBox);
  const struct {
    const char* system;
    DWORD major, minor, platform_id;
    int template_id;
    bool help_button;
    const char16_t* face;
  } cases[] = {
      // NT 6 or later: a classic template loses the help button, an extended one keeps it.
      {"NT 10 classic", 10, 0, VER_PLATFORM_WIN32_NT, 300, false, u"DejaVu Sans"},
      {"NT 10 extended", 10, 0, VER_PLATFORM_WIN32_NT, 301, true, u"Liberation Sans"},
      {"NT 6.0 classic without font", 6, 0, VER_PLATFORM_WIN32_NT, 302, false, u""},
      // Earlier NT: the template by id, as it stands.
      {"NT 5.1 classic", 5, 1, VER_PLATFORM_WIN32_NT, 300, true, u"DejaVu Sans"},
      // Not NT: the GUI font in place of the template's.
      {"98 classic", 4, 10, VER_PLATFORM_WIN32_WINDOWS, 300, true, u"MS Shell Dlg"},
      {"98 extended", 4, 10, VER_PLATFORM_WIN32_WINDOWS, 301, true, u"MS Shell Dlg"},
      {"98 without font", 4, 10, VER_PLATFORM_WIN32_WINDOWS, 302, true, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    platform::set_reported_version(c.major, c.minor, c.platform_id);
    EXPECT_EQ(open(c.template_id), 42);
    EXPECT_EQ(g_opened.window_id, c.template_id) << "the window id is there at WM_INITDIALOG";
    EXPECT_EQ((g_opened.style & DS_CONTEXTHELP) != 0, c.help_button);
    EXPECT_EQ(g_opened.face, c.face);
  }
}

// A procedure that fails on OK: its exception stays inside the dialog (the
// message counts as not handled), the loop goes on, the dialog nobody closes
// ends through its own Cancel, and its owner gets its input back.
INT_PTR throwing_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wparam) == IDOK) throw std::runtime_error("the dialog's OK failed");
  if (LOWORD(wparam) == IDCANCEL) EndDialog(dialog, 7);
  return TRUE;
}

TEST_F(MyDialogBoxTest, AFailingProcedureLeavesTheLoopToEndTheDialog) {
  ASSERT_TRUE(fixture_.get() && calls_.MyDialogBox);
  Unique<HWND, &DestroyWindow> owner(
      CreateWindowExW(0, WC_STATICW, u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(owner.get());
  bool owner_disabled = false;
  platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) {
    owner_disabled = !IsWindowEnabled(owner.get());
    SendMessageW(d.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  platform::set_reported_version(10, 0, VER_PLATFORM_WIN32_NT);
  INT_PTR result = 0;
  EXPECT_NO_THROW(result = calls_.MyDialogBox(fixture_.get(), owner.get(), 300, throwing_dialog_proc, 0));
  platform::script::clear_dialog_scripts();
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(owner_disabled);
  EXPECT_TRUE(IsWindowEnabled(owner.get()));
}

TEST_F(MyDialogBoxTest, AMissingTemplateGivesMinusOneWithTheLastError) {
  const struct {
    DWORD major, platform_id;
  } systems[] = {{10, VER_PLATFORM_WIN32_NT}, {5, VER_PLATFORM_WIN32_NT}, {4, VER_PLATFORM_WIN32_WINDOWS}};
  for (const auto& s : systems) {
    SCOPED_TRACE(s.major);
    platform::set_reported_version(s.major, 0, s.platform_id);
    EXPECT_EQ(open(399), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(g_opened.window_id, -1) << "no procedure ran";
  }
  EXPECT_EQ(calls_.MyDialogBox(nullptr, nullptr, 300, recording_dialog_proc, 0), -1);
  // 65836 is 300 in 16 bits: no template.
  platform::set_reported_version(5, 0);
  EXPECT_EQ(open(65536 + 300), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// The copies the GUI font gives, byte for byte: the template's header to its
// title, then the GUI font's block and face, then its items from the next
// 4-byte boundary on; what the platform's own writer makes of the template
// with that font.
class TemplateFontCopy : public windows_test::WindowTest {
 protected:
  std::vector<std::byte> resource(int id) {
    HRSRC found = FindResourceW(fixture_.get(), MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_DIALOG);
    const auto bytes = platform::resource_bytes(fixture_.get(), found);
    return {bytes.begin(), bytes.end()};
  }
  UniqueHModule fixture_{LoadLibraryW(platform::to_utf16(DIALOG_FIXTURE_MODULE).c_str())};
};

TEST_F(TemplateFontCopy, ByteImagesOfRewrittenTemplates) {
  ASSERT_TRUE(fixture_.get());
  int points = 0;
  char16_t face[kGuiFaceChars] = {};
  LOGFONTW gui{};
  ASSERT_TRUE(GetDefaultGuiFontInfo(&points, face, &gui));
  EXPECT_EQ(points, 8);
  EXPECT_EQ(std::u16string(face), u"MS Shell Dlg");
  EXPECT_EQ(std::u16string(gui.lfFaceName), u"MS Shell Dlg");

  for (int id : {300, 301, 303}) {
    SCOPED_TRACE(id);
    const std::vector<std::byte> original = resource(id);
    auto parsed = platform::parse_dialog_template(original);
    ASSERT_TRUE(parsed);
    platform::DialogTemplate expected = *parsed;
    expected.point_size = static_cast<WORD>(points);
    expected.face = face;
    if (expected.extended) {
      expected.weight = static_cast<WORD>(gui.lfWeight);
      expected.italic = gui.lfItalic;
      expected.charset = gui.lfCharSet;
    }
    const std::vector<std::byte> image = bytes_of(expected);

    const DWORD needed = LoadDialogTemplateFont(fixture_.get(), id, nullptr, 0);
    ASSERT_EQ(needed, image.size()) << "exactly the copy's size";
    std::vector<std::byte> buffer(needed + 8, std::byte{0xAB});
    EXPECT_EQ(LoadDialogTemplateFont(fixture_.get(), id, buffer.data(), needed), needed);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin()));
    EXPECT_EQ(buffer[needed], std::byte{0xAB}) << "nothing past the copy";

    // One byte short: the buffer is left as it was.
    std::vector<std::byte> short_buffer(needed - 1, std::byte{0xCD});
    EXPECT_EQ(LoadDialogTemplateFont(fixture_.get(), id, short_buffer.data(), needed - 1), needed);
    EXPECT_TRUE(std::all_of(short_buffer.begin(), short_buffer.end(), [](std::byte b) { return b == std::byte{0xCD}; }));
  }
  // The tiny template needs more than its own size.
  EXPECT_GT(LoadDialogTemplateFont(fixture_.get(), 303, nullptr, 0), resource(303).size());
  // Without a font block the copy is the template.
  const std::vector<std::byte> plain = resource(302);
  std::vector<std::byte> copy(plain.size());
  EXPECT_EQ(LoadDialogTemplateFont(fixture_.get(), 302, copy.data(), static_cast<DWORD>(copy.size())), plain.size());
  EXPECT_EQ(copy, plain);
  EXPECT_EQ(LoadDialogTemplateFont(fixture_.get(), 399, nullptr, 0), 0u);
  EXPECT_EQ(LoadDialogTemplateFont(nullptr, 300, nullptr, 0), 0u);
}

TEST_F(TemplateFontCopy, TemplatesRunningPastTheirEndStayAsTheyStand) {
  const std::vector<std::byte> whole = resource(300);
  auto parsed = platform::parse_dialog_template(whole);
  ASSERT_TRUE(parsed);
  // The header (18 bytes, menu, class) and the title "Classic".
  const size_t title_end = 18 + 2 + 2 + 2 * 8;
  const size_t face_end = title_end + 2 + 2 * 12;  // "DejaVu Sans" and its NUL
  for (size_t cut : {size_t{3}, size_t{17}, size_t{20}, title_end - 1, title_end + 1, face_end - 1}) {
    SCOPED_TRACE(cut);
    const std::vector<std::byte> damaged(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(template_with_gui_font(damaged), damaged);
  }
  // Cut inside the items: the header is whole, so the font is replaced and
  // the items' bytes follow as far as they go.
  const std::vector<std::byte> items_cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(face_end + 10));
  const auto copy = template_with_gui_font(items_cut);
  const size_t new_face_end = title_end + 2 + 2 * 13;  // "MS Shell Dlg"
  ASSERT_EQ(copy.size(), ((new_face_end + 3) & ~size_t{3}) + (face_end + 10 - ((face_end + 3) & ~size_t{3})));
}

// Menu and class names by ordinal, by string or absent, in both template
// kinds, with old faces of either length modulo 4: the font block is found
// behind whichever the header holds and the items after the old face, so the
// copy is the same template with the GUI font.
TEST_F(TemplateFontCopy, FindsTheFontBehindEveryKindOfMenuAndClassName) {
  int points = 0;
  char16_t face[kGuiFaceChars] = {};
  LOGFONTW gui{};
  ASSERT_TRUE(GetDefaultGuiFontInfo(&points, face, &gui));
  using platform::TemplateName;
  const struct {
    const char* name;
    TemplateName menu, class_name;
  } rows[] = {
      {"menu ordinal", TemplateName::of(WORD{7}), {}},
      {"class ordinal", {}, TemplateName::of(WORD{0x8001})},
      {"both ordinals", TemplateName::of(WORD{7}), TemplateName::of(WORD{0x8001})},
      {"menu and class strings", TemplateName::of(u"Menu"), TemplateName::of(u"PanelClass")},
  };
  const struct {
    bool extended;
    const char16_t* old_face;
  } kinds[] = {{false, u"DejaVu Sans"}, {false, u"Tahoma"}, {true, u"DejaVu Sans"}, {true, u"Tahoma"},
               // A character with a zero low byte: the face is walked a whole
               // character at a time from its own start.
               {true, u"Font \u0100"}};
  for (const auto& [extended, old_face] : kinds) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << (extended ? " extended " : " classic ")
                                      << platform::to_utf8(old_face));
      platform::DialogTemplate t = windows_test::dialog({{.style = WS_CHILD | WS_VISIBLE,
                                                          .x = 4, .y = 4, .cx = 40, .cy = 12, .id = 1001,
                                                          .class_name = TemplateName::of(WORD{0x80}),
                                                          .title = TemplateName::of(u"OK")}});
      t.extended = extended;
      t.style |= DS_SETFONT;
      t.menu = row.menu;
      t.class_name = row.class_name;
      t.face = old_face;
      platform::DialogTemplate expected = t;
      expected.point_size = static_cast<WORD>(points);
      expected.face = face;
      if (extended) {
        expected.weight = static_cast<WORD>(gui.lfWeight);
        expected.italic = gui.lfItalic;
        expected.charset = gui.lfCharSet;
      }
      EXPECT_EQ(template_with_gui_font(bytes_of(t)), bytes_of(expected));
    }
  }
}

TEST(DriverHelp, ViewerByTheSystem) {
  const HelpIdPair table[] = {{1001, 6151}, {0, 0}};
  const auto table_data = reinterpret_cast<ULONG_PTR>(table);
  const struct {
    const char* what;
    DWORD major;
    UINT command;
    ULONG_PTR data;
    bool opened;
    platform::HelpCall::Viewer viewer;
    UINT viewer_command;
    const char16_t* file;
  } cases[] = {
      {"topic", 10, HELP_CONTEXT, 6150, true, platform::HelpCall::Viewer::Html, HH_HELP_CONTEXT, u"drvcommon.CHM"},
      {"HTML topic", 10, HH_HELP_CONTEXT, 6150, true, platform::HelpCall::Viewer::Html, HH_HELP_CONTEXT, u"drvcommon.CHM"},
      {"item help", 10, HELP_WM_HELP, table_data, false, {}, 0, u""},
      {"context menu", 6, HELP_CONTEXTMENU, table_data, false, {}, 0, u""},
      {"other", 10, HELP_QUIT, 0, false, {}, 0, u""},
      {"old topic", 5, HELP_CONTEXT, 6150, true, platform::HelpCall::Viewer::Win, HELP_CONTEXT, u"drvcommon.HLP"},
      {"old item help", 5, HELP_WM_HELP, table_data, true, platform::HelpCall::Viewer::Win, HELP_WM_HELP, u"drvcommon.HLP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::set_reported_version(c.major, 0);
    platform::clear_help_calls();
    EXPECT_EQ(ShowDriverHelp(nullptr, c.command, c.data) != FALSE, c.opened);
    const auto calls = platform::help_calls();
    ASSERT_EQ(calls.size(), c.opened ? 1u : 0u);
    if (!c.opened) continue;
    EXPECT_EQ(calls[0].viewer, c.viewer);
    EXPECT_EQ(calls[0].command, c.viewer_command);
    EXPECT_EQ(calls[0].data, c.data);
    EXPECT_TRUE(calls[0].file.ends_with(std::u16string(u"/") + c.file)) << platform::to_utf8(calls[0].file);
  }
  platform::set_reported_version(0, 0);
  platform::clear_help_calls();
}

// Sample texts.
TEST(SampleTexts, PageNumberFormats) {
  const struct {
    int format, start, chapter;
    const char16_t* text;
  } cases[] = {
      {1, 5, 2, u"5/10"}, {2, 5, 2, u"5"}, {3, 5, 2, u"-5-"}, {4, 5, 2, u"2-5"}, {0, 5, 2, u"P5"}, {9, -3, 2, u"P-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(page_number_sample(c.format, c.start, c.chapter, u"10"), c.text);
  }
  // A sample text longer than the buffer is cut to its 259 characters.
  EXPECT_EQ(page_number_sample(1, 1, 0, std::u16string(400, u'x')).size(), 259u);
}

TEST(SampleTexts, NumberTexts) {
  const struct {
    const char16_t* row;
    int value;
    bool plain;
    const char16_t* text;
  } cases[] = {
      {u"", 3, false, u"+3"},
      {u"", 3, true, u"3"},
      {u"", -3, true, u"-3"},
      {u"Level %d", 3, false, u"Level 3"},
      {u"%+d dots", 3, true, u"+3 dots"},
      {u"%d%%", 3, false, u"3%"},
      {u"100%%", 3, false, u"100%%"},  // no conversion for the value: as it stands
      {u"%s", 3, false, u"%s"},        // asks for a string: shown as it stands
      {u"%d of %d", 3, false, u"%d of %d"},  // two values: as it stands
      {u"%n", 3, false, u"%n"},
      {u"Plain", 3, false, u"Plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.row));
    EXPECT_EQ(number_text(c.row, c.value, c.plain), c.text);
  }
  // Cut to the 47 characters of a row's text.
  EXPECT_EQ(number_text(u"%060d", 7, false).size(), 47u);
}

class DialogHelpers : public windows_test::WindowTest {
 protected:
  void TearDown() override {
    dialog_ = UniqueHwnd();
    WindowTest::TearDown();
  }
  HWND make(std::vector<platform::DialogItem> items) {
    bytes_ = bytes_of(windows_test::dialog(std::move(items)));
    dialog_ = UniqueHwnd(CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes_), nullptr, quiet_proc, 0));
    return dialog_.get();
  }
  std::vector<std::byte> bytes_;
  UniqueHwnd dialog_;
};

TEST_F(DialogHelpers, NumberTextTakesTheFirstMatchingRow) {
  HWND dialog = make({item(u"Static", 1001, 0, 0, 0, 40, 8, u"orig")});
  const DispStringItem table[] = {
      row({-1}, u"", "Dnst_Plus"),
      row({-1}, u"Level %d", "Dnst_Level"),
      row({-1}, u"second", "Dnst_Level"),
      {},
  };
  SetDlgItemNumberText(dialog, "Dnst_Level", 10, table, 4, 1001, FALSE);
  EXPECT_EQ(item_text(dialog, 1001), u"Level 4");
  // Over the given length only: "Dnst" matches the first row.
  SetDlgItemNumberText(dialog, "Dnst_Whatever", 4, table, 4, 1001, FALSE);
  EXPECT_EQ(item_text(dialog, 1001), u"+4");
  // No row: the control keeps its text.
  SetDlgItemNumberText(dialog, "Other", 5, table, 9, 1001, TRUE);
  EXPECT_EQ(item_text(dialog, 1001), u"+4");
}

TEST_F(DialogHelpers, PageNumberSampleOfTheSheet) {
  HWND dialog = make({item(u"Static", 1001, 0, 0, 0, 40, 8, u"orig")});
  auto context = std::make_unique<SheetContext>();
  auto dev = std::make_unique<OEMDEV>();
  OEMUIPSPARAM ps{};
  context->byBuilt = 1;
  context->byKind = kSheetDocument;
  context->doc.pOEMUIPSParam = &ps;
  ps.pOEMDM = dev.get();
  PROPSHEETPAGEW page{};
  page.lParam = reinterpret_cast<LPARAM>(context.get());
  dev->DateTimePageNo.bPN_PageNumFormat = 4;
  dev->DateTimePageNo.nPN_ChapterNum.set(2);
  dev->DateTimePageNo.nPN_StartNum.set(5);
  SetPageNumberSample(dialog, &page, 1001);
  EXPECT_EQ(item_text(dialog, 1001), u"2-5");
  dev->DateTimePageNo.bPN_PageNumFormat = 0;
  SetPageNumberSample(dialog, &page, 1001);
  EXPECT_EQ(item_text(dialog, 1001), u"P5");
  SetPageNumberSample(dialog, nullptr, 1001);
  EXPECT_EQ(item_text(dialog, 1001), u"");
}

TEST_F(DialogHelpers, LabelSitsOnTheThumb) {
  HWND dialog = make({item(TRACKBAR_CLASSW, 1001, 0, 20, 20, 150, 20), item(u"Static", 1002, 0, 0, 50, 31, 8, u"0")});
  HWND bar = GetDlgItem(dialog, 1001);
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(-10, 10));
  SendMessageW(bar, TBM_SETPOS, TRUE, 7);
  RECT before{};
  GetWindowRect(GetDlgItem(dialog, 1002), &before);
  CenterLabelOnTrackbar(dialog, 1001, 1002);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 0);
  RECT thumb{};
  SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  MapWindowPoints(bar, dialog, reinterpret_cast<POINT*>(&thumb), 2);
  RECT after{};
  GetWindowRect(GetDlgItem(dialog, 1002), &after);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&after), 2);
  const int width = before.right - before.left;
  EXPECT_EQ(after.right - after.left, width);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  const int centre = thumb.left + (thumb.right - thumb.left + 1) / 2;
  EXPECT_EQ(after.left, centre - (width + 1) / 2);
  RECT top_before = before;
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&top_before), 2);
  EXPECT_EQ(after.top, top_before.top);
}

TEST_F(DialogHelpers, ShowEnableAndFocus) {
  HWND dialog = make({item(u"Button", 1001, WS_TABSTOP, 0, 0, 40, 12, u"a"),
                      item(u"Button", 1002, WS_TABSTOP, 0, 20, 40, 12, u"b")});
  ShowWindow(dialog, SW_SHOW);
  HWND a = GetDlgItem(dialog, 1001);
  ShowDlgItem(dialog, 1001, FALSE);
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_FALSE(IsWindowEnabled(a));
  // Hidden: enabling it leaves it hidden and disabled.
  EnableWindowIfVisible(a, TRUE);
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_FALSE(IsWindowEnabled(a));
  ShowDlgItem(dialog, 1001, TRUE);
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_TRUE(IsWindowEnabled(a));
  EnableWindowIfVisible(a, FALSE);
  EXPECT_FALSE(IsWindowEnabled(a));
  EnableWindowIfVisible(a, TRUE);
  EXPECT_TRUE(IsWindowEnabled(a));
  // A control of a dialog that is not shown yet counts by its own style.
  ShowWindow(dialog, SW_HIDE);
  EnableWindowIfVisible(a, FALSE);
  EnableWindowIfVisible(a, TRUE);
  EXPECT_TRUE(IsWindowEnabled(a));
  ShowWindow(dialog, SW_SHOW);
  // Null handles and missing controls are passed over.
  ShowEnableWindow(nullptr, TRUE);
  EnableWindowIfVisible(nullptr, TRUE);
  ShowDlgItem(dialog, 4444, TRUE);
  SetFocusDlgItem(dialog, 1002);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1002));
  SetFocusDlgItem(dialog, 4444);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1002));
}

// Owner-drawn items on a white 160 x 40 surface: where pictures and texts
// land, as the bounding boxes of the pixels that changed.
class OwnerDrawn : public ::testing::Test {
 protected:
  void SetUp() override {
    bitmap_ = UniqueHBitmap(CreateCompatibleBitmap(screen_.get(), kWidth, kHeight));
    old_ = SelectObject(dc_.get(), bitmap_.get());
    clear();
    item_.hDC = dc_.get();
    item_.CtlType = ODT_COMBOBOX;
    item_.itemAction = ODA_DRAWENTIRE;
    item_.rcItem = RECT{0, 0, kWidth, kHeight};
  }
  void TearDown() override { SelectObject(dc_.get(), old_); }
  void clear() {
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The box of changed pixels within columns [from, to); empty when none.
  RECT changed(int from = 0, int to = kWidth) {
    RECT box{kWidth, kHeight, -1, -1};
    for (int y = 0; y < kHeight; ++y)
      for (int x = from; x < to; ++x)
        if (GetPixel(dc_.get(), x, y) != RGB(255, 255, 255)) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box.right < 0 ? RECT{} : box;
  }
  static constexpr int kWidth = 160, kHeight = 40;
  testing_support::TempRoot root_;
  Deliverable imageres_{"imageres"};
  UniqueScreenDC screen_{GetDC(nullptr)};
  UniqueMemDC dc_{CreateCompatibleDC(screen_.get())};
  UniqueHBitmap bitmap_;
  HGDIOBJ old_ = nullptr;
  DRAWITEMSTRUCT item_{};
};

TEST_F(OwnerDrawn, IconTextPlacesItsText) {
  const int mode = GetBkMode(dc_.get());
  const COLORREF colour = GetTextColor(dc_.get());
  EXPECT_TRUE(DrawItemIconTextEx(&item_, 0, u"WW"));
  RECT box = changed();
  EXPECT_GE(box.left, 20);
  EXPECT_LT(box.left, 24);
  EXPECT_GE(box.top, 1);
  EXPECT_EQ(GetBkMode(dc_.get()), mode);
  EXPECT_EQ(GetTextColor(dc_.get()), colour);
  // The edit part of a combo box without an icon: 4 in.
  clear();
  item_.itemState = ODS_COMBOBOXEDIT;
  EXPECT_TRUE(DrawItemIconTextEx(&item_, 0, u"WW"));
  box = changed();
  EXPECT_GE(box.left, 4);
  EXPECT_LT(box.left, 8);
  // No text: nothing drawn, still TRUE.
  clear();
  EXPECT_TRUE(DrawItemIconTextEx(&item_, 0, nullptr));
  EXPECT_EQ(changed().right, 0);
  EXPECT_FALSE(DrawItemIconTextEx(nullptr, 0, u"x"));
}

TEST_F(OwnerDrawn, BitmapStripRowAndText) {
  // Row 1 of the 15 x 45 check-box strip, stretched into a 15 square half a
  // base unit (4) in and centred; the text at 8 + 15.
  DrawItemBitmapText(&item_, imageres_.module(), 10034, 10035, 1, u"WW", 15, 15);
  const RECT picture = changed(0, 20);
  EXPECT_GE(picture.left, 4);
  EXPECT_LE(picture.right, 4 + 15);
  EXPECT_GE(picture.top, (kHeight - 15) / 2);
  EXPECT_LE(picture.bottom, (kHeight - 15) / 2 + 15);
  EXPECT_GT(picture.right, 0);
  const RECT text = changed(20, kWidth);
  EXPECT_GE(text.left, 23);
  EXPECT_LT(text.left, 27);
  // An image that does not load: the text alone.
  clear();
  DrawItemBitmapText(&item_, imageres_.module(), 1, 10035, 1, u"WW", 15, 15);
  EXPECT_EQ(changed(0, 20).right, 0);
  EXPECT_GE(changed().left, 23);
}

TEST_F(OwnerDrawn, OverlayNeedsImageAndMask) {
  DrawItemBitmapOverlayText(&item_, imageres_.module(), 963, 964, 0, u"WW", 965, 966);
  const RECT picture = changed(0, 38);
  EXPECT_GE(picture.left, 4);
  EXPECT_LE(picture.right, 4 + 32);
  EXPECT_GE(picture.top, (kHeight - 32) / 2);
  const RECT text = changed(38, kWidth);
  EXPECT_GE(text.left, 40);
  EXPECT_LT(text.left, 44);
  // Without its mask nothing at all is drawn, not even the text.
  clear();
  DrawItemBitmapOverlayText(&item_, imageres_.module(), 963, 1, 0, u"WW", 965, 966);
  EXPECT_EQ(changed().right, 0);
}

// The cells of rotated patterns, worked out by hand from the tables.
TEST(PatternGlyphs, CellWalk) {
  const struct {
    const char* what;
    int h_spacing, v_spacing, text_height, text_width, angle, style, frame, h_offset, v_offset;
    PatternCells cells;
  } cases[] = {
      // Half sizes 50 and 10: 100 x 20 at 0 degrees; rows from -10, columns from 0.
      {"upright", 0, 0, 20, 100, 0, 0, 0, 0, 0, {100, 20, 0, -10, 11, 26}},
      {"upside down", 0, 0, 20, 100, -180, 0, 0, 0, 0, {100, 20, 0, -10, 11, 26}},
      // -1 degree: corners (-50,9) (49,10) (50,-9) (-49,-10), so still 100 x 20.
      {"359", 0, 0, 20, 100, 359, 0, 0, 0, 0, {100, 20, 0, -10, 11, 26}},
      {"719 is 359", 0, 0, 20, 100, 719, 0, 0, 0, 0, {100, 20, 0, -10, 11, 26}},
      // At 90 degrees the larger half size (50) is on both axes' corners: 20 x 100.
      {"quarter turn", 0, 0, 20, 100, 90, 0, 0, 0, 0, {20, 100, 0, -50, 51, 6}},
      // Framed: (100 + 5) x 0.75 = 78, (20 + 5) x 0.75 = 18; spacing 10 adds 2 x 2.
      {"framed", 10, 10, 20, 100, 0, 2, 10, 0, 0, {160, 40, -140, -30, 8, 14}},
      {"framed style 3", 10, 10, 20, 100, 0, 3, 10, 0, 0, {160, 40, -140, -30, 8, 14}},
      {"style 1 ignores the frame", 0, 0, 20, 100, 0, 1, 10, 0, 0, {100, 20, 0, -10, 11, 26}},
      // Offsets move the first cell: +50 % of 100 and -25 % of 20.
      {"offsets", 0, 0, 20, 100, 0, 0, 0, 50, 25, {100, 20, -50, -15, 11, 27}},
      // 600 + 1 and 270 - 9 leave 1 over a pitch: the walk still starts a
      // pitch before the area.
      {"remainder 1", 0, 0, 20, 100, 0, 0, 0, 1, 45, {100, 20, -99, -19, 12, 27}},
      {"pitch 0", 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
      // Text without height has no rows to walk, whatever its width.
      {"no height", 0, 0, 0, 100, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PatternCells got =
        pattern_cells(c.h_spacing, c.v_spacing, c.text_height, c.text_width, c.angle, c.style, c.frame, c.h_offset,
                      c.v_offset, 1000, 500);
    EXPECT_EQ(got.h_pitch, c.cells.h_pitch);
    EXPECT_EQ(got.v_pitch, c.cells.v_pitch);
    EXPECT_EQ(got.first_column, c.cells.first_column);
    EXPECT_EQ(got.first_row, c.cells.first_row);
    EXPECT_EQ(got.columns, c.cells.columns);
    EXPECT_EQ(got.rows, c.cells.rows);
  }
  // Any angle is brought into the tables: -270 and 450 are a quarter turn.
  for (int angle : {-270, 450, -630}) {
    SCOPED_TRACE(angle);
    const PatternCells a = pattern_cells(0, 0, 20, 100, angle, 0, 0, 0, 0, 1000, 500);
    EXPECT_EQ(a.h_pitch, 20);
    EXPECT_EQ(a.v_pitch, 100);
  }
}

TEST(PatternGlyphs, FontTest) {
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  LOGFONTW lf{};
  lf.lfHeight = -20;
  platform::copy_to_fixed(std::span<char16_t>(lf.lfFaceName), u"DejaVu Sans");
  UniqueHFont font(CreateFontIndirectW(&lf));
  SelectObject(dc.get(), font.get());
  TEXTMETRICW metrics{};
  ASSERT_TRUE(GetTextMetricsW(dc.get(), &metrics));
  const char16_t missing[] = {u'C', u'o', 0xE123, 0};  // a private-use character no font has
  for (int angle : {-180, 0, 359}) {
    SCOPED_TRACE(angle);
    EXPECT_TRUE(CheckRotatedPatternGlyphs(dc.get(), 10, 10, &metrics, 80, TRUE, u"Copy", 1, angle, 2, 4, 0, 0, 1000, 800));
    EXPECT_FALSE(CheckRotatedPatternGlyphs(dc.get(), 10, 10, &metrics, 80, TRUE, missing, 1, angle, 2, 4, 0, 0, 1000, 800));
  }
  // Pitch 0: one test.
  TEXTMETRICW flat = metrics;
  flat.tmHeight = 0;
  EXPECT_TRUE(CheckRotatedPatternGlyphs(dc.get(), 0, 0, &flat, 0, FALSE, u"Copy", 0, 0, 0, 0, 0, 0, 1000, 800));
  EXPECT_FALSE(CheckRotatedPatternGlyphs(dc.get(), 0, 0, &flat, 0, FALSE, missing, 0, 0, 0, 0, 0, 0, 1000, 800));
  // Without the font's metrics nothing can be measured: the text is refused.
  EXPECT_FALSE(CheckRotatedPatternGlyphs(dc.get(), 10, 10, nullptr, 80, TRUE, u"Copy", 1, 0, 2, 4, 0, 0, 1000, 800));
  // The single cell ignores where it is and its frame.
  EXPECT_TRUE(CheckCellGlyphs(dc.get(), -5000, 5000, &metrics, 80, TRUE, u"Copy", 3));
  EXPECT_FALSE(CheckCellGlyphs(dc.get(), 0, 0, &metrics, 80, FALSE, missing, 0));
}

}  // namespace
