/*
 * Reads and edits the record behind a light element, and derives from its channels the light's
 * matrix, the engine's copy of the light and the photon footprint. Functions turn the element into
 * its record through L and give a neutral answer, or do nothing, when there is none. Attributes a
 * master light can supply are looked up per group through LightGetAttributeSource, so one light
 * may mix its own values with its master's. LightUpdateMatrix feeds the transform channels to
 * LightBuildMatrix, while LightUpdateEngineLight takes its position and axes from the world
 * matrix. None of the setters refreshes the engine light itself, and where undo is recorded, that
 * happens before the write.
 */
#include "animator/elements/light_accessors.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_view_geometry.h"
#include "animator/elements/records/light_record.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/map_record.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

using Atlas::Matrix4;

namespace {

// The single-precision constants the footprint is computed with.
constexpr double kPi = 3.1415927410125732;
constexpr double kTwoPi = 6.2831854820251465;
constexpr double kFourPi = 12.566370964050293;
constexpr double kDegreesToRadians = 0.01745329238474369;

LightElement* L(Element* e) { return Light_Record(e); }
const LightElement* L(const Element* e) { return Light_Record(e); }

// Type 0 stands for "not a light", so a type list without 0 turns away null and foreign elements
// with no further test.
std::int16_t TypeOf(const Element* e) {
  const LightElement* l = L(e);
  return l ? l->type : 0;
}

// A negated call is true for a non-light as well, which is why LightHasPosition and LightHasRange
// test L(light) first.
bool TypeIn(const Element* e, std::initializer_list<int> types) {
  const std::int16_t t = TypeOf(e);
  return std::find(types.begin(), types.end(), t) != types.end();
}

// The light of a group; a null or foreign source answers the light.
const LightElement* Source(const LightElement* l, std::int32_t group) {
  const LightElement* s = L(LightGetAttributeSource(l, group));
  return s ? s : l;
}

// The index is not checked here. Callers pass the named constants, and LightGetFlag checks the
// range of a caller's number before coming here.
bool Flag(const LightElement* l, int flag) { return l && l->flags[flag] != 0; }

ChannelTiming At(double time) {
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, time, 0);
  return request;
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise(double v[3]) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n > 0)
    for (int i = 0; i < 3; ++i) v[i] /= n;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The pointer must lead to the value before the edit, so call this ahead of the write. Without
// undo services the edit simply goes unrecorded.
void Record(Element* e, std::int32_t field, std::int32_t size, const void* old) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(e, field, size, old);
}

// Opens an undo step when none is open and closes only the one it opened.
class UndoStep {
 public:
  UndoStep() : undo_(Undo::Get()) {
    if (undo_ && !undo_->Undo_IsRecording()) {
      undo_->Undo_BeginStep();
      opened_ = true;
    }
  }
  ~UndoStep() {
    // The flag can be set only when undo services were found, so the pointer needs no second null
    // test here.
    if (opened_) undo_->Undo_EndStep();
  }
  // A copy would carry the opened flag along and end the same step twice.
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

 private:
  UndoServices* undo_;
  bool opened_ = false;
};

// The model and its built mark are reset together. With the mark left at 1, LightGetGeometryModel
// would not load a newly chosen file.
void ClearGeometryModel(LightElement* l) {
  l->geometryModel.reset();
  l->geometryModelBuilt = 0;
}

}  // namespace

double LightValueAt(const Element* light, std::int32_t id, double time) {
  return ChannelList_DoubleAt(Element_GetChannels(light), id, time);
}

// ---------------------------------------------------------------------------
// Type

std::int16_t LightGetType(const Element* light) { return TypeOf(light); }

std::int16_t LightGetModeWord(const Element* light) {
  const LightElement* l = L(light);
  return l ? l->modeWord : 1;
}

void LightSetModeWord(Element* light, std::int16_t mode) {
  if (LightElement* l = L(light)) l->modeWord = mode;
}

