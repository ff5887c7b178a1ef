#include "animator/elements/camera_background_slot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animator/elements/camera_element.h"
#include "animator/elements/camera_map_backdrop.h"
#include "animator/elements/camera_map_fields.h"
#include "animator/elements/light_map_backdrop.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/rotoscope_layers.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_files.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/map_record.h"
#include "animator/views/camera_background_services.h"

namespace {

constexpr std::int16_t kSourceTexts = 25519;

// The layer or map given when it is one of the camera's; null otherwise.
// A source is found in the lists before it is read, so one that left them
// without the camera being told is never touched.
const RotoscopeLayer* OwnLayer(const CameraElement* c, const Atlas::ObjectNode* node) {
  for (const RotoscopeLayer* l = c->rotoscopeLayers; l && node; l = l->Next())
    if (l == node) return l;
  return nullptr;
}

const Atlas::ObjectNode* OwnMap(const CameraElement* c, const Atlas::ObjectNode* node) {
  for (const Atlas::ObjectNode* m = c->textureMaps; m && node; m = Atlas::ObjectNodeNext(m))
    if (m == node) return Atlas::ObjectNodeKind(m) == kObjectTextureMap ? m : nullptr;
  return nullptr;
}

// What the camera shows behind the scene: the map or layer chosen as its
// picture source; without a choice its track data's footage, else its first
// layer; nothing once the user turned the picture off.
struct Shown {
  std::int32_t kind = 0;
  const void* record = nullptr;
};

Shown ShownSource(const CameraElement* c) {
  if (!c || c->pictureOff) return {};
  if (const RotoscopeLayer* layer = OwnLayer(c, c->pictureSource)) return {kBackgroundLayer, layer};
  if (const Atlas::ObjectNode* map = OwnMap(c, c->pictureSource)) return {kBackgroundMap, map};
  if (c->matchMove) return {kBackgroundMatchMove, c->matchMove.get()};
  if (c->rotoscopeLayers) return {kBackgroundLayer, c->rotoscopeLayers};
  return {};
}

// The camera's background map record while it is what the camera shows.
const MapRecord* BackgroundMap(const CameraElement* c) {
  const Shown shown = ShownSource(c);
  return shown.kind == kBackgroundMap ? static_cast<const MapRecord*>(shown.record) : nullptr;
}

// A map's entry in the source menu by its type: the two map forms of
// rotoscope layers, then any other map.
std::int32_t MapTextEntry(const MapRecord* map) {
  const std::int16_t type = CameraMap_Type(map);
  return type == 21 ? 2 : type == 22 ? 1 : 3;
}

FWDynamicString DisplayName(const VideoImage::Vid_FileLocator& file) {
  FWDynamicString name;
  const_cast<VideoImage::Vid_FileLocator&>(file).GetDisplayName(name);
  return name;
}

// The menu's sources in order: layers of kind 2, then of kind 1, then the
// maps that can be pictures (projection 1 cannot), then the track data.
struct Source {
  RotoscopeSourceChoice choice;
  Atlas::ObjectNode* node = nullptr;  // null for the track data
};

std::vector<Source> CameraSources(CameraElement* c) {
  std::vector<Source> out;
  const Shown shown = ShownSource(c);
  for (std::int32_t kind : {2, 1})
    for (RotoscopeLayer* l = c->rotoscopeLayers; l; l = l->Next())
      if ((kind == 2) == (l->layerKind == 2))
        out.push_back({{kind == 2 ? 1 : 2, DisplayName(l->source), shown.record == l, false}, l});
  for (Atlas::ObjectNode* m = c->textureMaps; m; m = Atlas::ObjectNodeNext(m)) {
    if (Atlas::ObjectNodeKind(m) != kObjectTextureMap || CameraMap_Projection(m) == 1) continue;
    auto* map = static_cast<MapRecord*>(m);
    out.push_back({{MapTextEntry(map), DisplayName(map->imageFile), shown.record == map,
                    CameraMap_Projection(m) == kProjectionShaderMap},
                   m});
  }
  if (c->matchMove)
    out.push_back({{5, DisplayName(c->matchMove->file), shown.record == c->matchMove.get(), false}, nullptr});
  return out;
}

// A background map of the projected forms is drawn for the view through
// the camera, unless the camera shows it in mode 1; one looked up by
// direction always is.
bool DrawnForView(const CameraElement* c) {
  const MapRecord* map = BackgroundMap(c);
  if (map && CameraMapIsDirectionBackdrop(*map)) return true;
  const std::int16_t type = map ? CameraMap_Type(map) : 0;
  return type >= 21 && type <= 23 && c->pictureMode != 1;
}

// A light's menu lists its texture maps; the one chosen is its picture map.
std::vector<Source> LightSources(LightElement* l) {
  std::vector<Source> out;
  const MapRecord* shown = LightShownMap(l);
  for (Atlas::ObjectNode* m = l->textureMaps; m; m = Atlas::ObjectNodeNext(m)) {
    if (Atlas::ObjectNodeKind(m) != kObjectTextureMap) continue;
    auto* map = static_cast<MapRecord*>(m);
    out.push_back({{4, DisplayName(map->imageFile), shown == map, CameraMap_Projection(m) == kProjectionShaderMap}, m});
  }
  return out;
}

// The map behind the view element: a camera's background map, or the
// picture map of a light.
const MapRecord* ViewElementMapRecord(const Element* element) {
  if (const CameraElement* c = Camera_Record(element)) return BackgroundMap(c);
  return LightShownMap(element);
}

bool ViewDrawn(const Element* element) {
  if (const CameraElement* c = Camera_Record(element)) return DrawnForView(c);
  return LightMapDrawnForView(element);
}

class CameraBackgroundSlot final : public CameraBackgroundServices {
 public:
  std::int32_t CameraBackgroundRects(const Element* camera, double time, const FWRect& frame, FWRect* image,
                                     FWRect* placed) override {
    const CameraElement* c = Camera_Record(camera);
    if (!c || !image || !placed) return 0;
    const Shown shown = ShownSource(c);
    switch (shown.kind) {
      case kBackgroundMatchMove:  // the footage a camera is matched to fills the frame
        *image = c->matchMove->rect, *placed = frame;
        break;
      case kBackgroundLayer: {
        const auto* layer = static_cast<const RotoscopeLayer*>(shown.record);
        *image = layer->imageRect;
        RotoscopeLayerPlacement(layer, time, frame, placed);
        break;
      }
      case kBackgroundMap: {
        const auto* map = static_cast<const MapRecord*>(shown.record);
        *image = map->imageRect;
        *placed = MapFramePlacement(*map, time, frame);
        break;
      }
      default: break;
    }
    return shown.kind;
  }
  const MatchMoveRecord* CameraMatchMove(const Element* camera) override {
    const Shown shown = ShownSource(Camera_Record(camera));
    return shown.kind == kBackgroundMatchMove ? static_cast<const MatchMoveRecord*>(shown.record) : nullptr;
  }
  const RotoscopeLayer* CameraRotoscopeLayer(const Element* camera) override {
    const Shown shown = ShownSource(Camera_Record(camera));
    return shown.kind == kBackgroundLayer ? static_cast<const RotoscopeLayer*>(shown.record) : nullptr;
  }
  bool RotoscopeSources(const Element* camera, std::vector<RotoscopeSourceChoice>* out) override {
    CameraElement* c = Camera_Record(const_cast<Element*>(camera));
    LightElement* l = Light_Record(const_cast<Element*>(camera));
    if ((!c && !l) || !out) return false;
    out->clear();
    for (Source& s : c ? CameraSources(c) : LightSources(l)) out->push_back(std::move(s.choice));
    return true;
  }
  bool ChooseRotoscopeSource(Element* camera, std::int32_t index) override {
    if (LightElement* l = Light_Record(camera)) {
      const std::vector<Source> sources = LightSources(l);
      if (index < 0 || std::size_t(index) > sources.size()) return false;
      l->pictureMap = index ? sources[std::size_t(index - 1)].node : nullptr;
      return true;
    }
    CameraElement* c = Camera_Record(camera);
    if (!c || index < 0) return false;
    const std::vector<Source> sources = CameraSources(c);
    if (std::size_t(index) > sources.size()) return false;
    // The track data is shown without a chosen node, as it comes first then.
    c->pictureSource = index ? sources[std::size_t(index - 1)].node : nullptr;
    c->pictureOff = index == 0;
    c->pictureWord1 = 1;
    c->pictureWord2 = 0;
    return true;
  }
  bool CameraBackgroundViewDependent(const Element* element) override { return ViewDrawn(element); }
  bool CameraBackgroundPlacement(const Element* element, double time, std::array<double, 9>* out) override {
    if (!out || !ViewDrawn(element)) return false;
    MapRecordFlatAxes(*ViewElementMapRecord(element), time, out->data());
    return true;
  }
  bool CameraBackgroundFillsFrame(const Element* element) override {
    // A light's picture is its own projection: seen through it, it lies
    // over the light's frame wherever the light is.
    if (Light_Record(element)) return LightMapDrawnForView(element);
    const CameraElement* c = Camera_Record(element);
    return DrawnForView(c) && (CameraMap_Projection(c->pictureSource) == kCameraProjection ||
                               CameraMap_ProjectsFromCamera(c->pictureSource));
  }
  bool ViewElementMapBackdrop(const Element* element, double time, const Atlas::Matrix4& view, double lens,
                              std::int32_t width, std::int32_t height, MapBackdrop* out) override {
    if (Light_Record(element)) return LightMapBackdrop(element, view, width, height, time, out);
    const MapRecord* map = BackgroundMap(Camera_Record(element));
    return map && CameraMapBackdrop(*map, view, ProjectionFocalLength(element, width, height, lens, time), time, out);
  }
  bool ViewElementMapFrame(const Element* element, std::int32_t sceneFrame, std::int32_t frameCount,
                           std::int32_t* imageFrame) override {
    const MapRecord* map = ViewElementMapRecord(element);
    if (!map || !imageFrame) return false;
    // A damaged rule can step past the footage's ends: held to its frames.
    *imageFrame = std::clamp(MapRecordFrameAtTotal(map, sceneFrame, frameCount), 0, std::max(frameCount, 1) - 1);
    return true;
  }
  bool ViewElementMap(const Element* camera, VideoImage::Vid_FileLocator* file, std::int32_t* mode,
                      bool* viewDependent) override {
    if (const LightElement* l = Light_Record(camera)) {
      const MapRecord* map = LightShownMap(l);
      if (!map || !file || !mode || !viewDependent) return false;
      MapRecordGetFileRefs(*map, file, nullptr);
      *mode = l->pictureMapMode;
      *viewDependent = LightMapDrawnForView(l);
      return true;
    }
    const CameraElement* c = Camera_Record(camera);
    const MapRecord* map = BackgroundMap(c);
    if (!map || !file || !mode || !viewDependent) return false;
    MapRecordGetFileRefs(*map, file, nullptr);
    *mode = c->pictureMode;
    *viewDependent = DrawnForView(c);
    return true;
  }
  bool RotoscopeMode(const Element* camera, std::int32_t* mode) override {
    const CameraElement* c = Camera_Record(camera);
    if (!c || !mode) return false;
    *mode = c->pictureMode;
    return true;
  }
  bool SetRotoscopeMode(Element* camera, std::int32_t mode) override {
    CameraElement* c = Camera_Record(camera);
    if (!c || mode < 0 || mode > 2) return false;
    c->pictureMode = mode;
    return true;
  }
  bool CameraBackgroundSourceIs(const Element* camera, const void* record) override {
    const CameraElement* c = Camera_Record(camera);
    const Shown shown = ShownSource(c);
    return c && record && (shown.kind == kBackgroundMap || shown.kind == kBackgroundMatchMove) &&
           record == shown.record;
  }
};

// The map the camera window shows is the one whose shape channels redraw
// it: a camera's background map or a light's picture map.
class CameraDisplayedMaps final : public DisplayedMapServices {
 public:
  const MapRecord* DisplayedImageMap(const Element* element) override { return ViewElementMapRecord(element); }
};

}  // namespace

void CameraBackgrounds_Install() {
  static CameraBackgroundSlot slot;
  CameraBackgrounds::Install(&slot);
  static CameraDisplayedMaps displayed;
  DisplayedMaps::Install(&displayed);
}
