/*
 * Reads and writes AIFF headers with explicit big-endian loads and stores, so the machine's own
 * byte order does not matter. ReadAIFFHeader walks the chunks twice from the same position, first
 * for the format and then for the samples, and checks that the frames fit before it returns their
 * offset. WriteAIFF16 builds a fixed 54-byte header in front of the PCM blocks. The two
 * extended-number converters serve the sample rate, which the format stores in 80 bits.
 */
#include "animator/media/aud_aiff.h"

#include <cmath>
#include <cstring>

#include "animator/media/aud_exception.h"
#include "base/byte_order.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"

using namespace Atlas;

namespace {

const char kNotIFF[] = "Could not read the IFF file";

std::uint32_t ReadBE32(Strm_Stream& in) {
  std::uint8_t b[4];
  in.Read(b, 4);
  return LoadBE32(b);
}

// The search proper: `pad` adds the pad byte after odd sizes.
bool FindChunk(Strm_Stream& in, std::uint32_t id, bool pad) {
  const std::uint32_t start = in.GetPosition(), end = in.GetSize();
  // Kept in 64 bits because a damaged size near 4 GB would wrap a 32-bit position and send the
  // search backwards.
  std::uint64_t at = start;
  while (at + 4 <= end) {
    in.SetPosition(std::uint32_t(at));
    const std::uint32_t got = ReadBE32(in);
    if (got == MakeFourCC("FORM")) break;
    if (got == id) {
      in.SetPosition(std::uint32_t(at));
      return true;
    }
    if (at + 8 > end) break;
    const std::uint32_t size = ReadBE32(in);
    // Steps over id, size field and body: a size of 5 advances 14 bytes with the pad byte and 13
    // without.
    at += 8 + std::uint64_t(size) + (pad ? (size & 1) : 0);
  }
  in.SetPosition(start);
  return false;
}

}  // namespace

// The mantissa is an integer with its binary point after the top bit, hence the extra 31 and 63 in
// the shifts. For 44100 the exponent is 16398 and hi is 0xAC440000, so hi is scaled by 2 to the
// power -16, which gives 0xAC44.
double ExtendedToDouble(const std::uint8_t bytes[10]) {
  const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
  const std::uint32_t hi = LoadBE32(bytes + 2), lo = LoadBE32(bytes + 6);
  double value;
  if (exponent == 0 && hi == 0 && lo == 0)
    value = 0;
  else if (exponent == 0x7FFF)
    value = HUGE_VAL;
  else
    value = std::ldexp(double(hi), exponent - 16383 - 31) + std::ldexp(double(lo), exponent - 16383 - 63);
  return (bytes[0] & 0x80) ? -value : value;
}

// Zero, infinity and NaN all come out as ten zero bytes. frexp gives a fraction of at least a
// half, so the mantissa's top bit is set as the format wants it: 8000 is 0.9765625 times 2 to the
// 13th, giving exponent 0x400B and a mantissa starting with 0xFA.
void DoubleToExtended(double value, std::uint8_t bytes[10]) {
  std::memset(bytes, 0, 10);
  if (value == 0 || !std::isfinite(value)) return;
  const bool negative = value < 0;
  int e;
  const double fraction = std::frexp(std::fabs(value), &e);  // [0.5, 1)
  const auto mantissa = std::uint64_t(std::ldexp(fraction, 64));
  const int exponent = e - 1 + 16383;
  bytes[0] = std::uint8_t((negative ? 0x80 : 0) | ((exponent >> 8) & 0x7F));
  bytes[1] = std::uint8_t(exponent);
  StoreBE32(bytes + 2, std::uint32_t(mantissa >> 32));
  StoreBE32(bytes + 6, std::uint32_t(mantissa));
}

// The second search relies on the first one putting the stream back where it began.
bool FindIFFChunk(Strm_Stream& in, std::uint32_t id) { return FindChunk(in, id, true) || FindChunk(in, id, false); }

