// References from page markup to other parts of the job: the part a
// reference names, the profile of a context colour, and a page's references
// made to hold wherever its markup is written.
#pragma once

#include <platform/bstr.h>

#include <optional>
#include <string>
#include <string_view>

// The absolute part name a reference in a part named base stands for: a
// value without "./" or "../" is trimmed and taken as absolute when it
// begins with "/", else put in base's folder; otherwise its segments are
// applied to base's folder ("..": one folder up, ".": nothing). Both texts
// are split at "/" and blanks. E_INVALIDARG for an empty base or value.
HRESULT ResolvePartUri(std::u16string_view base, std::u16string_view value, BSTR* out);

// Whether a colour value is a context colour ("ContextColor /p.icc 1,0.2,...",
// any case) and its profile name, the second piece when split at blanks and
// commas. "#..." and "sc#..." are none. E_INVALIDARG for a value shorter
// than four characters, E_FAIL for a context colour without a profile.
HRESULT GetContextColorProfileUri(std::u16string_view value, BOOL* is_context_color, BSTR* profile);

// The value of an attribute of page markup taken from a page named source
// and written into another part, with each relative reference to a part
// made absolute (ResolvePartUri against source), so that it names the same
// part from any folder: FontUri, Source, ImageSource (an image, or
// "{ColorConvertedBitmap <image> <profile>}") and the profile of a context
// colour in any attribute. nullopt when the value stays as it is (no
// reference, or only absolute ones). Throws CXDException.
std::optional<std::u16string> RebasePartReferences(std::u16string_view attribute, std::u16string_view value,
                                                   std::u16string_view source);
