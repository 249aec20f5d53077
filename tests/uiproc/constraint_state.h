// The constraint engine keeps its tables process-wide from pass to pass;
// tests that run passes of their own start each from none of it.
#pragma once

#include <constraint_engine.h>
#include <constraint_items.h>
#include <page_tables.h>

#include <platform/msgbox.h>

#include <span>

// Items without pending values, locks or disabled options; balloons hidden
// without tips; no page hints, prohibition tips, call facts (messages on) or
// message boxes recorded.
inline void ResetConstraintPassState(std::span<ConstraintItem> items) {
  for (ConstraintItem& it : items) {
    it.nPending = -1;
    it.bLocked = 0;
    it.option_disabled.clear();
  }
  for (StopIconRec& b : stop_icon_table()) {
    if (b.nIconId == 0) break;
    b.bShow = 0, b.byHeadings = 0, b.szTip[0] = u'\0';
  }
  ResetPageHints();
  FreeProhibitionTips();
  constraint_call_facts() = {};
  constraint_call_facts().nDisplayConstMsg = 1;
  platform::clear_message_box_calls();
}
