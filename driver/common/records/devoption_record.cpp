#include <common/records/devoption_record.h>

#include <common/host/printer_record.h>

DevOption& default_devoption() {
  static DevOption record{};
  return record;
}

DevOption ReadDefaultDevOption(HANDLE printer) {
  return read_printer_record<DevOption>(printer, u"DefaultDevOption").value_or(default_devoption());
}
