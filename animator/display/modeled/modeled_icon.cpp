/*
 * Turns a chunked object file into a list of meshes and runs the display operations over them.
 * Loading descends from the file to FORM '3DFL', to FORM 'GRUP' and to the group's own chunks; an
 * exception on the way clears the groups and leaves as PModeledExceptionX. The base class works on
 * one mesh held in its own fields, so picking and measuring lend it each group's lists in turn and
 * take them back, while drawing and merging read the groups directly. Bounds are computed once,
 * after a load succeeds.
 */
#include "animator/display/modeled/modeled_icon.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>

#include "animator/display/drawing/engine_guards.h"
#include "animator/display/vertex/vertex_copy.h"
#include "animator/files/object_file_format.h"
#include "animator/groups/vertex_data_readers.h"
#include "animator/shell/app_setup.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

// The group's lists in the primitive's base fields for one operation; the
// fields are null again afterwards, whatever happens.
class Installed {
 public:
  // Ownership moves and nothing is copied: while the guard lives the group's four pointers are
  // null, so the operation has to read the base fields and not the group.
  Installed(DisplayPrimitive& p, ModeledGroup& g) : p_(p) {
    p.vertices.reset(g.vertices.release());
    p.vertexNormals.reset(g.vertexNormals.release());
    p.polygons.reset(g.polygons.release());
    p.edges.reset(g.edges.release());
    g_ = &g;
  }
  // Also runs on an early return or an exception, without which the group would lose its mesh for
  // good.
  ~Installed() {
    g_->vertices.reset(p_.vertices.release());
    g_->vertexNormals.reset(p_.vertexNormals.release());
    g_->polygons.reset(p_.polygons.release());
    g_->edges.reset(p_.edges.release());
  }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  DisplayPrimitive& p_;
  ModeledGroup* g_;
};

bool LitMode(std::uint32_t mode) { return (mode >= 4 && mode <= 9) || mode == 1001; }
bool FlatMode(std::uint32_t mode) {
  return (mode >= 1 && mode <= 3) || mode == 1000 || (mode >= 2000 && mode <= 2003);
}

}  // namespace

namespace {

// The record size of a coordinate or normal chunk; 0 for another id.
std::uint32_t RecordSize(Atlas::FourCC id) {
  // A record is three numbers: 4-byte floats make 12 bytes, 8-byte doubles 24 and 10-byte extended
  // values 30.
  if (id == FactIds::kCORD || id == FactIds::kNVRT) return 12;
  if (id == FactIds::kDCOR) return 24;
  if (id == FactIds::kXCOR) return 30;
  return 0;
}

// Every polygon names vertices the group holds (a coordinate chunk may come
// after the polygons were checked), and every coordinate is a number.
bool SoundGeometry(const VertexList* vertices, const PolygonSet* polygons) {
  // Without a vertex list the count is 0, so a polygon with even one index fails the check below.
  const std::int32_t count = vertices ? vertices->Count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    double v[4];
    vertices->Get(i, v);
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return false;
  }
  if (polygons)
    for (const auto& indices : polygons->indices)
      for (std::int32_t index : indices)
        if (index < 0 || index >= count) return false;
  return true;
}

}  // namespace

// Gathers the lists first and derives afterwards. The normals and edges are built from the polygon
// indices, so SoundGeometry has to pass before either is computed.
void ModeledGroup::Read(Atlas::Strm_Stream& s, std::uint32_t size) {
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    const std::uint32_t end = s.GetPosition() + c.size;  // within the file: NextFactChunk checked
    // The polygon readers check against the vertices read so far. If the polygons come first this
    // is 0, and the file is refused even when enough coordinates follow.
    const std::uint32_t count = vertices ? std::uint32_t(vertices->Count()) : 0;
    // A cut record is a damaged file, not a shorter list.
    const std::uint32_t record = RecordSize(c.id);
    // Two extended points take 60 bytes; cut to 56 they leave a remainder of 26, and the file is
    // refused.
    if (!c.IsForm() && record && c.size % record != 0) throw InvalidFactFile();
    if (c.IsForm()) {
      // skipped below
    } else if (c.id == FactIds::kCORD) {
      vertices = VertexListFromBlock(s, c.size);
    } else if (c.id == FactIds::kDCOR) {
      vertices = DoubleVertexListFromBlock(s, c.size);
    } else if (c.id == FactIds::kXCOR) {
      vertices = ExtendedVertexListFromBlock(s, c.size);
    } else if (c.id == FactIds::kNVRT) {
      vertexNormals = NormalListFromBlock(s, c.size);
    } else if (c.id == FactIds::kELEM) {
      polygons = PolygonSetFromElemChunk(s, c.size, count, -1);
    } else if (c.id == FactIds::kSURF) {
      polygons = PolygonSetFromSurfChunk(s, c.size, count);
    }
    // Every reader leaves the stream at the chunk's end, whatever it used.
    s.SetPosition(end);
  }
  // Needed although the readers check too: with eight points, a face on indices 4 to 7 and then a
  // second chunk of two points, the face passed when it was read but names nothing now.
  if (!SoundGeometry(vertices.get(), polygons.get())) throw InvalidFactFile();
  // Normals that do not match the vertices cannot orient the polygons.
  if (vertexNormals && (!vertices || vertexNormals->Count() != vertices->Count())) vertexNormals.reset();
  // A mismatched list is already dropped here, so the last argument is either null or holds one
  // normal for each vertex.
  if (polygons && vertices) polygons->ComputeNormals(*vertices, vertexNormals.get());
  if (polygons) edges = PolygonSetBuildEdges(*polygons);
}

