/*
 * Answers what rendering, display and map placement ask about lights and lighting stages, by
 * reading the elements' records and calling the light and stage functions. The answers come from
 * slot objects without data of their own, which Lights_Install registers by address next to both
 * kinds' routines, channel tables and pick entries. Queries that read a record test the lookup
 * first and give a neutral answer when it yields none. Stage lights are numbered from 1 at this
 * interface and from 0 in the functions it calls, so the stage methods pass n - 1 down.
 */
#include "animator/elements/light_services.h"

#include <cmath>
#include <cstring>

#include "animator/elements/light_accessors.h"
#include "animator/elements/light_element.h"
#include "animator/elements/light_photon_records.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/lighting_stage_element.h"
#include "animator/elements/lighting_stage_primitive.h"
#include "animator/handoff/light_render_services.h"
#include "animator/materials/placement/map_light_frames.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/shell/light_display_services.h"
#include "animator/views/lighting_stage_texture_services.h"
#include "base/color.h"
#include "base/math/matrix4.h"

namespace {

// Pi/180 rounded to single precision; the full double value would shift results from about the
// ninth significant digit.
constexpr double kDegreesToRadians = 0.01745329238474369;
// The attribute group of shadows (a stage takes a linked light's whole).
constexpr std::int32_t kStageShadowGroup = 5;

// Counts from 0, so Bit(3) is 8; n must lie between 0 and 31, as a wider shift is undefined.
std::uint32_t Bit(int n) { return 1u << n; }

// The int arguments are indices into l->flags, not flag values, and l must not be null. The first
// two options land in bits 2 and 3, while the third takes the bit the caller names, because glow
// and fog carry it in different places. With option 1 and option 3 set and option3Bit 5, the
// switches gain 4 and 32.
LightSettings::Effect EffectOf(const LightElement* l, int on, int option1, int option2, int option3, int option3Bit,
                               Element* shape) {
  LightSettings::Effect e;
  e.on = l->flags[on] != 0;
  if (l->flags[option1]) e.switches |= Bit(2);
  if (l->flags[option2]) e.switches |= Bit(3);
  if (l->flags[option3]) e.switches |= Bit(option3Bit);
  e.shape = shape;
  e.shapeShown = shape != nullptr;
  return e;
}

class LightRenderSlot final : public LightRenderServices {
 public:
  Element* LightGetAttributeSource(const Element* light, std::int32_t group) override {
    // The leading :: selects the global function; without it the member would call itself without
    // end.
    return ::LightGetAttributeSource(light, group);
  }

  // The settings the control file takes from a light, by the bits its
  // records carry them in.
  LightSettings GetLightSettings(const Element* light) override {
    // An element without a light record gets these settings back with their defaults, so a caller
    // can't tell it from the result alone.
    LightSettings s;
    const LightElement* l = Light_Record(light);
    if (!l) return s;
    s.type = l->type;
    s.subtype = l->modeWord;
    s.rangeOn = l->flags[kLightRangeOn] != 0;
    s.rangeMode = l->flags[kLightRangeMode] != 0;
    // Only dropoff type 1 counts as quadratic; other values give false.
    s.quadraticDropoff = l->dropoffType == 1;
    s.dropoff = LightGetDropoffDistance(const_cast<LightElement*>(l), 0);
    s.shadowsOn = l->flags[kLightShadowsOn] != 0;
    // An area light reports kind 1 whatever its shadow record stores, so a stored 0 never reads as
    // a shadow map. LightUsesShadowMap leaves area lights out for the same reason.
    s.shadowKind = l->type == kLightArea ? 1 : l->shadow.type;
    s.shadowOptions = l->shadow.Flags();
    s.shadowSamples = l->shadow.samples;
    s.shadowOptimisation = LightGetShadowOptimization(l);
    // The bits don't follow the option numbers: options 2 and 3 take bits 1 and 2, diffuse and
    // specular 3 and 4, and option 1 comes last in bit 5. A light with only diffuse and specular
    // on adds 8 + 16 = 24.
    if (l->flags[kLightOption2]) s.renderOptions |= Bit(1);
    if (l->flags[kLightOption3]) s.renderOptions |= Bit(2);
    if (l->flags[kLightDiffuseOn]) s.renderOptions |= Bit(3);
    if (l->flags[kLightSpecularOn]) s.renderOptions |= Bit(4);
    if (l->flags[kLightOption1]) s.renderOptions |= Bit(5);
    s.options = l->optionBits;
    s.effect8 = EffectOf(l, kLightGlowOn, kLightGlowOption1, kLightGlowOption2, kLightGlowOption3, 5, l->glowSmoke);
    s.effect7 = EffectOf(l, kLightFogOn, kLightFogOption1, kLightFogOption2, kLightFogOption3, 4, l->fogSmoke);
    s.hasPlugIn = l->flareInstance != nullptr;
    s.plugInOptions = l->flareFlags;
    s.mapSwitch = Element_GetTextureMaps(l) != nullptr;
    s.hasPortalSet = l->portSet != nullptr;
    s.areaSamplingAllows = LightAreaHasOneTexture(l);
    s.photonSwitch = LightGetPhotonsOn(l);
    s.photonOptions = l->photonFlags;
    // The mode comes from the current bake settings, which are shared, and not from the light.
    s.photonMode = PhotonBakeSettings::Current().mode;
    s.photonSettingsAllowGI = l->photonMapSettings.RendererNeedsDirectLight();
    return s;
  }

