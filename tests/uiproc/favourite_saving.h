// Favourites put in a printer's store as the tests set them up.
#pragma once

#include <easyset_store.h>

#include <platform/root.h>

// Saves list's shared favourites as an administrator and its private ones as
// user (the administrator when empty), then frees the list.
inline bool save_favourites(EasySetList& list, HANDLE printer, const char16_t* printer_name, const char16_t* driver,
                            const char* user) {
  platform::set_current_user_name("");
  bool ok = EasySet_SaveShared(&list, printer);
  platform::set_current_user_name(user);
  ok = ok && EasySet_SavePrivate(&list, printer_name, driver);
  EasySet_FreeList(&list);
  return ok;
}
