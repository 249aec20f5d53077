// The media dialogs opened from the Basic page of the real document sheet.
// Per tray (130): the row the input tray chooses, the tray's values stored
// and the input tray and media type given back at closing, a tray that must
// be chosen, the printer's media copied, the shorter dialog without the
// printer's list, media class 3 and a refused tray change.
// Automatic tray (164): its values shown and stored, a refused choice
// undone, Default taken without a check, and Cancel.
#include "constraint_items.h"
#include "control_ids.h"
#include "page_dialog_fixture.h"

#include <common/records/devoption_record.h>

#include <platform/controls.h>

#include <regex>


namespace {

using namespace page_dialog;

constexpr char16_t kPrinter[] = u"Media Dialog Printer";
constexpr Opener kAutoTray{0, 100, 0, 1898};
constexpr Opener kPerTray{0, 100, 0, 1287};

class MediaTypeDialogs : public PageDialogTest {
 protected:
  MediaTypeDialogs() : PageDialogTest(kPrinter) {}
  void auto_tray(const Body& body, const Prepare& prepare = {}) { open(kAutoTray, 164, body, prepare); }
  void per_tray(const Body& body, const Prepare& prepare = {}) { open(kPerTray, 130, body, prepare); }
};

int selected_tray(HWND dialog) {
  return static_cast<int>(
      SendDlgItemMessageW(dialog, IDC_TRAYS, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}
void choose_tray(HWND dialog, int row) { ASSERT_TRUE(script::select_index(GetDlgItem(dialog, IDC_TRAYS), row)) << row; }
int tray_columns(HWND dialog) {
  HWND header = reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, IDC_TRAYS, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : -1;
}
int height_of(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

std::u16string shown(HWND dialog, int id) { return script::text(GetDlgItem(dialog, id)); }

// The automatic tray as input tray selects the first real tray after it,
// and the engine works on that tray; a type chosen there is the tray's and,
// while the dialog is open, the job's. After OK, as after Cancel, the input
// tray is the automatic one again and the media type what it was; Cancel
// gives back all ten entries.
TEST_F(MediaTypeDialogs, PerTrayFromTheAutomaticTray) {
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
    bool opened = false;
    open_sheet_on(kPerTray.tab, kPerTray.page_template, [&](HWND, HWND page) {
      OEMDEV& r = sheet_page::record_of(page);
      r.nDefaultSource.set(7);
      r.nMediaType.set(257);
      OEMDEV at_open{};
      std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        if (d.template_id != 130) return;
        opened = true;
        HWND dialog = d.dialog;
        EXPECT_EQ(selected_tray(dialog), 0);
        EXPECT_EQ(r.nDefaultSource.get(), 257);
        EXPECT_EQ(shown(dialog, IDC_TYPE), u"Plain");
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_TYPE), u"Coated"));
        EXPECT_EQ(r.PTInfoEach[0].nPaperType2.get(), 264);
        EXPECT_EQ(r.nMediaType.get(), 264);
        choose_tray(dialog, 1);
        EXPECT_EQ(r.nDefaultSource.get(), 258);
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_COLOR), u"Pink"));
        EXPECT_EQ(r.PTInfoEach[1].nPaperColor.get(), 261);
        ASSERT_TRUE(script::click(dialog, button));
      });
      ASSERT_TRUE(script::click(page, kPerTray.button));
      script::set_dialog_policy({});
      EXPECT_EQ(r.nDefaultSource.get(), 7);
      EXPECT_EQ(r.nMediaType.get(), 257);
      if (button == IDCANCEL) {
        EXPECT_EQ(std::memcmp(r.PTInfoEach, at_open.PTInfoEach, sizeof r.PTInfoEach), 0);
      } else {
        EXPECT_EQ(r.PTInfoEach[0].nPaperType2.get(), 264);
        EXPECT_EQ(r.PTInfoEach[1].nPaperColor.get(), 261);
      }
    });
    EXPECT_TRUE(opened);
  }
}

// An input tray the model does not list selects nothing; OK asks for a
// tray and stays until one is chosen.
TEST_F(MediaTypeDialogs, PerTrayAsksForATray) {
  per_tray(
      [&](HWND dialog, OEMDEV&) {
        EXPECT_EQ(selected_tray(dialog), -1);
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_TYPE, CB_GETCURSEL, 0, 0), -1);
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"Please select one tray."});
        EXPECT_TRUE(IsWindow(dialog));
        choose_tray(dialog, 3);
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](OEMDEV& r) { r.nDefaultSource.set(999); });
}

