// Extra output files of sub-frame strips: names, grouping, and the PSD and
// RPF merges, checked against their bytes and (for PSD) against ImageMagick's
// decoding of the strips and of the merged file.
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "farm/manager/strip_merge.h"
#include "farm/manager/strip_names.h"
#include "farm_test_support.h"

namespace {

using namespace farm_test;

// A strip suffix is the digit run at the very end of the name, read as a number, so leading zeros
// go and an all-zero run still gives "_0". Digits followed by an extension, as in "Frame12.img",
// do not count.
TEST(StripNames, SuffixesAndNameParts) {
  const struct {
    const char* name;
    const char* suffix;
  } suffixes[] = {{"Frame0000012", "_12"}, {"Frame0001200", "_1200"}, {"Frame0000000", "_0"}, {"Frame", ""},
                  {"7", "_7"},             {"Frame12.img", ""}};
  for (const auto& c : suffixes) EXPECT_EQ(StripSuffixOf(c.name), c.suffix) << c.name;

  // The suffix goes before the last dot only, so "a.b.rpf" keeps its inner dot; a name without a
  // dot gets it at the end.
  EXPECT_EQ(InsertStripSuffix("beauty.psd", "_3"), "beauty_3.psd");
  EXPECT_EQ(InsertStripSuffix("a.b.rpf", "_0"), "a.b_0.rpf");
  EXPECT_EQ(InsertStripSuffix("depth", "_12"), "depth_12");

  // Reading back is looser than writing: "zdepth_x.exr" loses its "_x" although that is no number,
  // and reports 0. A name without a suffix also reports 0, so the number alone cannot tell
  // "beauty.psd" from strip 0.
  const struct {
    const char* name;
    const char* without;
    std::int64_t number;
  } parts[] = {{"beauty_3.psd", "beauty.psd", 3}, {"beauty.psd", "beauty.psd", 0}, {"a_b_12", "a_b", 12},
               {"zdepth_x.exr", "zdepth.exr", 0}, {"x_007.rpf", "x.rpf", 7}};
  for (const auto& c : parts) {
    // Starting from -1 makes the cases that expect 0 fail if the function leaves the number unset.
    std::int64_t n = -1;
    EXPECT_EQ(StripNameParts(c.name, &n), c.without) << c.name;
    EXPECT_EQ(n, c.number) << c.name;
  }
}

// Gives each test an "out" folder to merge into and helpers that put strips in "in". The contexts
// hold a raw pointer into buffer_, so buffer_ is sized in SetUp, before the first Context(), and
// must not be resized while a context is in use.
class StripMergeTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::filesystem::create_directories(Scratch() + "out");
    buffer_.resize(4096);
  }
  StripMergeContext Context() { return StripMergeContext(Loc(Scratch() + "out/"), buffer_.data(), 7); }
  // A checked-in strip copied under another name.
  Atlas::FS_Locator Fixture(const char* data, const std::string& as) {
    // copy_file neither creates the target folder nor overwrites a file by default, so SetUpIn()
    // must run first and each name can be used once.
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/" + data, Scratch() + "in/" + as);
    return Loc(Scratch() + "in/" + as);
  }
  Atlas::FS_Locator File(const std::string& name, const Bytes& bytes) {
    WriteFile(Scratch() + "in/" + name, bytes);
    return Loc(Scratch() + "in/" + name);
  }
  void SetUpIn() { std::filesystem::create_directories(Scratch() + "in"); }

  std::vector<char> buffer_;
};

// The RGB bytes ImageMagick decodes from an image of a file; empty when it
// cannot.
Bytes Decode(const std::string& path, int image) {
  // The index in brackets picks one image of the file, and rgb: output has no header, just three
  // bytes a pixel. The path stands in single quotes, so it must not contain one itself.
  const std::string command = "convert '" + path + "[" + std::to_string(image) + "]' -depth 8 rgb:- 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  Bytes out;
  char chunk[4096];
  // Appending by the count read keeps zero bytes, which pixel data is full of. A failed convert
  // that prints nothing leaves the result empty, so callers check the size before they compare.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.insert(out.end(), chunk, chunk + n);
  ::pclose(pipe);
  return out;
}

