// The Basic page (100) on the real document sheet: psuiplug's sheet of a
// printer of the test root over the real uiproc, with the stand-in for
// devproc. What a user sees in the page's combos and edits is checked against
// the record, the public DEVMODE and the sheet's changed state.
#include "control_ids.h"
#include "document_sheet_fixture.h"
#include "driver_cipher.h"

#include <common/credentials/credential_cipher.h>
#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/tables/tray_tables.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/devmode.h>
#include <platform/dialog.h>
#include <platform/driver_sheet.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/resources.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/script.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <string>

namespace {

namespace script = platform::script;

constexpr char16_t kPrinter[] = u"Basic Printer";
constexpr int kBasicTab = 0;

SheetHandle sheet_of(HWND page) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)); }
OEMDEV& record_of(HWND page) { return *Sheet_GetOEMDev(sheet_of(page)); }
const DEVMODEW& public_dm(HWND page) { return *Sheet_GetPublicDM(sheet_of(page)); }
bool apply_enabled(HWND sheet) { return script::enabled(GetDlgItem(sheet, kApplyNowId)); }
bool visible(HWND page, int id) { return script::visible(GetDlgItem(page, id)); }
bool enabled(HWND page, int id) { return script::enabled(GetDlgItem(page, id)); }
HWND sheet_window(HWND page) { return GetParent(page); }
bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
std::u16string text_of(HWND page, int id) { return script::text(GetDlgItem(page, id)); }
int selection(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0)); }
std::u16string selected_text(HWND page, int id) {
  const int at = selection(page, id);
  if (at < 0) return {};
  char16_t buf[80] = {};
  SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buf));
  return buf;
}
std::u16string number(int value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}
void pick(HWND page, int id, std::u16string_view text) {
  ASSERT_TRUE(script::select_text(GetDlgItem(page, id), text)) << id;
}

// Answers every Yes/No question with yes_no and every other box with OK.
void answer_questions(int yes_no) {
  platform::set_message_box_policy(
      [yes_no](const platform::MessageBoxCall& box) { return (box.type & MB_YESNO) ? yes_no : IDOK; });
}

class BasicPage : public DocumentSheetTest {
 protected:
  BasicPage() : DocumentSheetTest(kPrinter) {}

  void run(const std::function<void(HWND sheet, HWND page)>& body, INT_PTR* result = nullptr) {
    open_sheet_on(kBasicTab, 100, body, result);
  }

  // Leaves the page for the next tab and comes back: the page fills itself
  // again from the record.
  static void reactivate(HWND sheet, HWND page, const std::function<void()>& between = {}) {
    HWND tab = script::find_control(sheet, kSheetTabId);
    ASSERT_TRUE(script::select_index(tab, 1));
    ASSERT_NE(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page) << "page left";
    if (between) between();
    ASSERT_TRUE(script::select_index(tab, kBasicTab));
    ASSERT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
  }

  bool last_asked_ = false;
};

// The page's pictures show the record's choice: each picture drawn is its
// image over its mask, as the choice it stands for names them.
TEST_F(BasicPage, PicturesShowTheRecordsChoice) {
  UniqueHModule imageres(LoadLibraryW(u"imageres.so"));
  ASSERT_TRUE(imageres.get());
  const struct {
    int control;
    void (*set)(OEMDEV&);
    int image, mask;
  } cases[] = {
      {IDC_ORIENTATION_PICTURE, [](OEMDEV& r) { r.nOrientation = 1; }, 192, 193},
      {IDC_ORIENTATION_PICTURE, [](OEMDEV& r) { r.nOrientation = 2; }, 408, 409},
      {IDC_OUT_PAPER_PICTURE, [](OEMDEV&) {}, 431, 432},
      {IDC_COLLATE_PICTURE, [](OEMDEV& r) { r.bCollate = 1; }, 194, 195},
      {IDC_COLLATE_PICTURE, [](OEMDEV& r) { r.bCollate = 0; }, 196, 197},
      {IDC_JOB_OFFSET_PICTURE, [](OEMDEV& r) { r.bJobOffset = 1; }, 6073, 6074},
      {IDC_JOB_OFFSET_PICTURE, [](OEMDEV& r) { r.bJobOffset = 0; }, 6075, 6076},
  };
  constexpr uint32_t kBackground = 0x204080;  // as the pixels read it: red highest
  UniqueScreenDC screen(GetDC(nullptr));
  UniqueMemDC dc(CreateCompatibleDC(screen.get()));
  run([&](HWND, HWND page) {
    OEMDEV& r = record_of(page);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.image);
      UniqueHBitmap image(LoadBitmapW(imageres.get(), MAKEINTRESOURCEW(c.image)));
      UniqueHBitmap mask(LoadBitmapW(imageres.get(), MAKEINTRESOURCEW(c.mask)));
      ASSERT_TRUE(image.get() && mask.get());
      const platform::Pixels i = platform::bitmap_pixels(image.get());
      const platform::Pixels m = platform::bitmap_pixels(mask.get());
      // Drawn on a colour of three different channels (white or black would
      // hide a mask not applied), into a square of the picture's size.
      UniqueHBitmap target(CreateCompatibleBitmap(screen.get(), i.width, i.height));
      const HGDIOBJ old = SelectObject(dc.get(), target.get());
      RECT all{0, 0, i.width, i.height};
      FillRect(dc.get(), &all, UniqueHBrush(CreateSolidBrush(RGB(0x20, 0x40, 0x80))).get());
      c.set(r);
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_STATIC;
      item.CtlID = static_cast<UINT>(c.control);
      item.itemAction = ODA_DRAWENTIRE;
      item.hwndItem = GetDlgItem(page, c.control);
      item.hDC = dc.get();
      item.rcItem = all;
      SendMessageW(page, WM_DRAWITEM, static_cast<WPARAM>(c.control), reinterpret_cast<LPARAM>(&item));
      SelectObject(dc.get(), old);
      const platform::Pixels drawn = platform::bitmap_pixels(target.get());
      int wrong = 0;
      for (int y = 0; y < i.height; ++y)
        for (int x = 0; x < i.width; ++x)
          if ((drawn.at(x, y) & 0xFFFFFF) != (((kBackground & m.at(x, y)) ^ i.at(x, y)) & 0xFFFFFF)) ++wrong;
      EXPECT_EQ(wrong, 0) << "pixels unlike the image over its mask";
    }
  });
}

