// What the paper picture shows and where, layer by layer, as steps. Every
// table lookup is bounded here: the record may come from an imported or
// damaged settings file, so an N-up code, angle or binding value outside what
// the tables know draws the plain case rather than reading past a table.
#include "paper_preview.h"

#include "settings_rules.h"

#include <common/rules/binding_rules.h>

#include <platform/gdi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kBackground = 204;
// Height in pixels kept free for the label at the top of the area; the sheet is centred in what
// remains below it.
constexpr int kLabelBand = 27;

struct Pair {
  int image = 0;
  int mask = 0;
};

constexpr bool in(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

LONG width_of(const RECT& r) { return r.right - r.left; }
LONG height_of(const RECT& r) { return r.bottom - r.top; }
// Integer halves: with an odd width of 5 the centre is 2 pixels from the left.
POINT centre_of(const RECT& r) { return {r.left + width_of(r) / 2, r.top + height_of(r) / 2}; }

// The settings as the picture reads them, with every code the tables index
// brought into the range they know.
struct Facts {
  const OEMDEV& r;
  const ModelInfo* model;
  int stored_orientation = 0;
  int o = 0;      // page orientation, square papers counted as portrait
  int n = 0;      // N-up code 0..5 (posters count 0)
  bool poster = false;
  int poster_index = 0;  // 0..2 for 2 x 2, 3 x 3, 4 x 4
  bool booklet = false;
  bool layout = false;
  int layout_mode = 0;
  // Codes 1 and 3 (2 and 6 pages) do not divide a sheet evenly both ways, so their pages lie
  // across it and the sheet takes the other orientation.
  bool turned = false;
  bool landscape = false;  // the sheet's landscape flag
  bool page_mode = false;
  bool booklet_model = false;
  bool four_bind = false;
  int edge = 0;  // the binding edge E
};

// The code must be 0 to 5, which derive guarantees for Facts::n.
int nup_pages(int n) {
  constexpr int kPages[] = {1, 2, 4, 6, 9, 16};
  return kPages[n];
}

Facts derive(const OEMDEV& r, const ModelInfo* model) {
  Facts f{r, model};
  // Kept beside o because the two-colour mark is placed by the record's own orientation, without
  // the correction for square papers.
  f.stored_orientation = r.nOrientation;
  f.o = r.nOrientation;
  // Paper 256 takes its size from the user-defined fields, so those are compared as well.
  const bool square = r.sizPaper.cx.get() == r.sizPaper.cy.get() ||
                      (r.nPaperSize.get() == 256 && r.sizInUserDefPaperMM.cx.get() == r.sizInUserDefPaperMM.cy.get());
  if (square) f.o = 1;
  // Code 8, for instance, is a poster with index 1 (3 x 3). A code outside 1 to 5 and 7 to 9
  // leaves n at 0 and poster false, which draws one plain page.
  const int code = r.bNup ? r.nNup : 0;
  if (code >= 7 && code <= 9) {
    f.poster = true;
    f.poster_index = code - 7;
  } else if (code >= 1 && code <= 5) {
    f.n = code;
  }
  f.booklet = r.nDuplex == 3 || r.nDuplex == 4;
  // A layout mode above 5 switches the layout off rather than reaching the picture choices.
  f.layout = r.bLayout && r.nLayoutMode <= 5;
  f.layout_mode = r.nLayoutMode;
  f.turned = f.n == 1 || f.n == 3;
  f.booklet_model = model && model->fsBookletPrint;
  f.four_bind = model && model->fsBindingEdge;
  // Uses the corrected orientation, so it has to come after the square test.
  f.edge = GetBindingEdge(model, f.o, r);
  return f;
}

// The inset is the part of the picture along each edge that is not paper. Taking it off the
// picture's rectangle gives the content area the later layers are placed in.
struct Sheet {
  Pair picture;
  RECT inset{};
  bool landscape = false;
};

// Booklet is tested before poster, poster before layout, and plain pages come last. A booklet or
// plain page with an orientation other than 1 or 2 gets no picture.
Sheet choose_sheet(const Facts& f) {
  const Sheet portrait{{213, 214}, {0, 0, 4, 4}, false};
  const Sheet landscape{{215, 216}, {0, 0, 4, 4}, true};
  Sheet s;
  if (f.booklet) {
    // A booklet sheet holds two pages, so portrait pages lie side by side on a landscape sheet.
    // With a turned N-up code the pages turn once more and the sheet is portrait.
    if (f.o == 1) s = f.turned ? portrait : landscape;
    else if (f.o == 2) s = f.turned ? landscape : portrait;
  } else if (f.poster) {
    const bool lines = f.r.nPosterMarginLine != 0;
    // Each poster size has its own image and mask pair, two ids apart: a landscape 3 x 3 poster
    // with margin lines uses 530 + 2 = 532 and mask 531.
    const int i = f.poster_index;
    if (f.o != 1)
      s = {lines ? Pair{530 + 2 * i, 529 + 2 * i} : Pair{9977 + 2 * i, 9976 + 2 * i}, {0, 0, 4, 4}, true};
    else
      s = {lines ? Pair{536 + 2 * i, 535 + 2 * i} : Pair{9983 + 2 * i, 9982 + 2 * i}, {0, 0, 4, 4}, false};
    // Returns before the bMusenToji pictures below, which therefore do not replace a poster sheet.
    return s;
  } else if (f.layout) {
    // The reverse of the plain choice below, since a layout puts two halves on one sheet.
    s = (f.o == 1 && f.turned) || (f.o != 1 && !f.turned) ? portrait : landscape;
  } else if (f.o == 1) {
    s = f.turned ? landscape : portrait;
  } else if (f.o == 2) {
    s = f.turned ? portrait : landscape;
  }
  // Replaces the chosen sheet with a picture that has wider insets, 30 pixels at the bottom in
  // portrait and at the right in landscape. Binding 10 is known in portrait alone and 11 in
  // landscape alone; a value without a picture empties the pair, and the sheet is not drawn.
  if (f.r.bMusenToji && s.picture.image) {
    const int b = f.r.nBinding;
    if (!s.landscape) {
      if (in(b, {1, 3, 5, 7, 16})) s.picture = {9974, 9975}, s.inset = {0, 0, 10, 30};
      else if (in(b, {0, 2, 4, 6, 10, 14, 15, 17})) s.picture = {9972, 9973}, s.inset = {0, 0, 0, 30};
      else s.picture = {}, s.inset = {};
    } else {
      if (b <= 7 || b == 11 || (b >= 14 && b <= 17)) s.picture = {9968, 9969}, s.inset = {0, 0, 30, 0};
      else s.picture = {}, s.inset = {};
    }
  }
  return s;
}

// Collects the steps of one picture. The layers share state: sheet() sets landscape_, page_mode_,
// sheet_ and content_, and frame_and_borders() sets frame_, which the numbers and the watermark
// need. The input and both callbacks are held by reference and must outlive the object.
class Composer {
 public:
  Composer(const PaperPreviewInput& in, const PreviewPictureSize& pictures, const PreviewTextSize& texts)
      : in_(in), f_(derive(*in.record, in.model)), pictures_(pictures), texts_(texts) {
    // Two pixels on each side stay free for the frame drawn around the finished picture.
    area_ = {in.item.left + 2, in.item.top + 2, in.item.right - 2, in.item.bottom - 2};
  }

  // The call order is both the drawing order and the order in which the shared rectangles are
  // filled in. The steps are moved out at the end, so an object composes one picture.
  std::vector<PreviewStep> run() {
    background();
    sheet();
    content();
    overlay();
    frame_and_borders();
    numbers();
    watermark();
    fold();
    binding();
    punch();
    staples();
    page_turn();
    legend();
    label();
    return std::move(steps_);
  }

 private:
  // Id 0 stands for no picture and is answered without asking the library.
  std::optional<SIZE> size(int id) const { return id ? pictures_(id) : std::nullopt; }

  // Adds without any test; the callers check first that the pictures load.
  void add(int layer, Pair p, POINT at, DWORD rop, SIZE cut = {}) {
    PreviewStep s;
    s.layer = layer;
    s.image = p.image;
    s.mask = p.mask;
    s.at = at;
    s.rop = rop;
    s.size = cut;
    steps_.push_back(std::move(s));
  }
  // A picture with its mask (or a line picture without one) at a top-left corner.
  void add_at(int layer, Pair p, POINT at) {
    // A masked picture needs both parts: inverting the image onto a target the mask has not
    // cleared would give wrong colours.
    if (!size(p.image) || (p.mask && !size(p.mask))) return;
    add(layer, p, at, p.mask ? SRCINVERT : SRCAND);
  }
  // Centred on a point.
  void add_centred(int layer, Pair p, POINT c, DWORD rop = 0) {
    const auto s = size(p.image);
    if (!s || (p.mask && !size(p.mask))) return;
    // A rop of 0 means the usual one for the pair; content() passes its own.
    add(layer, p, {c.x - s->cx / 2, c.y - s->cy / 2}, rop ? rop : (p.mask ? SRCINVERT : SRCAND));
  }
  // One pixel inside the content, so corner marks do not touch the paper's edge.
  RECT shrunk_content() const {
    return {content_.left + 1, content_.top + 1, content_.right - 1, content_.bottom - 1};
  }
  enum class Corner { TopLeft, TopRight, BottomLeft };
  // The offset is added after the corner is found, so {6, -2} at the top right moves the picture 6
  // pixels past the right edge and 2 above the top.
  void add_in_corner(int layer, Pair p, const RECT& r, Corner c, POINT offset = {}) {
    const auto s = size(p.image);
    if (!s || (p.mask && !size(p.mask))) return;
    POINT at{r.left, r.top};
    if (c == Corner::TopRight) at.x = r.right - s->cx;
    if (c == Corner::BottomLeft) at.y = r.bottom - s->cy;
    add(layer, p, {at.x + offset.x, at.y + offset.y}, p.mask ? SRCINVERT : SRCAND);
  }

  // Layer 1.
  void background() {
    // A tile without width or height would keep the loops below from advancing.
    if (const auto tile = size(kBackground); tile && tile->cx > 0 && tile->cy > 0) {
      for (LONG y = area_.top; y < area_.bottom; y += tile->cy)
        for (LONG x = area_.left; x < area_.right; x += tile->cx) {
          // The last tile of a row or column is cut at the area's edge: with 32-pixel tiles in an
          // area 100 wide, the fourth is 4 wide.
          const SIZE cut{std::min<LONG>(tile->cx, area_.right - x), std::min<LONG>(tile->cy, area_.bottom - y)};
          add(1, {kBackground, 0}, {x, y}, SRCCOPY, cut);
        }
    }
    if (f_.r.nColorMode != 2) return;
    // In these cases the mark is centred without the 4 pixels that otherwise allow for the sheet's
    // bottom inset. The test reads the stored orientation, not the corrected one.
    const bool flat = (f_.booklet && f_.stored_orientation != 1 && f_.stored_orientation != 2) ||
                      (f_.layout && f_.stored_orientation == 1 && f_.turned) ||
                      (!f_.booklet && !f_.layout && f_.stored_orientation == 1 && !f_.turned) ||
                      (!f_.booklet && !f_.layout && f_.stored_orientation != 1 && f_.stored_orientation != 2);
    const int s = flat ? 0 : 4;
    const Pair mark = two_colour_mark(f_.r.nSelectTwoColors);
    if (!mark.image) return;
    // The left position is fixed and the mark's top edge lies on the middle line below the label
    // band. With an area 200 high starting at 2 this is 2 + 27 + 177 / 2 = 117, or 115 when flat.
    add_at(1, mark, {15, area_.top + kLabelBand + (height_of(area_) + s - kLabelBand) / 2});
  }

 public:
  static Pair two_colour_mark(int colours) {
    constexpr Pair kMarks[] = {{9956, 9957}, {9964, 9965}, {9960, 9961}, {9962, 9963}, {9966, 9967}, {9958, 9959}};
    // An unknown colour code gives an empty pair, and background() then adds no mark.
    return colours >= 0 && colours < 6 ? kMarks[colours] : Pair{};
  }

 private:
  // Layer 2.
  void sheet() {
    const Sheet s = choose_sheet(f_);
    // These two are set before the picture is looked up, so the later layers know the sheet's
    // direction even when its picture does not load.
    landscape_ = s.landscape;
    // True when the sheet is shown as two halves: any booklet, layout modes 0 and 1, modes 2 and 3
    // on a landscape sheet, and modes 4 and 5 on a portrait one.
    page_mode_ = f_.booklet || (f_.layout && (f_.layout_mode <= 1 || (in(f_.layout_mode, {2, 3}) && landscape_) ||
                                              (in(f_.layout_mode, {4, 5}) && !landscape_)));
    const auto picture = size(s.picture.image);
    if (!picture || !size(s.picture.mask)) return;
    const RECT& i = s.inset;
    // Centres the paper rather than the picture. With an area 150 wide, a picture of 104 and a
    // right inset of 4, left is (150 + 4 - 104) / 2 = 25, and the 100 pixels of paper have 25 free
    // on both sides.
    const LONG left = area_.left + (width_of(area_) + i.right - picture->cx - i.left) / 2;
    const LONG top = area_.top + kLabelBand + (height_of(area_) + i.bottom - picture->cy - i.top - kLabelBand) / 2;
    sheet_ = {left, top, left + picture->cx, top + picture->cy};
    content_ = {sheet_.left + i.left, sheet_.top + i.top, sheet_.right - i.right, sheet_.bottom - i.bottom};
    add(2, s.picture, {left, top}, SRCINVERT);
  }

  // Layer 3.
  void content() {
    const OEMDEV& r = f_.r;
    // Colour modes 0 and 2 share one set of sketches, the other modes use the second.
    const bool set_a = r.nColorMode == 0 || r.nColorMode == 2;
    const int fit = CalcFitToPaperZoom(f_.model, r);
    const int scale = r.nScale.get();
    // Picks the sketch by scale: 0 when the page just fits, 1 when it is printed larger than that,
    // 2 when smaller. With a fit of 70, a scale of 100 gives column 1.
    const int column = r.bScaleAuto || scale == fit ? 0 : scale > fit ? 1 : 2;
    // Rows 0 and 1 are the undivided sheets, 2 to 7 the divided ones. A layout mode that does not
    // suit the sheet's direction keeps the undivided row.
    int i = landscape_ ? 0 : 1;
    if (f_.booklet) {
      i = landscape_ ? 2 : 3;
    } else if (f_.layout) {
      const int m = f_.layout_mode;
      if (m <= 1) i = landscape_ ? 2 : 3;
      else if (m == 2 && landscape_) i = 4;
      else if (m == 3 && landscape_) i = 5;
      else if (m == 4 && !landscape_) i = 6;
      else if (m == 5 && !landscape_) i = 7;
    }
    const int n = f_.n;
    int id = 0;
    if (i >= 2) {
      // Each N-up code has 18 ids, six divided rows of three columns. In the first set, code 2,
      // row 3 and column 1 give 551 + 36 + 3 + 1 = 591.
      id = (set_a ? 551 : 659) + 18 * n + 3 * (i - 2) + column;
    } else if (set_a) {
      // These ids follow no regular step, so they are listed by code, row (landscape first) and
      // column.
      constexpr int kSetA[6][2][3] = {
          {{219, 247, 231}, {217, 246, 230}}, {{221, 249, 237}, {220, 248, 236}},
          {{223, 251, 239}, {222, 250, 238}}, {{225, 253, 241}, {224, 252, 240}},
          {{227, 255, 243}, {226, 254, 242}}, {{229, 258, 245}, {228, 256, 244}},
      };
      id = kSetA[n][i][column];
    } else {
      constexpr int kBase[3] = {259, 283, 271};
      // Here the ids are regular: column 1, row 1 and code 3 give 283 + 1 + 6 = 290.
      id = kBase[column] + i + 2 * n;
    }
    // The sketch normally replaces the paper under it. On a poster it is combined with SRCAND,
    // which keeps the dark lines of the sheet picture visible.
    add_centred(3, {id, 0}, centre_of(content_), f_.poster ? SRCAND : SRCCOPY);
  }

  bool overlay_on() const {
    // The model's type decides which settings count: 0 and 1 read bOverlay, 2 reads the switch
    // with option 1 or 2, and other types show no overlay. Without a model type 1 is assumed.
    const int t = f_.model ? f_.model->fsOverlay_DlgType : 1;
    const OEMDEV& r = f_.r;
    return ((t == 0 || t == 1) && r.bOverlay) || (t == 2 && r.bOverlay_Switch && in(r.nOverlay_Switch_op, {1, 2}));
  }
  bool booklet_opens_other_way() const {
    // Booklet models keep the direction in nBookletOrder, the others in the binding value. It is
    // asked for landscape sheets; portrait ones test order 4 themselves.
    return f_.booklet_model ? f_.r.nBookletOrder == 2 : f_.r.nBinding == 16;
  }

  // Layer 4.
  void overlay() {
    if (!overlay_on()) return;
    POINT c = centre_of(content_);
    if (!f_.booklet) {
      add_centred(4, {landscape_ ? 331 : 332, 0}, c);
      return;
    }
    if (landscape_) {
      const LONG w = width_of(content_);
      // Moves the mark from the fold into one half, 4 pixels short of its middle. On a content 100
      // wide that is 21 pixels to the right, or to the left when the booklet opens the other way.
      c.x += booklet_opens_other_way() ? 4 - w / 4 : w / 4 - 4;
      add_centred(4, {11020, 11021}, c);
    } else {
      const LONG h = height_of(content_);
      c.y += f_.booklet_model && f_.r.nBookletOrder == 4 ? 4 - h / 4 : h / 4 - 4;
      add_centred(4, {11018, 11019}, c);
    }
  }

  // Layer 5.
  void frame_and_borders() {
    const OEMDEV& r = f_.r;
    const int frame_id = page_mode_ ? (landscape_ ? 348 : 350) : (landscape_ ? 295 : 296);
    const POINT c = centre_of(content_);
    // Set even when no border is drawn, because the numbers and the watermark are laid out in it.
    // Without a frame picture the content area takes its place.
    frame_ = content_;
    if (const auto s = size(frame_id)) frame_ = {c.x - s->cx / 2, c.y - s->cy / 2, c.x - s->cx / 2 + s->cx, c.y - s->cy / 2 + s->cy};
    // Two settings share this outline: the page border of an N-up sheet and the booklet border,
    // which needs a model with booklet printing.
    if ((f_.n > 0 && r.bNupBorder_ui && r.bPageBorder == 1) || (f_.booklet && f_.booklet_model && r.bBookletBorder))
      add_centred(5, {frame_id, 0}, c);
    // From here on n is at least 1, which the tables and ids indexed by n - 1 rely on.
    if (!r.bNupBorder_ui || f_.n < 1) return;
    const int n = f_.n;
    if (page_mode_) {
      constexpr int kPageMode[5][2] = {{334, 337}, {339, 340}, {341, 342}, {343, 344}, {345, 346}};
      add_centred(5, {kPageMode[n - 1][landscape_ ? 0 : 1], 0}, c);
      return;
    }
    // Landscape and portrait ids alternate: code 3 on a landscape sheet is 297 + 4 = 301.
    const int id = (landscape_ ? 297 : 298) + 2 * (n - 1);
    const auto s = size(id);
    if (!s) return;
    POINT at{c.x - s->cx / 2, c.y - s->cy / 2};
    // The divider for two pages starts on the centre line: its left edge in landscape, its top
    // edge in portrait. The other axis stays centred.
    if (n == 1) (landscape_ ? at.x : at.y) = landscape_ ? c.x : c.y;
    add(5, {id, 0}, at, SRCAND);
  }

  // Layer 6.
  struct Cell {
    RECT rc;
    int col = 0, row = 0, cols = 1, rows = 1;
  };
  // Gives the cells row by row from the top left. With corners_only the inner and edge cells are
  // left out, but each kept cell retains its column and row in the full grid.
  static std::vector<Cell> grid(const RECT& r, int cols, int rows, bool corners_only) {
    std::vector<Cell> out;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        if (corners_only && !((x == 0 || x == cols - 1) && (y == 0 || y == rows - 1))) continue;
        // Both edges are computed from the whole width, so neighbours share an edge and the last
        // cell ends exactly at the border: 100 pixels in three columns split at 33 and 67.
        const RECT c{r.left + MulDiv(width_of(r), x, cols), r.top + MulDiv(height_of(r), y, rows),
                     r.left + MulDiv(width_of(r), x + 1, cols), r.top + MulDiv(height_of(r), y + 1, rows)};
        out.push_back({c, x, y, cols, rows});
      }
    return out;
  }
  // The page numbers of the four corner cells (top-left, top-right,
  // bottom-left, bottom-right) by code and page order 4..7.
  static const int* plain_order(int code, bool wide, int page_layout) {
    // For code 2, order 4 reads across (1, 2, 3, 4) and order 5 down the columns (1, 3, 2, 4);
    // orders 6 and 7 are the same from the right. The rows for codes 0 and 1 are empty because the
    // check below refuses them.
    static constexpr int kOrders[6][4][4] = {
        {},
        {},
        {{1, 2, 3, 4}, {1, 3, 2, 4}, {2, 1, 4, 3}, {3, 1, 4, 2}},
        {{1, 3, 4, 6}, {1, 5, 2, 6}, {3, 1, 6, 4}, {5, 1, 6, 2}},  // 3 columns x 2 rows
        {{1, 3, 7, 9}, {1, 7, 3, 9}, {3, 1, 9, 7}, {7, 1, 9, 3}},
        {{1, 4, 13, 16}, {1, 13, 4, 16}, {4, 1, 16, 13}, {13, 1, 16, 4}},
    };
    // Six pages on two columns and three rows have other corner numbers than on three columns and
    // two rows.
    static constexpr int kSixTall[4][4] = {{1, 2, 5, 6}, {1, 4, 3, 6}, {2, 1, 6, 5}, {4, 1, 6, 3}};
    // Must come before the lookups: it keeps both indexes inside the tables. The caller gets null
    // for anything else.
    if (code < 2 || code > 5 || page_layout < 4 || page_layout > 7) return nullptr;
    if (code == 3 && !wide) return kSixTall[page_layout - 4];
    return kOrders[code][page_layout - 4];
  }
  static std::vector<Cell> code_cells(const RECT& r, int code, bool wide) {
    // Each code from 2 to 5 gives exactly four cells, to match the four numbers of plain_order.
    // With code 2 every cell is a corner already.
    switch (code) {
      case 2: return grid(r, 2, 2, false);
      case 3: return wide ? grid(r, 3, 2, true) : grid(r, 2, 3, true);
      case 4: return grid(r, 3, 3, true);
      case 5: return grid(r, 4, 4, true);
      default: return grid(r, 1, 1, false);
    }
  }

  // A number without a picture, or without a turned one such as 8, gives an empty pair, and
  // put_number then draws nothing.
  static Pair number_picture(int number, bool upside_down) {
    struct Row {
      int number;
      Pair upright, turned;
    };
    static constexpr Row kNumbers[] = {
        {1, {307, 308}, {509, 510}},  {2, {309, 310}, {511, 512}},  {3, {311, 312}, {513, 514}},
        {4, {313, 314}, {515, 516}},  {5, {315, 316}, {517, 518}},  {6, {317, 318}, {519, 520}},
        {7, {319, 320}, {521, 522}},  {8, {491, 492}, {}},          {9, {321, 322}, {523, 524}},
        {10, {493, 494}, {}},         {11, {495, 496}, {}},         {12, {497, 498}, {}},
        {13, {323, 324}, {525, 526}}, {16, {325, 326}, {527, 528}}, {17, {499, 500}, {}},
        {18, {501, 502}, {}},         {20, {503, 504}, {}},         {29, {505, 506}, {}},
        {32, {507, 508}, {}},
    };
    for (const Row& r : kNumbers)
      if (r.number == number) return upside_down ? r.turned : r.upright;
    return {};
  }

  void put_number(const Cell& cell, int number, bool upside_down, bool in_corner) {
    const Pair p = number_picture(number, upside_down);
    const auto s = size(p.image);
    if (!s || !size(p.mask)) return;
    const RECT& c = cell.rc;
    // Centred at the bottom of the cell, or at the top when upside down, since that is the turned
    // page's foot; one pixel stays clear of the edge.
    POINT at{c.left + width_of(c) / 2 - s->cx / 2, upside_down ? c.top + 1 : c.bottom - 1 - s->cy};
    // Moves the number to the outer corner instead, judged by the cell's place in its grid: column
    // 0 goes left, any other column right, and rows likewise.
    if (in_corner) {
      at.x = cell.col == 0 ? c.left + 1 : c.right - 1 - s->cx;
      at.y = cell.row == 0 ? c.top + 1 : c.bottom - 1 - s->cy;
    }
    add(6, p, at, SRCINVERT);
  }

  void plain_numbers() {
    const int page_layout = f_.r.nPageLayout;
    const int code = f_.n;
    if (code == 0) {
      put_number({frame_}, 1, false, false);
      return;
    }
    if (code == 1) {
      // On a landscape sheet orders 1 and 3 put page 2 first; on a portrait sheet order 3 alone
      // does.
      const bool reversed = landscape_ ? (page_layout == 1 || page_layout == 3) : page_layout == 3;
      const auto halves = landscape_ ? grid(frame_, 2, 1, false) : grid(frame_, 1, 2, false);
      put_number(halves[0], reversed ? 2 : 1, false, false);
      put_number(halves[1], reversed ? 1 : 2, false, false);
      return;
    }
    const int* order = plain_order(code, landscape_, page_layout);
    // A page order outside 4 to 7 leaves these sheets without numbers.
    if (!order) return;
    const auto cells = code_cells(frame_, code, landscape_);
    for (size_t k = 0; k < cells.size() && k < 4; ++k) put_number(cells[k], order[k], false, false);
  }

  void numbers() {
    if (!f_.booklet && !page_mode_) return plain_numbers();
    const int code = f_.n;
    const int page_layout = f_.r.nPageLayout;
    // Which page orders the halves accept; any other falls back to the plain
    // numbering of the whole frame.
    bool accepted = code == 0;
    if (code == 1)
      accepted = f_.booklet ? page_layout <= 3 : (landscape_ ? in(page_layout, {2, 3}) : in(page_layout, {0, 1}));
    if (code >= 2) accepted = page_layout >= 4 && page_layout <= 7;
    if (!accepted) return plain_numbers();

    // The halves, kept clear of the middle line on a portrait sheet and for
    // six or more pages per sheet.
    const LONG gap = (!landscape_ || code >= 3) ? 1 : 0;
    RECT h1 = frame_, h2 = frame_;
    if (landscape_) {
      h1.right = frame_.left + width_of(frame_) / 2 - gap;
      h2.left = frame_.left + width_of(frame_) / 2 + gap;
    } else {
      h1.bottom = frame_.top + height_of(frame_) / 2 - gap;
      h2.top = frame_.top + height_of(frame_) / 2 + gap;
    }
    const auto half_cells = [&](const RECT& h) {
      // Two pages in a half are divided across the sheet's own split: a landscape sheet has its
      // halves side by side, so each half is stacked.
      if (code == 1) return landscape_ ? grid(h, 1, 2, false) : grid(h, 2, 1, false);
      // Code 3 over a half runs the other way from the whole sheet.
      return code_cells(h, code, code == 3 ? !landscape_ : landscape_);
    };
    std::vector<int> order;
    if (code == 0) order = {1};
    else if (code == 1) order = page_layout % 2 ? std::vector<int>{2, 1} : std::vector<int>{1, 2};
    else {
      // Not null here: the code is 2 to 5 and the page order was accepted above. The direction
      // must match the one half_cells uses, or the numbers would land in the wrong cells.
      const int* p = plain_order(code, code == 3 ? !landscape_ : landscape_, page_layout);
      order.assign(p, p + 4);
    }
    const int per_half = nup_pages(code);
    const bool corners = code >= 4;
    // A booklet is numbered like layout mode 1, upright and with the same numbers on both halves.
    const int m = f_.booklet ? 1 : f_.layout_mode;
    const auto number_half = [&](const RECT& h, int raise, bool turned) {
      auto cells = half_cells(h);
      // Reversing the cells together with the upside-down pictures turns the half by 180 degrees:
      // page 1 moves from the top left to the bottom right.
      if (turned) std::reverse(cells.begin(), cells.end());
      for (size_t k = 0; k < cells.size() && k < order.size(); ++k)
        put_number(cells[k], order[k] + raise, turned, corners);
    };
    number_half(h1, 0, m == 2 || m == 4);
    // In mode 0 the second half continues the count. With 16 pages per half and order 4, its
    // corners 1, 4, 13 and 16 become 17, 20, 29 and 32.
    number_half(h2, m == 0 ? per_half : 0, m == 3 || m == 5);
  }

  // Layer 7.
  void watermark() {
    const OEMDEV& r = f_.r;
    // A booklet on a model with booklet printing shows no watermark.
    if (!r.bWmk || (f_.booklet && f_.booklet_model)) return;
    bool two = false;
    // Each half of a divided sheet gets its own marks. The layout modes are the ones for which
    // sheet() sets page_mode_.
    if (f_.booklet) two = true;
    else if (f_.layout)
      two = landscape_ ? f_.layout_mode <= 3 : in(f_.layout_mode, {0, 1, 4, 5});
    struct GridSize {
      int rows_wide, cols_wide, rows_tall, cols_tall, points;
    };
    // One row per N-up code, so each page gets a mark. Two pages on an undivided landscape sheet
    // are one row of two columns at 6 points.
    static constexpr GridSize kOne[6] = {{1, 1, 1, 1, 10}, {1, 2, 2, 1, 6}, {2, 2, 2, 2, 4},
                                         {2, 3, 3, 2, 4},  {3, 3, 3, 3, 3}, {4, 4, 4, 4, 2}};
    static constexpr GridSize kTwo[6] = {{1, 1, 1, 1, 6}, {2, 1, 1, 2, 4}, {2, 2, 2, 2, 3},
                                         {3, 2, 2, 3, 2}, {3, 3, 3, 3, 1}, {4, 4, 4, 4, 1}};
    // The index stays in range because derive limits n to 0 to 5.
    const GridSize& g = (two ? kTwo : kOne)[f_.n];
    const int rows = landscape_ ? g.rows_wide : g.rows_tall;
    const int cols = landscape_ ? g.cols_wide : g.cols_tall;
    std::vector<RECT> regions;
    if (!two) regions.push_back(frame_);
    else if (landscape_) {
      const LONG mid = frame_.left + width_of(frame_) / 2;
      regions.push_back({frame_.left, frame_.top, mid, frame_.bottom});
      regions.push_back({mid, frame_.top, frame_.right, frame_.bottom});
    } else {
      const LONG mid = frame_.top + height_of(frame_) / 2;
      regions.push_back({frame_.left, frame_.top, frame_.right, mid});
      regions.push_back({frame_.left, mid, frame_.right, frame_.bottom});
    }

    const WMInfo& w = r.WmkInfo;
    // The stored angle may be anything an imported record holds; bring the
    // escapement into the tables' 0..3600 whatever it is.
    int e = (static_cast<int>(w.nAngle.get()) * 10) % 3600;
    if (e < 0) e += 3600;
    const DWORD cr = w.crColor.get();
    int red = GetRValue(cr), green = GetGValue(cr), blue = GetBValue(cr);
    // Lightens a background mark to 125 to 252, which still fits a colour byte: 255 becomes 127 +
    // 125 = 252 and 0 becomes 125.
    if (w.bBkGrnd) red = red / 2 + 125, green = green / 2 + 125, blue = blue / 2 + 125;
    // Grey by brightness, with weights that add up to 100: pure red gives 30 * 255 / 100 = 76. It
    // follows the lightening, so a background mark stays pale.
    if (r.nColorMode == 1) red = green = blue = (30 * red + 59 * green + 11 * blue) / 100;
    const COLORREF colour = RGB(red, green, blue);
    // The sketch shows asterisks in place of the watermark's own text, so the extent needs
    // measuring once for all cells.
    const std::u16string text = u"********";
    const SIZE extent = texts_(text, g.points);
    const int half_w = extent.cx / 2, half_h = extent.cy / 2;
    const int sin_e = PreviewSin(e), cos_e = PreviewCos(e);
    const auto pos_x = static_cast<int32_t>(w.ptWmkPos.x.get());
    const auto pos_y = static_cast<int32_t>(w.ptWmkPos.y.get());
    for (const RECT& region : regions)
      for (const Cell& cell : grid(region, cols, rows, false)) {
        const POINT c = centre_of(cell.rc);
        // Finds the starting corner that puts the turned text's middle on the cell's centre; sine
        // and cosine are in thousandths. With half sizes 30 and 5, angle 0 starts 30 left and 4
        // above the centre, and 900 starts 4 left and 30 below, as the text then runs upwards.
        LONG x = c.x - (sin_e * half_h + cos_e * half_w) / 1000;
        LONG y = c.y + (sin_e * half_w - cos_e * half_h) / 1000;
        // Positions from 34 to 100 on either side move the mark a third of the cell that way;
        // other values leave it centred. In a cell 90 wide, 50 moves it 30 right. Vertical values
        // count upwards, so their signs are reversed.
        if (pos_x >= -100 && pos_x <= -34) x -= width_of(cell.rc) / 3;
        if (pos_x >= 34 && pos_x <= 100) x += width_of(cell.rc) / 3;
        if (pos_y >= -100 && pos_y <= -34) y += height_of(cell.rc) / 3;
        if (pos_y >= 34 && pos_y <= 100) y -= height_of(cell.rc) / 3;
        PreviewStep s;
        s.layer = 7;
        s.kind = PreviewStepKind::Text;
        s.at = {x, y};
        s.text = text;
        // Keeps a long or slanted mark from running into the neighbouring page.
        s.clip = cell.rc;
        s.points = g.points;
        s.escapement = e;
        s.colour = colour;
        steps_.push_back(std::move(s));
      }
  }

  // Layer 8.
  void fold() {
    if (!f_.booklet) return;
    int b = 0;
    POINT off{};
    bool centred = false;
    const int order = f_.r.nBookletOrder;
    // On booklet models the order decides, on others binding 16. The mask is the id after the
    // image.
    if (f_.booklet_model && landscape_ && order == 2) b = 11014, off = {-3, -2};
    else if (f_.booklet_model && !landscape_ && order == 4) b = 11052, off = {-2, -3}, centred = true;
    else if (landscape_) b = !f_.booklet_model && f_.r.nBinding == 16 ? 11014 : 11012, off = b == 11014 ? POINT{-3, -2} : POINT{0, -2};
    else b = 11016, off = {-2, 0};
    POINT at{sheet_.left + off.x, sheet_.top + off.y};
    // The odd offset also selects the place: -3 moves the picture to the right half, while -2 and
    // 0 leave it at the left edge. Changing an offset between odd and even would move the mark by
    // half a sheet.
    if (off.x % 2) at.x += width_of(sheet_) / 2;
    if (centred) at.y += height_of(sheet_) / 2;
    add_at(8, {b, b + 1}, at);
  }

  // Layer 9.
  void binding() {
    const OEMDEV& r = f_.r;
    // A booklet shows its fold margin even with bBinding off, with another picture; other sheets
    // need the setting.
    if (r.bMusenToji || !(r.bBinding || f_.booklet)) return;
    if (f_.booklet) {
      POINT c = centre_of(content_);
      if (landscape_) {
        // The margin sits 4 pixels beside the content's centre, on the side the booklet opens
        // from.
        c.x += booklet_opens_other_way() ? 4 : -4, c.y -= 2;
        add_centred(9, {r.bBinding ? 11023 : 11063, 0}, c);
      } else {
        c.x -= 2, c.y += f_.booklet_model && r.nBookletOrder == 4 ? 4 : -4;
        add_centred(9, {r.bBinding ? 11022 : 11062, 0}, c);
      }
      return;
    }
    // The pictures for a set binding margin are the next pair, so base id 437 draws 439 with mask
    // 440.
    const int up = r.bBinding ? 2 : 0;
    const RECT box = shrunk_content();
    if (f_.four_bind) {
      // Models with four binding positions use the stored value directly. Values 0 to 7 go in
      // pairs, and 10 and 11 depend on the sheet's direction; any other value draws nothing.
      const int b = r.nBinding;
      int id = 0;
      if (b <= 1) id = 437;
      else if (b <= 3) id = 433;
      else if (b <= 5) id = 445;
      else if (b <= 7) id = 441;
      else if (b == 10) id = landscape_ ? 433 : 437;
      else if (b == 11) id = landscape_ ? 445 : 441;
      if (!id) return;
      // The second value of a pair anchors the margin at its far end: 1 and 5 at the top right, 3
      // and 7 at the bottom left.
      const Corner corner = in(b, {1, 5}) ? Corner::TopRight : in(b, {3, 7}) ? Corner::BottomLeft : Corner::TopLeft;
      add_in_corner(9, {id + up, id + up + 1}, box, corner);
      return;
    }
    int id = 0;
    // Other models go by the derived edge; one outside 14 to 17 has no picture.
    if (f_.edge >= 14 && f_.edge <= 16) id = landscape_ ? 445 : 437;
    else if (f_.edge == 17) id = landscape_ ? 433 : 441;
    if (!id) return;
    add_in_corner(9, {id + up, id + up + 1}, box, r.nBinding == 16 ? Corner::TopRight : Corner::TopLeft);
  }

  // Layer 10.
  void punch() {
    const OEMDEV& r = f_.r;
    if (f_.booklet || r.bMusenToji || f_.four_bind || !r.bPunch) return;
    int id = 0;
    // Picks the base picture for the edge and the sheet's direction; the number of holes is added
    // below.
    switch (f_.edge) {
      case 10: id = landscape_ ? 10008 : 10010; break;
      case 11: id = landscape_ ? 10020 : 10022; break;
      case 14: case 15: case 16: id = landscape_ ? 10022 : 10010; break;
      case 17: id = landscape_ ? 10008 : 10020; break;
      default: return;
    }
    const int count = r.nPunchNum;
    // Each hole pattern is 4 ids further on. The two groups accept different codes: with base
    // 10010, code 2 gives 10014, while code 6 has no picture there and draws nothing.
    int add_ids = -1;
    if (id == 10008 || id == 10020) {
      if (in(count, {1, 6})) add_ids = 0;
      else if (in(count, {2, 9})) add_ids = 4;
      else if (in(count, {3, 12})) add_ids = 8;
    } else {
      if (in(count, {1, 4, 5})) add_ids = 0;
      else if (in(count, {2, 7, 8})) add_ids = 4;
      else if (in(count, {3, 10, 11})) add_ids = 8;
    }
    if (add_ids < 0) return;
    add_in_corner(10, {id + add_ids, id + add_ids + 1}, shrunk_content(),
                  r.nBinding == 16 ? Corner::TopRight : Corner::TopLeft);
  }

  // Layer 11.
  void staples() {
    const OEMDEV& r = f_.r;
    // Either setting brings staples on; which of them it was matters again below for sheets that
    // are not booklets.
    if (r.bMusenToji || !(r.bStaple || r.bCenterStapleFold)) return;
    const POINT c = centre_of(content_);
    const auto centred_at = [&](Pair p, POINT sum) { add_centred(11, p, {c.x + sum.x, c.y + sum.y}); };
    const int order = r.nBookletOrder;
    if (f_.booklet) {
      // Booklet models place the fold staples by the booklet order, other models by the binding
      // edge. The small shifts set them beside the fold line.
      if (f_.booklet_model) {
        if (landscape_) order == 2 ? centred_at({10006, 10007}, {5, 0}) : centred_at({10004, 10005}, {-4, 0});
        else order == 4 ? centred_at({11064, 11065}, {0, 5}) : centred_at({10002, 10003}, {0, -4});
      } else if (landscape_) {
        if (in(f_.edge, {14, 15, 17})) centred_at({10004, 10005}, {-4, 0});
        else if (f_.edge == 16) centred_at({10006, 10007}, {5, 0});
      } else {
        centred_at({10002, 10003}, {0, -4});
      }
      return;
    }
    const int mode = r.nStapleMode;
    // Mode 8 and a centre fold without ordinary stapling go on to the picture centred on an edge
    // below; everything else is a corner or side staple.
    if ((r.bStaple || !r.bCenterStapleFold) && mode != 8) {
      corner_staples(mode);
      return;
    }
    // Centred on the edge itself, so half of the picture lies outside the content.
    if (landscape_) add_centred(11, {10004, 10005}, {c.x, content_.top});
    else add_centred(11, {10002, 10003}, {content_.left, c.y});
  }

  void corner_staples(int mode) {
    const RECT box = shrunk_content();
    const auto pick = [&](Pair wide, Pair tall) { return landscape_ ? wide : tall; };
    int edge = f_.edge;
    if (f_.four_bind) {
      // Binding values of four-position models: 0 staples as the left edge,
      // 5 as the right; 2 and 6 only the single corner their sheet allows.
      const int b = f_.r.nBinding;
      // Translated into an edge, so the mode tables below serve these models too; a value without
      // a case gets no staple.
      if (b == 0) edge = 15;
      else if (b == 5) edge = 16;
      else if (b == 2 && landscape_ && mode == 4) return add_in_corner(11, {9992, 9993}, box, Corner::TopRight);
      else if (b == 6 && !landscape_ && mode == 3) return add_in_corner(11, {9988, 9989}, box, Corner::TopLeft);
      else return;
    }
    Pair p;
    Corner corner = Corner::TopLeft;
    if (edge == 14 || edge == 15) {
      // The mode chooses between a single corner and the pair along the edge. A mode that does not
      // suit the edge leaves the pair empty and nothing is drawn.
      if (in(mode, {1, 3})) p = pick({9988, 9989}, {9990, 9991});
      else if (in(mode, {2, 5})) p = pick({10004, 10005}, {9998, 9999});
    } else if (edge == 16) {
      corner = Corner::TopRight;
      if (in(mode, {1, 4})) p = pick({9992, 9993}, {9994, 9995});
      else if (in(mode, {2, 6})) p = pick({10006, 10007}, {10000, 10001});
    } else if (edge == 17) {
      if (in(mode, {1, 3})) p = pick({9988, 9989}, {9990, 9991});
      else if (in(mode, {2, 7})) p = pick({9996, 9997}, {10002, 10003});
      else if (mode == 4) p = pick({9992, 9993}, {9994, 9995}), corner = landscape_ ? Corner::TopLeft : Corner::TopRight;
    }
    if (p.image) add_in_corner(11, p, box, corner);
  }

  // Layer 12.
  void page_turn() {
    const OEMDEV& r = f_.r;
    // The turned corner appears for duplex values 2 to 4, booklets included.
    if (!in(r.nDuplex, {2, 3, 4})) return;
    const auto by_edge = [&](int e) {
      switch (e) {
        case 10: return landscape_ ? 2 : 0;
        case 11: return landscape_ ? 4 : 6;
        case 15: return landscape_ ? 4 : 0;
        case 16: return landscape_ ? 5 : 1;
        case 17: return landscape_ ? 2 : 6;
        // An edge without a case uses the stored binding value as the index; the range check
        // before the table lookup catches values that do not fit.
        default: return static_cast<int>(r.nBinding);
      }
    };
    int d = by_edge(f_.edge);
    if (f_.booklet && f_.booklet_model) {
      // The booklet order overrides the edge: order 2 counts as edge 16, which is curl 5 on a
      // landscape sheet. An order outside 1 to 4 keeps the choice made above.
      switch (r.nBookletOrder) {
        case 1: d = by_edge(15); break;
        case 2: d = by_edge(16); break;
        case 3: d = by_edge(17); break;
        case 4: d = landscape_ ? 3 : 7; break;
        default: break;
      }
    }
    struct Curl {
      Pair first, second;
      Corner corner;
      POINT offset;
    };
    static constexpr Curl kCurls[8] = {
        {{425, 426}, {11008, 11009}, Corner::TopRight, {6, -2}},   {{423, 424}, {11006, 11007}, Corner::TopLeft, {-2, -2}},
        {{421, 422}, {11004, 11005}, Corner::BottomLeft, {-2, 6}}, {{419, 420}, {11048, 11049}, Corner::TopLeft, {-2, -4}},
        {{417, 418}, {11002, 11003}, Corner::TopRight, {6, -2}},   {{415, 416}, {11000, 11001}, Corner::TopLeft, {-2, -2}},
        {{429, 430}, {11010, 11011}, Corner::BottomLeft, {-2, 6}}, {{427, 428}, {11050, 11051}, Corner::TopLeft, {-2, -4}},
    };
    if (d < 0 || d > 7) return;
    const Curl& curl = kCurls[d];
    // The first picture is for colour modes 0 and 2, as in content(). It is placed against the
    // full content area, and the offset lets it reach past the paper's edge.
    add_in_corner(12, r.nColorMode == 0 || r.nColorMode == 2 ? curl.first : curl.second, content_, curl.corner,
                  curl.offset);
  }

  // Layer 13.
  void legend() {
    if (!f_.booklet) return;
    const OEMDEV& r = f_.r;
    int row = 2;
    // The row follows the direction the booklet opens in. Models without booklet printing have one
    // portrait row, as they do not read the order.
    if (!f_.booklet_model) row = landscape_ ? (r.nBinding == 16 ? 1 : 0) : 2;
    else row = landscape_ ? (r.nBookletOrder == 2 ? 1 : 0) : (r.nBookletOrder == 4 ? 3 : 2);
    // Stapling with folding and the combined centre setting share column 3, so they are tested
    // before either one alone.
    const int column = (r.bStaple && r.bFolding) || r.bCenterStapleFold ? 3 : r.bStaple ? 1 : r.bFolding ? 2 : 0;
    constexpr int kRowBase[4] = {11032, 11040, 11024, 11054};
    // A row has four pairs, one per column: row 1 and column 2 give 11040 + 4 = 11044 with mask
    // 11045.
    const int id = kRowBase[row] + 2 * column;
    add_at(13, {id, id + 1}, {5, sheet_.top});
  }

  // Layer 14.
  std::u16string fit_line(const std::u16string& line, LONG room) const {
    if (texts_(line, 0).cx <= room) return line;
    // At least 1, because it is the divisor below.
    const LONG whole = std::max<LONG>(1, texts_(line, 0).cx);
    // Starts near the answer instead of trying every length: 20 characters 200 pixels wide in a
    // room of 100 start at 10. The loop then shortens until the dots fit too.
    const long long estimate = static_cast<long long>(line.size()) * std::max<LONG>(0, room) / whole;
    size_t keep = std::min(line.size(), static_cast<size_t>(estimate));
    for (;; --keep) {
      std::u16string cut = line.substr(0, keep) + u"...";
      // With nothing left the dots are returned even if they are too wide, which also keeps keep
      // from going below zero.
      if (texts_(cut, 0).cx <= room || keep == 0) return cut;
    }
  }
  void add_text(std::u16string text, POINT at) {
    PreviewStep s;
    s.layer = 14;
    s.kind = PreviewStepKind::Text;
    s.at = at;
    s.text = std::move(text);
    // Clipped to the whole area; points stays 0, which selects the label font for drawing.
    s.clip = area_;
    s.colour = RGB(255, 255, 255);
    steps_.push_back(std::move(s));
  }

  void label() {
    const PaperLabel lines = PaperLabelLines(in_);
    const LONG left = area_.left + 2;
    const LONG room = width_of(area_) - 4;
    const SIZE x_size = texts_(u"X", 0);
    // The shortened line is what gets measured for the arrow's position, so line1 is kept.
    const std::u16string line1 = fit_line(lines.document, room);
    add_text(line1, {left, area_.top + 2});
    const LONG below1 = area_.top + 2 + texts_(line1, 0).cy;
    // A square as high as a capital X, set in by a quarter of its width, holds the arrow between
    // the two names.
    const RECT square{left + x_size.cx / 4, below1, left + x_size.cx / 4 + x_size.cy, below1 + x_size.cy};
    const LONG q = x_size.cy / 4;
    PreviewStep t;
    t.layer = 14;
    t.kind = PreviewStepKind::Triangle;
    t.colour = RGB(255, 255, 255);
    // Two corners at the top and one at the bottom make it point down, from the document paper to
    // the output paper. In a square of 16 they are 4,4, then 12,4 and 8,12.
    t.triangle[0] = {square.left + q, square.top + q};
    t.triangle[1] = {square.right - q, square.top + q};
    t.triangle[2] = {(square.left + square.right) / 2, square.bottom - q};
    steps_.push_back(t);
    add_text(fit_line(lines.output, room), {left, square.bottom});
    const std::u16string copies = lines.copies;
    const SIZE c = texts_(copies, 0);
    // Placed from its measured size so that it ends 2 pixels from the bottom right corner; it is
    // not shortened.
    add_text(copies, {area_.right - 2 - c.cx, area_.bottom - 2 - c.cy});
  }

 public:
  struct PaperLabel {
    std::u16string document, output, copies;
  };
  // Static, so ComposePaperSizeTexts can get the texts without composing a picture.
  static PaperLabel PaperLabelLines(const PaperPreviewInput& in);

 private:
  const PaperPreviewInput& in_;
  Facts f_;
  const PreviewPictureSize& pictures_;
  const PreviewTextSize& texts_;
  RECT area_{};
  RECT sheet_{}, content_{}, frame_{};
  bool landscape_ = false;
  bool page_mode_ = false;
  std::vector<PreviewStep> steps_;
};

