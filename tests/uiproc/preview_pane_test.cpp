// The preview pane's common handling: the status grid's cells and tips, a
// cell picture's place, the toggle button's caption, scrolling, the preview
// subclass records, and the web page button with the addresses it opens.
#include "sheet_printer_fixture.h"

#include <devproc_binding.h>
#include <paper_preview.h>
#include <preview_pane.h>
#include <status_grid.h>
#include <tooltips.h>
#include <ui_text_tables.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/shell.h>
#include <platform/snapshot.h>
#include <platform/text.h>
#include <platform/utf8.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using Pictures = std::vector<std::pair<int, int>>;

const StatusCell* cell_at(const std::vector<StatusCell>& cells, int row, int column) {
  for (const StatusCell& c : cells)
    if (c.row == row && c.column == column) return &c;
  return nullptr;
}
Pictures pictures_of(const StatusCell& c) {
  Pictures out;
  for (const StatusPicture& p : c.pictures) out.emplace_back(p.image, p.mask);
  return out;
}

TEST(StatusGrid, CellsBySwitchAndSetting) {
  ModelInfo none{};
  OEMDEV r{};
  StatusGridInput in;
  in.record = &r;
  in.model = &none;
  // Without any switch only the cover and colour cells show.
  auto cells = ComposeStatusGrid(in);
  ASSERT_EQ(cells.size(), 3u);  // covers, watermark rule, colour
  EXPECT_TRUE(cell_at(cells, 1, 0));
  EXPECT_TRUE(cell_at(cells, 2, 0));
  EXPECT_EQ(cell_at(cells, 1, 3)->slots, std::vector<int32_t>{150});

  ModelInfo m{};
  m.fsJobRetention = 1, m.fsTandem = 1, m.fsFolding = 1, m.fsCenterStaple = 1, m.fsTrim = 1, m.fsOverlay = 1;
  m.fsOverlay_DlgType = 2, m.fsSeparatePagePrint = 1, m.fsOHP_Interleave = 1, m.fsImageShift = 1;
  in.model = &m;
  r.bTandem = 1, r.nOutputMethod = 3;
  r.bFolding = 1, r.nFoldingMode = 15, r.bTrim = 1;
  r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 2, r.bWmk = 1;
  r.bFrontCover = 1, r.nFrontCoverMode = 2, r.bBackCover = 1, r.nBackCoverMode = 4;
  r.CoverPrinter.bSeparator = 1, r.CoverPrinter.nSeparatorMode = 3;
  r.bOHP = 1, r.nOHPMode = 2;
  r.nColorMode = 1, r.nColorMatch = 8;
  cells = ComposeStatusGrid(in);
  const StatusCell* output = cell_at(cells, 0, 0);
  ASSERT_TRUE(output);
  EXPECT_EQ(pictures_of(*output), (Pictures{{813, 814}, {803, 804}, {811, 812}}));
  EXPECT_EQ(output->slots, (std::vector<int32_t>{4, 7}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 0, 4)), (Pictures{{855, 856}}));
  EXPECT_EQ(cell_at(cells, 0, 4)->slots, (std::vector<int32_t>{65, 80, 91}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 0)), (Pictures{{867, 868}, {873, 874}, {879, 880}}));
  EXPECT_EQ(cell_at(cells, 1, 0)->slots, (std::vector<int32_t>{106, 109}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 1)), (Pictures{{889, 890}}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 2)), (Pictures{{900, 898}}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 3)), (Pictures{{11120, 11121}}));
  EXPECT_EQ(cell_at(cells, 1, 3)->slots, std::vector<int32_t>{244});
  EXPECT_EQ(pictures_of(*cell_at(cells, 2, 0)), (Pictures{{934, 935}}));
  EXPECT_EQ(cell_at(cells, 2, 0)->slots, std::vector<int32_t>{188});
  EXPECT_EQ(pictures_of(*cell_at(cells, 0, 1)), (Pictures{{817, 818}}));

  // A booklet hides the watermark on a booklet model, but not in a
  // stand-by context; the form-creation state wins over the output method.
  m.fsBookletPrint = 1, r.nDuplex = 3, r.nOverlay_Switch_op = 0;
  cells = ComposeStatusGrid(in);
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 3)), (Pictures{{11116, 11117}}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 0, 0)), (Pictures{{801, 802}}));
  in.standby = true;
  EXPECT_EQ(pictures_of(*cell_at(ComposeStatusGrid(in), 1, 3)), (Pictures{{11122, 11123}}));
  // A colour-matching value beyond the table takes the default row.
  r.nColorMatch = 200, r.nColorMode = 0;
  EXPECT_EQ(pictures_of(*cell_at(ComposeStatusGrid(in), 2, 0)), (Pictures{{910, 911}}));
}

