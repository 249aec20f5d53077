// The paper picture of a document page's preview control: a sheet of the
// right shape with a sketch of its content, the marks of the layout and
// finishing settings, a watermark sketch and the size label. What goes where
// is composed apart from the drawing, as a list of steps, so it can be
// checked without pixels; PaintPaperPreview only carries the steps out.
#pragma once

#include "paper_lists.h"
#include "uiproc_sheet.h"

#include <common/records/oemdev_record.h>
#include <common/tables/model_info.h>

#include <platform/gdi.h>
#include <platform/types.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PreviewStepKind : BYTE {
  Picture,   // image (and mask) from imageres
  Text,      // a watermark or label text
  Triangle,  // the label's filled arrow
};

// One step of the picture. A picture with a mask is drawn mask SRCAND, then
// image with rop (SRCINVERT); one without a mask with rop alone (SRCAND for
// line pictures, SRCCOPY for content sketches). size, when not zero, cuts
// the picture to that part (the background tiles at the area's edges).
struct PreviewStep {
  int layer = 0;  // 1 to 14, in drawing order
  PreviewStepKind kind = PreviewStepKind::Picture;
  int image = 0;
  int mask = 0;
  POINT at{};  // top-left corner (text: where the text starts)
  DWORD rop = 0;
  SIZE size{};
  std::u16string text;
  RECT clip{};              // text: the cell it is clipped to
  int points = 0;           // text: watermark font size; 0 the label font
  int escapement = 0;       // text: tenths of a degree, 0..3600
  COLORREF colour = 0;      // text colour
  POINT triangle[3]{};
};

// The sizes of the library's pictures; nullopt for one that does not load
// (its layer is left out).
using PreviewPictureSize = std::function<std::optional<SIZE>(int id)>;
// The extent of a text in the watermark font of that size, or (points 0) in
// the label font.
using PreviewTextSize = std::function<SIZE(std::u16string_view text, int points)>;

// What the picture is composed from. record has the sheet's preview
// overrides applied already.
struct PaperPreviewInput {
  const OEMDEV* record = nullptr;
  const ModelInfo* model = nullptr;
  std::span<const PaperListRow> in_papers;   // the sheet's document papers
  std::span<const PaperListRow> out_papers;  // and output papers
  RECT item{};                               // the control's rectangle
  int logpixels_y = 96;
};

std::vector<PreviewStep> ComposePaperPreview(const PaperPreviewInput& in, const PreviewPictureSize& picture_size,
                                             const PreviewTextSize& text_size);

// Puts the sheet's set preview overrides into its record and takes them out
// again on destruction, whatever path the drawing leaves by.
class PreviewOverrideScope {
 public:
  PreviewOverrideScope(OEMDEV& record, const PreviewOverrides& overrides);
  ~PreviewOverrideScope();
  PreviewOverrideScope(const PreviewOverrideScope&) = delete;
  PreviewOverrideScope& operator=(const PreviewOverrideScope&) = delete;

 private:
  OEMDEV& record_;
  OEMDEV saved_;
};

// Paints the picture of the sheet into dc over item (through an off-screen
// bitmap; nothing when it cannot be made).
// An off-screen picture of an item's size that the preview
// drawings compose on and copy onto the item at once, so the pane never
// shows half a drawing. Empty when the device context cannot make one.
class PreviewCanvas {
 public:
  PreviewCanvas(HDC dc, const RECT& item)
      : width_(item.right - item.left),
        height_(item.bottom - item.top),
        dc_(CreateCompatibleDC(dc)),
        bitmap_(dc_ ? CreateCompatibleBitmap(dc, width_, height_) : nullptr),
        selected_(dc_.get(), bitmap_.get()) {}
  explicit operator bool() const { return dc_ && bitmap_; }
  HDC dc() const { return dc_.get(); }
  RECT whole() const { return {0, 0, width_, height_}; }
  void copy_to(HDC dc, const RECT& item) const {
    BitBlt(dc, item.left, item.top, width_, height_, dc_.get(), 0, 0, SRCCOPY);
  }

 private:
  int width_;
  int height_;
  UniqueMemDC dc_;
  UniqueHBitmap bitmap_;
  SelectedObject selected_;
};

void DrawPaperPreview(HDC dc, const RECT* item, SheetHandle sheet);

// The document and output paper as the size label names them: the display
// name, with the size for user-defined papers, user papers and forms.
struct PaperSizeTexts {
  std::u16string document, output;
};
PaperSizeTexts ComposePaperSizeTexts(const PaperPreviewInput& in);

// numerator / denominator (1, 10, 100 or 1000) as "%d", then "." and the
// fraction digits without trailing zeros when any remain.
void FormatRatioDecimal(int numerator, int denominator, WCHAR* out /* 64 */);
// The paper's display name of that kind (1 the document paper, 3 the output
// paper of the size label; 2 the output table's first name; others the
// paper's display name) and, when unit is given, the unit it is sized in
// (0 millimetres, other inches).
void GetPaperDispName(int paper, SheetHandle sheet, WCHAR* out /* 260 */, int kind, BYTE* unit);
// The same on given lists, model and record.
std::u16string PaperDisplayName(int paper, std::span<const PaperListRow> in_papers, const ModelInfo* model,
                                const OEMDEV& record, int kind, BYTE* unit);

// The sine and cosine of (e + 5) tenths of a degree times 1000, truncated and
// limited to -999..999, for e in 0..3600; e outside is brought into range.
int PreviewSin(int e);
int PreviewCos(int e);
