// The UI object's document events through psuiplug.so's class factory, with
// uiproc and psrender replaced by stand-ins that journal their calls
// (tests/support/fake_uiproc, fake_psrender): the job-start authentication's
// decisions, the job start of both print paths row by row (escape, job,
// per-user job values, psrender's flags), the event filters, the XPS ticket
// properties in and out, and the screen device context of the XPS path.
#include <common/credentials/credential_store.h>
#include <common/records/oemdev_record.h>
#include <common/host/user_key.h>
#include <gtest/gtest.h>
#include <platform/comptr.h>
#include <platform/document_event.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/print_oem.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/window.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plugin_classes.h"
#include "support/deliverable.h"
#include "support/fake_uiproc/fake_uiproc.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

namespace {

using namespace ptprov_test;
namespace fs = std::filesystem;

// The installed options of the model's device-option table: feature rows 10
// and 11, and the options of each in model order.
constexpr size_t kUserAuthFeature = 10;
constexpr size_t kAccountTrackFeature = 11;
// The row count goes to offset 692 of the block, and the rows follow from 696 as 32-bit values.
// Both feature rows above must stay below this count to lie inside the table, which ends at 696 +
// 4 * 13 = 748.
constexpr size_t kModelFeatures = 13;
// The enumerators are written unchanged into the user authentication row by devoption_bytes, so
// their numbers are stored data and cannot be renumbered freely.
enum UserAuth : uint32_t { kAuthOff = 0, kAuthOnDevice = 1, kAuthServer = 2 };
// The tests take this escape as the sign that a job was stopped. A job that vanishes without it
// was only cancelled, as when the form dialog is closed.
constexpr int kSuppressOutput = 0x40002;

// A printer's settings as a test states them, with everything off by default. The tests fill it
// with designated initializers, which must follow the declaration order, so moving a field here
// breaks rows that name several fields.
struct PrinterSetup {
  UserAuth user_auth = kAuthOff;
  bool account_track = false;
  bool verify = false;
  bool popup = false;
  bool auto_acquisition = false;
  bool no_address = false;  // manual acquisition without an address
};

// The bytes of DevOption as printer data holds them (972 bytes).
std::vector<std::byte> devoption_bytes(const PrinterSetup& s) {
  // The vector starts zeroed, so whatever is not written below reads as zero. The offsets are
  // absolute positions in the stored layout and have to move with it.
  std::vector<std::byte> d(972);
  // The values are copied bytewise, because the buffer is plain bytes and holds no object of the
  // wider type at these offsets.
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(d.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(d.data() + at, &v, 4); };
  put16(560, s.auto_acquisition ? 1 : 0);
  // This is a single byte directly behind the 16-bit flag at 560 and 561. Writing it with put16
  // would also overwrite the byte at 563.
  d[562] = std::byte{s.no_address ? uint8_t{2} : uint8_t{0}};
  put32(692, kModelFeatures);
  // Row 10 lands at 696 + 40 = 736 and row 11 at 740.
  put32(696 + 4 * kUserAuthFeature, s.user_auth);
  put32(696 + 4 * kAccountTrackFeature, s.account_track ? 1 : 0);
  put16(962, s.verify ? 1 : 0);
  put16(964, s.popup ? 1 : 0);
  return d;
}

// The root element is left open, so that ticket_text can add a feature before closing it. The
// declaration must remain the only "<?" in a ticket: the tests find the end of a prefix by
// searching for it. The first "<psf:" must remain the root for the same kind of cut.
constexpr char kTicketHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<psf:PrintTicket "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:ns0000=\"http://schemas.arvelon.com/windows/printing/printschema/Devmode\" "
    "version=\"1\">";
// This asks for overlay creation on the XPS path. The same wish is set in the job's record by
// start_job, which is what a GDI job start has to go by, as it is handed no ticket.
constexpr char kOverlayCreate[] =
    "<psf:Feature name=\"ns0000:JobZQdmOverlayCreate\"><psf:Option "
    "name=\"ns0000:ON\"/></psf:Feature>";

// Both forms are complete documents; without the overlay the root element is simply empty.
std::string ticket_text(bool overlay) {
  return std::string(kTicketHead) + (overlay ? kOverlayCreate : "") + "</psf:PrintTicket>";
}

// The copy is skipped for empty text, because memcpy must not be given a null pointer even for a
// length of zero, and an empty vector may have one.
std::vector<std::byte> bytes_of(std::string_view text) {
  std::vector<std::byte> out(text.size());
  if (!text.empty()) std::memcpy(out.data(), text.data(), text.size());
  return out;
}

// The input of XPS event 7.
class TicketProperties {
 public:
  // The collection built here points into the object's own strings, ticket bytes and property
  // vector. The object must therefore outlive the call that reads it, and a copy would still point
  // at the original.
  TicketProperties(std::optional<LONG> job, std::vector<std::byte> ticket,
                   EPrintPropertyType ticket_type = kPropertyTypeBuffer)
      : ticket_(std::move(ticket)) {
    // Without a job number the property is left out altogether rather than sent as zero, so the
    // collection then holds one property instead of two.
    if (job) {
      PrintNamedProperty p{};
      p.propertyName = job_name_.data();
      p.propertyValue.ePropertyType = kPropertyTypeInt32;
      p.propertyValue.value.propertyInt32 = *job;
      properties_.push_back(p);
    }
    PrintNamedProperty p{};
    p.propertyName = ticket_name_.data();
    // The blob is filled in whatever the type says, so a test can hand over a good ticket whose
    // type tag alone is wrong.
    p.propertyValue.ePropertyType = ticket_type;
    p.propertyValue.value.propertyBlob.cbBuf = static_cast<DWORD>(ticket_.size());
    p.propertyValue.value.propertyBlob.pBuf = ticket_.data();
    properties_.push_back(p);
    // The address is taken only after the last push_back, since a growing vector may move its
    // elements.
    collection_.numberOfProperties = static_cast<ULONG>(properties_.size());
    collection_.propertiesCollection = properties_.data();
  }
  PrintPropertiesCollection* get() { return &collection_; }

