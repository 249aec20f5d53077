// The small helpers of the pages: the web page opener, warnings from the
// message table, text conversion and palettes; and what the model data says
// about credentials and the supplies shop.
#include "settings/model_image.h"
#include "support/temp_root.h"

#include <device_login_settings.h>
#include <message_tables.h>
#include <ui_utilities.h>

#include <common/modeldata/vpd_reader.h>

#include <platform/msgbox.h>
#include <platform/root.h>
#include <platform/shell.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testing_support::RootTest;

TEST_F(RootTest, OnlyWebAddressesAreOpened) {
  const struct {
    const char16_t* address;
    bool opened;
  } cases[] = {
      {u"https://supplies.arvelon.example/tarvin6275", true},
      {u"HTTP://printer.local:8080/status?x=1", true},
      {u"file:///etc/passwd", false},
      {u"/etc/passwd", false},
      {u"C:\\Windows\\notepad.exe", false},
      {u"javascript:alert(1)", false},
      {u"https://", false},
      {u"https:///etc/passwd", false},
      {u"https://a b", false},
      {u"https://a\n--help", false},
      {u"-https://a", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.address));
    // The record lasts from one call to the next, so without clearing it the count below would
    // include the cases before.
    platform::clear_shell_execute_calls();
    EXPECT_EQ(OpenWithShell(nullptr, c.address), c.opened);
    const auto calls = platform::shell_execute_calls();
    // A refused address must leave no call at all, not merely return false. The check is fatal
    // because calls[0] is read next.
    ASSERT_EQ(calls.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(calls[0].url, platform::to_utf8(c.address));
    }
  }
  EXPECT_FALSE(OpenWithShell(nullptr, nullptr));
  // An address is at most 2048 characters long.
  for (size_t length : {size_t{2048}, size_t{2049}}) {
    // resize fills up to the total length, prefix included: the 10 characters of the prefix and
    // 2038 times x make 2048, which is still accepted.
    std::u16string address = u"https://a/";
    address.resize(length, u'x');
    platform::clear_shell_execute_calls();
    EXPECT_EQ(OpenWithShell(nullptr, address.c_str()), length == 2048) << length;
    EXPECT_EQ(platform::shell_execute_calls().size(), length == 2048 ? 1u : 0u);
  }
  // Another verb, or parameters beside an address, start nothing either.
  platform::clear_shell_execute_calls();
  // ShellExecuteW reports success with a value above 32, so 32 or less means that nothing was
  // started.
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"print", u"https://a", nullptr, nullptr, SW_SHOW)), 32);
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"https://a", u"--x", nullptr, SW_SHOW)), 32);
  EXPECT_TRUE(platform::shell_execute_calls().empty());
  // The policy's answer is the result.
  platform::set_shell_execute_policy([](const platform::ShellExecuteCall&) -> INT_PTR { return SE_ERR_FNF; });
  // The address is a good one, so the refusal can only come from the policy: SE_ERR_FNF is 2,
  // which is in the error range up to 32.
  EXPECT_FALSE(OpenWithShell(nullptr, u"https://a"));
}

