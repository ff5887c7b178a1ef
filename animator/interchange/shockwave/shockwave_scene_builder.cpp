/*
 * Enters nodes, resources and compiled models in the scene's palettes and finally writes the scene
 * to a stream. Nodes, tracks and textures are remembered per element, so later steps find them
 * without relying on names. A parent's node must exist before its child's, and an element's own
 * node before its light or view. Failed results become exceptions, which leave whatever was
 * already entered in the scene.
 */
#include "animator/interchange/shockwave/shockwave_scene_builder.h"

#include <algorithm>

#include "animator/interchange/shockwave/shockwave_engine_exception.h"
#include "animator/interchange/u3d/u3d_writer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/strm_stream.h"
#include "base/string_lists.h"

using U3D::Failure;

namespace {

constexpr int kUnits = 25108, kTriangleUnit = 17;
constexpr int kLabels = 25109, kCompileLabel = 40;

// The compile's progress: a phase pushed at the first positive amount of
// work left, popped with the record.
class CompileProgress {
 public:
  explicit CompileProgress(const Element* element) : feedback_(UserFeedback::Get()) { Element_GetName(element, name_); }
  // Runs on an exception as well, so a cancelled compile does not leave its phase on the stack.
  // pushed_ is set only where feedback_ is not null.
  ~CompileProgress() {
    if (pushed_) feedback_->User_PopProgressPhase();
  }
  CompileProgress(const CompileProgress&) = delete;
  CompileProgress& operator=(const CompileProgress&) = delete;

  // A long compile is where the user can cancel: the cancel key throws.
  void Left(std::int32_t amount) {
    // The cursor and the cancel poll come before the early return, so cancelling works even
    // without a feedback service or with no work left.
    if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
    PollUserCancel();
    if (amount <= 0 || !feedback_) return;
    if (!pushed_) {
      FWDynamicString label, unit;
      GetIndStringToFWString(label, kLabels, kCompileLabel);
      label += name_;
      GetIndStringToFWString(unit, kUnits, kTriangleUnit);
      feedback_->User_PushProgressPhase(label, unit, 0, amount, 0);
      pushed_ = true;
      // The first amount is taken as the total. Work left of 500 and then 400 reports progress 0
      // and then 100.
      first_ = amount;
    }
    feedback_->User_SetProgress(first_ - amount);
  }

 private:
  UserFeedbackServices* feedback_;
  FWDynamicString name_;
  bool pushed_ = false;
  std::int32_t first_ = 0;
};

}  // namespace

// The member keeps its own copy of the settings. A normalsMode other than 0 or 1 leaves the
// defaults, crease on at 75, and the record's angle is used only in mode 1.
ShockWaveSceneBuilder::ShockWaveSceneBuilder(const ShockWaveSettings& settings) : settings(settings) {
  if (settings.normalsMode == 0) {
    creaseMode = 0;
  } else if (settings.normalsMode == 1) {
    creaseMode = 1;
    creaseAngle = float(settings.creaseAngle);
  }
  textureQuality = settings.textureQuality;
  quality2 = settings.quality2;
  quality1 = settings.quality1;
  naming.TakePatterns(settings);
}

template <class T, class... Arguments>
T& ShockWaveSceneBuilder::Enter(U3D::Palette palette, const std::string& name, std::uint32_t* id,
                                Arguments... arguments) {
  std::uint32_t entry = 0;
  ShockWaveCheck(scene_.Add(palette, name, &entry));
  auto object = std::make_unique<T>(arguments...);
  // The reference is taken before the move, which empties the unique_ptr.
  T& raw = *object;
  ShockWaveCheck(scene_.SetResource(palette, entry, std::move(object)));
  // The id is handed out only once the resource is in place, so a failure leaves the caller's
  // variable unchanged.
  if (id) *id = entry;
  return raw;
}

