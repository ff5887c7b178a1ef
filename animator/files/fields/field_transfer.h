#pragma once
// The field transfer layer: one routine reads, writes or skips a field, so
// that the writer and the reader of a record are one piece of code.  Undo
// records and clipboard payloads are built from it.  Unlike the files, every
// value is in the machine's own byte order: the bytes are read back only by
// this program.  Short reads raise the stream's error; nothing is caught.
// These are the fields of the base library's types, below every record that
// transfers them; fields that name scene things are in
// animator/files/linked_field_transfer.h.
#include <cstdint>
#include <functional>

#include "base/color.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "base/pstring_ring.h"

namespace Atlas {
class Strm_Stream;
class FS_Locator;
}  // namespace Atlas

// Only the low 16 bits of a mode argument count; other codes transfer
// nothing and leave the stream where it is.
enum TransferMode : std::int16_t {
  kTransferRead = 0,
  kTransferWrite = 1,
  kTransferSkip = 2,
};
inline std::int16_t TransferModeOf(int mode) { return std::int16_t(mode & 0xFFFF); }

void TransferUInt8(Atlas::Strm_Stream& s, std::uint8_t* field, int mode);
// Reads any byte other than 0 as 1.
void TransferBool(Atlas::Strm_Stream& s, std::uint8_t* field, int mode);
void TransferUInt16(Atlas::Strm_Stream& s, std::uint16_t* field, int mode);
void TransferUInt16(Atlas::Strm_Stream& s, std::int16_t* field, int mode);
void TransferInt32(Atlas::Strm_Stream& s, std::int32_t* field, int mode);
void TransferInt32(Atlas::Strm_Stream& s, std::uint32_t* field, int mode);
void TransferFloat(Atlas::Strm_Stream& s, float* field, int mode);
void TransferDouble(Atlas::Strm_Stream& s, double* field, int mode);
// Four bytes in their order (a packed colour).
void TransferByteQuad(Atlas::Strm_Stream& s, std::uint8_t field[4], int mode);
void TransferByteQuad(Atlas::Strm_Stream& s, Atlas::ColorARGB* field, int mode);
void TransferRect16(Atlas::Strm_Stream& s, FWRect* field, int mode);
// A null address writes nothing and, read, skips the bytes.
void TransferRawBytes(Atlas::Strm_Stream& s, void* address, std::uint32_t count, int mode);
// A 256-byte counted-string buffer: the length byte and the characters.
void TransferPString(Atlas::Strm_Stream& s, PStr* field, int mode);
// A string of at most 255 characters, carried like a counted string.
void TransferFWString(Atlas::Strm_Stream& s, FWString* field, int mode);
// The kind word, the component count, each component counted.  A drive
// component ("C:") met in old data is dropped on reading.
void TransferLocator(Atlas::Strm_Stream& s, Atlas::FS_Locator* field, int mode);

// Moves to the position, writes the value in native order and comes back,
// also when the write fails.
void Strm_WriteInt32At(Atlas::Strm_Stream& s, std::int32_t value, std::uint32_t position);

// Sized blocks: a native 32-bit count of the bytes that follow, then the
// record.  Written, the count is patched when the block ends; blocks nest up
// to kSizedBlockDepth deep, and opening one more raises FS_WriteErrorX before
// anything is written.  Read and skipped, Begin answers the count; in skip
// mode it has already moved past the block.  A reader that has no record to
// read into calls SkipSizedBlock with the count; a negative count, or one
// past the data, raises FS_EndOfDataX.
constexpr int kSizedBlockDepth = 100;
std::int32_t BeginSizedBlock(Atlas::Strm_Stream& s, int mode);
void EndSizedBlock(Atlas::Strm_Stream& s, int mode);
void SkipSizedBlock(Atlas::Strm_Stream& s, std::int32_t count);
// The number of blocks open for writing; the writer of an abandoned record
// drops the blocks it opened (those above the depth it began at).
int SizedBlockDepth();
void SizedBlockResetStack(int depth = 0);

// One record framed as a sized block: writes `body` and patches the count;
// reads it and passes over what the block holds beyond it (a body that
// reads past its block is damage: FS_EndOfDataX); read with no target or
// skipped, the block is passed over.  A write that fails drops the blocks
// it opened.
void TransferSizedRecord(Atlas::Strm_Stream& s, bool haveTarget, int mode, const std::function<void()>& body);
