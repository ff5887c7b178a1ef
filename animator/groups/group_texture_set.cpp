/*
 * Decides which texture maps show on a group, loads their images into display textures and draws
 * the group with each map bound as a projection. A GroupTextures set first gathers the maps of
 * projecting cameras, then builds and caches a map list per material source. Upload brings visible
 * maps into the engine within a unit budget, and DrawGroup binds just those the engine holds, so a
 * map not uploaded beforehand does not appear. The views reach this through one static object
 * serving two slots: sets made for a pass, and a preparation set kept between frames. Strength
 * painting is separate and yields one colour per vertex.
 */
#include "animator/groups/group_texture_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/projection_params.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/elements/camera_settings.h"
#include "animator/elements/records/camera_record.h"
#include "animator/groups/group_texture_display.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/materials/maps/map_camera_projection.h"
#include "animator/materials/maps/map_display_image.h"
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
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/palettes/strength_palette_services.h"
#include "animator/scene/group_map_entry.h"
#include "animator/views/group_shading_state_services.h"
#include "framework/draw/image_buffer.h"

namespace {

constexpr std::int16_t kTextureMapType = 5;
constexpr int kLargestTexture = 1024;
constexpr std::uint32_t kCameraProjectsInViews = 1u << 5;
constexpr std::uint32_t kFromTextureSource = 1u << 18;
constexpr std::uint32_t kFromSourceA = 1u << 19;

// The kind is tested before the downcast, so a node of another kind in a map list gives null and
// is skipped by the callers.
MapRecord* AsMap(Atlas::ObjectNode* node) {
  return node && node->kind == kObjectTextureMap ? static_cast<MapRecord*>(node) : nullptr;
}

Engine3D::TriD_Texture* TextureOf(const MapRecord* map) { return map ? map->displayTexture.get() : nullptr; }

bool EngineHolds(Engine3D::TriD_Engine* engine, const MapRecord* map) {
  Engine3D::TriD_Texture* texture = TextureOf(map);
  return engine && texture && engine->HasTexture(texture);
}

// Asks the engine first, so a map without a texture, or one this engine never received, is passed
// over.
void ReleaseFrom(Engine3D::TriD_Engine* engine, const MapRecord* map) {
  if (EngineHolds(engine, map)) engine->ReleaseTexture(TextureOf(map));
}

bool HasImage(const MapRecord* map) { return MapImageFileExists(map); }

// A compound group's children show its maps, placed on the compound group.
Element* MapHolder(Element* group) {
  // Goes up one level at most: a child of a compound group yields that parent, any other group
  // yields itself.
  Element* parent = group ? Element_GetParent(group) : nullptr;
  return parent && Group_IsCompound(parent) ? parent : group;
}

bool CameraProjects(Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  return c && (c->cameraFlags & kCameraProjectsInViews) && Element_IsVisible(camera);
}

// Where the map's image for an image frame lives: a sequence's own frame
// file, else the map's file read at that frame.
Engine3D::TriD_ImageSource SourceFor(MapRecord* map, std::int32_t imageFrame) {
  // For a sequence the frame number selects the file, and the frame within that file is 0.
  // Otherwise the locator stays the same and the frame number goes along with it.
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

// Sets each of the map's sizes to one value for the matrix, restoring them
// after: a sphere and a cylinder scale alike along all axes, their spans
// going to the projection's parameters instead.
class UniformSizes {
 public:
  // The channels are zeroed along with the sizes, so that an animated size cannot replace the
  // uniform one while the matrix is built. Any size needed for the projection's parameters must be
  // read before this object exists. Slot 3 is not touched.
  UniformSizes(MapRecord& map, double size) : map_(map) {
    for (int i = 0; i < 3; ++i) {
      sizes_[i] = map.params.doubles[i], channels_[i] = map.projectionChannels[i];
      map.params.doubles[i] = size, map.projectionChannels[i] = 0;
    }
  }
  ~UniformSizes() {
    for (int i = 0; i < 3; ++i) map_.params.doubles[i] = sizes_[i], map_.projectionChannels[i] = channels_[i];
  }
  UniformSizes(const UniformSizes&) = delete;
  UniformSizes& operator=(const UniformSizes&) = delete;

 private:
  MapRecord& map_;
  double sizes_[3];
  std::int32_t channels_[3];
};

// The map's size slot at the time (its channel's value when animated).
double SizeAt(const MapRecord& map, int slot) {
  double value = map.params.doubles[slot];
  // Size channels exist for slots 0 to 3, hence the bound before indexing them.
  if (slot < 4) MapChannelScalar(map, map.projectionChannels[slot], MapTime{}, &value);
  return value;
}

// A placement value as the projection's float; fallback for one that is no
// number or that a float holds only as an infinity or 0.
float PlacementFloat(double v, float fallback) {
  // The comparison is negated so that NaN, which fails every comparison, also takes the fallback,
  // as 1e300 does.
  if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) return fallback;
  const float f = float(v);
  // A true 0 is kept, but a tiny value such as 1e-60, which becomes 0 as a float, takes the
  // fallback.
  return f != 0 || v == 0 ? f : fallback;
}

// n / span, 1 for a span that gives no finite ratio.
float Ratio(double n, double span) {
  // A span of 90 against 360 gives 4. A span of 0 gives infinity, which PlacementFloat turns into
  // 0 and the next line into 1.
  const float r = PlacementFloat(n / span, 0.0f);
  return r != 0 ? r : 1.0f;
}

}  // namespace

