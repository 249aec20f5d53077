// The public DEVMODE fields as standard Print Schema features, as the print
// system writes them into a ticket before the driver's provider adds its own,
// and reads them back after the provider has read the ticket. Only values
// with a standard name travel: anything else stays the driver's business.
#include <platform/print_ticket.h>

#include <platform/text.h>

#include <charconv>
#include <cstring>
#include <optional>
#include <string>

namespace platform {
namespace {

namespace ps = print_schema;
namespace xml = platform::xml;

// One row ties a dmPaperSize number to its schema keyword, its size and the form name stored in
// dmFormName. Rows are found by number when writing and by keyword when reading, so both must stay
// unique.
struct MediaName {
  SHORT paper;
  const char16_t* keyword;
  // In micrometres, the unit of the ticket: Letter is 8.5 inches wide, and 8.5 times 25400 is
  // 215900.
  LONG width_um, height_um;
  const char16_t* form;
};
// The papers the OS knows by number that the print schema names.
constexpr MediaName kMedia[] = {
    {1, u"NorthAmericaLetter", 215900, 279400, u"Letter"},
    {3, u"NorthAmericaTabloid", 279400, 431800, u"Tabloid"},
    {5, u"NorthAmericaLegal", 215900, 355600, u"Legal"},
    {6, u"NorthAmericaStatement", 139700, 215900, u"Statement"},
    {7, u"NorthAmericaExecutive", 184150, 266700, u"Executive"},
    {8, u"ISOA3", 297000, 420000, u"A3"},
    {9, u"ISOA4", 210000, 297000, u"A4"},
    {11, u"ISOA5", 148000, 210000, u"A5"},
    {12, u"JISB4", 257000, 364000, u"B4 (JIS)"},
    {13, u"JISB5", 182000, 257000, u"B5 (JIS)"},
    {14, u"NorthAmericaGermanLegalFanfold", 215900, 330200, u"Folio"},
    {17, u"NorthAmerica11x17", 279400, 431800, u"11x17"},
    {20, u"NorthAmericaNumber10Envelope", 104775, 241300, u"Envelope #10"},
    {27, u"ISODLEnvelope", 110000, 220000, u"Envelope DL"},
    {28, u"ISOC5Envelope", 162000, 229000, u"Envelope C5"},
    {37, u"NorthAmericaMonarchEnvelope", 98425, 190500, u"Envelope Monarch"},
    {63, u"ISOA3Extra", 322000, 445000, u"A3 Extra"},
    {70, u"ISOA6", 105000, 148000, u"A6"},
};
constexpr std::u16string_view kCustomMedia = u"CustomMediaSize";
// Each of these names is used twice, once in the option's ParameterRef and once in the
// ParameterInit at the root that holds the value. The two must match for the size to be found.
constexpr std::u16string_view kCustomWidth = u"PageMediaSizeMediaSizeWidth";
constexpr std::u16string_view kCustomHeight = u"PageMediaSizeMediaSizeHeight";

// A field with a handful of values, each with its keyword; reading back maps
// every keyword listed to its value (several keywords may share one).
struct Keyword {
  SHORT value;
  const char16_t* name;
};
struct KeywordField {
  const char16_t* feature;
  // The dmFields flag that says the field is in use. Writing tests it and reading sets it.
  DWORD bit;
  // A pointer to member, so that one loop can serve all the SHORT fields.
  SHORT DEVMODEW::*field;
  std::span<const Keyword> keywords;  // the first keyword of a value is written
};
constexpr Keyword kOrientations[] = {{DMORIENT_PORTRAIT, u"Portrait"}, {DMORIENT_LANDSCAPE, u"Landscape"}};
constexpr Keyword kCollation[] = {{DMCOLLATE_TRUE, u"Collated"}, {DMCOLLATE_FALSE, u"Uncollated"}};
constexpr Keyword kDuplex[] = {{DMDUP_SIMPLEX, u"OneSided"},
                               {DMDUP_VERTICAL, u"TwoSidedLongEdge"},
                               {DMDUP_HORIZONTAL, u"TwoSidedShortEdge"}};
// Monochrome comes before Grayscale, so it is the one written. A ticket that says Grayscale is
// understood, but comes back as Monochrome if the settings are written again.
constexpr Keyword kColors[] = {
    {DMCOLOR_COLOR, u"Color"}, {DMCOLOR_MONOCHROME, u"Monochrome"}, {DMCOLOR_MONOCHROME, u"Grayscale"}};
constexpr Keyword kBins[] = {{DMBIN_AUTO, u"AutoSelect"}, {4, u"Manual"},        {8, u"Tractor"},
                             {11, u"HighCapacity"},       {14, u"Cassette"},     {15, u"AutoSheetFeeder"}};
// A further SHORT field with fixed keywords needs only a row here: the writing and reading loops
// both run over this table.
constexpr KeywordField kKeywordFields[] = {
    {u"PageOrientation", DM_ORIENTATION, &DEVMODEW::dmOrientation, kOrientations},
    {u"DocumentCollate", DM_COLLATE, &DEVMODEW::dmCollate, kCollation},
    {u"JobDuplexAllDocumentsContiguously", DM_DUPLEX, &DEVMODEW::dmDuplex, kDuplex},
    {u"PageOutputColor", DM_COLOR, &DEVMODEW::dmColor, kColors},
    {u"JobInputBin", DM_DEFAULTSOURCE, &DEVMODEW::dmDefaultSource, kBins},
};
// dmMediaType is a DWORD: its own small table.
constexpr std::pair<DWORD, const char16_t*> kMediaTypes[] = {
    {1, u"Plain"}, {2, u"Transparency"}, {3, u"PhotographicGlossy"}};

// The prefix is fixed text, so the document's root must declare psk, as
// base_print_schema_document() does.
std::u16string psk(std::u16string_view local) { return u"psk:" + std::u16string(local); }

std::u16string number_text(long long v) { return to_utf16(std::to_string(v)); }

// A whole decimal number in [low, high], or nothing.
std::optional<long long> whole_number(std::u16string_view text, long long low, long long high) {
  std::string narrow;
  for (char16_t c : text) {
    // Refused before the cast, which would otherwise drop the high byte: U+0131 would turn into
    // the digit 1.
    if (c > 0x7F) return std::nullopt;
    narrow.push_back(static_cast<char>(c));
  }
  const size_t first = narrow.find_first_not_of(" \t\r\n");
  const size_t last = narrow.find_last_not_of(" \t\r\n");
  // Text that is empty or only white space is no number.
  if (first == std::string::npos) return std::nullopt;
  const char* begin = narrow.data() + first;
  const char* end = narrow.data() + last + 1;
  // from_chars takes a minus sign but no plus sign, so a leading plus is skipped by hand.
  if (*begin == '+') ++begin;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(begin, end, v);
  // Stopping before the end refuses text such as "12.5" or "12 34", and a value too large for long
  // long arrives as an error code. The range is checked last.
  if (ec != std::errc() || ptr != end || v < low || v > high) return std::nullopt;
  return v;
}

// Appends schema elements to a ticket. A step that fails gives an empty node, and an empty parent
// gives an empty child, so calls can be nested without checks and a failure merely leaves out what
// would lie below it. The document must outlive the writer.
class Writer {
 public:
  explicit Writer(xml::Document& doc) : doc_(doc), root_(doc.documentElement()) {}