std::u16string ratio(int numerator, int denominator) {
  WCHAR text[64];
  FormatRatioDecimal(numerator, denominator, text);
  return text;
}

// Ends at the same empty row as PaperDisplayName. The result points into the caller's list and is
// null when the id is missing.
const PaperListRow* find_row(std::span<const PaperListRow> rows, int id) {
  for (const PaperListRow& row : rows) {
    if (row.dwPaperId == 0 && row.item.head.szKeyword[0] == '\0') break;
    if (static_cast<int>(row.dwPaperId) == id) return &row;
  }
  return nullptr;
}

bool is_custom(int id) { return id >= 512 && id <= 522; }
bool is_form(int id) { return (id & 0x1000) != 0; }

// One size in inches for the label, from the list row of a custom paper or
// server form; limits round toward the inside of the model's range.
int inches_of(int tenths, int micro, bool three_decimals, bool limit, int low, int high) {
  // Half of 254, so the division rounds to the nearest: 2100 tenths of a millimetre give (210000 +
  // 127) / 254 = 827, or 8.27 inches.
  int round = 127;
  if (limit) {
    // The micro value is a hundred times finer than the tenths, hence the factor; 0 means the row
    // has none.
    const bool at_low = micro ? micro <= low * 100 : tenths == low;
    const bool at_high = micro ? micro >= high * 100 : tenths == high;
    // Rounds up at the smallest size and down at the largest. A maximum of 3200 shows 1259
    // hundredths, as the nearest value, 1260, would be 320.04 mm and over the limit.
    if (at_low) round = 253;
    else if (at_high) round = 0;
  }
  // Three decimals use the finer value when there is one: 215900 gives 8500 thousandths. The wide
  // type keeps the products from overflowing.
  if (three_decimals)
    return micro ? static_cast<int>((static_cast<long long>(micro) * 10 + round) / 254)
                 : static_cast<int>((static_cast<long long>(tenths) * 1000 + round) / 254);
  return static_cast<int>((static_cast<long long>(tenths) * 100 + round) / 254);
}

