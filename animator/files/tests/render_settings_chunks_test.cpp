// FORM 'rndr': what a project stores of the output settings, the settings of
// older versions converted on reading, and damaged bodies that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/movie_option_chunks.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/media/image_output_spec.h"
#include "animator/media/vid_compressor_qtv.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include <exception>

namespace {

using Atlas::MakeFourCC;

// A body of chunks, as an older or damaged file holds it.
class Body {
 public:
  // The array type admits only literals of four letters and their terminator, so an id of another
  // length does not compile. Each of these writers returns the body, which lets a test chain its
  // chunks in file order.
  Body& U16(const char (&id)[5], std::uint16_t v) {
    ChunkWriteHeader(s_, MakeFourCC(id), 2);
    Atlas::Strm_Write16(s_, v);
    return *this;
  }
  Body& U32(const char (&id)[5], std::uint32_t v) {
    ChunkWriteHeader(s_, MakeFourCC(id), 4);
    Atlas::Strm_Write32(s_, v);
    return *this;
  }
  // The size in the header is given apart from the bytes, so a chunk can claim more than it holds:
  // the damage test states 0x40000000 and supplies four bytes.
  Body& Raw(const char (&id)[5], std::uint32_t size, const std::vector<std::uint8_t>& bytes) {
    ChunkWriteHeader(s_, MakeFourCC(id), size);
    s_.Write(bytes.data(), std::uint32_t(bytes.size()));
    return *this;
  }
  Body& Double(const char (&id)[5], double v) {
    ChunkWriteHeader(s_, MakeFourCC(id), 8);
    Atlas::Strm_WriteDouble(s_, v);
    return *this;
  }
  // Reads the body into `spec` as a project of the version.
  void ReadInto(ImageOutputSpec& spec, std::int16_t version) {
    // Reads from a copy, rewound to its start, so the position of the stream being built is left
    // at its end.
    Atlas::Strm_MemoryStream in;
    in.Write(s_.Data(), s_.GetSize());
    in.SetPosition(0);
    ReadRenderSettings(in, spec, nullptr, in.GetSize(), version);
  }

