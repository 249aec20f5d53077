#include "support/temp_root.h"

#include <platform/msgbox.h>

#include <gtest/gtest.h>

namespace {

using MessageBoxTest = testing_support::RootTest;

TEST_F(MessageBoxTest, DefaultAnswerIsTheDefaultButton) {
  const struct {
    UINT type;
    int want;
  } rows[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
      // A default button the box does not have: its first one.
      {MB_YESNO | MB_DEFBUTTON3, IDYES},
      {MB_OK | MB_DEFBUTTON4, IDOK},
  };
  for (const auto& r : rows) EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", r.type), r.want) << r.type;
  EXPECT_EQ(platform::message_box_calls().size(), std::size(rows));
}

TEST_F(MessageBoxTest, PolicyAndQueueAnswerAndEveryCallIsRecorded) {
  platform::set_message_box_policy([](const platform::MessageBoxCall& c) {
    return c.text.find(u"Delete") != std::u16string::npos ? IDNO : IDYES;
  });
  platform::queue_message_box_answers({IDCANCEL});
  EXPECT_EQ(MessageBoxW(nullptr, u"first", u"Caption", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"Delete all?", u"Caption", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Keep?", "Narrow", MB_YESNO), IDYES);
  const auto calls = platform::message_box_calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].text, u"first");
  EXPECT_EQ(calls[0].answer, IDCANCEL);
  EXPECT_EQ(calls[1].caption, u"Caption");
  EXPECT_EQ(calls[1].type, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(calls[1].answer, IDNO);
  EXPECT_EQ(calls[2].caption, u"Narrow");
  platform::clear_message_box_calls();
  EXPECT_TRUE(platform::message_box_calls().empty());
  // Clearing drops answers queued and not yet taken: the policy answers.
  platform::queue_message_box_answers({IDCANCEL});
  platform::clear_message_box_calls();
  EXPECT_EQ(MessageBoxW(nullptr, u"Keep?", u"Caption", MB_YESNOCANCEL), IDYES);
}

// Each call is recorded with the window that owns the box; a box without a
// text shows none and one without a caption is titled "Error".
TEST_F(MessageBoxTest, EachCallRecordsItsOwnerAndStandsInForMissingTexts) {
  const auto owner = reinterpret_cast<HWND>(0x4D10);
  MessageBoxW(owner, nullptr, nullptr, MB_OK);
  MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
  const auto calls = platform::message_box_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, owner);
  EXPECT_EQ(calls[1].owner, nullptr);
  for (const auto& c : calls) {
    EXPECT_EQ(c.text, u"");
    EXPECT_EQ(c.caption, u"Error");
  }
}

}  // namespace
