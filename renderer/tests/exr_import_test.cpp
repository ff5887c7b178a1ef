// OpenEXR maps: the halves OpenEXR's writer stored, data windows away from
// the origin, the names taken, and files OpenEXR fails on.
#include <gtest/gtest.h>

#include <OpenEXR/ImfCRgbaFile.h>

#include <cstring>

#include "map_reader_fixture.h"
#include "renderer/Source/EXR/EXRImport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/UFile.h"

namespace {

class EXRImportTest : public MapReaderTest {
 protected:
  void TearDown() override {
    ReleaseMemoryBlock(block_);
    // Takes back the forced failure of the out-of-memory test, so that later tests can allocate.
    FailAllocationAfter(-1);
    MapReaderTest::TearDown();
  }
  // Info, then Frame into a block of the size the map loading gives it.
  std::int32_t Import(const std::string& path, LRect* rect, std::int32_t* depth) {
    UFFileRec* file = File(path);
    // -1 sets a refusal by Info apart from a failed read, which is Frame's own 0.
    if (!ImportEXRInfo(file, rect, depth)) return -1;
    ReleaseMemoryBlock(block_);
    // Depth 65 means four halves a pixel, otherwise there are three: a 5 x 3 picture takes 120 or
    // 90 bytes.
    block_ = AllocateMemoryBlock(std::uint64_t(rect->width) * rect->height * (*depth == 65 ? 8 : 6));
    // A known filling, so that pixels the reader skips show up as wrong values rather than as
    // leftovers.
    std::memset(block_, 0x55, GetBlockSize(block_));
    // The block goes in by address because Frame may exchange it; the fixture releases whichever
    // one comes back.
    return ImportEXRFrame64(file, rect, 0, &block_);
  }
  void* block_ = nullptr;
};

TEST_F(EXRImportTest, HalvesAsWrittenFromTheFirstDataPixel) {
  struct Case {
    const char* name;
    bool alpha;
    int x0, y0;
  };
  for (const Case& c : {Case{"rgba.exr", true, 0, 0}, Case{"rgb.exr", false, 0, 0}, Case{"window.exr", true, 10, 20},
                        Case{"window-rgb.exr", false, 10, 20}}) {
    SCOPED_TRACE(c.name);
    const int w = 5, h = 3;
    const std::string path = Home() + c.name;
    ASSERT_TRUE(WriteEXR(path, w, h, c.x0, c.y0, c.alpha));
    if (c.x0 && HaveTool("exrheader")) {
      const ByteVector text = ToolOutput("exrheader '" + path + "'");
      // Both corners belong to the window: 10 to 14 is 5 wide and 20 to 22 is 3 high. The check is
      // left out where the tool is not installed.
      EXPECT_NE(std::string(text.begin(), text.end()).find("dataWindow (type box2i): (10 20) - (14 22)"),
                std::string::npos);
    }
    LRect rect{};
    std::int32_t depth = 0;
    ASSERT_EQ(Import(path, &rect, &depth), 1);
    EXPECT_EQ(depth, c.alpha ? 65 : 49);
    // The window's offset must not reach the caller: the rectangle starts at 0 even when the data
    // starts at (10, 20).
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.width, w);
    EXPECT_EQ(rect.height, h);
    const int bytes = c.alpha ? 8 : 6;
    // Without alpha the block must end up packed at six bytes a pixel, even if the reading needed
    // a wider one.
    EXPECT_EQ(GetBlockSize(block_), std::uint64_t(w) * h * bytes);
    const std::vector<ImfRgba> want = EXRPattern(w, h);
    for (int i = 0; i < w * h; ++i) {
      std::uint16_t got[4];
      // Copies six or eight bytes; without alpha got[3] stays unset and is not compared.
      std::memcpy(got, static_cast<unsigned char*>(block_) + i * bytes, bytes);
      EXPECT_EQ(got[0], want[i].r) << i;
      EXPECT_EQ(got[1], want[i].g) << i;
      EXPECT_EQ(got[2], want[i].b) << i;
      if (c.alpha) {
        EXPECT_EQ(got[3], want[i].a) << i;
      }
    }
    // One value checked as a number, so that the comparison does not rest on equal bit patterns
    // alone.
    EXPECT_FLOAT_EQ(Half2Float(want[w * h - 1].r), float(w));
  }
}

