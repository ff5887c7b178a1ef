/*
 * Saves each display mesh as a short record of its model file, source ranges, number and revision,
 * and reads such records back. Writing numbers the list first, because those numbers are how
 * groups name their meshes. Reading takes geometry lists as well when the version matches; a mesh
 * left without usable geometry is marked for rebuilding. Links come in as numbers and become
 * pointers in two resolvers, one for the model files and one for the groups, once the records are
 * in.
 */
#include "animator/files/display_mesh_chunks.h"

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/files/chunk_body.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/mesh_payload_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_writer.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/group_element.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int32_t kMeshVersion = 1016;
// Thirteen words of four bytes: word0 and four triples, 1 + 4 * 3.
constexpr std::int32_t kRangesSize = 52;

void WriteU32(Strm_Stream& s, FourCC id, std::uint32_t v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, v);
}

MeshRangesRecord RangesOf(const GroupDisplayMesh* mesh) {
  MeshRangesRecord r;
  r.word0 = mesh->source.slotValue;
  for (int i = 0; i < 4; ++i) {
    const MeshSourceSlot& slot = mesh->source.slots[std::size_t(i)];
    r.triples[i][0] = std::int32_t(slot.id);
    r.triples[i][1] = std::int32_t(slot.position);
    r.triples[i][2] = std::int32_t(slot.size);
  }
  return r;
}

void ApplyRanges(GroupDisplayMesh* mesh, const MeshRangesRecord& r) {
  mesh->source.slotValue = r.word0;
  for (int i = 0; i < 4; ++i)
    mesh->source.slots[std::size_t(i)] = {FourCC(r.triples[i][0]), std::uint32_t(r.triples[i][1]),
                                          std::uint32_t(r.triples[i][2])};
}

// Leaves the mesh object itself alone: it stays in the list without parts, to be built again.
void Discard(GroupDisplayMesh* mesh) {
  MeshFreeParts(mesh);
  mesh->heldParts = 0;
  mesh->needsRebuild = true;
}

// The lists read must describe one mesh: the polygons name only vertices
// there are, and vertex normals are one per vertex.  A chunk read later can
// replace a list the ones before were checked against.
void CheckGeometryAgrees(const GroupDisplayMesh* mesh) {
  // With no vertex list the count is 0, so an index of 0 already fails the check below.
  const std::int32_t vertexCount = mesh->vertices ? mesh->vertices->Count() : 0;
  if (mesh->vertexNormals && mesh->vertexNormals->Count() != vertexCount) throw Atlas::Strm_FormatErrorX();
  if (!mesh->faceSet) return;
  const PolygonSet& set = *mesh->faceSet;
  for (std::int32_t p = 0; p < set.PolygonCount(); ++p)
    for (std::int32_t i = 0; i < set.VertexCountOf(p); ++i)
      if (set.IndicesOf(p)[i] >= vertexCount) throw Atlas::Strm_FormatErrorX();
}

}  // namespace

// Numbers start at 1 because the group resolver takes 0 and below as no mesh.
void NumberDisplayMeshes() {
  std::int32_t n = 0;
  for (GroupDisplayMesh* m = MeshListFirst(); m; m = static_cast<GroupDisplayMesh*>(m->next)) m->number = ++n;
}

void WriteDisplayMesh(Strm_Stream& s, GroupDisplayMesh* mesh) {
  // Geometry stays out of the project until its preference exists: the
  // mesh is rebuilt from its model file.
  FormScope form(s, MakeFourCC("dply"));
  WriteU32(s, MakeFourCC("vers"), kMeshVersion);
  WriteU32(s, MakeFourCC("pfrm"), 0);
  // Left out for a mesh without a model file, whose link then stays as the new mesh had it on
  // reading.
  if (mesh->source.modelFile) WriteU32(s, MakeFourCC("flst"), std::uint32_t(ModelFileNumber(mesh->source.modelFile)));
  WriteU32(s, MakeFourCC("dlst"), std::uint32_t(mesh->number));
  MeshRangesRecord ranges = RangesOf(mesh);
  ChunkWriteHeader(s, MakeFourCC("dfif"), kRangesSize);
  TransferMeshRanges(s, &ranges, kRangesSize, 1);
  WriteU32(s, MakeFourCC("rvsv"), std::uint32_t(mesh->revision));
  form.Complete();
}

void WriteDisplayMeshes(Strm_Stream& s) {
  if (!MeshListFirst()) return;
  NumberDisplayMeshes();
  FormScope form(s, MakeFourCC("dpll"));
  for (GroupDisplayMesh* m = MeshListFirst(); m; m = static_cast<GroupDisplayMesh*>(m->next)) {
    ProjectWriteStep();
    WriteDisplayMesh(s, m);
  }
  form.Complete();
}

