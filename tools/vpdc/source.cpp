/*
 * Turns model text into statements in two steps. A lexer cuts the text into tokens one line at a
 * time, and parse_statements judges each line by its first few tokens: a section, an item, a
 * property, or more of the string that ended the statement before it. Literals are delimited here
 * but not decoded, so escapes and hex digits are passed on as written. Each token carries a copy
 * of its location, so that later errors can name the line.
 */
#include "source.h"

namespace vpdc {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_punct_start(char c) {
  switch (c) {
    case '[': case ']': case '(': case ')': case ',': case '=': case ':': case '<': case '>': case '!':
      return true;
    default:
      return false;
  }
}
// A word needs no space after it: a=-5 gives the word a, the symbol = and the word -5.
bool ends_word(char c) {
  return is_space(c) || c == '\n' || c == '"' || c == '`' || c == '#' || is_punct_start(c);
}

class Lexer {
 public:
  Lexer(const std::string& file, const std::string& text) : text_(text) { at_.file = file; at_.line = 1; }

  // The tokens of one line; false at the end of the text.
  bool next_line(std::vector<Token>& out) {
    out.clear();
    // Tested only before a line begins, so a last line without a newline still returns true with
    // its tokens, and a blank line returns true with none.
    if (pos_ >= text_.size()) return false;
    for (;;) {
      while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
      if (pos_ >= text_.size()) break;
      const char c = text_[pos_];
      if (c == '\n') {
        ++pos_;
        ++at_.line;
        break;
      }
      if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        continue;
      }
      Token t;
      t.at = at_;
      if (c == '"') {
        t.kind = Token::String;
        t.text = quoted();
      } else if (c == '`') {
        t.kind = Token::String;
        t.text = raw();
      } else if (c == 'x' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
        // Steps over the x so that quoted() finds the quote at pos_. The x must begin the token:
        // max"1" is a word and then a string.
        ++pos_;
        t.kind = Token::Bytes;
        t.text = quoted();
      } else if (is_punct_start(c)) {
        t.kind = Token::Punct;
        const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        // Two-character symbols are tried first, so <= is one token and not two.
        if ((c == '=' || c == '!' || c == '<' || c == '>') && n == '=') {
          t.text = std::string{c, n};
          pos_ += 2;
        } else if (c == '!') {
          throw CompileError(at_, "'!' must be followed by '='");
        } else {
          t.text = std::string(1, c);
          ++pos_;
        }
      } else {
        t.kind = Token::Word;
        const size_t start = pos_;
        // The branches above have taken every character that ends a word, so at least one is
        // consumed here and no word is empty.
        while (pos_ < text_.size() && !ends_word(text_[pos_])) {
          // The cast keeps UTF-8 bytes, which are negative where char is signed, from passing as
          // control characters.
          if (static_cast<unsigned char>(text_[pos_]) < 0x20) throw CompileError(at_, "control character in the text");
          ++pos_;
        }
        t.text = text_.substr(start, pos_ - start);
      }
      out.push_back(std::move(t));
    }
    return true;
  }

 private:
  // The raw text between quotes; the opening quote is at pos_.
  std::string quoted() {
    ++pos_;
    std::string s;
    for (;;) {
      if (pos_ >= text_.size() || text_[pos_] == '\n') throw CompileError(at_, "string has no closing quote");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return s;
      }
      // An escape is copied as a pair, so an escaped quote does not close the string and no
      // backslash is left last in the text; the decoder's escape() relies on that.
      if (c == '\\') {
        if (pos_ + 1 >= text_.size() || text_[pos_ + 1] == '\n') throw CompileError(at_, "'\\' at the end of a line");
        s.push_back(c);
        s.push_back(text_[pos_ + 1]);
        pos_ += 2;
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        throw CompileError(at_, "control character in a string: write it as an escape");
      s.push_back(c);
      ++pos_;
    }
  }

  // A raw string: the text between backticks as it stands, stored as a quoted
  // string would hold it (backslashes and quotes escaped), so that command
  // texts full of quotes and backslashes stay readable in the source.
  std::string raw() {
    ++pos_;
    std::string s;
    for (;;) {
      if (pos_ >= text_.size() || text_[pos_] == '\n') throw CompileError(at_, "raw string has no closing backtick");
      const char c = text_[pos_++];
      if (c == '`') return s;
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') throw CompileError(at_, "control character in a raw string");
      if (c == '\\' || c == '"') s.push_back('\\');
      s.push_back(c);
    }
  }

  // A reference, so the text must outlive the lexer.
  const std::string& text_;
  size_t pos_ = 0;
  Location at_;
};

}  // namespace

std::vector<Statement> parse_statements(const std::string& file, const std::string& text) {
  std::vector<Statement> out;
  Lexer lexer(file, text);
  std::vector<Token> line;
  while (lexer.next_line(line)) {
    if (line.empty()) continue;
    const Token& first = line.front();
    if (first.is("[")) {
      if (line.size() < 3 || !line[2].is("]") || (line[1].kind != Token::Word && line[1].kind != Token::String))
        throw CompileError(first.at, "a section starts with [Name]");
      Statement s;
      s.kind = Statement::Section;
      s.head = line[1];
      s.at = first.at;
      s.values.assign(line.begin() + 3, line.end());
      out.push_back(std::move(s));
      continue;
    }
    const bool literal = first.kind == Token::String || first.kind == Token::Bytes;
    const bool has_separator = line.size() >= 2 && (line[1].is("=") || line[1].is(":"));
    // A quoted name followed by = or : is the head of a statement, not a continuation.
    if (literal && !has_separator) {
      if (out.empty() || out.back().kind == Statement::Section)
        throw CompileError(first.at, "a continued string needs a statement before it");
      auto& prev = out.back().values;
      if (line.size() != 1 || prev.empty() || prev.back().kind != first.kind)
        throw CompileError(first.at, "a continuation line holds one string that continues the string before it");
      // "ab" and then a line with "cd" leave one token, abcd. Blank and comment lines in between
      // change nothing, as they yield no tokens.
      prev.back().text += first.text;
      continue;
    }
    if ((first.kind != Token::Word && first.kind != Token::String) || !has_separator)
      throw CompileError(first.at, "expected 'name = value' or 'name: value'");
    Statement s;
    s.kind = line[1].is("=") ? Statement::Item : Statement::Property;
    s.head = first;
    s.at = first.at;
    s.values.assign(line.begin() + 2, line.end());
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace vpdc