TEST_F(StripMergeTest, LayeredPsdStripsStackIntoOneImage) {
  SetUpIn();
  const std::vector<Atlas::FS_Locator> group{Fixture("layers_0.psd", "beauty_0.psd"),
                                             Fixture("layers_1.psd", "beauty_1.psd")};
  StripMergeContext context = Context();
  ASSERT_TRUE(MergePsdStrips(group, context)) << context.Message();
  const std::string merged = Scratch() + "out/beauty.psd";
  const Bytes bytes = ReadFile(merged);
  // The fixed header takes 26 bytes; stopping here on a shorter file keeps the reads below inside
  // the buffer.
  ASSERT_GT(bytes.size(), 26u);
  // Each strip is 100 rows high, so the two stack to 200 while the width stays at 8.
  EXPECT_EQ(Word(bytes, 14), 200u) << "height";
  EXPECT_EQ(Word(bytes, 18), 8u) << "width";
  // The layer's rectangle spans both strips: top, left, bottom, right.
  const std::uint32_t layers = 26 + 4 + Word(bytes, 26);  // after the colour-mode data
  // From the length of the image resources, this skips that field and its data, then the length of
  // the layer and mask section, the length of the layer info and the two-byte layer count. What
  // follows is the first layer record, which opens with its rectangle.
  const std::uint32_t record = layers + 4 + Word(bytes, layers) + 4 + 4 + 2;
  EXPECT_EQ(Word(bytes, record), 0u);
  EXPECT_EQ(Word(bytes, record + 8), 200u);
  EXPECT_EQ(Word(bytes, record + 12), 8u);

  // The skip ends the test, so it comes after the byte checks, which need no ImageMagick.
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  // For a PSD, ImageMagick numbers the flattened picture 0 and the layers from 1, so both the
  // composite and the layer are compared.
  for (int image : {0, 1}) {
    Bytes stacked = Decode(std::string(TEST_DATA_DIR) + "/layers_0.psd", image);
    const Bytes lower = Decode(std::string(TEST_DATA_DIR) + "/layers_1.psd", image);
    // 2400 bytes for 8 by 100 pixels. Without these size checks, decodes that all failed would
    // compare equal as empty buffers.
    ASSERT_EQ(stacked.size(), 8u * 100 * 3) << image;
    ASSERT_EQ(lower.size(), 8u * 100 * 3) << image;
    stacked.insert(stacked.end(), lower.begin(), lower.end());
    EXPECT_TRUE(Decode(merged, image) == stacked) << "image " << image;
  }
}

// An RPF strip of a 640-wide window rows high: each row's scanline is four
// bytes (strip, row), stored from the bottom row up.
Bytes RpfStrip(std::uint8_t strip, std::uint16_t rows, std::uint16_t left = 0, std::uint16_t right = 639) {
  ByteBuilder b;
  // Two equal windows of eight bytes each, at 0 and 8: left, right, top, bottom. The bottom is
  // inclusive, so 100 rows give 99.
  for (int twice = 0; twice < 2; ++twice) b.U16(left).U16(right).U16(0).U16(rows - 1);
  // Each remaining header byte holds the low byte of its own position, so a header copied from the
  // wrong place shows up.
  for (int i = 16; i < 740; ++i) b.U8(std::uint8_t(i));
  // The offset table follows the 740-byte header, one 32-bit entry a row, counted from the start
  // of the file. With 100 rows the scanlines begin at 1140, and row 5 is at 1160.
  for (std::uint32_t r = 0; r < rows; ++r) b.U32(740 + 4 * rows + 4 * r);
  for (std::uint32_t r = 0; r < rows; ++r) b.U8(strip).U8(0).U16(r);
  return b.Get();
}

