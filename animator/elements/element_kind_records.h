#pragma once
// The kind records of lights, effectors, sounds, smoke, IK handles,
// lighting stages and forces: an element of one of these kinds is made by
// its kind routines as the record below, whose first part is the element.
// The members carry the element's own settings; the names follow the
// project file's chunks where there is one.  Records that belong to parts of
// the program not written yet (photon settings, force data) are reached
// through their own operations.  Cameras have their own header
// (camera_element.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/elements/camera_element.h"
#include "animator/elements/match_move_record.h"
#include "animator/materials/texture_map_record.h"
#include "animator/scene/element.h"
#include "base/color.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/math/matrix4.h"
#include "base/service_slot.h"

struct PlugInInstance;
struct RigidBodyProperties;
struct SelectionSet;

// A light's or stage's photon settings ('phmp').
class PhotonSettings : public OwnTransferRecord {};

// Two alternatives under a selector (a light's or stage's 'shdw'): selectors
// 0 and 1 carry their pair of values, any other nothing.
struct ChoicePair {
  std::int16_t selector = 0;
  std::int32_t values[2][2] = {};
  std::int32_t rtss = 12;  // selector 1's third value (a shadow's 'rtss')
};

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

struct LightFileBlock {
  std::int32_t rgty = 0;
  double rgsc[3] = {1, 1, 1};
  std::uint8_t rgsi = 0;
  std::uint8_t twos = 0;
  Element* rgin = nullptr;
  Atlas::FS_Locator rgex;
};

// A light's linked-element settings.
struct LightLink {
  std::int32_t mode = 0;
  double values[3] = {};
  std::uint8_t flags[2] = {};
  Element* linked = nullptr;
  FWStr<255> text;
};

// The settings every light shares.
struct GlobalLightSettings {
  std::int32_t mode = 0;
  float level = 0;
  std::int32_t words[2] = {};
  std::uint8_t colour[4] = {};  // carried from the highest-addressed byte down
  float scale = 0;
  std::int32_t last = 0;
};
inline GlobalLightSettings gGlobalLightSettings;

struct LightElement : Element {
  std::int16_t mode = 0;
  ChoicePair shadow;
  std::uint8_t flags[26] = {};  // packed into 'bflg' by the project file
  Element* smkg = nullptr;
  Element* smkf = nullptr;
  Element* master = nullptr;  // 'mlgt'
  std::int32_t mflg = 0;
  std::int32_t lffg = 0;
  double luxv = 0;
  LightFileBlock file;
  SelectionSetPairs sets;
  std::uint8_t byteValue = 0;
  SelectionSet* portal = nullptr;  // 'port'
  std::int32_t fprj = 0;
  std::int32_t dftp = 0;
  std::unique_ptr<PhotonSettings> photons;
  LightLink link;                 // field 57
  std::uint8_t linkedOption = 0;  // field 59
  std::vector<Element*> objects;  // field 60
  FWStr<255> text;                // field 64
  PlugInInstance* plugIn = nullptr;  // a light plug-in's record
  std::int16_t mdgi = 0;
  std::int32_t aflg = 0;               // lights of type 7
  std::uint8_t secondSwitches[3] = {}; // T0, T1, T2 of the project's 'bfl2'
  std::int16_t secondMode = 0;         // M of 'bfl2': 0, 1 or 2
};

// The four light icon sizes (the project's light list 'prim') and the
// photon values all lights share, which every light FORM repeats.
inline float gLightIconSizes[4] = {1, 1, 1, 1};
struct PhotonProgramValues {
  std::int32_t a = 0, b = 0;
  float c = 0;
  std::int32_t d = 0;
  std::uint8_t e[4] = {};
  std::int32_t f = 0;
  float g = 0;
  std::int32_t h = 0;
};
inline PhotonProgramValues gPhotonProgramValues;

// One influence entry of an effector ('bvsg'): an element and a value.
struct InfluenceEntry {
  Element* element = nullptr;
  std::int32_t value = 0;
};

// One skin binding of an effector: the bound element, its two matrices and
// weighted entries.
struct SkinBinding {
  Element* bound = nullptr;
  Atlas::Matrix4 matrices[2];
  struct Weight {
    std::int32_t index = 0;
    std::int32_t value = 0;
    double weight = 0;
  };
  std::vector<Weight> weights;
};

// The box corner and size, and the region made from them, are the kind
// data's (Element::kindData).
struct EffectorElement : Element {
  std::uint8_t byteValue = 0;
  std::int16_t style = 0;  // 'styl'
  double bvec[3] = {};
  std::int32_t bnfg = 0;
  std::int32_t bnfo = 0;
  double bbia[3] = {};
  Atlas::ColorARGB bcol[2];
  SelectionSetPairs sets;
  std::vector<InfluenceEntry> influences;
  std::vector<SkinBinding> skinBindings;
  RigidBodyProperties* rigidBody = nullptr;  // field 33
};

struct SoundMarker {
  std::int32_t value = 0;
  double times[2] = {};
  FWStr<255> name;
};

// Makes the clip records of sounds (which carry themselves) when undo
// reads them back.
class SoundClipServices {
 public:
  virtual ~SoundClipServices() = default;
  virtual std::unique_ptr<OwnTransferRecord> NewSoundClip() = 0;
};
using SoundClips = ServiceSlot<SoundClipServices>;

struct SoundElement : Element {
  std::int32_t sflg = 0;
  double startTime = 0;  // 'time'
  std::int16_t volm = 0;
  std::int16_t rate = 0;
  Atlas::FS_Locator file;
  std::int16_t trak = 0;
  std::int16_t chan = 0;
  SoundMarker marker;
  std::vector<SoundMarker> cues;
  std::unique_ptr<OwnTransferRecord> clip;                // field 22
  std::vector<std::unique_ptr<OwnTransferRecord>> clips;  // field 23
};

// The region made from the sizes is the kind data's box region.
struct SmokeElement : Element {
  std::int32_t value = 0;
  std::uint8_t byteValue = 0;
  double sizes[3] = {};
  std::int32_t dspf = 0;
  double dspl[6] = {};
};

// An IK handle: attachment 2 of its leaf, attachment 1 of its root.
struct IKHandleElement : Element {
  std::int32_t value = 0;
  Element* leaf = nullptr;
  Element* root = nullptr;
};

// A lighting stage keeps its lights in one of two entry arrays: mode 2 the
// short entries, any other mode the long ones.
struct StageEntryShort {
  double direction[2] = {};
};
struct StageEntryLong {
  double position[3] = {};
};

struct StageElement : Element {
  std::int16_t mode = 0;
  double stag = 0;
  double dome = 0;
  double boxx[3] = {};
  std::vector<StageEntryShort> shortEntries;
  std::vector<StageEntryLong> longEntries;
  std::int16_t lmde = 0;
  ChoicePair shadow;
  ImageOptions mapp;
  std::int32_t dmap = 0;
  std::uint8_t flags[6] = {};
  double luxv = 0;
  SelectionSetPairs sets;
};
