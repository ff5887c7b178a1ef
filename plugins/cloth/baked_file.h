#pragma once
// The baked frame file: a 'HEAD' chunk, then one 'FRAM' chunk per stored
// frame, every chunk {id, size of what follows, parent id, body}, numbers
// big-endian.  From the second frame on, the parts of the mesh that do not
// move are references to the first frame's chunks.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/abi/plugin_records.h"
#include "plugins/kit/tvector.h"

class ObjectMesh;

struct BakeFrameEntry {
  std::int32_t frame = 0;
  double time = 0;
  std::int32_t offset = 0;  // of the 'FRAM' chunk's size field
};

struct BakeIndex {
  std::int32_t version = 0x00010000;
  double frameDuration = 1.0 / 30;
  std::int32_t flag = 1;
  std::uint32_t mapMask = 0;  // the map kinds the reader hands over
  // Just past the last complete top-level chunk: where the next frame goes,
  // over any tail an interrupted append left.
  std::int32_t end = 0;
  std::int32_t firstFrameChild = 0;  // offset of the first frame's first child
  TVector<BakeFrameEntry> frames;
};

struct BakeRefEntry {
  std::uint32_t id = 0, parent = 0;
  std::int32_t offset = 0;  // of the chunk's id
};
using CBakeRefTable = TVector<BakeRefEntry>;

// Each closes the host stream before it returns.
// 0 or the stream error.  Appends the mesh as the current frame of the
// model state.
std::int32_t WriteBakedFrame(TW_Stream stream, ObjectMesh& mesh);
// 0 or the stream error; fills the index (and the table: the first frame's
// group children).
std::int32_t ScanBakedFile(TW_Stream stream, BakeIndex& index, CBakeRefTable* table);
// 0 with the first and last stored frame numbers; -200 with none.
std::int32_t GetBakedFrameRange(TW_Stream stream, std::int32_t& first, std::int32_t& last);
// Reads the stored frame of the model state's frame, refines it by the Loop
// step subdivisions times, places it and writes it to the host: 0 or the
// error (the host's write error as it answered).  requestedMaps: the map
// kinds' group flag bits the host asked for.  In the renderer the host's
// group (its 'GETG' answer) is added first ('ADDG'), and with its blur bit
// the previous stored frame gives the blur positions.
std::int32_t ReadBakedFrame(TW_Stream stream, std::int32_t subdivisions, std::uint32_t requestedMaps,
                            const HostGroupBlock* hostGroup = nullptr);
