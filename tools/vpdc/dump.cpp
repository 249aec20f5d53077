/*
 * Reads a binary model, command or constraint file into a Document, and prints a Document as
 * source text. read_document picks the section reader or the constraint reader, checks the result,
 * then writes it out again and accepts the file only if the same bytes come back. The readers can
 * therefore pass over padding and words they do not interpret, since a difference there shows up
 * in that comparison. File contents are read through Bytes, which turns a failed bounds check into
 * a CompileError. Printing uses the Document alone and falls back to numbers, quoted text or raw
 * tokens where no shorter form fits.
 */
#include "dump.h"

#include "layouts.h"
#include "names.h"
#include "parse.h"
#include "text_codec.h"
#include "write.h"

#include <common/records/cmd_records.h>
#include <common/records/constraint_records.h>
#include <common/records/vpd_records.h>

#include <platform/byte_reader.h>

#include <cstring>
#include <functional>
#include <memory>

namespace vpdc {
namespace {

// Bounded reads of the file being dumped: the platform's ByteReader, with its
// errors thrown as the compiler reports them.
class Bytes {
 public:
  // Members are initialised in the order they are declared, so r_ gets the name before it is moved
  // into name_; swapping the declarations would hand r_ an emptied string. The data is passed as a
  // span, so the vector must outlive this object.
  Bytes(const std::vector<uint8_t>& d, std::string name) : r_(std::span(d), name), name_(std::move(name)) {}

  [[noreturn]] void fail(const std::string& what) const { throw CompileError(name_ + ": " + what); }
  uint32_t size() const { return static_cast<uint32_t>(r_.size()); }
  // Checks a range and discards the bytes, so that a record cut short is reported as a whole and
  // not by one of its fields.
  void need(uint64_t at, uint64_t n, const char* what) const { take(r_.bytes_at(at, n, what)); }
  // With 64-bit offsets, a caller's widened sum beyond 4 GiB reaches the range check instead of
  // wrapping to a small offset.
  uint32_t u32(uint64_t at) const { return take(r_.le_at<uint32_t>(at, "a number")); }
  int32_t i32(uint64_t at) const { return static_cast<int32_t>(u32(at)); }
  uint16_t u16(uint64_t at) const { return take(r_.le_at<uint16_t>(at, "a number")); }
  uint8_t u8(uint64_t at) const { return take(r_.le_at<uint8_t>(at, "a byte")); }
  // Cuts the field at its first NUL; a field filled to the last byte keeps all n, since the string
  // adds its own terminator. Bytes after the NUL are dropped and left to the comparison in
  // read_document.
  std::string fixed(uint64_t at, size_t n) const {
    std::string s = raw_of(take(r_.bytes_at(at, n, "a name")));
    s.resize(std::strlen(s.c_str()));
    return s;
  }
  std::string raw(uint64_t at, size_t n) const { return raw_of(take(r_.bytes_at(at, n, "data"))); }
  std::string ansi(uint64_t at) const { return take(r_.string_at<char>(at, "a string")); }
  std::u16string wide(uint64_t at) const { return take(r_.string_at<char16_t>(at, "a string")); }
  // A count of records of size n at offset at must fit in the file.
  void fits(uint64_t at, uint64_t count, uint64_t n, const char* what) const { take(r_.array_at(at, count, n, what)); }

 private:
  // Turns a failed Result into an exception. The message goes out without name_ in front, as the
  // reader was given the name itself.
  template <class T>
  T take(Result<T> r) const {
    if (!r) throw CompileError(r.error().message);
    return std::move(*r);
  }
  static std::string raw_of(std::span<const std::byte> b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
  }