TEST_F(StripMergeTest, RpfStripsJoinTheirWindowsAndOffsets) {
  SetUpIn();
  const std::vector<Atlas::FS_Locator> group{File("z_0.rpf", RpfStrip(0, 100)), File("z_1.rpf", RpfStrip(1, 100))};
  StripMergeContext context = Context();
  ASSERT_TRUE(MergeRpfStrips(group, context)) << context.Message();
  const Bytes m = ReadFile(Scratch() + "out/z.rpf");
  // One header, 200 offsets and 200 scanlines of four bytes, 2340 in all: the second strip's
  // header must not be carried over.
  ASSERT_EQ(m.size(), 740u + 200 * 4 + 200 * 4);
  // Both windows must grow to the joined height, with the inclusive bottom going from 99 to 199.
  for (std::uint32_t at : {0u, 8u}) {
    EXPECT_EQ(Atlas::LoadBE16(m.data() + at + 2), 639);
    EXPECT_EQ(Atlas::LoadBE16(m.data() + at + 4), 0);
    EXPECT_EQ(Atlas::LoadBE16(m.data() + at + 6), 199);
  }
  EXPECT_EQ(m[16], 16) << "the rest of the first strip's header";
  EXPECT_EQ(m[739], std::uint8_t(739));
  // Rows from the bottom up: the second strip's first, then the first's.
  for (std::uint32_t r = 0; r < 200; ++r) {
    // Strip 1 lies below strip 0, so in bottom-up order it fills entries 0 to 99. Entry 150, for
    // example, must lead to strip 0, row 50. Following the offsets proves that they were rebased
    // to the merged file.
    const std::uint32_t offset = Word(m, 740 + 4 * r);
    ASSERT_LE(offset + 4, m.size()) << r;
    EXPECT_EQ(m[offset], r < 100 ? 1 : 0) << r;
    EXPECT_EQ(Atlas::LoadBE16(m.data() + offset + 2), r % 100) << r;
  }

  // Different widths are refused and nothing is written.
  const std::vector<Atlas::FS_Locator> uneven{File("w_0.rpf", RpfStrip(0, 10)), File("w_1.rpf", RpfStrip(1, 10, 0, 319))};
  // A fresh context, so that the message read below can come from this merge only. The strips are
  // 640 and 320 pixels wide.
  StripMergeContext refused = Context();
  EXPECT_FALSE(MergeRpfStrips(uneven, refused));
  EXPECT_EQ(refused.Message(), "Error Stitching RPF: all fragments should have same width");
  EXPECT_FALSE(std::filesystem::exists(Scratch() + "out/w.rpf"));
}

TEST_F(StripMergeTest, GroupsAreCompleteAndMergedOrCopiedByExtension) {
  SetUpIn();
  std::vector<Atlas::FS_Locator> files;
  // Added out of order on purpose: grouping must go by the number in the name, not by the place in
  // the list. It also makes files[0] strip 2 and files[1] strip 0, which the gap check below
  // relies on.
  for (int i : {2, 0, 1}) files.push_back(File("zdepth_" + std::to_string(i) + ".exr", Bytes{std::uint8_t(i), 9}));
  files.push_back(Fixture("layers_0.psd", "a_0.psd"));
  // The name differs from the one before in case only, so this test needs a file system that tells
  // the two apart.
  files.push_back(Fixture("layers_1.psd", "a_0.PSD"));
  StripMergeContext context = Context();
  ASSERT_TRUE(MergeExtraStrips(files, context)) << context.Message();
  for (int i : {0, 1, 2})
    EXPECT_EQ(ReadFile(Scratch() + "out/zdepth_" + std::to_string(i) + ".exr"), (Bytes{std::uint8_t(i), 9}));
  // Two groups, told apart by the extension's case, each merged as PSD.
  EXPECT_EQ(Word(ReadFile(Scratch() + "out/a.psd"), 14), 100u);
  // Height 100 in each file shows that neither group took in the other's strip, which would have
  // given 200.
  EXPECT_EQ(Word(ReadFile(Scratch() + "out/a.PSD"), 14), 100u);
  EXPECT_FALSE(std::filesystem::exists(Scratch() + "out/a_0.psd"));

  // The message names the merged file and the first number missing from the sequence, here 1
  // between 0 and 2.
  const std::vector<Atlas::FS_Locator> gap{files[1], files[0]};  // zdepth_0 and zdepth_2
  StripMergeContext missed = Context();
  EXPECT_FALSE(MergeExtraStrips(gap, missed));
  EXPECT_EQ(missed.Message(), "Error stitching zdepth.exr, strip 1 is missed");
}

