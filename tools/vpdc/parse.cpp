/*
 * Turns the statements of one or more text sources into a single Document and stops at the first
 * mistake with a CompileError. parse_sources feeds the sources in order to one Parser, whose
 * file() reads the format line first and then sends the remaining statements either to the section
 * handlers or to the constraint handlers. Those handlers add to the last section or the last rule
 * of the document, so an opening statement has to come before its contents. A section's default is
 * resolved only when the section closes, and the rules' condition tokens are checked only after
 * the last source has been read.
 */
#include "parse.h"

#include "layouts.h"
#include "names.h"
#include "text_codec.h"

#include <common/records/constraint_records.h>

#include <platform/text.h>

#include <cerrno>
#include <cstdlib>
#include <map>

namespace vpdc {
namespace {

// Being noreturn, it lets functions such as parse_named and comparison end in a call to it without
// a return value, and lets switch cases end in it without a break.
[[noreturn]] void fail(const Location& at, const std::string& message) { throw CompileError(at, message); }

// Reads decimal, or hex after 0x, with an optional minus, and then checks the caller's range. The
// sign is taken off before the hex test, so "-0x10" gives -16. A bare "0x" is too short for the
// hex branch and fails in the decimal one, which stops at the x.
int64_t parse_int(const Token& t, int64_t min, int64_t max) {
  if (t.kind != Token::Word) fail(t.at, "expected a number");
  const std::string& s = t.text;
  // The strto functions set errno on overflow but do not clear it on success, so an old value
  // would make a good number look bad.
  errno = 0;
  char* end = nullptr;
  int64_t v = 0;
  const bool neg = !s.empty() && s[0] == '-';
  const std::string body = neg ? s.substr(1) : s;
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    const unsigned long long u = std::strtoull(body.c_str() + 2, &end, 16);
    // Hex is held to 32 bits here, before the sign is applied and before the caller's range is
    // looked at.
    if (errno || *end || u > 0xFFFFFFFFull) fail(t.at, "bad number '" + s + "'");
    v = static_cast<int64_t>(u);
    if (neg) v = -v;
  } else {
    const long long x = std::strtoll(s.c_str(), &end, 10);
    // An empty string leaves *end at its terminator and strtoll accepts a leading plus, so both
    // need a test of their own.
    if (errno || *end || s.empty() || s[0] == '+') fail(t.at, "bad number '" + s + "'");
    v = x;
  }
  if (v < min || v > max) fail(t.at, "number " + s + " out of range " + std::to_string(min) + ".." + std::to_string(max));
  return v;
}

int32_t parse_i32(const Token& t) { return static_cast<int32_t>(parse_int(t, INT32_MIN, INT32_MAX)); }

// A 32-bit value written signed or as an unsigned hex number.
int32_t parse_word32(const Token& t) {
  // Both spellings end up as the same bits: 0xFFFFFFFF is read as 4294967295 and becomes -1, just
  // as "-1" does.
  return static_cast<int32_t>(static_cast<uint32_t>(parse_int(t, INT32_MIN, UINT32_MAX)));
}

// Tries the table first and falls back to a number only if the word starts with a digit or a
// minus. With kRuleKinds, "change" and "1022" both give 1022, a number outside the table passes
// unchanged, and a misspelt word gets the list of known names instead of "bad number".
int32_t parse_named(const Token& t, std::span<const NamedCode> names, const char* what) {
  if (t.kind == Token::Word) {
    if (auto c = code_of(names, t.text)) return *c;
    if (!t.text.empty() && (t.text[0] == '-' || (t.text[0] >= '0' && t.text[0] <= '9'))) return parse_word32(t);
  }
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + std::string(n.name);
  fail(t.at, std::string("expected ") + what + " (" + list + ", or a number)");
}

// Counts tokens, not name=value groups; statements with attributes go through attributes()
// instead.
void need_values(const Statement& s, size_t min, size_t max, const char* form) {
  if (s.values.size() < min || s.values.size() > max) fail(s.at, std::string("expected ") + form);
}

// Length is measured after decoding, without the terminator, so callers pass one less than the
// field's size. An embedded NUL is refused because a reader of a NUL-terminated string would stop
// there and lose the rest.
std::string ansi_text(const Token& t, size_t max_len, const char* what) {
  std::string s = decode_ansi(t);
  if (s.find('\0') != std::string::npos) fail(t.at, std::string(what) + " may not hold \\0");
  if (s.size() > max_len) fail(t.at, std::string(what) + " longer than " + std::to_string(max_len) + " characters");
  return s;
}

// Here max_len counts UTF-16 units, so a character outside the basic plane uses up two.
std::u16string wide_text(const Token& t, size_t max_len, const char* what) {
  std::u16string s = decode_wide(t);
  if (s.find(u'\0') != std::u16string::npos) fail(t.at, std::string(what) + " may not hold \\0");
  if (s.size() > max_len) fail(t.at, std::string(what) + " longer than " + std::to_string(max_len) + " characters");
  return s;
}

// name=value pairs after positional values; each name at most once.
std::map<std::string, Token> attributes(const Statement& s, size_t first, const std::vector<std::string_view>& allowed) {
  std::map<std::string, Token> out;
  // An attribute is three tokens: the name, "=" and the value. "min=1 max=5" is therefore read at
  // i = 0 and i = 3, and a group cut short at the end of the statement is caught by the i + 2
  // test.
  for (size_t i = first; i < s.values.size(); i += 3) {
    if (i + 2 >= s.values.size() || s.values[i].kind != Token::Word || !s.values[i + 1].is("="))
      fail(s.values[i].at, "expected name=value");
    const std::string& name = s.values[i].text;
    bool ok = false;
    for (auto a : allowed) ok = ok || a == name;
    if (!ok) {
      std::string list;
      for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      fail(s.values[i].at, "unknown name '" + name + "' (known: " + list + ")");
    }
    // emplace keeps the first value and reports failure for a name already there, which is how a
    // repeated name is noticed.
    if (!out.emplace(name, s.values[i + 2]).second) fail(s.values[i].at, "'" + name + "' given twice");
  }
  return out;
}

// One instance reads all sources of an output file. doc and have_format_ carry over from source to
// source, while the open section or rule does not.
class Parser {
 public:
  Document doc;

