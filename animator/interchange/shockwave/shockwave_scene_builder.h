#pragma once
// The export's one door to the U3D scene model: the palettes every
// exported object is entered in under its name, the names made from the
// eight patterns, the recipe of each kind of object, and the file written
// at the end.  A failed result raises ShockWaveEngineX.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "animator/files/shockwave_settings.h"
#include "animator/interchange/shockwave/shockwave_naming.h"
#include "animator/interchange/u3d/u3d_author.h"
#include "animator/interchange/u3d/u3d_scene.h"
#include "base/math/matrix4.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;

class ShockWaveSceneBuilder {
 public:
  explicit ShockWaveSceneBuilder(const ShockWaveSettings& settings);

  // The run's settings (what the texture layers are sized by).
  const ShockWaveSettings settings;
  ShockWaveNaming naming;
  std::int32_t creaseMode = 1;
  float creaseAngle = 75.0f;
  std::int32_t textureQuality = 100;
  std::int32_t quality2 = 1000;
  std::int32_t quality1 = 1000;

  U3D::Scene& Scene() { return scene_; }
  const U3D::Scene& Scene() const { return scene_; }

  std::string ElementName(const Element* element) { return naming.ElementName(element); }
  std::string ExpandPattern(int pattern, const std::string& subject) const { return naming.Expand(pattern, subject); }

  // The node palette id of the element's own node, or of the scene root for
  // null; an element without a node raises code 13.  Kept per element, not
  // found by name: a pattern without wildcard gives many nodes one name.
  std::uint32_t NodeOf(const Element* element);
  // The light or view node made below the element's own node; code 13 for
  // none.
  std::uint32_t AttachedNodeOf(const Element* element);
  // The name an entry has in the file (made unique and UTF-8 there).
  const std::string& FileName(U3D::Palette palette, std::uint32_t id);
  const std::string& NodeFileName(std::uint32_t id) { return FileName(U3D::kNodePalette, id); }
  // The textures of a group's layers, in its map list's order.
  void SetTexturesOf(const Element* group, std::vector<std::uint32_t> textures);
  const std::vector<std::uint32_t>& TexturesOf(const Element* group) const;
  // The element's tracks in its motion: the first and how many.
  struct TrackRange {
    std::uint32_t first = 0, count = 0;
  };
  void SetTracks(const Element* element, TrackRange range);
  TrackRange TracksOf(const Element* element) const;
  U3D::Node& Node(std::uint32_t id);
  U3D::Motion& MotionOf(const Element* element);

  std::uint32_t AddModelNode(const Element* element, std::uint32_t model, std::uint32_t style);
  // The light node below the element's own node; its light resource.
  U3D::LightResource& AddLight(const Element* element);
  // The view node below the element's own node, showing the scene root.
  U3D::Node& AddView(const Element* element);
  std::unique_ptr<U3D::AuthorMeshGroup> MakeMeshGroup(std::uint32_t count);
  std::unique_ptr<U3D::AuthorBones> MakeBones(std::uint32_t count);
  // The model palette id of the compiled model, entered under ElementName.
  std::uint32_t CompileModel(const Element* element, const U3D::AuthorMeshGroup& group, const U3D::AuthorBones* bones);
  std::uint32_t AddMaterial(const Element* element, std::uint32_t index, U3D::MaterialResource** material);
  std::uint32_t AddShader(const Element* element, std::uint32_t material, U3D::Shader** shader);
  // The style's index in the model's style palette.
  std::uint32_t AddStyle(const Element* element, std::uint32_t model, const std::vector<std::uint32_t>& shaders);
  // Pixels of 3 or 4 channels, rows as given; entered under the leaf name.
  std::uint32_t AddTexture(const std::string& leafName, std::uint32_t width, std::uint32_t height,
                           std::uint32_t channels, const std::uint8_t* pixels);
  void HideNode(std::uint32_t node);
  void SetNodeMatrix(std::uint32_t node, const Atlas::Matrix4& matrix);
  void Write(Atlas::Strm_Stream& stream) const;

 private:
  template <class T, class... Arguments>
  T& Enter(U3D::Palette palette, const std::string& name, std::uint32_t* id, Arguments... arguments);
  U3D::Node& NewNode(U3D::NodeKind kind, const std::string& name, std::uint32_t parent, std::uint32_t* id);

  U3D::Scene scene_;
  std::unordered_map<const Element*, std::uint32_t> nodes_, attached_;
  std::unordered_map<const Element*, TrackRange> tracks_;
  std::unordered_map<const Element*, std::vector<std::uint32_t>> textures_;
  std::vector<std::string> fileNames_[U3D::kPaletteCount];
};
