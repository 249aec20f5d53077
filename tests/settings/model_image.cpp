/*
 * Turns plain test data into the bytes of a small model file. Each section builder only queues a
 * section: entries of fixed size, the texts they refer to, and where in an entry each pointer
 * belongs. File offsets are not known until bytes() lays the queue out, and that is where
 * pointers, counts and the index are filled in. open() and write() both go through bytes(), which
 * leaves the queue unchanged, so one image can be written out repeatedly. The builders return the
 * image itself for chaining, and the order of the calls is the order of the sections in the file.
 */
#include "settings/model_image.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace settings_test {

namespace {

// Stores v lowest byte first whatever the host's byte order, so 0x0409 becomes 09 04 00 00. The
// vector is not grown, so b must already reach at + 4.
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A text that fills the field exactly is accepted and then has no terminator; a caller that needs
// one passes a smaller field. After a shorter text come the zeros the caller's new vector already
// holds.
void put_text(std::vector<unsigned char>& b, size_t at, const std::string& text, size_t field) {
  if (text.size() > field) throw std::invalid_argument("text longer than its field: " + text);
  std::memcpy(b.data() + at, text.data(), text.size());
}

}  // namespace

// Entries are 16 bytes: a pointer to the keyword at 0, to the UTF-16 text at 8 and, because
// chained is set, to the next entry at 12.
ModelImage& ModelImage::text_section(const std::string& name, const Pairs& keyword_and_text, int default_item) {
  SectionDef s{name, {}, default_item, {}, {}};
  for (const auto& [keyword, text] : keyword_and_text) {
    Item item{std::vector<unsigned char>(16), {{0, keyword}}, {}, true};
    // Widens one char at a time, which gives the right UTF-16 only for ASCII.
    std::u16string wide(text.begin(), text.end());
    item.wide.push_back({8, wide});
    s.items.push_back(std::move(item));
  }
  sections_.push_back(std::move(s));
  return *this;
}

ModelImage& ModelImage::wide_text_section(const std::string& name,
                                          const std::vector<std::pair<std::string, std::u16string>>& keyword_and_text,
                                          int default_item) {
  SectionDef s{name, {}, default_item, {}, {}};
  for (const auto& [keyword, text] : keyword_and_text)
    s.items.push_back(Item{std::vector<unsigned char>(16), {{0, keyword}}, {{8, text}}, true});
  sections_.push_back(std::move(s));
  return *this;
}

// Both texts are stored as single bytes, and chained is false, so the word at 12 stays zero and
// links nothing.
ModelImage& ModelImage::ansi_text_section(const std::string& name, const Pairs& key_and_text) {
  SectionDef s{name, {}, 0, {}, {}};
  for (const auto& [key, text] : key_and_text)
    s.items.push_back(Item{std::vector<unsigned char>(16), {{0, key}, {8, text}}, {}, false});
  sections_.push_back(std::move(s));
  return *this;
}

ModelImage& ModelImage::option_section(const std::string& name, const std::vector<OptionDef>& options,
                                       int default_item) {
  SectionDef s{name, {}, default_item, {}, {}};
  for (const auto& o : options) {
    // The value sits at 12 and the text fills 16 to 143; the last four of the 148 bytes stay zero.
    Item item{std::vector<unsigned char>(148), {{0, o.keyword}}, {{8, o.display}}, false};
    put32(item.fixed, 12, static_cast<uint32_t>(o.value));
    put_text(item.fixed, 16, o.text, 128);
    s.items.push_back(std::move(item));
  }
  sections_.push_back(std::move(s));
  return *this;
}

ModelImage& ModelImage::tray_section(const std::string& name, const std::vector<TrayDef>& entries, int default_item) {
  SectionDef s{name, {}, default_item, {}, {}};
  for (const auto& e : entries) {
    // The text field runs from 28 to 155, the last byte of the entry. The words at 16 and 20 stay
    // zero.
    Item item{std::vector<unsigned char>(156), {{0, e.keyword}}, {{8, e.display}}, false};
    put32(item.fixed, 12, static_cast<uint32_t>(e.value));
    put32(item.fixed, 24, static_cast<uint32_t>(e.flags));
    put_text(item.fixed, 28, e.text, 128);
    s.items.push_back(std::move(item));
  }
  sections_.push_back(std::move(s));
  return *this;
}

