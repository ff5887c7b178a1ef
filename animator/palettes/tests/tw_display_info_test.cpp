// The information dialog's texts: a readable picture, a float one with
// the range it was shown with, an unreadable source and a long name.
#include "animator/palettes/tw_display_info.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/media/vid_write_png.h"
#include "animator/palettes/tests/image_display_fixture.h"
#include "framework/application.h"
#include "framework/controls/static_text.h"
#include "framework/draw/image_buffer.h"
#include "framework/view_manager.h"

namespace {

namespace fs = std::filesystem;
using VideoImage::Vid_FileLocator;

class DisplayInfoTest : public ImageDisplayTest {
 protected:
  static std::string Text(TWDisplayInfo& d, std::int32_t id) {
    auto* text = dynamic_cast<StaticText*>(d.ViewMngr().FindViewById(id));
    return text ? text->GetLabelText().CString() : "<none>";
  }
};

TEST_F(DisplayInfoTest, APictureShowsItsSizeFramesAndFileSize) {
  Vid_FileLocator source(Png("small.png", 7, 3), false);
  TWDisplayInfo d;
  d.Fill(source);
  EXPECT_STREQ(d.GetTitle().CString(), "small.png");
  EXPECT_EQ(Text(d, 12), "7");
  EXPECT_EQ(Text(d, 13), "3");
  EXPECT_EQ(Text(d, 14), "1");
  EXPECT_EQ(Text(d, 19), "1.0");
  // An 8-bit picture must not be described like a float one; the exact wording is left open.
  EXPECT_NE(Text(d, 15), "dynamic");
  EXPECT_EQ(Text(d, 17), std::to_string(fs::file_size(folder / "small.png")));
  EXPECT_GT(d.FormatDescription().Length(), 0);
}

TEST_F(DisplayInfoTest, AFloatPictureShowsTheRangeItWasShownWith) {
  // The size line gives one row of two pixels, at four bytes each. The explicit length of 8 makes
  // the data exactly that long.
  std::ofstream(folder / "probe.hdr", std::ios::binary)
      << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n" << std::string("\x80\x80\x80\x81\x80\x80\x80\x81", 8);
  Vid_FileLocator source(Atlas::FS_Locator((folder / "probe.hdr").c_str()), false);
  TWDisplayInfo d;
  const float lo = 0.5f, hi = 2.0f;
  // The range comes from the caller through the two pointers and is not measured from the file.
  // Left out, as for the second dialog, the text is just "dynamic".
  d.Fill(source, &lo, &hi);
  EXPECT_EQ(Text(d, 12), "2");
  EXPECT_EQ(Text(d, 15), "dynamic (0.5 - 2.0)");

  TWDisplayInfo plain;
  plain.Fill(source);
  EXPECT_EQ(Text(plain, 15), "dynamic");
}

TEST_F(DisplayInfoTest, AnUnreadableSourceShowsNotAvailableUnderItsCutName) {
  // Thirty characters, not bytes: a name of two-byte letters keeps as many.
  std::string accented;
  // Each of these letters takes two bytes in UTF-8, so thirty of them are the 60 bytes of the
  // expected title. A cut at thirty bytes would leave only fifteen.
  for (int i = 0; i < 40; ++i) accented += "\u00e9";
  const struct {
    std::string name, title;
  } cases[] = {
      {"a-name-well-over-thirty-characters-long.png", "a-name-well-over-thirty-charac"},
      {accented + ".png", accented.substr(0, 60)},
  };
  for (const auto& c : cases) {
    // The file exists, so what fails is reading it as a picture. Even its size is then shown as
    // "n/a".
    std::ofstream(folder / c.name) << "not a picture";
    Vid_FileLocator source(Atlas::FS_Locator((folder / c.name).c_str()), false);
    TWDisplayInfo d;
    d.Fill(source);
    EXPECT_EQ(std::string(d.GetTitle().CString()), c.title);
    for (std::int32_t id : {12, 13, 14, 19, 15, 16, 17}) EXPECT_EQ(Text(d, id), "n/a") << id;
  }
}

TEST_F(DisplayInfoTest, PixelAspectIsShownAsItsReciprocal) {
  struct Case {
    double aspect;
    // An aspect of 0 has no reciprocal and is shown as it is. The others are 1 / aspect with as
    // many decimals as needed but at least one: 0.8 gives 1.25 and 1 gives "1.0".
    const char* text;
  } cases[] = {{0, "0"}, {1, "1.0"}, {0.5, "2.0"}, {2, "0.5"}, {0.8, "1.25"}};
  for (const Case& c : cases) {
    FWDynamicString text;
    PixelAspectText(c.aspect, text);
    EXPECT_STREQ(text.CString(), c.text) << c.aspect;
  }
}

}  // namespace
