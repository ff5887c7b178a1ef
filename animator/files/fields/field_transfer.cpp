/*
 * Moves single values between a stream and memory, with the mode choosing at run time whether a
 * field is read, written or skipped, and builds strings, locators and sized blocks from those
 * moves. A block being written starts with a zero count whose position goes on a stack, and
 * EndSizedBlock comes back to fill it in. That stack is one for the whole program, so open blocks
 * must end in the reverse of the order they began. TransferSizedRecord ties these steps together
 * and restores the stack when a write raises.
 */
#include "animator/files/fields/field_transfer.h"

#include <cctype>
#include <cstring>

#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"
#include "base/files/size_patch.h"
#include "base/files/strm_stream.h"

using Atlas::Strm_Stream;

namespace {

// Write mode only: the positions of the count fields of the open blocks.
struct SizePatchStack {
  std::uint32_t positions[kSizedBlockDepth] = {};
  int depth = 0;
};
// Shared by all streams and holding positions only, not the stream they belong to: the block ended
// next must be the one begun last, on the same stream.
SizePatchStack gSizePatches;

// Moves the bytes as they lie in memory, so it suits bytes and raw data; wider numbers use the
// native calls.
void TransferBytes(Strm_Stream& s, void* field, std::uint32_t n, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferRead:
      s.Read(field, n);
      break;
    case kTransferWrite:
      s.Write(field, n);
      break;
    case kTransferSkip:
      Atlas::StreamSkip(s, std::int32_t(n));
      break;
    default:
      break;
  }
}

// Reads a length byte and that many characters into buffer (256 bytes).
std::uint8_t ReadCounted(Strm_Stream& s, std::uint8_t* buffer) {
  const std::uint8_t length = Atlas::Strm_Read8(s);
  if (length) s.Read(buffer, length);
  return length;
}

// Skips a length read from the data; one that runs past the end (or, taken
// as signed, back into the record) raises instead of moving.
void SkipForward(Strm_Stream& s, std::uint32_t length) {
  // Compared while still unsigned: a length of 0xFFFFFFF0 would become -16 in the cast below and
  // step back 16 bytes.
  if (length > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
  Atlas::StreamSkip(s, std::int32_t(length));
}

void SkipCounted(Strm_Stream& s) {
  const std::uint8_t length = Atlas::Strm_Read8(s);
  Atlas::StreamSkip(s, length);
}

// "C:" and the like: a drive of the other platform's paths.
bool IsDriveComponent(const char* text, std::uint32_t length) {
  // The length is tested first, so shorter components are not indexed. The cast is needed because
  // isalpha is undefined for negative char values.
  return length == 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

}  // namespace

void TransferUInt8(Strm_Stream& s, std::uint8_t* field, int mode) { TransferBytes(s, field, 1, mode); }

void TransferBool(Strm_Stream& s, std::uint8_t* field, int mode) {
  // Only reading normalises: a field holding 5 is written as 5 and comes back as 1.
  if (TransferModeOf(mode) == kTransferRead) {
    *field = Atlas::Strm_Read8(s) != 0 ? 1 : 0;
    return;
  }
  TransferBytes(s, field, 1, mode);
}

void TransferUInt16(Strm_Stream& s, std::uint16_t* field, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferRead:
      *field = Atlas::Strm_Read16Native(s);
      break;
    case kTransferWrite:
      Atlas::Strm_Write16Native(s, *field);
      break;
    case kTransferSkip:
      Atlas::StreamSkip(s, 2);
      break;
    default:
      break;
  }
}

void TransferUInt16(Strm_Stream& s, std::int16_t* field, int mode) {
  TransferUInt16(s, reinterpret_cast<std::uint16_t*>(field), mode);
}

void TransferInt32(Strm_Stream& s, std::uint32_t* field, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferRead:
      *field = Atlas::Strm_Read32Native(s);
      break;
    case kTransferWrite:
      Atlas::Strm_Write32Native(s, *field);
      break;
    case kTransferSkip:
      Atlas::StreamSkip(s, 4);
      break;
    default:
      break;
  }
}

void TransferInt32(Strm_Stream& s, std::int32_t* field, int mode) {
  TransferInt32(s, reinterpret_cast<std::uint32_t*>(field), mode);
}