std::uint32_t ShockWaveSceneBuilder::NodeOf(const Element* element) {
  if (!element) return 0;
  const auto found = nodes_.find(element);
  if (found == nodes_.end()) throw ShockWaveEngineX(U3D::kCodeNotFound);
  return found->second;
}

std::uint32_t ShockWaveSceneBuilder::AttachedNodeOf(const Element* element) {
  const auto found = attached_.find(element);
  if (found == attached_.end()) throw ShockWaveEngineX(U3D::kCodeNotFound);
  return found->second;
}

// The reference returned points into the cached list, so it must not be kept across adding entries
// to that palette and asking for another name, which rebuilds the list.
const std::string& ShockWaveSceneBuilder::FileName(U3D::Palette palette, std::uint32_t id) {
  // Made again only when entries were added since: the names of one
  // palette are made together.
  std::vector<std::string>& names = fileNames_[palette];
  if (names.size() != scene_.Count(palette)) names = U3D::FileNames(scene_, palette);
  if (id >= names.size()) throw ShockWaveEngineX(U3D::kCodeNotFound);
  return names[id];
}

void ShockWaveSceneBuilder::SetTexturesOf(const Element* group, std::vector<std::uint32_t> textures) {
  textures_[group] = std::move(textures);
}

// A group with no textures set is an ordinary case and gives an empty list, unlike a missing node
// or track range, which throws. The static list keeps the returned reference valid.
const std::vector<std::uint32_t>& ShockWaveSceneBuilder::TexturesOf(const Element* group) const {
  static const std::vector<std::uint32_t> none;
  const auto found = textures_.find(group);
  return found == textures_.end() ? none : found->second;
}

void ShockWaveSceneBuilder::SetTracks(const Element* element, TrackRange range) { tracks_[element] = range; }

ShockWaveSceneBuilder::TrackRange ShockWaveSceneBuilder::TracksOf(const Element* element) const {
  const auto found = tracks_.find(element);
  if (found == tracks_.end()) throw ShockWaveEngineX(U3D::kCodeNotFound);
  return found->second;
}

U3D::Node& ShockWaveSceneBuilder::Node(std::uint32_t id) {
  U3D::Node* node = scene_.As<U3D::Node>(U3D::kNodePalette, id);
  if (!node) throw ShockWaveEngineX(U3D::kCodeNotFound);
  return *node;
}

// Motions are found by name, not by element as nodes are, so a motion must have been entered under
// exactly the name MotionName gives. The naming table and motion pattern must therefore not change
// in between.
U3D::Motion& ShockWaveSceneBuilder::MotionOf(const Element* element) {
  std::uint32_t id = 0;
  ShockWaveCheck(scene_.Find(U3D::kMotionPalette, naming.MotionName(element), &id));
  U3D::Motion* motion = scene_.As<U3D::Motion>(U3D::kMotionPalette, id);
  if (!motion) throw ShockWaveEngineX(U3D::kCodeNotFound);
  return *motion;
}

U3D::Node& ShockWaveSceneBuilder::NewNode(U3D::NodeKind kind, const std::string& name, std::uint32_t parent,
                                          std::uint32_t* id) {
  // The parent is found before the new entry exists: a name shared with
  // the parent still finds the parent.
  U3D::Node& node = Enter<U3D::Node>(U3D::kNodePalette, name, id, kind);
  node.parent = parent;
  return node;
}

// Throws if the parent has no node yet, so elements have to be added from the top down. The model
// and style are the ids CompileModel and AddStyle return. The node is recorded last, and from then
// on children, lights and views can be placed below it.
std::uint32_t ShockWaveSceneBuilder::AddModelNode(const Element* element, std::uint32_t model, std::uint32_t style) {
  std::uint32_t id = 0;
  U3D::Node& node =
      NewNode(U3D::NodeKind::kModel, naming.NodeName(element), NodeOf(Element_GetParent(element)), &id);
  node.resource = model;
  node.style = style;
  nodes_[element] = id;
  return id;
}