bool LightHasPosition(const Element* light) { return L(light) && !TypeIn(light, {1, 4}); }
bool LightHasVolumeEffects(const Element* light) { return TypeIn(light, {3, 5, 6}); }
bool LightHasFlare(const Element* light) { return L(light) && L(light)->flareInstance; }
bool LightHasProjectionMaps(const Element* light) {
  return TypeIn(light, {2, 3, 5}) && Element_GetTextureMaps(light) != nullptr;
}
bool LightHasMaster(const Element* light) { return L(light) && L(light)->masterLight; }
bool LightSupportsShadowMaps(const Element* light) { return TypeIn(light, {2, 3, 5, 7}); }
bool LightSupportsProjection(const Element* light) { return TypeIn(light, {2, 3, 5}); }
bool LightIsProjectionType(const Element* light) { return LightSupportsProjection(light); }
bool LightIsRadialSpotOrArea(const Element* light) { return TypeIn(light, {3, 5, 7}); }
bool LightHasRange(const Element* light) { return L(light) && !TypeIn(light, {2, 4}); }
bool LightEmitsPhotons(const Element* light) { return TypeIn(light, {2, 3, 5, 7}); }
bool LightGetRangeMode(const Element* light) { return Flag(L(light), kLightRangeMode); }
bool LightGetFlag(const Element* light, int flag) {
  return flag >= 0 && flag < kLightFlagCount && Flag(L(light), flag);
}
void LightSetFlag(Element* light, int flag, bool on) {
  if (LightElement* l = L(light); l && flag >= 0 && flag < kLightFlagCount) l->flags[flag] = on ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Shadows

std::int16_t LightGetShadowType(const Element* light) {
  // The answer 0 has two meanings: shadows are off or unsupported, or they are on with stored type
  // 0, a case LightUsesTarget tests for. Ask LightHasShadows to learn whether they are on. An area
  // light answers 1 whatever type is stored.
  const LightElement* l = L(light);
  if (!Flag(l, kLightShadowsOn)) return 0;
  if (l->type == kLightArea) return 1;
  return TypeIn(l, {2, 3, 5}) ? l->shadow.type : 0;
}

bool LightHasShadows(const Element* light) { return LightSupportsShadowMaps(light) && Flag(L(light), kLightShadowsOn); }

bool LightHasTracedShadows(const Element* light) {
  const LightElement* l = L(light);
  // This tests the stored type of types 3 and 5 alone, so an area light gives false here although
  // LightGetShadowType answers 1 for it.
  return TypeIn(light, {3, 5}) && Flag(l, kLightShadowsOn) && l->shadow.type == 1;
}

void LightTurnShadowsOn(Element* light) {
  LightElement* l = L(light);
  // Shadows that are already on leave no undo record and post no change. It also means the old
  // value can be a constant 0.
  if (!l || l->flags[kLightShadowsOn]) return;
  const std::uint8_t old = 0;
  Record(l, kLightFieldShadowsOn, 1, &old);
  l->flags[kLightShadowsOn] = 1;
  Element_PostChange(1, l, 0x7FFFFF00);
}

std::int32_t LightGetShadowOptimization(const Element* light) {
  const LightElement* l = L(light);
  // The level sits in bits 24 and 25 of the shadow flags: a word of 0x02000000 gives 2.
  return l ? std::int32_t(l->shadow.Flags() >> 24 & 3u) : 0;
}

std::int32_t LightScaleByOptimization(const Element* light, std::int32_t n) {
  // This test has to come first, because LightGetShadowOptimization answers 0 for a non-light and
  // the switch would turn n into 0.
  if (!L(light)) return n;
  switch (LightGetShadowOptimization(light)) {
    case 0: return 0;
    // Adding before the integer division rounds up. For n = 5, level 1 gives 6 / 2 = 3 and level 2
    // gives 18 / 4 = 4.
    case 1: return (n + 1) / 2;
    case 2: return (3 * n + 3) / 4;
    default: return n;
  }
}

// ---------------------------------------------------------------------------
// Master light

Element* LightGetAttributeSource(const Element* light, std::int32_t group) {
  const LightElement* l = L(light);
  if (!l) return nullptr;
  auto* self = const_cast<LightElement*>(l);
  // Bit n of the link mask hands group n to the master. With a mask of 0x24, groups 2 and 5 come
  // from the master and the others from the light itself. The range test comes before the shift,
  // since shifting a 32-bit value by 32 or more is undefined. The lookup goes one step: links the
  // master has of its own are not followed.
  if (l->masterLight && group >= 0 && group < 32 && (l->linkMask >> group & 1u)) return l->masterLight;
  return self;
}

bool LightIsLinked(const Element* light, std::int32_t group) {
  const LightElement* l = L(light);
  // This reports the bit alone. A light can be linked in a group without having a master, and
  // LightGetAttributeSource then still answers the light.
  return l && group >= 0 && group < 32 && (l->linkMask >> group & 1u);
}

void LightSetLinked(Element* light, std::int32_t group, bool on) {
  LightElement* l = L(light);
  if (!l || group < 0 || group >= 32) return;
  l->linkMask = on ? l->linkMask | 1u << group : l->linkMask & ~(1u << group);
}

Element* LightGetMaster(const Element* light) { return L(light) ? L(light)->masterLight : nullptr; }

Element* LightGetSmokeReference(const Element* light, std::int32_t n) {
  const LightElement* l = L(light);
  if (!l) return nullptr;
  return n == 1 ? l->glowSmoke : n == 2 ? l->fogSmoke : nullptr;
}

void LightSetSmokeReference(Element* light, std::int32_t n, Element* element) {
  LightElement* l = L(light);
  if (!l) return;
  if (n == 1) l->glowSmoke = element;
  if (n == 2) l->fogSmoke = element;
}

void LightsForgetSelectionSet(SelectionSet* set, bool recordUndo) {
  constexpr std::int32_t kPortSetField = 60;
  UndoServices* undo = recordUndo ? Undo::Get() : nullptr;
  // A null set ends the loop at once. Otherwise it would match each light that has no port set.
  for (Element* e = Element_FirstOfKind(kKindLight); set && e; e = Element_NextOfKind(e)) {
    LightElement* l = L(e);
    if (!l) continue;
    if (l->portSet == set) {
      // The undo call is given just the field number and no old value, so it must run while the
      // field still holds the set.
      if (undo) undo->Undo_RecordObjectField(l, kPortSetField);
      l->portSet = nullptr;
    }
    const auto& entries = l->objectList.entries;
    // Lights whose list lacks the set are passed over, so no undo record is made for a list that
    // does not change.
    if (std::none_of(entries.begin(), entries.end(), [set](const LightObjectEntry& x) { return x.set == set; }))
      continue;
    if (undo) undo->Undo_RecordObjectField(l, kLightFieldObjectList);
    LightObjectList_Remove(&l->objectList, set);
  }
}

bool LightObjectListInUse(const Element* light) { return L(light) && LightObjectList_InUse(&L(light)->objectList); }

// ---------------------------------------------------------------------------
// Geometry

bool LightGetGeometryOn(const Element* light) { return Flag(L(light), kLightGeometryOn); }
void LightSetGeometryOn(Element* light, bool on) { LightSetFlag(light, kLightGeometryOn, on); }

bool LightHasGeometry(const Element* light) {
  const LightElement* l = L(light);
  // The switch alone is not enough, a source must be there too. After LightSetGeometryElement with
  // a null element the flag is on, yet this answers false.
  return Flag(l, kLightGeometryOn) && (l->geometryElement || !l->geometryFile.IsEmpty());
}

std::int32_t LightGetGeometryKind(const Element* light) { return L(light) ? L(light)->geometryKind : 0; }

void LightClearGeometry(Element* light) {
  LightElement* l = L(light);
  if (!l) return;
  l->geometryKind = 0;
  l->flags[kLightGeometryOn] = 0;
  l->geometryElement = nullptr;
  l->geometryFile.Clear();
  ClearGeometryModel(l);
}

void LightSetGeometryElement(Element* light, Element* element) {
  LightElement* l = L(light);
  if (!l) return;
  // Kind 2 means an element and kind 1 a file. Each setter drops the other source and the model
  // made so far, so no more than one source is ever held.
  l->geometryKind = 2;
  l->flags[kLightGeometryOn] = 1;
  l->geometryElement = element;
  l->geometryFile.Clear();
  ClearGeometryModel(l);
}

void LightSetGeometryFile(Element* light, const Atlas::FS_Locator& file) {
  LightElement* l = L(light);
  if (!l) return;
  l->geometryKind = 1;
  l->flags[kLightGeometryOn] = 1;
  l->geometryElement = nullptr;
  l->geometryFile = file;
  ClearGeometryModel(l);
}

void LightGetGeometryScale(const Element* light, double scale[3], std::uint8_t* byElement) {
  const LightElement* l = L(light);
  if (!l) return;
  if (scale) std::copy(std::begin(l->geometryScale), std::end(l->geometryScale), scale);
  if (byElement) *byElement = l->geometryScaleByElement;
}

void LightSetGeometryScale(Element* light, const double scale[3], const std::uint8_t* byElement) {
  LightElement* l = L(light);
  if (!l) return;
  if (scale) std::copy(scale, scale + 3, l->geometryScale);
  if (byElement) l->geometryScaleByElement = *byElement;
}

void LightApplyGeometryScale(const Element* light, Matrix4* matrix) {
  const LightElement* l = L(light);
  // LightHasGeometry also covers the switch, so a light with its geometry turned off leaves the
  // matrix untouched.
  if (!l || !matrix || !LightHasGeometry(l) || (l->geometryKind != 1 && l->geometryKind != 2)) return;
  double s[3] = {l->geometryScale[0], l->geometryScale[1], l->geometryScale[2]};
  if (l->geometryScaleByElement)
    for (int i = 0; i < 3; ++i) s[i] *= l->transform.accumulatedScale[i];
  Matrix4 scale;
  Atlas::MatrixScale(scale, s[0], s[1], s[2]);
  // The product is written over its own second factor, so this relies on MatrixMultiply accepting
  // an output that is also an input. The scale is the first factor, and swapping the two would
  // change the result for a rotated or moved matrix.
  Atlas::MatrixMultiply(scale, *matrix, *matrix);
}

// The light keeps ownership of the model. The pointer goes stale as soon as one of the geometry
// setters or LightClearGeometry resets it, so fetch it again instead of storing it. Only kind 1 is
// loaded here, an element source is not turned into a model.
IconShape* LightGetGeometryModel(Element* light) {
  LightElement* l = L(light);
  if (!l || !LightHasGeometry(l)) return nullptr;
  if (l->geometryKind == 1 && !l->geometryModelBuilt) {
    // Built once per source: a file that gives no model is not tried again
    // until the source changes.
    l->geometryModelBuilt = 1;
    if (IconShapeServices* shapes = IconShapes::Get()) l->geometryModel = shapes->NewFileModel(l->geometryFile, 3);
  }
  return l->geometryModel.get();
}

bool LightGetTwoSided(const Element* light) { return L(light) && L(light)->twoSided; }
void LightSetTwoSided(Element* light, bool on) {
  if (LightElement* l = L(light)) l->twoSided = on ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Photons

// ---------------------------------------------------------------------------
// Other questions

bool LightUsesTarget(const Element* light) {
  const LightElement* l = L(light);
  if (!l) return false;
  switch (l->type) {
    case 2: case 5: case 6: case 7: return true;
    case 3: {
      // For type 3 the answer depends on what is in use: projection maps, a range with dropoff
      // type 1, photons, or shadows of type 0. Each belongs to its own attribute group (9, 2, 11
      // and 5), so each may come from the master or from the light.
      const LightElement* maps = LightSupportsProjection(l) ? Source(l, 9) : l;
      if (LightHasProjectionMaps(maps)) return true;
      const LightElement* range = Source(l, 2);
      if (Flag(range, kLightRangeOn) && range->dropoffType == 1) return true;
      if (Source(l, 11)->photonMapSettings.IsOn()) return true;
      const LightElement* shadows = Source(l, 5);
      return Flag(shadows, kLightShadowsOn) && shadows->shadow.type == 0;
    }
    default: return false;
  }
}

bool LightPrepareViewLighting(Element* light) {
  LightElement* l = L(light);
  // A hidden light returns before the switches are touched, so they keep their last state.
  if (!l || !Element_IsVisible(l)) return false;
  std::uint32_t& sw = l->engineLight.flags;
  // The engine's bits are the reverse of the light's flags: set means the part is off. With
  // diffuse on and specular off, bit 2 is cleared and bit 4 is set.
  sw = l->flags[kLightDiffuseOn] ? sw & ~2u : sw | 2u;
  sw = l->flags[kLightSpecularOn] ? sw & ~4u : sw | 4u;
  return l->flags[kLightLightsViews] && (l->flags[kLightDiffuseOn] || l->flags[kLightSpecularOn]);
}

bool LightAreaHasOneTexture(const Element* light) {
  if (TypeOf(light) != kLightArea) return false;
  int found = 0;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(light); n; n = n->next) {
    const auto* map = static_cast<const MapRecord*>(n);
    // Maps with option bit 0 set do not count. Of the rest there must be exactly one, with role 1:
    // a map of another role or a second one ends the search with false.
    if (map->options & 1u) continue;
    if (map->role != 1 || ++found > 1) return false;
  }
  return found == 1;
}

bool LightPortSetContains(const Element* light, const Element* element) {
  const LightElement* l = L(light);
  // An index of 0 or below counts as not found.
  return l && l->type == kLightArea && l->portSet && SelectionSet_IndexOf(l->portSet, element) > 0;
}

void LightMakeExclusive(Element* light) {
  LightElement* l = L(light);
  if (!l) return;
  constexpr std::uint32_t kBit = 1u << kLightOptionExclusive;
  UndoStep step;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) {
    LightElement* other = L(e);
    // Lights that lack the bit are skipped, so the undo step holds just the lights that lose it,
    // plus the one that gains it.
    if (!other || other == l || !(other->optionBits & kBit)) continue;
    Record(other, kLightFieldOptionBits, 4, &other->optionBits);
    other->optionBits &= ~kBit;
  }
  Record(l, kLightFieldOptionBits, 4, &l->optionBits);
  l->optionBits |= kBit;
}

