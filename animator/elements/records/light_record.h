#pragma once
// The record of the light (element kind 4): a full element followed by its
// own settings in seven types (1 camera light, 2 infinite, 3 radial, 4 ambient, 5 spot, 6
// tube, 7 area).  A light may take whole attribute groups from a master
// light (`linkMask` bit n for group n); every reader of a group asks
// LightGetAttributeSource.  The accessors take any element and answer the
// neutral value (false, 0, null or the noted default) for one that is not a
// light.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/elements/records/icon_shape_services.h"
#include "animator/elements/records/light_object_list.h"
#include "animator/elements/records/photon_map_settings.h"
#include "animator/scene/element.h"
#include "animator/views/TriD/trid_light_record.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/math/matrix4.h"

struct Channel;
struct ChannelDeclaration;
struct PlugInInstance;
struct SelectionSet;

// A light's or lighting stage's shadow settings.  `values[0]` holds the two
// shadow-map values of type 0, `values[1]` the flag word and the value of
// type 1; the flag word carries bits 4 and 24 whatever the type, and its
// bits 24-25 are the optimisation level.  For area lights the flag word is
// also the project's 'aflg'.
struct ShadowSettings {
  std::int16_t type = 0;  // 0 shadow map, 1 traced
  std::int32_t values[2][2] = {};
  Atlas::FS_Locator mapFile;
  std::int32_t samples = 12;  // 'rtss'

  std::uint32_t Flags() const { return std::uint32_t(values[1][0]); }
  void SetFlags(std::uint32_t flags) { values[1][0] = std::int32_t(flags); }
};
// Sets the type and the defaults that go with it (the project reader's
// shadow settings use it too).
void ShadowSettingsInit(ShadowSettings& shadow, std::int16_t type);

// The 26 flag bytes of a light, in record order.
enum LightFlag : int {
  kLightRangeOn,
  kLightFogOn,
  kLightFogOption1,
  kLightFogOption2,
  kLightFogOption3,
  kLightGlowOn,
  kLightGlowOption1,
  kLightGlowOption2,
  kLightGlowOption3,
  kLightShadowsOn,
  kLightGeometryOn,
  kLightSpecularOn,
  kLightDiffuseOn,
  kLightOption1,
  kLightOption2,
  kLightOption3,
  kLightShowRange,
  kLightShowFlareRadius,
  kLightShowShapeRadius,
  kLightShowCone,
  kLightShowGlow,
  kLightShowFog,
  kLightShowFlare,
  kLightShowSourceRadius,
  kLightLightsViews,
  kLightRangeMode,
  kLightFlagCount
};

// The light types.
enum LightType : std::int16_t {
  kLightCamera = 1,
  kLightInfinite = 2,
  kLightRadial = 3,
  kLightAmbient = 4,
  kLightSpot = 5,
  kLightTube = 6,
  kLightArea = 7,
};

// Bits of `optionBits`.
constexpr int kLightOptionFirstCurve = 2;
constexpr int kLightOptionSecondCurve = 4;
constexpr int kLightOptionGraphShowsSecond = 5;
constexpr int kLightOptionDropoffPercent = 6;
constexpr int kLightOptionExclusive = 7;

// Undo field codes of the light's own fields.
// Codes 22-53 without a name here record one flag byte (light_fields.cpp).
constexpr std::int32_t kLightFieldType = 20;
constexpr std::int32_t kLightFieldModeWord = 21;
constexpr std::int32_t kLightFieldShadowsOn = 24;
constexpr std::int32_t kLightFieldFlareFlags = 32;
constexpr std::int32_t kLightFieldObjectList = 49;
constexpr std::int32_t kLightFieldObjectListMode = 50;
constexpr std::int32_t kLightFieldLinkMask = 55;
constexpr std::int32_t kLightFieldLuxValue = 56;
constexpr std::int32_t kLightFieldTwoSided = 58;
constexpr std::int32_t kLightFieldOptionBits = 61;
constexpr std::int32_t kLightFieldRangeOn = 53;
constexpr std::int32_t kLightFieldDropoffType = 62;
constexpr std::int32_t kLightFieldPhotonMapFlags = 63;
constexpr std::int32_t kLightFieldShadowType = 200;
constexpr std::int32_t kLightFieldShadowSettings = 202;
constexpr std::int32_t kLightFieldShadowSamples = 204;

// A light's geometry as undo field 57 carries it: the kind, the scale, the
// scale-by-element and geometry-on bytes, the element and the file's path.
struct LightLink {
  std::int32_t mode = 0;
  double values[3] = {};
  std::uint8_t flags[2] = {};
  Element* linked = nullptr;
  FWStr<255> text;
};


// The four light icon sizes (the project's light list 'prim'): the second
// is the icon size, the fourth the line width.
inline float gLightIconSizes[4] = {8, 3, 6, 1};