TEST_F(EXRImportTest, NamesEndingInDotEXRAreTaken) {
  const std::string picture = Home() + "p.exr";
  ASSERT_TRUE(WriteEXR(picture, 2, 2, 0, 0, true));
  const ByteVector bytes = ReadBytes(picture);
  struct Name {
    const char* name;
    bool taken;
  };
  // The same valid picture is stored under each name, so the name alone decides. Case does not
  // matter, but the dot does: ".exr" is enough and "exr" is not.
  for (const Name& n : {Name{"a.exr", true}, Name{"B.EXR", true}, Name{"c.ExR", true}, Name{".exr", true},
                        Name{"exr", false}, Name{"d.exr.bak", false}, Name{"e.hdr", false}}) {
    LRect rect{};
    std::int32_t depth = 0;
    EXPECT_EQ(ImportEXRInfo(File(Write(n.name, bytes)), &rect, &depth), n.taken ? 1 : 0) << n.name;
  }
}

TEST_F(EXRImportTest, FilesOpenEXRFailsOnAreNoMap) {
  const std::string good = Home() + "good.exr";
  // The compression matters: in an uncompressed file flipped bytes would just be other pixel
  // values, while damaged ZIP data fails to unpack.
  ASSERT_TRUE(WriteEXR(good, 16, 40, 0, 0, true, IMF_ZIP_COMPRESSION));
  const ByteVector bytes = ReadBytes(good);
  // The chunks' data: everything after the header and the line offsets.
  ByteVector broken = bytes;
  // Starting at the middle leaves the header readable, so Info still succeeds and the failure
  // falls to Frame.
  for (std::size_t i = bytes.size() / 2; i < bytes.size(); ++i) broken[i] ^= 0x5A;
  ByteVector cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 3 / 4));
  struct Case {
    const char* name;
    ByteVector bytes;
    bool info;
  };
  for (const Case& c : {Case{"broken.exr", broken, true}, Case{"cut.exr", cut, true},
                        Case{"text.exr", ByteVector(100, 'x'), false}, Case{"empty.exr", ByteVector{}, false}}) {
    SCOPED_TRACE(c.name);
    LRect rect{};
    std::int32_t depth = 0;
    const std::int32_t read = Import(Write(c.name, c.bytes), &rect, &depth);
    EXPECT_EQ(read, c.info ? 0 : -1);
    // An unreadable picture is a plain 0 to the caller; it must not abort the job.
    EXPECT_FALSE(UEAborted());
  }
}

TEST_F(EXRImportTest, DataWindowsBeyondTheLimitAreRefused) {
  // The data window attribute patched to corners far apart: the size is
  // computed in 64 bits and refused, never wrapped.
  const std::string path = Home() + "w.exr";
  ASSERT_TRUE(WriteEXR(path, 4, 4, 0, 0, true));
  ByteVector bytes = ReadBytes(path);
  const std::string key = "dataWindow";
  auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
  ASSERT_NE(at, bytes.end());
  // Steps over the attribute's name and its terminator, the type "box2i" with its terminator (6
  // bytes) and the 4-byte size: 10 + 1 + 6 + 4 = 21 bytes from the start of the name to xMin.
  const std::size_t box = static_cast<std::size_t>(at - bytes.begin()) + key.size() + 1 + 6 + 4;
  struct Window {
    std::int32_t xMin, yMin, xMax, yMax;
  };
  // The first window is 4294967296 pixels wide, which would wrap to 0 in 32 bits. The second is
  // 20001 on each side, and the third ends left of where it starts.
  for (const Window& w : {Window{-2147483647 - 1, 0, 2147483647, 3}, Window{0, 0, 20000, 20000},
                          Window{0, 0, -5, 3}}) {
    ByteVector patched = bytes;
    std::memcpy(&patched[box], &w, 16);  // little-endian, as EXR stores it
    LRect rect{};
    std::int32_t depth = 0;
    EXPECT_EQ(ImportEXRInfo(File(Write("big.exr", patched)), &rect, &depth), 0) << w.xMin << " " << w.xMax;
  }
}

