// The Stamp/Composition page's date/time/page, page-number start, date and
// time format and numbering dialogs on the real document sheet (Stamp tab,
// template 190): opened by the page's buttons 2115 and 2339 and driven as a
// user does, on the model as shipped and on edited copies of it.
#include "document_sheet_fixture.h"
#include "page_state.h"

#include "control_ids.h"
#include "date_time_format_dialog.h"

#include <common/records/oemdev_record.h>
#include <common/records/option_rows.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/script.h>
#include <platform/utf8.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace script = platform::script;

constexpr char16_t kPrinter[] = u"Stamp Dialogs Printer";
constexpr int kStampTab = 4;
constexpr int kStampPageId = 104;

using sheet_page::record_of;
using sheet_page::sheet_of;

std::u16string text_of(HWND dialog, int id) { return script::text(GetDlgItem(dialog, id)); }
bool visible(HWND dialog, int id) { return script::visible(GetDlgItem(dialog, id)); }
bool enabled(HWND dialog, int id) { return script::enabled(GetDlgItem(dialog, id)); }
int selection(HWND dialog, int id) { return script::state(GetDlgItem(dialog, id)).selection; }
bool focused(HWND dialog, int id) { return GetFocus() == GetDlgItem(dialog, id); }
int count_of(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0)); }
std::pair<int, int> range_of(HWND dialog, int updown) {
  int low = 0, high = 0;
  SendDlgItemMessageW(dialog, updown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  return {low, high};
}
std::u16string number_text(int value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}
// The way a paste or another program puts text in: no digit limit applies.
void put_text(HWND dialog, int id, const char16_t* text) { SetDlgItemTextW(dialog, id, text); }

// How the last modal dialog of template ended: its result, or 0 when the
// modal loop had to end it (the dialog itself never did).
INT_PTR ended_with(int template_id) {
  INT_PTR result = -1;
  for (const auto& r : script::modal_records())
    if (r.template_id == template_id) result = r.ended_by_default ? 0 : r.result;
  return result;
}

class StampDialogs : public DocumentSheetTest {
 protected:
  StampDialogs() : DocumentSheetTest(kPrinter) {}

  // The model with these FeatureSetting values.
  void variant(std::vector<std::pair<std::string, std::string>> values) {
    ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
      set_values(text, values);
    }));
  }
  // The shapes of the date/time/page dialog the tests use.
  void use_template_2055(const char* page_number_type) {
    variant({{"DateTimePage_DlgType", "TYPE1"}, {"PageNumberType", page_number_type}});
  }
  void use_numbering(bool type_shown = true) {
    variant({{"HeaderFooterNumber", "Number"},
             {"NumberDlg_Type", type_shown ? "Enable" : "Disable"},
             {"NumberDlg_Color", "Disable"}});
  }

  // The Stamp page's button opens the dialog of template_id; body runs in it
  // with the page and the sheet's record. prepare edits the record first.
  void open(int button, int template_id, const std::function<void(HWND page, HWND dialog, OEMDEV& r)>& body,
            const std::function<void(OEMDEV& r)>& prepare = {}, const char16_t* printer = nullptr) {
    bool opened = false;
    open_sheet_on(
        kStampTab, kStampPageId,
        [&](HWND, HWND page) {
          OEMDEV& r = record_of(page);
          ASSERT_TRUE(script::set_check(page, button == IDC_OVERLAY_DATE_TIME_BUTTON ? 2113 : 2338, BST_CHECKED));
          if (prepare) prepare(r);
          script::queue_dialog_script([&](const script::ModalDialog& d) {
            ASSERT_EQ(d.template_id, template_id);
            opened = true;
            body(page, d.dialog, r);
          });
          ASSERT_TRUE(script::click(page, button));
        },
        nullptr, printer);
    EXPECT_TRUE(opened);
  }
  // In a dialog: its button opens the nested dialog of template_id.
  static void nested(HWND dialog, int button, int template_id, const std::function<void(HWND inner)>& body) {
    bool opened = false;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      ASSERT_EQ(d.template_id, template_id);
      opened = true;
      body(d.dialog);
    });
    ASSERT_TRUE(script::click(dialog, button));
    EXPECT_TRUE(opened);
  }
};

void set_format(DateTimeFormat& f, uint16_t date, uint32_t with_time, uint16_t time) {
  f.wDateFormat.set(date);
  f.bTimeFormat.set(with_time);
  f.wTimeFormat.set(time);
}