Atlas::FS_Locator IconModelFile(const char* name) {
  Atlas::FS_Locator folder, file;
  Atlas::FS_ResolveFolder(kIconModelFolder, folder);
  if (!folder.IsEmpty()) {
    Atlas::FS_Locator leaf;
    leaf.Append(name);
    Atlas::FS_Locator::Combine(folder, leaf, file);
    // Only the per-user path is tested for existence. The path beside the program is returned
    // unchecked, so a missing model shows up when the file is opened.
    if (Atlas::FS_FileExists(file)) return file;
  }
  // The shipped models, in the folder of the same name beside the program.
  FWDynamicString folderName;
  GetIndStringToFWString(folderName, kFolderNameList, 6);
  Atlas::FS_Locator program, relative;
  Atlas::FS_ResolveFolder(Atlas::kFolderProgram, program);
  relative.Append(folderName);
  relative.Append(name);
  Atlas::FS_Locator::Combine(program, relative, file);
  return file;
}

DisplayPModeled::DisplayPModeled(const char* name, bool screenSized_) : DisplayPModeled(name, 0, screenSized_) {}

DisplayPModeled::DisplayPModeled(const char* name, std::uint32_t drawMode_, bool screenSized_)
    : DisplayPrimitive(drawMode_, screenSized_) {
  // The lookup is handed over as a function so that it runs inside the try block of LoadOrThrow;
  // called here directly, its exceptions would escape unconverted.
  LoadOrThrow([&] { return IconModelFile(name); });
}

DisplayPModeled::DisplayPModeled(const Atlas::FS_Locator& file, std::uint32_t drawMode_, bool screenSized_)
    : DisplayPrimitive(drawMode_, screenSized_) {
  LoadOrThrow([&] { return file; });
}

void DisplayPModeled::LoadOrThrow(const std::function<Atlas::FS_Locator()>& locate) {
  try {
    Load(locate());
  } catch (...) {
    // Whatever was read goes with the groups; the caller gets no primitive.
    groups.clear();
    throw PModeledExceptionX();
  }
  // The default size of 3 gives 30, set whether or not the primitive is screen sized.
  screenSize = 10 * size;
  ComputeBounds();
}

void DisplayPModeled::Load(const Atlas::FS_Locator& file) {
  Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
  // Capped rather than cast, since a plain cast of a file of 4 GB plus 10 bytes would leave 10.
  std::uint32_t left = std::uint32_t(std::min<std::uint64_t>(s.GetSize(), UINT32_MAX));
  FactChunk c;
  bool model = false;
  while (NextFactChunk(s, left, c)) {
    // The form alone makes a model: one without groups loads as empty, and a second such form adds
    // its groups to the same list.
    if (c.IsForm() && c.formType == FactIds::k3DFL) {
      ReadModel(s, c.size);
      model = true;
    } else {
      Atlas::StreamSkip(s, std::int32_t(c.size));
    }
  }
  // An empty or foreign file (a copy cut short) is no model, not an empty one.
  if (!model) throw InvalidFactFile();
}

void DisplayPModeled::ReadModel(Atlas::Strm_Stream& s, std::uint32_t left) {
  FactChunk c;
  while (NextFactChunk(s, left, c)) {
    if (c.IsForm() && c.formType == FactIds::kGRUP) {
      auto group = std::make_unique<ModeledGroup>();
      // The group joins the list only once it has been read whole; if Read throws, the local
      // pointer frees it.
      group->Read(s, c.size);
      groups.push_back(std::move(group));
    } else {
      Atlas::StreamSkip(s, std::int32_t(c.size));
    }
  }
}

