/*
 * Writes and reads nested chunks whose sizes are often known only after their bodies. Writers put
 * out a size of 0, remember where it stands and patch it at the end: ChunkBegin and ChunkEnd keep
 * that position on a shared stack, while a ChunkScope keeps its own. ChunkReader goes the other
 * way, taking one header at a time and leaving the body to its caller. The stack records positions
 * but no stream, so each ChunkEnd needs the stream that began the innermost open chunk. The field
 * functions below use up fixed or padded widths, which keeps the next header in place.
 */
#include "base/files/chunk_io.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/extended_real.h"
#include "base/files/fs_exceptions.h"
#include "base/files/size_patch.h"
#include "base/platform_text.h"
#include "base/user_hooks.h"

using namespace Atlas;

namespace {

constexpr int kStackDepth = 20;
// The question asked when a bounded read has nothing to read: entry 3 of
// string list 1, with "^0" for the empty chunk's id and then its form type.
constexpr std::int16_t kChunkQuestionList = 1;
constexpr std::int16_t kEmptyChunkQuestion = 3;
std::uint32_t openChunks[kStackDepth];
int openCount = 0;

void Push(std::uint32_t sizePosition) {
  if (openCount == kStackDepth) throw Strm_FormatErrorX();  // nested deeper than the stack holds
  openChunks[openCount++] = sizePosition;
}

// Stores end - sizePosition - 4 at the size position and returns to the end.
std::uint32_t PatchSize(Strm_Stream& s, std::uint32_t sizePosition) {
  // The 4 bytes of the size field itself are not counted. With the field at 4 and the end at 18,
  // the size is 18 - 4 - 4 = 10.
  const std::uint32_t size = s.GetPosition() - sizePosition - 4;
  PatchAtPosition(s, sizePosition, [&] { Strm_Write32(s, size); });
  return size;
}

void FourCCChars(FourCC code, char out[5]) {
  std::string text = FourCCText(code);
  std::memcpy(out, text.data(), 4);
  out[4] = '\0';
}

}  // namespace

// Forgets the open chunks without patching them, so their size fields keep the 0 written at the
// start.
void ChunkResetStack() { openCount = 0; }

int ChunkOpenDepth() { return openCount; }

bool ChunkBeginForm(Strm_Stream& s, FourCC formType) {
  AnimateBusyCursor();
  Strm_Write32(s, kChunkForm);
  std::uint32_t sizePosition = s.GetPosition();
  Push(sizePosition);
  Strm_Write32(s, 0);
  // The form type follows the size field, so ChunkEnd counts its 4 bytes as part of the FORM.
  Strm_Write32(s, formType);
  return true;
}

// Nothing is pushed here, so this form must not be closed with ChunkEnd, which would take the
// position of another open chunk.
bool ChunkBeginFormSized(Strm_Stream& s, FourCC formType, std::uint32_t contentSize) {
  AnimateBusyCursor();
  Strm_Write32(s, kChunkForm);
  Strm_Write32(s, contentSize + 4);
  Strm_Write32(s, formType);
  return true;
}

bool ChunkBegin(Strm_Stream& s, FourCC id) {
  Strm_Write32(s, id);
  Push(s.GetPosition());
  Strm_Write32(s, 0);
  return true;
}

void ChunkWriteHeader(Strm_Stream& s, FourCC id, std::uint32_t size) {
  Strm_Write32(s, id);
  Strm_Write32(s, size);
}

std::uint32_t ChunkEnd(Strm_Stream& s) {
  if (openCount == 0) throw Strm_FormatErrorX();  // an end without a begin
  return PatchSize(s, openChunks[--openCount]);
}

std::int32_t ChunkSkip(Strm_Stream& s, std::int32_t n) {
  if (n < 0) return n;
  StreamSkip(s, n);
  return n;
}

ChunkScope::ChunkScope(Strm_Stream& s, FourCC id) : stream_(s) {
  Strm_Write32(s, id);
  sizePosition_ = s.GetPosition();
  Strm_Write32(s, 0);
}

