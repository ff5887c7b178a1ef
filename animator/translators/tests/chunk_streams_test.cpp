// The value readers and writers of the chunked formats, and the bounds every
// reader keeps to.
#include "animator/translators/chunk_streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Returns the whole stream wherever its position was, and leaves the position at the end. An empty
// stream skips the read, as an empty vector may have no buffer to point at.
Bytes Contents(Atlas::Strm_MemoryStream& s) {
  Bytes out(s.GetSize());
  s.SetPosition(0);
  if (!out.empty()) s.Read(out.data(), std::uint32_t(out.size()));
  return out;
}

struct Stream {
  // Rewinds after filling, so a reader starts at the first byte; with no bytes the stream is empty
  // and ready for a writer.
  explicit Stream(const Bytes& bytes = {}) {
    if (!bytes.empty()) memory.Write(bytes.data(), std::uint32_t(bytes.size()));
    memory.SetPosition(0);
  }
  Atlas::Strm_MemoryStream memory;
  // Holds the address of the member above, so that member must stay declared first.
  Strm_ByteOrderAdapter a{&memory, 0};
};

TEST(ChunkValues, TheValuesReadAndWrittenAsTheFormatsLayThemOut) {
  {  // even strings: text, zero, pad to an even count
    // Three letters and the zero make 4 bytes, already even, so no pad is taken and the x stays
    // unread.
    Stream three(Bytes{'a', 'b', 'c', 0, 'x'});
    std::string text;
    EXPECT_EQ(ReadEvenString(three.a, 5, text), 4u);
    EXPECT_EQ(text, "abc");
    // Two letters and the zero make 3 bytes, so one pad byte follows and the reader stops at
    // offset 4, on the x.
    Stream two(Bytes{'a', 'b', 0, 0, 'x'});
    EXPECT_EQ(ReadEvenString(two.a, 5, text), 4u);
    EXPECT_EQ(two.memory.GetPosition(), 4u);
    for (const char* t : {"ab", "abc"}) {
      Stream out;
      WriteEvenString(out.a, t);
      EXPECT_EQ(out.memory.GetSize(), 4u) << t;
    }
  }
  {  // chunk writers closed at once
    Stream chunk;
    ChunkWriter(chunk.a, Atlas::MakeFourCC("TEST")).Close();
    EXPECT_EQ(Contents(chunk.memory), (Bytes{'T', 'E', 'S', 'T', 0, 0, 0, 0}));
    Stream form;
    // The size leaves out the 8-byte header but counts the form type, so an empty form says 4
    // where an empty chunk says 0.
    FormWriter(form.a, Atlas::MakeFourCC("TEST")).Close();
    EXPECT_EQ(Contents(form.memory), (Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'T', 'E', 'S', 'T'}));
    Stream sub;
    // Sub-chunks carry a two-byte size, and the odd payload of 3 gets no pad byte.
    SubChunkWriter writer(sub.a, Atlas::MakeFourCC("COLR"));
    sub.a.Write8(1);
    sub.a.Write8(2);
    sub.a.Write8(3);
    writer.Close();
    EXPECT_EQ(Contents(sub.memory), (Bytes{'C', 'O', 'L', 'R', 0, 3, 1, 2, 3}));
  }
  {  // variable and sized indices
    Stream two(Bytes{0x12, 0x34});
    EXPECT_EQ(ReadVarIndex(two.a), 0x1234u);
    // A first byte of 0xFF marks the long form: the index is the three bytes after it. Any index
    // starting otherwise, like 0x1234 above, takes two bytes.
    Stream four(Bytes{0xFF, 0x01, 0x02, 0x03});
    EXPECT_EQ(ReadVarIndex(four.a), 0x010203u);
    Stream three;
    WriteSizedIndex(three.a, 0x0A0B0C, 3);
    EXPECT_EQ(Contents(three.memory), (Bytes{0x0A, 0x0B, 0x0C}));
    three.memory.SetPosition(0);
    EXPECT_EQ(ReadSizedIndex(three.a, 3), 0x0A0B0Cu);
    // A width of 7 hands back 7 itself, though the stream is already at its end.
    EXPECT_EQ(ReadSizedIndex(three.a, 7), 7u);
  }
  {  // image paths
    std::vector<std::string> folders;
    std::string name;
    // The drive is dropped and backslashes split the path, leaving one folder.
    EXPECT_TRUE(SplitImagePath("C:\\Maps\\wood.tga", folders, name));
    EXPECT_EQ(folders, std::vector<std::string>{"Maps"});
    EXPECT_EQ(name, "wood.tga");
    // The folder list still holds Maps from the call before, so this shows that it is cleared.
    EXPECT_TRUE(SplitImagePath("wood.tga", folders, name));
    EXPECT_TRUE(folders.empty());
    EXPECT_FALSE(SplitImagePath("a/(sequence)", folders, name));
  }
  {  // extended reals
    // The exponent is biased by 16383 (0x3FFF) and the mantissa's leading 1 is stored, hence 0x80.
    // The 96-bit form puts two zero bytes between exponent and mantissa.
    std::uint8_t ten[10];
    DoubleToExtended80(1.0, ten);
    EXPECT_EQ(Bytes(ten, ten + 10), (Bytes{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}));
    DoubleToExtended80(0.0, ten);
    EXPECT_EQ(Bytes(ten, ten + 10), Bytes(10, 0));
    std::uint8_t twelve[12];
    DoubleToExtended96(1.0, twelve);
    EXPECT_EQ(Bytes(twelve, twelve + 12), (Bytes{0x3F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}));
  }
  {  // a walker of limit 0 yields nothing
    // A complete header is there to read, yet the walker leaves the position at 0.
    Stream empty(Bytes{'T', 'E', 'S', 'T', 0, 0, 0, 0});
    ChunkWalker walker(0);
    EXPECT_FALSE(walker.Next(empty.a));
    EXPECT_EQ(empty.memory.GetPosition(), 0u);
  }
}

