// The paper picture drawn: the sheet's overrides put into its record for the
// drawing, the composed steps carried out on an off-screen bitmap, and the
// paper names the label shows.
#include "paper_preview.h"

#include "preview_pane.h"
#include "resource_libraries.h"
#include "uiproc_tables.h"

#include <platform/gdi.h>
#include <platform/resource_id.h>
#include <platform/resources.h>

#include <algorithm>
#include <map>

namespace {

// Stops at the first zero or at capacity, so a name that fills its fixed table field without a
// terminator is not read past its end.
std::u16string fixed_name(const char16_t* text, size_t capacity) {
  std::u16string out;
  for (size_t i = 0; i < capacity && text[i]; ++i) out.push_back(text[i]);
  return out;
}

// An override that is not set leaves the record's value as it is. The second overload serves the
// little-endian fields; size overrides have their own below.
template <class T>
void put(T& field, const PreviewOverride& o) {
  if (o.bSet) field = static_cast<T>(o.nValue);
}
template <class T>
void put(Le<T>& field, const PreviewOverride& o) {
  if (o.bSet) field.set(static_cast<T>(o.nValue));
}
// One flag governs both sides, so width and height change together. Each is cast to the type its
// own field returns.
template <class S>
void put(S& field, const PreviewSizeOverride& o) {
  if (!o.bSet) return;
  field.cx.set(static_cast<decltype(field.cx.get())>(o.cx));
  field.cy.set(static_cast<decltype(field.cy.get())>(o.cy));
}

// A null table gives an empty span whatever count says, so the lookups need no null check.
std::span<const PaperListRow> paper_list(void* rows, DWORD count) {
  return rows ? std::span<const PaperListRow>(static_cast<const PaperListRow*>(rows), count)
              : std::span<const PaperListRow>{};
}

// The library's pictures, loaded once per drawing.
class PictureCache {
 public:
  // A failed load is stored too, as a null handle, so a missing picture is tried once per drawing.
  // The cache keeps ownership: the handle is valid while the cache lives.
  HBITMAP get(int id) {
    auto it = bitmaps_.find(id);
    if (it == bitmaps_.end()) {
      HMODULE images = imageres_module();
      it = bitmaps_.emplace(id, UniqueHBitmap(images ? LoadBitmapW(images, MAKEINTRESOURCEW(id)) : nullptr)).first;
    }
    return it->second.get();
  }
  // The composer asks this before it places a picture; nullopt makes it leave the picture out.
  std::optional<SIZE> size(int id) {
    HBITMAP b = get(id);
    BITMAP info{};
    if (!b || !GetObjectW(b, sizeof info, &info)) return std::nullopt;
    return SIZE{info.bmWidth, info.bmHeight};
  }

 private:
  std::map<int, UniqueHBitmap> bitmaps_;
};

UniqueHFont label_font(HDC dc) {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // 9 points in device pixels, for example 9 * 96 / 72 = 12 at 96 dpi. The minus sign asks for
  // that character height rather than cell height.
  font.lfHeight = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
  font.lfWeight = 700;
  return UniqueHFont(CreateFontIndirectW(&font));
}

// The angle is given as both escapement and orientation, so the glyphs turn along with the line.
UniqueHFont watermark_font(HDC dc, int points, int escapement) {
  return UniqueHFont(CreateFontW(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, escapement, escapement,
                                 FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Times New Roman"));
}

}  // namespace

// The copy is taken in the initialiser list, before the first put changes the record.
PreviewOverrideScope::PreviewOverrideScope(OEMDEV& record, const PreviewOverrides& o)
    : record_(record), saved_(record) {
  put(record.nOrientation, o.nOrientation);
  put(record.nPaperSize, o.nPaperSize);
  put(record.nOutPaperSize, o.nOutPaperSize);
  put(record.bNup, o.bNup);
  put(record.nNup, o.nNup);
  put(record.bLayout, o.bLayout);
  put(record.nLayoutMode, o.nLayoutMode);
  put(record.nDuplex, o.nDuplex);
  put(record.nBinding, o.nBinding);
  put(record.bStaple, o.bStaple);
  put(record.nStapleMode, o.nStapleMode);
  put(record.bPunch, o.bPunch);
  put(record.nPunchNum, o.nPunchNum);
  put(record.sizInUserDefPaperMM, o.sizInUserDefPaperMM);
  put(record.sizInUserDefPaperIN, o.sizInUserDefPaperIN);
  put(record.sizOutUserDefPaperMM, o.sizOutUserDefPaperMM);
  put(record.sizOutUserDefPaperIN, o.sizOutUserDefPaperIN);
  put(record.nPageLayout, o.nPageLayout);
}

// Restores the whole record, so anything else written to it while the scope lives is undone as
// well.
PreviewOverrideScope::~PreviewOverrideScope() { record_ = saved_; }

std::u16string PaperDisplayName(int paper, std::span<const PaperListRow> in_papers, const ModelInfo* model,
                                const OEMDEV& record, int kind, BYTE* unit) {
  if (unit) *unit = 0;
  // Ids 512 to 522 and ids with bit 0x1000 are named by the sheet's paper list, the others by the
  // model's tables.
  if ((paper >= 512 && paper <= 522) || (paper & 0x1000)) {
    for (const PaperListRow& row : in_papers) {
      // A row with id 0 and no keyword ends the list, even when the span is longer.
      if (row.dwPaperId == 0 && row.item.head.szKeyword[0] == '\0') break;
      if (static_cast<int>(row.dwPaperId) != paper) continue;
      if (unit) *unit = static_cast<BYTE>(row.wUnit);
      return fixed_name(row.item.szDisplay, std::size(row.item.szDisplay));
    }
    return {};
  }
  // Set before the model is checked, so the caller gets the unit even when no name is found.
  if (unit) *unit = kind == 2 || kind == 3 ? record.byUnitOutUserDefPaper : record.byUnitInUserDefPaper;
  if (!model) return {};
  if (kind == 2 || kind == 3) {
    const OutPaperInfo* rows = model->pOutPaperSize.get();
    // A null table skips the loop; otherwise the first row whose name of this kind is empty ends
    // it.
    for (size_t i = 0; rows; ++i) {
      const char16_t* name = kind == 2 ? rows[i].szDisplay : rows[i].szDisplay2;
      if (!name[0]) break;
      if (rows[i].head.nValue == paper) return fixed_name(name, 48);
    }
    return {};
  }
  const PaperInfo* rows = model->pPaperInfo.get();
  for (size_t i = 0; rows; ++i) {
    const char16_t* name = kind == 1 ? rows[i].szDisplay2 : rows[i].szDisplay;
    if (!name[0]) break;
    if (rows[i].head.nValue == paper) return fixed_name(name, 48);
  }
  return {};
}

void GetPaperDispName(int paper, SheetHandle sheet, WCHAR* out, int kind, BYTE* unit) {
  if (!out) return;
  // Cleared first, so every later return leaves an empty string and unit 0.
  out[0] = 0;
  if (unit) *unit = 0;
  const OEMDEV* record = Sheet_GetOEMDev(sheet);
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!record || !work) return;
  const std::u16string name = PaperDisplayName(paper, paper_list(work->pInPaperList, work->cInPaperList),
                                               uiproc_model_info(), *record, kind, unit);
  // 259 characters and the terminator fill the caller's 260; a longer name is cut.
  const size_t n = std::min<size_t>(name.size(), 259);
  std::copy_n(name.begin(), n, out);
  out[n] = 0;
}

void DrawPaperPreview(HDC dc, const RECT* item, SheetHandle sheet) {
  OEMDEV* record = Sheet_GetOEMDev(sheet);
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!dc || !item || !record || !work) return;
  // Must live until the steps are composed, because the composer reads the record through a
  // pointer. As a local object it also restores the record on the early return below.
  const PreviewOverrideScope overrides(*record, work->PreviewOverride);