 private:
  // The names are held as strings of the object because the property structure wants pointers to
  // writable text that stay valid during the event.
  std::u16string job_name_ = u"JobIdentifier", ticket_name_ = u"PrintTicket";
  std::vector<std::byte> ticket_;
  std::vector<PrintNamedProperty> properties_;
  PrintPropertiesCollection collection_{};
};

// What one job start left behind.
struct Outcome {
  // The event's result code and the method's HRESULT are kept apart because they can disagree: an
  // XPS job without a record answers success in the one and E_FAIL in the other.
  ULONG result = 0;
  HRESULT hr = S_OK;
  bool escape = false;
  bool job_left = false;
  std::optional<std::string> ticket_out;  // XPS: the ticket handed back
};

using DwordValue = std::optional<DWORD>;

class DocumentEvents : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
    // The driver has to be registered first, because the printer added next refers to it by name.
    ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(u"tarvin 6275"));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Office", u"tarvin 6275"));
    // The handle needs administrative access because setup writes printer data through it. Jobs
    // are opened separately with plain use access.
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(u"Office", printer_.put(), &admin));
    link_stand_in("uiproc.so", FAKE_UIPROC);
    link_stand_in("psrender.so", FAKE_PSRENDER);
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    psrender_ = std::make_unique<testing_support::Deliverable>("psrender");
    uiproc_->get<FakeUiprocResetFn>("FakeUiproc_Reset")();
    psrender_->get<void (*)()>("FakePsrender_Reset")();
    library_.reset(LoadLibraryW((root_.driver_dir() / "psuiplug.so").u16string().c_str()));
    ASSERT_NE(library_.get(), nullptr);
    auto get_class_object = GetProcAddressAs<GetClassObjectFn>(library_.get(), "DllGetClassObject");
    ASSERT_NE(get_class_object, nullptr);
    // The factory is needed only to create the object and is released when set-up ends; ui_ keeps
    // its own reference.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get_class_object(kClsidPlugInUI, IID_IClassFactory,
                               reinterpret_cast<void**>(factory.put())),
              S_OK);
    ASSERT_EQ(
        factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(ui_.put())),
        S_OK);
    // The records are cleared last, so nothing that set-up caused is counted by a test.
    platform::clear_received_escapes();
    platform::clear_message_box_calls();
  }
  void TearDown() override {
    // The policy is not part of the fixture object, so it is put back here before the next test
    // runs.
    platform::set_message_box_policy({});
    // The object goes before the library, because releasing it runs code that lives in the
    // library.
    ui_.reset();
    library_.reset();
    jobs_.clear();
  }

  void link_stand_in(const char* name, const char* built) {
    const fs::path link = root_.driver_dir() / name;
    // The old link has to go first, since create_symlink fails on an existing name. Removing a
    // link leaves its target alone, and a missing name is no error.
    fs::remove(link);
    fs::create_symlink(built, link);
  }

  // The whole block is replaced at once, so a row inherits no setting from the row before it. The
  // setting stays until the next call, as forget_job_values does not touch printer data.
  void setup(const PrinterSetup& s) {
    const auto bytes = devoption_bytes(s);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY,
                              reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }

  // A job of the user's settings (with the record's overlay creation set
  // when asked); the handle that started it stays open.
  DWORD start_job(bool create_form = false, bool with_record = true) {
    std::vector<std::byte> devmode;
    // The first call only asks for the size. It must exceed the public structure, since the
    // driver's private data follows that; the second call then fills the buffer.
    const LONG size = DocumentPropertiesW(nullptr, printer_.get(), u"Office", nullptr, nullptr, 0);
    EXPECT_GT(size, static_cast<LONG>(sizeof(DEVMODEW)));
    devmode.resize(static_cast<size_t>(size));
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_.get(), u"Office", dm, nullptr, DM_OUT_BUFFER),
              IDOK);
    if (OEMDEV* record = FindOEMDevPtr(dm)) {
      record->bCreateForm = create_form ? 1 : 0;
      // The record carries a checksum over its contents, so it is renewed after the change;
      // otherwise the two would disagree.
      update_oemdev_checksum(*record);
    } else {
      ADD_FAILURE() << "the user's DEVMODE has no record";
    }
    // The private data is declared absent by its length alone; the bytes stay in the buffer. This
    // comes after the lookup above, which could otherwise not find the record.
    if (!with_record) dm->dmDriverExtra = 0;
    // The edited settings are passed as the handle's defaults, so they become the settings of the
    // job started through it and the user's own stay as they were.
    PRINTER_DEFAULTSW defaults{nullptr, dm, PRINTER_ACCESS_USE};
    UniquePrinter job_printer;
    EXPECT_TRUE(OpenPrinterW(u"Office", job_printer.put(), &defaults));
    std::u16string name = u"doc", type = u"XPS_PASS";
    DOC_INFO_1W doc{name.data(), nullptr, type.data()};
    // The call returns the job number, with zero meaning failure.
    const DWORD job = StartDocPrinterW(job_printer.get(), 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_NE(job, 0u);
    // The handle is kept in the fixture so that closing it cannot end the job. Whether the job is
    // still there afterwards then depends on the event alone.
    jobs_.push_back(std::move(job_printer));
    return job;
  }

  // The buffer is deliberately empty. For a job that exists the call fails only for want of space,
  // while a missing job gives another error, so no job data has to be read.
  bool job_exists(DWORD job) {
    DWORD needed = 0;
    return GetJobW(printer_.get(), job, 1, nullptr, 0, &needed) ||
           GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  }

  // This looks at the escapes recorded since they were last cleared, on whatever device context. A
  // test that sends several events must clear in between, or send the XPS event first, to tell
  // whose escape it was.
  bool escaped() const {
    for (const auto& e : platform::received_escapes())
      if (e.escape == kSuppressOutput && e.input.empty() && e.out_size == 0) return true;
    return false;
  }

  Outcome xps_job_start(DWORD job, std::string_view ticket) {
    TicketProperties in(static_cast<LONG>(job), bytes_of(ticket));
    return xps_event(job, in);
  }

  // The job is passed beside the properties because those may lack a job number, and the test
  // still has to know whether that job survived.
  Outcome xps_event(DWORD job, TicketProperties& in) {
    Outcome o;
    PrintPropertiesCollection* out = nullptr;
    // The input size is that of the collection structure, not of the ticket, whose own length is
    // in its blob. The output is the address of a pointer that the event sets.
    o.hr = ui_->DocumentEvent(printer_.get(), xps_document_event_dc(),
                              DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE,
                              sizeof *in.get(), in.get(), sizeof out, &out, &o.result);
    // The pointer stays null when the event hands nothing back, and ticket_out then stays empty,
    // which is different from an empty ticket. The text is copied by its length, as it need not
    // end in a zero, and before the collection is freed.
    if (out) {
      EXPECT_EQ(out->numberOfProperties, 1u);
      const PrintNamedProperty& p = out->propertiesCollection[0];
      EXPECT_EQ(std::u16string_view(p.propertyName), u"PrintTicket");
      EXPECT_EQ(p.propertyValue.ePropertyType, kPropertyTypeBuffer);
      const auto& blob = p.propertyValue.value.propertyBlob;
      o.ticket_out = std::string(static_cast<const char*>(blob.pBuf), blob.cbBuf);
      platform::free_print_properties(out);
    }
    o.escape = escaped();
    o.job_left = job_exists(job);
    return o;
  }

  Outcome gdi_job_start(DWORD job) {
    Outcome o;
    // A memory context stands for the printer's. The identity of this context is what the check
    // below relies on.
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    DWORD id = job;
    o.hr = ui_->DocumentEvent(printer_.get(), dc.get(), DOCUMENTEVENT_STARTDOCPOST, sizeof id, &id,
                              0, nullptr, &o.result);
    // The escape must have gone to the very context passed in, so one left by an earlier XPS event
    // is not taken for this job's. When several match the number, the last one decides.
    for (const auto& e : platform::received_escapes())
      if (e.escape == kSuppressOutput) o.escape = e.dc == dc.get();
    o.job_left = job_exists(job);
    return o;
  }

  // A value of the user's key of the printer.
  std::optional<std::vector<std::byte>> user_value(const char16_t* name) {
    UniqueHKey key;
    auto path = printer_user_key_path(printer_.get());
    // The helper opens the key or creates it, so a user without any values gives an empty key, and
    // the query below then reports the value as missing.
    if (!path || CreateUserRegKey(path->c_str(), key.put()) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    // The first query only fetches the size. A value that exists but has no bytes comes back as an
    // empty vector, not as nullopt.
    if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    std::vector<std::byte> bytes(size);
    if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()),
                         &size) != ERROR_SUCCESS)
      return std::nullopt;
    return bytes;
  }
  // A value of any size other than four bytes gives nullopt, just like a missing one. The registry
  // type is not looked at.
  DwordValue user_dword(const char16_t* name) {
    auto v = user_value(name);
    if (!v || v->size() != 4) return std::nullopt;
    DWORD d = 0;
    std::memcpy(&d, v->data(), 4);
    return d;
  }
  // Stored text normally includes its terminator, so trailing zeros are dropped to compare with a
  // plain literal. An odd last byte is ignored by the halving.
  std::optional<std::u16string> user_text(const char16_t* name) {
    auto v = user_value(name);
    if (!v) return std::nullopt;
    std::u16string s(v->size() / 2, u'\0');
    std::memcpy(s.data(), v->data(), s.size() * 2);
    while (!s.empty() && s.back() == u'\0') s.pop_back();
    return s;
  }
  void set_user_dword(const char16_t* name, DWORD value) {
    UniqueHKey key;
    auto path = printer_user_key_path(printer_.get());
    ASSERT_TRUE(path);
    ASSERT_EQ(CreateUserRegKey(path->c_str(), key.put()), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                             sizeof value),
              ERROR_SUCCESS);
  }
  void set_user_text(const char16_t* name, std::u16string_view text) {
    UniqueHKey key;
    auto path = printer_user_key_path(printer_.get());
    ASSERT_TRUE(path);
    ASSERT_EQ(CreateUserRegKey(path->c_str(), key.put()), ERROR_SUCCESS);
    const std::u16string s(text);
    // The stored length counts bytes and includes the terminator: "/FORMS/letter.vfo" has 17
    // characters and takes (17 + 1) * 2 = 36 bytes.
    ASSERT_EQ(RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()),
                             static_cast<DWORD>((s.size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  // The user name "UserAuth" holds, or nullopt when it was not written.
  std::optional<std::u16string> stored_user() {
    auto v = user_value(u"UserAuth");
    if (!v) return std::nullopt;
    EXPECT_EQ(v->size(), 604u);
    std::u16string name;
    // The name starts at the odd offset 1, so each character is copied out instead of being read
    // through a pointer. The last start is 161, which gives at most 81 characters in bytes 1 to
    // 162. A zero at the start yields an empty name, distinct from the nullopt of an unwritten
    // value.
    for (size_t i = 1; i + 1 < 163; i += 2) {
      char16_t c = 0;
      std::memcpy(&c, v->data() + i, 2);
      if (!c) break;
      name.push_back(c);
    }
    return name;
  }

  std::string uiproc_journal() const { return journal_of(*uiproc_, "FakeUiproc_Journal"); }
  std::string psrender_journal() const { return journal_of(*psrender_, "FakePsrender_Journal"); }
  static std::string journal_of(const testing_support::Deliverable& d, const char* name) {
    auto f = d.get<FakeUiprocJournalFn>(name);
    std::string text(f(nullptr, 0), '\0');
    f(text.data(), static_cast<DWORD>(text.size()));
    text.pop_back();
    return text;
  }
  // This counts occurrences of the text anywhere in the journal, not whole lines. Callers can thus
  // pass just the start of an entry, such as "login " with its space, and leave the arguments
  // open.
  size_t journal_count(const std::string& journal, const std::string& line) const {
    size_t n = 0;
    for (size_t at = journal.find(line); at != std::string::npos; at = journal.find(line, at + 1))
      ++n;
    return n;
  }

  // A fresh load of the plug-in, which reads the key file anew.
  void reload_plug_in() {
    // The object and the library must both be let go before the new load. Loading a library that
    // is still in use returns the same instance, with the state it already had.
    ui_.reset();
    library_.reset();
    library_.reset(LoadLibraryW((root_.driver_dir() / "psuiplug.so").u16string().c_str()));
    ASSERT_NE(library_.get(), nullptr);
    auto get_class_object = GetProcAddressAs<GetClassObjectFn>(library_.get(), "DllGetClassObject");
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get_class_object(kClsidPlugInUI, IID_IClassFactory, reinterpret_cast<void**>(factory.put())), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(ui_.put())), S_OK);
  }

  // A clean slate for the next job start of a test: no job values, no
  // escapes, boxes or calls recorded.
  void forget_job_values() {
    UniqueHKey key;
    auto path = printer_user_key_path(printer_.get());
    ASSERT_TRUE(path);
    ASSERT_EQ(CreateUserRegKey(path->c_str(), key.put()), ERROR_SUCCESS);
    // The results of the deletions are ignored, as a job start usually wrote only some of these
    // values. A job value added to the plug-in belongs in this list too, or it would leak into the
    // next row.
    for (const char16_t* name :
         {u"UserAuth", u"UserAuth_MiddleServer", u"UserAuthSet", u"EncryptionKeyChk",
          u"EncryptionKeyData", u"EncryptionKeyLen", u"OptionIdList", u"FormCount", u"Form1",
          u"Form2", u"CreateFormPath_XPS", u"CreateFormName_XPS"})
      RegDeleteValueW(key.get(), name);
    platform::clear_received_escapes();
    platform::clear_message_box_calls();
    psrender_->get<void (*)()>("FakePsrender_Reset")();
    if (uiproc_) uiproc_->get<FakeUiprocResetFn>("FakeUiproc_Reset")();
  }

  // Replaces the stand-in uiproc by another build, or by a file that does not
  // load (null).
  void use_uiproc(const char* built) {
    // The handle is dropped before the file is replaced, so the old build is not kept loaded by
    // the test. The plug-in itself stays loaded over the swap, and the tests rely on its next job
    // start meeting the new file.
    uiproc_.reset();
    const fs::path link = root_.driver_dir() / "uiproc.so";
    fs::remove(link);
    if (!built) {
      // The file exists but cannot be loaded. The handle stays null from here on, so the queueing
      // helpers and uiproc_journal must not be used until another build is installed.
      std::ofstream(link) << "not a library";
      return;
    }
    fs::create_symlink(built, link);
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    uiproc_->get<FakeUiprocResetFn>("FakeUiproc_Reset")();
  }

  void set_device(bool reachable, LONG result, WORD kind) {
    uiproc_->get<FakeUiprocSetDeviceFn>("FakeUiproc_SetDevice")(reachable ? TRUE : FALSE, result,
                                                                kind);
  }
  // One call supplies one hidden login. The tests use 0 for a login that succeeds and 5 for a
  // refused one, whose detail names the reason.
  void queue_login(LONG result, const char* detail = "") {
    uiproc_->get<FakeUiprocQueueLoginFn>("FakeUiproc_QueueLogin")(result, detail);
  }
  // The tests use 1 for a dialog closed with OK and 2 for a cancelled one.
  void queue_dialog(int answer) {
    uiproc_->get<FakeUiprocQueueDialogFn>("FakeUiproc_QueueDialog")(answer);
  }
  void set_form_file(const char16_t* path, const char16_t* name) {
    uiproc_->get<FakeUiprocSetFormFileFn>("FakeUiproc_SetFormFile")(path, name);
  }
  void set_encryption(const char* type, const char* passphrase) {
    uiproc_->get<FakeUiprocSetEncryptionFn>("FakeUiproc_SetEncryption")(type ? TRUE : FALSE, type,
                                                                        passphrase);
  }
  void answer_boxes(std::vector<int> answers) {
    // The queue is shared through a pointer because the policy may be copied as a function object,
    // and copies must use up the same answers.
    auto queue = std::make_shared<std::vector<int>>(std::move(answers));
    platform::set_message_box_policy([queue](const platform::MessageBoxCall&) {
      // Once the answers are used up, a box gets No. An unexpected retry question then ends the
      // job start instead of going round for ever.
      if (queue->empty()) return IDNO;
      const int a = queue->front();
      queue->erase(queue->begin());
      return a;
    });
  }

  UniquePrinter printer_;
  std::vector<UniquePrinter> jobs_;
  std::unique_ptr<testing_support::Deliverable> uiproc_, psrender_;
  UniqueHModule library_;
  ComPtr<IPrintOemUI2> ui_;
};

}  // namespace