// ---------------------------------------------------------------------------
// Transform and engine light

void LightReadTransformChannels(Element* light, double position[3], double target[3], double* roll) {
  // Outputs are written only for the modes handled below, so the caller must fill them beforehand,
  // as LightUpdateMatrix does with zeros. All channels are read at time 0.
  if (!L(light)) return;
  Channel* head = Element_GetChannels(light);
  auto read = [&](std::int32_t id, std::int16_t type, double* out) { ChannelList_ValueAt(head, id, 0, type, out); };
  const std::uint32_t modes = Element_GetOptionBits(light);
  switch (TransformPart_Mode(modes, TransformPosition)) {
    case 1: read(1010, ValueTypeThree, position); break;
    case 2:
      // In mode 2 the three parts are separate channels ten apart, here 1030, 1040 and 1050. The
      // target below uses 1240, 1250 and 1260.
      for (int i = 0; i < 3; ++i) read(1030 + 10 * i, ValueTypeDouble, &position[i]);
      break;
    default: break;
  }
  switch (TransformPart_Mode(modes, TransformRotation)) {
    case 1:
      // A light's rotation part holds the point it looks at, not angles. LightBuildMatrix and
      // LightTargetDistance depend on that.
      read(1100, ValueTypeThree, target);
      read(kRollChannel, ValueTypeDouble, roll);
      break;
    case 2:
      for (int i = 0; i < 3; ++i) read(1240 + 10 * i, ValueTypeDouble, &target[i]);
      read(kRollChannel, ValueTypeDouble, roll);
      break;
    default: break;
  }
}

