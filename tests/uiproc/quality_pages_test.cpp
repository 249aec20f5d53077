// The Quality pages on the real document sheet: the monochrome page the
// sheet shows (2531) and the colour page (105), added to the same sheet over
// the same context as a test page. psuiplug's sheet of a printer of the test
// root over the real uiproc, with the stand-in for devproc.
#include "document_sheet_fixture.h"
#include "page_state.h"

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/option_rows.h>
#include <common/records/sheet_context.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/driver_sheet.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/script.h>
#include <platform/security.h>
#include <platform/snapshot.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/text.h>
#include <platform/users.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace script = platform::script;
using platform::DriverSheet;
using platform::DriverSheetKind;

constexpr char16_t kPrinter[] = u"Quality Printer";
constexpr int kQualityTab = 5;

using namespace sheet_page;

class QualityPages : public DocumentSheetTest {
 protected:
  QualityPages() : DocumentSheetTest(kPrinter) {}

  // Opens the document sheet on the Quality page (2531); with colour, the
  // colour page 105 is added over the same context and made current.
  void run(const std::function<void(HWND sheet, HWND page)>& body, bool colour = false,
           const char16_t* printer = kPrinter) {
    open_sheet_on(kQualityTab, 2531, [&](HWND sheet, HWND page) {
      if (colour) {
        PROPSHEETPAGEW psp = *sheet_of(page);
        psp.pszTemplate = MAKEINTRESOURCEW(105);
        psp.dwFlags |= PSP_USETITLE;
        psp.pszTitle = u"Colour Quality";
        HMODULE uiproc = GetModuleHandleW(u"uiproc.so");
        ASSERT_TRUE(uiproc);
        psp.pfnDlgProc = reinterpret_cast<DLGPROC>(GetProcAddress(uiproc, "Prc_DocQualityProc"));
        ASSERT_TRUE(psp.pfnDlgProc);
        HPROPSHEETPAGE added = CreatePropertySheetPageW(&psp);
        ASSERT_TRUE(added);
        ASSERT_TRUE(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(added)));
        HWND tab = script::find_control(sheet, kSheetTabId);
        const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
        ASSERT_TRUE(script::select_index(tab, count - 1));
        page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_EQ(GetDlgCtrlID(page), 105);
      }
      body(sheet, page);
    }, nullptr, printer);
  }
};

// A model without ICM and Custom colour-matching rows and with one
// resolution: both pages hide "Setting..." with its icon, the colour page
// moves the colour-matching label, icon and list down to end where the
// button ended, and the resolution label and combo are disabled.
TEST_F(QualityPages, ModelWithoutIcmRowsOrResolutionChoice) {
  RECT button{};
  run(
      [&](HWND, HWND page) {
        button = rect_of(page, 1007);  // as the template has it: nothing moved on this model
      },
      true);
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    for (const char* row : {"Color_ICM ", "Color_Custom ", "1200dpi_3 ", "1200dpi_2 ", "1200dpi_1 ", "1200dpi_8bit ",
                            "600dpi_4bit ", "600dpi_1bit "})
      erase_line(text, row);
  }));
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    run(
        [&](HWND, HWND page) {
          EXPECT_FALSE(visible(page, 1007));
          EXPECT_FALSE(visible(page, 1119));
          EXPECT_EQ(SendDlgItemMessageW(page, 1013, CB_GETCOUNT, 0, 0), 1);
          EXPECT_FALSE(enabled(page, 1013));
          EXPECT_FALSE(enabled(page, 1165));
          if (colour) EXPECT_EQ(rect_of(page, 1028).bottom, button.bottom);
        },
        colour);
  }
}

// A printer of the monochrome driver ("... Mono"): the colour page shows
// its colour-mode controls disabled.
TEST_F(QualityPages, MonochromeDriverDisablesTheColourMode) {
  ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(u"tarvin 6275 Mono"));
  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Quality Mono", u"tarvin 6275 Mono"));
  run(
      [&](HWND, HWND page) {
        for (int id : {1832, 1833, 1834, 1835}) EXPECT_FALSE(enabled(page, id)) << id;
        EXPECT_FALSE(visible(page, 2220));
        EXPECT_TRUE(enabled(page, 1013));
      },
      true, u"Quality Mono");
  run([&](HWND, HWND page) { EXPECT_TRUE(enabled(page, 1833)); }, true);
}

// Default where only the colour details differ from the defaults copies
// them without calling the sheet changed.
// A colour matching that Default puts back is a change, also on the colour
// page, which copies the colour matching with the details.
TEST_F(QualityPages, DefaultCopiesTheDetailsWithoutAChange) {
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    run(
        [&](HWND sheet, HWND page) {
          OEMDEV& r = record_of(page);
          const ColorObjectSettings image = r.ColorImage;
          const BYTE match = r.nColorMatch;
          r.ColorImage.nScreen = static_cast<BYTE>(image.nScreen + 1);
          ASSERT_TRUE(script::click(page, 1032));
          EXPECT_EQ(r.ColorImage.nScreen, image.nScreen);
          EXPECT_FALSE(apply_enabled(sheet));
          r.nColorMatch = static_cast<BYTE>(match + 1);
          ASSERT_TRUE(script::click(page, 1032));
          EXPECT_EQ(r.nColorMatch, match);
          EXPECT_TRUE(apply_enabled(sheet));
        },
        colour);
  }
}

