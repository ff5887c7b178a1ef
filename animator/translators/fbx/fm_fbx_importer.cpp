/*
 * Turns the polygon mesh of one FBX node into a group of the import target. Both converters open
 * the group and its material, fill an FBXMeshStore with points, normals and texture coordinates,
 * then hand each polygon's corners to FBXFaceBuilder, which numbers vertices through the store's
 * map and writes them out. The plain converter takes its normals from the kit; the full one can
 * first deform the points and takes its normals from NormalSmoother. FBXControlPointCorners
 * repeats the same numbering without a target, so its corner keys and corner order must stay in
 * step with the converters.
 */
#include "animator/translators/fbx/fm_fbx_importer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/fbx/normal_smoother.h"

namespace BabelLib {

using Atlas::FbxMatrix;
using Atlas::KFbxMesh;
using Atlas::KFbxNode;
using Atlas::KFbxVector4;
using Atlas::KTime;
using V3 = std::array<double, 3>;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Negating one axis mirrors the mesh, which turns every polygon's winding around; that is why the
// converters normally walk corners backwards. The fourth component is dropped.
V3 Flipped(const KFbxVector4& p) { return {p[0], p[1], -p[2]}; }

// A zero vector stays zero rather than becoming NaN.
V3 Unit(const V3& v) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(l > 0) || !std::isfinite(l)) return {0, 0, 0};
  return {v[0] / l, v[1] / l, v[2] / l};
}

// The kit keeps alpha in component 3, while the target colour takes it first: opaque red (1, 0, 0,
// 1) becomes {1, 1, 0, 0}.
Bab_ColorARGB Argb(const KFbxVector4& c) {
  return {static_cast<float>(c[3]), static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
}

// At most 31 bytes, never ending inside a character.
std::string MaterialName(const std::string& name) {
  if (name.size() <= 31) return name;
  // The byte at `end` is the first one cut off. While it is a UTF-8 continuation byte (10xxxxxx)
  // the cut would split a character, so it moves back to that character's lead byte: with a
  // two-byte character in bytes 30 and 31, the name keeps 30 bytes.
  std::size_t end = 31;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xc0) == 0x80) --end;
  return name.substr(0, end);
}

// Materials are matched by name alone, so a later material with a known name reuses the first
// one's settings. The index found in `materials` also serves as the target's index, so the caller
// must pass the same list for each node of one target and let both grow together.
void SetMaterial(Bab_ImportTarget& target, const KFbxMesh& mesh, std::vector<Bab_Material>& materials,
                 bool useMaterials) {
  if (!useMaterials || !mesh.GetLayer(Atlas::kFbxLayerMaterials)) return;
  Bab_Material material = FBXLayerMaterial(mesh);
  auto* materialTarget = dynamic_cast<Bab_MaterialTarget*>(&target);
  int index = 0;
  while (index < static_cast<int>(materials.size()) && materials[index].name != material.name) ++index;
  if (index == static_cast<int>(materials.size())) {
    if (materialTarget) materialTarget->AddMaterial(material);
    // Moved from only after the target has been given it. `index` equals the size before this
    // push, so it now names the new entry.
    materials.push_back(std::move(material));
  }
  if (materialTarget) materialTarget->SetCurrentMaterial(index);
}

// Both converters' first steps: the named group and its material; the mesh,
// or null for a node without one (the group stays empty).
KFbxMesh* StartGroup(Bab_ImportTarget& target, KFbxNode& node, int group, std::vector<Bab_Material>& materials,
                     bool useMaterials) {
  target.SelectGroup(group);
  target.SetGroupName(node.GetName());
  KFbxMesh* mesh = node.GetMesh();
  if (mesh) SetMaterial(target, *mesh, materials, useMaterials);
  return mesh;
}


void AddTextures(const KFbxMesh& mesh, FBXMeshStore& store) {
  for (const auto& uv : mesh.GetTextureUV()) store.textures.push_back({uv[0], uv[1], 0});
}

// Without a mapping by polygon corner, the control point's own number doubles as the texture
// coordinate index.
int TextureIndex(const KFbxMesh& mesh, int polygon, int corner, int point) {
  return mesh.GetTextureUVMappingMode() == Atlas::kFbxMapByPolygonVertex ? mesh.GetTextureUVIndex(polygon, corner)
                                                                          : point;
}

