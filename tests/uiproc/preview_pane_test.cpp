// The preview pane's common handling: the status grid's cells and tips, a
// cell picture's place, the toggle button's caption, scrolling, the preview
// subclass records, and the web page button with the addresses it opens.
#include "sheet_printer_fixture.h"

#include <devproc_binding.h>
#include <paper_preview.h>
#include <preview_pane.h>
#include <resource_libraries.h>
#include <status_grid.h>
#include <tooltips.h>
#include <ui_text_tables.h>
#include <uiproc_tables.h>

#include <common/records/record_text.h>
#include <common/tables/devoption_table.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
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
#include <string_view>

namespace {

using Pictures = std::vector<std::pair<int, int>>;

// Returns the first cell at the place, or null when the grid has none there. The pointer goes into
// the caller's vector, so it is good only while that vector lives and is not changed; with a
// temporary grid it must be used within the same expression.
const StatusCell* cell_at(const std::vector<StatusCell>& cells, int row, int column) {
  for (const StatusCell& c : cells)
    if (c.row == row && c.column == column) return &c;
  return nullptr;
}
// Keeps the order of the pictures, because they are drawn one over another and a changed order is
// a different cell.
Pictures pictures_of(const StatusCell& c) {
  Pictures out;
  for (const StatusPicture& p : c.pictures) out.emplace_back(p.image, p.mask);
  return out;
}

// Walks one model and record through several states. First come the cells shown without any
// switch, then a record with many settings on at once, then the cases where one setting overrides
// another.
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
  // The input holds pointers, so later changes to m and r take effect at the next
  // ComposeStatusGrid without setting the input again.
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
  // Tandem is drawn first with 813 and method 3 adds its own two pictures. The slots run the other
  // way: 4 for the method, then 7 for tandem.
  EXPECT_EQ(pictures_of(*output), (Pictures{{813, 814}, {803, 804}, {811, 812}}));
  EXPECT_EQ(output->slots, (std::vector<int32_t>{4, 7}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 0, 4)), (Pictures{{855, 856}}));
  // Fold 15 gives slot 65, the staple that is off gives 80 and the trim that is on gives 91. The
  // trim also changes the picture of fold 15 from 853 to 855.
  EXPECT_EQ(cell_at(cells, 0, 4)->slots, (std::vector<int32_t>{65, 80, 91}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 0)), (Pictures{{867, 868}, {873, 874}, {879, 880}}));
  // The slots name the front cover first (mode 2 gives 106) and then the back (mode 4 gives 109),
  // while the pictures start with the back cover.
  EXPECT_EQ(cell_at(cells, 1, 0)->slots, (std::vector<int32_t>{106, 109}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 1)), (Pictures{{889, 890}}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 2)), (Pictures{{900, 898}}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 3)), (Pictures{{11120, 11121}}));
  // Overlay dialog type 2 with the switch on, operation 2 and a watermark gives 244; without the
  // watermark it would be 240.
  EXPECT_EQ(cell_at(cells, 1, 3)->slots, std::vector<int32_t>{244});
  EXPECT_EQ(pictures_of(*cell_at(cells, 2, 0)), (Pictures{{934, 935}}));
  // Colour mode 1 takes the grey half of the matching table, and matching 8 there is 934 with slot
  // 188.
  EXPECT_EQ(cell_at(cells, 2, 0)->slots, std::vector<int32_t>{188});
  EXPECT_EQ(pictures_of(*cell_at(cells, 0, 1)), (Pictures{{817, 818}}));

  // A booklet hides the watermark on a booklet model, but not in a
  // stand-by context; the form-creation state wins over the output method.
  m.fsBookletPrint = 1, r.nDuplex = 3, r.nOverlay_Switch_op = 0;
  cells = ComposeStatusGrid(in);
  // Operation 0 of the overlay switch is form creation. With duplex 3 the watermark is left out,
  // so the picture is 11116; the stand-by check below keeps it and gets 11122.
  EXPECT_EQ(pictures_of(*cell_at(cells, 1, 3)), (Pictures{{11116, 11117}}));
  EXPECT_EQ(pictures_of(*cell_at(cells, 0, 0)), (Pictures{{801, 802}}));
  in.standby = true;
  EXPECT_EQ(pictures_of(*cell_at(ComposeStatusGrid(in), 1, 3)), (Pictures{{11122, 11123}}));
  // A colour-matching value beyond the table takes the default row.
  r.nColorMatch = 200, r.nColorMode = 0;
  EXPECT_EQ(pictures_of(*cell_at(ComposeStatusGrid(in), 2, 0)), (Pictures{{910, 911}}));
}