// Opening the page fills its edits; the up-downs write into their buddies as
// they are set up. None of that is the user's: the zoom and copies stay as
// the record holds them and the sheet is not changed. Coming back to the page
// keeps what the user set, and OK hands it on.
TEST_F(BasicPage, OpeningChangesNothing) {
  INT_PTR result = 0;
  auto sheet_object = open_sheet_on(
      kBasicTab, 100,
      [&](HWND sheet, HWND page) {
        const OEMDEV& r = record_of(page);
        const OEMDEV* d = Sheet_GetDefaultOEMDev(sheet_of(page), nullptr);
        ASSERT_TRUE(d);
        EXPECT_EQ(r.nScale.get(), d->nScale.get());
        EXPECT_EQ(r.nCopies.get(), d->nCopies.get());
        EXPECT_EQ(text_of(page, 1033), number(d->nScale.get()));
        EXPECT_EQ(text_of(page, 1011), number(d->nCopies.get()));
        EXPECT_FALSE(apply_enabled(sheet));
        ASSERT_TRUE(script::click(page, 1228));
        ASSERT_TRUE(script::replace_text(page, 1033, u"150"));
        ASSERT_TRUE(script::replace_text(page, 1011, u"3"));
        EXPECT_EQ(r.nScale.get(), 150);
        EXPECT_EQ(r.nCopies.get(), 3);
        EXPECT_TRUE(apply_enabled(sheet));
        ASSERT_TRUE(script::click(sheet, kApplyNowId));
        EXPECT_FALSE(apply_enabled(sheet));
        ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
        EXPECT_EQ(r.nScale.get(), 150);
        EXPECT_EQ(r.nCopies.get(), 3);
        EXPECT_EQ(text_of(page, 1033), u"150");
        EXPECT_EQ(text_of(page, 1011), u"3");
        EXPECT_FALSE(apply_enabled(sheet));
        ASSERT_TRUE(script::click(sheet, IDOK));
      },
      &result);
  ASSERT_TRUE(sheet_object);
  EXPECT_EQ(result, 1);
  const OEMDEV& kept = *reinterpret_cast<const OEMDEV*>(sheet_object->private_part().data());
  EXPECT_EQ(kept.nScale.get(), 150);
  EXPECT_EQ(kept.nCopies.get(), 3);
}

// A tray the model's rules prohibit (101) and one whose change question is
// answered No (100) leave record, combo and public DEVMODE as they were, with
// the engine's box shown; a change the user accepts (199) keeps the tray.
TEST_F(BasicPage, RulesOnTheTrayChoice) {
  ASSERT_NO_FATAL_FAILURE(show_rule_messages());
  const struct {
    const char* name;
    const char* rules;
    int answer;
    bool kept;
  } rows[] = {
      {"prohibited", R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: InTray
value: InTray = InTray2
when: Copies >= 0
cstmsg: 10
)",
       IDYES, false},
      {"declined", R"(format: constraints
version: Ver_Cst "1"
rule: change
target: DoubleSides
value: DoubleSides = Duplex
when: InTray == InTray2
chgmsg: 14
)",
       IDNO, false},
      {"accepted", R"(format: constraints
version: Ver_Cst "1"
rule: change
target: DoubleSides
value: DoubleSides = Duplex
when: InTray == InTray2
chgmsg: 14
)",
       IDYES, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(use_rules(row.rules));
    answer_questions(row.answer);
    platform::clear_message_box_calls();
    run([&](HWND sheet, HWND page) {
      const OEMDEV& r = record_of(page);
      const int16_t tray = r.nDefaultSource.get();
      const std::u16string shown = selected_text(page, 1006);
      const short dm_tray = public_dm(page).dmDefaultSource;
      ASSERT_NE(tray, 258);
      pick(page, 1006, u"Tray 2");
      EXPECT_FALSE(platform::message_box_calls().empty()) << "the engine's box";
      if (row.kept) {
        EXPECT_EQ(r.nDefaultSource.get(), 258);
        EXPECT_EQ(selected_text(page, 1006), u"Tray 2");
        EXPECT_EQ(public_dm(page).dmDefaultSource, 258);
        EXPECT_EQ(r.nDuplex, 2) << "the rule's change was written";
        EXPECT_TRUE(apply_enabled(sheet));
      } else {
        EXPECT_EQ(r.nDefaultSource.get(), tray);
        EXPECT_EQ(selected_text(page, 1006), shown);
        EXPECT_EQ(public_dm(page).dmDefaultSource, dm_tray);
        EXPECT_FALSE(apply_enabled(sheet));
      }
    });
  }
  platform::set_message_box_policy({});
}

