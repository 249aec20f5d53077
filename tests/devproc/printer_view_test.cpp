// devproc's printer picture: where each picture of the view goes (the layout
// with the library's own bitmaps), the pixels DrawPrinterView paints through
// the export, and the logo exports.
#include "support/deliverable.h"
#include "support/snapshot_file.h"
#include "support/temp_root.h"

#include <printer_view.h>

#include <common/tables/prn_view_info.h>
#include <common/peers/devproc_calls.h>

#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::Deliverable;

// A COLORREF holds blue in its high byte and red in its low one, so 0x0000FF is red and 0x800000
// is navy.
constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kRed = 0x0000FF, kGreen = 0x008000,
                   kNavy = 0x800000, kLime = 0x00FF00;

// A device option table of the features the view reads, each with its options
// in the order given, and a record selecting one option of each.
class OptionSet {
 public:
  // The selection is stored under the feature's position, so Option[n] belongs to the nth feature
  // added. Names are cut to fit and stay terminated, because the target is zeroed and its last
  // byte is never written.
  void add(const char* feature, std::vector<const char*> options, size_t selected) {
    DevOptFeature f{};
    std::strncpy(f.head.szKeyword, feature, sizeof f.head.szKeyword - 1);
    // One row more than there are options, so that each list ends in an empty row.
    f.pOptions = std::make_unique<OptionItem[]>(options.size() + 1);
    for (size_t i = 0; i < options.size(); ++i)
      std::strncpy(f.pOptions[i].head.szKeyword, options[i], sizeof f.pOptions[i].head.szKeyword - 1);
    // Must come before the push_back: until then, size() is the index this feature is about to
    // get.
    devoption_.Option[features_.size()].set(static_cast<uint32_t>(selected));
    features_.push_back(std::move(f));
  }
  // The table ends at an empty row.
  const DevOptFeature* features() {
    // Call this once, after the last add(). It moves the option lists into the table and empties
    // features_, so a second call would replace the table with an empty one and free the one
    // handed out. The pointer lives as long as this object.
    table_ = std::make_unique<DevOptFeature[]>(features_.size() + 1);
    for (size_t i = 0; i < features_.size(); ++i) {
      table_[i].head = features_[i].head;
      table_[i].pOptions = std::move(features_[i].pOptions);
    }
    features_.clear();
    return table_.get();
  }
  const DevOption& devoption() const { return devoption_; }
  // Stays editable after features(), which lets a test select an index that no list has.
  DevOption& devoption() { return devoption_; }

 private:
  std::vector<DevOptFeature> features_;
  std::unique_ptr<DevOptFeature[]> table_;
  DevOption devoption_{};
};

// The defaults describe a bare printer, so a test names just what it adds.
struct Equipment {
  const char* memory = "none";
  int card = -1;  // -1: no card feature, else the position: 0 disabled, 1 CNG, 2 COK
  bool disk = false, tray3 = false, tray4 = false, duplex = false, out_tray = false;
};

// Adds the features in a fixed order that tests rely on: opmemory is second, so its selection is
// Option[1].
void equip(OptionSet& set, const Equipment& e) {
  set.add("OpMachine", {"TV6275"}, 0);
  const std::vector<const char*> memory = {"none", "128MB", "192MB", "256MB", "384MB", "512MB",
                                           "640MB", "768MB", "896MB", "1024MB"};
  // A name that is not in the list leaves index 0, "none".
  size_t m = 0;
  for (size_t i = 0; i < memory.size(); ++i)
    if (std::string(memory[i]) == e.memory) m = i;
  set.add("opmemory", memory, m);
  if (e.card >= 0)
    set.add("OpMemoryCard1", {"DisOpMemoryCard1", "EnaOpMemoryCard1CNG", "EnaOpMemoryCard1COK"}, e.card);
  // The flags serve as indices: false picks the "Dis" option at 0, true the "Ena" option at 1.
  // Without a card feature these entries move up one place, which add() allows for.
  set.add("OpHDD", {"DisOpHDD", "EnaOpHDD"}, e.disk);
  set.add("OpInTray3", {"DisOpInTray3", "EnaOpInTray3"}, e.tray3);
  set.add("OpInTray4", {"DisOpInTray4", "EnaOpInTray4"}, e.tray4);
  set.add("OpDuplex", {"DisOpDuplex", "EnaOpDuplex"}, e.duplex);
  set.add("OpOutTray1", {"DisOpOutTray1", "EnaOpOutTray1"}, e.out_tray);
}

