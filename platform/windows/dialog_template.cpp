// Binary dialog templates, classic and extended: reading and writing.
//
// Both forms are little-endian words: a fixed header, then menu, class and
// title (names are a NUL-terminated string, a single 0 for none, or 0xFFFF
// and an ordinal), the font when the style has DS_SETFONT, then the items,
// each on a 4-byte boundary counted from the template's first byte. An item's
// creation data is a word count of the bytes that follow it, then the bytes.
#include <platform/dialog.h>
#include <platform/byte_reader.h>
#include <platform/le.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

// Converts a binary dialog template into a DialogTemplate record and back. Parsing picks the form
// from the first four bytes, then passes one reader through header, names, font and items, so each
// step starts where the last one stopped and the first failed read ends the parse with its error.
// Writing checks that the values fit the chosen form before it emits anything, then appends the
// same fields in the same order to a growing buffer. A change to the field order on one side needs
// the same change on the other.
constexpr uint16_t kOrdinalMark = 0xFFFF;
// The smallest item is its fixed record plus three words: an empty class, an empty title and a
// creation data count of 0. For the classic form that is 18 + 6 = 24 bytes.
constexpr size_t kMinClassicItem = sizeof(DLGITEMTEMPLATE) + 3 * sizeof(uint16_t);
constexpr size_t kMinExtendedItem = sizeof(DialogItemTemplateEx) + 3 * sizeof(uint16_t);

ByteReader template_reader(std::span<const std::byte> bytes) { return ByteReader(bytes, "dialog template"); }

// A name: a NUL-terminated string, a single 0 for none, or 0xFFFF and an
// ordinal.
Result<TemplateName> read_name(ByteReader& r, std::string_view field) {
  auto first = r.le<uint16_t>(field);
  if (!first) return first.error();
  if (*first == 0) return TemplateName{};
  if (*first == kOrdinalMark) {
    auto id = r.le<uint16_t>(field);
    if (!id) return id.error();
    return TemplateName::of(*id);
  }
  // The first word was consumed to tell the three forms apart, so it is put back in front of the
  // rest. For "OK", first holds O and rest holds K; for a one-letter name rest is empty.
  auto rest = r.string<char16_t>(field);
  if (!rest) return rest.error();
  return TemplateName::of(static_cast<char16_t>(*first) + *rest);
}

class Writer {
 public:
  // Appends the record's memory as it stands, so Rec must have exactly the layout of the template,
  // with no pointers or padding of its own.
  template <class Rec>
  void put(const Rec& r) {
    const auto* p = reinterpret_cast<const std::byte*>(&r);
    out_.insert(out_.end(), p, p + sizeof r);
  }
  void word(uint16_t w) {
    Le<uint16_t> v;
    v.set(w);
    put(v);
  }
  void byte(BYTE b) { out_.push_back(static_cast<std::byte>(b)); }
  void string(std::u16string_view s) {
    for (char16_t c : s) word(c);
    word(0);
  }
  // An ordinal wins over text. With neither, the empty string writes the single 0 that read_name
  // takes for no name.
  void name(const TemplateName& n) {
    if (n.ordinal) {
      word(kOrdinalMark);
      word(*n.ordinal);
    } else {
      string(n.text);
    }
  }
  // Padding is measured from the start of the buffer, which is therefore the template's first
  // byte. At 30 bytes two zeros are added, at 32 none.
  void align4() {
    while (out_.size() % 4) out_.push_back(std::byte{0});
  }
  std::vector<std::byte> take() { return std::move(out_); }

 private:
  std::vector<std::byte> out_;
};

// Every header and item form, and the parsed records, carry the box as x, y,
// cx and cy.
template <class From, class To>
void copy_box(const From& from, To& to) {
  to.x = from.x;
  to.y = from.y;
  to.cx = from.cx;
  to.cy = from.cy;
}

Status read_items(ByteReader& c, DialogTemplate& t, size_t count) {
  const size_t min_item = t.extended ? kMinExtendedItem : kMinClassicItem;
  // Checked before reserve, so a false count cannot ask for a huge allocation. With 100 bytes
  // left, a classic template can hold at most 100 / 24 = 4 items, and a count of 5 is refused.
  // Padding is not counted, so the reads below still need their own checks.
  if (count > c.remaining() / min_item) return c.error("the item count", c.pos());
  t.items.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    c.align(4);
    DialogItem item;
    if (t.extended) {
      auto h = c.read<DialogItemTemplateEx>("an item");
      if (!h) return h.error();
      item.help_id = h->helpID;
      item.ex_style = h->exStyle;
      item.style = h->style;
      copy_box(*h, item);
      item.id = h->id;
    } else {
      auto h = c.read<DLGITEMTEMPLATE>("an item");
      if (!h) return h.error();
      item.style = h->style;
      item.ex_style = h->dwExtendedStyle;
      copy_box(*h, item);
      item.id = h->id;
    }
    auto cls = read_name(c, "an item's class");
    if (!cls) return cls.error();
    item.class_name = std::move(*cls);
    auto title = read_name(c, "an item's title");
    if (!title) return title.error();
    item.title = std::move(*title);
    auto extra = c.le<uint16_t>("an item's creation data");
    if (!extra) return extra.error();
    auto data = c.bytes(*extra, "an item's creation data");
    if (!data) return data.error();
    // The bytes are copied into the item; a count of 0 leaves the vector empty.
    item.creation_data.assign(data->begin(), data->end());
    t.items.push_back(std::move(item));
  }
  return {};
}

}  // namespace