void TransferFloat(Strm_Stream& s, float* field, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferRead:
      *field = Atlas::Strm_ReadFloatNative(s);
      break;
    case kTransferWrite: {
      std::uint32_t bits;
      // Copies the bit pattern, not the number, so the integer writer carries the float unchanged.
      std::memcpy(&bits, field, 4);
      Atlas::Strm_Write32Native(s, bits);
      break;
    }
    case kTransferSkip:
      Atlas::StreamSkip(s, 4);
      break;
    default:
      break;
  }
}

void TransferDouble(Strm_Stream& s, double* field, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferRead:
      *field = Atlas::Strm_ReadDoubleNative(s);
      break;
    case kTransferWrite: {
      std::uint64_t bits;
      std::memcpy(&bits, field, 8);
      Atlas::Strm_Write64Native(s, bits);
      break;
    }
    case kTransferSkip:
      Atlas::StreamSkip(s, 8);
      break;
    default:
      break;
  }
}

void TransferByteQuad(Strm_Stream& s, std::uint8_t field[4], int mode) { TransferBytes(s, field, 4, mode); }

void TransferByteQuad(Strm_Stream& s, Atlas::ColorARGB* field, int mode) {
  // Filled before the mode is looked at, so field must point to a colour even when skipping. If
  // the read raises, the colour keeps its old value.
  std::uint8_t bytes[4] = {field->alpha, field->red, field->green, field->blue};
  TransferByteQuad(s, bytes, mode);
  if (TransferModeOf(mode) == kTransferRead) *field = {bytes[0], bytes[1], bytes[2], bytes[3]};
}

void TransferRect16(Strm_Stream& s, FWRect* field, int mode) {
  // Four 16-bit values, 8 bytes, in the order top, left, bottom, right.
  TransferUInt16(s, &field->top, mode);
  TransferUInt16(s, &field->left, mode);
  TransferUInt16(s, &field->bottom, mode);
  TransferUInt16(s, &field->right, mode);
}

void TransferRawBytes(Strm_Stream& s, void* address, std::uint32_t count, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (!address) {
    // A null write puts nothing in the stream, yet a null read still consumes count bytes, so a
    // reader must pass the count that was really written.
    if (m == kTransferRead || m == kTransferSkip) SkipForward(s, count);
    return;
  }
  TransferBytes(s, address, count, mode);
}

void TransferPString(Strm_Stream& s, PStr* field, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferRead:
      field[0] = ReadCounted(s, field + 1);
      break;
    case kTransferWrite:
      // Sends the length byte and the characters in use, not the whole buffer: "abc" takes 4
      // bytes.
      s.Write(field, 1u + field[0]);
      break;
    case kTransferSkip:
      SkipCounted(s);
      break;
    default:
      break;
  }
}

void TransferFWString(Strm_Stream& s, FWString* field, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferRead: {
      std::uint8_t buffer[256];
      // Read into a local buffer first, so a read that raises leaves the string unchanged.
      const std::uint8_t length = ReadCounted(s, buffer);
      field->Set(buffer, length);
      break;
    }
    case kTransferWrite: {
      // The strings carried here hold at most 255 characters.
      const std::uint8_t length = std::uint8_t(field->Length() > 255 ? 255 : field->Length());
      // The limit is applied before narrowing to a byte: 300 characters go out as the first 255,
      // where a bare cast would give 44.
      Atlas::Strm_Write8(s, length);
      s.Write(field->Data(), length);
      break;
    }
    case kTransferSkip:
      SkipCounted(s);
      break;
    default:
      break;
  }
}

void TransferLocator(Strm_Stream& s, Atlas::FS_Locator* field, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferRead: {
      // Emptied before anything is read. A read that raises midway leaves the components gathered
      // so far, with SetKind not yet called.
      field->Clear();
      const std::uint32_t kind = Atlas::Strm_Read32Native(s);
      const std::uint32_t count = Atlas::Strm_Read32Native(s);
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = Atlas::Strm_Read32Native(s);
        // Raises before allocating when the stream cannot hold the text.
        if (length > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
        FWDynamicString component;
        component.SetLength(length);
        if (length) s.Read(component.Data(), length);
        // Tested after the text has been read, so the stream already stands at the next component.
        // "C:", "Work", "a" with a count of 3 gives two components; a drive further along is kept.
        if (i == 0 && IsDriveComponent(component.Data(), length)) continue;
        field->Append(component);
      }
      field->SetKind(kind);
      break;
    }
    case kTransferWrite: {
      Atlas::Strm_Write32Native(s, field->Kind());
      Atlas::Strm_Write32Native(s, field->Count());
      for (std::uint32_t i = 0; i < field->Count(); ++i) {
        const FWDynamicString& component = field->At(i);
        Atlas::Strm_Write32Native(s, component.Length());
        s.Write(component.Data(), component.Length());
      }
      break;
    }
    case kTransferSkip: {
      Atlas::StreamSkip(s, 4);
      // The count has to be read even when skipping, since the components differ in length and
      // each has to be passed by its own length word.
      const std::uint32_t count = Atlas::Strm_Read32Native(s);
      for (std::uint32_t i = 0; i < count; ++i) SkipForward(s, Atlas::Strm_Read32Native(s));
      break;
    }
    default:
      break;
  }
}