  xml::Node element(xml::Node parent, std::u16string_view name) {
    if (!parent) return {};
    auto node = doc_.createNode(xml::NODE_ELEMENT, u"psf:" + std::u16string(name), ps::kFramework);
    if (!node) return {};
    auto added = parent.appendChild(*node);
    return added ? *added : xml::Node();
  }
  xml::Node named(xml::Node parent, std::u16string_view kind, std::u16string_view name) {
    xml::Node node = element(parent, kind);
    if (node) (void)node.setAttribute(u"name", name);  // a failed write leaves an unnamed node, caught by its reader
    return node;
  }
  // Adds a Feature with one Option to the root. An empty option name gives an Option without a
  // name attribute, for features that are told by their values. The Option is returned so that
  // properties can be added to it.
  xml::Node feature(std::u16string_view name, std::u16string_view option) {
    xml::Node f = named(root_, u"Feature", psk(name));
    if (!f) return {};
    return option.empty() ? element(f, u"Option") : named(f, u"Option", psk(option));
  }
  void integer(xml::Node parent, long long v) {
    xml::Node value = element(parent, u"Value");
    if (!value) return;
    (void)value.setAttribute(u"xsi:type", u"xsd:integer");
    (void)value.put_text(number_text(v));
  }
  void scored_integer(xml::Node option, std::u16string_view name, long long v) {
    integer(named(option, u"ScoredProperty", psk(name)), v);
  }
  // Points the property at a parameter instead of giving it a value; the caller must also write
  // the ParameterInit of that name.
  void scored_reference(xml::Node option, std::u16string_view name, std::u16string_view parameter) {
    named(named(option, u"ScoredProperty", psk(name)), u"ParameterRef", psk(parameter));
  }
  void parameter(std::u16string_view name, long long v) { integer(named(root_, u"ParameterInit", psk(name)), v); }