// Every cell's pictures (in drawing order) and tip slots for each setting it
// shows, one row per setting. Each row starts from a clear model and record,
// turns on the cell's switch and applies its settings.
TEST(StatusGrid, EachCellsPicturesAndSlotsBySetting) {
  using Set = void (*)(ModelInfo&, OEMDEV&);
  const struct {
    const char* name;
    // A plain function pointer is enough because the row lambdas capture nothing.
    Set set;
    int row, column;
    Pictures pictures;
    std::vector<int32_t> slots;
    // Only the row for the booklet in stand-by sets this; the others leave it out and get false.
    bool standby = false;
  } cases[] = {
      // Output method.
      {"method 0", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 0; }, 0, 0, {{803, 804}}, {1}},
      {"method 1", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 1; }, 0, 0, {{807, 808}}, {2}},
      {"method 7", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 7; }, 0, 0, {{807, 808}}, {2}},
      {"method 2", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 2; }, 0, 0, {{809, 810}}, {3}},
      {"method 8", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 8; }, 0, 0, {{809, 810}}, {3}},
      {"method 3", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 3; }, 0, 0,
       {{803, 804}, {811, 812}}, {4}},
      {"method 4", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 4; }, 0, 0, {{805, 806}}, {5}},
      {"method 10", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 10; }, 0, 0, {{805, 806}}, {5}},
      {"method 9", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 9; }, 0, 0,
       {{803, 804}, {815, 816}}, {6}},
      {"method 11", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 11; }, 0, 0, {{1086, 1087}}, {9}},
      {"method 5", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 5; }, 0, 0, {{803, 804}}, {1}},
      {"method 12", [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.nOutputMethod = 12; }, 0, 0, {{803, 804}}, {1}},
      {"tandem first, its slot last",
       [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, m.fsTandem = 1, r.bTandem = 1, r.nOutputMethod = 2; }, 0, 0,
       {{813, 814}, {809, 810}}, {3, 7}},
      {"tandem set on a model without it",
       [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, r.bTandem = 1, r.nOutputMethod = 2; }, 0, 0, {{809, 810}}, {3}},
      {"tandem model, tandem off",
       [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, m.fsTandem = 1, r.nOutputMethod = 2; }, 0, 0, {{809, 810}}, {3}},
      {"form creation, dialog type 1",
       [](ModelInfo& m, OEMDEV& r) {
         // Tandem is on here too, yet its picture and slot 7 are missing: form creation replaces
         // the whole output cell and not just the method's part.
         m.fsJobRetention = 1, m.fsTandem = 1, m.fsOverlay_DlgType = 1, r.bCreateForm = 1, r.bTandem = 1, r.nOutputMethod = 3;
       },
       0, 0, {{801, 802}}, {8}},
      {"form creation, dialog type 2",
       [](ModelInfo& m, OEMDEV& r) {
         // With dialog type 2 form creation is told by the switch being on with operation 0;
         // bCreateForm is not set.
         m.fsJobRetention = 1, m.fsOverlay_DlgType = 2, r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 0, r.nOutputMethod = 1;
       },
       0, 0, {{801, 802}}, {8}},
      {"dialog type 2, switch on for an overlay",
       [](ModelInfo& m, OEMDEV& r) {
         // The switch alone is not enough: operation 1 applies an overlay, so method 1 shows as
         // usual.
         m.fsJobRetention = 1, m.fsOverlay_DlgType = 2, r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 1, r.nOutputMethod = 1;
       },
       0, 0, {{807, 808}}, {2}},
      {"dialog type 2, form flag without the switch",
       [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, m.fsOverlay_DlgType = 2, r.bCreateForm = 1, r.nOutputMethod = 1; },
       0, 0, {{807, 808}}, {2}},
      {"dialog type 0, form flag",
       [](ModelInfo& m, OEMDEV& r) { m.fsJobRetention = 1, m.fsOverlay_DlgType = 0, r.bCreateForm = 1, r.nOutputMethod = 1; },
       0, 0, {{807, 808}}, {2}},
      {"dialog type 1, switch at form creation",
       [](ModelInfo& m, OEMDEV& r) {
         // The same switch and operation that mean form creation for type 2 mean nothing for type
         // 1, which goes by bCreateForm.
         m.fsJobRetention = 1, m.fsOverlay_DlgType = 1, r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 0, r.nOutputMethod = 1;
       },
       0, 0, {{807, 808}}, {2}},

      // Image shift, chapters, divided output.
      {"image shift off", [](ModelInfo& m, OEMDEV&) { m.fsImageShift = 1; }, 0, 1, {{817, 818}}, {20}},
      {"image shift on", [](ModelInfo& m, OEMDEV& r) { m.fsImageShift = 1, r.bImgShift = 1; }, 0, 1, {{819, 820}}, {21}},
      {"chapters off", [](ModelInfo& m, OEMDEV&) { m.fsChapter = 1; }, 0, 2, {{821, 822}}, {30}},
      {"chapters on", [](ModelInfo& m, OEMDEV& r) { m.fsChapter = 1, r.bChapterMode = 1; }, 0, 2, {{823, 824}}, {31}},
      {"divided off", [](ModelInfo& m, OEMDEV&) { m.fsDivideOutput = 1; }, 0, 3, {{825, 826}}, {40}},
      {"divided on", [](ModelInfo& m, OEMDEV& r) { m.fsDivideOutput = 1, r.bPageLoop = 1; }, 0, 3, {{827, 828}}, {41}},

      // Finishing: centre staple without folding.
      {"staple model, staple off", [](ModelInfo& m, OEMDEV&) { m.fsCenterStaple = 1; }, 0, 4, {{833, 834}}, {80}},
      {"staple model, staple on", [](ModelInfo& m, OEMDEV& r) { m.fsCenterStaple = 1, r.bCenterStapleFold = 1; }, 0, 4,
       {{837, 838}}, {81}},
      {"staple on, trim model, trim off",
       [](ModelInfo& m, OEMDEV& r) { m.fsCenterStaple = 1, m.fsTrim = 1, r.bCenterStapleFold = 1; }, 0, 4, {{837, 838}},
       {81, 90}},
      {"staple and trim on",
       [](ModelInfo& m, OEMDEV& r) { m.fsCenterStaple = 1, m.fsTrim = 1, r.bCenterStapleFold = 1, r.bTrim = 1; }, 0, 4,
       {{839, 840}}, {81, 91}},
      {"trim on, staple off",
       [](ModelInfo& m, OEMDEV& r) { m.fsCenterStaple = 1, m.fsTrim = 1, r.bTrim = 1; }, 0, 4, {{833, 834}}, {80, 91}},
      {"trim set on a model without it",
       [](ModelInfo& m, OEMDEV& r) { m.fsCenterStaple = 1, r.bCenterStapleFold = 1, r.bTrim = 1; }, 0, 4, {{837, 838}},
       {81}},
      // Finishing: folding.
      {"folding off", [](ModelInfo& m, OEMDEV&) { m.fsFolding = 1; }, 0, 4, {{833, 834}}, {50}},
      {"folding off, staple set on a model without it",
       [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bCenterStapleFold = 1; }, 0, 4, {{833, 834}}, {50}},
      {"folding off, staple on",
       [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, m.fsCenterStaple = 1, r.bCenterStapleFold = 1; }, 0, 4,
       {{837, 838}}, {50, 81}},
      {"folding off, staple and trim on",
       [](ModelInfo& m, OEMDEV& r) {
         // With folding off the picture comes from staple and trim, while the slots still begin
         // with 50 for the folding that is off.
         m.fsFolding = 1, m.fsCenterStaple = 1, m.fsTrim = 1, r.bCenterStapleFold = 1, r.bTrim = 1;
       },
       0, 4, {{839, 840}}, {50, 81, 91}},
      {"folding off, staple model, staple off",
       [](ModelInfo& m, OEMDEV&) { m.fsFolding = 1, m.fsCenterStaple = 1, m.fsTrim = 1; }, 0, 4, {{833, 834}},
       {50, 80, 90}},
      {"fold 1", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 1; }, 0, 4, {{861, 862}}, {53}},
      {"fold 2", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 2; }, 0, 4, {{861, 862}}, {54}},
      {"fold 4", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 4; }, 0, 4, {{847, 848}}, {52}},
      {"fold 5", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 5; }, 0, 4, {{849, 850}}, {55}},
      {"fold 6", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 6; }, 0, 4, {{851, 852}}, {56}},
      {"fold 7", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 7; }, 0, 4, {{863, 864}}, {57}},
      {"fold 8", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 8; }, 0, 4, {{865, 866}}, {58}},
      {"fold 9", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 9; }, 0, 4, {{829, 830}}, {59}},
      {"fold 10", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 10; }, 0, 4, {{831, 832}}, {60}},
      {"fold 11", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 11; }, 0, 4, {{841, 842}}, {61}},
      {"fold 12", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 12; }, 0, 4, {{843, 844}}, {62}},
      {"fold 13", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 13; }, 0, 4, {{857, 858}}, {63}},
      {"fold 14", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 14; }, 0, 4, {{859, 860}}, {64}},
      {"fold 15", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 15; }, 0, 4, {{853, 854}}, {65}},
      {"fold 15, trim model, trim off",
       [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, m.fsTrim = 1, r.bFolding = 1, r.nFoldingMode = 15; }, 0, 4,
       {{853, 854}}, {65, 90}},
      {"fold 15, trim set on a model without it",
       [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 15, r.bTrim = 1; }, 0, 4,
       {{853, 854}}, {65}},
      {"fold 15 trimmed",
       [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, m.fsTrim = 1, r.bFolding = 1, r.nFoldingMode = 15, r.bTrim = 1; },
       0, 4, {{855, 856}}, {65, 91}},
      {"fold 0", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 0; }, 0, 4, {{845, 846}}, {51}},
      {"fold 3", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 3; }, 0, 4, {{845, 846}}, {51}},
      {"fold 16", [](ModelInfo& m, OEMDEV& r) { m.fsFolding = 1, r.bFolding = 1, r.nFoldingMode = 16; }, 0, 4, {{845, 846}}, {51}},
      {"folding on wins over the staple picture",
       [](ModelInfo& m, OEMDEV& r) {
         // The fold decides the picture, but the staple is not lost: its slot 81 follows the
         // fold's 52.
         m.fsFolding = 1, m.fsCenterStaple = 1, r.bFolding = 1, r.nFoldingMode = 4, r.bCenterStapleFold = 1;
       },
       0, 4, {{847, 848}}, {52, 81}},

      // Covers: back cover first, then the base, then the front cover.
      {"no covers", [](ModelInfo&, OEMDEV&) {}, 1, 0, {{871, 872}}, {103, 108}},
      {"front 1", [](ModelInfo&, OEMDEV& r) { r.bFrontCover = 1, r.nFrontCoverMode = 1; }, 1, 0, {{873, 874}, {877, 878}}, {104, 108}},
      {"front 2", [](ModelInfo&, OEMDEV& r) { r.bFrontCover = 1, r.nFrontCoverMode = 2; }, 1, 0, {{873, 874}, {879, 880}}, {106, 108}},
      {"front 3", [](ModelInfo&, OEMDEV& r) { r.bFrontCover = 1, r.nFrontCoverMode = 3; }, 1, 0, {{873, 874}, {879, 880}}, {107, 108}},
      {"front 4", [](ModelInfo&, OEMDEV& r) { r.bFrontCover = 1, r.nFrontCoverMode = 4; }, 1, 0, {{873, 874}, {877, 878}}, {104, 108}},
      {"front 5", [](ModelInfo&, OEMDEV& r) { r.bFrontCover = 1, r.nFrontCoverMode = 5; }, 1, 0, {{873, 874}, {879, 880}}, {105, 108}},
      {"front 0", [](ModelInfo&, OEMDEV& r) { r.bFrontCover = 1, r.nFrontCoverMode = 0; }, 1, 0, {{873, 874}}, {108}},
      {"front mode with the cover off", [](ModelInfo&, OEMDEV& r) { r.nFrontCoverMode = 1; }, 1, 0, {{871, 872}}, {103, 108}},
      {"back 1", [](ModelInfo&, OEMDEV& r) { r.bBackCover = 1, r.nBackCoverMode = 1; }, 1, 0, {{867, 868}, {873, 874}}, {103, 109}},
      {"back 2", [](ModelInfo&, OEMDEV& r) { r.bBackCover = 1, r.nBackCoverMode = 2; }, 1, 0, {{869, 870}, {873, 874}}, {103, 111}},
      {"back 3", [](ModelInfo&, OEMDEV& r) { r.bBackCover = 1, r.nBackCoverMode = 3; }, 1, 0, {{869, 870}, {873, 874}}, {103, 112}},
      {"back 4", [](ModelInfo&, OEMDEV& r) { r.bBackCover = 1, r.nBackCoverMode = 4; }, 1, 0, {{867, 868}, {873, 874}}, {103, 109}},
      {"back 5", [](ModelInfo&, OEMDEV& r) { r.bBackCover = 1, r.nBackCoverMode = 5; }, 1, 0, {{869, 870}, {873, 874}}, {103, 110}},
      {"back 6", [](ModelInfo&, OEMDEV& r) { r.bBackCover = 1, r.nBackCoverMode = 6; }, 1, 0, {{873, 874}}, {103}},
      {"back mode with the cover off", [](ModelInfo&, OEMDEV& r) { r.nBackCoverMode = 2; }, 1, 0, {{871, 872}}, {103, 108}},
      {"both covers",
       [](ModelInfo&, OEMDEV& r) { r.bFrontCover = 1, r.nFrontCoverMode = 3, r.bBackCover = 1, r.nBackCoverMode = 1; }, 1,
       0, {{867, 868}, {873, 874}, {879, 880}}, {107, 109}},

      // Separator pages.
      {"separators off", [](ModelInfo& m, OEMDEV& r) { m.fsSeparatePagePrint = 1, r.CoverPrinter.nSeparatorMode = 1; }, 1, 1,
       {{885, 886}}, {120}},
      {"separators 1", [](ModelInfo& m, OEMDEV& r) { m.fsSeparatePagePrint = 1, r.CoverPrinter.bSeparator = 1, r.CoverPrinter.nSeparatorMode = 1; },
       1, 1, {{891, 892}}, {121}},
      {"separators 2", [](ModelInfo& m, OEMDEV& r) { m.fsSeparatePagePrint = 1, r.CoverPrinter.bSeparator = 1, r.CoverPrinter.nSeparatorMode = 2; },
       1, 1, {{893, 894}}, {122}},
      {"separators 3", [](ModelInfo& m, OEMDEV& r) { m.fsSeparatePagePrint = 1, r.CoverPrinter.bSeparator = 1, r.CoverPrinter.nSeparatorMode = 3; },
       1, 1, {{889, 890}}, {124}},
      {"separators 0", [](ModelInfo& m, OEMDEV& r) { m.fsSeparatePagePrint = 1, r.CoverPrinter.bSeparator = 1, r.CoverPrinter.nSeparatorMode = 0; },
       1, 1, {{887, 888}}, {123}},
      {"separators 4", [](ModelInfo& m, OEMDEV& r) { m.fsSeparatePagePrint = 1, r.CoverPrinter.bSeparator = 1, r.CoverPrinter.nSeparatorMode = 4; },
       1, 1, {{887, 888}}, {123}},

      // Transparency interleave.
      {"OHP off", [](ModelInfo& m, OEMDEV& r) { m.fsOHP_Interleave = 1, r.nOHPMode = 2; }, 1, 2, {{899, 898}}, {130}},
      {"OHP 1", [](ModelInfo& m, OEMDEV& r) { m.fsOHP_Interleave = 1, r.bOHP = 1, r.nOHPMode = 1; }, 1, 2, {{897, 898}}, {131}},
      {"OHP 2", [](ModelInfo& m, OEMDEV& r) { m.fsOHP_Interleave = 1, r.bOHP = 1, r.nOHPMode = 2; }, 1, 2, {{900, 898}}, {132}},
      {"OHP 0", [](ModelInfo& m, OEMDEV& r) { m.fsOHP_Interleave = 1, r.bOHP = 1, r.nOHPMode = 0; }, 1, 2, {{897, 898}}, {131}},
      {"OHP 3", [](ModelInfo& m, OEMDEV& r) { m.fsOHP_Interleave = 1, r.bOHP = 1, r.nOHPMode = 3; }, 1, 2, {{897, 898}}, {131}},

      // Watermark, on a model without overlays.
      {"no watermark", [](ModelInfo&, OEMDEV& r) { r.WmkInfo.bBkGrnd = 1; }, 1, 3, {{907, 906}}, {150}},
      {"watermark in front", [](ModelInfo&, OEMDEV& r) { r.bWmk = 1; }, 1, 3, {{908, 906}}, {152}},
      {"watermark behind", [](ModelInfo&, OEMDEV& r) { r.bWmk = 1, r.WmkInfo.bBkGrnd = 1; }, 1, 3, {{909, 906}}, {151}},
      {"booklet 3 hides it", [](ModelInfo& m, OEMDEV& r) { m.fsBookletPrint = 1, r.bWmk = 1, r.nDuplex = 3; }, 1, 3,
       {{907, 906}}, {150}},
      {"booklet 4 hides it", [](ModelInfo& m, OEMDEV& r) { m.fsBookletPrint = 1, r.bWmk = 1, r.nDuplex = 4; }, 1, 3,
       {{907, 906}}, {150}},
      {"booklet shown in stand-by", [](ModelInfo& m, OEMDEV& r) { m.fsBookletPrint = 1, r.bWmk = 1, r.nDuplex = 4; }, 1, 3,
       {{908, 906}}, {152}, true},
      {"duplex 2 on a booklet model", [](ModelInfo& m, OEMDEV& r) { m.fsBookletPrint = 1, r.bWmk = 1, r.nDuplex = 2; }, 1, 3,
       {{908, 906}}, {152}},
      {"duplex 5 on a booklet model", [](ModelInfo& m, OEMDEV& r) { m.fsBookletPrint = 1, r.bWmk = 1, r.nDuplex = 5; }, 1, 3,
       {{908, 906}}, {152}},
      {"duplex 3 without booklets", [](ModelInfo&, OEMDEV& r) { r.bWmk = 1, r.nDuplex = 3; }, 1, 3, {{908, 906}}, {152}},

      // Overlays, dialog type 0 and 1.
      {"type 0 neither", [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, r.bCreateForm = 1; }, 1, 3, {{11112, 11113}}, {220}},
      {"type 0 overlay", [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, r.bOverlay = 1; }, 1, 3, {{11114, 11115}}, {222}},
      {"type 0 overlay, watermark", [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, r.bOverlay = 1, r.bWmk = 1; }, 1, 3,
       {{11120, 11121}}, {225}},
      {"type 0 neither, watermark", [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, r.bWmk = 1; }, 1, 3, {{11118, 11119}}, {223}},
      {"type 1 form", [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 1, r.bCreateForm = 1, r.bOverlay = 1; },
       1, 3, {{11116, 11117}}, {221}},
      {"type 1 form, watermark",
       [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 1, r.bCreateForm = 1, r.bWmk = 1; }, 1, 3,
       {{11122, 11123}}, {224}},
      {"type 1 overlay", [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 1, r.bOverlay = 1; }, 1, 3,
       {{11114, 11115}}, {222}},
      {"type 1 switch ignored",
       [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 1, r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 1; },
       1, 3, {{11112, 11113}}, {220}},
      {"type 1 overlay, booklet hides the watermark",
       [](ModelInfo& m, OEMDEV& r) {
         // Without the booklet this record would show overlay and watermark together, 11120 with
         // slot 225.
         m.fsOverlay = 1, m.fsOverlay_DlgType = 1, m.fsBookletPrint = 1, r.bOverlay = 1, r.bWmk = 1, r.nDuplex = 3;
       },
       1, 3, {{11114, 11115}}, {222}},
      // Overlays, dialog type 2: the switch and its operation.
      {"type 2 off", [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 2, r.bOverlay = 1, r.bCreateForm = 1; },
       1, 3, {{11112, 11113}}, {237}},
      {"type 2 off, watermark", [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 2, r.bWmk = 1; }, 1, 3,
       {{11118, 11119}}, {241}},
      {"type 2 form", [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 2, r.bOverlay_Switch = 1; }, 1, 3,
       {{11116, 11117}}, {238}},
      {"type 2 form, watermark",
       [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 2, r.bOverlay_Switch = 1, r.bWmk = 1; }, 1, 3,
       {{11122, 11123}}, {242}},
      {"type 2 op 1",
       [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 2, r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 1; },
       1, 3, {{11114, 11115}}, {239}},
      {"type 2 op 2",
       [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 2, r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 2; },
       1, 3, {{11114, 11115}}, {240}},
      {"type 2 op 1, watermark",
       [](ModelInfo& m, OEMDEV& r) {
         // The watermark changes the picture from 11114 to 11120 and the slot from 239 to 243.
         m.fsOverlay = 1, m.fsOverlay_DlgType = 2, r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 1, r.bWmk = 1;
       },
       1, 3, {{11120, 11121}}, {243}},
      {"type 2 op 2, watermark",
       [](ModelInfo& m, OEMDEV& r) {
         // The picture is the same as for operation 1; only the slot, 244 against 243, tells the
         // two operations apart.
         m.fsOverlay = 1, m.fsOverlay_DlgType = 2, r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 2, r.bWmk = 1;
       },
       1, 3, {{11120, 11121}}, {244}},
      {"type 2 op 3",
       [](ModelInfo& m, OEMDEV& r) { m.fsOverlay = 1, m.fsOverlay_DlgType = 2, r.bOverlay_Switch = 1, r.nOverlay_Switch_op = 3; },
       1, 3, {{11112, 11113}}, {237}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Model and record are made anew for every row, so a row must set the model's switch as well
    // as the setting, and nothing carries over from the row before.
    ModelInfo m{};
    OEMDEV r{};
    c.set(m, r);
    StatusGridInput in;
    in.record = &r;
    in.model = &m;
    in.standby = c.standby;
    const auto cells = ComposeStatusGrid(in);
    const auto at = std::count_if(cells.begin(), cells.end(),
                                  [&](const StatusCell& x) { return x.row == c.row && x.column == c.column; });
    // Counts the cells at the place because cell_at returns the first and would hide a second one.
    // It also stops before cell_at could give null.
    ASSERT_EQ(at, 1);
    const StatusCell& cell = *cell_at(cells, c.row, c.column);
    EXPECT_EQ(pictures_of(cell), c.pictures);
    EXPECT_EQ(cell.slots, c.slots);
  }
}