  // Requires the format line before anything else, because it decides which handler the other
  // statements go to. The closing finish_section is needed since no further section header follows
  // to close the last one.
  void file(const SourceFile& src) {
    auto statements = parse_statements(src.name, src.text);
    if (statements.empty() || statements[0].kind != Statement::Property || statements[0].head.text != "format")
      fail(statements.empty() ? Location{src.name, 1} : statements[0].at,
           "a model source starts with 'format: model', 'format: commands' or 'format: constraints'");
    format(statements[0]);
    // A source cannot continue a section or rule of the source before it; it has to open its own.
    section_ = false;
    rule_ = false;
    for (size_t i = 1; i < statements.size(); ++i) {
      const Statement& s = statements[i];
      if (doc.format == Format::Constraints) constraint_statement(s);
      else section_statement(s);
    }
    finish_section();
  }

 private:
  void format(const Statement& s) {
    need_values(s, 1, 1, "format: model|commands|constraints");
    const std::string& f = s.values[0].text;
    Format fmt;
    if (f == "model") fmt = Format::Model;
    else if (f == "commands") fmt = Format::Commands;
    else if (f == "constraints") fmt = Format::Constraints;
    else fail(s.values[0].at, "unknown format '" + f + "'");
    // The first source fixes the format of the document, and later ones have to repeat it.
    if (have_format_ && fmt != doc.format) fail(s.at, "all sources of one file must have the same format");
    doc.format = fmt;
    have_format_ = true;
  }

  // ---- section files -------------------------------------------------------

  void section_statement(const Statement& s) {
    if (s.kind == Statement::Section) return start_section(s);
    // Without this test a stray format line inside a section would be reported only as an unknown
    // property.
    if (s.kind == Statement::Property && s.head.text == "format") fail(s.at, "'format' only starts a source");
    if (!section_) fail(s.at, "statement outside a section: start one with [Name]");
    if (s.kind == Statement::Property) return section_property(s);
    section_item(s);
  }

