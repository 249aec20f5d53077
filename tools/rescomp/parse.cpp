/*
 * Turns resource source text into a Document and throws CompileError with file and line at the
 * first thing it cannot accept. Each source is cut into lines and the lines into tokens before any
 * statement runs. The parser then walks the lines with one cursor: a top-level statement handles
 * its own line, and a block statement keeps pulling lines until its end. One parser serves the
 * whole run, so defines, the ids already taken and the document carry over from source to source.
 * A name must be defined before the line that uses it.
 */
#include "parse.h"

#include "names.h"

#include <platform/format.h>
#include <platform/text.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace rescomp {

namespace {

// The kind keeps quoted text apart from bare words, so a quoted "NOT" is not taken for the keyword
// and a quoted number is not taken for a value.
struct Token {
  enum Kind { Word, String, Bar } kind = Word;
  std::string text;     // the word, or the raw UTF-8 of a string after escapes
  // picture uses begin to cut the recipe out of Line::raw.
  size_t begin = 0;     // offsets in the line
  size_t end = 0;
};

// A line with at least one token. parse drops blank and comment-only lines, which is why the
// statement methods read tokens[0] without a check.
struct Line {
  std::string where;  // file:line
  std::string raw;
  std::vector<Token> tokens;
};

[[noreturn]] void fail(const std::string& where, const std::string& message) {
  throw CompileError(where + ": " + message);
}

// Returns -1 for anything but a hex digit; callers test for that before they use the value.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into words, strings and bars. A '#' followed by a blank or
// the end of the line starts a comment; "#12" and "#ff0000" are words.
std::vector<Token> tokenize(const std::string& s, const std::string& where) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // This test runs only where a token would begin, so a '#' inside a word or a quoted text does
    // not start a comment.
    if (c == '#' && (i + 1 == s.size() || s[i + 1] == ' ' || s[i + 1] == '\t' || s[i + 1] == '\r')) break;
    Token t;
    t.begin = i;
    if (c == '|') {
      t.kind = Token::Bar;
      ++i;
    } else if (c == '"') {
      t.kind = Token::String;
      ++i;
      bool closed = false;
      // The loop ends at the closing quote or by running out of line, and closed tells the two
      // apart. A string cannot continue on the next line.
      while (i < s.size()) {
        const char d = s[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d != '\\') {
          t.text.push_back(d);
          ++i;
          continue;
        }
        if (i + 1 >= s.size()) fail(where, "a backslash ends the line");
        const char e = s[i + 1];
        i += 2;
        switch (e) {
          case '\\': t.text.push_back('\\'); break;
          case '"': t.text.push_back('"'); break;
          case 'n': t.text.push_back('\n'); break;
          case 'r': t.text.push_back('\r'); break;
          case 't': t.text.push_back('\t'); break;
          case 'u': {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) {
              const int h = i < s.size() ? hex_digit(s[i]) : -1;
              if (h < 0) fail(where, "\\u needs four hex digits");
              v = v * 16 + static_cast<uint32_t>(h);
              ++i;
            }
            if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) fail(where, "\\u names no character");
            t.text += platform::to_utf8(std::u16string(1, static_cast<char16_t>(v)));
            break;
          }
          default: fail(where, std::string("unknown escape \\") + e);
        }
      }
      if (!closed) fail(where, "the string has no closing quote");
    } else {
      // A word also ends at a bar or a quote, so A|B gives three tokens without any blanks.
      // Commas, dashes and slashes stay inside a word, which id_list relies on.
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '|' && s[i] != '"')
        t.text.push_back(s[i++]);
    }
    t.end = i;
    out.push_back(std::move(t));
  }
  return out;
}

class Parser {
 public:
  Document doc;

