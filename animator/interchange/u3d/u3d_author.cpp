/*
 * Collects meshes and bones set slot by slot and compiles them into a single ModelResource.
 * Allocate and Initialize fix the counts and must come first, as the setters check each index
 * against them and refuse values that are not finite. Compile then joins the meshes of a group by
 * shifting their indices, matches the weights to the skeleton and, in crease mode, computes new
 * normals in place of the given ones. Failures are returned as result codes, and running out of
 * memory is caught and reported the same way.
 */
#include "animator/interchange/u3d/u3d_author.h"

#include <cmath>
#include <new>

namespace U3D {

namespace {

// Meshes bigger than this are no mesh a scene holds: refused before any
// allocation.
constexpr std::uint64_t kMaxElements = 1ull << 28;

// Doubles, because the inputs are floats and their products can leave the float range: in float,
// squaring a coordinate above about 1.8e19 already gives infinity.
struct Vec {
  double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }

Vec PositionOf(const std::vector<float>& p, std::uint32_t i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }

// Per corner, the area-weighted mean of the normals of the faces around
// the corner's position that meet the corner's face at no more than the
// crease angle.
std::vector<float> CreaseNormals(const std::vector<float>& positions, const std::vector<Face>& faces, float angle) {
  const std::size_t vertexCount = positions.size() / 3;
  std::vector<Vec> faceNormal(faces.size());  // length: twice the area
  std::vector<std::vector<std::uint32_t>> around(vertexCount);
  for (std::uint32_t k = 0; k < faces.size(); ++k) {
    const Face& f = faces[k];
    const Vec a = PositionOf(positions, f.position[0]), b = PositionOf(positions, f.position[1]),
              c = PositionOf(positions, f.position[2]);
    // The cross product is left unscaled so that adding these vectors weights each face by its
    // area.
    faceNormal[k] = Cross(Sub(b, a), Sub(c, a));
    for (std::uint32_t corner : f.position) around[corner].push_back(k);
  }
  // The cosine falls as the angle grows, so a wider crease angle means a lower limit and more
  // faces let in.
  const double cosLimit = std::cos(double(angle) * M_PI / 180.0);
  std::vector<float> normals(faces.size() * 9, 0.0f);
  for (std::uint32_t k = 0; k < faces.size(); ++k) {
    const double ownLength = Length(faceNormal[k]);
    for (int c = 0; c < 3; ++c) {
      Vec sum{0, 0, 0};
      for (std::uint32_t other : around[faces[k].position[c]]) {
        const double otherLength = Length(faceNormal[other]);
        // The face itself always counts. Others are compared by cosine, with both lengths
        // multiplied in so that nothing is divided. A face without area has no direction and
        // neither joins others nor is joined. The 1e-12 keeps faces that meet exactly at the
        // limit: at 90 degrees the computed cosine is about 6e-17, not 0, and would otherwise shut
        // out a cube's neighbouring faces.
        if (other != k && (ownLength == 0 || otherLength == 0 ||
                           Dot(faceNormal[k], faceNormal[other]) < cosLimit * ownLength * otherLength - 1e-12))
          continue;
        sum = {sum.x + faceNormal[other].x, sum.y + faceNormal[other].y, sum.z + faceNormal[other].z};
      }
      const double length = Length(sum);
      // A corner of a face without area sums to zero; it keeps a zero normal rather than being
      // divided by zero.
      if (length > 0) sum = {sum.x / length, sum.y / length, sum.z / length};
      // Corner c of face k owns normal 3 * k + c. Compile numbers the face indices by the same
      // rule, so the two must change together.
      float* n = &normals[(3 * k + c) * 3];
      n[0] = float(sum.x), n[1] = float(sum.y), n[2] = float(sum.z);
    }
  }
  return normals;
}

}  // namespace

Result AuthorMesh::Allocate(const MeshDescription& d) {
  // This has to come before the loop below, which reads one coordinate count per layer.
  if (d.layers > kMaxLayers) return Failure(kCodeInvalidRange);
  // The sum is taken in 64 bits because three times a 32-bit count can wrap: 1.5e9 faces make
  // 4.5e9, past 2^32.
  std::uint64_t total = std::uint64_t(d.faces) * 3 + std::uint64_t(d.positions) * 3 + std::uint64_t(d.normals) * 3;
  for (std::uint32_t l = 0; l < d.layers; ++l) total += std::uint64_t(d.layerCoordinates[l]) * 2;
  if (total > kMaxElements) return Failure(kCodeOutOfMemory);
  try {
    positions_.assign(std::size_t(d.positions) * 3, 0.0f);
    normals_.assign(std::size_t(d.normals) * 3, 0.0f);
    coordinates_.assign(d.layers, {});
    for (std::uint32_t l = 0; l < d.layers; ++l) coordinates_[l].assign(std::size_t(d.layerCoordinates[l]) * 2, 0.0f);
    faces_.assign(d.faces, Face{});
    for (Face& f : faces_) f.texture.assign(std::size_t(d.layers) * 3, 0);
    // Without weights the list stays empty, and SetWeights then refuses every position.
    weights_.assign(d.weights ? d.positions : 0, {});
  } catch (const std::bad_alloc&) {
    return Failure(kCodeOutOfMemory);
  }
  description_ = d;
  return kOk;
}

Result AuthorMesh::SetFace(std::uint32_t face, std::uint32_t material, const std::uint32_t positions[3],
                           const std::uint32_t normals[3]) {
  if (face >= faces_.size()) return Failure(kCodeInvalidRange);
  // All three corners are checked before anything is stored, so a refused face keeps its old
  // contents. In a mesh without normals the normal indices are not checked, but they are still
  // copied, so the pointer must lead to three values.
  for (int c = 0; c < 3; ++c)
    if (positions[c] >= description_.positions || (description_.normals && normals[c] >= description_.normals))
      return Failure(kCodeInvalidRange);
  Face& f = faces_[face];
  f.shading = material;
  for (int c = 0; c < 3; ++c) f.position[c] = positions[c], f.normal[c] = normals[c];
  return kOk;
}

// A face keeps the indices of all its layers in one list, three to a layer: corner 1 of layer 2 is
// at 2 * 3 + 1 = 7.
Result AuthorMesh::SetTextureFace(std::uint32_t layer, std::uint32_t face, const std::uint32_t coordinates[3]) {
  if (layer >= description_.layers || face >= faces_.size()) return Failure(kCodeInvalidRange);
  for (int c = 0; c < 3; ++c) {
    if (coordinates[c] >= description_.layerCoordinates[layer]) return Failure(kCodeInvalidRange);
    faces_[face].texture[layer * 3 + c] = coordinates[c];
  }
  return kOk;
}

Result AuthorMesh::SetPosition(std::uint32_t index, const float xyz[3]) {
  if (index >= description_.positions || !Finite(xyz, 3)) return Failure(kCodeInvalidRange);
  for (int i = 0; i < 3; ++i) positions_[std::size_t(index) * 3 + i] = xyz[i];
  return kOk;
}

Result AuthorMesh::SetNormal(std::uint32_t index, const float xyz[3]) {
  if (index >= description_.normals || !Finite(xyz, 3)) return Failure(kCodeInvalidRange);
  for (int i = 0; i < 3; ++i) normals_[std::size_t(index) * 3 + i] = xyz[i];
  return kOk;
}

Result AuthorMesh::SetTextureCoordinate(std::uint32_t layer, std::uint32_t index, float u, float v) {
  if (layer >= description_.layers || index >= description_.layerCoordinates[layer]) return Failure(kCodeInvalidRange);
  const float uv[2] = {u, v};
  if (!Finite(uv, 2)) return Failure(kCodeInvalidRange);
  coordinates_[layer][std::size_t(index) * 2] = u;
  coordinates_[layer][std::size_t(index) * 2 + 1] = v;
  return kOk;
}

Result AuthorMesh::SetWeights(std::uint32_t position, const std::vector<Influence>& influences) {
  if (position >= weights_.size()) return Failure(kCodeInvalidRange);
  // A NaN fails every comparison, so the negated test catches it along with negative weights; the
  // second test is for infinity. Bone numbers are left to Compile, which has the skeleton.
  for (const Influence& i : influences)
    if (!(i.weight >= 0) || !std::isfinite(i.weight)) return Failure(kCodeInvalidRange);
  weights_[position] = influences;
  return kOk;
}

// The old meshes are destroyed here, so a pointer or reference obtained from Mesh earlier must not
// be used afterwards.
Result AuthorMeshGroup::Initialize(std::uint32_t count) {
  try {
    meshes_.clear();
    for (std::uint32_t i = 0; i < count; ++i) meshes_.push_back(std::make_unique<AuthorMesh>());
  } catch (const std::bad_alloc&) {
    return Failure(kCodeOutOfMemory);
  }
  return kOk;
}

Result AuthorBones::Initialize(std::uint32_t count) {
  try {
    bones_.assign(count, Bone{});
  } catch (const std::bad_alloc&) {
    return Failure(kCodeOutOfMemory);
  }
  return kOk;
}

// The bone count is cast to a signed type so that a parent of -1, a root, passes. Compared as
// unsigned, -1 would be a huge number and be refused.
Result AuthorBones::SetBone(std::uint32_t index, const Bone& bone) {
  if (index >= bones_.size() || bone.parent >= std::int32_t(bones_.size())) return Failure(kCodeInvalidRange);
  if (!Finite(&bone.length, 1) || !Finite(bone.displacement, 3) || !Finite(bone.rotation, 4))
    return Failure(kCodeInvalidRange);
  bones_[index] = bone;
  return kOk;
}

// The result is built in a local model and moved to the caller only at the end, so after a failure
// the caller's pointer is unchanged. Without bones, any weights in the meshes are left out.
Result Compile(const AuthorMeshGroup& group, const AuthorBones* bones, const CompileParameters& p,
               std::unique_ptr<ModelResource>* out) {
  try {
    auto model = std::make_unique<ModelResource>();
    // The meshes of a group become one: later meshes' indices follow the
    // earlier ones'.
    std::uint32_t layers = 0;
    // The mesh with the most layers decides how many the joined model has.
    for (std::uint32_t m = 0; m < group.Count(); ++m) layers = std::max(layers, group.Mesh(m)->Description().layers);
    model->layers.assign(layers, {});
    std::uint32_t work = 0;
    for (std::uint32_t m = 0; m < group.Count(); ++m) work += group.Mesh(m)->Description().faces;
    std::uint32_t done = 0;
    for (std::uint32_t m = 0; m < group.Count(); ++m) {
      const AuthorMesh& mesh = *group.Mesh(m);
      // The bases must be read before this mesh's data is appended. After a mesh of 8 positions
      // the base is 8, and index 2 of the next mesh becomes 10.
      const auto positionBase = std::uint32_t(model->positions.size() / 3);
      const auto normalBase = std::uint32_t(model->normals.size() / 3);
      std::vector<std::uint32_t> layerBase(layers);
      for (std::uint32_t l = 0; l < layers; ++l) layerBase[l] = std::uint32_t(model->layers[l].size() / 2);
      model->positions.insert(model->positions.end(), mesh.positions_.begin(), mesh.positions_.end());
      if (!p.crease) model->normals.insert(model->normals.end(), mesh.normals_.begin(), mesh.normals_.end());
      for (std::uint32_t l = 0; l < mesh.coordinates_.size(); ++l)
        model->layers[l].insert(model->layers[l].end(), mesh.coordinates_[l].begin(), mesh.coordinates_[l].end());
      for (const Face& source : mesh.faces_) {
        Face f = source;
        for (int c = 0; c < 3; ++c) {
          f.position[c] += positionBase;
          // In crease mode the given normals are not copied, so their indices mean nothing; zero
          // stands in until the normals are computed below.
          f.normal[c] = p.crease ? 0 : f.normal[c] + normalBase;
        }
        // A face from a mesh with fewer layers has a shorter list, and the loop below goes over
        // all the layers of the model.
        f.texture.resize(std::size_t(layers) * 3, 0);
        for (std::uint32_t l = 0; l < layers; ++l)
          for (int c = 0; c < 3; ++c) f.texture[l * 3 + c] += layerBase[l];
        // The count is the highest material number plus one, so materials 0 and 2 alone still give
        // 3.
        model->shadingCount = std::max(model->shadingCount, f.shading + 1);
        model->faces.push_back(std::move(f));
        // The value reported is the number of faces left: 12 faces at an interval of 5 give 7,
        // then 2. An interval of zero is tested first, as it would divide by zero.
        if (p.progress && p.interval && ++done % p.interval == 0) p.progress(std::int32_t(work - done));
      }
      if (bones && !bones->Bones().empty()) {
        // Positions of a mesh without weights get empty lists, so the lists stay in step with the
        // positions.
        model->weights.resize(model->positions.size() / 3);
        for (std::uint32_t i = 0; i < mesh.weights_.size(); ++i) {
          // A weight names a bone of the skeleton compiled with it.
          for (const Influence& influence : mesh.weights_[i])
            if (influence.bone >= bones->Bones().size()) return Failure(kCodeInvalidRange);
          model->weights[positionBase + i] = mesh.weights_[i];
        }
      }
    }
    // This waits until all meshes are joined, but neighbours are found by position index and each
    // mesh has its own range. Normals are therefore not smoothed across two meshes, even where
    // their positions coincide.
    if (p.crease) {
      model->normals = CreaseNormals(model->positions, model->faces, p.creaseAngle);
      for (std::uint32_t k = 0; k < model->faces.size(); ++k)
        for (std::uint32_t c = 0; c < 3; ++c) model->faces[k].normal[c] = 3 * k + c;
    }
    if (bones && !bones->Bones().empty()) {
      model->bones = bones->Bones();
      model->skeleton = true;
    }
    // The closing zero is reported even if the interval is zero or the face count is not a
    // multiple of it.
    if (p.progress) p.progress(0);
    *out = std::move(model);
  } catch (const std::bad_alloc&) {
    return Failure(kCodeOutOfMemory);
  }
  return kOk;
}

}  // namespace U3D