// Default puts back the colour details the colour dialogs edit without
// calling the sheet changed: on either page the three objects' settings, on
// the colour page also the matching, the profiles and their choices; the
// monochrome page leaves those as they are.
TEST_F(QualityPages, DefaultPutsBackTheColourDetails) {
  struct Detail {
    const char* name;
    size_t offset, size;
    bool colour_only;
  };
#define DETAIL(member, colour_only) Detail{#member, offsetof(OEMDEV, member), sizeof(OEMDEV::member), colour_only}
  const Detail details[] = {
      DETAIL(ColorImage, false),       DETAIL(ColorChar, false),         DETAIL(ColorGraphics, false),
      DETAIL(nColorGraphics, true),    DETAIL(ColorICM, true),           DETAIL(nCommonRGBColor, true),
      DETAIL(nImageRGBColor, true),    DETAIL(nCharRGBColor, true),      DETAIL(nGraphicsRGBColor, true),
      DETAIL(CharRGBSc, true),         DETAIL(ImageRGBSc, true),         DETAIL(GraphRGBSc, true),
      DETAIL(CharDestSc, true),        DETAIL(ImageDestSc, true),        DETAIL(GraphDestSc, true),
      DETAIL(SimProfile, true),        DETAIL(DestProfile, true),        DETAIL(nCharDestColor, true),
      DETAIL(nImageDestColor, true),   DETAIL(nGraphDestColor, true),    DETAIL(nSimProfileMode, true),
      DETAIL(nDestProfileMode, true),  DETAIL(bMatchPaperColor, true),   DETAIL(nSimCMYKGray, true),
  };
#undef DETAIL
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    run(
        [&](HWND sheet, HWND page) {
          OEMDEV& r = record_of(page);
          const auto d = std::make_unique<OEMDEV>(r);  // a new printer's record holds the defaults
          auto* bytes = reinterpret_cast<unsigned char*>(&r);
          const auto* defaults = reinterpret_cast<const unsigned char*>(d.get());
          // The last byte of each: a profile's name ends in zeros.
          for (const Detail& f : details) bytes[f.offset + f.size - 1] ^= 0x5A;
          ASSERT_TRUE(script::click(page, 1032));
          for (const Detail& f : details) {
            const bool back = std::memcmp(bytes + f.offset, defaults + f.offset, f.size) == 0;
            EXPECT_EQ(back, colour || !f.colour_only) << f.name;
          }
          EXPECT_FALSE(apply_enabled(sheet));
        },
        colour);
  }
}

// The issue's user: 1200 dpi, toner save, coarse pattern, Photo, print with
// black on "Text". Every change lands in the record at once, with the public
// DEVMODE, the fitted sizes of the watermark (off: the requested size) and
// the sheet's changed state.
TEST_F(QualityPages, MonochromePageStoresEachChange) {
  run([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    const auto d = std::make_unique<OEMDEV>(r);  // a new printer's record holds the defaults
    EXPECT_FALSE(apply_enabled(sheet));
    EXPECT_EQ(selection(page, 1013), index_of(page, 1013, u"600 dpi (8-bit)"));
    r.WmkInfo.wSize.set(33);
    pick(page, 1013, u"1200 dpi (Normal)");
    EXPECT_EQ(r.byResolution, 1);
    EXPECT_EQ(r.nResoH.get(), 1200);
    EXPECT_EQ(r.nResoV.get(), 1200);
    EXPECT_EQ(r.nBitsPixel.get(), 24);
    const DEVMODEW* dm = Sheet_GetPublicDM(sheet_of(page));
    ASSERT_TRUE(dm);
    EXPECT_EQ(dm->dmPrintQuality, 1200);
    EXPECT_EQ(dm->dmYResolution, 1200);
    const PageWorkData* work = Sheet_GetWorkData(sheet_of(page));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(work->WatermarkFittedSizes[i], 33) << i;
    EXPECT_EQ(work->WatermarkFittedSizes[7], 0);
    EXPECT_TRUE(apply_enabled(sheet));

    ASSERT_TRUE(script::click(page, 1009));
    EXPECT_EQ(r.bTonerSave, 1);
    pick(page, 1307, u"Fine");
    EXPECT_EQ(r.nColorPattern, 0);
    pick(page, 1028, u"Photo");
    EXPECT_EQ(r.nColorMatch, 2);
    EXPECT_EQ(r.ColorICM.nMethod, 1);
    EXPECT_FALSE(enabled(page, 2356));
    ASSERT_TRUE(script::click(page, 2355));
    EXPECT_EQ(r.bPrintBlack, 1);
    EXPECT_TRUE(enabled(page, 2356));
    pick(page, 2356, u"All");
    EXPECT_EQ(r.nPrintBlack, 1);
    // Default takes the counted fields back.
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_EQ(r.byResolution, d->byResolution);
    EXPECT_EQ(r.nResoH.get(), d->nResoH.get());
    EXPECT_EQ(r.bTonerSave, d->bTonerSave);
    EXPECT_EQ(r.nColorPattern, d->nColorPattern);
    EXPECT_EQ(r.nColorMatch, d->nColorMatch);
    EXPECT_EQ(r.bPrintBlack, d->bPrintBlack);
    EXPECT_EQ(r.nPrintBlack, d->nPrintBlack);
    EXPECT_EQ(selection(page, 1013), index_of(page, 1013, u"600 dpi (8-bit)"));
    EXPECT_EQ(dm->dmPrintQuality, 600);
    EXPECT_EQ(IsDlgButtonChecked(page, 1009), static_cast<UINT>(BST_UNCHECKED));
  });
}

// Each resolution the user picks stores its own dots and bits per pixel and
// hands the dots to the public DEVMODE; Default brings all of them back.
TEST_F(QualityPages, EachResolutionStoresItsDotsAndBits) {
  run([&](HWND, HWND page) {
    OEMDEV& r = record_of(page);
    const auto d = std::make_unique<OEMDEV>(r);
    const DEVMODEW* dm = Sheet_GetPublicDM(sheet_of(page));
    ASSERT_TRUE(dm);
    const struct {
      const char16_t* row;
      int16_t dots, bits;
    } rows[] = {{u"600 dpi (1-bit)", 600, 1}, {u"1200 dpi (Fine)", 1200, 24}, {u"600 dpi (4-bit)", 600, 24},
                {u"600 dpi (1-bit)", 600, 1}};
    for (const auto& row : rows) {
      SCOPED_TRACE(platform::to_utf8(row.row));
      pick(page, 1013, row.row);
      EXPECT_EQ(r.nResoH.get(), row.dots);
      EXPECT_EQ(r.nResoV.get(), row.dots);
      EXPECT_EQ(r.nBitsPixel.get(), row.bits);
      EXPECT_EQ(dm->dmPrintQuality, row.dots);
      EXPECT_EQ(dm->dmYResolution, row.dots);
    }
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_EQ(r.byResolution, d->byResolution);
    EXPECT_EQ(r.nResoH.get(), d->nResoH.get());
    EXPECT_EQ(r.nResoV.get(), d->nResoV.get());
    EXPECT_EQ(r.nBitsPixel.get(), d->nBitsPixel.get());
    EXPECT_EQ(selection(page, 1013), index_of(page, 1013, u"600 dpi (8-bit)"));
  });
}

