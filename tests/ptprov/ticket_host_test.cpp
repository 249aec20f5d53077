// The print system's PrintTicket host over psuiplug.so's provider and the
// compiled model data: the base ticket it writes (namespaces, the public
// DEVMODE fields as standard features), what the provider adds to it, the
// way back into a DEVMODE, the capabilities, documents it refuses; then
// printhost ticket as a separate process, and the provider's named mutex
// between processes of one user and of two.
#include <cpsui/ptprov/group_handlers.h>
#include <common/ptmodel/model_data.h>
#include <common/ptmodel/print_ticket_tables.h>
#include <cpsui/ptprov/pt_converter.h>

#include <common/rules/oemdev_fields.h>
#include <common/records/oemdev_record.h>
#include <common/peers/uiproc_calls.h>

#include <platform/devmode.h>
#include <platform/loader.h>
#include <platform/locale.h>
#include <platform/print_ticket.h>
#include <platform/spooler.h>
#include <platform/sync.h>
#include <platform/utf8.h>
#include <platform/xml_dom.h>

#include "support/print_schema_check.h"
#include "support/printhost_run.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace xml = platform::xml;
using testing_support::print_schema_report;

using ResetDocFn = int (*)(DEVMODEW*, OEMDEV*, void*, LPCWSTR);
using UpdatePublicFn = int (*)(DEVMODEW*, const OEMDEV*, const DevDMode*, void*, LPCWSTR);

// Every public field but the resolution, which the tests add where they
// need it.
constexpr DWORD kPublicFields =
    DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_COLOR | DM_DUPLEX | DM_COLLATE | DM_MEDIATYPE;

std::string text_of(const xml::Document& dom) { return platform::to_utf8(dom.xml()); }

xml::Document load(std::u16string_view text) {
  auto dom = xml::Document::create();
  EXPECT_TRUE(dom.loadXML(text));
  return dom;
}

// The ticket's text with one standard feature replaced (or added) by a
// feature of that name selecting the option.
std::u16string with_standard(std::u16string text, std::u16string_view feature, std::u16string_view option) {
  const std::u16string open = u"<psf:Feature name=\"psk:" + std::u16string(feature) + u"\">";
  if (const size_t at = text.find(open); at != std::u16string::npos) {
    const std::u16string_view close = u"</psf:Feature>";
    text.erase(at, text.find(close, at) + close.size() - at);
  }
  text.insert(text.rfind(u"</psf:PrintTicket>"),
              open + u"<psf:Option name=\"psk:" + std::u16string(option) + u"\"/></psf:Feature>");
  return text;
}

std::u16string with_copies(std::u16string text, int copies) {
  const std::u16string open = u"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\">";
  const size_t at = text.find(open);
  EXPECT_NE(at, std::u16string::npos);
  const std::u16string_view close = u"</psf:ParameterInit>";
  text.replace(at, text.find(close, at) + close.size() - at,
               open + u"<psf:Value xsi:type=\"xsd:integer\">" + platform::to_utf16(std::to_string(copies)) +
                   u"</psf:Value>" + std::u16string(close));
  return text;
}

std::u16string with_resolution(std::u16string text, int dpi) {
  const std::u16string value = u"<psf:Value xsi:type=\"xsd:integer\">" + platform::to_utf16(std::to_string(dpi)) +
                               u"</psf:Value>";
  text.insert(text.rfind(u"</psf:PrintTicket>"),
              u"<psf:Feature name=\"psk:PageResolution\"><psf:Option><psf:ScoredProperty name=\"psk:ResolutionX\">" +
                  value + u"</psf:ScoredProperty><psf:ScoredProperty name=\"psk:ResolutionY\">" + value +
                  u"</psf:ScoredProperty></psf:Option></psf:Feature>");
  return text;
}

const OEMDEV& record_of(const std::vector<std::byte>& devmode) {
  return *reinterpret_cast<const OEMDEV*>(devmode.data() + sizeof(DEVMODEW));
}
const DEVMODEW& public_of(const std::vector<std::byte>& devmode) {
  return *reinterpret_cast<const DEVMODEW*>(devmode.data());
}