// The colour cell by colour matching: the colour picture for colour modes 0
// and 2, the grey one otherwise; values past the table take its first row.
TEST(StatusGrid, ColourCellByMatchingAndMode) {
  // Several rows share a picture and differ only in the slot, such as grey 0, 1 and 7, all 930, so
  // both are compared. Rows 10 and 255 lie past the table and repeat row 0 completely.
  const struct {
    int match;
    std::pair<int, int> grey;
    int grey_slot;
    std::pair<int, int> colour;
    int colour_slot;
  } rows[] = {
      {0, {930, 931}, 180, {910, 911}, 160},  {1, {930, 931}, 181, {910, 911}, 161},
      {2, {940, 941}, 182, {922, 923}, 162},  {3, {942, 943}, 183, {924, 925}, 163},
      {4, {938, 939}, 184, {918, 919}, 164},  {5, {946, 947}, 185, {928, 929}, 165},
      {6, {932, 933}, 186, {912, 913}, 166},  {7, {930, 931}, 187, {920, 921}, 167},
      {8, {934, 935}, 188, {914, 915}, 168},  {9, {936, 937}, 189, {916, 917}, 169},
      {10, {930, 931}, 180, {910, 911}, 160}, {255, {930, 931}, 180, {910, 911}, 160},
  };
  ModelInfo m{};
  OEMDEV r{};
  StatusGridInput in;
  in.record = &r;
  in.model = &m;
  for (const auto& row : rows)
    for (const BYTE mode : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "match " << row.match << " mode " << int(mode));
      // 255 is the largest value the BYTE can hold, so the highest possible index is tried as
      // well.
      r.nColorMatch = static_cast<BYTE>(row.match);
      r.nColorMode = mode;
      // Modes 1 and 3 must both give grey: mode 3 shows that anything other than 0 and 2 falls to
      // that side.
      const bool colour = mode == 0 || mode == 2;
      const auto cells = ComposeStatusGrid(in);
      const StatusCell* cell = cell_at(cells, 2, 0);
      ASSERT_TRUE(cell);
      EXPECT_EQ(pictures_of(*cell), Pictures{colour ? row.colour : row.grey});
      EXPECT_EQ(cell->slots, std::vector<int32_t>{colour ? row.colour_slot : row.grey_slot});
    }
}