// The sample drops the enclosing characters of both texts and has no
// trailing blank without the time; the dialog edits DPE_DateTime when the
// date/time/page dialog opens it, and its OK shows there.
TEST_F(StampDialogs, DateTimeFormatShowsTheSampleOfTheChoices) {
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE1"));
  open(
      IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
      [&](HWND page, HWND dialog, OEMDEV& r) {
        EXPECT_EQ(text_of(dialog, 2059), u"YY/MM/DD HH:MM");
        nested(dialog, 2060, 2083, [&](HWND format) {
          EXPECT_EQ(Sheet_GetWorkData(sheet_of(page))->byDateTimeFormatTarget, 2);
          EXPECT_EQ(text_of(format, 2089), u"YY/MM/DD HH:MM");
          EXPECT_TRUE(enabled(format, 2087));
          ASSERT_TRUE(script::click(format, 2086));
          EXPECT_EQ(text_of(format, 2089), u"YY/MM/DD") << "no trailing blank";
          EXPECT_FALSE(enabled(format, 2087));
          EXPECT_EQ(r.DPE_DateTime.bTimeFormat.get(), 0u);
          EXPECT_EQ(r.DPE_DateTime.wTimeFormat.get(), 2) << "kept while the time is off";
          ASSERT_TRUE(script::select_text(format, 2085, u"[DD MMM YYYY]"));
          EXPECT_EQ(r.DPE_DateTime.wDateFormat.get(), 3);
          ASSERT_TRUE(script::click(format, 2086));
          ASSERT_TRUE(script::select_text(format, 2087, u"[H:MM AM/PM]"));
          EXPECT_EQ(text_of(format, 2089), u"DD MMM YYYY H:MM AM/PM");
          ASSERT_TRUE(script::click(format, IDOK));
        });
        EXPECT_EQ(ended_with(2083), IDOK);
        EXPECT_EQ(text_of(dialog, 2059), u"DD MMM YYYY H:MM AM/PM");
        EXPECT_EQ(r.CP_DateTime.wDateFormat.get(), 4) << "the copy-protect record is not the target";
        EXPECT_EQ(r.CP_DateTime.wTimeFormat.get(), 1);
      },
      [](OEMDEV& r) {
        set_format(r.DPE_DateTime, 0, 1, 2);
        set_format(r.CP_DateTime, 4, 0, 1);
      });
}

// A stored date format no row has: nothing selected, an empty sample, and
// OK stays with the focus on the date; Cancel puts the record back.
TEST_F(StampDialogs, DateTimeFormatWithoutDateRowKeepsOkAndCancels) {
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE1"));
  open(
      IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
      [&](HWND, HWND dialog, OEMDEV& r) {
        nested(dialog, 2060, 2083, [&](HWND format) {
          EXPECT_EQ(selection(format, 2085), -1);
          EXPECT_EQ(text_of(format, 2089), u"");
          ASSERT_TRUE(script::click(format, IDOK));
          EXPECT_TRUE(focused(format, 2085));
          ASSERT_TRUE(script::select_text(format, 2085, u"[MM/DD/YY]"));
          EXPECT_EQ(r.DPE_DateTime.wDateFormat.get(), 2);
          ASSERT_TRUE(script::click(format, IDCANCEL));
        });
        EXPECT_EQ(ended_with(2083), IDCANCEL);
        EXPECT_EQ(r.DPE_DateTime.wDateFormat.get(), 5);
      },
      [](OEMDEV& r) { set_format(r.DPE_DateTime, 5, 0, 1); });
}

