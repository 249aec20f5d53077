/*
 * Checks Print Schema XML for tests and returns what is wrong as lines of text, going on after a
 * broken rule so that one run shows several. print_schema_problems parses the text and hands it to
 * a Checker, which walks the tree, carrying the namespace declarations in scope down with it.
 * ParameterRefs are collected on the way and matched against the root's children once the walk is
 * over. parameter_limit_problems works apart from the Checker: it resolves names from the root's
 * declarations alone and compares a ticket's values with the limits in a capabilities document.
 * The base functions wrap a body in a root that declares the usual prefixes.
 */
#include "support/print_schema_check.h"

#include <platform/utf8.h>

#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace testing_support {
namespace {

namespace xml = platform::xml;

// Names are compared by these URIs and not by prefix, so a document may bind any prefix it likes
// to them. base_document writes the same constants into its roots, which keeps the built documents
// and the checks in step.
constexpr std::u16string_view kFramework =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr std::u16string_view kKeywords =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
constexpr std::u16string_view kSchemaInstance = u"http://www.w3.org/2001/XMLSchema-instance";
constexpr std::u16string_view kSchema = u"http://www.w3.org/2001/XMLSchema";

std::string narrow(std::u16string_view s) { return platform::to_utf8(s); }

// The public keywords of the Print Schema this system names: features,
// parameters, properties, scored properties and options. A private setting
// belongs in the driver's own namespace; a print system refuses a name in
// the keywords namespace that the schema does not define.
constexpr std::u16string_view kPrintSchemaKeywords[] = {
    // Features and parameters.
    u"DocumentBannerSheet", u"DocumentBinding", u"DocumentCollate", u"DocumentCopiesAllPages",
    u"DocumentCoverBack", u"DocumentCoverFront", u"DocumentDuplex", u"DocumentHolePunch", u"DocumentInputBin",
    u"DocumentNUp", u"DocumentOutputBin", u"DocumentPageRanges", u"DocumentSeparatorSheet", u"DocumentStaple",
    u"JobAccountingSheet", u"JobBindAllDocuments", u"JobCollateAllDocuments", u"JobComment",
    u"JobCopiesAllDocuments", u"JobDeviceLanguage", u"JobDuplexAllDocumentsContiguously", u"JobErrorSheet",
    u"JobHolePunch", u"JobID", u"JobInputBin", u"JobName", u"JobNUpAllDocumentsContiguously", u"JobOutputBin",
    u"JobOutputOptimization", u"JobPageOrder", u"JobStapleAllDocuments", u"PageBlackGenerationProcessing",
    u"PageBorderless", u"PageColorManagement", u"PageCopies", u"PageDestinationColorProfile",
    u"PageDeviceFontSubstitution", u"PageForceFrontSide", u"PageICMRenderingIntent", u"PageImageableSize",
    u"PageInputBin", u"PageMediaColor", u"PageMediaSize", u"PageMediaSizeMediaSizeHeight",
    u"PageMediaSizeMediaSizeWidth", u"PageMediaType", u"PageMirrorImage", u"PageNegativeImage",
    u"PageOrientation", u"PageOutputBin", u"PageOutputColor", u"PageOutputQuality", u"PagePhotoPrintingIntent",
    u"PageResolution", u"PageScaling", u"PageScalingScale", u"PageTrueTypeFontMode",
    // Properties and scored properties.
    u"DisplayName", u"DeviceBitsPerPixel", u"DriverBitsPerPixel", u"ExtentHeight", u"ExtentWidth",
    u"ImageableArea", u"ImageableSizeHeight", u"ImageableSizeWidth", u"MediaSizeHeight", u"MediaSizeWidth",
    u"OriginHeight", u"OriginWidth", u"PagesPerSheet", u"QualitativeResolution", u"ResolutionX", u"ResolutionY",
    u"FrontCoating", u"BackCoating", u"Material", u"BinType", u"FeedType",
    // Selection and mandatory values.
    u"PickOne", u"PickMany", u"Conditional", u"Unconditional", u"Optional",
    // Options.
    u"Portrait", u"Landscape", u"ReversePortrait", u"ReverseLandscape", u"Collated", u"Uncollated",
    u"OneSided", u"TwoSidedLongEdge", u"TwoSidedShortEdge", u"Color", u"Grayscale", u"Monochrome",
    u"AutoSelect", u"AutoSheetFeeder", u"Cassette", u"HighCapacity", u"Manual", u"Tractor", u"Plain",
    u"Transparency", u"PhotographicGlossy", u"CardStock", u"Label", u"EnvelopePlain", u"EnvelopeWindow",
    u"Bond", u"Stationery", u"TabStockFull", u"TabStockPreCut", u"StapleTopLeft", u"StapleTopRight",
    u"StapleBottomLeft", u"StapleBottomRight", u"StapleDualLeft", u"StapleDualRight", u"StapleDualTop",
    u"StapleDualBottom", u"SaddleStitch", u"None", u"ForceFrontSide", u"CustomMediaSize", u"Draft", u"Normal",
    u"High", u"Text", u"Photographic", u"Glossy", u"Matte", u"Paper",
    // Media sizes.
    u"ISOA0", u"ISOA1", u"ISOA2", u"ISOA3", u"ISOA3Extra", u"ISOA4", u"ISOA4Extra", u"ISOA5", u"ISOA6",
    u"ISOA7", u"ISOB0", u"ISOB4", u"ISOB5Envelope", u"ISOB5Extra", u"ISOC3Envelope", u"ISOC4Envelope",
    u"ISOC5Envelope", u"ISOC6Envelope", u"ISODLEnvelope", u"JISB4", u"JISB5", u"JISB6",
    u"NorthAmerica10x14", u"NorthAmerica11x17", u"NorthAmericaExecutive", u"NorthAmericaGermanLegalFanfold",
    u"NorthAmericaLegal", u"NorthAmericaLegalExtra", u"NorthAmericaLetter", u"NorthAmericaLetterExtra",
    u"NorthAmericaMonarchEnvelope", u"NorthAmericaNumber10Envelope", u"NorthAmericaStatement",
    u"NorthAmericaTabloid", u"NorthAmericaTabloidExtra",
};

// An exact, case-sensitive search through one table that mixes features, properties, options and
// sizes. It therefore tells whether a keyword exists, not whether it fits the element that uses
// it: "ISOA4" passes as the name of a Feature too.
bool is_print_schema_keyword(std::u16string_view local) {
  return std::find(std::begin(kPrintSchemaKeywords), std::end(kPrintSchemaKeywords), local) !=
         std::end(kPrintSchemaKeywords);
}

// A name resolved against the declarations in scope: {namespace, local name}.
using Resolved = std::pair<std::u16string, std::u16string>;

// Holds the state of one check. run clears neither problems nor refs_, so each document needs a
// Checker of its own.
class Checker {
 public:
  std::vector<std::string> problems;

