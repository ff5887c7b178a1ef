// 'AOBJ': a plug-in makes a scene element.  The element is built step by
// step; a step that throws takes the whole element back out of the scene,
// so nothing half-made stays and no undo step names it.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/layout_services.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/object_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/shell_services.h"
#include "base/color.h"
#include "base/fw_string.h"
#include "base/math/rotation_order.h"

using Atlas::MakeFourCC;

namespace {

// What a kind code asks for: the element kind, the light type, effector
// subtype or stage type (0 none), and the alert item of string list 25102
// that a failure to make it shows.
struct NewKind {
  std::int32_t kind = 0;
  std::int16_t type = 0;
  std::int16_t alertItem = 0;
};

constexpr std::int16_t kCreateAlertList = 25102;

bool KindOf(std::uint32_t code, NewKind* out) {
  struct Row {
    std::uint32_t code;
    NewKind kind;
  };
  static constexpr Row kRows[] = {
      {MakeFourCC("CLTE"), {kKindLight, 1, 27}}, {MakeFourCC("PLTE"), {kKindLight, 2, 27}},
      {MakeFourCC("RLTE"), {kKindLight, 3, 27}}, {MakeFourCC("ALTE"), {kKindLight, 4, 27}},
      {MakeFourCC("SLTE"), {kKindLight, 5, 27}}, {MakeFourCC("TLTE"), {kKindLight, 6, 27}},
      {MakeFourCC("AREA"), {kKindLight, 7, 27}}, {MakeFourCC("CAMA"), {kKindCamera, 0, 26}},
      {MakeFourCC("EFFR"), {kKindEffector, 1, 93}}, {MakeFourCC("CRSS"), {kKindEffector, 2, 93}},
      {MakeFourCC("JOIN"), {kKindEffector, 3, 93}}, {MakeFourCC("BONE"), {kKindEffector, 4, 93}},
      {MakeFourCC("FORC"), {kKindForce, 0, 230}},   {MakeFourCC("ILMD"), {kKindLightingStage, 1, 27}},
      {MakeFourCC("ILMB"), {kKindLightingStage, 2, 27}}, {MakeFourCC("MATR"), {kKindMaterial, 0, 230}},
      {MakeFourCC("SMOK"), {kKindSmoke, 0, 25}},
  };
  for (const Row& row : kRows)
    if (row.code == code) {
      *out = row.kind;
      return true;
    }
  return false;
}

void Copy3(const double* from, double* to) {
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}

void SetChannel(Element* element, std::int32_t id, std::int16_t type, const void* value) {
  // Every key and the current value, quietly: the creation's undo step
  // stands for it.
  constexpr std::int32_t kEverywhereQuietly = 5;
  if (Channel* channel = Channel_FindById(Element_GetChannels(element), id))
    Channel_SetValue(channel, type, value, kEverywhereQuietly);
}

void SetType(Element* element, const NewKind& kind) {
  switch (kind.kind) {
    case kKindLight:
      Elements::Require("light types").LightSetType(element, kind.type);
      break;
    case kKindEffector:
      Element_ConvertSubtype(element, kind.type);
      if (kind.type == 4) {
        Atlas::ColorARGB colour;
        Element_AssignNextHue(colour);
        Elements::Require("bone colours").Effector_SetBoneColor(element, colour);
      }
      break;
    case kKindLightingStage:
      element->kindData.subtype = kind.type;
      break;
    default:
      break;
  }
}

// Display flags 0, 1, 2 are the inverted flag bits 2, 1, 0; flags 3 and 4
// are flag bits 6 and 7.
void SetDisplayFlags(Element* element, std::uint32_t flags) {
  if (!Element_IsFull(element)) return;
  auto bit = [flags](int n) { return ((flags >> n) & 1u) != 0; };
  Element_SetVisible(element, !bit(2));
  Element_SetLocked(element, !bit(1));
  Element_SetFlagBit2(element, !bit(0));
  std::uint32_t& word = element->flagWord;
  word = (word & ~(1u << 6 | 1u << 7)) | (bit(3) ? 1u << 6 : 0) | (bit(4) ? 1u << 7 : 0);
}

// The block's base frame: link offset, link rotation, pivot rotation, pivot
// offset and the base orientation's Euler angles (order 6) as the rest
// matrix; and the joint record: type, flags 1 to 4 as joint bits 1, 7, 15,
// 16, limits, stiffness, viscosity and gravity.
void SetLinkRecords(Element* element, const HostAddObjectBlock& b) {
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  Copy3(b.linkOffset, link.loff);
  Copy3(b.baseVector1, link.lrot);
  Copy3(b.baseVector2, link.prot);
  Copy3(b.pivotOffset, link.poff);
  link.restMatrix = Atlas::Matrix4();
  Atlas::MatrixRotateEuler(link.restMatrix, Atlas::kRotateZYX, b.orientation[0] * kLinkRadiansPerDegree,
                           b.orientation[1] * kLinkRadiansPerDegree, b.orientation[2] * kLinkRadiansPerDegree);
  Element_SetBaseFrame(element, link);

  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  joint.jointType = b.linkType;
  static constexpr int kJointBits[4] = {1, 7, 15, 16};
  joint.jointFlags &= ~(1u << 1 | 1u << 7 | 1u << 15 | 1u << 16);
  for (int n = 0; n < 4; ++n)
    if ((b.linkFlags >> (n + 1)) & 1u) joint.jointFlags |= 1u << kJointBits[n];
  Copy3(b.rotationMinimum, joint.rmin);
  Copy3(b.rotationMaximum, joint.rmax);
  Copy3(b.stiffness, joint.stif);
  Copy3(b.jointVector1, joint.vscs);
  Copy3(b.jointVector2, joint.grvt);
  Copy3(b.positionMinimum, joint.pmin);
  Copy3(b.positionMaximum, joint.pmax);
  Element_SetPivotRecord(element, joint);
}

// The three doubles: a camera's or light's rotation, an effector's size;
// smoke gets the unit box.
void SetRotationOrSize(Element* element, const NewKind& kind, const double values[3]) {
  KindDisplayData& data = element->kindData;
  switch (kind.kind) {
    case kKindCamera:
    case kKindLight: {
      const std::uint32_t rotationMode = (Element_GetOptionBits(element) >> 4) & 0xF;
      if (rotationMode == 2) {
        for (int axis = 0; axis < 3; ++axis) SetChannel(element, 1240 + 10 * axis, ValueTypeDouble, &values[axis]);
      } else {
        SetChannel(element, 1100, ValueTypeThree, values);
      }
      break;
    }
    case kKindEffector: {
      for (int axis = 0; axis < 3; ++axis) {
        data.boxSize[axis] = values[axis];
        data.boxCorner[axis] = -values[axis] / 2;
      }
      SetChannel(element, 2070, ValueTypeThree, values);
      const double length = std::sqrt(values[0] * values[0] + values[1] * values[1] + values[2] * values[2]);
      SetChannel(element, 2010, ValueTypeDouble, &length);
      Group_UpdateBoundingBox(element);
      break;
    }
    case kKindSmoke:
      for (int axis = 0; axis < 3; ++axis) {
        data.boxCorner[axis] = -0.5;
        data.boxSize[axis] = 1.0;
      }
      Group_UpdateBoundingBox(element);
      break;
    default:
      break;
  }
}

// One creation.  Until it is committed, destroying it takes the element
// back: out of the layout window and the scene, and freed.
class Creation {
 public:
  ~Creation() {
    if (!committed_) Rollback();
  }

