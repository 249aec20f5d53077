// The page-group handlers: one per document property page (Basic, Layout,
// Finishing, Cover, Stamp, Quality, Other). A handler turns its group's
// feature list into a tree of feature objects once, then on each call walks
// the tree and moves each feature's value between the settings record and the
// document through the converter, which knows every name, field and option.
// Handlers hold no lock: the provider serialises every call.
#pragma once

#include <cpsui/ptprov/feature_objects.h>
#include <cpsui/ptprov/pt_converter.h>

#include <common/records/oemdev_record.h>

#include <platform/comptr.h>
#include <platform/devmode.h>
#include <platform/errors.h>
#include <platform/xml_dom.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

// One row of a group's feature list: the feature's PrintTicket name and the
// name of the feature it belongs under ("" at the top level). A row without a
// name ends the list.
struct GroupFeatureRow {
  const char* pszName;
  const char* pszParent;
};

extern const GroupFeatureRow kBasicGroupFeatures[77];
extern const GroupFeatureRow kLayoutGroupFeatures[30];
extern const GroupFeatureRow kFinishingGroupFeatures[25];
extern const GroupFeatureRow kCoverGroupFeatures[14];
extern const GroupFeatureRow kStampGroupFeatures[40];
extern const GroupFeatureRow kQualityGroupFeatures[49];
extern const GroupFeatureRow kOtherGroupFeatures[5];

class IPTGroupHandler {
 public:
  virtual ~IPTGroupHandler() = default;
  virtual HRESULT ConvertDevModeToPrintTicket(ULONG cbDevmode, DEVMODEW* pDevmode, ULONG cbDrvPrivateSize,
                                              OEMDEV* pPrivateDevmode, const xml::Document* pPrintTicket) = 0;
  virtual HRESULT ConvertPrintTicketToDevMode(const xml::Document* pPrintTicket, ULONG cbDevmode, DEVMODEW* pDevmode,
                                              ULONG cbDrvPrivateSize, OEMDEV* pPrivateDevmode) = 0;
  virtual HRESULT CompletePrintCapabilities(const xml::Document* pPrintTicket, const xml::Document* pCapabilities) = 0;
  virtual HRESULT PublishPrintTicketHelperInterface(IUnknown* pHelper) = 0;
  virtual HRESULT ExpandIntentOptions(const xml::Document* pPrintTicket) = 0;
};

class CPTGroupHandler : public IPTGroupHandler {
 public:
  ~CPTGroupHandler() override;
  CPTGroupHandler(const CPTGroupHandler&) = delete;
  CPTGroupHandler& operator=(const CPTGroupHandler&) = delete;

  HRESULT ConvertDevModeToPrintTicket(ULONG cbDevmode, DEVMODEW* pDevmode, ULONG cbDrvPrivateSize,
                                      OEMDEV* pPrivateDevmode, const xml::Document* pPrintTicket) override;
  HRESULT ConvertPrintTicketToDevMode(const xml::Document* pPrintTicket, ULONG cbDevmode, DEVMODEW* pDevmode,
                                      ULONG cbDrvPrivateSize, OEMDEV* pPrivateDevmode) override;
  HRESULT CompletePrintCapabilities(const xml::Document* pPrintTicket, const xml::Document* pCapabilities) override;
  HRESULT PublishPrintTicketHelperInterface(IUnknown* pHelper) override;
  HRESULT ExpandIntentOptions(const xml::Document* pPrintTicket) override;

  virtual HRESULT DoConvertDevModeToPrintTicket(const xml::Document* pPrintTicket);
  virtual HRESULT DoConvertPrintTicketToDevMode(const xml::Document* pPrintTicket, OEMDEV* pPrivateDevmode);
  virtual HRESULT DoCompletePrintCapabilities(const xml::Document* pCapabilities);
  virtual HRESULT Initialize() = 0;
  virtual HRESULT Terminate();

  // The converter is not owned; it is given before Initialize.
  void set_converter(CPTConverter* converter) { pConverter = converter; }

  // Builds the tree: a feature the model does not offer, or whose parent it
  // does not offer or is not in the list, gets no object.
  HRESULT BuildFeatures(const GroupFeatureRow* list, int32_t rows);
  HRESULT ReleaseFeatures();

  // The tree as built, for the tests: names of the root's children and the
  // object of a name (null when it has none).
  const CPTOptionFeature& root() const { return xRoot; }
  CPTFeature* feature(const std::string& name) const;

 protected:
  CPTGroupHandler() = default;

  HRESULT WriteFeatureToTicket(CPTFeature* feature, CXDPrintSchemaDoc* doc);
  HRESULT ReadFeatureFromTicket(OEMDEV* record, CPTFeature* feature, CXDPrintSchemaDoc* doc, BSTR scope);
  HRESULT AttachFeatureNodes(CPTFeature* feature, int32_t direction, CXDPrintSchemaDoc* doc);
  HRESULT WriteFeatureToCapabilities(CPTFeature* feature, CXDPrintCapsDoc* caps);

 private:
  void reset_root();
  // Hangs every active top-level feature and its subtree into the document:
  // the result of the last step taken.
  HRESULT attach_top_level(const xml::Node& root, int32_t direction, CXDPrintSchemaDoc* doc);
  HRESULT separator_paper(CPTFeature& feature, int32_t direction, CXDPrintSchemaDoc* doc);
  HRESULT write_param(CPTParamFeature& feature, CXDPrintSchemaDoc* doc);
  HRESULT write_option(CPTOptionFeature& feature, CXDPrintSchemaDoc* doc);
  HRESULT read_param(OEMDEV* record, CPTParamFeature& feature, CXDPrintSchemaDoc* doc, BSTR scope);
  HRESULT read_option(OEMDEV* record, CPTOptionFeature& feature, CXDPrintSchemaDoc* doc, BSTR scope,
                      bool* visit_children);
  HRESULT caps_option(CPTOptionFeature& feature, CXDPrintCapsDoc* caps, bool* visit_children);

  // Feature name -> {object, parent name}, in list order.
  std::vector<std::pair<std::string, std::pair<std::unique_ptr<CPTFeature>, std::string>>> vecFeatures;
  CPTOptionFeature xRoot;
  CPTConverter* pConverter = nullptr;
  ComPtr<IUnknown> pPrintCore;
};

// The seven handlers differ only in their lists.
template <const GroupFeatureRow* List, int32_t Rows>
class CPTListHandler final : public CPTGroupHandler {
 public:
  ~CPTListHandler() override { Terminate(); }
  HRESULT Initialize() override { return BuildFeatures(List, Rows); }
};

using CPTBasicHandler = CPTListHandler<kBasicGroupFeatures, 77>;
using CPTLayoutHandler = CPTListHandler<kLayoutGroupFeatures, 30>;
using CPTFinishingHandler = CPTListHandler<kFinishingGroupFeatures, 25>;
using CPTCoverHandler = CPTListHandler<kCoverGroupFeatures, 14>;
using CPTStampHandler = CPTListHandler<kStampGroupFeatures, 40>;
using CPTQualityHandler = CPTListHandler<kQualityGroupFeatures, 49>;
using CPTOtherHandler = CPTListHandler<kOtherGroupFeatures, 5>;
