// Writer, scanner and reader of the baked frame files.  Every count and
// offset read from a file is checked against the region that holds it
// before anything is allocated or followed.
#include "plugins/cloth/baked_file.h"

#include <cstring>

#include "base/byte_order.h"
#include "plugins/cloth/bake_stream.h"
#include "plugins/cloth/loop_subdivision.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/object_mesh.h"
#include "plugins/cloth/run_errors.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/matrix_utils.h"

namespace {

using Atlas::MakeFourCC;
constexpr std::uint32_t kHEAD = MakeFourCC("HEAD"), kFRAM = MakeFourCC("FRAM"), kFTIM = MakeFourCC("FTIM"),
                        kMATC = MakeFourCC("MATC"), kMATG = MakeFourCC("MATG"), kMATB = MakeFourCC("MATB"),
                        kGRUP = MakeFourCC("GRUP"), kMATP = MakeFourCC("MATP"), kVERT = MakeFourCC("VERT"),
                        kFACE = MakeFourCC("FACE"), kFCOL = MakeFourCC("FCOL"), kREFR = MakeFourCC("REFR");
// This table and the next share one index, the map kind that AttributeMap takes, so their entries
// must stay in the same order.
constexpr std::uint32_t kMapIds[4] = {MakeFourCC("NRML"), MakeFourCC("UVWM"), MakeFourCC("VCOL"), MakeFourCC("BLUR")};
constexpr std::uint32_t kMapBits[4] = {kGenerateNormals, kGenerateTexture, kGenerateColours, kGenerateBlur};
constexpr std::int32_t kChunkHead = 12;  // id, size, parent

std::int32_t MapKindOf(std::uint32_t id) {
  for (std::int32_t k = 0; k < 4; ++k)
    if (kMapIds[k] == id) return k;
  return -1;
}

// Keeps the first error, since the later ones are often only its consequences.
void Fail(CStream& s, std::int32_t code) {
  if (s.error == 0) s.error = code;
}

// The matrices start as identity, so a stored frame that lacks one of the matrix chunks still
// gives a usable record.
struct FrameRecord {
  std::int32_t frame = 0;
  double time = 0;
  double c[16], g[16], b[16];
  FrameRecord() {
    SetIdentity(c);
    SetIdentity(g);
    SetIdentity(b);
  }
};

// ---------------------------------------------------------------- scanning

// The next chunk with the id inside the current region; the stream then
// stands after the id.  Other chunks are skipped; one reaching past the
// region is corrupt.
bool FindChunk(CBakerStream& s, std::uint32_t wanted) {
  while (s.error == 0 && s.GetPos() < s.limit) {
    // Too few bytes for a chunk head: the check after the loop turns this remainder into an error,
    // while a region used up exactly is a plain "not found".
    if (std::int64_t(s.limit) - s.GetPos() < kChunkHead) break;
    std::uint32_t id = 0;
    s.ReadU32(id);
    if (id == wanted) return s.error == 0;
    if (id == 0) return false;
    std::int32_t size = 0;
    s.ReadI32(size);
    // The size counts the parent id, hence at least 4. A chunk at 100 with size 20 has its size
    // field end at 108 and the next chunk start at 128.
    if (size < 4 || std::int64_t(s.GetPos()) + size > s.limit) Fail(s, kBakeCorrupted);
    s.Seek(s.GetPos() + size);
  }
  if (s.error == 0 && s.GetPos() < s.limit) Fail(s, kBakeCorrupted);
  return false;
}

// One 'FRAM' whose size field the stream stands at, bounded by end.
void ScanFrame(CBakerStream& s, BakeIndex& index, std::int32_t size) {
  // The caller has already read the size, so its field lies 4 bytes back. ReadFrame and
  // ReadPreviousVertices seek to this offset and read the size again.
  const std::int32_t sizeOffset = s.GetPos() - 4;
  CBakeRegion frame(s, size);
  std::uint32_t parent = 0;
  s.ReadU32(parent);
  if (parent != kHEAD) Fail(s, kBakeCorrupted);
  // Set for the first frame only, just after its parent id; ScanReferences starts its search for
  // the group here.
  if (index.frames.Count() == 0) index.firstFrameChild = s.GetPos();
  if (!FindChunk(s, kFTIM)) {
    Fail(s, kBakeCorrupted);
    return;
  }
  std::int32_t timeSize = 0;
  s.ReadI32(timeSize);
  CBakeRegion time(s, timeSize);
  s.ReadU32(parent);
  if (parent != kFRAM) Fail(s, kBakeCorrupted);
  BakeFrameEntry entry;
  entry.offset = sizeOffset;
  s.ReadI32(entry.frame);
  s.Read(&entry.time, 8);
  // An entry is added only when number and time were both read, so the index holds no half-read
  // frame.
  if (s.error == 0) *index.frames.ElemNew() = entry;
}

// The first frame's group children, for the writer's references.
void ScanReferences(CBakerStream& s, const BakeIndex& index, CBakeRefTable& table) {
  const BakeFrameEntry& first = index.frames.At(0);
  s.Seek(first.offset);
  std::int32_t size = 0;
  s.ReadI32(size);
  CBakeRegion frame(s, size);
  s.Seek(index.firstFrameChild);
  // A first frame without a group leaves the table empty, and the writer then stores every part in
  // full.
  if (!FindChunk(s, kGRUP)) return;
  s.ReadI32(size);
  CBakeRegion group(s, size);
  std::uint32_t parent = 0;
  s.ReadU32(parent);
  if (parent != kFRAM) Fail(s, kBakeCorrupted);
  while (s.error == 0 && std::int64_t(s.limit) - s.GetPos() >= kChunkHead) {
    // The position is taken before the id is read, because a reference names the start of a chunk.
    // The parent is entered as kGRUP unread; ReadReference checks the real one when it follows the
    // entry.
    BakeRefEntry entry{0, kGRUP, s.GetPos()};
    s.ReadU32(entry.id);
    s.ReadI32(size);
    if (size < 4 || std::int64_t(s.GetPos()) + size > s.limit) Fail(s, kBakeCorrupted);
    if (s.error == 0) *table.ElemNew() = entry;
    s.Seek(s.GetPos() + size);
  }
}

std::int32_t Scan(CBakerStream& s, BakeIndex& index, CBakeRefTable* table) {
  const std::int32_t fileSize = s.GetSize();
  // The file itself is the outermost region, and every CBakeRegion opened later must fit inside
  // it.
  s.limit = fileSize < 0 || fileSize > kBakeNoLimit ? kBakeNoLimit : fileSize;
  s.Seek(0);
  std::uint32_t id = 0;
  if (fileSize >= 4) s.ReadU32(id);
  if (s.error != 0 || id != kHEAD) return s.error != 0 ? s.error : kBakeNotHead;
  std::int32_t size = 0;
  s.ReadI32(size);
  {
    CBakeRegion head(s, size);
    // Starts at a value that the check below refuses.
    std::uint32_t parent = 1;
    s.ReadU32(parent);
    if (parent != 0) Fail(s, kBakeCorrupted);
    s.ReadI32(index.version);
    s.Read(&index.frameDuration, 8);
    s.ReadI32(index.flag);
    // Goes by the stored size, not by the fields read, so a longer head is passed over whole.
    s.Seek(head.End());
  }
  index.end = s.GetPos();
  // Top-level chunks: a chunk that does not fit in the file is the tail of
  // an append that broke off; the frames before it stand.
  while (s.error == 0 && std::int64_t(s.limit) - s.GetPos() >= kChunkHead) {
    s.ReadU32(id);
    if (id == 0) break;
    s.ReadI32(size);
    const std::int64_t end = std::int64_t(s.GetPos()) + size;
    // Leaves index.end after the last whole chunk. In a file of 1000 bytes, a chunk whose size
    // field ends at 900 with size 200 would reach 1100, so the scan stops there without an error.
    if (size < 4 || end > s.limit) break;
    if (id == kFRAM) ScanFrame(s, index, size);
    s.Seek(std::int32_t(end));
    if (s.error == 0) index.end = std::int32_t(end);
  }
  // Runs last because it moves the stream away from the top-level chunks; index.end is settled by
  // then.
  if (table && s.error == 0 && index.frames.Count() > 0) ScanReferences(s, index, *table);
  return s.error;
}

// ---------------------------------------------------------------- writing

void WriteMatrix(CStream& s, const double* m) {
  // Sixteen doubles make 128 bytes, so a matrix chunk takes 140 in all and its size field says
  // 132.
  for (int i = 0; i < 16; ++i) s.Write(&m[i], 8);
}

void WriteMatrixChunk(CStream& s, std::uint32_t id, std::uint32_t parent, const double* m) {
  CBakeChunk chunk(s, id, parent);
  WriteMatrix(s, m);
}

void WriteFacetList(CStream& s, const TVector<MapFacet>& facets) {
  s.WriteI32(facets.Count());
  for (std::int32_t i = 0; i < facets.Count() && s.error == 0; ++i) {
    const MapFacet& f = facets.At(i);
    // The count goes before each facet's indices, so records vary in length: a triangle takes 16
    // bytes.
    s.WriteI32(f.cornerCount);
    for (std::int32_t k = 0; k < f.cornerCount; ++k) s.WriteI32(f.values[k]);
  }
}

void WriteValues(CStream& s, const TVector<Vec3f>& values) {
  s.WriteI32(values.Count());
  for (std::int32_t i = 0; i < values.Count() && s.error == 0; ++i) {
    s.WriteF32(values.At(i).x);
    s.WriteF32(values.At(i).y);
    s.WriteF32(values.At(i).z);
  }
}

// A group child: a reference when the first frame has one of its id.
template <typename Body>
void WriteShared(CStream& s, const CBakeRefTable& table, std::uint32_t id, Body body) {
  // The match is by id alone and the contents are not compared, so facets, colours and maps must
  // be the same as in the first frame. A reference takes 16 bytes whatever the size of the part it
  // stands for, and body is not run for it. A part that the first frame lacks is written in full
  // each time.
  for (std::int32_t i = 0; i < table.Count(); ++i)
    if (table.At(i).id == id && table.At(i).parent == kGRUP) {
      CBakeChunk ref(s, kREFR, kGRUP);
      s.WriteI32(table.At(i).offset);
      return;
    }
  CBakeChunk chunk(s, id, kGRUP);
  body();
}

void WriteGroup(CStream& s, const ObjectMesh& mesh, const CBakeRefTable& table) {
  // Lives to the end of the function, so its size is filled in after all the children are written.
  CBakeChunk group(s, kGRUP, kFRAM);
  WriteMatrixChunk(s, kMATG, kGRUP, mesh.groupBlock.placement);
  WriteMatrixChunk(s, kMATB, kGRUP, mesh.groupBlock.placementAgain);
  WriteShared(s, table, kMATP, [&] { WriteMatrix(s, mesh.linkTransform); });
  {
    CBakeChunk vert(s, kVERT, kGRUP);
    s.WriteI32(mesh.vertices.Count());
    for (std::int32_t i = 0; i < mesh.vertices.Count() && s.error == 0; ++i) {
      s.WriteF32(mesh.vertices.At(i).x);
      s.WriteF32(mesh.vertices.At(i).y);
      s.WriteF32(mesh.vertices.At(i).z);
    }
  }
  WriteShared(s, table, kFACE, [&] {
    s.WriteI32(mesh.facets.Count());
    for (std::int32_t i = 0; i < mesh.facets.Count() && s.error == 0; ++i) {
      const MeshFacet& f = mesh.facets.At(i);
      s.WriteI32(f.cornerCount);
      for (std::int32_t k = 0; k < f.cornerCount; ++k) s.WriteI32(f.corners[k]);
    }
  });
  WriteShared(s, table, kFCOL, [&] { mesh.WriteFacetColors(s); });
  // A kind the mesh has no map for writes nothing. A map that the first frame has becomes a single
  // reference covering both its facets and its values.
  for (std::int32_t kind = 0; kind < 4; ++kind)
    if (const VertexMap* map = mesh.AttributeMap(kind))
      WriteShared(s, table, kMapIds[kind], [&] {
        {
          // The ids kFACE and kVERT serve the group as well; the parent id tells a map's lists
          // from the mesh's own.
          CBakeChunk faces(s, kFACE, kMapIds[kind]);
          WriteFacetList(s, map->facets);
        }
        CBakeChunk values(s, kVERT, kMapIds[kind]);
        WriteValues(s, map->values);
      });
}

void WriteFrame(CStream& s, const FrameRecord& record, const ObjectMesh& mesh, const CBakeRefTable& table) {
  CBakeChunk frame(s, kFRAM, kHEAD);
  {
    // The inner scope closes this chunk before the next one begins. Without it the size, taken
    // from the position at destruction, would take in the matrices and the group too.
    CBakeChunk time(s, kFTIM, kFRAM);
    s.WriteI32(record.frame);
    s.Write(&record.time, 8);
  }
  WriteMatrixChunk(s, kMATC, kFRAM, record.c);
  WriteMatrixChunk(s, kMATG, kFRAM, record.g);
  WriteMatrixChunk(s, kMATB, kFRAM, record.b);
  WriteGroup(s, mesh, table);
}

// Erases one entry at most and returns at once, since the indices after it have shifted.
void RemoveEntry(CBakeRefTable& table, std::uint32_t id) {
  for (std::int32_t i = 0; i < table.Count(); ++i)
    if (table.At(i).id == id && table.At(i).parent == kGRUP) {
      table.Erase(i, 1);
      return;
    }
}

// ---------------------------------------------------------------- reading

void ReadMatrix(CStream& s, double* m) {
  for (int i = 0; i < 16; ++i) s.Read(&m[i], 8);
}

// A count of records of at least recordBytes each that the region can hold.
bool ReadCount(CBakerStream& s, std::int32_t recordBytes, std::int32_t& n) {
  s.ReadI32(n);
  if (s.error != 0) return false;
  // The product is formed in 64 bits so that a huge count cannot wrap round and pass. With 100
  // bytes left and records of 12, a count of 8 (96 bytes) passes and 9 (108) is corrupt; 0 is a
  // valid empty list.
  if (n < 0 || std::int64_t(n) * recordBytes > std::int64_t(s.limit) - s.GetPos()) {
    Fail(s, kBakeCorrupted);
    return false;
  }
  return true;
}

// A counted list of records, the count checked before anything is allocated.
template <typename T, typename ReadOne>
void ReadList(CBakerStream& s, std::int32_t recordBytes, TVector<T>& out, ReadOne readOne) {
  std::int32_t n = 0;
  if (!ReadCount(s, recordBytes, n)) return;
  // Reached only with a count that fits, so a refused count leaves the old list as it was.
  out.Free();
  out.Allocate(n);
  for (std::int32_t i = 0; i < n && s.error == 0; ++i) {
    T record{};
    readOne(record);
    // A record is read into a local first and added only when complete; after an error the list is
    // shorter but has no half-filled entry.
    if (s.error == 0) *out.ElemNew() = record;
  }
}

template <typename T>
void ReadPoints(CBakerStream& s, TVector<T>& out) {
  ReadList(s, 12, out, [&](T& p) {
    s.ReadF32(p.x);
    s.ReadF32(p.y);
    s.ReadF32(p.z);
  });
}

void ReadFacetList(CBakerStream& s, TVector<MapFacet>& out) {
  // The 8 bytes are the least a facet can take: its corner count and one index.
  ReadList(s, 8, out, [&](MapFacet& f) {
    if (!ReadMapFacet(s, f)) Fail(s, kBakeCorrupted);
  });
}

// Reads the children of a frame's group into the mesh. ReadBody walks the chunks, ReadChild stores
// one of them, and ReadReference sends an earlier chunk back through ReadChild. A null map means
// the group itself; otherwise facets and points go to that map.
struct GroupReader {
  CBakerStream& s;
  ObjectMesh& mesh;
  std::uint32_t mapMask;
  const CBakeRefTable& firstGroup;  // the chunks a reference may name

