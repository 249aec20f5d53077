#include "constraint_hooks.h"

bool RunBuiltinLayoutChecks(HWND, int32_t, RuleMessageLines*) { return false; }
void ClearBuiltinCheckFlags() {}
bool RunBuiltinChangeChecks(HWND, int32_t, RuleMessageLines&) { return false; }
void ApplyBuiltinChangeLists(HWND) {}
void RunComputedBalloons(HWND) {}
void DrawPassBalloon(HWND, int32_t) {}
void SyncCoreDriverItems(HWND) {}
