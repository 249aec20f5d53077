// The PrintTicket vocabulary the filters understand: for each setting the
// option keywords in the order of the indexes the readers give and the
// writers take. The plug-in's ticket provider writes the same words, so a
// keyword changes here only together with it.
#pragma once

#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "print_schema_namespaces.h"

namespace xd_keywords {

// The index of keyword in list (exact, case-sensitive), -1 when absent.
constexpr int32_t find_keyword(std::span<const std::u16string_view> list,
                               std::u16string_view keyword) {
  // The first match wins, so a word listed twice would be found at its lower index. In kOnOff,
  // "ON" gives 1 and "on" gives -1; callers have to rule out -1 before they cast to an enum or
  // index a table.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == keyword) return static_cast<int32_t>(i);
  }
  return -1;
}

// In this and the following enums the values run from 0 without gaps and Count stays last, so
// Count equals the number of real entries and each value is the index of its keyword.
enum class PrintQualityResolution : int32_t { Dpi600, Dpi1200, Count };
inline constexpr std::u16string_view kPrintQualityResolution[] = {u"600dpi", u"1200dpi"};
// Catches an entry added to the enum or the list alone. It cannot see two entries in a different
// order, so that has to be checked by eye.
static_assert(std::size(kPrintQualityResolution) == size_t(PrintQualityResolution::Count));

// JobDuplexAllDocumentsContiguously and DocumentDuplex.
enum class Duplex : int32_t { OneSided, TwoSidedShortEdge, TwoSidedLongEdge, Count };
// The short edge comes before the long edge: index 1 is "TwoSidedShortEdge" and 2 is
// "TwoSidedLongEdge".
inline constexpr std::u16string_view kDuplex[] = {u"OneSided", u"TwoSidedShortEdge",
                                                  u"TwoSidedLongEdge"};
static_assert(std::size(kDuplex) == size_t(Duplex::Count));

// PageOrientation and PageZQdmPaperOrientation.
enum class Orientation : int32_t { Landscape, Portrait, Count };
// Landscape is 0 and Portrait 1, so a zeroed index means landscape.
inline constexpr std::u16string_view kOrientation[] = {u"Landscape", u"Portrait"};
static_assert(std::size(kOrientation) == size_t(Orientation::Count));

enum class OnOff : int32_t { Off, On, Count };
// Off is first, so the index also works as a truth value: 0 is "OFF" and 1 is "ON". The keywords
// are in capitals and match only that way.
inline constexpr std::u16string_view kOnOff[] = {u"OFF", u"ON"};
static_assert(std::size(kOnOff) == size_t(OnOff::Count));

// PageZQdmOutputTray (read) and PageOutputBin (written) share the indexes but
// not the spelling of the first three trays.
enum class OutputTray : int32_t {
  // After the three named trays, Bin n has the index n + 2: Bin1 is 3 and Bin13 is 15, which makes
  // Count 16.
  Auto,
  Main,
  Sub,
  Bin1,
  Bin2,
  Bin3,
  Bin4,
  Bin5,
  Bin6,
  Bin7,
  Bin8,
  Bin9,
  Bin10,
  Bin11,
  Bin12,
  Bin13,
  Count
};
inline constexpr std::u16string_view kOutputTray[] = {
    u"Auto", u"MainTray", u"SubTray", u"Bin1", u"Bin2",  u"Bin3",  u"Bin4",  u"Bin5",
    u"Bin6", u"Bin7",     u"Bin8",    u"Bin9", u"Bin10", u"Bin11", u"Bin12", u"Bin13"};
static_assert(std::size(kOutputTray) == size_t(OutputTray::Count));
// Must stay in step with kOutputTray row by row, as an index read there is written from here:
// "MainTray" is read as 1 and written as "MAIN". Indexes 1 and 2 are the ones spelt differently.
inline constexpr std::u16string_view kOutputBin[] = {
    u"Auto", u"MAIN", u"SUB",  u"Bin1", u"Bin2",  u"Bin3",  u"Bin4",  u"Bin5",
    u"Bin6", u"Bin7", u"Bin8", u"Bin9", u"Bin10", u"Bin11", u"Bin12", u"Bin13"};
// Both tray lists are measured against the same Count, so a new tray needs a row in each.
static_assert(std::size(kOutputBin) == size_t(OutputTray::Count));