  // The children of the chunk with the id in the current region.
  void ReadBody(std::uint32_t owner, VertexMap* map) {
    while (s.error == 0 && s.GetPos() < s.limit) {
      if (std::int64_t(s.limit) - s.GetPos() < kChunkHead) {
        Fail(s, kBakeCorrupted);
        return;
      }
      // The start of the chunk, which ReadReference compares with its target.
      const std::int32_t offset = s.GetPos();
      std::uint32_t id = 0, parent = 0;
      std::int32_t size = 0;
      s.ReadU32(id);
      s.ReadI32(size);
      if (size < 4) Fail(s, kBakeCorrupted);
      CBakeRegion region(s, size);
      s.ReadU32(parent);
      if (parent != owner) Fail(s, kBakeCorrupted);
      ReadChild(id, offset, owner, map);
      // Whatever ReadChild left unread is skipped here, which is how unknown ids and unwanted maps
      // are passed over.
      s.Seek(region.End());
    }
  }

  void ReadChild(std::uint32_t id, std::int32_t offset, std::uint32_t owner, VertexMap* map) {
    if (id == kREFR) return ReadReference(offset, owner, map);
    if (id == kVERT) {
      if (map) return ReadPoints(s, map->values);
      return ReadPoints(s, mesh.vertices);
    }
    if (id == kFACE) {
      if (map) return ReadFacetList(s, map->facets);
      // Mesh facets are stored in the same form as map facets, so they are read as such and then
      // copied over.
      TVector<MapFacet> list;
      ReadFacetList(s, list);
      mesh.facets.Free();
      mesh.facets.Allocate(list.Count());
      for (std::int32_t i = 0; i < list.Count(); ++i) {
        MeshFacet& f = *mesh.facets.ElemNew();
        f.cornerCount = list.At(i).cornerCount;
        // Copies the full corner array whatever the corner count, so values must be at least as
        // large as corners and of the same element type.
        std::memcpy(f.corners, list.At(i).values, sizeof f.corners);
      }
      return;
    }
    // The chunks below belong to the group only. Stopping here also keeps a map from opening
    // another map inside itself, so ReadBody nests one level deep.
    if (map) return;
    if (id == kMATG) {
      ReadMatrix(s, mesh.groupBlock.placement);
      mesh.SetDirectionTransform();
    } else if (id == kMATB) {
      ReadMatrix(s, mesh.groupBlock.placementAgain);
    } else if (id == kMATP) {
      ReadMatrix(s, mesh.linkTransform);
    } else if (id == kFCOL) {
      mesh.ReadFacetColors(s);
    } else if (const std::int32_t kind = MapKindOf(id); kind >= 0 && owner == kGRUP && (mapMask & kMapBits[kind])) {
      // Reached only for a map kind the caller asked for.
      mesh.groupBlock.flags |= kMapBits[kind];
      ReadBody(id, &mesh.GetAttributeMap(kind, 0));
    }
  }

