#pragma once
// FORM chunk files: big-endian chunks (four-character id, 32-bit size, body;
// no pad byte) and 'FORM' groups whose sizes are back-patched when they end,
// with the reader that walks them and the field encodings used in bodies.
// Data that breaks the layout raises Atlas::Strm_FormatErrorX.
#include <cstdint>

#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "base/pstring_ring.h"

constexpr Atlas::FourCC kChunkForm = Atlas::MakeFourCC("FORM");

// ---- Writing through the process-wide stack of open chunks (20 deep) --------

void ChunkResetStack();
// Writes 'FORM', a size to patch and the form type. Returns true.
bool ChunkBeginForm(Atlas::Strm_Stream& s, Atlas::FourCC formType);
// Writes 'FORM', contentSize + 4 and the form type; nothing to patch.
bool ChunkBeginFormSized(Atlas::Strm_Stream& s, Atlas::FourCC formType, std::uint32_t contentSize);
// Writes the id and a size to patch. Returns true.
bool ChunkBegin(Atlas::Strm_Stream& s, Atlas::FourCC id);
void ChunkWriteHeader(Atlas::Strm_Stream& s, Atlas::FourCC id, std::uint32_t size);
// Patches the innermost open chunk's size and returns it.
std::uint32_t ChunkEnd(Atlas::Strm_Stream& s);
// Moves forward n bytes; a negative n is returned unchanged and nothing moves.
std::int32_t ChunkSkip(Atlas::Strm_Stream& s, std::int32_t n);
// Number of chunks begun and not yet ended.
int ChunkOpenDepth();

// ---- Scoped writers: the size is patched only when the body was completed ---

class ChunkScope {
 public:
  ChunkScope(Atlas::Strm_Stream& s, Atlas::FourCC id);
  ~ChunkScope();
  ChunkScope(const ChunkScope&) = delete;
  ChunkScope& operator=(const ChunkScope&) = delete;
  void Complete() { complete_ = true; }

 protected:
  ChunkScope(Atlas::Strm_Stream& s, Atlas::FourCC id, Atlas::FourCC formType);

 private:
  Atlas::Strm_Stream& stream_;
  std::uint32_t sizePosition_;
  bool complete_ = false;
};

class FormScope : public ChunkScope {
 public:
  FormScope(Atlas::Strm_Stream& s, Atlas::FourCC formType) : ChunkScope(s, kChunkForm, formType) {}
};

// ---- Copying ------------------------------------------------------------------

void ChunkCopyBytes(Atlas::Strm_Stream& source, Atlas::Strm_Stream& destination, std::uint32_t n);
void ChunkCopy(Atlas::Strm_Stream& source, Atlas::Strm_Stream& destination, Atlas::FourCC id, std::uint32_t size);
void ChunkCopyForm(Atlas::Strm_Stream& source, Atlas::Strm_Stream& destination, Atlas::FourCC formType, std::uint32_t size);

// ---- Reading ------------------------------------------------------------------

class ChunkReader {
 public:
  // Reads byteCount bytes of chunks from the current position: a run that
  // is no chunk's body, whose question (byteCount 0) names no chunk.
  ChunkReader(Atlas::Strm_Stream& s, std::uint32_t byteCount);
  // Reads the body of the chunk id (formType for a FORM); when the body is
  // empty, the question names that chunk.
  ChunkReader(Atlas::Strm_Stream& s, std::uint32_t byteCount, Atlas::FourCC id, Atlas::FourCC formType = 0);
  // Reads chunks to the end of the stream.
  explicit ChunkReader(Atlas::Strm_Stream& s);

  // The next chunk header; false at the end. The caller reads or skips each
  // body before asking for the next. Polls the cancel key (User_KeyCancelX).
  bool Next();

  Atlas::FourCC Id() const { return id_; }
  // Body bytes that follow; for a FORM, those after its form type.
  std::uint32_t Size() const { return size_; }
  Atlas::FourCC FormType() const { return formType_; }
  void SetProgress(bool on) { progress_ = on; }
  void SetCancelCheck(bool on) { cancelCheck_ = on; }

 private:
  void ReadHeader(std::uint64_t available);

  Atlas::Strm_Stream& stream_;
  bool toEnd_;
  Atlas::FourCC id_ = 0;
  std::uint32_t size_ = 0;
  Atlas::FourCC formType_ = 0;
  std::uint64_t consumed_ = 0;
  std::uint32_t limit_;
  std::uint8_t cancelled_ = 0;
  bool progress_ = true;
  bool cancelCheck_ = true;
  char previousId_[5] = {};
  char previousType_[5] = {};
};

struct ChunkHeader {
  Atlas::FourCC id = 0;
  std::uint32_t size = 0;
  bool found = false;
};
// Reads the next id; when it is the expected one also its size, otherwise the
// position goes back to where it was.
ChunkHeader ChunkPeekHeader(Atlas::Strm_Stream& s, Atlas::FourCC expected);

// ---- Fields -----------------------------------------------------------------

// Width 1 or 2: true when the value is 1; another width skips that many bytes.
bool ChunkReadFlag(Atlas::Strm_Stream& s, int width);
void ChunkWriteBytes(Atlas::Strm_Stream& s, const void* bytes, std::uint32_t n);

namespace Atlas {
// A counted string in a fixed field of fieldSize bytes (zero-filled); a text
// too long is cut on a UTF-8 character boundary.
void Strm_WritePString(Strm_Stream& s, const FWString& text, std::uint32_t fieldSize);
// Reads such a field, keeping at most min(maximum, fieldSize) - 1 characters;
// exactly fieldSize bytes are consumed.
void Strm_ReadPString(Strm_Stream& s, FWString& out, std::uint32_t maximum, std::uint32_t fieldSize);
// The padded counted string (length byte, characters, a 0 when the length is
// even) into a counted-string buffer of 256 bytes.
void Strm_ReadPStringRaw(Strm_Stream& s, PStr* out);
// A wide-string field: 1000, the byte count, the UTF-16 code units.
void Strm_WriteWideString(Strm_Stream& s, const FWString& text);
// False, leaving out unchanged, for an empty field or a failed conversion.
bool Strm_ReadWideString(Strm_Stream& s, FWString& out, std::uint32_t maximum);
}  // namespace Atlas

// The fixed counted-string field read into a counted-string buffer of
// capacity bytes (length byte included).
void ChunkReadPString(Atlas::Strm_Stream& s, PStr* out, std::uint32_t capacity, std::uint32_t fieldSize);
std::uint32_t PaddedPStringSize(const PStr* text);
void ChunkWritePString(Atlas::Strm_Stream& s, const PStr* text);

void ChunkWriteRect(Atlas::Strm_Stream& s, const FWRect& r);
FWRect ChunkReadRect(Atlas::Strm_Stream& s);
// A double as the 12-byte big-endian extended field, and back.
void ChunkWriteExtended(Atlas::Strm_Stream& s, double value);
double ChunkReadExtended(Atlas::Strm_Stream& s);
double ChunkReadExtended10(Atlas::Strm_Stream& s);
// The 10-byte extended field for data in the old form, else a double.
double ChunkReadReal(Atlas::Strm_Stream& s, bool oldForm);
