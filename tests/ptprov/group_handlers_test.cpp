// The seven page-group handlers over the real converter and the compiled
// model data: the trees they build, settings written to a ticket and read
// back into a copy of the default record, capabilities, and every document
// through the Print Schema checker.
#include <cpsui/ptprov/group_handlers.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_converter.h>

#include <common/ptmodel/print_ticket_tables.h>

#include <common/tables/default_oemdev.h>
#include <common/rules/oemdev_fields.h>
#include <common/tables/model_info.h>
#include <common/tables/tray_tables.h>

#include <platform/le.h>
#include <platform/spooler.h>
#include <platform/utf8.h>

#include "support/print_schema_check.h"
#include "support/store_values.h"
#include "plugin_classes.h"
#include "plugin_settings.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ptprov_test;

using testing_support::print_schema_report;

const std::u16string kTicket = testing_support::base_print_ticket();
const std::u16string kCaps = testing_support::base_print_capabilities();

xml::Document load(std::u16string_view text) {
  auto dom = xml::Document::create();
  EXPECT_TRUE(dom.loadXML(text));
  return dom;
}

// The span of a root ParameterInit of that name in a ticket's text, npos when
// there is none.
std::pair<size_t, size_t> param_init_at(const std::u16string& text, std::u16string_view name) {
  const std::u16string open = u"<psf:ParameterInit name=\"ns0000:" + std::u16string(name) + u"\">";
  const size_t at = text.find(open);
  if (at == std::u16string::npos) return {at, at};
  const std::u16string_view close = u"</psf:ParameterInit>";
  return {at, text.find(close, at) + close.size()};
}

// Gives a ParameterInit another value (and type); false when there is none.
bool set_param_init(std::u16string& text, std::u16string_view name, std::u16string_view type,
                    std::u16string_view value) {
  const auto [at, end] = param_init_at(text, name);
  if (at == std::u16string::npos) return false;
  text.replace(at, end - at,
               u"<psf:ParameterInit name=\"ns0000:" + std::u16string(name) + u"\"><psf:Value xsi:type=\"xsd:" +
                   std::u16string(type) + u"\">" + std::u16string(value) + u"</psf:Value></psf:ParameterInit>");
  return true;
}

bool remove_param_init(std::u16string& text, std::u16string_view name) {
  const auto [at, end] = param_init_at(text, name);
  if (at == std::u16string::npos) return false;
  text.erase(at, end - at);
  return true;
}

// Offsets of the bytes in which two records differ, for the failure text.
template <typename Record>
std::string differing_bytes(const Record& a, const Record& b) {
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  std::string out;
  for (size_t i = 0; i < sizeof(Record); ++i)
    if (x[i] != y[i]) out += " " + std::to_string(i);
  return out;
}

std::u16string u16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

