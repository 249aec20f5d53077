// One paper as the PrintTicket readers fill it and the writers read it. A new
// record describes A4 at 600 dpi. Copies duplicate the two texts and throw
// CXDException(E_OUTOFMEMORY) when they cannot.
#pragma once

#include <platform/bstr.h>
#include <platform/types.h>

#include "com_helpers.h"
#include "xd_exception.h"

struct PaperSizeInfo {
  BSTR option_name = nullptr;   // the paper keyword without prefix
  int32_t namespace_index = 1;  // NamespaceIndex of device_name
  BSTR device_name = nullptr;   // the device's own keyword without prefix; empty when none
  int32_t width = 21000;        // 0.01 mm
  int32_t height = 29700;       // 0.01 mm
  int32_t width_dots = 4960;
  int32_t height_dots = 7015;
  int32_t printable_width_dots = 4760;
  int32_t printable_height_dots = 6815;
  int32_t margin_dots = 100;

  PaperSizeInfo() = default;
  PaperSizeInfo(const PaperSizeInfo& other) { *this = other; }
  // A text is copied only when it is another BSTR than the one held, so a
  // record assigned to itself keeps its texts.
  PaperSizeInfo& operator=(const PaperSizeInfo& other) {
    copy_text(&option_name, other.option_name);
    copy_text(&device_name, other.device_name);
    width = other.width;
    height = other.height;
    width_dots = other.width_dots;
    height_dots = other.height_dots;
    printable_width_dots = other.printable_width_dots;
    printable_height_dots = other.printable_height_dots;
    margin_dots = other.margin_dots;
    return *this;
  }
  ~PaperSizeInfo() {
    FreeBstr(&option_name);
    FreeBstr(&device_name);
  }

 private:
  static void copy_text(BSTR* target, BSTR source) {
    if (*target == source) return;
    BSTR copy = nullptr;
    if (source) {
      copy = SysAllocStringLen(source, SysStringLen(source));
      if (!copy) throw_xd(E_OUTOFMEMORY);
    }
    FreeBstr(target);
    *target = copy;
  }
};

// The sizes a paper Feature carries, each a ScoredProperty named the Feature's
// name followed by the suffix.
inline constexpr struct {
  const WCHAR* suffix;
  int32_t PaperSizeInfo::*field;
} kPaperSizeFields[] = {
    {u"Width", &PaperSizeInfo::width},
    {u"Height", &PaperSizeInfo::height},
    {u"WidthDot", &PaperSizeInfo::width_dots},
    {u"HeightDot", &PaperSizeInfo::height_dots},
    {u"PrintableWidthDot", &PaperSizeInfo::printable_width_dots},
    {u"PrintableHeightDot", &PaperSizeInfo::printable_height_dots},
    {u"MarginDot", &PaperSizeInfo::margin_dots},
};
