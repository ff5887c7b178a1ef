#include "animator/groups/group_texture_set.h"

#include <algorithm>
#include <memory>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/elements/camera_settings.h"
#include "animator/elements/records/camera_record.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/materials/maps/map_display_image.h"
#include "animator/materials/maps/map_matrix.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_load_image.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_texture.h"
#include "animator/views/group_shading_state_services.h"
#include "framework/draw/image_buffer.h"

namespace {

constexpr std::int16_t kTextureMapType = 5;
constexpr int kLargestTexture = 1024;
constexpr std::uint32_t kCameraProjectsInViews = 1u << 5;
constexpr std::uint32_t kFromTextureSource = 1u << 18;
constexpr std::uint32_t kFromSourceA = 1u << 19;

MapRecord* AsMap(Atlas::ObjectNode* node) {
  return node && node->kind == kObjectTextureMap ? static_cast<MapRecord*>(node) : nullptr;
}

Engine3D::TriD_Texture* TextureOf(const MapRecord* map) { return map ? map->displayTexture.get() : nullptr; }

bool EngineHolds(Engine3D::TriD_Engine* engine, const MapRecord* map) {
  Engine3D::TriD_Texture* texture = TextureOf(map);
  return engine && texture && engine->HasTexture(texture);
}

void ReleaseFrom(Engine3D::TriD_Engine* engine, const MapRecord* map) {
  if (EngineHolds(engine, map)) engine->ReleaseTexture(TextureOf(map));
}

bool HasImage(const MapRecord* map) { return MapImageFileExists(map); }

bool CameraProjects(Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  return c && (c->cameraFlags & kCameraProjectsInViews) && Element_IsVisible(camera);
}

// Where the map's image for an image frame lives: a sequence's own frame
// file, else the map's file read at that frame.
Engine3D::TriD_ImageSource SourceFor(MapRecord* map, std::int32_t imageFrame) {
  Engine3D::TriD_ImageSource source;
  if (map->imageFile.IsSequence()) {
    map->imageFile.FrameLocator(imageFrame, source.locator);
    source.frame = 0;
  } else {
    source.locator = map->imageFile.Locator();
    source.frame = imageFrame;
  }
  FWRect ignored;
  MapTextureRects(map, &source.rect, &ignored);
  return source;
}

// What the map says of how its texture is drawn.
void ApplySettings(const MapRecord& map, Engine3D::TriD_Texture& texture) {
  texture.mapType = map.mapType;
  texture.alphaScale = float(std::clamp(map.opacity, 0.0, 1.0));
}

}  // namespace

bool MapTextureVisible(const MapRecord* map, const Element* group, std::int32_t frame) {
  if (!map) return false;
  const GroupElement* g = Group_Record(group);
  if (g && !g->drad && MapRecordGetShader(*map)) return false;
  if (map->options & kMapOptionOff) return false;
  return frame >= map->startFrame;
}

void MapGetCropRect(const MapRecord* map, FWRect* out) {
  if (map && out) *out = map->cropRect;
}

void MapTextureRects(const MapRecord* map, FWRect* first, FWRect* second) {
  if (!map) return;
  if (map->projection == kProjectionShaderMap) {
    *first = *second = FWRect(0, 0, 127, 127);
    return;
  }
  MapGetCropRect(map, first);
  MapGetCropRect(map, second);
}

bool MapTexturePrepare(MapRecord* map, Engine3D::TriD_Engine* engine, std::int32_t frame) {
  Engine3D::TriD_Texture* texture = TextureOf(map);
  if (!texture) return false;
  const Engine3D::TriD_ImageSource source = SourceFor(map, MapRecordFrameAt(map, frame));
  // The animated parameters the texture's settings read.
  MapRecordEvaluateAt(*map, MapTime{});
  Engine3D::TriD_ImageSource held;
  if (texture->GetImageSource(held) && !(held < source) && !(source < held)) {
    ApplySettings(*map, *texture);
    texture->UpdateVariantKey();
  } else {
    ApplySettings(*map, *texture);
    texture->UpdateVariantKey();
    texture->DropImage();
    if (!texture->FindSharedImage(source)) {
      std::unique_ptr<ImageBuffer> image;
      try {
        // No crop rectangle reads the whole image; a big one is read
        // shrunk to what a display texture holds.
        FWRect crop = source.rect;
        if (crop.IsEmpty() && VideoImage::Vid_GetLocatorInfo(source.locator, &crop, nullptr, nullptr, nullptr,
                                                               nullptr, nullptr))
          crop.Offset(-crop.left, -crop.top);
        FWRect fit;
        FitRectInSize(crop, fit, kLargestTexture, 2);
        if (!crop.IsEmpty()) VideoImage::Vid_LoadImageBuffer(source.locator, source.frame, crop, &fit, image);
      } catch (...) {
        // An unreadable image shows the group untextured.
        image.reset();
      }
      if (image && image->HasPixels()) texture->SetImage(source, std::move(image));
    }
  }
  if (texture->HasImage() && engine && !engine->HasTexture(texture)) engine->CreateTexture(texture);
  return texture->HasImage();
}

