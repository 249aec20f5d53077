// psuiplug.so as the XPS document converter reaches it: the class factory
// from DllGetClassObject, and the adjustment object's printable rectangles in
// micrometres from the model's paper records, the user size and the
// printer's forms.
#include <common/ptmodel/model_data.h>

#include <common/records/oemdev_record.h>

#include <platform/comptr.h>
#include <platform/loader.h>
#include <platform/print_oem.h>
#include <platform/spooler.h>

#include "plugin_classes.h"
#include "support/model_edit.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <gtest/gtest.h>

namespace {

using namespace ptprov_test;
using testing_support::EditedModel;
using testing_support::with_papers_in_dots;

// Loads the built psuiplug.so from a temporary driver directory, gets an adjustment object through
// its exported class factory and compares the rectangles it returns with worked figures. The
// fixture's load() installs a model, loads the library and fills mxdc_; area() then prepares the
// private record for one paper and asks for its rectangle. Each test calls load() first, because
// the entry points and the object are empty until then. The failing calls here must leave the
// caller's rectangle as it was.
constexpr CLSID kOtherClsid = {0x4E144300, 0x5B43, 0x4288, {0x93, 0x2A, 0x5E, 0x4D, 0xD6, 0xD8, 0x2B, 0xEE}};

// RECTL is a plain C structure without an equality operator, so the edges are compared one by one.
bool same(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class PlugIn : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    ASSERT_NO_FATAL_FAILURE(testing_support::add_model_printer(u"Office", &printer_));
    // Starting from the built-in record gives every test a complete private block, in which it
    // then changes only the paper, the checksum or the signature.
    oemdev_ = builtin_oemdev();
    devmode_.dmSize = sizeof devmode_;
    // dmFields tells a reader which members hold values. DM_PAPERSIZE is left out: the paper under
    // test is named by nPaperSize in the private record, and the width and length here are tenths
    // of a millimetre (2100 is 210 mm).
    devmode_.dmFields = DM_PRINTQUALITY | DM_PAPERWIDTH | DM_PAPERLENGTH;
    devmode_.dmPrintQuality = 600;
    devmode_.dmPaperWidth = 2100;
    devmode_.dmPaperLength = 2970;
  }
  EditedModel real() const { return EditedModel(testing_support::build_driver_dir() / "devproc.VPD"); }

  void TearDown() override {
    // The object's code lives in the library, so it must be released before the library is
    // unloaded; the other order would call Release in unmapped code.
    mxdc_.reset();
    library_.reset();
  }

  // Loads the library over a copy of the model whose A4 and user size are
  // given in dots, and makes the object.
  void load(EditedModel model) {
    // The model is in place before the library is loaded from the same directory. The ASSERT lines
    // below only leave this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    with_papers_in_dots(model).install(root_.driver_dir());
    library_.reset(LoadLibraryW((root_.driver_dir() / "psuiplug.so").u16string().c_str()));
    ASSERT_NE(library_.get(), nullptr);
    get_class_object_ = GetProcAddressAs<GetClassObjectFn>(library_.get(), "DllGetClassObject");
    can_unload_ = GetProcAddressAs<CanUnloadFn>(library_.get(), "DllCanUnloadNow");
    ASSERT_TRUE(get_class_object_ && can_unload_);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get_class_object_(kClsidPlugInMXDC, IID_IClassFactory, reinterpret_cast<void**>(factory.put())), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUIMXDC, reinterpret_cast<void**>(mxdc_.put())), S_OK);
  }

  HRESULT area(int16_t paper, RECTL* rect) {
    // The checksum covers the record, so it has to be recomputed after the paper changes; a stale
    // one is refused with E_INVALIDARG before the paper matters.
    oemdev_.nPaperSize = paper;
    update_oemdev_checksum(oemdev_);
    return mxdc_->AdjustImageableArea(printer_.get(), sizeof devmode_, &devmode_, sizeof oemdev_, &oemdev_, rect);
  }

  UniqueHModule library_;
  // Both pointers lead into library_ and are usable only while it stays loaded.
  GetClassObjectFn get_class_object_ = nullptr;
  CanUnloadFn can_unload_ = nullptr;
  ComPtr<IPrintOemUIMXDC> mxdc_;
  UniquePrinter printer_;
  OEMDEV oemdev_{};
  DEVMODEW devmode_{};
};

