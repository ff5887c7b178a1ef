#include "animator/elements/camera_background_slot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animator/elements/camera_element.h"
#include "animator/elements/camera_map_backdrop.h"
#include "animator/elements/camera_map_fields.h"
#include "animator/elements/rotoscope_layers.h"
#include "animator/scene/map_record.h"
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

// Where a background map's image lies in the frame at the time: stretched
// over it, or as wide (map flag 13) or as high (flag 12) as the frame with
// the image's proportions; scaled about the frame's centre by its sizes and
// moved by its offset, in frame widths and heights (y up).
FWRect MapFramePlacement(const MapRecord& map, double time, const FWRect& frame) {
  double at[9];
  MapRecordPlacementAt(map, time, at);
  const FWRect& image = map.imageRect;
  const double W = frame.Width(), H = frame.Height();
  const double w = std::max(image.Width(), 1), h = std::max(image.Height(), 1);
  const std::uint32_t flags = map.mapFlags;
  double pw = W, ph = H;
  if (flags & (1u << 12)) pw = w * H / h;
  else if (flags & (1u << 13)) ph = h * W / w;
  const double rx = std::fabs(at[0]) * pw / 2, ry = std::fabs(at[1]) * ph / 2;
  const double cx = frame.left + W / 2 + at[3] * W, cy = frame.top + H / 2 - at[4] * H;
  // Held to the rectangle's range: a damaged size must not wrap an edge round.
  auto edge = [](double v) {
    if (v != v) return std::int16_t(0);
    return std::int16_t(std::clamp(std::floor(v), double(INT16_MIN), double(INT16_MAX)));
  };
  return FWRect(edge(cx - rx), edge(cy - ry), edge(cx + rx), edge(cy + ry));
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
    if (!c || !out) return false;
    out->clear();
    for (Source& s : CameraSources(c)) out->push_back(std::move(s.choice));
    return true;
  }
  bool ChooseRotoscopeSource(Element* camera, std::int32_t index) override {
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
  bool CameraBackgroundViewDependent(const Element* camera) override { return DrawnForView(Camera_Record(camera)); }
  bool CameraBackgroundPlacement(const Element* camera, double time, std::array<double, 9>* out) override {
    const CameraElement* c = Camera_Record(camera);
    if (!out || !DrawnForView(c)) return false;
    MapRecordFlatAxes(*BackgroundMap(c), time, out->data());
    return true;
  }
  bool CameraBackgroundFillsFrame(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    return DrawnForView(c) && (CameraMap_Projection(c->pictureSource) == kCameraProjection ||
                               CameraMap_ProjectsFromCamera(c->pictureSource));
  }
  bool ViewElementMapBackdrop(const Element* camera, double time, const Atlas::Matrix4& view, double lens,
                              std::int32_t width, std::int32_t height, MapBackdrop* out) override {
    const MapRecord* map = BackgroundMap(Camera_Record(camera));
    return map && CameraMapBackdrop(*map, view, lens, width, height, time, out);
  }
  bool ViewElementMapFrame(const Element* camera, std::int32_t sceneFrame, std::int32_t frameCount,
                           std::int32_t* imageFrame) override {
    const MapRecord* map = BackgroundMap(Camera_Record(camera));
    if (!map || !imageFrame) return false;
    // A damaged rule can step past the footage's ends: held to its frames.
    *imageFrame = std::clamp(MapRecordFrameAtTotal(map, sceneFrame, frameCount), 0, std::max(frameCount, 1) - 1);
    return true;
  }
  bool ViewElementMap(const Element* camera, VideoImage::Vid_FileLocator* file, std::int32_t* mode,
                      bool* viewDependent) override {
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

// The map a camera's window shows is the one whose shape channels redraw
// it; lights keep no picture map yet, so they answer none.
class CameraDisplayedMaps final : public DisplayedMapServices {
 public:
  const MapRecord* DisplayedImageMap(const Element* element) override {
    const CameraElement* c = Camera_Record(element);
    return c ? BackgroundMap(c) : nullptr;
  }
};

}  // namespace

void CameraBackgrounds_Install() {
  static CameraBackgroundSlot slot;
  CameraBackgrounds::Install(&slot);
  static CameraDisplayedMaps displayed;
  DisplayedMaps::Install(&displayed);
}
