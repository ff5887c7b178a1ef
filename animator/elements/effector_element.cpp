#include "animator/elements/effector_element.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/fw_string.h"
#include "base/math/rotation_order.h"

namespace {

constexpr std::int32_t kBoneFolder = 2000;
constexpr std::int16_t kSubtypePlain = 1;

struct NameEntry {
  std::int32_t id;
  std::int16_t name;
};
// Entries of the channel-name list.
constexpr NameEntry kNames[] = {{1010, 5}, {1030, 6}, {1040, 7}, {1050, 8}, {1120, 30}, {1130, 29}, {1140, 28},
                                {1200, 32}, {1210, 33}, {1220, 34}, {1970, 132}, {kBoneFolder, 100},
                                {2010, 130}, {2070, 222}};

std::int16_t NameOf(std::int32_t id) {
  for (const NameEntry& e : kNames)
    if (e.id == id) return e.name;
  return 0;
}

ChannelDeclaration Declare(Element* e, std::int16_t kind, std::int32_t id, Channel* parent, const void* value) {
  const AnimationPrefWords& prefs = AnimationPrefs();
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.group = 1;
  d.selection = 1;
  d.nameIndex = NameOf(id);
  d.element = e;
  d.parent = parent;
  d.defaultValue = value;
  if (kind == ChannelScalar || kind == ChannelThree) d.speedOn = prefs.speedOnNewChannels == 1 ? 1 : 0;
  d.unit = 5;
  d.interpolation = kind == ChannelThree ? int(CurveHermite) : prefs.defaultInterpolation;
  return d;
}

void DeclareChannels(Element* e) {
  static constexpr double kZero = 0.0, kOne = 1.0;
  static constexpr double kOrigin[3] = {0, 0, 0};
  ChannelListBuilder list;
  Channel* transform = list.Add(Declare(e, ChannelFolder, kTransformFolder, nullptr, nullptr));
  if (AnimationPrefs().newPositionMode == 2) {
    for (std::int32_t id : {1030, 1040, 1050}) list.Add(Declare(e, ChannelScalar, id, transform, &kZero));
  } else {
    list.Add(Declare(e, ChannelThree, 1010, transform, kOrigin));
  }
  for (std::int32_t id : {1120, 1130, 1140}) list.Add(Declare(e, ChannelScalar, id, transform, &kZero));
  for (std::int32_t id : {1200, 1210, 1220}) list.Add(Declare(e, ChannelScalar, id, transform, &kOne));
  Channel* bone = list.Add(Declare(e, ChannelFolder, kBoneFolder, nullptr, nullptr));
  list.Add(Declare(e, ChannelScalar, 2010, bone, &kOne));
  list.Add(Declare(e, ChannelThree, 2070, bone, kOrigin));
  Channel* head = list.Release();
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
}

class EffectorRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return NewEffectorElement(name); }
  void Copy(const Element* source, Element* target) override { CopyEffectorElement(source, target); }
  void Free(Element* element) override { FreeEffectorElement(element); }
};

}  // namespace

Element* NewEffectorElement(const FWString* name) {
  auto* e = new EffectorElement;
  Element_InitFull(e, kKindEffector);
  try {
    FWDynamicString text;
    if (name) text = *name;
    else Element_DefaultName(kKindEffector, text);
    Element_SetName(e, text);
    Element_SetRotationMode(e, Atlas::kRotateZXY);
    KindDisplayData& data = e->kindData;
    data.subtype = kSubtypePlain;
    data.directionVector[2] = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
      data.boxSize[axis] = 1.0;
      data.boxCorner[axis] = -0.5;
    }
    DeclareChannels(e);
    Element_DeriveTransformModes(e);
  } catch (...) {
    FreeEffectorElement(e);
    throw;
  }
  return e;
}

void CopyEffectorElement(const Element* source, Element* target) {
  if (Atlas::ObjectNodeKind(source) != kKindEffector || Atlas::ObjectNodeKind(target) != kKindEffector) return;
  Element_CopyCommon(source, target);
}

void FreeEffectorElement(Element* element) {
  if (Atlas::ObjectNodeKind(element) != kKindEffector) return;
  Element_FreeParts(element);
  delete static_cast<EffectorElement*>(element);
}

void Effectors_Install() {
  static EffectorRoutines routines;
  Element_SetKindRoutines(kKindEffector, &routines);
}

void Effectors_Uninstall() { Element_SetKindRoutines(kKindEffector, nullptr); }
