// The layout filter's settings read from tickets written by the ticket
// script: what the job ticket turns on or leaves to the printer, the
// booklet and cover rules, the clamps, and the sheet comparisons.
#include "layout_settings.h"

#include "feature_keywords.h"
#include "print_schema_doc.h"
#include "support/job_ticket.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace xd_keywords;
using testing_support::make_ticket;

// A null BSTR gives an empty view. The length comes from SysStringLen, so it is the length stored
// with the string that counts. The view borrows the characters, so use it while the settings or
// sheet that hold the string are still alive.
std::u16string_view text(BSTR s) { return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view(); }

// What one read leaves behind. hr starts as E_UNEXPECTED, so a read that was skipped can't be
// taken for S_OK or S_FALSE, the two successes the cases tell apart.
struct Read {
  LayoutSettings settings;
  int32_t booklet_by_device = 0;
  HRESULT hr = E_UNEXPECTED;
};

// A job ticket's read into fresh settings.
Read read_job(const platform::xml::Document& ticket) {
  // The context is built on r's own members, so what the reader stores is found in r afterwards.
  // The false marks a job read; the page test further down passes true to read a page ticket on
  // top of settings a job read has filled.
  Read r;
  LayoutReadContext context{r.settings, false, r.booklet_by_device};
  r.hr = ReadLayoutSettings(context, ticket);
  return r;
}
// Writes a ticket of its own for a single read. The table tests use make_tickets instead, which
// writes all their tickets in one call.
Read read_job(const std::vector<std::string>& settings) { return read_job(make_ticket(settings)); }

