// The writers: one Feature of each, last in the root, spelled with the
// document's prefixes; readers get back what was written; bad arguments
// leave the ticket as it was.
#include "feature_writers.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "feature_keywords.h"
#include "feature_readers.h"
#include "ticket_text.h"

namespace {

using namespace ticket_text;
using namespace xd_keywords;

// A query that yields no list gives -1, so a failed expression cannot pass for zero matches in the
// tests that expect 0.
long count(const Ticket& t, std::u16string_view xpath) {
  auto list = t.dom.selectNodes(xpath);
  return list ? list->length() : -1;
}

// The "name" of the root's last child and of its first Option.
struct LastFeature {
  // Both names keep their prefix as spelled in the ticket and stay empty when the attribute or the
  // Option is absent.
  std::string name;
  std::string option;
};
LastFeature last_feature(const Ticket& t) {
  // The writers append to the root, so the Feature written last is the root's last child.
  const xml::Node last = t.dom.documentElement().lastChild();
  LastFeature f;
  if (auto name = last.getAttribute(u"name")) f.name = utf8(*name);
  // Two checks are needed: the first that the query gave a result, the second that the result
  // holds a node.
  if (auto option = last.selectSingleNode(u"psf:Option"); option && *option) {
    if (auto name = option->getAttribute(u"name")) f.option = utf8(*name);
  }
  return f;
}

// The counterpart of the reader table: the writer takes a position in the list and must produce
// the keyword found there.
struct KeywordWriter {
  const char* name;
  std::function<HRESULT(CXDPrintTicketDoc&, int32_t)> write;
  std::span<const std::u16string_view> keywords;
  const char* feature;        // as it appears in the ticket
  // Kept apart from the feature name because the two can differ: psk:PageOutputBin takes its
  // options under zq.
  const char* option_prefix;  // of every option written
  // Reads the index back; null: the ticket's Option name is checked only.
  std::function<HRESULT(CXDPrintTicketDoc&, int32_t*)> read;
};

const KeywordWriter kWriters[] = {
    {"job duplex", XDPT_SetJobDuplexAllDocumentsContiguously, kDuplex,
     "psk:JobDuplexAllDocumentsContiguously", "psk:", XDPT_GetJobDuplexAllDocumentsContiguously},
    {"document duplex", XDPT_SetDocumentDuplex, kDuplex, "psk:DocumentDuplex",
     "psk:", XDPT_GetDocumentDuplex},
    {"orientation", XDPT_SetPageOrientation, kOrientation, "psk:PageOrientation", "psk:", nullptr},
    {"paper orientation", XDPT_SetPageZQdmPaperOrientation, kOrientation,
     "zqdm:PageZQdmPaperOrientation", "zqdm:", XDPT_GetPageZQdmPaperOrientation},
    {"media type", XDPT_SetPageMediaType, kMediaType, "psk:PageMediaType", "psk:", nullptr},
    {"output bin", XDPT_SetPageOutputBin, kOutputBin, "psk:PageOutputBin", "zq:", nullptr},
    {"insert page type", XDPT_SetPageFilterInsertPageType, kInsertPageType,
     "zq:PageFilterInsertPageType", "zq:", nullptr},
};

// Every write must remove all earlier instances of its Feature and append a single new one at the
// end of the root. The count covers the removal, the last child covers the place and the spelling,
// and the reader, where there is one, must return the same position.
TEST(KeywordWriters, WriteEveryKeywordOfTheirListOnce) {
  for (const auto& w : kWriters) {
    // Start from a ticket that already holds the Feature, twice.
    Ticket t(u"");
    // Two writes leave one Feature, as the second replaces the first; the deep copy appended below
    // makes the duplicate that the first pass of the loop has to clear away.
    ASSERT_EQ(w.write(*t, 0), S_OK);
    ASSERT_EQ(w.write(*t, 1), S_OK);
    xml::Node root = t.dom.documentElement();
    ASSERT_TRUE(root.appendChild(root.firstChild().cloneNode(true).value()));
    for (size_t i = 0; i < w.keywords.size(); ++i) {
      SCOPED_TRACE(std::string(w.name) + " " + utf8(w.keywords[i]));
      // Something after it, so that "last" means something.
      ASSERT_EQ(XDPT_SetPageForceFrontSide(*t, 0), S_OK);
      EXPECT_EQ(w.write(*t, static_cast<int32_t>(i)), S_OK);
      const LastFeature last = last_feature(t);
      EXPECT_EQ(last.name, w.feature);
      EXPECT_EQ(last.option, w.option_prefix + utf8(w.keywords[i]));
      // The path searches at any depth, so an instance left behind inside another Feature would be
      // counted too.
      std::u16string path = u"//psf:Feature[@name='" + platform::to_utf16(w.feature) + u"']";
      EXPECT_EQ(count(t, path), 1);
      if (w.read) {
        int32_t index = -1;
        EXPECT_EQ(w.read(*t, &index), S_OK);
        EXPECT_EQ(index, static_cast<int32_t>(i));
      }
    }
  }
}

// The size of the list is the first position past its end and -1 the first before its start. Since
// the serialised ticket is unchanged, the index must be checked before the old Feature is removed;
// the other order would lose the setting on a bad call.
TEST(KeywordWriters, IndexOutsideTheListLeavesTheTicket) {
  for (const auto& w : kWriters) {
    SCOPED_TRACE(w.name);
    Ticket t(u"");
    ASSERT_EQ(w.write(*t, 0), S_OK);
    const std::string before = t.xml();
    EXPECT_EQ(w.write(*t, static_cast<int32_t>(w.keywords.size())), E_INVALIDARG);
    EXPECT_EQ(w.write(*t, -1), E_INVALIDARG);
    EXPECT_EQ(t.xml(), before);
  }
}

// The Feature stands once in the root and once inside PageZQdmNin1. Writing position 1 must remove
// both and leave a single Portrait at the end of the root, otherwise a query could still meet the
// nested Landscape first.
TEST(KeywordWriters, OrientationReplacesEveryInstance) {
  Ticket t(psk(u"PageOrientation", u"Landscape") +
           zqdm(u"PageZQdmNin1", u"ON", psk(u"PageOrientation", u"Landscape")) +
           zqdm(u"PageZQdmRotate180", u"ON"));
  EXPECT_EQ(XDPT_SetPageOrientation(*t, 1), S_OK);
  EXPECT_EQ(count(t, u"//psf:Feature[@name='psk:PageOrientation']"), 1);
  EXPECT_EQ(last_feature(t).option, "psk:Portrait");
  Bstr option;
  EXPECT_EQ(t->GetPskFeatureOption(u"PageOrientation", option.put()), S_OK);
  EXPECT_EQ(utf8(option.view()), "Portrait");

  // The result is S_FALSE although a Feature was there and is gone afterwards, so it does not tell
  // a caller whether something was removed. XDPT_RemovePageMediaSize differs: it gives S_OK in
  // that case.
  EXPECT_EQ(XDPT_RemovePageOrientation(*t), S_FALSE);
  EXPECT_EQ(count(t, u"//psf:Feature[@name='psk:PageOrientation']"), 0);
  EXPECT_EQ(XDPT_SetPageZQdmPaperOrientation(*t, 0), S_OK);
  EXPECT_EQ(XDPT_RemovePageZQdmPaperOrientation(*t), S_FALSE);
  EXPECT_EQ(count(t, u"//psf:Feature[@name='zqdm:PageZQdmPaperOrientation']"), 0);
}

// This value is a flag and not a position: 1 writes ForceFrontSide, and the other values tried
// here, 2 and -1 included, write None with S_OK instead of an error. The rows share one ticket, so
// the count also shows that each write replaces the one before.
TEST(KeywordWriters, ForceFrontSide) {
  const struct {
    int32_t value;
    const char* option;
  } rows[] = {{1, "psk:ForceFrontSide"}, {0, "psk:None"}, {2, "psk:None"}, {-1, "psk:None"}};
  Ticket t(u"");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(XDPT_SetPageForceFrontSide(*t, r.value), S_OK);
    EXPECT_EQ(last_feature(t).name, "psk:PageForceFrontSide");
    EXPECT_EQ(last_feature(t).option, r.option);
    EXPECT_EQ(count(t, u"//psf:Feature"), 1);
  }
}

