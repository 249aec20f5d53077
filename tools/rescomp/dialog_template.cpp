/*
 * Turns a Dialog into the bytes of a dialog template and back. Writer appends to a growing buffer,
 * while Reader walks a span with a position and throws CompileError when the bytes run out.
 * write_dialog and read_dialog go through the same sequence: fixed header, menu, class, caption,
 * optional font, then the items, each aligned to 4 bytes. A change to the order or the conditions
 * in one has to be made in the other, or templates no longer read back.
 */
#include "dialog_template.h"

#include "names.h"

#include <platform/le.h>

#include <cstring>

namespace rescomp {

namespace {

// The fixed parts, as the OS lays them out (2-byte packing, little-endian).
struct DlgTemplate {
  Le<uint32_t> style;
  Le<uint32_t> dwExtendedStyle;
  Le<uint16_t> cdit;
  Le<int16_t> x, y, cx, cy;
};
// The records are copied as raw bytes, so padding would shift everything after it. With 4-byte
// alignment the 18 bytes here would round up to 20 and the build would stop.
static_assert(sizeof(DlgTemplate) == 18);
static_assert(offsetof(DlgTemplate, dwExtendedStyle) == 4 && offsetof(DlgTemplate, cdit) == 8 &&
              offsetof(DlgTemplate, x) == 10 && offsetof(DlgTemplate, cy) == 16);

struct DlgItemTemplate {
  Le<uint32_t> style;
  Le<uint32_t> dwExtendedStyle;
  Le<int16_t> x, y, cx, cy;
  Le<uint16_t> id;
};
static_assert(sizeof(DlgItemTemplate) == 18);
static_assert(offsetof(DlgItemTemplate, x) == 8 && offsetof(DlgItemTemplate, id) == 16);

struct DlgTemplateEx {
  Le<uint16_t> dlgVer;
  Le<uint16_t> signature;
  Le<uint32_t> helpID;
  // The extended form has exStyle before style, the reverse of the standard header.
  Le<uint32_t> exStyle;
  Le<uint32_t> style;
  Le<uint16_t> cDlgItems;
  Le<int16_t> x, y, cx, cy;
};
static_assert(sizeof(DlgTemplateEx) == 26);
static_assert(offsetof(DlgTemplateEx, helpID) == 4 && offsetof(DlgTemplateEx, exStyle) == 8 &&
              offsetof(DlgTemplateEx, style) == 12 && offsetof(DlgTemplateEx, cDlgItems) == 16 &&
              offsetof(DlgTemplateEx, x) == 18 && offsetof(DlgTemplateEx, cy) == 24);

struct DlgItemTemplateEx {
  Le<uint32_t> helpID;
  Le<uint32_t> exStyle;
  Le<uint32_t> style;
  Le<int16_t> x, y, cx, cy;
  Le<uint32_t> id;
};
static_assert(sizeof(DlgItemTemplateEx) == 24);
static_assert(offsetof(DlgItemTemplateEx, exStyle) == 4 && offsetof(DlgItemTemplateEx, style) == 8 &&
              offsetof(DlgItemTemplateEx, x) == 12 && offsetof(DlgItemTemplateEx, id) == 20);

class Writer {
 public:
  std::vector<uint8_t> out;
  template <class Rec>
  void record(const Rec& r) {
    // Copies the object as it lies in memory, so Rec must be free of padding and made of fields
    // that are already little-endian, as the asserted records are.
    const auto* b = reinterpret_cast<const uint8_t*>(&r);
    out.insert(out.end(), b, b + sizeof r);
  }
  void word(uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  // The NUL is what ends the string for Reader::text, so a NUL inside s would cut it short and
  // shift what follows.
  void text(const std::u16string& s) {
    for (char16_t c : s) word(c);
    word(0);
  }
  // sz_Or_Ord: 0 for none, 0xFFFF and the ordinal, or the string.
  void name(const TemplateName& n) {
    if (n.ordinal) {
      word(0xFFFF);
      word(*n.ordinal);
    } else {
      text(n.text);
    }
  }
  // Items start on 4-byte boundaries from the template's start.
  void align4() {
    while (out.size() % 4) out.push_back(0);
  }
};

class Reader {
 public:
  Reader(std::span<const uint8_t> b, std::string where) : b_(b), where_(std::move(where)) {}
  [[noreturn]] void fail(const std::string& m) const {
    throw CompileError(where_ + ": offset " + std::to_string(pos_) + ": " + m);
  }
  template <class Rec>
  Rec record() {
    // pos_ never passes the end, so the subtraction cannot wrap. It moves after a successful copy,
    // which makes the offset in this error the start of the record that did not fit.
    if (b_.size() - pos_ < sizeof(Rec)) fail("record runs past the end");
    Rec r;
    std::memcpy(&r, b_.data() + pos_, sizeof r);
    pos_ += sizeof r;
    return r;
  }
  uint16_t word() { return record<Le<uint16_t>>().get(); }
  uint8_t byte() { return record<uint8_t>(); }
  std::u16string text() {
    std::u16string s;
    for (;;) {
      const uint16_t c = word();
      if (c == 0) return s;
      s.push_back(static_cast<char16_t>(c));
    }
  }
  TemplateName name() {
    if (b_.size() - pos_ < 2) fail("name runs past the end");
    // Looks at the first word without consuming it: 0xFFFF announces an ordinal, while anything
    // else is already the string's first unit, or its NUL when the name is empty.
    if (load_le<uint16_t>(b_.data() + pos_) == 0xFFFF) {
      pos_ += 2;
      return {word(), {}};
    }
    return {std::nullopt, text()};
  }
  void align4() {
    // Rounds up to a multiple of 4: 26 becomes 28, and 28 stays. The skipped padding is not looked
    // at.
    const size_t to = (pos_ + 3) / 4 * 4;
    if (to > b_.size()) fail("item runs past the end");
    pos_ = to;
  }
  size_t remaining() const { return b_.size() - pos_; }