class GroupHandlers : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"Office", &printer_));
    const auto model = (root_.driver_dir() / "devproc.VPD").u16string();
    LoadPlugInModelInfo(model);
    auto reader = VPD_OpenFile(model);
    ASSERT_TRUE(reader);
    UpdateBuiltinTrayTable(*reader->get());
    // The public part and the default record as the UI plug-in gives them.
    ASSERT_NO_FATAL_FAILURE(user_settings(printer_.get(), &devmode_, &default_));
    model_ = std::make_unique<CModelData>();
    converter_ = std::make_unique<CPTConverter>(model_.get());
    ASSERT_EQ(converter_->SetPrinter(printer_.get()), S_OK);
    handlers_.push_back(std::make_unique<CPTBasicHandler>());
    handlers_.push_back(std::make_unique<CPTLayoutHandler>());
    handlers_.push_back(std::make_unique<CPTFinishingHandler>());
    handlers_.push_back(std::make_unique<CPTCoverHandler>());
    handlers_.push_back(std::make_unique<CPTStampHandler>());
    handlers_.push_back(std::make_unique<CPTQualityHandler>());
    handlers_.push_back(std::make_unique<CPTOtherHandler>());
    for (auto& h : handlers_) {
      h->set_converter(converter_.get());
      ASSERT_EQ(h->Initialize(), S_OK);
    }
  }
  void TearDown() override {
    handlers_.clear();
    FreePlugInModelInfo();
  }

  xml::Document write(OEMDEV record) { return write(record, devmode_); }
  xml::Document write(OEMDEV record, DEVMODEW devmode) {
    auto dom = load(kTicket);
    for (auto& h : handlers_)
      EXPECT_EQ(h->ConvertDevModeToPrintTicket(sizeof devmode, &devmode, sizeof record, &record, &dom), S_OK);
    return dom;
  }
  OEMDEV read(const xml::Document& dom, OEMDEV into) {
    DEVMODEW devmode = devmode_;
    return read(dom, into, &devmode);
  }
  OEMDEV read(const xml::Document& dom, OEMDEV into, DEVMODEW* devmode) {
    for (auto& h : handlers_) h->ConvertPrintTicketToDevMode(&dom, sizeof *devmode, devmode, sizeof into, &into);
    return into;
  }
  xml::Document capabilities() {
    auto caps = load(kCaps);
    for (auto& h : handlers_) EXPECT_EQ(h->CompletePrintCapabilities(nullptr, &caps), S_OK);
    return caps;
  }
  // Sets the record's field of an option feature through the converter's own
  // option names, so that the rows read as the ticket does.
  void select(OEMDEV& record, const char* feature, const char* option) {
    DEVMODEW devmode = devmode_;
    converter_->SetCurrentRecords(&devmode, &record);
    const HRESULT hr = converter_->SetOption(&record, feature, option);
    converter_->SetCurrentRecords(nullptr, nullptr);
    ASSERT_EQ(hr, S_OK) << feature << " " << option;
  }
  static std::string text_of(const xml::Document& dom) { return platform::to_utf8(dom.xml()); }
  static std::string text_of_node(const xml::Node& node) { return platform::to_utf8(node.xml()); }

  UniquePrinter printer_;
  DEVMODEW devmode_{};
  OEMDEV default_{};
  std::unique_ptr<CModelData> model_;
  std::unique_ptr<CPTConverter> converter_;
  std::vector<std::unique_ptr<CPTGroupHandler>> handlers_;
};

TEST_F(GroupHandlers, TreesFollowTheListsAndTheModel) {
  // The colour mode's child has no parent in its group.
  EXPECT_EQ(handlers_[5]->feature("JobZQdmPrintQualityColorMode2Color"), nullptr);
  // Children hang under their parents.
  CPTFeature* nin1 = handlers_[1]->feature("PageZQdmNin1");
  ASSERT_NE(nin1, nullptr);
  CPTFeature* type = handlers_[1]->feature("PageZQdmNin1Type");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->parent(), nin1);
  EXPECT_EQ(nin1->parent(), &handlers_[1]->root());
  // Every feature the model switches off has no object, nor has anything
  // below it.
  const GroupFeatureRow* lists[] = {kBasicGroupFeatures,   kLayoutGroupFeatures, kFinishingGroupFeatures,
                                    kCoverGroupFeatures,   kStampGroupFeatures,  kQualityGroupFeatures,
                                    kOtherGroupFeatures};
  int disabled = 0;
  for (size_t g = 0; g < 7; ++g)
    for (const GroupFeatureRow* row = lists[g]; row->pszName; ++row) {
      int32_t enabled = 1;
      ASSERT_EQ(converter_->IsFeatureEnabled(row->pszName, &enabled), S_OK);
      if (!enabled) {
        ++disabled;
        EXPECT_EQ(handlers_[g]->feature(row->pszName), nullptr) << row->pszName;
      }
    }
  EXPECT_GT(disabled, 0);
  // A null list is refused.
  CPTOtherHandler other;
  other.set_converter(converter_.get());
  EXPECT_EQ(other.BuildFeatures(nullptr, 5), E_INVALIDARG);
}

TEST_F(GroupHandlers, DefaultRecordRoundTrips) {
  auto dom = write(default_);
  EXPECT_EQ(print_schema_report(dom), "") << text_of(dom);
  const std::string text = text_of(dom);
  EXPECT_NE(text.find("ns0000:PageZQdmPaperOrientation\""), std::string::npos);
  EXPECT_EQ(text.find("JobZQdmPrintQualityColorMode2Color"), std::string::npos);
  // Read into a zeroed copy's fields that the ticket carries: the default
  // comes back.
  OEMDEV changed = default_;
  changed.nOrientation = static_cast<BYTE>(default_.nOrientation ^ 3);
  changed.bCollate = static_cast<BYTE>(!default_.bCollate);
  const OEMDEV back = read(dom, changed);
  EXPECT_EQ(back.nOrientation, default_.nOrientation);
  EXPECT_EQ(back.bCollate, default_.bCollate);
  // A ticket read and written again equals itself.
  auto again = write(back);
  EXPECT_EQ(text_of(again), text);
}

