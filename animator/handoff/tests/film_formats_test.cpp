// Film formats read from the resource file: sizes, aspect, smaller side,
// names and the film-format menu.
#include <gtest/gtest.h>

#include "animator/handoff/film_formats.h"
#include "animator/media/image_output_spec.h"
#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/op_menu.h"

namespace {

std::vector<std::uint8_t> Record(const std::string& name, std::int32_t first, std::int32_t second) {
  std::vector<std::uint8_t> b(kCineRecordSize, 0);
  b[0] = std::uint8_t(name.size());
  std::copy(name.begin(), name.end(), b.begin() + 1);
  Atlas::StoreBE32(&b[32], std::uint32_t(first));
  Atlas::StoreBE32(&b[36], std::uint32_t(second));
  return b;
}

class FilmFormatsTest : public ::testing::Test {
 protected:
  void Open(std::vector<Atlas::ResourceBlock> blocks) {
    blocks.push_back({Atlas::MakeFourCC("STR#"), 25206, 0, {0, 1, 6, 'C', 'u', 's', 't', 'o', 'm'}});
    const auto path = resource_test::WriteScratchFile("cine.rsrc", Atlas::BuildResourceFile("cine.rsrc", blocks));
    file_ = OpenResourceFileByName(path.string());
    ASSERT_NE(file_, 0);
  }
  void TearDown() override {
    if (file_) CloseResourceFile(file_);
  }
  int file_ = 0;
};

TEST_F(FilmFormatsTest, SizesAspectAndSmallerSide) {
  Open({{Atlas::MakeFourCC("Cine"), 1, 0, Record("full frame", 36000000, 24000000)}});
  double w = -1, h = -1;
  ReadCineResource(1, &w, &h);
  EXPECT_EQ(w, 36.0);
  EXPECT_EQ(h, 24.0);
  EXPECT_DOUBLE_EQ(GetCineAspect(1), 2.0 / 3.0);
  EXPECT_EQ(CineSmallerSize(1, 100, 200), 24.0);
  EXPECT_EQ(CineSmallerSize(0, 3, 2), 2.0);
  // A format that is not there leaves the sizes as they were.
  ReadCineResource(9, &w, &h);
  EXPECT_EQ(w, 36.0);
  EXPECT_EQ(GetCineAspect(9), 1.0);
  FWStr<31> name;
  EXPECT_TRUE(GetCineName(1, &name));
  EXPECT_EQ(name, FWStr<31>("full frame"));
  EXPECT_FALSE(GetCineName(2, &name));
  ImageOutputSpec spec;
  SetFilmFormat(&spec, 1, 3);
  EXPECT_EQ(spec.filmFormat, 1);
  EXPECT_EQ(spec.filmFormatValue, 3);
  EXPECT_EQ(spec.filmHeight, 24.0);
}

// A damaged format with a side that is not positive would give negative or
// zero film heights and lens conversions: its sizes are not read, as for a
// format that is not there; its name still is.
TEST_F(FilmFormatsTest, AFormatWithASideThatIsNotPositiveGivesNoSizes) {
  Open({{Atlas::MakeFourCC("Cine"), 1, 0, Record("negative", 36000000, -24000000)},
        {Atlas::MakeFourCC("Cine"), 2, 0, Record("flat", 36000000, 0)},
        {Atlas::MakeFourCC("Cine"), 3, 0, Record("narrow", -1, 24000000)}});
  for (std::int32_t n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    double w = 5, h = 7;
    ReadCineResource(n, &w, &h);
    EXPECT_EQ(w, 5.0);
    EXPECT_EQ(h, 7.0);
    EXPECT_EQ(GetCineAspect(n), 1.0);
    EXPECT_EQ(CineSmallerSize(n, 3, 4), 1.0);
    FWStr<31> name;
    EXPECT_TRUE(GetCineName(n, &name));
  }
}

TEST_F(FilmFormatsTest, TheMenuStopsAtTheCountOfFormats) {
  Open({{Atlas::MakeFourCC("Cine"), 1, 0, Record("one", 1, 1)},
        {Atlas::MakeFourCC("Cine"), 2, 0, Record("two", 1, 1)},
        {Atlas::MakeFourCC("Cine"), 4, 0, Record("four", 1, 1)}});
  std::unique_ptr<FWOpMenu> menu(BuildFilmFormatMenu());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->CountItems(), 3);
  std::vector<std::string> texts;
  for (FWUserOp* item = menu->FirstItem(); item; item = item->next) texts.push_back(item->Text().CString());
  EXPECT_EQ(texts, (std::vector<std::string>{"Custom", "one", "two"}));
}

}  // namespace
