/*
 * Builds, copies and frees effector elements, and puts those routines and a channel table into the
 * scene's tables under the effector kind. A new element is initialised first, then named, given
 * its box and, near the end, its whole channel list. Copy and free both go through
 * Effector_Record, so a null element, one of another kind or one that is not full is left
 * untouched. The routines object and the table exist once each, and uninstalling recognises them
 * by address.
 */
#include "effector_kind_double.h"

#include <array>
#include <span>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/fw_string.h"

namespace {

constexpr std::int32_t kEffectorFolder = 2000;

struct NameEntry {
  std::int32_t id;
  std::int16_t name;
};

constexpr std::array<NameEntry, 26> kNames = {{
    {1000, 89},  {1010, 5},   {1020, 20},  {1030, 6},   {1040, 7},   {1050, 8},   {1060, 21},
    {1070, 22},  {1080, 23},  {1120, 30},  {1130, 29},  {1140, 28},  {1200, 32},  {1210, 33},
    {1220, 34},  {1970, 132}, {2000, 200}, {2010, 201}, {2020, 202}, {2030, 203}, {2040, 204},
    {2050, 205}, {2060, 225}, {2070, 244}, {30000, 100}, {1000000, 162},
}};

// Searches the table from the front, so the entries need no order. An id without an entry gives 0,
// a number no entry uses as its name.
std::int16_t NameOf(std::int32_t id) {
  for (const NameEntry& e : kNames)
    if (e.id == id) return e.name;
  return 0;
}

class EffectorChannelTable final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kRows; }
  std::int32_t CreationName(std::int32_t id) const override { return NameOf(id); }
  // Answers only for ids that have a row in kRows. Id 2000 gives 200, but 2010 gives 0 here
  // although CreationName gives 201 for it.
  std::int32_t DisplayName(std::int32_t id) const override {
    for (const KindChannelRow& row : kRows)
      if (row.id == id) return NameOf(id);
    return 0;
  }

 private:
  static constexpr std::array<KindChannelRow, 12> kRows = {{
      {1000, 4}, {1010, 5}, {1020, 6}, {1120, 7}, {1130, 8}, {1140, 9},
      {1200, 10}, {1210, 11}, {1220, 12}, {30000, 13}, {1000000, 14}, {2000, 15},
  }};
};

class EffectorRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return NewEffectorElement(name); }
  void Copy(const Element* source, Element* target) override { CopyEffectorElement(source, target); }
  void Free(Element* element) override { FreeEffectorElement(element); }
};

const EffectorChannelTable kTable;

void CreateChannels(Element* effector) {
  const AnimationPrefWords& prefs = AnimationPrefs();
  // Fills in what the channels have in common. Vector channels are fixed to Hermite curves and
  // three values; scalars and folders take the preferred interpolation and the double type.
  auto declare = [&](std::int16_t kind, std::int32_t id, Channel* parent, const void* value) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.group = 1;
    d.selection = 1;
    d.nameIndex = NameOf(id);
    d.element = effector;
    d.parent = parent;
    d.defaultValue = value;
    d.speedOn = prefs.speedOnNewChannels == 1 ? 1 : 0;
    d.unit = 5;
    d.interpolation = kind == ChannelThree ? int(CurveHermite) : prefs.defaultInterpolation;
    d.valueType = kind == ChannelThree ? ValueTypeThree : ValueTypeDouble;
    return d;
  };
  // Declarations hold pointers to these defaults, so they are static and outlive the declarations
  // and the list builder.
  static constexpr double kZero = 0.0, kOne = 1.0;
  static constexpr double kOrigin[3] = {0, 0, 0};
  static constexpr double kUp[3] = {0, 0, 1};
  // Mode 1 adds a vector channel that starts at kOrigin, whatever value says. Axis channels follow
  // only if the part has ids for that mode, and those start at value.
  auto addPart = [&](ChannelListBuilder& list, int part, std::uint32_t mode, Channel* folder, const double* value) {
    const TransformPartChannels ids = TransformPart_Channels(part);
    if (mode == 1) list.Add(declare(ChannelThree, ids.vector, folder, kOrigin));
    if (const std::int32_t* axes = TransformPart_AxisIds(ids, part, mode))
      for (int axis = 0; axis < 3; ++axis) list.Add(declare(ChannelScalar, axes[axis], folder, value));
  };
  ChannelListBuilder list;
  ChannelDeclaration visible = declare(ChannelScalar, 1000, nullptr, &kOne);
  // Visibility departs from the common settings: its speed is off whatever the preference says,
  // and it changes in steps.
  visible.speedOn = 0;
  visible.unit = 7;
  visible.interpolation = CurveStep;
  list.Add(visible);
  Channel* transform = list.Add(declare(ChannelFolder, kTransformFolder, nullptr, nullptr));
  // Only a preference of exactly 2 gives mode 2 for the position; any other number falls back to
  // the vector of mode 1. Rotation and scale do not follow the preferences here.
  addPart(list, TransformPosition, prefs.newPositionMode == 2 ? 2 : 1, transform, &kZero);
  addPart(list, TransformRotation, 3, transform, &kZero);
  addPart(list, TransformScale, 2, transform, &kOne);
  Channel* folder = list.Add(declare(ChannelFolder, kEffectorFolder, nullptr, nullptr));
  for (std::int32_t id : {2010, 2020}) list.Add(declare(ChannelScalar, id, folder, &kOne));
  for (std::int32_t id : {2030, 2040, 2050, 2060}) list.Add(declare(ChannelScalar, id, folder, &kZero));
  list.Add(declare(ChannelThree, 2070, folder, kUp));
  // The new list is complete before the old one is freed, so an error while adding channels leaves
  // the element with the list it had.
  ChannelList_Free(Element_GetChannels(effector));
  Channel* head = list.Release();
  Element_SetChannels(effector, head);
  Channel_ResetRefCounts(head);
}

}  // namespace

