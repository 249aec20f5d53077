// The PostScript UI host's property sheets for a printer whose driver has a
// UI plug-in: the document sheet (printing preferences) and the printer sheet
// (printer properties). As the print system does, the host builds its own
// option items, lets the plug-in add its items and hide the host's
// (CommonUIProp, asked first for the count, then for the items), and adds
// the plug-in's sheet method as a UI callback of a PropertySheetHost, which
// calls it with the host's OEMUIPSPARAM as lParamInit and, at INIT, the
// DOCUMENTPROPERTYHEADER as its LPARAM.
#pragma once

#include <platform/compstui.h>
#include <platform/print_oem.h>
#include <platform/propsheet.h>
#include <platform/result.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

enum class DriverSheetKind { Document, Printer };

// One item of the host's own list on the document sheet: a DEVMODE field
// (DMPubID) or, for items without one, a name given as a resource id.
struct HostItemInfo {
  BYTE dmpub_id;
  WORD name_id;  // 0: the item has a text name
  const char16_t* name;
};
// The host's document items, in the host's order.
std::span<const HostItemInfo> driver_sheet_host_items();

class DriverSheet {
 public:
  // Opens the printer (with PRINTER_ALL_ACCESS; a user who may not change
  // the printer gets read access, and on the printer sheet DM_NOPERMISSION
  // in the sheet's flags and mode word), binds its plug-in, takes the user's current DEVMODE and
  // builds the sheet. Fails when the printer or the plug-in cannot be had,
  // or when the plug-in's sheet method does not initialise.
  static Result<std::unique_ptr<DriverSheet>> open(std::u16string_view printer, DriverSheetKind kind);
  ~DriverSheet();
  DriverSheet(const DriverSheet&) = delete;
  DriverSheet& operator=(const DriverSheet&) = delete;

  PropertySheetHost& host();
  HANDLE printer() const;
  // The host's own items, as the plug-in left them, and the plug-in's (whose
  // selection the host's own item pages change); a caller changes a
  // selection as the user does on the host's pages.
  std::span<const OPTITEM> host_items() const;
  std::span<OPTITEM> host_items();
  std::span<OPTITEM> plugin_items();
  const OEMCUIPPARAM& common_ui_param() const;
  const DOCUMENTPROPERTYHEADER& header() const;
  // The sheet's DEVMODE (public part, the host's core part, the plug-in's
  // private part) and the private part alone.
  std::span<const std::byte> devmode() const;
  std::span<const std::byte> private_part() const;
  // The DEVMODE the document sheet hands back to its caller: as it stood at
  // the last Apply (OK included), else as it was given. Changes made after
  // the last Apply, and every change of a cancelled sheet, are not in it.
  std::span<const std::byte> outcome() const;
  // Shows the sheet (modal). What PropertySheetW answers.
  INT_PTR show(HWND owner, std::u16string_view caption = {});

  struct State;

 private:
  DriverSheet();
  std::unique_ptr<State> state_;
};

}  // namespace platform
