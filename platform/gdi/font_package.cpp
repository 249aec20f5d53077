// CreateFontPackage of the font-subsetting library, over HarfBuzz's
// subsetter.
#include <platform/fontsub.h>

#include <hb-subset.h>
#include <hb.h>

#include <cstring>
#include <memory>

namespace {

// Cuts a TrueType or OpenType font down to a list of glyphs and hands the result back in memory
// from the caller's allocator. CreateFontPackage checks its arguments, wraps the source in a
// HarfBuzz blob and face, fills a subset input with the glyphs to keep and the tables to drop, and
// copies out the new font. The Hb pointer types release the HarfBuzz objects on each return path.
template <class T, void (*Destroy)(T*)>
struct HbDeleter {
  void operator()(T* p) const { Destroy(p); }
};
template <class T, void (*Destroy)(T*)>
using HbPtr = std::unique_ptr<T, HbDeleter<T, Destroy>>;
using HbBlob = HbPtr<hb_blob_t, hb_blob_destroy>;
using HbFace = HbPtr<hb_face_t, hb_face_destroy>;
using HbInput = HbPtr<hb_subset_input_t, hb_subset_input_destroy>;

// The number is the argument's position counted from 0, so a missing allocate, the fourteenth
// argument, reports 13.
constexpr ULONG parameter_error(int n) { return ERR_PARAMETER0 + static_cast<ULONG>(n); }

bool is_collection(const unsigned char* source, ULONG size) {
  return size >= 4 && std::memcmp(source, "ttcf", 4) == 0;
}

}  // namespace

extern "C" ULONG CreateFontPackage(const unsigned char* source, ULONG source_size, unsigned char** buffer,
                                   ULONG* buffer_size, ULONG* bytes_written, USHORT flags, USHORT ttc_index,
                                   USHORT subset_format, USHORT, USHORT, USHORT, const USHORT* keep_list,
                                   USHORT keep_count, CFP_ALLOCPROC allocate, CFP_REALLOCPROC reallocate,
                                   CFP_FREEPROC free_proc, void*) {
  if (!source) return parameter_error(0);
  if (source_size == 0) return parameter_error(1);
  if (!buffer) return parameter_error(2);
  if (!buffer_size) return parameter_error(3);
  if (!bytes_written) return parameter_error(4);
  if (flags != (TTFCFP_FLAGS_SUBSET | TTFCFP_FLAGS_GLYPHLIST)) return parameter_error(5);
  if (ttc_index != 0) return parameter_error(6);
  if (subset_format != TTFCFP_SUBSET) return parameter_error(7);
  if (!keep_list && keep_count > 0) return parameter_error(11);
  if (!allocate) return parameter_error(13);
  if (!reallocate) return parameter_error(14);
  if (!free_proc) return parameter_error(15);
  *buffer = nullptr;
  *buffer_size = 0;
  *bytes_written = 0;
  // A collection is packaged only when asked for with its own flag.
  if (is_collection(source, source_size)) return ERR_FORMAT;

  // The blob borrows the caller's bytes without copying and has no release callback, so source
  // must stay unchanged until the call returns.
  HbBlob blob(hb_blob_create_or_fail(reinterpret_cast<const char*>(source), source_size, HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr));
  if (!blob) return ERR_MEM;
  HbFace face(hb_face_create(blob.get(), 0));
  const unsigned glyph_count = hb_face_get_glyph_count(face.get());
  // HarfBuzz gives an empty face for data it cannot read, so a count of zero is how a bad font
  // shows up here.
  if (glyph_count == 0) return ERR_FORMAT;

  HbInput input(hb_subset_input_create_or_fail());
  if (!input) return ERR_MEM;
  // The set belongs to the input and must not be destroyed separately. Ids at or beyond the glyph
  // count are skipped without an error.
  hb_set_t* glyphs = hb_subset_input_set(input.get(), HB_SUBSET_SETS_GLYPH_INDEX);
  for (USHORT i = 0; i < keep_count; ++i)
    if (keep_list[i] < glyph_count) hb_set_add(glyphs, keep_list[i]);
  // The subsetter keeps the character mappings of the glyphs it keeps.
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GSUB", "GPOS", "GDEF", "morx", "mort", "kerx"})
    hb_set_add(dropped, hb_tag_from_string(tag, 4));
  // Kept glyphs retain their numbers, so text already stored as glyph ids still fits the subset.
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);

  HbFace subset(hb_subset_or_fail(face.get(), input.get()));
  if (!subset) return ERR_GENERIC;
  HbBlob bytes(hb_face_reference_blob(subset.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(bytes.get(), &length);
  if (!data || length == 0) return ERR_GENERIC;
  // The copy is needed because data dies with bytes. The outputs are set after it succeeds; until
  // then they stay null and zero.
  auto* out = static_cast<unsigned char*>(allocate(length));
  if (!out) return ERR_MEM;
  std::memcpy(out, data, length);
  *buffer = out;
  *buffer_size = length;
  *bytes_written = length;
  return 0;
}
