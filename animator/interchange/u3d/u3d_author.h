#pragma once
// Authored geometry before compiling: meshes of faces with position,
// normal and texture-coordinate indices, per-face materials and per-vertex
// bone weights, and the bones of a skeleton.  Compile turns a mesh group
// (with its bones) into a model resource; in crease mode it computes the
// normals itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "animator/interchange/u3d/u3d_scene.h"

namespace U3D {

inline constexpr std::uint32_t kMaxLayers = 16;

struct MeshDescription {
  std::uint32_t faces = 0;
  std::uint32_t positions = 0;
  std::uint32_t normals = 0;
  std::uint32_t layers = 0;
  std::uint32_t layerCoordinates[kMaxLayers] = {};
  bool weights = false;
};

class AuthorMesh {
 public:
  // Refuses more than 16 layers (6) and a mesh the memory cannot hold (2).
  Result Allocate(const MeshDescription& description);
  const MeshDescription& Description() const { return description_; }

  Result SetFace(std::uint32_t face, std::uint32_t material, const std::uint32_t positions[3],
                 const std::uint32_t normals[3]);
  Result SetTextureFace(std::uint32_t layer, std::uint32_t face, const std::uint32_t coordinates[3]);
  Result SetPosition(std::uint32_t index, const float xyz[3]);
  Result SetNormal(std::uint32_t index, const float xyz[3]);
  Result SetTextureCoordinate(std::uint32_t layer, std::uint32_t index, float u, float v);
  // The vertex's influences; the weights are taken as given, a negative or
  // non-finite one is refused (6).
  Result SetWeights(std::uint32_t position, const std::vector<Influence>& influences);
  const std::vector<std::vector<Influence>>& Weights() const { return weights_; }

 private:
  friend Result Compile(const class AuthorMeshGroup&, const class AuthorBones*, const struct CompileParameters&,
                        std::unique_ptr<ModelResource>*);
  MeshDescription description_;
  std::vector<float> positions_, normals_;
  std::vector<std::vector<float>> coordinates_;
  std::vector<Face> faces_;
  std::vector<std::vector<Influence>> weights_;
};

class AuthorMeshGroup {
 public:
  Result Initialize(std::uint32_t count);
  std::uint32_t Count() const { return std::uint32_t(meshes_.size()); }
  AuthorMesh* Mesh(std::uint32_t index) { return index < meshes_.size() ? meshes_[index].get() : nullptr; }
  const AuthorMesh* Mesh(std::uint32_t index) const { return index < meshes_.size() ? meshes_[index].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<AuthorMesh>> meshes_;
};

class AuthorBones {
 public:
  Result Initialize(std::uint32_t count);
  // Refuses a parent past the list and values that are not finite (6).
  Result SetBone(std::uint32_t index, const Bone& bone);
  const std::vector<Bone>& Bones() const { return bones_; }

 private:
  std::vector<Bone> bones_;
};

struct CompileParameters {
  std::uint32_t flags = 12;
  bool crease = false;      // compute the normals with the crease angle
  float creaseAngle = 75;   // degrees
  // Called with the work left every `interval` faces; it may throw to stop.
  std::function<void(std::int32_t)> progress;
  std::uint32_t interval = 100;
};

// A weight naming a bone past the bones given is refused (6).
Result Compile(const AuthorMeshGroup& group, const AuthorBones* bones, const CompileParameters& parameters,
               std::unique_ptr<ModelResource>* model);

}  // namespace U3D