// Default on either page takes back each field the page counts, with its
// companions, and calls the sheet changed for it alone; the colour-only
// fields stay as they were on the monochrome page.
TEST_F(QualityPages, DefaultTakesBackEachCountedField) {
  struct Row {
    const char* name;
    bool colour_only;
    void (*away)(OEMDEV& r);
    bool (*same)(const OEMDEV& r, const OEMDEV& d);
  };
#define QUALITY_BYTE(field, colour_only)                                              \
  #field, colour_only, [](OEMDEV& r) { r.field = static_cast<BYTE>(r.field + 1); }, \
      [](const OEMDEV& r, const OEMDEV& d) { return r.field == d.field; }
  const Row rows[] = {
      {"toner save", false, [](OEMDEV& r) { r.bTonerSave ^= 1; },
       [](const OEMDEV& r, const OEMDEV& d) { return r.bTonerSave == d.bTonerSave; }},
      {QUALITY_BYTE(nColorPattern, false)},
      {"print with black", false, [](OEMDEV& r) { r.bPrintBlack ^= 1; },
       [](const OEMDEV& r, const OEMDEV& d) { return r.bPrintBlack == d.bPrintBlack; }},
      {QUALITY_BYTE(nPrintBlack, false)},
      {"resolution", false,
       [](OEMDEV& r) {
         r.byResolution = static_cast<BYTE>(r.byResolution + 1);
         r.nResoH.set(1200);
         r.nResoV.set(1200);
         r.nBitsPixel.set(1);
       },
       [](const OEMDEV& r, const OEMDEV& d) {
         return r.byResolution == d.byResolution && r.nResoH.get() == d.nResoH.get() &&
                r.nResoV.get() == d.nResoV.get() && r.nBitsPixel.get() == d.nBitsPixel.get();
       }},
      {"compression", false,
       [](OEMDEV& r) {
         r.nCompressMode = static_cast<BYTE>(r.nCompressMode + 1);
         r.nJpegCompressRatio = static_cast<BYTE>(r.nJpegCompressRatio + 7);
         r.nJpegSamplingRate = static_cast<BYTE>(r.nJpegSamplingRate + 1);
       },
       [](const OEMDEV& r, const OEMDEV& d) {
         return r.nCompressMode == d.nCompressMode && r.nJpegCompressRatio == d.nJpegCompressRatio &&
                r.nJpegSamplingRate == d.nJpegSamplingRate;
       }},
      {"colour mode", true, [](OEMDEV& r) { r.nColorMode = r.nColorMode == 1 ? 0 : 1; },
       [](const OEMDEV& r, const OEMDEV& d) { return r.nColorMode == d.nColorMode; }},
      {"glossy", true, [](OEMDEV& r) { r.bGlossyMode ^= 1; },
       [](const OEMDEV& r, const OEMDEV& d) { return r.bGlossyMode == d.bGlossyMode; }},
      {"4-point text", true, [](OEMDEV& r) { r.bPoint4Char ^= 1; },
       [](const OEMDEV& r, const OEMDEV& d) { return r.bPoint4Char == d.bPoint4Char; }},
      {"thin bar codes", true, [](OEMDEV& r) { r.bDiminBarcode ^= 1; },
       [](const OEMDEV& r, const OEMDEV& d) { return r.bDiminBarcode == d.bDiminBarcode; }},
      {"separation", true, [](OEMDEV& r) { r.bColorSeparation ^= 1; },
       [](const OEMDEV& r, const OEMDEV& d) { return r.bColorSeparation == d.bColorSeparation; }},
      {"two colours", true, [](OEMDEV& r) { r.nSelectTwoColors = r.nSelectTwoColors == 1 ? 0 : 1; },
       [](const OEMDEV& r, const OEMDEV& d) { return r.nSelectTwoColors == d.nSelectTwoColors; }},
      {"edge", true, [](OEMDEV& r) { r.bEdgeType ^= 1; },
       [](const OEMDEV& r, const OEMDEV& d) { return r.bEdgeType == d.bEdgeType; }},
      {QUALITY_BYTE(nEdgeType, true)},
  };
#undef QUALITY_BYTE
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    run(
        [&](HWND sheet, HWND page) {
          OEMDEV& r = record_of(page);
          const auto d = std::make_unique<OEMDEV>(r);  // a new printer's record holds the defaults
          for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            r = *d;
            SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
            ASSERT_FALSE(apply_enabled(sheet));
            row.away(r);
            ASSERT_FALSE(row.same(r, *d));
            ASSERT_TRUE(script::click(page, 1032));
            const bool taken = colour || !row.colour_only;
            EXPECT_EQ(row.same(r, *d), taken);
            EXPECT_EQ(apply_enabled(sheet), taken) << "the sheet called changed";
          }
        },
        colour);
  }
}

// ICM turns method 1 into 2 and keeps any other; every other row sets 1.
TEST_F(QualityPages, ColourMatchingSetsTheIcmMethod) {
  run([&](HWND, HWND page) {
    OEMDEV& r = record_of(page);
    const struct {
      const char16_t* row;
      BYTE before, after;
    } rows[] = {{u"ICM", 1, 2}, {u"Document", 2, 1}, {u"ICM", 2, 2}, {u"ICM", 3, 3}, {u"CAD", 3, 1}};
    for (const auto& row : rows) {
      r.ColorICM.nMethod = row.before;
      pick(page, 1028, row.row);
      EXPECT_EQ(r.ColorICM.nMethod, row.after) << platform::to_utf8(row.row);
    }
    // The model has ICM and Custom rows: "Setting..." stays, enabled for
    // Custom and for ICM on an unchanged sheet only.
    EXPECT_TRUE(visible(page, 1007));
    pick(page, 1028, u"Custom");
    EXPECT_TRUE(enabled(page, 1007));
    pick(page, 1028, u"Photo");
    EXPECT_FALSE(enabled(page, 1007));
  });
}

