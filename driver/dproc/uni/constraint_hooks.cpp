/*
 * Answers the built-in constraint hooks with false or no action; only the pass balloon does work,
 * drawing its icon from the stop icon table.
 */
#include "constraint_hooks.h"

#include "balloons.h"
#include "page_tables.h"

bool RunBuiltinLayoutChecks(HWND, int32_t, RuleMessageLines*) { return false; }
void ClearBuiltinCheckFlags() {}
bool RunBuiltinChangeChecks(HWND, int32_t, RuleMessageLines&) { return false; }
void ApplyBuiltinChangeLists(HWND) {}
void RunComputedBalloons(HWND) {}
void DrawPassBalloon(HWND dialog, int32_t icon_id) { DrawStopInfoIcon(dialog, icon_id, nullptr, stop_icon_table()); }
void SyncCoreDriverItems(HWND) {}
