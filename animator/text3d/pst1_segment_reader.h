#pragma once
// The segments of a Type 1 font in its segmented (PFB) file form, one at a
// time: the font stream asks for the next segment whenever it has read the
// last one and takes an empty buffer as the end of the font data.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/files/fs_locator.h"

namespace Atlas {
class Strm_FileStream;
}

class PST1_SegmentReader {
 public:
  // Raises what opening the file raises (not found, not open).
  explicit PST1_SegmentReader(const Atlas::FS_Locator& file);
  ~PST1_SegmentReader();
  PST1_SegmentReader(const PST1_SegmentReader&) = delete;
  PST1_SegmentReader& operator=(const PST1_SegmentReader&) = delete;

  // The data of the next text or raw-data segment; empty at the end segment,
  // for a segment of another type, and for a file that ends (or claims more
  // bytes than it has) inside a header or data.  Never raises.
  void ReadSegment(std::vector<std::uint8_t>& buffer);

 private:
  std::unique_ptr<Atlas::Strm_FileStream> stream_;
};