// Each row is a ticket in the ticket script's words, the exact result of reading it and a check of
// the settings read. S_OK is expected in just the two rows that leave covers and image shift with
// the driver; S_FALSE is a success too, so hr is compared by value and not with SUCCEEDED.
TEST(LayoutSettings, JobTicketCases) {
  // Shared by the three rows about the Printer and Driver switches. Duplex is needed here, since a
  // PrintDuplex cover is dropped on a simplex job, and the four shift lengths differ so that a
  // mixed-up side or direction gives another number than 400 for the back vertical one.
  const std::vector<std::string> covers_and_shift = {
      "duplex=Duplex",
      "cover=front:PrintSimplex:TRAY2@zq:Tray2",
      "cover=back:PrintDuplex:TRAY3",
      "PageZQdmImageShift=ON",
      "PageZQdmImageShiftLengthFrontHorizontal.Ref=100",
      "PageZQdmImageShiftLengthFrontVertical.Ref=200",
      "PageZQdmImageShiftLengthBackHorizontal.Ref=300",
      "PageZQdmImageShiftLengthBackVertical.Ref=400"};
  // Puts the eight shared settings in front of a row's own, so three switches make a ticket of
  // eleven settings. extra is taken by value, which leaves the shared list as it was for the next
  // row.
  auto with = [&](std::vector<std::string> extra) {
    extra.insert(extra.begin(), covers_and_shift.begin(), covers_and_shift.end());
    return extra;
  };
  const struct {
    const char* name;
    std::vector<std::string> settings;
    HRESULT hr;
    std::function<void(const Read&)> check;
  } cases[] = {
      {"no switches: the driver does covers and image shift", covers_and_shift, S_OK,
       [](const Read& r) {
         // The cover string holds side, mode, tray option and, after the colon behind the
         // namespace, the name the device uses: "TRAY2@zq:Tray2" must give both Tray::Tray2 and
         // the text "Tray2".
         const auto& s = r.settings;
         EXPECT_EQ(s.covers.front.enabled, 1);
         EXPECT_EQ(s.covers.front.mode, int32_t(CoverMode::PrintSimplex));
         EXPECT_EQ(s.covers.front.tray, int32_t(Tray::Tray2));
         EXPECT_EQ(text(s.covers.front.device_name.get()), u"Tray2");
         EXPECT_EQ(s.covers.back.enabled, 1);
         EXPECT_EQ(s.covers.back.mode, int32_t(CoverMode::PrintDuplex));
         EXPECT_EQ(s.image_shift.enabled, 1);
         EXPECT_EQ(s.image_shift.back_vertical, 400);
         EXPECT_EQ(r.booklet_by_device, 0);
       }},
      {"every switch on Printer", with({"$ZQdmFeatureFCoverPrint=Printer", "$ZQdmFeatureBCoverPrint=Printer",
                                        "$ZQdmImageShiftPrint=Printer"}),
       S_FALSE,
       [](const Read& r) {
         // The ticket still carries both covers and the shift; it is the Printer switches that
         // bring the three enabled flags to 0. The switch's own text is kept in the settings too,
         // where a later page read can find it.
         EXPECT_EQ(r.settings.covers.front.enabled, 0);
         EXPECT_EQ(r.settings.covers.back.enabled, 0);
         EXPECT_EQ(r.settings.image_shift.enabled, 0);
         EXPECT_EQ(text(r.settings.image_shift_switch.get()), u"Printer");
       }},
      {"switches on Driver, and a switch that is not exactly Printer",
       with({"$ZQdmFeatureFCoverPrint=Driver", "$ZQdmFeatureBCoverPrint=printer", "$ZQdmImageShiftPrint=Driver"}),
       S_OK,
       [](const Read& r) {
         // The switch value is compared exactly: "printer" in lower case isn't "Printer", so the
         // back cover stays with the driver just as it does for "Driver".
         EXPECT_EQ(r.settings.covers.front.enabled, 1);
         EXPECT_EQ(r.settings.covers.back.enabled, 1);
         EXPECT_EQ(r.settings.image_shift.enabled, 1);
       }},
      {"booklet left to the printer: plain duplex on the half sheet",
       {"duplex=Booklet:Left", "$ZQdmFeatureBookletPrint=Printer", "half=A5"}, S_FALSE,
       [](const Read& r) {
         // With the booklet made by the device, three things change together: the flag goes up,
         // Booklet becomes plain Duplex, and the output paper becomes the half sheet. Lengths are
         // in hundredths of a millimetre, so A5's 148 mm reads 14800. The logical paper stays A4,
         // the size the pages were made for.
         EXPECT_EQ(r.booklet_by_device, 1);
         EXPECT_EQ(r.settings.duplex.type, int32_t(DuplexType::Duplex));
         EXPECT_EQ(text(r.settings.paper.output.option_name), u"A5");
         EXPECT_EQ(r.settings.paper.output.width, 14800);
         EXPECT_EQ(text(r.settings.paper.logical.option_name), u"A4");
       }},
      {"N-up Booklet left to the printer switches N-up off",
       {"duplex=Duplex", "nup=Booklet", "$ZQdmFeatureBookletPrint=Printer"}, S_FALSE,
       [](const Read& r) {
         // The booklet can also be asked for through N-up. The same switch then has to clear N-up
         // as well as raise the flag, or the filter would still see an N-up type to lay out.
         EXPECT_EQ(r.booklet_by_device, 1);
         EXPECT_EQ(r.settings.nup.enabled, 0);
         EXPECT_EQ(r.settings.duplex.type, int32_t(DuplexType::Duplex));
       }},
      {"N-up Booklet with Duplex is the booklet",
       {"duplex=Duplex", "nup=Booklet", "PageZQdmNin1/PageZQdmBookletBindingType=Right",
        "PageZQdmNin1/PageZQdmBookletBorder=ON"},
       S_FALSE,
       [](const Read& r) {
         // Without the switch the N-up form is turned into the duplex form: type, binding and
         // border move into the duplex settings, the binding side follows them, and N-up goes off
         // so that the pages aren't laid out twice.
         EXPECT_EQ(r.settings.duplex.type, int32_t(DuplexType::Booklet));
         EXPECT_EQ(r.settings.duplex.booklet_binding, int32_t(BookletBinding::Right));
         EXPECT_EQ(r.settings.duplex.booklet_border, 1);
         EXPECT_EQ(r.settings.binding.edge, int32_t(BindingEdge::Right));
         EXPECT_EQ(r.settings.nup.enabled, 0);
         EXPECT_EQ(r.booklet_by_device, 0);
       }},
      {"N-up Booklet with Simplex is no layout at all", {"duplex=Simplex", "nup=Booklet"}, S_FALSE,
       [](const Read& r) {
         // A booklet needs both sides of the paper. On a simplex job the N-up Booklet isn't turned
         // into a duplex type, and N-up is switched off instead.
         EXPECT_EQ(r.settings.duplex.type, int32_t(DuplexType::Simplex));
         EXPECT_EQ(r.settings.nup.enabled, 0);
       }},
      {"a booklet with a front cover only gets a blank back cover from its tray",
       {"duplex=Booklet:Left", "cover=front:PrintSimplex:TRAY2@zq:Tray2"}, S_FALSE,
       [](const Read& r) {
         // The ticket has no back cover, yet one comes out enabled: mode Blank, with tray,
         // namespace and device name all taken from the front cover.
         const auto& back = r.settings.covers.back;
         EXPECT_EQ(back.enabled, 1);
         EXPECT_EQ(back.mode, int32_t(CoverMode::Blank));
         EXPECT_EQ(back.tray, int32_t(Tray::Tray2));
         EXPECT_EQ(back.namespace_index, kNamespaceZq);
         EXPECT_EQ(text(back.device_name.get()), u"Tray2");
       }},
      {"a booklet with both covers prints the back from the front's tray",
       {"duplex=Booklet", "cover=front:Blank:TRAY4", "cover=back:PrintSimplex:TRAY1"}, S_FALSE,
       [](const Read& r) {
         // The back cover asks for TRAY1 but is given the front's TRAY4. Its mode stays its own,
         // PrintSimplex, and doesn't follow the front's Blank.
         EXPECT_EQ(r.settings.covers.back.mode, int32_t(CoverMode::PrintSimplex));
         EXPECT_EQ(r.settings.covers.back.tray, int32_t(Tray::Tray4));
       }},
      {"simplex drops duplex covers", {"cover=front:PrintDuplex:TRAY1", "cover=back:PrintSimplex:TRAY1"}, S_FALSE,
       [](const Read& r) {
         // The covers are judged one by one: the front wants both sides printed and goes, while
         // the single-sided back stays.
         EXPECT_EQ(r.settings.covers.front.enabled, 0);
         EXPECT_EQ(r.settings.covers.back.enabled, 1);
       }},
      {"duplex drops posters", {"duplex=Duplex", "nup=Poster22"}, S_FALSE,
       [](const Read& r) { EXPECT_EQ(r.settings.nup.enabled, 0); }},
      {"binding shift of 2500 and -1", {"JobZQdmBindingForFilter=LongedgeLeft", "bindshift=Parallel:2500:-1"},
       S_FALSE,
       [](const Read& r) {
         // Both lengths are clamped, each at its own end of the range: the front's 2500 comes down
         // to 1960 and the back's -1 comes up to 0. "LongedgeLeft" is split into a side, Left, and
         // a kind, LongEdge.
         const auto& shift = r.settings.bind_shift;
         EXPECT_EQ(shift.enabled, 1);
         EXPECT_EQ(shift.mode, int32_t(BindShiftMode::Parallel));
         EXPECT_EQ(shift.front_length, 1960);
         EXPECT_EQ(shift.back_length, 0);
         EXPECT_EQ(r.settings.binding.edge, int32_t(BindingEdge::Left));
         EXPECT_EQ(r.settings.binding.edge_kind, int32_t(BindingEdgeKind::LongEdge));
       }},
      {"binding shift without a binding side is off", {"JobZQdmBindingForFilter=Auto", "bindshift=Auto:500"},
       S_FALSE, [](const Read& r) { EXPECT_EQ(r.settings.bind_shift.enabled, 0); }},
      {"UsePaperSize copies the logical paper", {"paper=A3", "output=UsePaperSize", "resolution=1200dpi"}, S_FALSE,
       [](const Read& r) {
         // The logical paper is copied with its dot values for the ticket's resolution. A3's 297
         // mm are 7015.7 dots at 600 dpi, and the 14030 expected at 1200 dpi is twice the whole
         // number 7015; converting directly would give 14031. The margin is doubled likewise, from
         // 100 to 200.
         const auto& out = r.settings.paper.output;
         EXPECT_EQ(r.settings.paper.use_paper_size, 1);
         EXPECT_EQ(text(out.option_name), u"A3");
         EXPECT_EQ(out.width, 29700);
         EXPECT_EQ(out.width_dots, 14030);
         EXPECT_EQ(out.margin_dots, 200);
         // These are BSTR pointers, so EXPECT_NE compares addresses; the contents both read A3.
         EXPECT_NE(out.option_name, r.settings.paper.logical.option_name);  // a copy, not the same text
       }},
      {"a named output paper keeps the flag down", {"paper=A3", "output=A4"}, S_FALSE,
       [](const Read& r) {
         EXPECT_EQ(r.settings.paper.use_paper_size, 0);
         EXPECT_EQ(text(r.settings.paper.output.option_name), u"A4");
       }},
      {"landscape 2in1 booklet keeps Left", {"orientation=Landscape", "nup=2in1", "duplex=Booklet:Left"}, S_FALSE,
       [](const Read& r) {
         // With 2in1 the Left binding of a landscape job is kept. Compare the next row, where the
         // same job without N-up binds at the top.
         EXPECT_EQ(r.settings.duplex.booklet_binding, int32_t(BookletBinding::Left));
         EXPECT_EQ(r.settings.binding.edge, int32_t(BindingEdge::Left));
       }},
      {"landscape booklet without N-up binds at the top", {"orientation=Landscape", "duplex=Booklet:Left"}, S_FALSE,
       [](const Read& r) {
         // Left isn't kept for a landscape booklet with one page per half: it is mapped to Top.
         // The booklet binding and the general binding side must both show the mapped value.
         EXPECT_EQ(r.settings.duplex.booklet_binding, int32_t(BookletBinding::Top));
         EXPECT_EQ(r.settings.binding.edge, int32_t(BindingEdge::Top));
       }},
      {"portrait 6in1 booklet binds Top or Bottom", {"nup=6in1", "duplex=Booklet:Bottom"}, S_FALSE,
       [](const Read& r) { EXPECT_EQ(r.settings.binding.edge, int32_t(BindingEdge::Bottom)); }},
      {"portrait booklet turns Top into Left", {"duplex=Booklet:Top"}, S_FALSE,
       [](const Read& r) { EXPECT_EQ(r.settings.binding.edge, int32_t(BindingEdge::Left)); }},
      {"N-up record", {"nup=9in1:UpperRight_Columns:Line", "PageZQdmRotate180=ON", "PageZQdmMediaType=Thick2",
                       "PageZQdmOutputTray=Bin3", "PageZQdmInputTray=PITRAY1@zq:Bypass"},
       S_FALSE,
       [](const Read& r) {
         // One "nup=" string fills type, order, border and border type; naming Line is enough to
         // set border to 1. The rest of the row checks that rotation, media, bin and tray are read
         // along with it.
         const auto& s = r.settings;
         EXPECT_EQ(s.nup.enabled, 1);
         EXPECT_EQ(s.nup.type, int32_t(Nin1Type::NineUp));
         EXPECT_EQ(s.nup.order, int32_t(Nin1Order::UpperRightColumns));
         EXPECT_EQ(s.nup.border, 1);
         EXPECT_EQ(s.nup.border_type, int32_t(BorderType::Line));
         EXPECT_EQ(s.rotate180, 1);
         EXPECT_EQ(s.media_type, int32_t(MediaType::Thick2));
         EXPECT_EQ(s.output_tray, int32_t(OutputTray::Bin3));
         EXPECT_EQ(s.input_tray.option_index, int32_t(Tray::PiTray1));
         EXPECT_EQ(text(s.input_tray.device_name.get()), u"Bypass");
       }},
      {"N-up without an order reads UpperLeft_Rows", {"nup=4in1"}, S_FALSE,
       [](const Read& r) { EXPECT_EQ(r.settings.nup.order, int32_t(Nin1Order::UpperLeftRows)); }},
      {"a ticket without its paper", {"no-paper"}, kXdFeatureNotFound, nullptr},
      {"a ticket without the output paper", {"no-output"}, kXdFeatureNotFound, nullptr},
      {"a ticket without the orientation", {"no-orientation"}, kXdFeatureNotFound, nullptr},
      {"unknown duplex type reads Simplex", {"PageZQdmDuplexType=Triplex", "cover=front:PrintDuplex:TRAY1"},
       S_FALSE,
       [](const Read& r) {
         // An unknown type falls back to Simplex before the covers are judged, so the PrintDuplex
         // front cover is dropped as on any simplex job.
         EXPECT_EQ(r.settings.duplex.type, int32_t(DuplexType::Simplex));
         EXPECT_EQ(r.settings.covers.front.enabled, 0);
       }},
  };
  // The rows are collected in table order, so tickets[i] belongs to cases[i]. Keep one ticket per
  // case, including the cases that expect a failure.
  std::vector<std::vector<std::string>> rows;
  for (const auto& c : cases) rows.push_back(c.settings);
  const auto tickets = testing_support::make_tickets(rows);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const Read r = read_job(tickets[i]);
    EXPECT_EQ(r.hr, c.hr);
    // After a failed read the settings aren't looked at, and the rows expecting kXdFeatureNotFound
    // have no check. The expectations don't stop the loop, so a failing row leaves the others to
    // run.
    if (c.check && SUCCEEDED(r.hr)) c.check(r);
  }
}

