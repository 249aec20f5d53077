// A canonical text of a ticket for comparing merge results with golden
// files: one line per element, attributes (namespace declarations among
// them) sorted by name, white space between elements dropped, text trimmed.
// Prefixes stay as written: in a PrintTicket the prefix of a name is data
// (names and QName values carry it), so two tickets that differ only in
// their prefixes are not the same ticket. Only the document element counts:
// comments around it describe a fixture.
#pragma once

#include <platform/text.h>
#include <platform/xml_dom.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

inline std::string trim_xml_space(std::string s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.back())) s.pop_back();
  size_t start = 0;
  while (start < s.size() && space(s[start])) ++start;
  return s.substr(start);
}

inline void canonical_node(const platform::xml::Node& node, int depth, std::string& out) {
  namespace xml = platform::xml;
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  switch (node.nodeType()) {
    case xml::NODE_ELEMENT: {
      std::vector<std::pair<std::string, std::string>> attributes;
      const xml::NamedNodeMap map = node.attributes();
      for (long i = 0, n = map.length(); i < n; ++i) {
        const xml::Node a = map.item(i);
        attributes.emplace_back(platform::to_utf8(a.nodeName()), platform::to_utf8(a.text()));
      }
      std::sort(attributes.begin(), attributes.end());
      out += indent + "<" + platform::to_utf8(node.nodeName());
      for (const auto& [name, value] : attributes) out += " " + name + "=\"" + value + "\"";
      out += ">\n";
      for (const xml::Node& child : node.childNodes()) canonical_node(child, depth + 1, out);
      out += indent + "</" + platform::to_utf8(node.nodeName()) + ">\n";
      break;
    }
    case xml::NODE_TEXT:
    case xml::NODE_CDATA_SECTION: {
      const std::string text = trim_xml_space(platform::to_utf8(*node.nodeValue()));
      if (!text.empty()) out += indent + "\"" + text + "\"\n";
      break;
    }
    case xml::NODE_COMMENT:
      out += indent + "<!--" + platform::to_utf8(*node.nodeValue()) + "-->\n";
      break;
    default:
      break;
  }
}

inline std::string canonical_xml(const platform::xml::Document& doc) {
  std::string out;
  const platform::xml::Node root = doc.documentElement();
  if (root) canonical_node(root, 0, out);
  return out;
}

}  // namespace testing_support