TEST_F(GroupHandlers, ChangedSettingsComeBack) {
  // Each row changes the default record, writes it to a ticket and reads the
  // ticket into a copy of the default. What comes back is what was written,
  // apart from the fields the converter derives on the way in, which each
  // row sets in its expectation. A custom watermark colour comes back as
  // 0xFFBBGGRR, the form settings files hold.
  const std::u16string job = u"Quarterly report";
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> options;
    std::function<void(OEMDEV&)> change;
    std::function<void(OEMDEV&, DEVMODEW&)> derived;
  } rows[] = {
      {"the default", {}, nullptr, nullptr},
      {"user paper 2100 x 2970",
       {{"PageZQdmPaperSize", "UserPaper"}, {"PageZQdmOrgUserPaperSettingUnit", "MM"}},
       [](OEMDEV& r) {
         r.sizInUserDefPaperMM.cx = 2100;
         r.sizInUserDefPaperMM.cy = 2970;
       },
       // A user paper hands its size to the public record.
       [](OEMDEV&, DEVMODEW& d) {
         d.dmPaperWidth = 2100;
         d.dmPaperLength = 2970;
       }},
      {"landscape", {{"PageZQdmPaperOrientation", "Landscape"}}, nullptr, nullptr},
      {"booklet", {{"PageZQdmDuplexType", "Booklet"}}, nullptr, nullptr},
      {"staple", {{"PageZQdmStaple", "ON"}, {"PageZQdmStapleType", "2StaplesLeft"}}, nullptr, nullptr},
      {"custom watermark colour", {{"PageZQdmWatermark", "ON"}},
       [](OEMDEV& r) { r.WmkInfo.crColor = 0x00332211u; }, nullptr},
      {"separator after each copy", {{"JobZQdmSeparatePage", "ON"}, {"JobZQdmSeparatePageType", "CopyTrailer"}},
       nullptr, nullptr},
      {"job name", {{"JobZQdmJobNameMode", "Custom"}},
       [&](OEMDEV& r) {
         std::memset(r.szJobName, 0, sizeof r.szJobName);
         for (size_t i = 0; i < job.size(); ++i) r.szJobName[i] = job[i];
       },
       nullptr},
      {"image shift of 98 hundredths of an inch",
       {{"PageZQdmImageShift", "ON"}, {"PageZQdmImageShiftUnit", "inch"}},
       [](OEMDEV& r) {
         r.nFrontImgShiftX_Inch = 98;
         r.nBackImgShiftY_Inch = -98;
       },
       // The metric companions follow the inch figures (0.01 mm is cut).
       [](OEMDEV& r, DEVMODEW&) {
         r.nFrontImgShiftX = 248;
         r.nBackImgShiftY = -248;
       }},
      {"1200 dpi, one bit", {{"JobZQdmPrintQualityResolution", "1200dpi1bit"}}, nullptr, nullptr},
  };
  const auto caps = capabilities();
  const std::string caps_text = text_of(caps);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    OEMDEV changed = default_;
    for (const auto& [feature, option] : row.options) ASSERT_NO_FATAL_FAILURE(select(changed, feature, option));
    if (row.change) row.change(changed);
    if (!row.options.empty() || row.change) {
      EXPECT_NE(differing_bytes(changed, default_), "") << "the row changes nothing";
    }
    const auto dom = write(changed);
    EXPECT_EQ(print_schema_report(dom), "") << text_of(dom);
    EXPECT_EQ(testing_support::parameter_limit_report(dom, caps), "");
    // Every private option the ticket selects is one the capabilities offer.
    const auto options = dom.selectNodes(u"//*[local-name()='Option'][@name]");
    ASSERT_TRUE(options);
    for (const xml::Node& option : options.value()) {
      const std::string name = platform::to_utf8(*option.getAttribute(u"name"));
      // The default record names the first watermark (List0001) whatever
      // the user stored; a user without stored watermarks is offered none.
      if (name.starts_with("ns0000:") && name != "ns0000:List0001") {
        EXPECT_NE(caps_text.find("name=\"" + name + "\""), std::string::npos) << name;
      }
    }

    OEMDEV expected = changed;
    // A colour no named option carries is written as "Custom" and read back
    // with 0xFF above blue (the model's grey among them).
    expected.WmkInfo.crColor = expected.WmkInfo.crColor.get() | 0xFF000000u;
    DEVMODEW expected_devmode = devmode_;
    if (row.derived) row.derived(expected, expected_devmode);
    DEVMODEW devmode = devmode_;
    const OEMDEV back = read(dom, default_, &devmode);
    EXPECT_EQ(differing_bytes(back, expected), "") << "bytes of the private record";
    EXPECT_EQ(differing_bytes(devmode, expected_devmode), "") << "bytes of the public record" ;
    // The settings read from a ticket write that ticket again.
    EXPECT_EQ(text_of(write(back, devmode)), text_of(dom));
  }
}

