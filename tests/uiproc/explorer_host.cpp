// A program whose image is named explorer.exe, as the desktop shell opens
// the printing preferences: it shows the document sheet of a printer, clicks
// Default on the Other page and OK, and prints the state the spreadsheet job
// control's check box had after Default.
// Arguments: the platform root and the printer name.
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/driver_sheet.h>
#include <platform/propsheet.h>
#include <platform/root.h>
#include <platform/script.h>
#include <platform/utf8.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || !platform::set_root(argv[1])) return 2;
  std::u16string name;
  if (!platform::utf8_to_utf16_strict(argv[2], name)) return 2;
  auto sheet = platform::DriverSheet::open(name, platform::DriverSheetKind::Document);
  if (!sheet) return 3;
  int status = 4;
  UINT checked = 0;
  platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) {
    HWND tab = platform::script::find_control(d.dialog, kSheetTabId);
    if (!platform::script::select_index(tab, 6)) return;
    HWND page = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (!page || !platform::script::click(page, 1032)) return;
    checked = IsDlgButtonChecked(page, 2263);
    if (platform::script::click(d.dialog, IDOK)) status = 0;
  });
  if ((*sheet)->show(nullptr) <= 0) return 5;
  std::printf("2263=%u\n", checked);
  return status;
}