// A stored paper no list holds falls back to the default record's; a stored
// output method the combo has no row for selects nothing, and the page can
// still be left.
TEST_F(BasicPage, StoredValuesTheListsDoNotHold) {
  run([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    const OEMDEV* d = Sheet_GetDefaultOEMDev(sheet_of(page), nullptr);
    ASSERT_TRUE(d);
    const std::u16string default_paper = selected_text(page, 1000);
    ASSERT_FALSE(default_paper.empty());
    pick(page, 1000, u"A5");
    ASSERT_NE(r.nPaperSize.get(), d->nPaperSize.get());
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
      r.nPaperSize.set(777);
      r.nOutputMethod = 9;
    }));
    EXPECT_EQ(r.nPaperSize.get(), d->nPaperSize.get());
    EXPECT_EQ(selected_text(page, 1000), default_paper);
    EXPECT_EQ(selection(page, 1138), -1);
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    EXPECT_EQ(r.nOutputMethod, 9) << "nothing selected stores nothing";
  });
}

void erase_section(std::string& text, const std::string& name) {
  text = std::regex_replace(text, std::regex("\\n\\[" + name + "\\][^\\[]*"), "\n");
}

// A model without trays: the tray combo stays empty and a selection notice
// from it stores nothing.
TEST_F(BasicPage, ModelWithoutTrays) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) { erase_section(text, "InTray"); }));
  run([&](HWND sheet, HWND page) {
    const OEMDEV& r = record_of(page);
    const int16_t tray = r.nDefaultSource.get();
    EXPECT_EQ(SendDlgItemMessageW(page, 1006, CB_GETCOUNT, 0, 0), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(1006, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(page, 1006)));
    EXPECT_EQ(r.nDefaultSource.get(), tray);
    EXPECT_FALSE(apply_enabled(sheet));
  });
}

// The manual zoom under booklet printing: after Yes the booklet goes (simplex
// in the record and the public DEVMODE) and the zoom is manual; after No the
// automatic zoom stays checked and the booklet stays.
TEST_F(BasicPage, ManualZoomUnderBooklet) {
  ASSERT_NO_FATAL_FAILURE(show_rule_messages());
  for (const int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    answer_questions(answer);
    platform::clear_message_box_calls();
    run([&](HWND, HWND page) {
      OEMDEV& r = record_of(page);
      ASSERT_TRUE(script::click(page, 1227));
      ASSERT_EQ(r.bScaleAuto, 1);
      r.nDuplex = 3;
      Sheet_GetPublicDM(sheet_of(page))->dmDuplex = 2;
      ASSERT_TRUE(script::click(page, 1228));
      ASSERT_EQ(platform::message_box_calls().size(), 1u);
      if (answer == IDYES) {
        EXPECT_EQ(r.nDuplex, 1);
        EXPECT_EQ(public_dm(page).dmDuplex, 1);
        EXPECT_EQ(r.bScaleAuto, 0);
        EXPECT_TRUE(checked(page, 1228));
      } else {
        EXPECT_EQ(r.nDuplex, 3);
        EXPECT_EQ(public_dm(page).dmDuplex, 2);
        EXPECT_EQ(r.bScaleAuto, 1);
        EXPECT_TRUE(checked(page, 1227));
        EXPECT_FALSE(checked(page, 1228));
      }
    });
  }
  platform::set_message_box_policy({});
}

