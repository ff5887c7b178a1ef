// The header, its extension and the sections appended after 'QUIT'.
#include <gtest/gtest.h>

#include "animator/handoff/control_words.h"
#include "animator/handoff/render_pass.h"
#include "animator/media/vid_compressor_qtv.h"
#include "base/files/strm_memory_stream.h"
#include "handoff_test_support.h"

namespace {

using namespace handoff_test;

// Checks the control file's layout byte by byte, from headers written to memory and from one small
// complete file. Offsets are absolute: header words give the start and size of the file table,
// record pool and frame index, and the tests follow them to the blocks. Word() reads big-endian,
// whereas the effect block's numbers are little-endian. Output kind, effects and preview settings
// reach the header through the spec, the installed doubles and the shared HandOffJob(), so they
// are set before each write.
class ControlHeaderTest : public HandOffTest {};

// A stream standing at any position, counting what is written to it.
class FarStream : public Atlas::Strm_Stream {
 public:
  // Starting at a chosen position lets the tests reach the 2^31 limit without producing gigabytes
  // of data.
  explicit FarStream(std::uint32_t at) : position_(at) {}
  void Read(void*, std::uint32_t) override {}
  // Drops the bytes but moves on as a real stream would; `written` remains 0 only if the code
  // under test refused before its first write.
  void Write(const void*, std::uint32_t count) override { written += count, position_ += count; }
  void SetPosition(std::uint32_t position) override { position_ = position; }
  std::uint32_t GetPosition() override { return position_; }
  std::uint32_t GetSize() override { return position_; }
  void Reserve(std::uint32_t) override {}
  std::uint32_t written = 0;

 private:
  std::uint32_t position_;
};

TEST_F(ControlHeaderTest, APlainJobStartsAsTheRendererExpects) {
  ImageOutputSpec spec;
  RenderPass pass;
  pass.spec = spec;
  pass.locators[kPassOutput] = Loc(Scratch() + "out.img");
  const auto bytes = WriteControlFile(Scratch() + "job.ccn", spec, [&](Atlas::Strm_Stream& s) {
    WriteControlInit(s, 0, 3, 1, 1.0 / 30, Loc(Scratch()), pass.locators[kPassOutput], 0);
    for (int frame = 0; frame < 3; ++frame) {
      // Each begin and end pair becomes one index entry. 'INIT' is written outside the pairs and
      // so has no entry.
      FrameIndex_BeginFrame(s);
      WriteRenderCommandHeader(s, ControlCode::kMain, pass);
      FrameIndex_EndFrame(s);
    }
  });
  const std::vector<std::uint8_t> start = {0, 0, 9, 0x18, 0x06, 0x10, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8), start);
  EXPECT_EQ(Word(bytes, 8), 0u);
  EXPECT_EQ(Word(bytes, 12), 0u);
  // The size of the header with its extension, and so where the commands start: 56 bytes plus the
  // 4 of the recursion limit. 'INIT' is found at byte 60 below.
  EXPECT_EQ(Word(bytes, 40), 60u);
  EXPECT_EQ(Word(bytes, 56), 10u);  // the recursion limit, the whole extension
  EXPECT_EQ(Word(bytes, 44), Atlas::MakeFourCC("TWDC"));
  EXPECT_EQ(Word(bytes, 60), ControlCode::kInit);

  // The table's size and start come from the header, and the word just before the table must be
  // 'QUIT', so nothing lies between the commands and the table.
  const std::uint32_t tableSize = Word(bytes, 16), tableStart = Word(bytes, 20);
  EXPECT_EQ(Word(bytes, tableStart), 1002u);
  EXPECT_EQ(Word(bytes, tableStart - 4), ControlCode::kQuit);
  EXPECT_EQ(Word(bytes, 24), 0u);
  EXPECT_EQ(Word(bytes, 28), tableStart + tableSize);
  // Nothing pooled: an empty block right behind the table.
  const std::uint32_t poolStart = Word(bytes, 36);
  EXPECT_EQ(poolStart, tableStart + tableSize);
  EXPECT_EQ(Word(bytes, 32), 12u);
  EXPECT_EQ(Word(bytes, poolStart), 1000u);
  EXPECT_EQ(Word(bytes, poolStart + 4), 0u);
  EXPECT_EQ(Word(bytes, poolStart + 8), 12u);
  // The frame index is the last block: one entry per frame.
  EXPECT_EQ(Word(bytes, 48), 36u);
  const std::uint32_t indexStart = Word(bytes, 52);
  EXPECT_EQ(indexStart, poolStart + 12);
  EXPECT_EQ(bytes.size(), indexStart + 36u);
  // The code, five integers, a double and three integers make 44 bytes, so the first frame starts
  // at 104.
  std::uint32_t expectedStart = 60 + 4 + 5 * 4 + 8 + 3 * 4;  // behind 'INIT'
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Word(bytes, indexStart + 12 * i), i);
    EXPECT_EQ(Word(bytes, indexStart + 12 * i + 8), expectedStart);
    EXPECT_EQ(Word(bytes, expectedStart), ControlCode::kMain);
    // Adding each size must land on the next start, which proves that the frames follow each other
    // without gaps.
    expectedStart += Word(bytes, indexStart + 12 * i + 4);
  }
  EXPECT_EQ(expectedStart, tableStart - 4);  // the three frames end at 'QUIT'
}