// Without a device keyword the option comes from the list by its position. With one, the device
// keyword is written instead and namespace_index selects its prefix: Tray3 with kNamespacePsk
// becomes psk:Tray3, and the keyword at position 7 does not appear.
TEST(InputBinWriter, ListKeywordOrDeviceKeyword) {
  Ticket t(psk(u"PageInputBin", u"AutoSelect"));
  for (size_t i = 0; i < std::size(kTray); ++i) {
    SCOPED_TRACE(utf8(kTray[i]));
    TrayOption tray;
    tray.option_index = static_cast<int32_t>(i);
    tray.namespace_index = kNamespaceZqdm;  // not used without a device keyword
    EXPECT_EQ(XDPT_SetPageInputBin(*t, tray), S_OK);
    // The first two keywords of the list are written under psk and the rest under zq, whatever
    // namespace_index says.
    const std::string prefix = i < 2 ? "psk:" : "zq:";
    EXPECT_EQ(last_feature(t).name, "psk:PageInputBin");
    EXPECT_EQ(last_feature(t).option, prefix + utf8(kTray[i]));
    Bstr option;
    EXPECT_EQ(t->GetPskFeatureOption(u"PageInputBin", option.put()), S_OK);
    // The query strips the prefix, so keywords from both namespaces lead back to their position in
    // the one list.
    EXPECT_EQ(find_keyword(kTray, option.view()), static_cast<int32_t>(i));
  }
  TrayOption device;
  device.option_index = 7;
  device.namespace_index = kNamespacePsk;
  device.device_name = Bstr(u"Tray3");
  EXPECT_EQ(XDPT_SetPageInputBin(*t, device), S_OK);
  EXPECT_EQ(last_feature(t).option, "psk:Tray3");
  EXPECT_EQ(count(t, u"//psf:Feature[@name='psk:PageInputBin']"), 1);
}