class PrinterView : public testing_support::RootTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(devproc_);
    draw_ = devproc_.get<peers::devproc::DrawPrinterViewFn>("DrawPrinterView");
    ASSERT_NE(draw_, nullptr);
  }
  // Reads the size from the bitmap in devproc's own resources, and gives nullopt if it cannot be
  // loaded. The bitmap is freed on return.
  std::optional<SIZE> size_of(int id) const {
    UniqueHBitmap b(LoadBitmapW(devproc_.module(), MAKEINTRESOURCEW(static_cast<WORD>(id))));
    BITMAP info{};
    if (!b || !GetObjectW(b.get(), sizeof info, &info)) return std::nullopt;
    return SIZE{info.bmWidth, info.bmHeight};
  }
  Deliverable devproc_{"devproc"};
  peers::devproc::DrawPrinterViewFn draw_ = nullptr;
};

// A 32-bit memory DC of w x h, painted black so that what the view paints shows.
struct Canvas {
  Canvas(int w, int h) : dc(CreateCompatibleDC(nullptr)), bitmap(CreateBitmap(w, h, 1, 32, nullptr)) {
    // The optional lets the selection wait until the DC and bitmap exist. Declared last, it is
    // destroyed first, before the two objects it refers to.
    selected.emplace(dc.get(), bitmap.get());
    const RECT all{0, 0, w, h};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  // The mask drops the high byte so that colours compare with the constants above. Keep
  // coordinates inside the canvas: CLR_INVALID would read as white.
  COLORREF at(int x, int y) const { return GetPixel(dc.get(), x, y) & 0xFFFFFF; }
  UniqueMemDC dc;
  UniqueHBitmap bitmap;
  std::optional<SelectedObject> selected;
};

// Checks how the selected options turn into the view's state, one field at a time so that a
// failure names the field.
TEST_F(PrinterView, DerivedState) {
  const struct {
    const char* name;
    Equipment e;
    // bCardFeature and nCardState differ: a disabled card still has the feature, giving 1 and 0,
    // while a model without the feature gives 0 and 0.
    PrinterViewState expected;
  } cases[] = {
      {"nothing", {}, {}},
      {"128MB is no picture's size", {.memory = "128MB"}, {}},
      {"1024MB, card COK, everything", {"1024MB", 2, true, true, true, true, true}, {1024, 1, 2, 1, 1, 1, 1, 1}},
      {"512MB, card CNG", {.memory = "512MB", .card = 1}, {512, 1, 1, 0, 0, 0, 0, 0}},
      {"card disabled", {.card = 0}, {0, 1, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionSet set;
    equip(set, c.e);
    const DevOptFeature* features = set.features();
    // The features pointer comes from set, which therefore has to outlive this call.
    const PrinterViewState s = DerivePrinterViewState(features, &set.devoption());
    EXPECT_EQ(s.nMemoryMB, c.expected.nMemoryMB);
    EXPECT_EQ(s.bCardFeature, c.expected.bCardFeature);
    EXPECT_EQ(s.nCardState, c.expected.nCardState);
    EXPECT_EQ(s.bHardDisk, c.expected.bHardDisk);
    EXPECT_EQ(s.bInTray3, c.expected.bInTray3);
    EXPECT_EQ(s.bInTray4, c.expected.bInTray4);
    EXPECT_EQ(s.bOutTray1, c.expected.bOutTray1);
    EXPECT_EQ(s.bDuplex, c.expected.bDuplex);
  }
  // An index past a feature's list selects nothing; no table or record, no options.
  OptionSet set;
  equip(set, {.memory = "512MB", .disk = true});
  // Option[1] is opmemory, with ten options, so 99 lies far past its end. The disk is still found
  // below, so one bad index does not spoil the others.
  set.devoption().Option[1].set(99);
  const DevOptFeature* features = set.features();
  EXPECT_EQ(DerivePrinterViewState(features, &set.devoption()).nMemoryMB, 0);
  EXPECT_EQ(DerivePrinterViewState(features, &set.devoption()).bHardDisk, 1);
  EXPECT_EQ(DerivePrinterViewState(nullptr, &set.devoption()).bHardDisk, 0);
  EXPECT_EQ(DerivePrinterViewState(features, nullptr).bHardDisk, 0);
}

// Checks ids, masks and centres without painting, by giving the layout a function that reports
// picture sizes.
TEST_F(PrinterView, Layout) {
  // The library's pictures: bodies 160 x 150, memory 44 x 24, disk 44 x 20,
  // card 44 x 16.
  ASSERT_EQ(size_of(519)->cx, 160);
  // The expected positions below are worked out from these sizes, so the test stops here if a
  // picture has changed.
  ASSERT_EQ(size_of(106)->cy, 24);
  ASSERT_EQ(size_of(115)->cy, 20);
  ASSERT_EQ(size_of(128)->cy, 16);
  const PictureSize sizes = [&](int id) { return size_of(id); };
  const RECT area{0, 0, 300, 220};
  const POINT mid{150, 110};
  // Disk: 20 high and ending 2 above the bottom at 220, so it spans 198 to 218 with its centre at
  // 208. Memory: 24 high, ending 4 above that at 194, centre 182. Across, half of 44 and a margin
  // of 6 from 300 give 272. With a card the gaps are 2: the card spans 180 to 196, centre 188, and
  // memory 154 to 178, centre 166.
  const POINT memory{272, 182}, disk{272, 208};  // 4 pixels between them
  const struct {
    const char* name;
    PrinterViewState state;
    bool show;
    // The name is matched without regard to case: "intray2" here selects the tray that the
    // painting test calls "InTray2". A name the view does not know adds no picture.
    const char* tray;
    // A bin is shown only when the selection is shown and output tray 1 is fitted, as the rows
    // with one of the two missing demonstrate.
    bool b258, b271;
    // The last row's area is 301 x 221, so its halves round down: 50 + 150 = 200 and 30 + 110 =
    // 140. The column follows the right and bottom edges: 351 - 22 - 6 = 323.
    RECT area;
    // Listed in drawing order, since later pictures cover earlier ones: the body, then the tray
    // and bins on the same centre, then the column. Mask 0 means the picture has none.
    std::vector<ViewPicture> expected;
  } cases[] = {
      {"plain", {}, true, "", false, false, area, {{122, 0, mid}, {106, 0, memory}, {115, 0, disk}}},
      {"trays 3 and 4, duplex, output tray", {.bInTray3 = 1, .bInTray4 = 1, .bOutTray1 = 1, .bDuplex = 1},
       false, "", false, false, area, {{519, 0, mid}, {106, 0, memory}, {115, 0, disk}}},
      {"tray 3, duplex", {.bInTray3 = 1, .bDuplex = 1}, false, "", false, false, area,
       {{131, 0, mid}, {106, 0, memory}, {115, 0, disk}}},
      {"tray 4, output tray", {.bInTray4 = 1, .bOutTray1 = 1}, false, "", false, false, area,
       {{516, 0, mid}, {106, 0, memory}, {115, 0, disk}}},
      {"printer page: no tray, no bins", {.bOutTray1 = 1}, false, "InTray2", true, true, area,
       {{514, 0, mid}, {106, 0, memory}, {115, 0, disk}}},
      {"document page: tray and both bins", {.nMemoryMB = 512, .bHardDisk = 1, .bOutTray1 = 1}, true, "intray2",
       true, true, area,
       {{514, 0, mid}, {118, 135, mid}, {520, 521, mid}, {522, 523, mid}, {110, 0, memory}, {116, 0, disk}}},
      {"bin 258 without output tray 1", {}, true, "InTrayManual", true, false, area,
       {{122, 0, mid}, {121, 139, mid}, {106, 0, memory}, {115, 0, disk}}},
      {"unknown tray", {.nMemoryMB = 1024}, true, "InTrayLCT", false, false, area,
       {{122, 0, mid}, {114, 0, memory}, {115, 0, disk}}},
      // With a card: 2 pixels between each picture, the column ending 2 above the bottom.
      {"card enabled", {.bCardFeature = 1, .nCardState = 1}, false, "", false, false, area,
       {{122, 0, mid}, {106, 0, {272, 166}}, {129, 0, {272, 188}}, {115, 0, {272, 208}}}},
      {"card disabled", {.bCardFeature = 1}, false, "", false, false, area,
       {{122, 0, mid}, {106, 0, {272, 166}}, {128, 0, {272, 188}}, {115, 0, {272, 208}}}},
      {"area away from the origin", {}, false, "", false, false, RECT{50, 30, 351, 251},
       {{122, 0, {200, 140}}, {106, 0, {323, 213}}, {115, 0, {323, 239}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = PrinterViewLayout(c.state, c.show, c.tray, c.b258, c.b271, c.area, sizes);
    // Has to stop on a mismatch, because the loop below indexes both lists.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, c.expected[i].id) << i;
      EXPECT_EQ(got[i].mask, c.expected[i].mask) << i;
      EXPECT_EQ(got[i].centre.x, c.expected[i].centre.x) << i;
      EXPECT_EQ(got[i].centre.y, c.expected[i].centre.y) << i;
    }
  }
  // A memory or disk picture that cannot be loaded leaves the whole column out.
  for (int missing : {106, 115}) {
    // The size function plays the missing picture, so no altered library is needed. What remains
    // is the body alone.
    const auto got = PrinterViewLayout({}, false, "", false, false, area,
                                       [&](int id) { return id == missing ? std::nullopt : size_of(id); });
    ASSERT_EQ(got.size(), 1u) << missing;
  }
}

// Samples single pixels inside, on and just beyond the area's edges, where the black canvas shows
// anything painted too far.
TEST_F(PrinterView, PaintsTheAreaAndNothingElse) {
  OptionSet set;
  equip(set, {.memory = "512MB", .disk = true, .out_tray = true});
  const DevOptFeature* features = set.features();
  PrnViewInfo info{};
  info.bShowSelection = 1;
  info.pDevOptFeature = features;
  info.pDevOption = &set.devoption();
  std::strcpy(info.szInputTray, "InTray2");
  info.bOutBin258 = 1;

  Canvas canvas(400, 300);
  const RECT area{20, 10, 320, 230};  // 300 x 220, centre (170, 120)
  draw_(canvas.dc.get(), &area, &info);
  testing_support::write_snapshot(platform::bitmap_pixels(canvas.bitmap.get()), "printer_view");
  // The right and bottom edges are exclusive: (319, 229) is the last painted pixel, while x = 320
  // and y = 230 stay black. The body, 160 x 150 around (170, 120), starts at (90, 45). The memory
  // centre is 320 - 22 - 6 = 292 across and 230 - 2 - 20 - 4 - 12 = 192 down.
  const struct {
    int x, y;
    COLORREF colour;
  } points[] = {
      {19, 9, kBlack},    {20, 10, kWhite},   {319, 229, kWhite}, {320, 229, kBlack}, {319, 230, kBlack},
      {0, 0, kBlack},     {399, 299, kBlack}, {21, 228, kWhite},  {318, 11, kWhite},
      // The body (its corner at (90, 45)): the case, the selected tray 2, bin 258.
      {125, 95, kSilver}, {130, 130, kRed},   {130, 114, kWhite}, {140, 77, kLime},
      // The memory picture 512 MB centred on (292, 192): its green bar.
      {292, 192, kGreen},
  };
  for (const auto& p : points) EXPECT_EQ(canvas.at(p.x, p.y), p.colour) << p.x << "," << p.y;

  // Nothing to draw with: nothing drawn.
  Canvas untouched(400, 300);
  // Leaves out the area, the info and the DC in turn. Each call must return without painting.
  draw_(untouched.dc.get(), nullptr, &info);
  draw_(untouched.dc.get(), &area, nullptr);
  draw_(nullptr, &area, &info);
  // The centre of the area, which the body would have covered.
  EXPECT_EQ(untouched.at(170, 120), kBlack);
  // Without a feature table: the plain body, no options.
  info.pDevOptFeature = nullptr;
  draw_(untouched.dc.get(), &area, &info);
  // The same point was lime above, where the output tray was fitted, so the bin depends on the
  // feature table and not on bOutBin258 alone.
  EXPECT_EQ(untouched.at(140, 77), kWhite) << "no output tray without options, so no bin";
  EXPECT_EQ(untouched.at(130, 130), kRed) << "the selected tray still shows";
  EXPECT_EQ(untouched.at(125, 95), kSilver);
}

// An area lower than the body shows the whole printer made smaller: the
// lowest tray's bottom edge lies inside the area, with the picture's white
// below it, and nothing outside the area is painted.
TEST_F(PrinterView, ASmallAreaShowsTheWholePrinter) {
  OptionSet set;
  // Both extra trays are fitted because they reach lowest, and so would be the first thing lost if
  // the picture were cut off.
  equip(set, {.tray3 = true, .tray4 = true});
  PrnViewInfo info{};
  info.pDevOptFeature = set.features();
  info.pDevOption = &set.devoption();
  Canvas canvas(200, 160);
  const RECT area{10, 10, 190, 130};  // 180 x 120: the body is 160 x 150
  draw_(canvas.dc.get(), &area, &info);
  // The area covers x from 10 to 189, so these are the columns directly outside it. The next line
  // does the same for the rows.
  for (int x : {9, 190}) EXPECT_EQ(canvas.at(x, 70), kBlack) << x;
  for (int y : {9, 130}) EXPECT_EQ(canvas.at(100, y), kBlack) << y;
  EXPECT_EQ(canvas.at(100, 129), kWhite) << "the area's last row is the picture's margin";
  // Up the middle column from the bottom: white margin, then the edge of tray 4.
  int y = 129;
  while (y > area.top && canvas.at(100, y) == kWhite) --y;
  EXPECT_EQ(canvas.at(100, y), kBlack) << "the lowest tray ends in its edge at " << y;
  // The edge must be at row 127 or higher, so at least two white rows, 128 and 129, lie below it.
  EXPECT_LT(y, 128);
  // A few rows up, past the thickness of the edge, the tray's own colour shows that the line
  // belongs to a tray.
  EXPECT_EQ(canvas.at(100, y - 3), kSilver) << "the tray itself above its edge";
}

TEST_F(PrinterView, VersionPictureIsCentredAndOpaque) {
  auto version = devproc_.get<peers::devproc::DrawLogoVersionTabFn>("DrawLogoVersionTab");
  ASSERT_NE(version, nullptr);
  Canvas canvas(200, 160);
  // The picture covers x from 68 to 131 and y from 56 to 103. The checks at x = 67, x = 132 and y
  // = 104 therefore look just outside it.
  version(canvas.dc.get(), nullptr, 100, 80);  // 64 x 48: corner at (68, 56)
  EXPECT_EQ(canvas.at(67, 56), kBlack);
  EXPECT_EQ(canvas.at(68, 56), kBlack) << "the picture's frame";
  EXPECT_EQ(canvas.at(70, 58), kWhite) << "white is painted, not let through";
  EXPECT_EQ(canvas.at(100, 80), kNavy);
  EXPECT_EQ(canvas.at(132, 80), kBlack);
  EXPECT_EQ(canvas.at(70, 100), kWhite);
  EXPECT_EQ(canvas.at(100, 104), kBlack);
}

// Gives the export a real page with controls on it, so that both painting and moving a control
// would be noticed.
TEST_F(PrinterView, LogoIsNotDrawnAndMovesNothing) {
  auto logo = devproc_.get<peers::devproc::DrawLogoImageFn>("DrawLogoImage");
  ASSERT_NE(logo, nullptr);
  HWND page = CreateWindowExW(0, u"STATIC", u"page", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  // Child windows with ids and positions of their own. The first one is measured before and after
  // the call.
  const struct {
    int id;
    RECT r;
  } controls[] = {{1301, {10, 10, 110, 30}}, {1007, {10, 200, 110, 220}}, {1074, {300, 250, 380, 270}}};
  for (const auto& c : controls)
    ASSERT_NE(CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, c.r.left, c.r.top, c.r.right - c.r.left,
                              c.r.bottom - c.r.top, page, reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)),
                              nullptr, nullptr),
              nullptr);
  RECT before{};
  // Screen coordinates serve as they are, since the page itself stays put between the two
  // readings.
  GetWindowRect(GetDlgItem(page, 1301), &before);
  Canvas canvas(400, 300);
  logo(canvas.dc.get(), page, nullptr, 6);
  RECT after{};
  GetWindowRect(GetDlgItem(page, 1301), &after);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.left, before.left);
  // A sample point inside the canvas, which is still black from its first fill if no logo was
  // painted there.
  EXPECT_EQ(canvas.at(340, 230), kBlack);
  // Destroys the child controls along with the page.
  DestroyWindow(page);
}

}  // namespace
