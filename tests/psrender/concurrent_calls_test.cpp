// Two job starts (psrender.so's job-start event) and two PrintTicket provider
// calls (psuiplug.so's provider, which runs psrender.so's start commands) at
// once in one process, each on its own printer with its own settings, stored
// credentials, job id and ticket namespace prefixes. psrender.so is loaded
// once for all of them, as the loader's load count makes it; each result must
// equal the one the same call gives alone.
#include "psrender_fixture.h"

#include "plugin_classes.h"
#include "plugin_settings.h"
#include "support/print_schema_check.h"
#include "support/test_printer.h"

#include <common/credentials/credential_store.h>
#include <common/tables/devoption_table.h>
#include <common/records/job_record.h>
#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>
#include <common/peers/psrender_calls.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/bstr.h>
#include <platform/comptr.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace psrender_test;
namespace xml = platform::xml;

constexpr DWORD kJobStartFlags = 0x2B;  // job name, user authentication, output method, driver job id
constexpr int kRounds = 12;

// Each printer's user: the job's stored credentials (a named user), a driver
// job id, and a ticket whose framework, keyword and Devmode prefixes are
// its own.
struct CallSetup {
  const char16_t* printer;
  const char16_t* user;
  const char16_t* department;
  const char16_t* job_id;
  const char16_t* framework_prefix;
  const char16_t* devmode_prefix;
  const char* authentication;  // the printer's DevUserAuthentication option
  int16_t copies;
  uint8_t output_method;
};

const CallSetup kSetups[] = {
    {u"Office", u"Ingrid Holm", u"Accounts", u"OFFICE-7", u"psf", u"ns0000", "DevUserAuthentic_Engin", 3, 3},
    {u"Lab", u"Bertil Vik", u"Research", u"LAB-42", u"fw", u"dm", "DevUserAuthentic_GeneralSV", 5, 0},
};

void put_wide(Le<char16_t>* field, size_t capacity, std::u16string_view text) {
  for (size_t i = 0; i < capacity; ++i) field[i].set(i < text.size() ? text[i] : u'\0');
}

// Enciphered runs and the date of the day vary from call to call.
std::string masked(std::string text) {
  text = std::regex_replace(text, std::regex("@DATE=[0-9]{8}"), "@DATE=YYYYMMDD");
  return std::regex_replace(text, std::regex("[0-9A-F]{32,}"), "[enciphered]");
}

std::u16string replace_all(std::u16string s, std::u16string_view what, std::u16string_view by) {
  for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at + by.size()))
    s.replace(at, what.size(), by);
  return s;
}

// The base ticket with the framework prefix renamed and the keyword prefix
// named after it.
std::u16string ticket_text(const CallSetup& s) {
  std::u16string text = testing_support::base_print_ticket({}, s.devmode_prefix);
  const std::u16string framework(s.framework_prefix);
  text = replace_all(text, u"psk:", framework + u"k:");
  text = replace_all(text, u"xmlns:psk=", u"xmlns:" + framework + u"k=");
  text = replace_all(text, u"psf:", framework + u":");
  return replace_all(text, u"xmlns:psf=", u"xmlns:" + framework + u"=");
}

