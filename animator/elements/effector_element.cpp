/*
 * Makes, copies and frees effector elements and answers what the kind's channels and layout rows
 * are called. A new effector gets its name and flags, then a channel list shaped by the animation
 * preferences, then its box, region and drawing primitive. Effectors_Install registers the
 * routines, the channel table and the pick routines under kKindEffector, and Effectors_Uninstall
 * sets the same three entries to null. The public functions that take an Element check it through
 * EffectorRecord, so null or another kind of element has no effect.
 */
#include "animator/elements/effector_element.h"

#include <array>
#include <memory>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/effector_primitive.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/scene/rigid_body_services.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/fw_string.h"
#include "base/math/rotation_order.h"

namespace {

constexpr std::int32_t kEffectorFolder = 2000;
constexpr std::int32_t kFalloffFolder = 2030;

struct NameEntry {
  std::int32_t id;
  std::int16_t name;
};
// Searched from the front by EffectorChannelNameIndex. An id without an entry gets name index 0,
// so a channel declared with a new id needs a line here to have a name.
constexpr NameEntry kNames[] = {
    {1000, 89},  {1010, 5},   {1020, 20},  {1030, 6},   {1040, 7},   {1050, 8},   {1060, 21},
    {1070, 22},  {1080, 23},  {1120, 30},  {1130, 29},  {1140, 28},  {1200, 32},  {1210, 33},
    {1220, 34},  {1970, 132}, {2000, 200}, {2010, 201}, {2020, 202}, {2030, 203}, {2040, 204},
    {2050, 205}, {2060, 225}, {2070, 244}, {30000, 100}, {1000000, 162},
};

// The layout window's rows, with the bit each keeps in the window's bytes.
constexpr std::array<KindChannelRow, 12> kRows = {{{1000, 4},
                                                   {1010, 5},
                                                   {1020, 6},
                                                   {1120, 7},
                                                   {1130, 8},
                                                   {1140, 9},
                                                   {1200, 10},
                                                   {1210, 11},
                                                   {1220, 12},
                                                   {30000, 13},
                                                   {1000000, 14},
                                                   {2000, 15}}};

bool InRowTable(std::int32_t id) {
  for (const KindChannelRow& r : kRows)
    if (r.id == id) return true;
  return false;
}

class EffectorChannelTable final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kRows; }
  std::int32_t CreationName(std::int32_t id) const override { return EffectorChannelNameIndex(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return EffectorRowNameIndex(id); }
};
const EffectorChannelTable kTable;

// One declaration of the channel table: curve -1 takes the default
// interpolation preference, `preferenceFlag` the preferences' new-channel
// (speed) flag.
struct Row {
  std::int32_t id;
  std::int16_t kind;
  std::int32_t parent;  // 0 at the top
  double value;
  int curve;
  std::int16_t unit;
  bool preferenceFlag;
};
constexpr int kPreferred = -1;

// Fills the declaration from the row and the preferences as they stand at the call. The value
// pointer is stored, not read, so its target must last until the list builder has taken the
// declaration.
ChannelDeclaration Declare(Element* e, const Row& row, Channel* parent, const void* value) {
  const AnimationPrefWords& prefs = AnimationPrefs();
  ChannelDeclaration d;
  d.valueKind = row.kind;
  d.id = row.id;
  d.group = 1;
  d.selection = 1;
  d.nameIndex = EffectorChannelNameIndex(row.id);
  d.element = e;
  d.parent = parent;
  d.defaultValue = value;
  if (row.preferenceFlag) d.speedOn = prefs.speedOnNewChannels == 1 ? 1 : 0;
  d.unit = row.unit;
  // Row 2010 asks for curve 5 and gets it whatever the preference; row 1120 asks for -1 and gets
  // defaultInterpolation.
  d.interpolation = row.curve == kPreferred ? prefs.defaultInterpolation : row.curve;
  return d;
}