ModelImage& ModelImage::resolution_section(const std::string& name, const std::vector<ResolutionDef>& entries,
                                           int default_item) {
  SectionDef s{name, {}, default_item, {}, {}};
  for (const auto& e : entries) {
    Item item{std::vector<unsigned char>(36), {{0, e.keyword}}, {{8, e.display}}, false};
    put32(item.fixed, 20, static_cast<uint32_t>(e.h));
    put32(item.fixed, 24, static_cast<uint32_t>(e.v));
    put32(item.fixed, 28, static_cast<uint32_t>(e.hv));
    put32(item.fixed, 32, static_cast<uint32_t>(e.bits));
    s.items.push_back(std::move(item));
  }
  sections_.push_back(std::move(s));
  return *this;
}

ModelImage& ModelImage::short_section(const std::string& name, const std::vector<ShortDef>& entries,
                                      int default_item) {
  SectionDef s{name, {}, default_item, {}, {}};
  for (const auto& e : entries) {
    Item item{std::vector<unsigned char>(28), {{0, e.keyword}}, {{8, e.display}}, false};
    put32(item.fixed, 12, static_cast<uint32_t>(e.value));
    for (int i = 0; i < 3; ++i) put32(item.fixed, 16 + 4 * i, static_cast<uint32_t>(e.words[i]));
    s.items.push_back(std::move(item));
  }
  sections_.push_back(std::move(s));
  return *this;
}

ModelImage& ModelImage::paper_section(const std::vector<PaperDef>& papers, int default_item) {
  // This reference points into sections_, so queueing another section inside the loop could leave
  // it dangling.
  SectionDef& s = fixed_entries("PaperSize", default_item);
  for (const auto& p : papers) {
    Item item{std::vector<unsigned char>(620), {{0, p.keyword}}, {{8, p.display}}, false};
    // Without a second display text the pointer at 308 stays 0, rather than pointing at an empty
    // string.
    if (!p.display2.empty()) item.wide.push_back({308, p.display2});
    const std::pair<size_t, int32_t> words[] = {
        {16, p.id},           {24, p.width},        {28, p.length},       {32, p.max_width},
        {36, p.max_length},   {40, p.a_flag},       {136, p.margins[0]},  {140, p.margins[1]},
        {144, p.margins[2]},  {148, p.margins[3]},  {152, p.block_c_first}, {272, p.block_d_first},
        {288, p.margins_flag}, {292, p.c_flag},     {296, p.d_flag},      {440, p.feed},
        {480, p.related_values[0]}, {484, p.related_values[1]}, {488, p.related_values[2]},
    };
    // The cast keeps the bit pattern of negative numbers: -1 is stored as FF FF FF FF.
    for (const auto& [at, v] : words) put32(item.fixed, at, static_cast<uint32_t>(v));
    put_text(item.fixed, 312, p.text, 128);
    put_text(item.fixed, 448, p.related, 32);
    put_text(item.fixed, 492, p.related_text, 128);
    s.items.push_back(std::move(item));
  }
  return *this;
}

ModelImage& ModelImage::outpaper_section(const std::vector<OutPaperDef>& papers, int default_item) {
  SectionDef& s = fixed_entries("OutPaperSize", default_item);
  for (const auto& p : papers) {
    Item item{std::vector<unsigned char>(320), {{0, p.keyword}}, {{8, p.display}}, false};
    put32(item.fixed, 16, static_cast<uint32_t>(p.id));
    put32(item.fixed, 24, static_cast<uint32_t>(p.width));
    put32(item.fixed, 28, static_cast<uint32_t>(p.length));
    put32(item.fixed, 312, static_cast<uint32_t>(p.out1));
    put32(item.fixed, 316, static_cast<uint32_t>(p.out2));
    s.items.push_back(std::move(item));
  }
  return *this;
}

ModelImage& ModelImage::watermark_section(const std::vector<WatermarkDef>& presets, int default_item) {
  SectionDef& s = fixed_entries("Watermark", default_item);
  for (const auto& w : presets) {
    Item item{std::vector<unsigned char>(80), {{0, w.keyword}}, {}, false};
    // An empty title, text or font leaves its pointer 0, so a test can leave out each one
    // separately.
    if (!w.title.empty()) item.wide.push_back({20, w.title});
    if (!w.text.empty()) item.wide.push_back({32, w.text});
    if (!w.font.empty()) item.wide.push_back({44, w.font});
    // Going through uint16_t keeps the upper half of the word zero: a style of -1 is stored as
    // 0x0000FFFF, not 0xFFFFFFFF. The angle is treated alike, while x and y keep their sign over
    // all 32 bits.
    put32(item.fixed, 48, static_cast<uint16_t>(w.style));
    put32(item.fixed, 52, w.size);
    put32(item.fixed, 56, 0x0000FF);  // a colour the record never takes
    put32(item.fixed, 60, static_cast<uint16_t>(w.angle));
    put32(item.fixed, 64, static_cast<uint32_t>(w.x));
    put32(item.fixed, 68, static_cast<uint32_t>(w.y));
    put32(item.fixed, 72, w.frame);
    s.items.push_back(std::move(item));
  }
  return *this;
}

