// CPTConverter: what the PrintTicket provider knows of this model's private
// PrintTicket vocabulary, and the per-setting moves between the settings
// record OEMDEV (with the public DEVMODE in front of it) and that vocabulary.
//
// Built once from the seven page groups' constant tables, filtered and
// completed by the model data object: which private names exist, where each
// value lives in OEMDEV and how wide it is, which option stands for which
// stored value, the limits of every parameter, the ScoredProperties each
// option carries and which features the model switches off. Every name is the
// PrintTicket name exactly as the constant tables spell it (case-sensitive);
// a name is entered once, a later entry under the same name leaves the first.
//
// Every operation returns an HRESULT and throws nothing. Not thread-safe: the
// provider serialises its calls under its named mutex.
#pragma once

#include <common/ptmodel/model_data.h>
#include <common/ptmodel/print_ticket_tables.h>
#include <cpsui/ptprov/user_paper_list.h>

#include <common/records/oemdev_record.h>

#include <capabilities_records.h>

#include <platform/devmode.h>
#include <platform/errors.h>
#include <platform/types.h>
#include <platform/xml_dom.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CXDPrintSchemaDoc;
class CXDPrintCapsDoc;

// Where a value lives: field kinds of a registered name.
inline constexpr int32_t kFieldUnregistered = 0;
inline constexpr int32_t kFieldInPublicDevmode = 2;

// Option names cross the converter in buffers of this many bytes.
inline constexpr int32_t kOptionNameBytes = 256;

// The limits of one parameter feature.
struct ParameterDefinition {
  const char* pszModelKey = nullptr;
  int32_t nKind = 0;
  const char* pszParamExtra = nullptr;
  std::array<char, 256> szDefault{};  // text parameters; "_Undefined_" when none
  int32_t nDefault = 0, nMin = 0, nMax = 0;  // text parameters: the lengths
  int32_t nDecimals = 0;                     // decimal parameters: places of the multiple
  float fDefault = 0, fMin = 0, fMax = 0;    // decimal parameters
  const char* pszMultiple = nullptr;
  const char* pszUnit = nullptr;
  const char* pszMandatory = nullptr;
  const char* pszSelection = nullptr;
};

// Size and byte position of a value in its record.
struct FieldLayout {
  int64_t nSize = 0;
  int64_t nOffset = 0;
};

class CPTConverter {
 public:
  // model may be null: the constant tables are then registered unchanged.
  // The model data object is not owned and must stay open (its file too)
  // while the converter is built.
  explicit CPTConverter(CModelData* model);
  virtual ~CPTConverter();
  CPTConverter(const CPTConverter&) = delete;
  CPTConverter& operator=(const CPTConverter&) = delete;

  // The records of the call in progress; null until a call sets them.
  void SetCurrentRecords(DEVMODEW* devmode, OEMDEV* oemdev) {
    pCurrentDevmode = devmode;
    pCurrentOEMDev = oemdev;
  }

  // ---- Layout lookups.
  // Byte position of a value: -1 for a computed one; S_OK with *offset
  // unchanged when its record's dictionary lacks the name. E_FAIL for an
  // unregistered name, E_INVALIDARG for a null or empty name or null out.
  HRESULT GetValueOffset(const char* name, int64_t* offset) const;
  // As GetValueOffset, the size in bytes; computed values have fixed sizes
  // (-1 for one that is never read as a value).
  HRESULT GetValueSize(const char* name, int64_t* size) const;
  // S_OK; *kind written only for a registered name (callers preset 0).
  HRESULT GetValueKind(const char* name, int32_t* kind) const;

  // 600 or 1200 by the name of the record's resolution option (null: the
  // current record; no record at all: 600); -1 when the name tells neither.
  int32_t GetResolutionDpi(const OEMDEV* record) const;
  // The seven size ScoredProperties of a paper option at the current
  // resolution: S_OK with items, S_FALSE when the model has no valid record.
  HRESULT GetMediaSizeProperties(const char* feature, const char* option,
                                 std::vector<ScoredValueItem>* items) const;

  // ---- Values (the current records).
  // buffer null: *size becomes the field size (a size query). A buffer
  // smaller than the field copies nothing and reports the size. A 2-byte
  // field read into 4 bytes is sign-extended.
  HRESULT GetValue(const char* name, void* buffer, int64_t* size) const;
  // size must be the field size, else nothing is written (S_OK).
  // user_paper: the ticket's paper is the user size (the metric user size
  // then also goes to the public DEVMODE).
  HRESULT SetValue(const char* name, const void* buffer, int64_t size, int32_t user_paper);