// More than one uncollated copy on transparencies with interleave sheets on
// asks; No keeps the old copies in record and edit, Yes takes the copies and
// turns the interleave off. Going down to one copy, collated copies or no
// interleave sheets ask nothing.
TEST_F(BasicPage, TransparencyInterleaveQuestion) {
  const struct {
    const char* name;
    const char16_t* from;
    const char16_t* copies;
    BYTE ohp;
    BYTE collate;
    int answer;
    size_t boxes;
    uint16_t stored;
    BYTE interleave;
  } rows[] = {
      {"no", u"1", u"2", 1, 0, IDNO, 1, 1, 1},
      {"yes", u"1", u"2", 1, 0, IDYES, 1, 2, 0},
      {"down to one", u"3", u"1", 1, 0, IDNO, 0, 1, 1},
      {"collated", u"1", u"2", 1, 1, IDNO, 0, 2, 1},
      {"interleave off", u"1", u"2", 0, 0, IDNO, 0, 2, 0},
  };
  // One sheet for all rows: each starts without interleave sheets, so that
  // setting its starting copies asks nothing.
  run([&](HWND, HWND page) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      answer_questions(row.answer);
      OEMDEV& r = record_of(page);
      r.bOHP = 0;
      ASSERT_TRUE(script::replace_text(page, 1011, row.from));
      r.bOHP = row.ohp;
      // The model's transparency, for the automatic tray of a model with
      // media details.
      r.PTInfoAuto.nPaperType2.set(265);
      r.nDefaultSource.set(7);
      r.bCollate = row.collate;
      platform::clear_message_box_calls();
      ASSERT_TRUE(script::replace_text(page, 1011, row.copies));
      EXPECT_EQ(platform::message_box_calls().size(), row.boxes);
      EXPECT_EQ(r.nCopies.get(), row.stored);
      EXPECT_EQ(r.bOHP, row.interleave);
      EXPECT_EQ(text_of(page, 1011), number(row.stored));
    }
  });
  platform::set_message_box_policy({});
}

// Interleave sheets that another page left on between transparencies under
// uncollated copies go off when the Basic page comes back, and the sheet has
// a change to apply.
TEST_F(BasicPage, UncollatedCopiesDropInterleavingOnReturn) {
  run([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    ASSERT_TRUE(script::replace_text(page, 1011, u"2"));
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    ASSERT_FALSE(apply_enabled(sheet));
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
      // The model's transparency, for the automatic tray of a model with
      // media details.
      r.PTInfoAuto.nPaperType2.set(265);
      r.nDefaultSource.set(7);
      r.bCollate = 0;
      r.bOHP = 1;
    }));
    EXPECT_EQ(r.bOHP, 0);
    EXPECT_EQ(r.nCopies.get(), 2);
    EXPECT_TRUE(apply_enabled(sheet));
  });
}

// Secure print asks for the user settings (dialog 131 in its secure mode,
// cleared after) only when the record keeps no password; a cancel goes back
// to the old method. With Enter held only every second selection opens it.
TEST_F(BasicPage, SecurePrintAsksForAMissingPassword) {
  const struct {
    const char* name;
    const char* password;
    bool enter;
    int opens;
  } rows[] = {
      {"stored", "1234", false, 0},
      {"empty", nullptr, false, 4},
      {"empty, Enter held", nullptr, true, 2},
  };
  run([&](HWND, HWND page) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      OEMDEV& r = record_of(page);
      PageWorkData* work = Sheet_GetWorkData(sheet_of(page));
      ASSERT_TRUE(work);
      std::memset(r.byJobPassword, 0, sizeof r.byJobPassword);
      r.wJobPasswordLen.set(0);
      if (row.password) {
        ASSERT_NO_FATAL_FAILURE(load_driver_cipher(root_.driver_dir()));
        BYTE field[sizeof r.byJobPassword] = {};
        std::memcpy(field, row.password, std::strlen(row.password));
        const DWORD n = EncryptUIPassword(printer_.get(), field, sizeof field);
        ASSERT_GT(n, 0u);
        std::memcpy(r.byJobPassword, field, sizeof field);
        r.wJobPasswordLen.set(static_cast<uint16_t>(n));
        unload_cipher_keys();
        reset_ui_encryption_info();
      }
      int opened = 0;
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        ++opened;
        EXPECT_EQ(d.template_id, 131);
        EXPECT_EQ(work->dwDialogMode & kDialogModeUserSetting, kDialogModeSecuredJob);
        EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
      });
      platform::set_key_state(VK_RETURN, row.enter);
      for (int i = 0; i < 4; ++i) {
        const int before = opened;
        pick(page, 1138, u"Normal Print");
        pick(page, 1138, u"Secure Print");
        const bool asked = opened != before;
        EXPECT_EQ(r.nOutputMethod, asked ? 0 : 3) << i;
        EXPECT_EQ(selected_text(page, 1138), asked ? u"Normal Print" : u"Secure Print") << i;
        if (row.enter && i > 0) EXPECT_NE(asked, last_asked_) << "alternates, selection " << i;
        last_asked_ = asked;
      }
      platform::set_key_state(VK_RETURN, false);
      script::set_dialog_policy({});
      EXPECT_EQ(opened, row.opens);
      EXPECT_EQ(work->dwDialogMode & kDialogModeUserSetting, 0u);
    }
  });
}