 private:
  std::span<const uint8_t> b_;
  std::string where_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<uint8_t> write_dialog(const Dialog& d) {
  Writer w;
  // This style bit alone tells a reader whether font fields follow the caption, so they are
  // written exactly when it is set, whatever face and point_size hold.
  const bool font = (d.style & kDsSetFont) != 0;
  if (d.extended) {
    DlgTemplateEx h{};
    h.dlgVer = 1;
    h.signature = 0xFFFF;
    h.helpID = d.help_id;
    h.exStyle = d.ex_style;
    h.style = d.style;
    // The count field has 16 bits, so a dialog must not have more than 65535 controls.
    h.cDlgItems = static_cast<uint16_t>(d.controls.size());
    h.x = d.x;
    h.y = d.y;
    h.cx = d.cx;
    h.cy = d.cy;
    w.record(h);
  } else {
    DlgTemplate h{};
    h.style = d.style;
    h.dwExtendedStyle = d.ex_style;
    h.cdit = static_cast<uint16_t>(d.controls.size());
    h.x = d.x;
    h.y = d.y;
    h.cx = d.cx;
    h.cy = d.cy;
    w.record(h);
  }
  w.name(d.menu);
  w.name(d.cls);
  w.text(d.caption);
  if (font) {
    w.word(d.point_size);
    if (d.extended) {
      w.word(d.weight);
      w.out.push_back(d.italic);
      w.out.push_back(d.charset);
    }
    w.text(d.face);
  }
  for (const auto& c : d.controls) {
    // Pads before an item and not after it, so the last item has no trailing padding. A standard
    // header with no menu or class and the caption "A" takes 18 + 2 + 2 + 4 = 26 bytes, and the
    // first item starts at 28.
    w.align4();
    if (d.extended) {
      DlgItemTemplateEx it{};
      it.helpID = c.help_id;
      it.exStyle = c.ex_style;
      it.style = c.style;
      it.x = c.x;
      it.y = c.y;
      it.cx = c.cx;
      it.cy = c.cy;
      it.id = c.id;
      w.record(it);
    } else {
      DlgItemTemplate it{};
      it.style = c.style;
      it.dwExtendedStyle = c.ex_style;
      it.x = c.x;
      it.y = c.y;
      it.cx = c.cx;
      it.cy = c.cy;
      // The standard form has 16 bits for the id; the higher bits are dropped.
      it.id = static_cast<uint16_t>(c.id);
      w.record(it);
    }
    w.name(c.cls);
    w.name(c.text);
    w.word(0);  // no creation data
  }
  // w.out is a member, so a plain return would copy it.
  return std::move(w.out);
}

Dialog read_dialog(std::span<const uint8_t> bytes, uint16_t id, const std::string& where) {
  Reader r(bytes, where);
  Dialog d;
  d.id = id;
  size_t count = 0;
  // The extended form starts with the words 1 and 0xFFFF where the standard form has its style.
  // The size test comes first because both words are loaded directly, without Reader's checks.
  d.extended = bytes.size() >= 4 && load_le<uint16_t>(bytes.data()) == 1 && load_le<uint16_t>(bytes.data() + 2) == 0xFFFF;
  if (d.extended) {
    auto h = r.record<DlgTemplateEx>();
    d.help_id = h.helpID;
    d.ex_style = h.exStyle;
    d.style = h.style;
    count = h.cDlgItems;
    d.x = h.x;
    d.y = h.y;
    d.cx = h.cx;
    d.cy = h.cy;
  } else {
    auto h = r.record<DlgTemplate>();
    d.style = h.style;
    d.ex_style = h.dwExtendedStyle;
    count = h.cdit;
    d.x = h.x;
    d.y = h.y;
    d.cx = h.cx;
    d.cy = h.cy;
  }
  d.menu = r.name();
  d.cls = r.name();
  d.caption = r.text();
  if (d.style & kDsSetFont) {
    d.point_size = r.word();
    if (d.extended) {
      d.weight = r.word();
      d.italic = r.byte();
      d.charset = r.byte();
    }
    d.face = r.text();
  }
  // Each item takes at least its fixed part: a count beyond the bytes left
  // fails here, before anything is reserved for it.
  const size_t min_item = d.extended ? sizeof(DlgItemTemplateEx) : sizeof(DlgItemTemplate);
  // With 100 bytes left and 24 to an extended item, at most 4 items can fit, so a count of 5 is
  // refused.
  if (count > r.remaining() / min_item) r.fail("item count exceeds the data");
  for (size_t i = 0; i < count; ++i) {
    r.align4();
    Control c;
    if (d.extended) {
      auto it = r.record<DlgItemTemplateEx>();
      c.help_id = it.helpID;
      c.ex_style = it.exStyle;
      c.style = it.style;
      c.x = it.x;
      c.y = it.y;
      c.cx = it.cx;
      c.cy = it.cy;
      c.id = it.id;
    } else {
      auto it = r.record<DlgItemTemplate>();
      c.style = it.style;
      c.ex_style = it.dwExtendedStyle;
      c.x = it.x;
      c.y = it.y;
      c.cx = it.cx;
      c.cy = it.cy;
      c.id = it.id;
    }
    c.cls = r.name();
    c.text = r.name();
    // The word is the size of the creation data. Any other value than 0 would put bytes before the
    // next item that this loop does not step over.
    if (r.word() != 0) r.fail("creation data is not supported");
    d.controls.push_back(std::move(c));
  }
  return d;
}

}  // namespace rescomp