// Caption and text are given as character offsets into the message table, not as slot numbers. An
// offset must fall on the start of a slot inside the table, and that slot must hold text;
// otherwise no box appears.
TEST_F(RootTest, WarningsTakeWholeSlotsOfTheMessageTable) {
  allocate_message_tables();
  MsgStrTable* table = message_table(MsgTable::MessageStr);
  ASSERT_TRUE(table);
  // Slots 3, 4 and 998 get text. Slot 5 stays empty for the case that needs an empty one, and 998
  // is the last, so 999 is already past the table.
  platform::copy_to_fixed(std::span<char16_t>(table->slot[3]), u"Caption");
  platform::copy_to_fixed(std::span<char16_t>(table->slot[4]), u"First\\nSecond");
  platform::copy_to_fixed(std::span<char16_t>(table->slot[998]), u"Last");
  const int slot = static_cast<int>(kMsgSlotChars);
  const struct {
    const char* what;
    int caption, text;
    int result;
  } cases[] = {
      {"two slots", 3 * slot, 4 * slot, 1},
      {"the last slot", 998 * slot, 4 * slot, 1},
      {"an empty slot", 3 * slot, 5 * slot, 0},
      {"inside a slot", 3 * slot + 2, 4 * slot, 0},
      {"past the table", 999 * slot, 4 * slot, 0},
      {"far past the table", 3 * slot, 100000 * slot, 0},
      {"negative", -slot, 4 * slot, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::clear_message_box_calls();
    EXPECT_EQ(ShowMsgTableWarning(nullptr, c.caption, c.text), c.result);
    // The result is 1 for a box shown and 0 for none, so the same number serves as the expected
    // count of calls.
    EXPECT_EQ(platform::message_box_calls().size(), static_cast<size_t>(c.result));
  }
  platform::clear_message_box_calls();
  ASSERT_EQ(ShowMsgTableWarning(nullptr, 3 * slot, 4 * slot), 1);
  const auto calls = platform::message_box_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caption, u"Caption");
  // The slot holds a backslash and an n as two characters. They come out as a space and a line
  // feed, so the text keeps its length of 13.
  EXPECT_EQ(calls[0].text, u"First \nSecond");
  EXPECT_EQ(calls[0].type & MB_ICONMASK, MB_ICONWARNING);
  free_message_tables();
}

TEST(UiUtilities, Cp1252ToUtf8StaysTerminatedAndWhole) {
  // Six bytes in the source become nine in UTF-8: the e-acute takes two and the euro sign three.
  const char source[] = "Caf\xE9 \x80";  // "Café €"
  char out[32];
  // The filler is not zero, so a terminator found later must have been written by the conversion.
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(ConvCp1252ToUtf8(static_cast<int>(std::strlen(source)), out, sizeof out, source), 1);
  EXPECT_STREQ(out, "Caf\xC3\xA9 \xE2\x82\xAC");
  // Room for "Caf" and half of the e-acute: the cut falls before it.
  std::memset(out, '#', sizeof out);
  // Five bytes would just hold "Caf" and the two bytes of the e-acute, but then the terminator has
  // no room. The result is still 1, so a caller cannot tell from it that text was cut.
  EXPECT_EQ(ConvCp1252ToUtf8(static_cast<int>(std::strlen(source)), out, 5, source), 1);
  EXPECT_STREQ(out, "Caf");
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(ConvCp1252ToUtf8(0, out, sizeof out, source), 1);
  // A length of 0 also gives 1 but leaves the buffer without a terminator, so a caller must not
  // read it as a string unless it was set up before.
  EXPECT_EQ(out[0], '#');  // nothing converted, nothing written
}

TEST(UiUtilities, PaletteFromTheColourTable) {
  // The colours follow the header directly in memory, as in a packed DIB. CreateDIBPalette is
  // given only the header and has to find them from there.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } dib{};
  dib.header.biSize = sizeof dib.header;
  // RGBQUAD is ordered blue, green, red. Entry i therefore has blue i, green 255 - i and red 7, so
  // swapped channels show up in the checks below.
  for (int i = 0; i < 256; ++i) dib.colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
  // A used count of 0 stands for the full table of 2 to the power of bits, so 4 bits give 16
  // entries; a count of 3 at 8 bits gives 3. At 16 and 24 bits no palette is made.
  const struct {
    WORD bits;
    DWORD used;
    UINT entries;
  } cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {8, 3, 3}, {24, 0, 0}, {16, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.used << " used");
    dib.header.biBitCount = c.bits;
    dib.header.biClrUsed = c.used;
    UniqueHPalette palette(CreateDIBPalette(&dib.header));
    if (!c.entries) {
      EXPECT_EQ(palette.get(), nullptr);
      continue;
    }
    ASSERT_NE(palette.get(), nullptr);
    PALETTEENTRY e[256];
    EXPECT_EQ(GetPaletteEntries(palette.get(), 0, 256, e), c.entries);
    // The last entry shows that the table was copied to its end. With 16 entries it is number 15:
    // red 7, green 240, blue 15.
    EXPECT_EQ(e[c.entries - 1].peRed, 7);
    EXPECT_EQ(e[c.entries - 1].peGreen, 255 - (c.entries - 1));
    EXPECT_EQ(e[c.entries - 1].peBlue, c.entries - 1);
  }
}