  // Tokenizes the whole source before running a statement, so an open quote far down is reported
  // ahead of a bad statement above it. lines_ points at a local vector and is valid only during
  // this call. Since next_line stops at the end of that vector, a block cannot run on into the
  // next source.
  void parse(const SourceFile& file) {
    std::vector<Line> lines;
    size_t start = 0;
    // A last line without a newline ends at the end of the text, and start then moves one past it,
    // which stops the loop. n also counts the lines dropped below, so messages give the true line
    // number.
    for (size_t n = 1; start <= file.text.size(); ++n) {
      size_t nl = file.text.find('\n', start);
      if (nl == std::string::npos) nl = file.text.size();
      Line line;
      line.where = file.path + ":" + std::to_string(n);
      line.raw = file.text.substr(start, nl - start);
      line.tokens = tokenize(line.raw, line.where);
      if (!line.tokens.empty()) lines.push_back(std::move(line));
      start = nl + 1;
    }
    // pos_ is already past a statement's own line when top_level runs, so next_line begins with
    // the first line of the block's body.
    pos_ = 0;
    lines_ = &lines;
    while (pos_ < lines.size()) top_level(lines[pos_++]);
  }

  // Ids are unique within each kind by now, so the result does not depend on how the sources were
  // arranged. Bitmaps and groups keep the order in which they were read.
  void finish() {
    std::sort(doc.dialogs.begin(), doc.dialogs.end(), [](auto& a, auto& b) { return a.id < b.id; });
    std::sort(doc.strings.begin(), doc.strings.end(), [](auto& a, auto& b) { return a.id < b.id; });
  }

 private:
  std::vector<Line>* lines_ = nullptr;
  size_t pos_ = 0;
  // Filled by define and read by value. 64 bits hold negative numbers as well as the full unsigned
  // 32-bit range.
  std::map<std::string, int64_t> defines_;
  // One set per kind: a dialog and a bitmap may share a number, while a repeat within a kind is an
  // error.
  std::set<uint16_t> dialog_ids_, string_ids_, bitmap_ids_, icon_ids_, cursor_ids_;

  // --- values ---------------------------------------------------------------

