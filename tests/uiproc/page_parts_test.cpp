// The document pages' parts that stand apart from a sheet: the e-mail
// address rules, the page and dialog tables against dialogres's templates,
// the version lines and the Version page on a test sheet, and the desktop
// shell's image name.
#include "sheet_printer_fixture.h"
#include "support/deliverable.h"

#include <bind_shift_dialog.h>
#include <credential_setting_dialogs.h>
#include <email_address.h>
#include <image_shift_dialog.h>
#include <media_type_dialogs.h>
#include <nup_style_dialog.h>
#include <other_page.h>
#include <page_spine.h>
#include <perfect_binding_dialog.h>
#include <print_position_dialog.h>
#include <tab_image_shift_dialog.h>
#include <ui_text_tables.h>
#include <user_auth_dialog.h>
#include <user_setting_dialog.h>
#include <version_pages.h>
#include <version_texts.h>

#include <common/host/system_version.h>

#include <platform/codepage.h>
#include <platform/dialog.h>
#include <platform/resources.h>
#include <platform/script.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class CodePage : public ::testing::Test {
 protected:
  void TearDown() override { platform::set_ansi_code_page(1252); }
};

TEST_F(CodePage, EmailAddressCheck) {
  const std::u16string kana = u"\u3042";
  const struct {
    UINT code_page;
    std::u16string address;
    bool valid;
  } rows[] = {
      {1252, u"", true},
      {1252, u"a@b", true},
      {1252, u"someone@example.com", true},
      {1252, u"@ab", false},
      {1252, u"ab@", false},
      {1252, u"a@b@c", false},
      {1252, u"ab", false},
      {1252, u"a\u00e9@b", true},  // one byte in 1252
      {932, u"a" + kana + u"@b", false},
      {932, u"a@b", true},
      // Only the first 128 bytes count: the at sign beyond them is not seen.
      {1252, std::u16string(128, u'a') + u"@b", false},
      {1252, std::u16string(126, u'a') + u"@b", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(platform::to_utf8(row.address) + " in " + std::to_string(row.code_page));
    platform::set_ansi_code_page(row.code_page);
    EXPECT_EQ(IsValidEmailAddress(row.address), row.valid);
  }
}

TEST_F(CodePage, EmailCutKeepsWholeCharacters) {
  const std::string lead = "\x82\xa0";  // one double-byte character of 932
  const struct {
    UINT code_page;
    std::string bytes;
    size_t cut;
  } rows[] = {
      {932, std::string(130, 'a'), 128},
      {932, std::string(127, 'a') + lead + "a", 127},
      {932, std::string(126, 'a') + lead + lead, 128},
      {932, lead + std::string(127, 'a'), 128},  // the walk starts at the first byte
      {932, std::string(1, 'a') + lead + std::string(125, 'a') + lead, 128},
      {932, std::string(1, 'a') + lead + std::string(124, 'a') + lead + "a", 127},
      {1252, std::string(127, 'a') + lead, 128},  // no lead bytes in 1252
      {932, std::string(20, 'a'), 20},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes.size());
    platform::set_ansi_code_page(row.code_page);
    EXPECT_EQ(EmailCutLength(row.bytes, kEmailAddressBytes), row.cut);
  }
}

TEST(HostImage, DesktopShellByImageName) {
  EXPECT_TRUE(is_explorer_image_name(u"explorer.exe"));
  EXPECT_TRUE(is_explorer_image_name(u"C:\\Windows\\EXPLORER.EXE"));
  EXPECT_TRUE(is_explorer_image_name(u"/tmp/testbin/Explorer.Exe"));
  EXPECT_FALSE(is_explorer_image_name(u"explorer"));
  EXPECT_FALSE(is_explorer_image_name(u"explorer.exe.bak"));
  EXPECT_FALSE(is_explorer_image_name(u"iexplorer.exe"));
  EXPECT_FALSE(IsHostExplorer()) << "the test program is not the shell";
}