struct LightElement : Element {
  std::int16_t type = kLightRadial;
  std::int16_t modeWord = 1;  // 'mdgi'
  ShadowSettings shadow;
  Element* masterLight = nullptr;       // 'mlgt'; also attachment 3
  std::uint32_t linkMask = 0xFFFFFFFFu;  // 'mflg'
  std::int32_t settings[3] = {0, 1, 0};
  Atlas::ObjectNode* shaderSlot = nullptr;
  LightObjectList objectList;  // 'luml', 'lexm'
  std::uint8_t flags[kLightFlagCount] = {};
  Element* glowSmoke = nullptr;  // 'smkg'
  Element* fogSmoke = nullptr;   // 'smkf'
  PlugInInstance* flareInstance = nullptr;  // owned
  std::uint32_t flareFlags = 0;             // 'lffg'
  double luxValue = 20.0;                   // 'luxv'
  std::int32_t geometryKind = 0;            // 'rgty': 0 none, 1 object file, 2 element
  double geometryScale[3] = {1, 1, 1};      // 'rgsc'
  std::uint8_t geometryScaleByElement = 0;  // 'rgsi'
  std::uint8_t twoSided = 0;                // 'twos'
  Element* geometryElement = nullptr;       // 'rgin'
  Atlas::FS_Locator geometryFile;           // 'rgex'
  std::uint8_t geometryModelBuilt = 0;
  std::unique_ptr<IconShape> geometryModel;
  std::int32_t words[2] = {};  // the first is the control file's running number
  Engine3D::TriD_LightRecord engineLight;
  std::uint8_t photonFlags = 0;      // bit 1 on; bits 2 and 3 the photon mode
  SelectionSet* portSet = nullptr;   // 'port'
  std::uint32_t optionBits = 1u << kLightOptionDropoffPercent;  // 'fprj'
  std::int32_t dropoffType = 0;      // 'dftp': 0 range cut-off, 1 physical dropoff
  PhotonMapSettings photonMapSettings;  // 'phmp'
  // 'picd': one of the light's own texture maps and how it is used.  A map
  // taken out of the list may leave it behind: compare it, never follow it,
  // before LightPictureMapIndex found it among the maps.
  Atlas::ObjectNode* pictureMap = nullptr;
  std::int32_t pictureMapMode = 0;
  // Undo field 64 of older records, kept with the light.
  FWStr<255> text;
};

// The geometry as undo field 57 carries it, and its restoration (the display
// model is built again when next drawn).
LightLink LightGeometryRecord(const LightElement& light);
void LightRestoreGeometryRecord(LightElement& light, const LightLink& record);

// The record of a light, or null for any other element.
LightElement* Light_Record(Element* element);
const LightElement* Light_Record(const Element* element);

// Stores the type and the engine light kind that goes with it (type 4
// keeps the kind) and tells the views; the same type changes nothing.
void LightSetType(Element* light, std::int16_t type);
// Stores the master and its attachment 3 (the scene's evaluation order).
void LightSetMaster(Element* light, Element* master);
// The photon flags: bit 1 on, bits 2 and 3 the mode (0, 1 or 2).
bool LightGetPhotonsOn(const Element* light);
void LightSetPhotonsOn(Element* light, bool on);
std::int32_t LightGetPhotonMode(const Element* light);
void LightSetPhotonMode(Element* light, std::int32_t mode);
// Tells the views that the set of lights or a light's type changed, so that
// they rebuild their display lights.
void LightSetChanged();

// Channels: a declaration of one of the light's channels (its name from
// LightChannelSlot; `keyCurve` and `keyFlag` take the key defaults' curve
// kind and speed flag), and the two name maps of the kind.
ChannelDeclaration LightChannelDeclaration(Element* light, std::int16_t kind, std::int32_t id, Channel* parent,
                                           std::int16_t group, std::int16_t selection, const void* value,
                                           int curve, std::int16_t unit, bool keyFlag);
constexpr int kLightKeyCurve = -1;
std::int32_t LightChannelSlot(std::int32_t id);
std::int32_t LightChannelNameId(std::int32_t id);
// Adds folder 5030 with 5040 and 5050 when 5030 is missing: with no parent
// after the last channel under the transform folder (nothing without one),
// stored in the light; with a parent at the end of the given list.
Channel* LightAddMissingChannels(Element* light, Channel* list = nullptr, Channel* parent = nullptr);
// The shadow sampling (optimisation) level 0 to 3, bits 24-25 of the
// shadow record's flag word.
void LightSetShadowSampling(Element* light, std::int32_t setting);
// The picture map's 1-based place among the light's texture maps; 0 for
// none or for one no longer among them.
std::int32_t LightPictureMapIndex(const Element* light);
// A map leaving its owner stops being a light's picture map: a map made
// later at the freed address must not be taken for it.
void LightForgetPictureMap(Element* owner, const Atlas::ObjectNode* map);
