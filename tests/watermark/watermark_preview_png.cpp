// Draws the watermark dialog's preview (control 1693 of template 111 from
// the built dialogres) for one watermark onto a memory DC and writes it as
// a PNG, for the test that holds the preview against the printed page.
//
//   watermark_preview_png DIALOGRES OUT.png PAPER_W PAPER_H KEY=VALUE...
//
// PAPER_W and PAPER_H in 0.1 mm (already turned for the orientation); keys:
// text, font, style, size, color (0x00BBGGRR), angle, x, y, frame, repeat,
// mono, transparent. Prints "paper L T R B": where the paper lies in the
// picture, in pixels.
#include <watermark_preview.h>
#include <wmk_draw_info.h>

#include <common/records/oemdev_record.h>

#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/snapshot.h>
#include <platform/utf8.h>
#include <platform/unique.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include "control_ids.h"

namespace {

INT_PTR CALLBACK quiet_dialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

int fail(const char* what) {
  std::fprintf(stderr, "watermark_preview_png: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return fail("usage: DIALOGRES OUT.png PAPER_W PAPER_H KEY=VALUE...");
  auto record = std::make_unique<OEMDEV>();
  std::memset(record.get(), 0, sizeof *record);
  WMInfo& w = record->WmkInfo;
  w.nStyle.set(1);
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) return fail("arguments are KEY=VALUE");
    const std::string key = arg.substr(0, eq), value = arg.substr(eq + 1);
    const long n = std::strtol(value.c_str(), nullptr, 0);
    if (key == "text") platform::write_wide_field(w.szWmkStr, platform::to_utf16(value));
    else if (key == "font") platform::write_wide_field(w.szFontName, platform::to_utf16(value));
    else if (key == "style") w.nStyle.set(static_cast<int16_t>(n));
    else if (key == "size") w.wSize.set(static_cast<uint16_t>(n));
    else if (key == "color") w.crColor.set(static_cast<uint32_t>(n));
    else if (key == "angle") w.nAngle.set(static_cast<int16_t>(n));
    else if (key == "x") w.ptWmkPos.x.set(static_cast<uint32_t>(n));
    else if (key == "y") w.ptWmkPos.y.set(static_cast<uint32_t>(n));
    else if (key == "frame") w.wFrame.set(static_cast<uint16_t>(n));
    else if (key == "repeat") w.bMultiStamp = static_cast<BYTE>(n);
    else if (key == "transparent") w.bBkGrnd = static_cast<BYTE>(n);
    else if (key == "mono") record->nColorMode = static_cast<BYTE>(n);
    else return fail("unknown key");
  }
  record->bWmk = 1;

  UniqueHModule dialogres(LoadLibraryW(platform::to_utf16(argv[1]).c_str()));
  if (!dialogres.get()) return fail("dialogres does not load");
  HWND dialog = CreateDialogParamW(dialogres.get(), MAKEINTRESOURCEW(111), nullptr, quiet_dialog, 0);
  if (!dialog) return fail("template 111 gives no dialog");
  HWND control = GetDlgItem(dialog, IDC_WATERMARK_PREVIEW);
  RECT client{};
  if (!control || !GetClientRect(control, &client)) return fail("the dialog has no preview control");
  const int cw = client.right - client.left, ch = client.bottom - client.top;

  WmkDrawInfo info{};
  SetWmkDrawPaper(&info, std::atoi(argv[3]), std::atoi(argv[4]));
  SetWmkDrawInfo(&info, &w);

  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = cw;
  header.bmiHeader.biHeight = ch;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  UniqueHBitmap bitmap(CreateDIBSection(dc.get(), &header, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.get()) return fail("no DIB of the control's size");
  HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
  DrawWatermarkPreview(&info, dialog, record.get(), dc.get());
  const bool saved = platform::snapshot_dc(dc.get(), argv[2]).ok();
  SelectObject(dc.get(), old);
  DestroyWindow(dialog);
  if (!saved) return fail("the PNG could not be written");
  std::printf("paper %d %d %d %d\n", info.rcPreview[0], info.rcPreview[1], info.rcPreview[2], info.rcPreview[3]);
  return 0;
}