TEST_F(StripMergeTest, DamagedStripsFailWithTheirNameAndKeepAnEarlierFile) {
  SetUpIn();
  const Bytes good = ReadFile(std::string(TEST_DATA_DIR) + "/layers_0.psd");
  // The blend signature of the only layer record.
  Bytes noBlend = good;
  // Pins the layout that the patches rely on. The record starts at 0x48 after the layer count at
  // 0x46: 16 bytes of rectangle, a two-byte channel count, then six bytes for each of three
  // channels, which ends at 0x6C. The first channel's length is therefore at 0x5C.
  ASSERT_EQ(Word(noBlend, 0x6C), Atlas::MakeFourCC("8BIM"));
  noBlend[0x6C] = 'X';
  // 30,000 layers announced in 2 KB.
  Bytes manyLayers = good;
  manyLayers.resize(2048);
  Atlas::StoreBE16(manyLayers.data() + 0x46, 30000);
  // A layer channel longer than the layer section.
  Bytes longChannel = good;
  ASSERT_EQ(Word(longChannel, 0x5C), 0x516u);
  Atlas::StoreBE32(longChannel.data() + 0x5C, 0x100000);
  // A scanline offset past the end of an RPF strip.
  Bytes wildOffset = RpfStrip(0, 100);
  Atlas::StoreBE32(wildOffset.data() + 740 + 4 * 5, 0x7FFFFFF0);
  // Rows past the end of an RPF strip.
  Bytes shortRpf = RpfStrip(0, 100);
  // The window still promises 100 rows, but only 50 of the table's entries are left and no
  // scanline.
  shortRpf.resize(740 + 200);

  // Each strip is number 0 and a group of its own, so the damage is the only reason to fail. A
  // wrong signature is reported as not valid, while data that is cut short or points outside the
  // file is reported as unreadable.
  const struct {
    const char* name;
    Bytes strip;
    bool psd;
    const char* message;
  } cases[] = {
      {"n_0.psd", noBlend, true, "Error Stitching PSD: n_0.psd is not a valid PSD file"},
      {"m_0.psd", manyLayers, true, "Error Stitching PSD: can't read m_0.psd"},
      {"c_0.psd", longChannel, true, "Error Stitching PSD: can't read c_0.psd"},
      {"o_0.rpf", wildOffset, false, "Error Stitching RPF: can't read o_0.rpf"},
      {"r_0.rpf", shortRpf, false, "Error Stitching RPF: can't read r_0.rpf"},
      {"s_0.psd", Bytes(good.begin(), good.begin() + 40), true, "Error Stitching PSD: can't read s_0.psd"},
      {"h_0.rpf", Bytes(100, 0), false, "Error Stitching RPF: can't read h_0.rpf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string merged = StripNameParts(c.name);
    // A file planted under the merged name catches a merge that empties or replaces its target
    // before the strips have proved readable.
    WriteFile(Scratch() + "out/" + merged, "earlier");
    const std::vector<Atlas::FS_Locator> group{File(c.name, c.strip)};
    StripMergeContext context = Context();
    EXPECT_FALSE(c.psd ? MergePsdStrips(group, context) : MergeRpfStrips(group, context));
    EXPECT_EQ(context.Message(), c.message);
    EXPECT_EQ(ReadFile(Scratch() + "out/" + merged), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  }

  // A merge that cannot write keeps what was there and says so.
  const std::vector<Atlas::FS_Locator> group{Fixture("layers_0.psd", "w_0.psd")};
  // The strip is good here and the output folder does not exist, so the failure can only come from
  // writing.
  StripMergeContext nowhere(Loc(Scratch() + "missing/"), buffer_.data(), 7);
  EXPECT_FALSE(MergePsdStrips(group, nowhere));
  EXPECT_EQ(nowhere.Message(), "Error Stitching PSD:  file write error");
}

TEST_F(StripMergeTest, LocalExtraOutputsMoveUnderTheStripsSuffix) {
  const std::string output = Scratch() + "job/Output/";
  WriteFile(output + "ExtraLoc/beauty.psd", "b");
  WriteFile(output + "ExtraLoc/depth", "d");
  WriteFile(output + "ExtraOut/beauty_12.psd", "old");
  // Only the path of the frame is passed; no such frame file exists in this test. Its folder
  // locates ExtraLoc and ExtraOut, and its trailing number gives the suffix "_12".
  MoveLocalExtraOutputs(Loc(output + "Frame0000012"));
  // Empty means the files were moved, not copied. The folder itself has to remain, as is_empty
  // throws for a missing path.
  EXPECT_TRUE(std::filesystem::is_empty(output + "ExtraLoc"));
  EXPECT_EQ(ReadFile(output + "ExtraOut/beauty_12.psd"), (Bytes{'b'}));
  EXPECT_EQ(ReadFile(output + "ExtraOut/depth_12"), (Bytes{'d'}));
}

}  // namespace
