// Model text sources: tokens and statements, with the place each came from so
// that every error names its file and line.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace vpdc {

struct Location {
  std::string file;
  int line = 0;
};

// An error in a source (file:line: message) or in a file being dumped.
class CompileError : public std::runtime_error {
 public:
  CompileError(const Location& at, const std::string& message)
      : std::runtime_error(at.file + ":" + std::to_string(at.line) + ": " + message) {}
  explicit CompileError(const std::string& message) : std::runtime_error(message) {}
};

struct Token {
  enum Kind { Word, String, Bytes, Punct };
  Kind kind = Word;
  // Word: its text. String and Bytes: the source between the quotes, escapes
  // still in place (continuation lines are joined). Punct: the symbol.
  std::string text;
  Location at;

  bool is(const char* punct) const { return kind == Punct && text == punct; }
};

struct Statement {
  enum Kind { Section, Item, Property };
  Kind kind = Item;
  Token head;  // Section: the section name; otherwise the name before '=' or ':'
  std::vector<Token> values;
  Location at;
};

// Splits a source into statements:
//   [Name] words...        a section
//   head = values...       an item
//   head: values...        a property
// A line that holds nothing but a string literal continues the string that
// ends the statement before it. '#' starts a comment outside strings.
std::vector<Statement> parse_statements(const std::string& file, const std::string& text);

}  // namespace vpdc