// PageZQdmMediaType (read) and PageMediaType (written).
enum class MediaType : int32_t {
  Any,
  Plain,
  Recycled,
  Thick1,
  Thick2,
  Label,
  Transparency,
  Envelope,
  Postcard,
  Letterhead,
  Gloss,
  Special,
  SingleSidedOnly,
  Preprinted,
  Prepunched,
  Count
};
// One list serves both directions, so a media type keeps its spelling from the read feature to the
// written one.
inline constexpr std::u16string_view kMediaType[] = {
    u"Any",   u"Plain",        u"Recycled",        u"Thick1",     u"Thick2",
    u"Label", u"Transparency", u"Envelope",        u"Postcard",   u"Letterhead",
    u"Gloss", u"Special",      u"SingleSidedOnly", u"Preprinted", u"Prepunched"};
static_assert(std::size(kMediaType) == size_t(MediaType::Count));

enum class Nin1Type : int32_t {
  // The values are list positions, not pages per sheet: SixteenUp is 4, and the posters follow at
  // 5 to 7.
  TwoUp,
  FourUp,
  SixUp,
  NineUp,
  SixteenUp,
  Poster2x2,
  Poster3x3,
  Poster4x4,
  Booklet,
  Count
};
// The spelling differs from the enumerators: TwoUp is "2in1" and Poster2x2 is "Poster22", so a
// keyword must be taken from this list and not built from the name.
inline constexpr std::u16string_view kNin1Type[] = {u"2in1",     u"4in1",     u"6in1",
                                                    u"9in1",     u"16in1",    u"Poster22",
                                                    u"Poster33", u"Poster44", u"Booklet"};
static_assert(std::size(kNin1Type) == size_t(Nin1Type::Count));

enum class Nin1Order : int32_t {
  LeftToRight,
  RightToLeft,
  TopToBottom,
  BottomToTop,
  UpperLeftRows,
  UpperLeftColumns,
  UpperRightRows,
  UpperRightColumns,
  Count
};
// The four corner orders carry an underscore between corner and direction. "UpperLeft_Rows" is at
// 4, the index that kNin1OrderDefault stands for.
inline constexpr std::u16string_view kNin1Order[] = {
    u"LeftToRight",    u"RightToLeft",       u"TopToBottom",     u"BottomToTop",
    u"UpperLeft_Rows", u"UpperLeft_Columns", u"UpperRight_Rows", u"UpperRight_Columns"};
static_assert(std::size(kNin1Order) == size_t(Nin1Order::Count));
// What an N-up ticket without an order means.
inline constexpr int32_t kNin1OrderDefault = int32_t(Nin1Order::UpperLeftRows);

enum class BorderType : int32_t { Frame, Line, Count };
inline constexpr std::u16string_view kBorderType[] = {u"Frame", u"Line"};
static_assert(std::size(kBorderType) == size_t(BorderType::Count));

enum class CoverMode : int32_t { Blank, PrintSimplex, PrintDuplex, Count };
// Blank is an index of its own, 0; the two printing modes follow as 1 and 2.
inline constexpr std::u16string_view kCoverMode[] = {u"Blank", u"PrintSimplex", u"PrintDuplex"};
static_assert(std::size(kCoverMode) == size_t(CoverMode::Count));

// Input trays: PageZQdmInputTray, the cover trays, and PageInputBin, where
// the first two are standard keywords and the rest the printer's own.
enum class Tray : int32_t {
  AutoSelect,
  Manual,
  Tray1,
  Tray2,
  Tray3,
  Tray4,
  Tray5,
  PiTray1,
  PiTray2,
  Count
};
// TRAY n has the index n + 1, so TRAY1 is 2 and TRAY5 is 6; PITRAY1 and PITRAY2 follow at 7 and 8.
inline constexpr std::u16string_view kTray[] = {u"AutoSelect", u"Manual",  u"TRAY1",
                                                u"TRAY2",      u"TRAY3",   u"TRAY4",
                                                u"TRAY5",      u"PITRAY1", u"PITRAY2"};