// The position is checked when there is no device keyword, the namespace when there is one. Both
// values of namespace_index are refused but with different codes, 4 with E_FAIL and 7 with
// E_INVALIDARG, so a caller should test for failure in general.
TEST(InputBinWriter, BadArgumentsLeaveTheTicket) {
  Ticket t(psk(u"PageInputBin", u"Manual"));
  const std::string before = t.xml();
  TrayOption tray;
  tray.option_index = 9;
  EXPECT_EQ(XDPT_SetPageInputBin(*t, tray), E_INVALIDARG);
  tray.option_index = 2;
  tray.device_name = Bstr(u"Tray3");
  tray.namespace_index = 4;
  EXPECT_EQ(XDPT_SetPageInputBin(*t, tray), E_FAIL);
  tray.namespace_index = 7;
  EXPECT_EQ(XDPT_SetPageInputBin(*t, tray), E_INVALIDARG);
  EXPECT_EQ(t.xml(), before);
}

// A custom size is spread over three siblings at the end of the root: the Feature, then the
// ParameterInit of the width, then that of the height. The option itself holds only references,
// and their names must match those of the ParameterInits or a reader cannot get from one to the
// other.
TEST(MediaSizeWriter, CustomSizeRefersToParameterInits) {
  auto t = Ticket::fixture("standard.xml");
  MediaSizeSpec size;
  size.width = 210000;
  size.height = 297000;
  size.option_name = Bstr(u"CustomMediaSize");
  size.namespace_index = kNamespacePsk;
  // The second round writes over the result of the first. The counts must stay at 1, which needs
  // the old ParameterInits removed along with the Feature.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(XDPT_SetPageMediaSize(*t, size), S_OK);
    EXPECT_EQ(count(t, u"//psf:Feature[@name='psk:PageMediaSize']"), 1);
    EXPECT_EQ(count(t, u"//psf:ParameterInit[@name='psk:PageMediaSizeMediaSizeWidth']"), 1);
    EXPECT_EQ(count(t, u"//psf:ParameterInit[@name='psk:PageMediaSizeMediaSizeHeight']"), 1);

    const xml::Node root = t.dom.documentElement();
    // Walking back from the last child checks the order of the three elements as well as their
    // presence.
    const xml::Node height = root.lastChild();
    const xml::Node width = height.previousSibling();
    const xml::Node feature = width.previousSibling();
    EXPECT_EQ(utf8(*feature.getAttribute(u"name")), "psk:PageMediaSize");
    EXPECT_EQ(utf8(*width.getAttribute(u"name")), "psk:PageMediaSizeMediaSizeWidth");
    EXPECT_EQ(utf8(width.text()), "210000");
    EXPECT_EQ(utf8(*height.getAttribute(u"name")), "psk:PageMediaSizeMediaSizeHeight");
    EXPECT_EQ(utf8(height.text()), "297000");

    const auto refs = feature.selectNodes(
        u"psf:Option[@name='psk:CustomMediaSize']/psf:ScoredProperty/psf:ParameterRef");
    ASSERT_TRUE(refs);
    ASSERT_EQ(refs->length(), 2);
    EXPECT_EQ(utf8(*refs->item(0).getAttribute(u"name")), "psk:PageMediaSizeMediaSizeWidth");
    EXPECT_EQ(utf8(*refs->item(0).parentNode().getAttribute(u"name")), "psk:MediaSizeWidth");
    EXPECT_EQ(utf8(*refs->item(1).getAttribute(u"name")), "psk:PageMediaSizeMediaSizeHeight");
  }
  // Removal takes the two ParameterInits with the Feature, so none is left without a reference to
  // it. The second call finds nothing more and says so with S_FALSE.
  EXPECT_EQ(XDPT_RemovePageMediaSize(*t), S_OK);
  EXPECT_EQ(count(t, u"//psf:Feature[@name='psk:PageMediaSize']"), 0);
  EXPECT_EQ(count(t, u"//psf:ParameterInit[contains(@name, 'PageMediaSize')]"), 0);
  EXPECT_EQ(XDPT_RemovePageMediaSize(*t), S_FALSE);
}

