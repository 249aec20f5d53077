// The drawing benchmarks' screen stand-in and their yardstick: one copy of a
// finished picture of the drawing's size.
#pragma once

#include <platform/gdi.h>

#include <benchmark/benchmark.h>

#include <optional>

struct Screen {
  Screen(int width, int height) : dc(CreateCompatibleDC(nullptr)), bitmap(CreateBitmap(width, height, 1, 32, nullptr)) {
    selected.emplace(dc.get(), bitmap.get());
  }
  UniqueMemDC dc;
  UniqueHBitmap bitmap;
  std::optional<SelectedObject> selected;
};

// Copies a finished width x height picture to at on screen, once a round.
inline void CopyFinishedPicture(benchmark::State& state, const Screen& screen, int width, int height, POINT at) {
  UniqueMemDC picture(CreateCompatibleDC(screen.dc.get()));
  UniqueHBitmap finished(CreateCompatibleBitmap(screen.dc.get(), width, height));
  SelectedObject selected(picture.get(), finished.get());
  for (auto _ : state) BitBlt(screen.dc.get(), at.x, at.y, width, height, picture.get(), 0, 0, SRCCOPY);
}