 private:
  xml::Document& doc_;
  xml::Node root_;
};

// Writes the paper in one of two ways: a known number becomes its keyword with the size from the
// table, and a user-defined size becomes a custom option with two parameters. Any other paper
// writes nothing.
void write_media(Writer& w, const DEVMODEW& dm) {
  if (!(dm.dmFields & DM_PAPERSIZE)) return;
  for (const auto& m : kMedia) {
    if (m.paper != dm.dmPaperSize) continue;
    xml::Node option = w.feature(u"PageMediaSize", m.keyword);
    w.scored_integer(option, u"MediaSizeWidth", m.width_um);
    w.scored_integer(option, u"MediaSizeHeight", m.height_um);
    return;
  }
  // A size of the user's own, in tenths of a millimetre.
  const DWORD both = DM_PAPERWIDTH | DM_PAPERLENGTH;
  // A custom size needs both dimensions flagged and positive; half a size is not written.
  if (dm.dmPaperSize != DMPAPER_USER || (dm.dmFields & both) != both || dm.dmPaperWidth <= 0 ||
      dm.dmPaperLength <= 0)
    return;
  xml::Node option = w.feature(u"PageMediaSize", kCustomMedia);
  w.scored_reference(option, u"MediaSizeWidth", kCustomWidth);
  w.scored_reference(option, u"MediaSizeHeight", kCustomHeight);
  // Tenths of a millimetre times 100 are micrometres: a dmPaperWidth of 2100 is written as 210000.
  w.parameter(kCustomWidth, dm.dmPaperWidth * 100LL);
  w.parameter(kCustomHeight, dm.dmPaperLength * 100LL);
}

void write_resolution(Writer& w, const DEVMODEW& dm) {
  // Negative print qualities are the DMRES_ levels such as draft or high, not dots per inch, so
  // they have no number to write.
  if (!(dm.dmFields & DM_PRINTQUALITY) || dm.dmPrintQuality <= 0) return;
  // Without a usable vertical resolution the horizontal one serves for both: 600 alone is written
  // as 600 by 600.
  const SHORT y = (dm.dmFields & DM_YRESOLUTION) && dm.dmYResolution > 0 ? dm.dmYResolution : dm.dmPrintQuality;
  // The print schema names no resolution: the option is told by its values.
  xml::Node option = w.feature(u"PageResolution", {});
  w.scored_integer(option, u"ResolutionX", dm.dmPrintQuality);
  w.scored_integer(option, u"ResolutionY", y);
}

// --- reading back ---------------------------------------------------------

// The namespace URI and local name of a QName written in an attribute of
// context, its prefix looked up on context and its ancestors.
struct QName {
  std::u16string uri, local;
};
// Takes "psk:ISOA4" apart into psk and ISOA4 and looks for an xmlns:psk attribute, starting at
// context and going up, so the nearest declaration wins. A name without a colon uses the default
// namespace. An undeclared prefix gives nothing.
std::optional<QName> resolve(const xml::Node& context, std::u16string_view text) {
  const size_t colon = text.find(u':');
  const std::u16string prefix(colon == std::u16string_view::npos ? u"" : text.substr(0, colon));
  const std::u16string local(colon == std::u16string_view::npos ? text : text.substr(colon + 1));
  const std::u16string attribute = prefix.empty() ? u"xmlns" : u"xmlns:" + prefix;
  for (xml::Node n = context; n && n.nodeType() == xml::NODE_ELEMENT; n = n.parentNode())
    if (auto uri = n.getAttribute(attribute)) return QName{*uri, local};
  return std::nullopt;
}

// Compares the namespace URI and not the prefix, so tickets that bind the framework to another
// prefix are read as well.
bool is_framework(const xml::Node& n, std::u16string_view local) {
  return n.nodeType() == xml::NODE_ELEMENT && n.namespaceURI() == ps::kFramework && n.baseName() == local;
}

// The local name of a standard keyword in a "name" attribute; empty when the
// name is in another namespace.
std::u16string keyword_name(const xml::Node& element) {
  // A missing name and an undeclared prefix end the same way as a foreign namespace, with an empty
  // string that matches no table keyword.
  const auto text = element.getAttribute(u"name");
  if (!text) return {};
  auto q = resolve(element, *text);
  return q && q->uri == ps::kKeywords ? q->local : std::u16string();
}

// Looks at direct children only and returns the first match, so a repeated feature or parameter
// counts once. Without a keyword the first element of the kind is taken, whatever its name.
xml::Node child(const xml::Node& parent, std::u16string_view kind, std::u16string_view keyword = {}) {
  for (xml::Node n = parent.firstChild(); n; n = n.nextSibling())
    if (is_framework(n, kind) && (keyword.empty() || keyword_name(n) == keyword)) return n;
  return {};
}

// The counterpart of Writer: looks up features and parameters below the root. Whatever is absent,
// malformed or out of range comes back as an empty result, which the callers take to mean that the
// field stays as it is.
class Reader {
 public:
  explicit Reader(const xml::Document& doc) : root_(doc.documentElement()) {}

