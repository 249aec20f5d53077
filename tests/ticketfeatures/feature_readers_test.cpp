// The keyword readers: every keyword of every list, keywords outside the
// lists under each kind of check, and tickets without the Feature.
#include "feature_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "feature_keywords.h"
#include "ticket_text.h"

namespace {

using namespace ticket_text;
using namespace xd_keywords;

using Keywords = std::span<const std::u16string_view>;

// One reader together with what is needed to test it. The position of a keyword in the list is the
// number the reader must store, so the order of the list is part of what is tested. The tests loop
// over these entries, and a reader added to the table is covered by all of those loops.
struct KeywordReader {
  const char* name;
  std::function<HRESULT(CXDPrintTicketDoc&, int32_t*)> read;
  // A view of a list in xd_keywords, not a copy; the list has to outlive the table.
  Keywords keywords;
  // The ticket body that selects a keyword.
  std::function<std::u16string(std::u16string_view)> body;
};

// The returned function keeps the pointer and not the text, so the feature name must live as long
// as the table does; the string literals passed below do.
std::function<std::u16string(std::u16string_view)> zqdm_body(const WCHAR* feature) {
  return [feature](std::u16string_view keyword) { return zqdm(feature, keyword); };
}
std::function<std::u16string(std::u16string_view)> psk_body(const WCHAR* feature) {
  return [feature](std::u16string_view keyword) { return psk(feature, keyword); };
}
// For readers that search below a parent Feature: the parent is written with the option ON and the
// tested Feature inside it.
std::function<std::u16string(std::u16string_view)> nested_body(const WCHAR* parent,
                                                               const WCHAR* feature) {
  return [parent, feature](std::u16string_view keyword) {
    return zqdm(parent, u"ON", zqdm(feature, keyword));
  };
}

// Built on the first call and shared by the tests afterwards. Each name given to a body builder
// must match the one its reader looks for, or the reader finds nothing. The border type sits below
// PageZQdmNin1Border, not below PageZQdmNin1 like the other N-up entries.
const std::vector<KeywordReader>& keyword_readers() {
  static const std::vector<KeywordReader> readers = {
      {"resolution", XDPT_GetJobZQdmPrintQualityResolutionForFilter, kPrintQualityResolution,
       zqdm_body(u"JobZQdmPrintQualityResolutionForFilter")},
      {"job duplex", XDPT_GetJobDuplexAllDocumentsContiguously, kDuplex,
       psk_body(u"JobDuplexAllDocumentsContiguously")},
      {"document duplex", XDPT_GetDocumentDuplex, kDuplex, psk_body(u"DocumentDuplex")},
      {"paper orientation", XDPT_GetPageZQdmPaperOrientation, kOrientation,
       zqdm_body(u"PageZQdmPaperOrientation")},
      {"output tray", XDPT_GetPageZQdmOutputTray, kOutputTray, zqdm_body(u"PageZQdmOutputTray")},
      {"rotate 180", XDPT_GetPageZQdmRotate180, kOnOff, zqdm_body(u"PageZQdmRotate180")},
      {"media type", XDPT_GetPageZQdmMediaType, kMediaType, zqdm_body(u"PageZQdmMediaType")},
      {"N-up type", XDPT_GetPageZQdmNin1Type, kNin1Type,
       nested_body(u"PageZQdmNin1", u"PageZQdmNin1Type")},
      {"N-up order", XDPT_GetPageZQdmNin1OrderType, kNin1Order,
       nested_body(u"PageZQdmNin1", u"PageZQdmNin1OrderType")},
      {"N-up border", XDPT_GetPageZQdmNin1Border, kOnOff,
       nested_body(u"PageZQdmNin1", u"PageZQdmNin1Border")},
      {"N-up border type", XDPT_GetPageZQdmNin1BorderType, kBorderType,
       nested_body(u"PageZQdmNin1Border", u"PageZQdmNin1BorderType")},
      {"cover enable",
       [](CXDPrintTicketDoc& doc, int32_t* out) {
         // The cover readers take their feature names as arguments, so a lambda fixes them to fit
         // the common signature. The same name is given to the body builder, and the two have to
         // be changed together.
         return XDPT_GetCoverEnable(doc, out, u"JobZQdmFrontCover");
       },
       kOnOff, zqdm_body(u"JobZQdmFrontCover")},
      {"cover mode",
       [](CXDPrintTicketDoc& doc, int32_t* out) {
         // Parent first, then the Feature inside it, in the same order as nested_body takes them.
         return XDPT_GetCoverMode(doc, out, u"JobZQdmBackCover", u"JobZQdmBackCoverMode");
       },
       kCoverMode, nested_body(u"JobZQdmBackCover", u"JobZQdmBackCoverMode")},
      {"cover tray",
       [](CXDPrintTicketDoc& doc, int32_t* out) {
         return XDPT_GetCoverTray(doc, out, u"JobZQdmFrontCover", u"JobZQdmFrontCoverTray");
       },
       kTray, nested_body(u"JobZQdmFrontCover", u"JobZQdmFrontCoverTray")},
  };
  return readers;
}

// Gives the first entry with this name, so names in the table must be distinct. A misspelled name
// in a row throws, which gtest reports as a failure, instead of passing unnoticed.
const KeywordReader& reader(std::string_view name) {
  for (const auto& r : keyword_readers())
    if (r.name == name) return r;
  throw std::out_of_range(std::string(name));
}

TEST(KeywordReaders, ReadEveryKeywordOfTheirList) {
  for (const auto& r : keyword_readers()) {
    for (size_t i = 0; i < r.keywords.size(); ++i) {
      SCOPED_TRACE(std::string(r.name) + " " + utf8(r.keywords[i]));
      Ticket t(r.body(r.keywords[i]));
      // No keyword has position -1, so a reader that returned S_OK without storing anything would
      // fail the comparison.
      int32_t index = -1;
      EXPECT_EQ(r.read(*t, &index), S_OK);
      EXPECT_EQ(index, static_cast<int32_t>(i));
    }
  }
}

// What a reader does with an unknown keyword depends on its kind of check. A range reader tests
// the number already in the output: Bin14 with 3 preset gives S_OK and 3, with 16 preset it gives
// E_FAIL. S_OK therefore does not prove that the keyword was recognised, and callers must set the
// output before the call.
TEST(KeywordReaders, KeywordOutsideTheList) {
  const struct {
    const char* reader;
    std::u16string_view keyword;
    // For the range rows this is an input that decides the result, not just a marker for an
    // untouched output.
    int32_t preset;
    HRESULT hr;
    // Equal to the preset except for rotate 180 and cover enable, which leave 0 after an unknown
    // keyword.
    int32_t after;
  } rows[] = {
      // none: the read's result, the output left
      {"job duplex", u"TwoSided", 7, S_OK, 7},
      {"N-up order", u"Spiral", 9, S_OK, 9},
      {"N-up border", u"on", 1, S_OK, 1},  // keywords are case-sensitive
      // range: the caller's value is what is checked
      {"output tray", u"Bin14", 3, S_OK, 3},
      {"output tray", u"Bin14", 16, E_FAIL, 16},
      {"output tray", u"Bin14", -1, E_FAIL, -1},
      {"resolution", u"300dpi", 1, S_OK, 1},
      {"resolution", u"300dpi", 2, E_FAIL, 2},
      {"media type", u"Cardboard", 14, S_OK, 14},
      {"media type", u"Cardboard", 15, E_FAIL, 15},
      {"paper orientation", u"Square", 5, E_FAIL, 5},
      // strict
      {"rotate 180", u"Maybe", 1, E_FAIL, 0},
      {"N-up type", u"3in1", 2, E_FAIL, 2},
      {"cover enable", u"Maybe", 1, E_FAIL, 0},
      {"cover mode", u"Colour", 2, E_FAIL, 2},
      {"cover tray", u"TRAY9", 4, E_FAIL, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.reader) + " " + utf8(row.keyword));
    const auto& r = reader(row.reader);
    Ticket t(r.body(row.keyword));
    int32_t index = row.preset;
    EXPECT_EQ(r.read(*t, &index), row.hr);
    EXPECT_EQ(index, row.after);
  }
}