namespace {

// The decisions of the job-start authentication, seen from outside: the
// dialogs uiproc showed, the device contacts (the kind query and hidden
// logins), the message boxes and whether the job went ahead.
TEST_F(DocumentEvents, AuthenticationDecisionTable) {
  struct Row {
    const char* name;
    PrinterSetup setup;
    std::vector<LONG> logins;  // hidden login results, in order
    std::vector<int> dialogs;  // dialog answers, in order
    std::vector<int> boxes;    // message box answers, in order
    size_t shown, kind_queries, hidden_logins, boxes_shown;
    bool goes_ahead;
  };
  const PrinterSetup on{.user_auth = kAuthOnDevice};
  // The account tracking setup leaves user authentication off, which shows that tracking alone is
  // enough to cause the check.
  PrinterSetup verify = on, popup = on, both = on, track = {.account_track = true, .verify = true};
  verify.verify = true;
  popup.popup = true;
  both.verify = both.popup = true;
  PrinterSetup no_address = verify;
  no_address.no_address = true;
  PrinterSetup no_address_popup = both;
  no_address_popup.no_address = true;
  // In "wrong password, Yes, then OK" the dialog is accepted, login 5 fails, the box is answered
  // Yes, the dialog is accepted again and login 0 succeeds. That makes two dialogs, two logins and
  // one box, but one kind query, as the retry does not ask again. The rows without an address
  // queue a failing login on purpose: had the check run, the job would not go ahead.
  const Row rows[] = {
      {"neither authentication nor tracking",
       {.verify = true, .popup = true},
       {},
       {},
       {},
       0,
       0,
       0,
       0,
       true},
      {"no popup, no verification", on, {}, {}, {}, 0, 0, 0, 0, true},
      {"no popup, verified", verify, {0}, {}, {}, 0, 1, 1, 0, true},
      {"no popup, check fails", verify, {5}, {}, {}, 0, 1, 1, 1, false},
      {"account tracking, check fails", track, {5}, {}, {}, 0, 1, 1, 1, false},
      {"popup OK", popup, {}, {1}, {}, 1, 0, 0, 0, true},
      {"popup cancelled", popup, {}, {2}, {}, 1, 0, 0, 0, false},
      {"popup and check", both, {0}, {1}, {}, 1, 1, 1, 0, true},
      {"wrong password, Yes, then OK", both, {5, 0}, {1, 1}, {IDYES}, 2, 1, 2, 1, true},
      {"wrong password, No", both, {5}, {1}, {IDNO}, 1, 1, 1, 1, false},
      {"no address: no check", no_address, {5}, {}, {}, 0, 0, 0, 0, true},
      {"no address: the dialog alone", no_address_popup, {5}, {1}, {}, 1, 0, 0, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    forget_job_values();
    setup(row.setup);
    for (LONG l : row.logins) queue_login(l, "AuthIllegalPassword");
    for (int d : row.dialogs) queue_dialog(d);
    answer_boxes(row.boxes);
    const DWORD job = start_job();
    const Outcome o = xps_job_start(job, ticket_text(false));
    const std::string journal = uiproc_journal();
    EXPECT_EQ(journal_count(journal, "popup user"), row.shown) << journal;
    EXPECT_EQ(journal_count(journal, "device kind"), row.kind_queries) << journal;
    EXPECT_EQ(journal_count(journal, "login "), row.hidden_logins) << journal;
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), row.boxes_shown);
    for (const auto& box : boxes) {
      // The result's text, then the note (no dialog) or the retry question.
      EXPECT_NE(box.text.find(u'\n'), std::u16string::npos);
      // The retry question is expected only when the login dialog is enabled, since there is
      // otherwise nothing to go back to. Without it the box merely informs.
      EXPECT_EQ(box.type,
                row.setup.popup ? UINT(MB_YESNO | MB_ICONINFORMATION) : UINT(MB_ICONINFORMATION));
    }
    EXPECT_EQ(o.escape, !row.goes_ahead);
    EXPECT_EQ(o.job_left, row.goes_ahead);
    // The value must be present in each row. It is 1 only for a job that goes ahead under user
    // authentication; tracking alone leaves 0, as does having neither.
    EXPECT_EQ(user_dword(u"UserAuthSet"),
              DwordValue(row.goes_ahead && row.setup.user_auth == kAuthOnDevice ? 1 : 0));
  }
}

}  // namespace