// Default takes the three fields from the same record of the default
// settings (the copy-protect record stays) and shows them as the opening
// does: the rows, the box, the time row off with the box, and the sample.
TEST_F(StampDialogs, DateTimeFormatDefaultShowsTheDefaultFormat) {
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE1"));
  open(
      IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
      [&](HWND, HWND dialog, OEMDEV& r) {
        nested(dialog, 2060, 2083, [&](HWND format) {
          ASSERT_EQ(text_of(format, 2089), u"DD MMM YYYY HH:MM");
          ASSERT_TRUE(script::click(format, 1032));
          EXPECT_EQ(r.DPE_DateTime.wDateFormat.get(), 0);
          EXPECT_EQ(r.DPE_DateTime.bTimeFormat.get(), 0u);
          EXPECT_EQ(r.DPE_DateTime.wTimeFormat.get(), 1);
          EXPECT_EQ(script::items(GetDlgItem(format, 2085))[static_cast<size_t>(selection(format, 2085))], u"[YY/MM/DD]");
          EXPECT_EQ(script::items(GetDlgItem(format, 2087))[static_cast<size_t>(selection(format, 2087))],
                    u"[H:MM AM/PM]");
          EXPECT_EQ(IsDlgButtonChecked(format, 2086), static_cast<UINT>(BST_UNCHECKED));
          EXPECT_FALSE(enabled(format, 2087));
          EXPECT_EQ(text_of(format, 2089), u"YY/MM/DD");
          EXPECT_EQ(r.CP_DateTime.wDateFormat.get(), 4);
          EXPECT_EQ(r.CP_DateTime.bTimeFormat.get(), 1u);
          EXPECT_EQ(r.CP_DateTime.wTimeFormat.get(), 2);
          ASSERT_TRUE(script::click(format, IDCANCEL));
        });
      },
      [](OEMDEV& r) {
        set_format(r.DPE_DateTime, 3, 1, 2);
        set_format(r.CP_DateTime, 4, 1, 2);
      });
}

// OK needs a time row: a stored time format no row has keeps the dialog
// open with the focus on the time row; once one is chosen OK takes it even
// with the time no longer printed.
TEST_F(StampDialogs, DateTimeFormatOkNeedsATimeRow) {
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE1"));
  open(
      IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
      [&](HWND, HWND dialog, OEMDEV& r) {
        nested(dialog, 2060, 2083, [&](HWND format) {
          EXPECT_EQ(selection(format, 2085), 0);
          EXPECT_EQ(selection(format, 2087), -1);
          EXPECT_EQ(text_of(format, 2089), u"YY/MM/DD");
          ASSERT_TRUE(script::click(format, IDOK));
          EXPECT_TRUE(IsWindow(format));
          EXPECT_TRUE(focused(format, 2087));
          ASSERT_TRUE(script::select_text(format, 2087, u"[HH:MM]"));
          ASSERT_TRUE(script::click(format, 2086));
          ASSERT_TRUE(script::click(format, IDOK));
        });
        EXPECT_EQ(ended_with(2083), IDOK);
        EXPECT_EQ(r.DPE_DateTime.bTimeFormat.get(), 0u);
        EXPECT_EQ(r.DPE_DateTime.wTimeFormat.get(), 2);
      },
      [](OEMDEV& r) { set_format(r.DPE_DateTime, 0, 1, 7); });
}

// The dialog's texts come from the model (its own section and the common
// buttons'), its Help button opens its own topic, and the focus starts on
// the date row.
TEST_F(StampDialogs, DateTimeFormatTextsAndHelpFromTheModel) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    set_values(text, {{"DateTimePage_DlgType", "TYPE1"}, {"PageNumberType", "TYPE1"}});
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"Date and Time Format\"", "\"Stamp Clock\""},
                                   {"DateTimePreview    = \"Preview:\"", "DateTimePreview    = \"Looks like:\""}}) {
      if (const size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    }
  }));
  open(IDC_OVERLAY_DATE_TIME_BUTTON, 2055, [&](HWND, HWND dialog, OEMDEV&) {
    nested(dialog, 2060, 2083, [&](HWND format) {
      EXPECT_EQ(script::text(format), u"Stamp Clock");
      EXPECT_EQ(text_of(format, 2088), u"Looks like:");
      EXPECT_EQ(text_of(format, 1032), u"Restore Defaults");
      EXPECT_TRUE(focused(format, 2085));
      platform::clear_help_calls();
      ASSERT_TRUE(script::click(format, IDHELP));
      const auto calls = platform::help_calls();
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].data, 5900u);
      ASSERT_TRUE(script::click(format, IDCANCEL));
    });
  });
}

// A sheet that may not change the document locks the whole group, the
// sample and Default included; Cancel stays.
TEST_F(StampDialogs, DateTimeFormatReadOnlySheetLocksTheGroup) {
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE1"));
  open(IDC_OVERLAY_DATE_TIME_BUTTON, 2055, [&](HWND page, HWND dialog, OEMDEV&) {
    ASSERT_NO_FATAL_FAILURE(mark_read_only(page));
    nested(dialog, 2060, 2083, [&](HWND format) {
      for (int id : {2084, 2085, 2086, 2087, 2088, 2089, 1032}) EXPECT_FALSE(enabled(format, id)) << id;
      EXPECT_TRUE(enabled(format, IDCANCEL));
      ASSERT_TRUE(script::click(format, IDCANCEL));
    });
  });
}

