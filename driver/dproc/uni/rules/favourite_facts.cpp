/*
 * Forwards each request for favourite facts to one process-wide source function, and answers with
 * default facts while that pointer is null.
 */
#include "favourite_facts.h"

#include <utility>

namespace {
FavouriteFactsSource g_source = nullptr;
}  // namespace

FavouriteFacts ReadFavouriteFacts(HWND dialog, SheetHandle sheet) {
  return g_source ? g_source(dialog, sheet) : FavouriteFacts{};
}

FavouriteFactsSource SetFavouriteFactsSource(FavouriteFactsSource source) {
  return std::exchange(g_source, source);
}