TEST_F(ControlHeaderTest, FlagsAndExtensionFollowOutputKindEffectsAndPreview) {
  RenderPreferenceDouble prefs;
  RenderSettingsDouble settings;
  RenderPreferenceSource::Install(&prefs);
  RenderSettings::Install(&settings);
  const struct Case {
    std::int16_t kind;
    bool effects;
    std::int32_t renderKind;
    std::uint32_t preferenceBits;
    std::uint32_t flags;
    // Sizes add up from 60: movie and PICT output add ten compressor words, 40 bytes, and effects
    // add a length word and 632 bytes. A movie with effects gives 60 + 40 + 636 = 736.
    std::uint32_t word10;
  } cases[] = {
      {kOutputImage, false, kRenderLocal, 0, 0x06100000, 60},
      {kOutputMovie, false, kRenderLocal, 0, 0x2E100000, 100},
      {kOutputPict, false, kRenderLocal, 0, 0x1E100000, 100},
      {kOutputPng, false, kRenderLocal, 0, 0x06140000, 60},
      {kOutputTarga, false, kRenderLocal, 0, 0x06120000, 60},
      {kOutputMovie, true, kRenderLocal, 0, 0x2E300000, 736},
      {kOutputImage, true, kRenderLocal, 0, 0x06300000, 696},
      {kOutputImage, false, kRenderViewPreview, 0, 0x46100000, 60},
      {kOutputImage, false, kRenderViewPreview, 1, 0x06100000, 60},
      {kOutputImage, false, kRenderFarm, 0, 0x06100000, 60},
  };
  for (const Case& c : cases) {
    ImageOutputSpec spec;
    spec.formatCode = c.kind;
    settings.effectsOn = c.effects;
    HandOffJob().renderKind = c.renderKind;
    prefs.prefs.preferenceBits = c.preferenceBits;
    Atlas::Strm_MemoryStream s;
    WriteControlHeader(spec, s);
    const std::vector<std::uint8_t> bytes(s.Data(), s.Data() + s.Size());
    EXPECT_EQ(Word(bytes, 4), c.flags) << c.kind << " " << c.effects << " " << c.renderKind;
    EXPECT_EQ(Word(bytes, 40), c.word10) << c.kind << " " << c.effects;
    EXPECT_EQ(bytes.size(), c.word10) << c.kind;
    EXPECT_EQ(Word(bytes, c.word10 - 4), 10u) << "the recursion limit ends the extension";
  }
}

TEST_F(ControlHeaderTest, TheCompressorWordsGoInTheControlFilesOrder) {
  ImageOutputSpec spec;
  spec.formatCode = kOutputMovie;
  VideoImage::Vid_CompressorQTV compressor;  // the defaults
  // The spec holds a pointer, so the changes made to the compressor further down reach the second
  // header without setting it again.
  spec.compressor = &compressor;
  Atlas::Strm_MemoryStream s;
  WriteControlHeader(spec, s);
  std::vector<std::uint8_t> bytes(s.Data(), s.Data() + s.Size());
  const std::uint32_t defaults[10] = {Atlas::MakeFourCC("rle "), 24, 1024, 0, 0x1E0000, 0, 0, 33, 256, 256};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Word(bytes, 56 + 4 * i), defaults[i]) << i;

  compressor.codecType = Atlas::MakeFourCC("jpeg");
  compressor.depth = 32;
  // From here on each field gets a different value, so two words written in swapped order cannot
  // pass.
  compressor.spatialQuality = 3;
  compressor.temporalQuality = 4;
  compressor.frameRate = 5;
  compressor.keyFrameRate = 6;
  compressor.dataRate = 7;
  compressor.frameDuration = 8;
  compressor.minSpatialQuality = 9;
  compressor.minTemporalQuality = 10;
  spec.recursionLimit = 3;
  Atlas::Strm_MemoryStream t;
  WriteControlHeader(spec, t);
  bytes.assign(t.Data(), t.Data() + t.Size());
  // The eleventh value is the recursion limit, which follows the ten compressor words at byte 96.
  const std::uint32_t chosen[11] = {Atlas::MakeFourCC("jpeg"), 32, 3, 4, 5, 6, 7, 8, 9, 10, 3};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Word(bytes, 56 + 4 * i), chosen[i]) << i;
}