// The date/time/page dialog's sample needs a row for both stored formats,
// the time's even while it is not printed: without one it stays as the
// dialog had it.
TEST_F(StampDialogs, DateSampleNeedsARowForBothFormats) {
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE1"));
  const struct {
    const char* name;
    uint16_t date;
    uint32_t with_time;
    uint16_t time;
    const char16_t* sample;
  } rows[] = {
      {"both rows", 0, 0, 2, u"YY/MM/DD"},
      {"no time row, time not printed", 0, 0, 7, u""},
      {"no date row", 9, 1, 2, u""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open(
        IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
        [&](HWND, HWND dialog, OEMDEV&) {
          EXPECT_EQ(text_of(dialog, 2059), row.sample);
          ASSERT_TRUE(script::click(dialog, IDCANCEL));
        },
        [&](OEMDEV& r) { set_format(r.DPE_DateTime, row.date, row.with_time, row.time); });
  }
}

// The selector byte: 1 the copy-protect stamp's record, else the date/time
// stamp's.
TEST_F(StampDialogs, SelectorChoosesTheRecord) {
  open_sheet_on(kStampTab, kStampPageId, [&](HWND, HWND page) {
    SheetHandle sheet = sheet_of(page);
    OEMDEV& r = record_of(page);
    PageWorkData& work = *Sheet_GetWorkData(sheet);
    for (const auto& [byte, target] : {std::pair<BYTE, DateTimeFormat*>{1, &r.CP_DateTime},
                                       {2, &r.DPE_DateTime}, {0, &r.DPE_DateTime}}) {
      work.byDateTimeFormatTarget = byte;
      EXPECT_EQ(GetDateTimeFormatTarget(sheet), target) << int(byte);
    }
  });
}

// The model as shipped (type 2, template 191): the page-number controls
// follow the page-number box alone, 1051 lists the skip choices, the ranges
// are 1 to 9999; unchecking keeps the start values; a start page above the
// range is not taken and keeps OK on 2240.
TEST_F(StampDialogs, ShortFormFollowsThePageNumberBox) {
  open(
      IDC_OVERLAY_DATE_TIME_BUTTON, 191,
      [&](HWND, HWND dialog, OEMDEV& r) {
        EXPECT_EQ(count_of(dialog, 1051), 3);
        EXPECT_EQ(range_of(dialog, 1376), std::make_pair(1, 9999));
        EXPECT_EQ(range_of(dialog, 1378), std::make_pair(1, 9999));
        const int page_controls[] = {1604, 2240, 1376, 1390, 1606, 2241, 1378, 1392, 1051};
        for (int id : page_controls) EXPECT_TRUE(enabled(dialog, id)) << id;
        ASSERT_TRUE(script::click(dialog, 2239));
        EXPECT_EQ(r.DateTimePageNo.bPageNo, 0);
        for (int id : page_controls) EXPECT_FALSE(enabled(dialog, id)) << id;
        EXPECT_EQ(r.DateTimePageNo.nPN_StartPage.get(), 5u);
        EXPECT_EQ(r.DateTimePageNo.nPN_StartNum.get(), 7u);
        ASSERT_TRUE(script::click(dialog, 2239));
        put_text(dialog, 2240, u"12345");
        EXPECT_EQ(r.DateTimePageNo.nPN_StartPage.get(), 5u);
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_TRUE(focused(dialog, 2240));
        ASSERT_TRUE(script::replace_text(dialog, 2240, u"12"));
        EXPECT_EQ(r.DateTimePageNo.nPN_StartPage.get(), 12u);
        ASSERT_TRUE(script::select_text(dialog, 1051, u"First and Last Pages"));
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](OEMDEV& r) {
        r.DateTimePageNo.bPageNo = 1;
        r.DateTimePageNo.nPN_StartPage.set(5);
        r.DateTimePageNo.nPN_StartNum.set(7);
        r.DateTimePageNo.bPN_PrintCoverCK = 1;
      });
  EXPECT_EQ(ended_with(191), IDOK);
}

// Template 2055 with chapter numbers: the start dialog takes the format,
// chapter and start number; chapter 0 or 101 is not taken and keeps OK on
// 2555; format "n-n", chapter 3, start 7 reads "3-7". Hidden colour combos
// keep a value they have no row for; Default leaves the start number.
TEST_F(StampDialogs, ChapterNumbersComeFromTheStartDialog) {
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE2"));
  open(
      IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
      [&](HWND, HWND dialog, OEMDEV& r) {
        for (int id : {1606, 2241, 1378, 1392, 2063, 2064, 2079, 2080}) EXPECT_FALSE(visible(dialog, id)) << id;
        for (int id : {2548, 2549, 2550}) EXPECT_TRUE(visible(dialog, id)) << id;
        EXPECT_EQ(range_of(dialog, 1376), std::make_pair(1, 99999));
        EXPECT_EQ(count_of(dialog, 1051), 2) << "the cover choices";
        nested(dialog, 2550, 2551, [&](HWND start) {
          page_state::expect_help_topics(start,
                                         {{4570, {2552, 2553}},
                                          {4580, {2554, 2555, 2556, 2557}},
                                          {4590, {1606, 2241, 1378, 1392}},
                                          {4600, {2559, 2560}},
                                          {4610, {2561, 2562}},
                                          {9510, {1032}}},
                                         {}, /*every_control_named=*/false);
          EXPECT_EQ(range_of(start, 1378), std::make_pair(1, 99999));
          EXPECT_EQ(text_of(start, 1606), u"Start Number:");
          ASSERT_TRUE(script::select_index(start, 2553, 4));
          EXPECT_EQ(r.DateTimePageNo.bPN_PageNumFormat, 4);
          // Typed, "101" would pass through "10"; pasted it comes whole.
          for (const char16_t* bad : {u"0", u"101"}) {
            put_text(start, 2555, bad);
            EXPECT_EQ(r.DateTimePageNo.nPN_ChapterNum.get(), 2u) << "kept";
          }
          ASSERT_TRUE(script::click(start, IDOK));
          EXPECT_TRUE(focused(start, 2555));
          ASSERT_TRUE(script::replace_text(start, 2555, u"3"));
          ASSERT_TRUE(script::replace_text(start, 2241, u"7"));
          EXPECT_EQ(text_of(start, 2560), u"3-7");
          ASSERT_TRUE(script::click(start, IDOK));
        });
        EXPECT_EQ(ended_with(2551), IDOK);
        EXPECT_EQ(text_of(dialog, 2549), u"3-7");
        ASSERT_TRUE(script::click(dialog, 1032));
        EXPECT_EQ(r.DateTimePageNo.nPN_StartNum.get(), 7u) << "Default leaves the start dialog's number";
        EXPECT_EQ(r.DateTimePageNo.nPN_StartPage.get(), 1u);
        r.DateTimePageNo.nDT_Color.set(0);
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](OEMDEV& r) {
        r.DateTimePageNo.bPageNo = 1;
        r.DateTimePageNo.nPN_StartPage.set(40);
        r.DateTimePageNo.nPN_ChapterNum.set(2);
      });
  EXPECT_EQ(ended_with(2055), IDOK);
}

// The start dialog's Default puts the model's format, chapter and start
// number in the record, its edits and its sample; a start number past the
// model's range is not taken and keeps OK on 2241.
TEST_F(StampDialogs, StartDialogDefaultAndTheStartNumbersRange) {
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE2"));
  open(
      IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
      [&](HWND, HWND dialog, OEMDEV& r) {
        nested(dialog, 2550, 2551, [&](HWND start) {
          EXPECT_EQ(text_of(start, 2560), u"2-7");
          ASSERT_TRUE(script::click(start, 1032));
          EXPECT_EQ(r.DateTimePageNo.bPN_PageNumFormat, 0);
          EXPECT_EQ(r.DateTimePageNo.nPN_ChapterNum.get(), 1u);
          EXPECT_EQ(r.DateTimePageNo.nPN_StartNum.get(), 1u);
          EXPECT_EQ(selection(start, 2553), 0);
          EXPECT_EQ(text_of(start, 2555), u"1");
          EXPECT_EQ(text_of(start, 2241), u"1");
          EXPECT_EQ(text_of(start, 2560), u"P1");
          put_text(start, 2241, u"100000");
          EXPECT_EQ(r.DateTimePageNo.nPN_StartNum.get(), 1u) << "kept";
          ASSERT_TRUE(script::click(start, IDOK));
          EXPECT_TRUE(focused(start, 2241));
          ASSERT_TRUE(script::click(start, IDCANCEL));
        });
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) {
        r.DateTimePageNo.bPageNo = 1;
        r.DateTimePageNo.bPN_PageNumFormat = 4;
        r.DateTimePageNo.nPN_ChapterNum.set(2);
        r.DateTimePageNo.nPN_StartNum.set(7);
      });
}

// The dialogs the date/time/page dialog opens keep their own copy for
// Cancel: their Cancel gives back the record as that dialog had it (a change
// made there since it opened included), and its own Cancel still gives back
// what it found.
TEST_F(StampDialogs, NestedCancelPutsBackItsOwnOpening) {
  struct Nested {
    const char* name;
    const char* page_number_type;
    int button;
    int template_id;
    std::function<void(HWND inner)> change;
  };
  const Nested kNested[] = {
      {"page-number start", "TYPE2", 2550, 2551,
       [](HWND inner) { ASSERT_TRUE(script::replace_text(inner, 2555, u"5")); }},
      {"date and time format", "TYPE1", 2060, 2083,
       [](HWND inner) { ASSERT_TRUE(script::select_text(inner, 2085, u"[MM/DD/YY]")); }},
  };
  for (const Nested& row : kNested) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(use_template_2055(row.page_number_type));
    OEMDEV at_open{};
    open(
        IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
        [&](HWND, HWND dialog, OEMDEV& r) {
          std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
          r.DateTimePageNo.nPN_StartPage.set(41);  // the opener's own change
          OEMDEV before{};
          std::memcpy(static_cast<void*>(&before), &r, sizeof r);
          nested(dialog, row.button, row.template_id, [&](HWND inner) {
            ASSERT_NO_FATAL_FAILURE(row.change(inner));
            EXPECT_NE(std::memcmp(&before, &r, sizeof r), 0) << "the change reached the record";
            ASSERT_TRUE(script::click(inner, IDCANCEL));
          });
          EXPECT_EQ(ended_with(row.template_id), IDCANCEL);
          EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0) << "the opener's record, its change kept";
          ASSERT_TRUE(script::click(dialog, IDCANCEL));
          EXPECT_EQ(std::memcmp(&at_open, &r, sizeof r), 0) << "the opener's Cancel gives back what it found";
        },
        [](OEMDEV& r) {
          r.DateTimePageNo.bPageNo = 1;
          r.DateTimePageNo.nPN_ChapterNum.set(2);
          set_format(r.DPE_DateTime, 0, 1, 2);
        });
  }
}