// Each model switch shows its own cell and no other; the finishing cell
// shows for folding or for centre staple.
TEST(StatusGrid, EachSwitchShowsItsCell) {
  using Cell = std::pair<int, int>;
  const struct {
    const char* name;
    void (*set)(ModelInfo&);
    // The cells that the switch adds to the three shown for every model. It is empty where a
    // switch only changes another cell: tandem, trim and overlay have no place of their own.
    std::vector<Cell> extra;
  } cases[] = {
      {"job retention", [](ModelInfo& m) { m.fsJobRetention = 1; }, {{0, 0}}},
      {"tandem alone", [](ModelInfo& m) { m.fsTandem = 1; }, {}},
      {"image shift", [](ModelInfo& m) { m.fsImageShift = 1; }, {{0, 1}}},
      {"chapters", [](ModelInfo& m) { m.fsChapter = 1; }, {{0, 2}}},
      {"divided output", [](ModelInfo& m) { m.fsDivideOutput = 1; }, {{0, 3}}},
      {"folding", [](ModelInfo& m) { m.fsFolding = 1; }, {{0, 4}}},
      {"centre staple", [](ModelInfo& m) { m.fsCenterStaple = 1; }, {{0, 4}}},
      {"both", [](ModelInfo& m) { m.fsFolding = 1, m.fsCenterStaple = 1; }, {{0, 4}}},
      {"trim alone", [](ModelInfo& m) { m.fsTrim = 1; }, {}},
      {"separators", [](ModelInfo& m) { m.fsSeparatePagePrint = 1; }, {{1, 1}}},
      {"transparencies", [](ModelInfo& m) { m.fsOHP_Interleave = 1; }, {{1, 2}}},
      {"overlay", [](ModelInfo& m) { m.fsOverlay = 1; }, {}},
      {"user authentication", [](ModelInfo& m) { m.fsUserAuthentication = 1; }, {{2, 1}}},
      {"account track", [](ModelInfo& m) { m.fsAccountTrackSetting = 1; }, {{2, 2}}},
  };
  // The record stays clear throughout, so whatever cells appear are due to the model alone.
  OEMDEV r{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelInfo m{};
    c.set(m);
    StatusGridInput in;
    in.record = &r;
    in.model = &m;
    std::vector<Cell> shown;
    for (const StatusCell& cell : ComposeStatusGrid(in)) shown.emplace_back(cell.row, cell.column);
    std::vector<Cell> want = c.extra;
    // Covers, watermark or overlay, and colour: the cells present without any switch.
    want.insert(want.end(), {{1, 0}, {1, 3}, {2, 0}});
    // Both lists are sorted, so the order in which the grid is composed does not matter, but a
    // missing, extra or doubled cell still makes them differ.
    std::sort(shown.begin(), shown.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(shown, want);
  }
}

// The grid is five columns by three rows inside a margin of 3 pixels on each side: (206 - 6) / 5 =
// 40 and (96 - 6) / 3 = 30.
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
  // The centre is 15 below the cell's top and half the height of 15 rounds down to 7, so the
  // picture starts 8 below the top.
  EXPECT_EQ(at.top, c.top + 15 - 7);
}

