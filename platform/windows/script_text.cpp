// Text scripts: the script actions one command a line, for `printhost sheet`
// and for tests that keep their user's steps as text.
#include "dialog_internal.h"
#include "msgbox_internal.h"

#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/text.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace platform::script {
namespace {

// Turns a text script into actions on a window's controls. The text is split into numbered lines
// and each line into tokens; a Runner carries the lines out in order and stops at the first error,
// which names its line. A dialog block is queued under the run's tag instead, and another Runner
// plays it on the modal dialog that takes it. Runners of one run share the output, the tag and the
// status where a block leaves its error. Before the run returns, unused blocks and answers are
// withdrawn and turn success into an error.
struct Line {
  size_t number = 0;
  std::string text;
};

struct Token {
  std::string text;
  bool quoted = false;
};

Error line_error(size_t number, const std::string& what) {
  return Error::win32(ERROR_INVALID_PARAMETER, "script line " + std::to_string(number) + ": " + what);
}

// Blanks separate tokens, and a quote opens text only at the start of a token: ab"c is one plain
// token, while "a"b gives two. A blank line or a pure comment gives an empty list, not an error.
Result<std::vector<Token>> tokenize(const Line& line) {
  std::vector<Token> out;
  const std::string& s = line.text;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t') {
      ++i;
      continue;
    }
    // A comment starts only where a token could, so a#b stays one token.
    if (s[i] == '#') break;
    Token t;
    if (s[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        const char c = s[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < s.size()) {
          const char e = s[i++];
          t.text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
        } else {
          t.text.push_back(c);
        }
      }
      if (!closed) return line_error(line.number, "unterminated text");
    } else {
      while (i < s.size() && s[i] != ' ' && s[i] != '\t') t.text.push_back(s[i++]);
    }
    out.push_back(std::move(t));
  }
  return out;
}

