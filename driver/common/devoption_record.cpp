#include <common/devoption_record.h>

#include <platform/spooler.h>

#include <cstring>

DevOption& default_devoption() {
  static DevOption record{};
  return record;
}

DevOption ReadDefaultDevOption(HANDLE printer) {
  DevOption stored;
  DWORD type = 0, needed = 0;
  // A value of another size is some other program's record, or an older one
  // cut short: never take a part of it.
  const DWORD rc = GetPrinterDataW(printer, u"DefaultDevOption", &type, reinterpret_cast<LPBYTE>(&stored),
                                   sizeof stored, &needed);
  if (rc != ERROR_SUCCESS || needed != sizeof stored) return default_devoption();
  return stored;
}