namespace {

// The GDI path is told of a job by its number alone, and the XPS path by a set of properties with
// the ticket.
enum class Path { Gdi, Xps };
enum class Stand { Fake, WithoutJobUI, Missing };

// One job start per row and path. Every row pins what the job start left:
// the escape, the job, the per-user job values and psrender's flags; no row
// prints a job whose authentication failed.
TEST_F(DocumentEvents, JobStartScenarios) {
  // Rows name only what differs from the defaults. Left alone, those expect a job that goes on, an
  // option list, no other job value, no output ticket and no call to psrender.
  struct Row {
    const char* name;
    PrinterSetup setup;
    Stand stand = Stand::Fake;
    std::vector<LONG> logins = {};
    std::vector<int> dialogs = {};
    std::vector<int> boxes = {};
    bool overlay = false;
    const char16_t* form = nullptr;  // the form dialog's path; null cancels it
    bool listed_form = false;        // the form is already in the user's list
    DWORD stored_count = 0;          // a "FormCount" with no rows behind it
    bool xps_only = false;
    bool no_job_id = false;
    std::string prefix = "";
    // Expected.
    bool stopped = false;
    // This expects the job to be gone, while stopped expects the escape. They differ when the form
    // dialog is cancelled: that job is removed without an escape.
    bool cancelled = false;
    // Nullopt means the value must not exist. An empty name means it exists without a user name,
    // as in the row without an address, where nobody was asked.
    std::optional<std::u16string> user_auth = std::nullopt;
    DwordValue user_auth_set = std::nullopt;
    bool option_list = true;
    DwordValue form_count = std::nullopt;
    bool form_path = false;
    // Null requires that psrender was not called and that no ticket came back.
    const char* flags = nullptr;  // XPS: psrender's call
  };
  const PrinterSetup popup{.user_auth = kAuthOnDevice, .popup = true};
  const PrinterSetup both{.user_auth = kAuthOnDevice, .verify = true, .popup = true};
  const PrinterSetup no_address{.user_auth = kAuthOnDevice, .verify = true, .no_address = true};
  // The form rows differ in what the list already holds. The rows where a form dialog is cancelled
  // leave the dialog's path null, and the last such row also cancels the login, showing that the
  // stop still prevails and psrender is still called.
  const Row rows[] = {
      {.name = "go ahead",
       .setup = popup,
       .dialogs = {1},
       .user_auth = u"dialog user",
       .user_auth_set = 1,
       .flags = "wpf 3 ticket record printer"},
      {.name = "stop",
       .setup = popup,
       .dialogs = {2},
       .stopped = true,
       .cancelled = true,
       .user_auth_set = 0,
       .flags = "wpf 1 ticket record printer"},
      {.name = "wrong password, Yes, OK",
       .setup = both,
       .logins = {5, 0},
       .dialogs = {1, 1},
       .boxes = {IDYES},
       .user_auth = u"dialog user",
       .user_auth_set = 1,
       .flags = "wpf 3 ticket record printer"},
      {.name = "wrong password, No",
       .setup = both,
       .logins = {5},
       .dialogs = {1},
       .boxes = {IDNO},
       .stopped = true,
       .cancelled = true,
       .user_auth_set = 0,
       .flags = "wpf 1 ticket record printer"},
      {.name = "no address",
       .setup = no_address,
       .logins = {5},
       .user_auth = u"",
       .user_auth_set = 1,
       .flags = "wpf 3 ticket record printer"},
      {.name = "no login dialog in uiproc",
       .setup = popup,
       .stand = Stand::WithoutJobUI,
       .stopped = true,
       .cancelled = true,
       .user_auth_set = 0,
       .flags = "wpf 1 ticket record printer"},
      {.name = "uiproc missing, authentication required",
       .setup = popup,
       .stand = Stand::Missing,
       .stopped = true,
       .cancelled = true,
       .user_auth_set = 0,
       .option_list = false,
       .flags = "wpf 1 ticket record printer"},
      {.name = "uiproc missing, no authentication",
       .setup = {},
       .stand = Stand::Missing,
       .option_list = false},
      {.name = "form already listed",
       .setup = {},
       .overlay = true,
       .form = u"/forms/Letter.vfo",
       .listed_form = true,
       .user_auth_set = 0,
       .form_count = 1,
       .form_path = true,
       .flags = "wpf 3 ticket record printer"},
      {.name = "new form",
       .setup = {},
       .overlay = true,
       .form = u"/forms/Memo.vfo",
       .listed_form = true,
       .user_auth_set = 0,
       .form_count = 2,
       .form_path = true,
       .flags = "wpf 3 ticket record printer"},
      // A full list, and a damaged count that once made the scan run for ever.
      {.name = "form list full",
       .setup = {},
       .overlay = true,
       .form = u"/forms/Memo.vfo",
       .stored_count = 999,
       .user_auth_set = 0,
       .form_count = 999,
       .form_path = true,
       .flags = "wpf 3 ticket record printer"},
      {.name = "form count damaged",
       .setup = {},
       .overlay = true,
       .form = u"/forms/Memo.vfo",
       .stored_count = 0xFFFFFFFF,
       .user_auth_set = 0,
       .form_count = 0xFFFFFFFF,
       .form_path = true,
       .flags = "wpf 3 ticket record printer"},
      {.name = "form dialog cancelled", .setup = {}, .overlay = true, .cancelled = true},
      {.name = "form dialog cancelled, authentication stops",
       .setup = popup,
       .dialogs = {2},
       .overlay = true,
       .stopped = true,
       .cancelled = true,
       .user_auth_set = 0,
       .flags = "wpf 1 ticket record printer"},
      {.name = "no JobIdentifier",
       .setup = popup,
       .xps_only = true,
       .no_job_id = true,
       .option_list = false},
      {.name = "bytes before the declaration",
       .setup = {},
       .xps_only = true,
       .prefix = "\xEF\xBB\xBF  ",
       .user_auth_set = 0,
       .flags = "wpf 3 ticket record printer"},
  };
  // Both paths use one table, so they are held to the same job values; only the ticket and
  // psrender's journal are checked for XPS alone.
  for (const Path path : {Path::Gdi, Path::Xps}) {
    for (const Row& row : rows) {
      if (row.xps_only && path == Path::Gdi) continue;
      SCOPED_TRACE(std::string(row.name) + (path == Path::Gdi ? " (GDI)" : " (XPS)"));
      forget_job_values();
      // The library is installed anew for each row, so a row with a missing one cannot affect the
      // next. Answers are queued after this, because they belong to the newly loaded build.
      use_uiproc(row.stand == Stand::Fake           ? FAKE_UIPROC
                 : row.stand == Stand::WithoutJobUI ? FAKE_UIPROC_NOJOBUI
                                                    : nullptr);
      setup(row.setup);
      if (uiproc_) {
        for (LONG l : row.logins) queue_login(l, "AuthIllegalPassword");
        for (int d : row.dialogs) queue_dialog(d);
        set_form_file(row.form, u"Letter");
      }
      answer_boxes(row.boxes);
      // The listed form is spelled in another case than the dialog's "/forms/Letter.vfo". A count
      // that stays 1 shows that the comparison ignores case, while "/forms/Memo.vfo" is new and
      // raises it to 2.
      if (row.listed_form) {
        set_user_dword(u"FormCount", 1);
        set_user_text(u"Form1", u"/FORMS/letter.vfo");
      }
      if (row.stored_count) set_user_dword(u"FormCount", row.stored_count);
      const DWORD job = start_job(row.overlay);
      Outcome o;
      if (path == Path::Gdi) {
        o = gdi_job_start(job);
      } else {
        std::string ticket = row.prefix + ticket_text(row.overlay);
        // Only the property is withheld; the real job number still goes to xps_event, which checks
        // that the unnamed job was left alone even though authentication is required.
        TicketProperties in(
            row.no_job_id ? std::nullopt : std::optional<LONG>(static_cast<LONG>(job)),
            bytes_of(ticket));
        o = xps_event(job, in);
        if (row.no_job_id) {
          EXPECT_EQ(o.result, DOCUMENTEVENT_FAILURE);
          EXPECT_EQ(o.hr, E_FAIL);
        }
        if (row.flags) {
          ASSERT_TRUE(o.ticket_out);
          // Bytes in front of the declaration must come back unchanged, with the new ticket
          // directly behind them. For the row with a prefix that is 3 + 2 = 5 bytes before "<?".
          EXPECT_EQ(o.ticket_out->substr(0, row.prefix.size()), row.prefix);
          EXPECT_EQ(o.ticket_out->find("<?"), row.prefix.size());
          EXPECT_EQ(o.ticket_out->find("JobZQdmOverlayFileName") != std::string::npos,
                    row.form_path);
        } else {
          EXPECT_FALSE(o.ticket_out);
        }
        // The whole journal is compared, so a second call to psrender would fail the row as well.
        EXPECT_EQ(psrender_journal(), row.flags ? row.flags : "");
      }
      EXPECT_EQ(o.escape, row.stopped);
      EXPECT_EQ(!o.job_left, row.cancelled);
      EXPECT_EQ(stored_user(), row.user_auth);
      EXPECT_EQ(user_dword(u"UserAuthSet"), row.user_auth_set);
      EXPECT_EQ(user_value(u"OptionIdList").has_value(), row.option_list);
      if (row.option_list) {
        EXPECT_EQ(user_value(u"OptionIdList")->size(), 260u);
      }
      const DwordValue listed = row.listed_form ? DwordValue(1) : std::nullopt;
      // A row without its own expectation still expects the count it was prepared with, or none if
      // nothing was listed.
      EXPECT_EQ(user_dword(u"FormCount"), row.form_count ? row.form_count : listed);
      EXPECT_EQ(user_text(u"CreateFormPath_XPS").has_value(), row.form_path);
      if (row.form_path) {
        EXPECT_EQ(user_text(u"CreateFormPath_XPS"), std::u16string(row.form));
        EXPECT_EQ(user_text(u"CreateFormName_XPS"), u"Letter");
      }
      // The device key's values come with every job start that reaches the
      // installed options while authentication is on (the model has the key).
      const bool key_values = row.option_list && row.setup.user_auth != kAuthOff;
      // The row with a missing uiproc has authentication on but no option list, so it expects none
      // of these three values.
      EXPECT_EQ(user_dword(u"EncryptionKeyChk").has_value(), key_values);
      EXPECT_EQ(user_value(u"EncryptionKeyData").has_value(), key_values);
      EXPECT_EQ(user_dword(u"EncryptionKeyLen").has_value(), key_values);
      if (row.form_count == DwordValue(2)) {
        EXPECT_EQ(user_text(u"Form2"), std::u16string(row.form));
      }
      if (row.stored_count) {
        // With a count of 999 the next row would be Form1000, and with 0xFFFFFFFF adding one wraps
        // to Form0. Neither may be written, and the stored count stays as it was.
        EXPECT_FALSE(user_text(u"Form1000"));
        EXPECT_FALSE(user_text(u"Form0"));
      }
      if (!row.user_auth) {
        // This value may accompany a stored user but must not appear without one.
        EXPECT_FALSE(user_value(u"UserAuth_MiddleServer"));
      }
    }
  }
}

}  // namespace

