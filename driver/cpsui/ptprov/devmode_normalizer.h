// Makes the driver's private features of a PrintTicket follow the standard
// keywords an application or the system changed (orientation, media size,
// input bin, copies, collation, media type, duplex, output colour,
// resolution) before the page-group handlers read the ticket. Which standard
// feature and options stand for each keyword is model data: the
// "PJL_EndCommand" section of the job-command template file, read on every
// run. Only the ticket changes; a keyword whose translation fails leaves the
// ticket as it was for that keyword.
#pragma once

#include <common/ptmodel/model_data.h>
#include <cpsui/ptprov/pt_converter.h>

#include <devmode_ticket.h>
#include <print_schema_doc.h>

#include <platform/errors.h>
#include <platform/xml_dom.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct OptionMapRow;

class CDevmodeNormalizer {
 public:
  // One entry of the end-command section: its name (the keyword's key and a
  // four-character suffix) and its items, canonical name to standard text.
  struct Item {
    std::string name;
    std::string text;
  };
  struct Entry {
    std::string name;
    std::vector<Item> items;
  };

  CDevmodeNormalizer() = default;
  virtual ~CDevmodeNormalizer();
  CDevmodeNormalizer(const CDevmodeNormalizer&) = delete;
  CDevmodeNormalizer& operator=(const CDevmodeNormalizer&) = delete;

  // Normalises the ticket with the given converter, or with one of its own
  // over freshly read model data when converter is null. S_OK in every case.
  HRESULT Run(const xml::Document* ticket, CPTConverter* converter);

  // The run over a table already loaded (what Run does after reading the
  // template file); for callers that hold their own table.
  void RunWith(const xml::Document& ticket, CPTConverter* converter, std::vector<Entry> table);

  // The "PJL_EndCommand" entries of the template file in the printer-driver
  // directory's "3" folder; empty when the file or the section is missing or
  // damaged.
  static std::vector<Entry> LoadEndCommands();

 private:
  void Normalize(const xml::Document& ticket);
  bool FindPrefixes(CXDPrintSchemaDoc& doc);
  void clear_run();

  // The keywords; each returns whether it went through.
  bool orientation(CXDPrintSchemaDoc& doc, const Entry& entry);
  bool paper_size(CXDPrintSchemaDoc& doc, const Entry& entry);
  bool output_papers(CXDPrintSchemaDoc& doc, int32_t value);
  bool tray_or_media(CXDPrintSchemaDoc& doc, const Entry& entry, const char* feature, const char* section);
  bool copies(CXDPrintSchemaDoc& doc, const Entry& entry);
  bool collate(CXDPrintSchemaDoc& doc, const Entry& entry);
  bool duplex(CXDPrintSchemaDoc& doc, const Entry& entry);
  bool output_colour(CXDPrintSchemaDoc& doc, const Entry& entry);
  bool resolution(CXDPrintSchemaDoc& doc, const Entry& entry);

  // Common steps.
  // The private option of a keyword whose canonical names stand for fixed
  // values, looked up in a compiled option map.
  struct CanonicalValue {
    std::string_view name;
    int32_t value;
  };
  std::optional<std::string> mapped_option(CXDPrintSchemaDoc& doc, const Entry& entry,
                                           std::span<const CanonicalValue> values,
                                           std::span<const OptionMapRow> map, const char* feature);
  std::optional<std::u16string> standard_option(CXDPrintSchemaDoc& doc, const Entry& entry) const;
  std::u16string stripped(std::u16string name) const;
  std::u16string token_form(std::u16string name) const;
  static const Item* find_item(const Entry& entry, std::string_view name);
  static const Item* find_by_text(const Entry& entry, std::string_view text);
  std::optional<int32_t> model_value(const char* section, const std::u16string& token_option);
  std::optional<std::string> private_by_value(const char* feature, int32_t value) const;
  static std::optional<std::string> private_from_map(std::span<const OptionMapRow> map, const char* feature,
                                                     int32_t value);
  bool IsPrivateOptionSet(CXDPrintSchemaDoc& doc, const char* feature, const std::string& option) const;
  bool CollectOptionProperties(const char* feature, const std::string& option, int32_t value);
  bool BuildCustomSizeProperties(CXDPrintSchemaDoc& doc, bool halved);
  bool replace(CXDPrintSchemaDoc& doc, const char* feature, const std::string& option,
               const std::u16string* device_name, const char* parent = nullptr);
  bool WritePrivateFeature(CXDPrintSchemaDoc& doc, const char* feature, const std::string& option,
                           const std::u16string* device_name, const char* parent);
  bool WritePrivateParameter(CXDPrintSchemaDoc& doc, const char* name, const std::u16string& text, int32_t type);
  // Guard, properties and replacement of a private option: false when a
  // step failed, true also when the guard left the feature alone.
  bool set_private(CXDPrintSchemaDoc& doc, const char* feature, const std::string& option, int32_t value,
                   const std::u16string* device_name);

  std::unique_ptr<CModelData> pModelData;
  CPTConverter* pConverter = nullptr;
  std::unique_ptr<CPTConverter> pOwnConverter;
  std::vector<ScoredValueItem> vecProperties;
  std::vector<OptionMapEntry> vecOptionEntries;
  ModelOptionList vecModelOptions;
  int32_t nFigureType = 2;
  std::vector<Entry> vecEndCommands;
  const Entry* pOutPaperEntry = nullptr;
  const Entry* pLayoutEntry = nullptr;
  // With their colons; empty when the ticket declares none.
  std::u16string strPsk, strPsf, strXsi, strXsd, strDevmode, strCorvid;
};