GroupTextures::GroupTextures(Engine3D::TriD_Engine* engine, std::int32_t frame, bool releaseCameraMaps)
    : engine_(engine), frame_(frame), releaseCameraMaps_(releaseCameraMaps) {
  for (Element* camera = Element_FirstOfKind(kKindCamera); camera; camera = Element_NextOfKind(camera)) {
    const bool projects = CameraProjects(camera);
    for (Atlas::ObjectNode* node = Element_GetTextureMaps(camera); node; node = Atlas::ObjectNodeNext(node)) {
      MapRecord* map = AsMap(node);
      if (!map) continue;
      if (projects && !(map->options & kMapOptionOff) && frame >= map->startFrame && HasImage(map)) {
        if (projectors_.empty() || projectors_.back().camera != camera) projectors_.push_back({camera, {}});
        projectors_.back().maps.push_back(map);
      } else {
        ReleaseFrom(engine_, map);
      }
    }
  }
}

GroupTextures::~GroupTextures() {
  if (!releaseCameraMaps_) return;
  for (const Projector& p : projectors_)
    for (MapRecord* map : p.maps)
      if (cameraTextures_.count(map)) ReleaseFrom(engine_, map);
}

bool GroupTextures::IsCameraMap(const MapRecord* map) const {
  for (const Projector& p : projectors_)
    if (std::find(p.maps.begin(), p.maps.end(), map) != p.maps.end()) return true;
  return false;
}

const std::vector<MapRecord*>* GroupTextures::MapsFor(Element* group) {
  Element* source = Group_GetMaterialSource(group);
  if (!source) return nullptr;
  auto found = perGroup_.find(source);
  if (found != perGroup_.end()) return &found->second;
  std::vector<MapRecord*>& maps = perGroup_[source];
  const GroupElement* g = Group_Record(group);
  const bool shadersShow = g && g->drad;
  for (auto p = projectors_.rbegin(); p != projectors_.rend(); ++p) {
    if (!CameraProjectionReaches(p->camera, group)) continue;
    for (MapRecord* map : p->maps)
      if (HasImage(map) && (!MapRecordGetShader(*map) || shadersShow)) maps.push_back(map);
  }
  for (Atlas::ObjectNode* node = Element_GetTextureMaps(group); node; node = Atlas::ObjectNodeNext(node))
    if (MapRecord* map = AsMap(node); map && map->mapType == kTextureMapType && HasImage(map)) maps.push_back(map);
  return &maps;
}

void GroupTextures::Upload(Element* group) {
  const std::vector<MapRecord*>* maps = MapsFor(group);
  if (!maps || maps->empty()) return;
  const GroupElement* g = Group_Record(group);
  const int budget = g && g->extraChannels && engine_ ? std::clamp(engine_->MaxTextureUnits(), 1, 8) : 0;
  int uploaded = 0;
  for (auto m = maps->rbegin(); m != maps->rend(); ++m) {
    MapRecord* map = *m;
    const bool camera = IsCameraMap(map);
    if (uploaded < budget && MapTextureVisible(map, group, frame_)) {
      MapTexturePrepare(map, engine_, frame_);
      ++uploaded;
      if (camera) cameraTextures_.insert(map);
    } else if (!camera) {
      ReleaseFrom(engine_, map);
    }
  }
}

bool GroupTextures::DrawPlain(Element* group, GeometryDrawer& drawer, std::int32_t mode) {
  drawer.ClearProjections();
  if (engine_) engine_->SetTexturingEnabled(false);
  if (useDisplayLists && group) drawer.displayList = group->id;
  return drawer.Draw(mode);
}

