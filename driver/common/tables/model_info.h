// ModelInfo: what the printer model can do, built once from the model data
// file: the switches and small numbers of "FeatureSetting", a few device facts
// from "DevInfo", the numeric ranges of the settings, the option tables and
// the paper, tray and media tables.
// uiproc builds the process-wide record at start-up; psuiplug, psrender and
// devproc build their own copy with the same code.
#pragma once

#include <common/modeldata/vpd_reader.h>
#include <common/records/option_rows.h>
#include <common/records/paper_rows.h>
#include <common/records/tray_rows.h>

#include <platform/result.h>
#include <platform/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <optional>
#include <vector>

// The two builds differ only in two small points: only uiproc knows the
// locale-dependent smoothing switch and numbers the binding-edge rows.
enum class ModelInfoVariant { UiProc, Peer };

struct ModelInfoOptions {
  ModelInfoVariant variant = ModelInfoVariant::UiProc;
  // The user's country code for locale-dependent switches; the user's locale
  // when not given.
  std::optional<LONG> country_code;
};

// Every field the build does not set is 0; flags hold 0 or 1.
struct ModelInfo {
  // From "FeatureSetting" (fs + key), in the order the rows are tested.
  int32_t fsSeparatePagePrint;
  int32_t fsSeparatePageByDriver;
  int32_t fsSeparator_HostName;  // default 1
  int32_t fsSeparator_AccessNum;  // default 1
  int32_t fsOHP_Interleave;
  int32_t fsOHP_Interleave_op;
  int32_t fsDlg_ColorAdjust;
  int32_t fsDlg_ColorAdjustType;
  int32_t fsColorSeparation;
  int32_t fsTonerSave;
  int32_t fsPoint4Character;
  int32_t fsDiminBarcode;
  int32_t fsImageCompression;
  int32_t fsQualityOption;
  int32_t fsDnst_TonerSave;
  int32_t fsDnst_DraftPrint;
  int32_t fsSmoothing;
  int32_t fsSmoothing_op;
  int32_t fsThinning;
  int32_t fsThinning_op;
  int32_t fsEdgeType;
  int32_t fsEdgeType_op;
  int32_t fsPatternQuality;
  int32_t fsColorProfileSource;
  int32_t fsColorAdjustIccProf;
  int32_t fsDlg_ColorSetting;  // default 4
  int32_t fsColorSetting_DLMgr;  // default 1
  int32_t fsColorSetting_MngProf;  // default 1
  int32_t fsColAdj_DLMgr;  // default 1
  int32_t fsColAdj_MngProf;  // default 1
  int32_t fsColorProfile_FileName;  // default 1
  int32_t fsPaperOption1;
  int32_t fsPaperOption2;
  int32_t fsPoster;
  int32_t fsPerPageSetting;
  int32_t fsPICover;
  int32_t fsMediaTypeDetail;
  int32_t fsMediaWeight;
  int32_t fsMediaColor;
  int32_t fsMediaPrePunched;
  int32_t fsJobOffset;
  int32_t fsBoxSave;
  int32_t fsEngine2in1;
  int32_t fsChapter;
  int32_t fsChapterMaxCnt;
  int32_t fsBookletPrint;
  int32_t fsBindingEdge;
  int32_t fsBindingShift;
  int32_t fsImageShift;
  int32_t fsImageShift_SwitchSetup;
  int32_t fsStaple;
  int32_t fsHolePunch;
  int32_t fsCenterStaple;
  int32_t fsCenterErase;
  int32_t fsFolding;
  int32_t fsAdhesiveBind;
  int32_t fsTrim;
  int32_t fsDivideOutput;
  int32_t fsOutputTray;
  int32_t fsOutputOrder;
  int32_t fsPileMode;
  int32_t fsTandem;
  int32_t fsPerfectBinding;
  int32_t fsTABImageShift;
  int32_t fsPaperArrangement;
  int32_t fsPPS_PaperSrc;
  int32_t fsPPS_MediaType;
  int32_t fsPPS_Staple;
  int32_t fsPPS_FinishStapling;
  int32_t fsPPS_HolePunch;
  int32_t fsPPS_TabPaper;
  int32_t fsPPS_TabPosition;
  int32_t fsPPS_TabPaperSetting;
  int32_t fsDlg_MediaType_DevStatus;  // default 1
  int32_t fsPPS_InsertPage;
  int32_t fsPPS_PunchSetting;
  int32_t fsPPS_StapleSetting;
  int32_t fsOverlay_DlgType;  // default 1
  int32_t fsPrinterOverlay_DLMgr;  // default 1
  int32_t fsHeaderFooter;
  int32_t fsNumberDlg_Type;
  int32_t fsNumberDlg_Color;
  int32_t fsCopyProtect;
  int32_t fsOverlay;
  int32_t fsPrinterOverlay_MgrType;
  int32_t fsPrinterOverlay_FileName;  // default 1
  int32_t fsDateTimePage;
  int32_t fsHeaderFooterNumber_HeaderFooter;
  int32_t fsHeaderFooterNumber_Number;
  int32_t fsCopyProtect_DlgType;
  int32_t fsDateTimePage_DlgType;
  int32_t fsHeaderFooter_DlgType;
  int32_t fsPageNumberType;  // default 1
  int32_t fsHeaderPosition;
  int32_t fsFooterPosition;
  int32_t fsPrintWithBlack;
  int32_t fs2Color;
  int32_t fsGlossyMode;
  int32_t fsEMFSpool;
  int32_t fsUserAuthentication;
  int32_t fsAccountTrack;
  int32_t fsPaperSourceTraySetting;
  int32_t fsPrintPosition;
  int32_t fsVWebWebConnect;
  int32_t fsVWebDataAdmin;
  int32_t fsVWebPrnComplete;
  int32_t fsFirstSheetAll;
  int32_t fsHardSecurityMode;
  int32_t fsUserData;
  int32_t fsExcelJobCtrl;
  int32_t fsRectOutMode;
  int32_t fsEncryptionKey;
  int32_t fsMediaTypeInfo;  // default 1
  int32_t fsPaper_L_LargerThan_W;
  int32_t fsVerifyAuthentic;  // default 1
  int32_t fsUserAuthentication_M;  // default 1
  int32_t fsColAdj_Smoothing;  // default 1
  int32_t fsCustomPaperType;
  int32_t fsConfirmFaxNumber;
  int32_t fsImageShiftPrint;
  int32_t fsFCoverPrint;
  int32_t fsBCoverPrint;
  int32_t fsOHPPrint;
  int32_t fsAuthenticationServerSetting;
  int32_t fsAuthenticationVerify;
  int32_t fsPublicUserAuthentication;  // default 1
  int32_t fsUserAuthenticationSetting;
  int32_t fsAccountTrackSetting;
  int32_t fsMultiDepartmentMng;
  int32_t fsEmailNotify;
  int32_t fsTreeDomainName;
  int32_t fsExpenseCode;
  int32_t fsExpenseCodePassword;
  int32_t fsWatermark_DrawType;
  int32_t fsDlg_MediaType;
  int32_t fsInterimAuthenticSetting;
  int32_t fsZQPJLVer;
  int32_t fsPPS_LVEditLines;  // default 20
  int32_t fsUseDeviceLinkProfile;
  int32_t fsJobRetention;  // default 1
  int32_t fsCollate;  // default 1
  int32_t fsAddDevInfoToRec;