// The printer's media: a reported type is copied, an unknown colour (-1)
// keeps the tray's, a pre-punched value in no row is skipped. A tray entry
// holding a type in no list shows an empty cell and no choice.
TEST_F(MediaTypeDialogs, PerTrayCopiesThePrintersMedia) {
  ASSERT_NO_FATAL_FAILURE(edit_devoption([](DevOption& d) {
    DevTraySlot& slot = d.TraySlot[1];
    std::memset(&slot, 0, sizeof slot);
    std::memcpy(slot.szTray, "InTray2", 7);
    slot.nTrayId.set(258);
    slot.PaperType.set(258);
    slot.PaperWeight.set(-1);
    slot.PaperColor.set(-1);
    slot.PaperPrePunched = 77;
  }));
  per_tray(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(script::click(dialog, IDC_COPY));
        EXPECT_EQ(r.PTInfoEach[1].nPaperType2.get(), 258);
        EXPECT_EQ(r.PTInfoEach[1].nPaperColor.get(), 261) << "-1: kept";
        EXPECT_EQ(r.PTInfoEach[1].nPaperPrePunched, 0) << "no row has 77";
        EXPECT_EQ(r.PTInfoEach[0].nPaperType2.get(), 257) << "tray 1 was not reported";
        EXPECT_EQ(shown(dialog, IDC_TYPE), u"Recycled");
        // Tray 3 holds a type in no list: an empty cell, no choice shown.
        char16_t cell[64] = {u'x'};
        LVITEMW sub{};
        sub.iSubItem = 1;
        sub.pszText = cell;
        sub.cchTextMax = 64;
        SendDlgItemMessageW(dialog, IDC_TRAYS, LVM_GETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&sub));
        EXPECT_EQ(std::u16string(cell), u"");
        choose_tray(dialog, 2);
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_TYPE, CB_GETCURSEL, 0, 0), -1);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) {
        r.nDefaultSource.set(258);
        r.PTInfoEach[1].nPaperColor.set(261);
        r.PTInfoEach[1].nPaperPrePunched = 0;
        r.PTInfoEach[2].nPaperType2.set(999);
      });
}

// Without the printer's status in the dialog it has no printer list and no
// copy button and is shorter; media class 3 shows only the type, and list
// 1848 the columns Tray and Type.
TEST_F(MediaTypeDialogs, PerTrayShorterAndClassThree) {
  int full = 0;
  per_tray([&](HWND dialog, OEMDEV&) {
    full = height_of(dialog);
    EXPECT_EQ(tray_columns(dialog), 4) << "Tray, Type, Color and Hole: the model's class has no weight";
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    text = std::regex_replace(text, std::regex("Dlg_MediaType_DevStatus = Enable"), "Dlg_MediaType_DevStatus = Disable");
    text = std::regex_replace(text, std::regex("Dlg_MediaType( +)= TYPE2"), "Dlg_MediaType$1= TYPE3");
  }));
  per_tray([&](HWND dialog, OEMDEV&) {
    EXPECT_LT(height_of(dialog), full);
    for (int id : {IDC_PRINTER_LIST, IDC_COPY, 1845}) EXPECT_FALSE(script::visible(GetDlgItem(dialog, id))) << id;
    EXPECT_TRUE(script::visible(GetDlgItem(dialog, IDC_TYPE)));
    for (int id : {IDC_WEIGHT, IDC_COLOR, IDC_HOLE}) EXPECT_FALSE(script::visible(GetDlgItem(dialog, id))) << id;
    EXPECT_EQ(tray_columns(dialog), 2);
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// A refused tray change keeps the tray and disables the pairs until another
// tray is chosen. Cancel, after another tray or straight after the refusal,
// gives back the record as it was at opening, byte for byte, and the engine
// no longer sees the dialog open.
TEST_F(MediaTypeDialogs, PerTrayRefusedChange) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: InTray
value: InTray = InTray4
when: Copies >= 0
cstmsg: 10
)"));
  for (const bool another_tray : {true, false}) {
    SCOPED_TRACE(another_tray ? "another tray, then Cancel" : "Cancel after the refusal");
    platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
    bool opened = false;
    open_sheet_on(kPerTray.tab, kPerTray.page_template, [&](HWND, HWND page) {
      OEMDEV& r = sheet_page::record_of(page);
      r.nDefaultSource.set(257);
      OEMDEV at_open{};
      std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        if (d.template_id != 130) return;
        opened = true;
        HWND dialog = d.dialog;
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_TYPE), u"Coated"));
        choose_tray(dialog, 3);
        EXPECT_EQ(selected_tray(dialog), 3);
        EXPECT_EQ(r.nDefaultSource.get(), 260) << "refused: the tray stays";
        EXPECT_FALSE(script::enabled(GetDlgItem(dialog, IDC_TYPE)));
        EXPECT_FALSE(script::enabled(GetDlgItem(dialog, IDC_COLOR)));
        if (another_tray) {
          choose_tray(dialog, 1);
          EXPECT_EQ(r.nDefaultSource.get(), 258);
          EXPECT_TRUE(script::enabled(GetDlgItem(dialog, IDC_TYPE)));
        }
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      });
      ASSERT_TRUE(script::click(page, kPerTray.button));
      script::set_dialog_policy({});
      EXPECT_TRUE(same_bytes(at_open, r)) << "Cancel gives back every field";
      EXPECT_EQ(media_dialog_values().nMediaDlgState, kMediaDlgNone) << "no media dialog open";
    });
    EXPECT_TRUE(opened);
  }
}

