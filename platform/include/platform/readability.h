// Whether the texts a window shows can be read (a test aid: tests and the
// host program's scripted pages). The window is painted afresh and every
// text its labels, buttons, check boxes, radio buttons, group boxes, combo
// fields, list rows and read-only multi-line edits draw is judged: its cell
// (the text's advance by the font's height) must show whole, neither cut by
// the control's edges nor covered by another control (or the edge of a group
// box or frame); a list shows whole rows. The ways the controls offer to
// show the rest count as showing it: a list's horizontal scroll bar reaching
// the row's end, and a text shortened with an ellipsis whose whole text a
// tooltip of its control gives.
#pragma once

#include <platform/result.h>
#include <platform/script.h>
#include <platform/window.h>

#include <string>
#include <vector>

namespace platform {

struct UnreadableText {
  std::string where;    // the page or dialog: `page "Layout" (101)`, `dialog "Watermark Setting"`
  int control_id = 0;
  std::string control;  // its class
  std::u16string text;
  std::string why;      // "cut: 104 of 120 pixels wide show", "covered by control 1049"
};
struct ReadabilityReport {
  size_t texts = 0;  // the texts judged
  std::vector<UnreadableText> unreadable;
};
Result<ReadabilityReport> check_readability(HWND window);
// One line: where, the control and what is wrong with its text.
std::string describe(const UnreadableText& u);

namespace script {
// The text script's line "readable": check_readability on the window the
// script (or its dialog block) acts on; prints "readable: N texts", or each
// unreadable text and fails.
ScriptCommand readable_command();
}  // namespace script

}  // namespace platform