// The plain converter's store: kit normals by winding, points, normals and
// texture coordinates.
void PlainStore(KFbxMesh& mesh, bool clockwise, FBXMeshStore& store) {
  // Has to run before the normals layer is read below. `clockwise` affects the normals here, not
  // the order of the corners.
  mesh.ComputeVertexNormals(clockwise);
  const std::vector<KFbxVector4>& points = mesh.GetControlPoints();
  for (const KFbxVector4& p : points) store.points.push_back(Flipped(p));
  if (const Atlas::KFbxLayerElement* layer = mesh.GetLayer(Atlas::kFbxLayerNormals)) {
    // Any other mapping or reference mode leaves `last` at zero, so the points all get zero
    // normals.
    const bool direct = layer->mappingMode == Atlas::kFbxMapByControlPoint && layer->referenceMode == Atlas::kFbxDirect;
    KFbxVector4 last{0, 0, 0, 0};
    for (std::size_t i = 0; i < points.size(); ++i) {
      // A list shorter than the points repeats its last normal. The store thus gets exactly one
      // normal per point, which lets a point's index serve as its normal index.
      if (direct && i < layer->direct.size()) last = layer->direct[i];
      store.normals.push_back(Unit(Flipped(last)));
    }
  }
  AddTextures(mesh, store);
}

// A polygon's corners the plain way: the last corner first.
std::vector<FBXCorner> PlainCorners(const KFbxMesh& mesh, int polygon) {
  const bool hasTexture = !mesh.GetTextureUV().empty();
  std::vector<FBXCorner> corners;
  // A triangle stored as 0, 1, 2 comes out as 2, 1, 0. Texture indices are looked up with the same
  // `j`, so they stay with their corners.
  for (int j = mesh.GetPolygonSize(polygon) - 1; j >= 0; --j) {
    FBXCorner c;
    c.point = mesh.GetPolygonVertex(polygon, j);
    c.hasNormal = true;
    // The normal index repeats the point index, so it never splits a vertex; only a differing
    // texture index does.
    c.normal = c.point;
    c.hasTexture = hasTexture;
    c.texture = TextureIndex(mesh, polygon, j, c.point);
    corners.push_back(c);
  }
  return corners;
}

// The start value for blends that add up weighted matrices; starting from anything else would leak
// into the sum.
FbxMatrix Zero() {
  FbxMatrix m;
  FBXMatrixScale(m, 0);
  return m;
}

}  // namespace

// Only the flags of `a` are looked at, so the order is consistent only while all keys of one map
// carry the same flags. The converters keep to this by setting them alike for the whole mesh.
bool FBXCornerLess::operator()(const FBXCorner& a, const FBXCorner& b) const {
  if (a.point != b.point) return a.point < b.point;
  if (a.hasNormal && a.normal != b.normal) return a.normal < b.normal;
  if (a.hasTexture && a.texture != b.texture) return a.texture < b.texture;
  return false;
}

int FBXMeshStore::VertexOf(int map, const FBXCorner& corner, bool& isNew) {
  if (static_cast<std::size_t>(map) >= vertexMaps.size()) vertexMaps.resize(static_cast<std::size_t>(map) + 1);
  auto& vertices = vertexMaps[static_cast<std::size_t>(map)];
  // The size is taken before the insertion, so new keys get 0, 1, 2 and so on without gaps, and a
  // known key keeps its number. `map` must not be negative.
  const auto [it, inserted] = vertices.try_emplace(corner, static_cast<int>(vertices.size()));
  isNew = inserted;
  return it->second;
}

// Either target may be null; vertices are numbered all the same. The polygon is added after every
// corner has passed its checks, so a refused corner leaves no polygon behind, though vertices of
// the corners before it stay numbered and written.
void FBXFaceBuilder(const std::vector<FBXCorner>& corners, FBXMeshStore& store, Bab_PolygonTarget* polygons,
                    Bab_CoordinateTarget* coordinates, int map, int polygonIndex) {
  auto within = [](int i, std::size_t count) { return i >= 0 && static_cast<std::size_t>(i) < count; };
  std::vector<unsigned long> vertices;
  for (const FBXCorner& c : corners) {
    // Checked before the key is kept, so a refused corner numbers nothing.
    if (!within(c.point, store.points.size()))
      throw Bab_FormatErrorX("Spatial coordinate not specified before face statement in .obj file");
    if (c.hasTexture && !within(c.texture, store.textures.size()))
      throw Bab_FormatErrorX("Texture vertex not specified before face statement in .obj file");
    if (c.hasNormal && !within(c.normal, store.normals.size()))
      throw Bab_FormatErrorX("Normal not specified before face statement in .obj file");
    bool isNew = false;
    const int v = store.VertexOf(map, c, isNew);
    vertices.push_back(static_cast<unsigned long>(v));
    // A vertex met before already has its coordinates in the target, since the same key means the
    // same point, normal and texture coordinate.
    if (!isNew || !coordinates) continue;
    const V3& p = store.points[static_cast<std::size_t>(c.point)];
    coordinates->SetPoint(v, p[0], p[1], p[2]);
    if (c.hasTexture) {
      const V3& t = store.textures[static_cast<std::size_t>(c.texture)];
      coordinates->SetTexCoord(v, static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2]));
    }
    if (c.hasNormal) {
      const V3& n = store.normals[static_cast<std::size_t>(c.normal)];
      coordinates->SetNormal(v, static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
    }
  }
  if (polygons) polygons->AddPolygon(polygonIndex, vertices, Bab_ARGB{255, 255, 255, 255});
}

