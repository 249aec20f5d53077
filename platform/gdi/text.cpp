// Text output: glyphs rendered by FreeType as crisp one-bit coverage (the
// classic look, and the same pixels on every depth), turned by the font's
// escapement.
#include "font_engine.h"

#include <platform/system.h>

#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

namespace platform::gdi {
namespace {

// Draws text onto a device context's bitmap, and breaks, measures and places the lines of
// DrawTextW. The entry points go through text_at, which takes text_mutex, turns the reference
// point into device pixels and calls output; that realises the font, lays out the glyphs, finds
// the baseline from the alignment, then paints background, glyphs, underline and strikeout. Text
// drawn on a bitmap is also reported to one process-wide observer, kept behind its own mutex. The
// observer runs with both mutexes held, so it must neither draw text nor replace itself.
struct TextObserver {
  std::mutex mu;
  std::function<void(const TextOutput&)> observe;
};

TextObserver& text_observer() {
  static TextObserver o;
  return o;
}

// whole: the text DrawTextW was given when it draws a shortened one.
void report_output(const Dc& d, const Target& t, std::u16string_view text, std::u16string_view whole, RECT cell,
                   bool turned) {
  // Held through the callback, so set_text_output_observer cannot swap the function out while it
  // runs.
  std::lock_guard lk(text_observer().mu);
  if (!text_observer().observe) return;
  TextOutput o;
  o.owner = d.owner;
  o.text = text;
  o.whole = whole;
  o.cell = cell;
  o.shown = t.clip;
  // The clip is in the bitmap's coordinates and cell in the DC's, so the origin comes off: a clip
  // starting at 110 with origin 100 is reported as 10.
  OffsetRect(&o.shown, -t.origin.x, -t.origin.y);
  if (IsRectEmpty(&o.shown)) o.shown = RECT{};
  o.turned = turned;
  text_observer().observe(o);
}

// glyphs and advances run in parallel, one entry per code point; width is the sum of the advances.
struct Layout {
  std::vector<FT_UInt> glyphs;
  std::vector<int> advances;  // device pixels
  int width = 0;
};

Layout lay_out(const Realised& r, std::u16string_view text, const INT* dx, const DcState& s) {
  Layout l;
  const auto cps = code_points(text);
  size_t unit = 0;
  for (char32_t c : cps) {
    const FT_UInt g = glyph_of(r, c);
    int adv = advance_of(r, g);
    // dx has one entry per UTF-16 unit, not per code point, hence the separate unit index. A
    // surrogate pair takes the entry of its first unit and skips the second: for one BMP
    // character, a pair and another BMP character, entries 0, 1 and 3 are read.
    if (dx) adv = width_to_device(s, dx[unit]);
    unit += c > 0xFFFF ? 2 : 1;
    l.glyphs.push_back(g);
    l.advances.push_back(adv);
    l.width += adv;
  }
  return l;
}

// (bx, by) is the pen's start on the baseline. Upright glyphs come from glyph_image; turned ones
// are loaded and rendered here through a rotation set on the face. The pen keeps fractions and is
// rounded for each glyph, so rounding errors do not add up along a slanted line.
void draw_glyphs(const Target& t, const Realised& r, const Layout& l, double bx, double by, uint32_t raw) {
  const double ca = std::cos(r.angle), sa = std::sin(r.angle);
  FT_Matrix m;
  // FreeType matrices are 16.16 fixed point, so 65536 stands for 1. Its y axis points up, so a
  // positive angle turns counterclockwise: a quarter turn gives xx 0, xy -65536, yx 65536, yy 0.
  m.xx = static_cast<FT_Fixed>(std::lround(ca * 65536));
  m.xy = static_cast<FT_Fixed>(std::lround(-sa * 65536));
  m.yx = static_cast<FT_Fixed>(std::lround(sa * 65536));
  m.yy = static_cast<FT_Fixed>(std::lround(ca * 65536));
  const bool turned = r.angle != 0;
  double px = bx, py = by;
  for (size_t i = 0; i < l.glyphs.size(); ++i) {
    if (!turned) {
      const GlyphImage& g = glyph_image(r, l.glyphs[i]);
      const int ox = static_cast<int>(std::floor(px + 0.5)) + g.left;
      // top counts upward from the baseline while device y grows downward, hence the subtraction.
      const int oy = static_cast<int>(std::floor(py + 0.5)) - g.top;
      for (unsigned row = 0; row < g.rows; ++row) {
        const unsigned char* line = g.bits.data() + static_cast<size_t>(row) * static_cast<size_t>(g.pitch);
        // Eight pixels to a byte, leftmost in the high bit: column 10 is byte 1, mask 0x20.
        for (unsigned col = 0; col < g.width; ++col)
          if (line[col >> 3] & (0x80 >> (col & 7))) put_pixel_device(t, ox + static_cast<int>(col), oy + static_cast<int>(row), raw);
      }
      px += l.advances[i];
      continue;
    }
    FT_Set_Transform(r.face, &m, nullptr);
    // FreeType returns zero for success. A glyph that fails to load or render leaves a gap, since
    // the pen still moves on below.
    if (!FT_Load_Glyph(r.face, l.glyphs[i], FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO)) {
      FT_GlyphSlot slot = r.face->glyph;
      if (r.oblique) FT_GlyphSlot_Oblique(slot);
      if (r.embolden) FT_GlyphSlot_Embolden(slot);
      if (!FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) {
        const FT_Bitmap& b = slot->bitmap;
        const int ox = static_cast<int>(std::floor(px + 0.5)) + slot->bitmap_left;
        const int oy = static_cast<int>(std::floor(py + 0.5)) - slot->bitmap_top;
        for (unsigned row = 0; row < b.rows; ++row) {
          const unsigned char* line = b.buffer + static_cast<ptrdiff_t>(row) * b.pitch;
          for (unsigned col = 0; col < b.width; ++col)
            if (line[col >> 3] & (0x80 >> (col & 7))) put_pixel_device(t, ox + static_cast<int>(col), oy + static_cast<int>(row), raw);
        }
      }
    }
    px += l.advances[i] * ca;
    // Subtracted because device y grows downward: text turned by a quarter turn climbs the bitmap.
    py -= l.advances[i] * sa;
  }
  // The transform stays on the face, which outlives this call; left in place it would turn glyphs
  // loaded from it later.
  FT_Set_Transform(r.face, nullptr, nullptr);
}

// Draws text with its reference point at device (x, y); answers the advance.
// whole is the text a shortened one stands for (reported with it).
int output(Dc& d, Target t, int x, int y, UINT options, const RECT* rect, std::u16string_view text, const INT* dx,
           std::u16string_view whole) {
  // Returns -1 when no font can be realised, which text_at turns into an error. t is a copy, so
  // narrowing its clip below lasts for this call only.
  Realised r;
  if (!realise(d, r)) return -1;
  apply_size(r);
  const DcState& s = d.state;
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    const RECT rr = rect_to_device(s, *rect);
    if ((options & ETO_OPAQUE) && t.bmp) fill_rect_device(t, rr, solid_paint(*t.bmp, s.bk));
    if (options & ETO_CLIPPED) {
      // The clip is in bitmap coordinates, so the caller's rectangle is moved by the origin before
      // the two are intersected. No overlap leaves an empty clip.
      RECT c = rr;
      OffsetRect(&c, t.origin.x, t.origin.y);
      RECT both;
      if (!IntersectRect(&both, &c, &t.clip)) both = RECT{0, 0, 0, 0};
      t.clip = both;
    }
  }
  const Layout l = lay_out(r, text, dx, s);
  // Without a bitmap nothing is drawn or reported, but the advance is still returned, so
  // TA_UPDATECP can move the current position.
  if (!t.bmp) return l.width;
  const double ca = std::cos(r.angle), sa = std::sin(r.angle);
  // Along the text and down from it, on a device whose y grows downward.
  const double ux = ca, uy = -sa, nx = sa, ny = ca;
  double ox = x, oy = y;
  // TA_CENTER contains the TA_RIGHT bit, so it serves as the mask for the whole horizontal field
  // and the result is compared by value. TA_BASELINE does the same for the vertical field below.
  const UINT h = s.align & TA_CENTER;
  if (h == TA_CENTER) ox -= ux * l.width / 2.0, oy -= uy * l.width / 2.0;
  else if (h == TA_RIGHT) ox -= ux * l.width, oy -= uy * l.width;
  const UINT v = s.align & TA_BASELINE;
  // From here (bx, by) is on the baseline. With the reference at y 100, ascent 12 and descent 3,
  // upright text has its baseline at 112 for TA_TOP, 97 for TA_BOTTOM and 100 for TA_BASELINE.
  double bx = ox, by = oy;
  if (v == TA_TOP) bx += nx * r.ascent, by += ny * r.ascent;
  else if (v == TA_BOTTOM) bx -= nx * r.descent, by -= ny * r.descent;
  if (s.bk_mode == OPAQUE && !(options & ETO_OPAQUE)) {
    // A polygon rather than a rectangle, so that the background turns with the text. It must be
    // painted before the glyphs, which it would otherwise cover.
    const std::vector<std::pair<double, double>> cell = {
        {bx - nx * r.ascent, by - ny * r.ascent},
        {bx - nx * r.ascent + ux * l.width, by - ny * r.ascent + uy * l.width},
        {bx + nx * r.descent + ux * l.width, by + ny * r.descent + uy * l.width},
        {bx + nx * r.descent, by + ny * r.descent}};
    fill_polygon_device(t, cell, false, solid_paint(*t.bmp, s.bk));
  }
  const uint32_t raw = t.bmp->raw_of(s.text);
  draw_glyphs(t, r, l, bx, by, raw);
  if (r.angle == 0) {
    const LONG left = std::lround(bx), base = std::lround(by);
    report_output(d, t, text, whole, RECT{left, base - r.ascent, left + l.width, base + r.descent}, false);
  } else {
    // Turned text has no upright cell, so an empty rectangle at the start of the baseline is
    // reported instead.
    const LONG px = std::lround(bx), py = std::lround(by);
    report_output(d, t, text, whole, RECT{px, py, px, py}, true);
  }
  // offset is measured from the baseline, positive towards the descent. Thickness is built from
  // one-pixel strokes, each a step further down from the text.
  auto line_at = [&](double offset, int thickness) {
    const POINT a{static_cast<LONG>(std::lround(bx + nx * offset)), static_cast<LONG>(std::lround(by + ny * offset))};
    const POINT b{static_cast<LONG>(std::lround(bx + nx * offset + ux * l.width)),
                  static_cast<LONG>(std::lround(by + ny * offset + uy * l.width))};
    for (int i = 0; i < std::max(1, thickness); ++i)
      stroke_line_device(t, POINT{a.x + static_cast<LONG>(std::lround(nx * i)), a.y + static_cast<LONG>(std::lround(ny * i))},
                         POINT{b.x + static_cast<LONG>(std::lround(nx * i)), b.y + static_cast<LONG>(std::lround(ny * i))}, 1,
                         PS_SOLID, raw, true);
  };
  // One pixel for each 14 of the em: an em of 28 gives 2, and an em of 13 divides to 0 and is
  // raised to 1.
  const int thick = std::max(1, r.em / 14);
  if (r.lf.lfUnderline) line_at(std::max(1, r.descent / 2), thick);
  if (r.lf.lfStrikeOut) line_at(-r.ascent / 3.0, thick);
  return l.width;
}

bool text_at(HDC dc, int x, int y, UINT options, const RECT* rect, std::u16string_view text, const INT* dx,
             std::u16string_view whole = {}) {
  auto d = find_dc(dc);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Held until the drawing is done, because the realised face's size and transform are changed on
  // the way.
  std::lock_guard lk(text_mutex());
  // With TA_UPDATECP the caller's x and y are ignored and the text starts at the current position.
  const bool update = d->state.align & TA_UPDATECP;
  const POINT at = to_device(d->state, update ? d->state.current : POINT{x, y});
  const int w = output(*d, target_of(*d), at.x, at.y, options, rect, text, dx, whole);
  if (w < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // The advance is in device pixels and the current position in logical units, so the sum is made
  // in device space and converted back.
  if (update) d->state.current = to_logical(d->state, POINT{at.x + w, at.y});
  return true;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

namespace platform {

void set_text_output_observer(std::function<void(const TextOutput&)> observer) {
  // Waits for a running callback to finish. An empty function turns reporting off.
  std::lock_guard lk(text_observer().mu);
  text_observer().observe = std::move(observer);
}

}  // namespace platform

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // A negative count is an error here, not a request to look for the NUL as in DrawTextW. Null
  // text passes only with a count of zero.
  if (count < 0 || (!text && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return text_at(dc, x, y, 0, nullptr, std::u16string_view(text ? text : u"", static_cast<size_t>(count)), nullptr);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  if (!text && count > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return text_at(dc, x, y, options, rect, std::u16string_view(text ? text : u"", count), dx);
}

namespace {

struct Line {
  std::u16string text;
  // An index into text as it stands after the '&' signs are removed; -1 means no underline.
  int prefix_at = -1;  // the character under the mnemonic underline
};

// Lines of DrawTextW: breaks at CR/LF (not with DT_SINGLELINE), words wrapped
// to the width with DT_WORDBREAK, '&' prefixes taken out.
std::vector<Line> split_lines(HDC dc, std::u16string_view text, UINT format, int width) {
  auto measure = [&](std::u16string_view s) {
    SIZE sz{};
    GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &sz);
    return static_cast<int>(sz.cx);
  };
  std::vector<Line> lines;
  std::vector<std::u16string> paragraphs;
  if (format & DT_SINGLELINE) {
    std::u16string one;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') one.push_back(c);
    paragraphs.push_back(one);
  } else {
    std::u16string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' || text[i] == u'\n') {
        // CR LF is one break, while a lone CR or a lone LF is a break of its own.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        paragraphs.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(text[i]);
      }
    }
    // Pushed even when empty, so text ending in a break yields a last blank line.
    paragraphs.push_back(cur);
  }
  for (auto& p : paragraphs) {
    if (format & DT_EXPANDTABS) {
      std::u16string e;
      for (char16_t c : p) e += c == u'\t' ? std::u16string(8, u' ') : std::u16string(1, c);
      p = e;
    }
    Line l;
    if (!(format & DT_NOPREFIX)) {
      for (size_t i = 0; i < p.size(); ++i) {
        // "S&ave && exit" becomes "Save & exit" with prefix_at 1. The first mnemonic wins, a
        // doubled sign gives a plain '&', and a lone one at the very end is kept.
        if (p[i] == u'&' && i + 1 < p.size()) {
          ++i;
          if (p[i] != u'&' && l.prefix_at < 0 && !(format & DT_HIDEPREFIX)) l.prefix_at = static_cast<int>(l.text.size());
        }
        l.text.push_back(p[i]);
      }
    } else {
      l.text = p;
    }
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || measure(l.text) <= width) {
      lines.push_back(l);
      continue;
    }
    // Word wrap: as many words as fit; a word wider than the line stands alone.
    std::u16string rest = l.text;
    while (!rest.empty()) {
      // cut grows to the longest prefix that fits. In "one two three" with room for eight
      // characters, cut reaches 8 and last_space 7, so the line is "one two" and the rest starts
      // at "three".
      size_t cut = 0, last_space = std::u16string::npos;
      for (size_t i = 1; i <= rest.size(); ++i) {
        if (measure(std::u16string_view(rest).substr(0, i)) > width) break;
        cut = i;
        // Only a space up to which the line fits can end it.
        if (i < rest.size() && rest[i] == u' ') last_space = i;
      }
      // Without a space to break at, a long word is split where the width runs out. Taking at
      // least one character keeps the loop from running forever when not even that fits.
      if (cut < rest.size()) {
        if (last_space != std::u16string::npos && last_space <= cut && last_space > 0)
          cut = last_space;
        else if (cut == 0)
          cut = 1;
      }
      Line part;
      part.text = rest.substr(0, cut);
      lines.push_back(part);
      rest = rest.substr(cut);
      while (!rest.empty() && rest.front() == u' ') rest.erase(rest.begin());
    }
  }
  return lines;
}

}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  auto d = find_dc(dc);
  if (!d || !rect || !text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string_view all = count < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(count));
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm)) return 0;
  const int line_h = tm.tmHeight;
  const int width = rect->right - rect->left;
  auto lines = split_lines(dc, all, format, width);
  auto measure = [&](std::u16string_view s) {
    SIZE sz{};
    GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &sz);
    return static_cast<int>(sz.cx);
  };
  // Stays empty unless the text is shortened; then it keeps the full text for the observer.
  std::u16string whole;
  if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE) && !lines.empty() && measure(lines[0].text) > width) {
    std::u16string& t = lines[0].text;
    whole = t;
    while (!t.empty() && measure(t + u"...") > width) t.pop_back();
    t += u"...";
  }
  const int total_h = static_cast<int>(lines.size()) * line_h;
  // Measures only: it sets the right and bottom edges and draws nothing. Coming after the ellipsis
  // step, it gives the width of the shortened text.
  if (format & DT_CALCRECT) {
    int w = 0;
    for (const auto& l : lines) w = std::max(w, measure(l.text));
    rect->right = rect->left + w;
    rect->bottom = rect->top + total_h;
    return total_h;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    // In a rectangle from 10 to 40 with a line height of 16, the text starts at 17 and the
    // function returns 7 + 16 = 23.
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - line_h) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - line_h;
  }
  const int first_y = y;
  // This also clears TA_UPDATECP, without which text_at would ignore the positions worked out
  // here. The caller's alignment is put back at the end.
  const UINT old_align = SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (const auto& l : lines) {
    const int w = measure(l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    const UINT clip = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    text_at(dc, x, y, clip, rect, l.text, nullptr, whole);
    if (l.prefix_at >= 0) {
      const int ux = x + measure(std::u16string_view(l.text).substr(0, static_cast<size_t>(l.prefix_at)));
      const int uw = measure(std::u16string_view(l.text).substr(static_cast<size_t>(l.prefix_at), 1));
      const UniqueHPen pen(CreatePen(PS_SOLID, 1, GetTextColor(dc)));
      // Declared after pen and so destroyed before it; keep that order.
      const SelectedObject with_pen(dc, pen.get());
      MoveToEx(dc, ux, y + tm.tmAscent + 1, nullptr);
      LineTo(dc, ux + uw, y + tm.tmAscent + 1);
    }
    y += line_h;
  }
  SetTextAlign(dc, old_align);
  return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? first_y - rect->top + total_h : total_h;
}
