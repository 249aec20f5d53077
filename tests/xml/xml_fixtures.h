// Small documents shared by the XML tests.
#pragma once

#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace xml_fixtures {

// Shares namespace names, a sample ticket and helpers for loading and querying among the XML
// tests. load parses a text and binds the psf prefix through selection, which is what lets select1
// use psf in its paths. load and select1 report trouble as non-fatal test failures and still
// return a value, so the caller runs on with whatever it gets.
inline constexpr std::u16string_view kPsf =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr std::u16string_view kPsk =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr std::u16string_view kXsi = u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::u16string_view kXsd = u"http://www.w3.org/2001/XMLSchema";
inline constexpr std::u16string_view kDevmode =
    u"http://schemas.tarvin.test/windows/printing/printschema/Devmode";
inline constexpr std::u16string_view kCorvid =
    u"http://schemas.tarvin.test/windows/printing/printschema/Corvid";

// A PrintTicket whose names and values use the usual prefixes.
inline std::u16string ticket() {
  // Two string literals cannot be joined with a plus sign, so the first is made a string.
  return std::u16string(
             u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<psf:PrintTicket xmlns:psf=\"") +
         std::u16string(kPsf) + u"\" xmlns:xsi=\"" + std::u16string(kXsi) + u"\" xmlns:xsd=\"" +
         std::u16string(kXsd) + u"\" version=\"1\" xmlns:psk=\"" + std::u16string(kPsk) +
         u"\" xmlns:zqdm=\"" + std::u16string(kDevmode) +
         u"\">\n"
         u"  <psf:Feature name=\"zqdm:PageZQdmNin1\">\n"
         u"    <psf:Option name=\"zqdm:ON\"/>\n"
         u"  </psf:Feature>\n"
         u"  <psf:Feature name=\"zqdm:JobZQdmCollate\">\n"
         u"    <psf:Option>\n"
         u"      <psf:ScoredProperty name=\"zqdm:OptionName\">\n"
         u"        <psf:Value xsi:type=\"xsd:string\">zqdm:OFF</psf:Value>\n"
         u"      </psf:ScoredProperty>\n"
         u"    </psf:Option>\n"
         u"  </psf:Feature>\n"
         u"  <psf:ParameterInit name=\"psk:JobCopiesAllDocuments\">\n"
         u"    <psf:Value xsi:type=\"xsd:integer\">2</psf:Value>\n"
         u"  </psf:ParameterInit>\n"
         u"</psf:PrintTicket>\n";
}

inline std::u16string selection(std::u16string_view prefix = u"psf") {
  // The form the SelectionNamespaces property takes, with the namespace in single quotes; another
  // prefix can stand for the same namespace.
  return u"xmlns:" + std::u16string(prefix) + u"='" + std::u16string(kPsf) + u"'";
}

// A loaded document, or a test failure.
inline platform::xml::Document load(std::u16string_view text, bool preserve = false) {
  auto doc = platform::xml::Document::create();
  // Goes before loadXML: the setting acts while the text is parsed and would not bring back blanks
  // already dropped.
  doc.put_preserveWhiteSpace(preserve);
  auto st = doc.loadXML(text);
  EXPECT_TRUE(st) << (st ? "" : st.error().message);
  EXPECT_TRUE(doc.setProperty(u"SelectionNamespaces", selection()));
  return doc;
}

inline platform::xml::Node select1(const platform::xml::Node& from, std::u16string_view path) {
  auto r = from.selectSingleNode(path);
  EXPECT_TRUE(r) << (r ? "" : r.error().message);
  // An error gives an empty node, as r holds no value to dereference then.
  return r ? *r : platform::xml::Node();
}

inline std::vector<std::u16string> attribute_names(const platform::xml::Node& element) {
  std::vector<std::u16string> names;
  auto map = element.attributes();
  for (long i = 0; i < map.length(); ++i) names.push_back(map.item(i).nodeName());
  return names;
}

inline std::u16string u16(std::string_view s) {
  // Widens char by char without decoding, so it suits ASCII alone: a two-byte UTF-8 character
  // would become two wrong units.
  return std::u16string(s.begin(), s.end());
}

}  // namespace xml_fixtures