 private:
  Atlas::Strm_MemoryStream s_;
};

// The string is made with an explicit length, since the form contains zero bytes that would
// otherwise end it early.
std::string Written(const ImageOutputSpec& spec) {
  Atlas::Strm_MemoryStream s;
  WriteRenderSettings(s, spec, MakeFourCC("rndr"));
  return std::string(reinterpret_cast<const char*>(s.Data()), s.GetSize());
}

// The body of a written FORM (its 12-byte header left off).
ImageOutputSpec ReadBack(const std::string& form, const ImageOutputSpec& preset, std::int16_t version) {
  Atlas::Strm_MemoryStream in;
  in.Write(form.data() + 12, std::uint32_t(form.size() - 12));
  in.SetPosition(0);
  // Starts from the preset, so whatever the form does not store keeps the preset's value.
  ImageOutputSpec spec = preset;
  ReadRenderSettings(in, spec, nullptr, in.GetSize(), version);
  return spec;
}

// Reading render settings can also change the global gProjectTime, so it is kept before each test
// and put back afterwards; otherwise the tests would depend on their order.
class RenderSettingsChunksTest : public ::testing::Test {
 protected:
  void SetUp() override { kept_ = gProjectTime; }
  void TearDown() override { gProjectTime = kept_; }
  ProjectTime kept_;
};

TEST_F(RenderSettingsChunksTest, EveryFieldSurvivesAWriteAndARead) {
  ImageOutputSpec spec;
  spec.name = "Kürbis Außen";  // wide characters go with 'unom' as well
  spec.width = 1024;
  spec.height = 576;
  spec.shiftX = -3;
  spec.shiftY = 7;
  spec.regionLeft = 0.125;
  spec.regionBottom = 0.75;
  spec.pixelAspect = 1.5f;
  spec.viewFactor = 2.25f;
  // Bits 13 and 20 are clear in this value. Reading clears both, so with either of them set the
  // second write could not match the first.
  spec.outputFlags = 0x01231005;
  spec.outputFlags2 = 5;
  spec.layoutMode = 2;
  spec.objectRows = 7;
  spec.tiltStart = 45;
  spec.tiltEnd = -30;
  spec.objectColumns = 12;
  spec.panStart = 10;
  spec.panEnd = 350;
  spec.stripCount = 4;
  spec.renderOption1 = 1;
  // Has to be above 1, because a stored 0 or 1 is read as 2.
  spec.renderOption2 = 5;
  spec.renderOption3 = 6;
  spec.level1 = 12;
  spec.level2 = 200;
  spec.frameOption = 2.5;
  spec.recursionLimit = 17;
  spec.blurTiming1 = 0.25;
  spec.shutter = 0.75;
  spec.blurTiming3 = 0.125;
  spec.blurSamples = 9;
  spec.blurSubFrames = 3;
  spec.compressorMode = 1;
  spec.qualityLevel = 6;
  spec.formatCode = kOutputPng;
  spec.mapQuality = 2;
  spec.auxValue2 = 3;
  spec.filmFormat = 2;
  spec.filmWidth = 36;
  spec.filmHeight = 24;
  spec.filmFormatValue = -2;
  spec.resolutionPreset = 4;
  spec.sizeReduction = 3;
  spec.secondName = "Second";
  const std::string first = Written(spec);
  // Version 4500 is needed for an unchanged round trip: 4499 still forces bit 12 of the flags, and
  // 2803 remaps the quality level. The default spec makes sure that a value found afterwards came
  // from the form.
  const ImageOutputSpec read = ReadBack(first, ImageOutputSpec{}, 4500);
  // Equal bytes cover every stored field at once, but a field missing from both writer and reader
  // would pass unnoticed. The checks below therefore look at some values directly.
  EXPECT_EQ(Written(read), first);
  EXPECT_STREQ(read.name.CString(), "Kürbis Außen");
  EXPECT_EQ(read.width, 1024);
  EXPECT_EQ(read.shiftX, -3);
  EXPECT_EQ(read.regionBottom, 0.75);
  EXPECT_EQ(read.stripCount, 4);
  EXPECT_EQ(read.formatCode, kOutputPng);
  EXPECT_EQ(read.filmFormatValue, -2);
  EXPECT_EQ(read.shutter, 0.75);
  EXPECT_STREQ(read.secondName.CString(), "Second");
  EXPECT_NE(first.find("unom"), std::string::npos);
}

TEST_F(RenderSettingsChunksTest, OlderVersionsAreConverted) {
  // One old body, the project version it is read as, and the single outcome expected. Only fields
  // named in the check are compared.
  struct Case {
    const char* what;
    std::int16_t version;
    std::function<void(Body&)> body;
    std::function<void(const ImageOutputSpec&)> check;
  };
  // The same chunk can mean different things by version: 'rout' 5 becomes 8 at 2803 and stays 5 at
  // 4500. Some bodies also store the newer chunk as 0 next to the old bit, which shows that the
  // conversion wins over it: at 2800, bit 22 of 'flg0' gives layoutMode 1 in spite of 'flvr' 0.
  // The mask case turns 0xFFFFFFFF into 0xFFEFDFFF. In the last case the unknown chunk has to be
  // passed over by its size, or the 'rfor' behind it would be lost.
  const Case cases[] = {
      {"2803 'rout' 5 reads 8", 2803, [](Body& b) { b.U16("rout", 5); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.qualityLevel, 8); }},
      {"2803 'rout' 9 reads 7", 2803, [](Body& b) { b.U16("rout", 9); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.qualityLevel, 7); }},
      {"4500 keeps 'rout'", 4500, [](Body& b) { b.U16("rout", 5); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.qualityLevel, 5); }},
      {"3013 depth kind of 128", 3013, [](Body& b) { b.U16("admi", 255).U16("admx", 128).U16("rfor", 1); },
       [](const ImageOutputSpec& r) {
         // With 'rfor' 1 and 'admi' 255, an 'admx' of 128 selects another format instead of being
         // a level. The stored pair is then replaced by the full range, 0 to 255.
         EXPECT_EQ(r.formatCode, kOutputDepth2);
         EXPECT_EQ(r.level1, 0);
         EXPECT_EQ(r.level2, 255);
       }},
      {"3013 depth kind of 0", 3013, [](Body& b) { b.U16("admi", 255).U16("admx", 0).U16("rfor", 1); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.formatCode, kOutputDepth); }},
      {"3013 other 'admx' changes nothing", 3013, [](Body& b) { b.U16("admi", 255).U16("admx", 64).U16("rfor", 1); },
       [](const ImageOutputSpec& r) {
         // 64 is neither 128 nor 0, so the same body is taken literally: the format stays and both
         // levels are kept as stored, even with the first above the second.
         EXPECT_EQ(r.formatCode, kOutputImage);
         EXPECT_EQ(r.level1, 255);
         EXPECT_EQ(r.level2, 64);
       }},
      {"'lvaa' 0 reads 2", 4500, [](Body& b) { b.U16("lvaa", 0); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.renderOption2, 2); }},
      {"'lvaa' 1 reads 2", 4500, [](Body& b) { b.U16("lvaa", 1); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.renderOption2, 2); }},
      {"'lvaa' 3 stays", 4500, [](Body& b) { b.U16("lvaa", 3); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.renderOption2, 3); }},
      {"bits 13 and 20 of 'flg0' are cleared", 4500, [](Body& b) { b.U32("flg0", 0xFFFFFFFFu); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.outputFlags, 0xFFFFFFFFu & ~(1u << 13 | 1u << 20)); }},
      {"201 bit 20 sets motion blur", 201, [](Body& b) { b.U32("flg0", 1u << 20).U32("flgb", 0); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.outputFlags2 & 1u, 1u); }},
      {"203 sub-frames set multi-pass blur", 203, [](Body& b) { b.U32("flgb", 0).U32("blfr", 3); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.outputFlags2 & 4u, 4u); }},
      {"2800 'flvr' from bit 22", 2800, [](Body& b) { b.U32("flg0", 1u << 22).U32("flvr", 0); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.layoutMode, 1); }},
      {"4499 sets bit 12", 4499, [](Body& b) { b.U32("flg0", 0); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.outputFlags, 1u << 12); }},
      {"'blmd' 2 sets the second blur bit", 4500, [](Body& b) { b.U16("blmd", 2); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.outputFlags2, 2u); }},
      {"an unknown chunk is skipped", 4500, [](Body& b) { b.U32("zzzz", 7).U16("rfor", 9); },
       [](const ImageOutputSpec& r) { EXPECT_EQ(r.formatCode, kOutputPng); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Body body;
    c.body(body);
    // A new spec for each case, so no conversion can leak into the next check.
    ImageOutputSpec spec;
    body.ReadInto(spec, c.version);
    c.check(spec);
  }
}

