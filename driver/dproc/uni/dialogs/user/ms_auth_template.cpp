// The middle-server login dialog's item list and in-memory template.
#include "ms_auth_template.h"

#include "control_ids.h"
#include "ms_auth_dialog.h"

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/utf8.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

// Turns the cached login description into a linked list of items and writes from it an in-memory
// dialog template. Building the list comes first; the block is then sized from the number of
// controls, and writing the template gives each node the control ids that the layout uses later.
// The nodes only borrow pointers into the description, which must outlive them, while each node
// owns the next one. A template that does not fit is dropped as a whole.
MSAuthItemNode::~MSAuthItemNode() {
  // A long chain would otherwise unwind one destructor per node.
  auto rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

namespace {

const void* kind_block(const MiddleServerItem& item) {
  switch (item.byKind) {
    case 1: return item.szTextDefault;
    case 2: return &item.nNumberDefault;
    case 3: return &item.byChoiceDefault;
    case 4: return &item.nYear;
    case 5: return item.szMessage;
    case 6: return item.szListDefault;
    case 9: return &item.ext9;
    case 10: return &item.ext10;
    // Other kinds still get a node but have no block, so pBlock must be tested before use.
    default: return nullptr;
  }
}

BYTE entry_style(const MiddleServerItem& item) {
  switch (item.byKind) {
    case 1: return item.byTextStyle;
    case 2: return item.byNumberStyle;
    // Kinds 9 and 10 are given no style byte here and count as plain.
    default: return 1;
  }
}

}  // namespace

BOOL MSAuth_BuildItemList(const MiddleServerSetting* setting, std::unique_ptr<MSAuthItemNode>* head) {
  // The old list goes first, so even a null setting leaves an empty list and no stale nodes.
  head->reset();
  if (!setting) return TRUE;
  // The stored count is clamped before it is used as an index bound; negative counts give an empty
  // list.
  const int count = std::clamp<int>(setting->nCount.get(), 0, static_cast<int>(kMiddleServerMaxItems));
  std::unique_ptr<MSAuthItemNode>* tail = head;
  for (int i = 0; i < count; ++i) {
    // This must stay a reference into the setting: the node keeps pointers to the item and its
    // label.
    const MiddleServerItem& item = setting->items[i];
    auto node = std::make_unique<MSAuthItemNode>();
    node->nKind = item.byKind;
    node->pItem = &item;
    node->pszLabel = item.szLabel;
    node->pBlock = kind_block(item);
    *tail = std::move(node);
    // tail points at the empty link at the end of the chain, so nodes are appended in item order
    // without walking the list.
    tail = &(*tail)->next;
  }
  return TRUE;
}

bool MSAuth_HasEdit(const MSAuthItemNode& node) {
  switch (node.nKind) {
    case 1:
    case 2: {
      const BYTE style = entry_style(*node.pItem);
      // Any other style leaves the item without controls, although write_item still uses up its
      // ids.
      return style == 1 || style == 2;
    }
    case 9:
    case 10: return true;
    default: return false;
  }
}

bool MSAuth_IsMasked(const MSAuthItemNode& node) {
  return (node.nKind == 1 || node.nKind == 2) && entry_style(*node.pItem) == 2;
}

BYTE MSAuth_DateLayout(const MSAuthItemNode& node) {
  const BYTE layout = node.pItem->byDateLayout;
  // The test relies on the four layout constants being consecutive.
  return layout >= kDateLayoutYearToMinute && layout <= kDateLayoutAll ? layout : kDateLayoutAll;
}

bool MSAuth_DateShows(BYTE layout, MSAuthDateField field) {
  switch (layout) {
    case kDateLayoutYearToMinute: return field != kDateZone;
    // Relies on the enum order, in which year, month and day come before the time fields.
    case kDateLayoutDate: return field <= kDateDay;
    case kDateLayoutTime: return field == kDateHour || field == kDateMinute;
    default: return true;
  }
}

namespace {

size_t controls_of_kind(int kind) {
  switch (kind) {
    // These counts must not fall below what write_item writes for the kind, or the block can run
    // short. Items without an edit are counted too, which only leaves spare room.
    case 1: case 2: case 5: case 6: case 9: case 10: return 2;
    case 3: return 3;
    // Six captions, five edits, three separators, the zone list and the group box.
    case 4: return 16;
    default: return 0;
  }
}

}  // namespace

size_t MSAuth_ControlCount(const MSAuthItemNode* head) {
  // The fixed controls: public user box, item group box, verify button, separator line, OK and
  // Cancel.
  size_t controls = 6;
  for (const MSAuthItemNode* n = head; n; n = n->next.get()) controls += controls_of_kind(n->nKind);
  return controls;
}

namespace {

constexpr WORD kButtonClass = 0x80;
constexpr WORD kEditClass = 0x81;
constexpr WORD kStaticClass = 0x82;
constexpr WORD kComboClass = 0x85;

constexpr DWORD kEditStyle = WS_CHILD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kLabelStyle = WS_CHILD | SS_LEFT;
constexpr DWORD kListStyle = WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kGroupStyle = WS_CHILD | BS_GROUPBOX;

// Writes the template into the block and never past it: every piece checks
// the room left first, and a piece that does not fit fails the whole build.
class TemplateWriter {
 public:
  explicit TemplateWriter(std::span<std::byte> block) : block_(block) {}

  bool header(std::u16string_view caption, WORD point_size, std::u16string_view face) {
    DLGTEMPLATE h{};
    h.style.set(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    // The order is set by the template format: the two zero words mean no menu and the default
    // dialog class, and DS_SETFONT requires the point size and face after the caption.
    return put(&h, sizeof h) && word(0) && word(0) && text(caption) && word(point_size) && text(face);
  }

  bool control(WORD cls, DWORD style, int id, std::u16string_view title) {
    // Each DLGITEMTEMPLATE must start on a 4-byte boundary, so a position of 58 moves to 60. The
    // skipped bytes are not written and keep the block's zeros.
    pos_ = (pos_ + 3) & ~size_t{3};
    // The rounding can step past the end, where the unsigned subtraction in put would wrap to a
    // huge amount of room.
    if (pos_ > block_.size()) return false;
    DLGITEMTEMPLATE item{};
    item.style.set(style);
    // Placeholders: the layout places every control in pixels when the dialog opens.
    item.cx.set(10);
    item.cy.set(10);
    item.id.set(static_cast<uint16_t>(id));
    // 0xFFFF announces a predefined class number instead of a class name, and the closing zero
    // word means no creation data.
    if (!put(&item, sizeof item) || !word(0xFFFF) || !word(cls) || !text(title) || !word(0)) return false;
    ++count_;
    return true;
  }

  // The number of controls written, into the header.
  void finish() {
    // Stored low byte first. The index is not checked, so this may run only after header has
    // succeeded.
    block_[offsetof(DLGTEMPLATE, cdit)] = std::byte(count_ & 0xFF);
    block_[offsetof(DLGTEMPLATE, cdit) + 1] = std::byte(count_ >> 8);
  }

 private:
  bool put(const void* data, size_t size) {
    if (block_.size() - pos_ < size) return false;
    std::memcpy(block_.data() + pos_, data, size);
    pos_ += size;
    return true;
  }
  bool word(uint16_t w) {
    const std::byte b[2] = {std::byte(w & 0xFF), std::byte(w >> 8)};
    return put(b, 2);
  }
  bool text(std::u16string_view s) {
    // Room for the text and its terminator is checked at once, so the writes in the loop cannot
    // fail and their results can be dropped.
    if ((block_.size() - pos_) / 2 < s.size() + 1) return false;
    for (char16_t c : s) word(c);
    return word(0);
  }

  std::span<std::byte> block_;
  size_t pos_ = 0;
  uint16_t count_ = 0;
};

std::u16string label_text(const MSAuthItemNode& node) {
  std::u16string label = platform::to_utf16(platform::from_fixed(std::span<const char>(node.pItem->szLabel)));
  if (label.size() > 260) label.resize(260);
  // Required items are marked with a star; a message takes no entry and gets none.
  if (node.pItem->byInputMode == 3 && node.nKind != 5) label += u" *";
  return label;
}

std::u16string choice_text(const char (&field)[32]) {
  return platform::to_utf16(platform::from_fixed(std::span<const char>(field)));
}

struct IdCounters {
  // A run of label ids never takes the separator line's id: from the seventh
  // date-time item on, the runs of ten would reach it.
  int labels(int run) {
    // With IDC_SEPARATOR inside the requested run, the whole run moves behind it, so the ids of a
    // run stay consecutive.
    if (label <= IDC_SEPARATOR && IDC_SEPARATOR < label + run) label = IDC_SEPARATOR + 1;
    const int first = label;
    label += run;
    return first;
  }
  // Each counter starts its own id range, at least 500 wide. Ten items use at most 60 date ids, so
  // the ranges do not meet.
  int label = kMSAuthLabelIds;
  int text = kMSAuthTextIds;
  int number = kMSAuthNumberIds;
  int choice = kMSAuthChoiceIds;
  int date = kMSAuthDateIds;
  int list = kMSAuthListIds;
  int text9 = kMSAuthText9Ids;
  int text10 = kMSAuthText10Ids;
};

bool write_item(TemplateWriter& w, MSAuthItemNode& node, IdCounters& ids) {
  switch (node.nKind) {
    case 1:
    case 2:
    case 9:
    case 10: {
      int& counter = node.nKind == 1 ? ids.text : node.nKind == 2 ? ids.number : node.nKind == 9 ? ids.text9 : ids.text10;
      node.nCtrlId = counter++;
      node.nLabelId = ids.labels(1);
      // No control is written, but the next item's ids are the same as if there had been one.
      if (!MSAuth_HasEdit(node)) return true;  // the ids stay used
      const DWORD style = kEditStyle | (MSAuth_IsMasked(node) ? ES_PASSWORD : 0);
      return w.control(kEditClass, style, node.nCtrlId, u"") &&
             w.control(kStaticClass, kLabelStyle, node.nLabelId, label_text(node));
    }
    case 3:
      node.nLabelId = ids.labels(1);
      node.nCtrlId = ids.choice;
      // The second radio button is always nCtrlId + 1, which the layout relies on.
      ids.choice += 2;
      // WS_GROUP on the first button only makes the two exclude each other and keeps them apart
      // from the radio buttons of another item.
      return w.control(kButtonClass, kGroupStyle, node.nLabelId, label_text(node)) &&
             w.control(kButtonClass, WS_CHILD | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, node.nCtrlId,
                       choice_text(node.pItem->szChoiceFirst)) &&
             w.control(kButtonClass, WS_CHILD | BS_AUTORADIOBUTTON | WS_TABSTOP, node.nCtrlId + 1,
                       choice_text(node.pItem->szChoiceSecond));
    case 4: {
      // Of the ten label ids, l to l + 5 are the captions, l + 6 to l + 8 the separators and l + 9
      // the group box. Of the six control ids, s to s + 4 are the edits and s + 5 the zone list.
      const int l = node.nLabelId = ids.labels(10);
      const int s = node.nCtrlId = ids.date;
      ids.date += 6;
      node.nExtraId = l + 9;
      static constexpr std::u16string_view kLabels[] = {u"Year", u"Month", u"Day", u"Hour", u"Minute", u"Timezone"};
      static constexpr std::u16string_view kSeparators[] = {u"/", u"/", u":"};
      // All fields are written whatever the item's layout shows; they lack WS_VISIBLE, and the
      // layout shows those that apply.
      for (int i = 0; i < 6; ++i)
        if (!w.control(kStaticClass, kLabelStyle | SS_CENTERIMAGE, l + i, kLabels[i])) return false;
      for (int i = 0; i < 5; ++i)
        if (!w.control(kEditClass, kEditStyle, s + i, u"")) return false;
      for (int i = 0; i < 3; ++i)
        if (!w.control(kStaticClass, WS_CHILD | SS_CENTER, l + 6 + i, kSeparators[i])) return false;
      return w.control(kComboClass, kListStyle, s + 5, u"") &&
             w.control(kButtonClass, kGroupStyle, l + 9, label_text(node));
    }
    case 5:
      // Both statics take label ids, and the message itself starts empty.
      node.nLabelId = ids.labels(2);
      node.nCtrlId = node.nLabelId + 1;
      return w.control(kStaticClass, kLabelStyle | WS_VISIBLE, node.nLabelId, label_text(node)) &&
             w.control(kStaticClass, kLabelStyle | WS_VISIBLE, node.nCtrlId, u"");
    case 6:
      node.nCtrlId = ids.list++;
      node.nLabelId = ids.labels(1);
      return w.control(kComboClass, kListStyle, node.nCtrlId, u"") &&
             w.control(kStaticClass, kLabelStyle, node.nLabelId, label_text(node));
    // Unknown kinds write nothing, keep their ids at 0 and do not fail the build.
    default: return true;
  }
}

}  // namespace

bool MSAuth_WriteTemplate(std::span<std::byte> block, MSAuthItemNode* head) {
  TemplateWriter w(block);
  // The counters start afresh on every call, so writing the same list again gives the same ids.
  IdCounters ids;
  bool ok = w.header(u"???", 9, u"MS Shell Dlg") &&
            w.control(kButtonClass, WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP | WS_VISIBLE, kMSAuthPublicUser,
                      u"Public user") &&
            w.control(kButtonClass, kGroupStyle, IDC_MS_AUTH_ITEM_GROUP, u"");
  // Windows creates the controls in template order, which also sets the tab order: items in list
  // order, then the buttons. After a failure the remaining nodes keep their earlier ids.
  for (MSAuthItemNode* n = head; ok && n; n = n->next.get()) ok = write_item(w, *n, ids);
  ok = ok &&
       w.control(kButtonClass, WS_CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE, IDC_MS_AUTH_VERIFY,
                 u"Verify") &&
       w.control(kStaticClass, WS_CHILD | SS_ETCHEDHORZ | WS_GROUP | WS_VISIBLE, IDC_SEPARATOR, u"") &&
       w.control(kButtonClass, WS_CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE, IDOK, u"OK") &&
       w.control(kButtonClass, WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE, IDCANCEL, u"CANCEL");
  if (ok) w.finish();
  return ok;
}

HGLOBAL MSAuth_BuildTemplateForItems(MSAuthItemNode* head) {
  // An empty list gives 6 * 210 + 94 = 1354 bytes, and one date-time item 22 * 210 + 94 = 4714.
  const size_t bytes = MSAuth_ControlCount(head) * kMSAuthControlBytes + kMSAuthHeaderBytes;
  // GPTR gives zeroed memory, which the writer counts on for its alignment gaps.
  HGLOBAL block = GlobalAlloc(GPTR, bytes);
  if (!block) return nullptr;
  const bool ok = MSAuth_WriteTemplate({static_cast<std::byte*>(GlobalLock(block)), bytes}, head);
  GlobalUnlock(block);
  if (!ok) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

HGLOBAL MSAuth_BuildDialogTemplate(MSAuthDlgState* state) {
  return state ? MSAuth_BuildTemplateForItems(state->items.get()) : nullptr;
}