  // ---- Options.
  // The option name of a stored value, into name (may be null) of *length
  // bytes; *length becomes the name's length with its terminator unless the
  // feature's rule says otherwise. No option for the value: S_OK with the
  // buffer untouched. pt_name (may be null) receives the option's standard
  // PrintTicket name when it has one.
  HRESULT GetOptionName(const char* feature, int32_t value, char* name, int32_t* length,
                        const char** pt_name) const;
  // E_FAIL when no option carries the name.
  HRESULT GetOptionValue(const char* feature, const char* option, int32_t* value) const;
  // Stores the option's value through the current record; record is the
  // caller's record of the call and must be given.
  HRESULT SetOption(OEMDEV* record, const char* feature, const char* option);
  HRESULT GetParameterDef(const char* name, ParameterDefinition* def, int32_t* found) const;

  // ---- Feature dictionary queries.
  HRESULT GetFeatureKind(const char* name, int32_t* kind) const;
  // options (may be null) is replaced by a copy of the feature's options;
  // count (may be null) receives their number.
  HRESULT GetFeatureOptions(const char* name, std::vector<OptionMapEntry>* options,
                            int32_t* count) const;
  HRESULT GetFeatureKey(const char* name, const char** key) const;

  // ---- The filter copies. Mode 1 writes into a PrintTicket (doc over the
  // ticket, the records of the job), mode 0 into PrintCapabilities (doc a
  // CXDPrintCapsDoc, no records).
  HRESULT ConvertFilterFeatures(int32_t mode, CXDPrintSchemaDoc* doc, const DEVMODEW* devmode,
                                const OEMDEV* record);

  // ---- The printer. Names the user's key of the printer: the driver name,
  // a backslash and the printer name without its leading backslashes. A
  // path that does not fit its 260 characters is refused (E_FAIL, empty
  // path): a cut path could name another printer's key.
  HRESULT SetPrinter(HANDLE printer);
  const WCHAR* printer_path() const { return szPrinterPath.data(); }

  // ---- Paper and option properties.
  // The ScoredProperties of one option of a ticket being written; list and
  // separator (the separator page's settings) may be null.
  HRESULT GetOptionProperties(const char* feature, const char* option, int32_t paper_value,
                              std::vector<ScoredValueItem>* list, int32_t* count,
                              std::vector<SeparatorPageSetting>* separator);
  HRESULT FillOptionProperties(const char* feature, const char* option, std::vector<ScoredValueItem>* list,
                               int32_t* count);
  // The ScoredProperties of every option of a feature, the printer's user
  // papers included, for PrintCapabilities. Every out argument may be null.
  HRESULT GetSubValues(const char* feature, ScoredValueMap* options, const char* selected,
                       std::vector<ScoredValueItem>* selected_list, SeparatorSettingMap* parameters);

  // ---- List-valued features.
  // The options the user and the printer give a list-valued feature now
  // (watermarks, overlay forms, fonts, user papers, cached profiles),
  // appended to options; entries own their texts and must outlive options.
  HRESULT GetListOptions(const char* name, std::vector<ListOptionEntry>* entries,
                         std::vector<OptionMapEntry>* options, int32_t* count);
  HRESULT AppendListOptions(std::vector<OptionMapEntry>* options, const std::vector<ListOptionEntry>* entries) const;
  // Ascending by name (bytes as unsigned), one option per name.
  static HRESULT SortOptions(std::vector<OptionMapEntry>* options);

  // The separator page's paper: always the properties of ISOA4 of the
  // paper size. Direction 1 builds a ticket Feature (the sizes for the
  // current settings) into *element, any other direction a capabilities
  // Feature from the stored properties; *element is replaced only on
  // success. E_INVALIDARG for a null argument or an empty name.
  HRESULT ConvertSeparatorPaperSize(const char* name, int32_t direction, CXDPrintSchemaDoc* doc,
                                    platform::xml::Node* element);

  // ---- Availability and paper checks.
  // Whether the model offers a private feature; *enabled is preset by the
  // caller and cleared when it does not.
  HRESULT IsFeatureEnabled(const char* name, int32_t* enabled) const;
  // 1 when "Width" or "Height" of a size list exceeds ten times the user
  // paper maximum of its parameter.
  int32_t ExceedsUserPaperMax(const std::vector<ScoredValueItem>& list) const;
  int32_t IsPaperOversize(int32_t paper_value) const;
  HRESULT GetDefaultPaperValue(int32_t* value) const;

