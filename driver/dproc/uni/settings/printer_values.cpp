/*
 * Answers a per-user printer value: a stored one wins, even when it is 0, over the model's
 * default, which is 0 without a model.
 */
#include "printer_values.h"

#include "printer_queries.h"
#include "uiproc_tables.h"
#include "printer_key_name.h"

#include <common/host/user_key.h>

#include <platform/registry.h>
#include <platform/spooler.h>

#include <cstring>
#include <vector>

DWORD GetExcelJobCtrl(HANDLE printer) {
  const ModelInfo* info = uiproc_model_info();
  DWORD result = info ? static_cast<DWORD>(info->nExcelJobCtrlDefault) : 0;
  if (const std::optional<DWORD> stored = ReadUserPrinterDword(printer, u"ExcelJobCtrl")) result = *stored;
  return result;
}