// Values the lists do not hold select nothing, and leaving the page stores
// nothing over them.
TEST_F(QualityPages, UnknownStoredValuesSelectNothing) {
  run(
      [&](HWND sheet, HWND page) {
        OEMDEV& r = record_of(page);
        ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
          r.byResolution = 40;
          r.nColorMatch = 12;
          r.nEdgeType = 7;
        }));
        EXPECT_EQ(selection(page, 1013), -1);
        EXPECT_EQ(selection(page, 1028), -1);
        EXPECT_EQ(selection(page, 2348), -1);
        ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
        EXPECT_EQ(r.byResolution, 40);
        EXPECT_EQ(r.nColorMatch, 12);
        EXPECT_EQ(r.nEdgeType, 7);
      },
      true);
}

// Leaving the page and coming back keeps every value of the record, those
// of hidden controls too: what the page stores as it is left is what it
// showed.
TEST_F(QualityPages, LeavingThePageKeepsTheRecordsValues) {
  const struct {
    const char* name;
    BYTE OEMDEV::*field;
    BYTE value;
  } fields[] = {{"colour mode", &OEMDEV::nColorMode, 2},         {"two colours", &OEMDEV::nSelectTwoColors, 1},
                {"colour matching", &OEMDEV::nColorMatch, 2},    {"resolution", &OEMDEV::byResolution, 1},
                {"glossy", &OEMDEV::bGlossyMode, 1},             {"toner save", &OEMDEV::bTonerSave, 1},
                {"4-point text", &OEMDEV::bPoint4Char, 1},       {"thin bar codes", &OEMDEV::bDiminBarcode, 1},
                {"separation", &OEMDEV::bColorSeparation, 1},    {"compression", &OEMDEV::nCompressMode, 1},
                {"pattern", &OEMDEV::nColorPattern, 1},          {"edge", &OEMDEV::bEdgeType, 1},
                {"edge type", &OEMDEV::nEdgeType, 1}};
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    run(
        [&](HWND sheet, HWND page) {
          OEMDEV& r = record_of(page);
          ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
            for (const auto& f : fields) r.*f.field = f.value;
            r.nResoH.set(1200);
            r.nResoV.set(1200);
            r.nBitsPixel.set(24);
          }));
          EXPECT_EQ(selection(page, 1013), index_of(page, 1013, u"1200 dpi (Normal)"));
          EXPECT_EQ(selection(page, 1028), index_of(page, 1028, u"Photo"));
          if (colour) EXPECT_EQ(selection(page, 1833), index_of(page, 1833, u"Two Colors"));
          ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
          for (const auto& f : fields) EXPECT_EQ(r.*f.field, f.value) << f.name;
          EXPECT_EQ(r.nResoH.get(), 1200);
          EXPECT_EQ(r.nBitsPixel.get(), 24);
        },
        colour);
  }
}

// The colour page on this model (two-colour mode, print-with-black by the
// driver, colour adjustment): combos instead of radio buttons, the
// two-colour combo only in two-colour mode, print black only in grayscale,
// the rows laid out under one another.
TEST_F(QualityPages, ColourPageEnablesByColourMode) {
  run(
      [&](HWND, HWND page) {
        OEMDEV& r = record_of(page);
        // The page as the user sees it (QUALITY_SNAPSHOT_DIR keeps a copy).
        const char* keep = std::getenv("QUALITY_SNAPSHOT_DIR");
        const fs::path png = (keep ? fs::path(keep) : root_.path()) / "quality-105.png";
        ASSERT_TRUE(platform::snapshot_window(GetParent(page), png));
        const auto shown = platform::render_window(GetParent(page));
        ASSERT_TRUE(shown);
        EXPECT_EQ(platform::undrawn_controls(GetParent(page), *shown), std::vector<int>{})
            << "controls that show nothing";
        for (int id : {1832, 1833, 1834, 1835}) EXPECT_TRUE(visible(page, id)) << id;
        for (int id : {1292, 1060, 1061, 2256, 2258, 1301, 1299, 1300, 1310}) EXPECT_FALSE(visible(page, id)) << id;
        EXPECT_TRUE(visible(page, 1009));
        EXPECT_EQ(rect_of(page, 1009).top, rect_of(page, 2256).top) << "toner save takes the place of 2256";
        EXPECT_GT(rect_of(page, 2355).top, rect_of(page, 1835).bottom);
        EXPECT_GT(rect_of(page, 1295).top, rect_of(page, 2356).bottom);
        const struct {
          const char16_t* mode;
          BYTE value;
          bool two, black;
        } rows[] = {{u"Grayscale", 1, false, true}, {u"Two Colors", 2, true, false}, {u"Full Color", 0, false, false}};
        for (const auto& row : rows) {
          SCOPED_TRACE(row.value);
          pick(page, 1833, row.mode);
          EXPECT_EQ(r.nColorMode, row.value);
          EXPECT_EQ(enabled(page, 1835), row.two);
          EXPECT_EQ(visible(page, 2220), !row.two);
          EXPECT_EQ(enabled(page, 2355), row.black);
        }
        // The edge combo follows its check box.
        for (int i = 0; i < 2; ++i) {
          const bool was = r.bEdgeType != 0;
          EXPECT_EQ(enabled(page, 2348), was);
          ASSERT_TRUE(script::click(page, 2347));
          EXPECT_EQ(r.bEdgeType != 0, !was);
          EXPECT_EQ(enabled(page, 2348), !was);
        }
        pick(page, 1833, u"Two Colors");
        pick(page, 1835, u"Black and Green");
        EXPECT_EQ(r.nSelectTwoColors, 1);
      },
      true);
}