TEST_F(EXRImportTest, NoMemoryForTheWiderBlockIsReported) {
  const std::string path = Home() + "rgb.exr";
  ASSERT_TRUE(WriteEXR(path, 3, 2, 0, 0, false));
  LRect rect{};
  std::int32_t depth = 0;
  UFFileRec* file = File(path);
  ASSERT_EQ(ImportEXRInfo(file, &rect, &depth), 1);
  block_ = AllocateMemoryBlock(3 * 2 * 6);
  // Set after the test's own block exists, so the allocation that fails is the one Frame makes for
  // reading pixels without alpha.
  FailAllocationAfter(0);
  EXPECT_EQ(ImportEXRFrame64(file, &rect, 0, &block_), 0);
  EXPECT_EQ(Error().tag, 0u);
  EXPECT_EQ(Error().code, 12);
  EXPECT_EQ(Error().kind, kUEMemory);
}

// Frame opens the file again: a picture replaced after Info by one of
// another size fails instead of overrunning (larger, with alpha) or handing
// back a block smaller than the caller reads (smaller, without alpha).
TEST_F(EXRImportTest, APictureReplacedAfterInfoFails) {
  // The rows passed as the map loading passes them: the width of Info's pixels.
  struct Case {
    bool alphaBefore, alphaAfter;
    int w, h;
  };
  // In order: larger with alpha, smaller, larger without alpha, alpha gained and alpha lost. The
  // last two keep the size, so comparing width and height would not catch them.
  for (const Case& c : {Case{true, true, 40, 30}, Case{false, false, 1, 1}, Case{false, false, 40, 30},
                        Case{false, true, 3, 2}, Case{true, false, 3, 2}}) {
    SCOPED_TRACE(std::to_string(c.w) + (c.alphaBefore ? " rgba" : " rgb") + (c.alphaAfter ? " to rgba" : " to rgb"));
    const std::string path = Home() + "changed.exr";
    ASSERT_TRUE(WriteEXR(path, 3, 2, 0, 0, c.alphaBefore));
    LRect rect{};
    std::int32_t depth = 0;
    UFFileRec* file = File(path);
    ASSERT_EQ(ImportEXRInfo(file, &rect, &depth), 1);
    const int bytes = c.alphaBefore ? 8 : 6;
    ReleaseMemoryBlock(block_);
    block_ = AllocateMemoryBlock(3 * 2 * bytes);
    // Overwrites the file between the two calls; rect and block_ still describe the first picture,
    // 48 bytes with alpha or 36 without.
    ASSERT_TRUE(WriteEXR(path, c.w, c.h, 0, 0, c.alphaAfter));
    EXPECT_EQ(ImportEXRFrame64(file, &rect, 3 * bytes, &block_), 0);
    // Whatever block the caller holds afterwards is at least what it reads.
    if (block_) {
      EXPECT_GE(GetBlockSize(block_), std::uint64_t(3 * 2 * bytes));
    }
  }
}

TEST_F(EXRImportTest, FilesCutAnywhereFail) {
  for (const char* name : {"rgb.exr", "rgba.exr", "window.exr"}) {
    const ByteVector whole = FixtureBytes(name);
    // Takes each shorter length, from the empty file to one byte missing.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      LRect rect{};
      std::int32_t depth = 0;
      // Below 1 covers both ways to fail: refused by Info (-1) or by Frame (0).
      ASSERT_LT(Import(Write("cut.exr", ByteVector(whole.begin(), whole.begin() + cut)), &rect, &depth), 1);
    }
  }
}

}  // namespace
