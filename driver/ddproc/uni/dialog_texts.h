// The control texts of devproc's dialogs and the column titles of the media
// list: control ids and keywords built in, texts from the model data.
#pragma once

#include <common/tables/disp_string_table.h>
#include <common/modeldata/vpd_reader.h>

#include <array>
#include <cstddef>

// A column of the media-type list: its title and the keyword of its text.
struct MediaListHeader {
  char16_t szTitle[48];
  char szKey[32];
};
static_assert(sizeof(MediaListHeader) == 128);
static_assert(offsetof(MediaListHeader, szKey) == 96);

struct DevprocTextTables {
  std::array<DispStringItem, 17> common;        // "Property_0": 16 rows and the end row
  std::array<DispStringItem, 34> color;         // "Dlg_ColorSetting": 33 rows
  std::array<DispStringItem, 16> tray_setting;  // "Dlg_PaperSourceTraySetting": 15 rows
  std::array<MediaListHeader, 8> media_headers;  // seven columns and the end row
};

DevprocTextTables& devproc_text_tables();
// Puts the built-in rows back, texts empty and the English column titles.
void ResetDevprocTextTables();
// Fills the three tables' texts from their sections; a tray-setting row
// without a control (-1) and with a text gives its text to the column header
// whose key is the row's keyword, compared exactly.
void ReadDevprocTextTables(const VpdReader& reader);