TEST(StatusGrid, CellRectsAndPicturePlaces) {
  const RECT item{0, 0, 206, 96};  // inner 200 x 90: cells 40 x 30
  EXPECT_EQ(StatusCellRect(item, 0, 0).left, 3);
  const RECT c = StatusCellRect(item, 2, 4);
  EXPECT_EQ(c.left, 3 + 160);
  EXPECT_EQ(c.top, 3 + 60);
  EXPECT_EQ(c.right - c.left, 40);
  // A small picture sits at the cell's top-left corner, uncentred.
  RECT at = CellBitmapRect(c, {20, 10});
  EXPECT_EQ(at.left, c.left);
  EXPECT_EQ(at.top, c.top);
  EXPECT_EQ(at.right - at.left, 20);
  // A larger one is scaled by the smaller ratio and centred.
  at = CellBitmapRect(c, {80, 30});  // ratio 0.5: 40 x 15
  EXPECT_EQ(at.right - at.left, 40);
  EXPECT_EQ(at.bottom - at.top, 15);
  EXPECT_EQ(at.top, c.top + 15 - 7);
}

TEST(WebPageAddress, OnlyHostsAndLiterals) {
  const struct {
    const char* address;
    bool ok;
  } cases[] = {
      {"192.168.1.20", true},     {"[fe80::1]", true},       {"[2001:db8::10.0.0.1]", true},
      {"printer-3.office.example", true}, {"PRN01", true},  {"host/path", false},
      {"host:8080", false},       {"fe80::1", false},        {"[fe80::1", false},
      {"", false},                {"a b", false},            {"evil.example/x?y", false},
      {"-x", false},              {"[::g]", false},          {"user@host", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebPageAddress(c.address), c.ok) << c.address;
  EXPECT_TRUE(IsWebPageAddress("999.1.1.1"));  // a host name by its letters, as the shell sees it
}

TEST(PreviewControl, ByPage) {
  EXPECT_EQ(GetPreviewCtrl(100), 1235);
  EXPECT_EQ(GetPreviewCtrl(2288), 1235);
  EXPECT_EQ(GetPreviewCtrl(107), 1104);
  EXPECT_EQ(GetPreviewCtrl(2531), 1236);
  EXPECT_EQ(GetPreviewCtrl(103), 0);
}

INT_PTR CALLBACK page_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class PreviewPage : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    fixture_.reset(LoadLibraryW(platform::to_utf16(DIALOG_FIXTURE_MODULE).c_str()));
    ASSERT_TRUE(fixture_.get());
    platform::set_shell_execute_policy([](const platform::ShellExecuteCall&) { return INT_PTR(42); });
    platform::clear_shell_execute_calls();
  }
  void TearDown() override {
    for (HWND d : dialogs_) DestroyWindow(d);
    platform::set_shell_execute_policy({});
    SheetPrinterTest::TearDown();
  }
  PageWorkData& work() { return doc_->doc.WorkData; }

  // The tips the status grid of page d registers when drawn.
  static std::vector<std::u16string> grid_tips(HWND d) {
    std::vector<std::u16string> tips;
    HWND tooltip = CreateToolTipWnd(d);
    EXPECT_TRUE(tooltip);
    if (!tooltip) return tips;
    RECT item{};
    GetClientRect(GetDlgItem(d, 1123), &item);
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    UniqueHBitmap canvas(CreateCompatibleBitmap(dc.get(), item.right, item.bottom));
    {
      SelectedObject selected(dc.get(), canvas.get());
      DrawStatusIconGrid(dc.get(), &item, d, tooltip);
    }
    if (const auto state = platform::tooltip_state(tooltip))
      for (const auto& tool : state->tools) tips.push_back(tool.text);
    DestroyWindow(tooltip);
    return tips;
  }

  // A page opened as the document pages open: its user data the sheet, then
  // the common handler's WM_INITDIALOG.
  HWND open(int page, int template_id = 9201) {
    HWND d = CreateDialogParamW(fixture_.get(), MAKEINTRESOURCEW(static_cast<WORD>(template_id)), nullptr, page_proc,
                                0);
    EXPECT_TRUE(d);
    SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(&page_));
    CmnPageHandler(page, d, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&page_));
    dialogs_.push_back(d);
    return d;
  }
  std::u16string caption(HWND d) {
    WCHAR text[64] = {};
    GetDlgItemTextW(d, 1130, text, 64);
    return text;
  }
  static std::u16string table_text(const char* key) {
    for (const DispStringItem& row : ui_text::Property_0)
      if (std::strcmp(row.szKeyword, key) == 0) return std::u16string(row.szText);
    return u"?";
  }
  void click(int page, HWND d, int id) { CmnPageHandler(page, d, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  UniqueHModule fixture_;
  std::vector<HWND> dialogs_;
};

TEST_F(PreviewPage, ToggleCaptionNamesTheOtherView) {
  ASSERT_NE(table_text("ViewPaper"), table_text("ViewPrinter"));
  HWND basic = open(100);
  HWND quality = open(2531, 9202);
  NMHDR active{nullptr, 0, PSN_SETACTIVE};
  CmnPageHandler(100, basic, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  EXPECT_EQ(caption(basic), table_text("ViewPrinter"));
  click(100, basic, 1130);
  EXPECT_EQ(work().bPreviewPrinterView, 1u);
  EXPECT_EQ(caption(basic), table_text("ViewPaper"));
  // The other page takes the shared flag when it becomes active.
  CmnPageHandler(2531, quality, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  EXPECT_EQ(caption(quality), table_text("ViewQuality"));
  click(2531, quality, 1130);
  EXPECT_EQ(caption(quality), table_text("ViewPrinter"));
  CmnPageHandler(100, basic, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  EXPECT_EQ(caption(basic), table_text("ViewPrinter"));
  // A notification code other than 0 in the high word does nothing.
  CmnPageHandler(100, basic, WM_COMMAND, MAKEWPARAM(1130, BN_SETFOCUS), 0);
  EXPECT_EQ(work().bPreviewPrinterView, 0u);
}

TEST_F(PreviewPage, ScrollingByLinePageThumbAndEnds) {
  HWND d = open(100);
  ASSERT_EQ(work().cPreviewSubclass, 1u);
  HWND preview = GetDlgItem(d, 1235);
  SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 200, 50, 0, 0};
  SetScrollInfo(preview, SB_HORZ, &range, FALSE);
  const auto scroll = [&](WORD code, WORD thumb = 0) {
    SendMessageW(preview, WM_HSCROLL, MAKEWPARAM(code, thumb), 0);
    return GetScrollPos(preview, SB_HORZ);
  };
  EXPECT_EQ(scroll(SB_LINERIGHT), 10);
  EXPECT_EQ(scroll(SB_PAGERIGHT), 60);
  EXPECT_EQ(scroll(SB_LINELEFT), 50);
  EXPECT_EQ(scroll(SB_THUMBTRACK, 120), 120);
  EXPECT_EQ(scroll(SB_RIGHT), 150);
  EXPECT_EQ(scroll(SB_PAGERIGHT), 150);  // at most the maximum less the page
  EXPECT_EQ(scroll(SB_LEFT), 0);
  EXPECT_EQ(scroll(SB_PAGELEFT), 0);
  EXPECT_EQ(scroll(SB_ENDSCROLL), 0);
  EXPECT_EQ(work().nPreviewScrollX, 0);
  EXPECT_EQ(work().bPreviewScrollSet, 1u);
  SendMessageW(preview, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);  // no vertical range: stays 0
  EXPECT_EQ(work().nPreviewScrollY, 0);
  // The toggle resets the range and disables the control.
  scroll(SB_THUMBPOSITION, 80);
  click(100, d, 1130);
  SCROLLINFO after{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(preview, SB_HORZ, &after);
  EXPECT_EQ(after.nMax, 0);
  EXPECT_EQ(after.nPos, 0);
  EXPECT_FALSE(IsWindowEnabled(preview));
}

TEST_F(PreviewPage, ThirtyOneSubclassesAtMost) {
  for (int i = 0; i < 32; ++i) open(100);
  EXPECT_EQ(work().cPreviewSubclass, 31u);
  HWND last = dialogs_.back();
  EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(last, 1235), GWLP_WNDPROC) ==
                reinterpret_cast<LONG_PTR>(&PreviewScrollProc),
            false);
  // A page without a preview control adds none.
  work().cPreviewSubclass = 0;
  open(103);
  EXPECT_EQ(work().cPreviewSubclass, 0u);
}

TEST_F(PreviewPage, WebButtonOpensOnlyPlainAddresses) {
  const struct {
    const char* address;
    const char* url;  // nullptr: nothing opened
  } cases[] = {
      {"192.168.10.7", "http://192.168.10.7/"},
      {"[fe80::12]", "http://[fe80::12]/"},
      {"prn-7.office.example", "http://prn-7.office.example/"},
      {"host/path", nullptr},
      {"", nullptr},
      // An IPv6 literal loses its zone and gets its brackets.
      {"fe80::1%4", "http://[fe80::1]/"},
      {"[fe80::1%4]", "http://[fe80::1]/"},
      {"a@b", nullptr},
      {"h/x", nullptr},
      {"fe80::1%4/x", "http://[fe80::1]/"},  // the zone and what follows it are dropped
      {"printer.example:8080", nullptr},
  };
  HWND d = open(100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    std::memset(work().szDeviceAddress, 0, sizeof work().szDeviceAddress);
    std::strcpy(work().szDeviceAddress, c.address);
    platform::clear_shell_execute_calls();
    click(100, d, 1201);
    const auto calls = platform::shell_execute_calls();
    ASSERT_EQ(calls.size(), c.url ? 1u : 0u);
    if (c.url) EXPECT_EQ(calls[0].url, c.url);
    ShowDevWebButton(d, &page_);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, 1201)) != FALSE, c.address[0] != '\0');
  }
}