  Element* Run(const HostAddObjectBlock& b, const NewKind& kind) {
    FWStr<255> name;
    PlugInGetCountedString(b.name, name);
    element_ = name.Length() > 0 ? Element_CreateNamed(kind.kind, name) : Element_Create(kind.kind);
    if (!element_) throw std::runtime_error("the element kind made nothing");
    Element_SetFlagBit2(element_, false);
    ElementList_InsertAfter(element_, ElementById(b.after));
    inScene_ = true;
    SetType(element_, kind);

    if (Element* parent = ElementById(b.parent); parent && parent != element_ && Element_IsFull(parent))
      Atlas::ObjectNodeSetParent(element_, parent);
    SetDisplayFlags(element_, b.displayFlags);
    if (b.mode == 0 || b.mode == 1) Atlas::ObjectNodeSetLinkMode(element_, b.mode + 1);
    if (kind.kind != kKindCamera && kind.kind != kKindLight) Element_SetRotationMode(element_, b.rotationOrder);
    if (Element_IsFull(element_)) SetLinkRecords(element_, b);
    SetRotationOrSize(element_, kind, b.rotationOrSize);

    Element_SetChannelTiming(element_, gProjectTime.timeMode);
    Element_Update(element_);
    Constraints_EvaluateFor(element_);
    // Rows half added are forgotten as well.
    layout_ = Layout::Get();
    if (layout_) layout_->Layout_AddElement(element_);
    renumbered_ = true;
    Element_RenumberHierarchy();
    Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
    Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    RecordCreation();
    committed_ = true;
    return element_;
  }