// The whole token must be a decimal int: -5 passes, while 12x, +5 and a value too large for int
// give nothing. Quoted digits count as text, which lets a script select an item labelled "3"
// rather than the item at index 3.
std::optional<int> number_of(const Token& t) {
  if (t.quoted) return std::nullopt;
  int v = 0;
  const auto* end = t.text.data() + t.text.size();
  auto [p, ec] = std::from_chars(t.text.data(), end, v);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

std::optional<int> key_of(const std::string& name) {
  static const struct {
    const char* name;
    int vk;
  } kKeys[] = {
      {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"TAB", VK_TAB},     {"SPACE", VK_SPACE},
      {"BACK", VK_BACK},     {"DELETE", VK_DELETE}, {"UP", VK_UP},         {"DOWN", VK_DOWN},   {"LEFT", VK_LEFT},
      {"RIGHT", VK_RIGHT},   {"HOME", VK_HOME},     {"END", VK_END},       {"PRIOR", VK_PRIOR}, {"NEXT", VK_NEXT},
      {"F1", VK_F1},         {"F4", VK_F4},
  };
  for (const auto& k : kKeys)
    if (iequals_ascii(name, k.name)) return k.vk;
  // Virtual-key codes of letters and digits equal their upper-case ASCII codes, so both a and A
  // give 65. Other single characters have no such rule and are refused.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  return std::nullopt;
}

std::optional<int> answer_of(const std::string& name) {
  if (name == "yes") return IDYES;
  if (name == "no") return IDNO;
  if (name == "ok") return IDOK;
  if (name == "cancel") return IDCANCEL;
  return std::nullopt;
}

class Runner {
 public:
  Runner(HWND root, std::string& out, const void* tag, std::shared_ptr<Status> nested,
         std::shared_ptr<const ScriptCommands> extra)
      : root_(root), out_(out), tag_(tag), nested_(std::move(nested)), extra_(std::move(extra)) {}

  // Lines before a faulty one have already taken effect when the error comes back. A block has to
  // be queued before the line that opens its dialog, since that line may not return until the
  // dialog closes.
  Status run(const std::vector<Line>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
      auto tokens = tokenize(lines[i]);
      if (!tokens) return tokens.error();
      if (tokens->empty()) continue;
      const std::string& cmd = (*tokens)[0].text;
      if (cmd == "dialog") {
        auto block = take_block(lines, i);
        if (!block) return block.error();
        queue_block(std::move(*block));
        continue;
      }
      if (cmd == "end") return line_error(lines[i].number, "\"end\" without \"dialog\"");
      if (auto s = execute(lines[i].number, *tokens); !s) return s;
      // The line just run may have opened a dialog whose block failed. That error arrives through
      // the shared status, because the action itself can still report success.
      if (!nested_->ok()) return *nested_;
    }
    return {};
  }

 private:
  // The lines of a dialog block; i moves to its "end".
  static Result<std::vector<Line>> take_block(const std::vector<Line>& lines, size_t& i) {
    const size_t start = lines[i].number;
    std::vector<Line> block;
    // Inner blocks are kept whole, with their own "dialog" and "end", for the Runner that will
    // play this one. With dialog, dialog, end, end the depth goes 1, 2, 1, 0, and only the last
    // "end" closes the block. Lines keep their script numbers, so later errors still point to the
    // right place.
    int depth = 1;
    for (++i; i < lines.size(); ++i) {
      auto tokens = tokenize(lines[i]);
      if (!tokens) return tokens.error();
      if (!tokens->empty()) {
        const std::string& cmd = (*tokens)[0].text;
        if (cmd == "dialog") ++depth;
        if (cmd == "end" && --depth == 0) return block;
      }
      block.push_back(lines[i]);
    }
    return line_error(start, "\"dialog\" without \"end\"");
  }

  // The block outlives this call and perhaps this Runner, so the closure holds copies and shared
  // pointers instead of this. The output is held by plain pointer: it must live until the block
  // has run or been dropped, which run_lines sees to before it returns.
  void queue_block(std::vector<Line> block) {
    std::string* out = &out_;
    const void* tag = tag_;
    auto nested = nested_;
    auto extra = extra_;
    win::queue_tagged_dialog_script(tag, [block = std::move(block), out, tag, nested, extra](const ModalDialog& d) {
      Runner inner(d.dialog, *out, tag, nested, extra);
      auto s = inner.run(block);
      // The first failure is kept; a later block does not overwrite it.
      if (!s && nested->ok()) *nested = s;
    });
  }

  Status execute(size_t number, const std::vector<Token>& t) {
    const std::string& cmd = t[0].text;
    // Counts the command itself, so "click 5" has n = 2.
    auto need = [&](size_t n) { return t.size() == n; };
    // A script for dialogs yet to open has no window of its own to act on.
    if (!root_ && cmd != "answer") return line_error(number, "\"" + cmd + "\" needs a dialog: put it inside a dialog block");
    if (cmd == "wait") {
      auto ms = t.size() == 2 ? number_of(t[1]) : std::nullopt;
      if (!ms || *ms < 0) return line_error(number, "wait takes a number of milliseconds");
      advance_ui_clock(static_cast<DWORD>(*ms));
      return {};
    }
    if (cmd == "answer") {
      auto answer = t.size() == 2 && !t[1].quoted ? answer_of(t[1].text) : std::nullopt;
      if (!answer) return line_error(number, "answer takes yes, no, ok or cancel");
      win::queue_tagged_message_box_answer(tag_, *answer);
      return {};
    }
    // Extra commands are looked up before the control commands and can replace one such as click,
    // but not wait, answer, dialog or end, which are handled earlier. They get their arguments as
    // plain text, without knowing which were quoted.
    if (auto it = extra_->find(cmd); it != extra_->end()) {
      std::vector<std::string> args;
      for (size_t i = 1; i < t.size(); ++i) args.push_back(t[i].text);
      if (auto s = it->second(root_, args, out_); !s)
        return Error(s.error().code, "script line " + std::to_string(number) + ": " + s.error().message);
      return {};
    }
    // From here on each command acts on a control, so an unknown word without a number is reported
    // as lacking an id, not as unknown.
    auto id = t.size() >= 2 ? number_of(t[1]) : std::nullopt;
    if (!id) return line_error(number, "\"" + cmd + "\" needs a control id");
    HWND ctl = find_control(root_, *id);
    if (!ctl) return line_error(number, "no control with id " + std::to_string(*id));
    Status s;
    if (cmd == "click" && need(2)) {
      s = click(ctl);
    } else if (cmd == "focus" && need(2)) {
      s = focus(ctl);
    } else if (cmd == "read" && need(2)) {
      out_ += std::to_string(*id) + ": " + to_utf8(text(ctl)) + "\n";
    } else if (cmd == "state" && need(2)) {
      const ControlState st = state(ctl);
      out_ += "state " + std::to_string(*id) + ": exists " + (st.exists ? "1" : "0") + ", visible " +
              (st.visible ? "1" : "0") + ", enabled " + (st.enabled ? "1" : "0") + ", check " +
              std::to_string(st.check) + ", selection " + std::to_string(st.selection) + ", text \"" +
              to_utf8(st.text) + "\"\n";
    } else if (cmd == "check" && need(3)) {
      const std::string& v = t[2].text;
      if (v == "on")
        s = set_check(ctl, BST_CHECKED);
      else if (v == "off")
        s = set_check(ctl, BST_UNCHECKED);
      else if (v == "indeterminate")
        s = set_check(ctl, BST_INDETERMINATE);
      else
        return line_error(number, "check takes on, off or indeterminate");
    } else if ((cmd == "select" || cmd == "deselect") && need(3)) {
      // An unquoted number is an index; anything else is matched as item text. Deselect has no
      // text form.
      if (auto index = number_of(t[2]))
        s = cmd == "select" ? select_index(ctl, *index) : deselect_index(ctl, *index);
      else if (cmd == "select")
        s = select_text(ctl, to_utf16(t[2].text));
      else
        return line_error(number, "deselect takes an item index");
    } else if ((cmd == "type" || cmd == "set") && need(3)) {
      s = cmd == "type" ? type_text(ctl, to_utf16(t[2].text)) : replace_text(ctl, to_utf16(t[2].text));
    } else if (cmd == "column" && need(3)) {
      auto column = number_of(t[2]);
      if (!column) return line_error(number, "column takes a column index");
      s = click_column(ctl, *column);
    } else if (cmd == "drop" && need(2)) {
      s = drop_down(ctl);
    } else if (cmd == "hover" && need(3)) {
      auto index = number_of(t[2]);
      if (!index) return line_error(number, "hover takes an item index");
      s = hover_item(ctl, *index);
    } else if (cmd == "close" && need(3)) {
      const std::string& v = t[2].text;
      if (v != "ok" && v != "cancel") return line_error(number, "close takes ok or cancel");
      s = close_up(ctl, v == "ok");
    } else if (cmd == "key" && need(3)) {
      auto vk = key_of(t[2].text);
      if (!vk) return line_error(number, "unknown key \"" + t[2].text + "\"");
      s = press_key(ctl, *vk);
    } else {
      // Reached by an unknown command and by a known one with the wrong count: "click 5 6" is
      // reported as click with 2 arguments.
      return line_error(number, "cannot read \"" + cmd + "\" with " + std::to_string(t.size() - 1) + " arguments");
    }
    if (!s) return Error(s.error().code, "script line " + std::to_string(number) + ": " + s.error().message);
    return {};
  }

  // Null for a script whose dialogs are yet to open; execute then accepts only answer.
  HWND root_;
  std::string& out_;
  const void* tag_;
  std::shared_ptr<Status> nested_;
  std::shared_ptr<const ScriptCommands> extra_;
};

}  // namespace

