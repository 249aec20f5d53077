/*
 * Turns a stored template item into ticket markup. ExpandTemplateItem joins the texts that an
 * item's list names, puts the call's namespace prefixes into them and passes the result to
 * WriteTemplateItem. That undoes the quoting, fills the placeholders through
 * ExpandValuePlaceholder and sends the finished text to the stream in one write. The prefix table
 * should have been through CollectNamespacePrefixes by then, since a token whose entry has no
 * prefix simply vanishes. A passed limit or a failed value ends the work before the write, so
 * nothing of that item has reached the stream.
 */
#include "ticket_text.h"

#include "job_call.h"

#include <print_schema_namespaces.h>

#include <platform/bstr.h>
#include <platform/utf8.h>
#include <platform/xml_chars.h>

namespace {

// Row i belongs to row i of kLookedUpTokens, so the two arrays must change together:
// CollectNamespacePrefixes walks both with one index, bounded by this array's size.
const WCHAR* const kLookedUp[] = {
    xd_namespaces::kPrintSchemaKeywords, xd_namespaces::kPrintSchemaFramework, xd_namespaces::kXmlSchemaInstance,
    xd_namespaces::kXmlSchema, xd_namespaces::kDevmode,
};
constexpr NsToken kLookedUpTokens[] = {NsToken::Keywords, NsToken::Framework, NsToken::SchemaInstance,
                                       NsToken::Schema, NsToken::Devmode};

std::u16string replace_tokens(const NamespacePrefixTable& prefixes, std::u16string_view text, bool strip) {
  std::u16string s(text);
  for (size_t t = 0; t < size_t(NsToken::Count); ++t) {
    const std::u16string_view token = kNsTokens[t];
    // With strip set the table is not read at all, which is why StripNamespacePlaceholders can
    // pass an empty one.
    const std::u16string_view by = strip || !prefixes[t] ? std::u16string_view() : *prefixes[t];
    // The search resumes behind the inserted prefix, so a prefix that held its own token could not
    // keep the loop going for ever.
    for (size_t at = s.find(token); at != std::u16string::npos; at = s.find(token, at + by.size()))
      s.replace(at, token.size(), by);
  }
  return s;
}

std::u16string replace_all(std::u16string s, std::u16string_view what, std::u16string_view by) {
  for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at + by.size()))
    s.replace(at, what.size(), by);
  return s;
}

// Whether the raw item text carries the omit marker: "/OMIT" after the
// closing quote of its quoted text (blanks between them allowed).
bool has_omit_marker(std::string_view raw) {
  size_t i = raw.empty() || raw[0] != '"' ? 0 : 1;
  for (; i < raw.size(); ++i) {
    if (raw[i] == '\\') {
      // With the loop's own step this passes four characters for \xHH and two for another escape,
      // so an escaped quote is not taken for the closing one.
      i += i + 1 < raw.size() && raw[i + 1] == 'x' ? 3 : 1;
      continue;
    }
    if (raw[i] == '"') break;
  }
  if (i >= raw.size()) return false;
  std::string_view rest = raw.substr(i + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return rest.substr(0, 5) == "/OMIT";
}

}  // namespace

HRESULT CollectNamespacePrefixes(CXDPrintSchemaDoc& doc, NamespacePrefixTable& prefixes) {
  HRESULT hr = S_OK;
  for (size_t i = 0; i < std::size(kLookedUp); ++i) {
    Bstr prefix;
    hr = doc.FindNamespacePrefix(kLookedUp[i], prefix.put());
    if (hr == S_OK && prefix) prefixes[size_t(kLookedUpTokens[i])] = std::u16string(prefix.view());
  }
  auto& corvid = prefixes[size_t(NsToken::Corvid)];
  // Must stay the prefix that CorvidDeclaration declares, or the elements written with it would
  // have an undeclared prefix.
  if (!corvid || corvid->empty()) corvid = u"zq:";
  return hr;
}

std::u16string ExpandNamespacePlaceholders(const NamespacePrefixTable& prefixes, std::u16string_view text) {
  return replace_tokens(prefixes, text, false);
}
std::u16string StripNamespacePlaceholders(std::u16string_view text) { return replace_tokens({}, text, true); }

std::string ExpandNamespacePlaceholdersUtf8(const NamespacePrefixTable& prefixes, std::string_view text) {
  return platform::to_utf8(ExpandNamespacePlaceholders(prefixes, platform::to_utf16(text)));
}

