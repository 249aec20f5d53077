// What a model text says, independent of its binary layout: the compiler
// builds it from text and writes the file; the dumper reads it back from a
// file and prints it as text.
#pragma once

#include "source.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vpdc {

enum class Format { Model, Commands, Constraints };

// Kinds of sections; the numbers are stored in the file's kind list.
enum class Kind : uint32_t {
  Texts = 1,      // text items
  Range = 2,      // a range record, then text items
  EditRule = 3,   // an edit rule, then text items
  Table = 4,      // a key/value table of 64- or 288-byte rows
  Entries = 5,    // fixed-size entries of a layout
  Values = 6,     // job-command value rows (64 bytes)
  Templates = 7,  // job-command entries with item chains
  NamedTables = 8,  // model data entries of 64-byte name/value rows
};

struct TextItem {
  std::string keyword;
  std::u16string text;
};

struct FieldValue {
  bool present = false;  // refs: absent means offset 0
  int64_t number = 0;
  std::string bytes;     // ANSI ref text, fixed ANSI field
  std::u16string wide;   // UTF-16 ref text
};

struct Entry {
  std::vector<FieldValue> fields;  // one per field of the layout
};

struct Row {
  std::string key;
  std::string value;
};

struct RangeRecord {
  int32_t blocks[9] = {};
  int32_t min = 0, max = 0, def = 0;
};

struct ClassBlock {
  int32_t code = 0;
  std::string data;  // as stored: n bytes, 2n bytes for the third block
};

struct EditRule {
  ClassBlock classes[4];
  int32_t check[5] = {};
  int32_t length_check[5] = {};
};

struct TemplateItem {
  std::string name;
  std::string text;  // UTF-8 without the NUL
};

// Also a named table's entry: its rows as name and value.
struct TemplateEntry {
  std::string name;
  std::vector<TemplateItem> items;
};

struct Section {
  std::string name;
  Kind kind = Kind::Texts;
  uint32_t param = 0;     // Table: row size; Entries: layout id
  int default_item = -1;  // index of the default item, -1 for none
  RangeRecord range;      // Range, EditRule
  EditRule rule;          // EditRule
  std::vector<TextItem> texts;
  std::vector<Entry> entries;
  std::vector<Row> rows;
  std::vector<TemplateEntry> templates;
  Location at;
};

struct CondBlock {
  std::u16string feature;
  std::u16string option;
  int32_t op = 0;
};

struct Action {
  int32_t code = 0;
  int32_t arg = 0;
};

struct Rule {
  int32_t kind = 0;
  std::vector<CondBlock> conds;
  std::vector<int32_t> tokens;
  CondBlock target;
  CondBlock value;
  std::vector<Action> actions;
  Location at;
};

struct Document {
  Format format = Format::Model;
  std::vector<Section> sections;
  // Constraints
  std::string version_key;
  std::string version;
  std::vector<Rule> rules;
};

// The entries of the section's item index: one, the head, for tables and
// value sections.
size_t item_count(const Section& sec);
// The word that names the section's kind in model text ("table" without its
// row size; an entry section by its layout).
std::string kind_name(const Section& sec);

// The character classes of an edit rule, in block order.
constexpr const char* kClassNames[4] = {"letters", "digits", "others", "double"};

}  // namespace vpdc