// A model without two-colour mode offers Colour and Grayscale as radio
// buttons, print with black under their group: the radios show the record's
// mode, a click stores its mode (Grayscale alone lets print with black be
// chosen), and leaving the page keeps it. Colour separation, where the model
// has it, is offered for colour only.
TEST_F(QualityPages, ColourModeRadiosOfAModelWithoutTwoColours) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    set_values(text, {{"2Color", "Disable"}, {"ColorSeparation", "Enable"}});
  }));
  run(
      [&](HWND sheet, HWND page) {
        OEMDEV& r = record_of(page);
        for (int id : {1292, 1060, 1061, 1310}) EXPECT_TRUE(visible(page, id)) << id;
        for (int id : {1832, 1833, 1834, 1835, 2220}) EXPECT_FALSE(visible(page, id)) << id;
        EXPECT_GT(rect_of(page, 2355).top, rect_of(page, 1292).bottom);
        ASSERT_LE(r.nColorMode, 1);
        EXPECT_EQ(IsDlgButtonChecked(page, 1060) == BST_CHECKED, r.nColorMode == 0);
        EXPECT_EQ(IsDlgButtonChecked(page, 1061) == BST_CHECKED, r.nColorMode == 1);
        const struct {
          int radio;
          BYTE mode;
        } clicks[] = {{1060, 0}, {1061, 1}, {1060, 0}, {1061, 1}};
        for (const auto& c : clicks) {
          SCOPED_TRACE(c.radio);
          ASSERT_TRUE(script::click(page, c.radio));
          EXPECT_EQ(r.nColorMode, c.mode);
          EXPECT_EQ(enabled(page, 2355), c.mode == 1) << "print with black";
          EXPECT_EQ(enabled(page, 1310), c.mode == 0) << "colour separation";
        }
        EXPECT_TRUE(apply_enabled(sheet));
        ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
        EXPECT_EQ(r.nColorMode, 1);
        EXPECT_EQ(IsDlgButtonChecked(page, 1061), static_cast<UINT>(BST_CHECKED));
        ASSERT_TRUE(script::click(page, 1060));
        ASSERT_TRUE(script::click(page, 1310));
        EXPECT_EQ(r.bColorSeparation, 1);
      },
      true);
}

// Each choice of the colour page lands in the record at once and calls the
// sheet changed, before the page is left.
TEST_F(QualityPages, ColourPageChoicesLandInTheRecordAtOnce) {
  run(
      [&](HWND sheet, HWND page) {
        OEMDEV& r = record_of(page);
        const struct {
          const char* name;
          int id;
          const char16_t* row;  // a combo's row; null: a click on the check box
          BYTE OEMDEV::*field;
        } choices[] = {{"edge type", 2348, u"Strong", &OEMDEV::nEdgeType},
                       {"glossy", 1298, nullptr, &OEMDEV::bGlossyMode},
                       {"toner save", 1009, nullptr, &OEMDEV::bTonerSave},
                       {"pattern", 1307, u"Fine", &OEMDEV::nColorPattern},
                       {"colour mode", 1833, u"Two Colors", &OEMDEV::nColorMode},
                       {"two colours", 1835, u"Black and Blue", &OEMDEV::nSelectTwoColors},
                       {"edge", 2347, nullptr, &OEMDEV::bEdgeType}};
        if (!r.bEdgeType) ASSERT_TRUE(script::click(page, 2347));
        for (const auto& c : choices) {
          SCOPED_TRACE(c.name);
          SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
          const BYTE before = r.*c.field;
          if (c.row) {
            pick(page, c.id, c.row);
            EXPECT_EQ(selection(page, c.id), index_of(page, c.id, c.row));
          } else {
            ASSERT_TRUE(script::click(page, c.id));
          }
          EXPECT_NE(r.*c.field, before);
          if (!c.row) EXPECT_EQ(r.*c.field != 0, IsDlgButtonChecked(page, c.id) == BST_CHECKED);
          EXPECT_TRUE(apply_enabled(sheet));
        }
      },
      true);
}

// A rule that prohibits 1200 dpi, and a change rule the user answers No:
// the field and the combo stay, the sheet is not changed.
TEST_F(QualityPages, RefusedResolutionIsUndone) {
  DevOption devoption{};
  DWORD type = 0;
  DWORD needed = 0;
  GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&devoption), sizeof devoption, &needed);
  devoption.DisplayConstMsg.set(1);
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&devoption),
                            sizeof devoption),
            static_cast<DWORD>(ERROR_SUCCESS));
  const struct {
    const char* name;
    const char* rules;
  } rows[] = {
      {"prohibited", R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: Resolution
value: Resolution = 1200dpi_2
cond: Copies >= 0
tokens: 0 end
cstmsg: 10
)"},
      {"declined", R"(format: constraints
version: Ver_Cst "1"
rule: change
target: Resolution
value: Resolution = 600dpi_8bit
cond: Resolution == 1200dpi_2
tokens: 0 end
chgmsg: 10
)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(use_rules(row.rules));
    platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
      return (box.type & MB_YESNO) ? IDNO : IDOK;
    });
    run([&](HWND sheet, HWND page) {
      OEMDEV& r = record_of(page);
      const BYTE before = r.byResolution;
      const int shown = selection(page, 1013);
      const int at = index_of(page, 1013, u"1200 dpi (Normal)");
      ASSERT_GE(at, 0);
      SendDlgItemMessageW(page, 1013, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(1013, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(page, 1013)));
      EXPECT_EQ(r.byResolution, before);
      EXPECT_EQ(r.nResoH.get(), 600);
      EXPECT_EQ(selection(page, 1013), shown);
      EXPECT_FALSE(apply_enabled(sheet));
    });
    platform::set_message_box_policy({});
  }
}

// The pixels of entry index of combo id as paint draws it on white.
std::vector<COLORREF> drawn_entry(HWND page, int id, int index, const std::function<void(DRAWITEMSTRUCT&)>& paint) {
  return page_state::item_pixels(page, id, ODT_COMBOBOX, index, 200, 24, paint);
}