void LightBuildMatrix(Element* light, const double position[3], const double target[3], double roll) {
  LightElement* l = L(light);
  if (!l) return;
  Matrix4 result;
  // Types 1 and 4 skip the work and store the matrix as its constructor left it.
  if (!TypeIn(l, {1, 4})) {
    const double negated = -roll;
    Matrix4 look;
    CameraLookAtMatrix(position, target, &negated, &look);
    const Matrix4 base = l->link.restMatrix;
    Matrix4 lookT;
    Atlas::MatrixTranspose(look, lookT);
    Matrix4 a;
    Atlas::MatrixMultiply(lookT, base, a);
    // The point is transformed in place, so a copy is needed to leave the caller's position alone.
    double p[3] = {position[0], position[1], position[2]};
    Atlas::TransformPointInPlace(p[0], p[1], p[2], base);
    Atlas::MatrixTranslate(a, p[0], p[1], p[2]);
    Matrix4 baseT;
    Atlas::MatrixTranspose(base, baseT);
    Atlas::MatrixMultiply(baseT, a, result);
  }
  TransformSetMatrix3(&l->transform, result);
}

void LightUpdateMatrix(Element* light) {
  if (!L(light)) return;
  double position[3] = {0, 0, 0}, target[3] = {0, 0, 0}, roll = 0;
  LightReadTransformChannels(light, position, target, &roll);
  LightBuildMatrix(light, position, target, roll);
}

