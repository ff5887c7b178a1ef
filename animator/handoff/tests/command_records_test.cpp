// The command records, as the renderer's command loop reads them.
#include <gtest/gtest.h>

#include "animator/handoff/render_pass.h"
#include "base/files/strm_memory_stream.h"
#include "handoff_test_support.h"

namespace {

using namespace handoff_test;
using namespace ControlCode;

// The writers append to s_, and the helpers turn both sides into 32-bit words: Words() decodes the
// stream as big-endian, Index() gives a file's table index and Float() a float's bit pattern. A
// whole record can then be compared as one list.
class CommandRecordsTest : public HandOffTest {
 protected:
  std::vector<std::uint32_t> Words() const {
    std::vector<std::uint32_t> w;
    // Stops at the last complete word, so one to three stray bytes at the end would not appear in
    // the list; the tests compare records made of whole words.
    for (std::uint32_t i = 0; i + 4 <= s_.Size(); i += 4) w.push_back(Atlas::LoadBE32(s_.Data() + i));
    return w;
  }
  std::int32_t Index(const std::string& path, std::uint32_t usage) {
    // Returns the index of an existing name and usage pair, but adds the pair if it is new, which
    // would raise Count().
    return ControlFileNames().FileTableAdd(Loc(path), usage);
  }
  static std::uint32_t Float(float f) { return std::bit_cast<std::uint32_t>(f); }

