// Resolution presets: their resources, the search by size, and their
// source form in the resource compiler.
#include <gtest/gtest.h>

#include "animator/shell/presets/resolution_preset_encoder.h"
#include "animator/shell/presets/resolution_presets.h"
#include "animator/shell/resolution_preset_find.h"
#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/tests/resource_test_files.h"
#include "framework/headless/headless_window_system.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

// Lays out one record by hand: the name's length at offset 0, its characters from offset 1, then
// width, height and aspect as big-endian 16-bit values at 32, 34 and 36. A name may hold at most
// 31 characters, or it would be overwritten by the width. The aspect is in ten-thousandths, so
// 9000 reads back as 0.9.
std::vector<std::uint8_t> Preset(const std::string& name, int w, int h, int aspect) {
  std::vector<std::uint8_t> b(kResolutionPresetSize, 0);
  b[0] = std::uint8_t(name.size());
  std::copy(name.begin(), name.end(), b.begin() + 1);
  Atlas::StoreBE16(&b[32], std::uint16_t(w));
  Atlas::StoreBE16(&b[34], std::uint16_t(h));
  Atlas::StoreBE16(&b[36], std::uint16_t(aspect));
  return b;
}

// A resource file holding the presets given, open for the test.
class PresetFile {
 public:
  explicit PresetFile(const std::vector<std::vector<std::uint8_t>>& presets) {
    std::vector<Atlas::ResourceBlock> blocks;
    // Ids count from one, so the preset numbers the tests expect are places in the list given
    // here.
    for (std::size_t i = 0; i < presets.size(); ++i)
      blocks.push_back({Atlas::MakeFourCC("RSOL"), std::int16_t(i + 1), 0, presets[i]});
    path_ = resource_test::WriteScratchFile("presets.rsrc", Atlas::BuildResourceFile("presets.rsrc", blocks));
    ref_ = OpenResourceFileByName(path_.string());
  }
  ~PresetFile() {
    // The file is closed before it is removed, because some platforms refuse to delete an open
    // file.
    CloseResourceFile(ref_);
    std::filesystem::remove(path_);
  }

 private:
  std::filesystem::path path_;
  int ref_;
};

TEST(ResolutionPresets, TheWidthDecidesAndTheHeightBreaksTies) {
  PresetFile file({Preset("VGA", 640, 480, 10000), Preset("D1", 720, 486, 9000), Preset("Tall", 640, 500, 10000)});
  EXPECT_EQ(ResolutionPreset_Count(), 3);
  // At 700 wide the widths are off by 60, 20 and 60, so D1 wins. At 650 x 499, VGA and Tall are
  // both 10 off, and Tall's height is off by 1 against 19.
  const struct Case {
    int w, h, preset;
  } cases[] = {{700, 480, 2}, {640, 480, 1}, {640, 500, 3}, {650, 499, 3}, {600, 100, 1}, {5000, 5000, 2}};
  for (const Case& c : cases) EXPECT_EQ(ResolutionPreset_FindForScreen(c.w, c.h, 0, 0), c.preset) << c.w << "x" << c.h;
  double aspect = 0;
  ASSERT_TRUE(ResolutionPreset_Aspect(2, &aspect));
  EXPECT_DOUBLE_EQ(aspect, 0.9);
  EXPECT_FALSE(ResolutionPreset_Aspect(4, &aspect));
}

TEST(ResolutionPresets, PresetEightStandsForTheScreen) {
  std::vector<std::vector<std::uint8_t>> presets;
  for (int i = 1; i <= 8; ++i) presets.push_back(Preset("P" + std::to_string(i), 100 * i, 100 * i, 10000));
  PresetFile file(presets);
  EXPECT_EQ(ResolutionPreset_FindForScreen(1280, 1024, 1280, 1024), 8) << "not the 800 x 800 it stores";
  // Preset 8 counts as 1280 wide here, 480 away, while preset 7 is only 100 away.
  EXPECT_EQ(ResolutionPreset_FindForScreen(800, 800, 1280, 1024), 7) << "the stored size is no match";
  // The program's own search takes the main screen's size.
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1600, 900)));
  const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen());
  ASSERT_TRUE(screen);
  // This search is given no screen size, so an answer of 8 shows that it looked up 1600 x 900
  // itself.
  EXPECT_EQ(ResolutionPreset_Find(screen->rect.Width(), screen->rect.Height()), 8);
  FWSetWindowSystem(nullptr);
}

TEST(ResolutionPresets, ADamagedPresetIsLeftOut) {
  std::vector<std::uint8_t> longName = Preset("x", 320, 240, 10000);
  // The name has offsets 1 to 31 to itself; 40 characters would reach offset 40.
  longName[0] = 40;  // a name that would run into the size fields
  PresetFile file({Preset("A", 640, 480, 10000), std::vector<std::uint8_t>(10, 0), longName});
  ResolutionPreset p;
  EXPECT_TRUE(ResolutionPreset_Read(1, &p));
  EXPECT_TRUE(p.name == "A");
  EXPECT_FALSE(ResolutionPreset_Read(2, &p)) << "too short";
  EXPECT_FALSE(ResolutionPreset_Read(3, &p));
  // The damaged third preset stores exactly this size, yet the search passes over it and settles
  // for 640 x 480.
  EXPECT_EQ(ResolutionPreset_FindForScreen(320, 240, 0, 0), 1);
}

TEST(ResolutionPresets, TheProgramsPresetsRunFromOneWithoutGaps) {
  const int file = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_GT(file, 0);
  const std::int32_t n = ResolutionPreset_Count();
  EXPECT_GE(n, 8);
  ResolutionPreset p;
  for (std::int32_t i = 1; i <= n; ++i) EXPECT_TRUE(ResolutionPreset_Read(i, &p)) << i;
  // Together with the loop this catches a gap: nine presets with ids 1 to 4 and 6 to 10 would fail
  // at 5 and still read 10.
  EXPECT_FALSE(ResolutionPreset_Read(n + 1, &p));
  CloseResourceFile(file);
}

TEST(ResolutionPresetSource, EncodesAndDecodesTheSameRecord) {
  Atlas::ResourceEncoderRegistry registry;
  RegisterResolutionPresetEncoder(registry);
  const Atlas::ResourceEncoder* encoder = registry.Find(Atlas::MakeFourCC("RSOL"));
  ASSERT_TRUE(encoder);
  Atlas::ResourceSourceCursor body(
      Atlas::TokenizeResourceSource("name \"HD 1080\" width 1920 height 1080 aspect 10000", "t.r"), "t.r", 1);
  const std::vector<std::uint8_t> bytes = encoder->encode(body);
  EXPECT_EQ(bytes, Preset("HD 1080", 1920, 1080, 10000));
  EXPECT_EQ(encoder->decode(bytes).value(), "name \"HD 1080\" width 1920 height 1080 aspect 10000\n");
  // 32 characters are one more than the record's name field can take.
  Atlas::ResourceSourceCursor tooLong(
      Atlas::TokenizeResourceSource("name \"" + std::string(32, 'x') + "\" width 1 height 1 aspect 1", "t.r"), "t.r",
      1);
  EXPECT_THROW(encoder->encode(tooLong), Atlas::ResourceSourceError);
  std::vector<std::uint8_t> dirty = bytes;
  // The name fills offsets 1 to 7, so offset 20 is padding. The source text has no place for it,
  // and decoding answers nothing rather than drop the byte.
  dirty[20] = 1;  // a byte past the name that a dump could not give back
  EXPECT_FALSE(encoder->decode(dirty).has_value());
}

}  // namespace