// Only notes the damage; bytes() applies it once the section is laid out. Call it right after the
// builder of the section it is meant for. Several kinds can be queued and are applied in call
// order.
ModelImage& ModelImage::damage(Damage kind) {
  if (sections_.empty()) throw std::logic_error("no section to damage");
  sections_.back().damage.push_back(kind);
  return *this;
}

ModelImage& ModelImage::table_section(const std::string& name, const Pairs& rows, size_t row_size) {
  SectionDef s{name, {}, 0, {}, {}};
  // Item 0 is the table head; the rows follow in the section's tail (its
  // offset is patched when the image is laid out: tail offset 0).
  Item head{std::vector<unsigned char>(12), {}, {}, false};
  put32(head.fixed, 0, static_cast<uint32_t>(rows.size()));
  s.items.push_back(std::move(head));
  s.table = true;
  for (const auto& [key, value] : rows) {
    std::vector<unsigned char> row(row_size);
    // One byte less than the 32-byte key column, so a terminator always remains. The value's limit
    // does the same: 64 - 33 allows 31 characters, 288 - 33 allows 255. A row_size below 33 would
    // wrap this subtraction.
    put_text(row, 0, key, 31);
    put_text(row, 32, value, row_size - 33);
    s.tail.insert(s.tail.end(), row.begin(), row.end());
  }
  sections_.push_back(std::move(s));
  return *this;
}

ModelImage& ModelImage::range_section(const std::string& name, int32_t min, int32_t max, int32_t dflt) {
  // The limits live in 48 bytes straight after the 64-byte header, so min at 36 is byte 100 of the
  // section. There are no items, which makes the count, first-item and default words 0.
  SectionDef s{name, {}, 0, std::vector<unsigned char>(48), {}};
  put32(s.range, 36, static_cast<uint32_t>(min));
  put32(s.range, 40, static_cast<uint32_t>(max));
  put32(s.range, 44, static_cast<uint32_t>(dflt));
  sections_.push_back(std::move(s));
  return *this;
}

ModelImage& ModelImage::machine_section(const std::vector<MachineDef>& machines) {
  SectionDef s{"MachineInfo", {}, 0, {}, {}};
  for (const auto& m : machines) {
    Item item{std::vector<unsigned char>(24), {}, {}, false};
    put_text(item.fixed, 0, m.name, 16);
    put32(item.fixed, 16, static_cast<uint32_t>(m.pairs.size()));
    // Must be read before this machine's pairs are appended. If the first machine has two 32-byte
    // pairs, the second one records 64.
    put32(item.fixed, 20, static_cast<uint32_t>(s.tail.size()));  // tail-relative, patched at layout
    for (const auto& [key, value] : m.pairs) {
      std::vector<unsigned char> pair(32);
      put_text(pair, 0, key, 16);
      put_text(pair, 16, value, 16);
      s.tail.insert(s.tail.end(), pair.begin(), pair.end());
    }
    s.items.push_back(std::move(item));
  }
  sections_.push_back(std::move(s));
  return *this;
}

ModelImage& ModelImage::word_section(const std::string& name, uint32_t word) {
  std::vector<unsigned char> fixed(16);
  put32(fixed, 0, word);
  return item_section(name, std::move(fixed));
}

ModelImage& ModelImage::item_section(const std::string& name, std::vector<unsigned char> fixed) {
  SectionDef s{name, {}, 0, {}, {}};
  s.items.push_back(Item{std::move(fixed), {}, {}, false});
  sections_.push_back(std::move(s));
  return *this;
}