class ConcurrentCalls : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    auto reader = VPD_OpenFile(folder_of(root_.driver_dir()) + u"devproc.VPD", kVpdWholeFile);
    ASSERT_TRUE(reader);
    model_ = BuildModelInfo(*reader->get());
    DevOption defaults{};
    table_ = LoadDevOptionTable(*reader->get(), model_.get(), defaults);
    for (const CallSetup& s : kSetups) ASSERT_NO_FATAL_FAILURE(add_printer(s, defaults));

    // Loaded for the whole test: every call below shares this one attach.
    psrender_.reset(LoadLibraryW((root_.driver_dir() / "psrender.so").u16string().c_str()));
    ASSERT_TRUE(psrender_);
    event_ = GetProcAddressAs<peers::psrender::OutputPJL_WPFDocEventFn>(psrender_.get(), "OutputPJL_WPFDocEvent");
    ASSERT_TRUE(event_);
    psuiplug_.reset(LoadLibraryW((root_.driver_dir() / "psuiplug.so").u16string().c_str()));
    ASSERT_TRUE(psuiplug_);
    for (size_t i = 0; i < std::size(kSetups); ++i) ASSERT_NO_FATAL_FAILURE(make_provider(i));
  }
  void TearDown() override {
    for (auto& p : providers_) p.reset();
    psuiplug_.reset();
    psrender_.reset();
    FreeDevOptionTable(table_);
  }

  void add_printer(const CallSetup& s, const DevOption& defaults) {
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(s.printer));
    UniquePrinter printer;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(s.printer, printer.put(), &admin));
    DevOption d = defaults;
    select(d, "DevUserAuthentication", s.authentication);
    select(d, "DevAccountTrack", "DevAccountTrack_Ena");
    ASSERT_EQ(SetPrinterDataW(printer.get(), u"DevOption", REG_BINARY, reinterpret_cast<LPBYTE>(&d), sizeof d),
              ERROR_SUCCESS);
    ASSERT_TRUE(SecReg_WriteUserType(printer.get(), 1));

    UniqueHKey key;
    const std::u16string path = u"Software\\ARVELON\\tarvin 6275\\" + std::u16string(s.printer);
    ASSERT_EQ(CreateUserRegKey(path.c_str(), key.put()), ERROR_SUCCESS);
    UserAuthRecord auth{};
    auth.byUserType = 1;
    put_wide(auth.szUserName, std::size(auth.szUserName), s.user);
    put_wide(auth.szDepartmentName, std::size(auth.szDepartmentName), s.department);
    const DWORD set = 1;
    ASSERT_EQ(RegSetValueExW(key.get(), u"UserAuthSet", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&set), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), u"UserAuth", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&auth), sizeof auth),
              ERROR_SUCCESS);
    const std::u16string id(s.job_id);
    ASSERT_EQ(RegSetValueExW(key.get(), u"JOBID", 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                             DWORD((id.size() + 1) * 2)),
              ERROR_SUCCESS);

    Printer p;
    p.handle = std::move(printer);
    ASSERT_NO_FATAL_FAILURE(ptprov_test::user_settings(p.handle.get(), &p.devmode, &p.record));
    p.record.nCopies = s.copies;
    p.record.nOutputMethod = s.output_method;
    // The job start reads the user from the settings, the provider's start
    // commands from the stored record.
    p.record.byUserType = 1;
    put_wide(p.record.szUserName, std::size(p.record.szUserName), s.user);
    put_wide(p.record.szDepartmentName, std::size(p.record.szDepartmentName), s.department);
    put_wide(p.record.szJobName, std::size(p.record.szJobName), std::u16string(s.printer) + u" report");
    update_oemdev_checksum(p.record);
    printers_.push_back(std::move(p));
  }

  void select(DevOption& d, std::string_view feature, std::string_view option) {
    for (size_t i = 0; table_[i].head.szKeyword[0]; ++i) {
      if (feature != table_[i].head.szKeyword) continue;
      const auto options = table_rows(table_[i].pOptions.get());
      for (size_t o = 0; o < options.size(); ++o)
        if (option == options[o].head.szKeyword) d.Option[i].set(static_cast<uint32_t>(o));
    }
  }

  void make_provider(size_t i) {
    auto get_class_object = GetProcAddressAs<ptprov_test::GetClassObjectFn>(psuiplug_.get(), "DllGetClassObject");
    ASSERT_TRUE(get_class_object);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get_class_object(ptprov_test::kClsidPlugInPTProvider, IID_IClassFactory,
                               reinterpret_cast<void**>(factory.put())),
              S_OK);
    ComPtr<IPrintOemPrintTicketProvider> provider;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider,
                                      reinterpret_cast<void**>(provider.put())),
              S_OK);
    DWORD options = 0;
    INT count = 0;
    BSTR* namespaces = nullptr;
    ASSERT_EQ(provider->BindPrinter(printers_[i].handle.get(), 1, &options, &count, &namespaces), S_OK);
    SysFreeString(namespaces[0]);
    CoTaskMemFree(namespaces);
    providers_.push_back(std::move(provider));
  }

  // The job-start event of printer i on a fresh ticket.
  std::string job_start(size_t i) {
    Printer& p = printers_[i];
    OEMDEV dm = p.record;
    OEMPDEV job{};
    DEVOBJ context{};
    context.pdevOEM = &job;
    context.hPrinter = p.handle.get();
    context.pOEMDM = &dm;
    auto doc = xml::Document::create();
    if (!doc.loadXML(ticket_text(kSetups[i]))) return "unreadable ticket";
    const HRESULT hr = event_(&doc, &context, kJobStartFlags);
    if (hr != S_OK) return "event failed: " + std::to_string(hr);
    return masked(platform::to_utf8(doc.xml()));
  }

  // The provider's conversion of printer i's settings on a fresh ticket.
  std::string provider_call(size_t i) {
    Printer& p = printers_[i];
    DEVMODEW devmode = p.devmode;
    OEMDEV record = p.record;
    auto doc = xml::Document::create();
    if (!doc.loadXML(ticket_text(kSetups[i]))) return "unreadable ticket";
    const HRESULT hr =
        providers_[i]->ConvertDevModeToPrintTicket(sizeof devmode, &devmode, sizeof record, &record, &doc);
    if (hr != S_OK) return "conversion failed: " + std::to_string(hr);
    return masked(platform::to_utf8(doc.xml()));
  }

  struct Printer {
    UniquePrinter handle;
    DEVMODEW devmode{};
    OEMDEV record{};
  };

  std::unique_ptr<ModelInfo> model_;
  DevOptionTable table_;
  std::vector<Printer> printers_;
  UniqueHModule psrender_;
  UniqueHModule psuiplug_;
  peers::psrender::OutputPJL_WPFDocEventFn event_ = nullptr;
  std::vector<ComPtr<IPrintOemPrintTicketProvider>> providers_;
};