// Collects the channels of one element in the order they are added. Add returns the new channel to
// serve as parent of later rows, so a folder has to be added before its contents.
class Declarer {
 public:
  explicit Declarer(Element* e) : e_(e) {}
  Channel* Add(const Row& row, Channel* parent) {
    // A three-part default needs three doubles behind the pointer, and row.value is just one. For
    // other kinds the pointer leads into the row, which may be a temporary that ends with the
    // calling statement.
    static constexpr double kOrigin[3] = {0, 0, 0};
    const void* value = row.kind == ChannelThree ? static_cast<const void*>(kOrigin) : &row.value;
    return list_.Add(Declare(e_, row, parent, value));
  }
  Channel* Release() { return list_.Release(); }

 private:
  Element* e_;
  ChannelListBuilder list_;
};

void StoreChannels(Element* e, Channel* head) {
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
}

// The transform channels by the preferences read now, then the kind's.
void DeclareChannels(Element* e) {
  const AnimationPrefWords& prefs = AnimationPrefs();
  Declarer list(e);
  list.Add({1000, ChannelScalar, 0, 1.0, 3, 7, false}, nullptr);
  Channel* transform = list.Add({kTransformFolder, ChannelFolder, 0, 0, 0, 0, false}, nullptr);
  if (prefs.newPositionMode == 2) {
    for (std::int32_t id : {1030, 1040, 1050}) list.Add({id, ChannelScalar, 0, 0, kPreferred, 5, true}, transform);
  } else {
    list.Add({1010, ChannelThree, 0, 0, 4, 5, true}, transform);
  }
  // Unlike the position, the second point may be absent: a mode other than 1 or 2 adds neither
  // 1020 nor the three scalars.
  if (prefs.newSecondPointMode == 1) {
    list.Add({1020, ChannelThree, 0, 0, 4, 5, true}, transform);
  } else if (prefs.newSecondPointMode == 2) {
    for (std::int32_t id : {1060, 1070, 1080}) list.Add({id, ChannelScalar, 0, 0, kPreferred, 5, true}, transform);
  }
  for (std::int32_t id : {1120, 1130, 1140}) list.Add({id, ChannelScalar, 0, 0, kPreferred, 5, true}, transform);
  for (std::int32_t id : {1200, 1210, 1220}) list.Add({id, ChannelScalar, 0, 1.0, kPreferred, 5, true}, transform);
  Channel* effector = list.Add({kEffectorFolder, ChannelFolder, 0, 0, 0, 0, false}, nullptr);
  list.Add({2010, ChannelScalar, 0, 1.0, 5, 6, false}, effector);
  list.Add({2020, ChannelScalar, 0, 1.0, 5, 6, false}, effector);
  // The falloff folder lies inside the effector folder, so 2040 and 2050 are two levels down; 2060
  // and 2070 go back to the effector folder itself.
  Channel* falloff = list.Add({kFalloffFolder, ChannelFolder, 0, 0, 0, 0, false}, effector);
  list.Add({2040, ChannelScalar, 0, 0.0, 5, 6, false}, falloff);
  list.Add({2050, ChannelScalar, 0, 10.0, 5, 6, false}, falloff);
  list.Add({2060, ChannelScalar, 0, 0.5, 5, 5, false}, effector);
  list.Add({2070, ChannelThree, 0, 0, kPreferred, 5, true}, effector);
  StoreChannels(e, list.Release());
}

class EffectorRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return NewEffectorElement(name); }
  void Copy(const Element* source, Element* target) override { CopyEffectorElement(source, target); }
  void Free(Element* element) override { FreeEffectorElement(element); }
};

}  // namespace

// The check before the downcast: the static_cast holds only for an element of the effector kind,
// so callers must test the result for null.
EffectorElement* EffectorRecord(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindEffector ? static_cast<EffectorElement*>(element)
                                                                     : nullptr;
}
const EffectorElement* EffectorRecord(const Element* element) { return EffectorRecord(const_cast<Element*>(element)); }