// The settings a user of the printer is given: the public fields and the
// plug-in's record as uiproc resets them, with a valid checksum.
void user_settings(const testing_support::TempRoot& root, std::u16string_view printer, std::vector<std::byte>* out) {
  UniqueHModule uiproc(LoadLibraryW((root.driver_dir() / "uiproc.so").u16string().c_str()));
  auto reset = GetProcAddressAs<ResetDocFn>(uiproc.get(), "Prc_ResetDocDMode");
  ASSERT_TRUE(reset);
  out->assign(sizeof(DEVMODEW) + sizeof(OEMDEV), std::byte{0});
  auto* dm = reinterpret_cast<DEVMODEW*>(out->data());
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = sizeof(OEMDEV);
  auto* record = reinterpret_cast<OEMDEV*>(out->data() + sizeof(DEVMODEW));
  const std::u16string name(printer);
  ASSERT_EQ(reset(dm, record, nullptr, name.c_str()), 1);
  update_oemdev_checksum(*record);
}

class TicketHost : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"Office", &printer_));
    ASSERT_NO_FATAL_FAILURE(user_settings(root_, u"Office", &devmode_));
    // The core driver keeps every public field.
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode_.data());
    dm->dmFields |= kPublicFields;
    auto* record = reinterpret_cast<OEMDEV*>(devmode_.data() + sizeof(DEVMODEW));
    const std::u16string_view caller = u"writer.exe";
    for (size_t i = 0; i < caller.size(); ++i) record->szParentProcess[i] = caller[i];
    update_oemdev_checksum(*record);
    auto host = platform::PrintTicketHost::open(printer_.get());
    ASSERT_TRUE(host) << host.error().message;
    host_.emplace(std::move(*host));
  }
  void TearDown() override { host_.reset(); }

  xml::Document ticket() {
    auto t = host_->ticket(devmode_);
    EXPECT_TRUE(t) << t.error().message;
    return t ? *t : xml::Document::create();
  }
  std::vector<std::byte> settings(std::u16string_view ticket_text) {
    auto s = host_->settings(load(ticket_text), devmode_);
    EXPECT_TRUE(s) << s.error().message;
    return s ? *s : devmode_;
  }

  UniquePrinter printer_;
  std::vector<std::byte> devmode_;
  std::optional<platform::PrintTicketHost> host_;
};

