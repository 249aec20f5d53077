// What the hints and balloons need to know of a sheet's favourites: one
// small view over the favourite list and the favourite editing dialog's
// selection. The favourites combo and the edit dialog fill it when they
// exist; until then every sheet has no list.
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <cstdint>

enum class FavouriteEntryKind : int32_t { None, Shared, Private };

struct FavouriteFacts {
  int32_t nShared = 0;   // shared favourites listed
  int32_t nPrivate = 0;  // private favourites listed
  FavouriteEntryKind selected = FavouriteEntryKind::None;  // the edit dialog's selected entry
  bool bDefault = false;       // the selected entry is marked a default entry
  int32_t nSharedRequest = 0;  // the shared-request value of the entry being saved
};

// How a dialog learns the facts of its sheet.
using FavouriteFactsSource = FavouriteFacts (*)(HWND dialog, SheetHandle sheet);
// The facts for the dialog; no list while no source is set.
FavouriteFacts ReadFavouriteFacts(HWND dialog, SheetHandle sheet);
// Sets the source (null: no list again); returns the one it replaces.
FavouriteFactsSource SetFavouriteFactsSource(FavouriteFactsSource source);
