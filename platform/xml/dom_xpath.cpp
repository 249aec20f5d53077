// selectNodes / selectSingleNode: XPath 1.0 through libxml2, with the
// document's SelectionNamespaces as the only prefix bindings.

#include "xml_internal.h"

#include <platform/format.h>

#include <libxml/xpathInternals.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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

// The paths the driver's query builder writes, walked directly over the tree:
// location paths of named steps ("/p:E" or "//p:E", the first may also be
// relative), each with at most one predicate [@name = 'x'] or
// [contains(@name, 'x')], joined by "|". A ticket is asked hundreds of such
// questions per conversion, and libxml2's general evaluator copies every
// name attribute it compares; anything outside this grammar goes to libxml2,
// so its answers and its errors stay those of XPath.
struct FastStep {
  bool descendant = false;
  std::string_view uri;
  std::string_view local;
  enum class Test { None, Equals, Contains } test = Test::None;
  std::string_view literal;
};
struct FastPath {
  bool absolute = false;
  std::vector<FastStep> steps;
};

bool is_name_start(char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

class FastParser {
 public:
  FastParser(std::string_view text, const std::vector<std::pair<std::string, std::string>>& ns)
      : s_(text), ns_(ns) {}

  std::optional<std::vector<FastPath>> parse() {
    std::vector<FastPath> paths;
    for (;;) {
      skip_space();
      auto path = parse_path();
      if (!path) return std::nullopt;
      paths.push_back(std::move(*path));
      skip_space();
      if (i_ == s_.size()) return paths;
      if (s_[i_] != '|') return std::nullopt;
      ++i_;
    }
  }

 private:
  void skip_space() {
    while (i_ < s_.size() && is_xml_space(s_[i_])) ++i_;
  }
  bool eat(std::string_view token) {
    skip_space();
    if (s_.substr(i_, token.size()) != token) return false;
    i_ += token.size();
    return true;
  }
  std::optional<std::string_view> name() {
    if (i_ >= s_.size() || !is_name_start(s_[i_])) return std::nullopt;
    const size_t start = i_;
    while (i_ < s_.size() && is_name_char(s_[i_])) ++i_;
    return s_.substr(start, i_ - start);
  }
  std::optional<std::string_view> literal() {
    skip_space();
    if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return std::nullopt;
    const size_t close = s_.find(s_[i_], i_ + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view text = s_.substr(i_ + 1, close - i_ - 1);
    i_ = close + 1;
    return text;
  }
  std::optional<FastPath> parse_path() {
    FastPath path;
    path.absolute = i_ < s_.size() && s_[i_] == '/';
    bool first = true;
    for (;;) {
      FastStep step;
      if (s_.substr(i_, 2) == "//") {
        step.descendant = true;
        i_ += 2;
      } else if (s_.substr(i_, 1) == "/") {
        ++i_;
      } else if (!first) {
        break;
      }
      first = false;
      auto prefix = name();
      if (!prefix || i_ >= s_.size() || s_[i_] != ':') return std::nullopt;
      ++i_;
      auto local = name();
      if (!local) return std::nullopt;
      auto bound = std::find_if(ns_.begin(), ns_.end(), [&](const auto& p) { return p.first == *prefix; });
      if (bound == ns_.end()) return std::nullopt;
      step.uri = bound->second;
      step.local = *local;
      const size_t before = i_;
      if (eat("[")) {
        if (eat("@name") && eat("=")) {
          step.test = FastStep::Test::Equals;
        } else if (eat("contains") && eat("(") && eat("@name") && eat(",")) {
          step.test = FastStep::Test::Contains;
        } else {
          return std::nullopt;
        }
        auto text = literal();
        if (!text) return std::nullopt;
        step.literal = *text;
        if (step.test == FastStep::Test::Contains && !eat(")")) return std::nullopt;
        if (!eat("]")) return std::nullopt;
      } else {
        i_ = before;
      }
      path.steps.push_back(step);
      if (i_ >= s_.size() || s_[i_] != '/') break;
    }
    return path;
  }

  std::string_view s_;
  const std::vector<std::pair<std::string, std::string>>& ns_;
  size_t i_ = 0;
};

// The string value of the unqualified attribute "name", as XPath reads it.
std::optional<std::string_view> name_attribute(xmlNodePtr e, std::string& scratch) {
  for (xmlAttrPtr a = e->properties; a; a = a->next) {
    if (a->ns || sv(a->name) != "name") continue;
    xmlNodePtr c = a->children;
    if (!c) return std::string_view();
    if (c->type == XML_TEXT_NODE && !c->next) return sv(c->content);
    xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
    scratch = text ? std::string(sv(text)) : std::string();
    xmlFree(text);
    return std::string_view(scratch);
  }
  return std::nullopt;
}

// A NUL-terminated libxml2 string against a view, without measuring the
// string first: most names differ in their first characters.
bool same(const xmlChar* s, std::string_view v) {
  const char* c = reinterpret_cast<const char*>(s);
  for (char want : v)
    if (*c++ != want) return false;
  return *c == '\0';
}

// What one selection keeps between the nodes it tests: the text of a name
// made of several nodes, and the last namespaces found to be (or not to be)
// the step's, since a ticket's elements share a handful of declarations and
// comparing their URIs again for every element is most of a walk.
struct WalkState {
  std::string scratch;
  const FastStep* step = nullptr;
  xmlNsPtr same_ns = nullptr;
  xmlNsPtr other_ns = nullptr;
};

bool namespace_matches(const FastStep& step, xmlNsPtr ns, WalkState& w) {
  if (w.step != &step) {
    w.step = &step;
    w.same_ns = w.other_ns = nullptr;
  }
  if (ns == w.same_ns) return true;
  if (ns == w.other_ns) return false;
  const bool same_uri = same(ns->href, step.uri);
  (same_uri ? w.same_ns : w.other_ns) = ns;
  return same_uri;
}

bool step_matches(const FastStep& step, xmlNodePtr n, WalkState& w) {
  if (n->type != XML_ELEMENT_NODE || !n->ns || !same(n->name, step.local) || !namespace_matches(step, n->ns, w))
    return false;
  if (step.test == FastStep::Test::None) return true;
  const auto value = name_attribute(n, w.scratch);
  if (step.test == FastStep::Test::Equals) return value && *value == step.literal;
  return (value ? *value : std::string_view()).find(step.literal) != std::string_view::npos;
}

bool has_children_to_walk(xmlNodePtr n) {
  return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE ||
         n->type == XML_HTML_DOCUMENT_NODE;
}

// With first set the walk stops at its first match: only for a path of one
// step, whose walk finds the nodes in document order.
void walk_steps(const std::vector<FastStep>& steps, size_t k, xmlNodePtr from, std::vector<xmlNodePtr>& out,
                WalkState& w, bool first = false) {
  if (k == steps.size()) {
    out.push_back(from);
    return;
  }
  const FastStep& step = steps[k];
  if (!has_children_to_walk(from)) return;
  if (!step.descendant) {
    for (xmlNodePtr c = from->children; c; c = c->next) {
      if (step_matches(step, c, w)) walk_steps(steps, k + 1, c, out, w);
      if (first && !out.empty()) return;
    }
    return;
  }
  // Pre-order over the descendants of from.
  xmlNodePtr n = from->children;
  while (n) {
    if (step_matches(step, n, w)) {
      walk_steps(steps, k + 1, n, out, w);
      if (first && !out.empty()) return;
    }
    if (n->children && has_children_to_walk(n)) {
      n = n->children;
      continue;
    }
    while (n != from && !n->next) n = n->parent;
    if (n == from) break;
    n = n->next;
  }
}

// The nodes the paths select, in document order without repeats; nullopt
// when the expression is not one the walk answers. With first set, the first
// node in document order may be the only one answered.
std::optional<std::vector<xmlNodePtr>> fast_select(const DocState& st, xmlNodePtr context, xmlDocPtr doc,
                                                    std::string_view expr, bool first) {
  auto paths = FastParser(expr, st.selection_namespaces).parse();
  if (!paths) return std::nullopt;
  // One step walks in document order; after nested matches, or from a
  // union, the nodes can come out of order or twice.
  const bool ordered = paths->size() == 1 && paths->front().steps.size() == 1;
  std::vector<xmlNodePtr> found;
  WalkState w;
  for (const FastPath& path : *paths) {
    xmlNodePtr start = path.absolute ? reinterpret_cast<xmlNodePtr>(doc) : context;
    if (!start) return std::nullopt;
    walk_steps(path.steps, 0, start, found, w, first && ordered);
  }
  if (!ordered && found.size() > 1) {
    std::sort(found.begin(), found.end(), [](xmlNodePtr a, xmlNodePtr b) { return xmlXPathCmpNodes(a, b) == 1; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }
  return found;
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

Result<std::vector<Node>> select(DocState& st, xmlNodePtr context, std::u16string_view expression, bool first) {
  const std::string expr = u8(expression);
  if (expr.empty()) return Error{XML_E_XPATH, "xml: empty XPath expression"};
  xmlDocPtr doc =
      context->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(context) : context->doc;
  if (auto fast = fast_select(st, context, doc ? doc : st.doc, expr, first)) {
    std::vector<Node> nodes;
    nodes.reserve(fast->size());
    for (xmlNodePtr n : *fast) nodes.push_back(st.node(n));
    return nodes;
  }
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