  ByteReader r_;
  std::string name_;
};

// The nine block values fill bytes 0 to 35, so min, max and default follow at 36, 40 and 44.
void read_range(const Bytes& b, uint32_t at, RangeRecord& r) {
  for (int i = 0; i < 9; ++i) r.blocks[i] = b.i32(at + 4 * i);
  r.min = b.i32(at + 36);
  r.max = b.i32(at + 40);
  r.def = b.i32(at + 44);
}

// An item holds file offsets, not text: the word at 0 leads to the ANSI keyword and the word at 8
// to the UTF-16 text. The word at 4 is not interpreted.
std::vector<TextItem> read_text_items(const Bytes& b, const std::vector<uint32_t>& at) {
  std::vector<TextItem> out;
  for (uint32_t o : at) out.push_back({b.ansi(b.u32(o)), b.wide(b.u32(o + 8))});
  return out;
}

// Returns the items' offsets in index order, which is the numbering that default_item uses.
// Checking the whole array first makes a corrupt count fail at once.
std::vector<uint32_t> read_index(const Bytes& b, uint32_t index, uint32_t count) {
  b.fits(index, count, 4, "item index");
  std::vector<uint32_t> at;
  for (uint32_t i = 0; i < count; ++i) at.push_back(b.u32(index + 4ull * i));
  return at;
}

// The kind and param come from the file's kind list. The name, count, default and index are common
// to all kinds; what follows them depends on the kind. The default is resolved last because it
// needs the item offsets.
Section read_model_section(const Bytes& b, uint32_t s, Kind kind, uint32_t param) {
  Section sec;
  sec.kind = kind;
  sec.param = param;
  sec.name = b.fixed(s, 32);
  const int32_t count = b.i32(s + kVpdSectionInfoAt);
  const uint32_t def = b.u32(s + kVpdSectionInfoAt + 4);
  // Tested while still signed; the cast below would turn -1 into over four billion items.
  if (count < 0) b.fail("section " + sec.name + " has a negative count");
  const auto items = read_index(b, b.u32(s + kVpdSectionInfoAt + 8), static_cast<uint32_t>(count));
  uint64_t at = s + kVpdRangeAt;
  switch (kind) {
    case Kind::EditRule: {
      read_range(b, static_cast<uint32_t>(at), sec.range);
      at += sizeof(VpdRangeRecord);
      for (int c = 0; c < 4; ++c) {
        sec.rule.classes[c].code = b.i32(at);
        // Class blocks vary in length, so at has to move past each one to find the next. The third
        // stores two bytes per unit: a count of 5 means 10 bytes of data and a block of 18. The
        // count is widened first so that doubling cannot wrap.
        const uint64_t n = uint64_t{b.u32(at + 4)} * (c == 2 ? 2 : 1);
        sec.rule.classes[c].data = b.raw(at + 8, n);
        at += 8 + n;
      }
      // Two runs of five numbers follow the last class block, the second starting 20 bytes after
      // the first.
      for (int i = 0; i < 5; ++i) {
        sec.rule.check[i] = b.i32(at + 4 * i);
        sec.rule.length_check[i] = b.i32(at + 20 + 4 * i);
      }
      sec.texts = read_text_items(b, items);
      break;
    }
    case Kind::Range:
      read_range(b, static_cast<uint32_t>(at), sec.range);
      sec.texts = read_text_items(b, items);
      break;
    case Kind::Texts:
      sec.texts = read_text_items(b, items);
      break;
    case Kind::Table: {
      // A table's index has a single item, the head, which holds the row count at 0 and the offset
      // of the first row at 8.
      if (items.size() != 1) b.fail("table " + sec.name + " has " + std::to_string(items.size()) + " items");
      // A row is a 32-byte key and a value in the rest: 32 bytes of value in a 64-byte row, 256 in
      // a 288-byte one. The check also keeps param - 32 from wrapping.
      if (param != 64 && param != 288) b.fail("table " + sec.name + " has rows of " + std::to_string(param) + " bytes");
      const uint32_t rows = b.u32(items[0]), first = b.u32(items[0] + 8);
      b.fits(first, rows, param, "table rows");
      for (uint32_t i = 0; i < rows; ++i)
        sec.rows.push_back({b.fixed(first + uint64_t{i} * param, 32), b.fixed(first + uint64_t{i} * param + 32, param - 32)});
      break;
    }
    case Kind::NamedTables:
      // Each item is a small table of its own: a 32-byte name, the row count at 32 and the offset
      // of its rows at 36.
      for (uint32_t o : items) {
        TemplateEntry e;
        e.name = b.fixed(o, 32);
        const uint32_t n = b.u32(o + 32), first = b.u32(o + 36);
        b.fits(first, n, 64, "named table rows");
        for (uint32_t i = 0; i < n; ++i) e.items.push_back({b.fixed(first + 64ull * i, 32), b.fixed(first + 64ull * i + 32, 32)});
        sec.templates.push_back(std::move(e));
      }
      break;
    case Kind::Entries: {
      const Layout* layout = find_layout(param);
      if (!layout) b.fail("section " + sec.name + " has an unknown entry layout " + std::to_string(param));
      for (uint32_t o : items) {
        b.need(o, layout->size, "an entry");
        Entry e;
        for (const Field& f : layout->fields) {
          FieldValue v;
          const uint64_t where = uint64_t{o} + f.offset;
          switch (f.type) {
            case FieldType::AnsiRef:
              // Offset 0 means there is no text. A reference to an empty string is still present,
              // and so differs from an absent one.
              if (const uint32_t p = b.u32(where)) v = {true, 0, b.ansi(p), {}};
              break;
            case FieldType::WideRef:
              if (const uint32_t p = b.u32(where)) v = {true, 0, {}, b.wide(p)};
              break;
            // A zero number counts as absent, like an empty fixed text, and is left out when
            // printed.
            case FieldType::I32: v.number = b.i32(where); v.present = v.number != 0; break;
            // Read without a sign: stored 0xFFFF becomes 65535, not -1.
            case FieldType::I16: v.number = b.u16(where); v.present = v.number != 0; break;
            case FieldType::U8: v.number = b.u8(where); v.present = v.number != 0; break;
            case FieldType::Chars: v.bytes = b.fixed(where, f.size); v.present = !v.bytes.empty(); break;
            case FieldType::Words: {
              std::vector<int32_t> words;
              for (uint32_t w = 0; w < f.size / 4; ++w) words.push_back(b.i32(where + 4ull * w));
              v.bytes = words_text(words);
              v.present = !v.bytes.empty();
              break;
            }
            case FieldType::Pairs: {
              const uint32_t count = b.u32(where), rows = b.u32(where + 4);
              b.fits(rows, count, 32, "machine pairs");
              PairList pairs;
              for (uint32_t p = 0; p < count; ++p)
                pairs.emplace_back(b.fixed(rows + uint64_t{p} * 32, 16), b.fixed(rows + uint64_t{p} * 32 + 16, 16));
              std::string error;
              // The pairs are parsed back from their own text, so names that the notation cannot
              // carry stop the dump here instead of giving text that does not parse.
              if (!parse_pairs(pairs_text(pairs), error)) b.fail("section " + sec.name + ": " + error);
              v.bytes = pairs_text(pairs);
              v.present = count != 0;
              break;
            }
          }
          // Absent fields are pushed too, because printing finds a value by its field's position
          // in the layout.
          e.fields.push_back(std::move(v));
        }
        sec.entries.push_back(std::move(e));
      }
      break;
    }
    default:
      b.fail("section " + sec.name + " has a kind that model data files do not have");
  }
  // The file stores the default as an item's offset, with 0 for none. For items at 400, 440 and
  // 480, a default of 440 becomes index 1; an offset that matches no item is an error.
  if (def != 0) {
    for (size_t i = 0; i < items.size() && sec.default_item < 0; ++i)
      if (items[i] == def) sec.default_item = static_cast<int>(i);
    if (sec.default_item < 0) b.fail("the default of section " + sec.name + " is none of its items");
  }
  return sec;
}

// Unlike in a model section, the count and index come straight after the section record, the count
// is unsigned and no default is read.
Section read_command_section(const Bytes& b, uint32_t s, Kind kind) {
  Section sec;
  sec.kind = kind;
  sec.name = b.fixed(s, 32);
  const uint32_t count = b.u32(s + sizeof(CmdSectionRecord));
  const auto items = read_index(b, b.u32(s + sizeof(CmdSectionRecord) + 4), count);
  switch (kind) {
    case Kind::Texts:
      sec.texts = read_text_items(b, items);
      break;
    case Kind::Values: {
      if (items.size() != 1) b.fail("value section " + sec.name + " has " + std::to_string(items.size()) + " items");
      // This head keeps the offset of its rows at 4, where a model table has it at 8.
      const uint32_t rows = b.u32(items[0]), first = b.u32(items[0] + 4);
      b.fits(first, rows, 64, "value rows");
      for (uint32_t i = 0; i < rows; ++i) sec.rows.push_back({b.fixed(first + 64ull * i, 32), b.fixed(first + 64ull * i + 32, 32)});
      break;
    }
    case Kind::Templates:
      for (uint32_t o : items) {
        TemplateEntry e;
        e.name = b.fixed(o, 32);
        const uint32_t n = b.u32(o + 32);
        // The items form a chain and need not lie side by side, so this only shows that the file
        // is big enough for n of them. That stops an absurd count before the loop.
        b.fits(0, n, sizeof(CmdItemRecord), "entry items");
        uint32_t at = b.u32(o + 36);
        for (uint32_t i = 0; i < n; ++i) {
          TemplateItem item;
          item.name = b.fixed(at, 32);
          const uint32_t length = b.u32(at + 32);
          // The stored length includes the NUL: 6 means five bytes of text. Zero would make length
          // - 1 wrap.
          if (length == 0) b.fail("item " + item.name + " has no text");
          item.text = b.raw(b.u32(at + 36), length - 1);
          e.items.push_back(std::move(item));
          const uint32_t next = b.u32(at + 40);
          // Each link must lead further into the file, so a chain cannot loop. The link of the
          // last item is not tested here.
          if (i + 1 < n && next <= at) b.fail("the items of entry " + e.name + " go back");
          at = next;
        }
        sec.templates.push_back(std::move(e));
      }
      break;
    default:
      b.fail("section " + sec.name + " has a kind that command files do not have");
  }
  return sec;
}

// The file's first word leads to the kind list: magic, version, format and count in 16 bytes, then
// 12 bytes per section with its offset, kind and param. Sections keep the order of this list.
Document read_sections(const Bytes& b) {
  const uint32_t manifest = b.u32(0);
  if (b.raw(manifest, 4) != std::string(kManifestMagic, 4)) b.fail("not a file vpdc wrote (no section kind list)");
  if (b.u32(manifest + 4) != kManifestVersion) b.fail("written by another vpdc version");
  Document doc;
  const uint32_t format = b.u32(manifest + 8);
  if (format == kManifestModel) doc.format = Format::Model;
  else if (format == kManifestCommands) doc.format = Format::Commands;
  else b.fail("unknown format in the section kind list");
  const uint32_t count = b.u32(manifest + 12);
  b.fits(manifest + 16ull, count, 12, "section kind list");
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t m = manifest + 16ull + 12ull * i;
    const uint32_t at = b.u32(m);
    // The cast accepts any number; the default branches of the two section readers refuse kinds
    // that do not belong.
    const auto kind = static_cast<Kind>(b.u32(m + 4));
    const uint32_t param = b.u32(m + 8);
    doc.sections.push_back(doc.format == Format::Model ? read_model_section(b, at, kind, param)
                                                        : read_command_section(b, at, kind));
  }
  return doc;
}

// Covers 132 bytes: two names of 32 UTF-16 units each, at 0 and 64, and the operator at 128. A
// name that fills all 32 units has no NUL, hence the fixed loop bound.
CondBlock read_cond(const Bytes& b, uint64_t at) {
  CondBlock c;
  for (int i = 0; i < 32; ++i) {
    const char16_t u = b.u16(at + 2 * i);
    if (u == 0) break;
    c.feature.push_back(u);
  }
  for (int i = 0; i < 32; ++i) {
    const char16_t u = b.u16(at + 64 + 2 * i);
    if (u == 0) break;
    c.option.push_back(u);
  }
  c.op = b.i32(at + 128);
  return c;
}

// Conditions, tokens and actions lie in three pools, and a rule stores only how many of each it
// uses. The cursors c, t and a run on from rule to rule, so rules must be read in order: if the
// first takes two conditions, the second starts at the third.
Document read_constraints(const Bytes& b) {
  Document doc;
  doc.format = Format::Constraints;
  b.need(0, sizeof(ConstraintFileHeader), "the constraint header");
  const int32_t rules = b.i32(0);
  uint64_t c = b.u32(16), t = b.u32(28), a = b.u32(40);
  const uint32_t rules_at = b.u32(4);
  if (rules < 0) b.fail("negative rule count");
  b.fits(rules_at, static_cast<uint32_t>(rules), sizeof(ConstraintRuleRecord), "rules");
  doc.version_key = b.fixed(48, 64);
  doc.version = b.fixed(112, 128);
  for (int32_t i = 0; i < rules; ++i) {
    const uint64_t at = rules_at + uint64_t{sizeof(ConstraintRuleRecord)} * static_cast<uint32_t>(i);
    Rule r;
    r.kind = b.i32(at);
    const uint8_t nconds = b.u8(at + 4);
    const int32_t ntokens = b.i32(at + 12);
    if (ntokens < 0) b.fail("rule " + std::to_string(i) + " has a negative token count");
    r.target = read_cond(b, at + 20);
    r.value = read_cond(b, at + 152);
    const uint8_t nactions = b.u8(at + 284);
    for (int k = 0; k < nconds; ++k, c += sizeof(ConstraintCond)) r.conds.push_back(read_cond(b, c));
    // The token count is a 32-bit number and is checked before the loop; the condition and action
    // counts are single bytes, so at most 255.
    b.fits(t, static_cast<uint32_t>(ntokens), 4, "tokens");
    for (int k = 0; k < ntokens; ++k, t += 4) r.tokens.push_back(b.i32(t));
    for (int k = 0; k < nactions; ++k, a += 8) r.actions.push_back({b.i32(a), b.i32(a + 4)});
    doc.rules.push_back(std::move(r));
  }
  return doc;
}

// ---- printing ----------------------------------------------------------------

std::string head_word(const std::string& s) { return is_plain_word(s) ? s : quote_ansi(s); }

// Leaves a word unquoted only if it is plain ASCII and not "and" or "or", which would read as
// operators inside a condition.
std::string cond_word(const std::u16string& w) {
  std::string ascii;
  for (char16_t c : w) {
    if (c >= 0x80) return quote_wide(w);
    ascii.push_back(static_cast<char>(c));
  }
  if (!is_plain_word(ascii) || ascii == "and" || ascii == "or") return quote_wide(w);
  return ascii;
}

// A code without a name is printed as its number, so unknown values are kept in the text.
std::string named(std::span<const NamedCode> table, int32_t code) {
  if (auto n = name_of(table, code)) return std::string(*n);
  return std::to_string(code);
}

// The question mark sets an operator without a name apart from ordinary words: code 42, if it has
// none, prints as ?42.
std::string comparison(int32_t op) {
  if (auto n = name_of(kComparisons, op)) return std::string(*n);
  return "?" + std::to_string(op);
}

std::string kind_word(const Section& sec) {
  return sec.kind == Kind::Table ? "table " + std::to_string(sec.param) : kind_name(sec);
}

// Entry sections take the keyword from the layout's key field. Any other kind is looked up in
// texts, so i must be a valid index there.
std::string keyword_of(const Section& sec, size_t i) {
  if (sec.kind == Kind::Entries) {
    const Layout& layout = *find_layout(sec.param);
    return sec.entries[i].fields[key_field(layout)].bytes;
  }
  return sec.texts[i].keyword;
}

// Writes the heading, the default and the range or edit rule, then goes through each item list;
// lists that the kind does not use are empty and print nothing.
void print_section(std::string& out, const Section& sec) {
  out += "\n[" + head_word(sec.name) + "] " + kind_word(sec) + "\n";
  if (sec.default_item >= 0) {
    // Keywords may repeat, and a keyword stands for the first item that has it. With keywords A,
    // B, A and default 2, the search stops at 0, so "@2" is printed. The search always ends, at
    // the latest on the default itself.
    const std::string key = keyword_of(sec, static_cast<size_t>(sec.default_item));
    size_t first = 0;
    while (keyword_of(sec, first) != key) ++first;
    out += "default: " + (first == static_cast<size_t>(sec.default_item) ? head_word(key)
                                                                          : "@" + std::to_string(sec.default_item)) + "\n";
  }
  const RangeRecord& r = sec.range;
  auto nonzero = [](const int32_t* v, int n) {
    for (int i = 0; i < n; ++i)
      if (v[i]) return true;
    return false;
  };
  if (sec.kind == Kind::Range) {
    out += "range: min=" + std::to_string(r.min) + " max=" + std::to_string(r.max) + " default=" + std::to_string(r.def) + "\n";
    if (nonzero(r.blocks, 9)) {
      out += "blocks:";
      for (int v : r.blocks) out += " " + std::to_string(v);
      out += "\n";
    }
  }
  if (sec.kind == Kind::EditRule) {
    // An edit rule splits the nine block values: the first six are codes, the seventh is the
    // length kind and the last two are the numbers printed after it. The codes line is left out
    // when all six are zero.
    if (nonzero(r.blocks, 6)) {
      out += "codes:";
      for (int i = 0; i < 6; ++i) out += " " + std::to_string(r.blocks[i]);
      out += "\n";
    }
    out += "length: " + named(kLengthKinds, r.blocks[6]) + " " + std::to_string(r.blocks[7]) + " " + std::to_string(r.blocks[8]) + "\n";
    auto bound = [](int32_t v) { return v == kNoLimit ? std::string("none") : std::to_string(v); };
    out += "value: " + bound(r.min) + " " + bound(r.max) + (r.def ? " " + std::to_string(r.def) : "") + "\n";
    for (int c = 0; c < 4; ++c) {
      const ClassBlock& block = sec.rule.classes[c];
      out += std::string(kClassNames[c]) + ": " + named(kClassCodes, block.code);
      if (!block.data.empty()) {
        // The first two classes hold ANSI bytes, the others little-endian UTF-16, so bytes 42 30
        // in hex become the unit 0x3042. The third always has an even size as read from a file; a
        // fourth of odd size is printed as raw bytes.
        if (c < 2) {
          out += " " + quote_ansi(block.data);
        } else if (block.data.size() % 2 == 0) {
          std::u16string w;
          for (size_t i = 0; i < block.data.size(); i += 2)
            w.push_back(static_cast<char16_t>(static_cast<uint8_t>(block.data[i]) | (static_cast<uint8_t>(block.data[i + 1]) << 8)));
          out += " " + quote_wide(w);
        } else {
          out += " " + quote_bytes(block.data);
        }
      }
      out += "\n";
    }
    // In both check lines only the first of the five numbers has names; the other four are printed
    // as they are.
    out += "check: " + named(kCheckTimings, sec.rule.check[0]);
    for (int i = 1; i < 5; ++i) out += " " + std::to_string(sec.rule.check[i]);
    out += "\nlength_check: " + named(kLengthChecks, sec.rule.length_check[0]);
    for (int i = 1; i < 5; ++i) out += " " + std::to_string(sec.rule.length_check[i]);
    out += "\n";
  }
  for (const auto& t : sec.texts) out += head_word(t.keyword) + " = " + quote_wide(t.text) + "\n";
  for (const auto& row : sec.rows)
    out += head_word(row.key) + " = " + (is_plain_word(row.value) ? row.value : quote_ansi(row.value)) + "\n";
  for (const auto& e : sec.templates) {
    out += "entry: " + head_word(e.name) + "\n";
    // The values of a named table are bare or ANSI-quoted, like table rows, while template text is
    // always quoted as UTF-8.
    for (const auto& item : e.items)
      out += "  " + head_word(item.name) + " = " +
             (sec.kind == Kind::NamedTables ? (is_plain_word(item.text) ? item.text : quote_ansi(item.text))
                                            : quote_utf8(item.text)) +
             "\n";
  }
  if (sec.kind == Kind::Entries) {
    const Layout& layout = *find_layout(sec.param);
    // The key and label are printed by position and the other fields as name=value, so the loop
    // below skips these two. A negative label index means the layout has no label.
    const int key = key_field(layout), label = label_field(layout);
    for (const auto& e : sec.entries) {
      if (!e.fields[key].present) throw CompileError("an entry of " + sec.name + " has no keyword");
      out += head_word(e.fields[key].bytes) + " =";
      if (label >= 0 && e.fields[label].present)
        out += " " + (layout.fields[static_cast<size_t>(label)].type == FieldType::AnsiRef
                          ? quote_ansi(e.fields[label].bytes)
                          : quote_wide(e.fields[label].wide));
      for (size_t f = 0; f < layout.fields.size(); ++f) {
        if (static_cast<int>(f) == key || static_cast<int>(f) == label || !e.fields[f].present) continue;
        const Field& field = layout.fields[f];
        const FieldValue& v = e.fields[f];
        out += " " + std::string(field.name) + "=";
        switch (field.type) {
          case FieldType::AnsiRef: case FieldType::Chars: case FieldType::Pairs: case FieldType::Words:
            out += quote_ansi(v.bytes);
            break;
          case FieldType::WideRef: out += quote_wide(v.wide); break;
          default: out += std::to_string(v.number); break;
        }
      }
      out += "\n";
    }
  }
}

// A leaf has cond >= 0, an index into the rule's conditions. Otherwise the node is an operator
// with op and both children set.
struct Node {
  int cond = -1;
  int32_t op = 0;
  std::unique_ptr<Node> l, r;
};

// The rule's tokens as an infix condition, when they are exactly what the
// parser makes of one: conditions used once each, in order, then the end.
std::string infix(const Rule& r) {
  // An empty result means that infix form cannot express the tokens, and print_rule then lists
  // conditions and tokens separately.
  if (r.tokens.empty() || r.tokens.back() != CST_TOK_END || r.conds.empty()) return {};
  std::vector<std::unique_ptr<Node>> stack;
  int next = 0;
  // Tokens are in postfix order and the closing end token is left out of the loop. For 0 1 and 2
  // or, the stack first joins 0 and 1, then joins that with 2, and the text reads "c0 and c1 or
  // c2" with each condition written out.
  for (size_t i = 0; i + 1 < r.tokens.size(); ++i) {
    const int32_t t = r.tokens[i];
    if (t == CST_TOK_AND || t == CST_TOK_OR) {
      if (stack.size() < 2) return {};
      auto n = std::make_unique<Node>();
      n->op = t;
      // The right operand was pushed last, so it comes off first; taking them the other way round
      // would swap the sides.
      n->r = std::move(stack.back());
      stack.pop_back();
      n->l = std::move(stack.back());
      stack.back() = std::move(n);
    } else {
      // Conditions must come up as 0, 1, 2 and so on, because infix text has no way to show a
      // repeated or reordered index.
      if (t != next) return {};
      auto n = std::make_unique<Node>();
      n->cond = next++;
      stack.push_back(std::move(n));
    }
  }
  // More than one tree left means an operator is missing, and a lower count means a condition is
  // never used.
  if (stack.size() != 1 || next != static_cast<int>(r.conds.size())) return {};
  auto prec = [](const Node& n) { return n.cond >= 0 ? 3 : (n.op == CST_TOK_AND ? 2 : 1); };
  std::function<std::string(const Node&)> text = [&](const Node& n) -> std::string {
    if (n.cond >= 0) {
      const CondBlock& c = r.conds[n.cond];
      return cond_word(c.feature) + " " + comparison(c.op) + " " + cond_word(c.option);
    }
    std::string left = text(*n.l), right = text(*n.r);
    if (prec(*n.l) < prec(n)) left = "(" + left + ")";
    // Equal precedence needs brackets on the right only: 0 1 2 or or prints as a or (b or c),
    // while 0 1 or 2 or prints as a or b or c. Without them both would give the same text for
    // different tokens.
    if (prec(*n.r) <= prec(n)) right = "(" + right + ")";
    return left + (n.op == CST_TOK_AND ? " and " : " or ") + right;
  };
  return text(*stack[0]);
}

// A block with both names empty and a zero operator is left out of the text altogether.
void print_block(std::string& out, const char* name, const CondBlock& b) {
  if (b.feature.empty() && b.option.empty() && b.op == 0) return;
  out += std::string(name) + ": " + cond_word(b.feature);
  if (!b.option.empty()) out += " = " + cond_word(b.option);
  if (b.op) out += " " + comparison(b.op);
  out += "\n";
}

// Conditions appear either inside a single "when" line or as separate "cond" lines followed by the
// tokens, never both ways.
void print_rule(std::string& out, const Rule& r) {
  out += "\nrule: " + named(kRuleKinds, r.kind) + "\n";
  print_block(out, "target", r.target);
  print_block(out, "value", r.value);
  const std::string when = infix(r);
  if (!when.empty()) {
    out += "when: " + when + "\n";
  } else {
    for (const auto& c : r.conds)
      out += "cond: " + cond_word(c.feature) + " " + comparison(c.op) + " " + cond_word(c.option) + "\n";
    if (!r.tokens.empty()) {
      out += "tokens:";
      for (int32_t t : r.tokens)
        out += t == CST_TOK_AND  ? " and"
               : t == CST_TOK_OR ? " or"
               : t == CST_TOK_END ? " end"
                                  : " " + std::to_string(t);
      out += "\n";
    }
  }
  for (const auto& a : r.actions) {
    // A named action prints as its name and argument; any other keeps its code after the word
    // "action".
    if (auto n = name_of(kActions, a.code)) out += std::string(*n) + ": " + std::to_string(a.arg) + "\n";
    else out += "action: " + std::to_string(a.code) + " " + std::to_string(a.arg) + "\n";
  }
}

}  // namespace