// Gives an empty view for an ordinal outside the six predefined classes. The views refer to string
// literals, so they stay valid.
std::u16string_view system_class_for_ordinal(WORD ordinal) {
  switch (ordinal) {
    case 0x0080: return u"Button";
    case 0x0081: return u"Edit";
    case 0x0082: return u"Static";
    case 0x0083: return u"ListBox";
    case 0x0084: return u"ScrollBar";
    case 0x0085: return u"ComboBox";
    default: return {};
  }
}

Result<DialogTemplate> parse_dialog_template(std::span<const std::byte> bytes) {
  ByteReader c = template_reader(bytes);
  DialogTemplate t;
  size_t count = 0;
  // A classic template starts with its style, an extended one with version 1 and the mark, so the
  // bytes 01 00 FF FF select the extended form. The size test comes first because the two loads
  // read four bytes directly, outside the reader.
  if (bytes.size() >= 4 && load_le<uint16_t>(bytes.data()) == 1 && load_le<uint16_t>(bytes.data() + 2) == kOrdinalMark) {
    auto h = c.read<DialogTemplateExHeader>("the header");
    if (!h) return h.error();
    t.extended = true;
    t.help_id = h->helpID;
    t.ex_style = h->exStyle;
    t.style = h->style;
    count = h->cDlgItems;
    copy_box(*h, t);
  } else {
    auto h = c.read<DLGTEMPLATE>("the header");
    if (!h) return h.error();
    t.style = h->style;
    t.ex_style = h->dwExtendedStyle;
    count = h->cdit;
    copy_box(*h, t);
  }
  auto menu = read_name(c, "the menu");
  if (!menu) return menu.error();
  t.menu = std::move(*menu);
  auto cls = read_name(c, "the class");
  if (!cls) return cls.error();
  t.class_name = std::move(*cls);
  // Unlike the menu and class, the title has no ordinal form, so it is read as a plain string.
  auto title = c.string<char16_t>("the title");
  if (!title) return title.error();
  t.title = std::move(*title);
  if (t.style & DS_SETFONT) {
    auto size = c.le<uint16_t>("the font");
    if (!size) return size.error();
    t.point_size = *size;
    if (t.extended) {
      auto weight = c.le<uint16_t>("the font");
      if (!weight) return weight.error();
      t.weight = *weight;
      // Italic and charset are two single bytes read as one little-endian word, italic in the low
      // half. A word of 0xEE01 gives italic 1 and charset 0xEE.
      auto flags = c.le<uint16_t>("the font");
      if (!flags) return flags.error();
      t.italic = static_cast<BYTE>(*flags & 0xFF);
      t.charset = static_cast<BYTE>(*flags >> 8);
    }
    auto face = c.string<char16_t>("the font face");
    if (!face) return face.error();
    t.face = std::move(*face);
  }
  if (auto s = read_items(c, t, count); !s) return s.error();
  return t;
}

Result<std::vector<std::byte>> write_dialog_template(const DialogTemplate& t) {
  // The header's count has 16 bits; 65536 items would be stored as 0.
  if (t.items.size() > 0xFFFF) return Error::win32(ERROR_INVALID_PARAMETER, "dialog template: too many items");
  // Values the classic form has no room for are refused, not dropped. An item id of 0x10005 would
  // otherwise be cut to 5.
  if (!t.extended) {
    if (t.help_id || t.weight || t.italic || t.charset)
      return Error::win32(ERROR_INVALID_PARAMETER, "dialog template: a classic template has no help id or font weight");
    for (const auto& i : t.items)
      if (i.help_id || i.id > 0xFFFF)
        return Error::win32(ERROR_INVALID_PARAMETER, "dialog template: a classic item has a 16-bit id and no help id");
  }
  for (const auto& i : t.items)
    if (i.creation_data.size() > 0xFFFF)
      return Error::win32(ERROR_INVALID_PARAMETER, "dialog template: creation data too long");
  Writer w;
  if (t.extended) {
    DialogTemplateExHeader h{};
    h.dlgVer = 1;
    h.signature = kOrdinalMark;
    h.helpID = t.help_id;
    h.exStyle = t.ex_style;
    h.style = t.style;
    h.cDlgItems = static_cast<uint16_t>(t.items.size());
    copy_box(t, h);
    w.put(h);
  } else {
    DLGTEMPLATE h{};
    h.style = t.style;
    h.dwExtendedStyle = t.ex_style;
    h.cdit = static_cast<uint16_t>(t.items.size());
    copy_box(t, h);
    w.put(h);
  }
  w.name(t.menu);
  w.name(t.class_name);
  w.string(t.title);
  if (t.style & DS_SETFONT) {
    w.word(t.point_size);
    if (t.extended) {
      w.word(t.weight);
      w.byte(t.italic);
      w.byte(t.charset);
    }
    w.string(t.face);
  }
  for (const auto& i : t.items) {
    // Padding goes before an item, never after the last one, matching the align in read_items.
    w.align4();
    if (t.extended) {
      DialogItemTemplateEx h{};
      h.helpID = i.help_id;
      h.exStyle = i.ex_style;
      h.style = i.style;
      copy_box(i, h);
      h.id = i.id;
      w.put(h);
    } else {
      DLGITEMTEMPLATE h{};
      h.style = i.style;
      h.dwExtendedStyle = i.ex_style;
      copy_box(i, h);
      h.id = static_cast<uint16_t>(i.id);
      w.put(h);
    }
    w.name(i.class_name);
    w.name(i.title);
    w.word(static_cast<uint16_t>(i.creation_data.size()));
    for (std::byte b : i.creation_data) w.byte(static_cast<BYTE>(b));
  }
  return w.take();
}

}  // namespace platform
