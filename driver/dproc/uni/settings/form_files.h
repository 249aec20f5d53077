// Overlay form files on this computer: the check of a file's form header and
// the folder the form file dialog last used, kept per user and printer.
#pragma once

#include <common/records/form_file_header.h>

#include <platform/types.h>

#include <string>

// Fills header (224 bytes) from the form file at path: TRUE for the magic
// "VFO3" and version 1 (96 bytes read, the rest cleared) or version 2 (the
// whole header read).
BOOL ReadFormFileHeader(LPCWSTR path, FormFileHeader* header);

// The form name a header shows: its ANSI name (system code page) when not
// empty, else its wide name; each read within its field.
std::u16string FormFileHeaderName(const FormFileHeader& header);

// The folder the form file dialog last used ("FormInitialDir" of the user's
// key of the printer, read within 259 characters) into folder (260
// characters); the user's profile folder when nothing is remembered. The
// maker name is the process's whatever the caller passes.
void GetFormInitialDir(LPCWSTR maker, LPCWSTR printer_name, LPCWSTR driver_name, LPWSTR folder);
BOOL SetFormInitialDir(LPCWSTR maker, LPCWSTR printer_name, LPCWSTR driver_name, LPCWSTR folder);
