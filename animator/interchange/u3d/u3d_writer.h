#pragma once
// A scene as a U3D file (ECMA-363) in No Compression Mode: the header, the
// declaration blocks in node order with every resource declared before the
// first block that names it, then the continuations (base meshes, bone
// weights, texture images).
#include <cstdint>
#include <string>
#include <vector>

#include "animator/interchange/u3d/u3d_scene.h"

namespace U3D {

struct WriteQualities {
  std::int32_t quality1 = 1000;  // animation: the motion keys' quantisation
  std::int32_t quality2 = 1000;  // geometry: recorded only, the mesh is floats
  std::int32_t textureQuality = 100;
};

// The names entries get in the file: the first of a text keeps it, later
// ones get "_1", "_2", ...
std::vector<std::string> FileNames(const Scene& scene, Palette palette);
// The same rule for any list of names (a skeleton's bones): made UTF-8,
// then unique in the list's order.
std::vector<std::string> UniqueFileNames(const std::vector<std::string>& texts);

Result Write(const Scene& scene, const WriteQualities& qualities, std::vector<std::uint8_t>* file);

// The block types.
enum BlockType : std::uint32_t {
  kFileHeader = 0x00443355,
  kModifierChain = 0xFFFFFF14,
  kGroupNode = 0xFFFFFF21,
  kModelNode = 0xFFFFFF22,
  kLightNode = 0xFFFFFF23,
  kViewNode = 0xFFFFFF24,
  kMeshDeclaration = 0xFFFFFF31,
  kBaseMesh = 0xFFFFFF3B,
  kAnimationModifier = 0xFFFFFF43,
  kBoneWeights = 0xFFFFFF44,
  kShadingModifier = 0xFFFFFF45,
  kLightResource = 0xFFFFFF51,
  kViewResource = 0xFFFFFF52,
  kLitTextureShader = 0xFFFFFF53,
  kMaterialResource = 0xFFFFFF54,
  kTextureDeclaration = 0xFFFFFF55,
  kMotionResource = 0xFFFFFF56,
  kTextureContinuation = 0xFFFFFF5C,
};

}  // namespace U3D