  // Closes the previous section, which may still fail on its default, then builds the new one in a
  // local variable and adds it only once its header has passed the checks.
  void start_section(const Statement& s) {
    finish_section();
    Section sec;
    sec.at = s.at;
    sec.name = ansi_text(s.head, 31, "a section name");
    if (sec.name.empty()) fail(s.at, "empty section name");
    // Names are compared without regard to ASCII case and against the sections of earlier sources
    // too, so [Tray] and [TRAY] collide even across files.
    for (const auto& other : doc.sections)
      if (platform::iequals_ascii(other.name, sec.name))
        fail(s.at, "section " + sec.name + " already defined at line " + std::to_string(other.at.line) + " of " +
                       other.at.file);
    // A header without a kind means texts. The variable used below counts the header words
    // consumed, so that leftovers can be reported.
    std::string kind = s.values.empty() ? "texts" : s.values[0].text;
    if (!s.values.empty() && s.values[0].kind != Token::Word) fail(s.values[0].at, "expected the section's kind");
    size_t used = s.values.empty() ? 0 : 1;
    const bool commands = doc.format == Format::Commands;
    if (kind == "texts") {
      sec.kind = Kind::Texts;
    } else if (!commands && kind == "range") {
      sec.kind = Kind::Range;
    } else if (!commands && kind == "editrule") {
      sec.kind = Kind::EditRule;
    } else if (!commands && kind == "table") {
      sec.kind = Kind::Table;
      if (s.values.size() < 2) fail(s.at, "expected 'table 64' or 'table 288'");
      sec.param = static_cast<uint32_t>(parse_int(s.values[1], 0, 1000));
      // param is the row size in bytes; section_item later derives the longest allowed value from
      // it.
      if (sec.param != 64 && sec.param != 288) fail(s.values[1].at, "table rows are 64 or 288 bytes");
      used = 2;
    } else if (!commands && kind == "namedtables") {
      sec.kind = Kind::NamedTables;
    } else if (commands && kind == "values") {
      sec.kind = Kind::Values;
    } else if (commands && kind == "templates") {
      // Layout names are tried last, so a built-in kind wins over a layout of the same name. In a
      // commands source no lookup is made at all, and a layout name is reported as unknown.
      sec.kind = Kind::Templates;
    } else if (const Layout* layout = commands ? nullptr : find_layout(kind)) {
      sec.kind = Kind::Entries;
      // The section keeps the layout's id, not a pointer; find_keyword and entry_item look the
      // layout up again by it.
      sec.param = layout->id;
    } else {
      std::string known = commands ? "texts, values, templates" : "texts, range, editrule, table, namedtables";
      if (!commands)
        for (const auto& l : all_layouts()) known += ", " + std::string(l.name);
      fail(s.at, "unknown section kind '" + kind + "' (known: " + known + ")");
    }
    if (s.values.size() > used) fail(s.values[used].at, "unexpected words after the section kind");
    doc.sections.push_back(std::move(sec));
    section_ = true;
    default_ = {};
    has_default_ = false;
  }

  // Resolves the pending default against the items collected so far. Waiting until the section
  // closes allows the default line to stand before the item it names. Does nothing when no section
  // is open, so it can be called freely.
  void finish_section() {
    if (!section_) return;
    Section& sec = doc.sections.back();
    if (has_default_) {
      const std::string& d = default_.text;
      // Only a bare word such as @2 is a position; a quoted "@2" or a lone @ is looked up as a
      // keyword. Copying the token keeps its location for error messages.
      if (default_.kind == Token::Word && d.size() > 1 && d[0] == '@') {
        Token n = default_;
        n.text = d.substr(1);
        // Positions count from 0: in a section of three items @0 is the first, @2 the last, and @3
        // fails.
        sec.default_item = static_cast<int>(parse_int(n, 0, INT32_MAX));
        if (static_cast<size_t>(sec.default_item) >= item_count(sec)) fail(default_.at, "no item " + n.text);
      } else {
        const std::string key = decode_ansi(default_);
        sec.default_item = find_keyword(sec, key);
        if (sec.default_item < 0) fail(default_.at, "default '" + key + "' is no item of section " + sec.name);
      }
    }
    section_ = false;
  }

  // The comparison is case-sensitive and the first of several equal keywords wins. Kinds whose
  // items have no keyword give -1, as does a layout without a key field.
  static int find_keyword(const Section& sec, const std::string& key) {
    if (sec.kind == Kind::Entries) {
      const Layout* layout = find_layout(sec.param);
      const int k = key_field(*layout);
      for (size_t i = 0; i < sec.entries.size(); ++i)
        if (k >= 0 && sec.entries[i].fields[k].present && sec.entries[i].fields[k].bytes == key) return static_cast<int>(i);
      return -1;
    }
    if (sec.kind == Kind::Texts || sec.kind == Kind::Range || sec.kind == Kind::EditRule)
      for (size_t i = 0; i < sec.texts.size(); ++i)
        if (sec.texts[i].keyword == key) return static_cast<int>(i);
    return -1;
  }

