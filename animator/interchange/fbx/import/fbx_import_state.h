#pragma once
// What one FBX scene import holds: the kit, the options the scene info
// dialog edits (kept between imports), the flags of the entry that started
// it, the scene's node counts by attribute type and the model file its
// meshes became.  The import is not re-entrant: one state serves them all.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "animator/interchange/fbx/import/fbx_skin_binding.h"
#include "animator/interchange/fbx/kit/fbx_kit.h"

struct Element;

// Kit attribute types (-1: a node without attribute).
enum FbxAttributeType : int {
  kFbxNoAttribute = -1, kFbxUnidentified = 0, kFbxNull = 1, kFbxMarker = 2, kFbxSkeleton = 3, kFbxMesh = 4,
  kFbxNurbs = 5, kFbxPatch = 6, kFbxCamera = 7, kFbxCameraSwitcher = 8, kFbxLight = 9,
  kFbxOpticalReference = 10, kFbxOpticalMarker = 11,
};
constexpr int kFbxAttributeTypes = 12;

struct FbxImportOptions {
  bool cameras = false, lights = false, nulls = false, skeletons = false, opticalReferences = false,
       markers = false, opticalMarkers = false;
  bool geometry = false, nurbs = false, patches = false;
  bool deformations = false;  // shapes and skin at time 0
  bool clockwise = false;     // off: the full conversion reverses each polygon
  bool fullConversion = false;
  bool useSmoothingAngle = false;
  float smoothingAngle = 0;  // degrees
  bool weights = false;      // skin weights as strength maps
  bool materials = false;
  bool animation = false;

  // The options the dialog starts from at every import; the full
  // conversion and the smoothing angle are the user's last.
  void ResetForDialog();
};

struct FbxImportState {
  std::unique_ptr<Atlas::KFbxSdkManager> manager;
  Atlas::KFbxScene* scene = nullptr;
  Atlas::KFbxImporter* importer = nullptr;
  bool merge = false;
  bool motionOnly = false;
  int takeCount = 0;
  std::vector<std::string> takeNames;  // the dialog's popup, without "Default"
  std::array<int, kFbxAttributeTypes> counts{};
  // Mesh nodes in walk order pair with the model's groups in their order.
  int runningGroup = 0;
  std::vector<Element*> modelGroups;
  Element* importedModel = nullptr;
  // The skins the nodes' walk found, bound once every node is in.
  std::vector<FbxSkinToBind> skinsToBind;
  // The element the walk made or found for each node: a link's bone is its
  // own node's, whatever other element has its name.
  std::unordered_map<const Atlas::KFbxNode*, Element*> nodeElements;
  FbxImportOptions options;
  // The most frames a take is sampled over and lasts in the project (20
  // minutes at 30 a second); a take a file claims to be longer is cut there.
  std::int64_t maxSampledFrames = 36000;

  int Count(int type) const { return type >= 0 && type < kFbxAttributeTypes ? counts[type] : 0; }
};

// The program's one import state.
FbxImportState& FbxImport_State();