Bab_Material FBXLayerMaterial(const KFbxMesh& mesh) {
  Bab_Material m;
  const Atlas::KFbxLayerElement* layer = mesh.GetLayer(Atlas::kFbxLayerMaterials);
  // A layer that refers to its materials by index gives a plain white "Default" whatever the
  // mesh's list holds. Otherwise the first material stands for the whole mesh, and an empty list
  // gives a default-built material.
  if (layer && layer->referenceMode == Atlas::kFbxIndex) {
    m.name = "Default";
    m.diffuseColor = {1, 1, 1, 1};
    return m;
  }
  if (mesh.GetMaterials().empty()) return m;
  const Atlas::KFbxSurfaceMaterial& k = mesh.GetMaterials().front();
  m.name = MaterialName(k.name);
  m.ambientColor = Argb(k.ambient);
  m.diffuseColor = Argb(k.diffuse);
  m.specularColor = Argb(k.specular);
  m.luminanceColor = Argb(k.emissive);
  m.specularLevel = 1.0f;
  m.specularSize = static_cast<float>(k.shininess);
  // The target counts the other way round: an opacity of 0.75 gives a transparency of 0.25.
  m.transparency = static_cast<float>(1 - k.opacity);
  m.reflectionLevel = static_cast<float>(k.reflectivity);
  return m;
}

// ---- matrices

void FBXMatrixScale(FbxMatrix& m, double factor) {
  for (auto& row : m.m)
    for (double& v : row) v *= factor;
}

// After scaling by w, adding 1 - w here gives w * M + (1 - w) * identity, a transform that goes
// the fraction w of the way. With w = 0.25 a diagonal entry of 4 becomes 1 + 0.75 = 1.75.
void FBXMatrixAddToDiagonal(FbxMatrix& m, double value) {
  for (int i = 0; i < 4; ++i) m.m[i][i] += value;
}

void FBXMatrixAdd(FbxMatrix& m, const FbxMatrix& other) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] += other.m[r][c];
}

FbxMatrix FBXGeometricTransform(const KFbxNode& node) {
  const KFbxVector4 t = node.GetGeometricTranslation(), r = node.GetGeometricRotation(),
                    s = node.GetGeometricScaling();
  return FbxMatrix::Compose({t[0], t[1], t[2]}, {r[0], r[1], r[2]}, {s[0], s[1], s[2]});
}

// ---- deformations

void FBXBlendShapes(const KFbxNode&, const KFbxMesh& mesh, KTime time, std::vector<KFbxVector4>& points) {
  const std::vector<KFbxVector4>& base = mesh.GetControlPoints();
  // Whatever `points` held is overwritten, so shapes must be applied before links.
  points = base;
  for (int i = 0; i < mesh.GetShapeCount(); ++i) {
    // The curve is in percent: at 50 a shape point lying 2 away from its base adds 1. Offsets are
    // measured from the undeformed base, so several shapes add up independently of one another.
    const double weight = mesh.GetShapeDeformCurve(i).Evaluate(time) / 100.0;
    const std::vector<KFbxVector4> shape = mesh.GetShapeControlPoints(i);
    for (std::size_t p = 0; p < points.size() && p < shape.size(); ++p)
      for (int k = 0; k < 3; ++k) points[p][k] += (shape[p][k] - base[p][k]) * weight;
  }
}

