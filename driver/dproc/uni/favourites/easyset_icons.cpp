/*
 * Works out which favourite icons the model offers and where each one sits in the icon combo.
 * Filling the combo and finding a position both walk the strip's icon numbers from 0 and skip
 * those not offered, so the two loops must keep the same filter and order.
 */
#include "easyset_ctrl.h"

#include "resource_libraries.h"
#include "uiproc_tables.h"

#include <common/tables/model_info.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/resource_id.h>
#include <platform/resources.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

bool in(int n, int low, int high) { return n >= low && n <= high; }

}  // namespace

int GetEasySetIconCount() {
  HMODULE images = imageres_module();
  const UniqueHBitmap strip(images ? LoadBitmapW(images, MAKEINTRESOURCEW(kEasySetIconImage)) : nullptr);
  BITMAP info{};
  if (!strip || GetObjectW(strip.get(), sizeof info, &info) == 0) return 0;
  // The longer side is divided, so the strip may run across or down.
  return std::max<int>(info.bmWidth, info.bmHeight) / kEasySetIconCell;
}

BOOL IsEasySetIconOffered(int n) {
  const ModelInfo* model = uiproc_model_info();
  const bool staple = model && model->fsStaple;
  const bool punch = model && model->fsHolePunch;
  // Without a model record both finishing groups are withheld.
  if ((in(n, 6, 7) || in(n, 32, 43)) && !staple) return FALSE;
  if ((in(n, 3, 5) || in(n, 44, 55)) && !punch) return FALSE;
  return TRUE;
}

void FillEasySetIconCombo(HWND dialog, int combo_id) {
  const int count = GetEasySetIconCount();
  for (int n = 0; n < count; ++n) {
    if (!IsEasySetIconOffered(n)) continue;
    const std::u16string text = [n] {
      char digits[12];  // room for any int, though the icons stop at 999
      std::snprintf(digits, sizeof digits, "%03d", n);
      return std::u16string(digits, digits + std::char_traits<char>::length(digits));
    }();
    SendDlgItemMessageW(dialog, combo_id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

int GetEasySetIconPos(int n) {
  const int count = GetEasySetIconCount();
  if (count <= 0) return -1;
  int position = -1;
  int offered = 0;
  for (int i = 0; i < count; ++i) {
    if (!IsEasySetIconOffered(i)) continue;
    if (i == n) position = offered;
    ++offered;
  }
  // Skipped numbers shift the rest: with punching but no stapling, icons 6 and 7 are left out and
  // icon 8 sits at position 6. An icon not offered gets the last entry.
  return position >= 0 ? position : offered - 1;
}