  void run(const xml::Document& doc) {
    const xml::Node root = doc.documentElement();
    if (!root) return fail("", "no root element");
    std::map<std::u16string, std::u16string> scope;
    declare(root, scope);
    // The root's own declarations must be in scope before its name is resolved, because the prefix
    // of the root element is normally declared on the root itself.
    const Resolved name = element_name(root, scope, "");
    if (name.first != kFramework || (name.second != u"PrintTicket" && name.second != u"PrintCapabilities"))
      fail(narrow(root.nodeName()), "the root is neither psf:PrintTicket nor psf:PrintCapabilities");
    // Set before the walk, which reads it to choose the Option rule for Features. A root that is
    // neither kind leaves it false, so such a document is still walked, under the capabilities
    // rules.
    ticket_ = name.second == u"PrintTicket";
    if (root.getAttribute(u"version").value_or(u"") != u"1") fail(narrow(root.nodeName()), "version is not \"1\"");
    walk(root, scope, narrow(name.second));
    // Every ParameterRef names a definition (capabilities) or an initial
    // value (ticket) directly under the root.
    std::set<Resolved> at_root;
    // This pass has to follow the walk, which fills refs_. Collecting first and matching later
    // also lets a ParameterRef stand before its definition in the document.
    for (xml::Node child = root.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NODE_ELEMENT) continue;
      // A copy for each child, so that a prefix declared on one child is not visible to the next.
      auto inner = scope;
      declare(child, inner);
      const Resolved kind = element_name(child, inner, "");
      if (kind.first == kFramework && kind.second == (ticket_ ? u"ParameterInit" : u"ParameterDef"))
        if (auto n = name_of(child, inner, "")) at_root.insert(*n);
    }
    for (const auto& [ref, path] : refs_)
      if (!at_root.contains(ref))
        fail(path, std::string("ParameterRef without its ") + (ticket_ ? "ParameterInit" : "ParameterDef"));
  }

