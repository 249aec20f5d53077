// selectNodes / selectSingleNode: XPath 1.0 through libxml2, with the
// document's SelectionNamespaces as the only prefix bindings.

#include "xml_internal.h"

#include <platform/format.h>

#include <libxml/xpathInternals.h>

#include <memory>

namespace platform::xml::detail {

namespace {

struct ContextFree {
  void operator()(xmlXPathContextPtr c) const { xmlXPathFreeContext(c); }
};
struct ObjectFree {
  void operator()(xmlXPathObjectPtr o) const { xmlXPathFreeObject(o); }
};

void ignore_error(void*, xmlErrorPtr) {}

const char* xpath_problem(int code) {
  constexpr int kFromXPath = int(XML_XPATH_EXPRESSION_OK) - int(XPATH_EXPRESSION_OK);
  if (code == int(XPATH_OP_LIMIT_EXCEEDED) + kFromXPath ||
      code == int(XPATH_RECURSION_LIMIT_EXCEEDED) + kFromXPath)
    return "an expression too costly to evaluate";
  switch (code) {
    case XML_XPATH_UNDEF_PREFIX_ERROR:
      return "a prefix not bound by SelectionNamespaces";
    case XML_XPATH_UNKNOWN_FUNC_ERROR:
      return "an unknown function";
    case XML_XPATH_UNDEF_VARIABLE_ERROR:
      return "an undefined variable";
    case XML_XPATH_INVALID_TYPE:
      return "an operand of the wrong type";
    case XML_XPATH_INVALID_ARITY:
      return "a wrong number of function arguments";
    case XML_XPATH_MEMORY_ERROR:
      return "no memory";
    case XML_XPATH_UNFINISHED_LITERAL_ERROR:
      return "an unfinished string literal";
    case XML_XPATH_START_LITERAL_ERROR:
      return "a bad string literal";
    case XML_XPATH_INVALID_PREDICATE_ERROR:
      return "a bad predicate";
    default:
      return "invalid syntax";
  }
}

}  // namespace

Status parse_selection_namespaces(std::u16string_view text,
                                  std::vector<std::pair<std::string, std::string>>& out) {
  const std::string s = u8(text);
  std::vector<std::pair<std::string, std::string>> found;
  size_t i = 0;
  auto fail = [&] {
    return Error{E_INVALIDARG,
                 format8("xml: SelectionNamespaces: expected xmlns:prefix='uri' at character %u",
                         unsigned(i))};
  };
  auto skip_space = [&] {
    while (i < s.size() && is_xml_space(s[i])) ++i;
  };
  for (;;) {
    skip_space();
    if (i >= s.size()) break;
    if (s.compare(i, 5, "xmlns") != 0) return fail();
    i += 5;
    std::string prefix;
    if (i < s.size() && s[i] == ':') {
      const size_t start = ++i;
      while (i < s.size() && !is_xml_space(s[i]) && s[i] != '=') ++i;
      prefix = s.substr(start, i - start);
      if (prefix.empty() || xmlValidateNCName(xc(prefix), 0) != 0) return fail();
    }
    skip_space();
    if (i >= s.size() || s[i] != '=') return fail();
    ++i;
    skip_space();
    if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return fail();
    const size_t close = s.find(s[i], i + 1);
    if (close == std::string::npos) return fail();
    std::string uri = s.substr(i + 1, close - i - 1);
    i = close + 1;
    // XPath 1.0 has no default namespace for names: a bare xmlns binds nothing.
    if (!prefix.empty()) found.emplace_back(std::move(prefix), std::move(uri));
  }
  out = std::move(found);
  return {};
}

Result<std::vector<Node>> select(DocState& st, xmlNodePtr context, std::u16string_view expression) {
  const std::string expr = u8(expression);
  if (expr.empty()) return Error{XML_E_XPATH, "xml: empty XPath expression"};
  xmlDocPtr doc =
      context->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(context) : context->doc;
  std::unique_ptr<xmlXPathContext, ContextFree> ctx(xmlXPathNewContext(doc ? doc : st.doc));
  if (!ctx) throw std::bad_alloc();
  ctx->node = context;
  ctx->error = ignore_error;
  ctx->opLimit = 100'000'000;  // bounds a runaway expression
  for (const auto& [prefix, uri] : st.selection_namespaces)
    if (xmlXPathRegisterNs(ctx.get(), xc(prefix), xc(uri)) != 0) throw std::bad_alloc();
  std::unique_ptr<xmlXPathObject, ObjectFree> result(xmlXPathEvalExpression(xc(expr), ctx.get()));
  if (!result)
    return Error{XML_E_XPATH, format8("xml: XPath \"%s\": %s at character %d", expr,
                                      xpath_problem(ctx->lastError.code), ctx->lastError.int1)};
  if (result->type != XPATH_NODESET)
    return Error{XML_E_XPATH, format8("xml: XPath \"%s\" does not select nodes", expr)};
  std::vector<Node> nodes;
  xmlNodeSetPtr set = result->nodesetval;
  if (!set) return nodes;
  xmlXPathNodeSetSort(set);
  nodes.reserve(static_cast<size_t>(set->nodeNr));
  for (int k = 0; k < set->nodeNr; ++k) {
    xmlNodePtr n = set->nodeTab[k];
    if (n->type != XML_NAMESPACE_DECL) {
      nodes.push_back(st.node(n));
      continue;
    }
    // libxml2 hands out copies of namespace nodes whose next field is their
    // element; the DOM shows the declaring attribute.
    auto* copy = reinterpret_cast<xmlNsPtr>(n);
    for (auto* e = reinterpret_cast<xmlNodePtr>(copy->next); e && e->type == XML_ELEMENT_NODE;
         e = e->parent) {
      xmlNsPtr d = e->nsDef;
      while (d && sv(d->prefix) != sv(copy->prefix)) d = d->next;
      if (d) {
        if (sv(d->href) == sv(copy->href)) nodes.push_back(st.ns_node(d, e));
        break;
      }
    }
  }
  return nodes;
}

}  // namespace platform::xml::detail