// A model that keeps a medium per tray (tray settings on, media details
// off): a tray other than the automatic one brings its own medium, shows the
// tray-medium note 1108 and disables the media combo; the automatic tray
// gives the combo back. A tray the rules refuse leaves the medium and every
// tray's entry as they were.
TEST_F(BasicPage, MediumPerTray) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    text = std::regex_replace(text, std::regex("\\nMediaTypeDetail( *)= Enable"), "\nMediaTypeDetail$1= Disable");
  }));
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: InTray
value: InTray = InTray3
when: Copies >= 0
cstmsg: 10
)"));
  answer_questions(IDOK);
  run([&](HWND, HWND page) {
    OEMDEV& r = record_of(page);
    const int tray2 = GetTrayInfoIndex(258, r);
    ASSERT_LT(tray2, 10);
    ASSERT_EQ(r.nDefaultSource.get(), 7);
    EXPECT_TRUE(visible(page, 1003));
    EXPECT_FALSE(visible(page, 1108));
    r.PTInfoEach[tray2].nPaperType2.set(260);
    pick(page, 1006, u"Tray 2");
    EXPECT_EQ(r.nMediaType.get(), 260);
    EXPECT_EQ(selected_text(page, 1003), u"Heavyweight");
    EXPECT_FALSE(enabled(page, 1003));
    EXPECT_TRUE(visible(page, 1108));

    const auto entries = std::to_array(r.PTInfoEach);
    pick(page, 1006, u"Tray 3");
    EXPECT_EQ(r.nDefaultSource.get(), 258);
    EXPECT_EQ(r.nMediaType.get(), 260);
    EXPECT_EQ(std::memcmp(entries.data(), r.PTInfoEach, sizeof r.PTInfoEach), 0);
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet_window(page), page));
    EXPECT_EQ(std::memcmp(entries.data(), r.PTInfoEach, sizeof r.PTInfoEach), 0) << "the refresh after";

    pick(page, 1006, u"Auto Select");
    EXPECT_TRUE(enabled(page, 1003));
    EXPECT_FALSE(visible(page, 1108));
  });
  platform::set_message_box_policy({});
}

// Without media details the page's media combo is the user's choice of
// medium: a pick is stored in the record, the tray's own entry and the
// public DEVMODE, and stays over a page change; a pick the
// rules' question is declined for, or whose transparency question is
// answered No, leaves all of them as they were; Yes to the transparency
// question keeps the medium and drops the interleave sheets.
TEST_F(BasicPage, MediaComboWithoutMediaDetails) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    text = std::regex_replace(text, std::regex("\\nMediaTypeDetail( *)= Enable"), "\nMediaTypeDetail$1= Disable");
  }));
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: change
target: DoubleSides
value: DoubleSides = Duplex
when: MediaType == Recycled
chgmsg: 14
)"));
  ASSERT_NO_FATAL_FAILURE(show_rule_messages());
  run([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    ASSERT_TRUE(visible(page, 1003) && enabled(page, 1003));
    // The automatic tray: a tray of its own brings its own medium.
    ASSERT_EQ(r.nDefaultSource.get(), 7);
    const int entry = GetTrayInfoIndex(7, r);
    auto expect_medium = [&](int16_t value, const std::u16string& text) {
      EXPECT_EQ(r.nMediaType.get(), value);
      if (entry >= 0 && entry <= 9) EXPECT_EQ(r.PTInfoEach[entry].nPaperType2.get(), value);
      EXPECT_EQ(public_dm(page).dmMediaType, static_cast<DWORD>(value));
      EXPECT_EQ(selected_text(page, 1003), text);
    };

    answer_questions(IDOK);
    pick(page, 1003, u"Heavyweight");
    expect_medium(260, u"Heavyweight");
    EXPECT_TRUE(apply_enabled(sheet));
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    expect_medium(260, u"Heavyweight");

    answer_questions(IDNO);
    platform::clear_message_box_calls();
    pick(page, 1003, u"Recycled");
    EXPECT_EQ(platform::message_box_calls().size(), 1u) << "the rule's question";
    expect_medium(260, u"Heavyweight");

    r.nCopies.set(2);
    r.bCollate = 0;
    r.bOHP = 1;
    platform::clear_message_box_calls();
    pick(page, 1003, u"Transparency");
    EXPECT_EQ(platform::message_box_calls().size(), 1u) << "the transparency question";
    expect_medium(260, u"Heavyweight");
    EXPECT_EQ(r.bOHP, 1);

    answer_questions(IDYES);
    pick(page, 1003, u"Transparency");
    expect_medium(265, u"Transparency");
    EXPECT_EQ(r.bOHP, 0);
  });
  platform::set_message_box_policy({});
}

// The authentication button is there while the model has either of its two
// switches, and hidden with its icon when it has neither.
TEST_F(BasicPage, AuthenticationButtonNeedsOneOfItsSwitches) {
  const struct {
    const char* name;
    const char* user_authentication;
    const char* account_track_setting;
    bool shown;
  } rows[] = {
      {"user authentication", "Enable", "Disable", true},
      {"account track setting", "Disable", "Enable", true},
      {"neither", "Disable", "Disable", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
      text = std::regex_replace(text, std::regex("\\nUserAuthentication( *)= Enable"),
                                std::string("\nUserAuthentication$1= ") + row.user_authentication);
      text = std::regex_replace(text, std::regex("\\nAccountTrackSetting( *)= Enable"),
                                std::string("\nAccountTrackSetting$1= ") + row.account_track_setting);
    }));
    run([&](HWND, HWND page) {
      EXPECT_EQ(visible(page, 2170), row.shown);
      EXPECT_EQ(visible(page, 2504), row.shown);
      if (row.shown) EXPECT_TRUE(enabled(page, 2170));
    });
  }
}