  void fail(const std::string& path, const std::string& what) { problems.push_back(path + ": " + what); }

 private:
  using Scope = std::map<std::u16string, std::u16string>;

  // Adds the element's xmlns attributes to scope, replacing an outer binding of the same prefix.
  // The default namespace is kept under the empty key; "xmlns:psk" is cut after its six leading
  // characters and stored under "psk".
  static void declare(const xml::Node& element, Scope& scope) {
    const xml::NamedNodeMap attributes = element.attributes();
    for (long i = 0; i < attributes.length(); ++i) {
      const xml::Node a = attributes.item(i);
      const std::u16string n = a.nodeName();
      if (n == u"xmlns") scope[u""] = a.nodeValue().value_or(u"");
      else if (n.starts_with(u"xmlns:")) scope[n.substr(6)] = a.nodeValue().value_or(u"");
    }
  }

  static bool name_char(char16_t c, bool first) {
    // Everything beyond ASCII is accepted here, and this must come first: std::isalpha and
    // std::isdigit are only defined for values that fit an unsigned char (or EOF), which a larger
    // UTF-16 unit does not.
    if (c >= 0x80) return true;
    if (std::isalpha(c) || c == u'_') return true;
    return !first && (std::isdigit(c) || c == u'-' || c == u'.');
  }

  // A QName text ("p:local") resolved in scope; a problem when its prefix is
  // not declared or its local name is no name. Local names of the private
  // vocabulary may begin with a digit ("2in1", "600dpi").
  std::optional<Resolved> qname(std::u16string_view text, const Scope& scope, const std::string& path,
                                const char* what) {
    // The split is at the first colon: "psk:ISOA4" gives prefix "psk" and local name "ISOA4". In
    // "a:b:c" the local part is "b:c", which name_char then turns down because of its colon.
    const size_t colon = text.find(u':');
    const std::u16string prefix(colon == std::u16string_view::npos ? u"" : text.substr(0, colon));
    const std::u16string_view local = colon == std::u16string_view::npos ? text : text.substr(colon + 1);
    const auto found = scope.find(prefix);
    // A name without prefix is in the default namespace, or in none.
    if (found == scope.end() && !prefix.empty()) {
      fail(path, std::string(what) + " \"" + narrow(text) + "\" uses the undeclared prefix \"" + narrow(prefix) + "\"");
      // Only an undeclared prefix yields no result. A malformed or unknown name is reported too,
      // but still returned, so the caller can go on to compare it with siblings and references.
      return std::nullopt;
    }
    // When nothing was found at this point the prefix is empty, since the other case has returned
    // above; the name is then in no namespace.
    const std::u16string uri = found == scope.end() ? std::u16string() : found->second;
    const bool standard = uri == kFramework || uri == kKeywords;
    bool good = !local.empty();
    // Stops at the first bad character. A leading digit passes only outside the two standard
    // namespaces: "2in1" is fine under a private prefix but no name under psk. isdigit is reached
    // only after name_char has refused the character, hence only for ASCII.
    for (size_t i = 0; good && i < local.size(); ++i)
      good = name_char(local[i], i == 0) || (!standard && i == 0 && std::isdigit(local[i]));
    if (!good) fail(path, std::string(what) + " \"" + narrow(text) + "\" is no name");
    // Asked only of well-formed names, so that a malformed one in the keywords namespace is not
    // reported a second time as an unknown keyword.
    if (good && uri == kKeywords && !is_print_schema_keyword(local))
      fail(path, std::string(what) + " \"" + narrow(text) + "\" is no Print Schema keyword");
    return Resolved{uri, std::u16string(local)};
  }

  // An undeclared prefix becomes a pair of empty strings, which equals no framework name, so the
  // framework rules pass over the element once qname has reported it.
  Resolved element_name(const xml::Node& element, const Scope& scope, const std::string& path) {
    return qname(element.nodeName(), scope, path, "element").value_or(Resolved{});
  }