TEST_F(PlugIn, ClassFactoryHandsOutTheAdjustmentObject) {
  ASSERT_NO_FATAL_FAILURE(load(real()));
  // Each of the three class ids must yield a factory that refuses aggregation and interfaces it
  // does not offer.
  for (const CLSID* clsid : {&kClsidPlugInUI, &kClsidPlugInPTProvider, &kClsidPlugInMXDC}) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(get_class_object_(*clsid, IID_IClassFactory, reinterpret_cast<void**>(factory.put())), S_OK);
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.get()), IID_IPrintOemUIMXDC,
                                      reinterpret_cast<void**>(ComPtr<IPrintOemUIMXDC>().put())),
              CLASS_E_NOAGGREGATION);
    // The pointer starts out non-null so that the check for null below proves CreateInstance
    // cleared it on failure.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStream, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
  }
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(get_class_object_(kOtherClsid, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(get_class_object_(kClsidPlugInMXDC, IID_IStream, &out), E_NOINTERFACE);

  // The object answers for itself and keeps the library loaded.
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(mxdc_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.put())), S_OK);
  EXPECT_EQ(can_unload_(), S_FALSE);
  // unknown and mxdc_ each hold a reference, so both must go before the library may report that it
  // can be unloaded.
  unknown.reset();
  mxdc_.reset();
  EXPECT_EQ(can_unload_(), S_OK);
}

TEST_F(PlugIn, ImageableAreaInMicrometres) {
  ASSERT_NO_FATAL_FAILURE(load(real()));
  // The A4 record of the model at 600 dpi.
  CModelData model;
  const PaperRecordList* papers = nullptr;
  // Only the paper list is wanted, so the other two outputs are passed as null.
  ASSERT_EQ(model.GetPaperTables(&papers, nullptr, nullptr, 600), S_OK);
  ASSERT_TRUE(papers);
  auto a4 = std::find_if(papers->begin(), papers->end(), [](const PaperRecord& r) { return r.strName == "A4"; });
  ASSERT_NE(a4, papers->end());
  // These dots are the source of the expected A4 figures. At 600 dpi a dot is 25400 / 600
  // micrometres: the margin of 100 gives 4233, the width 209973 and the height 297011. Size and
  // margin are rounded separately and then subtracted, so bottom is 297011 - 4233 = 292778, while
  // converting 6916 dots at once would give 292777.
  ASSERT_EQ(a4->nWidthDot, 4960);
  ASSERT_EQ(a4->nHeightDot, 7016);
  ASSERT_EQ(a4->nMarginDot, 100);

  // Four different values show up a write to any single edge. The paper the model lacks returns
  // S_OK and still leaves them, so success alone does not mean the rectangle was filled.
  const RECTL unchanged{1, 2, 3, 4};
  const struct {
    const char* what;
    int16_t paper;
    int16_t width, length, quality;
    HRESULT result;
    RECTL expected;
  } cases[] = {
      {"A4", 9, 2100, 2970, 600, S_OK, {4233, 4233, 205740, 292778}},
      {"user size 100 x 200 mm", 256, 1000, 2000, 600, S_OK, {4233, 4233, 99991 - 4233, 199983 - 4233}},
      {"a quality without paper records", 9, 2100, 2970, 300, E_FAIL, unchanged},
      {"a paper the model lacks", 77, 2100, 2970, 600, S_OK, unchanged},
      // The tarvin keeps custom papers, not forms: form 1 is no paper of it.
      {"a form", 0x1001, 2100, 2970, 600, E_FAIL, unchanged},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Paper 256 takes its size from these members: 1000 tenths of a millimetre are 2362 whole
    // dots, which convert back to 99991 micrometres and not 100000.
    devmode_.dmPaperWidth = k.width;
    devmode_.dmPaperLength = k.length;
    devmode_.dmPrintQuality = k.quality;
    RECTL rect = unchanged;
    EXPECT_EQ(area(k.paper, &rect), k.result);
    EXPECT_TRUE(same(rect, k.expected)) << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
  }
}