TEST(UiUtilities, DigitsAndBitmapSizes) {
  EXPECT_EQ(GetMaxDigitCount(5, 120), 3);
  // The minus sign counts as a place: -1000 needs five, more than the two of 99.
  EXPECT_EQ(GetMaxDigitCount(-1000, 99), 5);
  UniqueHBitmap bitmap(CreateBitmap(37, 11, 1, 1, nullptr));
  // The height is in the upper 32 bits and the width in the lower 32. A null bitmap gives 0 for
  // both.
  EXPECT_EQ(GetBitmapSize(bitmap.get()), (uint64_t{11} << 32) | 37);
  EXPECT_EQ(GetBitmapSize(nullptr), 0u);
}

TEST_F(RootTest, EncryptionAndShopFromTheModel) {
  auto reader = VPD_OpenFile(platform::os_path(root_.driver_dir() / "devproc.VPD"));
  ASSERT_TRUE(reader);
  // Both settings are global and outlive a test, so they are reset before each load whose result
  // must not depend on an earlier one.
  reset_ui_encryption_info();
  reset_supplies_shop();
  LoadUIEncryptionInfo(*reader->get());
  EXPECT_EQ(ui_encryption_info().mode, CredentialCipherMode::Aes);
  EXPECT_EQ(ui_encryption_info().nEncKeyID, 0);
  EXPECT_EQ(ui_encryption_info().nModelID, 6275);
  LoadSuppliesShopSwitch(*reader->get());
  EXPECT_EQ(supplies_shop_switch(), 1);

  using settings_test::ModelImage;
  // Names and cipher words match in any case. The key id is read as a leading number: " 4x" gives
  // 4, with the blank skipped and the x ignored. An unknown cipher sets the mode to None but does
  // not keep the key id from being read.
  const struct {
    const char* what;
    ModelImage::Pairs rows;
    CredentialCipherMode mode;
    int32_t key;
  } cases[] = {
      {"DES in any case", {{"encryption", "des"}, {"EncKeyID", "17"}}, CredentialCipherMode::Des, 17},
      {"an unknown cipher", {{"Encryption", "ROT13"}, {"EncKeyID", " 4x"}}, CredentialCipherMode::None, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_ui_encryption_info();
    auto image = VPD_OpenImage(ModelImage().table_section("UI_Encryption", c.rows).bytes());
    ASSERT_TRUE(image);
    LoadUIEncryptionInfo(*image->get());
    EXPECT_EQ(ui_encryption_info().mode, c.mode);
    EXPECT_EQ(ui_encryption_info().nEncKeyID, c.key);
  }
  // Without the sections nothing changes.
  auto empty = VPD_OpenImage(ModelImage().table_section("Other", {{"A", "B"}}).bytes());
  ASSERT_TRUE(empty);
  LoadUIEncryptionInfo(*empty->get());
  // The 4 is left from the last case above. There is no reset in between, so the order of those
  // cases matters here.
  EXPECT_EQ(ui_encryption_info().nEncKeyID, 4);
  reset_supplies_shop();
  LoadSuppliesShopSwitch(*empty->get());
  // After the reset the switch is 1, and a model without the section leaves it so.
  EXPECT_EQ(supplies_shop_switch(), 1);
  // The switch is the byte at 16 of the section's first item.
  for (unsigned char shop : {0, 1, 2}) {
    // The item is long enough to contain byte 16. The value 2 must come back as 2, so the switch
    // is a number and not reduced to yes or no.
    std::vector<unsigned char> item(20);
    item[16] = shop;
    auto zshop = VPD_OpenImage(ModelImage().item_section("ZShop", item).bytes());
    ASSERT_TRUE(zshop);
    reset_supplies_shop();
    LoadSuppliesShopSwitch(*zshop->get());
    EXPECT_EQ(supplies_shop_switch(), shop);
  }
}

}  // namespace