  // Empty both when there is no name attribute, which is not reported, and when its prefix is
  // undeclared, which qname has reported by then.
  std::optional<Resolved> name_of(const xml::Node& element, const Scope& scope, const std::string& path) {
    const auto name = element.getAttribute(u"name");
    if (!name) return std::nullopt;
    return qname(*name, scope, path, "name");
  }

  // Checks one element and then its children. Each child is seen twice: in the loop here, where it
  // is counted and compared with its siblings, and in its own call, where the rules for its
  // content apply. The path is only for the reports.
  void walk(const xml::Node& element, const Scope& outer, const std::string& path) {
    Scope scope = outer;
    declare(element, scope);
    const Resolved kind = element_name(element, scope, path);
    const bool framework = kind.first == kFramework;
    const std::u16string& local = kind.second;
    if (framework && local == u"Value") check_value(element, scope, path);
    // The name is resolved here for refs_ and once more at the end of this method. Both calls use
    // the same path and wording, so a bad name gives two equal lines, which print_schema_problems
    // reduces to one.
    if (framework && local == u"ParameterRef")
      if (auto n = name_of(element, scope, path)) refs_.emplace_back(*n, path);

    int options = 0, values = 0;
    // Keyed by element kind and resolved name. A Feature and an Option may thus share a name,
    // while two Options whose different prefixes stand for one namespace count as the same.
    std::map<std::pair<std::u16string, Resolved>, int> siblings;
    for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NODE_ELEMENT) continue;
      Scope inner = scope;
      declare(child, inner);
      const Resolved child_kind = qname(child.nodeName(), inner, path, "element").value_or(Resolved{});
      const auto child_name = child.getAttribute(u"name");
      // Builds paths such as "PrintTicket/Feature[psk:PageMediaSize]/Option[psk:ISOA4]": the
      // element without its prefix, the name attribute as written.
      std::string child_path = path + "/" + narrow(child_kind.second);
      if (child_name) child_path += "[" + narrow(*child_name) + "]";
      if (child_kind.first == kFramework) {
        if (child_kind.second == u"Option") ++options;
        if (child_kind.second == u"Value" || child_kind.second == u"ParameterRef") ++values;
        if (child_kind.second == u"Feature" || child_kind.second == u"Option" ||
            child_kind.second == u"ParameterInit") {
          // Comparing with exactly 2 reports a repeated name once per parent: three equal Options
          // give one line, at the second of them.
          if (auto n = name_of(child, inner, child_path))
            if (++siblings[{child_kind.second, *n}] == 2) fail(child_path, "a sibling of the same name precedes it");
        }
      }
      if (child_kind.first != kFramework && child_name) {
        // Names of elements outside the framework are checked all the same.
        name_of(child, inner, child_path);
      }
      // Passes scope and not inner, because the call adds the child's declarations itself.
      walk(child, scope, child_path);
    }
    if (framework && local == u"Feature") {
      // Only direct children were counted, so the Options of a nested Feature do not count towards
      // the outer one.
      if (ticket_ && options != 1) fail(path, "a ticket's Feature holds " + std::to_string(options) + " Options");
      if (!ticket_ && options < 1) fail(path, "a capabilities Feature holds no Option");
    }
    // Values and ParameterRefs share one count, so a ScoredProperty with one of each is reported
    // as holding 2, and an empty one as holding 0.
    if (framework && local == u"ScoredProperty" && values != 1)
      fail(path, "a ScoredProperty holds " + std::to_string(values) + " Values and ParameterRefs");
    if (!framework || (local != u"Feature" && local != u"Option" && local != u"ParameterInit")) {
      // Features, Options and ParameterInits had their name checked as
      // siblings; every other named element is checked here.
      if (framework) name_of(element, scope, path);
    }
  }

  // Finds the type attribute by its namespace, whatever its prefix. An attribute without prefix is
  // skipped, as the default namespace does not apply to attributes.
  void check_value(const xml::Node& value, const Scope& scope, const std::string& path) {
    const xml::NamedNodeMap attributes = value.attributes();
    std::optional<std::u16string> type;
    for (long i = 0; i < attributes.length(); ++i) {
      const xml::Node a = attributes.item(i);
      const std::u16string n = a.nodeName();
      const size_t colon = n.find(u':');
      if (colon == std::u16string::npos || n.substr(colon + 1) != u"type") continue;
      const auto uri = scope.find(n.substr(0, colon));
      if (uri != scope.end() && uri->second == kSchemaInstance) type = a.nodeValue().value_or(u"");
    }
    if (!type) return fail(path, "a Value without xsi:type");
    // The type's own prefix is checked for each Value, but the content only for xsd:QName, where
    // the text is itself a prefixed name and needs its prefix in scope. An xsd:string may hold
    // anything.
    const auto resolved = qname(*type, scope, path, "xsi:type");
    if (resolved && resolved->first == kSchema && resolved->second == u"QName")
      qname(value.text(), scope, path, "QName value");
  }

  bool ticket_ = false;
  // Each resolved reference with the path where it was met, so that run can still say where an
  // unmatched one stands.
  std::vector<std::pair<Resolved, std::string>> refs_;
};

}  // namespace

