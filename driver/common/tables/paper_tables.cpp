/*
 * Turns the "PaperSize", "OutPaperSize" and "MediaType" sections into row tables of ModelInfo. The
 * walk, the allocation and the final store belong to load_table; the callbacks here turn one entry
 * into one row, and an error from a callback gives up the whole table. What "UserPaper" says is
 * held back during the paper walk and reaches ModelInfo after the table is stored.
 * ReadDefaultPaperSize goes back to the model data and needs no loaded table, while ModelPapers
 * looks only at the stored one.
 */
#include <common/tables/paper_tables.h>

#include <common/tables/model_info.h>
#include <common/tables/table_loader.h>

#include <cstring>

namespace {

using table_loader::copy_text;
using table_loader::load_table;
using table_loader::read_names;
using table_loader::set_display;

// What the "UserPaper" entry gives ModelInfo, taken over only once the whole
// table could be read.
struct UserPaper {
  // The initialiser in LoadPaperTable fills these by position, so their order must stay low before
  // high and width before length.
  int32_t width_low = 0, width_high = 0, length_low = 0, length_high = 0;
  std::optional<RECT> margin;
  std::optional<VpdPaperEntry> blocks;  // its blocks C and D, each when its flag is set
};

// Both dimensions are deduced from both arguments, so a row field and an entry field of different
// shape do not compile.
template <size_t Rows, size_t Cols>
void copy_block(int32_t (&to)[Rows][Cols], const Le<int32_t> (&from)[Rows][Cols]) {
  for (size_t r = 0; r < Rows; ++r)
    for (size_t c = 0; c < Cols; ++c) to[r][c] = from[r][c];
}
template <size_t N>
void copy_words(int32_t (&to)[N], const Le<int32_t> (&from)[N]) {
  for (size_t i = 0; i < N; ++i) to[i] = from[i];
}

// RECT takes its values as left, top, right, bottom, so nMargin must hold them in that order.
RECT margin_of(const VpdPaperEntry& e) {
  return RECT{e.nMargin[0], e.nMargin[1], e.nMargin[2], e.nMargin[3]};
}

// Both display names of an entry, each into its field and its copy.
template <class Row>
Status read_displays(const VpdReader& reader, DWORD keyword_at, DWORD display_at, DWORD display2_at, Row& row) {
  if (Status s = read_names(reader, keyword_at, display_at, row); !s) return s;
  // The copy takes the field as read_names has just left it, cut and ended with a NUL, so it must
  // come after that call.
  std::memcpy(row.szDisplayCopy, row.szDisplay, sizeof row.szDisplay);
  // An offset of 0 or a text that is not found gives an empty second name and the entry stays
  // good; another read error rejects the entry and with it the table.
  auto second = table_loader::read_display(reader, display2_at);
  if (!second) return second.error();
  set_display(row.szDisplay2, *second);
  std::memcpy(row.szDisplay2Copy, row.szDisplay2, sizeof row.szDisplay2);
  return {};
}

}  // namespace

void LoadPaperTable(const VpdReader& reader, ModelInfo* info) {
  // Filled by the callback, perhaps before a later entry turns out to be unreadable; that is why
  // nothing is written to info inside the walk.
  std::optional<UserPaper> user;
  const bool loaded = load_table<PaperInfo>(
      reader, info, "PaperSize", &ModelInfo::pPaperInfo, true, [&](PaperInfo& row, DWORD at, size_t) -> Status {
        auto entry = VPD_ReadRecord<VpdPaperEntry>(reader, at);
        if (!entry) return entry.error();
        const VpdPaperEntry& e = *entry;
        if (Status s = read_displays(reader, e.dwKeyword, e.dwDisplay, e.dwDisplay2, row); !s) return s;
        row.head.nValue = e.nPaperId;
        row.head.wIconId = kOptionIconId;
        copy_text(row.szText, e.szText);
        row.nWidth = e.nWidth;
        row.nLength = e.nLength;
        row.bBlockA = e.bBlockA;
        copy_block(row.BlockA, e.BlockA);
        row.bPairB = e.bPairB;
        row.nPairB1 = e.PairB[0];
        row.nPairB2 = e.PairB[1];
        row.bMargins = e.bMargins;
        row.bBlockC = e.bBlockC;
        row.bBlockD = e.bBlockD;
        // Rows start zeroed, so a cleared flag leaves the margin, BlockC or BlockD at 0 whatever
        // the entry holds. BlockA and the B pair are copied regardless of their flags.
        if (row.bMargins) row.rcMargin = margin_of(e);
        if (row.bBlockC) copy_block(row.BlockC, e.BlockC);
        if (row.bBlockD) copy_words(row.BlockD, e.BlockD);
        row.bFeedFlag = e.bFeed;
        row.nFeed2 = e.nFeed2;
        copy_text(row.szRelatedPaper, e.szRelatedPaper);
        row.nRelated1 = e.nRelated[0];
        row.nRelated2 = e.nRelated[1];
        row.nRelated3 = e.nRelated[2];
        copy_text(row.szRelatedText, e.szRelatedText);
        // A related paper counts only when the entry names it completely.
        row.bRelatedPaper = row.szRelatedPaper[0] != '\0' && row.nRelated1 != 0 && row.nRelated2 != 0 &&
                            row.nRelated3 != 0 && row.szRelatedText[0] != '\0';
        // Compares the keyword that read_displays has already put into the row. If several entries
        // match, the last one replaces the earlier values as a whole.
        if (keyword_equals(row.head.szKeyword, "UserPaper")) {
          UserPaper u{e.nWidth, e.nMaxWidth, e.nLength, e.nMaxLength, {}, {}};
          if (e.bMargins) u.margin = margin_of(e);
          // The entry is copied because e refers to a local of this callback, which is gone when
          // the blocks are used after the walk.
          if (e.bBlockC || e.bBlockD) u.blocks = e;
          user = u;
        }
        return {};
      });
  // Without a stored table or a "UserPaper" entry, the user paper fields of info keep their
  // earlier values.
  if (!loaded || !user) return;
  info->nUserPaperWidthLow = user->width_low;
  info->nUserPaperWidthHigh = user->width_high;
  info->nUserPaperLengthLow = user->length_low;
  info->nUserPaperLengthHigh = user->length_high;
  // The limits above are overwritten in any case, but the margin and each block only when the
  // entry's own flag is set; otherwise info keeps what it had.
  if (user->margin) info->rcUserPaperMargin = *user->margin;
  if (user->blocks && user->blocks->bBlockC) copy_block(info->UserPaperExtra, user->blocks->BlockC);
  if (user->blocks && user->blocks->bBlockD) copy_words(info->UserPaperExtra2, user->blocks->BlockD);
}

