/*
 * Expands the printer's command templates into the text of a print capabilities document.
 * WriteCapabilities opens the model data, collects the namespace prefixes, writes the document
 * head and hands the entries to a CapsWriter. Each item's text is unquoted, its "%s{...}"
 * placeholders are replaced, and the result goes to the stream. A placeholder may also load a
 * feature's option list, which opens a block whose items are replayed once per option. The list,
 * cursor and current option are members that outlast a single item, so items must be processed in
 * template order.
 */
#include "caps_writer.h"

#include "psrender_state.h"
#include "ticket_splice.h"
#include "ticket_text.h"
#include "value_text.h"

#include <common/rules/binding_rules.h>
#include <common/records/builtin_trays.h>
#include <platform/printer_info.h>
#include <common/tables/tray_tables.h>

#include <print_caps_doc.h>

#include <platform/codepage.h>
#include <platform/spooler.h>
#include <platform/utf8.h>

#include <xd_exception.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

bool begins(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

constexpr std::string_view kBlockEnd = "</%s{NS(mspsf)}Option>";
constexpr std::string_view kCustomMediaSize = "%s{NS(mspsk)}CustomMediaSize";
constexpr uint32_t kDefaultEditLines = 20;
constexpr size_t kMaxGroupNames = 50;
constexpr size_t kMaxNameListChars = 511;
constexpr size_t kMaxAttributeChars = 128;
constexpr size_t kMaxNumberChars = 10;

// Keeps the first ten characters, a minus sign included.
std::string number_text(int64_t v) {
  std::string text = std::to_string(v);
  return text.size() > kMaxNumberChars ? text.substr(0, kMaxNumberChars) : text;
}

// The parts of "%s{NAME(ARGUMENT)xTHIRD}".
struct Placeholder {
  std::string_view name, argument, third;
  bool closed_after_argument = false;  // "}" right after ")"
  bool third_closed = false;           // THIRD ends with "}"
};
// The text must begin with "%s{", which is skipped unchecked. "%s{PD(UserPaper_Width)xMinValue}"
// gives name "PD", argument "UserPaper_Width" and third "MinValue", the "x" being dropped. Without
// a parenthesis pair there is no placeholder.
std::optional<Placeholder> parse_placeholder(std::string_view text) {
  const std::string_view rest = text.substr(3);
  const size_t open = rest.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = rest.find(')', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  Placeholder p;
  p.name = rest.substr(0, open);
  p.argument = rest.substr(open + 1, close - open - 1);
  p.closed_after_argument = close + 1 < rest.size() && rest[close + 1] == '}';
  // A THIRD part follows a separator character; a "}" right after ")" ends
  // the placeholder without one.
  if (!p.closed_after_argument && close + 2 <= rest.size()) {
    const std::string_view after = rest.substr(close + 2);
    const size_t brace = after.find('}');
    p.third = after.substr(0, brace);
    p.third_closed = brace != std::string_view::npos;
  }
  return p;
}

// The tray table column of a tray placeholder.
std::optional<size_t> tray_column(std::string_view name) {
  if (begins(name, "FCoverTray")) return 0;
  if (begins(name, "BCoverTray")) return 1;
  if (begins(name, "OHPIntTray")) return 3;
  if (begins(name, "PIFrontCoverTray")) return 4;
  if (begins(name, "PIBackCoverTray")) return 5;
  return std::nullopt;
}

// The printable-area value of the printer's default paper (0.001 mm).
std::string imageable_value(HANDLE printer, std::string_view which) {
  const ModelInfo* model = psrender_state().model.get();
  if (!printer) return "0";
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return "0";
  const DEVMODEW* dm = info->as<PRINTER_INFO_2W>().pDevMode;
  const PaperInfo* paper = dm ? FindModelPaper(model, dm->dmPaperSize) : nullptr;
  if (!paper) return "0";
  const bool landscape = dm->dmOrientation == 2;
  const int64_t w = paper->nWidth, l = paper->nLength;
  const int64_t ml = paper->rcMargin.left, mt = paper->rcMargin.top, mr = paper->rcMargin.right,
                mb = paper->rcMargin.bottom;
  int64_t v = 0;
  // Landscape swaps the sides and turns the margins with them. A sheet of 2100 by 2970 with bottom
  // and top margins of 50 has, in landscape, a width of 2970, an origin width of 50 (the bottom
  // margin) and an extent width of 2970 - 50 - 50 = 2870.
  if (begins(which, "ImageableSizeWidth")) v = landscape ? l : w;
  else if (begins(which, "ImageableSizeHeight")) v = landscape ? w : l;
  else if (begins(which, "OriginWidth")) v = landscape ? mb : ml;
  else if (begins(which, "OriginHeight")) v = landscape ? ml : mt;
  else if (begins(which, "ExtentWidth")) v = landscape ? l - mb - mt : w - mr - ml;
  else if (begins(which, "ExtentHeight")) v = landscape ? w - mr - ml : l - mb - mt;
  // The paper table counts tenths of a millimetre: 2870 becomes "287000".
  return number_text(v * 100);
}

}  // namespace

HRESULT GetEditLineCount(const CModelData& model, uint32_t* count) {
  if (!count) return E_POINTER;
  *count = 0;
  const char* text = nullptr;
  const HRESULT hr = model.GetFeatureSetting("PPS_LVEditLines", &text);
  if (SUCCEEDED(hr) && text) *count = LeadingDecimal(text);
  return hr;
}

CapsWriter::CapsWriter(CModelData& model, HANDLE printer, const NamespacePrefixTable& prefixes, IStream* out)
    : model_(model), printer_(printer), prefixes_(prefixes), out_(out) {
  // papers_ is set only for a list with records; without one paper_size answers "0".
  const PaperRecordList* papers = nullptr;
  if (SUCCEEDED(model_.GetPaperTables(&papers, nullptr, nullptr, 600)) && papers && !papers->empty()) papers_ = papers;
}

HRESULT CapsWriter::write(std::string_view text) {
  ULONG written = 0;
  return out_->Write(text.data(), static_cast<ULONG>(text.size()), &written);
}

// A count of 0 sends the entry to write_plain, anything else to write_repeated. The "MAX" item
// counts only when it stands before "PC_01", and "Embeded_2" takes its number from the model's
// edit line setting, or 20 when that is missing or zero.
uint32_t CapsWriter::RepeatCount(const CmdTemplateEntry& entry) const {
  if (entry.szName == "Embeded_2") {
    uint32_t lines = 0;
    GetEditLineCount(model_, &lines);
    return lines == 0 ? kDefaultEditLines : lines;
  }
  for (const CmdTemplateItem& item : cmd_items(entry)) {
    if (begins(item.szName, "PC_01")) break;
    if (begins(item.szName, "MAX")) return LeadingDecimal(item.szText);
  }
  return 0;
}

HRESULT CapsWriter::WriteEntries(std::span<const CmdTemplateEntry> entries) {
  for (size_t e = 0; e < entries.size(); ++e) {
    // write_item compares this with the entry that opened a block, since a replay index means
    // nothing in another entry.
    current_entry_ = e;
    const uint32_t count = RepeatCount(entries[e]);
    const auto items = cmd_items(entries[e]);
    const HRESULT hr = count == 0 ? write_plain(e, items) : write_repeated(e, items, count);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Writes the "PC_" items up to "PT_01". The index can move backwards: when write_item ends a round
// with options left, it hands back the item to resume from.
HRESULT CapsWriter::write_plain(size_t entry, std::span<const CmdTemplateItem> items) {
  for (size_t i = 0; i < items.size() && !begins(items[i].szName, "PT_01");) {
    if (!begins(items[i].szName, "PC_")) {
      ++i;
      continue;
    }
    std::optional<size_t> replay;
    if (HRESULT hr = write_item(items[i].szText, {entry, i}, replay); hr != S_OK) return hr;
    i = replay ? *replay : i + 1;
  }
  return S_OK;
}

// Cuts the entry into groups, each running from one head to the next, with "PT_01" closing the
// last. Only groups whose first item holds "%s{UI" are written in numbered copies; the others are
// written once, whatever the count.
HRESULT CapsWriter::write_repeated(size_t entry, std::span<const CmdTemplateItem> items, uint32_t count) {
  // The group heads: the "PC_" names of the "FeatureName" list, then the
  // item that ends the entry.
  std::vector<std::string> heads;
  for (const CmdTemplateItem& item : items) {
    if (begins(item.szName, "PT_01")) {
      heads.push_back(item.szName);
      break;
    }
    if (!begins(item.szName, "FeatureName") || item.szText.size() > kMaxNameListChars) continue;
    for (std::string_view name : split_names(item.szText))
      if (begins(name, "PC_") && heads.size() < kMaxGroupNames) heads.emplace_back(name);
  }
  std::vector<size_t> positions;
  for (const std::string& head : heads) {
    // A listed head that the entry lacks is passed over, so the group before it runs on to the
    // next head found.
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const CmdTemplateItem& item) { return begins(item.szName, head); });
    if (it != items.end()) positions.push_back(size_t(it - items.begin()));
  }
  if (positions.size() < 2) return S_OK;
  for (size_t k = 0; k + 1 < positions.size(); ++k) {
    const size_t first = positions[k];
    // Heads may be listed in another order than the items stand in. The max turns such a pair into
    // an empty group; the unsigned subtraction below would wrap otherwise.
    const size_t end = std::max(first, positions[k + 1]);
    const auto group = items.subspan(first, end - first);
    if (group.empty()) continue;
    if (group[0].szText.find("%s{UI") != std::string::npos) {
      if (HRESULT hr = write_numbered_group(group, count); hr != S_OK) return hr;
      continue;
    }
    for (size_t i = first; i < end;) {
      std::optional<size_t> replay;
      // The restart position is the group's first item, not the current one, so a further round
      // repeats the group from its head.
      if (HRESULT hr = write_item(items[i].szText, {entry, first}, replay); hr != S_OK) return hr;
      i = replay ? *replay : i + 1;
    }
  }
  return S_OK;
}

// Builds count + 1 copies of the group, numbered from 0. In each, the part of the head from the
// stop mark through its "}" gives way to the number: "Line%d}_A" with a count of 2 gives
// "Line0_A", "Line1_A" and "Line2_A", each followed by the same body. An affix, body or copy over
// its limit leaves out the whole group and still returns S_OK.
HRESULT CapsWriter::write_numbered_group(std::span<const CmdTemplateItem> group, uint32_t count) {
  const auto head = UnquoteItemText(group[0].szText, kCapsItemTextBytes - 1);
  if (!head) return S_OK;
  // The stop mark: the first "%" that begins no placeholder. A head without
  // one, or without the "}" that ends it, has no place for the number: the
  // group is left out.
  size_t stop = head->find('%');
  while (stop != std::string::npos && head->compare(stop, 3, "%s{") == 0) stop = head->find('%', stop + 1);
  if (stop == std::string::npos) return S_OK;
  const size_t brace = head->find('}', stop);
  if (brace == std::string::npos) return S_OK;
  // Expanding with blocks off keeps the option cursor still, and the empty restart position is
  // then not used. The suffix is taken as it stands, without expansion.
  const Expanded prefix = expand(std::string_view(*head).substr(0, stop), false, {});
  const std::string suffix = head->substr(brace + 1);
  if (prefix.dropped || prefix.text.size() > kCapsGroupAffixChars || suffix.size() > kCapsGroupAffixChars) return S_OK;
  std::string body;
  for (const CmdTemplateItem& item : group.subspan(1)) {
    const auto unquoted = UnquoteItemText(item.szText, kCapsItemTextBytes - 1);
    if (!unquoted) continue;
    const Expanded e = expand(*unquoted, false, {});
    if (e.dropped) continue;
    body += e.text;
    if (body.size() > kCapsGroupBodyChars) return S_OK;
  }
  // Every copy is built before any is written, so a copy too long for the
  // printer's buffer drops the whole group rather than leaving it cut short.
  std::string copies;
  // The 64-bit counter lets the loop end even when count is the largest 32-bit value.
  for (uint64_t n = 0; n <= count; ++n) {
    std::string copy = prefix.text + std::to_string(n) + suffix + body;
    if (copy.size() > kCapsNumberedCopyBytes) return S_OK;
    copies += copy;
  }
  return write(copies);
}

// Text that cannot be unquoted or expands too long is skipped with S_OK, so one bad item does not
// end the document. replay is set only when the block has to go round again.
HRESULT CapsWriter::write_item(std::string_view raw, Position restart, std::optional<size_t>& replay) {
  const auto unquoted = UnquoteItemText(raw, kCapsItemTextBytes - 1);
  if (!unquoted) return S_OK;
  const Expanded e = expand(*unquoted, true, restart);
  if (!e.dropped) {
    if (HRESULT hr = write(e.text); hr != S_OK) return hr;
  }
  // The comparison uses the template text before expansion, so it holds whatever prefix the
  // document uses, and a dropped item still ends its round.
  if (block_open_ && *unquoted == kBlockEnd) {
    // A block goes round again only when its last round started an option,
    // and only within the entry that opened it.
    if (cursor_ >= options_.size() || !option_started_ || restart_.entry != current_entry_) {
      close_block();
    } else {
      option_started_ = false;
      replay = restart_.item;
    }
  }
  return S_OK;
}

// Replaces the placeholders from left to right. Inserted values are not searched again, so a "%s{"
// inside a value stays as text. Once dropped is set the text is incomplete and must not be
// written.
CapsWriter::Expanded CapsWriter::expand(std::string_view text, bool blocks, Position restart) {
  Expanded out;
  for (;;) {
    const size_t at = text.find("%s{");
    if (at == std::string_view::npos) break;
    out.text += text.substr(0, at);
    const std::string_view placeholder = text.substr(at);
    const size_t brace = placeholder.find('}');
    std::string value;
    // A placeholder fails by what it gave itself; the option a block starts
    // with its empty value is no failure.
    too_long_ = false;
    const bool failed = (EvaluateCapsPlaceholder(placeholder, value) == 0 && !value.empty()) || too_long_;
    // This runs before the size check because it may fill an empty value with an option name,
    // which then counts towards the length.
    if (blocks) option_block_step(value, restart);
    if (failed || brace == std::string_view::npos ||
        out.text.size() + value.size() >= kCapsOutputBytes) {
      out.dropped = true;
      return out;
    }
    out.text += value;
    text = placeholder.substr(brace + 1);
  }
  out.text += text;
  if (out.text.size() >= kCapsOutputBytes) out.dropped = true;
  return out;
}

// Opens a block as soon as a list is loaded and gives the first empty value of each round the name
// of the next option. The placeholder that loaded the list is thus itself replaced by the first
// name, and on replay by the following ones. With options A, B and C the cursor goes 1, 2, 3, and
// the block end after C finds no option left and closes the block.
void CapsWriter::option_block_step(std::string& value, Position restart) {
  if (!options_.empty() && !block_open_) {
    block_open_ = true;
    option_started_ = false;
    cursor_ = 0;
  }
  if (!block_open_ || option_started_ || !value.empty() || cursor_ >= options_.size()) return;
  const CModelOption& option = options_[cursor_];
  value = platform::to_utf8(ExpandNamespacePlaceholders(prefixes_, platform::mb_to_wide(option.strPTName)));
  current_option_ = option.strName;
  current_display_ = option.strValue;
  restart_ = restart;
  option_started_ = true;
  ++cursor_;
  // The custom media size gets no round of its own when it follows another option: A, custom, B
  // moves the cursor from 1 to 2, so B comes next. If it is the last option, the cursor reaches
  // the end and the block closes after this round.
  if (cursor_ < options_.size() && options_[cursor_].strPTName == kCustomMediaSize) ++cursor_;
}

// Emptying the list is what allows load_options to load the next feature. Clearing the display
// text sends display_text back to its lookup by name.
void CapsWriter::close_block() {
  options_.clear();
  current_display_.clear();
  current_option_.clear();
  block_open_ = false;
  option_started_ = false;
  cursor_ = 0;
}

// Refuses while a list is loaded, so a placeholder inside a block cannot replace the options being
// walked. A failed read leaves the list empty, and then no block opens.
bool CapsWriter::load_options(std::string_view feature) {
  if (!options_.empty()) return false;
  const std::string section(feature);
  ModelOptionList list;
  if (FAILED(model_.GetOptionList(section.c_str(), &list))) list.clear();
  options_ = std::move(list);
  return true;
}

// Loads the feature's options and overwrites those that match a built-in tray row in the feature's
// column with that row's text and id. Options without a match keep the model's values.
void CapsWriter::set_tray_values(std::string_view feature) {
  const auto column = tray_column(feature);
  if (!column || !load_options(feature)) return;
  const auto trays = builtin_tray_table();
  std::string_view auto_text;
  for (const BuiltinTrayRow& row : trays)
    if (std::string_view(row.szTray) == "InTrayAuto") auto_text = row.szTrayText;
  for (CModelOption& option : options_) {
    for (const BuiltinTrayRow& row : trays) {
      const std::string_view key(row.szSpecial[*column]);
      if (key.empty() || key != option.strName) continue;
      // "SAMEASBODY" is written with the text of the "InTrayAuto" row, found beforehand because it
      // may stand anywhere in the table.
      option.strPTName = std::string_view(row.szTray) == "SAMEASBODY" ? std::string(auto_text) : row.szTrayText;
      option.nValue = row.nTrayId;
      option.nEnable = 1;
      break;
    }
  }
}

// Inside a block the current option's own text is used. Elsewhere the option is looked up in
// names_, which is kept between calls to save reading the list again.
std::string CapsWriter::display_text(std::string_view feature, std::string_view option) {
  std::string text = current_display_;
  if (text.empty()) {
    const auto find = [&]() -> const CModelOption* {
      for (const CModelOption& o : names_)
        if (o.strName == option) return &o;
      return nullptr;
    };
    const auto reload = [&] {
      names_.clear();
      const std::string section(feature);
      if (FAILED(model_.GetOptionList(section.c_str(), &names_))) names_.clear();
    };
    if (names_.empty()) reload();
    const CModelOption* found = find();
    // names_ does not record its feature, so a miss may only mean that it holds another feature's
    // list; it is read again for this feature before giving up.
    if (!found && !names_.empty()) {
      reload();
      found = find();
    }
    if (!found) names_.clear();
    text = found ? found->strValue : std::string();
  }
  return platform::to_utf8(EscapeTemplateValue(CutAccelerator(platform::mb_to_wide(text))));
}

// Looks in the page start template for the entry named after the current option and there for the
// item named after the attribute. Only the first entry of that name is searched; without a hit the
// fallback at the end applies.
std::string CapsWriter::media_attribute(std::string_view attribute) const {
  if (const auto& begin_page = psrender_state().begin_page) {
    for (const CmdTemplateEntry& entry : cmd_entries(*begin_page)) {
      if (entry.szName != current_option_) continue;
      for (const CmdTemplateItem& item : cmd_items(entry)) {
        if (item.szName != attribute) continue;
        // The cut comes first, and each pair of backslashes then turns into CR LF, also two
        // characters, so the text stays within the limit.
        std::string text = item.szText.substr(0, kMaxAttributeChars);
        for (size_t at = text.find("\\\\"); at != std::string::npos; at = text.find("\\\\", at + 2))
          text.replace(at, 2, "\r\n");
        return text;
      }
      break;
    }
  }
  return attribute == "Weight" ? "Undefined" : "None";
}

// A parameter without a range counts as all zeros. The two user paper sizes are converted: 8500
// gives (8500 * 254 + 500) / 1000 = 2159, times 100 is "215900".
std::string CapsWriter::parameter_value(std::string_view name, std::string_view which) const {
  ParamRange range;
  int32_t found = 0;
  const std::string key(name);
  if (FAILED(model_.GetNumericRange(key.c_str(), &range, &found)) || !found) range = ParamRange{};
  int64_t v = begins(which, "DefaultValue") ? range.nDefault
              : begins(which, "MinValue")   ? range.nMin
              : begins(which, "MaxValue")   ? range.nMax
                                            : 0;
  // Thousandths of an inch to micrometres, to the nearest tenth of a
  // millimetre.
  if (name == "UserPaper_Width" || name == "UserPaper_Length") v = (v * 254 + 500) / 1000 * 100;
  return number_text(v);
}

// Matches the paper record by the name of the current option, so it gives a size only once a block
// has started an option.
std::string CapsWriter::paper_size(bool width) const {
  if (papers_) {
    for (const PaperRecord& r : *papers_)
      if (r.strName == current_option_) return number_text(int64_t(width ? r.nWidth : r.nHeight) * 10);
  }
  return "0";
}

// Gives the text for one placeholder, chosen by the beginning of its name. An empty value may be
// intended: feature names only load their option list here, and option_block_step then supplies
// the option's name.
int CapsWriter::EvaluateCapsPlaceholder(std::string_view text, std::string& value) {
  value.clear();
  if (!begins(text, "%s{")) return 1;
  const auto p = parse_placeholder(text);
  if (!p) return 0;
  // A part longer than its 31 characters would not fit the printer's
  // buffers: the whole item is left out rather than written with a cut name.
  if (p->name.size() > kCapsPlaceholderPartChars || p->argument.size() > kCapsPlaceholderPartChars ||
      p->third.size() > kCapsPlaceholderPartChars) {
    too_long_ = true;
    return 0;
  }
  const auto set = [&](std::string v, int result) {
    // A value too long for the buffer becomes empty rather than cut.
    if (v.size() >= kCapsValueBytes) {
      value.clear();
      return 0;
    }
    value = std::move(v);
    return result;
  };
  const auto load = [&](std::string_view feature, int loaded_result) {
    if (!options_.empty()) return 0;
    // Only the plain form "%s{NAME(ARGUMENT)}" loads a list; one with a third part does not.
    if (!p->closed_after_argument) return 0;
    load_options(feature);
    return loaded_result;
  };
  const std::string_view name = p->name, arg = p->argument;
  if (begins(name, "NS")) {
    // "w3xsi" must stand before "w3xs": arguments are matched by their beginning, so the shorter
    // word would catch both.
    static constexpr std::pair<std::string_view, NsToken> kTokens[] = {
        {"mspsk", NsToken::Keywords}, {"mspsf", NsToken::Framework}, {"w3xsi", NsToken::SchemaInstance},
        {"w3xs", NsToken::Schema},    {"zqpsd", NsToken::Devmode},
    };
    if (begins(arg, "zqpse")) return set("zq:", 1);
    for (const auto& [word, token] : kTokens) {
      if (!begins(arg, word)) continue;
      const auto& prefix = prefixes_[size_t(token)];
      return set(prefix ? platform::to_utf8(*prefix) : std::string(), 1);
    }
    return 1;
  }
  if (begins(name, "PaperSize")) {
    if (begins(arg, "SizeWidth")) return set(paper_size(true), 1);
    if (begins(arg, "SizeHeight")) return set(paper_size(false), 1);
    load(name, 0);
    return 0;
  }
  if (begins(name, "PD")) return set(parameter_value(arg, p->third), 1);
  if (tray_column(name)) {
    if (options_.empty() && p->closed_after_argument) set_tray_values(name);
    return 0;
  }
  if (begins(name, "ImageableSize")) {
    static constexpr std::string_view kValues[] = {"ImageableSizeWidth", "ImageableSizeHeight", "OriginWidth",
                                                   "OriginHeight",       "ExtentWidth",         "ExtentHeight"};
    for (std::string_view v : kValues)
      if (begins(arg, v)) return set(imageable_value(printer_, arg), 1);
    return 0;
  }
  if (begins(name, "DN")) {
    // With no current option and no complete third part there is no option name to look up.
    if (current_display_.empty() && !p->third_closed) return 0;
    return set(display_text(arg, p->third), 1);
  }
  if (begins(name, "MediaType")) {
    if (begins(arg, "PJLValue")) return load(name, 1);
    return set(media_attribute(arg), 1);
  }
  // Any name not handled above is taken as a feature of the model. "UI" is excepted, as it marks
  // the head of a numbered group.
  if (!begins(name, "UI")) load(name, 0);
  return 0;
}

HRESULT WriteCapabilities(platform::xml::Document* capabilities, HANDLE printer) {
  if (!capabilities) return E_POINTER;
  const PsrenderState& st = psrender_state();
  // S_FALSE tells the caller that nothing was written, without making it an error.
  if (!st.ready()) return S_FALSE;
  return xd_guard([&]() -> HRESULT {
    CModelData model;
    // Without the model data the private capabilities cannot be told: the
    // document stays as it was.
    if (!model.IsFileOpen()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    CXDPrintCapsDoc doc(*capabilities);
    NamespacePrefixTable prefixes;
    // The prefixes must be collected before the head is written and the writer is made, as both
    // take them from this table.
    CollectNamespacePrefixes(doc, prefixes);
    auto stream = capabilities->stream();
    if (!stream) return stream.error().code;
    if (HRESULT hr = SpliceDocumentHead(prefixes, *capabilities, stream->get(), "PrintCapabilities"); hr != S_OK) return hr;
    CapsWriter writer(model, printer, prefixes, stream->get());
    if (HRESULT hr = writer.WriteEntries(cmd_entries(*st.start_command)); hr != S_OK) return hr;
    static constexpr std::string_view kClosing = "</psf:PrintCapabilities>";
    // A failed entry returns earlier, so the closing tag is written only after every entry went
    // through.
    ULONG written = 0;
    return (*stream)->Write(kClosing.data(), ULONG(kClosing.size()), &written);
  });
}
