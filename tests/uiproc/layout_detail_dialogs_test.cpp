// The Layout page's detail dialogs on the real document sheet: the style
// dialog (116) from "Style Setting...", the booklet dialog (134) from the
// booklet button and the print position dialog (163). Lists by orientation
// and model, poster layouts, refused and cancelled changes, stored values no
// row has, and the cells the rows are drawn with against the real strips.
#include "control_ids.h"
#include "page_dialog_fixture.h"
#include "page_state.h"

#include <nup_style_dialog.h>
#include <print_position_dialog.h>

#include <common/records/option_rows.h>
#include <common/ui/owner_draw.h>

#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/loader.h>
#include <platform/resources.h>

#include <algorithm>
#include <regex>

namespace {

using namespace page_dialog;

constexpr char16_t kPrinter[] = u"Layout Detail Printer";
constexpr Opener kStyle{1, 101, 1779, 1124};
constexpr Opener kBooklet{1, 101, 0, 1128};
constexpr Opener kPosition{1, 101, 0, 1204};

std::vector<std::u16string> items(HWND dialog, int id) { return script::items(GetDlgItem(dialog, id)); }
int selection(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }
bool shown(HWND dialog, int id) { return script::visible(GetDlgItem(dialog, id)); }
void pick(HWND dialog, int id, std::u16string_view text) {
  ASSERT_TRUE(script::select_text(GetDlgItem(dialog, id), text)) << id;
}

// Whether the dialog paints anything into control id's item on white.
bool paints(HWND dialog, int id) {
  const auto pixels = page_state::button_item_pixels(dialog, id, 64, [&](DRAWITEMSTRUCT& item) {
    SendMessageW(dialog, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
  });
  return std::any_of(pixels.begin(), pixels.end(), [](COLORREF p) { return p != RGB(255, 255, 255); });
}

class LayoutDetailDialogs : public PageDialogTest {
 protected:
  LayoutDetailDialogs() : PageDialogTest(kPrinter) {}

  void style(const Body& body, const Prepare& prepare = {}) {
    open(kStyle, 116, body, [&](OEMDEV& r) {
      r.bNup = 1;
      r.nNup = 1;
      r.nOrientation = 1;
      r.nPageLayout = 0;
      r.byPosterPages = 1;
      if (prepare) prepare(r);
    });
  }
  // The booklet button is enabled by choosing booklet printing on the page.
  void booklet(const Body& body, const Prepare& prepare = {}) {
    platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
    bool opened = false;
    open_sheet_on(kBooklet.tab, kBooklet.page_template, [&](HWND, HWND page) {
      OEMDEV& r = sheet_page::record_of(page);
      r.nOrientation = 1;
      r.nBookletOrder = 1;
      r.bBookletBorder = 0;
      if (prepare) prepare(r);
      ASSERT_TRUE(script::select_text(GetDlgItem(page, 1286), u"Booklet"));
      ASSERT_EQ(r.nDuplex, 3);
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        if (d.template_id != 134) return;
        opened = true;
        platform::clear_message_box_calls();
        body(d.dialog, r);
      });
      ASSERT_TRUE(script::click(page, kBooklet.button));
      script::set_dialog_policy({});
    });
    EXPECT_TRUE(opened);
  }
  void position(const Body& body, const Prepare& prepare = {}) {
    open(kPosition, 163, body, [&](OEMDEV& r) {
      r.nPrintPosition = 0;
      if (prepare) prepare(r);
    });
  }
  void refuse(const char* feature, const char* option) {
    ASSERT_NO_FATAL_FAILURE(use_rules(std::string("format: constraints\nversion: Ver_Cst \"1\"\nrule: prohibit\ntarget: ") +
                                      feature + "\nvalue: " + feature + " = " + option +
                                      "\nwhen: Copies >= 0\ncstmsg: 10\n"));
  }
};

