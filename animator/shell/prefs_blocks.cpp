#include "animator/shell/prefs_blocks.h"

#include "animator/shell/prefs_block_layouts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

namespace {

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

// ---- Reading the chunks ------------------------------------------------------

struct Header {
  FourCC id = 0;
  std::uint32_t size = 0;
};

// The next chunk header before `end`; false, with the position unchanged,
// when fewer than eight bytes are left.  A body that runs past `end` is a
// cut or damaged file.
bool NextHeader(Strm_Stream& s, std::uint32_t end, Header& header) {
  const std::uint32_t at = s.GetPosition();
  if (at > end || end - at < 8) return false;
  header.id = Atlas::ReadFourCC(s);
  header.size = Atlas::Strm_Read32(s);
  return true;
}

std::uint32_t BodyRoom(Strm_Stream& s, std::uint32_t end) {
  const std::uint32_t at = s.GetPosition();
  return at > end ? 0 : end - at;
}

// A top-level chunk with a 32-bit body; the exception when it is not there.
template <class Missing>
std::uint32_t ReadWordChunk(Strm_Stream& s, std::uint32_t end, FourCC id) {
  Header h;
  if (!NextHeader(s, end, h) || h.id != id || h.size != 4 || BodyRoom(s, end) < 4) throw Missing();
  return Atlas::Strm_Read32(s);
}

// A skip may leave the position past the end of a short body.
bool ConsumedAll(Strm_Stream& s) { return s.GetPosition() == s.GetSize(); }

// Reads one block's body with its reader; false when the body is not the
// size of the layout, and the record then keeps its old values.
bool ReadBody(const PrefsBlockFormat& format, const std::vector<std::uint8_t>& body, PreferencesRecord& record) {
  Atlas::Strm_MemoryStream s(const_cast<std::uint8_t*>(body.data()), std::uint32_t(body.size()));
  if (!format.read) {
    SearchPaths paths = record.searchPaths;
    if (!paths.Read(s) || !ConsumedAll(s)) {
      record.searchPaths.SetDefaults();
      return false;
    }
    record.searchPaths = std::move(paths);
    return true;
  }
  if (body.empty()) throw TW_PrefsBadBlockX();
  const std::uint8_t version = Atlas::Strm_Read8(s);
  if (version < 1) throw TW_PrefsBadBlockX();
  if (format.severalVersions && version > format.version) return false;
  PreferencesRecord working = record;
  try {
    format.read(s, version, working);
  } catch (const Atlas::Env_ExceptionX&) {
    return false;  // the body ended inside the layout
  }
  if (!ConsumedAll(s)) return false;
  Prefs_HoldRanges(working);
  record = std::move(working);
  return true;
}

}  // namespace

Atlas::FourCC Prefs_BlockId(int index) {
  const auto blocks = Prefs_BlockFormats();
  return index >= 0 && std::size_t(index) < blocks.size() ? blocks[std::size_t(index)].id : 0;
}

void Prefs_WriteBlocks(Strm_Stream& stream, const PreferencesRecord& record) {
  {
    ChunkScope sgtr(stream, MakeFourCC("sgtr"));
    Atlas::WriteFourCC(stream, MakeFourCC("pref"));
    sgtr.Complete();
  }
  {
    ChunkScope vers(stream, MakeFourCC("vers"));
    Atlas::Strm_Write32(stream, kPrefsFileVersion);
    vers.Complete();
  }
  ChunkScope pref(stream, MakeFourCC("pref"));
  for (const PrefsBlockFormat& format : Prefs_BlockFormats()) {
    ChunkScope block(stream, format.id);
    if (format.write) {
      Atlas::Strm_Write8(stream, format.version);
      format.write(stream, record);
    } else {
      record.searchPaths.Write(stream);
    }
    block.Complete();
  }
  pref.Complete();
}

void Prefs_ReadBlocks(Strm_Stream& stream, PreferencesRecord& record, PrefsReadReport& report) {
  const std::uint32_t end = stream.GetSize();
  if (ReadWordChunk<TW_PrefsSignatureX>(stream, end, MakeFourCC("sgtr")) != MakeFourCC("pref")) throw TW_PrefsSignatureX();
  if (ReadWordChunk<TW_PrefsVersionX>(stream, end, MakeFourCC("vers")) < kPrefsFileVersion) throw TW_PrefsVersionX();
  Header pref;
  if (!NextHeader(stream, end, pref) || pref.id != MakeFourCC("pref")) throw TW_PrefsX();
  // A cut file still gives the blocks before the cut; the one cut raises.
  const std::uint32_t room = BodyRoom(stream, end);
  const std::uint32_t prefEnd = stream.GetPosition() + std::min(pref.size, room);
  for (const PrefsBlockFormat& format : Prefs_BlockFormats()) {
    const std::uint32_t at = stream.GetPosition();
    Header h;
    if (!NextHeader(stream, prefEnd, h) || h.id != format.id) {
      stream.SetPosition(at);
      if (!format.read) record.searchPaths.SetDefaults();
      continue;
    }
    if (h.size > BodyRoom(stream, prefEnd)) throw TW_PrefsBadBlockX();
    std::vector<std::uint8_t> body(h.size);
    if (h.size) stream.Read(body.data(), h.size);
    if (!ReadBody(format, body, record)) report.skipped = true;
  }
  if (pref.size > room) throw TW_PrefsBadBlockX();
}
