#pragma once
// The kind records of effectors, sounds, smoke, IK handles, lighting
// stages and forces: an element of one of these kinds is made by
// its kind routines as the record below, whose first part is the element.
// The members carry the element's own settings; the names follow the
// project file's chunks where there is one.  Records that belong to parts of
// the program not written yet (photon settings, force data) are reached
// through their own operations.  Cameras and lights have their own headers
// (camera_element.h, light_element.h).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/light_record.h"
#include "animator/rigging/ik_handle_record.h"
#include "animator/scene/element.h"
#include "animator/scene/sound_element_record.h"
#include "animator/scene/map_record.h"
#include "animator/views/TriD/trid_texture.h"
#include "base/color.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/math/matrix4.h"
#include "base/service_slot.h"

struct GroupMapEntry;
struct PlugInInstance;
struct RigidBodyProperties;
struct SelectionSet;

// A list of selection sets with a value each ('lexm'/'luml', 'binm'/'binc').
struct SelectionSetPairs {
  std::int32_t mode = 0;
  struct Entry {
    SelectionSet* set = nullptr;
    std::int32_t value = 0;
  };
  std::vector<Entry> entries;
};


// The four camera icon sizes (the project's camera list 'prim'); the camera
// icon reads them (camera_primitive.h).
inline float gCameraIconSizes[4] = {8, 3, 6, 1};

// The effectors' icon size and line width, program-wide (the preferences'
// 'icon' group 7, first and last; the project's effector list 'prim').
inline double gEffectorIconSize = 1.0;
inline double gEffectorLineWidth = 1.0;


// One influence entry of an effector ('bvsg'): an element and a value.
struct InfluenceEntry {
  Element* element = nullptr;
  std::int32_t value = 0;
};

// One skin binding of an effector: the bound element, its two matrices and
// weighted entries.  The group's 1-based place among groups finds the
// element again after loading.
struct SkinBinding {
  std::uint32_t flags = 0;  // bit 0 marked during a bind (run time only)
  std::uint8_t active = 1;  // set when made and whenever weights are stored
  Element* bound = nullptr;
  std::int32_t groupPosition = 0;
  Atlas::Matrix4 matrices[2];
  struct Weight {
    std::int32_t index = 0;
    std::int32_t value = 0;
    double weight = 0;
  };
  std::vector<Weight> weights;
};

// A group's strength map a bone weights its motion of the group's points by;
// the group owns the map.  The two 1-based places (the map's in its group's
// list, the group's among groups) are what project files keep; the map is
// found again from them.
struct EffectorMapEntry {
  std::uint32_t flags = 0;  // bit 0 switched off for this bone, bit 31 marked for removal
  Element* group = nullptr;
  GroupMapEntry* map = nullptr;
  std::int32_t mapPosition = 0;
  std::int32_t groupPosition = 0;
};

// The subtype, the box corner and size with the region made from them, the
// joint vector ('bvec'), the bone flags ('bnfg': bit 0 deforms, 1 falloff
// on, 2 a deformer option, 3 drawn as a volume, 30 channel 2070 follows the
// joint vector, 31 the offset rotation comes from it), the offset angles
// ('bbia', degrees) and the bone length cache are the kind data's
// (Element::kindData: subtype, boxCorner, boxSize, boxRegion,
// directionVector, optionWord, orientationAngles, storedLength).
struct EffectorElement : Element {
  std::uint8_t byteValue = 0;
  std::int16_t style = 0;  // 'styl'
  std::uint8_t showRegion = 1;    // draw the box of a region, the cross of a cross
  std::uint8_t uniformScale = 0;  // the dialog's scale lock
  std::int32_t falloffShape = 0;  // 'bnfo'
  Atlas::ColorARGB boneColor{255, 127, 127, 127};  // 'bcol', unselected
  Atlas::ColorARGB boneSelectedColor;               // 'bcol', selected
  std::int32_t reservedWord = 0;   // carried into object files only
  double reservedValue = 0;
  // The last values read from channels 2020, 2060, 2040 and 2050.
  double boneParam2020Cache = 0;
  double boneParam2060Cache = 0;
  double innerRadiusCache = 0;
  double outerRadiusCache = 0;
  SelectionSetPairs sets{1, {}};  // the set rule (`setMode`) and the set list: flag word 1 enabled, bit 31 marked
  std::vector<InfluenceEntry> influences;
  std::vector<SkinBinding> skinBindings;  // at most one of each element
  std::vector<EffectorMapEntry> mapList;  // at most one of each group when added by EffectorMapListAdd
  RigidBodyProperties* rigidBody = nullptr;  // field 33
  // The wire mesh of the region that the deformers bend (effector_mesh.h):
  // `meshState` 0 none, 1 built, 2 the deformed copy reset for a pass;
  // `deformLevel` the hierarchy level still to apply, -1 none.
  RegionBox meshRegion;
  std::int32_t meshState = 0;
  std::int32_t deformLevel = -1;
  std::unique_ptr<std::vector<std::int32_t>> meshLines;  // index pairs into the points
  std::unique_ptr<VertexList> meshPoints;
  std::unique_ptr<VertexList> deformedPoints;
  // The object stage of each deformer list that bends the mesh, one per
  // owner (the effector itself or a deforming ancestor).
  struct DeformBuffer {
    const Element* owner = nullptr;
    std::vector<std::uint8_t> stream;
  };
  std::vector<DeformBuffer> deformBuffers;
};

