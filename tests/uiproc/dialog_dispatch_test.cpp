// A settings dialog opened on a sheet without its records keeps no state and
// ends itself with Cancel at its opening; a message that still reaches its
// window (a modeless one stays until it is destroyed) runs none of its steps.
#include "uiproc_state.h"

#include <date_time_format_dialog.h>
#include <header_footer_dialog.h>
#include <nup_style_dialog.h>
#include <resource_libraries.h>

#include <platform/help.h>
#include <platform/messages.h>
#include <platform/unique.h>
#include <platform/window.h>

#include <gtest/gtest.h>

namespace {

using DialogWithoutState = AttachedModelTest;

TEST_F(DialogWithoutState, LeavesItsMessagesAlone) {
  const struct {
    const char* name;
    int template_id;
    DLGPROC proc;
  } rows[] = {
      {"header/footer", kHeaderFooterTemplate, HeaderFooterDlgProc},
      {"date/time format (nested)", 2083, DateTimeFormatDlgProc},
      {"N-up style (its record checked too)", 116, NupStyleDlgProc},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    UniqueHwnd dialog(CreateDialogParamW(dialogres_module(), MAKEINTRESOURCEW(row.template_id), nullptr, row.proc, 0));
    ASSERT_TRUE(dialog.get());
    ASSERT_EQ(GetWindowLongPtrW(dialog.get(), GWLP_USERDATA), 0) << "no state kept";
    platform::clear_help_calls();
    for (int id : {IDOK, IDCANCEL, IDHELP, 1032})
      EXPECT_EQ(SendMessageW(dialog.get(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0), 0) << id;
    HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, IDOK, GetDlgItem(dialog.get(), IDOK), 0, {}};
    SendMessageW(dialog.get(), WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_TRUE(platform::help_calls().empty());
  }
}

}  // namespace
