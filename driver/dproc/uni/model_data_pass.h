// The one pass over the model data file that uiproc makes when it is loaded:
// the capability record and the default settings, and every process-wide
// table whose content comes from the model data, in a fixed order (later
// steps read what earlier ones wrote).
#pragma once

#include <common/modeldata/vpd_reader.h>

#include <platform/types.h>

// Reads "devproc.VPD" beside module. Without the file nothing is built and
// every table keeps its built-in content; without a capability record the
// pass stops after trying to build it.
void LoadModelDataTexts(HMODULE module);
// The pass over a reader that is already open (the file step and the close
// are the caller's).
void run_model_data_pass(const VpdReader& reader);

// Frees what the pass allocated: the capability record, the device-option
// feature table, the edit-field rules, the media-type lists and the
// device-login texts.
void FreeModelTables();
