/*
 * Images go through WriteImageBlock into a memory stream and back through ReadImageBlock, and the
 * bytes in between are checked as well. Damaged input is built by hand with Form, whose callback
 * states any sizes the test picks, and then goes to the same ReadBack that reads the good form. A
 * refusal shows as an empty byte vector on the writing side and as a null image on the reading
 * side.
 */
#include "animator/files/preview_image_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/tests/project_test_support.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_rect.h"
#include "framework/draw/image_buffer.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using project_test::TopChunk;
using project_test::TopChunks;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(const ImageBuffer* image) {
  Strm_MemoryStream s;
  WriteImageBlock(s, image);
  return Bytes(s.Data(), s.Data() + s.Size());
}

// ReadImageBlock starts just past the FORM id, size and type, 4 + 4 + 4 = 12 bytes, and is told
// how many bytes are left. The form must hold at least those 12, or the unsigned subtraction
// wraps.
std::unique_ptr<ImageBuffer> ReadBack(const Bytes& form) {
  Strm_MemoryStream s;
  s.Write(form.data(), std::uint32_t(form.size()));
  s.SetPosition(12);
  return ReadImageBlock(s, std::uint32_t(form.size() - 12));
}

// The callback runs between the opening of the FORM and Complete, and the bytes are copied only
// after the scope has closed.
Bytes Form(const std::function<void(Atlas::Strm_Stream&)>& chunks) {
  Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("PRVW"));
    chunks(s);
    form.Complete();
  }
  return Bytes(s.Data(), s.Data() + s.Size());
}

TEST(PreviewImageForm, APreviewIsStoredAsSizeDepthAndPixelsAndReadsBackEqual) {
  ImageBuffer image(FWRect(0, 0, 64, 64), 32);
  ASSERT_TRUE(image.HasPixels());
  // Each pixel holds its own row and column, so swapped axes or a shifted row would show up in the
  // comparison.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.Row32(y)[x] = std::uint32_t(y) << 16 | std::uint32_t(x) << 8 | 0xff000000u;
  const Bytes form = Written(&image);

  Strm_MemoryStream body;
  body.Write(form.data() + 12, std::uint32_t(form.size() - 12));
  std::string layout;
  for (const TopChunk& c : TopChunks(body)) layout += c.id + ":" + std::to_string(c.size) + " ";
  // 64 x 64 pixels of 4 bytes make 16384.
  EXPECT_EQ(layout, "SIZE:8 DEPT:4 DATA:16384 ");
  EXPECT_EQ(std::string(form.begin() + 8, form.begin() + 12), "PRVW");
  // 'SIZE' holds width then height, big-endian.
  EXPECT_EQ(Bytes(form.begin() + 20, form.begin() + 28), (Bytes{0, 0, 0, 64, 0, 0, 0, 64}));

  std::unique_ptr<ImageBuffer> back = ReadBack(form);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Width(), 64);
  ASSERT_EQ(back->Height(), 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(back->Row32(y)[x], image.Row32(y)[x]) << x << "," << y;

  EXPECT_TRUE(Written(nullptr).empty());
  ImageBuffer empty(FWRect(0, 0, 4, 4), 32);
  empty.FreeBitmap();
  EXPECT_TRUE(Written(&empty).empty()) << "no pixels, no FORM";
  // Only 32-bit pixels are stored: a reader takes no other depth.
  for (std::int32_t depth : {8, 1}) {
    ImageBuffer shallow(FWRect(0, 0, 2, 3), depth);
    ASSERT_TRUE(shallow.HasPixels()) << depth;
    EXPECT_TRUE(Written(&shallow).empty()) << depth;
  }
}

// The sizes come from the file: any that disagree with the 'DATA' bytes,
// or claim more than a preview can be, give no image and take no memory
// (a 100000 x 100000 claim would ask for 40 GB).
TEST(PreviewImageForm, SizesThatDisagreeWithTheDataGiveNoImage) {
  struct Case {
    std::uint32_t width, height, depth, dataSize;
  };
  // 4097 x 1 brings exactly its 16388 bytes, so only the dimension can refuse it, and 4 x 4 at
  // depth 24 brings the 64 bytes that depth 32 would need. 0x40000000 pixels of 4 bytes make 2^32,
  // which wraps to 0 in 32-bit arithmetic.
  for (const Case& c : {Case{100000, 100000, 32, 16}, Case{4097, 1, 32, 4097 * 4}, Case{0, 4, 32, 0},
                        Case{4, 4, 32, 60}, Case{4, 4, 24, 64}, Case{0x40000000u, 4, 32, 16}, Case{65535, 65535, 32, 24}}) {
    const Bytes form = Form([&](Atlas::Strm_Stream& s) {
      ChunkWriteHeader(s, MakeFourCC("SIZE"), 8);
      Atlas::Strm_Write32(s, c.width);
      Atlas::Strm_Write32(s, c.height);
      ChunkWriteHeader(s, MakeFourCC("DEPT"), 4);
      Atlas::Strm_Write32(s, c.depth);
      ChunkWriteHeader(s, MakeFourCC("DATA"), c.dataSize);
      for (std::uint32_t i = 0; i < c.dataSize; ++i) Atlas::Strm_Write8(s, std::uint8_t(i));
    });
    EXPECT_EQ(ReadBack(form), nullptr) << c.width << " x " << c.height << " depth " << c.depth;
  }
  // 'DATA' before 'SIZE': no size known yet, so nothing.
  const Bytes early = Form([](Atlas::Strm_Stream& s) {
    ChunkWriteHeader(s, MakeFourCC("DATA"), 4);
    Atlas::Strm_Write32(s, 0);
    ChunkWriteHeader(s, MakeFourCC("SIZE"), 8);
    Atlas::Strm_Write32(s, 1);
    Atlas::Strm_Write32(s, 1);
  });
  EXPECT_EQ(ReadBack(early), nullptr);
  // 'DATA' before 'DEPT': pixels of no known depth, so nothing.
  const Bytes undescribed = Form([](Atlas::Strm_Stream& s) {
    ChunkWriteHeader(s, MakeFourCC("SIZE"), 8);
    Atlas::Strm_Write32(s, 2);
    Atlas::Strm_Write32(s, 3);
    // 2 x 3 pixels of 4 bytes are exactly 24, so the chunk order is the only ground for refusal.
    ChunkWriteHeader(s, MakeFourCC("DATA"), 24);
    for (int i = 0; i < 6; ++i) Atlas::Strm_Write32(s, 0xff00ff00u);
    ChunkWriteHeader(s, MakeFourCC("DEPT"), 4);
    Atlas::Strm_Write32(s, 32);
  });
  EXPECT_EQ(ReadBack(undescribed), nullptr);
}

}  // namespace
