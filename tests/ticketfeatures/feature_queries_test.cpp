// The document's feature queries: the two spellings of an option and of a
// value, prefix removal, integer conversion and the not-found answer.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ticket_text.h"

namespace {

using namespace ticket_text;

// Runs an option or value query and gives its result and text ("<null>"
// for a null text).
template <class Query>
std::pair<HRESULT, std::string> ask(Query query) {
  Bstr out;
  const HRESULT hr = query(out.put());
  return {hr, utf8(out.get())};
}

// Each row puts the same Feature into the ticket in a different spelling and asks for it twice, by
// itself and below Parent. The two forms differ on OptionName: the plain query takes its value as
// the option, the sub-feature form answers kXdFeatureNotFound. An option whose name is empty once
// zqdm: is gone counts as E_INVALIDARG, which is kept apart from a Feature that has no option at
// all.
TEST(FeatureQueries, OptionSpellings) {
  const struct {
    const char* name;
    std::u16string body;
    HRESULT hr;
    // Text wanted from the plain query, and from the sub-feature form in the rows where that
    // succeeds too. "<null>" stands for no string, as opposed to an empty one.
    const char* option;
    HRESULT sub_hr;  // the same Feature asked for below a parent
  } rows[] = {
      {"named option", zqdm(u"PageZQdmRotate180", u"ON"), S_OK, "ON", S_OK},
      {"OptionName inside the option",
       zqdm(u"PageZQdmRotate180", {}, scored(u"OptionName", u"zqdm:ON", u"QName")), S_OK, "ON",
       kXdFeatureNotFound},
      {"OptionName below the feature",
       u"<psf:Feature name=\"zqdm:PageZQdmRotate180\">" +
           scored(u"OptionName", u"zqdm:ON", u"QName") + u"</psf:Feature>",
       S_OK, "ON", kXdFeatureNotFound},
      {"option named with the prefix only",
       u"<psf:Feature name=\"zqdm:PageZQdmRotate180\"><psf:Option name=\"zqdm:\"/></psf:Feature>",
       E_INVALIDARG, "<null>", E_INVALIDARG},
      {"empty unnamed option", zqdm(u"PageZQdmRotate180", {}), E_INVALIDARG, "<null>",
       kXdFeatureNotFound},
      {"feature without option", u"<psf:Feature name=\"zqdm:PageZQdmRotate180\"/>",
       kXdFeatureNotFound, "<null>", kXdFeatureNotFound},
  };
  for (const auto& r : rows) {
    // The assertions are shared by all rows, so this name in the failure output is what tells
    // which row went wrong.
    SCOPED_TRACE(r.name);
    // Wrapped in a parent so that the sub-feature form finds the same Feature.
    Ticket t(zqdm(u"Parent", u"ON", r.body));
    auto [hr, option] =
        ask([&](BSTR* out) { return t->GetZQdmFeatureOption(u"PageZQdmRotate180", out); });
    EXPECT_EQ(hr, r.hr);
    EXPECT_EQ(option, r.option);
    auto [sub_hr, sub_option] = ask([&](BSTR* out) {
      return t->GetZQdmSubFeatureOption(u"Parent", u"PageZQdmRotate180", out);
    });
    EXPECT_EQ(sub_hr, r.sub_hr);
    // In the OptionName rows the plain query gives ON while the sub-feature form finds nothing, so
    // its text can be held against r.option only after S_OK.
    if (sub_hr == S_OK) {
      EXPECT_EQ(sub_option, r.option);
    }
  }
}

// GetPskFeatureOption hands back the bare keyword whatever stands before the colon: zq:Auto gives
// Auto although zq is not the keywords prefix, and a keyword without a colon comes back whole.
TEST(FeatureQueries, KeywordsOptionLosesWhateverPrefixItHas) {
  const struct {
    std::u16string option;
    const char* want;
  } rows[] = {
      {u"psk:TwoSidedLongEdge", "TwoSidedLongEdge"},
      {u"ns0001:TwoSidedLongEdge", "TwoSidedLongEdge"},
      {u"zq:Auto", "Auto"},
      {u"TwoSidedLongEdge", "TwoSidedLongEdge"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(utf8(r.option));
    Ticket t(u"<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"" +
             r.option + u"\"/></psf:Feature>");
    auto [hr, option] = ask([&](BSTR* out) {
      return t->GetPskFeatureOption(u"JobDuplexAllDocumentsContiguously", out);
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(option, r.want);
  }
  // The keywords namespace spells OptionName without a prefix.
  Ticket t(
      u"<psf:Feature name=\"psk:DocumentDuplex\"><psf:ScoredProperty name=\"OptionName\">"
      u"<psf:Value>psk:OneSided</psf:Value></psf:ScoredProperty></psf:Feature>");
  // This Feature has no Option element, so the answer has to come from the ScoredProperty directly
  // below it, and psk:OneSided loses its prefix on that path as well.
  EXPECT_EQ(ask([&](BSTR* out) { return t->GetPskFeatureOption(u"DocumentDuplex", out); }),
            std::make_pair(S_OK, std::string("OneSided")));
}

// PageZQdmNin1Border occurs twice, nested with ON and then at the root with OFF. The nested one
// starts earlier in the document, so ON is the answer; a search that preferred children of the
// root would give OFF.
TEST(FeatureQueries, FirstInDocumentOrderAnswersAtAnyDepth) {
  Ticket t(zqdm(u"PageZQdmNin1", u"ON", zqdm(u"PageZQdmNin1Border", u"ON")) +
           zqdm(u"PageZQdmNin1Border", u"OFF"));
  EXPECT_EQ(ask([&](BSTR* out) { return t->GetZQdmFeatureOption(u"PageZQdmNin1Border", out); }),
            std::make_pair(S_OK, std::string("ON")));
  // Below a parent that does not exist nothing is found.
  EXPECT_EQ(ask([&](BSTR* out) {
              // The border Feature is in the ticket, so it is the absent parent alone that makes
              // this fail.
              return t->GetZQdmSubFeatureOption(u"PageZQdmDuplexType", u"PageZQdmNin1Border", out);
            }).first,
            kXdFeatureNotFound);
}

TEST(FeatureQueries, ValuesDirectOrByReference) {
  // Ref leads through its ParameterRef to the ParameterInit of the same name. The zqdm:X entry
  // stands before psk:X, so a match on the local name alone would return "wrong namespace" instead
  // of 150. Dangling points at psk:Y, for which there is no ParameterInit, and Bare has neither a
  // value nor a reference; both must answer like a property that is missing.
  const std::u16string body =
      zqdm(u"PageZQdmScaling", u"Manual",
           u"<psf:ScoredProperty name=\"zqdm:Ref\"><psf:ParameterRef name=\"psk:X\"/>"
           u"</psf:ScoredProperty>" +
               scored(u"Direct", u"  42 ") + scored(u"Empty", u"") +
               u"<psf:ScoredProperty name=\"zqdm:Dangling\"><psf:ParameterRef name=\"psk:Y\"/>"
               u"</psf:ScoredProperty>"
               u"<psf:ScoredProperty name=\"zqdm:Bare\"/>") +
      u"<psf:ParameterInit name=\"zqdm:X\"><psf:Value>wrong namespace</psf:Value>"
      u"</psf:ParameterInit>"
      u"<psf:ParameterInit name=\"psk:X\"><psf:Value xsi:type=\"xsd:integer\">150</psf:Value>"
      u"</psf:ParameterInit>"
      u"<psf:Property name=\"zqdm:ZQdmFeatureBookletPrint\"><psf:Value>Printer</psf:Value>"
      u"</psf:Property>"
      u"<psf:Property name=\"zqdm:ZQdmEmpty\"><psf:Value/></psf:Property>";
  Ticket t(body);
  const struct {
    const WCHAR* scored;
    HRESULT hr;
    // An empty Value is a success with a null text, so a caller has to check the text as well as
    // the result before using it.
    const char* text;
  } rows[] = {
      {u"Ref", S_OK, "150"},
      {u"Direct", S_OK, "42"},  // trimmed like the DOM's text
      {u"Empty", S_OK, "<null>"},
      {u"Dangling", kXdFeatureNotFound, "<null>"},
      {u"Bare", kXdFeatureNotFound, "<null>"},
      {u"Missing", kXdFeatureNotFound, "<null>"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(utf8(r.scored));
    // A stale text in the out-parameter is freed, not returned.
    Bstr out(u"stale");
    // The raw pointer now owns the string and goes in as a non-null out-parameter. The rows that
    // end in kXdFeatureNotFound want "<null>" as well, so this query clears the old text even when
    // it finds nothing, unlike the feature option queries, which leave it.
    BSTR raw = out.release();
    EXPECT_EQ(t->GetZQdmScoredPropertyValue(u"PageZQdmScaling", r.scored, &raw), r.hr);
    EXPECT_EQ(utf8(raw), r.text);
    // Whatever the call left in raw belongs to the test; SysFreeString accepts null, so the rows
    // without a text need no special case.
    SysFreeString(raw);
  }
  EXPECT_EQ(
      ask([&](BSTR* out) { return t->GetZQdmPropertyValue(u"ZQdmFeatureBookletPrint", out); }),
      std::make_pair(S_OK, std::string("Printer")));
  EXPECT_EQ(ask([&](BSTR* out) { return t->GetZQdmPropertyValue(u"ZQdmEmpty", out); }),
            std::make_pair(S_OK, std::string("<null>")));
  EXPECT_EQ(ask([&](BSTR* out) { return t->GetZQdmPropertyValue(u"ZQdmAbsent", out); }).first,
            kXdFeatureNotFound);
  // ReadValueOrRef itself says S_FALSE for nothing.
  EXPECT_EQ(ask([&](BSTR* out) { return t->ReadValueOrRef(u"//psf:Nothing", out); }).first,
            S_FALSE);
}

// The conversion takes an optional sign and the digits right after it and stops at the first other
// character: 250mm gives 250, and "- 5" gives 0 because a space follows the sign. Numbers beyond
// 32 bits are clamped, so 2147483648 becomes INT_MAX. Text without digits is not an error: it
// gives 0 with S_OK.
TEST(FeatureQueries, IntegerConversion) {
  const struct {
    std::u16string text;
    int32_t want;
  } rows[] = {
      {u"250mm", 250},
      {u"-12", -12},
      {u"abc", 0},
      {u"", 0},
      {u"+7", 7},
      {u"0042", 42},
      {u"- 5", 0},
      {u"2147483647", INT_MAX},
      {u"2147483648", INT_MAX},
      {u"-2147483648", INT_MIN},
      {u"-99999999999999", INT_MIN},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(utf8(r.text));
    Ticket t(zqdm(u"F", {}, scored(u"Ref", r.text)));
    // No row wants -777, so a call that reported S_OK without storing a number would show up.
    int32_t value = -777;
    EXPECT_EQ(t->GetZQdmScoredPropertyInt(u"F", u"Ref", &value), S_OK);
    EXPECT_EQ(value, r.want);
  }
  Ticket t(zqdm(u"F", {}));
  // With the property absent the output must stay as it was, which lets a caller preset a default.
  // Compare the empty text above, which does store 0.
  int32_t value = -777;
  EXPECT_EQ(t->GetZQdmScoredPropertyInt(u"F", u"Ref", &value), kXdFeatureNotFound);
  EXPECT_EQ(value, -777);
}

// The null output is checked before the lookup: names such as X, A and B are not in the ticket,
// yet the answer is E_POINTER and not kXdFeatureNotFound. In the same way an empty or null name is
// refused before the ticket is searched.
TEST(FeatureQueries, ArgumentErrorsAndUntouchedOutputs) {
  Ticket t(zqdm(u"PageZQdmRotate180", u"ON"));
  int32_t value = 5;
  EXPECT_EQ(t->GetZQdmFeatureOption(u"PageZQdmRotate180", nullptr), E_POINTER);
  EXPECT_EQ(t->GetPskFeatureOption(u"X", nullptr), E_POINTER);
  EXPECT_EQ(t->GetZQdmSubFeatureOption(u"A", u"B", nullptr), E_POINTER);
  EXPECT_EQ(t->GetZQdmScoredPropertyValue(u"A", u"B", nullptr), E_POINTER);
  EXPECT_EQ(t->GetZQdmScoredPropertyInt(u"A", u"B", nullptr), E_POINTER);
  EXPECT_EQ(t->GetZQdmPropertyValue(u"A", nullptr), E_POINTER);
  EXPECT_EQ(t->ReadValueOrRef(u"//psf:Feature", nullptr), E_POINTER);
  EXPECT_EQ(t->StripPrefix(nullptr), E_POINTER);
  EXPECT_EQ(t->StripZQdmPrefix(nullptr), E_POINTER);

  Bstr kept(u"kept");
  // One string travels through all the failing calls below, so the single comparison at the end
  // shows whether one of them cleared or replaced it.
  BSTR raw = kept.release();
  EXPECT_EQ(t->GetZQdmFeatureOption(u"", &raw), E_INVALIDARG);
  EXPECT_EQ(t->GetPskFeatureOption(nullptr, &raw), E_INVALIDARG);
  EXPECT_EQ(t->GetZQdmSubFeatureOption(u"A", u"", &raw), E_INVALIDARG);
  EXPECT_EQ(t->GetZQdmScoredPropertyValue(u"", u"B", &raw), E_INVALIDARG);
  EXPECT_EQ(t->GetZQdmPropertyValue(u"", &raw), E_INVALIDARG);
  EXPECT_EQ(t->GetZQdmScoredPropertyInt(u"A", u"", &value), E_INVALIDARG);
  // An absent option leaves the caller's string.
  EXPECT_EQ(t->GetZQdmFeatureOption(u"PageZQdmAbsent", &raw), kXdFeatureNotFound);
  EXPECT_EQ(t->GetPskFeatureOption(u"PageAbsent", &raw), kXdFeatureNotFound);
  EXPECT_EQ(utf8(raw), "kept");
  SysFreeString(raw);
  EXPECT_EQ(value, 5);
}

// StripZQdmPrefix removes only a leading zqdm:, while StripPrefix removes whatever name stands
// before the first colon, once: a:b:c becomes b:c. What precedes the colon must look like a name,
// so an empty one, one with a space and one that begins with a digit stay. A null string is fine,
// though a null pointer to the string is E_POINTER.
TEST(FeatureQueries, PrefixesAreStrippedOnlyAtTheStart) {
  Ticket t(u"");
  const struct {
    const WCHAR* text;
    const char* zqdm;  // after StripZQdmPrefix
    const char* any;   // after StripPrefix
  } rows[] = {
      {u"zqdm:X", "X", "X"},
      {u"ABCzqdm:X", "ABCzqdm:X", "X"},
      {u"psk:ISOA4", "psk:ISOA4", "ISOA4"},
      {u"ns0001:X", "ns0001:X", "X"},
      {u"a:b:c", "a:b:c", "b:c"},
      {u"NoPrefix", "NoPrefix", "NoPrefix"},
      {u":X", ":X", ":X"},
      {u"two words:X", "two words:X", "two words:X"},
      {u"1x:Y", "1x:Y", "1x:Y"},
      {u"zqdm:", "", ""},
      {nullptr, "<null>", "<null>"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(utf8(r.text));
    // Both functions change the string in place, so each gets its own copy of the row's text;
    // otherwise StripPrefix would start from what StripZQdmPrefix had left.
    BSTR zqdm = r.text ? SysAllocString(r.text) : nullptr;
    EXPECT_EQ(t->StripZQdmPrefix(&zqdm), S_OK);
    EXPECT_EQ(utf8(zqdm), r.zqdm);
    SysFreeString(zqdm);
    BSTR any = r.text ? SysAllocString(r.text) : nullptr;
    EXPECT_EQ(t->StripPrefix(&any), S_OK);
    EXPECT_EQ(utf8(any), r.any);
    SysFreeString(any);
  }
}

// Callers pass names without a prefix, and the queries must find them under the prefixes this
// fixture declares, which are not the usual psk and zqdm. The integer query has to cope with them
// too.
TEST(FeatureQueries, DocumentsOwnPrefixes) {
  auto t = Ticket::fixture("alternate_prefix.xml");
  EXPECT_EQ(ask([&](BSTR* out) { return t->GetZQdmFeatureOption(u"PageZQdmRotate180", out); }),
            std::make_pair(S_OK, std::string("ON")));
  EXPECT_EQ(ask([&](BSTR* out) {
              return t->GetPskFeatureOption(u"JobDuplexAllDocumentsContiguously", out);
            }),
            std::make_pair(S_OK, std::string("TwoSidedShortEdge")));
  int32_t percentage = 0;
  EXPECT_EQ(t->GetZQdmScoredPropertyInt(u"PageZQdmScaling", u"Ref", &percentage), S_OK);
  EXPECT_EQ(percentage, 75);
}

}  // namespace
