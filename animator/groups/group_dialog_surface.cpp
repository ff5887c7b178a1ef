// The group dialog's NURBS controls: the tessellator its method picks, and
// the test surface of check box 48, a torus of radius 100 round the z axis
// with a tube of radius 40, and the undo record of surface data it frees.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/surface/nurbs_surface.h"
#include "animator/display/surface/nurbs_tessellators.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/groups/group_dialog.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_setting_fields.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_services.h"

namespace {

// Nine control points close a circle of four quadratic quarter arcs: two points per arc, and the
// last repeats the first.
constexpr int kNet = 9;

// Rows i run round the tube (a and b), columns j round the z axis (c and s). Point (0, 0) has a =
// -1, so r = 60 and it lies at (0, 60, 0) with weight 1. Point (1, 1) is a corner in both
// directions: (-60, 60, 40) with weight 0.5.
std::unique_ptr<NURBSurfaceData> TestTorus() {
  static const double c[kNet] = {0, -1, -1, -1, 0, 1, 1, 1, 0};
  static const double s[kNet] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
  static const double a[kNet] = {-1, -1, 0, 1, 1, 1, 0, -1, -1};
  static const double b[kNet] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  // Nine points of degree 2 need 9 + 2 + 1 = 12 knots. The doubled inner knots are where one
  // quarter arc ends and the next begins.
  static const double knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  // Odd points are the corners of the square round the circle. The cosine of 45 degrees as their
  // weight makes each quarter an exact arc and not a parabola.
  auto weight = [](int i) { return i % 2 ? std::sqrt(2.0) * 0.5 : 1.0; };
  auto patch = std::make_unique<NURBSPatch>();
  patch->Setup(2, 2, kNet, 2, 2, kNet);
  patch->knotsU.assign(knots, knots + 12);
  patch->knotsV.assign(knots, knots + 12);
  auto points = std::make_unique<CVertexListVec<Fxyzw>>(kNet * kNet);
  for (int i = 0; i < kNet; ++i)
    for (int j = 0; j < kNet; ++j) {
      const double r = 100 + 40 * a[i];
      const double p[4] = {c[j] * r, s[j] * r, 40 * b[i], weight(i) * weight(j)};
      points->Set(i * kNet + j, p);
    }
  auto surface = std::make_unique<NURBSurfaceData>();
  surface->Clear();
  surface->AddPatch(std::move(patch), std::move(points));
  return surface;
}


// The undo record of surface data: patches, control points and trim loops
// in the program's own memory layout (it never leaves the undo ring).  The
// tessellation is not kept: the group's method makes it again.
class SurfaceWriter {
 public:
  // Copies the raw bytes of v, so T must be a plain value without pointers or members that own
  // memory.
  template <class T>
  void Put(T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
  // A null list is written as a count of 0 and therefore comes back as an empty list, not as null.
  // Each point takes four doubles whatever the list's own format, and SurfaceReader makes a list
  // of Fxyzw points from them.
  void Points(const VertexList* list) {
    const std::int32_t n = list ? list->Count() : 0;
    Put(n);
    for (std::int32_t i = 0; i < n; ++i) {
      double p[4] = {0, 0, 0, 1};
      list->Get(i, p);
      for (double v : p) Put(v);
    }
  }
  template <class T>
  void Values(const std::vector<T>& values) {
    Put(std::int32_t(values.size()));
    for (T v : values) Put(v);
  }
  std::vector<std::uint8_t> bytes;
};

// Reads what SurfaceWriter wrote; every count is checked against the bytes
// left before anything of that size is made.
class SurfaceReader {
 public:
  // Only a reference is kept, so the bytes must outlive the reader.
  explicit SurfaceReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  template <class T>
  bool Take(T* v) {
    // at_ never passes the end, so the subtraction cannot wrap round. A failed Take moves nothing.
    if (bytes_.size() - at_ < sizeof(T)) return false;
    std::memcpy(v, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  // each is the least number of bytes one element can take. With 100 bytes left after the count
  // and each = 32, a count of 3 passes and 4 fails. The bytes left are measured after Take has
  // stepped over the count, and dividing them avoids a product that could overflow.
  bool Count(std::int32_t* n, std::size_t each) {
    return Take(n) && *n >= 0 && std::size_t(*n) <= (bytes_.size() - at_) / each;
  }
  template <class T>
  bool Values(std::vector<T>* values) {
    std::int32_t n = 0;
    if (!Count(&n, sizeof(T))) return false;
    values->resize(std::size_t(n));
    for (T& v : *values)
      if (!Take(&v)) return false;
    return true;
  }
  // The caller's list is replaced only once every point has been read.
  bool Points(std::unique_ptr<VertexList>* list) {
    std::int32_t n = 0;
    if (!Count(&n, 4 * sizeof(double))) return false;
    auto points = std::make_unique<CVertexListVec<Fxyzw>>(n);
    for (std::int32_t i = 0; i < n; ++i) {
      double p[4];
      for (double& v : p)
        if (!Take(&v)) return false;
      points->Set(i, p);
    }
    *list = std::move(points);
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

// The order of the fields here is the format: SurfaceFromRecord must read the same fields with the
// same types in the same order, so change both together.
std::vector<std::uint8_t> SurfaceRecord(const NURBSurfaceData& surface) {
  SurfaceWriter w;
  w.Put(std::int32_t(surface.patches.size()));
  for (const auto& patch : surface.patches) {
    // A null patch is written as a default one, which keeps the number and order of the patches;
    // it comes back as an object.
    const NURBSPatch empty;
    const NURBSPatch& p = patch ? *patch : empty;
    for (std::int32_t v : {p.tag1, p.tag2, p.degreeU, p.degreeV, p.knotCountU, p.knotCountV, p.countU, p.countV})
      w.Put(v);
    w.Values(p.knotsU);
    w.Values(p.knotsV);
    w.Values(p.grid);
  }
  w.Points(surface.controlPoints.get());
  w.Put(std::int32_t(surface.trimLoops.size()));
  for (const auto& loop : surface.trimLoops) {
    const std::int32_t curves = loop ? std::int32_t(loop->curves.size()) : 0;
    w.Put(curves);
    for (std::int32_t c = 0; c < curves; ++c) {
      const NURBSCurve empty;
      const NURBSCurve& curve = loop->curves[std::size_t(c)] ? *loop->curves[std::size_t(c)] : empty;
      for (std::int32_t v : {curve.tag, curve.degree, curve.knotCount, curve.count}) w.Put(v);
      w.Values(curve.knots);
      w.Values(curve.indices);
    }
    w.Points(loop ? loop->controlPoints.get() : nullptr);
  }
  // bytes is a member, so without the move the return would copy the whole record.
  return std::move(w.bytes);
}

// Gives null as soon as a read fails; what was built so far is freed with the local pointers.
std::unique_ptr<NURBSurfaceData> SurfaceFromRecord(const std::vector<std::uint8_t>& bytes) {
  SurfaceReader r(bytes);
  auto surface = std::make_unique<NURBSurfaceData>();
  // A lower bound for one patch: its eight integers take 32 bytes, and the counts of its three
  // arrays follow. It only limits the patch count, as each later read checks its own length.
  constexpr std::size_t kPatchHead = 8 * sizeof(std::int32_t);
  std::int32_t patches = 0;
  if (!r.Count(&patches, kPatchHead)) return nullptr;
  for (std::int32_t i = 0; i < patches; ++i) {
    auto p = std::make_unique<NURBSPatch>();
    for (std::int32_t* v : {&p->tag1, &p->tag2, &p->degreeU, &p->degreeV, &p->knotCountU, &p->knotCountV,
                            &p->countU, &p->countV})
      if (!r.Take(v)) return nullptr;
    if (!r.Values(&p->knotsU) || !r.Values(&p->knotsV) || !r.Values(&p->grid)) return nullptr;
    surface->patches.push_back(std::move(p));
  }
  if (!r.Points(&surface->controlPoints)) return nullptr;
  std::int32_t loops = 0;
  if (!r.Count(&loops, sizeof(std::int32_t))) return nullptr;
  for (std::int32_t i = 0; i < loops; ++i) {
    auto loop = std::make_unique<TrimLoop>();
    std::int32_t curves = 0;
    if (!r.Count(&curves, 4 * sizeof(std::int32_t))) return nullptr;
    for (std::int32_t c = 0; c < curves; ++c) {
      auto curve = std::make_unique<NURBSCurve>();
      for (std::int32_t* v : {&curve->tag, &curve->degree, &curve->knotCount, &curve->count})
        if (!r.Take(v)) return nullptr;
      if (!r.Values(&curve->knots) || !r.Values(&curve->indices)) return nullptr;
      loop->curves.push_back(std::move(curve));
    }
    if (!r.Points(&loop->controlPoints)) return nullptr;
    surface->trimLoops.push_back(std::move(loop));
  }
  // Bytes left over mean that the record and this reader disagree on the format, so the result is
  // dropped.
  return r.AtEnd() ? std::move(surface) : nullptr;
}

void PostSurfaceChange() {
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeRebuildDialogs, ChangeNumber(5), 0x7fffff00);
}

}  // namespace

// Tessellates nothing itself: it leaves the chosen tessellator in pendingTessellator, in place of
// one still waiting there. An unknown mode, or a uniform one with a division below 1, returns
// early, so the earlier one stays and no change is posted.
void GroupRetessellate(Element* group) {
  GroupElement* g = Group_Record(group);
  NURBSurfaceData* surface = g ? MeshGetSurface(g->mesh) : nullptr;
  if (!surface) return;
  std::unique_ptr<NURBTesselator> next;
  switch (g->tessellationMode) {
    case 1: next = std::make_unique<NURBTesselateControl>(); break;
    case 2:
      if (g->tessellationU < 1 || g->tessellationV < 1) return;
      next = std::make_unique<NURBTesselateUniform>(g->tessellationU, g->tessellationV);
      break;
    case 3: next = std::make_unique<NURBTesselateTrimmed>(g->tolerances[0], g->tolerances[1], g->tolerances[2]); break;
    default: return;
  }
  surface->pendingTessellator = std::move(next);
  PostSurfaceChange();
}

// True only when the state changed: switching on fails if the mesh already has an override
// surface, switching off if it has none.
bool GroupDialogTestSurface(Element* group, bool on) {
  GroupElement* g = Group_Record(group);
  if (!g || !g->mesh) return false;
  if (on) {
    if (g->mesh->overrideCopy) return false;
    // Set before GroupRetessellate, which looks up the mesh's surface and does nothing without
    // one.
    g->mesh->overrideCopy = TestTorus();
    GroupRetessellate(g);
  } else {
    if (!g->mesh->overrideCopy) return false;
    // The mesh may be other groups' too: the data goes into the undo step
    // before it is freed, so an Undo gives it back to all of them.
    if (UndoServices* undo = Undo::Get()) {
      SceneUndoStep step;
      const std::vector<std::uint8_t> record = SurfaceRecord(*g->mesh->overrideCopy);
      undo->Undo_RecordObject(g, kGroupFieldSurface, std::int32_t(record.size()), record.data());
    }
    g->mesh->overrideCopy->Free();
    g->mesh->overrideCopy.reset();
  }
  // Needed even after GroupRetessellate, which posts nothing when it returns early; the switch-off
  // branch does not call it at all.
  PostSurfaceChange();
  return true;
}

// The counterpart of the record made when the test surface is switched off. The bytes are read in
// full before the mesh is touched, so a bad record leaves its present surface in place.
bool GroupRestoreSurfaceRecord(Element* group, const std::vector<std::uint8_t>& bytes) {
  GroupElement* g = Group_Record(group);
  if (!g || !g->mesh) return false;
  std::unique_ptr<NURBSurfaceData> surface = SurfaceFromRecord(bytes);
  if (!surface) return false;
  if (g->mesh->overrideCopy) g->mesh->overrideCopy->Free();
  g->mesh->overrideCopy = std::move(surface);
  // The record holds no tessellation, so the group's current method has to be queued again.
  GroupRetessellate(g);
  PostSurfaceChange();
  return true;
}