// A page-number format the rules refuse in the start dialog is undone in
// the record and on the combo; one they allow is stored.
TEST_F(StampDialogs, RefusedPageNumberFormatIsUndone) {
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE2"));
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: DPE_PN_PageNumFormat
value: DPE_PN_PageNumFormat = DPE_PN_PageNum_n_n
when: Copies >= 0
cstmsg: 10
)"));
  open(
      IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
      [&](HWND, HWND dialog, OEMDEV& r) {
        nested(dialog, 2550, 2551, [&](HWND start) {
          ASSERT_EQ(selection(start, 2553), 4);
          ASSERT_TRUE(script::select_index(start, 2553, 1));
          EXPECT_EQ(r.DateTimePageNo.bPN_PageNumFormat, 4);
          EXPECT_EQ(selection(start, 2553), 4);
          ASSERT_TRUE(script::select_index(start, 2553, 2));
          EXPECT_EQ(r.DateTimePageNo.bPN_PageNumFormat, 2);
          ASSERT_TRUE(script::click(start, IDCANCEL));
        });
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) {
        r.DateTimePageNo.bPageNo = 1;
        r.DateTimePageNo.bPN_PageNumFormat = 4;
      });
}

// Who may not change what: a "Mono" driver disables the colour rows, a
// read-only sheet the locked group.
TEST_F(StampDialogs, MonoDriverAndReadOnlySheetDisableTheirGroups) {
  ASSERT_NO_FATAL_FAILURE(use_template_2055("TYPE1"));
  ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(u"tarvin 6275 Mono"));
  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Stamp Mono", u"tarvin 6275 Mono"));
  open(
      IDC_OVERLAY_DATE_TIME_BUTTON, 2055,
      [&](HWND, HWND dialog, OEMDEV&) {
        for (int id : {2063, 2064, 2079, 2080}) EXPECT_FALSE(enabled(dialog, id)) << id;
        for (int id : {2237, 2240, 2066, 1032}) EXPECT_TRUE(enabled(dialog, id)) << id;
      },
      [](OEMDEV& r) {
        r.DateTimePageNo.bDateTime = 1;
        r.DateTimePageNo.bPageNo = 1;
      },
      u"Stamp Mono");
  bool opened = false;
  open_sheet_on(kStampTab, kStampPageId, [&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      opened = true;
      for (int id : {2237, 2060, 2238, 2066, 2239, 2240, 2077, 2082, 1032}) EXPECT_FALSE(enabled(d.dialog, id)) << id;
      EXPECT_TRUE(enabled(d.dialog, IDCANCEL));
    });
    // The page's own controls are locked too: its handler opens the dialog.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_OVERLAY_DATE_TIME_BUTTON, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_OVERLAY_DATE_TIME_BUTTON)));
  });
  EXPECT_TRUE(opened);
}

