#pragma once
// Values, strings and chunks of the chunked model formats (IFF, 3DS) over a
// byte-order adapter.  Every reader that reads up to a terminator or a size
// taken from the file is bounded by an end position (the enclosing chunk's
// end): data that would reach past it raises Bab_FormatErrorX "Bad chunk
// size" and nothing beyond the end is read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

namespace BabelLib {

using Atlas::FourCC;
using Atlas::Strm_ByteOrderAdapter;

// ---- Values ------------------------------------------------------------------

void ReadVector3f(Strm_ByteOrderAdapter& a, float v[3]);
void ReadVector3d(Strm_ByteOrderAdapter& a, double v[3]);
void ReadColorBytes(Strm_ByteOrderAdapter& a, std::uint8_t c[4]);
void BytesToColor(const std::uint8_t c[4], float out[4]);
// Sizes 1-4; another size reads nothing and answers the size.
std::uint32_t ReadSizedIndex(Strm_ByteOrderAdapter& a, int size);
std::uint32_t ReadVarIndex(Strm_ByteOrderAdapter& a);
FourCC ReadId(Strm_ByteOrderAdapter& a);

// Bytes up to and including a zero that lies before `end`; answers the
// count read.  ReadEvenString also takes the pad byte of an odd count.
std::uint32_t ReadCString(Strm_ByteOrderAdapter& a, std::uint32_t end, std::string& text);
std::uint32_t ReadEvenString(Strm_ByteOrderAdapter& a, std::uint32_t end, std::string& text);

// A drive prefix ("C:\") is dropped, the rest split at ':', '/' and '\'.
// False when the file name is "(sequence)".
bool SplitImagePath(const std::string& path, std::vector<std::string>& folders, std::string& fileName);
bool ReadImagePath(Strm_ByteOrderAdapter& a, std::uint32_t end, std::vector<std::string>& folders,
                   std::string& fileName);

// False, having read only the id, when the id is not 'FORM'.
bool ReadFormHeader(Strm_ByteOrderAdapter& a, std::uint32_t& size, FourCC& formType);
// Walks the chunks from the position, stopping at a FORM or the end; true
// with the stream at the found chunk's start, else the position is restored.
bool FindChunk(Strm_ByteOrderAdapter& a, FourCC id);

void WriteVector3f(Strm_ByteOrderAdapter& a, const float v[3]);
void WriteVector3d(Strm_ByteOrderAdapter& a, const double v[3]);
void WriteColorBytes(Strm_ByteOrderAdapter& a, const std::uint8_t c[4]);
void WriteColor4f(Strm_ByteOrderAdapter& a, const float c[4]);
void WritePackedColor(Strm_ByteOrderAdapter& a, float r, float g, float b);
void WriteSizedIndex(Strm_ByteOrderAdapter& a, std::uint32_t value, int size);
void WriteEvenString(Strm_ByteOrderAdapter& a, const std::string& text);
void WriteId(Strm_ByteOrderAdapter& a, FourCC id);
// Whole chunks of one 32-bit word or of doubles.
void WriteWordChunk(Strm_ByteOrderAdapter& a, FourCC id, std::uint32_t value);
void WriteRealsChunk(Strm_ByteOrderAdapter& a, FourCC id, const double* values, int count);
inline void WriteRealChunk(Strm_ByteOrderAdapter& a, FourCC id, double value) { WriteRealsChunk(a, id, &value, 1); }

// ---- Converters ----------------------------------------------------------------

// Big-endian 80-bit extended value, and its 12-byte form (two zero bytes
// after the sign and exponent word).
void DoubleToExtended80(double value, std::uint8_t out[10]);
void Extended80To96(const std::uint8_t in[10], std::uint8_t out[12]);
void DoubleToExtended96(double value, std::uint8_t out[12]);
// Shared-exponent colour of three non-negative components.
void PackColor(float a, float b, float c, std::uint8_t out[4]);

// ---- Chunk writers -------------------------------------------------------------

// An IFF chunk (id, 32-bit size, body); the size is patched by Close.  A
// writer destroyed without Close leaves the size 0.
class ChunkWriter {
 public:
  ChunkWriter(Strm_ByteOrderAdapter& a, FourCC id) { scope_.emplace(*a.stream, id); }
  void Close();

 private:
  std::optional<ChunkScope> scope_;
};

// 'FORM', a 32-bit size counting the form type and contents, the type.
class FormWriter {
 public:
  FormWriter(Strm_ByteOrderAdapter& a, FourCC formType) { scope_.emplace(*a.stream, formType); }
  void Close();

 private:
  std::optional<FormScope> scope_;
};

// A sub-chunk with a 16-bit size (inside LightWave surfaces).
class SubChunkWriter {
 public:
  SubChunkWriter(Strm_ByteOrderAdapter& a, FourCC id);
  void Close();

 private:
  Strm_ByteOrderAdapter& adapter_;
  std::uint32_t sizePosition_;
};

// ---- Chunk readers ---------------------------------------------------------------

// One level of chunks inside `limit` bytes of enclosing data.  A chunk whose
// size reaches past the limit raises Bab_FormatErrorX "Bad chunk size".
struct ChunkWalker {
  explicit ChunkWalker(std::uint32_t limitBytes) : limit(limitBytes) {}
  // Sets the progress to the position first.
  bool Next(Strm_ByteOrderAdapter& a);
  bool NextQuiet(Strm_ByteOrderAdapter& a);
  void Skip(Strm_ByteOrderAdapter& a, std::uint32_t n);

  FourCC id = 0;
  std::uint32_t size = 0;
  FourCC formType = 0;
  std::uint64_t consumed = 0;
  std::uint32_t limit;
};

// Chunks from the position to `end` (the stream's end by default); each
// header's size must lie within it.  Next polls the cancel key and raises
// User_KeyCancelX when it is down.
struct FormChunkIterator {
  explicit FormChunkIterator(Strm_ByteOrderAdapter& a);
  FormChunkIterator(Strm_ByteOrderAdapter& a, std::uint32_t endPosition);
  bool Next();
  void Skip(std::uint32_t n);
  // The position after the current chunk.
  std::uint32_t ChunkEnd() const { return bodyStart + size; }
  bool IsForm(FourCC type) const { return id == Atlas::MakeFourCC("FORM") && formType == type; }

  FourCC id = 0;
  std::uint32_t size = 0;
  FourCC formType = 0;
  Strm_ByteOrderAdapter& adapter;
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t bodyStart = 0;
};

}  // namespace BabelLib