// A cell picture covers the background where its mask is black and leaves it
// where the mask is white; the picture is read from its own top-left corner.
TEST(StatusGrid, CellPictureMasksOverTheBackground) {
  // These are pixel values with red in the high byte. RGB(), used for the brush below, makes a
  // COLORREF with red in the low byte, so the two forms must not be mixed.
  constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;
  const uint32_t image_bits[] = {kRed, kBlue, 0, 0};  // 2 x 2, top row first
  // The upper row is black, where the picture shows, and the lower row white, where the background
  // stays. The image itself is black in that lower row.
  const uint32_t mask_bits[] = {0, 0, 0xFFFFFF, 0xFFFFFF};
  UniqueHBitmap image(CreateBitmap(2, 2, 1, 32, image_bits));
  UniqueHBitmap mask(CreateBitmap(2, 2, 1, 32, mask_bits));
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  UniqueHBitmap canvas(CreateBitmap(6, 6, 1, 32, nullptr));
  {
    // The inner block ends the selection before the pixels are read, since a bitmap should not be
    // selected into a DC while its bits are fetched.
    SelectedObject selected(dc.get(), canvas.get());
    UniqueHBrush green(CreateSolidBrush(RGB(0, 0xFF, 0)));
    const RECT all{0, 0, 6, 6};
    FillRect(dc.get(), &all, green.get());
    // The target is 4 x 4 and the picture 2 x 2, so any stretching to the target would colour the
    // pixel at (4, 2).
    DrawCellBitmap(dc.get(), RECT{2, 2, 6, 6}, image.get(), mask.get());
  }
  const platform::Pixels p = platform::bitmap_pixels(canvas.get());
  // The top byte of a 32-bit pixel is not part of the colour, so it is masked off in every
  // comparison.
  EXPECT_EQ(p.at(2, 2) & 0xFFFFFF, kRed);
  EXPECT_EQ(p.at(3, 2) & 0xFFFFFF, kBlue);
  EXPECT_EQ(p.at(2, 3) & 0xFFFFFF, kGreen);
  EXPECT_EQ(p.at(3, 3) & 0xFFFFFF, kGreen);
  EXPECT_EQ(p.at(4, 2) & 0xFFFFFF, kGreen);  // natural size: nothing past the picture
  EXPECT_EQ(p.at(1, 2) & 0xFFFFFF, kGreen);
}

// The accepted forms are a host name, a dotted IPv4 address and an IPv6 literal in brackets. A
// port, a path, a user part, a space, a leading hyphen or an IPv6 literal without brackets is
// refused, as is empty text.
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

// Maps a page number to the id of the preview control on it. 0 stands for a page without one, such
// as 103, where no scroll handling is set up.
TEST(PreviewControl, ByPage) {
  EXPECT_EQ(GetPreviewCtrl(100), 1235);
  EXPECT_EQ(GetPreviewCtrl(2288), 1235);
  EXPECT_EQ(GetPreviewCtrl(107), 1104);
  EXPECT_EQ(GetPreviewCtrl(2531), 1236);
  EXPECT_EQ(GetPreviewCtrl(103), 0);
}