  // A reference names one of the first frame's group chunks before it, not
  // a reference itself: so following one always moves back in the file, to
  // the start of a chunk, and ends.
  void ReadReference(std::int32_t offset, std::uint32_t owner, VertexMap* map) {
    std::int32_t target = -1;
    s.ReadI32(target);
    if (s.error != 0) return;
    const BakeRefEntry* named = nullptr;
    for (std::int32_t i = 0; i < firstGroup.Count() && !named; ++i)
      if (firstGroup.At(i).offset == target) named = &firstGroup.At(i);
    // The target needs room for at least a chunk head before the reference: for one at 500, 488 is
    // the last offset allowed. Table entries all have kGRUP as parent, so a reference inside a map
    // is refused.
    if (!named || named->parent != owner || named->id == kREFR || std::int64_t(target) + kChunkHead > offset)
      return Fail(s, kBakeCorrupted);
    const std::int32_t back = s.GetPos(), savedLimit = s.limit;
    s.limit = offset;  // the referenced chunk lies wholly before the reference
    s.Seek(target);
    std::uint32_t id = 0, parent = 0;
    std::int32_t size = 0;
    s.ReadU32(id);
    s.ReadI32(size);
    {
      CBakeRegion region(s, size);
      s.ReadU32(parent);
      if (id != named->id || parent != owner) Fail(s, kBakeCorrupted);
      if (s.error == 0) ReadChild(id, target, owner, map);
    }
    // Must come back before ReadBody goes on: its region.End() answers the stream's current limit,
    // not a copy of its own.
    s.limit = savedLimit;
    s.Seek(back);
  }
};

// A map index must lie in 0 to values.Count() - 1, so with 3 values the index 3 fails. This runs
// after the whole group is read, as facets may come before the values they point to.
bool IndicesFit(const ObjectMesh& mesh) {
  if (!mesh.CheckIndices()) return false;
  for (std::int32_t kind = 0; kind < 4; ++kind)
    if (const VertexMap* map = mesh.AttributeMap(kind))
      for (std::int32_t i = 0; i < map->facets.Count(); ++i)
        for (std::int32_t k = 0; k < map->facets.At(i).cornerCount; ++k)
          if (map->facets.At(i).values[k] < 0 || map->facets.At(i).values[k] >= map->values.Count()) return false;
  return true;
}

// The stored frame at the entry into the mesh and the record.
void ReadFrame(CBakerStream& s, const BakeFrameEntry& entry, FrameRecord& record, GroupReader& group) {
  s.Seek(entry.offset);
  std::int32_t size = 0;
  s.ReadI32(size);
  CBakeRegion frame(s, size);
  std::uint32_t parent = 0;
  s.ReadU32(parent);
  if (parent != kHEAD) Fail(s, kBakeCorrupted);
  // Fewer than 12 bytes at the end of a frame are ignored here, while ReadBody treats such a rest
  // within a group as corrupt.
  while (s.error == 0 && std::int64_t(s.limit) - s.GetPos() >= kChunkHead) {
    std::uint32_t id = 0;
    s.ReadU32(id);
    s.ReadI32(size);
    CBakeRegion child(s, size);
    s.ReadU32(parent);
    if (parent != kFRAM) Fail(s, kBakeCorrupted);
    if (id == kFTIM) {
      s.ReadI32(record.frame);
      s.Read(&record.time, 8);
    } else if (id == kMATC) {
      ReadMatrix(s, record.c);
    } else if (id == kMATG) {
      ReadMatrix(s, record.g);
    } else if (id == kMATB) {
      ReadMatrix(s, record.b);
    } else if (id == kGRUP) {
      group.ReadBody(kGRUP, nullptr);
    }
    s.Seek(child.End());
  }
}

// The group vertices of the stored frame at the entry, as the renderer's
// blur positions of the frame after it.
void ReadPreviousVertices(CBakerStream& s, const BakeFrameEntry& previous, TVector<Vec3f>& values) {
  // The outer region is the whole file again, since the previous frame lies outside the one just
  // read.
  s.limit = s.GetSize();
  s.Seek(previous.offset);
  std::int32_t size = 0;
  std::uint32_t parent = 0;
  s.ReadI32(size);
  CBakeRegion frame(s, size);
  s.ReadU32(parent);
  if (parent != kHEAD || !FindChunk(s, kGRUP)) return Fail(s, kBakeCorrupted);
  s.ReadI32(size);
  CBakeRegion group(s, size);
  s.ReadU32(parent);
  // WriteGroup stores the vertices in full in every frame, so there is no reference to follow
  // here.
  if (parent != kFRAM || !FindChunk(s, kVERT)) return Fail(s, kBakeCorrupted);
  s.ReadI32(size);
  CBakeRegion vertices(s, size);
  s.ReadU32(parent);
  if (parent != kGRUP) return Fail(s, kBakeCorrupted);
  ReadPoints(s, values);
}

// The renderer's group for the stored frame, with the previous frame's
// vertices as blur positions when the host asks for blur.
std::int32_t AddRendererGroup(CBakerStream& s, const BakeIndex& index, std::int32_t at, ObjectMesh& mesh,
                              const HostGroupBlock& hostGroup) {
  // The host alone decides on blur, whatever the stored frame brought.
  mesh.groupBlock.flags = (mesh.groupBlock.flags & ~kGenerateBlur) | (hostGroup.flags & kGenerateBlur);
  HostGeometryFlagsBlock add{};
  add.group = hostGroup.group;
  add.flags = hostGroup.flags;
  if (!CallHost(kHost_ADDG, sizeof add, &add)) {
    const PlugInCallContext* call = PlugInShell_Current();
    return HostErrorToRunState(call ? call->lastError : 0);
  }
  // The first stored frame has none before it. Previous means the entry before it in the file:
  // with frames 10 and 12 stored, frame 12 takes its blur positions from 10.
  if (!(hostGroup.flags & kGenerateBlur) || at == 0) return 0;
  mesh.EnsureBlurMap();
  ReadPreviousVertices(s, index.frames.At(at - 1), mesh.GetAttributeMap(kMapBlur, 0).values);
  // The blur values have just been replaced and may differ in number, so the earlier index check
  // no longer covers them.
  if (s.error == 0 && !IndicesFit(mesh)) Fail(s, kBakeCorrupted);
  return s.error;
}

// L = P M3 inv(M0) inv(P Gf inv(Cf)) Gg inv(Cf) M0: the stored shape
// moved as the host has moved the object since it was stored.
void PlacementMatrix(const ObjectMesh& mesh, const FrameRecord& record, double* out) {
  // If nothing has moved, M0 equals Cf and M3 equals Gf: the first three factors then cancel
  // against inv(U), inv(Cf) cancels against M0, and Gg, the stored placement, is left.
  const ModelTransformState& state = ModelTransformState::Get();
  double invC[16], t[16], u[16], invU[16];
  InvertMatrix(invC, record.c);
  MultiplyMatrices(mesh.linkTransform, record.g, t);
  MultiplyMatrices(t, invC, u);
  InvertMatrix(invU, u);
  // Reuses t, whose first product is already taken up in u.
  MultiplyMatrices(mesh.linkTransform, state.matrix[3], t);
  MultiplyInPlace(t, state.inverse[0]);
  MultiplyInPlace(t, invU);
  MultiplyInPlace(t, mesh.groupBlock.placement);
  MultiplyInPlace(t, invC);
  MultiplyMatrices(t, state.matrix[0], out);
}

}  // namespace