namespace {

// Input the XPS job start cannot read fails the event and changes nothing:
// no output ticket, no job value, the job untouched; but a job the printer
// requires authentication for is stopped rather than printed unchecked.
TEST_F(DocumentEvents, UnreadableTicketPropertiesFailTheEvent) {
  // Each input is tried with authentication off and on, as the same failure leaves the job alone
  // in one case and stops it in the other.
  for (const bool required : {false, true}) {
    SCOPED_TRACE(required ? "authentication required" : "no authentication");
    setup(required ? PrinterSetup{.user_auth = kAuthOnDevice, .popup = true} : PrinterSetup{});
    const std::string good = ticket_text(false);
    struct Case {
      const char* name;
      bool job_id;
      std::string ticket;
      EPrintPropertyType type = kPropertyTypeBuffer;
    };
    // Each case spoils one thing in an otherwise good ticket. Cutting four characters leaves the
    // text ending in "</psf:PrintTic", and cutting from the first "<psf:" drops just the
    // declaration.
    const Case cases[] = {
        {"no JobIdentifier", false, good},
        {"a ticket that does not parse", true,
         std::string(kTicketHead) + "<psf:Feature></psf:PrintTicket>"},
        {"five bytes", true, "<?xml"},
        {"twelve bytes ending the root", true, "<?PrintTicke"},
        {"no declaration", true, good.substr(good.find("<psf:"))},
        {"no closing root tag", true, good.substr(0, good.size() - 4)},
        {"a string property", true, good, kPropertyTypeString},
        {"an empty ticket", true, ""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      forget_job_values();
      const DWORD job = start_job();
      TicketProperties in(c.job_id ? std::optional<LONG>(static_cast<LONG>(job)) : std::nullopt,
                          bytes_of(c.ticket), c.type);
      const Outcome o = xps_event(job, in);
      EXPECT_EQ(o.result, DOCUMENTEVENT_FAILURE);
      EXPECT_EQ(o.hr, E_FAIL);
      EXPECT_FALSE(o.ticket_out);
      // Without a job number there is no job the event could stop, so that case leaves the job
      // even where authentication is required.
      const bool stopped = required && c.job_id;
      EXPECT_EQ(o.escape, stopped);
      EXPECT_EQ(o.job_left, !stopped);
      EXPECT_EQ(user_dword(u"UserAuthSet"), stopped ? DwordValue(0) : std::nullopt);
      EXPECT_FALSE(user_value(u"OptionIdList"));
      // An empty journal shows that the job was stopped without the login dialog being shown or
      // the device being asked.
      EXPECT_EQ(uiproc_journal(), "");
    }
  }
}

// A job whose private record cannot be found starts without the plug-in's
// work, unless the printer requires authentication: then it is stopped.
TEST_F(DocumentEvents, JobWithoutRecordIsStoppedWhenAuthenticationIsRequired) {
  for (const bool required : {false, true}) {
    SCOPED_TRACE(required ? "required" : "not required");
    forget_job_values();
    setup(required ? PrinterSetup{.user_auth = kAuthOnDevice, .popup = true} : PrinterSetup{});
    const DWORD gdi_job = start_job(false, false);
    const Outcome gdi = gdi_job_start(gdi_job);
    // The two paths report the missing record differently: GDI says unsupported with E_NOTIMPL,
    // XPS says success with E_FAIL. Neither answer depends on whether the job was stopped.
    EXPECT_EQ(gdi.result, DOCUMENTEVENT_UNSUPPORTED);
    EXPECT_EQ(gdi.hr, E_NOTIMPL);
    EXPECT_EQ(gdi.escape, required);
    EXPECT_EQ(gdi.job_left, !required);
    // The GDI job's escape is cleared, because the XPS check accepts an escape on any context and
    // would count it as its own.
    platform::clear_received_escapes();
    const DWORD xps_job = start_job(false, false);
    const Outcome xps = xps_job_start(xps_job, ticket_text(false));
    EXPECT_EQ(xps.result, DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(xps.hr, E_FAIL);
    EXPECT_FALSE(xps.ticket_out);
    EXPECT_EQ(xps.escape, required);
    EXPECT_EQ(xps.job_left, !required);
    EXPECT_EQ(user_dword(u"UserAuthSet"), required ? DwordValue(0) : std::nullopt);
    EXPECT_FALSE(user_value(u"UserAuth"));
    EXPECT_EQ(uiproc_journal(), "");
  }
}

// A job that goes ahead with authentication in force carries the user's
// stored passwords, which leave the driver only enciphered: with the key
// file refused (readable by others), the job would print without them.
// Both job starts stop it instead, and a message box says why.
TEST_F(DocumentEvents, PasswordsThatCannotBeEncipheredStopTheJob) {
  // Neither the dialog nor the check is enabled, so the job start goes ahead on the stored
  // credentials without asking anyone.
  setup(PrinterSetup{.user_auth = kAuthOnDevice});
  {
    // A password in the user's credential store, which the job start loads
    // into the job's record.
    std::vector<std::byte> devmode(
        static_cast<size_t>(DocumentPropertiesW(nullptr, printer_.get(), u"Office", nullptr, nullptr, 0)));
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer_.get(), u"Office", dm, nullptr, DM_OUT_BUFFER), IDOK);
    OEMDEV* record = FindOEMDevPtr(dm);
    ASSERT_TRUE(record);
    record->byUserType = 1;
    // The credentials are saved to the store only; the user's settings are not written back. A
    // password in the job can then have come only from the store.
    record->szUserName[0].set(u'a');
    std::memset(record->byUserPass, 0x5A, 16);
    record->wUserPassLen.set(16);
    ASSERT_TRUE(SecReg_SaveFromDevMode(printer_.get(), record));
  }
  const fs::path keys = root_.driver_dir() / "cipherkeys.conf";
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "key file readable by others" : "private key file");
    fs::permissions(keys, refused ? fs::perms(0644) : fs::perms(0600));
    // The reload has to follow the change of mode, since the plug-in reads the key file once per
    // load.
    ASSERT_NO_FATAL_FAILURE(reload_plug_in());
    forget_job_values();
    // The XPS job goes first. Its check accepts an escape on any context, while the GDI check
    // wants its own, so the records need no clearing in between.
    const Outcome xps = xps_job_start(start_job(), ticket_text(false));
    const Outcome gdi = gdi_job_start(start_job());
    for (const Outcome& o : {xps, gdi}) {
      EXPECT_EQ(o.escape, refused);
      EXPECT_EQ(o.job_left, !refused);
    }
    const auto boxes = platform::message_box_calls();
    // One box is expected for each of the two stopped jobs, and none when the key file is
    // accepted.
    ASSERT_EQ(boxes.size(), refused ? 2u : 0u);
    for (const auto& box : boxes) {
      const std::string text = platform::to_utf8(box.text);
      EXPECT_NE(text.find("cipherkeys.conf"), std::string::npos) << text;
      EXPECT_NE(text.find("mode must be 0600"), std::string::npos) << text;
    }
    EXPECT_EQ(user_dword(u"UserAuthSet"), refused ? DwordValue(0) : DwordValue(1));
  }
  fs::permissions(keys, fs::perms(0600));
}