TEST_F(RenderSettingsChunksTest, ProjectsOfVersion111AndOlderGetTheirFrameRate) {
  // 61 frames over 2 seconds.
  gProjectTime.startTime = 0;
  // 61 frames have 60 steps between them, and 60 steps in 2 seconds make 30 per second. Dividing
  // the frame count itself would give 30.5.
  gProjectTime.endTime = 2;
  gProjectTime.frameCount = 61;
  ImageOutputSpec spec;
  // The body holds no time chunk; the rate is worked out from the values already in gProjectTime,
  // and the version alone sets this off.
  Body().U32("flg0", 0).ReadInto(spec, 110);
  EXPECT_DOUBLE_EQ(gProjectTime.framesPerSecond, 30);
  EXPECT_DOUBLE_EQ(gProjectTime.timecodeRate, 30);

  // Equal start and end: 300 frames at 30 per second.
  gProjectTime.startTime = gProjectTime.endTime = 1;
  // With no time between start and end, 16 steps over 0 seconds give no rate. The 17 is dropped
  // for the fixed 300 frames at 30 per second.
  gProjectTime.frameCount = 17;
  Body().U32("flg0", 0).ReadInto(spec, 110);
  EXPECT_EQ(gProjectTime.frameCount, 300);
  EXPECT_DOUBLE_EQ(gProjectTime.framesPerSecond, 30);
  // The end is the time of the last frame, 299 steps after the start at 1, so about 10.97 and not
  // 11.
  EXPECT_DOUBLE_EQ(gProjectTime.endTime, 1 + 299.0 / 30);
}