std::int32_t ScanBakedFile(TW_Stream stream, BakeIndex& index, CBakeRefTable* table) {
  CBakerStream s(stream);
  return Scan(s, index, table);
}

std::int32_t GetBakedFrameRange(TW_Stream stream, std::int32_t& first, std::int32_t& last) {
  BakeIndex index;
  if (const std::int32_t e = ScanBakedFile(stream, index, nullptr); e != 0) return e;
  if (index.frames.Count() == 0) return kBakeNoFrames;
  first = index.frames.At(0).frame;
  // The last in file order, which is the highest number only if the frames were baked in rising
  // order. On failure both results stay as the caller set them.
  last = index.frames.At(index.frames.Count() - 1).frame;
  return 0;
}

std::int32_t WriteBakedFrame(TW_Stream stream, ObjectMesh& mesh) {
  CBakerStream s(stream);
  BakeIndex index;
  CBakeRefTable table;
  const ModelTransformState& state = ModelTransformState::Get();
  if (s.GetSize() > 0) Scan(s, index, &table);
  // Scan has set the limit to the file size, and an append past it would fail as a write outside
  // the region.
  s.limit = kBakeNoLimit;
  s.Seek(index.end);
  if (index.frames.Count() > 0) {
    // WriteGroup writes these three anew in each frame, so the table keeps only the parts that may
    // become references.
    for (std::uint32_t id : {kVERT, kMATG, kMATB}) RemoveEntry(table, id);
  } else {
    CBakeChunk head(s, kHEAD, 0);
    // Version, frame duration and flag, in the order Scan reads them.
    s.WriteI32(0x00010000);
    s.Write(&state.frameDuration, 8);
    s.WriteI32(1);
  }
  // Brings out any failure up to here before the mesh is touched, so that this early return has
  // nothing to undo.
  s.Flush();
  if (s.error != 0) return s.error;

  FrameRecord record;
  record.frame = state.frame;
  record.time = state.time;
  CopyMatrixRecord(record.c, state.matrix[0]);
  CopyMatrixRecord(record.g, state.matrix[3]);
  CopyMatrixRecord(record.b, state.matrix[5]);

  // The mesh goes to local space and back: a world matrix without an
  // inverse would flatten the live mesh, so the stored one stands then.
  const HostGroupBlock saved = mesh.groupBlock;
  double world[16], toLocal[16], toLocalDirection[16], direction[16];
  if (GetObjectTransform(mesh.groupBlock.group, world) && InvertMatrix(toLocal, world))
    CopyMatrixRecord(mesh.groupBlock.placement, world);
  else if (!InvertMatrix(toLocal, mesh.groupBlock.placement))
    SetIdentity(mesh.groupBlock.placement);
  CopyMatrixRecord(mesh.groupBlock.placementAgain, mesh.groupBlock.placement);
  CopyMatrixRecord(toLocalDirection, toLocal);
  CopyMatrixRecord(direction, mesh.groupBlock.placement);
  // Elements 12 to 14 hold the translation, which must not shift directions.
  for (int i = 12; i < 15; ++i) toLocalDirection[i] = direction[i] = 0;
  mesh.TransformMesh(toLocal, toLocalDirection, toLocal);
  WriteFrame(s, record, mesh, table);
  // Runs even if WriteFrame failed, so the live mesh does not stay in local space.
  mesh.TransformMesh(mesh.groupBlock.placement, direction, mesh.groupBlock.placement);
  mesh.groupBlock = saved;
  // Flushed here and not left to the destructor, whose failure could no longer reach the caller.
  s.Flush();
  return s.error;
}