TEST_F(TicketHost, TheBaseTicketCarriesThePublicFieldsAndTheProviderItsOwn) {
  EXPECT_EQ(host_->device_namespace(), u"http://schemas.arvelon.com/windows/printing/printschema/Devmode");
  const auto dom = ticket();
  EXPECT_EQ(print_schema_report(dom), "");
  const xml::Node root = dom.documentElement();
  const std::pair<const char16_t*, std::u16string_view> declared[] = {
      {u"xmlns:psf", platform::print_schema::kFramework},
      {u"xmlns:psk", platform::print_schema::kKeywords},
      {u"xmlns:xsi", platform::print_schema::kSchemaInstance},
      {u"xmlns:xsd", platform::print_schema::kSchema},
      {u"xmlns:ns0000", host_->device_namespace()}};
  for (const auto& [name, uri] : declared)
    EXPECT_EQ(root.getAttribute(name).value_or(u""), uri) << platform::to_utf8(name);

  const std::string text = text_of(dom);
  const DEVMODEW& dm = public_of(devmode_);
  ASSERT_EQ(dm.dmPaperSize, DMPAPER_LETTER);  // the model's default under an en-US locale
  for (const char* part : {
           "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/>",
           "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:NorthAmericaLetter\">",
           "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">215900<",
           "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">1<",
           "<psf:Feature name=\"psk:DocumentCollate\"><psf:Option name=\"psk:Collated\"/>",
           "<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"psk:OneSided\"/>",
           "<psf:Feature name=\"psk:PageOutputColor\"><psf:Option name=\"psk:Color\"/>",
           // What the provider writes: the three descriptive properties, the
           // filter switches, the handlers' features.
           "<psf:Property name=\"ns0000:ZQdmParentProcessName\"><psf:Value xsi:type=\"xsd:string\">writer.exe<",
           "<psf:Property name=\"ns0000:ZQdmPrinterName\"><psf:Value xsi:type=\"xsd:string\">Office<",
           "<psf:Property name=\"ns0000:ZQdmSaveBlankPaper\"><psf:Value xsi:type=\"xsd:string\">Driver<",
           "<psf:Feature name=\"ns0000:PageZQdmPaperOrientation\"><psf:Option name=\"ns0000:Portrait\"/>"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_EQ(text.find("psk:PageResolution"), std::string::npos);

  // With the resolution among the fields.
  auto* dm_bytes = reinterpret_cast<DEVMODEW*>(devmode_.data());
  dm_bytes->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
  const std::string with_resolution = text_of(ticket());
  EXPECT_NE(with_resolution.find("<psf:Feature name=\"psk:PageResolution\"><psf:Option><psf:ScoredProperty "
                                 "name=\"psk:ResolutionX\"><psf:Value xsi:type=\"xsd:integer\">600<"),
            std::string::npos);
}

TEST_F(TicketHost, TheTicketGivesTheSameSettingsBack) {
  // The standard resolution too: the model's default names the same
  // resolution publicly and privately, so it moves nothing.
  reinterpret_cast<DEVMODEW*>(devmode_.data())->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
  const std::u16string text = ticket().xml();
  ASSERT_NE(text.find(u"psk:PageResolution"), std::u16string::npos);
  auto back = settings(text);
  ASSERT_EQ(back.size(), devmode_.size());
  EXPECT_EQ(std::memcmp(back.data(), devmode_.data(), sizeof(DEVMODEW)), 0);
  // Nothing is normalised on the way: not the collation, not the
  // resolution. The model's grey watermark is a custom colour, stored from a
  // ticket with 0xFF above blue (the checksum follows it).
  OEMDEV expected = record_of(devmode_);
  expected.WmkInfo.crColor = expected.WmkInfo.crColor.get() | 0xFF000000u;
  update_oemdev_checksum(expected);
  EXPECT_EQ(record_of(back).bCollate, expected.bCollate);
  EXPECT_EQ(record_of(back).byResolution, expected.byResolution);
  EXPECT_EQ(record_of(back).WmkInfo.crColor.get(), expected.WmkInfo.crColor.get());
  EXPECT_EQ(std::memcmp(&record_of(back), &expected, sizeof expected), 0);

  // The device namespace under another prefix is the same ticket.
  std::u16string renamed = text;
  for (size_t at = 0; (at = renamed.find(u"ns0000", at)) != std::u16string::npos;) renamed.replace(at, 6, u"zqdm");
  ASSERT_EQ(renamed.find(u"ns0000"), std::u16string::npos);
  EXPECT_EQ(settings(renamed), back);
  // The caller's ticket is not touched by the provider's normalising.
  const auto dom = load(text);
  ASSERT_TRUE(host_->settings(dom, devmode_));
  EXPECT_EQ(dom.xml(), load(text).xml());
}

TEST_F(TicketHost, StandardFeaturesLeadThePrivateOnes) {
  const std::u16string text = ticket().xml();
  const struct {
    const char* what;
    std::u16string ticket;
    std::function<void(const DEVMODEW&, const OEMDEV&)> check;
  } cases[] = {
      {"landscape", with_standard(text, u"PageOrientation", u"Landscape"),
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
         EXPECT_EQ(r.nOrientation, 2);
       }},
      {"A4", with_standard(text, u"PageMediaSize", u"ISOA4"),
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
         EXPECT_EQ(r.nPaperSize.get(), DMPAPER_A4);
       }},
      {"uncollated", with_standard(text, u"DocumentCollate", u"Uncollated"),
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmCollate, DMCOLLATE_FALSE);
         EXPECT_EQ(r.bCollate, 0);
       }},
      {"two-sided", with_standard(text, u"JobDuplexAllDocumentsContiguously", u"TwoSidedLongEdge"),
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmDuplex, DMDUP_VERTICAL);
         EXPECT_EQ(r.nDuplex, 2);
       }},
      {"three copies", with_copies(text, 3),
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmCopies, 3);
         EXPECT_EQ(r.nCopies.get(), 3);
       }},
      {"grey", with_standard(text, u"PageOutputColor", u"Grayscale"),
       [](const DEVMODEW& dm, const OEMDEV&) { EXPECT_EQ(dm.dmColor, DMCOLOR_MONOCHROME); }},
      {"600 dpi", with_resolution(text, 600),
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmPrintQuality, 600);
         EXPECT_EQ(r.byResolution, 4);  // "600dpi8bit"
       }},
      {"1200 dpi", with_resolution(text, 1200),
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmYResolution, 1200);
         EXPECT_EQ(r.byResolution, 0);  // "1200dpi_3"
       }},
      {"copies out of range stay", with_copies(text, 40000),
       [](const DEVMODEW& dm, const OEMDEV&) { EXPECT_EQ(dm.dmCopies, 1); }},
      {"an unknown paper stays", with_standard(text, u"PageMediaSize", u"ISOB0"),
       [](const DEVMODEW& dm, const OEMDEV& r) {
         EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
         EXPECT_EQ(r.nPaperSize.get(), DMPAPER_LETTER);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto back = settings(c.ticket);
    ASSERT_EQ(back.size(), devmode_.size());
    c.check(public_of(back), record_of(back));
    EXPECT_EQ(record_of(back).dwChecksum.get(), CalcOEMDevChecksum(&record_of(back)));
  }
}

