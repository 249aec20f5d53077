// The ticket splices on the compiled model's templates: the head written
// back with one Corvid declaration, an empty root opened, every ">" kept,
// the job elements of an earlier call dropped, and the stream ending where
// the new text ends.
#include "psrender_fixture.h"

#include <ticket_splice.h>
#include <ticket_text.h>

#include "plugin_fixtures.h"
#include "support/print_schema_check.h"

#include <print_schema_namespaces.h>

#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace psrender_test;
namespace xml = platform::xml;

const fs::path kFixtures = PSRENDER_FIXTURES;

std::u16string with_corvid(std::u16string text) {
  const std::u16string root = u"<psf:PrintTicket";
  text.insert(text.find(root) + root.size(),
              std::u16string(u" xmlns:zq=\"") + xd_namespaces::kCorvid + u"\"");
  return text;
}

size_t count(std::u16string_view text, std::u16string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::u16string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char kAdded[] =
    "<psf:ParameterInit name=\"zq:Added\"><psf:Value xsi:type=\"xsd:string\">new</psf:Value></psf:ParameterInit>"
    "</psf:PrintTicket>";

// Splices the ticket, appends one element and closes the root, as the
// start-command export does.
HRESULT splice_and_append(const NamespacePrefixTable& prefixes, xml::Document& doc, uint32_t removal_flags = 0, bool removal = false) {
  auto out = doc.stream();
  EXPECT_TRUE(out);
  const HRESULT hr = removal ? SpliceTicketHeadWithRemoval(prefixes, doc, out->get(), removal_flags)
                             : SpliceTicketHead(prefixes, doc, out->get());
  if (hr == S_OK) {
    ULONG written = 0;
    (*out)->Write(kAdded, sizeof kAdded - 1, &written);
  }
  return hr;  // the stream's release loads the new text
}

class PsrenderSplice : public psrender_test::LoadedModel {
 protected:
  void SetUp() override {
    LoadedModel::SetUp();
    auto doc = xml::Document::create();
    ASSERT_TRUE(doc.loadXML(testing_support::base_print_ticket()));
    CXDPrintTicketDoc wrapper(doc, PrintSchemaUse::Plugin);
    CollectNamespacePrefixes(wrapper, prefixes_);
  }

  NamespacePrefixTable prefixes_;

  void expect(const xml::Document& doc, const char* golden) {
    testing_support::expect_golden(doc, kFixtures / golden, true);
    EXPECT_EQ(testing_support::print_schema_report(doc), "");
    EXPECT_EQ(count(doc.xml(), xd_namespaces::kCorvid), 1u) << platform::to_utf8(doc.xml());
  }
};

// A comment is written as it stands, so its ">>" reaches the splice as two
// characters.
const char16_t kBody[] =
    u"<!--keep >> this-->"
    u"<psf:ParameterInit name=\"ns0000:JobNote\"><psf:Value xsi:type=\"xsd:string\">a &gt;&gt; b</psf:Value>"
    u"</psf:ParameterInit>";

TEST_F(PsrenderSplice, HeadGainsOneCorvidDeclarationAndKeepsEveryGreaterThan) {
  for (bool declared : {false, true}) {
    SCOPED_TRACE(declared ? "declared" : "not declared");
    std::u16string text = testing_support::base_print_ticket(kBody);
    if (declared) text = with_corvid(text);
    auto doc = testing_support::parse_ticket(text);
    ASSERT_EQ(splice_and_append(prefixes_, doc), S_OK);
    expect(doc, "splice_head.xml");
    EXPECT_NE(doc.xml().find(u"<!--keep >> this-->"), std::u16string::npos) << platform::to_utf8(doc.xml());
  }
}

TEST_F(PsrenderSplice, StreamEndsWhereTheNewTextEnds) {
  auto doc = testing_support::parse_ticket(testing_support::base_print_ticket(kBody));
  Recorder out;
  const std::string old(100000, '#');
  ULONG written = 0;
  out.stream->Write(old.data(), static_cast<ULONG>(old.size()), &written);
  ASSERT_EQ(SpliceTicketHead(prefixes_, doc, out.stream.get()), S_OK);
  const std::string text = out.text();
  EXPECT_EQ(text.find('#'), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 20), "</psf:ParameterInit>");
}

TEST_F(PsrenderSplice, EmptyRootIsOpened) {
  auto doc = testing_support::parse_ticket(
      u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
      u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      u"version=\"1\"/>");
  ASSERT_EQ(splice_and_append(prefixes_, doc), S_OK);
  expect(doc, "splice_empty_root.xml");
}