// Gathers one matrix per control point over all links, then moves each point once. The first
// link's mode decides for the whole mesh: 0 divides by the weight sum, 1 chains the links'
// transforms, 2 fills missing weight with the point's old place.
void FBXApplyLinks(const FbxMatrix& meshGlobal, const KFbxMesh& mesh, KTime time, std::vector<KFbxVector4>& points) {
  if (mesh.GetLinkCount() == 0) return;
  const int mode = mesh.GetLink(0).GetLinkMode();
  const bool additive = mode == 1;
  // Chained matrices are multiplied and must start from the identity; blended ones are added and
  // must start from zero.
  std::vector<FbxMatrix> matrices(points.size(), additive ? FbxMatrix{} : Zero());
  std::vector<double> sums(points.size(), 0.0);
  const FbxMatrix geometry = FBXGeometricTransform(mesh.GetNode());
  const FbxMatrix meshInverse = meshGlobal.Inverse();
  for (int l = 0; l < mesh.GetLinkCount(); ++l) {
    const Atlas::KFbxLink& link = mesh.GetLink(l);
    if (!link.GetLink()) continue;
    // The point's place relative to the bone when bound, carried to where
    // the bone is now.
    const FbxMatrix bind = link.GetTransformLinkMatrix().Matrix().Inverse() * link.GetTransformMatrix().Matrix() * geometry;
    // Read from right to left: from the mesh to the bone's space at binding, out to the scene with
    // the bone's present placement, then back into the mesh's space. An identity `meshGlobal`
    // leaves the result in scene coordinates.
    const FbxMatrix m = meshInverse * link.GetLink()->GetGlobalFromCurrentTake(time).Matrix() * bind;
    const auto& indices = link.GetControlPointIndices();
    const auto& weights = link.GetControlPointWeights();
    for (std::size_t i = 0; i < indices.size() && i < weights.size(); ++i) {
      const double w = weights[i];
      const std::int64_t p = indices[i];
      if (w == 0 || p < 0 || static_cast<std::size_t>(p) >= points.size()) continue;
      const auto at = static_cast<std::size_t>(p);
      FbxMatrix weighted = m;
      FBXMatrixScale(weighted, w);
      if (additive) {
        FBXMatrixAddToDiagonal(weighted, 1 - w);
        // The new link goes on the left, so it acts on what the earlier links produced; the order
        // of links matters in this mode.
        matrices[at] = weighted * matrices[at];
        // Just a mark that the point has a link; this mode never divides by the sum or fills up
        // from it.
        sums[at] = 1;
      } else {
        FBXMatrixAdd(matrices[at], weighted);
        sums[at] += w;
      }
    }
  }
  for (std::size_t p = 0; p < points.size(); ++p) {
    // Points without any weight stay where they are, which also keeps the division below from
    // meeting a zero sum.
    if (sums[p] == 0) continue;
    const V3 moved = matrices[p].TransformPoint({points[p][0], points[p][1], points[p][2]});
    for (int k = 0; k < 3; ++k) {
      double v = moved[k];
      // Take a coordinate of 1 that a bone carries to 0 with weight 0.5 and no other link. Mode 0
      // gives 0 / 0.5 = 0, the full move; mode 2 gives 0 + 1 * 0.5 = 0.5, half of it.
      if (mode == 0) v /= sums[p];
      if (mode == 2) v += points[p][k] * (1 - sums[p]);
      points[p][k] = v;
    }
  }
}

// ---- the converters

void FBXControlPointCorners(KFbxNode& node, bool clockwise, std::vector<std::vector<int>>& lists, bool forward) {
  KFbxMesh* mesh = node.GetMesh();
  if (!mesh) return;
  // Entries already in `lists` are kept and appended to, so callers should pass it empty. Without
  // a mesh it is left untouched.
  lists.resize(static_cast<std::size_t>(mesh->GetControlPointsCount()));
  FBXMeshStore store;
  PlainStore(*mesh, clockwise, store);
  for (int i = 0; i < mesh->GetPolygonCount(); ++i) {
    std::vector<FBXCorner> corners = PlainCorners(*mesh, i);
    if (forward) std::reverse(corners.begin(), corners.end());
    for (const FBXCorner& c : corners) {
      if (c.point < 0 || static_cast<std::size_t>(c.point) >= lists.size()) continue;
      bool isNew = false;
      // One entry is added per corner, so a vertex shared by several polygons appears several
      // times in its point's list.
      lists[static_cast<std::size_t>(c.point)].push_back(store.VertexOf(0, c, isNew));
    }
  }
}

void Fm_FBXImporter::ConvertMeshPlain(Bab_ImportTarget& target, KFbxNode& node, bool clockwise, int group,
                                      std::vector<Bab_Material>& materials, bool useMaterials) {
  KFbxMesh* mesh = StartGroup(target, node, group, materials, useMaterials);
  if (!mesh) return;
  auto* coordinates = dynamic_cast<Bab_CoordinateTarget*>(&target);
  auto* polygons = dynamic_cast<Bab_PolygonTarget*>(&target);
  FBXMeshStore store;
  PlainStore(*mesh, clockwise, store);
  // One store serves all polygons; that is what lets neighbouring polygons share vertices.
  for (int i = 0; i < mesh->GetPolygonCount(); ++i) FBXFaceBuilder(PlainCorners(*mesh, i), store, polygons, coordinates, 0, 0);
}

