// The fast-load movie format: its header forms and the codes of each kind,
// and codes that would run past their row or frame.
#include <gtest/gtest.h>

#include "animator/media/tests/allocation_limit.h"
#include "animator/media/tests/engine_fixture.h"
#include "animator/media/vid_engine_fst.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_output.h"
#include "animator/media/vid_registry.h"

namespace {

using namespace EngineTest;
using namespace VideoImage;
using Bytes = std::vector<std::uint8_t>;


// A movie of `kind` at width x height with the given colour table (words
// 0x00RRGGBB) and coded pictures, extended header with a background index
// when `background` >= 0.
Bytes Movie(std::uint8_t kind, std::uint16_t width, std::uint16_t height, const std::vector<std::uint32_t>& colours,
            const std::vector<Bytes>& pictures, int background = -1) {
  Bytes out;
  Put32(out, background >= 0 ? 0xFFFFFFFFu : std::uint32_t(pictures.size()));
  out.push_back(kind == 1 || kind == 3 ? 8 : kind <= 2 ? 16 : 24);
  out.push_back(kind);
  Put16(out, width);
  Put16(out, height);
  Put16(out, std::uint32_t(colours.size()));
  if (background >= 0) {
    Put32(out, std::uint32_t(pictures.size()));
    Put16(out, std::uint32_t(background));
  }
  for (std::uint32_t c : colours) {
    Put16(out, 0);
    Put16(out, ((c >> 16) & 0xFF) * 257);
    Put16(out, ((c >> 8) & 0xFF) * 257);
    Put16(out, (c & 0xFF) * 257);
  }
  for (const Bytes& picture : pictures) {
    Put32(out, std::uint32_t(24 + picture.size()));
    for (int i = 0; i < 5; ++i) Put32(out, 0);
    out.insert(out.end(), picture.begin(), picture.end());
  }
  return out;
}

class TWDF : public EngineTestBase {
 protected:
  Atlas::FS_Locator Write(const Bytes& bytes) {
    WriteBytes(folder.Path("movie.twf"), bytes);
    return folder.Locator("movie.twf");
  }
};

constexpr std::uint32_t kRed = 0xFF, kGrn = 0xFF00, kBlu = 0xFF0000;

TEST_F(TWDF, EightBitOpsComeFromTheControlWordsLowByteUp) {
  // Control word bytes 00 00 81 02 in file order: op 02 first (a group
  // repeated 3 times), then 81 (two literal groups), then two end-of-row ops.
  Bytes picture = {0x00, 0x00, 0x81, 0x02, 1, 2, 1, 2, 3, 3, 3, 3, 0, 1, 0, 1};
  const auto file = Write(Movie(1, 20, 1, {0, kRed, kGrn, kBlu}, {picture}));
  Vid_Input input(file);
  EXPECT_EQ(input.Depth(), 8);
  EXPECT_EQ(input.FileTypeCode(), Atlas::MakeFourCC("FAST"));
  const Picture p = ReadPicture(file);
  const std::uint32_t r = 0xFF0000FFu, g = 0xFF00FF00u, b = 0xFFFF0000u, k = 0xFF000000u;
  EXPECT_EQ(p.pixels, (std::vector<std::uint32_t>{r, g, r, g, r, g, r, g, r, g, r, g, b, b, b, b, k, r, k, r}));
}

TEST_F(TWDF, ChangeFramesSkipAndRestartFromTheFirst) {
  // Kind 2: frame 1 codes every pixel (a pair repeated 5 times), frame 2
  // skips 5 pixels (word 000A) and sets the other 5, frame 3 changes one pair.
  const Bytes f1 = {0x80, 0x04, 0x7C, 0x00, 0x7C, 0x00, 0x80, 0x00};
  const Bytes f2 = {0x00, 0x0A, 0x40, 0x01, 0x00, 0x1F, 0x00, 0x1F, 0x03, 0xE0, 0x03, 0xE0, 0x80, 0x00};
  const Bytes f3 = {0x40, 0x00, 0x7F, 0xFF, 0x7F, 0xFF, 0x80, 0x00};
  const auto file = Write(Movie(2, 10, 1, {}, {f1, f2, f3}));
  const std::uint32_t red = 0xFFF80000u, blue = 0xFF0000F8u, green = 0xFF00F800u, white = 0xFFF8F8F8u;
  std::vector<std::uint32_t> frame1(10, red), frame2 = frame1;
  frame2[5] = frame2[6] = blue;
  frame2[7] = frame2[8] = green;
  std::vector<std::uint32_t> frame3 = frame2;
  frame3[0] = frame3[1] = white;
  EXPECT_EQ(ReadPicture(file, 2).pixels, frame2);
  Vid_Input input(file);
  std::vector<std::uint32_t> row(10);
  for (std::int32_t n : {3, 1, 3, 3}) {  // back to 1 decodes from the start; 3 again decodes nothing
    input.Open(n, 10);
    input.ReadRows(row.data(), 1, 40);
    EXPECT_EQ(row, n == 1 ? frame1 : frame3) << n;
  }
}

TEST_F(TWDF, TwentyFourBitSkipsAndLiterals) {
  // Kind 5: frame 1 a colour repeated 70 times and an end of row; frame 2
  // skips 64 pixels (colour bytes 00 01 00), then 2 literals.
  const Bytes f1 = {69, 10, 20, 30, 0, 0, 0, 0};
  const Bytes f2 = {0, 0, 1, 0, 129, 1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0};
  const auto file = Write(Movie(5, 70, 1, {}, {f1, f2}, 0));
  std::vector<std::uint32_t> expected(70, 0xFF0A141Eu);
  expected[64] = 0xFF010203u;
  expected[65] = 0xFF040506u;
  EXPECT_EQ(ReadPicture(file, 2).pixels, expected);
}

TEST_F(TWDF, ExtendedAndOldHeadersAndTheirBackground) {
  const Bytes end = {0, 0, 0, 0};
  const auto extended = Write(Movie(4, 1, 1, {0x102030, 0x405060}, {end, end}, 1));
  Vid_Input a(extended);
  EXPECT_EQ(a.FrameCount(), 2);
  std::uint8_t bgra[4];
  a.GetBackgroundColor(bgra);
  EXPECT_EQ((std::vector<int>{bgra[0], bgra[1], bgra[2], bgra[3]}), (std::vector<int>{0x60, 0x50, 0x40, 0}));
  const auto old = Write(Movie(4, 1, 1, {0x102030, 0x405060}, {end}));
  Vid_Input b(old);
  EXPECT_EQ(b.FrameCount(), 1);
  b.GetBackgroundColor(bgra);
  EXPECT_EQ((std::vector<int>{bgra[0], bgra[1], bgra[2], bgra[3]}), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(TWDF, CodesThatRunPastTheirRowOrFrameAreRefused) {
  struct Case {
    const char* what;
    std::uint8_t kind;
    Bytes picture;
  } cases[] = {
      {"a 16-bit repeat past the row", 0, {0x00, 0x05, 0, 1, 0, 2}},
      {"16-bit literals past the row", 0, {0x80, 0x05, 0, 1, 0, 2}},
      {"a skip past the row", 2, {0x00, 0x20, 0x80, 0x00}},
      {"8-bit groups past the row", 1, {0x00, 0x00, 0x00, 0x05, 1, 1, 1, 1}},
      {"24-bit literals past the row", 4, {0x8F, 1, 2, 3}},
      {"a 24-bit repeat past the row", 4, {10, 1, 2, 3}},
      {"a 24-bit skip past the row", 5, {0, 0, 0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = Write(Movie(c.kind, 8, 1, {0, kRed}, {c.picture}));
    Vid_Input input(file);
    EXPECT_THROW(input.Open(1, 8), Vid_ParsingX);
  }
}

TEST_F(TWDF, TheFrameBufferWaitsForTheFirstOpenAndItsSize) {
  AllocationLimitScope limit(64u << 20);
  // 32767 x 32767 passes the probe; the size is refused before any buffer.
  const auto file = Write(Movie(4, 0x7FFF, 0x7FFF, {}, {{0, 0, 0, 0}}));
  ASSERT_TRUE(Vid_InventoryProbe(1, file));
  std::unique_ptr<Vid_Engine> engine(Vid_InventoryCreateEngine(1, file, kVid_Read));
  EXPECT_LT(limit.Largest(), 1u << 20);
  EXPECT_THROW(engine->Open(1, 10), Vid_ParsingX);
}

TEST_F(TWDF, ReadOnlyFormatsRefuseWritingAndLeaveTheFileAlone) {
  for (const char* name : {"old.twf", "old.iff", "old.hdr", "old.exr", "old.jpg"}) {
    SCOPED_TRACE(name);
    folder.WriteFile(name, "precious bytes");
    EXPECT_THROW(Vid_Output output(folder.Locator(name)), Vid_ExceptionX);
    EXPECT_EQ(folder.ReadFile(name), "precious bytes");
  }
}

}  // namespace
