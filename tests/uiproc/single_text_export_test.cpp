// SetDispStringSingle through uiproc.so, as the UI plug-in calls it for its
// page titles: with uiproc's own module handle, so the model data file beside
// it is read.
#include "settings/model_image.h"
#include "support/deliverable.h"
#include "support/temp_root.h"

#include <common/peers/devproc_calls.h>
#include <common/peers/uiproc_calls.h>

#include <platform/loader.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using settings_test::ModelImage;
using SetDispStringSingleFn = BOOL (*)(HMODULE, LPCSTR, LPCSTR, LPWSTR);

// The caller's buffer holds 291 characters; one more guards the end.
constexpr size_t kBuffer = 291;

class SingleTextExport : public testing_support::RootTest {
 protected:
  void use_model(const ModelImage& image) {
    const auto path = root_.driver_dir() / "devproc.VPD";
    std::filesystem::remove(path);
    image.write(root_.driver_dir());
  }

  // The buffer after the call, filled with '#' before it; the call's result.
  std::pair<BOOL, std::u16string> call(const char* section, const char* keyword) {
    testing_support::Deliverable uiproc("uiproc");
    auto set_text = uiproc.get<SetDispStringSingleFn>("SetDispStringSingle");
    if (!set_text) return {FALSE, u""};
    std::u16string buffer(kBuffer + 1, u'#');
    const BOOL found = set_text(uiproc.module(), section, keyword, buffer.data());
    return {found, buffer};
  }
};

const std::u16string kUntouched(kBuffer + 1, u'#');

TEST_F(SingleTextExport, CopiesTheTextOfTheKeyword) {
  const std::u16string t290(290, u'w');
  use_model(ModelImage()
                .text_section("Property_1", {{"PaperSize", "Paper Size:"}, {"Prop_Basic", "Basic"}, {"Empty", ""}})
                .wide_text_section("Property_2", {{"Long", t290}}));
  auto [found, buffer] = call("property_1", "PROP_BASIC");
  EXPECT_EQ(found, TRUE);
  EXPECT_EQ(std::u16string(buffer.c_str()), u"Basic");

  std::tie(found, buffer) = call("Property_2", "Long");
  EXPECT_EQ(found, TRUE);
  EXPECT_EQ(buffer.substr(0, 291), t290 + u'\0') << "290 characters and the NUL";
  EXPECT_EQ(buffer[kBuffer], u'#') << "nothing beyond the caller's 291 characters";

  std::tie(found, buffer) = call("Property_1", "Empty");
  EXPECT_EQ(found, TRUE) << "the item is there";
  EXPECT_EQ(buffer, kUntouched) << "its empty text leaves the buffer";
}

TEST_F(SingleTextExport, MissingTextsLeaveTheBuffer) {
  use_model(ModelImage()
                .text_section("Property_1", {{"Prop_Basic", "Basic"}})
                .wide_text_section("Property_3", {{"Prop_CoverPage", u"Cover"}, {"Bad", std::u16string(291, u'x')}}));
  const struct {
    const char* section;
    const char* keyword;
  } cases[] = {
      {"Property_1", "Prop_Layout"},     // no such keyword
      {"Property_1", "Prop_Basic2"},     // keywords compare whole
      {"Property_2", "Prop_Layout"},     // no such section
      {"Property_", "Prop_Basic"},       // sections compare whole
      {"Property_3", "Prop_CoverPage"},  // a section the reader cannot read whole
  };
  for (const auto& c : cases) {
    auto [found, buffer] = call(c.section, c.keyword);
    EXPECT_EQ(found, FALSE) << c.section << " " << c.keyword;
    EXPECT_EQ(buffer, kUntouched) << c.section << " " << c.keyword;
  }
  std::filesystem::remove(root_.driver_dir() / "devproc.VPD");
  auto [found, buffer] = call("Property_1", "Prop_Basic");
  EXPECT_EQ(found, FALSE) << "no model data file";
  EXPECT_EQ(buffer, kUntouched);
}

TEST_F(SingleTextExport, NullArgumentsFail) {
  testing_support::Deliverable uiproc("uiproc");
  auto set_text = uiproc.get<SetDispStringSingleFn>("SetDispStringSingle");
  ASSERT_NE(set_text, nullptr);
  char16_t buffer[kBuffer] = {};
  EXPECT_EQ(set_text(uiproc.module(), nullptr, "Prop_Basic", buffer), FALSE);
  EXPECT_EQ(set_text(uiproc.module(), "Property_1", nullptr, buffer), FALSE);
  EXPECT_EQ(set_text(uiproc.module(), "Property_1", "Prop_Basic", nullptr), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SingleTextExport, ExportsOfTheLibrary) {
  testing_support::Deliverable uiproc("uiproc");
  ASSERT_TRUE(uiproc);
  EXPECT_NE(uiproc.get<void (*)()>("FindOEMDevPtr"), nullptr);
  EXPECT_NE(uiproc.get<void (*)()>("DllMain"), nullptr);
}

// The peer bindings bind by name: a slot is filled exactly when the library
// has the export, and a library that is not the peer fills none of its slots.
TEST_F(SingleTextExport, PeerBindingsFillTheSlotsOfTheExportsALibraryHas) {
  testing_support::Deliverable uiproc("uiproc");
  testing_support::Deliverable devproc("devproc");
  ASSERT_TRUE(uiproc);
  ASSERT_TRUE(devproc);
  const auto calls = peers::uiproc::Calls::bind(uiproc.module());
  calls.each([&](std::string_view name, bool bound) {
    EXPECT_EQ(bound, GetProcAddress(uiproc.module(), std::string(name).c_str()) != nullptr) << name;
  });
  EXPECT_NE(calls.SetUIAesKeyInfo, nullptr);
  EXPECT_NE(calls.DCON_GetEncryption, nullptr);
  EXPECT_NE(calls.SPRINST_GetErrorMsg, nullptr);
  peers::uiproc::Calls::bind(devproc.module()).each([](std::string_view name, bool bound) {
    EXPECT_FALSE(bound) << name;
  });
  peers::uiproc::Calls::bind(nullptr).each([](std::string_view name, bool bound) { EXPECT_FALSE(bound) << name; });
  // devproc has every export its callers bind.
  peers::devproc::Calls::bind(devproc.module()).each([](std::string_view name, bool bound) {
    EXPECT_TRUE(bound) << name;
  });
}

}  // namespace
