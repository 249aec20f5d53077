// The file functions minizip reads and writes an overlay form archive
// through: the platform's file calls on a wide file name, so that an archive
// is opened as whoever the calling thread acts for (the submitting user while
// the form filters impersonate) and the OS's file permissions apply.
#pragma once

#include <minizip/ioapi.h>

// The name handed to minizip's open calls is a const WCHAR* (the full file
// name), passed as the const void* of its 64-bit interface. Mode read opens an
// existing file for reading, shared for reading; mode existing opens one for
// reading and writing, not shared; mode create makes a new file (truncating
// an old one). When the file cannot be opened, one message goes to the
// debugger: "[iowin32] Unable to create zip file" and the reason.
void FillFormZipFileFunctions(zlib_filefunc64_def* functions);