 private:
  static Element* ElementById(PlugInObjectId id) {
    if (id == 0 || id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
      return nullptr;
    return Element_FindById(std::int32_t(id));
  }

  // The last step that can fail: an undo step is recorded only for an
  // element that is made whole.
  void RecordCreation() {
    UndoServices* undo = Undo::Get();
    if (!undo) return;
    const bool open = !undo->Undo_IsRecording();
    if (open) undo->Undo_BeginStep();
    try {
      undo->Undo_RecordCreation(element_);
    } catch (...) {
      if (open) undo->Undo_EndStep();
      undo->Undo_MarkUnavailable();
      throw;
    }
    if (open) undo->Undo_EndStep();
  }

  // Each step on its own: what fails here is passed over so the rest is
  // still taken back.
  void Rollback() noexcept {
    if (!element_) return;
    auto attempt = [](auto&& step) {
      try {
        step();
      } catch (...) {
      }
    };
    if (layout_) attempt([&] { layout_->LayoutWindow_ForgetElement(element_); });
    bool outOfScene = !inScene_;
    if (inScene_) attempt([&] {
        ElementList_Remove(element_);
        outOfScene = true;
      });
    // An element the scene may still list is left rather than freed.
    if (!outOfScene) return;
    Atlas::ObjectNodeSetParent(element_, nullptr);
    if (renumbered_) attempt([] { Element_RenumberHierarchy(); });
    attempt([&] { Element_Delete(element_); });
  }

  Element* element_ = nullptr;
  LayoutServices* layout_ = nullptr;
  bool inScene_ = false;
  bool renumbered_ = false;
  bool committed_ = false;
};

void ShowCreateAlert(std::int16_t item) {
  ShellServices* shell = Shell::Get();
  if (!shell) return;
  try {
    shell->ShowAlert(kCreateAlertList, item);
  } catch (...) {
    // Nothing is left to report it with.
  }
}

// A number that is no number would spread through the element's matrices.
bool AllFinite(const HostAddObjectBlock& b) {
  const double* vectors[] = {b.rotationOrSize, b.linkOffset,      b.baseVector1,     b.baseVector2,
                             b.pivotOffset,    b.orientation,     b.rotationMinimum, b.rotationMaximum,
                             b.stiffness,      b.jointVector1,    b.jointVector2,    b.positionMinimum,
                             b.positionMaximum};
  for (const double* v : vectors)
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

std::int16_t PlugInCallbackAOBJ(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostAddObjectBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  b->newId = 0;
  NewKind kind;
  if (!KindOf(b->kind, &kind) || !AllFinite(*b)) return kPlugInBadRecordErr;
  Element* made = nullptr;
  try {
    Creation creation;
    made = creation.Run(*b, kind);
  } catch (...) {
    ShowCreateAlert(kind.alertItem);
    return kPlugInMemoryErr;
  }
  b->newId = made->id;
  return kPlugInNoErr;
}