// The numbering dialog: the range label from the model's format; a start
// number outside the range or empty keeps OK on 1714 and is not clamped.
TEST_F(StampDialogs, NumberingStartNumberMustLieInTheRange) {
  ASSERT_NO_FATAL_FAILURE(use_numbering());
  open(
      IDC_NUMBERING_BUTTON, 193,
      [&](HWND, HWND dialog, OEMDEV& r) {
        EXPECT_EQ(text_of(dialog, 1716), u"(1 - 9999)");
        EXPECT_TRUE(visible(dialog, 1706));
        for (int id : {1717, 1039, 2542, 2341, 2342, 2543}) EXPECT_FALSE(visible(dialog, id)) << id;
        EXPECT_EQ(text_of(dialog, 1714), u"12");
        for (const char16_t* bad : {u"0", u"", u"10000"}) {
          put_text(dialog, 1714, bad);
          ASSERT_TRUE(script::click(dialog, IDOK));
          ASSERT_TRUE(IsWindow(dialog));
          EXPECT_TRUE(focused(dialog, 1714)) << platform::to_utf8(bad);
          EXPECT_EQ(text_of(dialog, 1714), bad) << "not clamped";
          EXPECT_EQ(r.nNumberingStartNum.get(), 12);
        }
        ASSERT_TRUE(script::select_text(dialog, 1706, u"Watermark"));
        EXPECT_EQ(r.nNumberingType, 1);
        ASSERT_TRUE(script::replace_text(dialog, 1714, u"25"));
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](OEMDEV& r) { r.nNumberingStartNum.set(12); });
  EXPECT_EQ(ended_with(193), IDOK);
}