U3D::LightResource& ShockWaveSceneBuilder::AddLight(const Element* element) {
  std::uint32_t id = 0;
  U3D::Node& light = NewNode(U3D::NodeKind::kLight, naming.LightName(element), NodeOf(element), &id);
  // Lights and views share this map, so an element has one attached node, and a later one replaces
  // the earlier in lookups.
  attached_[element] = id;
  // The node's resource field is passed as the id to fill, which ties the node to its new light
  // entry.
  return Enter<U3D::LightResource>(U3D::kLightPalette, ElementName(element), &light.resource);
}

U3D::Node& ShockWaveSceneBuilder::AddView(const Element* element) {
  std::uint32_t id = 0;
  U3D::Node& view = NewNode(U3D::NodeKind::kView, naming.ViewName(element), NodeOf(element), &id);
  attached_[element] = id;
  return view;
}

std::unique_ptr<U3D::AuthorMeshGroup> ShockWaveSceneBuilder::MakeMeshGroup(std::uint32_t count) {
  auto group = std::make_unique<U3D::AuthorMeshGroup>();
  ShockWaveCheck(group->Initialize(count));
  return group;
}

std::unique_ptr<U3D::AuthorBones> ShockWaveSceneBuilder::MakeBones(std::uint32_t count) {
  auto bones = std::make_unique<U3D::AuthorBones>();
  ShockWaveCheck(bones->Initialize(count));
  return bones;
}

// The model is compiled before it gets a palette entry, so a failed or cancelled compile leaves no
// empty model behind.
std::uint32_t ShockWaveSceneBuilder::CompileModel(const Element* element, const U3D::AuthorMeshGroup& group,
                                                  const U3D::AuthorBones* bones) {
  CompileProgress progress(element);
  U3D::CompileParameters parameters;
  // Crease adds 384 to the base 12, giving 396. The same number is stored as text in the model's
  // metadata below, so the two stay in step.
  parameters.flags = 12 | (creaseMode != 0 ? 384u : 0u);
  parameters.crease = creaseMode != 0;
  parameters.creaseAngle = creaseAngle;
  // The lambda refers to the local progress object, which is declared before the parameters and so
  // outlives them.
  parameters.progress = [&](std::int32_t left) { progress.Left(left); };
  parameters.interval = 100;
  std::unique_ptr<U3D::ModelResource> model;
  ShockWaveCheck(U3D::Compile(group, bones, parameters, &model));
  model->metadata.emplace_back("sw3d_compile_flags", std::to_string(parameters.flags));
  std::uint32_t id = 0;
  ShockWaveCheck(scene_.Add(U3D::kModelPalette, ElementName(element), &id));
  ShockWaveCheck(scene_.SetResource(U3D::kModelPalette, id, std::move(model)));
  return id;
}

std::uint32_t ShockWaveSceneBuilder::AddMaterial(const Element* element, std::uint32_t index,
                                                 U3D::MaterialResource** material) {
  std::uint32_t id = 0;
  U3D::MaterialResource& m = Enter<U3D::MaterialResource>(U3D::kMaterialPalette, naming.MaterialName(element, index), &id);
  if (material) *material = &m;
  return id;
}

// Every shader of an element is entered under the same name, as no index goes into it; callers
// must tell them apart by id. The starting flag is extended by the texture layers afterwards.
std::uint32_t ShockWaveSceneBuilder::AddShader(const Element* element, std::uint32_t material, U3D::Shader** shader) {
  std::uint32_t id = 0;
  U3D::Shader& s = Enter<U3D::Shader>(U3D::kShaderPalette, naming.ShaderName(element), &id);
  s.material = material;
  s.flags = 1;
  if (shader) *shader = &s;
  return id;
}

