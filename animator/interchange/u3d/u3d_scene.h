#pragma once
// The U3D scene model: eight palettes of named entries, each an id, a name
// and the object it names.  An Add always makes a new entry with its own
// id, also for a name already there; a Find answers the first entry of a
// name.  The writer gives entries of the same name unique names in the
// file ("_1", "_2", ... in the order added).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/interchange/u3d/u3d_result.h"

namespace U3D {

enum Palette : int {
  kLightPalette = 0,
  kMaterialPalette = 1,
  kModelPalette = 2,
  kShaderPalette = 3,
  kTexturePalette = 4,
  kMotionPalette = 5,
  kNodePalette = 6,
  kMixerPalette = 7,
  kPaletteCount = 8
};

// What the file's metadata of a block holds: key and value texts.
using Metadata = std::vector<std::pair<std::string, std::string>>;

struct Object {
  virtual ~Object() = default;
  Metadata metadata;
};

// Rows, translation in the fourth row.
struct Matrix {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

enum class NodeKind : std::uint8_t { kGroup, kModel, kLight, kView };

inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;

struct Node : Object {
  explicit Node(NodeKind k) : kind(k) {}
  NodeKind kind;
  std::uint32_t parent = kNoEntry;  // node palette id; none: the world
  Matrix matrix;
  // Model node: its model resource and style; light node: its light.
  std::uint32_t resource = kNoEntry;
  std::uint32_t style = kNoEntry;
  bool visible = true;
  // View node.
  float fieldOfView = 0;
  std::int32_t projection = 0;
  std::vector<float> settings;
  bool backgroundOn = false;
  float background[4] = {0, 0, 0, 0};
  // The skeleton-modifier parameter: the motion this node plays.
  std::uint32_t motion = kNoEntry;
};

struct LightResource : Object {
  bool typeSet = false;
  std::uint8_t type = 2;  // 0 ambient, 1 directional, 2 point, 3 spot
  float colour[3] = {1, 1, 1};
  float spotAngle = 0;
};

struct MaterialResource : Object {
  float ambient[3] = {0.75f, 0.75f, 0.75f};
  float diffuse[4] = {0, 0, 0, 1};  // the fourth is the opacity
  float specular[3] = {0, 0, 0};
  float emission[3] = {0, 0, 0};
  float reflectivity = 0;
};

struct ShaderLayer {
  std::uint32_t texture = kNoEntry;  // texture palette id
  float intensity = 1;
  std::uint8_t blendFunction = 0;
  std::uint8_t blendSource = 0;
  float blendConstant = 0;
  std::uint8_t textureMode = 0;
  std::uint8_t repeat = 0;
};

struct Shader : Object {
  std::uint32_t material = kNoEntry;
  std::uint32_t flags = 0;
  std::vector<ShaderLayer> layers;
};

struct Texture : Object {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows bottom-up, 4 bytes a pixel
  std::uint8_t quality = 0;
};

struct Key {
  float time = 0;
  float displacement[3] = {0, 0, 0};
  float rotation[4] = {1, 0, 0, 0};  // w, x, y, z
  float scale[3] = {1, 1, 1};
};

struct Track {
  std::string name;
  std::vector<Key> keys;
};

class Motion : public Object {
 public:
  // The new track's index.
  std::uint32_t AddTrack(const std::string& name);
  // The first track of that name.
  Result FindTrack(const std::string& name, std::uint32_t* index) const;
  Result InsertKeys(std::uint32_t track, const std::vector<Key>& keys);
  const std::vector<Track>& Tracks() const { return tracks_; }

 private:
  std::vector<Track> tracks_;
};

struct Mixer : Object {
  std::uint32_t motion = kNoEntry;
};

struct Style {
  std::string name;
  std::vector<std::uint32_t> shaders;  // shader palette ids, one per material
};

struct Bone {
  std::string name;
  std::int32_t parent = -1;
  float length = 0;
  float displacement[3] = {0, 0, 0};
  float rotation[4] = {1, 0, 0, 0};  // w, x, y, z
};

struct Influence {
  std::uint32_t bone = 0;
  float weight = 0;
};

struct Face {
  std::uint32_t shading = 0;
  std::uint32_t position[3] = {0, 0, 0};
  std::uint32_t normal[3] = {0, 0, 0};
  std::vector<std::uint32_t> texture;  // three per layer, corner by corner
};

// A compiled mesh: what the model resource's blocks hold.
struct ModelResource : Object {
  std::vector<float> positions;  // x, y, z
  std::vector<float> normals;
  std::vector<std::vector<float>> layers;  // per layer u, v
  std::vector<Face> faces;
  std::uint32_t shadingCount = 1;
  std::vector<Bone> bones;
  std::vector<std::vector<Influence>> weights;  // per position, when bones
  std::vector<Style> styles;
  // The compiler's skeleton modifier (with bones) or one added for a motion.
  bool skeleton = false;
};

class Scene {
 public:
  Scene();
  // Node palette entry 0 is the scene root, a group node below the world.
  static constexpr const char* kRootName = "sw3d_root";

  Result Add(Palette palette, const std::string& name, std::uint32_t* id);
  Result Find(Palette palette, const std::string& name, std::uint32_t* id) const;
  Result SetResource(Palette palette, std::uint32_t id, std::unique_ptr<Object> object);
  Object* Resource(Palette palette, std::uint32_t id) const;
  template <class T>
  T* As(Palette palette, std::uint32_t id) const {
    return dynamic_cast<T*>(Resource(palette, id));
  }
  std::uint32_t Count(Palette palette) const { return std::uint32_t(palettes_[palette].size()); }
  const std::string& Name(Palette palette, std::uint32_t id) const { return palettes_[palette][id].name; }

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<Object> object;
  };
  std::vector<Entry> palettes_[kPaletteCount];
};

}  // namespace U3D