// A type whose rule question is answered No leaves the tray's entry, the
// job's type and the combo as they were.
TEST_F(MediaTypeDialogs, PerTrayDeclinedType) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: change
target: MediaColor
value: MediaColor = White
when: MediaType == Coated
chgmsg: 14
)"));
  ASSERT_NO_FATAL_FAILURE(show_rule_messages());
  platform::set_message_box_policy(
      [](const platform::MessageBoxCall& box) { return (box.type & MB_YESNO) ? IDNO : IDOK; });
  per_tray(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_EQ(selected_tray(dialog), 1);
        platform::clear_message_box_calls();
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_TYPE), u"Coated"));
        EXPECT_EQ(platform::message_box_calls().size(), 1u) << "the type's question";
        EXPECT_EQ(r.PTInfoEach[1].nPaperType2.get(), 257);
        EXPECT_EQ(r.nMediaType.get(), 257);
        EXPECT_EQ(shown(dialog, IDC_TYPE), u"Plain");
        EXPECT_EQ(r.PTInfoEach[1].nPaperColor.get(), 261);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) {
        r.nDefaultSource.set(258);
        r.nMediaType.set(257);
        r.PTInfoEach[1].nPaperType2.set(257);
        r.PTInfoEach[1].nPaperColor.set(261);
      });
  platform::set_message_box_policy({});
}

// The rules see a type chosen for the tray the dialog opened on as that
// tray's, before any other tray is chosen, as they do for a tray chosen
// later: a type that brings a colour with it changes that tray's colour.
TEST_F(MediaTypeDialogs, PerTrayTypeIsCheckedOnTheTrayItOpenedOn) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: change
target: MediaColor
value: MediaColor = White
when: MediaType == Coated
chgmsg: 14
)"));
  per_tray(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_EQ(selected_tray(dialog), 1);
        for (int row : {1, 2}) {
          SCOPED_TRACE(row == 1 ? "the tray it opened on" : "a tray chosen after");
          if (row != selected_tray(dialog)) choose_tray(dialog, row);
          ASSERT_EQ(r.nDefaultSource.get(), 257 + row);
          ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_TYPE), u"Coated"));
          EXPECT_EQ(r.PTInfoEach[row].nPaperType2.get(), 264);
          EXPECT_EQ(r.PTInfoEach[row].nPaperColor.get(), 258) << "White with Coated";
          EXPECT_EQ(shown(dialog, IDC_COLOR), u"White");
        }
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) {
        r.nDefaultSource.set(258);
        r.nMediaType.set(257);
        for (int row : {1, 2}) {
          r.PTInfoEach[row].nPaperType2.set(257);
          r.PTInfoEach[row].nPaperColor.set(261);
        }
      });
}

// The tray's values are shown, a choice stored; a stored value in no row
// shows nothing; Cancel gives back every byte.
TEST_F(MediaTypeDialogs, AutoTrayShowsAndStores) {
  auto_tray(
      [&](HWND dialog, OEMDEV& r) {
        OEMDEV at_open{};
        std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
        EXPECT_EQ(shown(dialog, IDC_TYPE), u"Recycled");
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_COLOR, CB_GETCURSEL, 0, 0), -1) << "999 is in no row";
        EXPECT_FALSE(script::visible(GetDlgItem(dialog, IDC_WEIGHT))) << "the model's media class has no weight";
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_TYPE), u"Coated"));
        EXPECT_EQ(r.PTInfoAuto.nPaperType2.get(), 264);
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_HOLE), u"Not Pre-punched"));
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_TRUE(same_bytes(at_open, r));
      },
      [](OEMDEV& r) {
        r.PTInfoAuto.nPaperType2.set(258);
        r.PTInfoAuto.nPaperColor.set(999);
      });
}

// A prohibited type is undone; Default takes the default record's four
// values even where a rule prohibits one of them.
TEST_F(MediaTypeDialogs, AutoTrayRefusalAndDefault) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: MediaType
value: MediaType = Coated
when: Copies >= 0
cstmsg: 10

rule: prohibit
target: MediaType
value: MediaType = Plain
when: Copies >= 0
cstmsg: 10
)"));
  auto_tray(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_TYPE), u"Coated"));
        EXPECT_EQ(r.PTInfoAuto.nPaperType2.get(), 258);
        EXPECT_EQ(shown(dialog, IDC_TYPE), u"Recycled");
        ASSERT_TRUE(script::click(dialog, IDC_DEFAULT));
        EXPECT_EQ(r.PTInfoAuto.nPaperType2.get(), 257) << "Plain, prohibited, taken all the same";
        EXPECT_NE(r.PTInfoAuto.nPaperColor.get(), 999);
        EXPECT_NE(r.PTInfoAuto.nPaperWeight.get(), 77);
        EXPECT_NE(SendDlgItemMessageW(dialog, IDC_COLOR, CB_GETCURSEL, 0, 0), -1);
        EXPECT_EQ(shown(dialog, IDC_TYPE), u"Plain");
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(r.PTInfoAuto.nPaperType2.get(), 257);
      },
      [](OEMDEV& r) {
        r.PTInfoAuto.nPaperType2.set(258);
        r.PTInfoAuto.nPaperColor.set(999);
        r.PTInfoAuto.nPaperWeight.set(77);
      });
}

}  // namespace