  bool LightUsesShadowMap(const Element* light) override {
    const LightElement* l = Light_Record(light);
    // Shadow type 0 is the map kind, and it counts only while shadows are on and the light's type
    // supports maps.
    return l && LightSupportsShadowMaps(l) && l->flags[kLightShadowsOn] && l->type != kLightArea &&
           l->shadow.type == 0;
  }
  bool LightReachesGroup(const Element* light, const Element* group) override {
    const LightElement* l = Light_Record(light);
    // Without a record nothing restricts the light, so it reaches the group.
    return !l || LightObjectList_Applies(&l->objectList, group);
  }
  bool LightPortalHolds(const Element* light, const Element* group) override {
    return LightPortSetContains(light, group);
  }
  // The tube runs along the light's own z axis from its position to its
  // target.
  void LightTubeEnds(const Element* light, double time, double a[3], double b[3]) override {
    // Both ends are in the light's own space: a target distance of 250 gives (0, 0, 0) and (0, 0,
    // 250). Without a record both ends stay at the origin.
    a[0] = a[1] = a[2] = 0;
    b[0] = b[1] = 0;
    b[2] = Light_Record(light) ? LightTargetDistance(const_cast<Element*>(light), time) : 0;
  }
  // Each output pointer may be null. Outputs are written only when the answer is true, so after
  // false they still hold the caller's values.
  bool LightPlugIn(const Element* light, Atlas::FS_Locator* file, std::int32_t* kind,
                   std::uint32_t* flags) override {
    const LightElement* l = Light_Record(light);
    if (!l || !l->flareInstance) return false;
    if (file) *file = l->flareInstance->location;
    if (kind) *kind = std::int32_t(l->flareInstance->kind);
    if (flags) *flags = l->flareFlags;
    return true;
  }
  // True with empty data means a plug-in that stores none, while false means no plug-in. Unlike in
  // LightPlugIn, animated is written in both cases.
  bool LightPlugInData(const Element* light, double, std::vector<std::uint8_t>* data, bool* animated) override {
    const LightElement* l = Light_Record(light);
    if (animated) *animated = false;
    if (!l || !l->flareInstance) return false;
    const PlugInInstance& p = *l->flareInstance;
    if (data) {
      // Resizing to 0 also drops bytes the caller left in the vector. The test for empty then
      // keeps memcpy from being handed a null source.
      data->resize(p.data && p.dataSize > 0 ? std::size_t(p.dataSize) : 0);
      if (!data->empty()) std::memcpy(data->data(), p.data, data->size());
    }
    return true;
  }

  // Lighting stages.
  StageSettings GetStageSettings(const Element* stage) override {
    StageSettings out;
    const StageElement* s = LightingStage_Record(stage);
    if (!s) return out;
    out.kind = s->lmde;
    out.subtype = s->modeWord;
    out.lightCount = LightingStageGetLightCount(s);
    out.rangeOn = s->flags[kStageRangeOn] != 0;
    out.shadowsOn = s->flags[kStageShadowsOn] != 0;
    out.shadowKind = s->shadow.type;
    out.shadowOptions = s->shadow.Flags();
    out.shadowSamples = s->shadow.samples;
    return out;
  }
  Element* LightingStageGetLinkedLight(const Element* stage, std::int32_t group) override {
    return ::LightingStageGetLinkedLight(stage, group);
  }
  Element* LightingStageShadowLight(const Element* stage) override {
    return ::LightingStageGetLinkedLight(stage, kStageShadowGroup);
  }
  // Having no record and having shadows off both give -1, which leaves 0 free as a real shadow
  // kind.
  std::int32_t LightingStageShadowKind(const Element* stage) override {
    const StageElement* s = LightingStage_Record(stage);
    return s && s->flags[kStageShadowsOn] ? s->shadow.type : -1;
  }
  bool StageReachesGroup(const Element* stage, const Element* group) override {
    const StageElement* s = LightingStage_Record(stage);
    // A stage with no entries reaches every group whatever its mode, so the mode matters only once
    // a set is listed.
    if (!s || s->sets.entries.empty()) return true;
    // The stage's record keeps its object list as set and flag pairs.
    LightObjectList list;
    // The list is rebuilt on each call so that stages follow the same rule as lights. An entry
    // takes the flags first and the set second.
    list.mode = std::uint16_t(s->sets.mode);
    std::vector<LightObjectEntry> entries;
    for (const SelectionSetPairs::Entry& e : s->sets.entries) entries.push_back({std::uint32_t(e.value), e.set});
    LightObjectList_AssignEntries(&list, entries);
    return LightObjectList_Applies(&list, group);
  }
  // The hand-off numbers a stage's lights from 1, as it names their shadow
  // images; the stage counts them from 0.  It writes world places: the
  // stage's world matrix applied to the light's own place and aim.
  void LightingStageLightPosition(const Element* stage, std::int32_t n, double, double out[3]) override {
    Atlas::Matrix4 m;
    LightingStageLightMatrix(stage, n, 0, &m);
    // Row 3 of the matrix holds the translation, which is the light's place in the world.
    for (int k = 0; k < 3; ++k) out[k] = m.m[3][k];
  }
  void LightingStageLightAim(const Element* stage, std::int32_t n, double, double out[3]) override {
    Atlas::Matrix4 m;
    LightingStageLightMatrix(stage, n, 0, &m);
    // Row 2 is the z axis. It is a direction, not a point, and isn't normalised here, so it keeps
    // any scale the matrix has.
    for (int k = 0; k < 3; ++k) out[k] = m.m[2][k];
  }
  void LightingStageLightMatrix(const Element* stage, std::int32_t n, double, Atlas::Matrix4* out) override {
    *out = Atlas::Matrix4{};
    if (!LightingStage_Record(stage)) return;
    // The world matrix has to be in *out before the next call, which places the light relative to
    // it.
    Element_GetWorldMatrix(stage, out);
    ::LightingStageSpotMatrix(stage, n - 1, *out);
  }
  Atlas::ColorARGB LightingStageLightColor(const Element* stage, std::int32_t n, double) override {
    const auto c = ::LightingStageSpotColour(const_cast<Element*>(stage), n - 1);
    return {c[0], c[1], c[2], c[3]};
  }
  double LightingStageLightIntensity(const Element* stage, std::int32_t n, double) override {
    return ::LightingStageSpotWeight(const_cast<Element*>(stage), n - 1);
  }
  double LightingStageConeValue(const Element* stage, std::int32_t n, double) override {
    return ::LightingStageSpotConeAngle(stage, n - 1);
  }

