// The Devmode readers on one ticket: each row reads one value and gives the
// result, the kind and the text (or leaves the caller's text alone); reading
// never changes the ticket.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plugin_fixtures.h"

namespace {

using testing_support::PluginTicketDoc;
using testing_support::load_ticket_fixture;

// Seeded into the kind before every read. A row that expects 99 back shows that the reader
// returned without storing a kind, whatever its result was.
constexpr int32_t kUnread = 99;
// Must spell the same text as the literals that both reader loops allocate. It is narrow because
// the comparison runs on the output of utf8().
constexpr char kUntouched[] = "<untouched>";

// Takes the length from the BSTR instead of stopping at a zero, and shows a null BSTR as "<null>",
// so a row that expects "" accepts only an allocated, empty string.
std::string utf8(BSTR s) {
  return s ? platform::to_utf8(std::u16string_view(s, SysStringLen(s))) : "<null>";
}

// All rows read through one document object, so they also show that one read does not disturb the
// next.
TEST(DevmodeReaders, ReadValuesWithTheirKinds) {
  auto dom = load_ticket_fixture("plugin/devmode_zqdm.xml");
  // Taken before the document object is built, so the comparison at the end covers its constructor
  // as well as the reads.
  const std::u16string before = dom.xml();
  PluginTicketDoc doc(dom);
  using Read = std::function<HRESULT(int32_t*, BSTR*)>;
  // Result, kind and text are separate promises. S_OK can leave the text alone (an empty string
  // parameter), and a failure can still have stored a kind (the empty option value).
  const struct {
    const char* name;
    // Fixes one order, kind then text. The scored-value readers take text first, so their lambdas
    // swap the two pointers.
    Read read;
    HRESULT hr;
    int32_t kind;
    const char* text;
  } rows[] = {
      {"integer parameter",
       [&](int32_t* k, BSTR* t) { return doc.GetParamValue(u"JobZQdmCopies", k, t); }, S_OK,
       kParamInteger, "5"},
      {"string parameter",
       [&](int32_t* k, BSTR* t) { return doc.GetParamValue(u"JobZQdmUserName", k, t); }, S_OK,
       kParamString, "Ann"},
      {"empty string parameter keeps the text",
       [&](int32_t* k, BSTR* t) { return doc.GetParamValue(u"JobZQdmBlank", k, t); }, S_OK,
       kParamString, kUntouched},
      {"ParameterInit missing behind its ParameterRef",
       [&](int32_t* k, BSTR* t) { return doc.GetParamValue(u"PageZQdmOrphan", k, t); }, E_POINTER,
       kUnread, kUntouched},
      {"absent parameter",
       [&](int32_t* k, BSTR* t) { return doc.GetParamValue(u"JobZQdmAbsent", k, t); }, S_FALSE,
       kUnread, kUntouched},
      {"parameter named like an option feature",
       [&](int32_t* k, BSTR* t) { return doc.GetParamValue(u"PageZQdmPaperSize", k, t); }, S_FALSE,
       kUnread, kUntouched},
      {"ParameterInit behind a ScoredProperty",
       [&](int32_t* k, BSTR* t) {
         // Takes the name of the ScoredProperty, not of the parameter, and follows its
         // ParameterRef to the ParameterInit. A property with no reference gives S_FALSE, while
         // GetParamValue reports a reference whose ParameterInit is absent as E_POINTER.
         return doc.GetParamInitValue(u"PageZQdmWatermarkTextFontColorGCustom", k, t);
       },
       S_OK, kParamInteger, "128"},
      {"ScoredProperty without ParameterRef",
       [&](int32_t* k, BSTR* t) { return doc.GetParamInitValue(u"PageZQdmPaperSizeWidth", k, t); },
       S_FALSE, kUnread, kUntouched},
      {"option value",
       [&](int32_t* k, BSTR* t) {
         // The names go from outside in: feature, option, scored property. The number comes back
         // as the text "21000", and the kind tells the caller how to parse it.
         return doc.GetOptionScoredValue(u"PageZQdmPaperSize", u"ISOA4", u"PageZQdmPaperSizeWidth", t,
                                         k);
       },
       S_OK, kParamInteger, "21000"},
      {"decimal option value",
       [&](int32_t* k, BSTR* t) {
         return doc.GetOptionScoredValue(u"PageZQdmPaperSize", u"ISOA4", u"PageZQdmPaperSizeScale", t,
                                         k);
       },
       S_OK, kParamDecimal, "1.25"},
      {"QName value is another type",
       [&](int32_t* k, BSTR* t) {
         // S_OK does not promise new text. For a type the readers do not convert, only the kind is
         // stored, so a caller has to check the kind before using the text.
         return doc.GetOptionScoredValue(u"PageZQdmPaperSize", u"ISOA4", u"ZQDevicePrintTicketName",
                                         t, k);
       },
       S_OK, kParamOtherType, kUntouched},
      {"boolean value gives kind 0",
       [&](int32_t* k, BSTR* t) {
         return doc.GetOptionScoredValue(u"JobZQdmOddValues", u"ON", u"JobZQdmOddValuesFlag", t, k);
       },
       S_OK, kParamOtherType, kUntouched},
      {"value without xsi:type",
       [&](int32_t* k, BSTR* t) {
         // An absent type is a failure that stores nothing, unlike the boolean above, whose known
         // but unconverted type still gives S_OK.
         return doc.GetOptionScoredValue(u"JobZQdmOddValues", u"ON", u"JobZQdmOddValuesUntyped", t,
                                         k);
       },
       E_FAIL, kUnread, kUntouched},
      {"type without prefix",
       [&](int32_t* k, BSTR* t) {
         // The type is matched by its local name: a type with no colon counts whole, just as
         // StripQNamePrefix keeps "integer" in the last test.
         return doc.GetOptionScoredValue(u"JobZQdmOddValues", u"ON", u"JobZQdmOddValuesBare", t, k);
       },
       S_OK, kParamInteger, "42"},
      {"type that ends at its colon",
       [&](int32_t* k, BSTR* t) {
         // Nothing follows the colon, so there is no local name to match and the read fails before
         // a kind is stored. StripQNamePrefix gives the same E_FAIL for "xsd:".
         return doc.GetOptionScoredValue(u"JobZQdmOddValues", u"ON", u"JobZQdmOddValuesColon", t, k);
       },
       E_FAIL, kUnread, kUntouched},
      {"empty option value",
       [&](int32_t* k, BSTR* t) {
         // The kind is already stored when the empty text makes the read fail, hence kParamInteger
         // beside E_FAIL. GetParamValue treats an empty string parameter differently and returns
         // S_OK.
         return doc.GetOptionScoredValue(u"JobZQdmOddValues", u"ON", u"JobZQdmOddValuesEmpty", t, k);
       },
       E_FAIL, kParamInteger, kUntouched},
      {"option value of another option",
       [&](int32_t* k, BSTR* t) {
         // Same feature and property as the 21000 row, but another option, so that value must not
         // be returned.
         return doc.GetOptionScoredValue(u"PageZQdmPaperSize", u"ISOA3", u"PageZQdmPaperSizeWidth", t,
                                         k);
       },
       S_FALSE, kUnread, kUntouched},
      // An option name read from a ticket may hold both kinds of quote.
      {"option name with both quotes",
       [&](int32_t* k, BSTR* t) {
         // XPath 1.0 literals have no escape, so this name fits neither between single nor between
         // double quotes. A lookup that pastes it into a query between quotes fails here.
         return doc.GetOptionScoredValue(u"PageZQdmQuoted", u"It's \"A\"", u"PageZQdmQuotedSize", t,
                                         k);
       },
       S_OK, kParamInteger, "9"},
      {"option value, empty option",
       [&](int32_t* k, BSTR* t) {
         // An empty option name is a bad argument, not a search without a match, so it gives
         // E_INVALIDARG where ISOA3 gave S_FALSE.
         return doc.GetOptionScoredValue(u"PageZQdmPaperSize", u"", u"PageZQdmPaperSizeWidth", t, k);
       },
       E_INVALIDARG, kUnread, kUntouched},
      {"keywords ParameterInit",
       [&](int32_t* k, BSTR* t) { return doc.GetPskParamInitValue(u"JobCopiesAllDocuments", k, t); },
       S_OK, kParamInteger, "3"},
      {"absent keywords ParameterInit",
       [&](int32_t* k, BSTR* t) { return doc.GetPskParamInitValue(u"JobCollate", k, t); },
       E_POINTER, kUnread, kUntouched},
      {"keywords ScoredProperty",
       [&](int32_t* k, BSTR* t) {
         // Needs no option name, only feature and property. An empty feature gives E_FAIL here,
         // not the E_INVALIDARG of GetOptionScoredValue.
         return doc.GetPskScoredValue(u"PageMediaSize", u"MediaSizeWidth", t, k);
       },
       S_OK, kParamInteger, "210000"},
      {"empty keywords ScoredProperty",
       [&](int32_t* k, BSTR* t) { return doc.GetPskScoredValue(u"PageMediaSize", u"MediaSizeName", t, k); },
       E_FAIL, kParamString, kUntouched},
      {"keywords ScoredProperty, empty feature",
       [&](int32_t* k, BSTR* t) { return doc.GetPskScoredValue(u"", u"MediaSizeWidth", t, k); },
       E_FAIL, kUnread, kUntouched},
      {"missing kind", [&](int32_t*, BSTR* t) { return doc.GetParamValue(u"JobZQdmCopies", nullptr, t); },
       E_INVALIDARG, kUnread, kUntouched},
      {"missing text", [&](int32_t* k, BSTR*) { return doc.GetPskParamInitValue(u"X", k, nullptr); },
       E_INVALIDARG, kUnread, kUntouched},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    int32_t kind = kUnread;
    // Has to be a real BSTR, since a successful read releases the old value; a pointer to a
    // literal could not be freed.
    BSTR text = SysAllocString(u"<untouched>");  // a read replaces and frees it
    EXPECT_EQ(static_cast<uint32_t>(r.read(&kind, &text)), static_cast<uint32_t>(r.hr));
    EXPECT_EQ(kind, r.kind);
    EXPECT_EQ(utf8(text), r.text);
    // The caller owns the string after every outcome, whether it is still the seed or the reader's
    // replacement.
    SysFreeString(text);
  }
  EXPECT_EQ(dom.xml(), before);
}

// GetFeatureOptionName takes the Devmode prefix off the option's name, while
// GetPrefixedFeatureOption returns the name as written and uses its prefix argument to find the
// feature. That is why zq:Other fails in the first and succeeds in the second.
TEST(DevmodeReaders, OptionNames) {
  auto dom = load_ticket_fixture("plugin/devmode_zqdm.xml");
  PluginTicketDoc doc(dom);
  const struct {
    const char* name;
    const WCHAR* feature;
    const WCHAR* prefix;  // null: GetFeatureOptionName
    HRESULT hr;
    // A failure may still change the text: zq:Other comes back with E_FAIL and "" with
    // E_INVALIDARG. These are the results StripLeadingPrefix gives for such texts, so the name is
    // stored before its prefix is taken off.
    const char* text;
  } rows[] = {
      {"Devmode option", u"PageZQdmPaperSize", nullptr, S_OK, "ISOA4"},
      {"option with another prefix", u"PageZQdmForeignOption", nullptr, E_FAIL, "zq:Other"},
      {"nameless option", u"PageZQdmNamelessOption", nullptr, E_INVALIDARG, ""},
      {"absent feature", u"PageZQdmAbsent", nullptr, S_OK, kUntouched},
      {"empty feature", u"", nullptr, E_INVALIDARG, kUntouched},
      {"as written", u"PageMediaSize", u"psk:", S_OK, "psk:ISOA4"},
      {"as written, another prefix", u"PageZQdmForeignOption", u"zqdm:", S_OK, "zq:Other"},
      {"as written, nameless", u"PageZQdmNamelessOption", u"zqdm:", S_OK, ""},
      {"as written, absent", u"PageMediaSize", u"zqdm:", S_OK, kUntouched},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    BSTR text = SysAllocString(u"<untouched>");  // replaced and freed
    const HRESULT hr = r.prefix ? doc.GetPrefixedFeatureOption(r.feature, r.prefix, &text)
                                : doc.GetFeatureOptionName(r.feature, &text);
    EXPECT_EQ(hr, r.hr);
    EXPECT_EQ(utf8(text), r.text);
    SysFreeString(text);
  }
  EXPECT_EQ(doc.GetFeatureOptionName(u"PageZQdmPaperSize", nullptr), E_INVALIDARG);
}

// Both functions edit the caller's BSTR in place and leave its text as it was when they fail, so
// each failing row wants its own input back.
TEST(DevmodeReaders, StripPrefixes) {
  const struct {
    const char* name;
    const char16_t* text;
    const char16_t* prefix;  // null: StripQNamePrefix
    HRESULT hr;
    const char* want;
  } rows[] = {
      {"leading prefix", u"zqdm:ON", u"zqdm:", S_OK, "ON"},
      {"prefix elsewhere", u"ABCzqdm:ON", u"zqdm:", E_FAIL, "ABCzqdm:ON"},
      {"only the prefix", u"zqdm:", u"zqdm:", E_FAIL, "zqdm:"},
      {"empty prefix", u"zqdm:ON", u"", E_INVALIDARG, "zqdm:ON"},
      {"empty text", u"", u"zqdm:", E_INVALIDARG, ""},
      {"QName", u"xsd:integer", nullptr, S_OK, "integer"},
      {"QName without colon", u"integer", nullptr, S_OK, "integer"},
      {"QName ending with its only colon", u"xsd:", nullptr, E_FAIL, "xsd:"},
      {"QName, first colon only", u"a:b:c", nullptr, S_OK, "b:c"},
      {"empty QName", u"", nullptr, E_INVALIDARG, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    BSTR text = SysAllocString(r.text);
    // The cut is made only if something remains: zqdm:ON becomes ON, but zqdm: alone gives E_FAIL.
    // For a QName the first colon decides, so a:b:c becomes b:c.
    EXPECT_EQ(r.prefix ? StripLeadingPrefix(&text, r.prefix) : StripQNamePrefix(&text), r.hr);
    EXPECT_EQ(utf8(text), r.want);
    SysFreeString(text);
  }
  EXPECT_EQ(StripQNamePrefix(nullptr), E_INVALIDARG);
}

}  // namespace
