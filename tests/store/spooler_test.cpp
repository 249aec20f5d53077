// Printers, printer data, DEVMODEs, forms, jobs and port monitors.
#include "store_fixture.h"

#include <platform/format.h>
#include <platform/root.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace store_test {
namespace {

// Drives the Win32 print functions against a store that holds one installed printer, and checks
// return values, GetLastError codes and, for queued jobs, the spool files on disk. SetUp installs
// the printer before the test body runs, and open() hands out owning handles whose access mask
// decides which later calls are refused. Tests of rights switch to a guest with a scoped AsUser.
// Jobs go through print_raw(): with a port hook set they are delivered at once, without one they
// wait in the queue, so a test that looks at a queue must leave the hook unset.
class SpoolerTest : public StoreTest {
 protected:
  // The base set-up comes first because install_printer() works on what the fixture has prepared.
  // Called without a name it installs kPrinter, which is also the default of open().
  void SetUp() override {
    StoreTest::SetUp();
    install_printer();
  }
  // An access of 0 passes null defaults instead of a zero mask, so the handle is opened without
  // asking for any right. A failed open only records a test failure, and the caller then goes on
  // with an empty handle.
  UniquePrinter open(ACCESS_MASK access = 0, const char16_t* name = kPrinter) {
    PRINTER_DEFAULTSW d{nullptr, nullptr, access};
    UniquePrinter p;
    EXPECT_TRUE(OpenPrinterW(name, p.put(), access ? &d : nullptr)) << GetLastError();
    return p;
  }
};

// Builds a DEVMODE with a private driver part: the public structure is followed by `extra` bytes
// that all hold `fill`. With extra = 7300 the result is sizeof(DEVMODEW) + 7300 bytes, and a
// changed or cut driver part shows up in a plain comparison of the vectors.
std::vector<std::byte> devmode(std::u16string_view device, SHORT paper, WORD extra, std::byte fill) {
  std::vector<std::byte> out(sizeof(DEVMODEW) + extra, fill);
  DEVMODEW dm{};
  platform::copy_to_fixed(std::span(dm.dmDeviceName), device);
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = extra;
  // Only the fields named here count as set; the other public fields stay zero.
  dm.dmFields = DM_PAPERSIZE | DM_COPIES;
  dm.dmPaperSize = paper;
  dm.dmCopies = 1;
  // This overwrites the fill in the first sizeof(DEVMODEW) bytes only, so unset public fields read
  // as zero and the fill survives just in the driver part.
  std::memcpy(out.data(), &dm, sizeof dm);
  return out;
}

TEST_F(SpoolerTest, OpeningNeedsAKnownPrinterAndRights) {
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterW(u"no such printer", &h, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  EXPECT_TRUE(open(PRINTER_ALL_ACCESS, u"TARVIN 6275"));  // names compare without case
  AsUser guest("guest");
  // Asking for full access is what makes the guest's open fail. The same guest gets a handle below
  // when no rights are asked for.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  EXPECT_FALSE(OpenPrinterW(kPrinter, &h, &all));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(open());
}

TEST_F(SpoolerTest, PrinterInformationLevels) {
  auto p = open();
  // The string pointers in the structure point into the returned buffer, so info2 has to live as
  // long as pi2 is read.
  auto info2 = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(p.get(), 2, b, s, n); });
  const auto* pi2 = reinterpret_cast<const PRINTER_INFO_2W*>(info2.data());
  EXPECT_EQ(std::u16string(pi2->pPrinterName), kPrinter);
  EXPECT_EQ(std::u16string(pi2->pDriverName), kDriver);
  EXPECT_EQ(std::u16string(pi2->pPortName), kPort);
  EXPECT_EQ(std::u16string(pi2->pPrintProcessor), u"prtprocessor");
  EXPECT_EQ(std::u16string(pi2->pDatatype), u"RAW");
  EXPECT_EQ(pi2->pServerName, nullptr);
  // Nothing has stored a default DEVMODE for the new printer, so the level 2 record has none to
  // point to.
  EXPECT_EQ(pi2->pDevMode, nullptr);
  EXPECT_EQ(pi2->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY, 0u);
  auto info1 = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(p.get(), 1, b, s, n); });
  EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_1W*>(info1.data())->pName), kPrinter);
  auto info5 = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(p.get(), 5, b, s, n); });
  EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_5W*>(info5.data())->pPortName), kPort);
  auto info4 = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(p.get(), 4, b, s, n); });
  EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_4W*>(info4.data())->pServerName, nullptr);
  DWORD needed = 0;
  // The level is judged before the buffer: a null buffer of size 0 gives ERROR_INVALID_LEVEL here,
  // not a complaint about its size.
  EXPECT_FALSE(GetPrinterW(p.get(), 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);

  // A local printer has its key where connections are told apart.
  UniqueHKey key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(platform::kPrintersKey) + u"\\" + kPrinter).c_str(), 0,
                          KEY_READ, key.put()),
            ERROR_SUCCESS);
  // A name of the form ",,server,printer" is how a connection to a remote printer is keyed; none
  // was added, so the key is absent.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(platform::kPrintersKey) + u"\\,,srv,prn").c_str(), 0,
                          KEY_READ, key.put()),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(SpoolerTest, SetPrinterLevel2ChangesThePrintProcessor) {
  // The processor has to be registered before a printer can name it. The "missing" case further
  // down shows the refusal otherwise.
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, u"other.dll", u"otherproc"));
  auto p = open(PRINTER_ALL_ACCESS);
  auto buf = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(p.get(), 2, b, s, n); });
  // The buffer just read is edited and sent back, so each field the test does not touch goes in
  // with its current value. Level 2 carries the whole record, and an empty structure would not
  // describe the same printer.
  auto* pi2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  std::u16string proc = u"otherproc";
  // The structure holds only the pointer, so proc must stay alive until SetPrinterW has returned.
  pi2->pPrintProcessor = proc.data();
  pi2->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  ASSERT_TRUE(SetPrinterW(p.get(), 2, reinterpret_cast<LPBYTE>(pi2), 0));
  auto again = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(p.get(), 2, b, s, n); });
  const auto* after = reinterpret_cast<const PRINTER_INFO_2W*>(again.data());
  EXPECT_EQ(std::u16string(after->pPrintProcessor), u"otherproc");
  EXPECT_TRUE(after->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI);
  std::u16string unknown = u"missing";
  // The rest of the record was accepted a moment ago, so the unknown name is the only reason left
  // for the refusal.
  pi2->pPrintProcessor = unknown.data();
  EXPECT_FALSE(SetPrinterW(p.get(), 2, reinterpret_cast<LPBYTE>(pi2), 0));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTPROCESSOR);
  // Publishing and the status command.
  PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
  EXPECT_TRUE(SetPrinterW(p.get(), 7, reinterpret_cast<LPBYTE>(&publish), 0));
  // With level 0 the last argument is a command, and for PRINTER_CONTROL_SET_STATUS the buffer is
  // a bare DWORD with the new status. The third level 2 query reads it back.
  DWORD status = PRINTER_STATUS_OFFLINE;
  EXPECT_TRUE(SetPrinterW(p.get(), 0, reinterpret_cast<LPBYTE>(&status), PRINTER_CONTROL_SET_STATUS));
  auto third = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(p.get(), 2, b, s, n); });
  EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(third.data())->Status, PRINTER_STATUS_OFFLINE);
  // Without administrator access none of it.
  auto user = open();
  // The user and the record are the same as in the call that succeeded above. Only the handle
  // differs, as it was opened without rights, so the check follows the handle's access.
  EXPECT_FALSE(SetPrinterW(user.get(), 7, reinterpret_cast<LPBYTE>(&publish), 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(SpoolerTest, PrinterDataRoundTrip) {
  auto p = open(PRINTER_ALL_ACCESS);
  const std::vector<std::byte> dev_option(972, std::byte{0x11});
  ASSERT_EQ(SetPrinterDataW(p.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(dev_option.data()), 972),
            ERROR_SUCCESS);
  DWORD one = 1;
  ASSERT_EQ(SetPrinterDataW(p.get(), u"LDCol", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  const auto driver = bytes(u"umprinterdrv.dll");
  // The size counts bytes, not characters, as for a registry value.
  ASSERT_EQ(SetPrinterDataW(p.get(), u"SPLUserModePrinterDriver", REG_SZ, reinterpret_cast<const BYTE*>(driver.data()),
                            static_cast<DWORD>(driver.size())),
            ERROR_SUCCESS);

  DWORD type = 0, needed = 0;
  // One byte short of the 972 stored. The 0xCC pattern shows that a too small buffer is left alone
  // instead of being partly filled, while needed still reports the full size.
  std::vector<std::byte> buf(971, std::byte{0xCC});
  EXPECT_EQ(GetPrinterDataW(p.get(), u"DevOption", &type, reinterpret_cast<LPBYTE>(buf.data()), 971, &needed),
            ERROR_MORE_DATA);
  EXPECT_EQ(needed, 972u);
  EXPECT_EQ(buf[0], std::byte{0xCC});
  buf.resize(972);
  EXPECT_EQ(GetPrinterDataW(p.get(), u"DevOption", &type, reinterpret_cast<LPBYTE>(buf.data()), 972, &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(buf, dev_option);
  EXPECT_EQ(type, REG_BINARY);
  // A missing value is told apart from a short buffer even when only the size is asked for: the
  // result is ERROR_FILE_NOT_FOUND, not ERROR_MORE_DATA.
  EXPECT_EQ(GetPrinterDataW(p.get(), u"EasySetFirstOEMDev", &type, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
  // The Ex form with "PrinterDriverData" is the same value.
  DWORD ld = 0;
  EXPECT_EQ(GetPrinterDataExW(p.get(), u"PrinterDriverData", u"LDCol", &type, reinterpret_cast<LPBYTE>(&ld), 4, &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(ld, 1u);
  // Other keys, nested ones too, live below the printer.
  const auto icm = bytes(u"drvcommon.ICM");
  ASSERT_EQ(SetPrinterDataExW(p.get(), u"CopyFiles\\ICM", u"Files", REG_MULTI_SZ,
                              reinterpret_cast<const BYTE*>(icm.data()), static_cast<DWORD>(icm.size())),
            ERROR_SUCCESS);
  // Asking with no buffer is the way to learn the size: the call reports ERROR_MORE_DATA and sets
  // needed.
  EXPECT_EQ(GetPrinterDataExW(p.get(), u"CopyFiles\\ICM", u"Files", &type, nullptr, 0, &needed), ERROR_MORE_DATA);
  EXPECT_EQ(needed, icm.size());
  // A key that was not written gives the same code as a missing value in a key that exists.
  EXPECT_EQ(GetPrinterDataExW(p.get(), u"dsspooler", u"UNCName", &type, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
  // Enumeration of a key, in the order written.
  DWORD count = 0;
  EXPECT_EQ(EnumPrinterDataExW(p.get(), u"PrinterDriverData", nullptr, 0, &needed, &count), ERROR_MORE_DATA);
  // The result starts with structures that hold pointers, so the storage is made of 8-byte words
  // to be aligned for them. needed / 8 + 1 covers any remainder: 20 bytes take 3 words, which is
  // 24 bytes.
  std::vector<uint64_t> list(needed / 8 + 1);
  ASSERT_EQ(EnumPrinterDataExW(p.get(), u"PrinterDriverData", reinterpret_cast<LPBYTE>(list.data()), needed, &needed,
                               &count),
            ERROR_SUCCESS);
  // DevOption, LDCol and SPLUserModePrinterDriver. The "Files" value was written under
  // CopyFiles\ICM and so does not belong to this key.
  ASSERT_EQ(count, 3u);
  const auto* values = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(list.data());
  EXPECT_EQ(std::u16string(values[0].pValueName), u"DevOption");
  EXPECT_EQ(values[0].cbData, 972u);
  EXPECT_EQ(std::u16string(values[2].pValueName), u"SPLUserModePrinterDriver");
  // Several values as one stream, read where GetPrinterDataW reads them;
  // a missing one ends it.
  const std::vector<std::u16string> names = {u"ldcol", u"DevOption", u"Missing", u"LDCol"};
  std::vector<std::byte> streamed;
  // "ldcol" matches LDCol without regard to case and gives 4 bytes, and DevOption gives 972.
  // "Missing" ends the stream there, so the second LDCol is not added and the size is 4 + 972 =
  // 976. Ending early still counts as success.
  EXPECT_EQ(platform::printer_data_read_value_stream(p.get(), names, 972,
                                                     [&](platform::ValueStream& stream) {
                                                       streamed.resize(stream.size());
                                                       EXPECT_TRUE(stream.read(0, streamed.data(), streamed.size()));
                                                     }),
            ERROR_SUCCESS);
  ASSERT_EQ(streamed.size(), 976u);
  // The values follow each other in the order of the names with nothing between them: the DWORD at
  // offset 0, DevOption from offset 4.
  EXPECT_EQ(std::memcmp(streamed.data(), &one, 4), 0);
  EXPECT_TRUE(std::equal(dev_option.begin(), dev_option.end(), streamed.begin() + 4));
  EXPECT_EQ(platform::printer_data_read_value_stream(nullptr, names, 972, [](platform::ValueStream&) {}),
            ERROR_INVALID_HANDLE);
  // Deleting.
  EXPECT_EQ(DeletePrinterDataW(p.get(), u"LDCol"), ERROR_SUCCESS);
  // The second delete finds nothing, which shows that the first one really removed the value.
  EXPECT_EQ(DeletePrinterDataW(p.get(), u"LDCol"), ERROR_FILE_NOT_FOUND);
}

TEST_F(SpoolerTest, PrinterDataNeedsAdministratorAccess) {
  {
    auto p = open();  // an administrator's handle without the right
    DWORD v = 1;
    // Being an administrator is not enough; the right must have been asked for when the handle was
    // opened.
    EXPECT_EQ(SetPrinterDataW(p.get(), u"LDCol", REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  }
  AsUser guest("guest");
  auto p = open();
  DWORD v = 1, type = 0, needed = 0;
  EXPECT_EQ(SetPrinterDataW(p.get(), u"LDCol", REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  // Reading is open to the guest, so the answer is "not found" and not "access denied". It also
  // shows that neither refused write left a value behind.
  EXPECT_EQ(GetPrinterDataW(p.get(), u"LDCol", &type, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
  // Going round the spooler to the registry does not help either.
  UniqueHKey key;
  // The key under the printer's own key is where its driver data lives, so write access to it must
  // be refused just as the spooler refuses it.
  EXPECT_EQ(platform::reg_open_path(u"HKLM\\" + std::u16string(platform::kPrintersKey) + u"\\" + kPrinter +
                                        u"\\PrinterDriverData",
                                    KEY_WRITE, false, key.put()),
            ERROR_ACCESS_DENIED);
}

TEST_F(SpoolerTest, StoredDevmodesAnswerDocumentProperties) {
  // The platform answers alone when the driver's configuration file is no UI
  // plug-in it can bind.
  std::filesystem::remove(root_.driver_dir() / "psuiplug.so");
  auto p = open(PRINTER_ALL_ACCESS);
  // Nothing stored: the platform's public DEVMODE.
  EXPECT_EQ(DocumentPropertiesW(nullptr, p.get(), kPrinter, nullptr, nullptr, 0), static_cast<LONG>(sizeof(DEVMODEW)));
  // The printer's default with a driver part of 7300 opaque bytes.
  auto printer_dm = devmode(kPrinter, DMPAPER_A4, 7300, std::byte{0x42});
  // PRINTER_INFO_8W is no more than a pointer to the DEVMODE, so printer_dm must outlive the call.
  PRINTER_INFO_8W i8{reinterpret_cast<LPDEVMODEW>(printer_dm.data())};
  ASSERT_TRUE(SetPrinterW(p.get(), 8, reinterpret_cast<LPBYTE>(&i8), 0));
  // Mode 0 asks for the size alone. It is now sizeof(DEVMODEW) + 7300, because the stored default
  // brings its driver part along.
  const LONG size = DocumentPropertiesW(nullptr, p.get(), kPrinter, nullptr, nullptr, 0);
  ASSERT_EQ(size, static_cast<LONG>(printer_dm.size()));
  std::vector<std::byte> out(static_cast<size_t>(size));
  ASSERT_EQ(DocumentPropertiesW(nullptr, p.get(), kPrinter, reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  // Comparing every byte covers the driver part as well as the public fields.
  EXPECT_EQ(out, printer_dm);
  // A user's own default wins for that user only.
  auto user_dm = devmode(kPrinter, DMPAPER_LETTER, 7300, std::byte{0x24});
  {
    // Lasts to the end of the block. The calls after it run as the administrator again and must
    // see the printer's default, not the guest's.
    AsUser guest("guest");
    auto g = open();
    PRINTER_INFO_9W i9{reinterpret_cast<LPDEVMODEW>(user_dm.data())};
    // Level 9 is the caller's own default, so a handle opened without rights is enough. Level 8 is
    // shared by all users and is refused on the same handle below.
    ASSERT_TRUE(SetPrinterW(g.get(), 9, reinterpret_cast<LPBYTE>(&i9), 0));
    std::vector<std::byte> mine(user_dm.size());
    ASSERT_EQ(DocumentPropertiesW(nullptr, g.get(), kPrinter, reinterpret_cast<PDEVMODEW>(mine.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(mine, user_dm);
    // A guest may not change the printer's default.
    EXPECT_FALSE(SetPrinterW(g.get(), 8, reinterpret_cast<LPBYTE>(&i8), 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    auto level9 = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(g.get(), 9, b, s, n); });
    const auto* got = reinterpret_cast<const PRINTER_INFO_9W*>(level9.data())->pDevMode;
    ASSERT_NE(got, nullptr);
    // Letter is the guest's paper. The printer's default is A4, so the two levels cannot be
    // confused here.
    EXPECT_EQ(got->dmPaperSize, DMPAPER_LETTER);
  }
  ASSERT_EQ(DocumentPropertiesW(nullptr, p.get(), kPrinter, reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(out, printer_dm);
  // DM_IN_BUFFER merges the public fields the input names.
  DEVMODEW in{};
  // dmDriverExtra stays 0, so this input has no driver part to offer and the one in the result has
  // to come from the stored default.
  in.dmSize = sizeof in;
  in.dmFields = DM_ORIENTATION;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  in.dmPaperSize = DMPAPER_A3;  // not named in dmFields: ignored
  // The stored default is the base and the input is laid over it field by field. Only
  // DM_ORIENTATION is named, so the result is landscape, but the paper stays A4 although the input
  // holds A3.
  ASSERT_EQ(DocumentPropertiesW(nullptr, p.get(), kPrinter, reinterpret_cast<PDEVMODEW>(out.data()), &in,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  const auto* merged = reinterpret_cast<const DEVMODEW*>(out.data());
  EXPECT_EQ(merged->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(merged->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(out.back(), std::byte{0x42});  // the driver's bytes are untouched
}

TEST_F(SpoolerTest, DriverHookAnswersDocumentProperties) {
  std::vector<std::byte> seen;
  // The hook is asked before the built-in answer. A value it returns becomes the result of
  // DocumentPropertiesW, while nullopt hands the call back. It also receives the stored DEVMODE as
  // bytes in current.
  platform::set_document_properties_hook([&](HANDLE, std::u16string_view name, DEVMODEW*, const DEVMODEW*, DWORD mode,
                                             std::span<const std::byte> current) -> std::optional<LONG> {
    EXPECT_EQ(name, kPrinter);
    seen.assign(current.begin(), current.end());
    // Mode 0 is the size query, so 7508 is what the caller sees as the buffer size.
    if (mode == 0) return 7508;
    return std::nullopt;
  });
  auto p = open();
  EXPECT_EQ(DocumentPropertiesW(nullptr, p.get(), kPrinter, nullptr, nullptr, 0), 7508);
  // No default was stored for the printer, so the hook got an empty span.
  EXPECT_TRUE(seen.empty());
  // Without a handle the printer is opened by its name.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, kPrinter, nullptr, nullptr, 0), 7508);
  // The open fails first and the call gives -1. Had the hook been asked, its check of the name
  // would fail the test too.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, u"missing", nullptr, nullptr, 0), -1);
}

TEST_F(SpoolerTest, Forms) {
  auto p = open(PRINTER_ALL_ACCESS);
  DWORD needed = 0, count = 0;
  // Built-in forms exist from the start, so a list asked for without a buffer does not fit.
  EXPECT_FALSE(EnumFormsW(p.get(), 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::u16string name = u"Custom 1";
  // Form sizes are in thousandths of a millimetre: 210000 by 297000 is 210 mm by 297 mm. The
  // imageable area here covers the whole sheet.
  FORM_INFO_1W form{FORM_USER, name.data(), {210000, 297000}, {0, 0, 210000, 297000}};
  ASSERT_TRUE(AddFormW(p.get(), 1, reinterpret_cast<LPBYTE>(&form)));
  EXPECT_FALSE(AddFormW(p.get(), 1, reinterpret_cast<LPBYTE>(&form)));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  std::u16string a4 = u"a4";
  // The name differs from the built-in A4 only in case, which is enough to clash.
  FORM_INFO_1W clash{FORM_USER, a4.data(), {1000, 1000}, {0, 0, 1000, 1000}};
  EXPECT_FALSE(AddFormW(p.get(), 1, reinterpret_cast<LPBYTE>(&clash)));
  // The imageable area reaches to 2000 on a sheet 1000 wide, so it does not fit on the form.
  FORM_INFO_1W bad{FORM_USER, name.data(), {1000, 1000}, {0, 0, 2000, 1000}};
  std::u16string other = u"Custom 2";
  // A name not used yet, so that the size is the only thing wrong with this form.
  bad.pName = other.data();
  EXPECT_FALSE(AddFormW(p.get(), 1, reinterpret_cast<LPBYTE>(&bad)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_SIZE);

  // The lambda passes count by reference, so it holds the number of forms once the query is done.
  auto list = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return EnumFormsW(p.get(), 1, b, s, n, &count); });
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(list.data());
  ASSERT_GT(count, 1u);
  // Built-in forms are listed first and added ones after them, so the new form is the last entry.
  EXPECT_EQ(std::u16string(forms[0].pName), u"Letter");
  EXPECT_EQ(forms[0].Flags, FORM_BUILTIN);
  EXPECT_EQ(std::u16string(forms[count - 1].pName), u"Custom 1");
  EXPECT_EQ(forms[count - 1].Flags, FORM_USER);
  EXPECT_EQ(forms[count - 1].Size.cx, 210000);
  auto one = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetFormW(p.get(), u"custom 1", 1, b, s, n); });
  EXPECT_EQ(reinterpret_cast<const FORM_INFO_1W*>(one.data())->ImageableArea.bottom, 297000);
  {
    AsUser guest("guest");
    auto g = open();
    EXPECT_FALSE(DeleteFormW(g.get(), u"Custom 1"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  // Even full access does not allow a built-in form to be removed.
  EXPECT_FALSE(DeleteFormW(p.get(), u"A4"));
  EXPECT_TRUE(DeleteFormW(p.get(), u"Custom 1"));
  // The name is looked up before the buffer is judged, so a deleted form gives
  // ERROR_INVALID_FORM_NAME even with size 0.
  EXPECT_FALSE(GetFormW(p.get(), u"Custom 1", 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
}

// Sends one complete document and returns its job number, or 0 when StartDocPrinterW refuses it. A
// failed write or end is recorded as a test failure but does not change the result. The handle
// stays open and free for the next document, so callers can print several jobs on it.
DWORD print_raw(HANDLE p, const std::string& data, const char16_t* type = u"XPS_PASS") {
  // DOC_INFO_1W takes pointers to writable text, hence the local copies, which must live until
  // StartDocPrinterW returns.
  std::u16string doc = u"Printer Configuration", dt = type;
  DOC_INFO_1W info{doc.data(), nullptr, dt.data()};
  const DWORD job = StartDocPrinterW(p, 1, reinterpret_cast<LPBYTE>(&info));
  if (!job) return 0;
  DWORD written = 0;
  EXPECT_TRUE(WritePrinter(p, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written));
  EXPECT_EQ(written, data.size());
  EXPECT_TRUE(EndDocPrinter(p));
  return job;
}

TEST_F(SpoolerTest, RawJobsReachThePortHook) {
  std::vector<platform::PortJob> received;
  // The hook has to be in place before printing. Its job is copied, as the test looks at it after
  // the call is over.
  platform::set_port_hook(kPort, [&](const platform::PortJob& j) {
    received.push_back(j);
    return ERROR_SUCCESS;
  });
  auto p = open();
  // The escape \x1b ends at the '%', which is not a hexadecimal digit, so the text after it is
  // taken literally.
  const std::string pjl = "\x1b%-12345X@PJL INFO ZQOPTSTATUS\r\n";
  const DWORD job = print_raw(p.get(), pjl);
  ASSERT_NE(job, 0u);
  // Checked without waiting: the job has reached the hook by the time print_raw() returns.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].job_id, job);
  EXPECT_EQ(received[0].datatype, u"XPS_PASS");
  EXPECT_EQ(received[0].document, u"Printer Configuration");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(received[0].data.data()), received[0].data.size()), pjl);
  // Printed jobs leave the queue.
  DWORD needed = 0, count = 0;
  // With an empty queue there is nothing to copy, so the call succeeds even without a buffer.
  // jobs_of in a later test relies on this.
  EXPECT_TRUE(EnumJobsW(p.get(), 0, 10, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);
  // A data type no print processor takes.
  std::u16string doc = u"d", dt = u"NOT A TYPE";
  DOC_INFO_1W info{doc.data(), nullptr, dt.data()};
  // The data type is checked when the document is started, so no job number is given out for a bad
  // one.
  EXPECT_EQ(StartDocPrinterW(p.get(), 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATATYPE);
}

TEST_F(SpoolerTest, QueuedJobsAndTheirControl) {
  // No hook: jobs wait. The job carries the DEVMODE its handle was opened with.
  auto dm = devmode(kPrinter, DMPAPER_A5, 16, std::byte{1});
  // open() has no way to pass a DEVMODE, so this test calls OpenPrinterW itself.
  PRINTER_DEFAULTSW with_dm{nullptr, reinterpret_cast<LPDEVMODEW>(dm.data()), 0};
  UniquePrinter p;
  ASSERT_TRUE(OpenPrinterW(kPrinter, p.put(), &with_dm));
  const DWORD first = print_raw(p.get(), "one");
  const DWORD second = print_raw(p.get(), "second job");
  ASSERT_TRUE(first && second);
  DWORD count = 0;
  auto list = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return EnumJobsW(p.get(), 0, 10, 2, b, s, n, &count); });
  ASSERT_EQ(count, 2u);
  const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(list.data());
  EXPECT_EQ(jobs[0].JobId, first);
  // Positions count from 1 while the array counts from 0, so jobs[1] is at position 2.
  EXPECT_EQ(jobs[1].Position, 2u);
  // "second job" is 10 characters long, and the size is that of the data written.
  EXPECT_EQ(jobs[1].Size, 10u);
  EXPECT_EQ(std::u16string(jobs[1].pUserName), platform::to_utf16(admin_));
  ASSERT_NE(jobs[1].pDevMode, nullptr);
  EXPECT_EQ(jobs[1].pDevMode->dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(jobs[1].pDevMode->dmDriverExtra, 16);
  // The newest job, as the job-ticket writer finds it: information level 2's
  // job count, then one job from there.
  auto pi2 = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(p.get(), 2, b, s, n); });
  const DWORD jobs_queued = reinterpret_cast<const PRINTER_INFO_2W*>(pi2.data())->cJobs;
  EXPECT_EQ(jobs_queued, 2u);
  // The first job to list is counted from 0: with 2 jobs queued, starting at 1 and asking for one
  // job gives the second.
  auto newest = query_info(
      [&](LPBYTE b, DWORD s, LPDWORD n) { return EnumJobsW(p.get(), jobs_queued - 1, 1, 2, b, s, n, &count); });
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(newest.data())->JobId, second);
  auto one = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(p.get(), first, 1, b, s, n); });
  EXPECT_EQ(std::u16string(reinterpret_cast<const JOB_INFO_1W*>(one.data())->pDocument), u"Printer Configuration");

  {
    // Somebody else's job is not theirs to cancel.
    AsUser guest("guest");
    UniquePrinter g;
    // The open itself succeeds for the guest; the refusal comes only when the job is touched.
    ASSERT_TRUE(OpenPrinterW(kPrinter, g.put(), nullptr));
    EXPECT_FALSE(SetJobW(g.get(), first, 0, nullptr, JOB_CONTROL_CANCEL));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  // The handle asked for no rights, yet the user who printed the jobs can cancel, pause and delete
  // them through it.
  EXPECT_TRUE(SetJobW(p.get(), first, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_TRUE(SetJobW(p.get(), second, 0, nullptr, JOB_CONTROL_PAUSE));
  auto paused = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(p.get(), second, 1, b, s, n); });
  EXPECT_TRUE(reinterpret_cast<const JOB_INFO_1W*>(paused.data())->Status & JOB_STATUS_PAUSED);
  EXPECT_TRUE(SetJobW(p.get(), second, 0, nullptr, JOB_CONTROL_DELETE));
  DWORD needed = 0;
  // A deleted job is an unknown number, reported as ERROR_INVALID_PARAMETER and not as a short
  // buffer.
  EXPECT_FALSE(GetJobW(p.get(), second, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Spool files carry the job number padded to five digits, so this is the file of job 1.
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "spool" / "PRINTERS" / "00001.SPL"));
}

TEST_F(SpoolerTest, EmptyingAQueueTakesTheSpoolFilesWithTheJobs) {
  constexpr char16_t kOther[] = u"other printer";
  // Maps a job number to its file, for example job 7 to 00007.SPL.
  const auto spool_file = [&](DWORD job) {
    return root_.path() / "spool" / "PRINTERS" / platform::format8("%05u.SPL", job);
  };
  // Counts up to 100 waiting jobs. The first call succeeds only for an empty queue and then
  // returns its count. Otherwise it has set needed, and the second call fetches the list to get
  // the number.
  const auto jobs_of = [](HANDLE p) {
    DWORD needed = 0, count = 0;
    if (EnumJobsW(p, 0, 100, 1, nullptr, 0, &needed, &count)) return count;
    std::vector<uint64_t> buffer(needed / 8 + 1);
    EXPECT_TRUE(EnumJobsW(p, 0, 100, 1, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count));
    return count;
  };
  // Both ways of emptying a queue must have the same effect on jobs and files. printer_stays tells
  // the loop whether p can still be asked afterwards or the printer has to be installed again.
  const struct {
    const char* name;
    bool printer_stays;
    std::function<BOOL(HANDLE)> empty;
  } ways[] = {
      {"purge", true, [](HANDLE p) { return SetPrinterW(p, 0, nullptr, PRINTER_CONTROL_PURGE); }},
      {"delete the printer", false, [](HANDLE p) { return DeletePrinter(p); }},
  };
  // A fatal assertion inside a helper leaves only that helper, so the macro is needed to stop the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(install_printer(kOther));
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    // Opened anew in each round, with full access because both purging and deleting need more than
    // a plain handle.
    auto p = open(PRINTER_ALL_ACCESS);
    auto other = open(0, kOther);
    const DWORD first = print_raw(p.get(), "one");
    const DWORD second = print_raw(p.get(), "two");
    const DWORD elsewhere = print_raw(other.get(), "other");
    ASSERT_TRUE(first && second && elsewhere);
    // No port hook is set, so the jobs wait and their files must exist. Without this check the
    // "gone" tests below would pass for files that were not written.
    ASSERT_TRUE(std::filesystem::exists(spool_file(first)));
    ASSERT_TRUE(std::filesystem::exists(spool_file(second)));

    ASSERT_TRUE(w.empty(p.get())) << GetLastError();
    EXPECT_FALSE(std::filesystem::exists(spool_file(first)));
    EXPECT_FALSE(std::filesystem::exists(spool_file(second)));
    // Another printer's queue is left alone.
    EXPECT_TRUE(std::filesystem::exists(spool_file(elsewhere)));
    EXPECT_EQ(jobs_of(other.get()), 1u);

    if (w.printer_stays) {
      EXPECT_EQ(jobs_of(p.get()), 0u);
    } else {
      HANDLE gone = nullptr;
      // p is still open at this point, yet the name is already unknown to new callers.
      EXPECT_FALSE(OpenPrinterW(kPrinter, &gone, nullptr));
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
      // A printer added again under the name starts with an empty queue.
      ASSERT_NO_FATAL_FAILURE(install_printer());
      EXPECT_EQ(jobs_of(open().get()), 0u);
    }
    // The other printer's job has to go before the next round, or the count of 1 expected there
    // would be 2. It takes a new handle because `other` was opened without rights.
    ASSERT_TRUE(SetPrinterW(open(PRINTER_ALL_ACCESS, kOther).get(), 0, nullptr, PRINTER_CONTROL_PURGE));
  }
}

TEST_F(SpoolerTest, DeletingAPrinterNeedsTheRight) {
  auto p = open();
  // The administrator is the caller, but the handle was opened without the right to delete.
  EXPECT_FALSE(DeletePrinter(p.get()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Opening again shows that the refused call left the printer in place.
  EXPECT_TRUE(open());
}

TEST_F(SpoolerTest, CancelledJobStopsItsWriter) {
  auto p = open();
  std::u16string doc = u"d", dt = u"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, dt.data()};
  const DWORD job = StartDocPrinterW(p.get(), 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(job, 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(p.get(), const_cast<char*>("abc"), 3, &written));
  auto other = open();
  // The cancel comes through a second handle, so the writer on p learns of it only from its next
  // WritePrinter.
  ASSERT_TRUE(SetJobW(other.get(), job, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(WritePrinter(p.get(), const_cast<char*>("def"), 3, &written));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  // Ending a cancelled document fails but still closes it on this handle. That is why the second
  // call finds no started document and reports ERROR_SPL_NO_STARTDOC.
  EXPECT_FALSE(EndDocPrinter(p.get()));
  EXPECT_FALSE(EndDocPrinter(p.get()));
  EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
}

TEST_F(SpoolerTest, PortMonitorAnswersFromThePortRecord) {
  // A name of the form ",XcvPort <port>" opens the port's monitor instead of a printer.
  const std::u16string xcv = std::u16string(u",XcvPort ") + kPort;
  {
    AsUser guest("guest");
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE h = nullptr;
    EXPECT_FALSE(OpenPrinterW(xcv.c_str(), &h, &admin));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Without defaults the monitor still answers.
    UniquePrinter plain;
    ASSERT_TRUE(OpenPrinterW(xcv.c_str(), plain.put(), nullptr));
  }
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  UniquePrinter h;
  ASSERT_TRUE(OpenPrinterW(xcv.c_str(), h.put(), &admin));
  DWORD needed = 0, status = 0;
  // XcvDataW has two results: the return value says that the monitor was reached, and status holds
  // the monitor's own answer. A short buffer therefore returns TRUE with ERROR_INSUFFICIENT_BUFFER
  // in status.
  ASSERT_TRUE(XcvDataW(h.get(), u"IPAddress", nullptr, 0, nullptr, 0, &needed, &status));
  EXPECT_EQ(status, ERROR_INSUFFICIENT_BUFFER);
  // The size is in bytes with the terminator: 9 characters and one zero, times 2, is 20.
  EXPECT_EQ(needed, (std::u16string(u"127.0.0.1").size() + 1) * 2);
  std::u16string address(needed / 2, u'\0');
  ASSERT_TRUE(XcvDataW(h.get(), u"IPAddress", nullptr, 0, reinterpret_cast<LPBYTE>(address.data()), needed, &needed,
                       &status));
  EXPECT_EQ(status, ERROR_SUCCESS);
  // address has 10 elements including the terminator, so it is cut at the zero before the
  // comparison.
  EXPECT_EQ(std::u16string(address.c_str()), u"127.0.0.1");
  ASSERT_TRUE(XcvDataW(h.get(), u"DeviceID", nullptr, 0, nullptr, 0, &needed, &status));
  // Just the terminator. A record that holds an empty text thus differs from a missing one, which
  // gives 0 below.
  EXPECT_EQ(needed, 2u);  // an empty text
  // A name the port has no record of gives size 0 (the WSD road of the lookup).
  ASSERT_TRUE(XcvDataW(h.get(), u"NoSuchData", nullptr, 0, nullptr, 0, &needed, &status));
  EXPECT_EQ(needed, 0u);
  HANDLE bad = nullptr;
  EXPECT_FALSE(OpenPrinterW(u",XcvPort NOPORT", &bad, nullptr));
}

TEST_F(SpoolerTest, DriversAndDirectories) {
  auto p = open();
  auto d1 = query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterDriverW(p.get(), nullptr, 1, b, s, n); });
  EXPECT_EQ(std::u16string(reinterpret_cast<const DRIVER_INFO_1W*>(d1.data())->pName), kDriver);
  // The environment is named here and left null above; both are answered for this printer.
  auto d3 =
      query_info([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterDriverW(p.get(), u"Windows x64", 3, b, s, n); });
  const auto* info3 = reinterpret_cast<const DRIVER_INFO_3W*>(d3.data());
  EXPECT_EQ(std::u16string(info3->pConfigFile), platform::os_path(root_.driver_dir() / "psuiplug.so"));
  // pDependentFiles is a list of texts, each ended by a zero, so building one string from it reads
  // only the first entry.
  EXPECT_EQ(std::u16string(info3->pDependentFiles), platform::os_path(root_.driver_dir() / "uiproc.so"));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverW(p.get(), u"Windows NT x86", 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ENVIRONMENT);

  WCHAR dir[260];
  // The size is in bytes, so 4 leaves room for a single character and the terminator.
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), 4, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
  EXPECT_EQ(std::u16string(dir), platform::os_path(root_.path() / "spool" / "drivers" / "x64"));
  EXPECT_EQ(needed, (std::u16string(dir).size() + 1) * 2);

  {
    AsUser guest("guest");
    EXPECT_FALSE(DeletePrintProcessorW(nullptr, nullptr, u"prtprocessor"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  // This is expected to succeed although the installed printer names the processor, so being in
  // use does not block the removal.
  EXPECT_TRUE(DeletePrintProcessorW(nullptr, nullptr, u"prtprocessor"));
  EXPECT_FALSE(DeletePrintProcessorW(nullptr, nullptr, u"prtprocessor"));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTPROCESSOR);
}

TEST_F(SpoolerTest, AddingPrintersAndTheDefault) {
  WCHAR name[64];
  // The size goes in as the capacity in characters and comes back changed by the call, so it is
  // set again before each use.
  DWORD size = 64;
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  // Installing a printer does not make it the default; until one is chosen there is none to
  // report.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(SetDefaultPrinterW(nullptr));  // the first printer
  size = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), kPrinter);
  install_printer(u"second");
  // The name is matched without regard to case, and the default query below gives it back as it
  // was installed.
  ASSERT_TRUE(SetDefaultPrinterW(u"SECOND"));
  size = 3;
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  // "second" has 6 characters, and the terminator makes 7.
  EXPECT_EQ(size, 7u);
  DWORD needed = 0, count = 0;
  auto all = query_info(
      [&](LPBYTE b, DWORD s, LPDWORD n) { return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, s, n, &count); });
  EXPECT_EQ(count, 2u);
  auto dflt = query_info(
      [&](LPBYTE b, DWORD s, LPDWORD n) { return EnumPrintersW(PRINTER_ENUM_DEFAULT, nullptr, 1, b, s, n, &count); });
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_1W*>(dflt.data())->pName), u"second");

  // Adding needs an administrator, a new name and installed parts.
  std::u16string n = u"third", port = u"NOPORT", drv(kDriver), proc = u"prtprocessor";
  // The cases below change this one record step by step, so that each has a single fault and its
  // own error code. The pointers refer to the local strings, which must outlive the calls.
  PRINTER_INFO_2W info{};
  info.pPrinterName = n.data();
  info.pPortName = port.data();
  info.pDriverName = drv.data();
  info.pPrintProcessor = proc.data();
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
  std::u16string dup(kPrinter), good_port(kPort), bad_name = u"a\\b";
  info.pPrinterName = dup.data();
  // With a known port in place, the name already in use is what remains wrong.
  info.pPortName = good_port.data();
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_ALREADY_EXISTS);
  // A backslash separates server and printer in a full printer name, so it cannot be part of the
  // name itself.
  info.pPrinterName = bad_name.data();
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  AsUser guest("guest");
  // Name, port, driver and processor are all valid by now, so the refusal can only come from the
  // guest's lack of rights.
  info.pPrinterName = n.data();
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  (void)needed;
}

}  // namespace
}  // namespace store_test