// Every text field of the record that a ticket carries, filled to the last
// element of its declared length (no NUL left), goes into the ticket whole
// and comes back from it whole. The job name's field is 64 characters with
// the record's two reserved bytes as its terminator.
TEST_F(GroupHandlers, TextFieldsTravelAtTheirFullLength) {
  int carried = 0;
  for (const auto& group : PrintTicketGroups) {
    for (const FeatureListRow& feature : group.features) {
      if (!feature.pszName || feature.nFieldKind != kFieldInRecord || !is_text_parameter(feature.nKind)) continue;
      const FieldLayoutRow* layout = nullptr;
      for (const FieldLayoutRow& row : group.fields)
        if (row.pszName && std::string_view(row.pszName) == feature.pszName) layout = &row;
      ASSERT_TRUE(layout) << feature.pszName;
      const OemField* field = nullptr;
      for (const OemField& f : oemdev_fields())
        if (f.offset == static_cast<size_t>(layout->nOffset) &&
            (f.type == OemFieldType::Wide || f.type == OemFieldType::Ansi))
          field = &f;
      if (!field) continue;  // the enciphered expense code password: no text of the record
      SCOPED_TRACE(std::string(feature.pszName) + " / " + field->name);
      const bool wide = field->type == OemFieldType::Wide;
      const size_t units = wide ? field->size / 2 : field->size;
      OEMDEV full = default_;
      auto* p = reinterpret_cast<unsigned char*>(&full) + field->offset;
      for (size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(u'a' + i % 26);
        if (wide) store_le<uint16_t>(p + 2 * i, c);
        else p[i] = static_cast<unsigned char>(c);
      }
      const auto dom = write(full);
      // A feature the model switches off is neither written nor read.
      if (text_of(dom).find("\"ns0000:" + std::string(feature.pszName) + "\"") == std::string::npos) continue;
      ++carried;
      const OEMDEV back = read(dom, default_);
      EXPECT_EQ(format_oemdev_value(back, *field), format_oemdev_value(full, *field));
    }
  }
  EXPECT_GE(carried, 12);
}