// The caller owns the result and frees it with FreeEffectorElement. If a step in the try block
// throws, the half-built element is freed and the exception passed on.
Element* NewEffectorElement(const FWString* name) {
  auto* e = new EffectorElement;
  // Must come before the steps that can fail: their cleanup goes through EffectorRecord, which
  // frees nothing unless the node already has the effector kind.
  Element_InitFull(e, kKindEffector);
  try {
    FWDynamicString text;
    if (name) text = *name;
    else Element_DefaultName(kKindEffector, text);
    Element_SetName(e, text);
    // Bits 0, 1, 2, 6 and 7 of the link word from the new elements' defaults.
    constexpr std::uint32_t kTaken = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6 | 1u << 7;
    Element_SetHierarchyFlags(e, Element_HierarchyFlagsWithPreferred(e, kTaken) & ~(1u << 29));
    if (DeformerContextServices* contexts = DeformerContexts::Get()) e->deformerData = contexts->NewDeformerContext(e);
    Element_SetRotationMode(e, Atlas::kRotateZXY);
    Element_SetDisplayOption(e, 1, true);
    DeclareChannels(e);
    Element_DeriveTransformModes(e);
    KindDisplayData& data = e->kindData;
    data.subtype = kEffectorSubtypeRegion;
    data.directionVector[2] = 1.0;
    // Bits 0 and 31, together 0x80000001; falloff and drawing as a volume start off.
    data.optionWord = kBoneDeforms | kBoneOffsetFromVector;
    data.storedLength = -1.0;
    for (int axis = 0; axis < 3; ++axis) {
      // Size 100 from corner -50 makes the box run from -50 to 50 on each axis. Both must be set
      // before the region is derived from them below.
      data.boxSize[axis] = 100.0;
      data.boxCorner[axis] = -50.0;
    }
    EffectorSetRegionFromBox(e);
    e->primitive = new EffectorPrimitive(e);
    if (RigidBodyServices* bodies = RigidBodies::Get()) e->rigidBody = bodies->RigidBodyProperties_New();
  } catch (...) {
    FreeEffectorElement(e);
    throw;
  }
  return e;
}

// Leaves the target untouched when either side is not an effector or both are the same element.
// The display data goes field by field, since copying the whole struct would leave vertexList
// pointing at the source's points. The target keeps its own primitive, which was built for it.
void CopyEffectorElement(const Element* source, Element* target) {
  const EffectorElement* s = EffectorRecord(source);
  EffectorElement* t = EffectorRecord(target);
  if (!s || !t || s == t) return;
  Element_CopyCommon(source, target);
  const KindDisplayData& from = s->kindData;
  KindDisplayData& to = t->kindData;
  to.subtype = from.subtype;
  // Region, state and level describe the mesh and travel with it: EffectorMeshStep later compares
  // meshRegion with the current region to decide whether the mesh can be reused.
  t->meshRegion = s->meshRegion;
  t->meshState = s->meshState;
  t->deformLevel = s->deformLevel;
  t->meshLines = s->meshLines ? std::make_unique<std::vector<std::int32_t>>(*s->meshLines) : nullptr;
  // Clones, so that bending or dropping one element's mesh leaves the other's alone. A source
  // without a mesh clears the target's.
  t->meshPoints = s->meshPoints ? s->meshPoints->Clone() : nullptr;
  t->deformedPoints = s->deformedPoints ? s->deformedPoints->Clone() : nullptr;
  // The target's mesh is its own: its list info answers its own copy.
  to.vertexList = t->deformedPoints.get();
  to.vertexListValue = from.vertexListValue;
  to.boxRegion = from.boxRegion;
  for (int k = 0; k < 3; ++k) {
    to.boxSize[k] = from.boxSize[k];
    to.boxCorner[k] = from.boxCorner[k];
    to.directionVector[k] = from.directionVector[k];
    to.orientationAngles[k] = from.orientationAngles[k];
  }
  to.optionWord = from.optionWord;
  to.storedLength = from.storedLength;
  t->showRegion = s->showRegion;
  t->uniformScale = s->uniformScale;
  t->falloffShape = s->falloffShape;
  t->boneColor = s->boneColor;
  t->boneSelectedColor = s->boneSelectedColor;
  // The lists whole or not at all; a bone's skin bindings stay its own.
  t->sets = s->sets;
  t->mapList = s->mapList;
  if (s->rigidBody && t->rigidBody)
    if (RigidBodyServices* bodies = RigidBodies::Get()) bodies->RigidBodyProperties_Copy(s->rigidBody, t->rigidBody);
}