std::u16string sized(const std::u16string& name, BYTE unit, bool three, SIZE tenths, SIZE micro, bool limit,
                     const ModelInfo* model, const SIZE* inches_as_stored) {
  // Millimetres are stored in tenths, so 2970 shows as 297 and 2105 as 210.5.
  if (unit == 0)
    return name + u" (" + ratio(tenths.cx, 10) + u"x" + ratio(tenths.cy, 10) + u"mm)";
  const int denominator = three ? 1000 : 100;
  SIZE in{};
  // User-defined papers store their inches, which are shown as entered instead of being converted
  // from millimetres and rounded again.
  if (inches_as_stored) {
    in = *inches_as_stored;
  } else {
    in.cx = inches_of(tenths.cx, micro.cx, three, limit, model ? model->nUserPaperWidthMin : 0,
                      model ? model->nUserPaperWidthMax : 0);
    in.cy = inches_of(tenths.cy, micro.cy, three, limit, model ? model->nUserPaperLengthMin : 0,
                      model ? model->nUserPaperLengthMax : 0);
  }
  return name + u" (" + ratio(in.cx, denominator) + u"x" + ratio(in.cy, denominator) + u"\")";
}

Composer::PaperLabel Composer::PaperLabelLines(const PaperPreviewInput& in) {
  const OEMDEV& r = *in.record;
  const bool three = in.model && in.model->bFigureTypeMFP;
  PaperLabel out;
  const int paper = r.nPaperSize.get();
  BYTE unit = 0;
  std::u16string name = PaperDisplayName(paper, in.in_papers, in.model, r, 1, &unit);
  // Paper 256 takes its size from the record, while custom papers and forms take it from their
  // list row. Without a row the name stands alone.
  if (paper == 256) {
    const SIZE mm{r.sizInUserDefPaperMM.cx.get(), r.sizInUserDefPaperMM.cy.get()};
    const SIZE inches{static_cast<LONG>(r.sizInUserDefPaperIN.cx.get()), static_cast<LONG>(r.sizInUserDefPaperIN.cy.get())};
    name = sized(name, unit, three, mm, {}, false, in.model, &inches);
  } else if (is_custom(paper) || is_form(paper)) {
    if (const PaperListRow* row = find_row(in.in_papers, paper))
      name = sized(name, unit, three, {static_cast<LONG>(row->dwWidth), static_cast<LONG>(row->dwLength)},
                   {static_cast<LONG>(row->dwWidthMicro), static_cast<LONG>(row->dwLengthMicro)}, is_custom(paper),
                   in.model, nullptr);
  }
  out.document = name;

  const int output = r.nOutPaperSize.get();
  if (output == kOutPaperAuto || output == kOutPaperSame) {
    // Repeats the finished text, size included.
    out.output = out.document;
  } else {
    // For this setting the paper has to be worked out from the document paper first; other values
    // are the paper id itself.
    const int id = output == kOutPaperTwice ? GetEffectivePaperId(in.model, paper, output) : output;
    BYTE out_unit = 0;
    std::u16string second = PaperDisplayName(id, in.in_papers, in.model, r, 3, &out_unit);
    // Falls back on the document paper's name when the output table has none for this id. The null
    // keeps the unit found by the first call.
    if (id == 256 && second.empty()) second = PaperDisplayName(id, in.in_papers, in.model, r, 1, nullptr);
    if (id == 256) {
      const SIZE mm{r.sizOutUserDefPaperMM.cx.get(), r.sizOutUserDefPaperMM.cy.get()};
      const SIZE inches{static_cast<LONG>(r.sizOutUserDefPaperIN.cx.get()),
                        static_cast<LONG>(r.sizOutUserDefPaperIN.cy.get())};
      second = sized(second, out_unit, three, mm, {}, false, in.model, &inches);
    } else if (is_custom(id) || is_form(id)) {
      const PaperListRow* row = find_row(in.out_papers, id);
      // The output list comes first; the document list serves ids it does not hold.
      if (!row) row = find_row(in.in_papers, id);
      SIZE tenths{}, micro{};
      if (output == kOutPaperTwice) {
        // The size is calculated here instead of read from a row. micro stays 0, so the conversion
        // to inches works from the tenths.
        GetOutputPaperSize(in.model, r, &tenths);
      } else if (row) {
        tenths = {static_cast<LONG>(row->dwWidth), static_cast<LONG>(row->dwLength)};
        micro = {static_cast<LONG>(row->dwWidthMicro), static_cast<LONG>(row->dwLengthMicro)};
      }
      if (row || output == kOutPaperTwice)
        second = sized(second, out_unit, three, tenths, micro, is_custom(id), in.model, nullptr);
    }
    out.output = second;
  }
  // A denominator of 1 prints a plain whole number, so three copies give "x3".
  out.copies = u"x" + ratio(r.nCopies.get(), 1);
  return out;
}