TEST_F(PreviewPage, AddressLookedUpOncePerSheet) {
  std::strcpy(work().szDeviceAddress, "kept");
  work().bAddressLookedUp = 1;
  open(100);
  EXPECT_STREQ(work().szDeviceAddress, "kept");
  work().bAddressLookedUp = 0;
  open(100);
  EXPECT_EQ(work().bAddressLookedUp, 1u);
  EXPECT_STRNE(work().szDeviceAddress, "kept");  // no printer: looked up and found empty
}

TEST_F(PreviewPage, StatusGridRegistersEveryCellsTip) {
  HWND d = open(100);
  model().fsJobRetention = 1;
  model().fsImageShift = 1;
  StatusGridInput in;
  in.record = Sheet_GetOEMDev(&page_);
  in.model = &model();
  EXPECT_EQ(grid_tips(d).size(), ComposeStatusGrid(in).size());
}

// Each on/off cell's tip says what the record holds, for either state.
TEST_F(PreviewPage, StatusGridTipsSayTheRecordsSetting) {
  HWND d = open(100);
  model().fsImageShift = 1;
  model().fsChapter = 1;
  model().fsDivideOutput = 1;
  OEMDEV& r = *Sheet_GetOEMDev(&page_);
  for (const BYTE on : {0, 1}) {
    SCOPED_TRACE(on ? "on" : "off");
    r.bImgShift = on, r.bChapterMode = on, r.bPageLoop = on;
    const std::vector<std::u16string> tips = grid_tips(d);
    for (std::u16string_view setting : {u"Image Shift", u"Chapters", u"Divide Output"}) {
      const std::u16string tip = std::u16string(setting) + (on ? u": On" : u": Off");
      EXPECT_NE(std::find(tips.begin(), tips.end(), tip), tips.end()) << platform::to_utf8(tip);
    }
  }
}