  // Handles the "name: values" lines of the open section. A name that no branch takes for the
  // section's kind falls through to the error at the end.
  void section_property(const Statement& s) {
    Section& sec = doc.sections.back();
    const std::string& name = s.head.text;
    // This names the section's default item. It is separate from the default= attribute of a range
    // line, which sets the number range.def.
    if (name == "default" && sec.kind != Kind::Table && sec.kind != Kind::Values && sec.kind != Kind::Templates &&
        sec.kind != Kind::NamedTables) {
      need_values(s, 1, 1, "default: KEYWORD (or @N for the N-th item)");
      if (has_default_) fail(s.at, "default given twice");
      // Only the token is stored; finish_section looks it up.
      default_ = s.values[0];
      has_default_ = true;
      return;
    }
    if (sec.kind == Kind::Range && name == "range") {
      auto a = attributes(s, 0, {"min", "max", "default"});
      // attributes() rejects unknown and repeated names but not absent ones, so the three required
      // ones are tested here, before at() is used on them.
      for (const char* k : {"min", "max", "default"})
        if (!a.count(k)) fail(s.at, "expected range: min=N max=N default=N");
      sec.range.min = parse_i32(a.at("min"));
      sec.range.max = parse_i32(a.at("max"));
      sec.range.def = parse_i32(a.at("default"));
      return;
    }
    // A range section fills all nine blocks from one line. An edit rule fills blocks 0 to 5 here
    // and blocks 6 to 8 from its length line, so the two lines do not overwrite each other.
    if ((sec.kind == Kind::Range && name == "blocks") || (sec.kind == Kind::EditRule && name == "codes")) {
      const size_t n = sec.kind == Kind::Range ? 9 : 6;
      need_values(s, n, n, sec.kind == Kind::Range ? "blocks: nine numbers" : "codes: six numbers");
      for (size_t i = 0; i < n; ++i) sec.range.blocks[i] = parse_word32(s.values[i]);
      return;
    }
    if (sec.kind == Kind::EditRule && edit_rule_property(s)) return;
    if ((sec.kind == Kind::Templates || sec.kind == Kind::NamedTables) && name == "entry") {
      need_values(s, 1, 1, "entry: NAME");
      TemplateEntry e;
      e.name = ansi_text(s.values[0], 31, "an entry name");
      // Tested before adding, so 512 entries fit and the 513th fails.
      if (sec.templates.size() >= 512) fail(s.at, "more than 512 entries in one section");
      sec.templates.push_back(std::move(e));
      return;
    }
    fail(s.at, "unknown property '" + name + "' in a section of kind " + kind_name(sec));
  }

  // "none" becomes kNoLimit, which is INT32_MIN; writing -2147483648 therefore means the same.
  int32_t bound(const Token& t) {
    if (t.kind == Token::Word && t.text == "none") return kNoLimit;
    return parse_i32(t);
  }

  // Returns true when it has taken the statement and false for a name it does not know, which lets
  // section_property report the error.
  bool edit_rule_property(const Statement& s) {
    Section& sec = doc.sections.back();
    EditRule& r = sec.rule;
    const std::string& name = s.head.text;
    if (name == "length") {
      need_values(s, 3, 3, "length: chars|bytes|unlimited MIN MAX");
      sec.range.blocks[6] = parse_named(s.values[0], kLengthKinds, "a length kind");
      sec.range.blocks[7] = parse_i32(s.values[1]);
      sec.range.blocks[8] = parse_i32(s.values[2]);
      return true;
    }
    if (name == "value") {
      need_values(s, 2, 3, "value: MIN MAX [DEFAULT] (none for no bound)");
      sec.range.min = bound(s.values[0]);
      sec.range.max = bound(s.values[1]);
      // Without a third value the default in range.def stays as it was.
      if (s.values.size() == 3) sec.range.def = parse_word32(s.values[2]);
      return true;
    }
    // The position in kClassNames is also the index of the class block. Classes 0 and 1 store
    // quoted text as ANSI bytes, the others as UTF-16.
    for (int b = 0; b < 4; ++b) {
      if (name != kClassNames[b]) continue;
      need_values(s, 1, 2, "CLASS: none|keep|remove \"characters\"");
      ClassBlock& block = r.classes[b];
      block.code = parse_named(s.values[0], kClassCodes, "a class code");
      // A repeated line for a class replaces its characters instead of adding to them.
      block.data.clear();
      if (s.values.size() == 2) {
        const Token& t = s.values[1];
        if (t.kind == Token::Bytes) {
          block.data = decode_bytes(t);
          if (b == 2 && block.data.size() % 2) fail(t.at, "the third class holds 16-bit characters: an even byte count");
        } else if (b == 0 || b == 1) {
          block.data = decode_ansi(t);
        } else {
          for (char16_t c : decode_wide(t)) {
            // UTF-16 units are stored low byte first: "A", U+0041, becomes the bytes 41 00.
            block.data.push_back(static_cast<char>(c & 0xFF));
            block.data.push_back(static_cast<char>(c >> 8));
          }
        }
      }
      return true;
    }
    if (name == "check") {
      need_values(s, 5, 5, "check: typing|leave|never|N CAPTION TEXT LINE INCH_LINE");
      r.check[0] = parse_named(s.values[0], kCheckTimings, "a check timing");
      for (int i = 1; i < 5; ++i) r.check[i] = parse_word32(s.values[i]);
      return true;
    }
    if (name == "length_check") {
      need_values(s, 5, 5, "length_check: on|off|N CAPTION TEXT LINE SPARE");
      r.length_check[0] = parse_named(s.values[0], kLengthChecks, "on or off");
      for (int i = 1; i < 5; ++i) r.length_check[i] = parse_word32(s.values[i]);
      return true;
    }
    return false;
  }