// A secure print job waits at the printer for its password, which leaves
// the driver only enciphered: with the key file refused the job would print
// for anybody at the printer. It is stopped as well, with its own reason.
TEST_F(DocumentEvents, ASecurePrintPasswordThatCannotBeEncipheredStopsTheJob) {
  // Authentication is off, so a stop here can only be due to the secure print password.
  setup(PrinterSetup{});
  {
    // The user's settings print securely; the job password is in the
    // user's credential store, which the job start loads into the job.
    std::vector<std::byte> devmode(
        static_cast<size_t>(DocumentPropertiesW(nullptr, printer_.get(), u"Office", nullptr, nullptr, 0)));
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer_.get(), u"Office", dm, nullptr, DM_OUT_BUFFER), IDOK);
    OEMDEV* record = FindOEMDevPtr(dm);
    ASSERT_TRUE(record);
    record->nOutputMethod = 3;
    std::memset(record->byJobPassword, 0x3C, 16);
    record->wJobPasswordLen.set(16);
    // This record is saved as part of the user's settings below, so its checksum has to match the
    // changed output method.
    update_oemdev_checksum(*record);
    ASSERT_TRUE(SecReg_SaveFromDevMode(printer_.get(), record));
    // Level 9 sets the user's own default settings for the printer. The job started below fetches
    // those, and so prints securely without further preparation.
    PRINTER_INFO_9W user{dm};
    ASSERT_TRUE(SetPrinterW(printer_.get(), 9, reinterpret_cast<LPBYTE>(&user), 0));
  }
  const fs::path keys = root_.driver_dir() / "cipherkeys.conf";
  fs::permissions(keys, fs::perms(0644));
  ASSERT_NO_FATAL_FAILURE(reload_plug_in());
  forget_job_values();
  const Outcome gdi = gdi_job_start(start_job());
  EXPECT_TRUE(gdi.escape);
  EXPECT_FALSE(gdi.job_left);
  const auto boxes = platform::message_box_calls();
  ASSERT_EQ(boxes.size(), 1u);
  const std::string text = platform::to_utf8(boxes[0].text);
  // The wording is checked as well, so that this stop is not reported with the reason given for
  // user passwords.
  EXPECT_NE(text.find("secure print job, and its password cannot be enciphered"), std::string::npos) << text;
  EXPECT_NE(text.find("mode must be 0600"), std::string::npos) << text;
  fs::permissions(keys, fs::perms(0600));
}

