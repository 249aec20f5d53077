// Small PrintTickets written in the tests themselves: a root with the usual
// declarations around a body built from the helpers below.
#pragma once

#include <gtest/gtest.h>
#include <platform/text.h>
#include <platform/xml_dom.h>

#include <memory>
#include <string>
#include <string_view>

#include "../filterframework/ticket_fixtures.h"
#include "print_schema_doc.h"

namespace ticket_text {

// The body goes in as it stands, so it must be well-formed XML and use just the prefixes declared
// here. A prefix inside a text value, such as ns0001:X, needs no declaration in order to parse.
inline std::u16string root(std::u16string_view body) {
  std::u16string text =
      u"<psf:PrintTicket "
      u"xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
      u"xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
      u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      u"xmlns:zqdm=\"http://schemas.arvelon.com/windows/printing/printschema/Devmode\" "
      u"xmlns:zq=\"http://schemas.arvelon.com/windows/printing/printschema/Corvid\" "
      u"version=\"1\">";
  text += body;
  text += u"</psf:PrintTicket>";
  return text;
}

// <Feature name="prefix+name"><Option name="prefix+option">inner</Option></Feature>;
// an empty option gives an Option without a name.
inline std::u16string feature(std::u16string_view prefix, std::u16string_view name,
                              std::u16string_view option, std::u16string_view inner = {}) {
  // Names and values are not escaped, so a quote, an ampersand or an angle bracket in an argument
  // would change or break the markup.
  std::u16string text = u"<psf:Feature name=\"";
  text.append(prefix).append(name).append(u"\"><psf:Option");
  // The option takes the same prefix as the Feature, so one call cannot mix a zqdm Feature with a
  // psk Option.
  if (!option.empty()) text.append(u" name=\"").append(prefix).append(option).append(u"\"");
  text.append(u">").append(inner).append(u"</psf:Option></psf:Feature>");
  return text;
}
inline std::u16string zqdm(std::u16string_view name, std::u16string_view option,
                           std::u16string_view inner = {}) {
  return feature(u"zqdm:", name, option, inner);
}
inline std::u16string psk(std::u16string_view name, std::u16string_view option,
                          std::u16string_view inner = {}) {
  return feature(u"psk:", name, option, inner);
}

// <ScoredProperty name="zqdm:name"><Value xsi:type="xsd:type">text</Value></ScoredProperty>
inline std::u16string scored(std::u16string_view name, std::u16string_view text,
                             std::u16string_view type = u"integer") {
  std::u16string s = u"<psf:ScoredProperty name=\"zqdm:";
  s.append(name).append(u"\"><psf:Value xsi:type=\"xsd:").append(type).append(u"\">");
  s.append(text).append(u"</psf:Value></psf:ScoredProperty>");
  return s;
}

// A Devmode parameter feature: an unnamed Option whose "Ref" holds value.
inline std::u16string ref_feature(std::u16string_view name, std::u16string_view value) {
  // For example, value 300 gives a Feature whose Option has no name and holds a ScoredProperty
  // zqdm:Ref with the integer 300.
  return zqdm(name, {}, scored(u"Ref", value));
}

inline std::string utf8(std::u16string_view s) {
  return platform::to_utf8(s);
}
inline std::string utf8(const WCHAR* s) {
  // The placeholder lets a comparison with a null string fail with readable text, where converting
  // the null pointer would not be possible.
  return s ? platform::to_utf8(s) : "<null>";
}

// A parsed ticket and its document wrapper.
struct Ticket {
  // dom has to stay declared before doc: members are built in this order, and doc is made from
  // dom. Destruction runs the other way, so the wrapper goes before its document.
  platform::xml::Document dom;
  std::unique_ptr<CXDPrintTicketDoc> doc;

  explicit Ticket(std::u16string_view body) : Ticket(testing_support::parse_ticket(root(body))) {}
  // The wrapper is built from the member dom and not from the parameter d, which has been moved
  // from by then.
  explicit Ticket(platform::xml::Document d)
      : dom(std::move(d)), doc(std::make_unique<CXDPrintTicketDoc>(dom)) {}
  static Ticket fixture(const char* name) {
    // The result is built directly in the caller's variable, so dom is not moved after doc has
    // been made from it.
    return Ticket(testing_support::load_ticket_fixture(name));
  }
  CXDPrintTicketDoc& operator*() { return *doc; }
  CXDPrintTicketDoc* operator->() { return doc.get(); }
  std::string xml() const { return utf8(dom.xml()); }
};

}  // namespace ticket_text