// A row the constraints rule out carries its warning icon, on either page;
// the others are text only. The engine keeps the refusal in its items, not in the rows.
TEST_F(QualityPages, RefusedRowCarriesTheIcon) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: Resolution
value: Resolution = 1200dpi_2
cond: Copies >= 0
tokens: 0 end
cstmsg: 10
)"));
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    run(
        [&](HWND sheet, HWND page) {
          ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
          for (const auto* text : {u"1200 dpi (Normal)", u"600 dpi (8-bit)"}) {
            SCOPED_TRACE(testing::PrintToString(std::u16string(text)));
            const bool refused = text == std::u16string_view(u"1200 dpi (Normal)");
            const int at = index_of(page, 1013, text);
            ASSERT_GE(at, 0);
            const auto* row =
                reinterpret_cast<const OptionHead*>(SendDlgItemMessageW(page, 1013, CB_GETITEMDATA, at, 0));
            ASSERT_TRUE(row);
            ASSERT_NE(row->wIconId, 0);
            const auto drawn = drawn_entry(page, 1013, at, [&](DRAWITEMSTRUCT& item) {
              SendMessageW(page, WM_DRAWITEM, 1013, reinterpret_cast<LPARAM>(&item));
            });
            const auto with_icon = [&](int icon) {
              return drawn_entry(page, 1013, at, [&](DRAWITEMSTRUCT& item) {
                FillItemBackground(&item);
                DrawItemIconText(&item, icon, text);
              });
            };
            ASSERT_TRUE(with_icon(row->wIconId) != with_icon(0));
            EXPECT_TRUE(drawn == with_icon(refused ? row->wIconId : 0))
                << (refused ? "no icon" : "an icon") << " drawn";
          }
        },
        colour);
  }
}

// A sheet shown read-only has the lock list disabled; the colour adjustment
// dialog still opens, to be looked at, with its rows out of reach.
TEST_F(QualityPages, ReadOnlySheetKeepsTheLockListDisabled) {
  run([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
    for (int id : {1028, 1013, 1307, 1009, 2355, 2356, 1032, 1130}) EXPECT_FALSE(enabled(page, id)) << id;
    ASSERT_TRUE(enabled(page, 1295));
    bool opened = false;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      opened = true;
      for (int id : {1452, 1733, 1456, 2364, 1457, 1453, 1454, 1455})
        EXPECT_FALSE(script::enabled(GetDlgItem(d.dialog, id))) << id;
      EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
    });
    ASSERT_TRUE(script::click(page, 1295));
    EXPECT_TRUE(opened);
  });
}

// A sheet shown read-only leaves nothing of the colour page's lock list to
// change either.
TEST_F(QualityPages, ReadOnlySheetDisablesTheColourPagesLockList) {
  run(
      [&](HWND sheet, HWND page) {
        ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
        for (int id : {1832, 1833, 1834, 1835, 2355, 2356, 1019, 1028, 1165, 1013, 1304, 1307, 1298, 1009, 1032, 1130})
          EXPECT_FALSE(enabled(page, id)) << id;
      },
      true);
}

// Without the device library's hook the colour setting dialog runs on its
// own: OK keeps what changed while it was open, while Cancel and the close box put the record back as the dialog found it.
TEST_F(QualityPages, ColourSettingDialogWithoutTheDeviceHook) {
  release_sheet_libraries();
  devproc_.reset();
  std::filesystem::remove(root_.driver_dir() / "devproc.so");
  const struct {
    const char* name;
    UINT message;
    WPARAM button;
    bool kept;
  } rows[] = {{"OK", WM_COMMAND, IDOK, true}, {"Cancel", WM_COMMAND, IDCANCEL, false}, {"close box", WM_CLOSE, 0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    run(
        [&](HWND, HWND page) {
          OEMDEV& r = record_of(page);
          ASSERT_TRUE(script::select_text(GetDlgItem(page, 1028), u"Custom"));
          ASSERT_EQ(r.nColorMatch, 8);
          const BYTE intent = r.ColorICM.nIntent;
          script::queue_dialog_script([&](const script::ModalDialog& d) {
            EXPECT_EQ(d.template_id, 2505);
            // Item help from the colour templates' own table (a viewer gets
            // it only before 6.0).
            platform::clear_help_calls();
            platform::set_reported_version(5, 1);
            EXPECT_TRUE(script::help(GetDlgItem(d.dialog, 1504)));
            platform::set_reported_version(0, 0);
            const auto calls = platform::help_calls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_NE(std::find(calls[0].ids.begin(), calls[0].ids.end(), std::pair<DWORD, DWORD>(1504, 6650)),
                      calls[0].ids.end());
            r.ColorICM.nIntent = 9;
            SendMessageW(d.dialog, row.message, row.button, 0);
          });
          ASSERT_TRUE(script::click(page, 1007));
          EXPECT_EQ(r.ColorICM.nIntent, row.kept ? 9 : intent);
        },
        true);
  }
}

// The ICM dialog from the colour page's "Setting...": the intent chosen
// comes back into the record at OK, Cancel puts every byte back, Default
// takes the model's, a stored "no ICM" method shows as the host's and OK
// stores that, and a choice the rules refuse keeps the old intent. From
// NT 6.0 on only the host's way can be chosen.
TEST_F(QualityPages, IcmDialogSetsMethodAndIntent) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: ICM_Intent
value: ICM_Intent = ICM_Match
when: Copies >= 0
cstmsg: 10
)"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  auto checked = [](HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; };
  run(
      [&](HWND sheet, HWND page) {
        OEMDEV& r = record_of(page);
        ASSERT_TRUE(script::select_text(GetDlgItem(page, 1028), u"ICM"));
        ASSERT_EQ(r.nColorMatch, 7);
        ASSERT_TRUE(enabled(page, 1007));
        const BYTE default_intent = r.ColorICM.nIntent;
        ASSERT_NE(default_intent, 3);
        // Proof, OK.
        script::queue_dialog_script([&](const script::ModalDialog& d) {
          EXPECT_EQ(d.template_id, 129);
          EXPECT_TRUE(checked(d.dialog, 1355));
          EXPECT_TRUE(script::enabled(GetDlgItem(d.dialog, 1355)));
          EXPECT_FALSE(script::enabled(GetDlgItem(d.dialog, 1356)));
          EXPECT_FALSE(script::enabled(GetDlgItem(d.dialog, 1357)));
          EXPECT_TRUE(script::click(d.dialog, 1360));
          EXPECT_TRUE(script::click(d.dialog, IDOK));
        });
        ASSERT_TRUE(script::click(page, 1007));
        EXPECT_EQ(r.ColorICM.nIntent, 3);
        EXPECT_EQ(r.ColorICM.nMethod, 2);
        EXPECT_TRUE(apply_enabled(sheet));
        // Graphics, Cancel: every byte as before.
        const OEMDEV before = r;
        script::queue_dialog_script([&](const script::ModalDialog& d) {
          EXPECT_TRUE(checked(d.dialog, 1360));
          EXPECT_TRUE(script::click(d.dialog, 1359));
          EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
        });
        ASSERT_TRUE(script::click(page, 1007));
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
        // Match is refused: the intent stays Proof.
        platform::clear_message_box_calls();
        script::queue_dialog_script([&](const script::ModalDialog& d) {
          EXPECT_TRUE(script::click(d.dialog, 1361));
          EXPECT_TRUE(checked(d.dialog, 1360));
          EXPECT_FALSE(checked(d.dialog, 1361));
          EXPECT_TRUE(script::click(d.dialog, IDOK));
        });
        ASSERT_TRUE(script::click(page, 1007));
        EXPECT_FALSE(platform::message_box_calls().empty());
        EXPECT_EQ(r.ColorICM.nIntent, 3);
        // Default, and a stored "no ICM" method stored as the host's.
        r.ColorICM.nMethod = 1;
        script::queue_dialog_script([&](const script::ModalDialog& d) {
          EXPECT_TRUE(checked(d.dialog, 1355));
          EXPECT_TRUE(script::click(d.dialog, 1032));
          EXPECT_TRUE(script::click(d.dialog, IDOK));
        });
        ASSERT_TRUE(script::click(page, 1007));
        EXPECT_EQ(r.ColorICM.nIntent, default_intent);
        EXPECT_EQ(r.ColorICM.nMethod, 2);
      },
      true);
}