TEST_F(TicketHost, AUserSizeTravelsAsACustomMediaSize) {
  const struct {
    const char* what;
    SHORT width, length;
    bool written;
  } cases[] = {{"A4 by hand", 2100, 2970, true}, {"no width", 0, 2970, false}, {"negative", -5, 2970, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    dm.dmPaperSize = DMPAPER_USER;
    dm.dmPaperWidth = c.width;
    dm.dmPaperLength = c.length;
    auto doc = platform::base_print_schema_document(u"PrintTicket", host_->device_namespace());
    platform::write_public_features(doc, dm);
    EXPECT_EQ(print_schema_report(doc), "");
    const std::string text = text_of(doc);
    EXPECT_EQ(text.find("psk:CustomMediaSize") != std::string::npos, c.written) << text;
    if (!c.written) continue;
    EXPECT_NE(text.find("\"psk:PageMediaSizeMediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">210000<"),
              std::string::npos);
    DEVMODEW read{};
    read.dmSize = sizeof read;
    platform::read_public_features(doc, read);
    EXPECT_EQ(read.dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(read.dmPaperWidth, 2100);
    EXPECT_EQ(read.dmPaperLength, 2970);
    EXPECT_EQ(read.dmFields, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
  }
  // A size the field cannot hold is not read.
  auto doc = load(testing_support::base_print_ticket(
      u"<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:CustomMediaSize\"/></psf:Feature>"
      u"<psf:ParameterInit name=\"psk:PageMediaSizeMediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">"
      u"99999999</psf:Value></psf:ParameterInit>"
      u"<psf:ParameterInit name=\"psk:PageMediaSizeMediaSizeHeight\"><psf:Value xsi:type=\"xsd:integer\">"
      u"297000</psf:Value></psf:ParameterInit>"));
  DEVMODEW read{};
  read.dmPaperSize = DMPAPER_A4;
  platform::read_public_features(doc, read);
  EXPECT_EQ(read.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(read.dmFields, 0u);
}

TEST_F(TicketHost, DocumentsAndSettingsItRefuses) {
  const struct {
    const char* what;
    std::u16string text;
  } documents[] = {
      {"capabilities", testing_support::base_print_capabilities()},
      {"another root", u"<PrintTicket version=\"1\"/>"},
  };
  for (const auto& d : documents) {
    SCOPED_TRACE(d.what);
    EXPECT_FALSE(host_->settings(load(d.text), devmode_));
  }
  EXPECT_FALSE(host_->settings(xml::Document::create(), devmode_));

  // Settings without the plug-in's record, or with a damaged one.
  std::vector<std::byte> public_only(devmode_.begin(), devmode_.begin() + sizeof(DEVMODEW));
  reinterpret_cast<DEVMODEW*>(public_only.data())->dmDriverExtra = 0;
  EXPECT_FALSE(host_->ticket(public_only));
  std::vector<std::byte> damaged = devmode_;
  reinterpret_cast<OEMDEV*>(damaged.data() + sizeof(DEVMODEW))->nCopies = 7;  // checksum now off
  auto refused = host_->ticket(damaged);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, E_INVALIDARG);
  std::vector<std::byte> short_bytes(devmode_.begin(), devmode_.end() - 1);
  EXPECT_FALSE(host_->ticket(short_bytes));
}

TEST_F(TicketHost, CapabilitiesOfferWhatTheTicketSelects) {
  const auto dom = ticket();
  auto caps = host_->capabilities(&dom);
  ASSERT_TRUE(caps) << caps.error().message;
  EXPECT_EQ(print_schema_report(*caps), "");
  // The provider defines the parameters of its own namespace; the standard
  // ones are the host's and the job-command ones psrender's.
  for (const std::string& problem : testing_support::parameter_limit_problems(dom, *caps))
    if (problem.starts_with("ns0000:")) ADD_FAILURE() << problem;
  const std::string caps_text = text_of(*caps);
  auto options = dom.selectNodes(u"//*[local-name()='Option'][@name]");
  ASSERT_TRUE(options);
  int offered = 0;
  for (const xml::Node& option : options.value()) {
    const std::string name = platform::to_utf8(*option.getAttribute(u"name"));
    // A user without stored watermarks is offered none of them.
    if (!name.starts_with("ns0000:") || name == "ns0000:List0001") continue;
    EXPECT_NE(caps_text.find("name=\"" + name + "\""), std::string::npos) << name;
    ++offered;
  }
  EXPECT_GT(offered, 50);
  EXPECT_TRUE(host_->capabilities(nullptr));
}

// The printer's preset record ("EasySetFirstOEMDev", made where Letter and
// inches are the rule) starts every new document, from the UI plug-in as from
// uiproc, with the user's locale paper and units on top; both records agree
// byte for byte but for the program name the plug-in notes and the checksum.
TEST_F(TicketHost, BothDefaultsStartFromThePresetUnderTheUsersPaper) {
  OEMDEV preset = record_of(devmode_);
  ASSERT_EQ(preset.nPaperSize.get(), DMPAPER_LETTER);
  preset.nCopies = 7;
  preset.nDuplex = 2;
  update_oemdev_checksum(preset);
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter writer;
  ASSERT_TRUE(OpenPrinterW(u"Office", writer.put(), &admin));
  ASSERT_EQ(SetPrinterDataW(writer.get(), u"EasySetFirstOEMDev", REG_BINARY, reinterpret_cast<const BYTE*>(&preset),
                            sizeof preset),
            ERROR_SUCCESS);
  // The printer collates, as its set-up event finds ("LDCol" 1): the plug-in
  // collates the record as the public settings, uiproc keeps the preset's.
  const DWORD collates = 1;
  ASSERT_EQ(SetPrinterDataW(writer.get(), u"LDCol", REG_DWORD, reinterpret_cast<const BYTE*>(&collates), 4),
            ERROR_SUCCESS);
  const struct {
    LCID locale;
    int16_t paper;
    BYTE unit;
  } locales[] = {{0x0809, DMPAPER_A4, 0}, {0x0411, DMPAPER_A4, 0}, {0x0409, DMPAPER_LETTER, 1}};
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    ASSERT_TRUE(platform::set_user_locale(l.locale));
    std::vector<std::byte> from_uiproc;
    ASSERT_NO_FATAL_FAILURE(user_settings(root_, u"Office", &from_uiproc));
    const auto from_plugin = testing_support::user_devmode(printer_.get());
    const OEMDEV* plugin = FindOEMDevPtr(reinterpret_cast<DEVMODEW*>(const_cast<std::byte*>(from_plugin.data())));
    ASSERT_TRUE(plugin);
    OEMDEV uiproc = record_of(from_uiproc);
    for (const OEMDEV* r : {static_cast<const OEMDEV*>(&uiproc), plugin}) {
      EXPECT_EQ(r->nCopies.get(), 7);
      EXPECT_EQ(r->nDuplex, 2);
      EXPECT_EQ(r->nPaperSize.get(), l.paper);
      EXPECT_EQ(r->byUnitInUserDefPaper, l.unit);
      EXPECT_EQ(r->byImageShiftUnit, l.unit);
    }
    EXPECT_EQ(public_of(from_plugin).dmCollate, DMCOLLATE_TRUE);
    std::copy(std::begin(plugin->szParentProcess), std::end(plugin->szParentProcess), uiproc.szParentProcess);
    update_oemdev_checksum(uiproc);
    const auto* a = reinterpret_cast<const unsigned char*>(&uiproc);
    const auto* b = reinterpret_cast<const unsigned char*>(plugin);
    for (const OemField& f : oemdev_fields())
      EXPECT_EQ(std::memcmp(a + f.offset, b + f.offset, f.size), 0)
          << f.name << ": " << format_oemdev_value(uiproc, f) << " from uiproc, " << format_oemdev_value(*plugin, f)
          << " from the plug-in";
  }
  platform::set_user_locale(0x0409);
}

// Every feature the capabilities offer with options whose value the settings
// record holds, set to each of its options in turn, goes ticket -> settings
// -> ticket and comes back with that option. (The filter switches and the
// computed features are written from the settings, never read into them.)
// Round k selects the k-th option of every feature at once (features with
// fewer options take their last), so that a few conversions walk them all.
// The standard features leave the edited ticket (they lead the private ones
// they stand for, and would turn a private option back into theirs). The
// settings it gives get their public fields from the record, as a page that
// stores a value gives them; the driver's own ticket of those settings keeps
// its standard features and goes through the settings once more: what it
// says in both vocabularies must agree (a booklet is two-sided in the
// standard duplex).
TEST_F(TicketHost, EveryOfferedOptionComesBackThroughTheSettings) {
  UniqueHModule uiproc(LoadLibraryW((root_.driver_dir() / "uiproc.so").u16string().c_str()));
  const auto update_public = GetProcAddressAs<UpdatePublicFn>(uiproc.get(), "Prc_UpdateCmnDModeArea");
  ASSERT_TRUE(update_public);
  const auto base = ticket();
  auto caps = host_->capabilities(&base);
  ASSERT_TRUE(caps) << caps.error().message;
  std::set<std::u16string> held;
  for (const auto& group : PrintTicketGroups)
    for (const FeatureListRow& row : group.features)
      if (row.pszName && row.nFieldKind == kFieldInRecord) held.insert(u"ns0000:" + platform::to_utf16(row.pszName));
  struct Offered {
    std::u16string feature;
    std::vector<std::u16string> options;
  };
  std::vector<Offered> offered;
  auto features = caps->selectNodes(u"//*[local-name()='Feature'][starts-with(@name, 'ns0000:')]");
  ASSERT_TRUE(features);
  size_t rounds = 0;
  for (const xml::Node& f : features.value()) {
    Offered o{*f.getAttribute(u"name"), {}};
    if (!held.contains(o.feature)) continue;
    for (xml::Node c = f.firstChild(); c; c = c.nextSibling())
      if (c.nodeType() == xml::NODE_ELEMENT && c.nodeName() == u"psf:Option")
        if (auto name = c.getAttribute(u"name")) o.options.push_back(*name);
    if (o.options.empty()) continue;
    rounds = std::max(rounds, o.options.size());
    offered.push_back(std::move(o));
  }
  ASSERT_GT(offered.size(), 120u);

  const std::u16string base_text = base.xml();
  // The feature's element in a ticket, at any depth.
  auto feature_in = [](const xml::Document& dom, const std::u16string& name) -> std::optional<xml::Node> {
    auto found = dom.selectNodes(u"//*[local-name()='Feature'][@name='" + name + u"']");
    if (!found || found->length() == 0) return std::nullopt;
    return found->item(0);
  };
  auto option_of = [](const xml::Node& feature) -> std::optional<xml::Node> {
    for (xml::Node c = feature.firstChild(); c; c = c.nextSibling())
      if (c.nodeType() == xml::NODE_ELEMENT && c.nodeName() == u"psf:Option") return c;
    return std::nullopt;
  };
  for (size_t k = 0; k < rounds; ++k) {
    SCOPED_TRACE("round " + std::to_string(k));
    auto dom = load(base_text);
    std::vector<std::pair<std::u16string, std::u16string>> asked;
    for (const Offered& o : offered) {
      const auto feature = feature_in(dom, o.feature);
      if (!feature) continue;  // written only under settings that need it
      auto option = option_of(*feature);
      ASSERT_TRUE(option) << platform::to_utf8(o.feature);
      const std::u16string& wanted = o.options[std::min(k, o.options.size() - 1)];
      ASSERT_TRUE(option->setAttribute(u"name", wanted));
      // What described the old option goes with it.
      for (xml::Node c = option->firstChild(); c && c.nodeName() == u"psf:ScoredProperty"; c = option->firstChild()) {
        ASSERT_TRUE(option->removeChild(c));
      }
      asked.emplace_back(o.feature, wanted);
    }
    auto standard = dom.selectNodes(u"/*/*[starts-with(@name, 'psk:')]");
    ASSERT_TRUE(standard);
    std::vector<xml::Node> drop;
    for (const xml::Node& n : standard.value()) drop.push_back(n);
    for (const xml::Node& n : drop) ASSERT_TRUE(dom.documentElement().removeChild(n));

    auto back = settings(dom.xml());
    auto* back_record = reinterpret_cast<OEMDEV*>(back.data() + sizeof(DEVMODEW));
    ASSERT_EQ(update_public(reinterpret_cast<DEVMODEW*>(back.data()), back_record, nullptr, nullptr, u"Office"), 1);
    update_oemdev_checksum(*back_record);
    auto first = host_->ticket(back);
    ASSERT_TRUE(first) << first.error().message;
    auto again = host_->ticket(settings(first->xml()));
    ASSERT_TRUE(again) << again.error().message;
    for (const auto& [feature, wanted] : asked) {
      const auto f = feature_in(*again, feature);
      const auto option = f ? option_of(*f) : std::nullopt;
      EXPECT_EQ(platform::to_utf8(option ? option->getAttribute(u"name").value_or(u"") : u"(none)"),
                platform::to_utf8(wanted))
          << platform::to_utf8(feature);
    }
  }
}

// Every media type of the PrintTicket's option map, asked for by a ticket,
// lands in the settings as the map's id, and the model's media type of that
// id is the map's keyword: a ticket asking for transparencies gets
// transparencies. A media type the model does not offer leaves the media as
// it was.
TEST_F(TicketHost, EveryMediaTypeOfTheMapReachesTheModelsMediaRow) {
  const auto base = ticket();
  auto caps = host_->capabilities(&base);
  ASSERT_TRUE(caps) << caps.error().message;
  std::set<std::u16string> offered_names;
  auto offered_options = caps->selectNodes(
      u"//*[local-name()='Feature'][@name='ns0000:PageZQdmMediaType']/*[local-name()='Option']");
  ASSERT_TRUE(offered_options);
  for (const xml::Node& o : offered_options.value()) offered_names.insert(o.getAttribute(u"name").value_or(u""));
  CModelData model;
  ModelOptionList media;
  ASSERT_EQ(model.GetOptionList("MediaType", &media), S_OK);
  const std::u16string base_text = base.xml();
  const int16_t before = record_of(devmode_).nMediaType.get();
  std::vector<const OptionMapRow*> rows;
  for (size_t i = 0; BasicOptionMap[i].pszName; ++i) {
    if (BasicOptionMap[i].nValue != kFeatureRowValue || std::string_view(BasicOptionMap[i].pszName) != "PageZQdmMediaType")
      continue;
    for (size_t j = i + 1; BasicOptionMap[j].pszName && BasicOptionMap[j].nValue != kFeatureRowValue; ++j)
      rows.push_back(&BasicOptionMap[j]);
  }
  ASSERT_GT(rows.size(), 20u);
  int offered = 0;
  for (const OptionMapRow* row : rows) {
    SCOPED_TRACE(row->pszName);
    auto dom = load(base_text);
    auto found = dom.selectNodes(u"//*[local-name()='Feature'][@name='ns0000:PageZQdmMediaType']/*[local-name()='Option']");
    ASSERT_TRUE(found && found->length() == 1);
    xml::Node option = found->item(0);
    ASSERT_TRUE(option.setAttribute(u"name", u"ns0000:" + platform::to_utf16(row->pszName)));
    while (xml::Node c = option.firstChild()) ASSERT_TRUE(option.removeChild(c));
    // Without the standard media type, which would lead the private one.
    auto standard = dom.selectNodes(u"/*/*[@name='psk:PageMediaType']");
    ASSERT_TRUE(standard);
    std::vector<xml::Node> drop;
    for (const xml::Node& n : standard.value()) drop.push_back(n);
    for (const xml::Node& n : drop) ASSERT_TRUE(dom.documentElement().removeChild(n));
    const auto back = settings(dom.xml());
    const int16_t stored = record_of(back).nMediaType.get();
    const bool is_offered = offered_names.contains(u"ns0000:" + platform::to_utf16(row->pszName));
    const bool modelled = std::any_of(media.begin(), media.end(),
                                      [&](const CModelOption& o) { return o.strName == row->pszDrvKeyword; });
    EXPECT_EQ(is_offered, modelled);
    if (!modelled) {
      EXPECT_EQ(stored, before);
      continue;
    }
    ++offered;
    EXPECT_EQ(stored, row->nValue);
    const auto model_row = std::find_if(media.begin(), media.end(), [&](const CModelOption& o) { return o.nValue == stored; });
    ASSERT_NE(model_row, media.end());
    EXPECT_EQ(model_row->strName, row->pszDrvKeyword);
  }
  EXPECT_GE(offered, 10);
}

// ------------------------------------------------------------ printhost ticket

// Runs printhost on the root with stdout into a file; the process id.
pid_t start_printhost(std::vector<std::string> args, const std::filesystem::path& root,
                      const std::filesystem::path& out) {
  const std::string program = (testing_support::build_bin_dir() / "printhost").string();
  args.insert(args.begin(), {program, "--root", root.string()});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

bool has_finished(pid_t pid, int* code) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == 0) return false;
  *code = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

// The exit code; a process still running after that many seconds is killed
// (-2), so that a run that never ends fails the test instead of hanging it.
int finish(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int code = -1;
  while (!has_finished(pid, &code)) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return code;
}

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrinthostTicket : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"tarvin 6275"));
  }
  std::filesystem::path out(const char* name) const { return root_.path() / name; }
};