std::vector<std::string> print_schema_problems(std::u16string_view text) {
  xml::Document doc = xml::Document::create();
  if (auto loaded = doc.loadXML(text); !loaded) return {"the text does not load"};
  Checker checker;
  checker.run(doc);
  // A name met twice (as a sibling and at the root) reports once.
  std::vector<std::string> once;
  // Keeps the first of equal lines and their order. A line is moved out only after the search has
  // compared it.
  for (auto& p : checker.problems)
    if (std::find(once.begin(), once.end(), p) == once.end()) once.push_back(std::move(p));
  return once;
}

std::vector<std::string> print_schema_problems(const xml::Document& doc) {
  // Goes through the text because the Checker learns of namespaces from xmlns attributes alone;
  // what counts is what the written document declares.
  return print_schema_problems(doc.xml());
}

namespace {
// The pieces are joined without escaping, so body must be well-formed XML. devmode must differ
// from psf, psk, xsi and xsd: a repeated xmlns attribute would keep the document from loading.
std::u16string base_document(std::u16string_view root, std::u16string_view body, std::u16string_view devmode) {
  return u"<psf:" + std::u16string(root) + u" xmlns:psf=\"" + std::u16string(kFramework) + u"\" xmlns:psk=\"" +
         std::u16string(kKeywords) + u"\" xmlns:xsi=\"" + std::u16string(kSchemaInstance) + u"\" xmlns:xsd=\"" +
         std::u16string(kSchema) + u"\" xmlns:" + std::u16string(devmode) +
         u"=\"http://schemas.arvelon.com/windows/printing/printschema/Devmode\" version=\"1\">" + std::u16string(body) +
         u"</psf:" + std::u16string(root) + u">";
}
}  // namespace

std::u16string base_print_ticket(std::u16string_view body, std::u16string_view devmode_prefix) {
  return base_document(u"PrintTicket", body, devmode_prefix);
}

std::u16string base_print_capabilities(std::u16string_view body, std::u16string_view devmode_prefix) {
  return base_document(u"PrintCapabilities", body, devmode_prefix);
}