// The region made from the sizes is the kind data's box region.  `value`
// is the smoke's 'rflg' word, `byteValue` its smoke switch ('bflg' bit 2).
struct SmokeElement : Element {
  std::int32_t value = 0;
  std::uint8_t byteValue = 0;
  double sizes[3] = {};
  std::int32_t dspf = 0;
  std::int32_t secondWord = 0;
  // The texture space: offsets (from the work point the smoke was made at)
  // and scales; the project file's 'dspl' holds the six.
  double point[3] = {};
  double secondVector[3] = {};
};


// A lighting stage: a rig of generated lights on a dome (type 1), the
// ceiling of a box (2) or a sphere (3), aimed at a round stage.  Boxes and
// other types keep their light placements as the short entries (x, z in the
// unit square), domes and spheres as the long ones (angle in radians, signed
// radial distance in the unit disc, 1 for the upper hemisphere).  The
// members named after project chunks are the stage's element record; the
// rest is run-time state or settings the record does not carry.
struct StageEntryShort {
  double direction[2] = {};  // x, z
};
struct StageEntryLong {
  double position[3] = {};  // angle, radius, upper
};

// The stage's switch bytes (`flags`).
enum StageFlag : int {
  kStageShadowsOn,
  kStageRangeOn,
  kStageSpecularOn,
  kStageFlagBit6,
  kStageFlagBit5,
  kStageLightsViews,
};

struct StageElement : Element {
  std::int16_t mode = 0;  // the stage type, 'mode'
  double stag = 0;        // the stage radius
  double dome = 0;        // the dome or sphere radius
  double boxx[3] = {};    // the box's half width, light height, half depth
  std::vector<StageEntryShort> shortEntries;
  std::vector<StageEntryLong> longEntries;
  std::int16_t lmde = 0;  // the generated lights: 1 radial, 2 infinite
  ShadowSettings shadow;
  ImageOptions mapp;      // the image the lights take their colours from
  std::int32_t dmap = 0;  // how the image is read: 0 disc, 1 latitude-longitude, 2-4 angular
  std::uint8_t flags[6] = {};
  double luxv = 0;
  SelectionSetPairs sets;  // the object list
  // Settings the element record leaves out.
  std::int32_t lightCount = 0;  // of a type without placements
  std::int16_t modeWord = 1;    // 'mdgi'
  Element* masterLight = nullptr;        // 'mlgt'
  std::uint32_t linkMask = 0xFFFFFFFFu;  // 'mflg'
  std::uint8_t uniformScale = 0;
  std::uint8_t weightByBrightness = 1;
  std::uint8_t showImage = 1;
  // Run-time state: the sampled colours (A R G B) and shares of the
  // intensity, and the rig's light in the interactive views.
  std::vector<std::array<std::uint8_t, 4>> lightColours;
  std::vector<float> lightWeights;
  std::uint8_t textureLoaded = 0;
  std::unique_ptr<Engine3D::TriD_Texture> texture;  // the image as the views draw it
  Engine3D::TriD_LightRecord viewLight;
};