// Default takes the output method back unless the printer fixes it.
TEST_F(BasicPage, DefaultKeepsAFixedOutputMethod) {
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "free");
    unsigned char list[260] = {};
    list[0] = fixed ? 1 : 0;
    std::memcpy(list + 4, "OutputMethod", 12);
    std::memcpy(list + 4 + 32, "StoreJob", 8);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DD-FixSetting", REG_BINARY, list, sizeof list),
              static_cast<DWORD>(ERROR_SUCCESS));
    run([&](HWND, HWND page) {
      OEMDEV& r = record_of(page);
      const OEMDEV* d = Sheet_GetDefaultOEMDev(sheet_of(page), nullptr);
      ASSERT_TRUE(d);
      ASSERT_EQ(d->nOutputMethod, 0);
      ASSERT_NO_FATAL_FAILURE(reactivate(GetParent(page), page, [&] { r.nOutputMethod = 1; }));
      ASSERT_EQ(selected_text(page, 1138), u"Store in Box");
      ASSERT_TRUE(script::click(page, 1032));
      EXPECT_EQ(r.nOutputMethod, fixed ? 1 : 0);
      EXPECT_EQ(selected_text(page, 1138), fixed ? u"Store in Box" : u"Normal Print");
    });
  }
}

// The orientation is stored with its public field, and the booklet page
// order follows it: on a click of either orientation and when the page comes
// back to a record whose order belongs to the other one (the sheet then has
// a change to apply).
TEST_F(BasicPage, BookletOrderFollowsTheOrientation) {
  run([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    ASSERT_EQ(r.nOrientation, 1);
    ASSERT_EQ(r.nBookletOrder, 1);
    ASSERT_FALSE(apply_enabled(sheet));
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] { r.nBookletOrder = 4; }));
    EXPECT_EQ(r.nBookletOrder, 2) << "a landscape order on a portrait page";
    EXPECT_TRUE(apply_enabled(sheet));

    const struct {
      int click;
      BYTE orientation;
      BYTE order;
    } clicks[] = {{1023, 2, 4}, {1020, 1, 2}};
    for (const auto& c : clicks) {
      SCOPED_TRACE(c.click);
      ASSERT_TRUE(script::click(page, c.click));
      EXPECT_EQ(r.nOrientation, c.orientation);
      EXPECT_EQ(public_dm(page).dmOrientation, c.orientation);
      EXPECT_TRUE(checked(page, c.click));
      EXPECT_FALSE(checked(page, c.click == 1023 ? 1020 : 1023));
      EXPECT_EQ(r.nBookletOrder, c.order);
    }
  });
}

// Default on a page that shows the defaults changes nothing; after the
// user's choices it takes every field back in the record and the public
// DEVMODE, and the sheet has a change to apply.
TEST_F(BasicPage, DefaultTakesTheRecordBackAndMarksTheSheetOnlyForAChange) {
  const struct {
    const char* name;
    int64_t (*get)(const OEMDEV&);
  } fields[] = {
      {"paper", [](const OEMDEV& r) -> int64_t { return r.nPaperSize.get(); }},
      {"output paper", [](const OEMDEV& r) -> int64_t { return r.nOutPaperSize.get(); }},
      {"orientation", [](const OEMDEV& r) -> int64_t { return r.nOrientation; }},
      {"tray", [](const OEMDEV& r) -> int64_t { return r.nDefaultSource.get(); }},
      {"copies", [](const OEMDEV& r) -> int64_t { return r.nCopies.get(); }},
      {"collate", [](const OEMDEV& r) -> int64_t { return r.bCollate; }},
      {"job offset", [](const OEMDEV& r) -> int64_t { return r.bJobOffset; }},
      {"automatic zoom", [](const OEMDEV& r) -> int64_t { return r.bScaleAuto; }},
      {"zoom", [](const OEMDEV& r) -> int64_t { return r.nScale.get(); }},
      {"output method", [](const OEMDEV& r) -> int64_t { return r.nOutputMethod; }},
      {"paper option", [](const OEMDEV& r) -> int64_t { return r.bPaperOption1; }},
  };
  ASSERT_NO_FATAL_FAILURE(install_every_option());
  answer_questions(IDYES);
  run([&](HWND sheet, HWND page) {
    const OEMDEV& r = record_of(page);
    const OEMDEV* d = Sheet_GetDefaultOEMDev(sheet_of(page), nullptr);
    ASSERT_TRUE(d);
    // The test root's own settings need not be the defaults: Default once,
    // applied, and then again.
    ASSERT_TRUE(script::click(page, 1032));
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_FALSE(apply_enabled(sheet)) << "nothing to take back";

    pick(page, 1000, u"A3");
    pick(page, 1040, u"A4");
    ASSERT_TRUE(script::click(page, 1023));
    pick(page, 1006, u"Tray 2");
    ASSERT_TRUE(script::replace_text(page, 1011, u"3"));
    ASSERT_TRUE(script::click(page, 1014));
    ASSERT_TRUE(script::click(page, 1018));
    ASSERT_TRUE(script::click(page, 1228));
    ASSERT_TRUE(script::replace_text(page, 1033, u"150"));
    pick(page, 1138, u"Hold Print");
    ASSERT_TRUE(script::click(page, 1193));
    for (const auto& f : fields) EXPECT_NE(f.get(r), f.get(*d)) << f.name << " not chosen";
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    ASSERT_FALSE(apply_enabled(sheet));

    ASSERT_TRUE(script::click(page, 1032));
    for (const auto& f : fields) EXPECT_EQ(f.get(r), f.get(*d)) << f.name;
    EXPECT_TRUE(apply_enabled(sheet));
    const DEVMODEW& dm = public_dm(page);
    EXPECT_EQ(dm.dmPaperSize, d->nPaperSize.get());
    EXPECT_EQ(dm.dmCopies, static_cast<short>(d->nCopies.get()));
    EXPECT_EQ(dm.dmCollate, d->bCollate ? 1 : 0);
  });
  platform::set_message_box_policy({});
}

