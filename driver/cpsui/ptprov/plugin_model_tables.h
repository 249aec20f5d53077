// The UI plug-in's process-wide model tables: the model capability record
// read from the model data file beside the plug-in when the library is
// loaded, and freed when it is unloaded. The PrintTicket code reads the
// user-paper limits and the paper table from it.
#pragma once

#include <common/tables/devoption_table.h>

#include <platform/loader.h>
#include <platform/types.h>

#include <optional>
#include <string>
#include <string_view>

struct ModelInfo;

// Null until loaded, and after a model data file that could not be read.
const ModelInfo* PlugInModelInfo();
// Reads only the model record from the model data file at path, replacing
// every table (the others stay empty); a file that cannot be read leaves them
// all empty. The Free form empties them.
void LoadPlugInModelInfo(std::u16string_view model_data_path);
void FreePlugInModelInfo();

// The keyword of the model's paper for the user's locale: Letter (id 1) for
// country codes 1 and 2, else A4 (id 9); empty without tables or such paper.
std::string GetLocaleDefaultPaperKey();

struct MediaTypeLists;

// The whole start-up of the UI plug-in from the model data file at path: the
// model record, the default settings record (the locale's paper and units),
// the device-option table with the default DevOption, the credential cipher
// and the media lists. A file that cannot be read leaves every table empty.
void LoadPlugInModelData(std::u16string_view model_data_path);
// Frees what LoadPlugInModelData built.
void FreePlugInModelData();

// Null until loaded.
const DevOptFeature* PlugInDevOptionTable();
const MediaTypeLists* PlugInMediaTypeLists();

// The plug-in's own module, whose folder holds its sibling libraries; null
// until the library's entry point keeps it.
HMODULE PlugInModule();
void SetPlugInModule(HMODULE module);

// The printer's installed options: printer data "DevOption" when it holds one
// whole record; the Query form gives nothing otherwise, the Read form the
// plug-in's default.
std::optional<DevOption> QueryPrinterDevOption(HANDLE printer);
DevOption ReadPrinterDevOption(HANDLE printer);
// A library beside the plug-in (uiproc, devproc), for one use; null when it
// cannot be loaded.
UniqueHModule LoadPlugInSibling(std::u16string_view name);
// psrender from the printer-driver directory's "3" folder, for one call;
// null when the path does not fit the path buffer (a cut path would load
// another file) or the library cannot be loaded.
UniqueHModule LoadPsrenderLibrary();
// The model's printable width from the machine type the DevOption selects.
void RefreshPlugInPrintableWidth(const DevOption& devoption);