// The page orders follow the layout: two pages side by side in portrait,
// one above the other in landscape, the four grid orders from 4-up on; a
// poster hides them and the border line and shows the paste border.
TEST_F(LayoutDetailDialogs, StyleListsFollowTheLayout) {
  const std::vector<std::u16string> all{u"2 Pages per Sheet", u"4 Pages per Sheet", u"6 Pages per Sheet",
                                        u"9 Pages per Sheet", u"16 Pages per Sheet", u"Poster 2 x 2",
                                        u"Poster 3 x 3",      u"Poster 4 x 4"};
  style([&](HWND dialog, OEMDEV& r) {
    EXPECT_EQ(items(dialog, IDC_NUP_COMBO), all);
    EXPECT_EQ(selection(dialog, IDC_NUP_COMBO), 0);
    EXPECT_EQ(items(dialog, IDC_ORDER_COMBO), (std::vector<std::u16string>{u"Left to Right", u"Right to Left"}));
    EXPECT_EQ(items(dialog, IDC_BORDER_COMBO), (std::vector<std::u16string>{u"Frame", u"Dividing Line"}));
    for (int id : {1404, IDC_ORDER_COMBO, 1837, IDC_BORDER_COMBO}) EXPECT_TRUE(shown(dialog, id)) << id;
    EXPECT_FALSE(shown(dialog, IDC_PASTE));
    pick(dialog, IDC_NUP_COMBO, u"4 Pages per Sheet");
    EXPECT_EQ(r.nNup, 2);
    EXPECT_EQ(r.nPageLayout, 4) << "normalised into the grid orders";
    EXPECT_EQ(items(dialog, IDC_ORDER_COMBO).size(), 4u);
    EXPECT_EQ(selection(dialog, IDC_ORDER_COMBO), 0);
    pick(dialog, IDC_ORDER_COMBO, u"Upper Right, Down");
    EXPECT_EQ(r.nPageLayout, 7);
    pick(dialog, IDC_NUP_COMBO, u"Poster 3 x 3");
    EXPECT_EQ(r.nNup, 8);
    EXPECT_EQ(r.byPosterPages, 3);
    for (int id : {1404, IDC_ORDER_COMBO, 1837, IDC_BORDER_COMBO}) EXPECT_FALSE(shown(dialog, id)) << id;
    EXPECT_TRUE(shown(dialog, IDC_PASTE));
    ASSERT_TRUE(script::click(dialog, IDC_PASTE));
    EXPECT_EQ(r.nPosterMarginLine, 1);
    ASSERT_TRUE(script::click(dialog, IDOK));
  });
  style([&](HWND dialog, OEMDEV&) {
    EXPECT_EQ(items(dialog, IDC_ORDER_COMBO), (std::vector<std::u16string>{u"Top to Bottom", u"Bottom to Top"}));
    EXPECT_EQ(selection(dialog, IDC_ORDER_COMBO), 1) << "3 stays 3";
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  }, [](OEMDEV& r) {
    r.nOrientation = 2;
    r.nPageLayout = 3;
  });
}

