/*
 * Judges frame files by their structure and turns an exception from reading or probing into false.
 * For TWDI the stream position carries the state: each record check leaves it at the start of the
 * next record, so records are checked strictly in file order. Other types are accepted outright or
 * passed to an image engine.
 */
#include "farm/manager/frame_check.h"

#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/farm_services.h"

namespace {

struct Rect16 {
  std::int16_t top, left, bottom, right;
  // A rectangle without height or width counts as empty, so top 5 and bottom 5 fails.
  bool Empty() const { return bottom <= top || right <= left; }
  bool Inside(const Rect16& r) const {
    return top >= r.top && left >= r.left && bottom <= r.bottom && right <= r.right;
  }
};

std::int16_t Read16s(Atlas::Strm_Stream& s) { return std::int16_t(Atlas::Strm_Read16(s)); }

Rect16 ReadRect(Atlas::Strm_Stream& s) {
  Rect16 r;
  r.top = Read16s(s);
  r.left = Read16s(s);
  r.bottom = Read16s(s);
  r.right = Read16s(s);
  return r;
}

bool ValidDepth(std::uint8_t depth) {
  for (std::uint8_t d : {1, 2, 4, 8, 16, 24})
    if (depth == d) return true;
  return false;
}

// One frame record: a time word, the bounds, depth, kind, the stored
// rectangle, compression, alpha depth, data length, colour count and
// background index (the TWDI engine's 32-byte frame header), then the colour
// table and the data.
bool FrameRecordIsValid(Atlas::Strm_FileStream& s, std::uint32_t fileSize) {
  // The time word is read only to move past it; every value is accepted.
  Atlas::Strm_Read32(s);
  const Rect16 bounds = ReadRect(s);
  const std::uint8_t depth = Atlas::Strm_Read8(s);
  const std::uint8_t kind = Atlas::Strm_Read8(s);
  const Rect16 inner = ReadRect(s);
  const std::uint8_t compression = Atlas::Strm_Read8(s);
  const std::uint8_t alpha = Atlas::Strm_Read8(s);
  const std::int32_t dataLength = std::int32_t(Atlas::Strm_Read32(s));
  const std::int16_t colours = Read16s(s);
  const std::int16_t background = Read16s(s);
  if (bounds.Empty() || !ValidDepth(depth) || kind > 1) return false;
  if (inner.Empty() || !inner.Inside(bounds) || compression > 1) return false;
  if (!(alpha == 0 || (alpha == 8 && depth == 24))) return false;
  if (dataLength < 0 || colours < 0) return false;
  // With 4 colours the background must be 0 to 3; without a colour table it is not checked.
  if (colours >= 1 && (background < 0 || background >= colours)) return false;
  // Each colour takes 3 bytes. A first record ends its header at 6 + 32 = 38, so 256 colours and
  // 1000 data bytes give 38 + 768 + 1000 = 1806. The sum is 64-bit because in 32 bits a large
  // length could wrap round and pass the size test below.
  const std::uint64_t next = std::uint64_t(s.GetPosition()) + 3 * std::uint64_t(colours) + std::uint64_t(dataLength);
  // A record may end exactly at the end of the file.
  if (next > fileSize) return false;
  s.SetPosition(std::uint32_t(next));
  return true;
}

}  // namespace

bool TwdiFileIsValid(const Atlas::FS_Locator& file) {
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    const std::uint32_t size = s.GetSize();
    const std::int16_t version = Read16s(s);
    const std::int32_t count = std::int32_t(Atlas::Strm_Read32(s));
    if (version < 1 || version > 5 || count < 0) return false;
    // A count of 0 is valid, and bytes after the last record are not looked at.
    for (std::int32_t i = 0; i < count; ++i)
      if (!FrameRecordIsValid(s, size)) return false;
    return true;
  } catch (...) {
    return false;
  }
}

bool FrameFileIsValid(const Atlas::FS_Locator& file, std::uint32_t fileType) {
  if (fileType == Atlas::MakeFourCC("TWDI")) return TwdiFileIsValid(file);
  if (fileType == Atlas::MakeFourCC("VDFX")) return true;
  FarmImageEngineServices* engines = FarmImageEngines::Get();
  if (!engines) return false;
  try {
    // The first inventory that accepts the type decides; if its probe fails, no later one is
    // asked.
    for (std::int32_t i = 0; i < engines->InventoryCount(); ++i)
      if (engines->AcceptsFileType(i, fileType)) return engines->ProbeFile(i, file);
  } catch (...) {
  }
  return false;
}
