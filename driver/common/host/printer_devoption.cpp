/*
 * Any failed read, not only a missing value, ends in default_devoption().
 */
#include <common/host/printer_devoption.h>

#include <common/host/printer_record.h>

DevOption ReadDefaultDevOption(HANDLE printer) {
  return read_printer_record<DevOption>(printer, u"DefaultDevOption").value_or(default_devoption());
}
