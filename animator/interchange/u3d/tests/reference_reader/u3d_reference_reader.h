#pragma once
// A reader of U3D files for the tests, written from the file layout alone:
// it shares nothing with the writer.  It splits a file into blocks, checks
// the header, the sizes, the padding and that every name a block refers to
// was declared before, and decodes the blocks it knows (continuations only
// in No Compression Mode; unknown types are skipped and counted).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace u3d_reference {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct RawBlock {
  std::uint32_t type = 0;
  std::size_t offset = 0;  // in the file, or in the chain holding it
  std::uint32_t dataSize = 0, metaSize = 0;
  std::vector<std::uint8_t> data;
  Pairs meta;
  std::string chain;  // the modifier chain holding it, "" at the top
};

struct NodeRecord {
  std::uint32_t type = 0;
  std::string name, parent;
  float matrix[16] = {};
  std::string resource;  // model, light or view resource
  std::uint32_t visibility = 0;
  std::uint32_t viewAttributes = 0;
  float nearClip = 0, farClip = 0, fieldOfView = 0;
  Pairs meta;
};

struct FaceRecord {
  std::uint32_t shading = 0;
  std::uint32_t position[3] = {}, normal[3] = {};
  std::vector<std::uint32_t> texture;  // per corner, per layer
};

struct BoneRecord {
  std::string name, parent;
  float length = 0;
  float displacement[3] = {}, rotation[4] = {};
};

struct MeshRecord {
  std::string name;
  std::uint32_t attributes = 0, faceCount = 0, positionCount = 0, normalCount = 0, coordinateCount = 0;
  std::uint32_t shadingCount = 0, layers = 0;
  std::vector<BoneRecord> bones;
  Pairs meta;
  bool haveBase = false;
  std::vector<float> positions, normals, coordinates;  // 3, 3 and 4 floats each
  std::vector<FaceRecord> faces;
  // Per position (bone index, weight), the last weight rebuilt.
  std::vector<std::vector<std::pair<std::uint32_t, double>>> weights;
};

struct MaterialRecord {
  std::string name;
  std::uint32_t attributes = 0;
  float ambient[3] = {}, diffuse[3] = {}, specular[3] = {}, emissive[3] = {};
  float reflectivity = 0, opacity = 0;
};

struct LayerRecord {
  std::string texture;
  float intensity = 0, blendConstant = 0;
  std::uint8_t blendFunction = 0, blendSource = 0, mode = 0, repeat = 0;
};

struct ShaderRecord {
  std::string name, material;
  std::uint32_t attributes = 0, channels = 0;
  std::vector<LayerRecord> layers;
  Pairs meta;
};

struct TextureRecord {
  std::string name;
  std::uint32_t width = 0, height = 0, byteCount = 0;
  std::vector<std::uint8_t> rgba;  // decoded from the PNG
  Pairs meta;
};

struct KeyRecord {
  double time = 0;
  double displacement[3] = {}, rotation[4] = {1, 0, 0, 0}, scale[3] = {1, 1, 1};
};

struct TrackRecord {
  std::string name;
  double displacementFactor = 0, scaleFactor = 0;
  std::vector<KeyRecord> keys;
};

struct MotionRecord {
  std::string name;
  double timeFactor = 0, rotationFactor = 0;
  std::vector<TrackRecord> tracks;
};

struct LightRecord {
  std::string name;
  std::uint32_t attributes = 0;
  std::uint8_t type = 0;
  float colour[4] = {}, spotAngle = 0, intensity = 0;
};

struct ModifierRecord {
  std::uint32_t type = 0;
  std::string chain;
  std::vector<std::string> names;  // shaders of a shading modifier, the motion of an animation one
};

struct File {
  std::vector<std::string> errors;  // empty for a sound file
  std::uint32_t profile = 0, declarationSize = 0;
  std::uint64_t fileSize = 0;
  std::uint32_t encoding = 0;
  std::vector<RawBlock> blocks;  // every block, chains' contents after their chain
  int unknown = 0;
  std::vector<NodeRecord> nodes;
  std::map<std::string, MeshRecord> meshes;
  std::map<std::string, MaterialRecord> materials;
  std::map<std::string, ShaderRecord> shaders;
  std::map<std::string, TextureRecord> textures;
  std::map<std::string, MotionRecord> motions;
  std::map<std::string, LightRecord> lights;
  std::map<std::string, std::string> views;  // view resource -> root node
  std::vector<ModifierRecord> modifiers;

  const NodeRecord* Node(const std::string& name) const;
  int Count(std::uint32_t type) const;
};

File Read(const std::vector<std::uint8_t>& bytes);

}  // namespace u3d_reference