  // Ranges and device facts.
  int16_t nCopiesMax;
  int16_t nCopiesMin;
  int16_t nUserPaperWidthMin;  // 0.1 mm
  int16_t nUserPaperWidthMax;
  int16_t nUserPaperLengthMin;
  int16_t nUserPaperLengthMax;
  int16_t nNME_StartNumberMax;
  int16_t nNME_StartNumberMin;
  int32_t nPrintRatePPM;
  int32_t nPrintRate;
  uint8_t nPrintRateUnit;  // 1 pages, 2 CPS, 3 LPM, 4 IPM
  // Replaced by the selected machine type's "PrintableWidth" once the
  // machine is known.
  int32_t nPrintableWidth;
  int32_t bStapleDevice;
  int32_t bColorDevice;
  int16_t nPDLType1;
  int16_t nPDLType2;
  uint8_t nMachineEncryption;  // 1 AES, 2 other
  int32_t nMachineInfo;        // machine rows plus one; 0 without a machine table
  std::unique_ptr<MachineRow[]> pMachineInfo;
  uint8_t nDmColor;  // 1 colour, 2 monochrome
  int32_t bFigureTypeMFP;
  int32_t nCountry;  // language id of the model's user interface
  int32_t nExcelJobCtrlDefault;

  // Papers, trays and media; null when the model has no such section.
  OptionTable<PaperInfo> pPaperInfo;
  // The limits of user-defined papers, from the "UserPaper" entry (0.1 mm).
  int32_t nUserPaperWidthLow;
  int32_t nUserPaperWidthHigh;
  int32_t nUserPaperLengthLow;
  int32_t nUserPaperLengthHigh;
  RECT rcUserPaperMargin;
  int32_t UserPaperExtra[6][5];  // carried unread
  int32_t UserPaperExtra2[4];    // carried unread
  OptionTable<OutPaperInfo> pOutPaperSize;
  OptionTable<OptionTextItem> pMediaType;
  OptionTable<TrayInfo> pInTray;
  OptionTable<TrayNameItem> pMediaTypeList_Tray;
  // The special-tray lists, one per SpecialTray kind.
  OptionTable<OptionItem> pFCoverTray;
  OptionTable<OptionItem> pBCoverTray;
  OptionTable<OptionItem> pSeparatePageTray;
  OptionTable<OptionItem> pOHPIntTray;
  OptionTable<OptionItem> pPIFrontCover;
  OptionTable<OptionItem> pPIBackCover;
  OptionTable<OptionItem> pPerPageListPaperSrc;