// Does no page work of its own; the cases call CmnPageHandler directly. Returning TRUE for
// WM_INITDIALOG leaves the first focus to the dialog manager.
INT_PTR CALLBACK page_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Opens real dialogs from a fixture module around the sheet that the base class sets up. The pages
// share one PageWorkData through that sheet, so a view, scroll position or address set through one
// page is seen by the next.
class PreviewPage : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    fixture_.reset(LoadLibraryW(platform::to_utf16(DIALOG_FIXTURE_MODULE).c_str()));
    ASSERT_TRUE(fixture_.get());
    // Calls to open an address are answered here and no browser starts. ShellExecute reports
    // success with values above 32, so 42 counts as success.
    platform::set_shell_execute_policy([](const platform::ShellExecuteCall&) { return INT_PTR(42); });
    // The record of calls is kept outside the fixture, so calls from an earlier case have to be
    // dropped.
    platform::clear_shell_execute_calls();
  }
  void TearDown() override {
    // The windows go first: their user data points to page_, and their templates come from
    // fixture_, so both must still exist while they are destroyed.
    for (HWND d : dialogs_) DestroyWindow(d);
    platform::set_shell_execute_policy({});
    SheetPrinterTest::TearDown();
  }
  PageWorkData& work() { return doc_->doc.WorkData; }

  // The tips the status grid of page d registers when drawn.
  static std::vector<std::u16string> grid_tips(HWND d) {
    std::vector<std::u16string> tips;
    // A new tooltip window for every call, so the list holds only the tips of this drawing and
    // none from an earlier state of the record.
    HWND tooltip = CreateToolTipWnd(d);
    EXPECT_TRUE(tooltip);
    if (!tooltip) return tips;
    RECT item{};
    GetClientRect(GetDlgItem(d, 1123), &item);
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    UniqueHBitmap canvas(CreateCompatibleBitmap(dc.get(), item.right, item.bottom));
    {
      SelectedObject selected(dc.get(), canvas.get());
      // The drawing is done only because it registers the tips; nobody looks at the canvas.
      DrawStatusIconGrid(dc.get(), &item, d, tooltip);
    }
    // The texts are copied out before the window is destroyed, as its state goes with it.
    if (const auto state = platform::tooltip_state(tooltip))
      for (const auto& tool : state->tools) tips.push_back(tool.text);
    DestroyWindow(tooltip);
    return tips;
  }

  // A page opened as the document pages open: its user data the sheet, then
  // the common handler's WM_INITDIALOG.
  HWND open(int page, int template_id = 9201) {
    // Creating the dialog runs only page_proc, which leaves the controls as the template made
    // them. The real set-up is the explicit CmnPageHandler call further down, once the user data
    // is in place.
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
  // Looks a caption up by its key, so the cases do not depend on the wording. An unknown key gives
  // "?", which also means that two missing keys would compare equal.
  static std::u16string table_text(const char* key) {
    for (const DispStringItem& row : ui_text::Property_0)
      if (std::strcmp(row.szKeyword, key) == 0) return std::u16string(row.szText);
    return u"?";
  }
  // Sends the WM_COMMAND of a button click: the high word 0 is BN_CLICKED, the one code the
  // handler acts on for these buttons.
  void click(int page, HWND d, int id) { CmnPageHandler(page, d, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  UniqueHModule fixture_;
  // Every page opened in the case, in order of opening. TearDown destroys them, and the subclass
  // limit case takes the last one from here.
  std::vector<HWND> dialogs_;
};

TEST_F(PreviewPage, ToggleCaptionNamesTheOtherView) {
  // Guards the checks below: if the two texts were equal, or both missing from the table, a
  // caption that did not change would still pass.
  ASSERT_NE(table_text("ViewPaper"), table_text("ViewPrinter"));
  HWND basic = open(100);
  HWND quality = open(2531, 9202);
  NMHDR active{nullptr, 0, PSN_SETACTIVE};
  CmnPageHandler(100, basic, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  // The caption offers the view that is not shown. The flag is clear and the paper is on view, so
  // the button names the printer.
  EXPECT_EQ(caption(basic), table_text("ViewPrinter"));
  click(100, basic, 1130);
  EXPECT_EQ(work().bPreviewPrinterView, 1u);
  EXPECT_EQ(caption(basic), table_text("ViewPaper"));
  // The other page takes the shared flag when it becomes active.
  CmnPageHandler(2531, quality, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  // The flag was set through the basic page and is now read by page 2531. There the way back from
  // the printer view leads to the quality sample and not to the paper.
  EXPECT_EQ(caption(quality), table_text("ViewQuality"));
  click(2531, quality, 1130);
  // This click clears the shared flag again, which the basic page picks up at its next
  // PSN_SETACTIVE.
  EXPECT_EQ(caption(quality), table_text("ViewPrinter"));
  CmnPageHandler(100, basic, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  EXPECT_EQ(caption(basic), table_text("ViewPrinter"));
  // A notification code other than 0 in the high word does nothing.
  CmnPageHandler(100, basic, WM_COMMAND, MAKEWPARAM(1130, BN_SETFOCUS), 0);
  // The flag is still clear, so the focus notification did not count as a click.
  EXPECT_EQ(work().bPreviewPrinterView, 0u);
  // The colour pages show a quality sample too: the printer view offers it back.
  work().bPreviewPrinterView = 1;
  for (const int page : {105, 196}) {
    HWND colour = open(page, 9202);
    CmnPageHandler(page, colour, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
    EXPECT_EQ(caption(colour), table_text("ViewQuality")) << page;
  }
}

TEST_F(PreviewPage, ScrollingByLinePageThumbAndEnds) {
  HWND d = open(100);
  // Shows that opening the page subclassed its preview control. Without that the scroll messages
  // below would not be handled.
  ASSERT_EQ(work().cPreviewSubclass, 1u);
  HWND preview = GetDlgItem(d, 1235);
  // A range of 0 to 200 with a page of 50 puts the last useful position at 150.
  SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 200, 50, 0, 0};
  SetScrollInfo(preview, SB_HORZ, &range, FALSE);
  // Sends the scroll message to the preview control itself and returns the position the control
  // then has, so every check below builds on the position left by the one before.
  const auto scroll = [&](WORD code, WORD thumb = 0) {
    SendMessageW(preview, WM_HSCROLL, MAKEWPARAM(code, thumb), 0);
    return GetScrollPos(preview, SB_HORZ);
  };
  EXPECT_EQ(scroll(SB_LINERIGHT), 10);
  // A page step is the page size: 10 + 50 = 60. A line step, as the checks on either side show, is
  // 10.
  EXPECT_EQ(scroll(SB_PAGERIGHT), 60);
  EXPECT_EQ(scroll(SB_LINELEFT), 50);
  EXPECT_EQ(scroll(SB_THUMBTRACK, 120), 120);
  // The end is 200 - 50 = 150. Windows itself would accept a position up to 151 for this range, so
  // the limit comes from the handler.
  EXPECT_EQ(scroll(SB_RIGHT), 150);
  EXPECT_EQ(scroll(SB_PAGERIGHT), 150);  // at most the maximum less the page
  EXPECT_EQ(scroll(SB_LEFT), 0);
  EXPECT_EQ(scroll(SB_PAGELEFT), 0);
  // SB_ENDSCROLL only tells that the scrolling is over and must not move anything.
  EXPECT_EQ(scroll(SB_ENDSCROLL), 0);
  // The position is kept in the shared work data as well as in the control, and it follows the
  // control back to 0.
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
  // One page more than the table of subclass records has room for. All 32 dialogs stay open, so no
  // record can be freed and used again.
  for (int i = 0; i < 32; ++i) open(100);
  EXPECT_EQ(work().cPreviewSubclass, 31u);
  HWND last = dialogs_.back();
  // The 32nd control must be left with its own window procedure: had it been subclassed without a
  // record, the procedure would have nothing to work from.
  EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(last, 1235), GWLP_WNDPROC) ==
                reinterpret_cast<LONG_PTR>(&PreviewScrollProc),
            false);
  // A page without a preview control adds none.
  work().cPreviewSubclass = 0;
  open(103);
  EXPECT_EQ(work().cPreviewSubclass, 0u);
}

// The stored address is first reduced to a host, with an IPv6 zone removed and brackets added, and
// is opened only if what remains is plain. That is why fe80::1%4/x opens, its path going with the
// zone, while h/x does not.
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
    // Drops the calls of the previous row, so the count below belongs to this click alone.
    platform::clear_shell_execute_calls();
    click(100, d, 1201);
    const auto calls = platform::shell_execute_calls();
    // Stops the case when the count is wrong, because calls[0] is read next.
    ASSERT_EQ(calls.size(), c.url ? 1u : 0u);
    if (c.url) {
      EXPECT_EQ(calls[0].url, c.url);
      // The browser comes up shown, owned by the page that asked for it.
      EXPECT_EQ(calls[0].window, d);
      EXPECT_EQ(calls[0].show, SW_SHOW);
    }
    ShowDevWebButton(d, &page_);
    // The button goes by whether there is any text at all. For host/path it is enabled although a
    // click opens nothing.
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, 1201)) != FALSE, c.address[0] != '\0');
  }
}

// bAddressLookedUp guards the lookup for all pages of a sheet: while it is set, opening a page
// leaves the stored address alone, even one that was not looked up.
TEST_F(PreviewPage, AddressLookedUpOncePerSheet) {
  std::strcpy(work().szDeviceAddress, "kept");
  work().bAddressLookedUp = 1;
  open(100);
  EXPECT_STREQ(work().szDeviceAddress, "kept");
  // Clearing the flag by hand makes the next page look the address up again and overwrite the
  // marker text.
  work().bAddressLookedUp = 0;
  open(100);
  EXPECT_EQ(work().bAddressLookedUp, 1u);
  EXPECT_STRNE(work().szDeviceAddress, "kept");  // no printer: looked up and found empty
}

TEST_F(PreviewPage, StatusGridRegistersEveryCellsTip) {
  HWND d = open(100);
  // The switches are set after the page was opened, so the grid must read the model when it draws
  // and not keep a copy from the start.
  model().fsJobRetention = 1;
  model().fsImageShift = 1;
  StatusGridInput in;
  in.record = Sheet_GetOEMDev(&page_);
  in.model = &model();
  // Compares with the composed cells rather than a fixed number, so the check still holds when a
  // cell is added; it requires one tip for every cell.
  EXPECT_EQ(grid_tips(d).size(), ComposeStatusGrid(in).size());
}

// Each on/off cell's tip says what the record holds, for either state.
TEST_F(PreviewPage, StatusGridTipsSayTheRecordsSetting) {
  HWND d = open(100);
  model().fsImageShift = 1;
  model().fsChapter = 1;
  model().fsDivideOutput = 1;
  OEMDEV& r = *Sheet_GetOEMDev(&page_);
  // Both states are checked, since a tip that always said On would pass with only one of them.
  for (const BYTE on : {0, 1}) {
    SCOPED_TRACE(on ? "on" : "off");
    r.bImgShift = on, r.bChapterMode = on, r.bPageLoop = on;
    const std::vector<std::u16string> tips = grid_tips(d);
    for (std::u16string_view setting : {u"Image Shift", u"Chapters", u"Divide Output"}) {
      const std::u16string tip = std::u16string(setting) + (on ? u": On" : u": Off");
      // The tip is searched for among all tips, because the cover, watermark and colour cells
      // register theirs as well.
      EXPECT_NE(std::find(tips.begin(), tips.end(), tip), tips.end()) << platform::to_utf8(tip);
    }
  }
}

