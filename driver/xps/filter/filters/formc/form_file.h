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

#include <platform/bstr.h>
#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>
#include <string_view>

struct FormFileHeader {
  unsigned char dwMagic[4];  // "VFO3"
  Le<uint16_t> wVersion;     // 2
  Le<uint16_t> wHeaderSize;  // 224
  unsigned char reserved1[8];
  // The form name in the ANSI code page, or all zero when it needs the wide
  // field.
  char szFormName[64];
  Le<int32_t> nPaperWidth;   // logical paper, 0.1 mm
  Le<int32_t> nPaperHeight;  // 0.1 mm
  Le<uint16_t> wKind;        // always 2; nothing reads it
  Le<uint16_t> wOrientation;  // 1 portrait, 2 landscape, 0 neither
  unsigned char reserved2[4];
  Le<char16_t> wszFormName[64];
};
static_assert(sizeof(FormFileHeader) == 224);
static_assert(offsetof(FormFileHeader, dwMagic) == 0);
static_assert(offsetof(FormFileHeader, wVersion) == 4);
static_assert(offsetof(FormFileHeader, wHeaderSize) == 6);
static_assert(offsetof(FormFileHeader, reserved1) == 8);
static_assert(offsetof(FormFileHeader, szFormName) == 16);
static_assert(offsetof(FormFileHeader, nPaperWidth) == 80);
static_assert(offsetof(FormFileHeader, nPaperHeight) == 84);
static_assert(offsetof(FormFileHeader, wKind) == 88);
static_assert(offsetof(FormFileHeader, wOrientation) == 90);
static_assert(offsetof(FormFileHeader, reserved2) == 92);
static_assert(offsetof(FormFileHeader, wszFormName) == 96);

inline constexpr unsigned char kFormMagic[4] = {'V', 'F', 'O', '3'};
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

// An archive entry name that is safe to create a part or a file from: not
// empty, relative, with no empty, "." or ".." segment, no backslash and no
// control character.
bool IsSafeFormEntryName(std::u16string_view name);