TEST_F(ControlHeaderTest, TheEffectBlockIsLittleEndianAtItsOffsets) {
  RenderSettingsDouble settings;
  settings.effectsOn = true;
  settings.effects.standard576 = 1;
  settings.effects.outputPath = "/home/ana/effect.out";
  settings.effects.optionText = "|T6 *";
  settings.effects.frameCount = 6;
  settings.effects.height = 576;
  settings.effects.width = 720;
  settings.effects.optionSwitch = 1;
  settings.effects.sources[0] = 2;
  settings.effects.amount = 0.25;
  settings.effects.mode = 11;
  settings.effects.modeFlags[8] = 7;
  settings.effects.standardLow = 1;
  RenderSettings::Install(&settings);
  ImageOutputSpec spec;
  Atlas::Strm_MemoryStream s;
  WriteControlHeader(spec, s);
  // The fixed header, the block's length word, the block itself and the recursion limit, 696 bytes
  // in all.
  ASSERT_EQ(s.Size(), 56u + 4 + 632 + 4);
  const std::uint8_t* block = s.Data() + 60;
  // Only the length in front of the block is big-endian; the numbers inside it are read with the
  // little-endian loaders.
  EXPECT_EQ(Atlas::LoadBE32(s.Data() + 56), 632u);
  EXPECT_EQ(Atlas::LoadLE32(block + 4), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 8)), "/home/ana/effect.out");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 268)), "|T6 *");
  EXPECT_EQ(Atlas::LoadLE32(block + 528), 6u);
  EXPECT_EQ(Atlas::LoadLE32(block + 532), 576u);
  EXPECT_EQ(Atlas::LoadLE32(block + 536), 720u);
  EXPECT_EQ(block[540], 1);
  EXPECT_EQ(Atlas::LoadLE32(block + 544), 2u);
  // The word after sources[0], which the test leaves unset, reads as -1 rather than 0.
  EXPECT_EQ(Atlas::LoadLE32(block + 548), 0xFFFFFFFFu);
  EXPECT_EQ(Atlas::LoadLE64(block + 560), 0x3FF0000000000000u);
  // The bit pattern of 0.25 as a double; the value at 560 is 1.0.
  EXPECT_EQ(Atlas::LoadLE64(block + 592), 0x3FD0000000000000u);
  EXPECT_EQ(Atlas::LoadLE32(block + 608), 11u);
  EXPECT_EQ(block[622], 7);
  EXPECT_EQ(Atlas::LoadLE16(block + 624), 1u);
  EXPECT_EQ(Word(std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size()), 692), 10u);

  // A path the field cannot hold is refused rather than cut to another name.
  settings.effects.outputPath = std::string(260, 'a');
  Atlas::Strm_MemoryStream t;
  EXPECT_THROW(WriteControlHeader(spec, t), ControlFileRangeX);
}

TEST_F(ControlHeaderTest, OffsetsBeyondTwoGigabytesAreRefused) {
  // The largest signed 32-bit value still passes; one more is the first to be refused.
  EXPECT_EQ(ControlWord(0x7FFFFFFF, "x"), 0x7FFFFFFF);
  EXPECT_THROW(ControlWord(0x80000000u, "x"), ControlFileRangeX);
  try {
    ControlWord(0x80000000u, "the record pool's size");
  } catch (const ControlFileRangeX& e) {
    // The message must name the quantity and print the offset as unsigned, not as a negative
    // number.
    EXPECT_NE(std::string(e.what()).find("the record pool's size 2147483648"), std::string::npos) << e.what();
  }
  // A file-name table that would end past 2^31 bytes.
  FileTableBuilder table;
  table.FileTableAdd(Loc("/a/b"), kUsageInput);
  // The start is 16 bytes below 2^31 and would fit by itself; it is the table's end that goes
  // over.
  FarStream far(0x7FFFFFF0);
  EXPECT_THROW(table.FileTableWrite(far), ControlFileRangeX);
  EXPECT_EQ(far.written, 0u) << "nothing written";
  // A frame index that would end past it.
  FarStream index(0x7FFFFFF8);
  FrameIndex_BeginFrame(index);
  FrameIndex_EndFrame(index);
  EXPECT_THROW(FrameIndex_Write(index), ControlFileRangeX);
  EXPECT_EQ(index.written, 0u);
  // The first command behind a header written that far.
  FarStream header(0x7FFFFFC8);
  EXPECT_THROW(WriteControlHeader(ImageOutputSpec{}, header), ControlFileRangeX);
}

}  // namespace
