/*
 * Cuts a ticket's XML text down to a head whose root is still open, so that the caller can append
 * elements and close it. The text is read whole into memory, split after each ">", stripped from
 * the closing root onwards, and written from the start of the output stream. The form with removal
 * first collects keys from the start-command templates and drops the elements that carry one.
 * Matching is done on plain text with the ticket's own namespace prefixes, so the prefix table has
 * to be filled beforehand.
 */
#include "ticket_splice.h"

#include "psrender_state.h"
#include "ticket_text.h"

#include <print_schema_namespaces.h>

#include <platform/utf8.h>

#include <optional>
#include <string_view>

namespace {

Error splice_error(HRESULT hr, const char* what) { return Error{hr, what}; }

// One piece of the text between two ">"; the ">" that ended it, if any.
struct Tag {
  std::string text;
  bool closed = false;
};

// Text between tags stays with the tag after it: "<a>x</a>" gives "<a" and "x</a", both closed.
// Joining the pieces and putting ">" after the closed ones restores the input; a rest without ">"
// becomes a last, unclosed piece.
std::vector<Tag> split_tags(std::string_view text) {
  std::vector<Tag> tags;
  while (!text.empty()) {
    const size_t gt = text.find('>');
    tags.push_back({std::string(text.substr(0, gt)), gt != std::string_view::npos});
    if (gt == std::string_view::npos) break;
    text.remove_prefix(gt + 1);
  }
  return tags;
}

// An empty search text counts as not found; find alone would report a match at position 0 of any
// text.
bool contains(std::string_view s, std::string_view what) { return !what.empty() && s.find(what) != std::string_view::npos; }

bool begins_after_blanks(std::string_view s, std::string_view prefix) {
  const size_t start = s.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && s.substr(start, prefix.size()) == prefix;
}

// The patterns stop after the element name, so a root with attributes matches as well. The
// placeholder is replaced by the prefix this ticket uses.
struct Patterns {
  explicit Patterns(const NamespacePrefixTable& prefixes, std::string_view root_name = "PrintTicket")
      : root(ExpandNamespacePlaceholdersUtf8(prefixes, "<%s{NS(mspsf)}" + std::string(root_name))),
        closing_root(ExpandNamespacePlaceholdersUtf8(prefixes, "</%s{NS(mspsf)}" + std::string(root_name))) {}
  std::string root;
  std::string closing_root;
};

// A root written as an empty element is opened: its "/" goes.
bool open_empty_root(Tag& tag, const Patterns& p) {
  // The ">" was split off, so the "/" of an empty element is the last character of the piece. True
  // tells the caller that the root has no content and no closing tag to wait for.
  if (!contains(tag.text, p.root) || tag.text.empty() || tag.text.back() != '/') return false;
  tag.text.pop_back();
  return true;
}

HRESULT write_tags(IStream* out, const std::vector<Tag>& tags, const Patterns& p) {
  if (!out) return E_POINTER;
  // The stream may be the one the text was read from. That works because the text was read to its
  // end before the splice and the new text is built in full before the write.
  LARGE_INTEGER zero{};
  if (HRESULT hr = out->Seek(zero, STREAM_SEEK_SET, nullptr); FAILED(hr)) return hr;
  const std::string corvid_uri = platform::to_utf8(xd_namespaces::kCorvid);
  std::string text;
  for (const Tag& tag : tags) {
    text += tag.text;
    // A root that lacks the namespace gets CorvidDeclaration in place of its ">", so that text has
    // to end the tag itself. A root that has it already just gets its ">" back, which keeps a
    // second splice from declaring it twice.
    if (contains(tag.text, p.root) && !contains(tag.text, corvid_uri)) text += CorvidDeclaration();
    else if (tag.closed) text += '>';
  }
  ULONG written = 0;
  if (HRESULT hr = out->Write(text.data(), static_cast<ULONG>(text.size()), &written); FAILED(hr)) return hr;
  ULARGE_INTEGER size{};
  size.QuadPart = text.size();
  // Cuts off what remains of a longer earlier text. The position stays behind the last byte
  // written, where the caller goes on.
  return out->SetSize(size);
}

// The order decides for a text that holds several kinds: a Feature with a Property inside counts
// as Feature, and the removal then runs to the Feature's end.
RemovalKind kind_of(std::string_view text) {
  if (contains(text, ":Feature")) return RemovalKind::Feature;
  if (contains(text, ":ParameterInit")) return RemovalKind::ParameterInit;
  if (contains(text, ":Property")) return RemovalKind::Property;
  return RemovalKind::None;
}

// The element name between the first two backslash-quote pairs of a stored
// item text, cut before a placeholder, with its closing quote.
std::optional<std::string> key_of(std::string_view text) {
  // Stored texts write a quote as two characters, backslash and quote, hence the steps of 2. A
  // text with name=\"ns:Abc%s{X}\" gives the key ns:Abc" with a plain quote at its end, and that
  // quote keeps the key from matching ns:AbcDef.
  const size_t first = text.find("\\\"");
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = text.find("\\\"", first + 2);
  if (second == std::string_view::npos) return std::nullopt;
  std::string_view name = text.substr(first + 2, second - first - 2);
  name = name.substr(0, name.find("%s{"));
  return std::string(name) + '"';
}

bool begins(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

Result<std::string> ReadTicketText(const platform::xml::Document& doc) {
  auto stream = doc.stream();
  if (!stream) return stream.error();
  LARGE_INTEGER zero{};
  if (HRESULT hr = (*stream)->Seek(zero, STREAM_SEEK_SET, nullptr); FAILED(hr))
    return splice_error(hr, "ticket text: the stream does not seek");
  const size_t limit = psrender_state().ticket_text_limit;
  std::string text;
  char buffer[65536];
  for (;;) {
    ULONG got = 0;
    if (HRESULT hr = (*stream)->Read(buffer, sizeof buffer, &got); FAILED(hr))
      return splice_error(hr, "ticket text: the stream does not read");
    if (got == 0) break;
    // Checked before appending, so the text does not grow past the limit; a text of exactly that
    // length is accepted.
    if (text.size() + got > limit)
      return Error{HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE),
                   "ticket text: longer than " + std::to_string(limit) + " bytes"};
    text.append(buffer, got);
  }
  return text;
}

// Works in two steps for each entry: gather the names that contain "PT_" from one of its items,
// then find the item each name begins and take the key from that item's text. JobName is gathered
// on every call, the others by flag.
Result<std::vector<RemovalKey>> CollectRemovalKeys(const NamespacePrefixTable& prefixes, uint32_t flags) {
  const PsrenderState& st = psrender_state();
  std::vector<RemovalKey> keys;
  if (!st.start_command) return keys;
  std::vector<std::string> pending;
  for (const auto& entry : cmd_entries(*st.start_command)) {
    const auto items = cmd_items(entry);
    std::vector<std::string> added;
    auto item_beginning = [&](std::string_view prefix) -> const CmdTemplateItem* {
      for (const auto& item : items)
        if (begins(item.szName, prefix)) return &item;
      return nullptr;
    };
    if (entry.szName == "NonUI1" && (flags & kRemoveDriverJobId)) {
      if (const auto* item = item_beginning("DriverJobId")) {
        const auto names = split_names(item->szText);
        // Just the first name of the list counts here, while the FeatureName lists below give all
        // their matching names.
        if (!names.empty() && contains(names.front(), "PT_")) added.emplace_back(names.front());
      }
    } else if (entry.szName == "JobName" || (entry.szName == "OutputMethod" && (flags & kRemoveOutputMethod)) ||
               (entry.szName == "UserAuthentication" && (flags & kRemoveUserAuthentication))) {
      if (const auto* item = item_beginning("FeatureName")) {
        if (item->szText.size() < kMaxListBytes)
          for (auto name : split_names(item->szText))
            if (contains(name, "PT_")) added.emplace_back(name);
      }
    }
    if (added.empty()) continue;
    // An entry whose names would exceed the list's capacity is passed over as a whole, not cut
    // short.
    if (pending.size() + added.size() > kMaxListNames) continue;
    pending.insert(pending.end(), added.begin(), added.end());
    size_t from = 0;
    while (!pending.empty()) {
      // The first name is searched from item 0, later ones from item 1. Each search starts there
      // afresh, so the names need not follow the order of the items.
      size_t i = from;
      for (; i < items.size(); ++i) {
        if (!begins(items[i].szName, pending.front())) continue;
        const std::string text = ExpandNamespacePlaceholdersUtf8(prefixes, items[i].szText);
        // An item that matches by name but yields no key is passed over and the search goes on.
        if (auto key = key_of(text)) {
          if (keys.size() >= kMaxRemovalKeys) return keys;
          keys.push_back({std::move(*key), kind_of(text)});
          break;
        }
      }
      // A name without an item ends this entry's search, and pending keeps it and the names behind
      // it.
      if (i >= items.size()) break;
      pending.erase(pending.begin());
      from = 1;
    }
  }
  return keys;
}

HRESULT SpliceTicketHead(const NamespacePrefixTable& prefixes, const platform::xml::Document& ticket, IStream* out) {
  return SpliceDocumentHead(prefixes, ticket, out, "PrintTicket");
}

HRESULT SpliceDocumentHead(const NamespacePrefixTable& prefixes, const platform::xml::Document& ticket, IStream* out,
                           std::string_view root_name) {
  auto text = ReadTicketText(ticket);
  if (!text) return text.error().code;
  const Patterns p(prefixes, root_name);
  std::vector<Tag> kept;
  for (Tag& tag : split_tags(*text)) {
    // The closing root and all that follows are left out, which leaves the root open for the
    // caller's elements.
    if (begins_after_blanks(tag.text, p.closing_root)) break;
    const bool opened = open_empty_root(tag, p);
    kept.push_back(std::move(tag));
    if (opened) break;
  }
  return write_tags(out, kept, p);
}

HRESULT SpliceTicketHeadWithRemoval(const NamespacePrefixTable& prefixes, const platform::xml::Document& ticket,
                                    IStream* out, uint32_t flags) {
  auto text = ReadTicketText(ticket);
  if (!text) return text.error().code;
  const Patterns p(prefixes);
  // Indexed by RemovalKind, so the order must follow that enumeration's values. The empty first
  // text stands for None, which has no closing tag to look for.
  const std::string closing[] = {
      "",
      ExpandNamespacePlaceholdersUtf8(prefixes, "</%s{NS(mspsf)}Feature"),
      ExpandNamespacePlaceholdersUtf8(prefixes, "</%s{NS(mspsf)}ParameterInit"),
      ExpandNamespacePlaceholdersUtf8(prefixes, "</%s{NS(mspsf)}Property"),
  };
  auto keys = CollectRemovalKeys(prefixes, flags);
  if (!keys) return keys.error().code;
  std::vector<Tag> tags = split_tags(*text);
  std::vector<Tag> kept;
  for (size_t i = 0; i < tags.size(); ++i) {
    Tag& tag = tags[i];
    const RemovalKey* hit = nullptr;
    for (const auto& k : *keys)
      if (contains(tag.text, k.key)) {
        hit = &k;
        break;
      }
    if (hit) {
      const std::string& end = closing[size_t(hit->kind)];
      // Drops the pieces up to and including the first closing tag of that kind: a Feature with
      // one Option loses its opening tag, both Option tags and its closing tag. If none follows,
      // the rest is dropped and the bound on i ends the loop. Kind None loses just the piece that
      // matched.
      if (hit->kind != RemovalKind::None && !contains(tag.text, end))
        while (i + 1 < tags.size() && !contains(tags[++i].text, end)) {
        }
      continue;
    }
    if (contains(tag.text, p.closing_root)) break;
    const bool opened = open_empty_root(tag, p);
    kept.push_back(std::move(tag));
    if (opened) break;
  }
  return write_tags(out, kept, p);
}
