// devproc's process-wide state: set when the library is attached to a
// process, cleared when it is detached; the exports only read it.
#pragma once

#include <common/tables/loaded_model.h>

#include <platform/types.h>

#include <chrono>
#include <memory>
#include <string>

// How long a question of the device may take in all (every request of an
// SNMP query together): a page asks while its user waits, and a device that
// answers slowly, with the wrong object or with the same text for every
// object must not hold the user longer.
inline constexpr std::chrono::milliseconds kDeviceQuestionBudget{10'000};

struct DevprocState {
  HMODULE module = nullptr;
  HMODULE dialogres = nullptr;  // may stay null: the dialogs that need it do not open
  LoadedModel model;  // empty when the model data cannot be read; keeps the media lists
  std::string read_community;  // of the SNMP sessions
  // kDeviceQuestionBudget; tests shorten it so as not to wait that long.
  std::chrono::milliseconds question_budget = kDeviceQuestionBudget;
};

DevprocState& devproc_state();

// The entry point's work; always TRUE.
BOOL DevprocAttachDetach(HMODULE module, DWORD reason);

// Reads devproc's own model data file (beside module) into the state's model:
// the record and the media-type lists. A file that cannot be read leaves it
// empty.
void LoadColorDialogDefinitions(HMODULE module);

// The SNMP read community from the key settings file beside module; the
// standard "public" when the file or its entry is missing or unreadable.
std::string ReadSnmpCommunity(HMODULE module);