// ReadDisplayMeshes links the mesh into the list before calling this. Whatever chunk fails, the
// mesh must end with its parts and heldParts in agreement, so a failed read goes through Discard
// before the exception passes on.
void ReadDisplayMesh(Strm_Stream& s, GroupDisplayMesh* mesh, std::uint32_t size) {
  std::int32_t version = kMeshVersion;
  std::int32_t pfrm = 0;
  try {
    WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
      switch (c.id) {
        case MakeFourCC("vers"): version = std::int32_t(Atlas::Strm_Read32(b)); return;
        case MakeFourCC("pfrm"): pfrm = std::int32_t(Atlas::Strm_Read32(b)); return;
        case MakeFourCC("flst"):
          // The number sits in the pointer field for now and must not be followed as an address;
          // the kResolveModelFileLinks step replaces it.
          mesh->source.modelFile = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b)));
          return;
        case MakeFourCC("dlst"): mesh->number = std::int32_t(Atlas::Strm_Read32(b)); return;
        case MakeFourCC("dfif"):
        case MakeFourCC("dfle"): {
          MeshRangesRecord ranges;
          TransferMeshRanges(b, &ranges, std::int32_t(c.size), 0);
          ApplyRanges(mesh, ranges);
          return;
        }
        case MakeFourCC("rvsv"): mesh->revision = std::int32_t(Atlas::Strm_Read32(b)); return;
        case MakeFourCC("rvsl"): mesh->revision = Atlas::Strm_Read32(b) == 1 ? 5 : 0; return;
        default: break;
      }
      // Guards the subtraction below: a size of 2 would wrap to 0xFFFFFFFE. A version that comes
      // after the geometry chunks is not seen here, only in the final check.
      if (version != kMeshVersion || c.size < 4) return;
      Atlas::Strm_Read32(b);  // the leading word
      const std::uint32_t left = c.size - 4;
      switch (c.id) {
        case MakeFourCC("cord"): mesh->vertices = ReadVertexList(b, left); return;
        case MakeFourCC("norm"): mesh->vertexNormals = ReadVertexList(b, left); return;
        case MakeFourCC("mapv"): UVListEntrySetList(mesh->textureVertices[0], ReadVertexList(b, left)); return;
        case MakeFourCC("edgn"): mesh->faceNormals = ReadVertexList(b, left); return;
        case MakeFourCC("poly"):
          // Given the count of vertices read so far, which is 0 when 'cord' has not come yet.
          mesh->faceSet = ReadPolygonList(b, left, mesh->vertices ? mesh->vertices->Count() : 0);
          return;
        default: return;
      }
    });
    CheckGeometryAgrees(mesh);
  } catch (...) {
    Discard(mesh);
    throw;
  }
  mesh->heldParts = 0;
  // Records from WriteDisplayMesh have no geometry, so they end here and the mesh is rebuilt.
  if (version != kMeshVersion || pfrm != 0 || !mesh->vertices || !mesh->faceSet) {
    Discard(mesh);
    return;
  }
  mesh->heldParts = kMeshHoldsVertices | kMeshHoldsFaceList | kMeshHoldsFaceSet;
  if (mesh->vertexNormals) mesh->heldParts |= kMeshHoldsVertexNormals;
  if (mesh->colours) mesh->heldParts |= kMeshHoldsColours;
  if (UVListMapList(mesh->textureVertices, 0)) mesh->heldParts |= kMeshHoldsTextureVertices;
  // Geometry that was read counts as built for the stored revision.
  mesh->builtRevision = mesh->revision;
}

void ReadDisplayMeshes(Strm_Stream& s, std::uint32_t size) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (!c.IsForm(MakeFourCC("dply"))) return;
    auto* mesh = new GroupDisplayMesh;
    GroupDisplayMesh* last = MeshListFirst();
    while (last && last->next) last = static_cast<GroupDisplayMesh*>(last->next);
    // Linked at the tail before its contents are read, so file order is kept and a throwing read
    // leaves the mesh owned by the list.
    MeshListAdd(last, mesh);
    ReadDisplayMesh(b, mesh, c.size);
  });
}

void DisplayMeshChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("dpll"), [](Strm_Stream& s) { WriteDisplayMeshes(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) { ReadDisplayMeshes(s, size); });
  ProjectResolvers_Register(kResolveModelFileLinks, [] {
    for (GroupDisplayMesh* m = MeshListFirst(); m; m = static_cast<GroupDisplayMesh*>(m->next)) {
      const std::int32_t n = StoredNumberOf(m->source.modelFile);
      // Numbers of 0 and below become a null link.
      m->source.modelFile = n > 0 ? ModelFileByNumber(n) : nullptr;
    }
  });
  ProjectResolvers_Register(kResolveGroupDisplayMeshes, [] {
    for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e)) {
      GroupElement* g = Group_Record(e);
      if (!g || g->dlst <= 0) continue;
      for (GroupDisplayMesh* m = MeshListFirst(); m; m = static_cast<GroupDisplayMesh*>(m->next))
        if (m->number == g->dlst) {
          g->mesh = m;
          // Counts each group that shares the mesh; two groups with the same number give a count
          // two higher.
          ++m->useCount;
          break;
        }
    }
  });
}