// A template no page opens opens nothing and answers as Cancel; every row
// of the table has its procedure.
TEST(PageDialogs, EveryRowHasItsProcedureAndOthersAnswerCancel) {
  platform::script::clear_dialog_scripts();
  EXPECT_EQ(OpenPageDialog(nullptr, 9999), IDCANCEL);
  EXPECT_TRUE(platform::script::modal_records().empty());
  std::set<int> ids;
  for (const PageDialogRow& row : page_dialog_table()) {
    EXPECT_TRUE(ids.insert(row.nTemplateId).second);
    // The Basic page's user setting and authentication buttons.
    if (row.nTemplateId == 131) EXPECT_EQ(row.pfnProc, &UserSettingDlgProc);
    if (row.nTemplateId == 2171) EXPECT_EQ(row.pfnProc, &UserAuthDlgProc);
    // The paper and layout dialogs.
    if (row.nTemplateId == 117) EXPECT_EQ(row.pfnProc, &BindShiftDlgProc);
    if (row.nTemplateId == 135) EXPECT_EQ(row.pfnProc, &ImgShiftDlgProc);
    if (row.nTemplateId == 2308) EXPECT_EQ(row.pfnProc, &PerfectBindingDlgProc);
    if (row.nTemplateId == 2322) EXPECT_EQ(row.pfnProc, &TabImageShiftDlgProc);
    // The Initialize page's credential dialogs.
    if (row.nTemplateId == 158) EXPECT_EQ(row.pfnProc, &UserAuthSettingDlgProc);
    if (row.nTemplateId == 159) EXPECT_EQ(row.pfnProc, &EmailSettingDlgProc);
    if (row.nTemplateId == 160) EXPECT_EQ(row.pfnProc, &AcctTrackSettingDlgProc);
    // The Layout and Basic pages' detail dialogs.
    if (row.nTemplateId == 116) EXPECT_EQ(row.pfnProc, &NupStyleDlgProc);
    if (row.nTemplateId == 134) EXPECT_EQ(row.pfnProc, &BookletStyleDlgProc);
    if (row.nTemplateId == 163) EXPECT_EQ(row.pfnProc, &PrintPositionDlgProc);
    if (row.nTemplateId == 130) EXPECT_EQ(row.pfnProc, &MediaTypeDlgProc);
    if (row.nTemplateId == 164) EXPECT_EQ(row.pfnProc, &MediaTypeAutoDlgProc);
    EXPECT_TRUE(row.pfnProc) << row.nTemplateId;
  }
  EXPECT_EQ(ids.size(), 31u);
}

// The page table: the Stamp page is shown on 190 and says 104; every page
// names its text section.
TEST(PageTable, StampPageReportsItsOwnId) {
  const DocumentPageRow* stamp = find_document_page(104);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->nTemplateId, 190);
  EXPECT_STREQ(stamp->pszProc, "Prc_DocWOProc");
  EXPECT_FALSE(find_document_page(190));
  const DocumentPageRow* other = find_document_page(187);
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->bPaperListsFirst);
  EXPECT_EQ(other->nLogoPage, 1);
  const DocumentPageRow* initialize = find_document_page(161);
  ASSERT_TRUE(initialize);
  EXPECT_TRUE(initialize->bPaperListsFirst);
  EXPECT_EQ(initialize->nLogoPage, 6);
  EXPECT_EQ(document_page_table().size(), 9u);
}

class PageTemplates : public testing_support::RootTest {};

INT_PTR CALLBACK inert(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// Every control id of the Other page's tables is on its template (1135 is on
// the other pages only), and every template the page dialogs open exists.
TEST_F(PageTemplates, TablesNameControlsOfTheTemplates) {
  testing_support::Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  HWND page = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(187), nullptr, inert, 0);
  ASSERT_TRUE(page);
  const std::set<int> elsewhere = {1135};
  auto on_page = [&](int id) {
    if (elsewhere.count(id)) return;
    EXPECT_TRUE(GetDlgItem(page, id)) << "control " << id << " is not on template 187";
  };
  const PageSpec& spec = other_page_spec();
  for (int id : spec.ReadOnly) on_page(id);
  for (const PageHelpPair& pair : spec.Help)
    if (pair.nCtrlId) on_page(pair.nCtrlId);
  for (const ClipTestRow& row : spec.ClipTest) on_page(row.nCtrlId);
  for (const HidingRow& row : spec.Hiding) on_page(row.nCtrlId);
  for (const ItemHeightRow& row : spec.ItemHeights) on_page(row.nCtrlId);
  EXPECT_EQ(spec.Help.back().nCtrlId, 0) << "the help table ends with control 0";
  DestroyWindow(page);
  for (const int id : {106, 186}) {
    HWND version = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(id), nullptr, inert, 0);
    ASSERT_TRUE(version) << id;
    for (int control : {1224, 1225, 1226, 1170, 2227, 1171, 1172, 1174, 1176})
      EXPECT_TRUE(GetDlgItem(version, control)) << control << " on " << id;
    EXPECT_EQ(GetDlgItem(version, 2265) != nullptr, id == 186);
    DestroyWindow(version);
  }
  for (const PageDialogRow& row : page_dialog_table())
    EXPECT_TRUE(FindResourceW(dialogres.module(), MAKEINTRESOURCEW(row.nTemplateId), RT_DIALOG)) << row.nTemplateId;
}

