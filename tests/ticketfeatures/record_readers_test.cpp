// The record readers: what each fills, the defaults it puts in for absent
// sub-features, and what it leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "feature_keywords.h"
#include "feature_readers.h"
#include "ticket_text.h"

namespace {

using namespace ticket_text;
using namespace xd_keywords;

// The integer records have no padding, so bytes compare fields.
template <class Record>
bool same(const Record& a, const Record& b) {
  // memcmp is a fair field comparison only for records made wholly of int32_t. This check looks at
  // the size alone, so a record holding a pointer or a Bstr could pass it and would then be
  // compared by address.
  static_assert(sizeof(Record) % sizeof(int32_t) == 0);
  return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// Every field a distinct value that no reader writes.
template <class Record>
Record sentinel() {
  Record r;
  auto* fields = reinterpret_cast<int32_t*>(&r);
  // Numbering from 1000 gives the fields 1000, 1001, 1002 and so on, so a stray write or two
  // swapped fields shows up in same, which zeros would hide.
  for (size_t i = 0; i < sizeof(Record) / sizeof(int32_t); ++i)
    fields[i] = 1000 + static_cast<int32_t>(i);
  return r;
}

// All the readers run against one parsed ticket, each on a fresh record, so a reader that changed
// the document would upset the checks after it.
TEST(RecordReaders, ReadARealisticPageTicket) {
  auto t = Ticket::fixture("layout_page.xml");

  int32_t resolution = 0;
  EXPECT_EQ(XDPT_GetJobZQdmPrintQualityResolutionForFilter(*t, &resolution), S_OK);
  EXPECT_EQ(resolution, int32_t(PrintQualityResolution::Dpi1200));

  FilterBinding binding;
  EXPECT_EQ(XDPT_GetJobZQdmBindingForFilter(*t, &binding), S_OK);
  EXPECT_EQ(binding.edge, int32_t(BindingEdge::Left));
  EXPECT_EQ(binding.edge_kind, int32_t(BindingEdgeKind::LongEdge));

  CoverSettings covers;
  covers.front.enabled = 1;  // the front half is the caller's
  EXPECT_EQ(XDPT_GetJobZQdmBackCover(*t, &covers), S_OK);
  EXPECT_EQ(covers.front.enabled, 1);
  EXPECT_EQ(covers.back.enabled, 1);
  EXPECT_EQ(covers.back.mode, int32_t(CoverMode::PrintSimplex));
  EXPECT_EQ(covers.back.tray, int32_t(Tray::Tray3));
  EXPECT_EQ(covers.back.namespace_index, kNamespaceZq);
  EXPECT_EQ(utf8(covers.back.device_name.view()), "Tray3");

  PaperSizeInfo paper;
  EXPECT_EQ(XDPT_GetPageZQdmPaperSize(*t, &paper), S_OK);
  EXPECT_EQ(utf8(paper.option_name), "ISOA4");
  EXPECT_EQ(paper.namespace_index, kNamespacePsk);
  EXPECT_EQ(utf8(paper.device_name), "ISOA4");
  EXPECT_EQ(paper.width, 21000);
  EXPECT_EQ(paper.height, 29700);
  EXPECT_EQ(paper.width_dots, 9920);
  EXPECT_EQ(paper.height_dots, 14030);
  // The printable sizes are the full sizes less the margin on both sides: 9920 - 2 * 200 = 9520
  // across and 14030 - 2 * 200 = 13630 down.
  EXPECT_EQ(paper.printable_width_dots, 9520);
  EXPECT_EQ(paper.printable_height_dots, 13630);
  EXPECT_EQ(paper.margin_dots, 200);

  NupSettings nup;
  EXPECT_EQ(XDPT_GetPageZQdmNin1(*t, &nup), S_OK);
  EXPECT_EQ(nup.enabled, 1);
  EXPECT_EQ(nup.type, int32_t(Nin1Type::FourUp));
  EXPECT_EQ(nup.order, int32_t(Nin1Order::UpperRightColumns));
  EXPECT_EQ(nup.border, 1);
  EXPECT_EQ(nup.border_type, int32_t(BorderType::Line));

  BindShiftSettings shift;
  EXPECT_EQ(XDPT_GetPageZQdmBindShift(*t, &shift), S_OK);
  EXPECT_EQ(shift.enabled, 1);
  EXPECT_EQ(shift.same_length, 0);
  EXPECT_EQ(shift.front_length, 500);
  EXPECT_EQ(shift.back_length, 1960);  // 2400 clamped
  EXPECT_EQ(shift.mode, int32_t(BindShiftMode::Parallel));

  ScalingSettings scaling;
  EXPECT_EQ(XDPT_GetPageZQdmScaling(*t, &scaling), S_OK);
  EXPECT_EQ(scaling.manual, 1);
  EXPECT_EQ(scaling.percentage, 141);

  TrayOption tray;
  EXPECT_EQ(XDPT_GetPageZQdmInputTray(*t, &tray), S_OK);
  // The enum value and the device keyword name this tray differently, so a reader that worked out
  // one from the other would fail here.
  EXPECT_EQ(tray.option_index, int32_t(Tray::PiTray1));
  EXPECT_EQ(tray.namespace_index, kNamespaceZq);
  EXPECT_EQ(utf8(tray.device_name.view()), "BypassTray");

  DuplexTypeSettings duplex;
  EXPECT_EQ(XDPT_GetPageZQdmDuplexType(*t, &duplex), S_OK);
  EXPECT_EQ(duplex.type, int32_t(DuplexType::Duplex));
}

TEST(RecordReaders, TicketWithoutTheFeature) {
  // The ticket parses and does hold a Feature, just not one that these readers look for, so the
  // not-found results come from the lookup and not from an empty document.
  Ticket t(zqdm(u"Unrelated", u"ON"));

  const auto scaling = sentinel<ScalingSettings>();
  // The reader works on a copy, and the untouched sentinel stays behind as the expected value. The
  // same pattern serves the other integer records below.
  auto s = scaling;
  EXPECT_EQ(XDPT_GetPageZQdmScaling(*t, &s), kXdFeatureNotFound);
  EXPECT_TRUE(same(s, scaling));

  const auto bind = sentinel<BindShiftSettings>();
  auto b = bind;
  EXPECT_EQ(XDPT_GetPageZQdmBindShift(*t, &b), kXdFeatureNotFound);
  EXPECT_TRUE(same(b, bind));

  const auto filter = sentinel<FilterBinding>();
  auto f = filter;
  EXPECT_EQ(XDPT_GetJobZQdmBindingForFilter(*t, &f), kXdFeatureNotFound);
  EXPECT_TRUE(same(f, filter));

  const auto image = sentinel<ImageShiftSettings>();
  auto i = image;
  EXPECT_EQ(XDPT_GetPageZQdmImageShift(*t, &i), kXdFeatureNotFound);
  EXPECT_TRUE(same(i, image));
  // The record is reused without a reset. The check above has shown that it still equals the
  // sentinel, so this second reader starts from the same values.
  EXPECT_EQ(XDPT_GetPageZQdmImageShiftLengths(*t, &i), kXdFeatureNotFound);
  EXPECT_TRUE(same(i, image));

  // N-up: the one field the reader always settles is "enabled".
  auto nup = sentinel<NupSettings>();
  auto want_nup = nup;
  want_nup.enabled = 0;
  EXPECT_EQ(XDPT_GetPageZQdmNin1(*t, &nup), kXdFeatureNotFound);
  EXPECT_TRUE(same(nup, want_nup));

  // Booklet bindings default absent sub-features.
  int32_t binding = 3, border = 1;
  // Both values start non-zero, so the zeros below prove that the reader wrote them. S_FALSE, not
  // kXdFeatureNotFound, reports that defaults were used.
  EXPECT_EQ(XDPT_GetPageZQdmBookletBinding(*t, &binding, &border), S_FALSE);
  EXPECT_EQ(binding, 0);
  EXPECT_EQ(border, 0);

  // Duplex: a ticket without it prints one-sided.
  DuplexTypeSettings duplex{.type = 0, .booklet_binding = 5, .booklet_border = 6};
  // The type already is 0 here, so this case shows that the bindings survive. The "absent" row in
  // DuplexTypeAndBookletBinding starts from type 1 and shows the write of 0.
  EXPECT_EQ(XDPT_GetPageZQdmDuplexType(*t, &duplex), S_OK);
  EXPECT_EQ(duplex.type, 0);
  EXPECT_EQ(duplex.booklet_binding, 5);
  EXPECT_EQ(duplex.booklet_border, 6);

  TrayOption tray;
  tray.option_index = 4;
  tray.namespace_index = kNamespaceZq;
  tray.device_name = Bstr(u"Kept");
  // A missing tray must leave the whole record as it was, the string included, so that a caller
  // can put its own choice in first and call the reader afterwards.
  EXPECT_EQ(XDPT_GetPageZQdmInputTray(*t, &tray), kXdFeatureNotFound);
  EXPECT_EQ(tray.option_index, 4);
  EXPECT_EQ(tray.namespace_index, kNamespaceZq);
  EXPECT_EQ(utf8(tray.device_name.view()), "Kept");

  using PaperReader = HRESULT (*)(CXDPrintTicketDoc&, PaperSizeInfo*);
  // The three paper readers share one signature and one contract, so a single loop holds them to
  // the same result for an absent feature and for a null record.
  for (PaperReader read : {&XDPT_GetPageZQdmPaperSize, &XDPT_GetPageZQdmOutputPaperSize,
                           &XDPT_GetPageZQdmOutputHalfPaperSize}) {
    PaperSizeInfo paper;
    EXPECT_EQ(read(*t, &paper), kXdFeatureNotFound);
    EXPECT_EQ(paper.option_name, nullptr);
    EXPECT_EQ(paper.device_name, nullptr);
    EXPECT_EQ(paper.width, 21000);
    EXPECT_EQ(paper.margin_dots, 100);
    // The same ticket gave kXdFeatureNotFound just above, so the null check has to win over the
    // result of the lookup.
    EXPECT_EQ(read(*t, nullptr), E_POINTER);
  }

  // An absent cover must read as not enabled, while the mode the caller put in is kept.
  CoverSettings covers;
  covers.back.mode = 2;
  EXPECT_EQ(XDPT_GetJobZQdmBackCover(*t, &covers), kXdFeatureNotFound);
  EXPECT_EQ(covers.back.enabled, 0);
  EXPECT_EQ(covers.back.mode, 2);

  // A Feature that names no device keyword is no error.
  int32_t namespace_index = 2;
  BSTR name = SysAllocString(u"stale");
  // The name goes in holding a string and comes back null. The test has no pointer to "stale"
  // after that, so releasing the old string falls to the reader. The namespace index is left at
  // the caller's 2.
  EXPECT_EQ(XDPT_GetDeviceTicketName(*t, &namespace_index, &name, u"Unrelated"), S_OK);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(namespace_index, 2);

  EXPECT_EQ(XDPT_GetPageZQdmScaling(*t, nullptr), E_POINTER);
  EXPECT_EQ(XDPT_GetPageZQdmNin1(*t, nullptr), E_POINTER);
  // This reader answers a null pointer with E_FAIL where its neighbours return E_POINTER. The test
  // pins the difference, so giving them all one code would break it.
  EXPECT_EQ(XDPT_GetPageZQdmNin1BookletBinding(*t, nullptr, &border), E_FAIL);
  EXPECT_EQ(XDPT_GetPageZQdmBookletBinding(*t, &binding, nullptr), E_POINTER);
  EXPECT_EQ(XDPT_GetDeviceTicketName(*t, nullptr, &name, u"Unrelated"), E_POINTER);
}

TEST(RecordReaders, NupDefaultsAndChecks) {
  // Sub-features sit inside the parent's Option, which is why this text is passed as the inner
  // argument of zqdm in the rows. The keyword 4in1 reads as type 1.
  const std::u16string kType4 = zqdm(u"PageZQdmNin1Type", u"4in1");
  const struct {
    const char* name;
    std::u16string body;
    // The type is the one field preset, because the reader checks it even when N-up is off: with
    // OFF, a preset 3 gives S_OK and a preset 12 gives E_FAIL, and both are left in the record.
    int32_t preset_type;
    HRESULT hr;
    // Fields not named here are expected to be 0. That matters in the poster rows, where order
    // stays 0 and does not take the default of 4 that 4in1 gets.
    NupSettings want;  // from a record of zeros with the preset type
  } rows[] = {
      {"4in1 without order or border",
       zqdm(u"PageZQdmNin1", u"ON", kType4),
       0,
       S_FALSE,
       {.enabled = 1, .type = 1, .order = 4}},
      {"border and border type but no order",
       zqdm(u"PageZQdmNin1", u"ON",
            kType4 + zqdm(u"PageZQdmNin1Border", u"ON", zqdm(u"PageZQdmNin1BorderType", u"Line"))),
       0,
       S_OK,
       {.enabled = 1, .type = 1, .order = 4, .border = 1, .border_type = 1}},
      {"border on without a type",
       zqdm(u"PageZQdmNin1", u"ON",
            kType4 + zqdm(u"PageZQdmNin1OrderType", u"RightToLeft") +
                zqdm(u"PageZQdmNin1Border", u"ON")),
       0,
       S_FALSE,
       {.enabled = 1, .type = 1, .order = 1, .border = 1}},
      {"no type", zqdm(u"PageZQdmNin1", u"ON"), 0, E_FAIL, {}},
      {"off with a type out of range", zqdm(u"PageZQdmNin1", u"OFF"), 12, E_FAIL, {.type = 12}},
      {"off", zqdm(u"PageZQdmNin1", u"OFF"), 3, S_OK, {.type = 3}},
      {"poster with margin line",
       zqdm(u"PageZQdmNin1", u"ON",
            zqdm(u"PageZQdmNin1Type", u"Poster33") + zqdm(u"PageZQdmNin1PosterMarginLine", u"ON")),
       0,
       S_OK,
       {.enabled = 1, .type = 6, .poster_margin_line = 1}},
      // The last poster type still reads its margin line (not an order or border).
      {"Poster44 with margin line",
       zqdm(u"PageZQdmNin1", u"ON",
            zqdm(u"PageZQdmNin1Type", u"Poster44") + zqdm(u"PageZQdmNin1PosterMarginLine", u"ON")),
       0,
       S_OK,
       {.enabled = 1, .type = 7, .poster_margin_line = 1}},
      {"poster without margin line",
       zqdm(u"PageZQdmNin1", u"ON", zqdm(u"PageZQdmNin1Type", u"Poster22")),
       0,
       S_OK,
       {.enabled = 1, .type = 5}},
      {"booklet",
       zqdm(u"PageZQdmNin1", u"ON",
            zqdm(u"PageZQdmNin1Type", u"Booklet") + zqdm(u"PageZQdmBookletBindingType", u"Right") +
                zqdm(u"PageZQdmBookletBorder", u"ON")),
       0,
       S_OK,
       {.enabled = 1, .type = 8, .booklet_binding = 1, .booklet_border = 1}},
      {"booklet without binding",
       zqdm(u"PageZQdmNin1", u"ON",
            zqdm(u"PageZQdmNin1Type", u"Booklet") + zqdm(u"PageZQdmBookletBorder", u"ON")),
       0,
       S_FALSE,
       {.enabled = 1, .type = 8, .booklet_border = 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Ticket t(r.body);
    NupSettings nup{.type = r.preset_type};
    // S_FALSE does not stand for every default. A missing order becomes 4, yet the second row
    // returns S_OK because its border and border type are both present. S_FALSE comes from a
    // missing border, border type or booklet binding, and a poster without its margin line is
    // still S_OK.
    EXPECT_EQ(XDPT_GetPageZQdmNin1(*t, &nup), r.hr);
    // ON alone is not enough to enable N-up: in the "no type" row the call fails and enabled is
    // expected to stay 0.
    EXPECT_EQ(nup.enabled, r.want.enabled);
    EXPECT_EQ(nup.type, r.want.type);
    EXPECT_EQ(nup.order, r.want.order);
    EXPECT_EQ(nup.border, r.want.border);
    EXPECT_EQ(nup.border_type, r.want.border_type);
    EXPECT_EQ(nup.poster_margin_line, r.want.poster_margin_line);
    EXPECT_EQ(nup.booklet_binding, r.want.booklet_binding);
    EXPECT_EQ(nup.booklet_border, r.want.booklet_border);
  }
}

TEST(RecordReaders, BindShift) {
  // Builds a shift that is ON from up to three sub-features. An empty same or back leaves that
  // sub-feature out altogether, which differs from writing it with an empty value. The front
  // length is written every time, so the row without one builds its body directly.
  auto lengths = [](std::u16string_view same, std::u16string_view front, std::u16string_view back) {
    std::u16string inner = ref_feature(u"PageZQdmBindShiftLengthFront", front);
    if (!same.empty()) inner += zqdm(u"PageZQdmBindShiftLengthSame", same);
    if (!back.empty()) inner += ref_feature(u"PageZQdmBindShiftLengthBack", back);
    return zqdm(u"PageZQdmBindShift", u"ON", inner);
  };
  const struct {
    const char* name;
    std::u16string body;
    HRESULT hr;
    // On failure the record keeps what was read before the missing part. With front 300 and no
    // length-same sub-feature, enabled is 1 and front_length is 300 while back_length stays 0.
    BindShiftSettings want;  // from a record of zeros
  } rows[] = {
      {"same length, front clamped",
       lengths(u"ON", u"2500", u""),
       S_OK,
       {.enabled = 1, .same_length = 1, .front_length = 1960, .back_length = 1960}},
      {"own back length",
       lengths(u"OFF", u"300", u"-40"),
       S_OK,
       {.enabled = 1, .front_length = 300, .back_length = 0}},
      {"no length-same sub-feature",
       lengths(u"", u"300", u"400"),
       kXdFeatureNotFound,
       {.enabled = 1, .front_length = 300}},
      {"no back length", lengths(u"OFF", u"300", u""), E_FAIL, {.enabled = 1, .front_length = 300}},
      {"no front length", zqdm(u"PageZQdmBindShift", u"ON"), E_FAIL, {.enabled = 1}},
      {"off", zqdm(u"PageZQdmBindShift", u"OFF"), S_OK, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Ticket t(r.body);
    // same compares mode as well, so a default-constructed record has to agree with the zeros that
    // the rows leave unsaid.
    BindShiftSettings shift;
    // Lengths are held to 0 through 1960: 2500 becomes 1960, and -40 becomes 0. With length-same
    // ON, the back takes the front's value after clamping, so both end at 1960. A missing
    // length-same sub-feature gives kXdFeatureNotFound, but a missing length gives E_FAIL.
    EXPECT_EQ(XDPT_GetPageZQdmBindShift(*t, &shift), r.hr);
    EXPECT_TRUE(same(shift, r.want))
        << shift.enabled << " " << shift.same_length << " " << shift.front_length << " "
        << shift.back_length << " " << shift.mode;
  }

  // The mode is read when present, and checked even when the shift is off.
  Ticket parallel(zqdm(u"PageZQdmBindShift", u"ON",
                       zqdm(u"PageZQdmBindShiftMode", u"Parallel") +
                           ref_feature(u"PageZQdmBindShiftLengthFront", u"10") +
                           zqdm(u"PageZQdmBindShiftLengthSame", u"ON")));
  BindShiftSettings shift;
  EXPECT_EQ(XDPT_GetPageZQdmBindShift(*parallel, &shift), S_OK);
  EXPECT_EQ(shift.mode, 1);
  Ticket off(zqdm(u"PageZQdmBindShift", u"OFF"));
  // Both presets are out of range and the ticket says OFF. The length is repaired in place, from
  // 5000 to 1960, while mode 2 has no such repair and fails the call. The clamped length stays in
  // the record despite the failure.
  BindShiftSettings bad{.front_length = 5000, .mode = 2};
  EXPECT_EQ(XDPT_GetPageZQdmBindShift(*off, &bad), E_FAIL);
  EXPECT_EQ(bad.front_length, 1960);
}

TEST(RecordReaders, BindingForFilterCoversAllThirteenOptions) {
  // Keyword and expected values come from the same table, so this loop shows that the reader
  // agrees with the table and not that the table's numbers are right.
  for (const auto& row : kBindingForFilter) {
    SCOPED_TRACE(utf8(row.keyword));
    Ticket t(zqdm(u"JobZQdmBindingForFilter", row.keyword));
    // Starting from -1 makes a reader that skips a keyword fail, since an unmatched keyword leaves
    // the caller's values in place.
    FilterBinding binding{.edge = -1, .edge_kind = -1};
    EXPECT_EQ(XDPT_GetJobZQdmBindingForFilter(*t, &binding), S_OK);
    EXPECT_EQ(binding.edge, int32_t(row.edge));
    EXPECT_EQ(binding.edge_kind, int32_t(row.kind));
  }
  // One row is checked against plain numbers, so a change to the enum values or to this table
  // entry is noticed even though the loop above would still pass.
  Ticket t(zqdm(u"JobZQdmBindingForFilter", u"ShortedgeTop"));
  FilterBinding binding;
  EXPECT_EQ(XDPT_GetJobZQdmBindingForFilter(*t, &binding), S_OK);
  EXPECT_EQ(binding.edge, 3);
  EXPECT_EQ(binding.edge_kind, 2);

  // An unknown keyword is not an error in itself. The caller's value stays and is then checked for
  // range, so the same ticket gives S_OK with edge 2 and E_FAIL with edge 9.
  Ticket unknown(zqdm(u"JobZQdmBindingForFilter", u"Spine"));
  FilterBinding kept{.edge = 2, .edge_kind = 1};
  EXPECT_EQ(XDPT_GetJobZQdmBindingForFilter(*unknown, &kept), S_OK);
  EXPECT_EQ(kept.edge, 2);
  FilterBinding out_of_range{.edge = 9};
  EXPECT_EQ(XDPT_GetJobZQdmBindingForFilter(*unknown, &out_of_range), E_FAIL);
}

TEST(RecordReaders, ScalingAndImageShift) {
  {
    Ticket t(zqdm(u"PageZQdmScaling", u"Manual"));  // no "Ref"
    ScalingSettings scaling{.manual = 0, .percentage = 100};
    // Manual scaling needs its percentage. Without it the call fails before the record is touched,
    // so manual is not left at 1 beside a percentage that never came from the ticket.
    EXPECT_EQ(XDPT_GetPageZQdmScaling(*t, &scaling), E_FAIL);
    EXPECT_EQ(scaling.manual, 0);
    EXPECT_EQ(scaling.percentage, 100);
  }
  {
    Ticket t(zqdm(u"PageZQdmScaling", u"FitToPaper"));
    // The presets are the opposite of what the keyword means: manual must drop from 1 to 0, while
    // the percentage of 80 is kept because this mode does not supply one.
    ScalingSettings scaling{.manual = 1, .percentage = 80};
    EXPECT_EQ(XDPT_GetPageZQdmScaling(*t, &scaling), S_OK);
    EXPECT_EQ(scaling.manual, 0);
    EXPECT_EQ(scaling.percentage, 80);
  }

  // Holds three of the four lengths. The first row appends the back vertical one, and the second
  // leaves it out to make the last read fail.
  const std::u16string four = ref_feature(u"PageZQdmImageShiftLengthFrontHorizontal", u"10") +
                              ref_feature(u"PageZQdmImageShiftLengthFrontVertical", u"-20") +
                              ref_feature(u"PageZQdmImageShiftLengthBackHorizontal", u"30");
  const struct {
    const char* name;
    std::u16string body;
    HRESULT hr;
    // The order is enabled, front horizontal, front vertical, back horizontal, back vertical. The
    // -20 comes through unchanged, unlike a negative bind shift length, which is raised to 0.
    ImageShiftSettings want;  // from a record of 5s
  } rows[] = {
      {"on",
       zqdm(u"PageZQdmImageShift", u"ON",
            four + ref_feature(u"PageZQdmImageShiftLengthBackVertical", u"40")),
       S_OK,
       {1, 10, -20, 30, 40}},
      {"on, one length missing",
       zqdm(u"PageZQdmImageShift", u"ON", four),
       kXdFeatureNotFound,
       {1, 10, -20, 30, 5}},
      {"off", zqdm(u"PageZQdmImageShift", u"OFF", four), S_OK, {0, 5, 5, 5, 5}},
      {"other keyword", zqdm(u"PageZQdmImageShift", u"Auto"), E_FAIL, {0, 5, 5, 5, 5}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Ticket t(r.body);
    // A 5 that survives marks a length that was not written. With OFF the lengths are in the
    // ticket but all four stay 5, and with one missing just the last does. Any keyword other than
    // ON must clear enabled, even when, as with Auto, the call fails.
    ImageShiftSettings shift{5, 5, 5, 5, 5};
    EXPECT_EQ(XDPT_GetPageZQdmImageShift(*t, &shift), r.hr);
    EXPECT_TRUE(same(shift, r.want));
  }
}

TEST(RecordReaders, DuplexTypeAndBookletBinding) {
  const struct {
    const char* name;
    std::u16string body;
    int32_t preset_type;
    HRESULT hr;
    // The order is type, binding, border. A 7 means left alone and a 0 means written, which
    // separates simplex, where the booklet fields are not touched, from a booklet whose absent
    // sub-features are defaulted with S_FALSE.
    DuplexTypeSettings want;
  } rows[] = {
      {"booklet",
       zqdm(u"PageZQdmDuplexType", u"Booklet",
            zqdm(u"PageZQdmBookletBindingType", u"Top") + zqdm(u"PageZQdmBookletBorder", u"ON")),
       0,
       S_OK,
       {2, 2, 1}},
      {"booklet without sub-features",
       zqdm(u"PageZQdmDuplexType", u"BookletNoreduction"),
       0,
       S_FALSE,
       {3, 0, 0}},
      {"booklet border other than ON",
       zqdm(
           u"PageZQdmDuplexType", u"Booklet",
           zqdm(u"PageZQdmBookletBindingType", u"Left") + zqdm(u"PageZQdmBookletBorder", u"Thick")),
       0,
       S_OK,
       {2, 0, 0}},
      {"simplex leaves the binding", zqdm(u"PageZQdmDuplexType", u"Simplex"), 1, S_OK, {0, 7, 7}},
      {"unknown keyword, type out of range",
       zqdm(u"PageZQdmDuplexType", u"Triplex"),
       4,
       E_FAIL,
       {4, 7, 7}},
      {"absent", zqdm(u"Unrelated", u"ON"), 1, S_OK, {0, 7, 7}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Ticket t(r.body);
    // The preset type matters for the unknown keyword Triplex: the caller's 4 stays, fails the
    // range check and gives E_FAIL. Simplex and the absent feature both start from 1, so their 0
    // is a real write.
    DuplexTypeSettings duplex{r.preset_type, 7, 7};
    EXPECT_EQ(XDPT_GetPageZQdmDuplexType(*t, &duplex), r.hr);
    EXPECT_TRUE(same(duplex, r.want))
        << duplex.type << " " << duplex.booklet_binding << " " << duplex.booklet_border;
  }

  // A binding outside the list leaves the caller's value, which is checked.
  Ticket t(zqdm(u"PageZQdmDuplexType", u"Booklet", zqdm(u"PageZQdmBookletBindingType", u"Spine")));
  int32_t binding = 6, border = 1;
  // The bad binding does not stop the border from being settled: the call fails, yet border has
  // gone from 1 to 0.
  EXPECT_EQ(XDPT_GetPageZQdmBookletBinding(*t, &binding, &border), E_FAIL);
  EXPECT_EQ(binding, 6);
  EXPECT_EQ(border, 0);  // absent: defaulted
}

TEST(RecordReaders, DeviceTicketNames) {
  const struct {
    // The value is split at the colon. zq and zqdm select their own namespace index, while an
    // unknown prefix such as ns0001, or none, falls back to kNamespacePsk; the prefix itself is
    // dropped from the name.
    std::u16string value;
    HRESULT hr;
    int32_t namespace_index;
    const char* name;
  } rows[] = {
      {u"psk:Manual", S_OK, kNamespacePsk, "Manual"},
      {u"ns0001:X", S_OK, kNamespacePsk, "X"},
      {u"zq:Tray3", S_OK, kNamespaceZq, "Tray3"},
      {u"zqdm:Odd", S_OK, kNamespaceZqdm, "Odd"},
      {u"Unprefixed", S_OK, kNamespacePsk, "Unprefixed"},
      {u"", E_INVALIDARG, 9, "stale"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(utf8(r.value));
    Ticket t(zqdm(u"JobZQdmFrontCoverTray", u"Manual",
                  scored(u"ZQDevicePrintTicketName", r.value, u"QName")));
    // An index of 9 and the name "stale" show whether the outputs were written. An empty value
    // returns E_INVALIDARG and must leave both as they are, unlike a missing device keyword, which
    // nulls the name and returns S_OK.
    int32_t namespace_index = 9;
    BSTR name = SysAllocString(u"stale");
    EXPECT_EQ(XDPT_GetDeviceTicketName(*t, &namespace_index, &name, u"JobZQdmFrontCoverTray"),
              r.hr);
    EXPECT_EQ(namespace_index, r.namespace_index);
    EXPECT_EQ(utf8(name), r.name);
    // Whatever name holds after the call, the new string or the old one, belongs to the caller and
    // is freed here once.
    SysFreeString(name);
  }
}

TEST(RecordReaders, PaperSizes) {
  auto sizes = [](std::u16string_view feature, int count) {
    // The order matches the one in which the reader takes the sizes, so a smaller count cuts the
    // ticket off at a known point.
    const WCHAR* suffixes[] = {u"Width",
                               u"Height",
                               u"WidthDot",
                               u"HeightDot",
                               u"PrintableWidthDot",
                               u"PrintableHeightDot",
                               u"MarginDot"};
    std::u16string inner;
    // Each size gets its position as its value, "1" for Width up to "7" for MarginDot, so sizes
    // read into the wrong field are caught. One digit per value and seven suffixes limit count to
    // 7.
    for (int i = 0; i < count; ++i)
      inner += scored(std::u16string(feature) + suffixes[i], std::u16string(1, u'1' + i));
    return inner;
  };
  {
    // No device keyword: an empty one, and the caller's namespace index.
    Ticket t(
        zqdm(u"PageZQdmOutputHalfPaperSize", u"ISOA5", sizes(u"PageZQdmOutputHalfPaperSize", 7)));
    PaperSizeInfo paper;
    paper.namespace_index = kNamespaceZq;
    EXPECT_EQ(XDPT_GetPageZQdmOutputHalfPaperSize(*t, &paper), S_OK);
    EXPECT_EQ(utf8(paper.option_name), "ISOA5");
    // SysStringLen gives 0 for a null BSTR too, so the length check alone could not tell an empty
    // string from none.
    ASSERT_NE(paper.device_name, nullptr);
    EXPECT_EQ(SysStringLen(paper.device_name), 0u);
    EXPECT_EQ(paper.namespace_index, kNamespaceZq);
    const int32_t got[] = {paper.width,
                           paper.height,
                           paper.width_dots,
                           paper.height_dots,
                           paper.printable_width_dots,
                           paper.printable_height_dots,
                           paper.margin_dots};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], i + 1);
  }
  {
    // A missing size ends the read; the sizes before it are kept.
    Ticket t(zqdm(u"PageZQdmPaperSize", u"ISOA5", sizes(u"PageZQdmPaperSize", 3)));
    PaperSizeInfo paper;
    // Three sizes are present, so width, height and width_dots become 1, 2 and 3, and the read
    // stops at HeightDot. height_dots keeps the record's initial 7015, and option_name stays null
    // although the ticket names ISOA5.
    EXPECT_EQ(XDPT_GetPageZQdmPaperSize(*t, &paper), kXdFeatureNotFound);
    EXPECT_EQ(paper.width, 1);
    EXPECT_EQ(paper.height, 2);
    EXPECT_EQ(paper.width_dots, 3);
    EXPECT_EQ(paper.height_dots, 7015);
    EXPECT_EQ(paper.option_name, nullptr);
  }
}

TEST(RecordReaders, InputTrayAndCovers) {
  {
    Ticket t(zqdm(u"PageZQdmInputTray", u"Manual"));
    TrayOption tray;
    tray.namespace_index = kNamespaceZq;
    tray.device_name = Bstr(u"old");
    // Without a device keyword the old name must not survive next to a new tray: it is replaced by
    // an empty string, while the namespace index stays the caller's.
    EXPECT_EQ(XDPT_GetPageZQdmInputTray(*t, &tray), S_OK);
    EXPECT_EQ(tray.option_index, int32_t(Tray::Manual));
    EXPECT_EQ(tray.namespace_index, kNamespaceZq);
    ASSERT_TRUE(tray.device_name);
    EXPECT_EQ(tray.device_name.length(), 0u);
  }
  {
    Ticket t(zqdm(u"PageZQdmInputTray", u"LCT"));
    TrayOption tray;
    // The keyword yields no tray, so the caller's 12 is what gets checked, and it is rejected.
    tray.option_index = 12;
    EXPECT_EQ(XDPT_GetPageZQdmInputTray(*t, &tray), E_FAIL);
  }
  {
    Ticket t(zqdm(u"JobZQdmBackCover", u"OFF", zqdm(u"JobZQdmBackCoverMode", u"PrintDuplex")));
    CoverSettings covers;
    covers.back.enabled = 1;
    covers.back.mode = 1;
    EXPECT_EQ(XDPT_GetJobZQdmBackCover(*t, &covers), S_OK);
    EXPECT_EQ(covers.back.enabled, 0);
    EXPECT_EQ(covers.back.mode, 1);  // not read for a cover that is off
  }
  {
    // On, but without a tray: the tray's failure ends the read.
    Ticket t(zqdm(u"JobZQdmBackCover", u"ON", zqdm(u"JobZQdmBackCoverMode", u"Blank")));
    CoverSettings covers;
    // The cover is read in the order enabled, mode, tray, so the first two are already in the
    // record when the missing tray ends the call.
    EXPECT_EQ(XDPT_GetJobZQdmBackCover(*t, &covers), kXdFeatureNotFound);
    EXPECT_EQ(covers.back.enabled, 1);
    EXPECT_EQ(covers.back.mode, int32_t(CoverMode::Blank));
  }
  {
    // The front half by the same rules; the back half is the caller's.
    Ticket t(zqdm(u"JobZQdmFrontCover", u"ON",
                  zqdm(u"JobZQdmFrontCoverMode", u"PrintDuplex") + zqdm(u"JobZQdmFrontCoverTray", u"TRAY1")));
    CoverSettings covers;
    covers.back.mode = int32_t(CoverMode::PrintSimplex);
    EXPECT_EQ(XDPT_GetJobZQdmFrontCover(*t, &covers), S_OK);
    EXPECT_EQ(covers.front.enabled, 1);
    EXPECT_EQ(covers.front.mode, int32_t(CoverMode::PrintDuplex));
    EXPECT_EQ(covers.front.tray, int32_t(Tray::Tray1));
    EXPECT_EQ(covers.back.enabled, 0);
    EXPECT_EQ(covers.back.mode, int32_t(CoverMode::PrintSimplex));
    // The ticket describes a front cover alone, so the back reader finds nothing even though the
    // same record has just been filled by the front reader.
    EXPECT_EQ(XDPT_GetJobZQdmBackCover(*t, &covers), kXdFeatureNotFound);
    EXPECT_EQ(XDPT_GetJobZQdmFrontCover(*t, nullptr), E_POINTER);
  }
}

TEST(RecordUtilities, TrayCopies) {
  TrayOption source;
  source.option_index = 5;
  source.namespace_index = kNamespaceZq;
  source.device_name = Bstr(u"Tray4");
  TrayOption copy;
  EXPECT_EQ(CopyTrayOption(source, &copy), S_OK);
  EXPECT_EQ(copy.option_index, 5);
  EXPECT_EQ(copy.namespace_index, kNamespaceZq);
  EXPECT_EQ(utf8(copy.device_name.view()), "Tray4");
  // The copy must have a string of its own. Two records holding one BSTR would both release it.
  EXPECT_NE(copy.device_name.get(), source.device_name.get());
  EXPECT_EQ(CopyTrayOption(source, nullptr), E_POINTER);
  // Copying a record onto itself must not release the string before it has been duplicated, so the
  // name is checked again afterwards.
  EXPECT_EQ(CopyTrayOption(copy, &copy), S_OK);
  EXPECT_EQ(utf8(copy.device_name.view()), "Tray4");

  CoverSettings covers;
  covers.front.tray = 2;
  covers.front.namespace_index = kNamespacePsk;
  covers.front.device_name = Bstr(u"Front");
  covers.back.tray = 8;
  covers.back.namespace_index = kNamespaceZq;
  TrayOption tray;
  EXPECT_EQ(GetFrontCoverTrayOption(covers, &tray), S_OK);
  EXPECT_EQ(tray.option_index, 2);
  EXPECT_EQ(utf8(tray.device_name.view()), "Front");
  // Index 0 selects the back cover, which shows in tray 8 and not the front's 2. The record still
  // holds "Front" from the call before, so the back's missing device name has to clear it.
  EXPECT_EQ(GetCoverTrayOption(covers, 0, &tray), S_OK);
  EXPECT_EQ(tray.option_index, 8);
  EXPECT_EQ(tray.namespace_index, kNamespaceZq);
  EXPECT_FALSE(tray.device_name);
  EXPECT_EQ(GetCoverTrayOption(covers, 1, nullptr), E_POINTER);
}

}  // namespace