// A size with a name of its own has its width and height as typed values inside the option, so no
// ParameterInit for the media size may remain in the ticket.
TEST(MediaSizeWriter, NamedSizeCarriesItsValues) {
  auto t = Ticket::fixture("standard.xml");
  MediaSizeSpec size;
  size.width = 297000;
  size.height = 420000;
  size.option_name = Bstr(u"A3Wide");
  size.namespace_index = kNamespaceZq;
  EXPECT_EQ(XDPT_SetPageMediaSize(*t, size), S_OK);
  EXPECT_EQ(count(t, u"//psf:Feature[@name='psk:PageMediaSize']"), 1);
  EXPECT_EQ(last_feature(t).option, "zq:A3Wide");
  const auto values =
      t.dom.documentElement().lastChild().selectNodes(u"psf:Option/psf:ScoredProperty/psf:Value");
  ASSERT_TRUE(values);
  ASSERT_EQ(values->length(), 2);
  EXPECT_EQ(utf8(values->item(0).text()), "297000");
  EXPECT_EQ(utf8(*values->item(0).getAttribute(u"xsi:type")), "xsd:integer");
  EXPECT_EQ(utf8(*values->item(0).parentNode().getAttribute(u"name")), "psk:MediaSizeWidth");
  EXPECT_EQ(utf8(values->item(1).text()), "420000");
  EXPECT_EQ(count(t, u"//psf:ParameterInit[contains(@name, 'PageMediaSize')]"), 0);

  // Bad arguments leave the ticket.
  const std::string before = t.xml();
  // A spec without an option name is refused with E_INVALIDARG, a namespace_index of 4 with E_FAIL
  // as in the input bin writer, both before the ticket is touched.
  MediaSizeSpec empty;
  EXPECT_EQ(XDPT_SetPageMediaSize(*t, empty), E_INVALIDARG);
  size.namespace_index = 4;
  EXPECT_EQ(XDPT_SetPageMediaSize(*t, size), E_FAIL);
  EXPECT_EQ(t.xml(), before);
}