static_assert(std::size(kTray) == size_t(Tray::Count));
// Runs parallel to kTray: the same index gives the keyword and the namespace it belongs to. Index
// 1 is "Manual" in kNamespacePsk, index 2 is "TRAY1" in kNamespaceZq. A tray inserted in one list
// must go to the same place in the other.
inline constexpr NamespaceIndex kTrayNamespace[] = {kNamespacePsk, kNamespacePsk, kNamespaceZq,
                                                    kNamespaceZq,  kNamespaceZq,  kNamespaceZq,
                                                    kNamespaceZq,  kNamespaceZq,  kNamespaceZq};
static_assert(std::size(kTrayNamespace) == size_t(Tray::Count));

enum class BindShiftMode : int32_t { Auto, Parallel, Count };
inline constexpr std::u16string_view kBindShiftMode[] = {u"Auto", u"Parallel"};
static_assert(std::size(kBindShiftMode) == size_t(BindShiftMode::Count));

// Not interchangeable with BindingEdge below, which begins with Auto: Left is 0 here and 1 there,
// so a cast between the two would shift the edge by one.
enum class BookletBinding : int32_t { Left, Right, Top, Bottom, Count };
inline constexpr std::u16string_view kBookletBinding[] = {u"Left", u"Right", u"Top", u"Bottom"};
static_assert(std::size(kBookletBinding) == size_t(BookletBinding::Count));

enum class DuplexType : int32_t { Simplex, Duplex, Booklet, BookletNoReduction, Count };
// The last keyword has a small r, "BookletNoreduction", unlike its enumerator; as the search is
// case-sensitive, the spelling matters.
inline constexpr std::u16string_view kDuplexType[] = {u"Simplex", u"Duplex", u"Booklet",
                                                      u"BookletNoreduction"};
static_assert(std::size(kDuplexType) == size_t(DuplexType::Count));

enum class InsertPageType : int32_t { SeparatorPage, BlankPage, CoverPage, Count };
inline constexpr std::u16string_view kInsertPageType[] = {u"SeparatorPage", u"BlankPage",
                                                          u"CoverPage"};
static_assert(std::size(kInsertPageType) == size_t(InsertPageType::Count));

// JobZQdmBindingForFilter: thirteen options, each an edge and an edge kind.
enum class BindingEdge : int32_t { Auto, Left, Right, Top, Bottom, Count };
// Plain marks a keyword that names an edge, or Auto, without saying whether it is the long or the
// short one.
enum class BindingEdgeKind : int32_t { Plain, LongEdge, ShortEdge, Count };
struct BindingOption {
  std::u16string_view keyword;
  BindingEdge edge;
  BindingEdgeKind kind;
};
// Auto occurs once, and each of the four edges with all three kinds: 1 + 4 * 3 = 13 rows.
// "ShortedgeTop" at index 11 gives Top and ShortEdge. The rows are structures, so find_keyword
// cannot search this table; compare the keyword members instead.
inline constexpr BindingOption kBindingForFilter[] = {
    {u"Auto", BindingEdge::Auto, BindingEdgeKind::Plain},
    {u"Left", BindingEdge::Left, BindingEdgeKind::Plain},
    {u"Right", BindingEdge::Right, BindingEdgeKind::Plain},
    {u"Top", BindingEdge::Top, BindingEdgeKind::Plain},
    {u"Bottom", BindingEdge::Bottom, BindingEdgeKind::Plain},
    {u"LongedgeLeft", BindingEdge::Left, BindingEdgeKind::LongEdge},
    {u"LongedgeRight", BindingEdge::Right, BindingEdgeKind::LongEdge},
    {u"LongedgeTop", BindingEdge::Top, BindingEdgeKind::LongEdge},
    {u"LongedgeBottom", BindingEdge::Bottom, BindingEdgeKind::LongEdge},
    {u"ShortedgeLeft", BindingEdge::Left, BindingEdgeKind::ShortEdge},
    {u"ShortedgeRight", BindingEdge::Right, BindingEdgeKind::ShortEdge},
    {u"ShortedgeTop", BindingEdge::Top, BindingEdgeKind::ShortEdge},
    {u"ShortedgeBottom", BindingEdge::Bottom, BindingEdgeKind::ShortEdge},
};
// No enum counts these rows, so the number is written out and has to change with the table.
static_assert(std::size(kBindingForFilter) == 13);

}  // namespace xd_keywords