void LoadOutPaperTable(const VpdReader& reader, ModelInfo* info) {
  load_table<OutPaperInfo>(reader, info, "OutPaperSize", &ModelInfo::pOutPaperSize, true,
                           [&](OutPaperInfo& row, DWORD at, size_t) -> Status {
                             auto entry = VPD_ReadPaperSizeEntry(reader, at);
                             if (!entry) return entry.error();
                             const VpdOutPaperEntry& e = *entry;
                             if (Status s = read_displays(reader, e.dwKeyword, e.dwDisplay, e.dwDisplay2, row); !s)
                               return s;
                             row.head.nValue = e.nPaperId;
                             row.head.wIconId = kOptionIconId;
                             row.nOut1 = e.nOut1;
                             row.nOut2 = e.nOut2;
                             return {};
                           });
}

void LoadMediaTypeTable(const VpdReader& reader, ModelInfo* info) {
  // Tray entries supply both the number and the text; the loader copies the text because
  // OptionTextItem has a szText field.
  table_loader::load_option_table<OptionTextItem, VpdTrayEntry>(reader, info, "MediaType", &ModelInfo::pMediaType,
                                                                kOptionIconId, true);
}

std::optional<DefaultPaper> ReadDefaultPaperSize(const VpdReader& reader, const ModelInfo*,
                                                 std::optional<std::string_view> keyword) {
  auto found = vpd_find_section(reader, "PaperSize");
  if (!found || !*found) return std::nullopt;
  const VpdSection& section = **found;
  // The result holds its own copy of the entry, so it stays valid after the local entry is gone.
  auto take = [](const VpdPaperEntry& e) { return DefaultPaper{e.nPaperId, e}; };
  if (keyword) {
    // A request of 130 characters is compared by its first 127; a shorter one is used whole.
    const std::string_view wanted = keyword->substr(0, 127);
    auto offsets = vpd_item_offsets(reader, section, VpdWalk::Index);
    if (!offsets) return std::nullopt;
    for (DWORD at : *offsets) {
      auto entry = VPD_ReadRecord<VpdPaperEntry>(reader, at);
      // An unreadable entry ends the search with no result instead of falling back to the default.
      // A match that stands before it is still found, since the loop returns at the first match.
      if (!entry) return std::nullopt;
      auto name = VPD_ReadStringA(reader, entry->dwKeyword);
      if (!name) return std::nullopt;
      if (platform::iequals_ascii(*name, wanted)) return take(*entry);
    }
  }
  // A section without a default entry has nothing to offer: reading "the
  // default" at offset 0 would take the file header for a paper.
  if (section.info.dwDefaultItem == 0) return std::nullopt;
  auto entry = VPD_ReadRecord<VpdPaperEntry>(reader, section.info.dwDefaultItem);
  if (!entry) return std::nullopt;
  return take(*entry);
}

// The span points into the model's own table, so it must not be used after pPaperInfo is replaced
// or the model is gone.
std::span<const PaperInfo> ModelPapers(const ModelInfo* model) {
  if (!model) return {};
  const std::span<const PaperInfo> rows = table_rows(model->pPaperInfo.get());
  // Counts the leading rows with an id: for ids 5, 9, 0, 3 the result is the first two rows, and
  // the 3 is not reached.
  size_t n = 0;
  while (n < rows.size() && rows[n].head.nValue != 0) ++n;
  return rows.first(n);
}
