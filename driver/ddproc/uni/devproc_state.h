// devproc's process-wide state: set when the library is attached to a
// process, cleared when it is detached; the exports only read it.
#pragma once

#include <common/media_lists.h>
#include <common/model_info.h>

#include <platform/types.h>

#include <memory>
#include <string>

struct DevprocState {
  HMODULE module = nullptr;
  HMODULE dialogres = nullptr;  // may stay null: the dialogs that need it do not open
  std::unique_ptr<ModelInfo> model;  // null when the model data cannot be read
  std::unique_ptr<MediaTypeLists> media_lists;
  std::string read_community;  // of the SNMP sessions
};

DevprocState& devproc_state();

// The entry point's work; always TRUE.
BOOL DevprocAttachDetach(HMODULE module, DWORD reason);

// Reads devproc's own model data file (beside module) into the state's model
// record and media-type lists. A file that cannot be read leaves both null.
void LoadColorDialogDefinitions(HMODULE module);

// The SNMP read community from the key settings file beside module; the
// standard "public" when the file or its entry is missing or unreadable.
std::string ReadSnmpCommunity(HMODULE module);