  // The standard option selected for a standard feature at the root.
  xml::Node option(std::u16string_view feature) const {
    xml::Node f = child(root_, u"Feature", feature);
    return f ? child(f, u"Option") : xml::Node();
  }
  std::u16string option_name(std::u16string_view feature) const {
    xml::Node o = option(feature);
    return o ? keyword_name(o) : std::u16string();
  }
  std::optional<long long> parameter(std::u16string_view name, long long low, long long high) const {
    return value_of(child(root_, u"ParameterInit", name), low, high);
  }
  // Reads only a Value written directly in the property. A property that refers to a parameter has
  // none and gives nothing, which is why custom paper sizes are read through parameter().
  std::optional<long long> scored(const xml::Node& option, std::u16string_view name, long long low,
                                  long long high) const {
    return option ? value_of(child(option, u"ScoredProperty", name), low, high) : std::nullopt;
  }

 private:
  static std::optional<long long> value_of(const xml::Node& holder, long long low, long long high) {
    if (!holder) return std::nullopt;
    xml::Node value = child(holder, u"Value");
    return value ? whole_number(value.text(), low, high) : std::nullopt;
  }
  xml::Node root_;
};

// The largest value a SHORT field holds. The casts to SHORT below rely on it as the upper bound of
// what was read.
constexpr long long kShortMax = 32767;

void read_media(const Reader& r, DEVMODEW& dm) {
  const std::u16string name = r.option_name(u"PageMediaSize");
  if (name.empty()) return;
  for (const auto& m : kMedia) {
    if (name != m.keyword) continue;
    dm.dmPaperSize = m.paper;
    dm.dmFields |= DM_PAPERSIZE;
    // The form name is replaced only where the DEVMODE already uses one; left alone it would still
    // name the previous paper.
    if (dm.dmFields & DM_FORMNAME) copy_to_fixed(std::span(dm.dmFormName), m.form);
    return;
  }
  if (name != kCustomMedia) return;
  // Micrometres to tenths of a millimetre; a size the field cannot hold is
  // no size.
  const auto width = r.parameter(kCustomWidth, 100, kShortMax * 100);
  const auto height = r.parameter(kCustomHeight, 100, kShortMax * 100);
  // Both dimensions are checked before anything is stored, so a bad height cannot leave a new
  // width behind.
  if (!width || !height) return;
  dm.dmPaperSize = DMPAPER_USER;
  dm.dmPaperWidth = static_cast<SHORT>(*width / 100);
  dm.dmPaperLength = static_cast<SHORT>(*height / 100);
  dm.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
}

void read_resolution(const Reader& r, DEVMODEW& dm) {
  const xml::Node option = r.option(u"PageResolution");
  const auto x = r.scored(option, u"ResolutionX", 1, kShortMax);
  const auto y = r.scored(option, u"ResolutionY", 1, kShortMax);
  // Needs both axes; with only one of them the old resolution stays whole.
  if (!x || !y) return;
  dm.dmPrintQuality = static_cast<SHORT>(*x);
  dm.dmYResolution = static_cast<SHORT>(*y);
  dm.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
}

}  // namespace

// Adds a feature or parameter for each public field that is flagged in dmFields and has a standard
// form. A flagged value missing from its table is left out without an error. The features are
// appended, not looked up first, so the ticket should not hold them yet.
void write_public_features(xml::Document& ticket, const DEVMODEW& dm) {
  Writer w(ticket);
  if (!ticket.documentElement()) return;
  for (const auto& f : kKeywordFields) {
    if (!(dm.dmFields & f.bit)) continue;
    for (const auto& k : f.keywords) {
      if (k.value != dm.*f.field) continue;
      w.feature(f.feature, k.name);
      // Stops at the first keyword of the value; otherwise monochrome output would be written as
      // two PageOutputColor features.
      break;
    }
  }
  write_media(w, dm);
  if ((dm.dmFields & DM_COPIES) && dm.dmCopies > 0) w.parameter(u"JobCopiesAllDocuments", dm.dmCopies);
  if (dm.dmFields & DM_MEDIATYPE)
    for (const auto& [value, name] : kMediaTypes)
      if (value == dm.dmMediaType) w.feature(u"PageMediaType", name);
  write_resolution(w, dm);
}

// Lays the ticket's standard features over dm. Only fields the ticket names in a form understood
// here are changed, each together with its dmFields flag; the others keep the values they came
// with.
void read_public_features(const xml::Document& ticket, DEVMODEW& dm) {
  if (!ticket.documentElement()) return;
  Reader r(ticket);
  for (const auto& f : kKeywordFields) {
    // Empty when the feature is absent or its option is not a standard one; no keyword in the
    // tables is empty, so nothing matches then.
    const std::u16string name = r.option_name(f.feature);
    for (const auto& k : f.keywords) {
      if (name != k.name) continue;
      dm.*f.field = k.value;
      dm.dmFields |= f.bit;
      break;
    }
  }
  read_media(r, dm);
  // A count such as 0 or 40000 is out of range and leaves dmCopies alone.
  if (auto copies = r.parameter(u"JobCopiesAllDocuments", 1, kShortMax)) {
    dm.dmCopies = static_cast<SHORT>(*copies);
    dm.dmFields |= DM_COPIES;
  }
  const std::u16string media_type = r.option_name(u"PageMediaType");
  for (const auto& [value, name] : kMediaTypes) {
    if (media_type != name) continue;
    dm.dmMediaType = value;
    dm.dmFields |= DM_MEDIATYPE;
  }
  read_resolution(r, dm);
}

}  // namespace platform