TEST_F(PrinthostTicket, CarriesTheFilterSwitchesAndEveryFeatureOfTheHandlers) {
  ASSERT_EQ(finish(start_printhost({"ticket", "tarvin 6275"}, root_.path(), out("ticket.xml")), 120), 0);
  const std::string text = file_text(out("ticket.xml"));
  auto dom = load(platform::to_utf16(text));
  EXPECT_EQ(print_schema_report(dom), "");
  // The model leaves every filter feature to the driver (the overlay as a
  // software overlay).
  for (const char* name : {"ZQdmFeatureBookletPrint", "ZQdmFeatureFCoverPrint", "ZQdmFeatureBCoverPrint",
                           "ZQdmSeparatePagePrint", "ZQdmFeatureOHPInterleavePrint", "ZQdmImageShiftPrint",
                           "ZQdmOverlay", "ZQdmSaveBlankPaper", "ZQdmPrintWithBlack", "ZQdmDeletePageZQdm"})
    EXPECT_NE(text.find("<psf:Property name=\"ns0000:" + std::string(name) +
                        "\"><psf:Value xsi:type=\"xsd:string\">Driver</psf:Value>"),
              std::string::npos)
        << name;
  for (const char* name : {"ZQdmParentProcessVersion", "ZQdmPrinterName"})
    EXPECT_NE(text.find("<psf:Property name=\"ns0000:" + std::string(name) + "\">"), std::string::npos) << name;

  // The seven handlers over the same settings write nothing the provider
  // left out.
  std::vector<std::byte> devmode;
  ASSERT_NO_FATAL_FAILURE(user_settings(root_, u"tarvin 6275", &devmode));
  DEVMODEW public_fields = public_of(devmode);
  OEMDEV record = record_of(devmode);
  UniquePrinter printer;
  ASSERT_TRUE(OpenPrinterW(u"tarvin 6275", printer.put(), nullptr));
  CModelData model;
  CPTConverter converter(&model);
  ASSERT_EQ(converter.SetPrinter(printer.get()), S_OK);
  std::vector<std::unique_ptr<CPTGroupHandler>> handlers;
  handlers.push_back(std::make_unique<CPTBasicHandler>());
  handlers.push_back(std::make_unique<CPTLayoutHandler>());
  handlers.push_back(std::make_unique<CPTFinishingHandler>());
  handlers.push_back(std::make_unique<CPTCoverHandler>());
  handlers.push_back(std::make_unique<CPTStampHandler>());
  handlers.push_back(std::make_unique<CPTQualityHandler>());
  handlers.push_back(std::make_unique<CPTOtherHandler>());
  auto direct = load(testing_support::base_print_ticket());
  for (auto& h : handlers) {
    h->set_converter(&converter);
    ASSERT_EQ(h->Initialize(), S_OK);
    EXPECT_EQ(h->ConvertDevModeToPrintTicket(sizeof public_fields, &public_fields, sizeof record, &record, &direct),
              S_OK);
  }
  auto features = direct.selectNodes(u"/*/*[local-name()='Feature']/@name");
  ASSERT_TRUE(features);
  EXPECT_GT(features->length(), 50);
  for (const xml::Node& name : features.value()) {
    const std::string feature = "<psf:Feature name=\"" + platform::to_utf8(name.text()) + "\">";
    EXPECT_NE(text.find(feature), std::string::npos) << feature;
  }
}