EffectorElement* Effector_Record(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindEffector && Element_IsFull(element)
             ? static_cast<EffectorElement*>(element)
             : nullptr;
}

Element* NewEffectorElement(const FWString* name) {
  auto* e = new EffectorElement;
  Element_InitFull(e, kKindEffector);
  // Initialisation stands before the try because the handler's FreeEffectorElement acts only on an
  // element it recognises as a full effector.
  try {
    FWDynamicString text;
    if (name)
      text = *name;
    else
      Element_DefaultName(kKindEffector, text);
    Element_SetName(e, text);
    Element_ConvertSubtype(e, 1);
    // A side of 1 from a corner at -0.5 reaches 0.5, so the box is centred on the origin.
    for (int axis = 0; axis < 3; ++axis) {
      e->kindData.boxSize[axis] = 1.0;
      e->kindData.boxCorner[axis] = -0.5;
    }
    CreateChannels(e);
    Element_DeriveTransformModes(e);
  } catch (...) {
    FreeEffectorElement(e);
    throw;
  }
  return e;
}

// The parts go first, since they are reached through the record that the delete then ends.
void FreeEffectorElement(Element* element) {
  EffectorElement* e = Effector_Record(element);
  if (!e) return;
  Element_FreeParts(e);
  delete e;
}

// Copies only the kind's own fields; the target's name and channel list are not touched. Nothing
// happens unless both elements are effectors and differ from each other.
void CopyEffectorElement(const Element* sourceElement, Element* targetElement) {
  const EffectorElement* s = Effector_Record(const_cast<Element*>(sourceElement));
  EffectorElement* t = Effector_Record(targetElement);
  if (!s || !t || s == t) return;
  t->byteValue = s->byteValue;
  t->style = s->style;
  for (int k = 0; k < 3; ++k) {
    t->kindData.directionVector[k] = s->kindData.directionVector[k];
    t->kindData.orientationAngles[k] = s->kindData.orientationAngles[k];
  }
  t->kindData.optionWord = s->kindData.optionWord;
  t->falloffShape = s->falloffShape;
  t->boneColor = s->boneColor;
  t->boneSelectedColor = s->boneSelectedColor;
  t->kindData.subtype = s->kindData.subtype;
  for (int k = 0; k < 3; ++k) {
    t->kindData.boxSize[k] = s->kindData.boxSize[k];
    t->kindData.boxCorner[k] = s->kindData.boxCorner[k];
  }
  t->kindData.boxRegion = s->kindData.boxRegion;
}

ElementKindRoutines& Effector_KindRoutines() {
  static EffectorRoutines routines;
  return routines;
}

const KindChannelTable& Effector_ChannelTable() { return kTable; }

void Effectors_Install() {
  Element_SetKindRoutines(kKindEffector, &Effector_KindRoutines());
  Kind_SetChannelTable(kKindEffector, &kTable);
}

// Each table is checked by itself and cleared only while it still holds this file's entry, so
// routines or a table installed later by others stay in place.
void Effectors_Uninstall() {
  if (Element_KindRoutines(kKindEffector) == &Effector_KindRoutines()) Element_SetKindRoutines(kKindEffector, nullptr);
  if (Kind_ChannelTable(kKindEffector) == &kTable) Kind_SetChannelTable(kKindEffector, nullptr);
}
