#pragma once
// What the render hand-off asks of texture-map records: their kind fields,
// placement and channel values for a frame, image frames, HDR settings and
// shader records.
#include <cstdint>
#include <vector>

#include "animator/scene/fact_records.h"
#include "base/service_slot.h"
#include "base/files/fs_locator.h"
#include "base/fw_rect.h"

struct Element;
class ImageFrameCountCache;
namespace Atlas {
struct Matrix4;
struct ObjectNode;
}  // namespace Atlas

// A map's option values at a frame.
struct MapOptionValues {
  double opacity = 1;
  float falloff[3] = {0, 0, 0};
  double displacement = 0;  // maps of type 1
  double seaLevel = 0;      // maps of type 1
  double clip = 0;          // maps of type 2
};

// The values of a map's HDR block (MapHDRSettings) at a frame, in the
// order the control file's 'HDRI' carries them.
struct MapHDRControlValues {
  std::int32_t value1 = 0;
  float real1 = 0;
  std::int32_t value2 = 0;
  float real2 = 0;
  std::int32_t value3 = 0;
  bool on = false;
  float real3 = 1;  // at least 0.01
  float real4 = 0;
  float stored = 0;  // written as stored + 1
};

// What the flat placement of a camera's or light's image map takes from it.
struct FlatPlacement {
  bool fitX = true;
  bool fitY = true;
  double scaleX = 1, scaleY = 1;
  double offsetA = 0, offsetB = 0;
};

// A map and the image file it renders with, as the shape check is given them.
struct MapImageFile {
  const Atlas::ObjectNode* map = nullptr;
  Atlas::FS_Locator file;
};

class MapRenderServices {
 public:
  virtual ~MapRenderServices() = default;
  // Flag word (bit 0 rendered once per job, bits 0 and 1 failure marks of
  // an earlier-pass image) and second flag word (bit 5: the image is made
  // in an earlier pass of this frame).  The map record calls the first its
  // `mapFlags` and the second its `options`.
  virtual std::uint32_t MapRecordFlags(const Atlas::ObjectNode* map) = 0;
  virtual void SetMapRecordFlags(Atlas::ObjectNode* map, std::uint32_t flags) = 0;
  virtual std::uint32_t MapRecordFlags2(const Atlas::ObjectNode* map) = 0;
  virtual void SetMapRecordFlags2(Atlas::ObjectNode* map, std::uint32_t flags) = 0;
  // Class 1 texture, 2 reflection, 3 inherit; the map type; the projection
  // code (4 cube and 5 mirror images made in an earlier pass, 6 projector,
  // 1000 shader).
  virtual std::int32_t MapRecordClass(const Atlas::ObjectNode* map) = 0;
  virtual std::int32_t MapRecordType(const Atlas::ObjectNode* map) = 0;
  virtual std::int32_t MapRecordGetProjection(const Atlas::ObjectNode* map) = 0;
  // The element whose list holds the map (a group, material, camera, light or the world).
  virtual Element* MapRecordOwner(const Atlas::ObjectNode* map) = 0;
  // The map's matrix relative to its group at the time; false when it cannot
  // be formed.
  virtual bool MapRecordRelativeMatrix(const Atlas::ObjectNode* map, const Element* group, double time,
                                       Atlas::Matrix4* out) = 0;
  // The map's placement, projection, scale and channel values for the frame
  // (the defaults for a null map).
  virtual void ComputeMapParameters(const Element* owner, const Atlas::ObjectNode* map,
                                    const Atlas::Matrix4* relative, const Atlas::Matrix4* view, MapRecordBody* out,
                                    double time) = 0;
  // The image frame for a scene frame (from the frame channel when the map
  // has one), from the frame total the job's cache last gave the map.
  virtual std::int32_t MapRecordFrameAt(const Atlas::ObjectNode* map, std::int32_t frame, double time) = 0;
  // Gives the map its frame total for this job; one cache serves one
  // control-file write.
  virtual void AssignFrameCount(ImageFrameCountCache& cache, const Atlas::ObjectNode* map) = 0;
  // False, after one alert naming every image that does not suit its map's
  // environment projection; or when a camera image map's blend needs its
  // image.
  virtual bool MapRecordCheckImageShapes(const std::vector<MapImageFile>& maps) = 0;
  virtual bool MapRecordCheckCameraImage(const Atlas::ObjectNode* map) = 0;
  // One file of many frames; a numbered image sequence.
  virtual bool MapRecordIsMovie(const Atlas::ObjectNode* map) = 0;
  virtual bool MapRecordIsSequence(const Atlas::ObjectNode* map) = 0;
  // The channel that governs the map is animated.
  virtual bool MapRecordAnimated(const Atlas::ObjectNode* map) = 0;
  virtual MapOptionValues MapRecordOptions(const Atlas::ObjectNode* map, double time) = 0;
  virtual std::int32_t MapRecordBlendKind(const Atlas::ObjectNode* map) = 0;
  virtual MapHDRControlValues UpdateMapHDRSettings(const Atlas::ObjectNode* map, double time) = 0;
  virtual FlatPlacement MapRecordFlatPlacement(const Atlas::ObjectNode* map, double time) = 0;
  virtual FWRect MapRecordImageRect(const Atlas::ObjectNode* map) = 0;
  virtual void SetMapRecordImageRect(Atlas::ObjectNode* map, const FWRect& rect) = 0;
  // False when a reflection map's image cannot be prepared.
  virtual bool MapImagePrepared(const Atlas::ObjectNode* map, const Atlas::FS_Locator& file) = 0;
  // A projector's matrix at the time; false when it is not known.
  virtual bool MapRecordProjectorMatrix(const Atlas::ObjectNode* map, double time, Atlas::Matrix4* out) = 0;

  // Shader maps: the record (head and parameter bytes; its file index is
  // the caller's), the parameter list, and the shader's data file.
  virtual void BuildShaderRecord(const Element* owner, const Atlas::ObjectNode* map, const Atlas::Matrix4* relative,
                                 const Atlas::Matrix4* view, ShaderRecord* out, double time) = 0;
  virtual std::vector<ShaderParameterEntry> ShaderParameterList(const Atlas::ObjectNode* map) = 0;
  virtual bool ShaderDataFile(const Atlas::ObjectNode* map, Atlas::FS_Locator* out) = 0;
};

using MapRender = ServiceSlot<MapRenderServices>;