  std::optional<int64_t> number_of(const std::string& w) {
    // Gives nothing for a word that is not a number, so callers can go on to try it as a name.
    // "-0x10" gives -16. A bare "0x" is no number, because the prefix counts only when something
    // follows it.
    if (w.empty()) return std::nullopt;
    size_t i = 0;
    bool negative = false;
    if (w[0] == '-') {
      negative = true;
      i = 1;
    }
    int base = 10;
    if (w.size() > i + 2 && w[i] == '0' && (w[i + 1] == 'x' || w[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
    if (i >= w.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < w.size(); ++i) {
      const int d = base == 16 ? hex_digit(w[i]) : (w[i] >= '0' && w[i] <= '9' ? w[i] - '0' : -1);
      if (d < 0) return std::nullopt;
      v = v * base + d;
      // Checked after each digit so that v cannot overflow: it is at most 0xFFFFFFFF before the
      // next multiplication. The limit is on the magnitude, so results run from -4294967295 to
      // 4294967295.
      if (v > 0xFFFFFFFFll) return std::nullopt;
    }
    return negative ? -v : v;
  }

  // Tries a word as a number, then as a define, then as a style name. The order hides nothing,
  // since define refuses a name that already reads as a number or a style. An index past the end
  // of the line is an error here, so callers may ask for an operand without counting tokens first.
  int64_t value(const Line& l, size_t i) {
    if (i >= l.tokens.size() || l.tokens[i].kind != Token::Word) fail(l.where, "a number is missing");
    const std::string& w = l.tokens[i].text;
    if (auto n = number_of(w)) return *n;
    if (auto d = defines_.find(w); d != defines_.end()) return d->second;
    if (auto s = style_value(w)) return *s;
    fail(l.where, "unknown name " + w);
  }

  // Narrows only after checking against T's own limits, so a value that does not fit is an error
  // and is not cut. For int16_t, 32767 passes and 32768 fails; an unsigned T refuses -1.
  template <class T>
  T ranged(const Line& l, size_t i, const char* what) {
    const int64_t v = value(l, i);
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
      fail(l.where, std::string(what) + " out of range: " + std::to_string(v));
    return static_cast<T>(v);
  }

  // Zero is refused here, unlike in a string id, which strings checks by itself.
  uint16_t id_at(const Line& l, size_t i, const char* what) {
    const int64_t v = value(l, i);
    if (v < 1 || v > 0xFFFF) fail(l.where, std::string(what) + " must be 1 to 65535");
    return static_cast<uint16_t>(v);
  }

  // EXPR: terms joined by '|'; "NOT term" clears bits. Reads tokens from i
  // up to a word in stop (or the end) and returns where it stopped.
  size_t expression(const Line& l, size_t i, uint32_t& bits, std::initializer_list<std::string_view> stop = {}) {
    // expect_term is true at the start and after each bar, which catches a leading, doubled or
    // trailing bar and an empty expression. Terms act from left to right on the bits passed in:
    // starting from 0x50000000, "NOT 0x10000000 | 3" gives 0x40000003.
    bool expect_term = true;
    while (i < l.tokens.size()) {
      const Token& t = l.tokens[i];
      // Tested before the word is looked up, so an option keyword ends the expression even right
      // after a bar; the check behind the loop then reports the missing style.
      if (t.kind == Token::Word && std::find(stop.begin(), stop.end(), t.text) != stop.end()) break;
      if (t.kind == Token::Bar) {
        if (expect_term) fail(l.where, "'|' without a style before it");
        expect_term = true;
        ++i;
        continue;
      }
      if (!expect_term) fail(l.where, "styles are joined with '|'");
      bool clear = false;
      // NOT covers just the one term after it. If the line ends here, value reports the missing
      // operand.
      if (t.kind == Token::Word && t.text == "NOT") {
        clear = true;
        ++i;
      }
      const int64_t v = value(l, i);
      if (v < 0 || v > 0xFFFFFFFFll) fail(l.where, "style out of range");
      if (clear) bits &= ~static_cast<uint32_t>(v);
      else bits |= static_cast<uint32_t>(v);
      expect_term = false;
      ++i;
    }
    if (expect_term) fail(l.where, "a style is missing");
    return i;
  }

  std::u16string text_at(const Line& l, size_t i) {
    if (i >= l.tokens.size() || l.tokens[i].kind != Token::String) fail(l.where, "a quoted text is missing");
    return utf8_to_utf16(l.tokens[i].text, l.where);
  }

  // A template name: "text", #N or a defined id.
  platform::TemplateName name_at(const Line& l, size_t i) {
    // N may be hex, so #0x10 is ordinal 16, and #0 is accepted. Digits in quotes stay text and do
    // not become an ordinal.
    if (i >= l.tokens.size()) fail(l.where, "a name is missing");
    const Token& t = l.tokens[i];
    if (t.kind == Token::String) return platform::TemplateName::of(utf8_to_utf16(t.text, l.where));
    if (t.kind == Token::Word && t.text.size() > 1 && t.text[0] == '#') {
      auto n = number_of(t.text.substr(1));
      if (!n || *n < 0 || *n > 0xFFFF) fail(l.where, "bad ordinal " + t.text);
      return platform::TemplateName::of(static_cast<WORD>(*n));
    }
    fail(l.where, "expected \"text\" or #number");
  }

  // n is the number of tokens the statement has used, so tokens[n] is the first one left over.
  void expect_end(const Line& l, size_t n) {
    if (l.tokens.size() > n) fail(l.where, "unexpected " + l.tokens[n].text);
  }

  // The reference points into the vector that parse filled, which no longer grows while statements
  // run, so it stays valid while the line is handled. When the lines run out, the error names the
  // line that opened the block.
  const Line& next_line(const std::string& opened_at, const char* block) {
    if (pos_ >= lines_->size()) fail(opened_at, std::string(block) + " has no end");
    return (*lines_)[pos_++];
  }

  // --- statements -----------------------------------------------------------

  void top_level(const Line& l) {
    const std::string& kw = l.tokens[0].text;
    if (l.tokens[0].kind != Token::Word) fail(l.where, "a statement starts with a keyword");
    if (kw == "define") {
      if (l.tokens.size() < 3 || l.tokens[1].kind != Token::Word) fail(l.where, "define NAME VALUE");
      const std::string& name = l.tokens[1].text;
      // Defines last for the whole run, so repeating one in a later source fails too, even with
      // the same value.
      if (number_of(name) || style_value(name) || defines_.count(name)) fail(l.where, "cannot define " + name + " again");
      uint32_t bits = 0;
      // A lone value is stored as it is and may be negative. Anything longer is an expression and
      // yields unsigned 32-bit flags: "define A 1 | 4" stores 5.
      if (l.tokens.size() == 3) {
        defines_[name] = value(l, 2);
      } else {
        expression(l, 2, bits);
        defines_[name] = bits;
      }
    } else if (kw == "language") {
      doc.language = ranged<uint16_t>(l, 1, "language");
      expect_end(l, 2);
    } else if (kw == "dialog") {
      dialog(l);
    } else if (kw == "strings") {
      expect_end(l, 1);
      strings(l);
    } else if (kw == "bitmap") {
      bitmap(l);
    } else if (kw == "icon" || kw == "cursor") {
      group(l, kw == "cursor");
    } else if (kw == "version") {
      expect_end(l, 1);
      version(l);
    } else {
      fail(l.where, "unknown statement " + kw);
    }
  }

  // Takes the block's statements in any order and leaves rules that span several lines until the
  // end is reached. A repeated caption or rect replaces the earlier one, while style and exstyle
  // change the bits already there and each control adds an item.
  void dialog(const Line& head) {
    Dialog dialog;
    dialog.id = id_at(head, 1, "dialog id");
    if (!dialog_ids_.insert(dialog.id).second)
      fail(head.where, "dialog " + std::to_string(dialog.id) + " defined twice");
    platform::DialogTemplate& d = dialog.tmpl;
    size_t n = 2;
    if (head.tokens.size() > 2 && head.tokens[2].text == "extended") {
      d.extended = true;
      n = 3;
    }
    expect_end(head, n);
    // Settled after the loop, because a style line may come before or after the font line.
    // DS_SETFONT tells whoever reads the template that a point size and face follow, so the bit
    // and the font must agree.
    bool has_font = false;
    for (;;) {
      const Line& l = next_line(head.where, "dialog");
      const std::string& kw = l.tokens[0].text;
      if (kw == "end") {
        expect_end(l, 1);
        break;
      }
      if (kw == "caption") {
        d.title = text_at(l, 1);
        expect_end(l, 2);
      } else if (kw == "style") {
        // With no stop words the expression reads to the end of the line, so no expect_end is
        // needed.
        expression(l, 1, d.style);
      } else if (kw == "exstyle") {
        expression(l, 1, d.ex_style);
      } else if (kw == "help") {
        d.help_id = ranged<uint32_t>(l, 1, "help id");
        expect_end(l, 2);
      } else if (kw == "rect") {
        d.x = ranged<int16_t>(l, 1, "x");
        d.y = ranged<int16_t>(l, 2, "y");
        d.cx = ranged<int16_t>(l, 3, "width");
        d.cy = ranged<int16_t>(l, 4, "height");
        expect_end(l, 5);
      } else if (kw == "font") {
        has_font = true;
        d.point_size = ranged<uint16_t>(l, 1, "point size");
        d.face = text_at(l, 2);
        // Options are pairs of name and value. A name without a value fails in ranged, as i + 1 is
        // then past the end of the line.
        for (size_t i = 3; i < l.tokens.size(); i += 2) {
          const std::string& opt = l.tokens[i].text;
          if (opt == "weight") d.weight = ranged<uint16_t>(l, i + 1, "weight");
          else if (opt == "italic") d.italic = ranged<uint8_t>(l, i + 1, "italic");
          else if (opt == "charset") d.charset = ranged<uint8_t>(l, i + 1, "charset");
          else fail(l.where, "unknown font option " + opt);
        }
      } else if (kw == "menu") {
        d.menu = name_at(l, 1);
        expect_end(l, 2);
      } else if (kw == "class") {
        d.class_name = name_at(l, 1);
        expect_end(l, 2);
      } else if (kw == "control") {
        d.items.push_back(control(l));
      } else {
        fail(l.where, "unknown dialog statement " + kw);
      }
    }
    // As the resource compilers do: a font statement sets DS_SETFONT.
    if (has_font) d.style |= DS_SETFONT;
    else if (d.style & DS_SETFONT) fail(head.where, "DS_SETFONT needs a font statement");
    // The classic template has no fields for these values and stores a control id in 16 bits, so
    // what could not be written is an error here.
    if (!d.extended) {
      if (d.help_id || d.weight || d.italic || d.charset)
        fail(head.where, "help ids and font weight, italic and charset need an extended dialog");
      for (const auto& c : d.items)
        if (c.help_id || c.id > 0xFFFF) fail(head.where, "control help ids and ids above 65535 need an extended dialog");
    }
    // The template header counts its items in 16 bits.
    if (d.items.size() > 0xFFFF) fail(head.where, "too many controls");
    doc.dialogs.push_back(std::move(dialog));
  }

  // Fixed operands come first, then options in any order. The id is read as 32 bits because this
  // method does not know whether the dialog is extended; dialog applies the 16-bit limit
  // afterwards.
  platform::DialogItem control(const Line& l) {
    platform::DialogItem c;
    c.id = ranged<uint32_t>(l, 1, "control id");
    if (l.tokens.size() < 4) fail(l.where, "control ID CLASS TEXT X Y CX CY [style ...] [exstyle ...] [help N]");
    const Token& cls = l.tokens[2];
    // A bare word is tried as a system class and otherwise becomes the class name as written.
    // Reading text[0] needs no check, since tokenize makes no empty words.
    if (cls.kind == Token::Word && cls.text[0] != '#') {
      if (auto ord = system_class_ordinal(cls.text)) c.class_name = platform::TemplateName::of(*ord);
      else c.class_name = platform::TemplateName::of(utf8_to_utf16(cls.text, l.where));
    } else {
      c.class_name = name_at(l, 2);
    }
    c.title = name_at(l, 3);
    c.x = ranged<int16_t>(l, 4, "x");
    c.y = ranged<int16_t>(l, 5, "y");
    c.cx = ranged<int16_t>(l, 6, "width");
    c.cy = ranged<int16_t>(l, 7, "height");
    // Set before the options are read so that NOT can take a default away: "style NOT WS_VISIBLE"
    // leaves only WS_CHILD.
    c.style = kControlDefaultStyle;
    size_t i = 8;
    while (i < l.tokens.size()) {
      const std::string& opt = l.tokens[i].text;
      if (opt == "style") {
        // The stop words are the other options, so the returned index is where the next option
        // starts or the end of the line.
        i = expression(l, i + 1, c.style, {"exstyle", "help"});
      } else if (opt == "exstyle") {
        i = expression(l, i + 1, c.ex_style, {"style", "help"});
      } else if (opt == "help") {
        c.help_id = ranged<uint32_t>(l, i + 1, "help id");
        i += 2;
      } else {
        fail(l.where, "unknown control option " + opt);
      }
    }
    return c;
  }

  void strings(const Line& head) {
    for (;;) {
      const Line& l = next_line(head.where, "strings");
      if (l.tokens[0].text == "end" && l.tokens[0].kind == Token::Word) {
        expect_end(l, 1);
        return;
      }
      StringEntry s;
      const int64_t id = value(l, 0);
      if (id < 0 || id > 0xFFFF) fail(l.where, "string id must be 0 to 65535");
      s.id = static_cast<uint16_t>(id);
      s.text = text_at(l, 1);
      expect_end(l, 2);
      // A string table stores each string as a 16-bit length and its UTF-16 units, with length 0
      // for an absent one. An empty string could not be told from a missing one, and 65535 units
      // is the longest that fits.
      if (s.text.empty()) fail(l.where, "an empty string is the same as none");
      if (s.text.size() > 0xFFFF) fail(l.where, "string too long");
      if (!string_ids_.insert(s.id).second) fail(l.where, "string " + std::to_string(s.id) + " defined twice");
      doc.strings.push_back(std::move(s));
    }
  }

  // "65x93 4 recipe...": the shape, and the recipe as the rest of the line.
  Picture picture(const Line& l, size_t i, bool icon) {
    // i is the index of the shape. The recipe is stored without being checked; where travels with
    // it so that an error found while drawing can still name this line.
    Picture p;
    if (i + 1 >= l.tokens.size()) fail(l.where, "WIDTHxHEIGHT BITS RECIPE expected");
    const std::string& shape = l.tokens[i].text;
    // "65x93" splits at the x into 65 and 93. Without an x both numbers stay empty and the check
    // below fails.
    const size_t x = shape.find('x');
    auto w = x == std::string::npos ? std::nullopt : number_of(shape.substr(0, x));
    auto h = x == std::string::npos ? std::nullopt : number_of(shape.substr(x + 1));
    // 256 is the largest side an icon directory entry can state.
    const int64_t limit = icon ? 256 : 4096;
    if (!w || !h || *w < 1 || *h < 1 || *w > limit || *h > limit)
      fail(l.where, "bad shape " + shape + " (1 to " + std::to_string(limit) + " pixels each way)");
    p.width = static_cast<uint16_t>(*w);
    p.height = static_cast<uint16_t>(*h);
    const int64_t bits = value(l, i + 1);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) fail(l.where, "bits per pixel must be 1, 4, 8 or 24");
    p.bits = static_cast<uint16_t>(bits);
    size_t recipe = i + 2;
    // Only bitmaps take a short table. At 4 bits the count may be 1 to 16, and colour_part later
    // insists that the drawing uses exactly that many colours.
    if (!icon && recipe < l.tokens.size() && l.tokens[recipe].text == "table") {
      const int64_t entries = value(l, recipe + 1);
      if (bits > 8 || entries < 1 || entries > (int64_t{1} << bits))
        fail(l.where, "a short colour table needs 8 bits or fewer and 1 to 2^bits entries");
      p.table = static_cast<uint16_t>(entries);
      recipe += 2;
    }
    // Cut from the raw line at its first word, so the recipe's separators and blanks reach draw as
    // written.
    if (recipe < l.tokens.size()) p.recipe = l.raw.substr(l.tokens[recipe].begin);
    p.where = l.where;
    return p;
  }

  // "12,15-20,31-41/2": ids and ranges, a range with an optional step.
  std::vector<uint16_t> id_list(const Line& l, const std::string& list) {
    std::vector<uint16_t> ids;
    size_t start = 0;
    // With <= an empty last part is still looked at, so "12," fails as a bad list and the trailing
    // comma is not ignored.
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      std::string part = list.substr(start, comma - start);
      int64_t step = 1;
      // The step comes off first and leaves a plain id or range: "31-41/2" becomes "31-41" with
      // step 2 and gives 31, 33, 35, 37, 39 and 41.
      if (auto slash = part.find('/'); slash != std::string::npos) {
        auto s = number_of(part.substr(slash + 1));
        if (!s || *s < 1) fail(l.where, "bad step in " + part);
        step = *s;
        part.resize(slash);
      }
      // The search starts at index 1 so that a leading minus is read as a sign; the range check
      // then refuses the negative number.
      const size_t dash = part.find('-', 1);
      auto first = number_of(dash == std::string::npos ? part : part.substr(0, dash));
      auto last = dash == std::string::npos ? first : number_of(part.substr(dash + 1));
      if (!first || !last || *first < 1 || *last > 0xFFFF || *first > *last) fail(l.where, "bad id list " + list);
      // v has 64 bits, so a range ending at 65535 does not wrap round and run for ever.
      for (int64_t v = *first; v <= *last; v += step) ids.push_back(static_cast<uint16_t>(v));
      start = comma + 1;
    }
    return ids;
  }

  void bitmap(const Line& l) {
    if (l.tokens.size() < 2) fail(l.where, "bitmap IDS WIDTHxHEIGHT BITS RECIPE");
    std::vector<uint16_t> ids;
    // A defined name must be the whole word. Inside a list only numbers are understood, since
    // id_list does not look up defines.
    if (auto n = number_of(l.tokens[1].text); !n && defines_.count(l.tokens[1].text)) ids.push_back(id_at(l, 1, "bitmap id"));
    else ids = id_list(l, l.tokens[1].text);
    // Parsed once and copied for each id. A recipe can still tell the ids apart through the id
    // that draw receives.
    const Picture p = picture(l, 2, false);
    for (uint16_t id : ids) {
      // This also catches an id that one list names twice, as in "5,3-7".
      if (!bitmap_ids_.insert(id).second) fail(l.where, "bitmap " + std::to_string(id) + " defined twice");
      doc.bitmaps.push_back({id, p});
    }
  }

  void group(const Line& head, bool cursor) {
    ImageGroup g;
    g.cursor = cursor;
    g.id = id_at(head, 1, cursor ? "cursor id" : "icon id");
    // Icons and cursors are counted separately, so one number may name both.
    auto& ids = cursor ? cursor_ids_ : icon_ids_;
    if (!ids.insert(g.id).second) fail(head.where, (cursor ? "cursor " : "icon ") + std::to_string(g.id) + " defined twice");
    if (cursor) {
      if (head.tokens.size() != 5 || head.tokens[2].text != "hotspot") fail(head.where, "cursor ID hotspot X Y");
      g.hot_x = ranged<uint16_t>(head, 3, "hot spot x");
      g.hot_y = ranged<uint16_t>(head, 4, "hot spot y");
    } else {
      expect_end(head, 2);
    }
    for (;;) {
      const Line& l = next_line(head.where, cursor ? "cursor" : "icon");
      if (l.tokens[0].text == "end") {
        expect_end(l, 1);
        break;
      }
      if (l.tokens[0].text != "image") fail(l.where, "image WIDTHxHEIGHT BITS RECIPE expected");
      g.images.push_back(picture(l, 1, true));
    }
    if (g.images.empty()) fail(head.where, "a group needs at least one image");
    if (cursor && g.images.size() != 1) fail(head.where, "a cursor has one image");
    doc.groups.push_back(std::move(g));
  }

  void version_number(const Line& l, uint16_t (&out)[4]) {
    if (l.tokens.size() != 2) fail(l.where, "a version reads A.B.C.D");
    const std::string& s = l.tokens[1].text;
    size_t start = 0;
    for (int k = 0; k < 4; ++k) {
      size_t dot = s.find('.', start);
      // A dot must follow each of the first three parts and must not follow the fourth: 1.2.3
      // fails at k = 2, where no dot is found, and 1.2.3.4.5 fails at k = 3.
      if ((k < 3) != (dot != std::string::npos)) fail(l.where, "a version reads A.B.C.D");
      if (dot == std::string::npos) dot = s.size();
      auto n = number_of(s.substr(start, dot - start));
      if (!n || *n < 0 || *n > 0xFFFF) fail(l.where, "a version reads A.B.C.D");
      out[k] = static_cast<uint16_t>(*n);
      start = dot + 1;
    }
  }

  void version(const Line& head) {
    // The document outlives a single source, so a second block fails even when it stands in
    // another file.
    if (doc.version.present) fail(head.where, "one version block per library");
    doc.version.present = true;
    for (;;) {
      const Line& l = next_line(head.where, "version");
      const std::string& kw = l.tokens[0].text;
      if (kw == "end") {
        expect_end(l, 1);
        return;
      }
      if (kw == "file") version_number(l, doc.version.file_version);
      else if (kw == "product") version_number(l, doc.version.product_version);
      else if (kw == "value") {
        doc.version.strings.emplace_back(text_at(l, 1), text_at(l, 2));
        expect_end(l, 3);
      } else fail(l.where, "unknown version statement " + kw);
    }
  }
};

}  // namespace

// Malformed UTF-8 is an error at the given position, so no replacement characters end up in the
// document.
std::u16string utf8_to_utf16(const std::string& s, const std::string& where) {
  std::u16string out;
  if (!platform::utf8_to_utf16_strict(s, out)) fail(where, "the text is not valid UTF-8");
  return out;
}

std::string quote(std::u16string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    // A full surrogate pair is converted as one character before the halves are looked at singly
    // below. The i + 1 test keeps a high half at the very end from reading past the text.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      out += platform::to_utf8(s.substr(i, 2));
      ++i;
      continue;
    }
    switch (c) {
      case u'\\': out += "\\\\"; break;
      case u'"': out += "\\\""; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      default:
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0x7F) {
          out += platform::format8("\\u%04X", static_cast<unsigned>(c));
        } else {
          out += platform::to_utf8(s.substr(i, 1));
        }
    }
  }
  return out + "\"";
}

Document parse_sources(const std::vector<SourceFile>& sources) {
  Parser p;
  for (const auto& f : sources) p.parse(f);
  p.finish();
  // A member is not moved from implicitly on return, so without std::move the whole document would
  // be copied.
  return std::move(p.doc);
}

}  // namespace rescomp