// The colour cell's tip names the colour mode and the colour matching the
// record holds: colour for full colour and two colours, greyscale otherwise.
TEST_F(PreviewPage, StatusGridColourTipSaysTheColourMode) {
  HWND d = open(100);
  OEMDEV& r = *Sheet_GetOEMDev(&page_);
  // Matching 0 adds nothing to the mode, so the tip is just Color or Grayscale; other values add
  // the matching's name after a colon.
  const struct {
    BYTE mode, match;
    const char16_t* tip;
  } cases[] = {
      {0, 1, u"Color: Auto"}, {2, 6, u"Color: Web"}, {1, 1, u"Grayscale: Auto"}, {1, 8, u"Grayscale: ICM"},
      {0, 0, u"Color"},       {1, 0, u"Grayscale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.tip));
    r.nColorMode = c.mode, r.nColorMatch = c.match;
    const std::vector<std::u16string> tips = grid_tips(d);
    EXPECT_NE(std::find(tips.begin(), tips.end(), c.tip), tips.end());
  }
}

// The authentication and account-track cells follow the device options the
// sheet's printer has installed.
TEST_F(PreviewPage, StatusGridDeviceOptionCellsFollowTheInstalledOptions) {
  const DevOptFeature* features = uiproc_devoption_table();
  ASSERT_TRUE(features);
  // The record selects option of feature.
  const auto install = [&](DevOption& record, std::string_view feature, std::string_view option) {
    const auto rows = table_rows(features);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (read_ansi_field(rows[i].head.szKeyword) != feature) continue;
      const auto options = table_rows(rows[i].pOptions.get());
      for (size_t j = 0; j < options.size(); ++j)
        if (read_ansi_field(options[j].head.szKeyword) == option) return record.Option[i].set(static_cast<uint32_t>(j));
    }
    ADD_FAILURE() << feature << " " << option;
  };
  const struct {
    const char* auth;
    const char* track;
    Pictures auth_picture;
    int32_t auth_slot;
    Pictures track_picture;
    int32_t track_slot;
    const char16_t* auth_tip;
    const char16_t* track_tip;
  } cases[] = {
      {"DevUserAuthentic_Dis", "DevAccountTrack_Ena", {{948, 949}}, 200, {{954, 955}}, 211,
       u"User Authentication: Off", u"Department Code: On"},
      {"DevUserAuthentic_Engin", "DevAccountTrack_Dis", {{950, 951}}, 201, {{952, 953}}, 210,
       u"User Authentication: On", u"Department Code: Off"},
      {"DevUserAuthentic_GeneralSV", "DevAccountTrack_Dis", {{950, 951}}, 201, {{952, 953}}, 210,
       u"User Authentication: On", u"Department Code: Off"},
  };
  HWND d = open(100);
  model().fsUserAuthentication = 1;
  model().fsAccountTrackSetting = 1;
  // This is a reference to the sheet's own record, so one change reaches both the grid composed
  // here and the grid that the page draws.
  DevOption& installed = *Sheet_GetDevOption(&page_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.auth);
    // Both features are set in every row, so nothing remains from the row before. The two sign-in
    // kinds, Engin and GeneralSV, must give the same cell: any choice but Dis counts as on.
    install(installed, "DevUserAuthentication", c.auth);
    install(installed, "DevAccountTrack", c.track);
    StatusGridInput in;
    in.record = Sheet_GetOEMDev(&page_);
    in.model = &model();
    in.devoption = &installed;
    in.features = features;
    const auto cells = ComposeStatusGrid(in);
    // The cells must exist before they are read, as the checks that follow use the pointer
    // directly.
    ASSERT_TRUE(cell_at(cells, 2, 1));
    ASSERT_TRUE(cell_at(cells, 2, 2));
    EXPECT_EQ(pictures_of(*cell_at(cells, 2, 1)), c.auth_picture);
    EXPECT_EQ(cell_at(cells, 2, 1)->slots, std::vector<int32_t>{c.auth_slot});
    EXPECT_EQ(pictures_of(*cell_at(cells, 2, 2)), c.track_picture);
    EXPECT_EQ(cell_at(cells, 2, 2)->slots, std::vector<int32_t>{c.track_slot});
    // The page's grid reads the sheet's own record.
    const std::vector<std::u16string> tips = grid_tips(d);
    for (std::u16string_view tip : {c.auth_tip, c.track_tip})
      EXPECT_NE(std::find(tips.begin(), tips.end(), tip), tips.end()) << platform::to_utf8(tip);
  }
  // Without a record of the installed options neither is taken as chosen.
  StatusGridInput in;
  // With no devoption set, neither Dis nor Ena is found to be selected. Authentication shows as
  // off only for Dis, so it reads as on (201); account track shows as on only for Ena, so it reads
  // as off (210).
  in.record = Sheet_GetOEMDev(&page_);
  in.model = &model();
  in.features = features;
  const auto cells = ComposeStatusGrid(in);
  EXPECT_EQ(cell_at(cells, 2, 1)->slots, std::vector<int32_t>{201});
  EXPECT_EQ(cell_at(cells, 2, 2)->slots, std::vector<int32_t>{210});
}