// The option is written under zqdm in every row; namespace_index belongs to the device keyword,
// which travels as the scored property ZQDevicePrintTicketName. Without a device keyword that
// property is left out, hence one fewer in the count.
TEST(OutputPaperSizeWriter, RoundTripsThroughItsReader) {
  const struct {
    const char* name;
    const WCHAR* device;
    int32_t namespace_index;
  } rows[] = {{"standard device keyword", u"ISOA4", kNamespacePsk},
              {"printer's own keyword", u"A4Tab", kNamespaceZq},
              {"no device keyword", nullptr, kNamespacePsk}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto t = Ticket::fixture("layout_page.xml");
    PaperSizeInfo paper;
    paper.option_name = SysAllocString(u"FBA4TAB");
    paper.device_name = r.device ? SysAllocString(r.device) : nullptr;
    paper.namespace_index = r.namespace_index;
    paper.width = 22300;
    paper.height = 29700;
    paper.width_dots = 5267;
    paper.height_dots = 7015;
    paper.printable_width_dots = 5067;
    paper.printable_height_dots = 6815;
    paper.margin_dots = 100;
    EXPECT_EQ(XDPT_SetPageZQdmOutputPaperSize(*t, &paper), S_OK);
    EXPECT_EQ(count(t, u"//psf:Feature[@name='zqdm:PageZQdmOutputPaperSize']"), 1);
    EXPECT_EQ(last_feature(t).name, "zqdm:PageZQdmOutputPaperSize");
    EXPECT_EQ(last_feature(t).option, "zqdm:FBA4TAB");
    EXPECT_EQ(count(t, u"//psf:ScoredProperty[@name='zqdm:ZQDevicePrintTicketName']"),
              r.device ? 4 : 3);  // the fixture's paper, input tray and cover tray carry one

    PaperSizeInfo back;
    // This is the value the row without a device keyword expects, so that row holds whether the
    // reader stores a namespace or leaves the field as it was.
    back.namespace_index = kNamespacePsk;
    EXPECT_EQ(XDPT_GetPageZQdmOutputPaperSize(*t, &back), S_OK);
    EXPECT_EQ(utf8(back.option_name), "FBA4TAB");
    // A missing device keyword is read back as an empty string and not as null, which would print
    // as "<null>".
    EXPECT_EQ(utf8(back.device_name), r.device ? utf8(r.device) : "");
    EXPECT_EQ(back.namespace_index, r.namespace_index);
    EXPECT_EQ(back.width, paper.width);
    EXPECT_EQ(back.height, paper.height);
    EXPECT_EQ(back.width_dots, paper.width_dots);
    EXPECT_EQ(back.height_dots, paper.height_dots);
    EXPECT_EQ(back.printable_width_dots, paper.printable_width_dots);
    EXPECT_EQ(back.printable_height_dots, paper.printable_height_dots);
    EXPECT_EQ(back.margin_dots, paper.margin_dots);
  }
}

// An absent and an empty option name are refused alike, and a namespace_index of -1 is refused
// once there is a device keyword. One comparison after the four calls shows that none of them
// removed the fixture's Feature first.
TEST(OutputPaperSizeWriter, BadArgumentsLeaveTheOldFeature) {
  auto t = Ticket::fixture("layout_page.xml");
  const std::string before = t.xml();
  PaperSizeInfo paper;  // no option name
  EXPECT_EQ(XDPT_SetPageZQdmOutputPaperSize(*t, &paper), E_INVALIDARG);
  paper.option_name = SysAllocString(u"");
  EXPECT_EQ(XDPT_SetPageZQdmOutputPaperSize(*t, &paper), E_INVALIDARG);
  // The struct holds raw strings, so the old one has to be freed before the field is set again.
  SysFreeString(paper.option_name);
  paper.option_name = SysAllocString(u"ISOA4");
  paper.device_name = SysAllocString(u"ISOA4");
  paper.namespace_index = -1;
  EXPECT_EQ(XDPT_SetPageZQdmOutputPaperSize(*t, &paper), E_INVALIDARG);
  EXPECT_EQ(XDPT_SetPageZQdmOutputPaperSize(*t, nullptr), E_POINTER);
  EXPECT_EQ(t.xml(), before);

  EXPECT_EQ(XDPT_RemovePageZQdmOutputPaperSize(*t), S_FALSE);
  EXPECT_EQ(count(t, u"//psf:Feature[@name='zqdm:PageZQdmOutputPaperSize']"), 0);
}