double LightTargetDistance(Element* light, double time) {
  ChannelTiming request = At(time);
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(light, &request, p);
  Element_GetRotation(light, &request, t);
  // What Element_GetRotation delivers is taken as the target point, so the difference runs from
  // the light to its target. An offset of (3, 4, 0) gives 5.
  const double d[3] = {t[0] - p[0], t[1] - p[1], t[2] - p[2]};
  return std::sqrt(Dot(d, d));
}

double LightGetDropoffDistance(Element* light, double time) {
  LightElement* l = L(light);
  if (!l) return 0;
  // With the percent option on, channel 5400 is a share of the target distance: 50 at a distance
  // of 200 gives 100. The result then changes when the light or its target moves. Otherwise
  // channel 5180 holds the distance itself.
  if (l->optionBits & 1u << kLightOptionDropoffPercent)
    return LightValueAt(l, 5400, time) / 100.0 * LightTargetDistance(l, time);
  return LightValueAt(l, 5180, time);
}

double LightGetDropoffPercent(Element* light, double time) {
  LightElement* l = L(light);
  if (!l) return 0;
  if (l->optionBits & 1u << kLightOptionDropoffPercent) return LightValueAt(l, 5400, time);
  // The reverse of the conversion in LightGetDropoffDistance: a distance of 100 with the target
  // 200 away gives 50. The floor keeps a light sitting on its target from dividing by zero.
  return LightValueAt(l, 5180, time) / std::max(LightTargetDistance(l, time), 0.00001) * 100.0;
}

double LightGetEngineRange(Element* light, double time) {
  LightElement* l = L(light);
  if (!l) return 0;
  // Under an inverse-square law the strength at range r is (d / r)², and d / sqrt(0.05) is where
  // that falls to 0.05. A dropoff distance of 100 gives a range of about 447.
  // LightUpdateEngineLight uses the same factor, so change both together.
  if (l->dropoffType == 1) return std::max(LightGetDropoffDistance(l, time), 1e-6) / std::sqrt(0.05);
  return LightValueAt(l, 2020, time);
}

namespace {

// The channels of a light's map size: an area light's area, else its shadow
// map's width and height.
void MapSizeChannels(const LightElement* l, std::int32_t* width, std::int32_t* height) {
  const bool area = l->type == kLightArea;
  *width = area ? 5040 : 4010;
  *height = area ? 5050 : 4020;
}

// Reads the value as it stands now, unlike LightValueAt, which evaluates at a time. A missing
// channel gives 0, which LightGetFrameAspect then refuses as a size.
double CurrentValue(const Element* light, std::int32_t id) {
  double v = 0;
  if (Channel* c = Channel_FindById(Element_GetChannels(light), id)) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return v;
}

}  // namespace

