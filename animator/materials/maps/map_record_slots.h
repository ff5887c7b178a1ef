/*
 * Declares four adapters that let callers work with maps without knowing the layout of MapRecord.
 * Each class overrides one service interface and has no data members, so one shared instance of
 * each is enough. Apart from the reading slot, which gets a MapRecord directly, they take maps as
 * Atlas::ObjectNode pointers that must really be map records. A const map handle does not promise
 * an unchanged record: some render queries store the values at the requested time in it.
 */
#pragma once
// The map record services as the scene (Materials), the render hand-off
// (MapRender) and the plug-in host's queries (MapRecords) ask for them; the
// program installs them at start-up with the materials' other slots.
#include "animator/files/map_fact_reading.h"
#include "animator/materials/map_render_services.h"
#include "animator/scene/materials_services.h"
#include "animator/plugin_host/map_record_services.h"

// Covers a map record's life (creating, copying, freeing) and the passing of material settings
// between a group and its materials.
class MapMaterialsSlot final : public MaterialsServices {
 public:
  Atlas::ObjectNode* MapRecordCreateDefault(Element* owner) override;
  // Element copies bring their channels along, so the ids go too.
  void MapRecordCopy(Atlas::ObjectNode* source, Atlas::ObjectNode* target) override;
  Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode* first) override;
  void Group_RefreshInstanceFromMaster(Element* group) override;
  // Null for a node that is not a material.
  const GroupMaterialBlock* Material_GetBlock(const Element* material) override;
  void Material_PushFromGroup(Element* group, bool flag) override;
  void Material_PullToGroup(Element* group, bool flag) override;
};

// Answers for one map at a time, mostly from the record. Methods with a time may read the owner's
// channels, so the owner has to be alive while they run. MapRecordIsMovie and MapRecordFrameAt go
// by the frame count stored in the record, so that count has to be up to date before they are
// asked.
class MapRenderSlot final : public MapRenderServices {
 public:
  std::uint32_t MapRecordFlags(const Atlas::ObjectNode* map) override;
  void SetMapRecordFlags(Atlas::ObjectNode* map, std::uint32_t flags) override;
  std::uint32_t MapRecordFlags2(const Atlas::ObjectNode* map) override;
  void SetMapRecordFlags2(Atlas::ObjectNode* map, std::uint32_t flags) override;
  std::int32_t MapRecordClass(const Atlas::ObjectNode* map) override;
  std::int32_t MapRecordType(const Atlas::ObjectNode* map) override;
  std::int32_t MapRecordGetProjection(const Atlas::ObjectNode* map) override;
  Element* MapRecordOwner(const Atlas::ObjectNode* map) override;
  bool MapRecordRelativeMatrix(const Atlas::ObjectNode* map, const Element* group, double time,
                               Atlas::Matrix4* out) override;
  void ComputeMapParameters(const Element* owner, const Atlas::ObjectNode* map, const Atlas::Matrix4* relative,
                            const Atlas::Matrix4* view, MapRecordBody* out, double time) override;
  // The frame passed in is only a starting point; a map whose frame is driven by a channel ignores
  // it.
  std::int32_t MapRecordFrameAt(const Atlas::ObjectNode* map, std::int32_t frame, double time) override;
  void AssignFrameCount(ImageFrameCountCache& cache, const Atlas::ObjectNode* map) override;
  bool MapRecordCheckImageShapes(const std::vector<MapImageFile>& maps) override;
  bool MapRecordCheckCameraImage(const Atlas::ObjectNode* map) override;
  bool MapRecordIsMovie(const Atlas::ObjectNode* map) override;
  bool MapRecordIsSequence(const Atlas::ObjectNode* map) override;
  bool MapRecordAnimated(const Atlas::ObjectNode* map) override;
  MapOptionValues MapRecordOptions(const Atlas::ObjectNode* map, double time) override;
  std::int32_t MapRecordBlendKind(const Atlas::ObjectNode* map) override;
  MapHDRControlValues UpdateMapHDRSettings(const Atlas::ObjectNode* map, double time) override;
  FlatPlacement MapRecordFlatPlacement(const Atlas::ObjectNode* map, double time) override;
  FWRect MapRecordImageRect(const Atlas::ObjectNode* map) override;
  void SetMapRecordImageRect(Atlas::ObjectNode* map, const FWRect& rect) override;
  bool MapImagePrepared(const Atlas::ObjectNode* map, const Atlas::FS_Locator& file) override;
  bool MapRecordProjectorMatrix(const Atlas::ObjectNode* map, double time, Atlas::Matrix4* out) override;
  void BuildShaderRecord(const Element* owner, const Atlas::ObjectNode* map, const Atlas::Matrix4* relative,
                         const Atlas::Matrix4* view, ShaderRecord* out, double time) override;
  std::vector<ShaderParameterEntry> ShaderParameterList(const Atlas::ObjectNode* map) override;
  // False, with out untouched, for a map of another projection or a shader map that names no file.
  bool ShaderDataFile(const Atlas::ObjectNode* map, Atlas::FS_Locator* out) override;
};

// None of these methods takes a time: they answer from the record as it stands and evaluate no
// channels. A caller that needs values at a time has to go through the render services.
class MapQuerySlot final : public MapRecordServices {
 public:
  bool MapRecordEnabled(const Atlas::ObjectNode* map) override;
  bool MapRecordStartedAt(const Atlas::ObjectNode* map, std::int32_t frame) override;
  bool MapRecordImageFile(const Atlas::ObjectNode* map, std::int32_t imageFrame, Atlas::FS_Locator* out) override;
  bool MapRecordAltFile(const Atlas::ObjectNode* map, std::int32_t imageFrame, Atlas::FS_Locator* out) override;
  void MapRecordSetFileRef(Atlas::ObjectNode* map, const Atlas::FS_Locator& file) override;
  void MapRecordClearFileRefs(Atlas::ObjectNode* map) override;
  // Stricter than the candidate test, which looks at settings alone: this one also needs the image
  // file to exist, so it goes to the disk on each call that passes the first test.
  bool MapRecordIsProjector(const Atlas::ObjectNode* map) override;
  bool MapRecordIsProjectorCandidate(const Atlas::ObjectNode* map) override;
  // The group does not affect the result, which comes from two bits of the map's flags.
  std::uint32_t MapRecordBlendValue(const Atlas::ObjectNode* map, const Element* group) override;
};

// Used while reading files: it fills a record the caller already has, so nothing is created or
// handed over here.
class MapFactSlot final : public MapFactReadServices {
 public:
  void MapRecordFromFactRecords(MapRecord& map, const MapRecordBody& attributes,
                                const MapExtraRecord* extension, std::int16_t role, std::int16_t usageType,
                                std::int16_t channelCount) override;
};

// Installs the four slots.
void MapRecords_Install();