TEST_F(ConcurrentCalls, EachCallGivesWhatItGivesAlone) {
  // The four calls: a job start and a provider call for each printer.
  std::vector<std::function<std::string()>> calls;
  for (size_t i = 0; i < std::size(kSetups); ++i) {
    calls.push_back([this, i] { return job_start(i); });
    calls.push_back([this, i] { return provider_call(i); });
  }
  std::vector<std::string> alone;
  for (auto& call : calls) alone.push_back(call());

  // The calls differ in what a shared state would mix up: each result
  // carries its own user, job id and prefixes, and none of the other's.
  for (size_t c = 0; c < calls.size(); ++c) {
    const CallSetup& own = kSetups[c / 2];
    const CallSetup& other = kSetups[1 - c / 2];
    SCOPED_TRACE(c);
    const std::string& text = alone[c];
    EXPECT_NE(text.find(platform::to_utf8(own.job_id)), std::string::npos) << text;
    EXPECT_EQ(text.find(platform::to_utf8(other.job_id)), std::string::npos) << text;
    EXPECT_NE(text.find(platform::to_utf8(own.user)), std::string::npos) << text;
    EXPECT_EQ(text.find(platform::to_utf8(other.user)), std::string::npos) << text;
    EXPECT_EQ(text.find("<" + platform::to_utf8(other.framework_prefix) + ":"), std::string::npos) << text;
  }

  std::vector<std::vector<std::string>> rounds(kRounds, std::vector<std::string>(calls.size()));
  for (int round = 0; round < kRounds; ++round) {
    std::barrier start(static_cast<std::ptrdiff_t>(calls.size()));
    std::vector<std::thread> threads;
    for (size_t c = 0; c < calls.size(); ++c)
      threads.emplace_back([&, c] {
        start.arrive_and_wait();
        rounds[round][c] = calls[c]();
      });
    for (auto& t : threads) t.join();
  }
  for (int round = 0; round < kRounds; ++round)
    for (size_t c = 0; c < calls.size(); ++c)
      EXPECT_EQ(rounds[round][c], alone[c]) << "round " << round << ", call " << c;
}

}  // namespace
