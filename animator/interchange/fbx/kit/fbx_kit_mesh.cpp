/*
 * Builds polygon meshes from a model's file data or from a tessellated surface, and answers
 * queries on them from flat arrays. corners_ lists the point indices of all polygons in a row,
 * starts_ marks where each polygon begins, and uvIndex_ runs parallel to corners_. Triangulate
 * therefore has to rewrite these and the layers together. The converter at the end either splits a
 * node's existing mesh or gives a surface node a new one. Shapes and links still refer to the
 * reader's data, which must outlive the mesh.
 */
#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"

#include <cmath>

namespace Atlas {

namespace {

int MappingOf(const std::string& m) {
  if (m == "ByControlPoint" || m == "ByVertice" || m == "ByVertex") return kFbxMapByControlPoint;
  if (m == "ByPolygonVertex") return kFbxMapByPolygonVertex;
  if (m == "ByPolygon") return kFbxMapByPolygon;
  if (m == "AllSame") return kFbxMapAllSame;
  return kFbxMapNone;
}

// Any other text, empty included, counts as direct, and the index list is then not consulted for
// texture coordinates.
int ReferenceOf(const std::string& r) {
  if (r == "Index") return kFbxIndex;
  if (r == "IndexToDirect") return kFbxIndexToDirect;
  return kFbxDirect;
}

KFbxVector4 Colour(const FbxVector3& c, double alpha) { return {c[0], c[1], c[2], alpha}; }

}  // namespace

KFbxMesh::KFbxMesh(const KFbxNode& node, const std::map<const FbxModel*, KFbxNode*>& nodes) : node_(node) {
  const FbxModel& model = node.Model();
  for (const FbxMaterial* m : model.materials)
    materials_.push_back({m->name, Colour(m->ambient, 1), Colour(m->diffuse, 1), Colour(m->specular, 1),
                          Colour(m->emissive, 1), m->opacity, m->shininess, m->reflectivity});
  if (!model.mesh) {
    // GetPolygonCount is the size of starts_ less one, so a lone 0 is what makes an empty mesh
    // report 0 polygons and not -1.
    starts_.push_back(0);
    return;
  }
  const FbxMesh& mesh = *model.mesh;
  // Coordinates come as flat triples; an incomplete triple at the end is dropped.
  for (std::size_t i = 0; i + 2 < mesh.points.size(); i += 3)
    points_.push_back({mesh.points[i], mesh.points[i + 1], mesh.points[i + 2], 1});
  corners_.assign(mesh.corners.begin(), mesh.corners.end());
  starts_.assign(mesh.polygonStarts.begin(), mesh.polygonStarts.end());
  if (starts_.empty()) starts_.push_back(0);
  // The reader checked every index against its array.
  for (std::size_t i = 0; i + 1 < mesh.uv.values.size(); i += 2) uv_.push_back({mesh.uv.values[i], mesh.uv.values[i + 1]});
  if (mesh.uv.present) {
    uvMapping_ = MappingOf(mesh.uv.mapping);
    const bool indexed = ReferenceOf(mesh.uv.reference) != kFbxDirect;
    for (std::size_t c = 0; c < corners_.size(); ++c) {
      // Finds the slot of this corner's value. For corner 5 naming point 2, mapping by control
      // point gives slot 2, otherwise slot 5. Indexed coordinates then read indices[slot], or -1
      // past the end; direct ones use the slot itself.
      const std::size_t at = uvMapping_ == kFbxMapByControlPoint ? static_cast<std::size_t>(corners_[c]) : c;
      uvIndex_.push_back(indexed ? (at < mesh.uv.indices.size() ? static_cast<int>(mesh.uv.indices[at]) : -1)
                                 : static_cast<int>(at));
    }
  }
  if (mesh.normals.present) {
    hasNormals_ = true;
    normals_.mappingMode = MappingOf(mesh.normals.mapping);
    normals_.referenceMode = ReferenceOf(mesh.normals.reference);
    for (std::size_t i = 0; i + 2 < mesh.normals.values.size(); i += 3)
      normals_.direct.push_back({mesh.normals.values[i], mesh.normals.values[i + 1], mesh.normals.values[i + 2], 0});
    for (const std::int64_t i : mesh.normals.indices) normals_.index.push_back(static_cast<int>(i));
  }
  if (mesh.materials.present) {
    hasMaterials_ = true;
    materialLayer_.mappingMode = MappingOf(mesh.materials.mapping);
    materialLayer_.referenceMode = ReferenceOf(mesh.materials.reference);
    for (const std::int64_t i : mesh.materials.indices) materialLayer_.index.push_back(static_cast<int>(i));
  }
  // Stores addresses inside the reader's mesh and copies nothing.
  for (const FbxShape& s : mesh.shapes) shapes_.push_back(&s);
  for (const FbxCluster& c : mesh.clusters) {
    // A cluster without a bone, or with one that has no node, still gets a link, whose GetLink is
    // null.
    const auto bone = c.bone ? nodes.find(c.bone) : nodes.end();
    links_.emplace_back(c, bone == nodes.end() ? nullptr : bone->second);
  }
}

KFbxMesh::KFbxMesh(const KFbxNode& node, KFbxTessellation t) : node_(node) {
  for (const FbxMaterial* m : node.Model().materials)
    materials_.push_back({m->name, Colour(m->ambient, 1), Colour(m->diffuse, 1), Colour(m->specular, 1),
                          Colour(m->emissive, 1), m->opacity, m->shininess, m->reflectivity});
  points_ = std::move(t.points);
  starts_.push_back(0);
  // Counted after the move, since the points now belong to the mesh and t.points can no longer be
  // relied on.
  const int count = GetControlPointsCount();
  for (const std::vector<int>& polygon : t.polygons) {
    // One bad index drops the whole polygon, and so does having no corners. starts_ gains an entry
    // only for a kept polygon, so no gap arises.
    bool inside = !polygon.empty();
    for (const int i : polygon) inside = inside && i >= 0 && i < count;
    if (!inside) continue;
    corners_.insert(corners_.end(), polygon.begin(), polygon.end());
    starts_.push_back(static_cast<int>(corners_.size()));
  }
  // With a count that does not match the points, the mesh goes without texture coordinates.
  // Otherwise there is one pair per point, so a corner's coordinate index equals its point index.
  if (t.uv.size() == points_.size()) {
    uv_ = std::move(t.uv);
    uvMapping_ = kFbxMapByControlPoint;
    uvIndex_ = corners_;
  }
  if (!materials_.empty()) {
    hasMaterials_ = true;
    // The single index 0 picks the first entry of materials_ for the whole mesh; the direct list
    // stays empty.
    materialLayer_ = {kFbxMapAllSame, kFbxIndexToDirect, {}, {0}};
  }
}

// With starts_ of 0, 4, 7, polygon 1 has 7 - 4 = 3 corners, and its corner 2 is corners_[6].
int KFbxMesh::GetPolygonSize(int p) const {
  return p >= 0 && p < GetPolygonCount() ? starts_[p + 1] - starts_[p] : -1;
}

// A bad p needs no check of its own: its size is -1, which no corner from 0 up is below.
int KFbxMesh::GetPolygonVertex(int p, int corner) const {
  return corner >= 0 && corner < GetPolygonSize(p) ? corners_[starts_[p] + corner] : -1;
}

int KFbxMesh::GetTextureUVIndex(int p, int corner) const {
  if (corner < 0 || corner >= GetPolygonSize(p)) return -1;
  const std::size_t c = static_cast<std::size_t>(starts_[p] + corner);
  return c < uvIndex_.size() ? uvIndex_[c] : -1;
}

const KFbxLayerElement* KFbxMesh::GetLayer(int type) const {
  if (type == kFbxLayerNormals) return hasNormals_ ? &normals_ : nullptr;
  if (type == kFbxLayerMaterials) return hasMaterials_ ? &materialLayer_ : nullptr;
  return nullptr;
}

// Each polygon's normal is added at its full length, twice the polygon's area, so large polygons
// weigh more in the sum. A counter-clockwise unit square in the XY plane adds (0, 0, 2).
void KFbxMesh::ComputeVertexNormals(bool clockwise) {
  std::vector<KFbxVector4> sums(points_.size(), KFbxVector4{0, 0, 0, 0});
  for (int p = 0; p < GetPolygonCount(); ++p) {
    // Newell's normal: right for any planar polygon, and zero for a
    // degenerate one, which then adds nothing.
    double n[3] = {0, 0, 0};
    const int size = GetPolygonSize(p);
    for (int c = 0; c < size; ++c) {
      const KFbxVector4& a = points_[GetPolygonVertex(p, c)];
      // The remainder pairs the last corner with the first, closing the outline.
      const KFbxVector4& b = points_[GetPolygonVertex(p, (c + 1) % size)];
      n[0] += (a[1] - b[1]) * (a[2] + b[2]);
      n[1] += (a[2] - b[2]) * (a[0] + b[0]);
      n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double sign = clockwise ? -1.0 : 1.0;
    for (int c = 0; c < size; ++c)
      for (int k = 0; k < 3; ++k) sums[GetPolygonVertex(p, c)][k] += sign * n[k];
  }
  for (KFbxVector4& s : sums) {
    const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // A zero sum is left alone, as dividing by its length would give NaN.
    if (length > 0)
      for (int k = 0; k < 3; ++k) s[k] /= length;
  }
  hasNormals_ = true;
  // The new layer is by control point, so a later Triangulate leaves it unchanged.
  normals_ = {kFbxMapByControlPoint, kFbxDirect, std::move(sums), {}};
}

// Offsets are relative and added to a copy of the base points; points the shape does not list stay
// put. Entry i owns offsets 3i to 3i + 2, so entry 2 reads 6, 7 and 8. A shape number out of range
// returns the base points.
std::vector<KFbxVector4> KFbxMesh::GetShapeControlPoints(int shape) const {
  std::vector<KFbxVector4> out = points_;
  if (shape < 0 || shape >= GetShapeCount()) return out;
  const FbxShape& s = *shapes_[shape];
  for (std::size_t i = 0; i < s.indexes.size(); ++i)
    for (int k = 0; k < 3; ++k) out[static_cast<std::size_t>(s.indexes[i])][k] += s.offsets[3 * i + k];
  return out;
}

// Unlike GetShapeControlPoints, a bad number throws std::out_of_range here. The curve is found by
// the shape's name, so shapes of one name share a curve.
const KFCurve& KFbxMesh::GetShapeDeformCurve(int shape) const {
  return node_.GetCurve("Deform", shapes_.at(static_cast<std::size_t>(shape))->name);
}

// A polygon of n corners becomes n - 2 triangles around its corner 0. A quad whose corners start
// at 4 gives old corners 4, 5, 6 and 4, 6, 7, and its number goes into polygonOf twice.
void KFbxMesh::Triangulate() {
  std::vector<int> corners, starts{0}, uvIndex, from;  // from: the old corner of each new one
  std::vector<int> polygonOf;
  for (int p = 0; p < GetPolygonCount(); ++p) {
    const int size = GetPolygonSize(p);
    const int first = starts_[p];
    auto add = [&](int c) {
      from.push_back(first + c);
      corners.push_back(corners_[first + c]);
    };
    // Triangles and anything smaller are copied as they are, but still recorded in polygonOf,
    // which needs one entry per new polygon.
    if (size <= 3) {
      for (int c = 0; c < size; ++c) add(c);
      starts.push_back(static_cast<int>(corners.size()));
      polygonOf.push_back(p);
      continue;
    }
    for (int c = 1; c + 1 < size; ++c) {
      add(0);
      add(c);
      add(c + 1);
      starts.push_back(static_cast<int>(corners.size()));
      polygonOf.push_back(p);
    }
  }
  for (const int f : from) uvIndex.push_back(static_cast<std::size_t>(f) < uvIndex_.size() ? uvIndex_[f] : -1);
  // Values by corner follow from and values by polygon follow polygonOf. Layers by control point
  // or all the same do not depend on the split and are left alone.
  auto remap = [&](KFbxLayerElement& e) {
    if (e.mappingMode == kFbxMapByPolygonVertex) {
      if (e.referenceMode == kFbxDirect) {
        std::vector<KFbxVector4> direct;
        for (const int f : from) direct.push_back(static_cast<std::size_t>(f) < e.direct.size() ? e.direct[f] : KFbxVector4{});
        e.direct = std::move(direct);
      } else {
        std::vector<int> index;
        // Only the indices are rearranged; the values they point to keep their places. A missing
        // index becomes -1.
        for (const int f : from) index.push_back(static_cast<std::size_t>(f) < e.index.size() ? e.index[f] : -1);
        e.index = std::move(index);
      }
    } else if (e.mappingMode == kFbxMapByPolygon) {
      std::vector<int> index;
      std::vector<KFbxVector4> direct;
      for (const int p : polygonOf) {
        if (static_cast<std::size_t>(p) < e.index.size()) index.push_back(e.index[p]);
        if (static_cast<std::size_t>(p) < e.direct.size()) direct.push_back(e.direct[p]);
      }
      e.index = std::move(index);
      e.direct = std::move(direct);
    }
  };
  remap(normals_);
  remap(materialLayer_);
  // Replaced only at the end, because the loops above read the old arrays by old corner numbers.
  corners_ = std::move(corners);
  starts_ = std::move(starts);
  uvIndex_ = std::move(uvIndex);
}

bool KFbxGeometryConverter::TriangulateInPlace(KFbxNode& node) {
  if (KFbxMesh* mesh = node.GetMesh()) {
    mesh->Triangulate();
    return true;
  }
  const FbxSurface* surface = node.GetSurface();
  // Without a tessellator a surface cannot be converted, and the node stays a surface.
  if (!surface || !tessellator_) return false;
  KFbxTessellation t;
  if (!tessellator_(*surface, t)) return false;
  auto mesh = std::make_unique<KFbxMesh>(node, std::move(t));
  // The mesh constructor may have dropped every polygon, so this is checked before the node is
  // touched.
  if (mesh->GetPolygonCount() == 0) return false;
  // The mesh and the type change together. The tessellator's polygons are not split here; a second
  // call would find the mesh and triangulate it.
  node.mesh_ = std::move(mesh);
  node.attributeType_ = kFbxMesh;
  return true;
}

}  // namespace Atlas