struct TrigTables {
  // 3601 entries, so that 3600 itself is a valid index.
  std::array<int16_t, 3601> sine{}, cosine{};
  TrigTables() {
    constexpr double kTenth = 3.14159265358979323846 / 1800.0;
    for (int e = 0; e <= 3600; ++e) {
      const double a = (e + 5) * kTenth;
      // Truncated before it is limited: entry 0 holds the sine of half a degree, 8.7, as 8, and a
      // cosine that rounds to 1000 could not pass 999.
      sine[e] = static_cast<int16_t>(std::clamp(static_cast<int>(std::trunc(1000.0 * std::sin(a))), -999, 999));
      cosine[e] = static_cast<int16_t>(std::clamp(static_cast<int>(std::trunc(1000.0 * std::cos(a))), -999, 999));
    }
  }
};
const TrigTables& trig() {
  // Built on the first call and kept for the rest of the process.
  static const TrigTables tables;
  return tables;
}
int tenths_index(int e) {
  // The remainder is negative for a negative angle, so a full turn is added: -450 becomes 3150.
  e %= 3600;
  return e < 0 ? e + 3600 : e;
}

}  // namespace

// 3600 is looked up directly, as the remainder would turn it into 0.
int PreviewSin(int e) { return trig().sine[e == 3600 ? 3600 : tenths_index(e)]; }
int PreviewCos(int e) { return trig().cosine[e == 3600 ? 3600 : tenths_index(e)]; }

