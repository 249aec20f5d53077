// Paths of the data files that lie beside a library.
#pragma once

#include <platform/result.h>
#include <platform/types.h>

#include <string>
#include <string_view>

// The drive and folder of module's own file, then name.
Result<std::u16string> module_sibling_path(HMODULE module, std::u16string_view name);
