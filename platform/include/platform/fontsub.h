// The font packager of the system's font-subsetting library ("fontsub.dll",
// answered by the platform library): a subset of a TrueType font that keeps
// only the glyphs a document uses.
//
// What is provided is the straight subset of a glyph list: flags
// TTFCFP_FLAGS_SUBSET | TTFCFP_FLAGS_GLYPHLIST with format TTFCFP_SUBSET.
// The subset keeps the glyph ids of the font (a kept glyph has the index it
// had, so glyph indices written against the whole font stay valid), the
// glyphs the kept ones are built from, and the character mappings of kept
// glyphs; the layout tables go, so no glyph joins the subset because a
// substitution could reach it. Other flags, formats or a collection give an
// error code; the language, platform and encoding only choose how a
// character list would be read and are not used for a glyph list.
#pragma once

#include <platform/types.h>

#include <cstddef>

using CFP_ALLOCPROC = void* (*)(size_t);
using CFP_REALLOCPROC = void* (*)(void*, size_t);
using CFP_FREEPROC = void (*)(void*);

constexpr USHORT TTFCFP_FLAGS_SUBSET = 0x0001;
constexpr USHORT TTFCFP_FLAGS_COMPRESS = 0x0002;
constexpr USHORT TTFCFP_FLAGS_TTC = 0x0004;
constexpr USHORT TTFCFP_FLAGS_GLYPHLIST = 0x0008;

constexpr USHORT TTFCFP_SUBSET = 0;
constexpr USHORT TTFCFP_SUBSET1 = 1;
constexpr USHORT TTFCFP_DELTA = 2;

constexpr USHORT TTFCFP_UNICODE_PLATFORMID = 0;
constexpr USHORT TTFCFP_APPLE_PLATFORMID = 1;
constexpr USHORT TTFCFP_ISO_PLATFORMID = 2;
constexpr USHORT TTFCFP_MS_PLATFORMID = 3;
constexpr USHORT TTFCFP_DONT_CARE = 0xFFFF;

// Results: 0 is success.
constexpr ULONG ERR_GENERIC = 1000;
constexpr ULONG ERR_MEM = 1005;
constexpr ULONG ERR_FORMAT = 1006;
// ERR_PARAMETER0 + n: argument n (counted from 0) is not acceptable.
constexpr ULONG ERR_PARAMETER0 = 1100;

// The subset in a new buffer from allocate (*buffer, its size and the bytes
// written; the caller frees it with its own routine). All three routines must
// be given. Nothing is handed out on failure.
extern "C" ULONG CreateFontPackage(const unsigned char* source, ULONG source_size, unsigned char** buffer,
                                   ULONG* buffer_size, ULONG* bytes_written, USHORT flags, USHORT ttc_index,
                                   USHORT subset_format, USHORT subset_language, USHORT subset_platform,
                                   USHORT subset_encoding, const USHORT* keep_list, USHORT keep_count,
                                   CFP_ALLOCPROC allocate, CFP_REALLOCPROC reallocate, CFP_FREEPROC free_proc,
                                   void* reserved);
using CreateFontPackageProc = decltype(&CreateFontPackage);