  // The camera lens (focal length over the film's short side) whose field
  // of view is the cone.
  double LightConeToLens(double coneAngle) override {
    // Works on the half angle: a 90 degree cone has tangent 1 and gives 0.5, and one of about
    // 53.13 degrees gives 1. A cone of 0 would divide by zero and one of 200 has a negative
    // tangent; both get the very long lens 1e10 instead.
    const double t = std::tan(coneAngle / 2 * kDegreesToRadians);
    return t > 0 ? 0.5 / t : 1e10;
  }
};

class StageTextureSlot final : public LightingStageTextureServices {
 public:
  Engine3D::TriD_Texture* LightingStage_PrepareTexture(Element* stage) override {
    return LightingStagePrepareTexture(stage);
  }
};

// No kind test is made at this level: lights and stages have separate update functions, and the
// caller picks by the method it calls.
class LightDisplaySlot final : public LightDisplayServices {
 public:
  void Light_UpdateDisplay(Element* light) override { LightUpdateEngineLight(light); }
  void LightingStage_UpdateDisplay(Element* stage) override { LightingStageUpdateEngineLight(stage); }
  bool Light_LightsViews(Element* light) override { return LightPrepareViewLighting(light); }
  IconShape* Light_GeometryShape(Element* light) override { return LightGetGeometryModel(light); }
};

// The map placement's view of a light's projection frame.
class LightFrameSlot : public MapLightFrameServices {
 public:
  bool LightFrameSize(const Element* light, double* width, double* height) override {
    return LightGetFrameAspect(light, width, height);
  }
};

}  // namespace

// The slots are function statics, so the registered addresses stay valid after this returns, and a
// second call registers the same objects again.
void Lights_Install() {
  static LightRenderSlot render;
  static LightDisplaySlot displays;
  Element_SetKindRoutines(kKindLight, &Light_KindRoutines());
  Kind_SetChannelTable(kKindLight, &Light_ChannelTable());
  Kind_SetPickRoutines(kKindLight, &Light_PickRoutines());
  Element_SetKindRoutines(kKindLightingStage, &LightingStage_KindRoutines());
  Kind_SetChannelTable(kKindLightingStage, &LightingStage_ChannelTable());
  Kind_SetPickRoutines(kKindLightingStage, &LightingStage_PickRoutines());
  LightRender::Install(&render);
  LightDisplays::Install(&displays);
  static StageTextureSlot textures;
  LightingStageTextures::Install(&textures);
  LightPhotonRecords_Install();
  static LightFrameSlot frames;
  MapLightFrames::Install(&frames);
}

void Lights_Uninstall() {
  Element_SetKindRoutines(kKindLight, nullptr);
  Kind_SetChannelTable(kKindLight, nullptr);
  Kind_SetPickRoutines(kKindLight, nullptr);
  // The link tool's list holds plain element pointers it doesn't own, so it is emptied along with
  // the kinds it refers to.
  LinkTool_Clear();
  Element_SetKindRoutines(kKindLightingStage, nullptr);
  Kind_SetChannelTable(kKindLightingStage, nullptr);
  Kind_SetPickRoutines(kKindLightingStage, nullptr);
  LightingStageTextures::Install(nullptr);
  LightPhotonRecords_Uninstall();
  MapLightFrames::Install(nullptr);
}
