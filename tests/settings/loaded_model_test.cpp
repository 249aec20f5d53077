// One owner for a library's model: the record, then the library's own reads
// with the record already in place, every table dropped together.
#include <common/tables/loaded_model.h>

#include <platform/root.h>

#include <support/temp_root.h>

#include <gtest/gtest.h>

namespace {

std::u16string model_data_file() {
  return platform::os_path(testing_support::build_driver_dir() / "devproc.VPD");
}

TEST(LoadedModel, ReadsRunWithTheRecordInPlaceAndTablesGoTogether) {
  LoadedModel model;
  int reads = 0;
  model.load(model_data_file(), {ModelInfoVariant::Peer, 1}, [&](const VpdReader& r, LoadedModel& in_place) {
    ++reads;
    EXPECT_EQ(&in_place, &model);
    ASSERT_TRUE(model);  // a library's own state already holds the record
    DevOption defaults{};
    in_place.load_devoptions(r, defaults);
    in_place.load_media_lists(r);
    EXPECT_NE(defaults.OptionCount.get(), 0u);
  });
  EXPECT_EQ(reads, 1);
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model.devoptions, nullptr);
  EXPECT_NE(model.media_lists, nullptr);
  EXPECT_EQ(model.get(), model.info.get());

  // A second load replaces every table, also those it does not build again.
  model.load(model_data_file(), {ModelInfoVariant::Peer, 1});
  EXPECT_TRUE(model);
  EXPECT_EQ(model.devoptions, nullptr);
  EXPECT_EQ(model.media_lists, nullptr);

  // So does a build from a reader already open (uiproc's pass).
  auto reader = VPD_OpenFile(model_data_file());
  ASSERT_TRUE(reader);
  model.load_media_lists(*reader->get());
  ASSERT_NE(model.media_lists, nullptr);
  model.build(*reader->get(), {ModelInfoVariant::Peer, 1});
  EXPECT_TRUE(model);
  EXPECT_EQ(model.media_lists, nullptr);

  model.load_media_lists(*reader->get());
  model.reset();
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(model.media_lists, nullptr);
}

TEST(LoadedModel, AFileThatCannotBeReadLeavesItEmptyAndRunsNoReads) {
  testing_support::TempRoot root(false);
  LoadedModel model;
  model.load(model_data_file(), {});
  ASSERT_TRUE(model);
  int reads = 0;
  model.load(platform::os_path(root.path() / "missing.VPD"), {}, [&](const VpdReader&, LoadedModel&) { ++reads; });
  EXPECT_EQ(reads, 0);
  EXPECT_FALSE(model);
}

}  // namespace