// The grid as drawn: white behind every cell, each shown cell's pictures
// masked in turn at its corner, the empty cells left white, the frame round
// the whole.
TEST_F(PreviewPage, StatusGridPaintsCellsOnWhiteInAFrame) {
  // The picture library has to be loaded, as the expected cells are drawn from its bitmaps.
  ASSERT_TRUE(imageres_module());
  ModelInfo m{};
  m.fsImageShift = 1;
  OEMDEV r{};
  r.bImgShift = 1;
  r.bFrontCover = 1, r.nFrontCoverMode = 2, r.bBackCover = 1, r.nBackCoverMode = 1;
  StatusGridInput in;
  in.record = &r;
  in.model = &m;
  // The size is chosen so that nothing is scaled: (206 - 6) / 5 = 40 wide and (114 - 6) / 3 = 36
  // high, a little more than the pictures.
  const RECT item{0, 0, 206, 114};  // cells 40 x 36: the 39 x 34 pictures at natural size
  // Runs the given painting on a new 32-bit bitmap of the item's size and returns its pixels, read
  // after the bitmap has been deselected.
  const auto draw = [&](auto paint) {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    UniqueHBitmap canvas(CreateBitmap(item.right, item.bottom, 1, 32, nullptr));
    {
      SelectedObject selected(dc.get(), canvas.get());
      paint(dc.get());
    }
    return platform::bitmap_pixels(canvas.get());
  };
  const platform::Pixels grid = draw([&](HDC dc) { PaintStatusGrid(dc, &item, in, nullptr, nullptr); });
  // What a cell should hold: its pictures in order over white.
  const auto expected_cell = [&](const Pictures& pictures) {
    // Draws the cell at the origin with the same DrawCellBitmap whose masking has its own case
    // above. What is compared here is the choice of pictures, their order and their place.
    return draw([&](HDC dc) {
      FillRect(dc, &item, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      for (const auto& [image_id, mask_id] : pictures) {
        UniqueHBitmap image(LoadBitmapW(imageres_module(), MAKEINTRESOURCEW(image_id)));
        UniqueHBitmap mask(LoadBitmapW(imageres_module(), MAKEINTRESOURCEW(mask_id)));
        ASSERT_TRUE(image.get() && mask.get()) << image_id;
        DrawCellBitmap(dc, RECT{0, 0, 40, 36}, image.get(), mask.get());
      }
    });
  };
  // Counts the pixels that differ between a cell of the grid and the expected picture; 0 means
  // equal. The grid is read at the cell's offset and the expected picture from its own corner.
  const auto same_cell = [&](int row, int column, const platform::Pixels& want) {
    const RECT cell = StatusCellRect(item, row, column);
    int differing = 0;
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 40; ++x)
        differing += (grid.at(cell.left + x, cell.top + y) & 0xFFFFFF) != (want.at(x, y) & 0xFFFFFF);
    return differing;
  };
  const platform::Pixels shift = expected_cell({{819, 820}});
  // Back cover, base, front cover: the order matters where the pictures overlap.
  const platform::Pixels covers = expected_cell({{867, 868}, {873, 874}, {879, 880}});
  const platform::Pixels white = expected_cell({});
  EXPECT_EQ(same_cell(0, 1, shift), 0);
  EXPECT_EQ(same_cell(1, 0, covers), 0);
  // If the pictures were blank, the two comparisons above would also succeed on an empty grid.
  ASSERT_NE(same_cell(0, 1, white), 0);  // the pictures are not blank
  // The first two places belong to switches that are off in this model; the other three have no
  // cell in this grid.
  for (const auto& [row, column] : {std::pair{0, 0}, {0, 2}, {1, 4}, {2, 3}, {2, 4}}) {
    SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
    EXPECT_EQ(same_cell(row, column, white), 0);
  }
  // The frame: shadow along the top and left, light along the bottom and right.
  const auto argb = [](COLORREF c) { return uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c); };
  // The frame lies in the margin outside the cells, so the cell comparisons above do not cover it.
  EXPECT_EQ(grid.at(100, 0) & 0xFFFFFF, argb(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(grid.at(0, 50) & 0xFFFFFF, argb(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(grid.at(100, item.bottom - 1) & 0xFFFFFF, argb(GetSysColor(COLOR_3DLIGHT)));
  EXPECT_EQ(grid.at(item.right - 1, 50) & 0xFFFFFF, argb(GetSysColor(COLOR_3DLIGHT)));
}

// The pane drawn through the real imageres: the paper's white shows in the
// sheet, the label's white at the top, the frame's shadow at the corner.
// With PRINTHOST_PREVIEW_PNGS set to a folder the pictures are written there.
TEST_F(PreviewPage, PanesDrawnWithTheLibrarysPictures) {
  HWND d = open(100);
  const RECT item{0, 0, 230, 300};
  const char* png_dir = std::getenv("PRINTHOST_PREVIEW_PNGS");
  // Paints on a new 32-bit canvas and returns the pixels. When a folder is given, the picture is
  // written while the canvas is still selected, as the snapshot is taken from the DC.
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
  // Counts the pixels of one colour in a rectangle; right and bottom are exclusive, as usual for a
  // RECT.
  const auto count = [](const platform::Pixels& p, uint32_t colour, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += (p.at(x, y) & 0xFFFFFF) == colour;
    return n;
  };
  // A common base for the drawings. The cases change this same record one after another, so
  // settings not touched by a case carry over from the one before.
  live_.nOrientation = 1;
  live_.nPaperSize.set(9);
  live_.sizPaper.cx.set(2100);
  live_.sizPaper.cy.set(2970);
  live_.nOutPaperSize.set(357);
  live_.nCopies.set(3);
  live_.bScaleAuto = 1;
  const struct {
    const char* name;
    // Must also undo what an earlier case left on: the booklet turns bNup off, and the poster
    // clears the duplex mode and the staple.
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
    // Taken after the case's settings and compared byte by byte after drawing: the preview may
    // apply its override while it draws but has to leave the record as it was.
    const OEMDEV before = live_;
    work().PreviewOverride.nOrientation = {1, 2};  // drawn landscape, restored after
    const auto p = draw(c.name, [&](HDC dc) { DrawPreviewPane(100, d, dc, &item, &page_); });
    // Cleared straight away, so the quality drawing further down is not affected by the landscape
    // override.
    work().PreviewOverride.nOrientation = {};
    EXPECT_EQ(std::memcmp(&before, &live_, sizeof before), 0);
    EXPECT_GT(count(p, 0xFFFFFF, {4, 4, 226, 40}), 20);       // the label
    // The rectangle has 150 x 150 = 22500 pixels. The limit of 2000 only shows that paper is there
    // and leaves room for borders, text and the watermark.
    EXPECT_GT(count(p, 0xFFFFFF, {40, 100, 190, 250}), 2000); // the sheet's paper
  }
  live_.nColorMode = 2, live_.nColorMatch = 3, live_.nSelectTwoColors = 1;
  const auto q = draw("preview-quality.png", [&](HDC dc) { DrawPreviewPane(2531, d, dc, &item, &page_); });
  // The rectangle is 144 x 135 = 19440 pixels, and fewer than half may be white. Bare paper would
  // be nearly all white, so this shows that the sample was drawn.
  EXPECT_LT(count(q, 0xFFFFFF, {43, 82, 187, 217}), 144 * 135 / 2);  // the sample covers the middle
  model().fsJobRetention = 1, model().fsImageShift = 1, model().fsFolding = 1;
  const RECT grid{0, 0, 210, 110};
  HWND tooltip = CreateToolTipWnd(d);
  // No pixels are checked here; the drawing has to run through, and it gives a picture when a
  // folder is set.
  draw("status-grid.png", [&](HDC dc) { DrawStatusIconGrid(dc, &grid, d, tooltip); });
}

// The colour page's sample for every colour matching, in colour and in grey,
// comes with its own mask: of the sample's size, black and white only, and
// white (almost) only where the sample leaves the paper as it is (black).
TEST_F(PreviewPage, EachQualitySampleHasItsOwnMask) {
  ASSERT_TRUE(imageres_module());
  for (int match = 1; match <= 10; ++match)
    for (const int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "match " << match << " mode " << mode);
      const ImagePair pair = QualitySamplePair(match, mode);
      UniqueHBitmap image(LoadBitmapW(imageres_module(), MAKEINTRESOURCEW(static_cast<WORD>(pair.image))));
      UniqueHBitmap mask(LoadBitmapW(imageres_module(), MAKEINTRESOURCEW(static_cast<WORD>(pair.mask))));
      ASSERT_TRUE(image.get() && mask.get());
      const platform::Pixels i = platform::bitmap_pixels(image.get());
      const platform::Pixels m = platform::bitmap_pixels(mask.get());
      // The sizes must agree before the loop, because both bitmaps are read with the same
      // coordinates.
      ASSERT_EQ(i.width, m.width);
      ASSERT_EQ(i.height, m.height);
      int grey = 0, uncovered = 0;
      for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
          const uint32_t at = m.at(x, y) & 0xFFFFFF;
          // Counts mask pixels that are neither black nor white; with those the masking would mix
          // sample and background instead of choosing one.
          grey += at != 0 && at != 0xFFFFFF;
          // Counts places where the mask keeps the paper although the sample has a colour there,
          // so part of the sample would be spoilt.
          uncovered += at == 0xFFFFFF && (i.at(x, y) & 0xFFFFFF) != 0;
        }
      EXPECT_EQ(grey, 0);
      // Fewer than one pixel in a hundred may be off: a sample of 100 x 80 would allow at most 79.
      // The division rounds down, so the limit is never looser than one per cent.
      EXPECT_LT(uncovered, m.width * m.height / 100);
    }
}

// Pages 102 and 107 show the printer view whatever the sheet's flag; other
// pages show the paper picture while the flag is clear.
TEST_F(PreviewPage, PrinterPagesAlwaysShowThePrinterView) {
  // The printer view is drawn through this entry; without it the comparisons below would have no
  // printer view to tell from the paper.
  ASSERT_TRUE(devproc_calls().DrawPrinterView);
  HWND d = open(100);
  const RECT item{0, 0, 230, 300};
  // Draws with the page number given but on the same window, so a difference between two results
  // comes from the number or the flag and not from the dialog.
  const auto draw = [&](int page) {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    UniqueHBitmap canvas(CreateBitmap(item.right, item.bottom, 1, 32, nullptr));
    {
      SelectedObject selected(dc.get(), canvas.get());
      const RECT all{0, 0, item.right, item.bottom};
      // Starts from black, so the results compared have the same known background wherever the
      // pane leaves a pixel unpainted.
      FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      DrawPreviewPane(page, d, dc.get(), &item, &page_);
    }
    return platform::bitmap_pixels(canvas.get()).argb;
  };
  work().bPreviewPrinterView = 0;
  // Drawn with the flag clear, where an ordinary page shows the paper. It must equal the later
  // drawing with the flag set and differ from page 100.
  const auto printer_flag_clear = draw(102);
  const auto paper = draw(100);
  work().bPreviewPrinterView = 1;
  EXPECT_EQ(draw(102), printer_flag_clear);
  EXPECT_NE(printer_flag_clear, paper);
  // Shows that the flag does work for page 100; otherwise equal results for page 102 could simply
  // mean that it was ignored everywhere.
  EXPECT_NE(draw(100), paper);  // the printer view now
}

}  // namespace
