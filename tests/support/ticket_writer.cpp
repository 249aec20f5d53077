/*
 * Turns a list of NAME=VALUE settings into the XML text of a PrintTicket. write_ticket first
 * expands the shortcuts, then takes out the base features and the size: overrides, and writes the
 * base features ahead of the other settings, which follow in the order given. A Ticket collects
 * them as a tree of Elements and remembers the Option of each feature, so that a later setting can
 * nest under an earlier one. Parameter values are held back until the tree is turned into text.
 * The first setting that cannot be written ends the work with an error.
 */
#include "support/ticket_writer.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace testing_support {
namespace {

constexpr char kPsf[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr char kPsk[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
constexpr char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr char kXsd[] = "http://www.w3.org/2001/XMLSchema";
constexpr char kZqdm[] = "http://schemas.arvelon.com/windows/printing/printschema/Devmode";
constexpr char kZq[] = "http://schemas.arvelon.com/windows/printing/printschema/Corvid";

struct Paper {
  const char* name;
  int width, height;          // 0.01 mm
  int width_dot, height_dot;  // at 600 dpi
  const char* device;         // the device's keyword
};
// The dots are the size at 600 dpi, rounded down: A4 is 21000 * 600 / 2540 = 4960.6, so 4960.
// UserPaper700 less 100 dots on each edge leaves 4375 x 6250 dots, which is 700 x 1000 units of
// 1/96 inch. A new row has to keep the two pairs in step.
constexpr Paper kPapers[] = {
    {"A3", 29700, 42000, 7015, 9921, "psk:ISOA3"},
    {"A4", 21000, 29700, 4960, 7015, "psk:ISOA4"},
    {"A5", 14800, 21000, 3496, 4960, "psk:ISOA5"},
    {"Letter", 21590, 27940, 5100, 6600, "psk:NorthAmericaLetter"},
    // A user paper whose printable area is 700 x 1000 page units at 600 dpi.
    {"UserPaper700", 19368, 27305, 4575, 6450, "psk:CustomMediaSize"},
};
constexpr int kMarginDots = 100;  // at 600 dpi, on every edge

// The error converts to both Status and Result, so each function here can return it directly.
Error bad(std::string message) { return Error{E_INVALIDARG, "make_ticket: " + std::move(message)}; }

// "a=b=c" as ("a", true, "b=c"); without '=' as ("a", false, "").
struct Split {
  // has tells "a=" (true, with an empty value) from "a" (false).
  std::string key;
  bool has;
  std::string value;
};
// Splits at the first c only, so a value may hold further separators.
Split split_at(std::string_view s, char c) {
  const size_t at = s.find(c);
  if (at == std::string_view::npos) return {std::string(s), false, ""};
  return {std::string(s.substr(0, at)), true, std::string(s.substr(at + 1))};
}

// Keeps empty pieces and gives at least one: "a::b" is "a", "", "b", and "" is one empty piece.
// Callers rely on this when they take the first piece without a check.
std::vector<std::string> split_all(std::string_view s, char c) {
  std::vector<std::string> out;
  for (;;) {
    const size_t at = s.find(c);
    out.emplace_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

// substr stops at the end of s, so a text shorter than the prefix compares unequal.
bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// An integer when the text is one with any leading minus signs dropped.
bool whole_number(std::string_view s) {
  while (!s.empty() && s.front() == '-') s.remove_prefix(1);
  // Catches both an empty text and one of minus signs alone.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Works character by character, so the ampersand of an entity just written is not escaped again.
// Quotes are left to quote_attribute.
std::string escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// An attribute value in quotes: double quotes unless the value holds one and
// no single quote.
std::string quote_attribute(std::string_view s) {
  // Line ends and tabs become character references because an XML parser turns the plain
  // characters into spaces inside an attribute. This comes after escape, which would otherwise
  // spoil the references' own ampersands.
  std::string text;
  for (char c : escape(s)) {
    if (c == '\n') text += "&#10;";
    else if (c == '\r') text += "&#13;";
    else if (c == '\t') text += "&#9;";
    else text += c;
  }
  if (text.find('"') == std::string::npos) return '"' + text + '"';
  if (text.find('\'') == std::string::npos) return '\'' + text + '\'';
  // The value holds both kinds of quote, so the double ones are escaped.
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
  return quoted + '"';
}

// A node of the ticket that owns its children. The pointer add returns stays valid while more
// children are added, since each child has its own allocation and only the owning pointers move.
// An Element with text is written without its children.
struct Element {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::optional<std::string> text;
  std::vector<std::unique_ptr<Element>> children;

  Element* add(std::unique_ptr<Element> child) {
    children.push_back(std::move(child));
    return children.back().get();
  }
  std::string xml() const {
    std::string attrs;
    for (const auto& [name, value] : attributes) attrs += " " + name + "=" + quote_attribute(value);
    // An empty text still gets an opening and a closing tag; only an Element with neither text nor
    // children is written in the short form.
    if (text) return "<" + tag + attrs + ">" + escape(*text) + "</" + tag + ">";
    std::string inner;
    for (const auto& c : children) inner += c->xml();
    return inner.empty() ? "<" + tag + attrs + "/>" : "<" + tag + attrs + ">" + inner + "</" + tag + ">";
  }
};

// Leaving text out and passing "" differ: the first makes an Element that can show children, the
// second one with empty content.
std::unique_ptr<Element> element(std::string tag, std::vector<std::pair<std::string, std::string>> attributes = {},
                                 std::optional<std::string> text = std::nullopt) {
  auto e = std::make_unique<Element>();
  e->tag = std::move(tag);
  e->attributes = std::move(attributes);
  e->text = std::move(text);
  return e;
}

std::unique_ptr<Element> value(const std::string& type, std::string text) {
  return element("psf:Value", {{"xsi:type", "xsd:" + type}}, std::move(text));
}

// Adds the zqdm: prefix itself, so callers pass the bare name. The text is not checked against the
// type.
std::unique_ptr<Element> scored(const std::string& name, const std::string& type, std::string text) {
  auto sp = element("psf:ScoredProperty", {{"name", "zqdm:" + name}});
  sp->add(value(type, std::move(text)));
  return sp;
}

// Builds one ticket: features go straight into the tree under root_, and options_ keeps a plain
// pointer to each Option for nesting. The pointers hold because nothing is removed from the tree.
// Fill sizes before calling paper, which reads it, and call xml last, since it appends the
// parameter initialisers to the root.
class Ticket {
 public:
  Ticket()
      : root_(element("psf:PrintTicket", {{"xmlns:psf", kPsf},
                                          {"xmlns:psk", kPsk},
                                          {"xmlns:xsi", kXsi},
                                          {"xmlns:xsd", kXsd},
                                          {"xmlns:zqdm", kZqdm},
                                          {"xmlns:zq", kZq},
                                          {"version", "1"}})) {}

  std::map<std::string, std::string> sizes;  // size ScoredProperty name -> value given by a size: setting

  // Asked before nesting under a name from a setting, because feature throws on an unknown parent.
  bool has_option(const std::string& feature) const { return options_.count(feature) != 0; }

  // A Feature under the root (parent empty) or under the Option of the
  // Feature parent, selecting option (none when empty).
  Element* feature(const std::string& parent, const std::string& name, const std::string& option,
                   const std::string& device = "") {
    // at throws std::out_of_range when the parent has not been written yet, so parents come first.
    Element* holder = parent.empty() ? root_.get() : options_.at(parent);
    Element* f = holder->add(element("psf:Feature", {{"name", name}}));
    Element* opt = f->add(option.empty() ? element("psf:Option") : element("psf:Option", {{"name", option}}));
    if (!device.empty()) opt->add(scored("ZQDevicePrintTicketName", "QName", device));
    // Stored without the prefix: "zqdm:PageZQdmNin1" is found as "PageZQdmNin1". When a name is
    // written twice both Features stay in the tree, and later children go under the newer one.
    options_[name.substr(name.find(':') + 1)] = opt;
    return opt;
  }

  // Writes a paper Feature with its sizes in 0.01 mm and in dots at dpi. option_name replaces the
  // paper's name as the Option only; the sizes still come from paper_name.
  Status paper(const std::string& feature_name, const std::string& paper_name, int dpi,
               const std::string& option_name = "") {
    const Paper* p = nullptr;
    for (const auto& candidate : kPapers)
      if (paper_name == candidate.name) p = &candidate;
    if (!p) {
      std::string known;
      for (const auto& candidate : kPapers) known += (known.empty() ? "" : ", ") + std::string(candidate.name);
      return bad("unknown paper '" + paper_name + "' (known: " + known + ")");
    }
    // The table's dots are scaled by a whole factor, 1 at 600 dpi and 2 at 1200. A4 at 1200 dpi is
    // 9920 dots wide with a margin of 200, so 9520 are printable.
    const int k = dpi / 600;
    const int margin = kMarginDots * k;
    Element* opt =
        feature("", "zqdm:" + feature_name, "zqdm:" + (option_name.empty() ? paper_name : option_name));
    const std::pair<const char*, int> rows[] = {
        {"Width", p->width},
        {"Height", p->height},
        {"WidthDot", p->width_dot * k},
        {"HeightDot", p->height_dot * k},
        {"PrintableWidthDot", p->width_dot * k - 2 * margin},
        {"PrintableHeightDot", p->height_dot * k - 2 * margin},
        {"MarginDot", margin},
    };
    // An override replaces just its own row: a given WidthDot does not change PrintableWidthDot,
    // which still comes from the table.
    for (const auto& [suffix, v] : rows) {
      const auto given = sizes.find(feature_name + suffix);
      opt->add(scored(feature_name + suffix, "integer", given != sizes.end() ? given->second : std::to_string(v)));
    }
    opt->add(scored("ZQDevicePrintTicketName", "QName", p->device));
    return {};
  }

  // A parameter Feature under parent whose Option refers to the
  // ParameterInit NAMERef holding number.
  void parameter(const std::string& parent, const std::string& name, const std::string& number,
                 const std::string& option = "") {
    // The Option holds only a reference; the number itself goes into the ParameterInit of the same
    // name. The two names must match for a reader to find the value.
    Element* opt = feature(parent, "zqdm:" + name, option.empty() ? "" : "zqdm:" + option);
    Element* sp = opt->add(element("psf:ScoredProperty", {{"name", "zqdm:Ref"}}));
    sp->add(element("psf:ParameterRef", {{"name", "zqdm:" + name + "Ref"}}));
    auto init = element("psf:ParameterInit", {{"name", "zqdm:" + name + "Ref"}});
    // "50" is written as an integer, "50.5" or a watermark's text as a string.
    init->add(value(whole_number(number) ? "integer" : "string", number));
    inits_.push_back(std::move(init));
  }

  // Turns the separator page on with fixed texts and fonts; only its type and tray come from the
  // setting.
  void separator(const std::string& kind, const std::string& tray) {
    Element* opt = feature("", "zqdm:JobZQdmSeparatePage", "zqdm:ON");
    for (const char* line : {"Title", "User", "CopyCount", "Model"})
      opt->add(scored(std::string("JobZQdmSeparatePage") + line + "FontName", "string", "DejaVu Sans"));
    opt->add(scored("JobZQdmSeparatePageTitleText", "string", "Separator test"));
    opt->add(scored("JobZQdmSeparatePageUserSubjectText", "string", "User"));
    opt->add(scored("JobZQdmSeparatePageTitleFontSizePoint", "integer", "36"));
    feature("JobZQdmSeparatePage", "zqdm:JobZQdmSeparatePageType", "zqdm:" + kind);
    feature("JobZQdmSeparatePage", "zqdm:JobZQdmSeparatePageTray", "zqdm:" + tray);
    Element* applied = feature("", "zqdm:JobZQdmSeparatePageAppliedPaperSize", "");
    // Fixed A4 figures at 600 dpi: 4960 - 2 * 100 = 4760 and 7015 - 2 * 100 = 6815. The size:
    // overrides are not looked up here.
    const std::pair<const char*, int> rows[] = {{"Width", 21000},         {"Height", 29700},
                                                {"WidthDot", 4960},       {"HeightDot", 7015},
                                                {"MarginDot", 100},       {"PrintableWidthDot", 4760},
                                                {"PrintableHeightDot", 6815}};
    for (const auto& [suffix, v] : rows)
      applied->add(scored(std::string("JobZQdmSeparatePageAppliedPaperSize") + suffix, "integer", std::to_string(v)));
  }

  // The spec is the text, then KEY=VALUE pairs, all parted by commas, as in
  // "DRAFT,size=48,angle=45". A comma therefore cannot be part of the text.
  Status watermark(const std::string& spec) {
    std::vector<std::string> pairs = split_all(spec, ',');
    const std::string text = pairs.front();
    pairs.erase(pairs.begin());
    // Only a lone OFF switches the watermark off; "OFF,size=48" prints the word OFF.
    if (text == "OFF" && pairs.empty()) {
      feature("", "zqdm:PageZQdmWatermark", "zqdm:OFF");
      return {};
    }
    std::map<std::string, std::string> o = {{"size", "72"}, {"font", "DejaVu~Sans"}, {"style", "Regular"},
                                            {"x", "0"},     {"y", "0"},              {"angle", "0"},
                                            {"color", "FF0000"}, {"first", "OFF"},   {"repeat", "OFF"}};
    for (const auto& pair : pairs) {
      const Split kv = split_at(pair, '=');
      // density, transparent and frame have no default, because their mere presence chooses a
      // branch below. They must be let through by name here.
      if (!o.count(kv.key) && kv.key != "density" && kv.key != "transparent" && kv.key != "frame")
        return bad("unknown watermark setting '" + kv.key + "'");
      o[kv.key] = kv.value;
    }
    // A tilde stands for a blank in the text and the font name, so a spec can be written without
    // spaces.
    auto blanks = [](std::string s) {
      for (char& c : s)
        if (c == '~') c = ' ';
      return s;
    };
    const std::string top = "PageZQdmWatermark";
    feature("", "zqdm:" + top, "zqdm:ON");
    parameter(top, "PageZQdmWatermarkText", blanks(text));
    parameter(top, "PageZQdmWatermarkTextFontSizePoint", o["size"]);
    parameter(top, "PageZQdmWatermarkAngle", o["angle"]);
    parameter(top, "PageZQdmWatermarkPositionX", o["x"]);
    parameter(top, "PageZQdmWatermarkPositionY", o["y"]);
    Element* font = feature(top, "zqdm:PageZQdmWatermarkTextFontName", "");
    font->add(scored("PageZQdmWatermarkTextFontNameText", "string", blanks(o["font"])));
    feature(top, "zqdm:PageZQdmWatermarkTextFontStyle", "zqdm:" + o["style"]);
    // A density takes the place of the colour: when both are given, the colour is not written.
    if (o.count("density")) {
      Element* d = feature(top, "zqdm:PageZQdmWatermarkTextFontDensity", "zqdm:Custom");
      d->add(scored("PageZQdmWatermarkTextFontDensityPercentCustom", "integer", o["density"]));
    } else {
      Element* c = feature(top, "zqdm:PageZQdmWatermarkTextFontColor", "zqdm:Custom");
      std::vector<std::string> rgb;
      const std::string& colour = o["color"];
      // A colour with a dot is taken as decimal parts, "255.0.0"; otherwise "FF0000" is cut into
      // pairs and becomes 255, 0, 0.
      if (colour.find('.') != std::string::npos) {
        rgb = split_all(colour, '.');
      } else {
        for (size_t i = 0; i < 3; ++i) {
          const std::string hex = i * 2 < colour.size() ? colour.substr(i * 2, 2) : "";
          // Rejecting empty pairs and non-hex characters first keeps stoi from throwing.
          if (hex.empty() || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return bad("the watermark colour '" + colour + "' is not RRGGBB");
          rgb.push_back(std::to_string(std::stoi(hex, nullptr, 16)));
        }
      }
      const char* parts[] = {"R", "G", "B"};
      for (size_t i = 0; i < 3 && i < rgb.size(); ++i)
        c->add(scored(std::string("PageZQdmWatermarkTextFontColor") + parts[i] + "Custom", "integer", rgb[i]));
    }
    if (o.count("frame")) {
      // The box Feature must be written before its type, which nests under it.
      feature(top, "zqdm:PageZQdmWatermarkTextFontBox", "zqdm:ON");
      feature("PageZQdmWatermarkTextFontBox", "zqdm:PageZQdmWatermarkTextFontBoxType", "zqdm:" + o["frame"]);
    } else {
      feature(top, "zqdm:PageZQdmWatermarkTextFontBox", "zqdm:OFF");
    }
    if (o.count("transparent")) {
      feature(top, "zqdm:PageZQdmWatermarkTransparent", "zqdm:ON");
      parameter("PageZQdmWatermarkTransparent", "PageZQdmWatermarkTransparentPercent", o["transparent"]);
    } else {
      feature(top, "zqdm:PageZQdmWatermarkTransparent", "zqdm:OFF");
    }
    feature(top, "zqdm:PageZQdmWatermarkFirstPageOnly", "zqdm:" + o["first"]);
    feature(top, "zqdm:PageZQdmWatermarkRepeat", "zqdm:" + o["repeat"]);
    return {};
  }

  // Adds a Property directly under the root, always as a string, even when the text is a number.
  void property(const std::string& name, const std::string& text) {
    Element* p = root_->add(element("psf:Property", {{"name", "zqdm:" + name}}));
    p->add(value("string", text));
  }

  // The parameter initialisers follow every feature.
  std::string xml() {
    // The initialisers move into the tree, and clearing the list drops the emptied pointers.
    // Without that a second call would add null children.
    for (auto& init : inits_) root_->add(std::move(init));
    inits_.clear();
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + root_->xml() + "\n";
  }

 private:
  std::unique_ptr<Element> root_;
  std::map<std::string, Element*> options_;  // feature name -> its Option element, for nesting
  std::vector<std::unique_ptr<Element>> inits_;
};

// The shortcuts, each into the settings it stands for.
Result<std::vector<std::string>> expand(const std::vector<std::string>& settings) {
  // Settings keep their order, and a shortcut puts a parent feature before its children, as the
  // nesting check in write_ticket requires.
  std::vector<std::string> out;
  for (const auto& s : settings) {
    const Split kv = split_at(s, '=');
    const std::string& v = kv.value;
    const std::vector<std::string> parts = split_all(v, ':');
    if (kv.key == "scaling") {
      // "scaling=50" becomes "PageZQdmScaling.Ref=50@Manual", a parameter with the Option Manual.
      out.push_back("PageZQdmScaling.Ref=" + v + "@Manual");
    } else if (kv.key == "nup") {
      out.push_back("PageZQdmNin1=ON");
      out.push_back("PageZQdmNin1/PageZQdmNin1Type=" + parts[0]);
      // An empty order is skipped, so "nup=4::B" sets a border without naming an order.
      if (parts.size() > 1 && !parts[1].empty()) out.push_back("PageZQdmNin1/PageZQdmNin1OrderType=" + parts[1]);
      if (parts.size() > 2) {
        out.push_back("PageZQdmNin1/PageZQdmNin1Border=ON");
        out.push_back("PageZQdmNin1Border/PageZQdmNin1BorderType=" + parts[2]);
      }
    } else if (kv.key == "cover") {
      if (parts.size() < 3 || (parts[0] != "front" && parts[0] != "back")) return bad("cover=front|back:MODE:TRAY: " + s);
      const std::string feature = parts[0] == "front" ? "JobZQdmFrontCover" : "JobZQdmBackCover";
      // Takes everything after the second colon, so a tray name may hold colons: in "front:M:A:B"
      // the offset is 5 + 1 + 2 = 8 and the tray is "A:B".
      std::string tray = v.substr(parts[0].size() + parts[1].size() + 2);
      out.push_back(feature + "=ON");
      out.push_back(feature + "/" + feature + "Mode=" + parts[1]);
      out.push_back(feature + "/" + feature + "Tray=" + tray);
    } else if (kv.key == "duplex") {
      out.push_back("PageZQdmDuplexType=" + parts[0]);
      if (parts.size() > 1) out.push_back("PageZQdmDuplexType/PageZQdmBookletBindingType=" + parts[1]);
    } else if (kv.key == "bindshift") {
      if (parts.size() < 2) return bad("bindshift=MODE:FRONT[:BACK]: " + s);
      out.push_back("PageZQdmBindShift=ON");
      out.push_back("PageZQdmBindShift/PageZQdmBindShiftMode=" + parts[0]);
      out.push_back("PageZQdmBindShiftLengthFront.Ref=" + parts[1]);
      // With a back length the two sides are marked as different and the back gets its own
      // parameter; without one they are marked the same and no back length is written.
      if (parts.size() > 2) {
        out.push_back("PageZQdmBindShift/PageZQdmBindShiftLengthSame=OFF");
        out.push_back("PageZQdmBindShiftLengthBack.Ref=" + parts[2]);
      } else {
        out.push_back("PageZQdmBindShift/PageZQdmBindShiftLengthSame=ON");
      }
    } else {
      // Other settings pass through unchanged and are judged later.
      out.push_back(s);
    }
  }
  return out;
}

}  // namespace

Result<std::string> write_ticket(const std::vector<std::string>& given) {
  auto expanded = expand(given);
  if (!expanded) return expanded.error();
  // The base features; a null one is left out.
  std::map<std::string, std::optional<std::string>> base = {
      {"paper", "A4"}, {"output", "A4"}, {"orientation", "Portrait"}, {"resolution", "600dpi"}};
  // NAME=VALUE replaces a base default and "no-NAME" removes it. A bare "paper" without '=' lands
  // here and is refused later for lacking a value.
  std::vector<std::string> rest;
  for (const auto& s : *expanded) {
    const Split kv = split_at(s, '=');
    if (base.count(kv.key) && kv.has)
      base[kv.key] = kv.value;
    else if (starts(kv.key, "no-") && base.count(kv.key.substr(3)) && !kv.has)
      base[kv.key.substr(3)] = std::nullopt;
    else
      rest.push_back(s);
  }
  // "paper=" counts as left out, just like "no-paper".
  auto given_text = [&](const char* name) { return base[name] && !base[name]->empty(); };
  // Only the exact text "1200dpi" selects 1200; other values, and a resolution left out, size the
  // papers at 600.
  const int dpi = base["resolution"] == std::optional<std::string>("1200dpi") ? 1200 : 600;
  Ticket t;
  // The size: overrides are gathered before a paper is written, so they work wherever they stand
  // in the list.
  std::vector<std::string> settings;
  for (const auto& s : rest) {
    const Split kv = split_at(s, '=');
    if (starts(kv.key, "size:"))
      t.sizes[kv.key.substr(5)] = kv.value;
    else
      settings.push_back(s);
  }
  if (given_text("resolution"))
    t.feature("", "zqdm:JobZQdmPrintQualityResolutionForFilter", "zqdm:" + *base["resolution"]);
  if (given_text("paper"))
    if (Status s = t.paper("PageZQdmPaperSize", *base["paper"], dpi); !s) return s.error();
  if (given_text("output")) {
    // UsePaperSize copies the sizes of the base paper, or of A4 when that is left out, and names
    // the Option UsePaperSize.
    Status s = *base["output"] == "UsePaperSize"
                   ? t.paper("PageZQdmOutputPaperSize", given_text("paper") ? *base["paper"] : "A4", dpi, "UsePaperSize")
                   : t.paper("PageZQdmOutputPaperSize", *base["output"], dpi);
    if (!s) return s.error();
  }
  if (given_text("orientation")) t.feature("", "zqdm:PageZQdmPaperOrientation", "zqdm:" + *base["orientation"]);
  for (const auto& s : settings) {
    const Split kv = split_at(s, '=');
    const std::string& key = kv.key;
    const std::string& v = kv.value;
    if (!kv.has) return bad("a setting needs a value: '" + s + "'");
    if (key == "separator") {
      const auto parts = split_all(v, ':');
      if (parts.size() > 2) return bad("separator=TYPE[:TRAY]: '" + s + "'");
      t.separator(parts[0], parts.size() > 1 ? parts[1] : "TRAY1");
    } else if (key == "watermark") {
      if (Status w = t.watermark(v); !w) return w.error();
    } else if (key == "half") {
      if (Status p = t.paper("PageZQdmOutputHalfPaperSize", v, dpi); !p) return p.error();
    } else if (starts(key, "$")) {
      t.property(key.substr(1), v);
    } else if (starts(key, "psk:")) {
      // The key already carries its prefix while the value does not: "psk:A=B" selects psk:B in
      // the Feature psk:A.
      t.feature("", key, "psk:" + v);
    } else if (key.size() >= 4 && key.substr(key.size() - 4) == ".Ref") {
      // "NAME.Ref=NUMBER@OPTION": the part after '@' names the Option and may be left out.
      const Split number = split_at(v, '@');
      t.parameter("", key.substr(0, key.size() - 4), number.key, number.value);
    } else {
      // A key names only its nearest parent, as in "PageZQdmNin1Border/PageZQdmNin1BorderType". A
      // full path "A/B/C" looks for a parent called "A/B", which is not how Options are recorded,
      // and is refused.
      const size_t slash = key.rfind('/');
      const std::string parent = slash == std::string::npos ? "" : key.substr(0, slash);
      const std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
      const Split option = split_at(v, '@');
      if (!parent.empty() && !t.has_option(parent))
        return bad("'" + s + "' comes before its parent feature '" + parent + "'");
      // "NAME=OPTION@DEVICE" also writes DEVICE as the ZQDevicePrintTicketName of the Option.
      t.feature(parent, "zqdm:" + name, "zqdm:" + option.key, option.value);
    }
  }
  return t.xml();
}

}  // namespace testing_support