// The start number's edit as the user meets it: a stored number outside the
// range shows as stored, 0 too; the arrow steps from the number shown; text
// put in with other characters keeps its leading digits only.
TEST_F(StampDialogs, NumberingStartNumberShowsStepsAndFilters) {
  ASSERT_NO_FATAL_FAILURE(use_numbering());
  for (const uint16_t stored : {0, 12}) {
    SCOPED_TRACE(stored);
    open(
        IDC_NUMBERING_BUTTON, 193,
        [&](HWND, HWND dialog, OEMDEV&) {
          EXPECT_EQ(text_of(dialog, 1714), number_text(stored));
          if (stored == 12) {
            ASSERT_TRUE(script::press_key(dialog, 1714, VK_UP));
            EXPECT_EQ(text_of(dialog, 1714), u"13");
          }
          put_text(dialog, 1714, u"42x7");
          EXPECT_EQ(text_of(dialog, 1714), u"42");
          ASSERT_TRUE(script::click(dialog, IDCANCEL));
        },
        [&](OEMDEV& r) { r.nNumberingStartNum.set(stored); });
  }
}

// Without the type choice the dialog still closes on a stored type it has
// no row for, and keeps it.
TEST_F(StampDialogs, NumberingHiddenTypeKeepsItsValue) {
  ASSERT_NO_FATAL_FAILURE(use_numbering(false));
  open(
      IDC_NUMBERING_BUTTON, 193,
      [&](HWND, HWND dialog, OEMDEV& r) {
        for (int id : {1705, 1706, 2539}) EXPECT_FALSE(visible(dialog, id)) << id;
        EXPECT_EQ(selection(dialog, 1706), -1);
        ASSERT_TRUE(script::replace_text(dialog, 1714, u"30"));
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(r.nNumberingType, 9);
        EXPECT_EQ(r.nNumberingStartNum.get(), 30);
      },
      [](OEMDEV& r) { r.nNumberingType = 9; });
  EXPECT_EQ(ended_with(193), IDOK);
}