// A map with a shader is hidden while the group's drad is clear; without a group record that test
// is skipped. The start frame itself already counts as visible.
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

// A null map leaves both rectangles as they were. For a shader-map projection both pointers are
// written without a check, so callers must pass two real rectangles.
void MapTextureRects(const MapRecord* map, FWRect* first, FWRect* second) {
  if (!map) return;
  if (map->projection == kProjectionShaderMap) {
    *first = *second = FWRect(0, 0, 127, 127);
    return;
  }
  MapGetCropRect(map, first);
  MapGetCropRect(map, second);
}

// Returns whether the texture ends up with an image. The engine may be null: the image is then
// still loaded but no engine texture is created. The map is changed as well, since its animated
// parameters are evaluated into it.
bool MapTexturePrepare(MapRecord* map, Engine3D::TriD_Engine* engine, std::int32_t frame) {
  Engine3D::TriD_Texture* texture = TextureOf(map);
  if (!texture) return false;
  const Engine3D::TriD_ImageSource source = SourceFor(map, MapRecordFrameAt(map, frame));
  // The animated parameters the texture's settings read.
  MapRecordEvaluateAt(*map, MapTime{});
  Engine3D::TriD_ImageSource held;
  // Neither source ordering before the other means they are equal. The image is then kept and only
  // the settings and variant key are refreshed, which spares reading the file again for each frame
  // of a still picture.
  if (texture->GetImageSource(held) && !(held < source) && !(source < held)) {
    MapRecordSetupDisplayTexture(*map, texture);
    texture->UpdateVariantKey();
  } else {
    MapRecordSetupDisplayTexture(*map, texture);
    texture->UpdateVariantKey();
    texture->DropImage();
    // An image already held for the same source is taken over before anything is read from disk.
    if (!texture->FindSharedImage(source)) {
      std::unique_ptr<ImageBuffer> image;
      try {
        // No crop rectangle reads the whole image; a big one is read
        // shrunk to what a display texture holds.
        FWRect crop = source.rect;
        // The reported rectangle is moved so its corner lies at 0,0. If the crop is still empty
        // after this, nothing is loaded.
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
  // Creation is skipped when this engine already has the texture, so repeated calls across frames
  // do not create it twice.
  if (texture->HasImage() && engine && !engine->HasTexture(texture)) engine->CreateTexture(texture);
  return texture->HasImage();
}

// Several map codes share one drawing kind: 3, 7 and 8 all give 2. MapRecordPlacement therefore
// tests code 3 by itself before it treats the remaining maps of kind 2 alike.
std::int32_t MapProjectionKind(const MapRecord& map) {
  switch (map.projection) {
    case 1: return 1;
    case 2: return 3;
    case 3:
    case 7:
    case 8: return 2;
    case 4:
    case 9:
    case 1001: return 4;
    case 6: return 5;
    case kProjectionShaderMap: return MapRecordIsShaderMapOfClass28(&map) ? 2 : 4;
    default: return 0;
  }
}

// The map is not const because its sizes are overwritten for a moment while the matrix is built;
// they are back in place on return.
void MapRecordPlacement(const Element* element, MapRecord& map, ProjectionParams* out) {
  out->Reset();
  out->kind = MapProjectionKind(map);
  out->uScale = out->vScale = out->vOffset = 1;
  if (map.projection == 6) {
    // Model space into the world: the element's matrix locked for the
    // camera's maps, else its world matrix; then the camera's view.
    Atlas::Matrix4 world;
    Element* e = const_cast<Element*>(element);
    if (!e || !GetGlobalCLSet().FindMatrix(nullptr, e, &map, &world)) Element_GetWorldMatrix(element, &world);
    Atlas::Matrix4 texture;
    CameraProjectionMatrices(nullptr, &out->matrix, &texture, element ? &world : nullptr, MapRecordGetOwner(&map),
                             map, MapTime{});
    // The camera's matrix went straight into the output, so the copy from the record at the end
    // must not run.
    return;
  }
  MapMatrixRecord record;
  // Reads the map when called, not when defined. Each branch below calls it while its UniformSizes
  // object is alive, so the matrix sees the uniform size.
  auto build = [&] { MapRecordBuildMatrix(element, map, nullptr, nullptr, &record, MapTime{}); };
  if (map.projection == 2) {
    // Radius, angle, third value; the height is the fourth.
    out->uScale = Ratio(360, SizeAt(map, 1));
    // The absolute stored height scales all three axes, with 1 in place of a zero height so the
    // matrix does not collapse.
    UniformSizes uniform(map, std::fabs(map.params.doubles[3]) > 0 ? std::fabs(map.params.doubles[3]) : 1.0);
    build();
  } else if (map.projection == 3) {
    // Radius, longitude span, latitude span, latitude shift.
    out->uScale = Ratio(360, SizeAt(map, 1));
    // A latitude span of 90 gives 2 and a shift of 45 gives an offset of 0.25. A shift of 0 stays
    // 0 rather than the default of 1 set above.
    out->vScale = Ratio(180, SizeAt(map, 2));
    out->vOffset = PlacementFloat(SizeAt(map, 3) / 180, 0.0f);
    UniformSizes uniform(map, 1);
    build();
  } else if (out->kind == 2) {
    out->vOffset = 0;  // an environment or shader sphere spans its image once
    UniformSizes uniform(map, 1);
    build();
  } else {
    build();
  }
  // The record holds its matrix as 16 values in a row, row by row: row 2, column 1 is entry 9.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) out->matrix.m[row][col] = record.matrix[4 * row + col];
}

// When a locked camera entry is found for the element and map, the flags are returned with bit 1
// cleared and bit 9 set. Group_MapUVIndex then picks coordinate set 1 if the mesh has it, instead
// of placing the map by the world. The map's own flags are not changed.
std::uint32_t MapRecordUVFlags(const MapRecord* map, const Element* element) {
  if (!map) return 0;
  std::uint32_t flags = map->mapFlags;
  if (element && (flags & kMapFlagCameraList) &&
      GetGlobalCLSet().FindFirst(nullptr, const_cast<Element*>(element), const_cast<MapRecord*>(map)))
    flags = (flags & ~(1u << 1)) | (1u << 9);
  return flags;
}

VertexList* Group_MapUVList(const Element* group, const MapRecord* map) {
  const std::int32_t index = Group_MapUVIndex(group, MapRecordUVFlags(map, group));
  return index == 0 || index == 1 ? MeshGetUVList(Group_GetModel(group), index) : nullptr;
}

// Scans each camera's maps once. Maps that are switched off, not yet started, without an image or
// on a camera that does not project are released from the engine; the rest are kept for MapsFor.
GroupTextures::GroupTextures(Engine3D::TriD_Engine* engine, std::int32_t frame, bool releaseCameraMaps)
    : engine_(engine), frame_(frame), releaseCameraMaps_(releaseCameraMaps) {
  for (Element* camera = Element_FirstOfKind(kKindCamera); camera; camera = Element_NextOfKind(camera)) {
    const bool projects = CameraProjects(camera);
    for (Atlas::ObjectNode* node = Element_GetTextureMaps(camera); node; node = Atlas::ObjectNodeNext(node)) {
      MapRecord* map = AsMap(node);
      if (!map) continue;
      if (projects && !(map->options & kMapOptionOff) && frame >= map->startFrame && HasImage(map)) {
        // A camera's entry is opened at its first usable map, so cameras with none leave no empty
        // entry.
        if (projectors_.empty() || projectors_.back().camera != camera) projectors_.push_back({camera, {}});
        projectors_.back().maps.push_back(map);
      } else {
        ReleaseFrom(engine_, map);
      }
    }
  }
}

// Releases just the camera maps this set uploaded itself. A set made with releaseCameraMaps false
// leaves them in the engine for a later set to draw with.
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

// Null means there is no material source; a group without maps gets an empty list, which is cached
// too. The list runs from the last camera to the first, then the group's own maps. With cameras A
// and B and own maps m1 and m2 it is B, A, m1, m2, and since Upload and DrawGroup walk it
// backwards, they take m2, m1, A, B.
const std::vector<MapRecord*>* GroupTextures::MapsFor(Element* shown) {
  Element* group = MapHolder(shown);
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
  // Start frame and off switch are not tested for the group's own maps here; Upload does that
  // through MapTextureVisible.
  for (Atlas::ObjectNode* node = Element_GetTextureMaps(group); node; node = Atlas::ObjectNodeNext(node))
    if (MapRecord* map = AsMap(node); map && map->mapType == kTextureMapType && HasImage(map)) maps.push_back(map);
  return &maps;
}

// With a budget of 2 and the list c, m1, m2, m3, where c is a camera's map and all are visible, m3
// and m2 are uploaded, m1 is released and c is left alone.
void GroupTextures::Upload(Element* shown) {
  Element* group = MapHolder(shown);
  const std::vector<MapRecord*>* maps = MapsFor(group);
  if (!maps || maps->empty()) return;
  const GroupElement* g = Group_Record(group);
  // Zero without an engine or with extraChannels clear, so the group's own maps are released and
  // it draws without them. Otherwise the engine's unit count is held to 1 to 8: an engine with 16
  // units gives 8.
  const int budget = g && g->extraChannels && engine_ ? std::clamp(engine_->MaxTextureUnits(), 1, 8) : 0;
  int uploaded = 0;
  for (auto m = maps->rbegin(); m != maps->rend(); ++m) {
    MapRecord* map = *m;
    const bool camera = IsCameraMap(map);
    if (uploaded < budget && MapTextureVisible(map, group, frame_)) {
      MapTexturePrepare(map, engine_, frame_);
      // A map takes its place in the budget even when its image could not be read.
      ++uploaded;
      if (camera) cameraTextures_.insert(map);
    } else if (!camera) {
      // A camera's map is not released here, because other groups in its reach may be drawn with
      // the same texture.
      ReleaseFrom(engine_, map);
    }
  }
}

// Also the way out for DrawGroup when no map can be bound, so it clears projections and texturing
// rather than relying on the previous draw. It works without an engine.
bool GroupTextures::DrawPlain(Element* group, GeometryDrawer& drawer, std::int32_t mode) {
  drawer.ClearProjections();
  if (engine_) engine_->SetTexturingEnabled(false);
  if (useDisplayLists && group) drawer.displayList = group->id;
  return drawer.Draw(mode);
}

// Needs an engine and a map whose texture that engine holds; DrawGroup checks both before calling.
void GroupTextures::BindMap(Element* group, MapRecord* map, GeometryDrawer& drawer, std::int32_t mode) {
  const std::int32_t unit = drawer.AppendProjection();
  // The mirror bit travels with the projection for its owner; the drawing
  // passes do not read it.
  drawer.projections.back().firstFlag = (map->options & kMapOptionMirror) != 0;
  ProjectionParams placement;
  MapRecordPlacement(MapHolder(group), *map, &placement);
  // The coordinates come from the mesh's coordinate set the map places
  // itself by, else from the drawn positions.
  const std::uint32_t uvFlags = MapRecordUVFlags(map, group);
  std::int32_t index = Group_MapUVIndex(group, uvFlags);
  if (index == -1 && !(uvFlags & (1u << 1)) && !drawer.textureSourceB) index = 1;
  // Set 0 raises both source bits, set 1 just the first, and -1 leaves 0 for the drawn positions.
  std::uint32_t flags = 0;
  if (index == 0 || index == 1) flags |= kFromTextureSource;
  if (index == 0) flags |= kFromSourceA;
  Engine3D::TriD_Texture* texture = TextureOf(map);
  const GroupElement* g = Group_Record(group);
  // Set at each bind because it depends on the group and the drawing mode, while one camera map
  // may serve several groups.
  texture->combineMode = g && g->dtxs && mode == 9 ? 2 : 1;
  engine_->SetTexturingEnabled(true);
  // The number from AppendProjection is one more than the engine's texture unit, so 1 goes to unit
  // 0.
  engine_->BindTextureUnit(unit - 1, texture);
  const float parameters[3] = {placement.uScale, placement.vScale, placement.vOffset};
  if (!drawer.SetProjectionForMapCode(map->projection, placement.matrix, flags, parameters,
                                      MapRecordIsShaderMapOfClass28(map)))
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
  // The undeformed vertices match the drawn ones index for index, so a map placed by them stays
  // fixed to the surface while it deforms.
  if (!second && vertices != drawer.vertices) second = vertices;
  // A list that does not cover the drawn vertices is not read past its end.
  const std::int32_t needed = drawer.vertices ? drawer.vertices->Count() : 0;
  auto covering = [needed](VertexList* list) { return list && list->Count() >= needed ? list : nullptr; };
  drawer.SetTextureSources(covering(first), covering(second));
  // Backwards, as in Upload, so maps are bound in the order they were given their units. Maps the
  // engine lacks are passed over without using a unit.
  for (auto m = maps->rbegin(); m != maps->rend(); ++m)
    if (EngineHolds(engine_, *m)) BindMap(group, *m, drawer, mode);
  if (drawer.ProjectionCount() == 0) return DrawPlain(group, drawer, mode);
  if (useDisplayLists) drawer.displayList = group->id;
  bool done = false;
  // Projections and texturing are cleared on both ways out, or the next group drawn would inherit
  // this one's maps after an exception.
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

// Answers only for the group that owns the palette's current map, and only for entry kind 1;
// otherwise false with the outputs untouched. The result points at the caller's colour list, which
// must outlive its use.
bool StrengthPaintColours(const Element* group, VertexColorList* colours, StrengthPaint* out) {
  StrengthPaletteServices* palette = StrengthPalette::Get();
  GroupMapEntry* map = palette ? palette->StrengthPalette_CurrentMap() : nullptr;
  if (!group || !map || map->owner != group || map->entryKind != 1) return false;
  // A map of no colour (as made) shows its strengths in grey.
  std::uint32_t rgb = map->colour & 0xFFFFFFu;
  if (rgb == 0) rgb = 0xFFFFFFu;
  // Red is the high byte: 0xFF8000 gives 255, 128, 0.
  const std::uint8_t paint[3] = {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
  // One colour per drawn vertex: a vertex past the map's bytes has none.
  const VertexList* vertices = MeshGetVertices(Group_GetModel(group));
  const std::size_t n = vertices ? std::size_t(std::max(vertices->Count(), 0)) : 0;
  colours->encoding = 1;
  colours->colours.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t s = i < map->data.size() ? map->data[i] : 0;
    // Strength 255 gives the full paint and 0 gives black. A paint value of 128 at strength 128
    // gives 64, as the division rounds down.
    const std::uint8_t c[4] = {std::uint8_t(paint[0] * s / 255), std::uint8_t(paint[1] * s / 255),
                               std::uint8_t(paint[2] * s / 255), 255};
    // Copying bytes keeps the order red, green, blue, alpha in memory whatever the machine's byte
    // order.
    std::memcpy(&colours->colours[i], c, 4);
  }
  out->colours = colours;
  std::copy(paint, paint + 3, out->paint);
  out->outline = palette->StrengthPalette_Active();
  return true;
}

namespace {

// The views' two slots: a set for each scene pass, and the frame's
// preparation, whose set lives until the next frame begins and leaves the
// cameras' textures to the pass that draws with them.
class GroupTextureSlots final : public GroupTextureSetServices, public GroupShadingStateServices {
 public:
  // The caller owns the set, which keeps the engine pointer and so must not be used after the
  // engine is gone.
  std::unique_ptr<GroupTextureSet> GroupTextureSet_Create(Engine3D::TriD_Engine* engine,
                                                          std::int32_t frame) override {
    return std::make_unique<GroupTextures>(engine, frame);
  }
  // One colour list serves every call, so a later successful call overwrites the colours an
  // earlier result points at.
  bool Group_StrengthPaint(const Element* group, StrengthPaint* out) override {
    return StrengthPaintColours(group, &strengths_, out);
  }

  // Without an engine no set is made, and groups registered afterwards are ignored.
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
  VertexColorList strengths_;  // the painted group's, while the pass draws it
};

GroupTextureSlots& Slots() {
  static GroupTextureSlots slots;
  return slots;
}

}  // namespace

// The preparation set holds plain pointers to the engine and to maps, so it has to be dropped
// before those are destroyed and a group is registered again.
void GroupTextures_Forget() { Slots().Forget(); }

// The old preparation set is dropped in either direction; passing false then empties both slots.
void GroupTextures_Install(bool install) {
  Slots().Forget();
  GroupTextureSets::Install(install ? &Slots() : nullptr);
  GroupShadingState::Install(install ? &Slots() : nullptr);
}