std::vector<PreviewStep> ComposePaperPreview(const PaperPreviewInput& in, const PreviewPictureSize& picture_size,
                                             const PreviewTextSize& text_size) {
  // Checked here because the composer reads the record while it is being constructed.
  if (!in.record) return {};
  return Composer(in, picture_size, text_size).run();
}

void FormatRatioDecimal(int numerator, int denominator, WCHAR* out) {
  if (!out) return;
  int digits = 0;
  if (denominator == 10) digits = 1;
  else if (denominator == 100) digits = 2;
  else if (denominator == 1000) digits = 3;
  else denominator = 1;
  char text[64];
  int len = std::snprintf(text, sizeof text, "%d", numerator / denominator);
  int fraction = std::abs(numerator % denominator);
  if (fraction) {
    // The whole part of -5 / 10 is 0 and has lost its sign, so it is written again as "-0" to give
    // "-0.5".
    if (numerator < 0 && numerator / denominator == 0)
      len = std::snprintf(text, sizeof text, "-0");
    while (fraction % 10 == 0) fraction /= 10, --digits;
    // Padded to the digits left after the trailing zeros are gone: 1050 over 1000 leaves 50 with
    // three digits, then 5 with two, and prints "1.05".
    std::snprintf(text + len, sizeof text - len, ".%0*d", digits, fraction);
  }
  size_t i = 0;
  // The text is plain digits and signs, so each character widens directly. At most 63 are copied,
  // which leaves room for the terminator.
  for (; text[i] && i < 63; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
}

PaperSizeTexts ComposePaperSizeTexts(const PaperPreviewInput& in) {
  if (!in.record) return {};
  // Uses the same lines as the picture's label before they are shortened, and drops the copies
  // text.
  Composer::PaperLabel label = Composer::PaperLabelLines(in);
  return {std::move(label.document), std::move(label.output)};
}
