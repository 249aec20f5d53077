// What a resource source describes, before and after compilation: rescomp
// parses sources into a Document, writes its resources into a section, and
// reads a section back into the same structures for `rescomp dump`.
#pragma once

#include <platform/dialog.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescomp {

// A mistake in a source or a damaged compiled file; the message names the
// file and line (or offset).
struct CompileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A dialog template as the window system reads and writes it, under its id.
struct Dialog {
  uint16_t id = 0;
  platform::DialogTemplate tmpl;
};

struct StringEntry {
  uint16_t id = 0;
  std::u16string text;
};

// A picture to draw at compile time: its shape and its recipe (see picture.h).
struct Picture {
  uint16_t width = 0, height = 0, bits = 0;
  // Entries of a short colour table (biClrUsed): exactly the colours the
  // recipe draws, in the order they first appear; 0 for the depth's full
  // standard table.
  uint16_t table = 0;
  std::string recipe;
  std::string where;  // file:line, for errors while drawing
};

struct Bitmap {
  uint16_t id = 0;
  Picture picture;
};

// An icon or cursor group; its images get ids in source order, icons and
// cursors counting on from one another.
struct ImageGroup {
  uint16_t id = 0;
  bool cursor = false;
  uint16_t hot_x = 0, hot_y = 0;  // cursors
  std::vector<Picture> images;
};

struct VersionInfo {
  bool present = false;
  uint16_t file_version[4] = {};
  uint16_t product_version[4] = {};
  std::vector<std::pair<std::u16string, std::u16string>> strings;  // in source order
};

struct Document {
  uint16_t language = 1041;
  std::vector<Dialog> dialogs;
  std::vector<StringEntry> strings;
  std::vector<Bitmap> bitmaps;
  std::vector<ImageGroup> groups;
  VersionInfo version;
};

}  // namespace rescomp