void Fm_FBXImporter::ConvertMesh(Bab_ImportTarget& target, KFbxNode& node, int, int, bool useSmoothingAngle,
                                 double smoothingAngle, bool, bool clockwise, int group,
                                 std::vector<Bab_Material>& materials, bool useMaterials, bool deformations) {
  KFbxMesh* mesh = StartGroup(target, node, group, materials, useMaterials);
  if (!mesh) return;
  auto* coordinates = dynamic_cast<Bab_CoordinateTarget*>(&target);
  auto* polygons = dynamic_cast<Bab_PolygonTarget*>(&target);

  // A copy, so deforming leaves the kit's mesh as it was and the node can be converted again.
  std::vector<KFbxVector4> points = mesh->GetControlPoints();
  if (deformations) {
    const KTime zero{};
    if (mesh->GetShapeCount() > 0) FBXBlendShapes(node, *mesh, zero, points);
    if (mesh->GetLinkCount() > 0) {
      // The links place the points in the scene; the group is placed by its
      // node, so they go back into the node's own space.
      FBXApplyLinks(FbxMatrix{}, *mesh, zero, points);
      // A node without a parent keeps the scene coordinates the links gave it.
      if (node.GetParent()) {
        const FbxMatrix back = node.GetGlobalFromCurrentTake(zero).Matrix().Inverse();
        for (KFbxVector4& p : points) {
          const V3 q = back.TransformPoint({p[0], p[1], p[2]});
          p = {q[0], q[1], q[2], p[3]};
        }
      }
    }
  }
  const bool hasTexture = !mesh->GetTextureUV().empty();

  NormalSmoother smoother;
  for (int i = 0; i < mesh->GetPolygonCount(); ++i) {
    const int size = mesh->GetPolygonSize(i);
    std::vector<double> positions;
    std::vector<int> textures, pointIndices;
    for (int j = 0; j < size; ++j) {
      const int p = mesh->GetPolygonVertex(i, j);
      // A bad point index counts as the origin while normals are worked out. The index itself is
      // kept, and FBXFaceBuilder refuses it further down.
      const V3 q = p >= 0 && static_cast<std::size_t>(p) < points.size() ? Flipped(points[p]) : V3{0, 0, 0};
      positions.insert(positions.end(), q.begin(), q.end());
      textures.push_back(TextureIndex(*mesh, i, j, p));
      pointIndices.push_back(p);
    }
    smoother.AddPolygon(size, positions.data(), textures.data(), pointIndices.data());
  }
  // Must be set before Compute. An angle of 60 degrees gives a cosine of 0.5, and a smaller angle
  // a larger cosine, so fewer faces join.
  if (useSmoothingAngle) smoother.SetSmoothingCosine(std::cos(smoothingAngle * kRadiansPerDegree));
  smoother.Compute();

  FBXMeshStore store;
  for (const KFbxVector4& p : points) store.points.push_back(Flipped(p));
  // The smoother's normals are per corner, but the store holds one per control point, so they are
  // summed and normalised here. Even with a smoothing angle, faces meeting at one control point
  // share its normal.
  std::vector<V3> sums(points.size(), V3{0, 0, 0});
  for (const SmoothPolygon& poly : smoother.Polygons())
    for (std::size_t c = 0; c < poly.second.size(); ++c) {
      const int p = poly.second[c];
      if (p < 0 || static_cast<std::size_t>(p) >= sums.size()) continue;
      for (int k = 0; k < 3; ++k) sums[static_cast<std::size_t>(p)][k] += poly.normals[c][k];
    }
  for (const V3& s : sums) store.normals.push_back(Unit(s));
  AddTextures(*mesh, store);

  for (const SmoothPolygon& poly : smoother.Polygons()) {
    const std::size_t n = poly.second.size();
    if (n == 0) continue;
    std::vector<FBXCorner> corners;
    for (std::size_t k = 0; k < n; ++k) {
      // With three corners this takes 2, 1, 0, or 0, 1, 2 when clockwise.
      const std::size_t c = clockwise ? k : n - 1 - k;
      FBXCorner corner;
      corner.point = poly.second[c];
      corner.hasNormal = true;
      corner.normal = corner.point;
      corner.hasTexture = hasTexture;
      corner.texture = poly.first[c];
      corners.push_back(corner);
    }
    FBXFaceBuilder(corners, store, polygons, coordinates, 0, 0);
  }
}

}  // namespace BabelLib