// A type the rules refuse is undone in the record and in the combo, which
// shows the type kept.
TEST_F(StampDialogs, NumberingRefusedTypeShowsTheKeptOne) {
  ASSERT_NO_FATAL_FAILURE(use_numbering());
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: NME_Type
value: NME_Type = NME_Type_WM
when: Copies >= 0
cstmsg: 10
)"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  open(IDC_NUMBERING_BUTTON, 193, [&](HWND, HWND dialog, OEMDEV& r) {
    const BYTE kept = r.nNumberingType;
    const std::u16string shown = text_of(dialog, 1706);
    ASSERT_NE(shown, u"Watermark");
    ASSERT_TRUE(script::select_text(dialog, 1706, u"Watermark"));
    EXPECT_EQ(r.nNumberingType, kept);
    EXPECT_EQ(text_of(dialog, 1706), shown);
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// What an owner-drawn entry of a dialog's combo shows for the row given as
// its item data, drawn into a strip first painted a colour no system colour
// has: the background at the far right, and whether anything but that
// background lies in the icon's square at the left (the text starts past it).
struct DrawnEntry {
  COLORREF far_right = CLR_INVALID;
  bool icon = false;
};

DrawnEntry draw_entry(HWND dialog, int combo, const OptionItem& row, UINT state) {
  constexpr int kWidth = 160, kHeight = 16;
  DrawnEntry out;
  const auto data = reinterpret_cast<ULONG_PTR>(&row);
  sheet_page::draw_combo_row(dialog, combo, 0, data, state, {kWidth, kHeight}, [&](HDC dc) {
    out.far_right = GetPixel(dc, kWidth - 1, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kHeight; ++x)
        if (GetPixel(dc, x, y) != out.far_right) out.icon = true;
  });
  return out;
}

// The numbering dialog's entries are drawn on the window's background (the
// selection's when selected), and a row marked as not allowed carries its
// stop icon, so the user sees the choice is refused before picking it; an
// unmarked row has none even though it names an icon.
TEST_F(StampDialogs, NumberingEntriesShowTheStopIconOfMarkedRows) {
  ASSERT_NO_FATAL_FAILURE(use_numbering());
  open(IDC_NUMBERING_BUTTON, 193, [&](HWND, HWND dialog, OEMDEV&) {
    for (const uint32_t flags : {0u, 1u}) {
      SCOPED_TRACE(flags);
      OptionItem row{};
      std::memcpy(row.head.szKeyword, "NME_Type_WM", 12);
      row.head.dwFlags = flags;
      row.head.wIconId = kOptionIconId;
      std::memcpy(row.szDisplay, u"Watermark", sizeof u"Watermark");
      for (const int combo : {IDC_NUMBERING_TYPE, IDC_NUMBERING_PAGES}) {
        const DrawnEntry plain = draw_entry(dialog, combo, row, 0);
        EXPECT_EQ(plain.far_right, GetSysColor(COLOR_WINDOW)) << combo;
        EXPECT_EQ(plain.icon, flags != 0) << combo;
        const DrawnEntry selected = draw_entry(dialog, combo, row, ODS_SELECTED);
        EXPECT_EQ(selected.far_right, GetSysColor(COLOR_HIGHLIGHT)) << combo;
        EXPECT_EQ(selected.icon, flags != 0) << combo;
      }
    }
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// Default runs the constraint pass only when it changed something: the rule
// below makes the numbering a watermark whenever a pass runs with two
// copies, which the dialog's Default does not touch.
TEST_F(StampDialogs, NumberingDefaultThatChangesNothingRunsNoPass) {
  ASSERT_NO_FATAL_FAILURE(use_numbering());
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: change
target: NME_Type
value: NME_Type = NME_Type_WM
when: Copies >= 2
chgmsg: 10
lock: 0
)"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  open(IDC_NUMBERING_BUTTON, 193, [&](HWND, HWND dialog, OEMDEV& r) {
    // The first Default brings the defaults; the second changes nothing.
    ASSERT_TRUE(script::click(dialog, 1032));
    ASSERT_EQ(r.nNumberingType, 0);
    r.nCopies.set(2);
    ASSERT_TRUE(script::click(dialog, 1032));
    EXPECT_EQ(r.nNumberingType, 0) << "nothing changed: no pass";
    r.nNumberingColor = static_cast<BYTE>(r.nNumberingColor + 1);
    ASSERT_TRUE(script::click(dialog, 1032));
    EXPECT_EQ(r.nNumberingType, 1) << "a change: the pass ran";
  });
}

}  // namespace