bool LightGetFrameAspect(const Element* light, double* width, double* height) {
  const LightElement* l = L(light);
  if (!l) return false;
  std::int32_t wId = 0, hId = 0;
  MapSizeChannels(l, &wId, &hId);
  const double w = CurrentValue(light, wId), h = CurrentValue(light, hId);
  // A size a damaged project gave no length frames nothing.
  if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0)) return false;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

void LightGetMapSize(Element* light, double* width, double* height, bool normalise) {
  LightElement* l = L(light);
  if (!l) return;
  std::int32_t wId = 0, hId = 0;
  MapSizeChannels(l, &wId, &hId);
  double w = LightValueAt(l, wId, 0);
  double h = LightValueAt(l, hId, 0);
  if (normalise) {
    // Dividing by the smaller side keeps the aspect: 1024 by 512 becomes 2 by 1. The divisor is
    // never below 1, so a size with a side under 1 is not enlarged.
    const double m = std::max(std::min(w, h), 1.0);
    w /= m;
    h /= m;
  }
  if (width) *width = w;
  if (height) *height = h;
}

void LightUpdateEngineLight(Element* light) {
  LightElement* l = L(light);
  if (!l) return;
  Engine3D::TriD_LightRecord& e = l->engineLight;
  LightElement* range = const_cast<LightElement*>(Source(l, 2));
  // For types 2 and 4, or with the range off, the falloff distance becomes 0 and the other falloff
  // fields keep their old contents.
  if (!TypeIn(l, {2, 4}) && Flag(range, kLightRangeOn)) {
    e.falloffKind = range->dropoffType;
    if (range->dropoffType == 1) {
      // The range's source is passed, not this light. When the master supplies the range, a
      // percentage is therefore taken of the master's own target distance.
      const double d = std::max(LightGetDropoffDistance(range, 0), 1e-6);
      e.falloff[0] = float(d);
      e.falloffDistance = float(d / std::sqrt(0.05));
      e.falloff[1] = float(LightValueAt(range, 5190, 0));
      e.falloff[2] = float(LightValueAt(range, 5200, 0));
    } else {
      e.falloffDistance = float(LightValueAt(range, 2020, 0));
    }
  } else {
    e.falloffDistance = 0;
  }
  std::uint8_t argb[4] = {255, 255, 255, 255};
  ChannelList_ValueAt(Element_GetChannels(Source(l, 3)), 2050, 0, ValueTypeOpaqueColour, argb);
  // Byte 0 is alpha and is ignored, the engine light is given full opacity. The other bytes are
  // scaled from 0..255 to 0..1.
  e.SetColour(argb[1] / 255.0f, argb[2] / 255.0f, argb[3] / 255.0f, 1.0f);
  e.intensity = float(LightValueAt(Source(l, 1), 2040, 0));
  if (TypeIn(l, {1, 4})) return;
  Matrix4 m;
  Element_GetWorldMatrix(l, &m);
  // Row 3 of the world matrix is the origin, and row 2, the z axis, serves as the direction.
  e.position = {float(m.m[3][0]), float(m.m[3][1]), float(m.m[3][2])};
  if (l->type == kLightInfinite || l->type == kLightSpot || l->type == kLightArea)
    e.direction = {float(m.m[2][0]), float(m.m[2][1]), float(m.m[2][2])};
  if (l->type == kLightSpot) {
    const LightElement* shape = Source(l, 4);
    double inner = LightValueAt(shape, 2000, 0);
    const double outer = LightValueAt(shape, 2010, 0);
    // In range mode channel 2000 holds the width of the soft edge, not the inner angle. With an
    // outer angle of 50 and a value of 10, the inner angle is 40, and the engine gets the half
    // angles 20 and 25.
    if (Flag(shape, kLightRangeMode)) inner = outer - inner;
    e.spotExponent = float(LightValueAt(shape, 2030, 0));
    e.innerCone = float(inner / 2);
    e.outerCone = float(outer / 2);
  } else if (l->type == kLightArea) {
    // The engine gets the light's x and y axes scaled to half the width and height, so 100 by 50
    // gives lengths of 50 and 25 when the axes have unit length. The floor keeps a zero size from
    // producing zero vectors.
    const double w = std::max(LightValueAt(l, 5040, 0) / 2, 1e-6);
    const double h = std::max(LightValueAt(l, 5050, 0) / 2, 1e-6);
    for (int i = 0; i < 3; ++i) {
      e.reserved[i] = float(m.m[0][i] * w);
      e.reserved[3 + i] = float(m.m[1][i] * h);
    }
    const LightElement* shape = Source(l, 4);
    e.shadow = std::uint8_t(LightValueAt(shape, 5070, 0) != 0);
    e.areaParameters[0] = float(LightValueAt(shape, 5120, 0));
    e.areaParameters[1] = float(LightValueAt(shape, 5130, 0));
  }
}