TEST_F(PlugIn, SpoolerFormsGiveTheirOwnSizeOrTheirError) {
  auto postscript = real();
  // The page language decides how numbers from 0x1000 up are treated: with the model unedited form
  // 1 fails, with this row changed form 2 is looked up in the spooler.
  postscript.row("DevInfo", "PDLType", "\"PS\"");
  ASSERT_NO_FATAL_FAILURE(load(postscript));
  RECTL rect{};
  // Form 2 of the spooler, 215.9 x 279.4 mm: 5100 x 6600 dots.
  ASSERT_EQ(area(0x1002, &rect), S_OK);
  // 5100 dots x 25400 / 600 is exactly 215900, so no rounding loss shows here as it does for A4.
  EXPECT_TRUE(same(rect, RECTL{4233, 4233, 215900 - 4233, 279400 - 4233}))
      << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
  // A form position the spooler does not hold is passed on as an error,
  // never answered as a 0 x 0 page.
  rect = RECTL{1, 2, 3, 4};
  EXPECT_EQ(area(0x1000 | 200, &rect), E_FAIL);
  EXPECT_TRUE(same(rect, RECTL{1, 2, 3, 4}));
}

TEST_F(PlugIn, ArgumentsAreCheckedBeforeAnythingIsRead) {
  ASSERT_NO_FATAL_FAILURE(load(real()));
  RECTL rect{1, 2, 3, 4};
  oemdev_.nPaperSize = 9;
  update_oemdev_checksum(oemdev_);
  // The sum is off by one while the rest of the record stays valid, so only the checksum test can
  // refuse it.
  OEMDEV bad_sum = oemdev_;
  bad_sum.dwChecksum = oemdev_.dwChecksum.get() + 1;
  // Here the checksum is recomputed after the signature is cleared, so the signature alone is at
  // fault.
  OEMDEV bad_header = oemdev_;
  bad_header.dwSignature = 0;
  update_oemdev_checksum(bad_header);
  DEVMODEW bad_quality = devmode_;
  // Windows names the qualities -1 to -4, so -5 is neither a named quality nor a resolution.
  bad_quality.dmPrintQuality = -5;
  HANDLE p = printer_.get();
  const ULONG dm = sizeof(DEVMODEW), od = sizeof(OEMDEV);
  const struct {
    const char* what;
    HANDLE printer;
    ULONG devmode_size;
    const DEVMODEW* devmode;
    ULONG private_size;
    const void* record;
    RECTL* rect;
  } cases[] = {
      {"no printer", nullptr, dm, &devmode_, od, &oemdev_, &rect},
      {"no devmode", p, dm, nullptr, od, &oemdev_, &rect},
      {"a short private block", p, dm, &devmode_, od - 1, &oemdev_, &rect},
      {"a short public record", p, dm - 1, &devmode_, od, &oemdev_, &rect},
      {"no rectangle", p, dm, &devmode_, od, &oemdev_, nullptr},
      {"a wrong checksum", p, dm, &devmode_, od, &bad_sum, &rect},
      {"a wrong signature", p, dm, &devmode_, od, &bad_header, &rect},
      {"a bad print quality", p, dm, &bad_quality, od, &oemdev_, &rect},
  };
  // Each row spoils one argument and keeps the others valid, so a refusal can be traced to that
  // argument.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(mxdc_->AdjustImageableArea(k.printer, k.devmode_size, k.devmode, k.private_size, k.record, k.rect),
              E_INVALIDARG);
    EXPECT_TRUE(same(rect, RECTL{1, 2, 3, 4}));
  }

  // The other two adjustments validate their arguments too, but on success they leave the caller's
  // value alone: 600 and 3 come back unchanged.
  LONG dpi = 600, compression = 3;
  EXPECT_EQ(mxdc_->AdjustDPI(p, dm, &devmode_, od, &oemdev_, nullptr), E_INVALIDARG);
  EXPECT_EQ(mxdc_->AdjustDPI(p, dm, &devmode_, od, &oemdev_, &dpi), S_OK);
  EXPECT_EQ(dpi, 600);
  EXPECT_EQ(mxdc_->AdjustImageCompression(p, 0, &devmode_, od, &oemdev_, &compression), E_INVALIDARG);
  EXPECT_EQ(mxdc_->AdjustImageCompression(p, dm, &devmode_, od, &oemdev_, &compression), S_OK);
  EXPECT_EQ(compression, 3);
}

}  // namespace
