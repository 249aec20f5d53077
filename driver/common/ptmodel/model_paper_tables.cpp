// The paper records of the model data object: every paper and output paper
// at 600 dpi and at the model's second resolution, the half papers and the
// paper code pairs, and the size ScoredProperties of the paper options.
#include <common/ptmodel/model_data.h>
#include <common/ptmodel/model_data_reads.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Sizes come from the model data file; arithmetic on them is done wide and
// held to 32 bits, so a damaged number gives a useless size but no overflow.

// The fields of a paper entry that the records use. Output paper entries
// share the layout up to offset 300.
struct PaperMetrics {
  // metrics() fills this struct by position, so a field added, removed or moved here needs the
  // same change in its list of offsets. Two int32_t fields that trade places still compile and
  // only show up as wrong sizes.
  int32_t width, height;             // 0.1 mm
  bool dots_given;                   // the two pairs of dot sizes below
  int32_t width_dots, height_dots;   // at 600 dpi
  int32_t resolution2;               // of the second pair
  int32_t width_dots2, height_dots2;
  int32_t margin_tenths;             // 0.1 mm
  int32_t margin_resolution, margin_dots;
  int32_t margin_resolution2, margin_dots2;
  int32_t margin_points;
  int32_t tenths_given, dots_margin_given, points_given;
};

// The highest offset read is 296, so the entry must hold at least 300 bytes. That is also why
// output paper entries, which share the layout only that far, can pass through here.
PaperMetrics metrics(std::span<const std::byte> entry) {
  auto v = [&](size_t at) { return entry_int(entry, at); };
  return {v(24),  v(28),  v(40) != 0, v(48),  v(52),  v(56),  v(60),  v(64),
          v(136), v(152), v(156),     v(172), v(176), v(272), v(288), v(292), v(296)};
}

// The 127 is half of 254, so a size from zero up is rounded to the nearest thousandth: 2100 (210
// mm) gives 2100127 / 254 = 8268.
int32_t thousandths_of_inch(int32_t tenths_mm) { return clamp32((int64_t{tenths_mm} * 1000 + 127) / 254); }

// The margin in dots at 600 dpi and the resolution it was given at.
std::pair<int32_t, int32_t> margin_600(const PaperMetrics& m, bool points_rule, int32_t fallback) {
  // A margin stated in dots wins over one in 0.1 mm, which wins over points. It is returned
  // unscaled with its own resolution, so callers must keep the two together.
  if (m.dots_margin_given && m.margin_dots >= 0) return {m.margin_dots, m.margin_resolution};
  if (m.tenths_given && m.margin_tenths >= 0)
    return {clamp32(int64_t{thousandths_of_inch(m.margin_tenths)} * 600 / 1000), 600};
  // 12 points give 12 * 600 / 72 = 100 dots. Half papers pass points_rule as false and so skip
  // this step.
  if (points_rule && m.points_given && m.margin_points >= 0) return {clamp32(int64_t{m.margin_points} * 600 / 72), 600};
  return {fallback, 600};
}

// Dot sizes computed from the size in 0.1 mm: at 600 dpi, the printable size
// at the margin's own resolution.
void computed_dots(PaperRecord& r, int32_t w, int32_t h, int32_t margin, int32_t resolution) {
  // Both sizes pass through whole thousandths of an inch before the dots are cut down: 2100
  // becomes 8268, then 8268 * 600 / 1000 = 4960 dots.
  const int64_t wi = thousandths_of_inch(w), hi = thousandths_of_inch(h);
  const int64_t t = resolution == 0 ? 600 : resolution;
  r.nWidthDot = clamp32(wi * 600 / 1000);
  r.nHeightDot = clamp32(hi * 600 / 1000);
  // The margin is subtracted in its own resolution, with t standing in as 600 when none was
  // stated. For 2100 with 100 dots at 600 dpi this is 4960 - 200 = 4760.
  r.nPrintableWidthDot = clamp32(wi * t / 1000 - 2 * int64_t{margin});
  r.nPrintableHeightDot = clamp32(hi * t / 1000 - 2 * int64_t{margin});
}

PaperRecord record_600(const std::string& name, const PaperMetrics& m) {
  PaperRecord r;
  r.strName = name;
  const auto [margin, resolution] = margin_600(m, true, 100);
  // Entries hold 0.1 mm and records 0.01 mm, so 2100 is stored as 21000.
  r.nWidth = clamp32(int64_t{m.width} * 10);
  r.nHeight = clamp32(int64_t{m.height} * 10);
  r.nMarginDot = margin;
  r.bValid = 1;
  if (m.dots_given) {
    r.nWidthDot = m.width_dots;
    r.nHeightDot = m.height_dots;
    r.nPrintableWidthDot = clamp32(int64_t{m.width_dots} - 2 * int64_t{margin});
    r.nPrintableHeightDot = clamp32(int64_t{m.height_dots} - 2 * int64_t{margin});
  } else {
    computed_dots(r, m.width, m.height, margin, resolution);
  }
  return r;
}