namespace {

// A root-level element's name as {namespace, local name}, resolved against
// the root's declarations (where hosts and writers declare every prefix).
std::optional<Resolved> root_level_name(const xml::Node& element, const xml::Node& root) {
  const std::u16string text = element.getAttribute(u"name").value_or(u"");
  const size_t colon = text.find(u':');
  const std::u16string prefix = colon == std::u16string::npos ? u"" : text.substr(0, colon);
  // "psk:JobName" looks up "xmlns:psk" on the root, a name without prefix plain "xmlns".
  // Declarations on the element itself are not consulted, and unlike in qname a name without
  // prefix has no result when the root sets no default namespace.
  const auto uri = root.getAttribute(prefix.empty() ? u"xmlns" : u"xmlns:" + prefix);
  if (!uri) return std::nullopt;
  return Resolved{*uri, colon == std::u16string::npos ? text : text.substr(colon + 1)};
}

// Direct children only, in document order, matched by namespace and so independent of the prefix.
std::vector<xml::Node> framework_children(const xml::Node& element, std::u16string_view local) {
  std::vector<xml::Node> found;
  for (xml::Node child = element.firstChild(); child; child = child.nextSibling())
    if (child.nodeType() == xml::NODE_ELEMENT && child.namespaceURI() == kFramework && child.baseName() == local)
      found.push_back(child);
  return found;
}

// The text of a definition's psf:Property of that local name, if it has one.
std::optional<std::u16string> def_property(const xml::Node& def, std::u16string_view local) {
  for (const xml::Node& property : framework_children(def, u"Property")) {
    const std::u16string name = property.getAttribute(u"name").value_or(u"");
    // Matches by ending, whatever the prefix. The colon is part of it so that a longer name that
    // merely ends in "MinValue" is not taken for it. A Property without a Value is passed over and
    // the search goes on.
    if (name.ends_with(u":" + std::u16string(local)))
      if (auto values = framework_children(property, u"Value"); !values.empty()) return values.front().text();
  }
  return std::nullopt;
}

std::optional<double> number(const std::optional<std::u16string>& text) {
  if (!text) return std::nullopt;
  const std::string s = narrow(*text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The whole text must be consumed: "12pt" stops after two characters and is refused. The empty
  // text needs its own test, since there the end pointer equals the end of the string although
  // nothing was read.
  if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::vector<std::string> parameter_limit_problems(const xml::Document& ticket, const xml::Document& caps) {
  std::vector<std::string> problems;
  const xml::Node ticket_root = ticket.documentElement();
  const xml::Node caps_root = caps.documentElement();
  if (!ticket_root || !caps_root) return {"a document without root"};
  std::map<Resolved, xml::Node> defs;
  // emplace keeps the first definition when a name occurs twice; a definition whose name does not
  // resolve is left out.
  for (const xml::Node& def : framework_children(caps_root, u"ParameterDef"))
    if (auto n = root_level_name(def, caps_root)) defs.emplace(*n, def);
  // Driven by the ticket, so a definition the ticket gives no value for is not a problem.
  for (const xml::Node& init : framework_children(ticket_root, u"ParameterInit")) {
    const std::string label = narrow(init.getAttribute(u"name").value_or(u""));
    const auto n = root_level_name(init, ticket_root);
    const auto def = n ? defs.find(*n) : defs.end();
    if (def == defs.end()) {
      problems.push_back(label + ": no ParameterDef in the capabilities");
      continue;
    }
    const auto values = framework_children(init, u"Value");
    if (values.size() != 1) {
      problems.push_back(label + ": not one Value");
      continue;
    }
    const std::u16string value = values.front().text();
    const std::u16string type = def_property(def->second, u"DataType").value_or(u"");
    // Both bounds are inclusive, and one that is missing or not a number leaves its side open,
    // shown as "-". With limits 1 and 999, a value of 999 passes and 1000 gives "value 1000.000000
    // outside 1.000000..999.000000".
    auto check = [&](double v, std::u16string_view min_name, std::u16string_view max_name, const char* what) {
      const auto min = number(def_property(def->second, min_name));
      const auto max = number(def_property(def->second, max_name));
      if ((min && v < *min) || (max && v > *max))
        problems.push_back(label + ": " + what + " " + std::to_string(v) + " outside " +
                           (min ? std::to_string(*min) : "-") + ".." + (max ? std::to_string(*max) : "-"));
    };
    // Only the ending of the type is compared. Any other type, and a definition without DataType,
    // takes the numeric branch below.
    if (type.ends_with(u":string")) {
      check(static_cast<double>(value.size()), u"MinLength", u"MaxLength", "length");
    } else if (auto v = number(value)) {
      check(*v, u"MinValue", u"MaxValue", "value");
    } else {
      problems.push_back(label + ": the value \"" + narrow(value) + "\" is no number");
    }
  }
  return problems;
}

std::string parameter_limit_report(const xml::Document& ticket, const xml::Document& caps) {
  std::string joined;
  for (const std::string& p : parameter_limit_problems(ticket, caps)) joined += p + "\n";
  return joined;
}

std::string print_schema_report(std::u16string_view text) {
  std::string joined;
  for (const std::string& p : print_schema_problems(text)) joined += p + "\n";
  return joined;
}

// The explicit view selects the text overload; a temporary from doc.xml() lives until the whole
// call has finished.
std::string print_schema_report(const xml::Document& doc) { return print_schema_report(std::u16string_view(doc.xml())); }

}  // namespace testing_support