namespace {

// Numbers count from 1 and include blank lines, so they match what an editor shows. A final
// newline yields one more empty line, and empty text yields one line; neither does anything. A
// carriage return before the newline is removed.
std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  size_t number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(Line{++number, std::move(line)});
    start = end + 1;
  }
  return lines;
}

// Runs the lines on root, then body (if any), then takes back what nobody
// used.
Status run_lines(HWND root, std::string_view text, std::string& output, const ScriptCommands& extra,
                 const std::function<void()>* body) {
  // Only the address matters: it marks the blocks and answers of this run. It must stay allocated
  // until both drops below are done, or another run could get the same address and the two would
  // be confused.
  const auto tag = std::make_unique<char>();
  auto nested = std::make_shared<Status>();
  Runner runner(root, output, tag.get(), nested, std::make_shared<const ScriptCommands>(extra));
  Status s = runner.run(split_lines(text));
  if (s && body) {
    (*body)();
    // Blocks taken by dialogs that body opened report here, as no script line follows to notice
    // their failure.
    if (!nested->ok()) s = *nested;
  }
  // A block that no dialog took must not act on a later, unrelated dialog,
  // nor an answer no box took answer a later box.
  const bool block_left = win::drop_tagged_dialog_scripts(tag.get()) != 0;
  // Both drops happen whatever the status, so a failed run leaves nothing queued either. An
  // earlier error is kept over the complaints below, and an unused block is reported before an
  // unused answer.
  const bool answer_left = win::drop_tagged_message_box_answers(tag.get()) != 0;
  if (block_left && s)
    s = Error::win32(ERROR_NOT_FOUND, "script: a dialog block was never used (no modal dialog opened)");
  if (answer_left && s) s = Error::win32(ERROR_NOT_FOUND, "script: an answer was never used (no message box shown)");
  return s;
}

}  // namespace

Status run_script(HWND root, std::string_view text, std::string& output) {
  return run_lines(root, text, output, ScriptCommands{}, nullptr);
}

Status run_script(HWND root, std::string_view text, std::string& output, const ScriptCommands& extra) {
  return run_lines(root, text, output, extra, nullptr);
}

// With no root the top level may hold only dialog blocks and answers. They are all queued before
// body runs, and body is skipped if the script has an error.
Status run_dialog_script(std::string_view text, std::string& output, const std::function<void()>& body) {
  return run_lines(nullptr, text, output, ScriptCommands{}, &body);
}

}  // namespace platform::script
