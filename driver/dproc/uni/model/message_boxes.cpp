/*
 * Builds message boxes from numbered texts. Each public box function packs its arguments and calls
 * show_box, which loads caption and text through LoadMsgStr, joins the parts, and formats them
 * only if conversions finds that the arguments fit. This check is needed because the format
 * strings come from table data and not from the code. The joined text is formatted as a whole, so
 * conversions in the first text use up arguments before those in the appended one.
 */
#include "message_boxes.h"

#include "message_tables.h"

#include <platform/format.h>
#include <platform/msgbox.h>
#include <platform/text.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr size_t kBoxChars = kMsgSlotChars;  // each work buffer; 289 characters and the NUL

enum class ArgKind { Number, Text };

// How many of the call's arguments fmt takes, when every conversion is one
// they can feed: integer conversions for numbers, string conversions for
// texts, no width or precision taken from an argument, at most `most`.
// Nullopt for any other text.
std::optional<size_t> conversions(std::u16string_view fmt, ArgKind kind, size_t most) {
  // For numbers, "%d to %d" gives 2 and "100%%" gives 0, while "%s" gives nullopt. A '*' is not
  // skipped as a flag or width, so it reaches the letter test and is refused there. Fewer
  // conversions than arguments are fine.
  size_t count = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != u'%') continue;
    if (++i >= fmt.size()) return std::nullopt;
    if (fmt[i] == u'%') continue;
    while (i < fmt.size() && std::u16string_view(u"-+ 0#").find(fmt[i]) != std::u16string_view::npos) ++i;
    while (i < fmt.size() && ((fmt[i] >= u'0' && fmt[i] <= u'9') || fmt[i] == u'.')) ++i;
    while (i < fmt.size() && (fmt[i] == u'h' || fmt[i] == u'l' || fmt[i] == u'w')) ++i;
    if (i >= fmt.size()) return std::nullopt;
    const char16_t c = fmt[i];
    const bool ok = kind == ArgKind::Number ? (c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X')
                                            : (c == u's' || c == u'S');
    if (!ok || ++count > most) return std::nullopt;
  }
  return count;
}

// The caption slot; text_slot, separator and appended_slot (when above 0)
// joined and cut at the box's size, then used as a format for args when it
// asks for nothing else.
// A minus put before conversion n (counted from 0) of fmt.
std::u16string with_minus_before(std::u16string_view fmt, size_t n) {
  // Counts as conversions does, passing over "%%", so that n means the same in both. With n = 1,
  // "%d-%d" becomes "%d--%d". A text without a conversion n comes back unchanged.
  size_t seen = 0;
  for (size_t i = 0; i + 1 < fmt.size(); ++i) {
    if (fmt[i] != u'%') continue;
    if (fmt[i + 1] == u'%') {
      ++i;
      continue;
    }
    if (seen++ == n) return std::u16string(fmt.substr(0, i)) + u"-" + std::u16string(fmt.substr(i));
  }
  return std::u16string(fmt);
}

// caption_text, when given, stands in for the caption slot.
int show_box(HWND owner, int caption_slot, int text_slot, std::u16string_view separator, int appended_slot,
             UINT style, ArgKind kind, std::span<const platform::FormatArg> args,
             std::span<const size_t> minus_before = {}, LPCWSTR caption_text = nullptr) {
  try {
    std::u16string caption(kBoxChars, u'\0');
    std::u16string text(kBoxChars, u'\0');
    if (caption_text)
      platform::copy_to_fixed(std::span<char16_t>(caption), std::u16string_view(caption_text));
    else
      LoadMsgStr(caption_slot, caption.data(), static_cast<int>(kBoxChars));
    LoadMsgStr(text_slot, text.data(), static_cast<int>(kBoxChars));
    // The strings were made at full buffer size; each is cut back to its first NUL, or the
    // separator would be appended behind the padding and never show.
    caption.resize(std::u16string_view(caption.c_str()).size());
    text.resize(std::u16string_view(text.c_str()).size());
    text.append(separator);  // the box is cut at its size below
    if (appended_slot > 0 && text.size() + 1 < kBoxChars) {
      // The buffer is just the room that is left: after 200 characters it holds 90, so at most 89
      // and the NUL are loaded. If text and separator already fill the box, the appended slot is
      // skipped.
      std::u16string appended(kBoxChars - text.size(), u'\0');
      LoadMsgStr(appended_slot, appended.data(), static_cast<int>(appended.size()));
      text.append(appended.c_str());
    }

    // Keeps the text as it was before any minus goes in; this is what appears if the check or the
    // formatting fails.
    std::u16string shown = text;
    if (const auto count = conversions(text, kind, args.size())) {
      // Later conversions first, so the earlier ones keep their place.
      for (auto at = minus_before.rbegin(); at != minus_before.rend(); ++at)
        if (*at < *count) text = with_minus_before(text, *at);
      // Only as many arguments as the text asks for are handed over.
      if (auto formatted = platform::vformat(std::u16string_view(text), args.first(*count)))
        shown = std::move(*formatted);
    }
    // Formatting can lengthen the text, so it is cut to the box's size once more.
    std::u16string box(kBoxChars, u'\0');
    platform::copy_to_fixed(std::span<char16_t>(box), shown);
    return MessageBoxW(owner, box.c_str(), caption.c_str(), style);
  } catch (const std::bad_alloc&) {
    // Out of memory counts as a cancelled box, so the exception does not reach the caller.
    return IDCANCEL;
  }
}

}  // namespace