// A way of colour management the rules refuse is undone on an older system
// where it can be chosen, and the intent stays as it was.
TEST_F(QualityPages, IcmDialogUndoesARefusedMethod) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: ICM_Method
value: ICM_Method = ICM_Printer
when: Copies >= 0
cstmsg: 10
)"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  platform::set_reported_version(5, 0);
  run(
      [&](HWND, HWND page) {
        OEMDEV& r = record_of(page);
        ASSERT_TRUE(script::select_text(GetDlgItem(page, 1028), u"ICM"));
        r.ColorICM.nIntent = 3;
        script::queue_dialog_script([&](const script::ModalDialog& d) {
          EXPECT_TRUE(script::click(d.dialog, 1356));
          EXPECT_EQ(IsDlgButtonChecked(d.dialog, 1355), static_cast<UINT>(BST_CHECKED));
          EXPECT_EQ(IsDlgButtonChecked(d.dialog, 1356), static_cast<UINT>(BST_UNCHECKED));
          EXPECT_EQ(r.ColorICM.nMethod, 2);
          EXPECT_EQ(r.ColorICM.nIntent, 3);
          EXPECT_TRUE(script::click(d.dialog, IDOK));
        });
        ASSERT_TRUE(script::click(page, 1007));
        EXPECT_EQ(r.ColorICM.nMethod, 2);
        EXPECT_EQ(r.ColorICM.nIntent, 3);
      },
      true);
  platform::set_reported_version(0, 0);
}

// F1 on each control of the ICM dialog and its Help button open their
// topics.
TEST_F(QualityPages, IcmDialogHelpTopics) {
  run(
      [&](HWND, HWND page) {
        ASSERT_TRUE(script::select_text(GetDlgItem(page, 1028), u"ICM"));
        platform::clear_help_calls();
        script::queue_dialog_script([&](const script::ModalDialog& d) {
          page_state::expect_help_topics(d.dialog,
                                         {{6525, {1464, 1381}},
                                          {6530, {1355}},
                                          {6535, {1356}},
                                          {6540, {1357}},
                                          {6545, {1382}},
                                          {6550, {1358}},
                                          {6555, {1359}},
                                          {6560, {1360}},
                                          {6565, {1361}},
                                          {9510, {1032}}},
                                         {}, /*every_control_named=*/false);
          platform::clear_help_calls();
          EXPECT_TRUE(script::click(d.dialog, IDHELP));
          const auto calls = platform::help_calls();
          ASSERT_EQ(calls.size(), 1u);
          EXPECT_EQ(calls[0].data, 6520u);
          EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
        });
        ASSERT_TRUE(script::click(page, 1007));
      },
      true);
}

// Default in the ICM dialog checks the rules again: a lock that followed a
// chosen way lifts once Default puts the host's way back.
TEST_F(QualityPages, IcmDialogDefaultChecksTheRulesAgain) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: change
target: ICM_Intent
value: ICM_Intent = ICM_Proof
when: ICM_Method == ICM_Printer
chgmsg: 10
lock: 0
)"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  platform::set_reported_version(5, 0);
  run(
      [&](HWND, HWND page) {
        ASSERT_TRUE(script::select_text(GetDlgItem(page, 1028), u"ICM"));
        script::queue_dialog_script([&](const script::ModalDialog& d) {
          ASSERT_TRUE(script::enabled(GetDlgItem(d.dialog, 1360)));
          EXPECT_TRUE(script::click(d.dialog, 1356));
          EXPECT_FALSE(script::enabled(GetDlgItem(d.dialog, 1360)));
          EXPECT_TRUE(script::click(d.dialog, 1032));
          EXPECT_EQ(IsDlgButtonChecked(d.dialog, 1355), static_cast<UINT>(BST_CHECKED));
          EXPECT_TRUE(script::enabled(GetDlgItem(d.dialog, 1360)));
          EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
        });
        ASSERT_TRUE(script::click(page, 1007));
      },
      true);
  platform::set_reported_version(0, 0);
}

