// The default settings record as a sheet sees it: the locale's paper in the
// built-in default, and the default a printer keeps in its own data.
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/types.h>

struct ModelInfo;

// The user's locale measures in inches.
bool IsLocaleInch();

// The four unit fields of a record (user papers in and out, binding and
// image shift): inches when the locale measures in inches, else millimetres.
void ApplyLocaleUnits(OEMDEV& record);
// Writes the locale's paper (the model's paper of the locale's default
// keyword, when the model has it), the user-defined paper sizes and the units
// into a record.
void ApplyLocalePaper(const ModelInfo* info, OEMDEV& record);
// ApplyLocalePaper on the module's built-in default settings record; returns
// the paper id, which is also kept as the locale paper id. Not thread-safe:
// run it at start-up or on the user-interface thread.
int ApplyLocalePaperDefaults(const ModelInfo* info);

// Printer data "EasySetFirstOEMDev", the initial record the model's preset
// favourites give the printer: copied to out only when it is exactly one
// record with the record's header.
bool ReadPresetFirstOEMDev(HANDLE printer, OEMDEV& out);
// The record a new document of the printer starts from, the same in every
// deliverable: the module's default record, replaced by the printer's preset
// record when it has one, then the user's locale paper and units. Monochrome
// printers' colour fields are each caller's to force afterwards.
void BuildDocumentDefault(const ModelInfo* info, HANDLE printer, OEMDEV& out);
// The paper id the last ApplyLocalePaperDefaults chose; 0 before.
int locale_paper_id();

// Printer data "DefaultOEMDEV", accepted only at exactly one record's size;
// copied to out when given. 1 read, 0 not.
int ReadDefaultOEMDEV(HANDLE printer, OEMDEV* out);