  Atlas::Strm_MemoryStream s_;
};

TEST_F(CommandRecordsTest, PostPassRecordsNameTheirFilesWithTheirUsages) {
  const auto src = Loc("/t/src.img"), dst = Loc("/o/out.img"), glow = Loc("/t/glow.img");
  // A default-constructed locator stands for "no file" in these calls.
  const Atlas::FS_Locator none;
  ImageOutputSpec spec;
  spec.objectColumns = 12;
  spec.objectRows = 5;
  ASSERT_TRUE(WriteControlBlur(s_, kBlur, src, dst, 8));
  ASSERT_TRUE(WriteControlBlur(s_, kBlut, src, glow, 8));
  ASSERT_TRUE(WriteControlGlow(s_, kGlow, src, glow, dst, 2.5f, 0.75f));
  ASSERT_TRUE(WriteControlGlow(s_, kGlot, src, glow, none, 1.0f, 1.0f));
  ASSERT_TRUE(WriteControlQTVR(s_, src, none));
  ASSERT_TRUE(WriteControlQTOB(s_, dst, spec));
  ASSERT_TRUE(WriteControlDelete(s_, glow));
  WriteControlQuit(s_);

  // Looked up after the writes, so the writers and not the test decide the order of the table. The
  // same path under two usages has two indices: the source is both a temporary and an input file.
  const std::uint32_t tSrc = Index("/t/src.img", kUsageTemporary), out = Index("/o/out.img", kUsageOutput),
                      tGlow = Index("/t/glow.img", kUsageTemporary), inSrc = Index("/t/src.img", kUsageInput),
                      inOut = Index("/o/out.img", kUsageInput);
  const std::vector<std::uint32_t> expected = {
      kBlur, tSrc, out, 8,                          // the sub-frame count, not 0
      kBlut, tSrc, tGlow, 8,                        //
      kGlow, tSrc, tGlow, out, Float(2.5f), Float(0.75f),  // the image being glowed comes first
      kGlot, tSrc, tGlow, tSrc, Float(1), Float(1),        // no destination: the image being glowed
      kQtvr, tSrc, inSrc,                                  // no destination: the source again
      kQtob, inOut, 1, 12, 5, 1, 0, Float(0), Float(360), Float(90), Float(-90), Float(180),
      kDelt, tGlow,                                        //
      kQuit};
  EXPECT_EQ(Words(), expected);
  // Five pairs were looked up and five are in the table, so the lookups added nothing and the
  // writers left no extra entry.
  EXPECT_EQ(ControlFileNames().Count(), 5);
}

// A refused record must leave neither bytes in the stream nor a name in the file table, so both
// are checked after all the refusals. Index() is not used here, as it would add entries itself.
TEST_F(CommandRecordsTest, ARecordWhoseFileIsMissingWritesNothing) {
  const auto a = Loc("/t/a.img");
  const Atlas::FS_Locator none;
  ImageOutputSpec spec;
  RenderPass pass;
  EXPECT_FALSE(WriteControlBlur(s_, kBlur, none, a, 2));
  EXPECT_FALSE(WriteControlBlur(s_, kBlur, a, none, 2));
  EXPECT_FALSE(WriteControlGlow(s_, kGlow, none, a, a, 1, 1));
  EXPECT_FALSE(WriteControlGlow(s_, kGlow, a, none, a, 1, 1));
  EXPECT_FALSE(WriteControlQTVR(s_, none, a));
  EXPECT_FALSE(WriteControlQTOB(s_, none, spec));
  EXPECT_FALSE(WriteControlDelete(s_, none));
  EXPECT_FALSE(WriteControlInit(s_, 0, 1, 1, 0.04, none, a, 0));
  // This pass has no output locator, which is the missing file in this case.
  EXPECT_FALSE(WriteRenderCommandHeader(s_, kMain, pass));
  EXPECT_EQ(s_.Size(), 0u);
  EXPECT_EQ(ControlFileNames().Count(), 0);
  // A code that is not a blur code is a caller's error and throws, unlike a missing file, which
  // returns false.
  EXPECT_THROW(WriteControlBlur(s_, kGlow, a, a, 1), std::invalid_argument);
}

TEST_F(CommandRecordsTest, RenderCommandHeadersTakeThePassAndTheLevelWordsOfTheKind) {
  RenderPass pass;
  pass.spec.width = 320;
  pass.spec.height = 200;
  pass.spec.level1 = 12;
  pass.spec.level2 = 34;
  pass.spec.frameOption = 0.5;
  pass.optionWord1 = 0x11;
  pass.optionWord2 = 0x22;
  pass.optionWord3 = 0x33;
  pass.locators[kPassOutput] = Loc("/o/f.img");
  const struct Case {
    Atlas::FourCC code;
    std::int16_t kind;
    bool override;
    std::vector<std::uint32_t> words;
  } cases[] = {
      {kMain, kOutputImage, false, {kMain, 0, 0x11, 0x22, 0x33, 320, 200, Float(0.5f), 12, 34}},
      {kTemp, kOutputDepth, false, {kTemp, 1, 0x11, 0x22, 0x33, 320, 200, Float(0.5f), 255, 0}},
      {kBTmp, kOutputDepth2, false, {kBTmp, 1, 0x11, 0x22, 0x33, 320, 200, Float(0.5f), 255, 128}},
      {kGTmp, kOutputImage, true, {kGTmp, 3, 1, 0x11, 0x22, 0x33, 64, 48, Float(0.5f), 12, 34}},
  };
  for (const Case& c : cases) {
    // Only the stream is emptied between cases. The file table is kept, which is why the three
    // temporary commands share entry 1.
    s_.SetContents(nullptr, 0);
    pass.spec.formatCode = c.kind;
    // The pass is shared by all cases and the override stays on it, so the case that uses it comes
    // last; 64 by 48 then replaces 320 by 200.
    if (c.override) SetPassSizeOverride(&pass, 64, 48);
    ASSERT_TRUE(WriteRenderCommandHeader(s_, c.code, pass, 3));
    EXPECT_EQ(Words(), c.words) << Atlas::FourCCText(c.code);
  }
  // The job output with usage 1 for 'MAIN', the same file as a temporary one
  // for the others: two entries.
  EXPECT_EQ(ControlFileNames().Count(), 2);
}

TEST_F(CommandRecordsTest, InitCarriesTheJobValuesTwiceAndItsFolderAndOutput) {
  ASSERT_TRUE(WriteControlInit(s_, 4, 10, -2, 0.5, Loc("/t"), Loc("/o/movie.mov"), 123456));
  // The -2 is written as its two's complement word, and the 0.5 as a double in two words, high
  // word first. The 0 and 1 before the final value are file indices: the folder is entered in the
  // table before the output.
  const std::vector<std::uint32_t> expected = {kInit, 4, 10, 4, 10, std::uint32_t(-2), 0x3FE00000, 0, 0, 1, 123456};
  EXPECT_EQ(Words(), expected);
  EXPECT_EQ(Index("/t", kUsageFolder), 0);
  EXPECT_EQ(Index("/o/movie.mov", kUsageOutput), 1);
}

}  // namespace
