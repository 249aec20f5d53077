// The capability record and option tables of the tarvin 6275 as its compiled
// model data gives them, in both builds.
#include "support/temp_root.h"

#include <common/model_info.h>
#include <common/option_tables.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

UniqueVpdReader open_model() {
  const auto path = testing_support::build_driver_dir() / "devproc.VPD";
  auto reader = VPD_OpenFile(platform::to_utf16(path.string()));
  EXPECT_TRUE(reader) << path << (reader ? "" : ": " + reader.error().message);
  return reader ? std::move(*reader) : UniqueVpdReader();
}

// The value of the feature's default option in its table.
template <class Row>
std::optional<int32_t> default_value(const VpdReader& reader, const char* section, const Row* table) {
  auto keyword = VPD_GetSectionString(reader, section, 128);
  if (!keyword) return std::nullopt;
  const Row* row = find_option_row(table, *keyword);
  if (!row) return std::nullopt;
  return row->head.nValue;
}

TEST(TarvinModel, CapabilityRecord) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  auto info = BuildModelInfo(*reader.get(), {ModelInfoVariant::UiProc, 1});
  ASSERT_NE(info, nullptr);
  for (const auto& e : info->damaged_sections) ADD_FAILURE() << e.message;

  EXPECT_EQ(info->fsSeparatePagePrint, 1);
  EXPECT_EQ(info->fsSeparatePageByDriver, 1);
  EXPECT_EQ(info->fsBookletPrint, 1);
  EXPECT_EQ(info->fsStaple, 1);
  EXPECT_EQ(info->fsChapterMaxCnt, 50);
  EXPECT_EQ(info->fsPPS_LVEditLines, 64);
  EXPECT_EQ(info->fsDateTimePage_DlgType, 2);
  EXPECT_EQ(info->nPageNumStartPageMax, 9999);
  EXPECT_EQ(info->fsCopyProtect_DlgType, 3);
  EXPECT_EQ(info->fsPrintWithBlack, 1);
  EXPECT_EQ(info->fsBindingEdge, 0);
  EXPECT_EQ(info->fsZQPJLVer, 2);
  EXPECT_EQ(info->nCopiesMin, 1);
  EXPECT_EQ(info->nCopiesMax, 9999);
  EXPECT_EQ(info->nUserPaperWidthMax, 3200);
  EXPECT_EQ(info->nZoomMin, 25);
  EXPECT_EQ(info->nZoomMax, 400);
  EXPECT_EQ(info->nDnst_DensityMin, -3);
  EXPECT_EQ(info->nPrintRatePPM, 62);
  EXPECT_EQ(info->nPrintRateUnit, 1);
  EXPECT_EQ(info->nPDLType1, 6);
  EXPECT_EQ(info->nPDLType2, 3);
  EXPECT_EQ(info->bColorDevice, 1);
  EXPECT_EQ(info->nDmColor, 1);
  EXPECT_EQ(info->nMachineEncryption, 1);
  EXPECT_EQ(info->bFigureTypeMFP, 1);
  EXPECT_EQ(info->nCountry, 0x0409);
  ASSERT_EQ(info->nMachineInfo, 3);
  EXPECT_STREQ(info->pMachineInfo[1].szMachine, "TV6275");
  EXPECT_STREQ(info->pMachineInfo[1].pPairs[0].szValue, "3130");

  const OptionItem* binding = info->pBindingEdge_MFP.get();
  ASSERT_EQ(table_rows(binding).size(), 4u);
  EXPECT_EQ(binding[1].head.nValue, 15);
  auto peer = BuildModelInfo(*reader.get(), {ModelInfoVariant::Peer, 1});
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->pBindingEdge_MFP[1].head.nValue, 0);
  EXPECT_EQ(peer->fsStaple, 1);
}

TEST(TarvinModel, DefaultOptionPerFeature) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  auto info = BuildModelInfo(*reader.get());
  ASSERT_NE(info, nullptr);
  const VpdReader& r = *reader.get();
  const struct {
    const char* section;
    std::optional<int32_t> got;
    int32_t want;
  } cases[] = {
      {"OutputTray", default_value(r, "OutputTray", info->pOutputTray.get()), 1},
      {"Staple", default_value(r, "Staple", info->pStaple.get()), 0},
      {"HolePunch", default_value(r, "HolePunch", info->pHolePunch.get()), 0},
      {"MediaWeight", default_value(r, "MediaWeight", info->pMediaWeight.get()), 257},
      {"MediaColor", default_value(r, "MediaColor", info->pMediaColor.get()), 257},
      {"MediaPrePunched", default_value(r, "MediaPrePunched", info->pMediaPrePunched.get()), 0},
      {"Folding", default_value(r, "Folding", info->pFolding.get()), 3},
      {"OutputOrder", default_value(r, "OutputOrder", info->pOutputOrder.get()), 0},
      {"OutputMethod", default_value(r, "OutputMethod", info->pOutputMethod.get()), 0},
      {"OHP_Interleave", default_value(r, "OHP_Interleave", info->pOHP_Interleave.get()), 1},
      {"Resolution", default_value(r, "Resolution", info->pResolution.get()), 0},
      {"Smoothing_op", default_value(r, "Smoothing_op", info->pSmoothing_op.get()), 2},
      {"BindingEdge_MFP", default_value(r, "BindingEdge_MFP", info->pBindingEdge_MFP.get()), 14},
      {"NME_Density", default_value(r, "NME_Density", info->pNME_Density.get()), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    ASSERT_TRUE(c.got.has_value());
    EXPECT_EQ(*c.got, c.want);
  }
  int8_t duplex = 0;
  EXPECT_TRUE(GetSectionDefaultValue(r, "DoubleSides", info->pDoubleSides.get(), duplex));
  EXPECT_EQ(duplex, 1);
  int16_t density = 0;
  std::u16string name;
  EXPECT_TRUE(GetSectionDefaultOption(r, "NME_Density", info->pNME_Density.get(), density, &name));
  EXPECT_EQ(density, 2);
  EXPECT_EQ(name, u"Normal");
  int32_t zoom = 0;
  EXPECT_TRUE(GetSectionDefaultRange(r, "Zoom", zoom));
  EXPECT_EQ(zoom, 100);
}

}  // namespace