TEST_F(GroupHandlers, ADisabledFeatureIsNeitherWrittenReadNorOffered) {
  // Every feature the model switches off is absent from the ticket and the
  // capabilities; a ticket that selects an option of it anyway (another
  // driver's, say) changes nothing.
  const GroupFeatureRow* lists[] = {kBasicGroupFeatures,   kLayoutGroupFeatures, kFinishingGroupFeatures,
                                    kCoverGroupFeatures,   kStampGroupFeatures,  kQualityGroupFeatures,
                                    kOtherGroupFeatures};
  const auto dom = write(default_);
  const std::string ticket_text = text_of(dom);
  const std::string caps_text = text_of(capabilities());
  std::u16string edited = dom.xml();
  int foreign = 0;
  for (const GroupFeatureRow* list : lists)
    for (const GroupFeatureRow* row = list; row->pszName; ++row) {
      int32_t enabled = 1;
      ASSERT_EQ(converter_->IsFeatureEnabled(row->pszName, &enabled), S_OK);
      if (enabled) continue;
      const std::string quoted = std::string(":") + row->pszName + "\"";
      EXPECT_EQ(ticket_text.find(quoted), std::string::npos) << row->pszName;
      EXPECT_EQ(caps_text.find(quoted), std::string::npos) << row->pszName;
      // An option other than the record's, for a feature kept in the record.
      int32_t kind = 0, value_kind = 0;
      if (FAILED(converter_->GetFeatureKind(row->pszName, &kind)) || kind < 0 ||
          FAILED(converter_->GetValueKind(row->pszName, &value_kind)) || value_kind != kFieldInRecord)
        continue;
      OEMDEV record = default_;
      DEVMODEW devmode = devmode_;
      converter_->SetCurrentRecords(&devmode, &record);
      int32_t value = 0;
      int64_t size = sizeof value;
      const HRESULT got = converter_->GetValue(row->pszName, &value, &size);
      converter_->SetCurrentRecords(nullptr, nullptr);
      std::vector<OptionMapEntry> options;
      int32_t count = 0;
      if (FAILED(got) || FAILED(converter_->GetFeatureOptions(row->pszName, &options, &count))) continue;
      for (const OptionMapEntry& option : options)
        if (option.nValue != value && option.pszName) {
          edited.insert(edited.find(u"</psf:PrintTicket>"),
                        u"<psf:Feature name=\"ns0000:" + u16(row->pszName) + u"\"><psf:Option name=\"ns0000:" +
                            u16(option.pszName) + u"\"/></psf:Feature>");
          ++foreign;
          break;
        }
    }
  ASSERT_GT(foreign, 0);
  const auto with_foreign = load(edited);
  EXPECT_EQ(print_schema_report(with_foreign), "");
  EXPECT_EQ(differing_bytes(read(with_foreign, default_), read(dom, default_)), "");
}

TEST_F(GroupHandlers, NothingToWriteLeavesAFeatureAndItsChildrenOut) {
  // A duplex value the model has no option for, and an empty job name: the
  // pass succeeds (write checks S_OK) without either feature, and the
  // duplex feature's children are left out with it. An earlier ticket that
  // had both leaves nothing of them behind.
  OEMDEV record = default_;
  ASSERT_NO_FATAL_FAILURE(select(record, "JobZQdmJobNameMode", "Custom"));
  ASSERT_NO_FATAL_FAILURE(select(record, "PageZQdmDuplexType", "Booklet"));
  record.szJobName[0] = u'J';
  const std::string earlier = text_of(write(record));
  ASSERT_NE(earlier.find(":JobZQdmJobNameText\""), std::string::npos);
  ASSERT_NE(earlier.find(":PageZQdmBookletBorder\""), std::string::npos);
  record.nDuplex = 77;
  std::memset(record.szJobName, 0, sizeof record.szJobName);
  const auto dom = write(record);
  const std::string text = text_of(dom);
  EXPECT_EQ(print_schema_report(dom), "") << text;
  for (const char* name : {"PageZQdmDuplexType", "PageZQdmBookletBindingType", "PageZQdmBookletBorder",
                           "JobZQdmJobNameText"})
    EXPECT_EQ(text.find(std::string(":") + name + "\""), std::string::npos) << name;
  // Features after them are written as usual.
  EXPECT_NE(text.find(":JobZQdmJobNameMode\""), std::string::npos);
  EXPECT_NE(text.find(":PageZQdmImageShift\""), std::string::npos);
}

TEST_F(GroupHandlers, OnlyAUserPaperHandsItsSizeToThePublicRecord) {
  const struct {
    const char* paper;
    SHORT width;  // dmPaperWidth after the read
  } cases[] = {{"UserPaper", 1500}, {"ISOA4", 1234}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.paper);
    OEMDEV record = default_;
    ASSERT_NO_FATAL_FAILURE(select(record, "PageZQdmPaperSize", k.paper));
    record.sizInUserDefPaperMM.cx = 1500;
    const auto dom = write(record);
    DEVMODEW devmode = devmode_;
    devmode.dmPaperWidth = 1234;
    OEMDEV into = default_;
    into.sizInUserDefPaperMM.cx = 999;
    const OEMDEV back = read(dom, into, &devmode);
    EXPECT_EQ(back.sizInUserDefPaperMM.cx.get(), 1500);
    EXPECT_EQ(devmode.dmPaperWidth, k.width);
  }
}