// The lines of 2227: a label whose key the model data did not fill gives no
// line; the Version page's own rows, never filled, give all three.
TEST(VersionText, LinesFollowTheLabelTable) {
  auto table = ui_text::Dlg_VersionInfo;
  auto find = [&](const char* key) -> DispStringItem& {
    for (auto& row : table)
      if (std::string_view(row.szKeyword) == key) return row;
    throw std::runtime_error("no row");
  };
  const auto set = [&](const char* key, std::u16string_view text) {
    platform::copy_to_fixed(std::span(find(key).szText), text);
  };
  set("Version_Core", u"Core");
  set("Version_Sub", u"Setup engine");
  set("Version_VPD", u"Model data");
  const std::u16string model = std::u16string(u"6.6.6.6.") + version_texts().szCst;
  size_t longest = 0;
  EXPECT_EQ(VersionLines(table.data(), true, &longest),
            u"Core\t: 2.03.73-X08-01\r\nSetup engine\t: 1.0.0\r\nModel data\t: " + model);
  EXPECT_EQ(longest, 12u);
  set("Version_VPD", u"");
  EXPECT_EQ(VersionLines(table.data(), true, &longest), u"Core\t: 2.03.73-X08-01\r\nSetup engine\t: 1.0.0");
  EXPECT_EQ(VersionLines(table.data(), false, &longest),
            u"Core\t: 2.03.73-X08-01\r\nSetup engine\t: 1.0.0\r\n\t: " + model)
      << "a row present but empty still counts where the rows are the page's own";
  // The whole is held to 289 characters.
  set("Version_Core", std::u16string(47, u'x'));
  set("Version_Sub", std::u16string(47, u'y'));
  set("Version_VPD", std::u16string(47, u'z'));
  EXPECT_LE(VersionLines(table.data(), true, nullptr).size(), kVersionLinesChars);
}

// The Version page on a test sheet: its own rows leave the labels empty, the
// versions are there; painting centres the texts.
class VersionPage : public SheetPrinterTest {};

TEST_F(VersionPage, ShowsTheVersionsWithEmptyLabels) {
  ASSERT_NO_FATAL_FAILURE(open_printer(u"tarvin 6275"));
  testing_support::Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  HWND page = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(106), nullptr,
                                 reinterpret_cast<DLGPROC>(&VersionPageProc), reinterpret_cast<LPARAM>(&page_));
  ASSERT_TRUE(page);
  EXPECT_EQ(platform::script::text(GetDlgItem(page, 1225)), u"tarvin 6275");
  EXPECT_EQ(platform::script::text(GetDlgItem(page, 1170)), u"Version 1.2.6");
  const std::u16string model = std::u16string(u"6.6.6.6.") + version_texts().szCst;
  EXPECT_EQ(platform::script::text(GetDlgItem(page, 2227)),
            u"\t: 2.03.73-X08-01\r\n\t: 1.0.0\r\n\t: " + model);
  EXPECT_EQ(std::u16string(version_texts().szCst), u"5") << "the model's rule file says so";
  ShowWindow(page, SW_SHOW);
  UpdateWindow(page);
  EXPECT_FALSE(platform::script::visible(GetDlgItem(page, 1224)));
  RECT client{}, text{};
  GetClientRect(page, &client);
  GetWindowRect(GetDlgItem(page, 2227), &text);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&text), 2);
  EXPECT_LE(std::abs((text.left + text.right) - (client.left + client.right)), 1) << "centred";
  DestroyWindow(page);
}

}  // namespace
