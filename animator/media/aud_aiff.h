#pragma once
// The sample view of an AIFF (or AIFF-C) file: the header's 'COMM' values and
// where the 'SSND' samples lie, and the AIFF copy written for sounds of other
// types.
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"

namespace Atlas {
class Strm_Stream;
}

struct Aud_AIFFHeader {
  std::uint32_t dataOffset = 0;  // file offset of the first sample byte
  std::uint32_t frameCount = 0;
  std::int16_t channels = 0;
  float sampleRate = 0;
  std::int16_t sampleBits = 0;
  std::int32_t BytesPerSample() const { return (sampleBits + 7) / 8; }
  std::int32_t FrameBytes() const { return channels * BytesPerSample(); }
};

// An 80-bit IEEE extended number, big-endian; infinity for exponent 0x7FFF.
double ExtendedToDouble(const std::uint8_t bytes[10]);
void DoubleToExtended(double value, std::uint8_t bytes[10]);

// From the stream's position, looks for the chunk `id` up to the stream's end
// or a 'FORM' id; on success the stream stands at the chunk's id, otherwise
// where it was.  Odd sizes are followed by their pad byte; a file written
// without it is found by searching again without.
bool FindIFFChunk(Atlas::Strm_Stream& in, std::uint32_t id);

// Reads the header of the AIFF file; throws Aud_Exception with the texts the
// user sees ("Could not read the IFF file", "The file is not AIFF", "Could
// not find the Common chunk ('COMM')", "Could not find the Data Chunk").  A
// header whose frames do not fit in its 'SSND' chunk, or whose rate is not a
// finite number above 0, cannot be read.
Aud_AIFFHeader ReadAIFFHeader(const Atlas::FS_Locator& file);

// Writes 16-bit big-endian PCM as an AIFF file ('COMM' and 'SSND').
void WriteAIFF16(const Atlas::FS_Locator& file, std::int16_t channels, std::uint32_t rate,
                 const std::vector<std::vector<std::uint8_t>>& pcmBlocks);