// The paper and the output paper give the record's paper and output sizes,
// the margins and the public DEVMODE's paper; the automatic zoom fits the
// one onto the other.
TEST_F(BasicPage, PapersSetTheDerivedSizes) {
  const struct {
    const char* name;
    const char16_t* paper;
    const char16_t* output;
    int16_t id;
    SIZE size, out_size;
    int16_t zoom;
  } rows[] = {
      {"A3 onto A4", u"A3", u"A4", 8, {2970, 4200}, {2100, 2970}, 70},
      {"A5 onto A3", u"A5", u"A3", 11, {1480, 2100}, {2970, 4200}, 204},
      {"A4 as it is", u"A4", u"Same as Paper Size", 9, {2100, 2970}, {2100, 2970}, 100},
      {"Letter to the nearest", u"Letter", u"Nearest Paper Size", 1, {2159, 2794}, {2159, 2794}, 100},
  };
  run([&](HWND, HWND page) {
    const OEMDEV& r = record_of(page);
    ASSERT_TRUE(script::click(page, 1227));
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      pick(page, 1000, row.paper);
      pick(page, 1040, row.output);
      EXPECT_EQ(r.nPaperSize.get(), row.id);
      EXPECT_EQ(r.sizPaper.cx.get(), row.size.cx);
      EXPECT_EQ(r.sizPaper.cy.get(), row.size.cy);
      EXPECT_EQ(r.sizOutPaper.cx.get(), row.out_size.cx);
      EXPECT_EQ(r.sizOutPaper.cy.get(), row.out_size.cy);
      for (const int16_t margin : {r.rcMargin.left.get(), r.rcMargin.top.get(), r.rcMargin.right.get(),
                                   r.rcMargin.bottom.get()})
        EXPECT_EQ(margin, 42);
      const DEVMODEW& dm = public_dm(page);
      EXPECT_EQ(dm.dmPaperSize, row.id);
      EXPECT_EQ(dm.dmPaperWidth, row.size.cx);
      EXPECT_EQ(dm.dmPaperLength, row.size.cy);
      EXPECT_TRUE(dm.dmFields & DM_PAPERSIZE);
      EXPECT_EQ(r.nScale.get(), row.zoom);
      EXPECT_EQ(text_of(page, 1033), number(row.zoom));
    }
  });
}

// Copies and collate reach the public DEVMODE and the host's copies item
// (its count and its collate check) as they are set.
TEST_F(BasicPage, CopiesAndCollateReachTheHost) {
  run([&](HWND, HWND page) {
    const OEMDEV& r = record_of(page);
    const OPTITEM* item = sheet_page::host_item(page, DMPUB_COPIES_COLLATE);
    ASSERT_TRUE(item);
    ASSERT_TRUE(script::replace_text(page, 1011, u"4"));
    EXPECT_EQ(r.nCopies.get(), 4);
    EXPECT_EQ(public_dm(page).dmCopies, 4);
    EXPECT_EQ(item->Sel, 4);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(script::click(page, 1014));
      const bool on = checked(page, 1014);
      EXPECT_EQ(r.bCollate, on ? 1 : 0);
      EXPECT_EQ(public_dm(page).dmCollate, on ? 1 : 0);
      EXPECT_EQ((item->Flags & OPTIF_ECB_CHECKED) != 0, on);
    }
  });
}

// A sheet shown read-only has every choice of the page disabled, also after
// a change elsewhere runs the page's enable pass; the zoom and copies
// ranges are written into their captions.
TEST_F(BasicPage, ReadOnlySheetDisablesTheChoices) {
  run([&](HWND sheet, HWND page) {
    EXPECT_NE(text_of(page, 1178).find(u"25"), std::u16string::npos) << "zoom caption";
    EXPECT_NE(text_of(page, 1178).find(u"400"), std::u16string::npos) << "zoom caption";
    EXPECT_EQ(text_of(page, 1126), u"(1 - 9999)");
    ASSERT_NO_FATAL_FAILURE(mark_read_only(page));
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    const int choices[] = {1000, 1040, 1020, 1023, 1006, 1011, 1012, 1014, 1227, 1228, 1033, 1138, 1032};
    for (int id : choices) EXPECT_FALSE(enabled(page, id)) << id;
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(1006, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(page, 1006)));
    for (int id : choices) EXPECT_FALSE(enabled(page, id)) << id << " after the pass";
  });
}

