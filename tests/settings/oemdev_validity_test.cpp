// The one check of a settings record that every place accepting one makes
// (settings import and default data, favourites, presets, a ticket turned
// into settings): over every text field of the record, the values no reader
// takes, the papers of the compiled model, and the watermarks of the stored
// lists.
#include <common/records/record_text.h>
#include <common/rules/oemdev_fields.h>
#include <common/rules/oemdev_validity.h>
#include <common/tables/loaded_model.h>

#include <platform/codepage.h>
#include <platform/root.h>
#include <platform/utf8.h>

#include <support/temp_root.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

class RecordUsability : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new LoadedModel;
    model_->load(platform::os_path(testing_support::build_driver_dir() / "devproc.VPD"), {ModelInfoVariant::Peer, 1});
    ASSERT_TRUE(*model_);
  }
  static void TearDownTestSuite() {
    delete model_;
    model_ = nullptr;
  }
  static const ModelInfo* model() { return model_->get(); }

  // A record of the built-in image with text (UTF-16) in field: ANSI fields
  // take it in their code page.
  static std::unique_ptr<OEMDEV> with_text(const OemField& field, std::u16string_view text) {
    auto dev = std::make_unique<OEMDEV>(default_oemdev());
    auto* p = reinterpret_cast<unsigned char*>(dev.get()) + field.offset;
    std::memset(p, 0, field.size);
    if (field.type == OemFieldType::Ansi) {
      const std::string bytes = platform::wide_to_mb(text, field.code_page);
      std::memcpy(p, bytes.data(), std::min(bytes.size(), field.size - 1));
    } else {
      for (size_t i = 0; i < text.size() && i + 1 < field.size / 2; ++i) {
        p[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        p[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
      }
    }
    return dev;
  }

  static inline LoadedModel* model_ = nullptr;
};

TEST_F(RecordUsability, EveryTextFieldRefusesWhatXmlCannotCarry) {
  ASSERT_EQ(refused_oemdev_value(default_oemdev(), model()), "");
  size_t texts = 0;
  for (const OemField& field : oemdev_fields()) {
    if (field.type != OemFieldType::Ansi && field.type != OemFieldType::Wide) continue;
    SCOPED_TRACE(field.name);
    ++texts;
    // The field and the value are named, the control character escaped.
    EXPECT_EQ(refused_oemdev_value(*with_text(field, u"A\u0001B"), model()), field.name + " \"A\\x01B\"");
    EXPECT_EQ(refused_oemdev_value(*with_text(field, u"\u001F"), model()), field.name + " \"\\x1F\"");
    // White space XML carries, and any other text, are taken.
    EXPECT_EQ(refused_oemdev_value(*with_text(field, u"a\tb\nc\rd"), model()), "");
    if (field.type != OemFieldType::Wide) continue;
    EXPECT_NE(refused_oemdev_value(*with_text(field, u"x\uFFFE"), model()), "");
    EXPECT_NE(refused_oemdev_value(*with_text(field, u"x\uFFFF"), model()), "");
    EXPECT_NE(refused_oemdev_value(*with_text(field, std::u16string(u"x") + char16_t(0xD800) + u"y"), model()), "");
    EXPECT_NE(refused_oemdev_value(*with_text(field, std::u16string(u"x") + char16_t(0xDC00)), model()), "");
    // A pair of surrogates is one character above U+FFFF.
    EXPECT_EQ(refused_oemdev_value(*with_text(field, u"x\U0001F600"), model()), "");
  }
  // The header's model code and language, the trays' keys, the job and
  // watermark texts, the profiles, the font table, the user and favourite
  // names: every text the record holds.
  EXPECT_GE(texts, 80u);
}

TEST_F(RecordUsability, ValuesNoReaderTakes) {
  const struct {
    const char* name;
    void (*set)(OEMDEV&);
    const char* refused;  // empty: taken
  } rows[] = {
      {"landscape", [](OEMDEV& d) { d.nOrientation = 2; }, ""},
      {"orientation 7", [](OEMDEV& d) { d.nOrientation = 7; }, "nOrientation 7"},
      {"no horizontal resolution", [](OEMDEV& d) { d.nResoH.set(0); }, "nResoH 0"},
      {"a negative vertical resolution", [](OEMDEV& d) { d.nResoV.set(-600); }, "nResoV -600"},
      {"a paper the model lacks", [](OEMDEV& d) { d.nPaperSize.set(9999); }, "nPaperSize 9999"},
      {"the user-defined size", [](OEMDEV& d) { d.nPaperSize.set(256); }, ""},
      {"a spooler form", [](OEMDEV& d) { d.nPaperSize.set(0x1003); }, ""},
      // The printer's user papers: what the sheet offers, the DEVMODE carries.
      {"the first user paper", [](OEMDEV& d) { d.nPaperSize.set(512); }, ""},
      {"the last user paper", [](OEMDEV& d) { d.nPaperSize.set(522); }, ""},
      {"past the user papers", [](OEMDEV& d) { d.nPaperSize.set(523); }, "nPaperSize 523"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto dev = std::make_unique<OEMDEV>(default_oemdev());
    row.set(*dev);
    EXPECT_EQ(refused_oemdev_value(*dev, model()), row.refused);
  }
}

TEST_F(RecordUsability, WatermarkTextsOfTheStoredLists) {
  WMInfo mark{};
  write_ansi_field(mark.szKey, "WM_1");
  write_wide_field(mark.szWmkTitle, u"Title");
  write_wide_field(mark.szWmkStr, u"Text");
  write_wide_field(mark.szFontName, u"Arial");
  EXPECT_EQ(refused_watermark_value(mark), "");
  WMInfo text = mark;
  write_wide_field(text.szWmkStr, u"Bad\u0001Text");
  EXPECT_EQ(refused_watermark_value(text), "szWmkStr \"Bad\\x01Text\"");
  WMInfo title = mark;
  write_wide_field(title.szWmkTitle, u"\uFFFF");
  EXPECT_NE(refused_watermark_value(title).find("szWmkTitle"), std::string::npos);
  WMInfo key = mark;
  write_ansi_field(key.szKey, "K\x02");
  EXPECT_EQ(refused_watermark_value(key), "szKey \"K\\x02\"");
  WMInfo font = mark;
  write_wide_field(font.szFontName, u"A\u0008");
  EXPECT_EQ(refused_watermark_value(font), "szFontName \"A\\x08\"");
}

}  // namespace