  // Adds a "KEY = value" line to the open section. The kind decides which list it joins and how
  // long its parts may be.
  void section_item(const Statement& s) {
    Section& sec = doc.sections.back();
    switch (sec.kind) {
      case Kind::Texts:
      case Kind::Range:
      case Kind::EditRule: {
        need_values(s, 1, 1, "KEYWORD = \"text\"");
        TextItem item;
        // Model files have the tighter limits: 31 characters for a keyword and a text limit that
        // depends on section and keyword. Elsewhere both may reach kMaxString.
        const bool model = doc.format == Format::Model;
        item.keyword = ansi_text(s.head, model ? kMaxKeyword : kMaxString, "a keyword");
        item.text =
            wide_text(s.values[0], model ? display_limit(sec.name, item.keyword, nullptr) : kMaxString, "a text");
        sec.texts.push_back(std::move(item));
        return;
      }
      case Kind::Table:
      case Kind::Values: {
        need_values(s, 1, 1, "KEY = VALUE");
        // The 33 bytes taken off are 32 for a key of up to 31 characters with its terminator and 1
        // for the value's terminator. Rows of 64 bytes thus take values of 31 characters, rows of
        // 288 bytes values of 255.
        const size_t value_max = sec.kind == Kind::Table ? sec.param - 33 : 31;
        sec.rows.push_back({ansi_text(s.head, 31, "a key"), ansi_text(s.values[0], value_max, "a value")});
        return;
      }
      case Kind::Templates: {
        // Items belong to the latest entry, and back() on an empty list would be undefined.
        if (sec.templates.empty()) fail(s.at, "an item before the first 'entry: NAME'");
        need_values(s, 1, 1, "NAME = \"text\"");
        TemplateItem item;
        item.name = ansi_text(s.head, 31, "an item name");
        // Command texts stay in UTF-8 and have no length limit here, unlike the other strings of a
        // section.
        item.text = decode_utf8(s.values[0]);
        if (item.text.find('\0') != std::string::npos) fail(s.values[0].at, "a command text may not hold \\0");
        sec.templates.back().items.push_back(std::move(item));
        return;
      }
      case Kind::NamedTables: {
        if (sec.templates.empty()) fail(s.at, "a row before the first 'entry: NAME'");
        need_values(s, 1, 1, "NAME = VALUE");
        // Named tables reuse the template structures, with the row's value kept in the item's
        // text.
        sec.templates.back().items.push_back({ansi_text(s.head, 31, "a row name"), ansi_text(s.values[0], 31, "a value")});
        return;
      }
      case Kind::Entries:
        return entry_item(s);
    }
  }