void DisplayPModeled::ComputeBounds() {
  bool any = false;
  for (const auto& g : groups) {
    if (!g->vertices || g->vertices->Count() == 0) continue;
    float lo[3], hi[3];
    PrimitiveBounds(g->vertices.get(), lo, hi);
    for (int k = 0; k < 3; ++k) {
      // The first group with vertices sets the box instead of being compared with what the fields
      // held. A lone group from x 5 to 6 thus gives 5 to 6, and one from 0 to 1 before it gives 0
      // to 6.
      boundsMin[k] = any ? std::min(boundsMin[k], lo[k]) : lo[k];
      boundsMax[k] = any ? std::max(boundsMax[k], hi[k]) : hi[k];
    }
    any = true;
  }
}

void DisplayPModeled::SetSize(double s) {
  size = float(s);
  screenSize = 10 * size;
}

template <class Op>
bool DisplayPModeled::EachGroup(Op op) {
  for (auto& g : groups) {
    // Local to the loop body, so one group's lists are back before the next group's are lent, and
    // also when op ends the walk by returning true.
    Installed installed(*this, *g);
    if (op()) return true;
  }
  return false;
}

bool DisplayPModeled::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                           const std::uint8_t colour[4]) {
  // No transform means nothing to draw, which counts as success.
  if (!transform) return true;
  Engine3D::TriD_Engine* engine = drawer->engine;
  Engine3D::Fcolor c;
  // Bytes 1 to 3 are scaled from 0..255 to 0..1; byte 0 is not used and the fourth component is
  // fixed at 1.
  c.Set(colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f, 1.0f);
  // A copy, because ApplyScreenSize changes the matrix and the caller's is const.
  Atlas::Matrix4 m = *transform;
  ApplyScreenSize(*view, &m);
  // A mode in neither set, such as 10, leaves material, colour and matrix as the engine had them,
  // and the groups are still drawn.
  if (FlatMode(drawMode)) {
    engine->SetMaterialEnabled(false);
    engine->SetColor(c);
    engine->SetModelMatrix(MatrixToEngine(m), 0);
  } else if (LitMode(drawMode)) {
    engine->SetMaterialEnabled(true);
    engine->SetMaterial(Engine3D::TriD_MaterialRecord(c));
    engine->SetColor(c);
    engine->SetModelMatrix(MatrixToEngine(m), 1);
  }
  CullModeGuard cull(engine);
  engine->SetCullMode(0);
  for (auto& g : groups) {
    drawer->Reset();
    // The drawer is lent plain pointers; the group goes on owning the lists.
    drawer->edges = g->edges.get();
    drawer->vertices = g->vertices.get();
    drawer->normals = g->vertexNormals.get();
    drawer->polygons = g->polygons.get();
    if (!g->vertices || !g->polygons) continue;  // nothing to draw
    if (!drawer->Draw(std::int32_t(drawMode))) return false;
  }
  return true;
}

bool DisplayPModeled::IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                     const FWRect& rect) {
  return EachGroup([&] { return polygons && vertices && DisplayPrimitive::IntersectsRect(view, drawer, transform, rect); });
}

std::int32_t DisplayPModeled::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                           const FWPoint& point) {
  // EachGroup returns only a bool, so the hit number travels out through this captured variable.
  // Groups after the first hit are not tested.
  std::int32_t hit = 0;
  EachGroup([&] {
    if (polygons && vertices) hit = DisplayPrimitive::HitTestPoint(view, drawer, transform, point);
    return hit != 0;
  });
  return hit;
}

void DisplayPModeled::AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent) {
  EachGroup([&] {
    DisplayPrimitive::AddToExtent(view, unused, transform, extent);
    // False keeps the walk going, so that every group adds to the extent.
    return false;
  });
}

bool DisplayPModeled::CopyMesh(std::unique_ptr<VertexList>* verticesOut, std::unique_ptr<PolygonSet>* polygonsOut) {
  auto list = std::make_unique<CVertexListVec<Fxyzw>>();
  auto set = std::make_unique<PolygonSet>();
  for (const auto& g : groups) {
    if (!g->vertices || !g->polygons) continue;
    // The vertices already merged become the offset of this group's indices: after a group of
    // eight, index 0 turns into 8 and 3 into 11.
    const std::int32_t base = list->Count();
    list->Resize(base + g->vertices->Count());
    CopyVertexRange(g->vertices.get(), 0, list.get(), base, g->vertices->Count(), nullptr);
    // Renumbering works on a copy, as the group's own polygons must keep matching its own
    // vertices.
    PolygonSet moved = *g->polygons;
    for (auto& indices : moved.indices)
      for (std::int32_t& index : indices) index += base;
    PolygonSetAppend(set.get(), &moved);
  }
  set->Compact();
  list->Compact();
  *verticesOut = std::move(list);
  *polygonsOut = std::move(set);
  return true;
}