// Per section the order is header, range, tail, entries, texts, index. With a single word_section
// the header is at 8, its 16-byte entry at 72 and the index at 88, for a file of 92 bytes.
std::vector<std::byte> ModelImage::bytes() const {
  std::vector<unsigned char> out(8);
  std::vector<size_t> headers;
  for (const auto& s : sections_) {
    const size_t header = out.size();
    headers.push_back(header);
    // Growing the vector fills with zeros, which also terminates the name in its 32-byte field.
    out.resize(header + 64 + s.range.size());
    if (s.name.size() > 31) throw std::invalid_argument("section name too long: " + s.name);
    std::memcpy(out.data() + header, s.name.data(), s.name.size());
    std::copy(s.range.begin(), s.range.end(), out.begin() + static_cast<ptrdiff_t>(header + 64));

    const size_t tail = out.size();
    out.insert(out.end(), s.tail.begin(), s.tail.end());

    std::vector<size_t> items;
    // All entries are placed before any text, so that a chained entry can be given the offset of
    // the one after it.
    for (const auto& item : s.items) {
      items.push_back(out.size());
      out.insert(out.end(), item.fixed.begin(), item.fixed.end());
    }
    for (size_t i = 0; i < s.items.size(); ++i) {
      const auto& item = s.items[i];
      for (const auto& [at, text] : item.ansi) {
        // The current end of the output is where the text is about to go, so the pointer has to be
        // written before the text is appended.
        put32(out, items[i] + at, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
      }
      for (const auto& [at, text] : item.wide) {
        put32(out, items[i] + at, static_cast<uint32_t>(out.size()));
        for (char16_t c : text) {
          out.push_back(static_cast<unsigned char>(c));
          out.push_back(static_cast<unsigned char>(c >> 8));
        }
        out.push_back(0);
        out.push_back(0);
      }
      // The last entry keeps a link of 0, which ends the chain.
      if (item.chained && i + 1 < s.items.size()) put32(out, items[i] + 12, static_cast<uint32_t>(items[i + 1]));
    }
    // Offsets into the tail: the table head's first row, the machines' pairs.
    if (s.name == "MachineInfo") {
      for (size_t i = 0; i < items.size(); ++i) {
        uint32_t rel = 0;
        for (int b = 0; b < 4; ++b) rel |= static_cast<uint32_t>(out[items[i] + 20 + b]) << (8 * b);
        put32(out, items[i] + 20, static_cast<uint32_t>(tail + rel));
      }
    } else if (s.table) {
      put32(out, items[0] + 8, static_cast<uint32_t>(tail));
    }

    const size_t index = out.size();
    for (size_t at : items) {
      out.resize(out.size() + 4);
      put32(out, out.size() - 4, static_cast<uint32_t>(at));
    }
    put32(out, header + 32, items.empty() ? 0 : static_cast<uint32_t>(items[0]));
    put32(out, header + 52, static_cast<uint32_t>(items.size()));
    // A negative or too large default_item gives a default offset of 0, so a test can ask for no
    // default with -1.
    const bool has_default = s.default_item >= 0 && static_cast<size_t>(s.default_item) < items.size();
    put32(out, header + 56, has_default ? static_cast<uint32_t>(items[static_cast<size_t>(s.default_item)]) : 0);
    put32(out, header + 60, static_cast<uint32_t>(index));
    // Runs after the correct values are in place, because each kind overwrites one of them.
    for (Damage d : s.damage) {
      switch (d) {
        case Damage::NoDefault:
          put32(out, header + 56, 0);
          break;
        case Damage::EntryPastEnd:
          if (!items.empty()) put32(out, index + 4 * (items.size() - 1), 0x7FFFFFF0u);
          break;
        case Damage::CountPastFile:
          put32(out, header + 52, 0x10000000u);
          break;
        case Damage::ChainBack:
          // The first two entries then link to each other, and a walk along the links never
          // reaches the third.
          if (items.size() > 2) put32(out, items[1] + 12, static_cast<uint32_t>(items[0]));
          break;
      }
    }
  }
  // The word at 48 holds where a section ends, which is the next header or the end of the file. It
  // can only be set once every section has been placed.
  for (size_t i = 0; i < headers.size(); ++i)
    put32(out, headers[i] + 48, static_cast<uint32_t>(i + 1 < headers.size() ? headers[i + 1] : out.size()));
  put32(out, 4, static_cast<uint32_t>(out.size()));
  std::vector<std::byte> result(out.size());
  std::memcpy(result.data(), out.data(), out.size());
  return result;
}

UniqueVpdReader ModelImage::open() const {
  auto reader = VPD_OpenImage(bytes());
  if (!reader) throw std::runtime_error("model image: " + reader.error().message);
  // The move is needed because *reader is an lvalue, and the reader's ownership passes to the
  // caller.
  return std::move(*reader);
}

std::filesystem::path ModelImage::write(const std::filesystem::path& dir, const std::string& name) const {
  const auto path = dir / name;
  const auto data = bytes();
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // The stream's state covers a failed open as well as a failed write, so the path is not returned
  // for either.
  if (!f) throw std::runtime_error("cannot write " + path.string());
  return path;
}

}  // namespace settings_test