// A model without posters lists 2-up to 16-up only.
TEST_F(LayoutDetailDialogs, NoPostersWithoutTheFeature) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    text = std::regex_replace(text, std::regex("\nPoster( *)= Enable"), "\nPoster$1= Disable");
  }));
  style([&](HWND dialog, OEMDEV&) {
    EXPECT_EQ(items(dialog, IDC_NUP_COMBO),
              (std::vector<std::u16string>{u"2 Pages per Sheet", u"4 Pages per Sheet", u"6 Pages per Sheet",
                                           u"9 Pages per Sheet", u"16 Pages per Sheet"}));
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// A refused 3 x 3 leaves pages per sheet, the poster pages and the order as
// they were; Cancel after accepted changes gives back every byte.
TEST_F(LayoutDetailDialogs, StyleRefusedAndCancelled) {
  ASSERT_NO_FATAL_FAILURE(refuse("Nup_op", "3x3"));
  style([&](HWND dialog, OEMDEV& r) {
    OEMDEV at_open{};
    std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
    pick(dialog, IDC_NUP_COMBO, u"Poster 3 x 3");
    EXPECT_EQ(r.nNup, 1);
    EXPECT_EQ(r.byPosterPages, 1);
    EXPECT_EQ(r.nPageLayout, 0);
    EXPECT_EQ(selection(dialog, IDC_NUP_COMBO), 0);
    EXPECT_FALSE(shown(dialog, IDC_PASTE));
    pick(dialog, IDC_NUP_COMBO, u"Poster 2 x 2");
    EXPECT_EQ(r.byPosterPages, 2);
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
    EXPECT_TRUE(same_bytes(at_open, r));
  });
}

// A page order the rules refuse is undone in the record and in its combo,
// which shows the order kept.
TEST_F(LayoutDetailDialogs, StyleRefusedOrderShowsTheKeptOne) {
  ASSERT_NO_FATAL_FAILURE(refuse("NupStyle", "RightToLeft"));
  style([&](HWND dialog, OEMDEV& r) {
    ASSERT_EQ(selection(dialog, IDC_ORDER_COMBO), 0);
    pick(dialog, IDC_ORDER_COMBO, u"Right to Left");
    EXPECT_EQ(r.nPageLayout, 0);
    EXPECT_EQ(selection(dialog, IDC_ORDER_COMBO), 0);
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// The border kind is offered only while the border is on; the check and
// the kind store at once, and a refused border puts the check back.
TEST_F(LayoutDetailDialogs, StyleBorderKindFollowsTheBorderCheck) {
  style(
      [&](HWND dialog, OEMDEV& r) {
        EXPECT_FALSE(enabled(dialog, IDC_BORDER_COMBO));
        ASSERT_TRUE(script::click(dialog, IDC_BORDER_CHECK));
        EXPECT_EQ(r.bNupBorder_ui, 1);
        EXPECT_TRUE(enabled(dialog, IDC_BORDER_COMBO));
        pick(dialog, IDC_BORDER_COMBO, u"Dividing Line");
        EXPECT_EQ(r.bPageBorder, 2);
        ASSERT_TRUE(script::click(dialog, IDC_BORDER_CHECK));
        EXPECT_EQ(r.bNupBorder_ui, 0);
        EXPECT_FALSE(enabled(dialog, IDC_BORDER_COMBO));
        ASSERT_TRUE(script::click(dialog, IDC_BORDER_CHECK));
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(r.bNupBorder_ui, 1);
        EXPECT_EQ(r.bPageBorder, 2);
      },
      [](OEMDEV& r) {
        r.bNupBorder_ui = 0;
        r.bPageBorder = 1;
      });
  ASSERT_NO_FATAL_FAILURE(refuse("BorderLine", "BorderLineOn"));
  style(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(script::click(dialog, IDC_BORDER_CHECK));
        EXPECT_EQ(r.bNupBorder_ui, 0);
        EXPECT_FALSE(checked(dialog, IDC_BORDER_CHECK));
        EXPECT_FALSE(enabled(dialog, IDC_BORDER_COMBO));
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) { r.bNupBorder_ui = 0; });
}

// A stored pages-per-sheet value no row has opens unselected and OK stays
// until one is chosen.
TEST_F(LayoutDetailDialogs, UnknownPagesPerSheetAsksForAChoice) {
  style(
      [&](HWND dialog, OEMDEV& r) {
        EXPECT_EQ(selection(dialog, IDC_NUP_COMBO), -1);
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NUP_COMBO));
        EXPECT_EQ(r.nNup, 6);
        pick(dialog, IDC_NUP_COMBO, u"9 Pages per Sheet");
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(r.nNup, 4);
      },
      [](OEMDEV& r) { r.nNup = 6; });
}

// The booklet rows follow the orientation; an order no row has opens
// normalised; a change and the border are stored, Cancel puts both back.
TEST_F(LayoutDetailDialogs, BookletFollowsTheOrientation) {
  booklet([&](HWND dialog, OEMDEV& r) {
    EXPECT_EQ(items(dialog, IDC_OPENING), (std::vector<std::u16string>{u"Left Binding", u"Right Binding"}));
    EXPECT_EQ(selection(dialog, IDC_OPENING), 0);
    pick(dialog, IDC_OPENING, u"Right Binding");
    EXPECT_EQ(r.nBookletOrder, 2);
    ASSERT_TRUE(script::click(dialog, IDC_BOOKLET_BORDER));
    EXPECT_EQ(r.bBookletBorder, 1);
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
    EXPECT_EQ(r.nBookletOrder, 1);
    EXPECT_EQ(r.bBookletBorder, 0);
  });
  booklet(
      [&](HWND dialog, OEMDEV& r) {
        EXPECT_EQ(items(dialog, IDC_OPENING), (std::vector<std::u16string>{u"Top Binding", u"Bottom Binding"}));
        EXPECT_EQ(r.nBookletOrder, 3);
        EXPECT_EQ(selection(dialog, IDC_OPENING), 0);
        pick(dialog, IDC_OPENING, u"Bottom Binding");
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(r.nBookletOrder, 4);
      },
      [](OEMDEV& r) {
        r.nOrientation = 2;
        r.nBookletOrder = 9;
      });
}

// A stored 3 checks no radio and draws no picture, and OK keeps it; the
// known positions draw theirs.
TEST_F(LayoutDetailDialogs, PositionUnknownValueKept) {
  position(
      [&](HWND dialog, OEMDEV& r) {
        for (int id : {IDC_TOP, IDC_CENTER, IDC_PRINT_POSITION_BACK}) EXPECT_FALSE(checked(dialog, id)) << id;
        EXPECT_FALSE(paints(dialog, IDC_PRINT_POSITION_PICTURE));
        EXPECT_TRUE(paints(dialog, 1897)) << "the arrow is always drawn";
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(r.nPrintPosition, 3);
      },
      [](OEMDEV& r) { r.nPrintPosition = 3; });
  EXPECT_EQ(PrintPositionPictureFor(0), (PrintPositionPicture{469, 470}));
  EXPECT_EQ(PrintPositionPictureFor(1), (PrintPositionPicture{1020, 1021}));
  EXPECT_EQ(PrintPositionPictureFor(2), (PrintPositionPicture{1022, 1023}));
  EXPECT_EQ(PrintPositionPictureFor(3), (PrintPositionPicture{0, 0}));
}

// Clicks store at once; Cancel after several restores the value at opening;
// a refused click puts the check marks back.
TEST_F(LayoutDetailDialogs, PositionClicksRefusalAndCancel) {
  position([&](HWND dialog, OEMDEV& r) {
    EXPECT_TRUE(checked(dialog, IDC_TOP));
    EXPECT_TRUE(paints(dialog, IDC_PRINT_POSITION_PICTURE));
    ASSERT_TRUE(script::click(dialog, IDC_CENTER));
    EXPECT_EQ(r.nPrintPosition, 1);
    ASSERT_TRUE(script::click(dialog, IDC_PRINT_POSITION_BACK));
    EXPECT_EQ(r.nPrintPosition, 2);
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
    EXPECT_EQ(r.nPrintPosition, 0);
  });
  ASSERT_NO_FATAL_FAILURE(refuse("PrintPosition", "PrnPos_Center"));
  position([&](HWND dialog, OEMDEV& r) {
    ASSERT_TRUE(script::click(dialog, IDC_CENTER));
    EXPECT_EQ(r.nPrintPosition, 0);
    EXPECT_TRUE(checked(dialog, IDC_TOP));
    EXPECT_FALSE(checked(dialog, IDC_CENTER));
    ASSERT_TRUE(script::click(dialog, IDC_PRINT_POSITION_BACK));
    ASSERT_TRUE(script::click(dialog, IDOK));
    EXPECT_EQ(r.nPrintPosition, 2);
  });
}

// Each radio stores its own position, Top too after another was chosen;
// the dialog's Help button opens its topic.
TEST_F(LayoutDetailDialogs, PositionEachRadioAndHelp) {
  position([&](HWND dialog, OEMDEV& r) {
    const struct {
      int radio;
      BYTE value;
    } clicks[] = {{IDC_CENTER, 1}, {IDC_TOP, 0}, {IDC_PRINT_POSITION_BACK, 2}, {IDC_TOP, 0}};
    for (const auto& c : clicks) {
      SCOPED_TRACE(c.radio);
      ASSERT_TRUE(script::click(dialog, c.radio));
      EXPECT_EQ(r.nPrintPosition, c.value);
      EXPECT_TRUE(checked(dialog, c.radio));
    }
    platform::clear_help_calls();
    ASSERT_TRUE(script::click(dialog, IDHELP));
    const auto help = platform::help_calls();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(help[0].data, 9300u);
    ASSERT_TRUE(script::click(dialog, IDOK));
    EXPECT_EQ(r.nPrintPosition, 0);
  });
}

// A position chosen and kept with OK is a change of the sheet's settings:
// Apply comes on. Cancel leaves the sheet as unchanged as it was.
TEST_F(LayoutDetailDialogs, PositionOkTurnsApplyOnCancelDoesNot) {
  open_sheet_on(kPosition.tab, kPosition.page_template, [&](HWND sheet, HWND page) {
    sheet_page::record_of(page).nPrintPosition = 0;
    ASSERT_FALSE(sheet_page::apply_enabled(sheet));
    for (const int close : {IDCANCEL, IDOK}) {
      SCOPED_TRACE(close);
      bool opened = false;
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        if (d.template_id != 163) return;
        opened = true;
        EXPECT_TRUE(script::click(d.dialog, IDC_CENTER));
        EXPECT_TRUE(script::click(d.dialog, close));
      });
      ASSERT_TRUE(script::click(page, kPosition.button));
      script::set_dialog_policy({});
      EXPECT_TRUE(opened);
      EXPECT_EQ(sheet_page::apply_enabled(sheet), close == IDOK);
      EXPECT_EQ(sheet_page::record_of(page).nPrintPosition, close == IDOK ? 1 : 0);
    }
  });
}