std::int32_t ReadBakedFrame(TW_Stream stream, std::int32_t subdivisions, std::uint32_t requestedMaps,
                            const HostGroupBlock* hostGroup) {
  CBakerStream s(stream);
  BakeIndex index;
  index.mapMask = requestedMaps;
  CBakeRefTable firstGroup;
  if (const std::int32_t e = Scan(s, index, &firstGroup); e != 0) return e;
  if (index.frames.Count() == 0) return kBakeNoFrames;
  ModelTransformState& state = ModelTransformState::Get();
  // The search takes the first match, so a frame number stored twice is read from its earlier
  // entry.
  std::int32_t at = 0;
  while (at < index.frames.Count() && index.frames.At(at).frame != state.frame) ++at;
  if (at == index.frames.Count()) return kBakeFrameMissing;
  const BakeFrameEntry* entry = &index.frames.At(at);

  ObjectMesh mesh;
  FrameRecord record;
  s.limit = s.GetSize();
  GroupReader group{s, mesh, index.mapMask, firstGroup};
  ReadFrame(s, *entry, record, group);
  // Nothing has gone to the host or into the model state yet, so a corrupt frame ends here without
  // a trace.
  if (s.error == 0 && !IndicesFit(mesh)) Fail(s, kBakeCorrupted);
  if (s.error != 0) return s.error;
  if (hostGroup && GetHostKind() == kHostKindRenderer)
    if (const std::int32_t e = AddRendererGroup(s, index, at, mesh, *hostGroup); e != 0) return e;

  double saved[3][16], placed[3][16];
  // The matrices are state shared with other code. Between SetObjectMatrices(placed) and the
  // restoring call there must be no return, or the placement would stay in force.
  state.GetObjectMatrices(saved);
  PlacementMatrix(mesh, record, placed[2]);
  CopyMatrixRecord(placed[0], placed[2]);
  CopyMatrixRecord(placed[1], placed[2]);
  // The middle matrix is the one without translation; the other two keep it.
  for (int i = 12; i < 15; ++i) placed[1][i] = 0;
  state.SetObjectMatrices(placed);
  // Zero or less means no refinement. If a step fails, the mesh goes out as far as it has been
  // refined.
  for (std::int32_t i = 0; i < subdivisions; ++i)
    if (!LoopSubdivide(mesh)) break;
  mesh.ComputeVertexNormals();
  const std::int32_t result = mesh.WriteMeshToHost();
  // Restored whether or not the write succeeded; result already holds the host's answer.
  state.SetObjectMatrices(saved);
  return result;
}