// Also cleans up after a construction that failed midway, when the primitive and the rigid-body
// properties may not exist yet. The parts go while the element is still there, the element itself
// last.
void FreeEffectorElement(Element* element) {
  EffectorElement* e = EffectorRecord(element);
  if (!e) return;
  Element_FreeParts(element);
  delete std::exchange(e->primitive, nullptr);
  if (e->rigidBody)
    if (RigidBodyServices* bodies = RigidBodies::Get()) bodies->RigidBodyProperties_Free(std::exchange(e->rigidBody, nullptr));
  delete e;
}

std::int16_t EffectorChannelNameIndex(std::int32_t id) {
  for (const NameEntry& e : kNames)
    if (e.id == id) return e.name;
  return 0;
}

// A named channel outside kRows gives 0 too: 1030 has name 6 in kNames but is not a row.
std::int16_t EffectorRowNameIndex(std::int32_t id) { return InRowTable(id) ? EffectorChannelNameIndex(id) : 0; }

std::int32_t EffectorRowCount() { return std::int32_t(kRows.size()); }

// Rows count from 1, the array from 0: row 1 gives 1000, row 12 gives 2000, and rows 0 and 13 give
// 0.
std::int32_t EffectorRowId(std::int32_t row) {
  return row >= 1 && row <= EffectorRowCount() ? kRows[std::size_t(row - 1)].id : 0;
}

std::int32_t EffectorShownRowCount(std::span<const std::uint8_t> rows) {
  return Kind_CountEnabled(kKindEffector, rows);
}

std::int32_t EffectorFirstShownRow(std::span<const std::uint8_t> rows) {
  return Kind_FirstEnabled(kKindEffector, rows);
}

bool EffectorIsRowShown(std::span<const std::uint8_t> rows, std::int32_t id) {
  return Kind_IsEnabled(kKindEffector, rows, id);
}

void EffectorSetRowShown(std::span<std::uint8_t> rows, std::int32_t id, bool on) {
  Kind_SetEnabled(kKindEffector, rows, id, on);
}

void EffectorSetBoneColors(Element* effector, const Atlas::ColorARGB* normal, const Atlas::ColorARGB* selected) {
  EffectorElement* e = EffectorRecord(effector);
  if (!e) return;
  if (normal) e->boneColor = *normal;
  if (selected) e->boneSelectedColor = *selected;
}

// For null or another kind of element neither output is written, so a caller must set its
// variables beforehand or be sure of the kind.
void Element_GetBoneColors(const Element* effector, Atlas::ColorARGB* normal, Atlas::ColorARGB* selected) {
  const EffectorElement* e = EffectorRecord(effector);
  if (!e) return;
  if (normal) *normal = e->boneColor;
  if (selected) *selected = e->boneSelectedColor;
}

// The scene's tables receive addresses, so the routines object is static and, like kTable,
// outlives this call.
void Effectors_Install() {
  static EffectorRoutines routines;
  Element_SetKindRoutines(kKindEffector, &routines);
  Kind_SetChannelTable(kKindEffector, &kTable);
  Kind_SetPickRoutines(kKindEffector, &Effector_PickRoutines());
}

void Effectors_Uninstall() {
  Element_SetKindRoutines(kKindEffector, nullptr);
  Kind_SetChannelTable(kKindEffector, nullptr);
  Kind_SetPickRoutines(kKindEffector, nullptr);
}