// The second-resolution record; resolution is the one the sizes are computed at.
PaperRecord record_second(const PaperRecord& at600, const PaperMetrics& m, int32_t resolution) {
  PaperRecord r;
  r.strName = at600.strName;
  r.nWidth = at600.nWidth;
  r.nHeight = at600.nHeight;
  r.nMarginDot = m.margin_dots2;
  // Stated dots are used as they are and resolution then plays no part. Otherwise 21000 at 1200
  // dpi gives 9921 dots.
  r.nWidthDot = m.dots_given ? m.width_dots2 : ConvHmmToDots(r.nWidth, resolution);
  r.nHeightDot = m.dots_given ? m.height_dots2 : ConvHmmToDots(r.nHeight, resolution);
  r.nPrintableWidthDot = clamp32(int64_t{r.nWidthDot} - 2 * int64_t{r.nMarginDot});
  r.nPrintableHeightDot = clamp32(int64_t{r.nHeightDot} - 2 * int64_t{r.nMarginDot});
  r.bValid = at600.bValid;
  return r;
}

bool has_record(const PaperRecordList& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const PaperRecord& r) { return r.strName == name; });
}

const PaperRecord* find_record(const PaperRecordList& list, std::string_view name) {
  // The pointer returned refers into the list and is good only until the list changes; callers
  // copy the record at once.
  for (const auto& r : list)
    if (r.strName == name) return &r;
  return nullptr;
}

}  // namespace

std::vector<ScoredValueItem> PaperSizeItems(const PaperRecord& r) {
  // BuildMediaSizeProperties matches these names against the items an option already has, so a
  // name changed here would stop refreshing that property.
  return {{"Width", r.nWidth},
          {"Height", r.nHeight},
          {"WidthDot", r.nWidthDot},
          {"HeightDot", r.nHeightDot},
          {"MarginDot", r.nMarginDot},
          {"PrintableWidthDot", r.nPrintableWidthDot},
          {"PrintableHeightDot", r.nPrintableHeightDot}};
}

int32_t ConvHmmToDots(int32_t length_hmm, int32_t dpi) {
  if (length_hmm <= 0 || dpi <= 0) return 0;
  // There are 2540 hundredths of a millimetre to an inch. This rounds to nearest, unlike
  // computed_dots: 21000 at 600 dpi is 4960.63 and gives 4961, not 4960.
  const double x = static_cast<double>(int64_t{length_hmm} * dpi) / 2540.0;
  const double whole = std::floor(x);
  return clamp32(static_cast<int64_t>(whole) + (x - whole >= 0.5 ? 1 : 0));
}

void PaperBatch::add(const CModelData& model, bool out_paper, const std::string& keyword,
                     std::span<const std::byte> entry) {
  if (keyword.empty()) return;
  const PaperMetrics m = metrics(entry);
  Pending p;
  p.out_paper = out_paper;
  if (out_paper) {
    // "Out" + a paper's keyword is that paper under another name.
    const size_t out = keyword.find("Out");
    // "OutISOA4" is looked up as "ISOA4"; a keyword that ends in "Out" has no paper name left and
    // is handled as an ordinary entry.
    if (out != std::string::npos && out + 3 < keyword.size()) {
      const std::string paper = keyword.substr(out + 3);
      p.copied = true;
      // Only the model's tables are searched, not pending, so the papers must be committed before
      // the output papers that copy them are added. If neither table has the paper, the pending
      // item stays empty and commit adds nothing.
      if (const PaperRecord* r = find_record(model.vecPaperSize600, paper)) {
        p.at600 = *r;
        p.at600->strName = keyword;
      }
      if (const PaperRecord* r = find_record(model.vecPaperSize1200, paper)) {
        p.at1200 = *r;
        p.at1200->strName = keyword;
      }
      pending.push_back(std::move(p));
      return;
    }
  }
  if (m.width <= 0 || m.height <= 0) {
    // A paper without a size is dropped, but an output paper keeps a record with its name and a
    // margin of 100 dots.
    if (!out_paper) return;
    PaperRecord r;
    r.strName = keyword;
    r.nMarginDot = 100;
    p.at600 = r;
  } else {
    p.at600 = record_600(keyword, m);
  }
  if (out_paper && keyword == "UsePaperSize") {
    // Both branches above set at600, so it can be dereferenced here. This second record takes no
    // dot sizes from the entry, even when the entry states them.
    PaperRecord r = *p.at600;
    r.nWidthDot = r.nHeightDot = r.nPrintableWidthDot = r.nPrintableHeightDot = 0;
    r.nMarginDot = 200;
    p.at1200 = r;
  } else if (m.margin_resolution2 > 0) {
    // Without a margin resolution for the second pair there is no second record. Papers are
    // computed at that resolution, output papers at the one stored with the second dot sizes.
    p.at1200 = record_second(*p.at600, m, out_paper ? m.resolution2 : m.margin_resolution2);
    if (!out_paper) p.at1200->bValid = 1;
  }
  pending.push_back(std::move(p));
}