Aud_AIFFHeader ReadAIFFHeader(const FS_Locator& file) {
  if (!FS_IsRegularFile(file)) throw Aud_Exception(kNotIFF);
  Aud_AIFFHeader h;
  try {
    Strm_FileStream in(file, kStrmRead);
    if (in.GetSize() < 12 || ReadBE32(in) != MakeFourCC("FORM")) throw Aud_Exception(kNotIFF);
    ReadBE32(in);
    const std::uint32_t type = ReadBE32(in);
    if (type != MakeFourCC("AIFF") && type != MakeFourCC("AIFC")) throw Aud_Exception("The file is not AIFF");
    // Remembered because the chunks may come in either order: the search for 'SSND' has to start
    // here again, not behind 'COMM'.
    const std::uint32_t chunks = in.GetPosition();
    if (!FindIFFChunk(in, MakeFourCC("COMM"))) throw Aud_Exception("Could not find the Common chunk ('COMM')");
    std::uint8_t comm[26];
    in.Read(comm, 26);  // id, size, channels, frames, bits, rate
    h.channels = std::int16_t(LoadBE16(comm + 8));
    h.frameCount = LoadBE32(comm + 10);
    h.sampleBits = std::int16_t(LoadBE16(comm + 14));
    const double rate = ExtendedToDouble(comm + 16);
    // The compression type (chunk size 19 and up) is not examined.
    if (!(rate > 0) || !std::isfinite(rate) || rate > 3.4e38 || h.channels <= 0 || h.sampleBits <= 0 ||
        h.sampleBits > 32)
      throw Aud_Exception(kNotIFF);
    h.sampleRate = float(rate);
    in.SetPosition(chunks);
    if (!FindIFFChunk(in, MakeFourCC("SSND"))) throw Aud_Exception("Could not find the Data Chunk");
    std::uint8_t ssnd[16];
    in.Read(ssnd, 16);  // id, size, offset, block size
    const std::uint32_t size = LoadBE32(ssnd + 4), offset = LoadBE32(ssnd + 8);
    const std::uint64_t data = std::uint64_t(in.GetPosition()) + offset;
    // The frames must lie within the chunk and the file.
    const std::uint64_t bytes = std::uint64_t(h.frameCount) * std::uint64_t(h.FrameBytes());
    // The position is now 8 bytes into the chunk's body, past offset and block size, so the body
    // ends at position - 8 + size. With 100 bytes of PCM behind the header written below, that is
    // 54 - 8 + 108 = 154, exactly data + bytes.
    const std::uint64_t chunkEnd = std::uint64_t(in.GetPosition()) - 8 + size;
    if (size < 8 || data + bytes > chunkEnd || data + bytes > in.GetSize()) throw Aud_Exception(kNotIFF);
    h.dataOffset = std::uint32_t(data);
  } catch (const Env_ExceptionX&) {
    // Stream failures become the general message; an Aud_Exception thrown above is of another type
    // and keeps its own text.
    throw Aud_Exception(kNotIFF);
  }
  return h;
}

void WriteAIFF16(const FS_Locator& file, std::int16_t channels, std::uint32_t rate,
                 const std::vector<std::vector<std::uint8_t>>& pcmBlocks) {
  std::uint64_t bytes = 0;
  for (const auto& b : pcmBlocks) bytes += b.size();
  const std::uint64_t frameBytes = 2 * std::uint64_t(channels);
  // The channel test must come first, since zero channels would make the remainder divide by zero.
  // The upper limit keeps the 32-bit size fields from overflowing.
  if (channels <= 0 || bytes % frameBytes || bytes + 54 > 0xFFFFFFF0u) throw Aud_Exception("Could not open the sound file!");
  std::uint8_t head[54] = {};
  StoreBE32(head, MakeFourCC("FORM"));
  // The size leaves out the 8 bytes of the 'FORM' id and the size itself: 54 + bytes - 8.
  StoreBE32(head + 4, std::uint32_t(46 + bytes));
  StoreBE32(head + 8, MakeFourCC("AIFF"));
  StoreBE32(head + 12, MakeFourCC("COMM"));
  StoreBE32(head + 16, 18);
  StoreBE16(head + 20, std::uint16_t(channels));
  StoreBE32(head + 22, std::uint32_t(bytes / frameBytes));
  StoreBE16(head + 26, 16);
  DoubleToExtended(double(rate), head + 28);
  StoreBE32(head + 38, MakeFourCC("SSND"));
  StoreBE32(head + 42, std::uint32_t(8 + bytes));
  // offset and block size stay 0
  FS_SafeSave save(file, kStrmReadWrite);
  save.Stream().Write(head, sizeof head);
  for (const auto& b : pcmBlocks)
    if (!b.empty()) save.Stream().Write(b.data(), std::uint32_t(b.size()));
  save.Commit();
}
