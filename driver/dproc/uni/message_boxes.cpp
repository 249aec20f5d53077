/*
 * Builds message boxes from stored texts. The public box functions take either numbers or texts as
 * arguments and hand them to show_box, which loads caption and text through LoadMsgStr, appends a
 * second text if asked, and formats the result only when conversions finds that the arguments fit
 * it. The message table must have been allocated and filled before; until then its texts read as
 * empty.
 */
#include "message_boxes.h"

#include "message_tables.h"

#include <platform/format.h>
#include <platform/msgbox.h>
#include <platform/text.h>

#include <algorithm>
#include <new>
#include <optional>
#include <span>
#include <string>

namespace {

constexpr size_t kBoxChars = kMsgSlotChars;  // each work buffer; 289 characters and the NUL

enum class ArgKind { Number, Text };

// How many of the call's two arguments fmt takes, when every conversion is one
// they can feed: integer conversions for numbers, string conversions for
// texts, no width or precision taken from an argument, at most two. Nullopt
// for any other text.
std::optional<size_t> conversions(std::u16string_view fmt, ArgKind kind) {
  size_t count = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != u'%') continue;
    // Steps onto the character behind the percent sign; a text that ends there, such as 100%, is
    // no format and is shown unchanged.
    if (++i >= fmt.size()) return std::nullopt;
    if (fmt[i] == u'%') continue;
    while (i < fmt.size() && std::u16string_view(u"-+ 0#").find(fmt[i]) != std::u16string_view::npos) ++i;
    while (i < fmt.size() && ((fmt[i] >= u'0' && fmt[i] <= u'9') || fmt[i] == u'.')) ++i;
    while (i < fmt.size() && (fmt[i] == u'h' || fmt[i] == u'l' || fmt[i] == u'w')) ++i;
    if (i >= fmt.size()) return std::nullopt;
    // Whatever follows the flags, digits and size letters must be the conversion itself: %5.2d
    // reaches the d and passes, while in %*d the star stands here and the text is refused.
    const char16_t c = fmt[i];
    const bool ok = kind == ArgKind::Number ? (c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X')
                                            : (c == u's' || c == u'S');
    if (!ok || ++count > 2) return std::nullopt;
  }
  // Zero is a valid count: 50%% takes no argument but is still formatted, to 50%.
  return count;
}

// caption_text, when given, stands in for the caption slot.
template <class A>
int show_box(HWND owner, int caption_slot, int text_slot, int appended_slot, UINT style, ArgKind kind, const A& a1,
             const A& a2, LPCWSTR caption_text = nullptr) {
  try {
    std::u16string caption(kBoxChars, u'\0');
    std::u16string text(kBoxChars, u'\0');
    if (caption_text)
      platform::copy_to_fixed(std::span<char16_t>(caption), std::u16string_view(caption_text));
    else
      LoadMsgStr(caption_slot, caption.data(), static_cast<int>(kBoxChars));
    LoadMsgStr(text_slot, text.data(), static_cast<int>(kBoxChars));
    size_t length = std::u16string_view(text.c_str()).size();
    // The second text is loaded over the NUL of the first, provided at least one character fits:
    // at 288 characters two places remain, at 289 only the NUL's, and nothing is added.
    if (appended_slot > 0 && length + 1 < kBoxChars)
      LoadMsgStr(appended_slot, text.data() + length, static_cast<int>(kBoxChars - length));
    caption.resize(std::u16string_view(caption.c_str()).size());
    text.resize(std::u16string_view(text.c_str()).size());

    std::u16string shown = text;
    if (const auto count = conversions(text, kind)) {
      const platform::FormatArg args[] = {platform::FormatArg(a1), platform::FormatArg(a2)};
      if (auto formatted = platform::vformat(std::u16string_view(text), std::span<const platform::FormatArg>(args, *count)))
        shown = std::move(*formatted);
    }
    // Arguments can lengthen the text, so it is cut to the buffer once more.
    std::u16string box(kBoxChars, u'\0');
    platform::copy_to_fixed(std::span<char16_t>(box), shown);
    return MessageBoxW(owner, box.c_str(), caption.c_str(), style);
  } catch (const std::bad_alloc&) {
    return IDCANCEL;
  }
}

}  // namespace

void LoadMsgStr(int slot, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  std::fill_n(buffer, size, u'\0');
  if (slot < 0) return;
  const std::u16string_view text = message_text(message_table(MsgTable::MessageStr), static_cast<size_t>(slot));
  platform::copy_to_fixed(std::span<char16_t>(buffer, static_cast<size_t>(size)), text);
  expand_line_breaks(std::span<char16_t>(buffer, static_cast<size_t>(size)), LineBreaks::BlankLineFeed);
}

int MsgStrBox(HWND owner, int caption_slot, int text_slot, int appended_slot, UINT style, int number1,
              int number2) {
  return show_box(owner, caption_slot, text_slot, appended_slot, style, ArgKind::Number, number1, number2);
}

int MsgStrBoxStr(HWND owner, int caption_slot, int text_slot, int appended_slot, UINT style, LPCWSTR text1,
                 LPCWSTR text2) {
  // A string view must not be built from a null pointer, so a missing text becomes an empty one.
  const std::u16string_view a1 = text1 ? std::u16string_view(text1) : std::u16string_view();
  const std::u16string_view a2 = text2 ? std::u16string_view(text2) : std::u16string_view();
  return show_box(owner, caption_slot, text_slot, appended_slot, style, ArgKind::Text, a1, a2);
}

int MsgStrBoxTitled(HWND owner, LPCWSTR caption, int text_slot, UINT style, LPCWSTR text1, LPCWSTR text2) {
  const std::u16string_view a1 = text1 ? std::u16string_view(text1) : std::u16string_view();
  const std::u16string_view a2 = text2 ? std::u16string_view(text2) : std::u16string_view();
  // A null caption becomes an empty one, because null would send show_box to the caption slot,
  // which is -1 here.
  return show_box(owner, -1, text_slot, 0, style, ArgKind::Text, a1, a2, caption ? caption : u"");
}

bool MsgStrHasNumberArg() {
  // Looks for exactly %d, so a text with %u or %5d counts as having no number; a table not yet
  // allocated gives an empty text and so false.
  return message_text(message_table(MsgTable::MessageStr), 234).find(u"%d") != std::u16string_view::npos;
}