  // Builds one entry from its keyword, an optional quoted display text and name=value attributes.
  // e.fields runs parallel to layout.fields, so one index serves both lists.
  void entry_item(const Statement& s) {
    Section& sec = doc.sections.back();
    const Layout& layout = *find_layout(sec.param);
    Entry e;
    e.fields.resize(layout.fields.size());
    const int key = key_field(layout);
    const int label = label_field(layout);
    if (key < 0) fail(s.at, "this layout has no keyword");
    e.fields[key].present = true;
    // A keyword kept in a fixed field must leave room for its end there.
    const Field& key_at = layout.fields[static_cast<size_t>(key)];
    // A Chars key field of 16 bytes takes 15 characters; other key types are held to kMaxKeyword.
    // The keyword has to be stored before text_limit is called, because the display limit can
    // depend on it.
    e.fields[key].bytes =
        ansi_text(s.head, key_at.type == FieldType::Chars ? key_at.size - 1 : kMaxKeyword, "a keyword");
    // Display texts go into the rows' name fields, other texts into fields of
    // their own width.
    auto text_limit = [&](const Field& f) -> size_t {
      // A limit given by the field itself comes first; only wide fields without one use the
      // section's display rule.
      if (f.limit) return f.limit;
      return f.type == FieldType::WideRef ? display_limit(sec.name, e.fields[key].bytes, &layout) : kMaxString;
    };
    size_t first_attr = 0;
    // Only a quoted first value is a display text. A bare word there already starts the
    // attributes, so the display text may be left out.
    if (!s.values.empty() && s.values[0].kind == Token::String) {
      if (label < 0) fail(s.values[0].at, "this layout has no display text");
      e.fields[label].present = true;
      const Field& f = layout.fields[static_cast<size_t>(label)];
      if (f.type == FieldType::AnsiRef)
        e.fields[label].bytes = ansi_text(s.values[0], text_limit(f), "a display text");
      else
        e.fields[label].wide = wide_text(s.values[0], text_limit(f), "a display text");
      first_attr = 1;
    }
    std::vector<std::string_view> names;
    // The keyword and the display text have their own places in the line, so their field names are
    // not offered as attributes and are refused as unknown. The index of a field is its distance
    // from the start of the span.
    for (const auto& f : layout.fields)
      if (&f - layout.fields.data() != key && &f - layout.fields.data() != label) names.push_back(f.name);
    auto attrs = attributes(s, first_attr, names);
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      auto it = attrs.find(std::string(layout.fields[i].name));
      // A field that is not mentioned keeps present unset.
      if (it == attrs.end()) continue;
      const Field& f = layout.fields[i];
      FieldValue& v = e.fields[i];
      v.present = true;
      switch (f.type) {
        // The field name is passed on as a C string, so names in the layout tables have to be
        // NUL-terminated, as string literals are.
        case FieldType::AnsiRef: v.bytes = ansi_text(it->second, text_limit(f), f.name.data()); break;
        case FieldType::WideRef: v.wide = wide_text(it->second, text_limit(f), f.name.data()); break;
        case FieldType::I32: v.number = parse_word32(it->second); break;
        // The range spans the signed and the unsigned reading of 16 bits, so both -1 and 0xFFFF
        // are accepted.
        case FieldType::I16: v.number = parse_int(it->second, INT16_MIN, UINT16_MAX); break;
        case FieldType::U8: v.number = parse_int(it->second, 0, 255); break;
        case FieldType::Chars: v.bytes = ansi_text(it->second, f.size - 1, f.name.data()); break;
        case FieldType::Words: {
          std::string error;
          // A field of 12 bytes takes at most three numbers.
          auto words = parse_words(ansi_text(it->second, 4096, f.name.data()), f.size / 4, error);
          if (!words) fail(it->second.at, error);
          // Storing the text in its normal form drops zeros at the end: "1 2 0" becomes "1 2". If
          // all numbers are 0 the text is empty and the field counts as not given.
          v.bytes = words_text(*words);
          v.present = !v.bytes.empty();
          break;
        }
        case FieldType::Pairs: {
          std::string error;
          auto pairs = parse_pairs(ansi_text(it->second, 4096, f.name.data()), error);
          if (!pairs) fail(it->second.at, error);
          // Pairs are also stored in normal form, and an empty list counts as not given.
          v.bytes = pairs_text(*pairs);
          v.present = !pairs->empty();
          break;
        }
      }
    }
    sec.entries.push_back(std::move(e));
  }

  // ---- constraint files ----------------------------------------------------

