#include "animator/text3d/pst1_segment_reader.h"

#include "base/files/strm_file_stream.h"
#include "base/files/strm_stream.h"

namespace {

constexpr std::uint8_t kTextSegment = 1, kBinarySegment = 2;

}  // namespace

PST1_SegmentReader::PST1_SegmentReader(const Atlas::FS_Locator& file)
    : stream_(std::make_unique<Atlas::Strm_FileStream>(file, 0)) {}

PST1_SegmentReader::~PST1_SegmentReader() = default;

void PST1_SegmentReader::ReadSegment(std::vector<std::uint8_t>& buffer) {
  try {
    Atlas::Strm_Stream& s = *stream_;
    Atlas::Strm_Read8(s);  // the marker, 0x80 in the published form; not checked
    const std::uint8_t type = Atlas::Strm_Read8(s);
    // The end segment, and any type the font stream cannot read, end the data.
    if (type != kTextSegment && type != kBinarySegment) {
      buffer.clear();
      return;
    }
    // The published form stores the length least significant byte first.
    std::uint8_t b[4];
    s.Read(b, 4);
    const std::uint32_t length =
        std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    if (length > Atlas::Strm_BytesLeft(s)) {
      buffer.clear();
      return;
    }
    buffer.resize(length);
    if (length != 0) s.Read(buffer.data(), length);
  } catch (...) {
    buffer.clear();
  }
}
