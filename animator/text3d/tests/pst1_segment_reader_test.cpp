// The segments of a PFB font file, and what a damaged or foreign file gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/text3d/pst1_segment_reader.h"
#include "base/tests/scratch_folder.h"

namespace {

std::string Segment(char type, const std::string& data, unsigned char marker = 0x80) {
  std::string s{char(marker), type};
  const std::uint32_t n = std::uint32_t(data.size());
  for (int i = 0; i < 4; ++i) s += char(n >> (8 * i));
  return s + data;
}
const std::string kEnd{char(0x80), 3};

std::string Text(const std::vector<std::uint8_t>& buffer) { return std::string(buffer.begin(), buffer.end()); }

class SegmentReaderTest : public testing::Test {
 protected:
  // The buffers the reader gives for a file of these bytes, one per call.
  std::vector<std::string> Read(const std::string& bytes, int calls) {
    folder_.WriteFile("font.pfb", bytes);
    PST1_SegmentReader reader(folder_.Locator("font.pfb"));
    std::vector<std::string> out;
    std::vector<std::uint8_t> buffer{'o', 'l', 'd'};
    for (int i = 0; i < calls; ++i) {
      reader.ReadSegment(buffer);
      out.push_back(Text(buffer));
    }
    return out;
  }
  ScratchFolder folder_;
};

TEST_F(SegmentReaderTest, SegmentsComeOutAsWrittenThenAnEmptyBuffer) {
  const std::string binary("\x00\xFF\x80\x01", 4);
  const std::string file = Segment(1, "%!FontType1") + Segment(2, binary) + Segment(1, "cleartomark") + kEnd;
  EXPECT_EQ(Read(file, 5), (std::vector<std::string>{"%!FontType1", binary, "cleartomark", "", ""}));
  // Another marker is accepted; a file without an end segment ends too.
  EXPECT_EQ(Read(Segment(1, "abc", 0x00) + Segment(2, "de", 0x7F), 3), (std::vector<std::string>{"abc", "de", ""}));
}

TEST_F(SegmentReaderTest, EmptyDamagedAndForeignSegmentsGiveAnEmptyBuffer) {
  const std::string full = Segment(1, "0123456789");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a segment of length 0", Segment(2, "") + Segment(1, "later")},
      {"cut inside a header", full.substr(0, 4)},
      {"cut after the marker", full.substr(0, 1)},
      {"cut inside the data", full.substr(0, 9)},
      {"a plain-text font", "%!PS-AdobeFont-1.0: Test 001.000\n"},
      {"an unknown type", Segment(4, "data") + Segment(1, "later")},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.bytes, 1), std::vector<std::string>{""}) << c.what;
}

// A length read from the file is held against the bytes that are there
// before the buffer grows.
TEST_F(SegmentReaderTest, ALengthBeyondTheFileAllocatesNothing) {
  std::string file{char(0x80), 1, char(0xFF), char(0xFF), char(0xFF), char(0xFF)};
  file += std::string(14, 'x');  // 20 bytes
  folder_.WriteFile("font.pfb", file);
  PST1_SegmentReader reader(folder_.Locator("font.pfb"));
  std::vector<std::uint8_t> buffer;
  reader.ReadSegment(buffer);
  EXPECT_TRUE(buffer.empty());
  EXPECT_LT(buffer.capacity(), 1024u);
}

TEST_F(SegmentReaderTest, AMissingFileRaisesWhenTheReaderIsMade) {
  EXPECT_ANY_THROW(PST1_SegmentReader(folder_.Locator("none.pfb")));
}

}  // namespace
