#pragma once
// The cloth tag: the plug-in's data for one scene object that carries it.
// It lives in the host's instance data block as a 4-byte tag serial (never
// an address) followed by the big-endian stored form; the live tag is found
// by the call's host instance in a table of live tags, so a reopened project
// or a host copy never reaches another process's or a freed tag.
#include <cstdint>

#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/list_data.h"
#include "plugins/cloth/modeless_owner.h"
#include "plugins/cloth/object_mesh.h"
#include "plugins/cloth/project_scanner.h"
#include "plugins/cloth/vx_item.h"
#include "plugins/kit/pstr255.h"
#include "plugins/kit/tag_stream.h"
#include "plugins/kit/plugin_shell.h"

inline constexpr std::uint32_t kTagSignature = Atlas::MakeFourCC("VTAG");
inline constexpr std::uint32_t kTagVersion = 0x00010006;
inline constexpr std::int32_t kStoredItemBytes = 92;

// One child object: its imported mesh, its settings (in the tag's Objects,
// not owned), its rest vertices and the host vertex behind each vertex.
struct CMeshTW {
  ObjectMesh mesh;
  CVXItem* Settings = nullptr;
  TVector<MeshVertex> rest;
  TVector<std::int32_t> sourceIndices;
};

class CMeshVec : public CCustomListData, public TVector<CMeshTW> {
 public:
  std::int32_t Count() const override { return TVector<CMeshTW>::Count(); }
  CCustomListItem* GetItem(std::int32_t i) override { return Item(i); }
  CCustomListItem* GetItemForSelection(std::int32_t i) override { return Item(i); }

 private:
  CVXItem* Item(std::int32_t i) { return i >= 0 && i < Count() ? At(i).Settings : nullptr; }
};

class CVeltrixTag : public CProjectScanner, public CModelessOwner {
 public:
  explicit CVeltrixTag(void* owner);
  // A copy of every member but the windows, for the instance given.
  CVeltrixTag(const CVeltrixTag& source, void* owner);
  ~CVeltrixTag() override;

  void BeforeChanges() override;
  void Close(CModelessWindowBase* window, std::int32_t windowId, std::int32_t itemId) override;

  void SetDefaults();
  bool Load(CMemStream& stream);
  void Upgrade();
  bool Store();
  bool Write(CStream& stream) const;

  std::uint32_t Flags = 0;
  std::uint32_t signature = kTagSignature;
  std::uint32_t version = kTagVersion;
  PStr255 FolderName;
  std::int32_t DataMode = 1;
  std::int32_t CurrentPanel = 0;
  // The run settings; the engine's bridge reads them as substeps, gravity,
  // collision distance (WorldValue1), collision check (WorldCount1), maximum
  // refinement (WorldCount2), tolerance (WorldValue2) and scale (WorldValue3).
  std::int32_t SubSteps = 10;
  float Gravity = 500.0f;
  float WorldValue1 = 3.0f;
  std::int32_t WorldCount1 = 1;
  std::int32_t WorldCount2 = 4;
  float WorldValue2 = 0.1f;
  TVector<CVXItem> Objects;
  VeltrixToTW Bridge;
  CMeshVec Meshes;
  float WorldValue3 = 1.0f;
  void* Owner = nullptr;
  std::uint8_t StopRequested = 0;
  // The switch that keeps the run from polling its progress window.
  std::uint8_t ProgressOff = 0;
  std::uint8_t SubStepsChannel[80] = {};
  // The host's id of the "SubSteps" channel; 0 while there is none.
  std::int32_t SubStepsChannelId = 0;
  std::int32_t LastFrame = 0;
  std::uint8_t GroupsRebuilt = 0;
  std::uint32_t Serial = 0;

 private:
  void RelinkMeshes(const CVeltrixTag* source);
};

// The tag of the current call's instance ('INIT' makes it); null when there
// is none.
CVeltrixTag* GetClothTag(PlugInCallContext& call);
// 'FINI': destroys the instance's tag and clears the block's serial.
void DestroyClothTag(PlugInCallContext& call);
// Live tags, for tests.
std::int32_t LiveClothTagCount();

// A fresh data-folder name: the tick count in hexadecimal, counted up while
// a live tag holds it or a folder of that name exists under "Veltrix Files".
PStr255 UniqueFolderName(const CVeltrixTag* except);
// A name read from outside that is safe to use as one folder below
// "Veltrix Files".
bool IsSafeFolderName(const PStr255& name);

PlugInObjectId GetHostGroup(std::int32_t child);
bool GetObjectTransform(PlugInObjectId object, double* matrix);

void RefreshObjectSettings(CVeltrixTag& tag);
bool LoadObjectMeshes(CVeltrixTag& tag);
bool AnyObjectTakesPart(CVeltrixTag& tag);

CMeshTW* LookupClothObject(CVeltrixTag& tag, PlugInObjectId id);
CVXItem* GetClothObjectInfo(CVeltrixTag& tag, PlugInObjectId id);
CMeshTW* LoadClothObjectMesh(CVeltrixTag& tag, PlugInObjectId id);
CMeshTW* RefreshClothObjectGeometry(CVeltrixTag& tag, PlugInObjectId id);
std::int32_t RebuildClothObjectGroup(CVeltrixTag& tag, PlugInObjectId id);