  void constraint_statement(const Statement& s) {
    if (s.kind != Statement::Property) fail(s.at, "constraint files hold 'name: values' statements only");
    const std::string& name = s.head.text;
    if (name == "version") {
      need_values(s, 2, 2, "version: KEY \"text\"");
      doc.version_key = ansi_text(s.values[0], 63, "a version key");
      doc.version = ansi_text(s.values[1], 31, "a version text");
      return;
    }
    if (name == "rule") {
      need_values(s, 1, 1, "rule: change|prohibit|notice|inert|N");
      Rule r;
      r.at = s.at;
      r.kind = parse_named(s.values[0], kRuleKinds, "a rule kind");
      doc.rules.push_back(std::move(r));
      rule_ = true;
      // The choice between when and explicit cond and tokens lines is made anew for each rule.
      when_ = raw_ = false;
      return;
    }
    if (!rule_) fail(s.at, "'" + name + "' outside a rule: start one with 'rule: KIND'");
    Rule& r = doc.rules.back();
    if (name == "target" || name == "value") {
      CondBlock& b = name == "target" ? r.target : r.value;
      // i walks through the values and is advanced by cond_text. Option and comparison are both
      // optional, so whatever is left at the end is an error.
      size_t i = 0;
      b.feature = cond_text(s, i, "a feature");
      if (i < s.values.size() && s.values[i].is("=")) {
        ++i;
        b.option = cond_text(s, i, "an option");
      }
      if (i < s.values.size()) b.op = comparison(s.values[i++]);
      if (i != s.values.size()) fail(s.values[i].at, "expected " + name + ": FEATURE [= OPTION] [COMPARISON]");
      return;
    }
    if (name == "when") {
      // when builds both conds and tokens itself. Mixing in explicit lines would shift the
      // condition numbers its tokens refer to, hence the matching tests under cond and tokens.
      if (when_ || raw_) fail(s.at, "a rule has one 'when:' or explicit 'cond:' and 'tokens:'");
      when_ = true;
      nesting_ = 0;
      size_t i = 0;
      expression(s, i, r);
      if (i != s.values.size()) fail(s.values[i].at, "unexpected '" + s.values[i].text + "' in the condition");
      // The end token is added here for a when line; explicit tokens lines have to write their own
      // "end".
      r.tokens.push_back(CST_TOK_END);
      return;
    }
    if (name == "cond") {
      if (when_) fail(s.at, "'cond:' cannot join a 'when:'");
      raw_ = true;
      size_t i = 0;
      // Conditions are numbered from 0 in the order of their lines, and explicit tokens refer to
      // them by that number.
      r.conds.push_back(condition(s, i));
      if (i != s.values.size()) fail(s.values[i].at, "expected cond: FEATURE COMPARISON OPTION");
      return;
    }
    if (name == "tokens") {
      if (when_) fail(s.at, "'tokens:' cannot join a 'when:'");
      raw_ = true;
      // Several tokens lines of one rule add up to a single list. Nothing is checked here, so
      // tokens may come before the conditions they name; check_document tests them at the end.
      for (const Token& t : s.values) {
        if (t.kind == Token::Word && t.text == "and") r.tokens.push_back(CST_TOK_AND);
        else if (t.kind == Token::Word && t.text == "or") r.tokens.push_back(CST_TOK_OR);
        else if (t.kind == Token::Word && t.text == "end") r.tokens.push_back(CST_TOK_END);
        else r.tokens.push_back(parse_word32(t));
      }
      return;
    }
    if (name == "action") {
      need_values(s, 2, 2, "action: CODE ARGUMENT");
      r.actions.push_back({parse_word32(s.values[0]), parse_word32(s.values[1])});
      return;
    }
    // Short forms of action: "lock: 3" stores the same pair as "action: 1028 3".
    if (auto code = code_of(kActions, name)) {
      // The temporary string lives until the call has returned, so its c_str() stays valid inside
      // need_values.
      need_values(s, 1, 1, (name + ": N").c_str());
      r.actions.push_back({*code, parse_word32(s.values[0])});
      return;
    }
    fail(s.at, "unknown rule statement '" + name + "'");
  }

  // Takes the value at i, bare or quoted, and moves i past it, so callers can read one part after
  // another.
  std::u16string cond_text(const Statement& s, size_t& i, const char* what) {
    if (i >= s.values.size()) fail(s.at, std::string("expected ") + what);
    const Token& t = s.values[i++];
    if (t.kind != Token::Word && t.kind != Token::String) fail(t.at, std::string("expected ") + what);
    return wide_text(t, 31, what);
  }

  // Takes an operator from kComparisons or a raw code after a question mark: "==" and "?1005" both
  // give 1005.
  int32_t comparison(const Token& t) {
    if (t.kind == Token::Punct)
      if (auto c = code_of(kComparisons, t.text)) return *c;
    if (t.kind == Token::Word && t.text.size() > 1 && t.text[0] == '?') {
      Token n = t;
      n.text = t.text.substr(1);
      return parse_word32(n);
    }
    fail(t.at, "expected a comparison (== != < > <= >= or ?CODE)");
  }