// Parses the file, checks the document and compares a fresh rewrite with the input, so a Document
// is returned only if its text can stand for the file exactly.
Document read_document(const std::vector<uint8_t>& bytes, const std::string& name) {
  // Offsets in the file have 32 bits and could not reach beyond this size.
  if (bytes.size() > 0xFFFFFFFFull) throw CompileError(name + ": larger than 4 GiB");
  Bytes b(bytes, name);
  // A section file names its kind list in its first word; any other file is
  // taken for a constraint file.
  const uint32_t first = bytes.size() >= 4 ? load_le<uint32_t>(bytes.data()) : 0;
  // In a constraint file the first word is the rule count, so the magic at that offset has to
  // decide. The size test comes before the subtraction so that it cannot wrap, and the upper bound
  // keeps all four magic bytes inside the file.
  const bool sections = first >= 8 && bytes.size() >= 4 && first <= bytes.size() - 4 &&
                         std::memcmp(&bytes[first], kManifestMagic, 4) == 0;
  Document doc = sections ? read_sections(b) : read_constraints(b);
  check_document(doc);
  // The text must stand for the very bytes of the file.
  const auto again = write_document(doc);
  if (again != bytes) {
    // If one version is merely longer, the scan stops at the end of the shorter, and that length
    // is reported as the first difference.
    size_t at = 0;
    while (at < again.size() && at < bytes.size() && again[at] == bytes[at]) ++at;
    throw CompileError(name + ": not laid out as vpdc writes it (first difference at byte " + std::to_string(at) + ")");
  }
  return doc;
}

std::string print_document(const Document& doc) {
  std::string out;
  switch (doc.format) {
    case Format::Model: out = "format: model\n"; break;
    case Format::Commands: out = "format: commands\n"; break;
    case Format::Constraints: out = "format: constraints\n"; break;
  }
  if (doc.format == Format::Constraints) {
    // The version line is written if either part is set, so an empty key with a version still
    // shows up.
    if (!doc.version_key.empty() || !doc.version.empty())
      out += "version: " + head_word(doc.version_key) + " " + quote_ansi(doc.version) + "\n";
    for (const auto& r : doc.rules) print_rule(out, r);
    return out;
  }
  for (const auto& sec : doc.sections) print_section(out, sec);
  return out;
}

}  // namespace vpdc