// The page's buttons open their dialogs: a cancel leaves the sheet as it
// was, OK on the paper settings leaves a change to apply; the user settings
// dialog opens in its plain mode and leaves no mode behind.
TEST_F(BasicPage, ButtonsOpenTheirDialogs) {
  const struct {
    const char* name;
    int button;
    WORD dialog;
    int end;
    bool changed;
  } rows[] = {
      {"paper settings, cancelled", 1287, 130, IDCANCEL, false},
      {"paper settings", 1287, 130, IDOK, true},
      {"automatic paper settings", 1898, 164, IDCANCEL, false},
      {"user settings", 1285, 131, IDCANCEL, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    run([&](HWND sheet, HWND page) {
      PageWorkData* work = Sheet_GetWorkData(sheet_of(page));
      ASSERT_TRUE(work);
      ASSERT_TRUE(visible(page, row.button) && enabled(page, row.button));
      int opened = 0;
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        ++opened;
        EXPECT_EQ(d.template_id, row.dialog);
        if (row.button == 1285) EXPECT_EQ(work->dwDialogMode & kDialogModeUserSetting, 0u);
        EXPECT_TRUE(script::click(d.dialog, row.end));
      });
      ASSERT_TRUE(script::click(page, row.button));
      script::set_dialog_policy({});
      EXPECT_EQ(opened, 1);
      EXPECT_EQ(apply_enabled(sheet), row.changed);
      EXPECT_EQ(work->dwDialogMode & kDialogModeUserSetting, 0u);
    });
  }
}

// Without the engine's messages the manual zoom takes booklet printing away
// without a question; with them a poster layout asks before the zoom turns
// manual.
TEST_F(BasicPage, ManualZoomEndsBookletQuietlyAndAsksUnderPoster) {
  answer_questions(IDYES);
  run([&](HWND, HWND page) {
    OEMDEV& r = record_of(page);
    ASSERT_TRUE(script::click(page, 1227));
    r.nDuplex = 4;
    platform::clear_message_box_calls();
    ASSERT_TRUE(script::click(page, 1228));
    EXPECT_TRUE(platform::message_box_calls().empty());
    EXPECT_EQ(r.nDuplex, 1);
    EXPECT_EQ(public_dm(page).dmDuplex, 1);
    EXPECT_EQ(r.bScaleAuto, 0);
  });
  ASSERT_NO_FATAL_FAILURE(show_rule_messages());
  run([&](HWND, HWND page) {
    OEMDEV& r = record_of(page);
    ASSERT_TRUE(script::click(page, 1227));
    r.bNup = 1;
    r.nNup = 7;
    platform::clear_message_box_calls();
    ASSERT_TRUE(script::click(page, 1228));
    EXPECT_EQ(platform::message_box_calls().size(), 1u);
    EXPECT_EQ(r.bScaleAuto, 0);
  });
  platform::set_message_box_policy({});
}

// Turning collate off for more than one copy on transparencies with
// interleave sheets asks: No keeps the copies collated, Yes takes the change
// and turns the interleave off.
TEST_F(BasicPage, UncollatingTransparenciesAsksAboutInterleaving) {
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    answer_questions(answer);
    run([&](HWND, HWND page) {
      OEMDEV& r = record_of(page);
      ASSERT_TRUE(script::replace_text(page, 1011, u"2"));
      if (!checked(page, 1014)) ASSERT_TRUE(script::click(page, 1014));
      ASSERT_EQ(r.bCollate, 1);
      // The model's transparency, for the automatic tray of a model with
      // media details.
      r.PTInfoAuto.nPaperType2.set(265);
      r.nDefaultSource.set(7);
      r.bOHP = 1;
      platform::clear_message_box_calls();
      ASSERT_TRUE(script::click(page, 1014));
      EXPECT_EQ(platform::message_box_calls().size(), 1u);
      EXPECT_EQ(r.bCollate, answer == IDYES ? 0 : 1);
      EXPECT_EQ(checked(page, 1014), answer != IDYES);
      EXPECT_EQ(r.bOHP, answer == IDYES ? 0 : 1);
    });
  }
  platform::set_message_box_policy({});
}

// Both paper combos end with the custom size, wherever the model lists it.
TEST_F(BasicPage, PaperListsEndWithTheCustomSize) {
  run([&](HWND, HWND page) {
    for (int id : {1000, 1040}) {
      SCOPED_TRACE(id);
      const auto items = script::items(GetDlgItem(page, id));
      ASSERT_FALSE(items.empty());
      EXPECT_EQ(items.back(), u"Custom Size");
      EXPECT_EQ(std::count(items.begin(), items.end(), u"Custom Size"), 1);
    }
  });
}

}  // namespace