  const PreviewCanvas canvas(dc, *item);
  if (!canvas) return;
  HDC target = canvas.dc();
  SetStretchBltMode(target, COLORONCOLOR);
  SetBkMode(target, TRANSPARENT);

  PictureCache pictures;
  UniqueHFont label = label_font(target);
  PaperPreviewInput in;
  in.record = record;
  in.model = uiproc_model_info();
  in.in_papers = paper_list(work->pInPaperList, work->cInPaperList);
  in.out_papers = paper_list(work->pOutPaperList, work->cOutPaperList);
  // The steps use the bitmap's own coordinates, starting at 0,0; copy_to moves the finished
  // picture to the item's place.
  in.item = canvas.whole();
  in.logpixels_y = GetDeviceCaps(target, LOGPIXELSY);
  // Measures with the same fonts the drawing uses, but without rotation: the composer works out
  // the turned position from the flat extent.
  const auto measure = [&](std::u16string_view text, int points) {
    UniqueHFont font = points ? watermark_font(target, points, 0) : UniqueHFont();
    // Declared after the font, so it is destroyed before it.
    SelectedObject selected(target, points ? font.get() : label.get());
    SIZE s{};
    GetTextExtentPoint32W(target, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &s);
    return s;
  };
  const auto steps = ComposePaperPreview(in, [&](int id) { return pictures.size(id); }, measure);

  UniqueMemDC source(CreateCompatibleDC(dc));
  for (const PreviewStep& s : steps) {
    switch (s.kind) {
      case PreviewStepKind::Picture: {
        const auto size = pictures.size(s.image);
        // Leaves the switch, not the loop: a picture that cannot be drawn is skipped and the later
        // steps still run.
        if (!source || !size) break;
        const SIZE part = s.size.cx && s.size.cy ? s.size : *size;
        // Where the mask is black the target is cleared and takes the image's colour; where it is
        // white and the image black, the target stays. The block ends the mask's selection before
        // the image is selected.
        if (s.mask) {
          SelectedObject m(source.get(), pictures.get(s.mask));
          BitBlt(target, s.at.x, s.at.y, part.cx, part.cy, source.get(), 0, 0, SRCAND);
        }
        SelectedObject i(source.get(), pictures.get(s.image));
        BitBlt(target, s.at.x, s.at.y, part.cx, part.cy, source.get(), 0, 0, s.rop);
        break;
      }
      case PreviewStepKind::Text: {
        UniqueHFont font = s.points ? watermark_font(target, s.points, s.escapement) : UniqueHFont();
        SelectedObject selected(target, s.points ? font.get() : label.get());
        SetTextColor(target, s.colour);
        ExtTextOutW(target, s.at.x, s.at.y, ETO_CLIPPED, &s.clip, reinterpret_cast<LPCWSTR>(s.text.c_str()),
                    static_cast<UINT>(s.text.size()), nullptr);
        break;
      }
      case PreviewStepKind::Triangle: {
        UniqueHBrush brush(CreateSolidBrush(s.colour));
        // The outline takes the fill's colour, so the arrow has no visible border.
        UniqueHPen pen(CreatePen(PS_SOLID, 1, s.colour));
        SelectedObject b(target, brush.get());
        SelectedObject p(target, pen.get());
        Polygon(target, s.triangle, 3);
        break;
      }
    }
  }
  const RECT whole = canvas.whole();
  // The frame comes after the steps so that no layer covers it, and before the single copy to the
  // screen.
  DrawPreviewFrame(target, &whole);
  canvas.copy_to(dc, *item);
}