  // Option tables; null when the model has no such section.
  OptionTable<OptionWideTextItem> pOutputTray;
  OptionTable<OptionTextItem> pMediaWeight;
  OptionTable<OptionTextItem> pMediaColor;
  OptionTable<ResolutionItem> pResolution;
  OptionTable<OptionTextItem> pCombination;
  OptionTable<OptionWideTextItem> pFolding;
  OptionTable<FinishingItem> pHolePunch;
  OptionTable<OptionTextItem> pOutputOrder;
  OptionTable<OptionTextItem> pPerPageListPrintType;
  OptionTable<OptionTextItem> pMediaPrePunched;
  OptionTable<FinishingItem> pStaple;
  OptionTable<OptionTextItem> pPerPageListStaple;
  OptionTable<OptionWideTextItem> pOutputMethod;
  OptionTable<OptionWideTextItem> pOvlForm_Location;
  OptionTable<OptionWideTextItem> pProf_Location;
  OptionTable<TabPaperItem> pTabPaperPaperSize;
  OptionTable<CollateItem> pCollate;
  OptionTable<OptionWideTextItem> pOHP_Interleave;
  OptionTable<OptionWideTextItem> pPaperArrangement;
  OptionTable<OptionItem> pNME_Density;
  OptionTable<OptionItem> pSmoothing_op;
  OptionTable<OptionItem> pThinning_op;
  OptionTable<OptionItem> pBindingEdge_MFP;
  OptionTable<OptionItem> pDoubleSides;

  int32_t nDnst_DensityMax;
  int32_t nDnst_DensityMin;
  int32_t nColAdj_BrightnessMax;
  int32_t nColAdj_BrightnessMin;
  int32_t nColAdj_ContrastMax;
  int32_t nColAdj_ContrastMin;
  int32_t nZoomMax;  // percent; 400 when the model gives none
  int32_t nZoomMin;  // percent; 25 when the model gives none
  int32_t nPageNumStartPageMax;    // built in: 99999
  int32_t nPageNumStartPageMin;    // built in: 1
  int32_t nPageNumStartNumberMax;  // built in: 99999
  int32_t nPageNumStartNumberMin;  // built in: 1

  // Sections that were present but could not be read; they count as absent.
  std::vector<Error> damaged_sections;
};

// The whole build, in its fixed order. Null only when the record itself cannot
// be allocated; absent sections leave their defaults.
std::unique_ptr<ModelInfo> BuildModelInfo(const VpdReader& reader, const ModelInfoOptions& options = {});
void FreeModelInfo(std::unique_ptr<ModelInfo>& info);

// The keyword of the model's Letter paper (id 1) for the United States and
// Canada (country codes 1 and 2), else of A4 (id 9); empty when the model
// record is null or has no such paper.
std::string GetDefaultPaperKey(const ModelInfo* info);

// The two "FeatureSetting" passes of the build; each sets its defaults first,
// also when the section is absent. Nothing happens for a null record.
void ReadFeatureSetting(const VpdReader& reader, ModelInfo* info, const ModelInfoOptions& options = {});
void ReadFeatureSettingExtra(const VpdReader& reader, ModelInfo* info);
