// Writing a file so that it holds either its old content or all of the new:
// the bytes go to a new file beside the target, which replaces the target
// only once every byte is written and flushed. A full disk, a failed write or
// a process killed half-way leaves the old file as it was.
#pragma once

#include <platform/types.h>

#include <cstddef>
#include <initializer_list>
#include <span>

// The pieces are written one after the other. FALSE with the failing call's
// error in the thread's last-error value; the temporary file is removed.
BOOL WriteWholeFile(LPCWSTR path, std::initializer_list<std::span<const std::byte>> pieces);