void GroupTextures::BindMap(Element* group, MapRecord* map, GeometryDrawer& drawer, std::int32_t mode) {
  const std::int32_t unit = drawer.AppendProjection();
  MapMatrixRecord placement;
  MapRecordBuildMatrix(group, *map, nullptr, nullptr, &placement, MapTime{});
  Atlas::Matrix4 matrix;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) matrix.m[row][col] = placement.matrix[4 * row + col];
  // The placement matrix takes the map's extent to the unit cube: each
  // projection spans its image once, a sphere's latitudes without offset.
  const bool shaderSphere = MapRecordIsShaderMapOfClass28(map);
  const std::int16_t code = map->projection;
  const bool spherical = code == 3 || code == 7 || code == 8 || (code == kProjectionShaderMap && shaderSphere);
  const float parameters[3] = {1, 1, spherical ? 0.0f : 1.0f};
  // The coordinates come from the mesh's own texture-coordinate list when
  // the group keeps one to map by, else from the positions.
  std::uint32_t flags = 0;
  GroupDisplayMesh* mesh = Group_GetModel(group);
  const GroupElement* g = Group_Record(group);
  const std::int32_t candidate = g && g->coordinateList ? 0 : 1;
  std::int32_t index = MeshGetUVList(mesh, candidate) ? candidate : -1;
  if (index == -1 && !drawer.textureSourceB) index = 1;
  if (index == 0 || index == 1) flags |= kFromTextureSource;
  if (index == 0) flags |= kFromSourceA;
  Engine3D::TriD_Texture* texture = TextureOf(map);
  texture->combineMode = g && g->dtxs && mode == 9 ? 2 : 1;
  engine_->SetTexturingEnabled(true);
  engine_->BindTextureUnit(unit - 1, texture);
  if (!drawer.SetProjectionForMapCode(code, matrix, flags, parameters, shaderSphere))
    drawer.ResetLastProjection();
}

bool GroupTextures::DrawGroup(Element* group, GeometryDrawer& drawer, std::int32_t mode) {
  const std::vector<MapRecord*>* maps = texturesOff || !engine_ ? nullptr : MapsFor(group);
  if (!maps || maps->empty()) return DrawPlain(group, drawer, mode);
  // The mesh's first coordinate list, and a second one: the mesh's, or its
  // undeformed vertices while the drawer draws deformed ones.
  GroupDisplayMesh* mesh = Group_GetModel(group);
  VertexList* first = MeshGetUVList(mesh, 0);
  VertexList* second = MeshGetUVList(mesh, 1);
  VertexList* vertices = mesh ? mesh->vertices.get() : nullptr;
  if (!second && vertices != drawer.vertices) second = vertices;
  // A list that does not cover the drawn vertices is not read past its end.
  const std::int32_t needed = drawer.vertices ? drawer.vertices->Count() : 0;
  auto covering = [needed](VertexList* list) { return list && list->Count() >= needed ? list : nullptr; };
  drawer.SetTextureSources(covering(first), covering(second));
  for (auto m = maps->rbegin(); m != maps->rend(); ++m)
    if (EngineHolds(engine_, *m)) BindMap(group, *m, drawer, mode);
  if (drawer.ProjectionCount() == 0) return DrawPlain(group, drawer, mode);
  if (useDisplayLists) drawer.displayList = group->id;
  bool done = false;
  try {
    done = drawer.Draw(mode);
  } catch (...) {
    drawer.ClearProjections();
    engine_->SetTexturingEnabled(false);
    throw;
  }
  drawer.ClearProjections();
  engine_->SetTexturingEnabled(false);
  return done;
}

namespace {

// The views' two slots: a set for each scene pass, and the frame's
// preparation, whose set lives until the next frame begins and leaves the
// cameras' textures to the pass that draws with them.
class GroupTextureSlots final : public GroupTextureSetServices, public GroupShadingStateServices {
 public:
  std::unique_ptr<GroupTextureSet> GroupTextureSet_Create(Engine3D::TriD_Engine* engine,
                                                          std::int32_t frame) override {
    return std::make_unique<GroupTextures>(engine, frame);
  }
  // No strength palette exists yet to paint a group with.
  bool Group_StrengthPaint(const Element*, StrengthPaint*) override { return false; }

  void ShadingState_Begin(Engine3D::TriD_Engine* engine, std::int32_t frame) override {
    preparing_.reset();
    if (engine) preparing_ = std::make_unique<GroupTextures>(engine, frame, false);
  }
  void ShadingState_RegisterGroup(Element* group) override {
    if (preparing_ && group && group->kind == kKindGroup) preparing_->Upload(group);
  }
  void Forget() { preparing_.reset(); }

 private:
  std::unique_ptr<GroupTextures> preparing_;
};

GroupTextureSlots& Slots() {
  static GroupTextureSlots slots;
  return slots;
}

}  // namespace

void GroupTextures_Forget() { Slots().Forget(); }

void GroupTextures_Install(bool install) {
  Slots().Forget();
  GroupTextureSets::Install(install ? &Slots() : nullptr);
  GroupShadingState::Install(install ? &Slots() : nullptr);
}