// The first byte's top bit carries bit 8 of A: 256 becomes 0x80 there and 0 in the second byte.
// Black packs to four zero bytes.
TEST(ChunkValues, PackedColoursShareOneExponent) {
  std::uint8_t bytes[4];
  PackColor(1.0f, 0.5f, 0.0f, bytes);
  // 1.0 = 0.5 x 2^1: scale 256, so A = 256 (bit 8 set), B = 128, C = 0.
  EXPECT_EQ(Bytes(bytes, bytes + 4), (Bytes{0x80 | 17, 0, 128, 0}));
  PackColor(0.0f, 0.0f, 0.0f, bytes);
  EXPECT_EQ(Bytes(bytes, bytes + 4), Bytes(4, 0));
}

TEST(ChunkBounds, NoReadReachesPastItsChunk) {
  std::string text;
  {  // a string whose zero lies past the end
    // The limit of 3 stops short of the zero at offset 3, so the reader throws without touching
    // that byte.
    Stream s(Bytes{'a', 'b', 'c', 0});
    try {
      ReadCString(s.a, 3, text);
      FAIL();
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_STREQ(e.Text(), "Bad chunk size");
    }
    EXPECT_EQ(s.memory.GetPosition(), 3u);
  }
  {  // a chunk longer than its parent
    // Of the 12 bytes the header takes 8 and leaves 4, but the chunk claims 9. The iterator is
    // given no bound and must still refuse it.
    Stream s(Bytes{'A', 'B', 'C', 'D', 0, 0, 0, 9, 1, 2, 3, 4});
    ChunkWalker walker(12);
    EXPECT_THROW(walker.Next(s.a), Bab_FormatErrorX);
    s.memory.SetPosition(0);
    FormChunkIterator chunks(s.a);
    EXPECT_THROW(chunks.Next(), Bab_FormatErrorX);
  }
  {  // a header cut short
    // Six bytes cannot hold the 8-byte header; this counts as a format error, not as a quiet end.
    Stream s(Bytes{'A', 'B', 'C', 'D', 0, 0});
    FormChunkIterator chunks(s.a);
    EXPECT_THROW(chunks.Next(), Bab_FormatErrorX);
  }
  {  // a FORM too small for its type
    // The type alone needs 4 bytes, so a size of 2 cannot be right even though both bytes are
    // present.
    Stream s(Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 2, 'X', 'Y'});
    FormChunkIterator chunks(s.a);
    EXPECT_THROW(chunks.Next(), Bab_FormatErrorX);
  }
  {  // chunks inside a bound end at it
    // The bound of 8 covers just the first, empty chunk. The second is well formed but lies
    // outside, so iteration ends without an error.
    Stream s(Bytes{'A', 'B', 'C', 'D', 0, 0, 0, 0, 'E', 'F', 'G', 'H', 0, 0, 0, 0});
    FormChunkIterator chunks(s.a, 8);
    EXPECT_TRUE(chunks.Next());
    EXPECT_EQ(chunks.id, Atlas::MakeFourCC("ABCD"));
    EXPECT_FALSE(chunks.Next());
  }
}

TEST(ChunkBounds, FindChunkStopsAtAFormAndAtASizePastTheEnd) {
  // The first chunk's single byte sits at offset 8 and no pad follows, so the match starts at 9. A
  // hit leaves the position on the chunk's header; a miss puts it back where the search began.
  Stream s(Bytes{'A', 'B', 'C', 'D', 0, 0, 0, 1, 9, 'W', 'X', 'Y', 'Z', 0, 0, 0, 0});
  EXPECT_TRUE(FindChunk(s.a, Atlas::MakeFourCC("WXYZ")));
  EXPECT_EQ(s.memory.GetPosition(), 9u);
  s.memory.SetPosition(0);
  EXPECT_FALSE(FindChunk(s.a, Atlas::MakeFourCC("NONE")));
  EXPECT_EQ(s.memory.GetPosition(), 0u);
  // A size of 0x7F000000 runs far past the end, so the search gives up without throwing and never
  // reaches the WXYZ behind it.
  Stream past(Bytes{'A', 'B', 'C', 'D', 0x7F, 0, 0, 0, 'W', 'X', 'Y', 'Z', 0, 0, 0, 0});
  EXPECT_FALSE(FindChunk(past.a, Atlas::MakeFourCC("WXYZ")));
  EXPECT_EQ(past.memory.GetPosition(), 0u);
}

}  // namespace