// JobZQdmBackCover is present but has no mode inside, so the cover mode reader finds the parent
// and must still answer kXdFeatureNotFound. Cover enable keeps the 7 here, although it leaves 0
// after an unknown keyword; only rotate 180 gives 0 in both cases.
TEST(KeywordReaders, TicketWithoutTheFeature) {
  Ticket t(zqdm(u"Unrelated", u"ON") + zqdm(u"JobZQdmBackCover", u"ON"));
  for (const auto& r : keyword_readers()) {
    SCOPED_TRACE(r.name);
    int32_t index = 7;
    const HRESULT hr = r.read(*t, &index);
    if (std::string_view(r.name) == "rotate 180") {
      EXPECT_EQ(hr, kXdFeatureNotFound);
      EXPECT_EQ(index, 0);  // cleared before the read
    } else if (std::string_view(r.name) == "N-up type") {
      EXPECT_EQ(hr, E_FAIL);  // N-up cannot go on without a type
      EXPECT_EQ(index, 7);
    } else {
      EXPECT_EQ(hr, kXdFeatureNotFound);
      EXPECT_EQ(index, 7);
    }
    // The Feature is absent, yet the answer is E_POINTER: the null output is noticed before the
    // lookup can fail.
    EXPECT_EQ(r.read(*t, nullptr), E_POINTER);
  }
}