// An overlay step that fails (no form dialog in uiproc) still lets a failed
// authentication stop the job; a job going ahead stores no credentials.
TEST_F(DocumentEvents, FailedOverlayStepStillActsOnAStop) {
  // This build serves the whole test. Only the hidden login is enabled, so authentication works
  // without the missing dialogs and the overlay step is the one that fails.
  use_uiproc(FAKE_UIPROC_NOJOBUI);
  for (const bool check_fails : {false, true}) {
    for (const Path path : {Path::Gdi, Path::Xps}) {
      SCOPED_TRACE(std::string(check_fails ? "check fails" : "check passes") +
                   (path == Path::Gdi ? " GDI" : " XPS"));
      forget_job_values();
      setup({.user_auth = kAuthOnDevice, .verify = true});
      queue_login(check_fails ? 5 : 0, "AuthIllegalPassword");
      const DWORD job = start_job(true);
      const Outcome o =
          path == Path::Gdi ? gdi_job_start(job) : xps_job_start(job, ticket_text(true));
      EXPECT_EQ(o.escape, check_fails);
      EXPECT_EQ(o.job_left, !check_fails);
      // When the check passes, the failed overlay step ends the work before any value is written,
      // so not even a 0 is found, yet the job stays.
      EXPECT_EQ(user_dword(u"UserAuthSet"), check_fails ? DwordValue(0) : std::nullopt);
      EXPECT_FALSE(user_value(u"UserAuth"));
      EXPECT_FALSE(user_value(u"CreateFormPath_XPS"));
    }
  }
}

TEST_F(DocumentEvents, QueryFilterListsTheEventsInOrder) {
  struct Filter {
    // The structure ends in an array of one event number. The extra 15 directly behind it give
    // room for 16, more than the longest list needs.
    DOCEVENT_FILTER head;
    DWORD more[15];
  };
  // The device context chooses the list: the special XPS context gives the XPS events and an
  // ordinary one the GDI events. The structure starts zeroed, so a count the plug-in does not set
  // reads as zero.
  auto query = [&](HDC dc, UINT allocated) {
    Filter f{};
    f.head.cbSize = sizeof f;
    f.head.cElementsAllocated = allocated;
    ULONG result = 0;
    EXPECT_EQ(ui_->DocumentEvent(printer_.get(), dc, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                 sizeof f, &f, &result),
              S_OK);
    EXPECT_EQ(result, DOCUMENTEVENT_SUCCESS);
    return f;
  };
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  Filter gdi = query(dc.get(), 4);
  EXPECT_EQ(gdi.head.cElementsReturned, 4u);
  EXPECT_EQ(std::vector<DWORD>(gdi.head.aDocEventCall, gdi.head.aDocEventCall + 4),
            (std::vector<DWORD>{1, 13, 6, 3}));
  // One slot too few returns no events at all rather than a cut list. The GDI answer also leaves
  // the needed count at zero, whereas the XPS answer below reports 13.
  Filter gdi_short = query(dc.get(), 3);
  EXPECT_EQ(gdi_short.head.cElementsReturned, 0u);
  EXPECT_EQ(gdi_short.head.cElementsNeeded, 0u);
  Filter xps = query(xps_document_event_dc(), 13);
  EXPECT_EQ(xps.head.cElementsReturned, 13u);
  EXPECT_EQ(std::vector<DWORD>(xps.head.aDocEventCall, xps.head.aDocEventCall + 13),
            (std::vector<DWORD>{7, 12, 1, 13, 2, 5, 8, 11, 3, 4, 9, 10, 6}));
  Filter xps_short = query(xps_document_event_dc(), 12);
  EXPECT_EQ(xps_short.head.cElementsNeeded, 13u);
  EXPECT_EQ(xps_short.head.cElementsReturned, 0u);
}

