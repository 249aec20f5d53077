// Where the constraint pass hands over to work that is not rule data: the
// built-in layout, finishing and authentication checks with their computed
// balloons and drawing a balloon.
#pragma once

#include "constraint_eval.h"

#include <platform/types.h>

#include <cstdint>

// The layout checks on a change: lines for the warning; whether they refuse.
// Without warning (the pass's flag mode) they only set their option flags.
bool RunBuiltinLayoutChecks(HWND dialog, int32_t changed_control, RuleMessageLines* warning);
// A page's first pass starts the built-in checks' option flags afresh.
void ClearBuiltinCheckFlags();
// The change checks: lines for the confirmation and the change lists they
// build; whether a line counted.
bool RunBuiltinChangeChecks(HWND dialog, int32_t changed_control, RuleMessageLines& change);
// The change lists of the change checks, once the change is confirmed.
void ApplyBuiltinChangeLists(HWND dialog);
// The balloons the built-in checks compute, after the rules' own.
void RunComputedBalloons(HWND dialog);
// Shows and paints, or collapses, the balloon of icon control icon_id.
void DrawPassBalloon(HWND dialog, int32_t icon_id);
