/*
 * Checks that 'crsr' resources load as ARGB cursor images and that the encoder writes records the
 * loader reads back. A test builds records byte by byte, puts them in a scratch resource file,
 * opens it and loads by resource id; the picture is then read from the fixture's window system
 * through the returned handle. A handle of 0 means that no cursor was made. The file has to stay
 * open while cursors are loaded, and TearDown closes and deletes it.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/tests/resource_test_files.h"
#include "framework/color_cursor_encoder.h"
#include "framework/platform_utilities.h"
#include "framework/tests/headless_fixture.h"

namespace {

// A 'crsr' record: 16 x 16 pixels of `depth` bits in rows of `rowBytes`,
// the top eight rows inside the mask, hot spot (v 3, h 5).
std::vector<std::uint8_t> ColorCursorRecord(int depth, int rowBytes, const std::vector<std::uint8_t>& pixels,
                                            const std::vector<std::array<std::uint16_t, 4>>& table) {
  std::vector<std::uint8_t> r;
  // Numbers in the record are big-endian, so the high byte goes first whatever the host's order.
  auto u16 = [&r](std::uint16_t v) {
    r.push_back(std::uint8_t(v >> 8));
    r.push_back(std::uint8_t(v));
  };
  auto zeros = [&r](std::size_t n) { r.insert(r.end(), n, 0); };
  u16(0x8001);
  zeros(18 + 32);
  // Two mask bytes for each row: rows 0 to 7 are all ones, rows 8 to 15 all zeros.
  for (int row = 0; row < 16; ++row) r.insert(r.end(), 2, row < 8 ? 0xFF : 0x00);
  // Vertical comes before horizontal, so 3 and 5 here load as the point (5, 3).
  u16(3);
  u16(5);
  zeros(12);
  // The row length shares its word with a set top bit: 16 is written as 0x8010. A reader has to
  // mask that bit off.
  u16(std::uint16_t(0x8000 | rowBytes));
  zeros(26);
  u16(std::uint16_t(depth));
  zeros(16);
  r.insert(r.end(), pixels.begin(), pixels.end());
  zeros(6);
  // The table stores its entry count less one, so it needs at least one entry; an empty one would
  // wrap to 0xFFFF. Each entry is an index followed by red, green and blue, 16 bits each.
  u16(std::uint16_t(table.size() - 1));
  for (const auto& entry : table)
    for (std::uint16_t v : entry) u16(v);
  return r;
}

class ColorCursor : public HeadlessTest {
 protected:
  // The path is kept for TearDown to delete. If opening fails, the ASSERT leaves this helper
  // alone, and the reference stays 0 so that TearDown closes nothing.
  void Open(std::vector<Atlas::ResourceBlock> blocks) {
    path = resource_test::WriteScratchFile("cursors.rsrc", Atlas::BuildResourceFile("cursors.rsrc", std::move(blocks)));
    reference = OpenResourceFileByName(path.string());
    ASSERT_NE(reference, 0);
  }
  void TearDown() override {
    if (reference) CloseResourceFile(reference);
    std::filesystem::remove(path);
    HeadlessTest::TearDown();
  }
  std::filesystem::path path;
  int reference = 0;
};

TEST_F(ColorCursor, EightBitCursorTakesItsColoursFromTheTableInsideTheMask) {
  std::vector<std::uint8_t> pixels(16 * 16);
  // A checkerboard of indices 0 and 1, so neighbouring pixels must differ and a shifted row would
  // show.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixels[std::size_t(y * 16 + x)] = std::uint8_t((x + y) % 2);
  pixels[2] = 7;  // not in the table: black
  // Index 300 is more than an 8-bit pixel can name. The entry must not disturb the others.
  auto record = ColorCursorRecord(8, 16, pixels, {{0, 0xFFFF, 0xFFFF, 0xFFFF}, {1, 0xFF00, 0, 0x1234}, {300, 1, 1, 1}});
  Open({{Atlas::MakeFourCC("crsr"), 128, 0, record}});

  FWCursorHandle cursor = FWLoadColorCursor(128);
  ASSERT_NE(cursor, 0u);
  const FWCursorImage* image = ws->CursorImage(cursor);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->hotSpot, (FWPixelPoint{5, 3}));
  EXPECT_EQ(image->argb[0], 0xFFFFFFFFu);
  // Each 16-bit part keeps its high byte: 0xFF00 becomes FF and 0x1234 becomes 12.
  EXPECT_EQ(image->argb[1], 0xFFFF0012u);
  EXPECT_EQ(image->argb[2], 0xFF000000u);
  // Row 8 is the first outside the mask. Its pixel has index 0, white in the table, but the mask
  // wins and gives full transparency.
  EXPECT_EQ(image->argb[8 * 16], 0u);  // outside the mask

  FWSetCursorHandle(cursor);
  EXPECT_EQ(ws->CurrentImageCursor(), cursor);
  FWCursorHandle copy = FWCopyIcon(cursor);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(ws->CursorImage(copy)->argb, image->argb);
  // Destroying the cursor in use also clears the current one. The copy has a handle of its own and
  // is destroyed separately, and a handle of 0 is accepted.
  FWDestroyIcon(cursor);
  EXPECT_EQ(ws->CurrentImageCursor(), 0u);
  FWDestroyIcon(copy);
  FWDestroyIcon(0);
}

TEST_F(ColorCursor, SmallPixelSizesUnpackFromTheLeftmostBits) {
  // One bit per pixel: the first and last pixel of each row set.
  std::vector<std::uint8_t> oneBit;
  for (int y = 0; y < 16; ++y) oneBit.insert(oneBit.end(), {0x80, 0x01});
  // Two bits per pixel: pixels 0..3 of each row are 3, 2, 1, 0.
  std::vector<std::uint8_t> twoBits;
  // 0xE4 is 11 10 01 00 in binary, which read from the left gives 3, 2, 1, 0. Reading from the
  // right would reverse the four colours.
  for (int y = 0; y < 16; ++y) twoBits.insert(twoBits.end(), {0xE4, 0, 0, 0});
  std::vector<std::array<std::uint16_t, 4>> table{{0, 0, 0, 0}, {1, 0x1100, 0, 0}, {2, 0x2200, 0, 0}, {3, 0x3300, 0, 0}};
  Open({{Atlas::MakeFourCC("crsr"), 1, 0, ColorCursorRecord(1, 2, oneBit, table)},
        {Atlas::MakeFourCC("crsr"), 2, 0, ColorCursorRecord(2, 4, twoBits, table)}});

  const FWCursorImage* one = ws->CursorImage(FWLoadColorCursor(1));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->argb[0], 0xFF110000u);
  EXPECT_EQ(one->argb[1], 0xFF000000u);
  EXPECT_EQ(one->argb[15], 0xFF110000u);
  const FWCursorImage* two = ws->CursorImage(FWLoadColorCursor(2));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->argb[0], 0xFF330000u);
  EXPECT_EQ(two->argb[1], 0xFF220000u);
  EXPECT_EQ(two->argb[2], 0xFF110000u);
  EXPECT_EQ(two->argb[3], 0xFF000000u);
}

TEST_F(ColorCursor, MissingShortOrUnsupportedRecordsGiveNoCursor) {
  auto good = ColorCursorRecord(8, 16, std::vector<std::uint8_t>(256), {{0, 0, 0, 0}});
  std::vector<Atlas::ResourceBlock> blocks;
  // Cut anywhere: in the header, in the pixels, in the colour table.
  for (std::size_t cut : {std::size_t(10), std::size_t(100), std::size_t(300), good.size() - 1})
    blocks.push_back({Atlas::MakeFourCC("crsr"), std::int16_t(cut), 0, {good.begin(), good.begin() + std::ptrdiff_t(cut)}});
  // Complete, but 16 bits per pixel is not a depth the loader takes.
  blocks.push_back({Atlas::MakeFourCC("crsr"), 5, 0, ColorCursorRecord(16, 32, std::vector<std::uint8_t>(512), {{0, 0, 0, 0}})});
  // Four bytes cannot hold a row of sixteen 8-bit pixels, so the row length is refused even though
  // the pixel data matches it.
  blocks.push_back({Atlas::MakeFourCC("crsr"), 6, 0, ColorCursorRecord(8, 4, std::vector<std::uint8_t>(64), {{0, 0, 0, 0}})});
  Open(blocks);
  for (const auto& b : blocks) {
    SCOPED_TRACE(b.id);
    EXPECT_EQ(FWLoadColorCursor(b.id), 0u);
  }
  EXPECT_EQ(FWLoadColorCursor(999), 0u);
}

TEST_F(ColorCursor, EncodedPicturesComeBackAsTheCursorTheyShow) {
  FWDecodedImage image;
  ASSERT_TRUE(image.Allocate(FWRect(0, 0, 16, 16)));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.At(x, y) = x < 8 ? FWPackARGB(255, 200, 10, 30) : FWPackARGB(40, 0, 0, 0);
  // Opaque black has to stay apart from the see-through pixels, which are black too.
  image.At(0, 0) = FWPackARGB(255, 0, 0, 0);
  Open({{Atlas::MakeFourCC("crsr"), 5, 0, FWEncodeColorCursor(image, 3, 9)}});
  const FWCursorImage* cursor = ws->CursorImage(FWLoadColorCursor(5));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->hotSpot, (FWPixelPoint{3, 9}));
  EXPECT_EQ(cursor->argb[0], 0xFF000000u);
  EXPECT_EQ(cursor->argb[1], 0xFFC80A1Eu);
  EXPECT_EQ(cursor->argb[8], 0u);  // outside the mask

  FWDecodedImage wrong;
  ASSERT_TRUE(wrong.Allocate(FWRect(0, 0, 15, 16)));
  EXPECT_THROW(FWEncodeColorCursor(wrong, 0, 0), std::invalid_argument);
  // The hot spot has to lie on the picture, so 15 is the largest coordinate and 16 is refused.
  EXPECT_THROW(FWEncodeColorCursor(image, 16, 0), std::invalid_argument);
  // Index 0 is the see-through pixels': 255 colours fit, 256 do not.
  FWDecodedImage colourful;
  ASSERT_TRUE(colourful.Allocate(FWRect(0, 0, 16, 16)));
  // The cap at 254 makes the last two pixels equal, giving 255 different colours. Changing the
  // last pixel below adds the 256th.
  for (std::uint32_t i = 0; i < 256; ++i) colourful.pixels[i] = 0xFF000000u | std::min(i, 254u);
  EXPECT_NO_THROW(FWEncodeColorCursor(colourful, 0, 0));
  colourful.pixels[255] = 0xFF00FFFFu;
  EXPECT_THROW(FWEncodeColorCursor(colourful, 0, 0), std::invalid_argument);
}

}  // namespace
