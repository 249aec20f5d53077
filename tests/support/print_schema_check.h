// The Print Schema checker every ticket and capabilities test runs its
// documents through: the rules a print system applies before it accepts a
// PrintTicket or PrintCapabilities document, so that a writer that leaves a
// prefix undeclared, a Feature without its Option or a ParameterRef without
// its ParameterInit fails here rather than in a host.
//
// Rules: the text loads; the root is psf:PrintTicket or psf:PrintCapabilities
// with version "1"; every prefix used in an element name, a "name" attribute,
// an xsi:type and a QName Value is declared in scope (local names outside the
// framework and keywords vocabularies may begin with a digit, as "2in1" does);
// a name in the keywords namespace is a keyword the Print Schema defines;
// in a ticket every Feature holds exactly one Option, in capabilities at
// least one; every ScoredProperty holds one Value or one ParameterRef; every
// ParameterRef has its ParameterInit (ticket) or ParameterDef (capabilities)
// at the root; every Value has an xsi:type; no two sibling Features, Options
// or ParameterInits share a name.
#pragma once

#include <platform/xml_dom.h>

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Every rule the text breaks, one line each with the element's path; empty
// for a sound document.
std::vector<std::string> print_schema_problems(std::u16string_view text);
// The document as it would be saved.
std::vector<std::string> print_schema_problems(const platform::xml::Document& doc);

// For EXPECT_EQ(..., "") style checks: the problems joined by new lines.
std::string print_schema_report(const platform::xml::Document& doc);
std::string print_schema_report(std::u16string_view text);

// Every ParameterInit of the ticket against its ParameterDef in the
// capabilities: a definition exists, an integer or decimal lies within
// MinValue..MaxValue, a text's length (UTF-16 units) within
// MinLength..MaxLength. One line per breach; empty when all fit.
std::vector<std::string> parameter_limit_problems(const platform::xml::Document& ticket,
                                                  const platform::xml::Document& caps);
std::string parameter_limit_report(const platform::xml::Document& ticket, const platform::xml::Document& caps);

// A PrintTicket or PrintCapabilities root as hosts hand them over: psf, psk,
// xsi, xsd and the Devmode namespace declared (the Devmode one as
// devmode_prefix), version "1", with body inside.
std::u16string base_print_ticket(std::u16string_view body = {}, std::u16string_view devmode_prefix = u"ns0000");
std::u16string base_print_capabilities(std::u16string_view body = {},
                                       std::u16string_view devmode_prefix = u"ns0000");

}  // namespace testing_support
