// A document sheet with printer profiles, as the colour dialogs find it.
#pragma once

#include <common/records/record_text.h>
#include <common/ui/sheet_accessors.h>

#include <memory>
#include <string_view>
#include <vector>

namespace devproc_test {

inline PrnProfileInfo profile(std::u16string_view download, std::u16string_view name, uint32_t source) {
  PrnProfileInfo p{};
  write_wide_field(p.szDownloadName, download);
  write_wide_field(p.szProfileName, name);
  p.dwSrcType.set(source);
  return p;
}

// A document sheet with three RGB-source, three simulation and two
// destination profiles of the printer, and a stand-by context beside it.
struct Sheet {
  Sheet() {
    context->byBuilt = 1;
    context->byKind = kSheetDocument;
    context->doc.pOEMUIPSParam = &ps;
    ps.pOEMDM = live.get();
    PageWorkData& work = context->doc.WorkData;
    work.pRgbProfiles = rgb.data();
    work.cRgbProfiles = static_cast<DWORD>(rgb.size());
    work.pSimProfiles = sim.data();
    work.cSimProfiles = static_cast<DWORD>(sim.size());
    work.pDestProfiles = dest.data();
    work.cDestProfiles = static_cast<DWORD>(dest.size());
    page.lParam = reinterpret_cast<LPARAM>(context.get());
    // A stand-by context of another module: only its first byte says so.
    standby->WorkData = work;
    standby_page.lParam = reinterpret_cast<LPARAM>(standby.get());
  }
  // Source types of the model's locations: 3 the memory card, 0 the hard disk.
  std::vector<PrnProfileInfo> rgb{profile(u"RGB1", u"Office", 3), profile(u"RGB2", u"", 3),
                                  profile(u"RGB3", u"Photo", 0)};
  std::vector<PrnProfileInfo> sim{profile(u"SIM1", u"Coated", 3), profile(u"SIM2", u"Uncoated", 3),
                                  profile(u"SIM3", u"Newsprint", 0)};
  std::vector<PrnProfileInfo> dest{profile(u"DST1", u"Gloss", 3), profile(u"DST2", u"Matte", 3)};
  std::unique_ptr<SheetContext> context = std::make_unique<SheetContext>();
  std::unique_ptr<StandbySheetContext> standby = std::make_unique<StandbySheetContext>();
  std::unique_ptr<OEMDEV> live = std::make_unique<OEMDEV>();
  OEMUIPSPARAM ps{};
  PROPSHEETPAGEW page{}, standby_page{};
};

}  // namespace devproc_test
