// The defaults of a per-page (inter-sheet) list that has no name yet.
#pragma once

#include "inter_sheet_list.h"

// A list without a name gets the model's name of list n (at most 16
// characters) and A4 tab paper; its pages stay. 1 when it was filled, 0 when
// it already had a name.
int InitPerPageListItem(InterSheetListRec* list, int n);
