/*
 * Lays a Document out as the bytes of a binary file. Everything goes into one growing Buffer,
 * where places are known by their offset from the start; records are reserved first, filled with
 * zeros, and patched once the offsets they refer to are known. Model and command documents become
 * a chain of sections followed by a manifest, while constraints become a header, rule records and
 * pools shared by the rules. Field lengths and most counts are not checked here, so a document
 * must already keep its limits when it reaches write_document.
 */
#include "write.h"

#include "layouts.h"

#include <common/records/cmd_records.h>
#include <common/records/constraint_records.h>
#include <common/records/vpd_records.h>

#include <cstring>

namespace vpdc {
namespace {

// Places are kept as offsets, not pointers, because growing the vector may move its storage. That
// is also why put32(at, ansi(s)) works: the string is appended first, and put32 takes the address
// afterwards.
class Buffer {
 public:
  std::vector<uint8_t> bytes;

  uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }
  // Appends n zero bytes and returns where they begin. Callers count on the zeros as string
  // terminators, padding of short names and null links.
  uint32_t reserve(size_t n) {
    const uint32_t at = size();
    // Offsets are 32-bit, so the new size is tested before the buffer grows.
    if (bytes.size() + n > 0xFFFFFFFFull) throw CompileError("the file would pass 4 GiB");
    bytes.resize(bytes.size() + n, 0);
    return at;
  }
  void put32(uint32_t at, uint32_t v) { store_le<uint32_t>(&bytes[at], v); }
  void put16(uint32_t at, uint16_t v) { store_le<uint16_t>(&bytes[at], v); }
  // Copies no terminator and checks no length: the text must fit its field, or it runs into what
  // follows.
  void put_fixed(uint32_t at, const std::string& s) { std::memcpy(&bytes[at], s.data(), s.size()); }
  uint32_t ansi(const std::string& s) {
    const uint32_t at = reserve(s.size() + 1);
    put_fixed(at, s);
    return at;
  }
  uint32_t wide(const std::u16string& s) {
    // UTF-16 strings start at an even offset: after 7 bytes one is added, and the text "ab" takes
    // bytes 8 to 13 with its terminator.
    if (size() % 2) reserve(1);
    const uint32_t at = reserve(2 * (s.size() + 1));
    for (size_t i = 0; i < s.size(); ++i) put16(at + 2 * static_cast<uint32_t>(i), s[i]);
    return at;
  }
  uint32_t raw(const std::string& s) {
    const uint32_t at = reserve(s.size());
    put_fixed(at, s);
    return at;
  }
};

// Text items at base, strings behind them; returns the item offsets. Model
// data text items also carry the ANSI twin of their text, which the driver's
// narrow readers take as the item's label.
std::vector<uint32_t> write_text_items(Buffer& b, const std::vector<TextItem>& texts, bool narrow_labels) {
  std::vector<uint32_t> at;
  const uint32_t base = b.reserve(texts.size() * sizeof(VpdTextItem));
  for (size_t i = 0; i < texts.size(); ++i) {
    const uint32_t item = base + static_cast<uint32_t>(i * sizeof(VpdTextItem));
    at.push_back(item);
    // Links each item to the next; the last keeps 0.
    if (i + 1 < texts.size()) b.put32(item + 12, item + sizeof(VpdTextItem));
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    // An item's slots are the keyword at 0, the narrow label at 4, the wide text at 8 and the next
    // item at 12. The strings land behind the whole item block, which is already reserved.
    b.put32(at[i] + 0, b.ansi(texts[i].keyword));
    b.put32(at[i] + 8, b.wide(texts[i].text));
    // An empty text leaves the label slot 0 instead of pointing at an empty string.
    if (narrow_labels && !texts[i].text.empty()) b.put32(at[i] + 4, b.ansi(narrow_label(texts[i].text)));
  }
  return at;
}

// A table head and the key/value rows it points at; returns the head's offset.
template <class Head>
uint32_t write_rows(Buffer& b, const std::vector<Row>& rows, size_t row_size) {
  const uint32_t head = b.reserve(sizeof(Head));
  const uint32_t first = b.reserve(rows.size() * row_size);
  b.put32(head + offsetof(Head, dwRows), static_cast<uint32_t>(rows.size()));
  // With no rows this is still set, to the offset just behind the head.
  b.put32(head + offsetof(Head, dwFirstRow), first);
  for (size_t i = 0; i < rows.size(); ++i) {
    const uint32_t row = first + static_cast<uint32_t>(i * row_size);
    b.put_fixed(row, rows[i].key);
    // The key has the first 32 bytes of a row and the value has the rest, so a row_size of 64
    // leaves 32 for the value.
    b.put_fixed(row + 32, rows[i].value);
  }
  return head;
}

// Fills 48 bytes that the caller has reserved: nine blocks in bytes 0 to 35, then min, max and
// default.
void write_range(Buffer& b, uint32_t at, const RangeRecord& r) {
  for (int i = 0; i < 9; ++i) b.put32(at + 4 * i, static_cast<uint32_t>(r.blocks[i]));
  b.put32(at + 36, static_cast<uint32_t>(r.min));
  b.put32(at + 40, static_cast<uint32_t>(r.max));
  b.put32(at + 44, static_cast<uint32_t>(r.def));
}

// Writes the range record, four class blocks of varying length and two tails back to back. No
// offsets are stored, so a reader has to step through them by the counts, and the order must not
// change.
void write_edit_rule(Buffer& b, const Section& sec) {
  write_range(b, b.reserve(sizeof(VpdRangeRecord)), sec.range);
  for (int c = 0; c < 4; ++c) {
    const ClassBlock& block = sec.rule.classes[c];
    const uint32_t head = b.reserve(sizeof(VpdEditRuleBlockHead));
    b.put32(head, static_cast<uint32_t>(block.code));
    // Class 2 is counted in two-byte units, the others in bytes: 10 bytes of data give 5 there and
    // 10 elsewhere.
    b.put32(head + 4, static_cast<uint32_t>(c == 2 ? block.data.size() / 2 : block.data.size()));
    b.raw(block.data);
  }
  // Both tails are reserved as one piece; the second starts 20 bytes in, after five 32-bit values.
  const uint32_t tail = b.reserve(2 * sizeof(VpdEditRuleTail));
  for (int i = 0; i < 5; ++i) {
    b.put32(tail + 4 * i, static_cast<uint32_t>(sec.rule.check[i]));
    b.put32(tail + 20 + 4 * i, static_cast<uint32_t>(sec.rule.length_check[i]));
  }
}

// Writes the fixed-size entries as one block, with their strings and pair rows behind it.
// sec.param must name a known layout, and an entry's fields must run parallel to layout.fields, as
// one index serves both.
std::vector<uint32_t> write_entries(Buffer& b, const Section& sec) {
  const Layout& layout = *find_layout(sec.param);
  std::vector<uint32_t> at;
  const uint32_t base = b.reserve(sec.entries.size() * size_t{layout.size});
  for (size_t i = 0; i < sec.entries.size(); ++i) at.push_back(base + static_cast<uint32_t>(i * layout.size));
  // 0 means that the layout has no narrow label slot; label serves as an index only when there is
  // one.
  const uint32_t narrow_at = narrow_label_offset(layout);
  const int label = label_field(layout);
  for (size_t i = 0; i < sec.entries.size(); ++i) {
    if (narrow_at && sec.entries[i].fields[label].present && !sec.entries[i].fields[label].wide.empty())
      b.put32(at[i] + narrow_at, b.ansi(narrow_label(sec.entries[i].fields[label].wide)));
    for (size_t f = 0; f < layout.fields.size(); ++f) {
      const Field& field = layout.fields[f];
      const FieldValue& v = sec.entries[i].fields[f];
      // An absent field keeps its zeros, which for a reference means a null offset.
      if (!v.present) continue;
      const uint32_t where = at[i] + field.offset;
      switch (field.type) {
        case FieldType::AnsiRef: b.put32(where, b.ansi(v.bytes)); break;
        case FieldType::WideRef: b.put32(where, b.wide(v.wide)); break;
        case FieldType::I32: b.put32(where, static_cast<uint32_t>(v.number)); break;
        case FieldType::I16: b.put16(where, static_cast<uint16_t>(v.number)); break;
        case FieldType::U8: b.bytes[where] = static_cast<uint8_t>(v.number); break;
        case FieldType::Chars: b.put_fixed(where, v.bytes); break;
        case FieldType::Words: {
          std::string error;
          // A text that does not parse gives an empty list here, and the field stays zero.
          const auto words = parse_words(v.bytes, field.size / 4, error).value_or(std::vector<int32_t>{});
          for (size_t w = 0; w < words.size(); ++w) b.put32(where + 4 * static_cast<uint32_t>(w), static_cast<uint32_t>(words[w]));
          break;
        }
        case FieldType::Pairs: {
          std::string error;
          const auto pairs = parse_pairs(v.bytes, error).value_or(PairList{});
          // A row has 16 bytes for each half of a pair, so 3 pairs take 96 bytes. The field itself
          // holds only the count and the offset of the rows.
          const uint32_t rows = b.reserve(pairs.size() * 32);
          for (size_t p = 0; p < pairs.size(); ++p) {
            b.put_fixed(rows + 32 * static_cast<uint32_t>(p), pairs[p].first);
            b.put_fixed(rows + 32 * static_cast<uint32_t>(p) + 16, pairs[p].second);
          }
          b.put32(where, static_cast<uint32_t>(pairs.size()));
          b.put32(where + 4, rows);
          break;
        }
      }
    }
  }
  return at;
}

// Entry records laid out like the command file's ({name, row count, first
// row}), each with its 64-byte name/value rows.
std::vector<uint32_t> write_named_tables(Buffer& b, const Section& sec) {
  std::vector<uint32_t> at;
  const uint32_t base = b.reserve(sec.templates.size() * sizeof(CmdEntryRecord));
  for (size_t e = 0; e < sec.templates.size(); ++e) {
    const uint32_t entry = base + static_cast<uint32_t>(e * sizeof(CmdEntryRecord));
    at.push_back(entry);
    std::vector<Row> rows;
    for (const auto& item : sec.templates[e].items) rows.push_back({item.name, item.text});
    b.put_fixed(entry, sec.templates[e].name);
    b.put32(entry + offsetof(CmdEntryRecord, dwItems), static_cast<uint32_t>(rows.size()));
    const uint32_t first = b.reserve(rows.size() * sizeof(CmdValueRow));
    for (size_t i = 0; i < rows.size(); ++i) {
      b.put_fixed(first + static_cast<uint32_t>(i * sizeof(CmdValueRow)), rows[i].key);
      b.put_fixed(first + static_cast<uint32_t>(i * sizeof(CmdValueRow)) + 32, rows[i].value);
    }
    // An entry without rows gets 0, although first holds an offset even then.
    b.put32(entry + offsetof(CmdEntryRecord, dwFirstItem), rows.empty() ? 0 : first);
  }
  return at;
}

// start must be the end of the buffer at the time of the call, because the header is reserved
// there and the returned offset is not used. The parts follow in a fixed order: header and info,
// rule record if there is one, index, items.
void write_model_section(Buffer& b, const Section& sec, uint32_t start) {
  b.reserve(sizeof(VpdSectionHeader) + sizeof(VpdSectionInfo));
  b.put_fixed(start, sec.name);
  if (sec.kind == Kind::Range) write_range(b, b.reserve(sizeof(VpdRangeRecord)), sec.range);
  if (sec.kind == Kind::EditRule) write_edit_rule(b, sec);
  const size_t count = item_count(sec);
  // Reserved before the items are written, so item_count must allow for as many slots as there are
  // offsets to store; a table stores one, that of its head.
  const uint32_t index = b.reserve(count * 4);
  std::vector<uint32_t> items;
  if (sec.kind == Kind::Entries) {
    items = write_entries(b, sec);
  } else if (sec.kind == Kind::Table) {
    items.push_back(write_rows<VpdTableHead>(b, sec.rows, sec.param));
  } else if (sec.kind == Kind::NamedTables) {
    items = write_named_tables(b, sec);
  } else {
    // Range and edit rule sections come here too, so their texts follow the record written above.
    items = write_text_items(b, sec.texts, true);
  }
  for (size_t i = 0; i < items.size(); ++i) b.put32(index + 4 * static_cast<uint32_t>(i), items[i]);
  b.put32(start + offsetof(VpdSectionHeader, dwFirstItem), items.empty() ? 0 : items[0]);
  b.put32(start + kVpdSectionInfoAt, static_cast<uint32_t>(count));
  // A negative default_item means none and is stored as 0; at() throws if the number is past the
  // last item.
  b.put32(start + kVpdSectionInfoAt + 4, sec.default_item >= 0 ? items.at(sec.default_item) : 0);
  b.put32(start + kVpdSectionInfoAt + 8, index);
}

// Works like the model section, with start again at the buffer's end, but has no rule record and
// no default item: the info gets the count and the index offset.
void write_command_section(Buffer& b, const Section& sec, uint32_t start) {
  b.reserve(sizeof(CmdSectionRecord) + sizeof(CmdSectionInfo));
  b.put_fixed(start, sec.name);
  const size_t count = item_count(sec);
  const uint32_t index = b.reserve(count * 4);
  std::vector<uint32_t> items;
  if (sec.kind == Kind::Values) {
    items.push_back(write_rows<CmdValueHead>(b, sec.rows, sizeof(CmdValueRow)));
  } else if (sec.kind == Kind::Templates) {
    const uint32_t base = b.reserve(sec.templates.size() * sizeof(CmdEntryRecord));
    // Item offsets are kept for each template because the texts are written in a second pass,
    // behind all the entry and item records.
    std::vector<std::vector<uint32_t>> item_at(sec.templates.size());
    for (size_t e = 0; e < sec.templates.size(); ++e) {
      const uint32_t entry = base + static_cast<uint32_t>(e * sizeof(CmdEntryRecord));
      items.push_back(entry);
      const auto& t = sec.templates[e];
      b.put_fixed(entry, t.name);
      b.put32(entry + 32, static_cast<uint32_t>(t.items.size()));
      const uint32_t first = b.reserve(t.items.size() * sizeof(CmdItemRecord));
      for (size_t i = 0; i < t.items.size(); ++i) {
        const uint32_t item = first + static_cast<uint32_t>(i * sizeof(CmdItemRecord));
        item_at[e].push_back(item);
        b.put_fixed(item, t.items[i].name);
        // The stored length counts the terminator: a text of 5 bytes gives 6.
        b.put32(item + 32, static_cast<uint32_t>(t.items[i].text.size() + 1));
        // The links stay within one template; its last item keeps 0.
        if (i + 1 < t.items.size()) b.put32(item + 40, item + sizeof(CmdItemRecord));
      }
      b.put32(entry + 36, t.items.empty() ? 0 : first);
    }
    for (size_t e = 0; e < sec.templates.size(); ++e)
      for (size_t i = 0; i < sec.templates[e].items.size(); ++i)
        b.put32(item_at[e][i] + 36, b.ansi(sec.templates[e].items[i].text));
  } else {
    items = write_text_items(b, sec.texts, false);
  }
  for (size_t i = 0; i < items.size(); ++i) b.put32(index + 4 * static_cast<uint32_t>(i), items[i]);
  b.put32(start + offsetof(CmdSectionRecord, dwFirstItem), items.empty() ? 0 : items[0]);
  b.put32(start + sizeof(CmdSectionRecord), static_cast<uint32_t>(count));
  b.put32(start + sizeof(CmdSectionRecord) + 4, index);
}

std::vector<uint8_t> write_sections(const Document& doc) {
  Buffer b;
  b.reserve(sizeof(VpdFileHeader));
  const uint32_t next_at =
      doc.format == Format::Model ? offsetof(VpdSectionHeader, dwNext) : offsetof(CmdSectionRecord, dwNext);
  std::vector<uint32_t> starts;
  for (const auto& sec : doc.sections) {
    const uint32_t start = b.size();
    // A section's length is known only once it is written, so each link is set when the next
    // section starts.
    if (!starts.empty()) b.put32(starts.back() + next_at, start);
    starts.push_back(start);
    if (doc.format == Format::Model) write_model_section(b, sec, start);
    else write_command_section(b, sec, start);
  }
  const uint32_t chain_end = b.size();
  // The last section links to the end of the chain, not to 0. The manifest begins at that same
  // offset, as nothing is reserved in between.
  if (!starts.empty()) b.put32(starts.back() + next_at, chain_end);
  b.put32(0, chain_end);
  b.put32(4, chain_end);
  // 16 bytes of head and 12 for each section, so 3 sections take 52.
  const uint32_t manifest = b.reserve(16 + 12 * doc.sections.size());
  std::memcpy(&b.bytes[manifest], kManifestMagic, 4);
  b.put32(manifest + 4, kManifestVersion);
  b.put32(manifest + 8, doc.format == Format::Model ? kManifestModel : kManifestCommands);
  b.put32(manifest + 12, static_cast<uint32_t>(doc.sections.size()));
  for (size_t i = 0; i < doc.sections.size(); ++i) {
    const uint32_t at = manifest + 16 + 12 * static_cast<uint32_t>(i);
    b.put32(at, starts[i]);
    // The enum's numeric value goes into the file, so renumbering the kinds would change the
    // format.
    b.put32(at + 4, static_cast<uint32_t>(doc.sections[i].kind));
    b.put32(at + 8, doc.sections[i].param);
  }
  // bytes is a member of a local object, which a plain return would copy.
  return std::move(b.bytes);
}

// Fills 132 bytes: the feature from 0, the option from 64 and the operator at 128. Each text has
// room for 32 units; a longer one would run into the next field.
void put_cond(Buffer& b, uint32_t at, const CondBlock& c) {
  for (size_t i = 0; i < c.feature.size(); ++i) b.put16(at + 2 * static_cast<uint32_t>(i), c.feature[i]);
  for (size_t i = 0; i < c.option.size(); ++i) b.put16(at + 64 + 2 * static_cast<uint32_t>(i), c.option[i]);
  b.put32(at + 128, static_cast<uint32_t>(c.op));
}

std::vector<uint8_t> write_constraints(const Document& doc) {
  Buffer b;
  b.reserve(sizeof(ConstraintFileHeader));
  // The pools are sized before anything is written, so records of one type lie together and no
  // offset changes while the rules are filled in.
  size_t conds = 0, tokens = 0, actions = 0;
  for (const auto& r : doc.rules) {
    conds += r.conds.size();
    tokens += r.tokens.size();
    actions += r.actions.size();
  }
  const uint32_t rules_at = b.reserve(doc.rules.size() * sizeof(ConstraintRuleRecord));
  const uint32_t conds_at = b.reserve(conds * sizeof(ConstraintCond));
  const uint32_t tokens_at = b.reserve(tokens * 4);
  const uint32_t actions_at = b.reserve(actions * sizeof(ConstraintAction));
  // Four pairs of count and offset, 12 bytes apart; the word after each pair stays zero.
  b.put32(0, static_cast<uint32_t>(doc.rules.size()));
  b.put32(4, rules_at);
  b.put32(12, static_cast<uint32_t>(conds));
  b.put32(16, conds_at);
  b.put32(24, static_cast<uint32_t>(tokens));
  b.put32(28, tokens_at);
  b.put32(36, static_cast<uint32_t>(actions));
  b.put32(40, actions_at);
  b.put_fixed(48, doc.version_key);
  b.put_fixed(112, doc.version);
  // Cursors into the pools, carried on from rule to rule. The rule records get counts but no
  // offsets, so pool order must match rule order: if the first rule has 2 conditions, the second
  // rule's begin at the third record.
  uint32_t c = conds_at, t = tokens_at, a = actions_at;
  for (size_t i = 0; i < doc.rules.size(); ++i) {
    const Rule& r = doc.rules[i];
    const uint32_t at = rules_at + static_cast<uint32_t>(i * sizeof(ConstraintRuleRecord));
    b.put32(at, static_cast<uint32_t>(r.kind));
    // One byte holds at most 255; a count of 256 would be stored as 0. The action count below has
    // the same limit.
    b.bytes[at + 4] = static_cast<uint8_t>(r.conds.size());
    b.put32(at + 12, static_cast<uint32_t>(r.tokens.size()));
    put_cond(b, at + 20, r.target);
    // 152 is 20 plus the 132 bytes of the target block, and the action count at 284 follows the
    // value block in the same way.
    put_cond(b, at + 152, r.value);
    b.bytes[at + 284] = static_cast<uint8_t>(r.actions.size());
    for (const auto& cond : r.conds) {
      put_cond(b, c, cond);
      c += sizeof(ConstraintCond);
    }
    for (int32_t tok : r.tokens) {
      b.put32(t, static_cast<uint32_t>(tok));
      t += 4;
    }
    for (const auto& act : r.actions) {
      b.put32(a, static_cast<uint32_t>(act.code));
      b.put32(a + 4, static_cast<uint32_t>(act.arg));
      a += sizeof(ConstraintAction);
    }
  }
  return std::move(b.bytes);
}

}  // namespace

std::vector<uint8_t> write_document(const Document& doc) {
  // Model and command documents share write_sections, which treats whatever is not Model as
  // commands.
  return doc.format == Format::Constraints ? write_constraints(doc) : write_sections(doc);
}

}  // namespace vpdc
