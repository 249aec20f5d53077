// CModelData: the model data file as the PrintTicket code of psuiplug (and
// later psrender) sees it. Built once over the installed driver's
// "devproc.VPD", it loads the FeatureSetting pairs, the figure type, the
// PrintTicket names of the paper and tray options, the page-description
// language and the vendor name, and afterwards answers FeatureSetting queries
// and the option list of any section, read on demand and cached. The paper
// records for 600 and 1200 dpi are built alongside the paper lists; the
// option-map merge, parameter ranges, filter switches and separator-page
// settings adapt the model data to the PrintTicket converter.
//
// Texts handed out through out-pointers point into the object and stay valid,
// unchanged, for its life. Every result is an HRESULT; nothing throws out of
// the object. Not thread-safe: the owner serialises its calls.
#pragma once

#include <common/modeldata/vpd_reader.h>

#include <capabilities_records.h>

#include <platform/errors.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CXDPrintSchemaDoc;

struct KeyTextPair {
  std::string strKey;
  std::string strText;
};

// One option of a model data section.
struct CModelOption {
  std::string strName;    // the option keyword
  std::string strPTName;  // its PrintTicket name; empty for none
  std::string strValue;   // its display text, else the keyword
  int32_t nValue = 0;     // tray bin, paper code, media value ...
  int32_t nEnable = 0;    // 1: the option carries a value
};
using ModelOptionList = std::vector<CModelOption>;

// A paper's size in 0.01 mm and in dots at one resolution, its margin on
// every side and its printable size in dots.
struct PaperRecord {
  std::string strName;
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  int32_t nWidthDot = 0;
  int32_t nHeightDot = 0;
  int32_t nMarginDot = 0;
  int32_t nPrintableWidthDot = 0;
  int32_t nPrintableHeightDot = 0;
  int32_t bValid = 0;  // 1: the entry gave a width and a height
};
using PaperRecordList = std::vector<PaperRecord>;

// A paper's code and the code of the paper half its size.
struct PaperCodePair {
  int32_t nPaperCode = 0;
  int32_t nHalfPaperCode = 0;
};

struct ParamRange {
  int32_t nDefault = 0;
  int32_t nMin = 0;
  int32_t nMax = 0;
};

// What the converter registers per private feature: where its value lives,
// its option count or parameter type, its model data key and the options that
// apply to this model.
struct FeatureEntry {
  int32_t nFieldKind = 0;
  int32_t nKind = 0;
  const char* pszModelKey = nullptr;
  const char* pszParamExtra = nullptr;
  std::vector<OptionMapEntry> Options;
};
// Feature name to its entry; feature name to its options' ScoredProperties.
using FeatureDictionary = std::map<std::string, FeatureEntry>;
using OptionPropertyDictionary = std::map<std::string, ScoredValueMap>;

// The seven size ScoredProperties of a paper record: "Width", "Height"
// (0.01 mm), "WidthDot", "HeightDot", "MarginDot", "PrintableWidthDot",
// "PrintableHeightDot".
std::vector<ScoredValueItem> PaperSizeItems(const PaperRecord& r);

// Dots of a length in 0.01 mm at a resolution in dpi, rounded half up; 0 when
// either is not positive.
int32_t ConvHmmToDots(int32_t length_hmm, int32_t dpi);

class CModelData {
 public:
  // Opens "<printer-driver directory>\3\devproc.VPD" and loads it; without
  // the file the object is empty.
  CModelData();
  virtual ~CModelData();
  CModelData(const CModelData&) = delete;
  CModelData& operator=(const CModelData&) = delete;

  // The owner's end of the reading phase: closes the file. Cached lists, paper
  // tables and FeatureSetting answers stay.
  void CloseFile();
  bool IsFileOpen() const { return pReader.get() != nullptr; }

