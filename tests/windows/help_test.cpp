// The help viewers: what each call answers, and what the record keeps of it.
#include <platform/help.h>

#include <gtest/gtest.h>

#include <array>

namespace {

// Sends each row to WinHelpW or HtmlHelpW and compares the answer with the single record the call
// leaves. A call is answered when it names a non-empty file, and HELP_QUIT also without one; a
// null file is recorded as an empty string. For HELP_WM_HELP and HELP_CONTEXTMENU the data is the
// address of a table of control and help id pairs ended by a zero pair, so the six numbers here
// give two ids, and a null table gives none. Clearing before each row keeps the count at one, and
// the last clear leaves no records behind.
TEST(HelpViewers, AnswerByTheFileNamedAndKeepEachCall) {
  const std::array<DWORD, 6> pairs{1001, 6151, 1002, 6152, 0, 0};
  const auto table = reinterpret_cast<ULONG_PTR>(pairs.data());
  const struct {
    const char* what;
    bool html;
    const char16_t* file;
    UINT command;
    ULONG_PTR data;
    bool answered;
    size_t ids;
  } cases[] = {
      {"topic", false, u"a.hlp", HELP_CONTEXT, 7, true, 0},
      {"no file", false, nullptr, HELP_CONTEXT, 7, false, 0},
      {"empty file", false, u"", HELP_CONTEXT, 7, false, 0},
      {"quit needs no file", false, nullptr, HELP_QUIT, 0, true, 0},
      {"item help", false, u"a.hlp", HELP_WM_HELP, table, true, 2},
      {"context menu", false, u"a.hlp", HELP_CONTEXTMENU, table, true, 2},
      {"no table", false, u"a.hlp", HELP_WM_HELP, 0, true, 0},
      {"html topic", true, u"a.chm", HH_HELP_CONTEXT, 7, true, 0},
      {"html without file", true, nullptr, HH_HELP_CONTEXT, 7, false, 0},
      {"html empty file", true, u"", HH_DISPLAY_TOPIC, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::clear_help_calls();
    const bool answered = c.html ? HtmlHelpW(nullptr, c.file, c.command, c.data) != nullptr
                                 : WinHelpW(nullptr, c.file, c.command, c.data) != FALSE;
    EXPECT_EQ(answered, c.answered);
    const auto calls = platform::help_calls();
    ASSERT_EQ(calls.size(), 1u);  // refused calls are recorded too
    EXPECT_EQ(calls[0].viewer, c.html ? platform::HelpCall::Viewer::Html : platform::HelpCall::Viewer::Win);
    EXPECT_EQ(calls[0].file, c.file ? c.file : u"");
    EXPECT_EQ(calls[0].command, c.command);
    EXPECT_EQ(calls[0].data, c.data);
    ASSERT_EQ(calls[0].ids.size(), c.ids);
    if (c.ids) {
      EXPECT_EQ(calls[0].ids[1], (std::pair<DWORD, DWORD>{1002, 6152}));
    }
  }
  platform::clear_help_calls();
}

}  // namespace
