// The constraint engine's pass: one run over the model's rules for a page or
// dialog of a sheet, confirming, refusing or following up the user's change,
// and the DoConstraints entry that binds the items and runs it.
#pragma once

#include "constraint_eval.h"

#include <platform/types.h>

#include <cstdint>

// What a pass answers.
inline constexpr int kConstraintsBound = 0;      // bind only, or a dialog without sheet
inline constexpr int kConstraintsDeclined = 100;  // the user answered No to the change question
inline constexpr int kConstraintsRefused = 101;   // a prohibited option, or a built-in check refused
inline constexpr int kConstraintsAccepted = 199;

// An answer that puts the change back: the user declined it or a rule refused it.
inline bool ConstraintsUndo(int result) {
  return result == kConstraintsDeclined || result == kConstraintsRefused;
}

// The pass over every rule for dialog with the call's facts already recorded
// (constraint_call_facts()): changed_control 0 is a page's first pass.
int EvalConstraints(const RuleTables& tables, HWND dialog, int32_t changed_control);

// Records the printer-sheet flag and "DisplayConstMsg" into the call's facts,
// invalidates the dialog on a change, runs the pass over the process-wide
// tables and then, on a document sheet with a sheet object, lets the core
// driver's items follow.
int RunConstraintPass(HWND dialog, int32_t changed_control, bool printer_sheet, int16_t display_const_msg);

// The export's work: mode non-zero binds only (0); mode 0 binds, records the
// call's facts from the dialog's sheet and runs a pass. 0 for a dialog
// without sheet.
int DoConstraints(int mode, HWND dialog, HWND tooltip, WORD changed_control, int devopt_index);