  // FeatureSetting queries.
  HRESULT GetFeatureSetting(const char* key, const char** text) const;
  HRESULT IsFeatureEnabled(const char* key, int32_t* enabled) const;
  int32_t IsFeatureSettingEqual(const char* key, const char* text) const;
  HRESULT GetPDLType(const char** text) const;
  // False when the model gave no FeatureSetting pairs at all.
  bool HasFeatureSettings() const { return !vecFeatureSetting.empty(); }

  // Appends the options of a section to *list (read by the section's row kind
  // and cached). A damaged section leaves *list empty and returns the
  // reader's error.
  HRESULT GetOptionList(const char* section, ModelOptionList* list);

  // Paper tables.
  HRESULT GetPaperTables(const PaperRecordList** papers, const PaperRecordList** out_papers,
                         const PaperRecordList** half_papers, int32_t dpi) const;
  HRESULT LoadPaperSizes(ModelOptionList* list);
  HRESULT MapPaperCode(int32_t paper_code, int32_t* half_code) const;

  // Option maps, parameter ranges, filter switches, separator page.
  HRESULT MergeOptionMap(const char* section, const ModelOptionList* options,
                         std::vector<OptionMapEntry>* entries) const;
  HRESULT GetOptionPTName(const char* section, const char* keyword, const char** pt_name) const;
  HRESULT GetParamRange(const char* keyword, int32_t type, ParamRange* range, int32_t* found,
                        const char* parameter_name) const;
  // A parameter's stored default, minimum and maximum in the units the
  // capabilities give (the same conversions as GetParamRange, by name
  // alone). S_OK with *found 0 and the range untouched when the model data
  // has no whole record of that name.
  HRESULT GetNumericRange(const char* name, ParamRange* range, int32_t* found) const;
  HRESULT WriteFilterControls(CXDPrintSchemaDoc* doc) const;
  HRESULT GetSeparatorPageSettings(std::vector<SeparatorPageSetting>* settings);
  HRESULT GetSeparatorPagePos(const char** position) const;

  // Read directly by their users.
  int32_t nFigureType = 2;  // 0 "Printer", 1 "MFP", 2 neither
  int32_t nTrayCount = 0;   // options of "InTray" other than "InTrayAuto"
  std::string strVendorName;

 private:
  friend struct ModelSectionReader;
  friend struct PaperBatch;

  void Load();
  void LoadFeatureSettings();
  void LoadFigureType();
  void ResolveOptionPTNames();
  void LoadPDLType();
  void LoadVendorName();
  HRESULT get_option_list(const std::string& name, ModelOptionList& list);
  const KeyTextPair* find_setting(std::string_view key) const;
  const ModelOptionList* cached(std::string_view section) const;

  UniqueVpdReader pReader;
  std::vector<KeyTextPair> vecFeatureSetting;  // sorted by key
  PaperRecordList vecPaperSize600, vecOutPaperSize600, vecHalfPaperSize600;
  std::map<std::string, std::vector<KeyTextPair>> mapSectionTexts;
  std::map<std::string, ModelOptionList, std::less<>> mapOptionLists;
  std::string strSeparatorPagePos;
  std::string strPDLType;
  PaperRecordList vecPaperSize1200, vecOutPaperSize1200, vecHalfPaperSize1200;
  std::vector<PaperCodePair> vecPaperCodePairs;

  friend HRESULT BuildMediaSizeProperties(const CModelData* model, FeatureDictionary* features,
                                          OptionPropertyDictionary* properties);
};

// Fills the option-property dictionary with the seven size ScoredProperties of
// every paper option of the paper, output paper, half paper and tab paper
// features.
HRESULT BuildMediaSizeProperties(const CModelData* model, FeatureDictionary* features,
                                 OptionPropertyDictionary* properties);

// The row kind by which a section's options are read; 10 for a section the
// table does not list.
int32_t ModelSectionKind(std::string_view section);
// The page or dialog section that holds a keyword's texts; empty for none.
std::string_view KeywordPageSection(std::string_view keyword);