// The XPS path borrows the screen's device context for the call, and the
// escape of a stopped job goes to it; none is left held afterwards.
TEST_F(DocumentEvents, XpsPathLeavesNoScreenContextHeld) {
  setup({.user_auth = kAuthOnDevice, .popup = true});
  queue_dialog(2);
  const DWORD job = start_job();
  // The count is taken after the job was started, so only contexts that the event itself leaves
  // open can change it.
  const size_t before = platform::live_device_contexts();
  const Outcome o = xps_job_start(job, ticket_text(false));
  EXPECT_EQ(platform::live_device_contexts(), before);
  ASSERT_TRUE(o.escape);
  const auto escapes = platform::received_escapes();
  // Exactly one escape is expected, and it must have been sent to a display context.
  ASSERT_EQ(escapes.size(), 1u);
  EXPECT_TRUE(escapes[0].display);
  // Every other XPS event answers success and does nothing.
  ULONG result = 0;
  EXPECT_EQ(ui_->DocumentEvent(printer_.get(), xps_document_event_dc(),
                               DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE, 0, nullptr, 0, nullptr, &result),
            S_OK);
  EXPECT_EQ(result, DOCUMENTEVENT_SUCCESS);
  EXPECT_EQ(platform::live_device_contexts(), before);
}

// Two jobs of one process starting at once keep their installed options and
// ticket prefixes apart.
TEST_F(DocumentEvents, ConcurrentJobStartsKeepTheirPrefixes) {
  setup({});
  std::vector<DWORD> jobs;
  // The jobs are started one after another on the test's own thread, since start_job appends to
  // the fixture's list; only the events run at once.
  for (int i = 0; i < 8; ++i) jobs.push_back(start_job());
  // The answers are sized before any thread starts. Each thread then writes just its own element,
  // so no lock is needed.
  std::vector<std::string> prefixes, answers(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i)
    prefixes.push_back(std::string(i + 1, static_cast<char>('a' + i)));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < jobs.size(); ++i)
    threads.emplace_back([&, i] {
      // Each thread has its own properties and output pointer, so what they share is the plug-in's
      // object and the printer handle. The prefixes "a", "bb", "ccc" and so on differ in letter
      // and length, which makes a mixed-up answer show.
      TicketProperties in(static_cast<LONG>(jobs[i]), bytes_of(prefixes[i] + ticket_text(false)));
      PrintPropertiesCollection* out = nullptr;
      ULONG result = 0;
      ui_->DocumentEvent(printer_.get(), xps_document_event_dc(),
                         DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE, sizeof *in.get(),
                         in.get(), sizeof out, &out, &result);
      // An event without output leaves the answer empty, which the comparison after the join
      // reports, as no prefix is empty.
      if (!out) return;
      const auto& blob = out->propertiesCollection[0].propertyValue.value.propertyBlob;
      answers[i] = std::string(static_cast<const char*>(blob.pBuf), blob.cbBuf);
      platform::free_print_properties(out);
    });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < jobs.size(); ++i)
    EXPECT_EQ(answers[i].substr(0, answers[i].find("<?")), prefixes[i]);
}

// psrender's job-start writer runs under the PrintTicket providers' mutex,
// as the providers' own calls into it do.
TEST_F(DocumentEvents, JobStartEventRunsUnderTheProviderMutex) {
  setup({});
  const DWORD job = start_job();
  TicketProperties in(static_cast<LONG>(job), bytes_of(ticket_text(false)));
  xps_event(job, in);
  // The exact journal proves that the writer ran, so the count of zero below cannot come from
  // there having been no call.
  EXPECT_EQ(psrender_journal(), "wpf 3 ticket record printer");
  EXPECT_EQ(psrender_->get<int (*)()>("FakePsrender_CallsOutsideMutex")(), 0);
}

}  // namespace

namespace {

// The device's encryption setting, asked at job start when the printer may
// acquire device information: only a user-defined passphrase switches the
// key on for the job; the printer's own options stay as they were.
TEST_F(DocumentEvents, DeviceEncryptionSettingForTheJob) {
  // The key and the passphrase are expected separately: a factory default or unknown type still
  // delivers a passphrase but leaves the key off.
  struct Case {
    const char* name;
    bool auto_acquisition;
    const char* type;  // null: the device does not answer
    DWORD key;
    bool passphrase;
    bool asked;
  };
  const Case cases[] = {
      {"user defined", true, "UserDefined", 1, true, true},
      {"user defined, any case", true, "userdefined", 1, true, true},
      {"factory default", true, "FactoryDefault", 0, true, true},
      {"unknown type", true, "Custom", 0, true, true},
      {"no answer", true, nullptr, 0, false, true},
      {"no automatic acquisition", false, "UserDefined", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forget_job_values();
    // Authentication is on in each case, because the key values are written only then, as the job
    // start rows require.
    setup({.user_auth = kAuthOnDevice, .auto_acquisition = c.auto_acquisition});
    // The expected block is built anew from the same setup, to be compared at the end with what
    // the printer holds after the job start.
    const auto before =
        devoption_bytes({.user_auth = kAuthOnDevice, .auto_acquisition = c.auto_acquisition});
    set_encryption(c.type, "s3cret");
    const DWORD job = start_job();
    const Outcome o = xps_job_start(job, ticket_text(false));
    EXPECT_TRUE(o.job_left);
    // The device may be asked once at most, and not at all when automatic acquisition is off, even
    // though it has a user-defined passphrase to offer.
    EXPECT_EQ(journal_count(uiproc_journal(), "encryption 127.0.0.1 hidden"), c.asked ? 1u : 0u)
        << uiproc_journal();
    EXPECT_EQ(user_dword(u"EncryptionKeyChk"), DwordValue(c.key));
    ASSERT_TRUE(user_dword(u"EncryptionKeyLen"));
    EXPECT_EQ(*user_dword(u"EncryptionKeyLen") != 0, c.passphrase);
    auto data = user_value(u"EncryptionKeyData");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 73u);
    // Never the passphrase in the clear.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->data()), data->size()).find("s3cret"),
              std::string::npos);
    DWORD type = 0, size = 972;
    std::vector<std::byte> stored(972);
    ASSERT_EQ(GetPrinterDataW(printer_.get(), u"DevOption", &type,
                              reinterpret_cast<LPBYTE>(stored.data()), size, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(stored, before);
  }
}

}  // namespace