// If writing the type throws, the destructor still runs, because the delegated constructor has
// finished; complete_ is false then, so nothing is patched.
ChunkScope::ChunkScope(Strm_Stream& s, FourCC id, FourCC formType) : ChunkScope(s, id) {
  Strm_Write32(s, formType);
}

ChunkScope::~ChunkScope() {
  if (!complete_) return;  // an unfinished body keeps its size 0
  try {
    PatchSize(stream_, sizePosition_);
  } catch (...) {
    // Nothing can be raised from a destructor.  The stream is back at the end
    // and a file stream keeps the failed write, so its next flush raises it.
  }
}

void ChunkCopyBytes(Strm_Stream& source, Strm_Stream& destination, std::uint32_t n) {
  Strm_CopyBytes(source, destination, n);
}

void ChunkCopy(Strm_Stream& source, Strm_Stream& destination, FourCC id, std::uint32_t size) {
  ChunkWriteHeader(destination, id, size);
  Strm_CopyBytes(source, destination, size);
}

// Here size leaves out the form type, just as ChunkReader::Size does for a FORM; a size of 100
// gives 104 in the header.
void ChunkCopyForm(Strm_Stream& source, Strm_Stream& destination, FourCC formType, std::uint32_t size) {
  ChunkWriteHeader(destination, kChunkForm, size + 4);
  Strm_Write32(destination, formType);
  Strm_CopyBytes(source, destination, size);
}

ChunkReader::ChunkReader(Strm_Stream& s, std::uint32_t byteCount) : stream_(s), toEnd_(false), limit_(byteCount) {}

ChunkReader::ChunkReader(Strm_Stream& s, std::uint32_t byteCount, FourCC id, FourCC formType)
    : stream_(s), toEnd_(false), id_(id), formType_(formType), limit_(byteCount) {}

ChunkReader::ChunkReader(Strm_Stream& s) : stream_(s), toEnd_(true), limit_(s.GetSize()) {}

void ChunkReader::ReadHeader(std::uint64_t available) {
  // Only a reader that runs to the end of the stream raises errors for lengths that do not fit. A
  // bounded reader leaves that test to Next, which compares its running total with limit_.
  const bool checked = toEnd_;
  if (checked && available < 8) throw Strm_FormatErrorX();  // a header cut short
  id_ = Strm_Read32(stream_);
  size_ = Strm_Read32(stream_);
  formType_ = 0;
  std::uint64_t body = available >= 8 ? available - 8 : 0;
  if (id_ == kChunkForm) {
    if (size_ < 4) throw Strm_FormatErrorX();  // a FORM always holds its type
    if (checked && body < 4) throw Strm_FormatErrorX();
    formType_ = Strm_Read32(stream_);
    // From here size_ and body both exclude the form type. A FORM of size 20 with 28 bytes
    // available gives 16 for each, which just fits.
    size_ -= 4;
    body = body >= 4 ? body - 4 : 0;
  }
  if (checked && size_ > body) throw Strm_FormatErrorX();  // runs past the data
}

bool ChunkReader::Next() {
  AnimateBusyCursor();
  if (progress_) User_SetProgress(std::int32_t(stream_.GetPosition()));
  // The names are taken before ReadHeader replaces them; on the first call they are the ids given
  // to the constructor, which the question for an empty body needs.
  FourCCChars(id_, previousId_);
  FourCCChars(formType_, previousType_);
  if (cancelCheck_) {
    User_PollCancelKey(cancelled_);
    if (cancelled_) throw User_KeyCancelX();
  }
  if (toEnd_) {
    if (Strm_AtEnd(stream_)) return false;
    ReadHeader(Strm_BytesLeft(stream_));
    return true;
  }
  if (limit_ == 0) {
    FWStr<255> question;
    question.SetFromStringList(kChunkQuestionList, kEmptyChunkQuestion);
    question.SubstituteParam(FWStr<31>(previousId_), 0);
    question.SubstituteParam(FWStr<31>(previousType_), 0);
    // A refusal cancels the whole read by exception. Consent ends this run as an empty one, with a
    // placeholder id and size 0.
    if (!User_AskDecision(question)) throw User_KeyCancelX();
    consumed_ += 8;
    id_ = MakeFourCC("????");
    size_ = 0;
    return false;
  }
  if (consumed_ >= limit_) return false;
  ReadHeader(limit_ - consumed_);
  // The total comes from the headers and not from the stream position, so the caller must leave
  // the stream exactly at the end of each body. A FORM with size_ 16 adds 16 + 8 + 4 = 28.
  consumed_ += std::uint64_t(size_) + 8 + (id_ == kChunkForm ? 4 : 0);
  return consumed_ <= limit_;
}