// Every row value of every list lands on a cell inside its strip.
TEST_F(LayoutDetailDialogs, EveryRowInsideItsStrip) {
  HMODULE images = LoadLibraryW(u"imageres.so");
  ASSERT_TRUE(images);
  const auto cells = [&](int id) {
    UniqueHBitmap bitmap(static_cast<HBITMAP>(LoadImageW(images, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0)));
    BITMAP info{};
    if (!bitmap.get() || !GetObjectW(bitmap.get(), sizeof info, &info)) return 0;
    return static_cast<int>(info.bmHeight / 32);
  };
  const int nup_cells = cells(6050), order_cells = cells(5191), border_cells = cells(1008);
  EXPECT_EQ(cells(6051), nup_cells);
  EXPECT_EQ(cells(5190), order_cells);
  ModelInfo model{};
  for (int booklet_by_driver : {0, 1})
    for (BYTE orientation : {1, 2})
      for (BYTE duplex : {1, 3})
        for (BYTE on : {0, 1})
          for (BYTE nup = 0; nup <= 9; ++nup) {
            SCOPED_TRACE(testing::Message() << int(orientation) << " " << int(duplex) << " " << int(on) << " "
                                            << int(nup));
            OEMDEV r{};
            r.sizPaper.cx.set(2100);
            r.sizPaper.cy.set(2970);
            r.nOrientation = orientation;
            r.nDuplex = duplex;
            r.bNup = on;
            r.nNup = nup;
            model.fsBookletPrint = booklet_by_driver;
            for (bool grids : {false, true}) {
              const int c = NupRowCell(r, nup, grids);
              EXPECT_TRUE(c >= 0 && c < nup_cells) << c;
            }
            for (int order = 0; order <= 7; ++order) {
              const int c = PageOrderCell(r, order);
              EXPECT_TRUE(c >= -1 && c < order_cells) << c;
            }
            for (int kind : {1, 2}) {
              const int c = BorderKindCell(r, model, kind);
              EXPECT_TRUE(c >= 0 && c < border_cells) << c;
            }
          }
  // The far ends: 16-up and the poster rows in landscape with the grids
  // listed, the grid orders of 6-up.
  OEMDEV r{};
  r.sizPaper.cx.set(2100);
  r.sizPaper.cy.set(2970);
  r.nOrientation = 2;
  r.bNup = 1;
  r.nNup = 3;
  EXPECT_EQ(NupRowCell(r, 5, true), 11);
  EXPECT_EQ(NupRowCell(r, 9, true), 27);
  EXPECT_EQ(NupRowCell(r, 9, false), 21);
  EXPECT_EQ(PageOrderCell(r, 7), 11);
  EXPECT_EQ(PageOrderCell(r, 5), 9);
  r.nNup = 2;
  EXPECT_EQ(PageOrderCell(r, 7), 10);
  r.nNup = 1;
  r.nOrientation = 1;
  EXPECT_EQ(PageOrderCell(r, 1), 3);
  r.bNup = 0;
  EXPECT_EQ(PageOrderCell(r, 1), -1) << "no order is drawn without N-up";
  FreeLibrary(images);
}

}  // namespace