// OK in the ICM dialog leaves the host's own ICM items showing what the
// record now holds, whichever way the system lets the user choose: only the
// host's way from NT 6.0 on, any of the three before it. Cancel leaves them
// as they were.
TEST_F(QualityPages, IcmDialogOkMakesTheHostsIcmItemsFollowTheRecord) {
  struct Row {
    const char* name;
    DWORD major;  // the system's version; 0: the usual
    std::vector<int> clicks;
    bool ok;
    BYTE method, intent;  // what the record holds after
  };
  const Row rows[] = {
      {"host's way, proof", 0, {1360}, true, 2, 3},
      {"printer's way, graphics, older system", 5, {1356, 1359}, true, 3, 1},
      {"calibration, match, older system", 5, {1357, 1361}, true, 4, 4},
      {"pictures, cancelled", 5, {1357, 1358}, false, 0, 0},
  };
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::set_reported_version(row.major, 0);
    run(
        [&](HWND, HWND page) {
          OEMDEV& r = record_of(page);
          ASSERT_TRUE(script::select_text(GetDlgItem(page, 1028), u"ICM"));
          const OPTITEM* method = host_item(page, DMPUB_ICMMETHOD);
          const OPTITEM* intent = host_item(page, DMPUB_ICMINTENT);
          ASSERT_TRUE(method && intent);
          const LONG method_before = method->Sel, intent_before = intent->Sel;
          const OEMDEV before = r;
          script::queue_dialog_script([&](const script::ModalDialog& d) {
            for (int id : row.clicks) EXPECT_TRUE(script::click(d.dialog, id)) << id;
            EXPECT_TRUE(script::click(d.dialog, row.ok ? IDOK : IDCANCEL));
          });
          ASSERT_TRUE(script::click(page, 1007));
          if (!row.ok) {
            EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
            EXPECT_EQ(method->Sel, method_before);
            EXPECT_EQ(intent->Sel, intent_before);
            return;
          }
          ASSERT_EQ(r.ColorICM.nMethod, row.method);
          ASSERT_EQ(r.ColorICM.nIntent, row.intent);
          EXPECT_EQ(method->Sel, row.method - 1);
          EXPECT_EQ(intent->Sel, row.intent - 1);
        },
        true);
  }
  platform::set_reported_version(0, 0);
}

// The monochrome colour adjustment dialog from the Quality page: on an
// ordinary sheet only the brightness row shows, at the top, in fives
// (-15..15 on the track bar's -3..3); a typed 7 stores 5 and -7 stores -5;
// OK with an empty edit warns with the rounded bounds and stays open;
// Cancel puts every byte back.
TEST_F(QualityPages, MonoAdjustDialogBrightnessInFives) {
  platform::clear_message_box_calls();
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  run([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    ASSERT_TRUE(enabled(page, 1295));
    const OEMDEV before = r;
    RECT template_density{};
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      EXPECT_EQ(d.template_id, 197);
      for (int id : {2357, 2363, 2360, 1458, 1734, 1459}) EXPECT_FALSE(script::visible(GetDlgItem(d.dialog, id))) << id;
      for (int id : {1452, 1733, 1453, 1454}) EXPECT_TRUE(script::visible(GetDlgItem(d.dialog, id))) << id;
      template_density = rect_of(d.dialog, 2357);
      EXPECT_EQ(rect_of(d.dialog, 1452).top, template_density.top) << "brightness moved to the top";
      EXPECT_EQ(script::text(GetDlgItem(d.dialog, 1456)), u"-15");
      EXPECT_EQ(script::text(GetDlgItem(d.dialog, 1457)), u"+15");
      EXPECT_EQ(SendDlgItemMessageW(d.dialog, 1733, TBM_GETRANGEMIN, 0, 0), -3);
      EXPECT_EQ(SendDlgItemMessageW(d.dialog, 1733, TBM_GETRANGEMAX, 0, 0), 3);
      EXPECT_TRUE(script::replace_text(d.dialog, 1453, u"7"));
      EXPECT_EQ(r.nMonoBrightness, 5);
      EXPECT_EQ(SendDlgItemMessageW(d.dialog, 1733, TBM_GETPOS, 0, 0), 1);
      EXPECT_TRUE(script::replace_text(d.dialog, 1453, u"-7"));
      EXPECT_EQ(r.nMonoBrightness, -5);
      EXPECT_TRUE(script::replace_text(d.dialog, 1453, u"-99"));
      EXPECT_EQ(r.nMonoBrightness, -5) << "out of range: nothing stored";
      EXPECT_TRUE(script::replace_text(d.dialog, 1453, u""));
      EXPECT_TRUE(script::click(d.dialog, IDOK));
      EXPECT_TRUE(IsWindow(d.dialog)) << "an empty edit keeps the dialog open";
      EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
    });
    ASSERT_TRUE(script::click(page, 1295));
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"-15"), std::u16string::npos);
    EXPECT_NE(boxes[0].text.find(u"15"), std::u16string::npos);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    // 10, OK: stored, the sheet changed.
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      EXPECT_TRUE(script::replace_text(d.dialog, 1453, u"10"));
      EXPECT_TRUE(script::click(d.dialog, IDOK));
    });
    ASSERT_TRUE(script::click(page, 1295));
    EXPECT_EQ(r.nMonoBrightness, 10);
    EXPECT_TRUE(apply_enabled(sheet));
  });
}

// The monochrome colour adjustment dialog: the track bar moves the value in
// fives, the edit and the spin following it, and Default shows and stores
// the model's brightness again; OK keeps what the dialog holds.
TEST_F(QualityPages, MonoAdjustDialogTrackBarAndDefault) {
  run([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    const int8_t def = r.nMonoBrightness;  // a new printer's record holds the defaults
    ASSERT_NE(def, -10);
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      SendDlgItemMessageW(d.dialog, 1733, TBM_SETPOS, TRUE, -2);
      SendMessageW(d.dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(GetDlgItem(d.dialog, 1733)));
      EXPECT_EQ(script::text(GetDlgItem(d.dialog, 1453)), u"-10");
      EXPECT_EQ(SendDlgItemMessageW(d.dialog, 1454, UDM_GETPOS32, 0, 0), -10);
      EXPECT_EQ(r.nMonoBrightness, -10);
      EXPECT_TRUE(script::click(d.dialog, 1032));
      EXPECT_EQ(r.nMonoBrightness, def);
      EXPECT_EQ(script::text(GetDlgItem(d.dialog, 1453)), platform::to_utf16(std::to_string(def)));
      EXPECT_EQ(SendDlgItemMessageW(d.dialog, 1733, TBM_GETPOS, 0, 0), def / 5);
      EXPECT_TRUE(script::replace_text(d.dialog, 1453, u"15"));
      EXPECT_TRUE(script::click(d.dialog, IDOK));
    });
    ASSERT_TRUE(script::click(page, 1295));
    EXPECT_EQ(r.nMonoBrightness, 15);
    EXPECT_TRUE(apply_enabled(sheet));
  });
}

}  // namespace