ChunkHeader ChunkPeekHeader(Strm_Stream& s, FourCC expected) {
  ChunkHeader header;
  header.id = Strm_Read32(s);
  if (header.id == expected) {
    header.size = Strm_Read32(s);
    header.found = true;
  } else {
    // Only the id was read, so going back 4 bytes lets the caller read the same header again; the
    // id found is still returned.
    StreamSkip(s, -4);
  }
  return header;
}

// Only the value 1 counts as true; 2 or 255 gives false.
bool ChunkReadFlag(Strm_Stream& s, int width) {
  if (width == 1) return Strm_Read8(s) == 1;
  if (width == 2) return Strm_Read16(s) == 1;
  if (width > 0) StreamSkip(s, width);
  return false;
}

void ChunkWriteBytes(Strm_Stream& s, const void* bytes, std::uint32_t n) {
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  for (std::uint32_t i = 0; i < n; ++i) Strm_Write8(s, b[i]);
}

namespace Atlas {

void Strm_WritePString(Strm_Stream& s, const FWString& text, std::uint32_t fieldSize) {
  if (fieldSize == 0) return;
  std::uint32_t n = std::min({text.Length(), fieldSize - 1, 255u});
  // A cut text ends on a whole UTF-8 character.
  if (n < text.Length())
    while (n > 0 && (std::uint8_t(text.Data()[n]) & 0xC0) == 0x80) --n;
  Strm_Write8(s, std::uint8_t(n));
  if (n) s.Write(text.Data(), n);
  static const std::uint8_t zeros[256] = {};
  for (std::uint32_t left = fieldSize - 1 - n; left > 0;) {
    std::uint32_t step = std::min<std::uint32_t>(left, sizeof zeros);
    s.Write(zeros, step);
    left -= step;
  }
}

void Strm_ReadPString(Strm_Stream& s, FWString& out, std::uint32_t maximum, std::uint32_t fieldSize) {
  if (fieldSize == 0) {
    out.SetLength(0);
    return;
  }
  std::uint32_t length = Strm_Read8(s);
  // One byte of the room is set aside for the length byte. With maximum 16, fieldSize 32 and a
  // stored length of 20, 15 characters are kept and 16 bytes skipped: 1 + 15 + 16 = 32.
  std::uint32_t room = std::min(maximum, fieldSize);
  out.SetLength(std::min(length, room > 0 ? room - 1 : 0));  // a fixed string may keep fewer
  if (out.Length()) s.Read(out.Data(), out.Length());
  StreamSkip(s, std::int32_t(fieldSize - 1 - out.Length()));
}

void Strm_ReadPStringRaw(Strm_Stream& s, PStr* out) {
  out[0] = Strm_Read8(s);
  if (out[0]) s.Read(out + 1, out[0]);
  // Length byte and characters together take an even number of bytes; a length of 4 makes 5, so
  // one pad byte follows.
  if (out[0] % 2 == 0) Strm_Read8(s);
}

void Strm_WriteWideString(Strm_Stream& s, const FWString& text) {
  std::u16string wide = FWUtf8ToUtf16(std::string_view(text.Data(), text.Length()));
  Strm_Write32(s, 1000);
  Strm_Write32(s, std::uint32_t(wide.size() * 2));
  for (char16_t unit : wide) Strm_Write16(s, unit);
}

bool Strm_ReadWideString(Strm_Stream& s, FWString& out, std::uint32_t maximum) {
  Strm_Read32(s);  // the value 1000
  std::uint32_t bytes = Strm_Read32(s);
  // A count that is odd or runs past the data cannot be a wide string.
  if (bytes % 2 != 0 || bytes > Strm_BytesLeft(s)) throw Strm_FormatErrorX();
  if (bytes == 0) return false;
  std::u16string wide(bytes / 2, u'\0');
  for (char16_t& unit : wide) unit = Strm_Read16(s);
  // A UTF-16 code unit never needs more than three UTF-8 bytes.
  std::uint32_t capacity = std::min<std::uint32_t>(maximum, bytes / 2 * 3);
  std::string text(capacity, '\0');
  std::uint32_t count = 0;
  if (!WideToMultiByte(wide.data(), bytes, text.data(), count, capacity)) return false;
  out.Set(text.data(), count);
  return true;
}

}  // namespace Atlas