TEST_F(GroupHandlers, ACustomColourNeedsItsThreeComponents) {
  OEMDEV record = default_;
  record.WmkInfo.crColor = 0x00332211u;
  const std::u16string text = write(record).xml();
  const std::u16string prefix = u"PageZQdmWatermarkTextFontColor";
  const struct {
    const char* what;
    std::function<bool(std::u16string&)> edit;
    uint32_t colour;  // after reading into a record that holds 0x00ABCDEF
  } cases[] = {
      {"all three", [](std::u16string&) { return true; }, 0xFF332211u},
      {"red missing", [&](std::u16string& t) { return remove_param_init(t, prefix + u"RCustomRef"); }, 0x00ABCDEFu},
      {"green missing", [&](std::u16string& t) { return remove_param_init(t, prefix + u"GCustomRef"); }, 0x00ABCDEFu},
      {"blue missing", [&](std::u16string& t) { return remove_param_init(t, prefix + u"BCustomRef"); }, 0x00ABCDEFu},
      {"green as text",
       [&](std::u16string& t) { return set_param_init(t, prefix + u"GCustomRef", u"string", u"34"); }, 0x00ABCDEFu},
      {"green empty",
       [&](std::u16string& t) { return set_param_init(t, prefix + u"GCustomRef", u"integer", u""); }, 0x00ABCDEFu},
      // Each component is taken as its low byte.
      {"green above a byte",
       [&](std::u16string& t) { return set_param_init(t, prefix + u"GCustomRef", u"integer", u"290"); },
       0xFF332211u},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::u16string edited = text;
    ASSERT_TRUE(k.edit(edited));
    OEMDEV into = default_;
    into.WmkInfo.crColor = 0x00ABCDEFu;
    EXPECT_EQ(read(load(edited), into).WmkInfo.crColor.get(), k.colour);
  }
}

TEST_F(GroupHandlers, AFontNameMustLeaveRoomForItsTerminator) {
  OEMDEV record = default_;
  const std::u16string font = u"DejaVu Sans";
  for (size_t i = 0; i < font.size(); ++i) record.WmkInfo.szFontName[i] = font[i];
  const std::u16string text = write(record).xml();
  const std::u16string value = u">" + font + u"</psf:Value>";
  ASSERT_NE(text.find(value), std::u16string::npos);
  int64_t field = 0;
  ASSERT_EQ(converter_->GetValueSize("PageZQdmWatermarkTextFontName", &field), S_OK);
  const size_t capacity = static_cast<size_t>(field / 2);  // characters, the terminator included
  const struct {
    size_t length;
    bool stored;
  } cases[] = {{capacity - 1, true}, {capacity, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.length);
    std::u16string edited = text;
    const std::u16string name(k.length, u'F');
    edited.replace(edited.find(value), value.size(), u">" + name + u"</psf:Value>");
    OEMDEV into = default_;
    const OEMDEV back = read(load(edited), into);
    // A name without room for its terminator leaves the record's own.
    auto font_of = [capacity](const OEMDEV& r) {
      std::u16string s;
      for (size_t i = 0; i < capacity && r.WmkInfo.szFontName[i].get(); ++i) s += r.WmkInfo.szFontName[i].get();
      return s;
    };
    EXPECT_EQ(font_of(back), k.stored ? name : font_of(default_));
  }
}

TEST_F(GroupHandlers, CapabilitiesShowTheCurrentWatermarkList) {
  auto watermark_options = [&] {
    const auto caps = capabilities();
    EXPECT_EQ(print_schema_report(caps), "");
    auto list = caps.selectSingleNode(u"//*[local-name()='Feature'][@name='ns0000:PageZQdmWatermarkList']");
    return list && list.value() ? text_of_node(list.value()) : std::string();
  };
  const std::string before = watermark_options();
  EXPECT_EQ(before.find("ns0000:List0001\""), std::string::npos) << before;
  ASSERT_TRUE(testing_support::set_printer_data(u"Office", {"WMInfoCnt=dword:1"}));
  const std::string after = watermark_options();
  EXPECT_NE(after.find("ns0000:List0001\""), std::string::npos) << after;
  EXPECT_EQ(after.find("ns0000:List0002\""), std::string::npos) << after;
}