  CondBlock condition(const Statement& s, size_t& i) {
    CondBlock c;
    c.feature = cond_text(s, i, "a feature");
    if (i >= s.values.size()) fail(s.at, "expected a comparison after the feature");
    c.op = comparison(s.values[i++]);
    c.option = cond_text(s, i, "an option");
    return c;
  }

  // Only bare words count as operators; a quoted "or" is not taken for one. Past the last value
  // the answer is false.
  bool word_at(const Statement& s, size_t i, const char* w) {
    return i < s.values.size() && s.values[i].kind == Token::Word && s.values[i].text == w;
  }

  // Writes the condition in postfix order, with "and" binding tighter than "or". "A == x or B == y
  // and C == z" gives the tokens 0 1 2 AND OR, and the when branch then adds END. Operators of
  // equal rank group from the left.
  void expression(const Statement& s, size_t& i, Rule& r) {
    conjunction(s, i, r);
    while (word_at(s, i, "or")) {
      ++i;
      conjunction(s, i, r);
      r.tokens.push_back(CST_TOK_OR);
    }
  }

  // The operator token follows its second operand, so "a and b and c" becomes 0 1 AND 2 AND.
  void conjunction(const Statement& s, size_t& i, Rule& r) {
    primary(s, i, r);
    while (word_at(s, i, "and")) {
      ++i;
      primary(s, i, r);
      r.tokens.push_back(CST_TOK_AND);
    }
  }

  void primary(const Statement& s, size_t& i, Rule& r) {
    if (i < s.values.size() && s.values[i].is("(")) {
      // The engine's stack is 20 deep; no sensible condition nests further.
      if (++nesting_ > 64) fail(s.values[i].at, "parentheses nested too deeply");
      ++i;
      expression(s, i, r);
      --nesting_;
      if (i >= s.values.size() || !s.values[i].is(")")) fail(s.at, "missing ')'");
      ++i;
      return;
    }
    // The size before the push is the index the new condition will get, so this line has to stay
    // ahead of the next one.
    r.tokens.push_back(static_cast<int32_t>(r.conds.size()));
    r.conds.push_back(condition(s, i));
  }

  bool have_format_ = false;
  bool section_ = false;  // statements go to doc.sections.back()
  // Kept as a token because its location is needed if the lookup at the section's end fails.
  Token default_;
  bool has_default_ = false;
  bool rule_ = false;  // statements go to doc.rules.back()
  bool when_ = false, raw_ = false;
  int nesting_ = 0;
};

}  // namespace

// Tests constraint documents as a whole once their rules are complete; section documents pass
// straight through.
void check_document(const Document& doc) {
  if (doc.format != Format::Constraints) return;
  for (size_t n = 0; n < doc.rules.size(); ++n) {
    const Rule& r = doc.rules[n];
    // A rule without a source location is named by its position, counted from 0.
    const Location at = r.at.file.empty() ? Location{"rule " + std::to_string(n), 0} : r.at;
    if (r.conds.size() > 255) fail(at, "more than 255 conditions in a rule");
    if (r.actions.size() > 255) fail(at, "more than 255 actions in a rule");
    // The number of conditions goes along so that a token naming a condition the rule does not
    // have can be found.
    const auto check = check_constraint_tokens(r.tokens, r.conds.size());
    switch (check.fault) {
      case ConstraintTokenFault::None:
        break;
      case ConstraintTokenFault::EmptyEnd:
        fail(at, "the condition ends with nothing to test");
      case ConstraintTokenFault::MissingOperand:
        fail(at, "'and' or 'or' with fewer than two operands");
      case ConstraintTokenFault::NoSuchCondition:
        fail(at, "token " + std::to_string(check.token) + " names no condition of the rule");
      case ConstraintTokenFault::StackOverrun:
        fail(at, "the condition is nested too deeply (" + std::to_string(kConstraintStackDepth) +
                     " operands at most)");
    }
  }
}

// Sharing one parser is what makes several sources one document and lets duplicate sections be
// found across them.
Document parse_sources(const std::vector<SourceFile>& sources) {
  if (sources.empty()) throw CompileError("no sources given");
  Parser p;
  for (const auto& src : sources) p.file(src);
  check_document(p.doc);
  // The document is a member of p, so returning it without the move would copy it.
  return std::move(p.doc);
}

}  // namespace vpdc