void Strm_WriteInt32At(Strm_Stream& s, std::int32_t value, std::uint32_t position) {
  Atlas::PatchAtPosition(s, position, [&] { Atlas::Strm_Write32Native(s, std::uint32_t(value)); });
}

std::int32_t BeginSizedBlock(Strm_Stream& s, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferWrite: {
      // Checked before anything is written, so the bytes before stay whole.
      if (gSizePatches.depth >= kSizedBlockDepth) throw Atlas::FS_WriteErrorX();
      const std::uint32_t position = s.GetPosition();
      Atlas::Strm_Write32Native(s, 0);
      // Pushed only after the placeholder has been written, so a write that raises leaves no entry
      // behind.
      gSizePatches.positions[gSizePatches.depth++] = position;
      return 0;
    }
    case kTransferRead:
      // Returned unchecked; it may be negative, which SkipSizedBlock and TransferSizedRecord turn
      // into an error.
      return std::int32_t(Atlas::Strm_Read32Native(s));
    case kTransferSkip: {
      const std::int32_t count = std::int32_t(Atlas::Strm_Read32Native(s));
      SkipSizedBlock(s, count);
      return count;
    }
    default:
      return 0;
  }
}

void EndSizedBlock(Strm_Stream& s, int mode) {
  // Does nothing for a reader, which has to pass over the rest of the block itself.
  if (TransferModeOf(mode) != kTransferWrite || gSizePatches.depth < 1) return;
  const std::uint32_t start = gSizePatches.positions[gSizePatches.depth - 1];
  // The 4 takes the count field itself out. A block begun at 100 with a 20-byte record ends at
  // 124: 124 - 100 - 4 = 20. Inner blocks count in full, with their own count fields.
  const std::int32_t count = std::int32_t(s.GetPosition() - start - 4);
  Strm_WriteInt32At(s, count, start);
  --gSizePatches.depth;
}

void SkipSizedBlock(Strm_Stream& s, std::int32_t count) {
  if (count < 0) throw Atlas::FS_EndOfDataX();
  SkipForward(s, std::uint32_t(count));
}

int SizedBlockDepth() { return gSizePatches.depth; }

void SizedBlockResetStack(int depth) {
  // Can only lower the depth; raising it would bring back positions of blocks already ended.
  if (depth >= 0 && depth < gSizePatches.depth) gSizePatches.depth = depth;
}

void TransferSizedRecord(Strm_Stream& s, bool haveTarget, int mode, const std::function<void()>& body) {
  const std::int16_t m = TransferModeOf(mode);
  // Other modes return before body is called, so body runs only to read or write.
  if (m != kTransferRead && m != kTransferWrite && m != kTransferSkip) return;
  const int depth = SizedBlockDepth();
  try {
    const std::int32_t length = BeginSizedBlock(s, mode);
    if (m == kTransferSkip) return;
    // haveTarget matters to a reader only; a writer calls body either way.
    if (m == kTransferRead && !haveTarget) {
      SkipSizedBlock(s, length);
      return;
    }
    const std::uint32_t start = s.GetPosition();
    body();
    if (m == kTransferWrite) {
      EndSizedBlock(s, mode);
      return;
    }
    const std::uint32_t used = s.GetPosition() - start;
    // With a length of 20, a body that read 12 bytes leaves 8 to skip, and one that read 24
    // raises. The check comes after body, so the target may already have been changed. A body that
    // moved back before its start wraps to a huge value and raises too.
    if (length < 0 || used > std::uint32_t(length)) throw Atlas::FS_EndOfDataX();
    SkipSizedBlock(s, length - std::int32_t(used));
  } catch (...) {
    // The depth was taken before the block began, so this drops it and any block left open inside
    // it. Reading and skipping push nothing.
    if (m == kTransferWrite) SizedBlockResetStack(depth);
    throw;
  }
}