TEST_F(PsrenderSplice, JobEventDropsTheElementsOfAnEarlierCall) {
  const std::u16string earlier =
      u"<zq:Other/>"
      u"<psf:ParameterInit name=\"zq:JobName\"><psf:Value xsi:type=\"xsd:string\">old name</psf:Value>"
      u"</psf:ParameterInit>"
      u"<psf:ParameterInit name=\"zq:JobNameMode\"><psf:Value xsi:type=\"xsd:string\">kept</psf:Value>"
      u"</psf:ParameterInit>"
      u"<psf:ParameterInit name=\"zq:JobAuthUser\"><psf:Value xsi:type=\"xsd:string\">alice</psf:Value>"
      u"</psf:ParameterInit>"
      u"<psf:ParameterInit name=\"zq:JobAuthPassword\"><psf:Value xsi:type=\"xsd:string\">x</psf:Value>"
      u"</psf:ParameterInit>"
      u"<psf:Feature name=\"zq:JobOutputMethod\"><psf:Option name=\"zq:Print\"/></psf:Feature>";
  const struct {
    uint32_t flags;
    const char* golden;
  } cases[] = {
      {1, "splice_removal_flags1.xml"},
      {3, "splice_removal_flags3.xml"},
      {0x0B, "splice_removal_flags11.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    auto doc = testing_support::parse_ticket(with_corvid(testing_support::base_print_ticket(earlier)));
    const size_t before = doc.xml().size();
    ASSERT_EQ(splice_and_append(prefixes_, doc, c.flags, true), S_OK);
    // The new text is shorter than the old one and loads on its own.
    EXPECT_LT(doc.xml().size(), before + sizeof kAdded);
    testing_support::expect_golden(doc, kFixtures / c.golden, true);
    EXPECT_EQ(count(doc.xml(), u"old name"), 0u);
  }
}

TEST_F(PsrenderSplice, RemovalKeysFollowTheFlags) {
  auto keys = [this](uint32_t flags) {
    std::string out;
    auto k = CollectRemovalKeys(prefixes_, flags);
    EXPECT_TRUE(k);
    for (const auto& key : *k) out += key.key + std::to_string(int(key.kind)) + " ";
    return out;
  };
  EXPECT_EQ(keys(1), "zq:JobName\"2 ");
  EXPECT_EQ(keys(3),
            "zq:JobName\"2 zq:JobUserAuthentication\"1 zq:JobAuthUser\"2 zq:JobAuthPassword\"2 "
            "zq:JobAuthServerType\"1 zq:JobAuthServer\"2 zq:JobInterimControlCount\"2 zq:JobInterimControl\"2 "
            "zq:JobInterimAnswer\"2 zq:JobInterimScreen\"2 ");
  EXPECT_EQ(keys(0x09), "zq:JobName\"2 zq:JobOutputMethod\"1 zq:JobSecureUser\"2 zq:JobSecurePassword\"2 ");
  EXPECT_EQ(keys(0x11), "zq:DriverJobId\"2 zq:JobName\"2 ");
}

TEST_F(PsrenderSplice, TicketsPastTheLimitAreLeftAlone) {
  // A load reads tickets of up to 16 MiB; the test sets a smaller limit, so
  // that its ticket need not be larger than that.
  EXPECT_EQ(PsrenderState{}.ticket_text_limit, size_t(16) << 20);
  // Two values: each text is within the parser's limit, the whole ticket is
  // not within the splice's.
  const std::u16string big(4096, u'x');
  const std::u16string body = u"<psf:ParameterInit name=\"ns0000:A\"><psf:Value xsi:type=\"xsd:string\">" + big +
                              u"</psf:Value></psf:ParameterInit><psf:ParameterInit name=\"ns0000:B\"><psf:Value "
                              u"xsi:type=\"xsd:string\">" + big + u"</psf:Value></psf:ParameterInit>";
  auto doc = testing_support::parse_ticket(testing_support::base_print_ticket(body));
  const auto text = ReadTicketText(doc);
  ASSERT_TRUE(text);
  ASSERT_GT(text->size(), 2 * big.size());
  size_t& limit = psrender_state().ticket_text_limit;
  limit = text->size() - 1;
  const auto past = ReadTicketText(doc);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().code, HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
  EXPECT_EQ(splice_and_append(prefixes_, doc), HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
  EXPECT_EQ(splice_and_append(prefixes_, doc, 1, true), HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
  // Nothing was written: the root holds its two values and no added element.
  const xml::Node root = doc.documentElement();
  EXPECT_EQ(root.childNodes().length(), 2);
  // A ticket of the limit's length is spliced.
  limit = text->size();
  EXPECT_EQ(splice_and_append(prefixes_, doc), S_OK);
  EXPECT_EQ(doc.documentElement().childNodes().length(), 3);
}

}  // namespace
