// The PrintTicket provider's constant tables: the private PrintTicket
// vocabulary of the seven page groups, where each value lives in OEMDEV, the
// limits of every parameter, the ScoredProperty templates of the paper,
// watermark colour and separator-page options, and the features that the
// model's FeatureSettings switch off. Bounds count the end rows, as the
// converter's registration passes them.
#pragma once

#include <common/records/print_ticket_rows.h>

#include <span>

// Option maps of the page groups. The tray option rows of the Basic and Cover
// maps carry the compiled-in bin numbers of the built-in tray table; a model's
// own tray numbers never reach them.
extern const OptionMapRow BasicOptionMap[804];
extern const OptionMapRow CoverOptionMap[68];
extern const OptionMapRow LayoutOptionMap[91];
extern const OptionMapRow FinishingOptionMap[121];
extern const OptionMapRow StampOptionMap[536];
extern const OptionMapRow QualityOptionMap[309];
extern const OptionMapRow OtherOptionMap[10];

// The filter switches written into every PrintTicket: exactly ten rows, no end
// row.
extern const FilterControlRow FilterControlMap[10];

// Per group: the OEMDEV field of every feature kept there, the feature list,
// and the parameter definitions.
extern const FieldLayoutRow BasicFieldRows[76];
extern const FeatureListRow BasicFeatureList[77];
extern const ParameterDefRow BasicParameterDefs[16];
extern const FieldLayoutRow LayoutFieldRows[30];
extern const FeatureListRow LayoutFeatureList[30];
extern const ParameterDefRow LayoutParameterDefs[9];
extern const FieldLayoutRow FinishingFieldRows[25];
extern const FeatureListRow FinishingFeatureList[25];
extern const ParameterDefRow FinishingParameterDefs[3];
extern const FieldLayoutRow CoverFieldRows[13];
extern const FeatureListRow CoverFeatureList[14];
extern const ParameterDefRow CoverParameterDefs[1];
extern const FieldLayoutRow StampFieldRows[99];
extern const FeatureListRow StampFeatureList[103];
extern const ParameterDefRow StampParameterDefs[24];
extern const FieldLayoutRow QualityFieldRows[94];
extern const FeatureListRow QualityFeatureList[95];
extern const ParameterDefRow QualityParameterDefs[32];
extern const FieldLayoutRow OtherFieldRows[5];
extern const FeatureListRow OtherFeatureList[5];
extern const ParameterDefRow OtherParameterDefs[2];

// The four tables of one page group.
struct PrintTicketGroup {
  const char* pszGroup;
  std::span<const FieldLayoutRow> fields;
  std::span<const OptionMapRow> option_map;
  std::span<const FeatureListRow> features;
  std::span<const ParameterDefRow> parameters;
};
// The groups in registration order: Basic, Layout, Finishing, Cover, Stamp,
// Quality, Other.
extern const PrintTicketGroup PrintTicketGroups[7];

// The option features whose options the model data may rebuild at
// registration.
extern const char* const ModelMergedFeatures[69];

// The ScoredProperty templates, 1029 rows and the row after the last (null
// text).
extern const OptionPropertyTemplateRow OptionPropertyTemplates[1030];

// Fifteen FeatureSetting keys, each with its values and per value the
// features it governs: exactly 1280 rows, no end row.
extern const FeatureSwitchRow FeatureSwitchTable[1280];