std::u16string EscapeTemplateValue(std::u16string_view text) {
  // A character XML cannot carry (a control character a setting holds) is
  // dropped: the value goes into the ticket's markup, which one such
  // character would make unreadable for every later reader.
  std::u16string s = replace_all(platform::without_non_xml_chars(text), u"&", u"&amp;");
  // The ampersand has to be replaced before these two, or the ampersands of the entities they
  // insert would be escaped again.
  s = replace_all(std::move(s), u"<", u"&lt;");
  return replace_all(std::move(s), u">", u"&gt;");
}

std::u16string CutAccelerator(std::u16string_view text) {
  // "Print(&P)..." gives "Print": what follows the accelerator goes too.
  const size_t at = text.find(u"(&");
  return std::u16string(at == std::u16string_view::npos ? text : text.substr(0, at));
}

std::string CorvidDeclaration() {
  return " xmlns:zq=\"" + platform::to_utf8(xd_namespaces::kCorvid) + "\">";
}

std::vector<std::string_view> split_names(std::string_view list) {
  // The views point into list, whose text must outlive them. "A,,B," gives A and B.
  std::vector<std::string_view> names;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (!name.empty()) names.push_back(name);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

int WriteTemplateItem(const JobCall& call, const DEVOBJ* context, void* reserved, std::string_view raw, IStream* stream) {
  if (raw.empty()) return 1;
  auto unquoted = UnquoteItemText(raw, kItemTextBytes);
  if (!unquoted) return 1;  // a text cut inside an escape is no item
  std::string_view text(*unquoted);
  // A \x00 escape has become a real NUL by now and ends the text here.
  text = text.substr(0, text.find('\0'));
  const bool omit = has_omit_marker(raw);
  std::string out;
  size_t at = 0;
  // The first "%" that does not open "%s{" ends the loop, and the rest of the text is copied as it
  // stands.
  for (size_t percent = text.find('%'); percent != std::string_view::npos && text.substr(percent, 3) == "%s{";
       percent = text.find('%', at)) {
    out.append(text.substr(at, percent - at));
    const PlaceholderValue pv = ExpandValuePlaceholder(call, context, reserved, text.substr(percent));
    std::u16string wide = platform::to_utf16(pv.value);
    wide = ExpandNamespacePlaceholders(call.prefixes, EscapeTemplateValue(wide));
    const std::string value = platform::to_utf8(wide);
    // Tested before the omit rule: a must_fail value is empty too, and the rule would report it as
    // a success. A result of 0 with an empty value alone is no failure; the placeholder then gives
    // no text.
    if (pv.must_fail || (pv.result == 0 && !value.empty())) return 0;
    if (omit && pv.value.empty()) return 1;
    if (out.size() + value.size() > kItemOutputBytes) return 0;
    out += value;
    const size_t close = text.find('}', percent);
    if (close == std::string_view::npos) return 0;
    at = close + 1;
  }
  out.append(text.substr(at));
  if (out.size() > kItemOutputBytes) return 0;
  if (stream && !out.empty()) {
    ULONG written = 0;
    // The stream's own failure shows when the ticket is read back; a write
    // cut short here would leave half an element either way.
    (void)stream->Write(out.data(), static_cast<ULONG>(out.size()), &written);
  }
  return 1;
}

int ExpandTemplateItem(const JobCall& call, const DEVOBJ* context, void* reserved, std::span<const CmdTemplateItem> items,
                       std::string_view name, IStream* stream) {
  const size_t index = FindCmdEntry(items, name);
  if (index >= items.size()) return 1;
  const std::string list = items[index].szText;  // a copy: the table stays as it is
  if (list.size() >= kMaxListBytes) return 1;
  const auto names = split_names(list);
  if (names.size() > kMaxListNames) return 1;
  std::string joined;
  for (auto n : names) {
    // A listed name without an item is skipped, and the others are still joined.
    const size_t i = FindCmdEntry(items, n);
    if (i < items.size()) joined += items[i].szText;
    if (joined.size() >= kMaxJoinBytes) return 1;
  }
  const std::string expanded = ExpandNamespacePlaceholdersUtf8(call.prefixes, joined);
  // Checked again because a prefix can be longer than the token it replaces.
  if (expanded.size() >= kMaxJoinBytes) return 1;
  return WriteTemplateItem(call, context, reserved, expanded, stream);
}