// A device keyword that is not empty replaces the option name and brings its own namespace. The
// user paper names then become CustomMediaSize under psk, even when a device keyword supplied
// them, the two tab stock names go under zq, and ISOA4 stays under psk. Sizes are multiplied by
// ten: 21000 gives 210000, while 300000000 would give 3000000000, which does not fit 32 bits and
// ends at INT32_MAX.
TEST(PaperToMediaSize, NamesAndSizes) {
  const struct {
    const char* name;
    const WCHAR* option;
    const WCHAR* device;
    // Counts only together with a device keyword: the standard paper row passes kNamespaceZq and
    // still wants kNamespacePsk.
    int32_t device_namespace;
    int32_t width;
    const char* want_name;
    int32_t want_namespace;
    int32_t want_width;
  } rows[] = {
      {"user paper", u"UserPaper3", nullptr, kNamespaceZq, 12345, "CustomMediaSize", kNamespacePsk,
       123450},
      {"standard paper", u"ISOA4", nullptr, kNamespaceZq, 21000, "ISOA4", kNamespacePsk, 210000},
      {"tab stock", u"FBA4TAB", nullptr, kNamespacePsk, 22300, "FBA4TAB", kNamespaceZq, 223000},
      {"letter tab stock", u"FBLETTERTAB", u"", kNamespacePsk, 22860, "FBLETTERTAB", kNamespaceZq,
       228600},
      {"device keyword wins", u"ISOA4", u"A4Tab", kNamespaceZq, 21000, "A4Tab", kNamespaceZq,
       210000},
      {"device user paper", u"ISOA4", u"UserPaper1", kNamespaceZq, 1, "CustomMediaSize",
       kNamespacePsk, 10},
      {"no names", nullptr, nullptr, kNamespaceZq, -5, "", kNamespacePsk, -50},
      {"absurd size saturates", u"ISOA4", nullptr, kNamespacePsk, 300'000'000, "ISOA4",
       kNamespacePsk, INT32_MAX},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    PaperSizeInfo paper;
    paper.option_name = r.option ? SysAllocString(r.option) : nullptr;
    paper.device_name = r.device ? SysAllocString(r.device) : nullptr;
    paper.namespace_index = r.device_namespace;
    paper.width = r.width;
    paper.height = 29700;
    MediaSizeSpec size;
    // The old name must be replaced in every row; the one without names wants an empty text, not
    // this leftover.
    size.option_name = Bstr(u"old");
    EXPECT_EQ(XDPT_PaperToMediaSize(&size, paper), S_OK);
    EXPECT_EQ(utf8(size.option_name.view()), r.want_name);
    EXPECT_EQ(size.namespace_index, r.want_namespace);
    EXPECT_EQ(size.width, r.want_width);
    EXPECT_EQ(size.height, 297000);
  }
  PaperSizeInfo paper;
  EXPECT_EQ(XDPT_PaperToMediaSize(nullptr, paper), E_POINTER);
}

// The writers spell element names, feature names and options with the prefixes the ticket
// declares: here p0 for the framework elements, ns0001 for the keywords and dm where other tickets
// have zqdm. Literal psk or psf names would not fit these declarations, so the readers are asked
// afterwards whether they find what was written.
TEST(FeatureWriters, SpellWithTheDocumentsPrefixes) {
  auto t = Ticket::fixture("alternate_prefix.xml");
  EXPECT_EQ(XDPT_SetJobDuplexAllDocumentsContiguously(*t, 0), S_OK);
  const xml::Node last = t.dom.documentElement().lastChild();
  EXPECT_EQ(utf8(last.nodeName()), "p0:Feature");
  EXPECT_EQ(utf8(*last.getAttribute(u"name")), "ns0001:JobDuplexAllDocumentsContiguously");
  EXPECT_EQ(utf8(*last.firstChild().getAttribute(u"name")), "ns0001:OneSided");
  int32_t index = -1;
  EXPECT_EQ(XDPT_GetJobDuplexAllDocumentsContiguously(*t, &index), S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(t->GetPskFeatureOption(u"JobDuplexAllDocumentsContiguously", nullptr), E_POINTER);

  // A Feature from the other namespace in the same ticket, so that each prefix is seen to be
  // looked up for its own namespace.
  EXPECT_EQ(XDPT_SetPageZQdmPaperOrientation(*t, 0), S_OK);
  EXPECT_EQ(utf8(*t.dom.documentElement().lastChild().getAttribute(u"name")),
            "dm:PageZQdmPaperOrientation");
  EXPECT_EQ(XDPT_GetPageZQdmPaperOrientation(*t, &index), S_OK);
  EXPECT_EQ(index, 0);
}

}  // namespace