void PaperBatch::commit(CModelData& model) {
  for (auto& p : pending) {
    PaperRecordList& list600 = p.out_paper ? model.vecOutPaperSize600 : model.vecPaperSize600;
    PaperRecordList& list1200 = p.out_paper ? model.vecOutPaperSize1200 : model.vecPaperSize1200;
    // The check sees records added earlier in this same loop, so the first of two equal names
    // wins. Copied output papers skip it and are appended even when the name is present.
    if (p.at600 && (p.copied || !has_record(list600, p.at600->strName))) list600.push_back(*p.at600);
    if (p.at1200 && (p.copied || !has_record(list1200, p.at1200->strName))) list1200.push_back(*p.at1200);
  }
  pending.clear();
}

HRESULT CModelData::GetPaperTables(const PaperRecordList** papers, const PaperRecordList** out_papers,
                                   const PaperRecordList** half_papers, int32_t dpi) const {
  const PaperRecordList *p, *o, *h;
  if (dpi == 600) {
    p = &vecPaperSize600, o = &vecOutPaperSize600, h = &vecHalfPaperSize600;
  } else if (dpi == 1200) {
    p = &vecPaperSize1200, o = &vecOutPaperSize1200, h = &vecHalfPaperSize1200;
  } else {
    return E_FAIL;
  }
  // An empty table leaves the caller's pointer untouched and the result is still S_OK, so callers
  // should set their pointers to null first. The pointers refer to the model's own lists.
  if (papers && !p->empty()) *papers = p;
  if (out_papers && !o->empty()) *out_papers = o;
  if (half_papers && !h->empty()) *half_papers = h;
  return S_OK;
}