  // ---- Per-user values of the printer; a user without a key reads empty.
  HRESULT ReadWatermarkOrderPublic(int32_t row, int32_t* is_public) const;
  HRESULT ReadFormPath(int32_t index, void* buffer, int64_t* size) const;
  HRESULT ReadCreateFormPath(void* buffer, int64_t* size) const;
  HRESULT ReadCreateFormName(void* buffer, int64_t* size) const;

  // ---- What construction found.
  const char* vendor_name() const { return pszVendorName; }
  const WCHAR* calling_program() const { return szCallingProgram.data(); }
  const std::vector<std::string>& switched_off() const { return vecSwitchedOff; }
  const std::vector<SeparatorPageSetting>& separator_settings() const { return vecSeparatorSettings; }
  const OptionPropertyDictionary& option_properties() const { return mapOptionProperties; }
  int32_t figure_type() const { return nFigureType; }

  // Construction steps, run by the constructor and open to the tests.
  HRESULT LoadFeatureSwitches();
  HRESULT RegisterGroups();
  HRESULT RegisterGroup(const FieldLayoutRow* fields, size_t field_rows, const OptionMapRow* option_map,
                        size_t option_rows, const FeatureListRow* features, size_t feature_rows,
                        const ParameterDefRow* parameters, size_t parameter_rows);

 private:
  HRESULT register_option_templates();
  HRESULT apply_tab_paper_names();
  std::vector<OptionMapEntry> feature_options(const char* section, const char* name, int32_t count,
                                              const OptionMapRow* feature_row, const OptionMapRow* table_end,
                                              HRESULT& result);
  HRESULT register_parameter(const ParameterDefRow& row, HRESULT& result);
  const FeatureEntry* find_feature(const char* name) const;
  // GetValueOffset and GetValueSize: one member of the name's layout.
  HRESULT layout_value(const char* name, int64_t FieldLayout::*member, int64_t* out) const;
  // Position, size and kind of a value; the first failing lookup's result.
  HRESULT value_layout(const char* name, int64_t* offset, int64_t* size, int32_t* kind) const;
  HRESULT read_field(const FieldLayout& layout, int32_t kind, void* buffer, int64_t size) const;
  HRESULT compute_value(const char* name, void* buffer, int64_t size) const;
  HRESULT read_int(const char* name, int32_t* value) const;
  bool creating_form() const;
  bool soft_and_printer_overlay() const;
  HRESULT find_option_name(const char* feature, int32_t value, char* name, int32_t* length,
                           const char** pt_name) const;
  HRESULT font_option_name(char* name, int32_t* length) const;
  const char* pdl_type() const;
  bool prints_black_by_driver() const;
  HRESULT filter_ticket(CXDPrintSchemaDoc& doc, const DEVMODEW& devmode, const OEMDEV& record);
  HRESULT filter_capabilities(CXDPrintCapsDoc& caps);
  CUserPaperList paper_reader() const;
  HRESULT user_papers() const;
  HRESULT user_size_properties(const char* feature, const std::vector<ScoredValueItem>& base, bool half,
                               std::vector<ScoredValueItem>* list, int32_t* count) const;
  std::vector<SeparatorPageSetting> separator_settings_for_job(std::string_view type) const;

  std::vector<SeparatorPageSetting> vecSeparatorSettings;
  mutable std::vector<ListOptionEntry> vecInstalledFonts;
  mutable std::vector<UserPaperEntry> vecUserPapers;  // built on first need
  HANDLE hPrinter = nullptr;
  std::array<WCHAR, MAX_PATH> szPrinterPath{};
  const char* pszVendorName = nullptr;
  DEVMODEW* pCurrentDevmode = nullptr;
  OEMDEV* pCurrentOEMDev = nullptr;
  std::map<std::string, FieldLayout> mapDevmodeLayout;  // no group table fills it
  std::map<std::string, FieldLayout> mapFieldLayout;
  FeatureDictionary mapFeatures;
  OptionPropertyDictionary mapOptionProperties;
  std::map<std::string, ParameterDefinition> mapParameters;
  CModelData* pModelData = nullptr;
  int32_t nFigureType = 2;
  std::vector<std::string> vecSwitchedOff;
  std::array<WCHAR, 64> szCallingProgram{};
};
