// The script shaper: splitting text into items of one script and direction,
// their visual order, shaping items into glyphs on the font of a context and
// placing them, and the font's OpenType script, language and single-glyph
// substitutions.
//
// Levels come from the bidirectional algorithm (fribidi), scripts from the
// Unicode script property (HarfBuzz); characters of no script of their own
// (spaces, punctuation, digits, marks) join the item around them. Items of a
// complex script are shaped by HarfBuzz with the script's own features; every
// other item (and any item whose script is undefined, 0) is mapped to the
// font's nominal glyphs, one per character, without substitution. Glyphs come
// out in visual order (right to left items reversed); the logical cluster
// array gives for each character the lowest glyph position of its cluster, so
// a right-to-left item's array falls from its first character to its last.
// Short output buffers answer E_OUTOFMEMORY (nothing written that a caller
// should read); a complex item whose script the font has no glyphs for
// answers USP_E_SCRIPT_NOT_IN_FONT.
#pragma once

#include <platform/gdi.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>

using SCRIPT_CACHE = void*;
using OPENTYPE_TAG = ULONG;

constexpr HRESULT USP_E_SCRIPT_NOT_IN_FONT = static_cast<HRESULT>(0x80040200);
// eScript of an item shaped without the script's rules.
constexpr WORD SCRIPT_UNDEFINED = 0;

struct SCRIPT_CONTROL {
  DWORD uDefaultLanguage : 16;
  DWORD fContextDigits : 1;
  DWORD fInvertPreBoundDir : 1;
  DWORD fInvertPostBoundDir : 1;
  DWORD fLinkStringBefore : 1;
  DWORD fLinkStringAfter : 1;
  DWORD fNeutralOverride : 1;
  DWORD fNumericOverride : 1;
  DWORD fLegacyBidiClass : 1;
  DWORD fMergeNeutralItems : 1;
  DWORD fUseStandardBidi : 1;
  DWORD fReserved : 6;
};
static_assert(sizeof(SCRIPT_CONTROL) == 4);

struct SCRIPT_STATE {
  WORD uBidiLevel : 5;
  WORD fOverrideDirection : 1;
  WORD fInhibitSymSwap : 1;
  WORD fCharShape : 1;
  WORD fDigitSubstitute : 1;
  WORD fInhibitLigate : 1;
  WORD fDisplayZWG : 1;
  WORD fArabicNumContext : 1;
  WORD fGcpClusters : 1;
  WORD fReserved : 1;
  WORD fEngineReserved : 2;
};
static_assert(sizeof(SCRIPT_STATE) == 2);

struct SCRIPT_ANALYSIS {
  WORD eScript : 10;
  WORD fRTL : 1;
  WORD fLayoutRTL : 1;
  WORD fLinkBefore : 1;
  WORD fLinkAfter : 1;
  WORD fLogicalOrder : 1;
  WORD fNoGlyphIndex : 1;
  SCRIPT_STATE s;
};
static_assert(sizeof(SCRIPT_ANALYSIS) == 4);

struct SCRIPT_ITEM {
  int iCharPos;
  SCRIPT_ANALYSIS a;
};
static_assert(sizeof(SCRIPT_ITEM) == 8 && offsetof(SCRIPT_ITEM, a) == 4);

struct SCRIPT_VISATTR {
  WORD uJustification : 4;
  WORD fClusterStart : 1;
  WORD fDiacritic : 1;
  WORD fZeroWidth : 1;
  WORD fReserved : 1;
  WORD fShapeReserved : 8;
};
static_assert(sizeof(SCRIPT_VISATTR) == 2);

struct GOFFSET {
  LONG du;
  LONG dv;
};
static_assert(sizeof(GOFFSET) == 8);