TEST_F(RenderSettingsChunksTest, TheOldTimeChunksOfVersion111AreRead) {
  gProjectTime.frameCount = 10;
  ImageOutputSpec spec;
  // Version 300 shows that these chunks are still taken up in projects newer than 111.
  Body().U32("tfrm", 91).Double("stme", 0).Double("etme", 3).ReadInto(spec, 300);
  EXPECT_EQ(gProjectTime.frameCount, 91);
  EXPECT_DOUBLE_EQ(gProjectTime.endTime, 3);
}

TEST_F(RenderSettingsChunksTest, ADamagedBodyRaisesAndKeepsTheDefaults) {
  struct Case {
    const char* what;
    std::function<void(Body&)> body;
  };
  // Each body opens with a good 'rfor' 9, so a reader that stored values as it met them would
  // already have changed the format. The wide name claims 0x7FFFFFFE characters while two follow.
  // In 32-bit arithmetic 8 + 2 * 0x7FFFFFFE wraps to 4, which would seem to fit the 12-byte chunk,
  // so the count must be compared without overflow.
  const Case cases[] = {
      {"a size chunk of four bytes", [](Body& b) { b.U16("rfor", 9).Raw("isze", 4, {0, 0, 1, 0}); }},
      {"a name field cut short", [](Body& b) { b.U16("rfor", 9).Raw("name", 3, {2, 'a', 'b'}); }},
      {"a wide name claiming more than the chunk holds",
       [](Body& b) { b.U16("rfor", 9).Raw("unom", 12, {0, 0, 3, 232, 0x7F, 0xFF, 0xFF, 0xFE, 0, 'a', 0, 'b'}); }},
      {"a chunk running past the body", [](Body& b) { b.U16("rfor", 9).Raw("flg0", 0x40000000u, {0, 0, 0, 1}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gProjectTime.frameCount = 55;
    Body body;
    c.body(body);
    // A frame count behind the damage, different from the 55 set above, so a reader that carried
    // on would be noticed.
    body.U32("tfrm", 99);
    ImageOutputSpec spec;
    spec.name = "kept";
    // Version 110 is one whose time is also converted on reading, so the unchanged frame count
    // below covers that step as well as the 'tfrm' chunk.
    EXPECT_THROW(body.ReadInto(spec, 110), std::exception);
    EXPECT_EQ(spec.formatCode, kOutputImage);
    EXPECT_STREQ(spec.name.CString(), "kept");
    EXPECT_EQ(gProjectTime.frameCount, 55);
  }
}

TEST_F(RenderSettingsChunksTest, ABodyCutAnywhereReadsWholeOrChangesNothing) {
  ImageOutputSpec written;
  written.width = 333;
  written.name = "Cut";
  const std::string form = Written(written);
  const std::string body = form.substr(12);
  // Runs from an empty stream up to one byte short of the whole body, which would read and is left
  // out.
  for (std::size_t cut = 0; cut < body.size(); ++cut) {
    Atlas::Strm_MemoryStream in;
    in.Write(body.data(), std::uint32_t(cut));
    in.SetPosition(0);
    ImageOutputSpec spec;
    spec.name = "kept";
    try {
      // The size given is that of the whole body, not of the cut. So a cut that falls exactly
      // between two chunks has to fail too, instead of passing as a shorter body.
      ReadRenderSettings(in, spec, nullptr, std::uint32_t(body.size()), 4500);
      // This records a failure without throwing, so the handler below does not swallow it and the
      // loop goes on to the next cut.
      ADD_FAILURE() << "a body cut at " << cut << " was read";
    } catch (const std::exception&) {
      EXPECT_STREQ(spec.name.CString(), "kept") << cut;
      // 640 is the width of a new spec; the body holds 333.
      EXPECT_EQ(spec.width, 640) << cut;
    }
  }
}

TEST(MovieOptionChunksTest, TheOptionsOfANewProjectAreTheCompressorsDefaults) {
  VideoImage::Vid_CompressorQTV compressor;
  Atlas::Strm_MemoryStream s;
  WriteMovieOptions(s, compressor);
  const std::uint8_t* bytes = s.Data();
  const std::string text(reinterpret_cast<const char*>(bytes), s.GetSize());
  const std::size_t at = text.find("optn");
  // Stops the test here, since a missing id would turn the offsets below into reads outside the
  // buffer.
  ASSERT_NE(at, std::string::npos);
  const std::uint32_t expected[10] = {MakeFourCC("rle "), 24, 1024, 0, 0x1E0000, 0, 0, 33, 256, 256};
  for (int i = 0; i < 10; ++i) {
    // Skips the id and size of the chunk, 8 bytes, and then 4 bytes per word, so the tenth word
    // starts at 44.
    const std::uint8_t* w = bytes + at + 8 + 4 * i;
    // Put together by hand with the high byte first, so the check does not lean on the stream's
    // own word reader.
    EXPECT_EQ(std::uint32_t(w[0]) << 24 | std::uint32_t(w[1]) << 16 | std::uint32_t(w[2]) << 8 | w[3], expected[i])
        << i;
  }
}

TEST(MovieOptionChunksTest, ReadingSetsTheWordsAndADamagedBodyKeepsThem) {
  VideoImage::Vid_CompressorQTV source;
  source.codecType = MakeFourCC("jpeg");
  source.spatialQuality = 512;
  source.minTemporalQuality = 9;
  Atlas::Strm_MemoryStream s;
  // The preview writer's form is read back with ReadMovieOptions, so the two have to keep one
  // layout for the body.
  WritePreviewMovieOptions(s, source);
  const std::string form(reinterpret_cast<const char*>(s.Data()), s.GetSize());

  VideoImage::Vid_CompressorQTV target;
  Atlas::Strm_MemoryStream in;
  in.Write(form.data() + 12, std::uint32_t(form.size() - 12));
  in.SetPosition(0);
  ReadMovieOptions(in, target, in.GetSize());
  EXPECT_EQ(target.codecType, MakeFourCC("jpeg"));
  EXPECT_EQ(target.spatialQuality, 512);
  EXPECT_EQ(target.minTemporalQuality, 9);

  // An 'optn' of 12 bytes.
  Atlas::Strm_MemoryStream cut;
  // The header is truthful and the chunk is whole, but it holds three words where the writer puts
  // ten. The words differ from the target's, so a reader that stored the first ones before
  // noticing the short size would leave 'raw ' and depth 8 behind.
  ChunkWriteHeader(cut, MakeFourCC("optn"), 12);
  for (std::uint32_t w : {MakeFourCC("raw "), 8u, 1u}) Atlas::Strm_Write32(cut, w);
  cut.SetPosition(0);
  EXPECT_THROW(ReadMovieOptions(cut, target, cut.GetSize()), std::exception);
  EXPECT_EQ(target.codecType, MakeFourCC("jpeg"));
  EXPECT_EQ(target.depth, 24);
}

}  // namespace
