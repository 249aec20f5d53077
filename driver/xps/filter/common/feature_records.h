// The small records the typed feature readers fill and the writers read.
// Integers are 32-bit signed; indexes count in the order of the keyword lists
// in feature_keywords.h. The caller initialises a record: a reader writes only
// the fields it reaches, so the rest keep the caller's values.
#pragma once

#include <platform/bstr.h>
#include <platform/types.h>

#include <cstdint>

#include "print_schema_namespaces.h"

// A tray: the index in the tray list and the device's own keyword for it.
struct TrayOption {
  int32_t option_index = 0;
  int32_t namespace_index = kNamespacePsk;  // NamespaceIndex of device_name
  Bstr device_name;                         // without prefix; empty when none
};

// One cover: enabled (0/1), mode (CoverMode), tray (Tray) and the tray's
// device keyword.
struct CoverSide {
  int32_t enabled = 0;
  int32_t mode = 0;
  int32_t tray = 0;
  int32_t namespace_index = kNamespacePsk;
  Bstr device_name;
};

struct CoverSettings {
  CoverSide front;
  CoverSide back;
};

struct NupSettings {
  int32_t enabled = 0;
  int32_t type = 0;   // Nin1Type
  int32_t order = 0;  // Nin1Order
  int32_t border = 0;
  int32_t border_type = 0;  // BorderType
  int32_t poster_margin_line = 0;
  int32_t booklet_binding = 0;  // BookletBinding
  int32_t booklet_border = 0;
};

// Lengths as the ticket gives them (thousandths of an inch).
struct BindShiftSettings {
  int32_t enabled = 0;
  int32_t same_length = 0;  // 1: the back uses the front length
  int32_t front_length = 0;
  int32_t back_length = 0;
  int32_t mode = 0;  // BindShiftMode
};

struct ImageShiftSettings {
  int32_t enabled = 0;
  int32_t front_horizontal = 0;
  int32_t front_vertical = 0;
  int32_t back_horizontal = 0;
  int32_t back_vertical = 0;
};

struct ScalingSettings {
  int32_t manual = 0;
  int32_t percentage = 0;
};

struct FilterBinding {
  int32_t edge = 0;       // BindingEdge
  int32_t edge_kind = 0;  // BindingEdgeKind
};

struct DuplexTypeSettings {
  int32_t type = 0;  // DuplexType
  int32_t booklet_binding = 0;
  int32_t booklet_border = 0;
};

// The standard PageMediaSize of a page.
struct MediaSizeSpec {
  int32_t width = 0;   // micrometres
  int32_t height = 0;  // micrometres
  Bstr option_name;
  int32_t namespace_index = kNamespacePsk;  // NamespaceIndex of option_name
};

// *target becomes a copy of source; E_POINTER, E_OUTOFMEMORY (target kept).
HRESULT CopyTrayOption(const TrayOption& source, TrayOption* target);
// The tray of the front cover when which is 1, of the back cover otherwise.
HRESULT GetCoverTrayOption(const CoverSettings& covers, int32_t which, TrayOption* target);
HRESULT GetFrontCoverTrayOption(const CoverSettings& covers, TrayOption* target);