// ---------------------------------------------------------------------------
// Solid angles and photons

double TriangleSolidAngle(const double a0[3], const double b0[3], const double c0[3]) {
  double a[3] = {a0[0], a0[1], a0[2]}, b[3] = {b0[0], b0[1], b0[2]}, c[3] = {c0[0], c0[1], c0[2]};
  Normalise(a);
  Normalise(b);
  Normalise(c);
  const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  // Uses tan(Ω / 2) = |c · (a × b)| / (1 + a·b + b·c + c·a), which holds for unit vectors only,
  // hence the normalised copies. Three perpendicular directions give atan(1) = π/4, doubled to
  // π/2, an eighth of the sphere. The absolute value makes the order of the corners irrelevant.
  return 2 * std::fabs(std::atan(Dot(c, cross) / (1 + Dot(a, b) + Dot(b, c) + Dot(c, a))));
}

double RectangleSolidAngle(double width, double height, double distance) {
  // Seen from within its own plane, the rectangle is taken to fill half the sphere.
  if (distance < 1e-12) return kTwoPi;
  const double a = width / 2, b = height / 2;
  const double p[3] = {-a, -b, distance}, q[3] = {-a, b, distance}, r[3] = {a, b, distance};
  // The diagonal cuts the centred rectangle into two mirrored triangles, so one is computed and
  // doubled. A 2 by 2 rectangle at distance 1 is one face of a cube and gives 4π / 6, about 2.094.
  return 2 * TriangleSolidAngle(p, q, r);
}

double LightShadowFrustumSolidAngle(Element* light) {
  double w = 0, h = 0;
  LightGetMapSize(light, &w, &h, true);
  w /= 2;
  h /= 2;
  const double half = LightValueAt(light, 2010, 0) / 2 * kDegreesToRadians;
  const double t = std::tan(half);
  // A closed cone covers no solid angle (the callers floor it).
  if (!(std::fabs(t) > 0) || !std::isfinite(t)) return 0;
  // The distance is chosen so that the longer side of the map spans the whole cone angle and the
  // shorter side covers less. A square map with a 90 degree cone gives half sides of 0.5 at
  // distance 0.5, again a cube face of about 2.094.
  double p[3] = {w, h, std::max(w, h) / t};
  Normalise(p);
  const double a[3] = {-p[0], -p[1], p[2]}, b[3] = {-p[0], p[1], p[2]};
  return 2 * TriangleSolidAngle(a, b, p);
}

double LightPhotonRadius(Element* light, const std::int32_t* count, const double* radius, double time) {
  // In each case s becomes a density per unit area, and the last lines solve one relation either
  // way: count = radius² · π · s, or radius² · s · c / 2 for an area light. For an infinite light
  // with channel 5220 at 1 and a size of 100 by 100, s is 0.1, and 314 photons give a radius of
  // about 31.6.
  LightElement* l = L(light);
  if (!l) return 0;
  const double q = std::max(LightGetDropoffDistance(l, time), 0.00001);
  double power = LightValueAt(l, 5220, time) * 1000;
  double s = 0, c = 0;
  bool rectangle = false;
  switch (l->type) {
    case kLightInfinite: {
      const double w = std::max(LightValueAt(l, 5460, time), 1e-6);
      const double h = std::max(LightValueAt(l, 5470, time), 1e-6);
      // A density of zero would later be a divisor, so an infinite light without power counts as
      // having 1.
      if (power <= 0) power = 1;
      s = power / (w * h);
      break;
    }
    case kLightRadial:
      c = l->photonMapSettings.TestFlag(PhotonMapSettings::kUseShadowCone) ? LightShadowFrustumSolidAngle(l) : kFourPi;
      c = std::max(c, 1e-8);
      // Solid angle times distance squared is the area the light covers at the dropoff distance,
      // over which the power is spread.
      s = power / (q * c * q);
      break;
    case kLightSpot:
      c = std::max(kTwoPi * (1 - std::cos(LightValueAt(l, 2010, time) / 2 * kDegreesToRadians)), 1e-8);
      s = power / (q * c * q);
      break;
    case kLightArea: {
      if (LightValueAt(l, 5070, time) != 0) power /= 2;
      const double w = LightValueAt(l, 5040, time), h = LightValueAt(l, 5050, time);
      s = power / std::max(w * h, 1e-8);
      c = std::max(RectangleSolidAngle(w, h, q), 1e-8);
      rectangle = true;
      break;
    }
    default: return 0;
  }
  // A given radius takes precedence: the count argument and channel 5440 are then not read.
  if (radius) return rectangle ? *radius * *radius * s * c / 2 : *radius * *radius * kPi * s;
  const double n = count ? *count : double(std::int32_t(LightValueAt(l, 5440, time)));
  if (n == 0) return 0;
  return rectangle ? std::sqrt(2 * n / (c * s)) : std::sqrt(n / (s * kPi));
}