// Calls ReadPageSettings directly, where the refused type shows as S_FALSE with Simplex.
TEST(LayoutSettings, PageSettingsTellAnUnreadableDuplexType) {
  // An unknown booklet binding keeps the value the settings held, which the
  // duplex reader then refuses when it is none of the four.
  const auto tickets = testing_support::make_tickets({{"duplex=Booklet:Right"}, {"duplex=Booklet:Middle"}});
  const HRESULT want[] = {S_OK, S_FALSE};
  const int32_t type[] = {int32_t(DuplexType::Booklet), int32_t(DuplexType::Simplex)};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    LayoutSettings s;
    // 7 is none of the four bindings. "Booklet:Right" overwrites it, giving S_OK and Booklet;
    // "Booklet:Middle" leaves it at 7, giving S_FALSE and Simplex. With a valid start value the
    // second ticket would pass as a booklet.
    s.duplex.booklet_binding = 7;
    int32_t flag = 0;
    LayoutReadContext context{s, false, flag};
    EXPECT_EQ(ReadPageSettings(context, tickets[i]), want[i]);
    EXPECT_EQ(s.duplex.type, type[i]);
  }
}

TEST(LayoutSettings, PageReadsKeepTheJobFeaturesAndTheBookletFlag) {
  // A page ticket carries other job features; they are not read again, and
  // the flag of the job keeps the page on the half sheet.
  const auto tickets = testing_support::make_tickets(
      {{"duplex=Booklet", "$ZQdmFeatureBookletPrint=Printer", "$ZQdmImageShiftPrint=Printer",
        "cover=front:PrintSimplex:TRAY2", "JobZQdmBindingForFilter=Right", "half=A5"},
       {"duplex=Booklet", "cover=front:PrintDuplex:TRAY5", "JobZQdmBindingForFilter=Top", "half=A5",
        "PageZQdmImageShift=ON", "PageZQdmImageShiftLengthFrontHorizontal.Ref=1",
        "PageZQdmImageShiftLengthFrontVertical.Ref=1", "PageZQdmImageShiftLengthBackHorizontal.Ref=1",
        "PageZQdmImageShiftLengthBackVertical.Ref=1"}});
  Read job = read_job(tickets[0]);
  // The rest relies on the flag, so the test stops here when the job read didn't raise it.
  ASSERT_EQ(job.booklet_by_device, 1);
  // The page starts from a copy of the job's settings, so a feature that the page read leaves out
  // keeps the job's value. The page ticket contradicts the job on purpose, with TRAY5 against
  // TRAY2 and Top against Right, to show which one was used.
  LayoutSettings page = job.settings;
  int32_t flag = job.booklet_by_device;
  LayoutReadContext context{page, true, flag};
  const auto& ticket = tickets[1];
  EXPECT_EQ(ReadLayoutSettings(context, ticket), S_FALSE);
  EXPECT_EQ(page.covers.front.mode, int32_t(CoverMode::PrintSimplex));
  EXPECT_EQ(page.covers.front.tray, int32_t(Tray::Tray2));
  EXPECT_EQ(page.binding.edge, int32_t(BindingEdge::Right));
  // The page ticket says Booklet and carries no booklet switch of its own. It is the job's flag,
  // passed in as 1, that makes it Duplex on A5.
  EXPECT_EQ(page.duplex.type, int32_t(DuplexType::Duplex));
  EXPECT_EQ(text(page.paper.output.option_name), u"A5");
  EXPECT_EQ(page.image_shift.enabled, 0);  // the job left it to the printer
}

