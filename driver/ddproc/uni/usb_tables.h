// The rules that turn the printer's USB status rows into device option
// keywords and input-tray media settings.
#pragma once

#include <platform/types.h>

#include <span>
#include <string_view>

struct UsbCondition {
  const char* key;  // null or empty: always met
  const char* value;
};

struct UsbOptionRule {
  uint64_t nConds;  // 0: the feature's default
  UsbCondition conds[4];
  const char* result;
};

struct UsbOptionFeature {
  const char* name;
  uint64_t nRules;
  const UsbOptionRule* rules;
};

struct UsbTrayRow {
  const char* tray;
  const char* size;
  const char* direction;
  const char* type;
  const char* weight;
  const char* color;
  const char* hole;
  const char* secondSide;
};

struct UsbValuePair {
  const char* statusValue;  // empty: the default
  const char* keyword;
};

struct UsbMediaTypeRule {
  const char* type;  // empty texts are not tested
  const char* color;
  const char* secondSide;
  const char* keyword;
};

struct UsbTrayMap {
  const UsbTrayRow* rows;
  uint64_t nRows;
  const UsbValuePair* sizes;
  uint64_t nSizes;
  const UsbValuePair* orientations;
  uint64_t nOrientations;
  const UsbMediaTypeRule* mediaTypes;
  uint64_t nMediaTypes;
  const UsbValuePair* weights;
  uint64_t nWeights;
  const UsbValuePair* colors;
  uint64_t nColors;
  const UsbValuePair* holes;
  uint64_t nHoles;
};

std::span<const UsbOptionFeature> UsbOptionFeatures();
const UsbTrayMap& UsbTrays();