std::int32_t LightPhotonCount(Element* light, double radius) {
  // The count goes with the radius squared: a negative radius (a damaged
  // file's) would ask for as many photons as its opposite.
  radius = std::max(radius, 0.0);
  const double exact = LightPhotonRadius(light, nullptr, &radius, 0) + 0.5;
  // The half added above turns the truncating cast into rounding: 12.6 becomes 13.1 and then 13.
  // The clamp must precede the cast, since converting an out-of-range double is undefined, and NaN
  // is tested first because clamp would let it through.
  return std::int32_t(std::isnan(exact) ? 0.0 : std::clamp(exact, 0.0, 2147483647.0));
}

double LightsMinPhotonRadius(double time, Element* extra, Element** out) {
  // The value -1 means that no light has qualified yet, and it is also the answer when none does.
  // On equal radii the light met first is kept.
  double best = -1;
  if (out) *out = nullptr;
  bool metExtra = false;
  auto consider = [&](Element* e) {
    LightElement* l = L(e);
    if (!l || !l->photonMapSettings.IsOnAndBakesToDatabase()) return;
    const double r = LightPhotonRadius(l, nullptr, nullptr, time);
    if (best < 0 || best > r) {
      best = r;
      if (out) *out = l;
    }
  };
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) {
    if (!Element_FlagBit29(e)) continue;
    if (e == extra) metExtra = true;
    consider(e);
  }
  // The extra light is considered even when the loop skipped it for lack of the flag bit or never
  // came to it. The mark stops it from being considered twice.
  if (extra && !metExtra) consider(extra);
  return best;
}

// ---------------------------------------------------------------------------
// Falloff curves

void FalloffCurveEvaluate(const GraphData& graph, double x, double* outX, double* outY) {
  double rx = x, ry = 0;
  if (graph.count < 4) {
    // A damaged or shortened graph has no inner pair to bend through.
    if (outX) *outX = x;
    if (outY) *outY = graph.Evaluate(float(x));
    return;
  }
  struct {
    double x[4], y[4];
  } g;
  for (int i = 0; i < 4; ++i) g.x[i] = graph.points[std::size_t(i)].x, g.y[i] = graph.points[std::size_t(i)].y;
  // The outer segments are straight lines through points 0 and 1 and through points 2 and 3. An x
  // beyond the end points continues the line instead of being held at the end.
  if (x <= g.x[1]) {
    ry = (g.y[1] * (x - g.x[0]) + g.y[0] * (g.x[1] - x)) / (g.x[1] - g.x[0]);
  } else if (x >= g.x[2]) {
    ry = (g.y[3] * (x - g.x[2]) + g.y[2] * (g.x[3] - x)) / (g.x[3] - g.x[2]);
  } else {
    const double t = (x - g.x[1]) / (g.x[2] - g.x[1]);
    const double t2 = t * t, t3 = t2 * t;
    const double h00 = 2 * t3 - 3 * t2 + 1, h01 = 3 * t2 - 2 * t3, h10 = t3 - 2 * t2 + t, h11 = t3 - t2;
    // Between the inner points runs a Hermite cubic whose end tangents are the outer segments, so
    // it joins the straight parts smoothly. The x goes through the same blend and can differ from
    // the one asked for: with points at 0, 0.4, 0.8 and 1, x = 0.6 gives t = 0.5 and an outX of
    // 0.625. Plot outX with outY, not x with outY.
    rx = h01 * g.x[2] + h00 * g.x[1] + h10 * (g.x[1] - g.x[0]) + h11 * (g.x[3] - g.x[2]);
    ry = h01 * g.y[2] + h00 * g.y[1] + h10 * (g.y[1] - g.y[0]) + h11 * (g.y[3] - g.y[2]);
  }
  if (outX) *outX = rx;
  if (outY) *outY = ry;
}

void GraphDataSetPointCount(GraphData* graph, std::int32_t n) {
  if (graph) graph->ResizeClamped(n);
}

std::int32_t LightDialogFalloffChannel(std::int32_t item) {
  switch (item) {
    case 52: return 5310;
    case 53: return 5320;
    case 54: return 5330;
    case 55: return 5340;
    case 56: return 5360;
    // Items 57 and 58 are crossed against the channel order and 5350 is left out, so the channel
    // cannot be computed from the item number. Items without a curve give -1.
    case 58: return 5370;
    case 57: return 5380;
    case 59: return 5390;
    default: return -1;
  }
}