// The pane drawn through the real imageres: the paper's white shows in the
// sheet, the label's white at the top, the frame's shadow at the corner.
// With PRINTHOST_PREVIEW_PNGS set to a folder the pictures are written there.
TEST_F(PreviewPage, PanesDrawnWithTheLibrarysPictures) {
  HWND d = open(100);
  const RECT item{0, 0, 230, 300};
  const char* png_dir = std::getenv("PRINTHOST_PREVIEW_PNGS");
  const auto draw = [&](const char* name, auto paint) {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    UniqueHBitmap canvas(CreateBitmap(item.right, item.bottom, 1, 32, nullptr));  // a colour screen's
    {
      SelectedObject selected(dc.get(), canvas.get());
      paint(dc.get());
      if (png_dir) EXPECT_TRUE(platform::snapshot_dc(dc.get(), std::filesystem::path(png_dir) / name));
    }
    return platform::bitmap_pixels(canvas.get());
  };
  const auto count = [](const platform::Pixels& p, uint32_t colour, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += (p.at(x, y) & 0xFFFFFF) == colour;
    return n;
  };
  live_.nOrientation = 1;
  live_.nPaperSize.set(9);
  live_.sizPaper.cx.set(2100);
  live_.sizPaper.cy.set(2970);
  live_.nOutPaperSize.set(357);
  live_.nCopies.set(3);
  live_.bScaleAuto = 1;
  const struct {
    const char* name;
    void (*set)(OEMDEV&);
  } cases[] = {
      {"preview-4up.png", [](OEMDEV& r) { r.bNup = 1, r.nNup = 2, r.nPageLayout = 4, r.bNupBorder_ui = 1, r.bPageBorder = 1; }},
      {"preview-booklet.png", [](OEMDEV& r) { r.bNup = 0, r.nDuplex = 3, r.nBinding = 15, r.bStaple = 1; }},
      {"preview-poster.png", [](OEMDEV& r) { r.nDuplex = 0, r.bStaple = 0, r.bNup = 1, r.nNup = 7, r.nPosterMarginLine = 1; }},
      {"preview-watermark.png", [](OEMDEV& r) {
         r.bNup = 0, r.bWmk = 1, r.WmkInfo.nAngle.set(45), r.WmkInfo.crColor.set(0x0000C0);
         r.bPunch = 1, r.nPunchNum = 1, r.nBinding = 15, r.nDuplex = 2;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(live_);
    const OEMDEV before = live_;
    work().PreviewOverride.nOrientation = {1, 2};  // drawn landscape, restored after
    const auto p = draw(c.name, [&](HDC dc) { DrawPreviewPane(100, d, dc, &item, &page_); });
    work().PreviewOverride.nOrientation = {};
    EXPECT_EQ(std::memcmp(&before, &live_, sizeof before), 0);
    EXPECT_GT(count(p, 0xFFFFFF, {4, 4, 226, 40}), 20);       // the label
    EXPECT_GT(count(p, 0xFFFFFF, {40, 100, 190, 250}), 2000); // the sheet's paper
  }
  live_.nColorMode = 2, live_.nColorMatch = 3, live_.nSelectTwoColors = 1;
  const auto q = draw("preview-quality.png", [&](HDC dc) { DrawPreviewPane(2531, d, dc, &item, &page_); });
  EXPECT_LT(count(q, 0xFFFFFF, {43, 82, 187, 217}), 144 * 135 / 2);  // the sample covers the middle
  model().fsJobRetention = 1, model().fsImageShift = 1, model().fsFolding = 1;
  const RECT grid{0, 0, 210, 110};
  HWND tooltip = CreateToolTipWnd(d);
  draw("status-grid.png", [&](HDC dc) { DrawStatusIconGrid(dc, &grid, d, tooltip); });
}

// Pages 102 and 107 show the printer view whatever the sheet's flag; other
// pages show the paper picture while the flag is clear.
TEST_F(PreviewPage, PrinterPagesAlwaysShowThePrinterView) {
  ASSERT_TRUE(devproc_calls().DrawPrinterView);
  HWND d = open(100);
  const RECT item{0, 0, 230, 300};
  const auto draw = [&](int page) {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    UniqueHBitmap canvas(CreateBitmap(item.right, item.bottom, 1, 32, nullptr));
    {
      SelectedObject selected(dc.get(), canvas.get());
      const RECT all{0, 0, item.right, item.bottom};
      FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      DrawPreviewPane(page, d, dc.get(), &item, &page_);
    }
    return platform::bitmap_pixels(canvas.get()).argb;
  };
  work().bPreviewPrinterView = 0;
  const auto printer_flag_clear = draw(102);
  const auto paper = draw(100);
  work().bPreviewPrinterView = 1;
  EXPECT_EQ(draw(102), printer_flag_clear);
  EXPECT_NE(printer_flag_clear, paper);
  EXPECT_NE(draw(100), paper);  // the printer view now
}

}  // namespace