// Sets the fields IsSameSheet goes by and leaves the rest at their defaults. The name is allocated
// anew on each call, so two sheets made with the same name hold different pointers to equal text.
LayoutSettings sheet_of(const char16_t* paper, int32_t width, int32_t height, int32_t tray, int32_t bin,
                        int32_t media) {
  LayoutSettings s;
  s.paper.output.option_name = SysAllocString(paper);
  s.paper.output.width = width;
  s.paper.output.height = height;
  s.input_tray.option_index = tray;
  s.output_tray = bin;
  s.media_type = media;
  return s;
}

TEST(LayoutSettings, SameSheetAndSameLayout) {
  const LayoutSettings base = sheet_of(u"A4", 21000, 29700, 2, 0, 1);
  // Sheet covers output paper, tray, bin and media; layout adds N-up, duplex type and binding side
  // on top. A row with another sheet therefore has another layout too, while the logical paper
  // counts for neither. The N-up type doesn't count while N-up is off.
  const struct {
    const char* name;
    std::function<void(LayoutSettings&)> change;
    bool same_sheet;
    bool same_layout;
  } cases[] = {
      {"equal", [](LayoutSettings&) {}, true, true},
      {"other paper name", [](LayoutSettings& s) { s = sheet_of(u"A3", 21000, 29700, 2, 0, 1); }, false, false},
      {"other width", [](LayoutSettings& s) { s.paper.output.width = 21001; }, false, false},
      {"other height", [](LayoutSettings& s) { s.paper.output.height = 1; }, false, false},
      {"other tray", [](LayoutSettings& s) { s.input_tray.option_index = 3; }, false, false},
      {"other bin", [](LayoutSettings& s) { s.output_tray = 4; }, false, false},
      {"other media", [](LayoutSettings& s) { s.media_type = 2; }, false, false},
      {"other logical paper", [](LayoutSettings& s) { s.paper.logical.width = 1; }, true, true},
      {"N-up on", [](LayoutSettings& s) { s.nup.enabled = 1; }, true, false},
      {"other duplex type", [](LayoutSettings& s) { s.duplex.type = 1; }, true, false},
      {"other binding side", [](LayoutSettings& s) { s.binding.edge = 2; }, true, false},
      {"N-up off with another type", [](LayoutSettings& s) { s.nup.type = 3; }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each change is made to a fresh copy, so it doesn't carry over to the next row. The layout is
    // compared both ways round, as the answer mustn't depend on which side is the changed one.
    LayoutSettings other = base;
    c.change(other);
    EXPECT_EQ(IsSameSheet(base, other), c.same_sheet);
    EXPECT_EQ(IsSameLayout(base, other), c.same_layout);
    EXPECT_EQ(IsSameLayout(other, base), c.same_layout);
  }
  // Order matters once N-up is on for both: the same type with order 5 against the default is
  // another layout, and setting the order back makes them equal again.
  LayoutSettings a = base, b = base;
  a.nup.enabled = b.nup.enabled = 1;
  a.nup.type = b.nup.type = 1;
  b.nup.order = 5;
  EXPECT_FALSE(IsSameLayout(a, b)) << "N-up runs differ by order";
  b.nup.order = a.nup.order;
  EXPECT_TRUE(IsSameLayout(a, b));
}

TEST(LayoutSettings, SheetTicketValuesAndOrientedPapers) {
  const Read r = read_job({"orientation=Landscape", "paper=A3", "output=A4", "PageZQdmInputTray=TRAY3@zq:Tray3",
                           "PageZQdmOutputTray=SubTray", "PageZQdmMediaType=Label"});
  ASSERT_TRUE(SUCCEEDED(r.hr));
  SheetTicketSettings sheet;
  // Set before the build to a value that can be recognised, to show that BuildSheetTicketSettings
  // leaves the duplex fields alone.
  sheet.job_duplex = 2;
  ASSERT_EQ(BuildSheetTicketSettings(r.settings, &sheet), S_OK);
  // The sheet is described by the output paper, A4, not by the logical A3.
  EXPECT_EQ(text(sheet.paper.option_name), u"A4");
  EXPECT_EQ(sheet.orientation, 0);
  EXPECT_EQ(sheet.portrait, 0);
  // The media size is in micrometres, ten times the paper's unit: 21000 becomes 210000. It isn't
  // turned for landscape; width stays the short side and the orientation field tells how the sheet
  // lies.
  EXPECT_EQ(sheet.media_size.width, 210000);
  EXPECT_EQ(sheet.media_size.height, 297000);
  EXPECT_EQ(text(sheet.media_size.option_name.get()), u"ISOA4");
  EXPECT_EQ(sheet.input_tray.option_index, int32_t(Tray::Tray3));
  EXPECT_EQ(text(sheet.input_tray.device_name.get()), u"Tray3");
  EXPECT_EQ(sheet.output_tray, int32_t(OutputTray::Sub));
  EXPECT_EQ(sheet.media_type, int32_t(MediaType::Label));
  EXPECT_EQ(sheet.job_duplex, 2) << "the duplex values are the caller's";

  PaperSizePair pair;
  CopyPaperPairOriented(r.settings, &pair);
  // Landscape swaps the sides: A3 is 29700 by 42000 and comes out as 42000 by 29700. The dots are
  // swapped with them, 420 mm at 600 dpi being 9921. The printable size loses the margin on both
  // sides, 7015 - 2 x 100 = 6815, while margin_dots holds one side's 100.
  EXPECT_EQ(pair.logical.width, 42000);
  EXPECT_EQ(pair.logical.height, 29700);
  EXPECT_EQ(pair.logical.width_dots, 9921);
  EXPECT_EQ(pair.logical.printable_height_dots, 7015 - 200);
  EXPECT_EQ(pair.output.width_dots, 7015);
  EXPECT_EQ(pair.output.printable_width_dots, 6815);
  EXPECT_EQ(pair.output.margin_dots, 100);
  // The pair is written over from the settings, not turned again in place, so a second call with
  // portrait gives A4's width back as 21000.
  LayoutSettings portrait = r.settings;
  portrait.orientation = 1;
  CopyPaperPairOriented(portrait, &pair);
  EXPECT_EQ(pair.output.width, 21000);
  EXPECT_EQ(text(pair.output.option_name), u"A4");
}

}  // namespace