// The style is stored inside the model, so the model has to be compiled first. The first style
// added gets index 0. The shader list is kept in the given order, which for a group is the order
// of its material indices.
std::uint32_t ShockWaveSceneBuilder::AddStyle(const Element* element, std::uint32_t model,
                                              const std::vector<std::uint32_t>& shaders) {
  U3D::ModelResource* resource = scene_.As<U3D::ModelResource>(U3D::kModelPalette, model);
  if (!resource) throw ShockWaveEngineX(U3D::kCodeNotFound);
  resource->styles.push_back(U3D::Style{naming.StyleName(element), shaders});
  return std::uint32_t(resource->styles.size() - 1);
}

std::uint32_t ShockWaveSceneBuilder::AddTexture(const std::string& leafName, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t channels,
                                                const std::uint8_t* pixels) {
  // Checked before anything is entered, so a refused image adds no texture to the palette.
  if ((channels != 3 && channels != 4) || width == 0 || height == 0) throw ShockWaveEngineX(U3D::kCodeInvalidRange);
  std::uint32_t id = 0;
  // The name is cut to its first 255 bytes.
  U3D::Texture& t = Enter<U3D::Texture>(U3D::kTexturePalette, leafName.substr(0, 255), &id);
  t.width = width, t.height = height;
  t.quality = std::uint8_t(textureQuality & 0xFF);
  // One side is widened before multiplying, since 70000 x 70000 would overflow 32 bits.
  const std::size_t count = std::size_t(width) * height;
  try {
    t.rgba.resize(count * 4);
  } catch (const std::bad_alloc&) {
    throw ShockWaveEngineX(U3D::kCodeOutOfMemory);
  }
  // The result has four channels whatever the source. Pixel 2 of a 3-channel image is read from
  // bytes 6 to 8, written to 8 to 10, and byte 11 becomes an opaque 255.
  for (std::size_t i = 0; i < count; ++i) {
    for (std::uint32_t c = 0; c < 3; ++c) t.rgba[4 * i + c] = pixels[channels * i + c];
    t.rgba[4 * i + 3] = channels == 4 ? pixels[4 * i + 3] : 255;
  }
  return id;
}

void ShockWaveSceneBuilder::HideNode(std::uint32_t node) {
  U3D::Node& n = Node(node);
  // Any earlier entry is removed first, so hiding a node twice still leaves a single visibility
  // entry.
  std::erase_if(n.metadata, [](const auto& pair) { return pair.first == "sw3d_visibility"; });
  n.metadata.emplace_back("sw3d_visibility", "none");
  n.visible = false;
}

void ShockWaveSceneBuilder::SetNodeMatrix(std::uint32_t node, const Atlas::Matrix4& matrix) {
  U3D::Node& n = Node(node);
  // The row and column order is kept: row 1, column 2 lands in m[6].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) n.matrix.m[4 * r + c] = float(matrix.m[r][c]);
  // Tested after narrowing, because a finite double too large for a float turns infinite only
  // then. The node already holds the new values when this throws.
  if (!U3D::Finite(n.matrix.m, 16)) throw ShockWaveEngineX(U3D::kCodeInvalidRange);
}

void ShockWaveSceneBuilder::Write(Atlas::Strm_Stream& stream) const {
  U3D::WriteQualities q;
  q.quality1 = quality1;
  q.quality2 = quality2;
  q.textureQuality = textureQuality;
  std::vector<std::uint8_t> file;
  // The whole file is built in memory first, so a scene that cannot be written fails before a byte
  // reaches the stream.
  ShockWaveCheck(U3D::Write(scene_, q, &file));
  // The stream takes 32-bit lengths, so the file goes out in pieces of at most 1 GiB: 2.5 GiB
  // takes three writes, the last of half a GiB.
  constexpr std::size_t kStep = 1u << 30;
  for (std::size_t at = 0; at < file.size(); at += kStep)
    stream.Write(file.data() + at, std::uint32_t(std::min(kStep, file.size() - at)));
}