TEST(KeywordReaders, CoverReadersTakeTheirFeatureNames) {
  Ticket t(zqdm(u"JobZQdmFrontCover", u"ON", zqdm(u"JobZQdmFrontCoverMode", u"PrintDuplex")));
  int32_t value = 9;
  // An empty name and a null name are both refused, and the 9 has to survive the two calls.
  EXPECT_EQ(XDPT_GetCoverEnable(*t, &value, u""), E_INVALIDARG);
  EXPECT_EQ(XDPT_GetCoverMode(*t, &value, u"JobZQdmFrontCover", nullptr), E_INVALIDARG);
  EXPECT_EQ(value, 9);
  // The mode belongs to the front cover only.
  EXPECT_EQ(XDPT_GetCoverMode(*t, &value, u"JobZQdmBackCover", u"JobZQdmFrontCoverMode"),
            kXdFeatureNotFound);
  // The same mode name as in the call before, now below the parent that really holds it, so it was
  // the parent that decided the earlier failure.
  EXPECT_EQ(XDPT_GetCoverMode(*t, &value, u"JobZQdmFrontCover", u"JobZQdmFrontCoverMode"), S_OK);
  EXPECT_EQ(value, int32_t(CoverMode::PrintDuplex));
}

// Readers and writers exchange positions in these lists, so a keyword must stand for exactly one
// position. A colon is not allowed because prefixes are stripped before the lookup, and an entry
// that carried one could not be matched.
TEST(FeatureKeywords, ListsHoldDistinctKeywords) {
  const struct {
    const char* name;
    Keywords list;
  } lists[] = {
      {"resolution", kPrintQualityResolution},
      {"duplex", kDuplex},
      {"orientation", kOrientation},
      {"on/off", kOnOff},
      {"output tray", kOutputTray},
      {"output bin", kOutputBin},
      {"media type", kMediaType},
      {"N-up type", kNin1Type},
      {"N-up order", kNin1Order},
      {"border type", kBorderType},
      {"cover mode", kCoverMode},
      {"tray", kTray},
      {"bind shift mode", kBindShiftMode},
      {"booklet binding", kBookletBinding},
      {"duplex type", kDuplexType},
      {"insert page type", kInsertPageType},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    std::set<std::u16string_view> seen;
    // This has to be a reference: the position is worked out below as the distance between the
    // address of the entry and the start of the list, which a copy would make meaningless.
    for (const auto& keyword : l.list) {
      EXPECT_FALSE(keyword.empty());
      EXPECT_EQ(keyword.find(u':'), std::u16string_view::npos);
      EXPECT_TRUE(seen.insert(keyword).second) << utf8(keyword);
      EXPECT_EQ(find_keyword(l.list, keyword), static_cast<int32_t>(&keyword - l.list.data()));
    }
  }
  // The binding table holds rows and not bare keywords, so it does not fit the loop above and is
  // checked for duplicates by itself.
  std::set<std::u16string_view> bindings;
  for (const auto& row : kBindingForFilter) EXPECT_TRUE(bindings.insert(row.keyword).second);
  // Not found is -1, which cannot be mistaken for a position.
  EXPECT_EQ(find_keyword(kTray, u"tray1"), -1);
}

}  // namespace