// The provider's mutex lives in the user's namespace: another process of the
// same user waits for it, another user's process does not.
TEST_F(PrinthostTicket, ProcessesOfOneUserSerialiseAndOfAnotherDoNot) {
  ASSERT_EQ(testing_support::run_printhost({"user", "visitor", "--no-admin"}, root_.path()), 0);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"ARVELON_XPS_MUTEX");
  ASSERT_NE(mutex, nullptr);
  const auto started = std::chrono::steady_clock::now();
  const pid_t mine = start_printhost({"ticket", "tarvin 6275"}, root_.path(), out("mine.xml"));
  const pid_t theirs = start_printhost({"--user", "visitor", "ticket", "tarvin 6275"}, root_.path(), out("theirs.xml"));
  ASSERT_GT(mine, 0);
  ASSERT_GT(theirs, 0);
  EXPECT_EQ(finish(theirs, 120), 0);
  const auto their_time = std::chrono::steady_clock::now() - started;
  // Given as long again as the other user's whole run took, the same user's
  // run still waits.
  std::this_thread::sleep_for(their_time);
  int code = -1;
  const bool early = has_finished(mine, &code);
  EXPECT_FALSE(early) << "ran through the held mutex with " << code;
  EXPECT_TRUE(ReleaseMutex(mutex));
  if (!early) code = finish(mine, 120);
  EXPECT_EQ(code, 0);
  CloseHandle(mutex);
  EXPECT_NE(file_text(out("theirs.xml")).find("ns0000:PageZQdmPaperSize"), std::string::npos);
  EXPECT_NE(file_text(out("mine.xml")).find("ns0000:PageZQdmPaperSize"), std::string::npos);
}

}  // namespace