void ChunkReadPString(Strm_Stream& s, PStr* out, std::uint32_t capacity, std::uint32_t fieldSize) {
  if (capacity == 0 || fieldSize == 0) {
    StreamSkip(s, std::int32_t(fieldSize));
    return;
  }
  std::uint32_t length = Strm_Read8(s);
  // With capacity 32 and fieldSize 64, 31 characters are read and 32 bytes skipped, which with the
  // length byte makes 64.
  std::uint32_t chars = std::min(capacity, fieldSize) - 1;
  if (chars) s.Read(out + 1, chars);
  // Only the characters read from the field count, whatever its length byte says.
  out[0] = PStr(std::min(length, chars));
  if (fieldSize > capacity) StreamSkip(s, std::int32_t(fieldSize - capacity));
}

// Rounds length byte plus characters up to an even count: lengths 4 and 5 both give 6, and 0 gives
// 2. ChunkWritePString writes exactly this many bytes.
std::uint32_t PaddedPStringSize(const PStr* text) { return (std::uint32_t(text[0]) + 2) & ~1u; }

void ChunkWritePString(Strm_Stream& s, const PStr* text) {
  s.Write(text, std::uint32_t(text[0]) + 1);
  if (text[0] % 2 == 0) Strm_Write8(s, 0);
}

void ChunkWriteRect(Strm_Stream& s, const FWRect& r) {
  // The order top, left, bottom, right must stay the same as in ChunkReadRect.
  for (std::int16_t v : {r.top, r.left, r.bottom, r.right}) Strm_Write16(s, std::uint16_t(v));
}

FWRect ChunkReadRect(Strm_Stream& s) {
  FWRect r;
  r.top = std::int16_t(Strm_Read16(s));
  r.left = std::int16_t(Strm_Read16(s));
  r.bottom = std::int16_t(Strm_Read16(s));
  r.right = std::int16_t(Strm_Read16(s));
  return r;
}

void ChunkWriteExtended(Strm_Stream& s, double value) {
  std::uint8_t bytes[12];
  DoubleToExtended96(value, bytes);
  ReverseBytes(bytes, 12);
  s.Write(bytes, 12);
}

namespace {

// Reads the big-endian extended field of 10 or 12 bytes.
double ReadExtendedField(Strm_Stream& s, std::uint32_t width) {
  // The buffer holds the wider form, so width must not exceed 12.
  std::uint8_t bytes[12];
  s.Read(bytes, width);
  ReverseBytes(bytes, width);
  double value;
  if (width == 12) {
    Extended96ToDouble(bytes, value);
  } else {
    ExtendedToDouble(bytes, value);
  }
  return value;
}

}  // namespace

double ChunkReadExtended(Strm_Stream& s) { return ReadExtendedField(s, 12); }

double ChunkReadExtended10(Strm_Stream& s) { return ReadExtendedField(s, 10); }

// The two forms differ in width, so a wrong oldForm would also misplace the fields that follow.
double ChunkReadReal(Strm_Stream& s, bool oldForm) { return oldForm ? ChunkReadExtended10(s) : Strm_ReadDouble(s); }
