// The overlay form file (extension "VFO"): a 224-byte FormFileHeader at byte
// 0, followed without a gap by a ZIP archive that runs to the end of the
// file. The archive was written as a file of its own and copied behind the
// header, so its offsets count from byte 224. It holds, in this order, the
// captured page's fonts, images and colour profiles (their bytes unchanged),
// its resource dictionaries (rewritten to point into the form), "form.xml"
// (the page as a resource dictionary with one visual brush keyed
// "ZQFormKey") and "parts.txt" (the list of the copied parts).
//
// The form-create filter writes it, the form-print filter reads it, and the
// user interface's form list reads the header alone.
#pragma once

#include <common/records/form_file_header.h>

#include <platform/bstr.h>
#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>
#include <string_view>

inline constexpr uint16_t kFormVersion = 2;
inline constexpr uint16_t kFormHeaderSize = sizeof(FormFileHeader);
inline constexpr uint16_t kFormKind = 2;

// Kinds of the form's parts, as "parts.txt" lists them.
enum FormPartKind : int32_t {
  kFormPartImage = 0,
  kFormPartFont = 1,
  kFormPartObfuscatedFont = 2,
  kFormPartResourceDictionary = 3,
  kFormPartColorProfile = 4,
  kFormPartOther = 5,  // neither copied nor listed
};

// One part of a form, as "parts.txt" lists it.
struct FormPartEntry {
  Bstr bstrUri;          // when capturing: the part's name in the job, beginning with "/"
  Bstr bstrName;         // its archive entry name
  int32_t nKind = kFormPartOther;
  Bstr bstrContentType;  // listed in "parts.txt"
};

inline constexpr const WCHAR* kFormXmlEntry = u"form.xml";
inline constexpr const WCHAR* kFormPartsEntry = u"parts.txt";
inline constexpr const WCHAR* kFormResourceFolder = u"/Resource/Form/";
inline constexpr const WCHAR* kFormBrushKey = u"ZQFormKey";
inline constexpr const WCHAR* kResourceDictionaryContentType =
    u"application/vnd.ms-package.xps-resourcedictionary+xml";
inline constexpr const WCHAR* kColorProfileContentType = u"application/vnd.ms-color.iccprofile";

// The header of a form: the name goes into szFormName when it converts to
// the ANSI code page without a substitute, else into wszFormName; either is
// cut to 63 bytes or characters on a character boundary (an empty name leaves
// both zero). Paper sizes come in 0.01 mm and are stored in 0.1 mm,
// truncated. orientation_index: 0 landscape, 1 portrait, anything else
// neither.
FormFileHeader MakeFormFileHeader(std::u16string_view form_name, int32_t paper_width, int32_t paper_height,
                                  int32_t orientation_index);

// The magic is "VFO3" and the version 2.
bool IsFormFileHeader(const FormFileHeader& header);

// The largest archive a form may hold: a page's fonts, images and
// dictionaries. Larger files are neither written as forms nor read as ones.
inline constexpr uint64_t kFormMaxArchiveBytes = uint64_t(256) << 20;
// A form file of file_bytes whose header is header may be read: the header
// is a form's and the archive behind it at most kFormMaxArchiveBytes.
bool IsReadableFormFile(const FormFileHeader& header, uint64_t file_bytes);

// An archive entry name that is safe to create a part or a file from: not
// empty, relative, with no empty, "." or ".." segment, no backslash and no
// control character.
bool IsSafeFormEntryName(std::u16string_view name);