TEST_F(GroupHandlers, TicketValuesThatDoNotFitTheirFieldsAreNotStored) {
  OEMDEV record = default_;
  auto dom = write(record);
  // A job name of 66 characters does not fit its 130-byte field (65 fill
  // it); copies of 100000 do not fit 16 bits.
  std::u16string text = dom.xml();
  const std::u16string long_name(66, u'N');
  // The default may have no job name: one is added then.
  if (!set_param_init(text, u"JobZQdmJobNameTextRef", u"string", long_name) && text.find(u"JobZQdmJobNameTextRef") == std::u16string::npos) {
    const size_t end = text.find(u"</psf:PrintTicket>");
    text.insert(end,
                u"<psf:Feature name=\"ns0000:JobZQdmJobNameText\"><psf:Option><psf:ScoredProperty name=\"ns0000:Ref\">"
                u"<psf:ParameterRef name=\"ns0000:JobZQdmJobNameTextRef\"/></psf:ScoredProperty></psf:Option>"
                u"</psf:Feature><psf:ParameterInit name=\"ns0000:JobZQdmJobNameTextRef\"><psf:Value "
                u"xsi:type=\"xsd:string\">" +
                    long_name + u"</psf:Value></psf:ParameterInit>");
  }
  ASSERT_TRUE(set_param_init(text, u"PageZQdmCopiesRef", u"integer", u"100000"));
  auto edited = load(text);
  EXPECT_EQ(print_schema_report(edited), "");
  OEMDEV into = default_;
  const OEMDEV back = read(edited, into);
  // Against the unedited ticket read the same way.
  const OEMDEV baseline = read(dom, default_);
  const auto* a = reinterpret_cast<const unsigned char*>(&back);
  const auto* b = reinterpret_cast<const unsigned char*>(&baseline);
  for (size_t i = 0; i < sizeof back; ++i) EXPECT_EQ(a[i], b[i]) << "offset " << i;
}

TEST_F(GroupHandlers, CapabilitiesOfferEveryOptionOfTheDefaultTicket) {
  auto caps = load(kCaps);
  for (auto& h : handlers_) EXPECT_EQ(h->CompletePrintCapabilities(nullptr, &caps), S_OK);
  const std::string caps_text = text_of(caps);
  EXPECT_EQ(print_schema_report(caps), "") << caps_text.substr(0, 4000);
  // Every private option the default ticket selects is offered.
  auto dom = write(default_);
  auto options = dom.selectNodes(u"//*[local-name()='Option'][@name]");
  ASSERT_TRUE(options);
  for (const xml::Node& option : options.value()) {
    const std::string name = platform::to_utf8(*option.getAttribute(u"name"));
    if (!name.starts_with("ns0000:")) continue;
    // The default record names the first watermark (List0001) whatever the
    // user stored; a user without stored watermarks is offered none.
    if (name == "ns0000:List0001") continue;
    EXPECT_NE(caps_text.find("name=\"" + name + "\""), std::string::npos) << name;
  }
  // A second call builds its own elements into its own document.
  auto second = load(kCaps);
  for (auto& h : handlers_) EXPECT_EQ(h->CompletePrintCapabilities(nullptr, &second), S_OK);
  EXPECT_EQ(text_of(second), caps_text);
  // A document with another Devmode prefix gets names in its own prefix,
  // not the first document's.
  auto third = load(testing_support::base_print_capabilities({}, u"dm"));
  for (auto& h : handlers_) EXPECT_EQ(h->CompletePrintCapabilities(nullptr, &third), S_OK);
  const std::string third_text = text_of(third);
  EXPECT_EQ(print_schema_report(third), "");
  EXPECT_EQ(third_text.find("ns0000:"), std::string::npos);
  EXPECT_NE(third_text.find("dm:PageZQdmPaperOrientation"), std::string::npos);
}

TEST_F(GroupHandlers, ADocumentWithoutRootIsRefused) {
  auto empty = xml::Document::create();
  OEMDEV record = default_;
  DEVMODEW devmode{};
  for (auto& h : handlers_) {
    EXPECT_EQ(h->ConvertDevModeToPrintTicket(sizeof devmode, &devmode, sizeof record, &record, &empty), E_FAIL);
    EXPECT_EQ(h->CompletePrintCapabilities(nullptr, &empty), E_FAIL);
  }
  EXPECT_EQ(empty.xml(), xml::Document::create().xml());
  EXPECT_EQ(handlers_[0]->PublishPrintTicketHelperInterface(nullptr), E_POINTER);
  EXPECT_EQ(handlers_[0]->ExpandIntentOptions(nullptr), E_POINTER);
}

}  // namespace