void LoadMsgStr(int slot, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  // Cleared before the slot is looked at, so that a negative slot leaves an empty string and not
  // the buffer's old content.
  std::fill_n(buffer, size, u'\0');
  if (slot < 0) return;
  const std::u16string_view text = message_text(message_table(MsgTable::MessageStr), static_cast<size_t>(slot));
  platform::copy_to_fixed(std::span<char16_t>(buffer, static_cast<size_t>(size)), text);
  expand_line_breaks(std::span<char16_t>(buffer, static_cast<size_t>(size)), LineBreaks::BlankLineFeed);
}

int MsgStrBox(HWND owner, int caption_slot, int text_slot, int appended_slot, UINT style, int number1,
              int number2) {
  const platform::FormatArg args[] = {platform::FormatArg(number1), platform::FormatArg(number2)};
  return show_box(owner, caption_slot, text_slot, {}, appended_slot, style, ArgKind::Number, args);
}

int MsgStrBoxStr(HWND owner, int caption_slot, int text_slot, int appended_slot, UINT style, LPCWSTR text1,
                 LPCWSTR text2) {
  // A null text becomes an empty one, since a string_view must not be built from a null pointer.
  const std::u16string_view a1 = text1 ? std::u16string_view(text1) : std::u16string_view();
  const std::u16string_view a2 = text2 ? std::u16string_view(text2) : std::u16string_view();
  const platform::FormatArg args[] = {platform::FormatArg(a1), platform::FormatArg(a2)};
  return show_box(owner, caption_slot, text_slot, {}, appended_slot, style, ArgKind::Text, args);
}

int MsgStrBoxTitled(HWND owner, LPCWSTR caption, int text_slot, UINT style, LPCWSTR text1, LPCWSTR text2) {
  const std::u16string_view a1 = text1 ? std::u16string_view(text1) : std::u16string_view();
  const std::u16string_view a2 = text2 ? std::u16string_view(text2) : std::u16string_view();
  const platform::FormatArg args[] = {platform::FormatArg(a1), platform::FormatArg(a2)};
  // The caption must not be null here: show_box would then turn to slot -1. A missing one is
  // passed as an empty string.
  return show_box(owner, -1, text_slot, {}, 0, style, ArgKind::Text, args, {}, caption ? caption : u"");
}

int MsgRangeWarning(HWND owner, int field_slot, std::u16string_view separator, std::span<const int> numbers) {
  std::vector<platform::FormatArg> args;
  // Numbers past the fourth are dropped. With fewer than the text asks for, the text is shown
  // unformatted.
  for (int n : numbers.first(std::min<size_t>(numbers.size(), 4))) args.emplace_back(n);
  return show_box(owner, 1, 2, separator, field_slot, MB_ICONWARNING, ArgKind::Number, args);
}

int MsgRangeWarningStr(HWND owner, int field_slot, std::u16string_view separator, std::u16string_view lower,
                       std::u16string_view upper) {
  const platform::FormatArg args[] = {platform::FormatArg(lower), platform::FormatArg(upper)};
  return show_box(owner, 1, 2, separator, field_slot, MB_ICONWARNING, ArgKind::Text, args);
}

int MsgInchRangeWarning(HWND owner, int field_slot, std::u16string_view separator, int lowest, int highest) {
  // Division truncates towards zero: -150 gives -1 and 50, but -50 gives 0 and 50, where the sign
  // is lost.
  const int numbers[] = {lowest / 100, std::abs(lowest % 100), highest / 100, std::abs(highest % 100)};
  std::vector<platform::FormatArg> args(std::begin(numbers), std::end(numbers));
  std::vector<size_t> minus;
  // For -50 the minus goes before conversion 0, so "%d.%02d" shows -0.50. At -100 the whole part
  // is -1 and has its own sign. The upper end's whole part is conversion 2. The positions must be
  // in rising order, as show_box inserts them from the back.
  if (lowest < 0 && lowest > -100) minus.push_back(0);
  if (highest < 0 && highest > -100) minus.push_back(2);
  return show_box(owner, 1, 2, separator, field_slot, MB_ICONWARNING, ArgKind::Number, args, minus);
}

bool MsgStrHasNumberArg() {
  // Looks for exactly "%d", so a form with a width such as "%3d" does not count. Without a loaded
  // table the text is empty and the answer is false.
  return message_text(message_table(MsgTable::MessageStr), 234).find(u"%d") != std::u16string_view::npos;
}