HRESULT CModelData::LoadPaperSizes(ModelOptionList* list) {
  if (!list || !pReader.get()) return E_INVALIDARG;
  try {
    const VpdReader& file = *pReader.get();
    auto section = vpd_find_section(file, "PaperSize");
    if (!section) return section.error().code;
    if (!*section) return S_OK;
    if ((*section)->info.dwIndex.get() == 0) return E_FAIL;
    auto offsets = vpd_item_offsets(file, **section, VpdWalk::Index);
    if (!offsets) return offsets.error().code;

    // Everything is gathered first: a section that cannot be read whole
    // changes neither the caller's list nor the tables.
    struct Half {
      CModelOption option;
      bool user_paper = false;  // the user size gives its half but no code pair
      int32_t code = 0, half_code = 0;
      std::optional<PaperRecord> at600, at1200;
    };
    std::vector<Half> halves;
    std::vector<std::byte> entry(sizeof(VpdPaperEntry));
    for (DWORD at : *offsets) {
      // The one buffer is refilled for each entry, so whatever a Half needs is copied out before
      // the next read.
      if (auto s = VPD_ReadBlock(file, at, entry); !s) return s.error().code;
      auto keyword = read_model_ansi(file, entry_dword(entry, 0));
      if (!keyword) return keyword.error().code;
      Half half;
      int32_t w = 0, h = 0;
      if (*keyword == "UserPaper") {
        half.option = {"UserPaper", entry_text(entry, 312, 128), "", entry_int(entry, 16), 1};
        half.user_paper = true;
        // The long side is halved and the sheet turned: a user size of 2100 x 2970 gives a half of
        // 1485 x 2100.
        w = entry_int(entry, 28) / 2;
        h = entry_int(entry, 24);
      } else if (std::string related = entry_text(entry, 448, 32); !related.empty()) {
        half.option = {std::move(related), entry_text(entry, 492, 128), "", entry_int(entry, 480), 1};
        w = entry_int(entry, 484);
        h = entry_int(entry, 488);
      } else {
        continue;
      }
      half.code = entry_int(entry, 16);
      half.half_code = entry_int(entry, 480);
      // Without a usable size the option is still offered below, but gets no records and no code
      // pair.
      if (w > 0 && h > 0) {
        const PaperMetrics m = metrics(entry);
        // Half sheets are cut from the whole one: only a margin the entry
        // states carries over.
        const auto [margin, resolution] = margin_600(m, false, 0);
        PaperRecord r;
        r.strName = half.option.strName;
        r.nWidth = clamp32(int64_t{w} * 10);
        r.nHeight = clamp32(int64_t{h} * 10);
        r.nMarginDot = margin;
        r.bValid = 1;
        computed_dots(r, w, h, margin, resolution);
        half.at600 = r;
        if (m.margin_dots2 > 0) {
          PaperRecord r2 = r;
          r2.nMarginDot = m.margin_dots2;
          r2.nWidthDot = ConvHmmToDots(r.nWidth, m.margin_resolution2);
          r2.nHeightDot = ConvHmmToDots(r.nHeight, m.margin_resolution2);
          r2.nPrintableWidthDot = clamp32(int64_t{r2.nWidthDot} - 2 * int64_t{r2.nMarginDot});
          r2.nPrintableHeightDot = clamp32(int64_t{r2.nHeightDot} - 2 * int64_t{r2.nMarginDot});
          half.at1200 = r2;
        }
      }
      halves.push_back(std::move(half));
    }

    ModelOptionList added;
    for (auto& half : halves) {
      if (half.at600 && !has_record(vecHalfPaperSize600, half.at600->strName)) {
        vecHalfPaperSize600.push_back(*half.at600);
        // The pair is added only along with a new 600 dpi record, so a half paper whose name is
        // already in the table does not add its codes again.
        if (!half.user_paper) vecPaperCodePairs.push_back({half.code, half.half_code});
      }
      if (half.at1200 && !has_record(vecHalfPaperSize1200, half.at1200->strName))
        vecHalfPaperSize1200.push_back(*half.at1200);
      added.push_back(std::move(half.option));
    }
    // The caller's list is filled by copying before added is moved into the map; the other order
    // would append nothing useful. An entry already in the map is kept.
    list->insert(list->end(), added.begin(), added.end());
    if (!added.empty()) mapOptionLists.emplace("XPS_OutHalfPaperSize", std::move(added));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CModelData::MapPaperCode(int32_t paper_code, int32_t* half_code) const {
  if (!half_code) return E_INVALIDARG;
  // The first pair with the code decides, and on failure *half_code is not written.
  for (const auto& pair : vecPaperCodePairs)
    if (pair.nPaperCode == paper_code) {
      *half_code = pair.nHalfPaperCode;
      return S_OK;
    }
  return E_FAIL;
}

HRESULT BuildMediaSizeProperties(const CModelData* model, FeatureDictionary* features,
                                 OptionPropertyDictionary* properties) {
  if (!model || !features || !properties) return E_INVALIDARG;
  const struct {
    const char* feature;
    const PaperRecordList& records;
  } paper_features[] = {
      {"PageZQdmPaperSize", model->vecPaperSize600},
      {"PageZQdmOutputPaperSize", model->vecOutPaperSize600},
      {"PageZQdmOutputHalfPaperSize", model->vecHalfPaperSize600},
  };
  try {
    for (const auto& [feature, records] : paper_features) {
      auto entry = features->find(feature);
      auto known = properties->find(feature);
      if (entry == features->end() || known == properties->end()) {
        // With the feature or its properties absent there is nothing to merge, so the options are
        // built from the records alone, keyed by record name. emplace leaves properties that
        // already exist as they are.
        ScoredValueMap options;
        for (const auto& r : records) options.emplace(r.strName, PaperSizeItems(r));
        if (!options.empty()) properties->emplace(feature, std::move(options));
        continue;
      }
      for (const auto& r : records) {
        if (!r.bValid) continue;
        const OptionMapEntry* named = nullptr;
        for (const auto& o : entry->second.Options)
          if (o.pszDrvKeyword && r.strName == o.pszDrvKeyword) {
            named = &o;
            break;
          }
        // Records carry the driver keyword while properties are keyed by the option's public name;
        // the keyword serves as key only when no name is found.
        const std::string key = named && named->pszName ? named->pszName : r.strName;
        auto option = known->second.find(key);
        if (option == known->second.end()) {
          // A missing option gets the full set of items. An existing one is refreshed only if a
          // feature option matched, and only in items of the same name, so its other properties
          // survive.
          known->second.emplace(key, PaperSizeItems(r));
        } else if (named) {
          for (auto& item : option->second)
            for (const auto& fresh : PaperSizeItems(r))
              if (item.name == fresh.name) item.value = fresh.value;
        }
      }
    }
    // This runs after the loop because it copies the paper options as the loop has just refreshed
    // them.
    auto tab = features->find("JobZQdmPerPageSettingTabPaperSize");
    auto paper_options = properties->find("PageZQdmPaperSize");
    if (tab != features->end() && paper_options != properties->end()) {
      ScoredValueMap collected;
      for (const auto& o : tab->second.Options) {
        if (!o.pszName) continue;
        auto found = paper_options->second.find(o.pszName);
        if (found != paper_options->second.end() && !found->second.empty()) collected.emplace(o.pszName, found->second);
      }
      if (!collected.empty()) properties->emplace("JobZQdmPerPageSettingTabPaperSize", std::move(collected));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
