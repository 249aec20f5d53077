/*
 * Writes the message boxes recorded by the platform as one line of text each, in the order the
 * platform lists them. Caption and text both pass through the same escaping, so a quote or line
 * break inside a box cannot break up its line, and the answer becomes a word where one is known.
 */
#include "message_box_lines.h"

#include <platform/msgbox.h>
#include <platform/text.h>

#include <string>

namespace printhost {
namespace {

// A box's text on one line: quotes and backslashes escaped, line breaks as
// \n (a CR LF pair as one).
std::string quoted(const std::u16string& text) {
  // Working byte by byte is enough: in UTF-8 the bytes of a longer character are all 0x80 or above
  // and never match the ones escaped here.
  std::string out = "\"";
  const std::string utf8 = platform::to_utf8(text);
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\r') {
      // Skips the LF of a pair, so CR LF gives one \n, as a lone CR or a lone LF does.
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string answer_name(int answer) {
  switch (answer) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDABORT: return "abort";
    case IDRETRY: return "retry";
    case IDIGNORE: return "ignore";
    case IDYES: return "yes";
    case IDNO: return "no";
    case IDTRYAGAIN: return "try again";
    case IDCONTINUE: return "continue";
    // An answer with no word here is shown as its number, so 8 prints as 8.
    default: return std::to_string(answer);
  }
}

}  // namespace

void print_message_boxes(std::ostream& out) {
  for (const auto& box : platform::message_box_calls())
    out << "message box: caption " << quoted(box.caption) << ", text " << quoted(box.text) << ", answer "
        << answer_name(box.answer) << "\n";
}

}  // namespace printhost