struct SCRIPT_PROPERTIES {
  DWORD langid : 16;
  DWORD fNumeric : 1;
  DWORD fComplex : 1;
  DWORD fNeedsWordBreaking : 1;
  DWORD fNeedsCaretInfo : 1;
  DWORD bCharSet : 8;
  DWORD fControl : 1;
  DWORD fPrivateUseArea : 1;
  DWORD fNeedsCharacterJustify : 1;
  DWORD fInvalidGlyph : 1;
  DWORD fInvalidLogAttr : 1;
  DWORD fCDM : 1;
  DWORD fAmbiguousCharSet : 1;
  DWORD fClusterSizeVaries : 1;
  DWORD fRejectInvalid : 1;
};
static_assert(sizeof(SCRIPT_PROPERTIES) == 8);

struct SCRIPT_FONTPROPERTIES {
  int cBytes;
  WORD wgBlank;
  WORD wgDefault;
  WORD wgInvalid;
  WORD wgKashida;
  int iKashidaWidth;
};
static_assert(sizeof(SCRIPT_FONTPROPERTIES) == 16);

// cMaxItems counts the closing item (whose iCharPos is cInChars): at least 2.
HRESULT ScriptItemize(const WCHAR* pwcInChars, int cInChars, int cMaxItems, const SCRIPT_CONTROL* psControl,
                      const SCRIPT_STATE* psState, SCRIPT_ITEM* pItems, int* pcItems);
// The table of every eScript value's properties (index = eScript).
HRESULT ScriptGetProperties(const SCRIPT_PROPERTIES*** ppSp, int* piNumScripts);
// Visual order of runs of the given levels (either output may be null).
HRESULT ScriptLayout(int cRuns, const BYTE* pbLevel, int* piVisualToLogical, int* piLogicalToVisual);
// The font is that of hdc; hdc may be null once the cache holds the font.
HRESULT ScriptShape(HDC hdc, SCRIPT_CACHE* psc, const WCHAR* pwcChars, int cChars, int cMaxGlyphs,
                    SCRIPT_ANALYSIS* psa, WORD* pwOutGlyphs, WORD* pwLogClust, SCRIPT_VISATTR* psva, int* pcGlyphs);
// Advances and offsets in the context's pixels; pABC (optional) sums them.
HRESULT ScriptPlace(HDC hdc, SCRIPT_CACHE* psc, const WORD* pwGlyphs, int cGlyphs, const SCRIPT_VISATTR* psva,
                    SCRIPT_ANALYSIS* psa, int* piAdvance, GOFFSET* pGoffset, ABC* pABC);
// cBytes must be sizeof(SCRIPT_FONTPROPERTIES).
HRESULT ScriptGetFontProperties(HDC hdc, SCRIPT_CACHE* psc, SCRIPT_FONTPROPERTIES* sfp);
// The script tags of the font's substitution and positioning tables; the
// language tags of one of its scripts. *pcTags is the count found, also when
// the buffer is short (E_OUTOFMEMORY).
HRESULT ScriptGetFontScriptTags(HDC hdc, SCRIPT_CACHE* psc, SCRIPT_ANALYSIS* psa, int cMaxTags,
                                OPENTYPE_TAG* pScriptTags, int* pcTags);
HRESULT ScriptGetFontLanguageTags(HDC hdc, SCRIPT_CACHE* psc, SCRIPT_ANALYSIS* psa, OPENTYPE_TAG tagScript,
                                  int cMaxTags, OPENTYPE_TAG* pLangsysTags, int* pcTags);
// The glyph that the feature's single substitutions make of wGlyphId under
// the script and language (the glyph itself when none applies); lParameter
// picks an alternate (1 the first) of alternate substitutions.
HRESULT ScriptSubstituteSingleGlyph(HDC hdc, SCRIPT_CACHE* psc, SCRIPT_ANALYSIS* psa, OPENTYPE_TAG tagScript,
                                    OPENTYPE_TAG tagLangSys, OPENTYPE_TAG tagFeature, LONG lParameter,
                                    WORD wGlyphId, WORD* pwOutGlyphId);
HRESULT ScriptFreeCache(SCRIPT_CACHE* psc);
