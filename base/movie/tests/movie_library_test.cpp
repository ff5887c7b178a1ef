// The movie library on its own: codecs written and read back at every depth,
// movies written and read back, and atoms and tables that do not fit.
#include <algorithm>
#include <gtest/gtest.h>

#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_jpeg.h"
#include "base/movie/mov_reader.h"
#include "base/movie/mov_writer.h"

namespace {

using namespace Atlas;

// Every channel varies, so swapped channels or shifted rows show up: alpha and red change with x,
// green with y, and blue jumps at half the width. Pixel (1, 0) of a 7-pixel row is 0x25140010,
// from alpha 37, red 20, green 0 and blue 0x10.
Mov_Frame Pattern(std::int32_t width, std::int32_t height) {
  Mov_Frame f;
  f.Allocate(width, height);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      f.Row(y)[x] = std::uint32_t((x * 37 + y) & 0xFF) << 24 | std::uint32_t(x * 20 & 0xFF) << 16 |
                    std::uint32_t(y * 50 & 0xFF) << 8 | std::uint32_t(x < width / 2 ? 0x10 : 0xF0);
  return f;
}

// What a depth keeps of a colour.
std::uint32_t Kept(std::int32_t depth, std::uint32_t w) {
  auto grey = [&] { return std::uint32_t(Mov_Grey(w)); };
  // Keeps the top five bits and refills the low three from the highest of them, so full white
  // stays 255: 0xF0 becomes 0xF7 and 50 becomes 49.
  auto five = [](std::uint32_t c) { c >>= 3; return (c << 3) | (c >> 2); };
  switch (depth) {
    case 1: return grey() < 128 ? 0xFF000000u : 0xFFFFFFFFu;
    case 16: return 0xFF000000u | five((w >> 16) & 0xFF) << 16 | five((w >> 8) & 0xFF) << 8 | five(w & 0xFF);
    case 24: return w | 0xFF000000u;
    // Depth 40 is grey without alpha; the multiplication copies the grey byte into all three
    // colour channels, so 0x50 gives 0xFF505050.
    case 40: return 0xFF000000u | grey() * 0x010101u;
    default: return w;
  }
}

TEST(MovieCodecs, RawAndRunLengthFramesReadBackAtEveryDepth) {
  const Mov_SizeLimits limits;
  for (FourCC codec : {kMov_Raw, kMov_Rle}) {
    for (std::int32_t depth : {1, 16, 24, 32, 40}) {
      // Widths 1, 7 and 33 leave a partly filled last byte in 1-bit rows. 300 differing pixels at
      // depth 24 are more than one run-length code can count, so the row has to be split.
      for (std::int32_t width : {1, 7, 33, 300}) {
        SCOPED_TRACE(testing::Message() << FourCCText(codec) << " " << depth << " " << width);
        const Mov_Frame frame = Pattern(width, 5);
        const Mov_SampleDescription d = Mov_DescriptionFor(codec, depth, width, 5);
        ASSERT_TRUE(Mov_CanDecode(d));
        const std::vector<std::uint8_t> bytes = Mov_EncodeSample(d, frame, 75);
        Mov_Frame back;
        back.Allocate(width, 5);
        Mov_DecodeSample(d, bytes.data(), bytes.size(), limits, back);
        // Compared with what the depth can hold, not with the source: only depth 32 gives back the
        // pattern's alpha.
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
          ASSERT_EQ(back.pixels[i], Kept(depth, frame.pixels[i])) << i;
      }
    }
  }
}

// Indexed samples: pixels go back to their table entries (the first of equal
// entries), and a colour the table lacks cannot be written.
TEST(MovieCodecs, IndexedFramesKeepTheirTable) {
  std::vector<std::uint32_t> table(256, 0xFF808080u);
  // The 200 colours are distinct and none is the grey of the tail: the largest, 199 * 0x010305, is
  // 0xC958E3 and still fits 24 bits. Entries 200 to 255 stay equal on purpose, to test which one
  // the encoder picks.
  for (std::uint32_t i = 0; i < 200; ++i) table[i] = 0xFF000000u | (i * 0x010305u & 0xFFFFFFu);
  const Mov_SizeLimits limits;
  for (FourCC codec : {kMov_Raw, kMov_Rle}) {
    for (std::int32_t width : {1, 5, 300}) {
      SCOPED_TRACE(testing::Message() << FourCCText(codec) << " " << width);
      const Mov_SampleDescription d = Mov_IndexedDescription(codec, table, width, 3);
      ASSERT_EQ(d.depth, 8);
      ASSERT_EQ(d.colours, table);
      Mov_Frame frame;
      frame.Allocate(width, 3);
      // The step of 7 shares no factor with 201, so the 900 pixels of the widest frame reach each
      // entry from 0 to 200, while the single-column frame uses 0, 7 and 14.
      for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = table[(i * 7) % 201];
      const std::vector<std::uint8_t> bytes = Mov_EncodeSample(d, frame, 75);
      if (codec == kMov_Raw) {
        // Entry 200 stands for every grey of the table's tail.
        EXPECT_EQ(bytes[0], 0);
        // Entry 200 first occurs at pixel 86, as 86 * 7 = 602 = 2 * 201 + 200. That lies in the
        // first row, so the pixel's index is also its byte offset, whatever padding follows a row.
        // The narrower frames have at most 15 pixels and never reach it.
        if (width == 300) EXPECT_EQ(bytes[std::size_t(std::find(frame.pixels.begin(), frame.pixels.end(), table[200]) - frame.pixels.begin())], 200);
      }
      Mov_Frame back;
      back.Allocate(width, 3);
      Mov_DecodeSample(d, bytes.data(), bytes.size(), limits, back);
      EXPECT_EQ(back.pixels, frame.pixels);
      // This colour falls between entry 17 (0x113355) and entry 18 (0x12365A), so no index stands
      // for it, and the encoder has to throw instead of choosing a near one.
      frame.pixels.back() = 0xFF123457u;
      EXPECT_THROW(Mov_EncodeSample(d, frame, 75), Mov_FormatX);
    }
  }
  // Another codec, or a table that is not 256 entries, stays at 24.
  EXPECT_EQ(Mov_IndexedDescription(kMov_Jpeg, table, 4, 4).depth, 24);
  EXPECT_EQ(Mov_IndexedDescription(kMov_Rle, std::vector<std::uint32_t>(16, 0), 4, 4).depth, 24);
}

TEST(MovieCodecs, DepthsAndNamesTheWriterUses) {
  EXPECT_EQ(Mov_WriteDepth(kMov_Rle, 40), 40);
  // A depth the codec does not write falls back to 24, as here, for JPEG at 32 and for PNG at 16;
  // a codec the library does not write gets 24 even when asked for 32.
  EXPECT_EQ(Mov_WriteDepth(kMov_Rle, 8), 24);
  EXPECT_EQ(Mov_WriteDepth(kMov_Jpeg, 40), 40);
  EXPECT_EQ(Mov_WriteDepth(kMov_Jpeg, 32), 24);
  EXPECT_EQ(Mov_WriteDepth(kMov_Png, 32), 32);
  EXPECT_EQ(Mov_WriteDepth(kMov_Png, 16), 24);
  EXPECT_EQ(Mov_WriteDepth(MakeFourCC("cvid"), 32), 24);
  EXPECT_STREQ(Mov_CodecName(kMov_Raw), "None");
  EXPECT_STREQ(Mov_CodecName(kMov_Rle), "Animation");
  EXPECT_STREQ(Mov_CodecName(kMov_Jpeg), "Photo - JPEG");
  EXPECT_STREQ(Mov_CodecName(kMov_Png), "PNG");
  Mov_SampleDescription indexed = Mov_DescriptionFor(kMov_Raw, 1, 4, 4);
  indexed.depth = 8;
  indexed.colours.clear();  // an indexed movie without a table of its own
  EXPECT_FALSE(Mov_CanDecode(indexed));
  indexed.codec = MakeFourCC("cvid");
  EXPECT_FALSE(Mov_CanDecode(indexed));
}

TEST(MovieCodecs, RunsPastTheirRowAndCutSamplesAreRefused) {
  const Mov_SampleDescription d = Mov_DescriptionFor(kMov_Rle, 24, 4, 1);
  const Mov_SizeLimits limits;
  // After four size bytes and a two-byte header come a skip and run codes. The skip is stored plus
  // one, so 1 starts at column 0 and 0 would start before the row. Code -5 repeats one pixel five
  // times in a row of four; code 2 needs six literal bytes and finds two. Header 8 adds a first
  // line and a line count, here 0 and 2 in a frame of one line.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"a repeat past the row", {0, 0, 0, 20, 0, 0, 1, std::uint8_t(-5), 1, 2, 3, 0xFF}},
      {"literals past the row", {0, 0, 0, 20, 0, 0, 1, 5, 1, 2, 3}},
      {"a skip of 0 before the row", {0, 0, 0, 20, 0, 0, 0, 1, 1, 2, 3, 0xFF}},
      {"lines past the frame", {0, 0, 0, 20, 0, 8, 0, 0, 0, 0, 0, 2, 0, 0}},
      {"a cut line", {0, 0, 0, 20, 0, 0, 1, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mov_Frame frame;
    frame.Allocate(4, 1);
    EXPECT_THROW(Mov_DecodeSample(d, c.bytes.data(), c.bytes.size(), limits, frame), Mov_FormatX);
  }
}

std::vector<std::uint8_t> WrittenMovie(FourCC codec, std::int32_t depth, int frames) {
  Strm_MemoryStream stream;
  const Mov_SampleDescription d = Mov_DescriptionFor(codec, depth, 9, 4);
  Mov_Writer writer(stream, d, 2500, 100);
  for (int n = 0; n < frames; ++n) writer.AddSample(Mov_EncodeSample(d, Pattern(9, 4), 90));
  writer.Finish(Mov_Writer::Now1904());
  // Copied out because the stream and its buffer end with this function.
  return std::vector<std::uint8_t>(stream.Data(), stream.Data() + stream.Size());
}

TEST(MovieFiles, WrittenMoviesReadBack) {
  std::vector<std::uint8_t> bytes = WrittenMovie(kMov_Png, 32, 3);
  Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
  Mov_Reader movie(stream);
  EXPECT_EQ(movie.TimeScale(), Mov_Writer::kMovieTimeScale);
  EXPECT_EQ(movie.Duration(), 72u);  // 300 / 2500 s at 600
  const Mov_Track* track = movie.VideoTrack();
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->timeScale, 2500u);
  EXPECT_EQ(track->ReachableSamples(), 3u);
  EXPECT_EQ(track->FirstDuration(), 100u);
  const Mov_SampleDescription& d = movie.DescriptionOf(*track, 2);
  EXPECT_EQ(d.codec, kMov_Png);
  EXPECT_EQ(d.name, "PNG");
  EXPECT_EQ(d.depth, 32);
  std::vector<std::uint8_t> sample;
  movie.ReadSample(*track, 2, sample);
  Mov_Frame frame;
  frame.Allocate(9, 4);
  Mov_DecodeSample(d, sample.data(), sample.size(), Mov_SizeLimits(), frame);
  EXPECT_EQ(frame.pixels, Pattern(9, 4).pixels);
  // Index 3 is one past the last sample and must throw, not read on into the movie atom.
  EXPECT_THROW(movie.ReadSample(*track, 3, sample), Mov_FormatX);
}

// The offset of the first atom of a type, searched as bytes.
std::size_t Find(const std::vector<std::uint8_t>& bytes, const char* type) {
  // Starts at 4 because an atom's type follows its four-byte size; the result points back at that
  // size, so edit offsets count from there.
  for (std::size_t i = 4; i + 4 <= bytes.size(); ++i)
    if (std::equal(type, type + 4, bytes.begin() + std::ptrdiff_t(i))) return i - 4;
  return std::string::npos;
}

void Set32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

TEST(MovieFiles, AtomsAndTablesLargerThanTheirParentAreRefused) {
  const std::vector<std::uint8_t> good = WrittenMovie(kMov_Rle, 24, 2);
  struct Edit {
    const char* atom;
    std::size_t offset;  // from the atom's start
    std::uint32_t value;
  };
  // Offsets 0, 4 and 8 hold an atom's size, type and version. In 'stsz' the common size is at 12,
  // the count at 16 and the first entry at 20; in 'stco' the count is at 12 and the chunk offsets
  // start at 16. A second chunk moved to 0 runs over the first sample, which begins at 16. In the
  // last case a common size of 1 does away with the size entries, so only the file's length can
  // bound the count.
  struct Case {
    const char* what;
    std::vector<Edit> edits;
  } cases[] = {
      {"a track larger than the movie", {{"trak", 0, 0x7FFFFFF0u}}},
      {"a sample description larger than its table", {{"stsd", 16, 0x00100000u}}},
      {"more sizes than the table holds", {{"stsz", 16, 0x40000000u}}},
      {"more chunks than the table holds", {{"stco", 12, 0x40000000u}}},
      {"more time runs than the table holds", {{"stts", 12, 0x20000000u}}},
      {"a chunk past the file", {{"stco", 16, 0x7FFFFFF0u}}},
      {"a sample larger than the file", {{"stsz", 20, 0x7FFFFFF0u}}},
      {"an atom smaller than its header", {{"mdia", 0, 4}}},
      {"two chunks over the same bytes", {{"stco", 20, 0}}},
      {"a billion samples of one byte", {{"stsz", 12, 1}, {"stsz", 16, 0x40000000u}, {"stsc", 20, 0x40000000u}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = good;
    for (const Edit& e : c.edits) {
      // Searching by type still works after an earlier edit, since the edits change sizes and
      // counts but no type.
      const std::size_t at = Find(bytes, e.atom);
      ASSERT_NE(at, std::string::npos);
      Set32(bytes, at + e.offset, e.value);
    }
    Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
    // Opening and reading both sit inside, as either may be where the damage is noticed. A movie
    // that merely loses its track throws nothing and fails the case.
    EXPECT_THROW(
        {
          Mov_Reader movie(stream);
          const Mov_Track* track = movie.VideoTrack();
          std::vector<std::uint8_t> sample;
          if (track)
            for (std::uint32_t i = 0; i < track->ReachableSamples(); ++i) movie.ReadSample(*track, i, sample);
        },
        Mov_FormatX);
  }
}

}  // namespace
